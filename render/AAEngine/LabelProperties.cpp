// The label's property table: one row per dotted path with its kind and accessors, and the value
// conversions shared by the command line and the scripts.
#include "render/AAEngine/LabelProperties.h"

#include "platform/ImageLimits.h"
#include "platform/TextRasterizer.h"
#include "render/AAEngine/AALabelEngine.h"

#include "render/AAEngine/CssColors.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

namespace {

// One table row. Info.Kind decides which single pair of accessors is filled in: GetPic/SetPic for
// pictures, GetStr/SetStr for both string kinds, GetInt/SetInt for the rest. The other pairs stay
// empty std::functions, and calling one throws std::bad_function_call, so code must look at the
// kind before it picks a pair.
struct TPropEntry {
    TPropInfo Info;
    // Integers, booleans (0/1), enumerations, colours and set masks travel as int64.
    std::function<std::int64_t(const TAALabelEngine&)> GetInt;
    std::function<void(TAALabelEngine&, std::int64_t)> SetInt;
    std::function<std::string(const TAALabelEngine&)> GetStr;
    std::function<void(TAALabelEngine&, const std::string&)> SetStr;
    std::function<const TPicture&(const TAALabelEngine&)> GetPic;
    std::function<void(TAALabelEngine&, const TPicture&)> SetPic;
};

// Reads never change anything, but the effect is reached through the settings' FontEffect link,
// which hands out a mutable object.
TAAEffect& FontEffectOf(const TAALabelEngine& L) {
    // The cast removes const from the whole label, so getters in the table must only read through
    // the result. Setters take a mutable label and use the FX lambda in BuildTable instead.
    return const_cast<TAALabelEngine&>(L).Effect().FontEffect();
}

// Works byte by byte. The lambda takes unsigned char because std::tolower is undefined for
// negative values, which a plain char holding a UTF-8 byte may have.
std::string Lower(std::string_view S) {
    std::string R(S);
    std::transform(R.begin(), R.end(), R.begin(), [](unsigned char C) { return char(std::tolower(C)); });
    return R;
}

// Returns a view into the caller's text without copying, so the result is valid only as long as
// that text. Text made of nothing but spaces comes back empty.
std::string_view Trim(std::string_view S) {
    while (!S.empty() && std::isspace(static_cast<unsigned char>(S.front())))
        S.remove_prefix(1);
    while (!S.empty() && std::isspace(static_cast<unsigned char>(S.back())))
        S.remove_suffix(1);
    return S;
}

// Separates with a comma and a space: {"fsBold", "fsItalic"} gives "fsBold, fsItalic", and an
// empty list gives an empty string. The separator is left out while R is still empty.
std::string Join(const std::vector<std::string>& Names) {
    std::string R;
    for (const auto& N : Names)
        R += (R.empty() ? "" : ", ") + N;
    return R;
}

// Built by appending: GCC 12 reports a false -Wrestrict on "literal" + std::string chains.
std::string Enclose(std::string_view Open, std::string_view Text, std::string_view Close) {
    std::string R;
    // Reserving the full length first means that the three appends need at most one allocation.
    R.reserve(Open.size() + Text.size() + Close.size());
    R.append(Open).append(Text).append(Close);
    return R;
}

// Ends every failed lookup or conversion here with an EPropertyError whose text starts with the
// path. Being noreturn, it lets the converters below finish with a call to Fail instead of a dummy
// return value.
[[noreturn]] void Fail(std::string_view Path, const std::string& Why) {
    throw EPropertyError(std::string(Path) + ": " + Why);
}

// Gives the text of a refused value for error messages. The visitor has an overload for each type
// the value can hold, and std::visit will not compile for an alternative that none of them
// accepts, so a new alternative in TPropValue needs its overload here.
std::string Describe(const TPropValue& V) {
    struct {
        std::string operator()(std::monostate) const { return "nothing"; }
        std::string operator()(std::int64_t I) const { return std::to_string(I); }
        std::string operator()(bool B) const { return B ? "true" : "false"; }
        // std::to_string prints six decimals, so 1.5 is reported as 1.500000.
        std::string operator()(double D) const { return std::to_string(D); }
        std::string operator()(const std::string& S) const { return Enclose("'", S, "'"); }
        std::string operator()(const std::vector<std::string>& L) const { return Enclose("[", Join(L), "]"); }
    } Visitor;
    return std::visit(Visitor, V);
}

// Whole-string integer: decimal with sign, 0x.. or $.. hexadecimal.
bool ParseInt(std::string_view Text, std::int64_t& Out) {
    // Works in stages: trim, take one sign, take the base prefix, then convert what remains as an
    // unsigned number and put the sign back. "-0x10" gives -16 and "$FF" gives 255. Out is written
    // only on success.
    Text = Trim(Text);
    if (Text.empty()) return false;
    bool Negative = false;
    if (Text.front() == '-' || Text.front() == '+') {
        Negative = Text.front() == '-';
        Text.remove_prefix(1);
    }
    int Base = 10;
    // The length tests demand at least one character after the prefix. A bare "0x" or "$"
    // therefore stays in base 10 and is refused below, because the conversion stops before the end
    // of the text.
    if (Text.size() > 2 && Text[0] == '0' && (Text[1] == 'x' || Text[1] == 'X')) {
        Base = 16;
        Text.remove_prefix(2);
    } else if (Text.size() > 1 && Text[0] == '$') {
        Base = 16;
        Text.remove_prefix(1);
    }
    // A lone sign leaves nothing to convert. Twenty characters are enough for any unsigned 64-bit
    // decimal number; longer text is refused even if it is only padded with zeros.
    if (Text.empty() || Text.size() > 20) return false;
    std::string Digits(Text);
    char* End = nullptr;
    // strtoull reports overflow through errno and does not clear it on success, so an old error
    // would otherwise be taken for a failure of this call.
    errno = 0;
    const unsigned long long V = std::strtoull(Digits.c_str(), &End, Base);
    // The whole text must have been used, so "12px" fails. The test of the first character is
    // needed because strtoull itself skips spaces and accepts a sign: "--5" reaches it as "-5" and
    // would be converted without it.
    if (errno != 0 || *End != '\0' || !std::isxdigit(static_cast<unsigned char>(Digits[0]))) return false;
    // The magnitude must fit a signed 64-bit integer before the cast and the negation. The same
    // limit holds for negative numbers, so the lowest int64, whose magnitude is one higher, is
    // refused.
    if (V > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max())) return false;
    Out = Negative ? -static_cast<std::int64_t>(V) : static_cast<std::int64_t>(V);
    return true;
}

// Takes integers as they are, booleans as 0 or 1, doubles rounded and strings through ParseInt.
// Whatever matches none of these, or fails its own check, falls through to the common error at the
// end.
std::int64_t ToInt(std::string_view Path, const TPropValue& V) {
    if (auto* I = std::get_if<std::int64_t>(&V)) return *I;
    if (auto* B = std::get_if<bool>(&V)) return *B ? 1 : 0;
    if (auto* D = std::get_if<double>(&V)) {
        // In the default rounding mode halves go to the even neighbour: 2.5 becomes 2 and 3.5
        // becomes 4.
        const double R = std::nearbyint(*D);
        // The cast is undefined for NaN, infinity and values outside int64. The bound 9.2e18 lies
        // just below 2^63, about 9.223e18, so everything that passes can be cast.
        if (std::isfinite(R) && std::fabs(R) < 9.2e18) return static_cast<std::int64_t>(R);
    }
    if (auto* S = std::get_if<std::string>(&V)) {
        std::int64_t I = 0;
        if (ParseInt(*S, I)) return I;
    }
    Fail(Path, "an integer is expected, not " + Describe(V));
}

// Integers travel in the width of the int the setters take; larger magnitudes are certainly mistakes.
int ToInt32(std::string_view Path, const TPropValue& V) {
    // Converts in 64 bits first and checks the range afterwards, so a value that is too large is
    // reported with its full number instead of being cut to its low bits.
    const std::int64_t I = ToInt(Path, V);
    if (I < std::numeric_limits<std::int32_t>::min() || I > std::numeric_limits<std::int32_t>::max())
        Fail(Path, std::to_string(I) + " does not fit a 32-bit integer");
    return static_cast<int>(I);
}

// Numbers count as true when they are not zero, but strings are strict: after trimming and
// ignoring case only "1", "true", "0" and "false" are taken. The integer 2 is therefore true while
// the string "2" is an error.
bool ToBool(std::string_view Path, const TPropValue& V) {
    if (auto* B = std::get_if<bool>(&V)) return *B;
    if (auto* I = std::get_if<std::int64_t>(&V)) return *I != 0;
    if (auto* D = std::get_if<double>(&V)) return *D != 0;
    if (auto* S = std::get_if<std::string>(&V)) {
        const std::string L = Lower(Trim(*S));
        if (L == "1" || L == "true") return true;
        if (L == "0" || L == "false") return false;
    }
    Fail(Path, "a boolean (true/false, 1/0) is expected, not " + Describe(V));
}

// Turns a value into an index into Info.EnumNames, always within 0..Count-1 on return, so the
// setters can cast it straight to their enumeration. Names are compared without regard to case and
// before numbers are tried: for Effect.Alignment both "TACENTER" and "2" give 2.
int ToEnum(const TPropInfo& Info, const TPropValue& V) {
    const int Count = int(Info.EnumNames.size());
    // -1 stands for "no index found" and fails the range check below. A list, an empty value and a
    // string that is neither a name nor a number all end up there.
    std::int64_t I = -1;
    if (auto* S = std::get_if<std::string>(&V)) {
        const std::string L = Lower(Trim(*S));
        for (int K = 0; K < Count; ++K)
            if (Lower(Info.EnumNames[K]) == L) return K;
        if (!ParseInt(*S, I)) I = -1;
    } else if (std::holds_alternative<std::int64_t>(V) || std::holds_alternative<double>(V) ||
               std::holds_alternative<bool>(V)) {
        // A double is rounded by ToInt, so 1.6 selects index 2. A double that ToInt cannot convert
        // fails there with the message about an expected integer.
        I = ToInt(Info.Path, V);
    }
    if (I >= 0 && I < Count) return int(I);
    Fail(Info.Path, Describe(V) + " is not one of " + Join(Info.EnumNames) + " (or 0.." +
                        std::to_string(Count - 1) + ")");
}

struct TNamedColor {
    const char* Name;
    TColor Value;
};

// Values are in TColor byte order, 0xBBGGRR: clRed is 0x0000FF and clBlue 0xFF0000. Several names
// may share a value, as clSilver and clLtGray do, because ParseColor searches by name only and
// takes the first match.
const TNamedColor ColorNames[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clNone", 0x1FFFFFFF},
    {"clDefault", 0x20000000},
    {"clScrollBar", clScrollBar},
    {"clBackground", clBackground},
    {"clActiveCaption", clActiveCaption},
    {"clInactiveCaption", clInactiveCaption},
    {"clMenu", clMenu},
    {"clWindow", clWindow},
    {"clWindowFrame", clWindowFrame},
    {"clMenuText", clMenuText},
    {"clWindowText", clWindowText},
    {"clCaptionText", clCaptionText},
    {"clActiveBorder", clActiveBorder},
    {"clInactiveBorder", clInactiveBorder},
    {"clAppWorkSpace", clAppWorkSpace},
    {"clHighlight", clHighlight},
    {"clHighlightText", clHighlightText},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clBtnShadow},
    {"clGrayText", clGrayText},
    {"clBtnText", clBtnText},
    {"clInactiveCaptionText", clInactiveCaptionText},
    {"clBtnHighlight", clBtnHighlight},
    {"clInfoText", clInfoText},
    {"clInfoBk", clInfoBk},
};

// A TColor is 32 bits; both the signed and the unsigned reading of a system colour are accepted.
TColor IntToColor(std::string_view What, std::int64_t I) {
    // The range runs from the lowest int32 to the highest uint32. The same bits may thus be
    // written two ways: -16777211 and 4278190085 are both 0xFF000005, and the cast through uint32
    // makes them equal.
    if (I < std::numeric_limits<std::int32_t>::min() || I > std::numeric_limits<std::uint32_t>::max())
        Fail(What, std::to_string(I) + " is not a 32-bit colour");
    return static_cast<TColor>(static_cast<std::uint32_t>(I));
}

TColor ToColor(std::string_view Path, const TPropValue& V) {
    // Strings go through the full colour syntax of ParseColor, with the path handed on for its
    // error message. Booleans are not accepted as colours, although ToInt would turn them into 0
    // or 1.
    if (auto* S = std::get_if<std::string>(&V)) return ParseColor(*S, Path);
    if (std::holds_alternative<std::int64_t>(V) || std::holds_alternative<double>(V))
        return IntToColor(Path, ToInt(Path, V));
    Fail(Path, "a colour (a name such as red or clRed, #RGB, #RRGGBB or a number) is expected, not " + Describe(V));
}

const std::string& ToString(std::string_view Path, const TPropValue& V) {
    // Returns a reference into V, not a copy, so the value must outlive its use. Numbers and
    // booleans are refused rather than turned into text.
    if (auto* S = std::get_if<std::string>(&V)) return *S;
    Fail(Path, "a string is expected, not " + Describe(V));
}

// Builds a bit mask in which bit K stands for Info.EnumNames[K]. It takes a list of names, a
// string with names or a number, or an integer mask. With the font styles, "[fsBold, fsUnderline]"
// gives 1 + 4 = 5.
std::int64_t ToSet(const TPropInfo& Info, const TPropValue& V) {
    const int Count = int(Info.EnumNames.size());
    std::vector<std::string> Names;
    if (auto* L = std::get_if<std::vector<std::string>>(&V)) {
        Names = *L;
    } else if (auto* S = std::get_if<std::string>(&V)) {
        std::string_view T = Trim(*S);
        std::int64_t I = 0;
        // A string that is a number as a whole is the mask itself, so "3" means the first two
        // members. Inside brackets or a comma list only names are known: "[3]" is refused below as
        // an unknown name.
        if (ParseInt(T, I)) {
            Names.clear();
            // With Count members the valid masks are 0 to 2^Count - 1; for the four font styles
            // that is 0..15, and 16 fails. The shift is done in 64 bits, so Count must stay below
            // 63.
            if (I < 0 || I >= (std::int64_t(1) << Count))
                Fail(Info.Path, std::to_string(I) + " is not a set of " + Join(Info.EnumNames));
            return I;
        }
        // Brackets are optional and are removed only as a pair. "[]" and an empty string leave no
        // names and so give the empty set, mask 0.
        if (T.size() >= 2 && T.front() == '[' && T.back() == ']') T = T.substr(1, T.size() - 2);
        while (!T.empty()) {
            // Cuts off one item per round. Without a further comma find returns npos, substr then
            // takes the rest, and T becomes empty, which ends the loop. Empty items are skipped,
            // so a trailing comma does no harm.
            const auto Comma = T.find(',');
            const std::string_view Item = Trim(T.substr(0, Comma));
            if (!Item.empty()) Names.emplace_back(Item);
            T = Comma == std::string_view::npos ? std::string_view() : T.substr(Comma + 1);
        }
    } else if (std::holds_alternative<std::int64_t>(V)) {
        const std::int64_t I = std::get<std::int64_t>(V);
        if (I < 0 || I >= (std::int64_t(1) << Count))
            Fail(Info.Path, std::to_string(I) + " is not a set of " + Join(Info.EnumNames));
        return I;
    } else {
        Fail(Info.Path, "a set of " + Join(Info.EnumNames) + " is expected, not " + Describe(V));
    }
    std::int64_t Mask = 0;
    for (const auto& N : Names) {
        int K = 0;
        // K stops at Count when no name matches, which is the error case just below. Case is
        // ignored.
        while (K < Count && Lower(Info.EnumNames[K]) != Lower(N))
            ++K;
        if (K == Count) Fail(Info.Path, Enclose("'", N, "' is not one of ") + Join(Info.EnumNames));
        // Setting bits with OR makes order and repetition irrelevant: a name given twice sets the
        // same bit again.
        Mask |= std::int64_t(1) << K;
    }
    return Mask;
}

// Points per inch over pixels per inch: Size = -Height * 72 / 96 (half to even), Height = -Size * 96 / 72.
std::int64_t HeightToSize(int Height) {
    // The sign flips because a positive size is stored as a negative height. Height -16 gives size
    // 12; height -14 gives 10.5 points, which rounds to 10.
    return -static_cast<std::int64_t>(std::nearbyint(Height * 72.0 / 96.0));
}
// Saturates at the int range: a size whose height would not fit is still far past the size limit,
// which then refuses it with a clear message.
int SizeToHeight(std::int64_t Size) {
    // Size 12 gives height -16, and size 10 gives 13.33, so -13. HeightToSize turns -13 back into
    // 9.75 and thus 10, so that size reads back as it was set.
    const double H = -std::nearbyint(double(Size) * 96.0 / 72.0);
    constexpr double Max = std::numeric_limits<int>::max();
    // The clamp must come before the cast, since casting a double outside the int range is
    // undefined. The largest 32-bit size would give a height of about -2.86e9.
    return static_cast<int>(std::clamp(H, -Max, Max));
}

// Makes an integer row. Min and Max are only recorded in Info for whoever reads the table; neither
// this row nor SetLabelProperty compares a value with them.
TPropEntry IntProp(std::string Path, std::int64_t Min, std::int64_t Max,
                   std::function<std::int64_t(const TAALabelEngine&)> Get,
                   std::function<void(TAALabelEngine&, std::int64_t)> Set) {
    TPropEntry E;
    E.Info = {std::move(Path), TPropKind::pkInteger, {}, Min, Max};
    E.GetInt = std::move(Get);
    E.SetInt = std::move(Set);
    return E;
}

// Wraps the bool accessors so that a boolean travels through the same int64 pair as numbers. The
// accessors are captured by value, since the row outlives this call.
TPropEntry BoolProp(std::string Path, std::function<bool(const TAALabelEngine&)> Get,
                    std::function<void(TAALabelEngine&, bool)> Set) {
    TPropEntry E;
    E.Info = {std::move(Path), TPropKind::pkBoolean, {}, 0, 1};
    E.GetInt = [Get](const TAALabelEngine& L) { return Get(L) ? 1 : 0; };
    E.SetInt = [Set](TAALabelEngine& L, std::int64_t V) { Set(L, V != 0); };
    return E;
}

// Makes an enumeration row. The position of a name in Names is the number passed to Set and
// expected from Get, so the list must be in the order of the enumeration's values, starting at 0
// and without gaps.
TPropEntry EnumProp(std::string Path, std::vector<std::string> Names,
                    std::function<std::int64_t(const TAALabelEngine&)> Get,
                    std::function<void(TAALabelEngine&, std::int64_t)> Set) {
    TPropEntry E;
    // Taken before Names is moved into Info; afterwards the vector can no longer be relied on for
    // its size.
    const auto Max = std::int64_t(Names.size()) - 1;
    E.Info = {std::move(Path), TPropKind::pkEnum, std::move(Names), 0, Max};
    E.GetInt = std::move(Get);
    E.SetInt = std::move(Set);
    return E;
}

// Makes a colour row. Colours are widened to int64 for the common accessor pair and cast back to
// TColor on the way in; by then ToColor has already checked the value.
TPropEntry ColorProp(std::string Path, std::function<TColor(const TAALabelEngine&)> Get,
                     std::function<void(TAALabelEngine&, TColor)> Set) {
    TPropEntry E;
    E.Info = {std::move(Path),
              TPropKind::pkColor,
              {},
              std::numeric_limits<std::int32_t>::min(),
              std::numeric_limits<std::int32_t>::max()};
    E.GetInt = [Get](const TAALabelEngine& L) { return std::int64_t(Get(L)); };
    E.SetInt = [Set](TAALabelEngine& L, std::int64_t V) { Set(L, static_cast<TColor>(V)); };
    return E;
}

// Serves both string kinds. They differ only in Kind here, since the accessors exchange
// std::string in either case; any change of encoding belongs in the lambdas passed in, as the
// Caption row does.
TPropEntry StrProp(std::string Path, TPropKind Kind, std::function<std::string(const TAALabelEngine&)> Get,
                   std::function<void(TAALabelEngine&, const std::string&)> Set) {
    TPropEntry E;
    E.Info = {std::move(Path), Kind, {}, 0, 0};
    E.GetStr = std::move(Get);
    E.SetStr = std::move(Set);
    return E;
}

// Get hands out a reference, so the lambda passed in must return a reference to a picture owned by
// the label. One that returned a copy would leave a reference to a dead temporary.
TPropEntry PicProp(std::string Path, std::function<const TPicture&(const TAALabelEngine&)> Get,
                   std::function<void(TAALabelEngine&, const TPicture&)> Set) {
    TPropEntry E;
    E.Info = {std::move(Path), TPropKind::pkPicture, {}, 0, 0};
    E.GetPic = std::move(Get);
    E.SetPic = std::move(Set);
    return E;
}

// Changes one part of the font: copies the current font, lets Change edit the copy and hands the
// whole font back through SetFont. The other fields keep their values, and the label receives the
// finished font in a single call.
template <class F> void WithFont(TAALabelEngine& L, F Change) {
    TFont Font = L.Font();
    Change(Font);
    L.SetFont(Font);
}

// The order of each list below is part of its meaning, because the index is cast to the
// enumeration. These vectors are built during program start-up and copied when the table is first
// used, so properties must not be touched from static initialisers of other units.
const std::vector<std::string> QualityNames{"aqHigh", "aqNormal", "aqLow", "aqNone"};
const std::vector<std::string> LayoutNames{"tlTop", "tlCenter", "tlBottom"};
// The centre comes last here, unlike in LayoutNames, so 1 means right in this list but centre in
// that one.
const std::vector<std::string> AlignmentNames{"taLeftJustify", "taRightJustify", "taCenter"};
const std::vector<std::string> BackGroundModeNames{"bmTiled", "bmStretched", "bmCenter", "bmNormal"};
const std::vector<std::string> GradualStyleNames{"gsLeftToRight", "gsRightToLeft", "gsTopToBottom",
                                                 "gsBottomToTop", "gsCenterToLR",  "gsCenterToTB"};
const std::vector<std::string> TextureModeNames{"tmTiled", "tmStretched", "tmCenter", "tmNormal"};
const std::vector<std::string> AlignNames{"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient"};
// Positions are bit numbers here, not values: fsBold is 1, fsItalic 2, fsUnderline 4 and
// fsStrikeOut 8. The Font.Style row relies on exactly this order.
const std::vector<std::string> FontStyleNames{"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
const std::vector<std::string> DragKindNames{"dkDrag", "dkDock"};
const std::vector<std::string> DragModeNames{"dmManual", "dmAutomatic"};

// Fills the table row by row. Paths must be unique, as FindEntry stops at the first match, and the
// order of the rows is the order in which LabelProperties and LabelPropertyNames list them. The
// lambdas capture by value or not at all, because they live on in the table after this function
// returns.
std::vector<TPropEntry> BuildTable() {
    using L = TAALabelEngine;
    using I = std::int64_t;
    std::vector<TPropEntry> T;
    // Label-level settings.
    T.push_back(EnumProp(
        "Effect.Quality", QualityNames, [](const L& A) { return I(A.Effect().Quality()); },
        [](L& A, I V) { A.Effect().SetQuality(TAAQuality(V)); }));
    T.push_back(BoolProp(
        "Effect.Transparent", [](const L& A) { return A.Effect().Transparent(); },
        [](L& A, bool V) { A.Effect().SetTransparent(V); }));
    T.push_back(EnumProp(
        "Effect.Layout", LayoutNames, [](const L& A) { return I(A.Effect().Layout()); },
        [](L& A, I V) { A.Effect().SetLayout(TTextLayout(V)); }));
    T.push_back(EnumProp(
        "Effect.Alignment", AlignmentNames, [](const L& A) { return I(A.Effect().Alignment()); },
        [](L& A, I V) { A.Effect().SetAlignment(TAlignment(V)); }));
    T.push_back(ColorProp(
        "Effect.BackColor", [](const L& A) { return A.Effect().BackColor(); },
        [](L& A, TColor V) { A.Effect().SetBackColor(V); }));
    // The explicit return type matters: without it the lambda would return a copy of the picture,
    // and the reference that GetPic passes on would dangle. The texture picture's row does the
    // same.
    T.push_back(PicProp(
        "Effect.BackGround", [](const L& A) -> const TPicture& { return A.Effect().BackGround(); },
        [](L& A, const TPicture& P) { A.Effect().SetBackGround(P); }));
    T.push_back(EnumProp(
        "Effect.BackGroundMode", BackGroundModeNames,
        [](const L& A) { return I(A.Effect().BackGroundMode()); },
        [](L& A, I V) { A.Effect().SetBackGroundMode(TBackGroundMode(V)); }));
    // Typography: spacing, lines, vertical columns and a warped baseline (clamped by the settings).
    const std::vector<std::string> WarpStyleNames{"wsNone", "wsArc", "wsWave"};
    // The limits come from the constants of TAAFontEffect, so the range in the table follows those
    // constants when they change.
    T.push_back(IntProp(
        "Effect.LetterSpacing", TAAFontEffect::MinLetterSpacing, TAAFontEffect::MaxLetterSpacing,
        [](const L& A) { return I(A.Effect().LetterSpacing()); }, [](L& A, I V) { A.Effect().SetLetterSpacing(int(V)); }));
    T.push_back(IntProp(
        "Effect.LineSpacing", TAAFontEffect::MinLineSpacing, TAAFontEffect::MaxLineSpacing,
        [](const L& A) { return I(A.Effect().LineSpacing()); }, [](L& A, I V) { A.Effect().SetLineSpacing(int(V)); }));
    T.push_back(BoolProp(
        "Effect.Vertical", [](const L& A) { return A.Effect().Vertical(); },
        [](L& A, bool V) { A.Effect().SetVertical(V); }));
    T.push_back(EnumProp(
        "Effect.Warp.Style", WarpStyleNames, [](const L& A) { return I(A.Effect().WarpStyle()); },
        [](L& A, I V) { A.Effect().SetWarpStyle(TWarpStyle(V)); }));
    T.push_back(IntProp(
        "Effect.Warp.Amount", TAAFontEffect::MinWarpAmount, TAAFontEffect::MaxWarpAmount,
        [](const L& A) { return I(A.Effect().WarpAmount()); }, [](L& A, I V) { A.Effect().SetWarpAmount(int(V)); }));
    // The renderer's effect, reached through the settings' FontEffect link. Values keep their low bits.
    auto FX = [](L& A) -> TAAEffect& { return A.Effect().FontEffect(); };
    T.push_back(IntProp(
        "Effect.FontEffect.Alpha", 0, 100, [](const L& A) { return I(FontEffectOf(A).Alpha()); },
        [FX](L& A, I V) { FX(A).SetAlpha(TAlpha(V)); }));
    T.push_back(IntProp(
        "Effect.FontEffect.Blur", 0, 100, [](const L& A) { return I(FontEffectOf(A).Blur()); },
        [FX](L& A, I V) { FX(A).SetBlur(TBlurStrength(V)); }));
    T.push_back(IntProp(
        "Effect.FontEffect.Angle", -360, 360, [](const L& A) { return I(FontEffectOf(A).Angle()); },
        [FX](L& A, I V) { FX(A).SetAngle(TAngle(V)); }));
    T.push_back(IntProp(
        "Effect.FontEffect.Noise", 0, 255, [](const L& A) { return I(FontEffectOf(A).Noise()); },
        [FX](L& A, I V) { FX(A).SetNoise(std::uint8_t(V)); }));
    T.push_back(IntProp(
        "Effect.FontEffect.Spray", 0, 255, [](const L& A) { return I(FontEffectOf(A).Spray()); },
        [FX](L& A, I V) { FX(A).SetSpray(TSprayRange(V)); }));
    T.push_back(BoolProp(
        "Effect.FontEffect.Outline", [](const L& A) { return FontEffectOf(A).Outline(); },
        [FX](L& A, bool V) { FX(A).SetOutline(V); }));
    T.push_back(BoolProp(
        "Effect.FontEffect.HorzMirror", [](const L& A) { return FontEffectOf(A).HorzMirror(); },
        [FX](L& A, bool V) { FX(A).SetHorzMirror(V); }));
    T.push_back(BoolProp(
        "Effect.FontEffect.VertMirror", [](const L& A) { return FontEffectOf(A).VertMirror(); },
        [FX](L& A, bool V) { FX(A).SetVertMirror(V); }));
    T.push_back(BoolProp(
        "Effect.FontEffect.Shadow.Enabled", [](const L& A) { return FontEffectOf(A).Shadow().Enabled(); },
        [FX](L& A, bool V) { FX(A).Shadow().SetEnabled(V); }));
    T.push_back(IntProp(
        "Effect.FontEffect.Shadow.Blur", 0, 100,
        [](const L& A) { return I(FontEffectOf(A).Shadow().Blur()); },
        [FX](L& A, I V) { FX(A).Shadow().SetBlur(TBlurStrength(V)); }));
    T.push_back(IntProp(
        "Effect.FontEffect.Shadow.Alpha", 0, 100,
        [](const L& A) { return I(FontEffectOf(A).Shadow().Alpha()); },
        [FX](L& A, I V) { FX(A).Shadow().SetAlpha(TAlpha(V)); }));
    T.push_back(ColorProp(
        "Effect.FontEffect.Shadow.Color", [](const L& A) { return FontEffectOf(A).Shadow().Color(); },
        [FX](L& A, TColor V) { FX(A).Shadow().SetColor(V); }));
    T.push_back(IntProp(
        "Effect.FontEffect.Shadow.OffsetX", -20, 20,
        [](const L& A) { return I(FontEffectOf(A).Shadow().OffsetX()); },
        [FX](L& A, I V) { FX(A).Shadow().SetOffsetX(TOffset(V)); }));
    T.push_back(IntProp(
        "Effect.FontEffect.Shadow.OffsetY", -20, 20,
        [](const L& A) { return I(FontEffectOf(A).Shadow().OffsetY()); },
        [FX](L& A, I V) { FX(A).Shadow().SetOffsetY(TOffset(V)); }));
    T.push_back(BoolProp(
        "Effect.FontEffect.Gradual.Enabled", [](const L& A) { return FontEffectOf(A).Gradual().Enabled(); },
        [FX](L& A, bool V) { FX(A).Gradual().SetEnabled(V); }));
    T.push_back(EnumProp(
        "Effect.FontEffect.Gradual.Style", GradualStyleNames,
        [](const L& A) { return I(FontEffectOf(A).Gradual().Style()); },
        [FX](L& A, I V) { FX(A).Gradual().SetStyle(TGradualStyle(V)); }));
    T.push_back(ColorProp(
        "Effect.FontEffect.Gradual.StartColor",
        [](const L& A) { return FontEffectOf(A).Gradual().StartColor(); },
        [FX](L& A, TColor V) { FX(A).Gradual().SetStartColor(V); }));
    T.push_back(ColorProp(
        "Effect.FontEffect.Gradual.EndColor", [](const L& A) { return FontEffectOf(A).Gradual().EndColor(); },
        [FX](L& A, TColor V) { FX(A).Gradual().SetEndColor(V); }));
    T.push_back(BoolProp(
        "Effect.FontEffect.Texture.Enabled", [](const L& A) { return FontEffectOf(A).Texture().Enabled(); },
        [FX](L& A, bool V) { FX(A).Texture().SetEnabled(V); }));
    T.push_back(EnumProp(
        "Effect.FontEffect.Texture.Mode", TextureModeNames,
        [](const L& A) { return I(FontEffectOf(A).Texture().Mode()); },
        [FX](L& A, I V) { FX(A).Texture().SetMode(TTextureMode(V)); }));
    // Together with Effect.BackGround this is one of the two picture rows. PictureBudget names
    // both by hand, so a third picture row has to be added to its sum too.
    T.push_back(PicProp(
        "Effect.FontEffect.Texture.Picture",
        [](const L& A) -> const TPicture& { return FontEffectOf(A).Texture().Picture(); },
        [FX](L& A, const TPicture& P) { FX(A).Texture().SetPicture(P); }));
    // The layer styles. Lengths in pixels; the renderer clamps every value to the range given here.
    for (const bool Second : {false, true}) {
        // One pass per stroke adds the same four rows under two prefixes. P ends with a dot so
        // that the names below can be appended directly. Second is captured by value, as each row
        // must remember its own stroke after the loop has moved on.
        const std::string P = Second ? "Effect.FontEffect.Stroke2." : "Effect.FontEffect.Stroke.";
        const auto Of = [Second](const L& A) -> const TAAStroke& {
            return Second ? FontEffectOf(A).Stroke2() : FontEffectOf(A).Stroke();
        };
        // Returns the stroke by reference on purpose. With a deduced return type the lambda would
        // yield a copy, and every change would be made to that copy instead of the label.
        const auto Set = [FX, Second](L& A) -> TAAStroke& { return Second ? FX(A).Stroke2() : FX(A).Stroke(); };
        T.push_back(BoolProp(
            P + "Enabled", [Of](const L& A) { return Of(A).Enabled(); },
            [Set](L& A, bool V) { Set(A).SetEnabled(V); }));
        T.push_back(IntProp(
            P + "Width", 1, 100, [Of](const L& A) { return I(Of(A).Width()); },
            [Set](L& A, I V) { Set(A).SetWidth(int(V)); }));
        T.push_back(ColorProp(
            P + "Color", [Of](const L& A) { return Of(A).Color(); }, [Set](L& A, TColor V) { Set(A).SetColor(V); }));
        T.push_back(IntProp(
            P + "Alpha", 0, 100, [Of](const L& A) { return I(Of(A).Alpha()); },
            [Set](L& A, I V) { Set(A).SetAlpha(int(V)); }));
    }
    T.push_back(BoolProp(
        "Effect.FontEffect.Glow.Enabled", [](const L& A) { return FontEffectOf(A).Glow().Enabled(); },
        [FX](L& A, bool V) { FX(A).Glow().SetEnabled(V); }));
    T.push_back(IntProp(
        "Effect.FontEffect.Glow.Size", 1, 100, [](const L& A) { return I(FontEffectOf(A).Glow().Size()); },
        [FX](L& A, I V) { FX(A).Glow().SetSize(int(V)); }));
    T.push_back(ColorProp(
        "Effect.FontEffect.Glow.Color", [](const L& A) { return FontEffectOf(A).Glow().Color(); },
        [FX](L& A, TColor V) { FX(A).Glow().SetColor(V); }));
    T.push_back(IntProp(
        "Effect.FontEffect.Glow.Alpha", 0, 100, [](const L& A) { return I(FontEffectOf(A).Glow().Alpha()); },
        [FX](L& A, I V) { FX(A).Glow().SetAlpha(int(V)); }));
    T.push_back(BoolProp(
        "Effect.FontEffect.InnerShadow.Enabled",
        [](const L& A) { return FontEffectOf(A).InnerShadow().Enabled(); },
        [FX](L& A, bool V) { FX(A).InnerShadow().SetEnabled(V); }));
    T.push_back(IntProp(
        "Effect.FontEffect.InnerShadow.OffsetX", -20, 20,
        [](const L& A) { return I(FontEffectOf(A).InnerShadow().OffsetX()); },
        [FX](L& A, I V) { FX(A).InnerShadow().SetOffsetX(int(V)); }));
    T.push_back(IntProp(
        "Effect.FontEffect.InnerShadow.OffsetY", -20, 20,
        [](const L& A) { return I(FontEffectOf(A).InnerShadow().OffsetY()); },
        [FX](L& A, I V) { FX(A).InnerShadow().SetOffsetY(int(V)); }));
    T.push_back(IntProp(
        "Effect.FontEffect.InnerShadow.Blur", 0, 50,
        [](const L& A) { return I(FontEffectOf(A).InnerShadow().Blur()); },
        [FX](L& A, I V) { FX(A).InnerShadow().SetBlur(int(V)); }));
    T.push_back(ColorProp(
        "Effect.FontEffect.InnerShadow.Color", [](const L& A) { return FontEffectOf(A).InnerShadow().Color(); },
        [FX](L& A, TColor V) { FX(A).InnerShadow().SetColor(V); }));
    T.push_back(IntProp(
        "Effect.FontEffect.InnerShadow.Alpha", 0, 100,
        [](const L& A) { return I(FontEffectOf(A).InnerShadow().Alpha()); },
        [FX](L& A, I V) { FX(A).InnerShadow().SetAlpha(int(V)); }));
    T.push_back(BoolProp(
        "Effect.FontEffect.Bevel.Enabled", [](const L& A) { return FontEffectOf(A).Bevel().Enabled(); },
        [FX](L& A, bool V) { FX(A).Bevel().SetEnabled(V); }));
    T.push_back(IntProp(
        "Effect.FontEffect.Bevel.Depth", 0, 100, [](const L& A) { return I(FontEffectOf(A).Bevel().Depth()); },
        [FX](L& A, I V) { FX(A).Bevel().SetDepth(int(V)); }));
    T.push_back(IntProp(
        "Effect.FontEffect.Bevel.Size", 1, 50, [](const L& A) { return I(FontEffectOf(A).Bevel().Size()); },
        [FX](L& A, I V) { FX(A).Bevel().SetSize(int(V)); }));
    T.push_back(IntProp(
        "Effect.FontEffect.Bevel.Angle", -360, 360, [](const L& A) { return I(FontEffectOf(A).Bevel().Angle()); },
        [FX](L& A, I V) { FX(A).Bevel().SetAngle(int(V)); }));
    T.push_back(ColorProp(
        "Effect.FontEffect.Bevel.Highlight", [](const L& A) { return FontEffectOf(A).Bevel().Highlight(); },
        [FX](L& A, TColor V) { FX(A).Bevel().SetHighlight(V); }));
    T.push_back(ColorProp(
        "Effect.FontEffect.Bevel.ShadowColor", [](const L& A) { return FontEffectOf(A).Bevel().ShadowColor(); },
        [FX](L& A, TColor V) { FX(A).Bevel().SetShadowColor(V); }));

    // The label itself.
    T.push_back(StrProp(
        "Caption", TPropKind::pkWideString, [](const L& A) { return Utf16ToUtf8(A.Caption()); },
        [](L& A, const std::string& V) { A.SetCaption(Utf8ToUtf16(V)); }));
    T.push_back(StrProp(
        "Font.Name", TPropKind::pkString, [](const L& A) { return A.Font().Name; },
        [](L& A, const std::string& V) { WithFont(A, [&](TFont& F) { F.Name = V; }); }));
    // Shares one stored value with Font.Size below: both write the font's Height, so when both are
    // set the later one wins.
    T.push_back(IntProp(
        "Font.Height", -32767, 32767, [](const L& A) { return I(A.Font().Height); },
        [](L& A, I V) { WithFont(A, [&](TFont& F) { F.Height = int(V); }); }));
    // Nothing is stored as a size; it is worked out from the height on each read. The limits match
    // those of Font.Height: 24575 * 96 / 72 is 32766.67, which rounds to 32767.
    T.push_back(IntProp(
        "Font.Size", -24575, 24575, [](const L& A) { return HeightToSize(A.Font().Height); },
        [](L& A, I V) { WithFont(A, [&](TFont& F) { F.Height = SizeToHeight(V); }); }));
    T.push_back(ColorProp(
        "Font.Color", [](const L& A) { return A.Font().Color; },
        [](L& A, TColor V) { WithFont(A, [&](TFont& F) { F.Color = V; }); }));
    {
        // The only set in the table, so the row is put together by hand instead of by a helper.
        // The highest mask, 15, is all four styles together: 1 + 2 + 4 + 8.
        TPropEntry E;
        E.Info = {"Font.Style", TPropKind::pkSet, FontStyleNames, 0, 15};
        E.GetInt = [](const L& A) {
            const TFont& F = A.Font();
            // Bold is a threshold, not an exact match: every weight from FW_BOLD up reads as
            // fsBold, and everything lighter reads as not bold.
            return I((F.Weight >= FW_BOLD ? 1 : 0) | (F.Italic ? 2 : 0) | (F.Underline ? 4 : 0) |
                     (F.StrikeOut ? 8 : 0));
        };
        E.SetInt = [](L& A, I V) {
            WithFont(A, [&](TFont& F) {
                // Setting the style replaces the weight with one of two values. A font heavier
                // than FW_BOLD drops to FW_BOLD even if fsBold was set before and after, and a
                // light or medium one becomes FW_NORMAL.
                F.Weight = (V & 1) ? FW_BOLD : FW_NORMAL;
                F.Italic = (V & 2) != 0;
                F.Underline = (V & 4) != 0;
                F.StrikeOut = (V & 8) != 0;
            });
        };
        T.push_back(std::move(E));
    }
    T.push_back(IntProp(
        "Font.Charset", 0, 255, [](const L& A) { return I(A.Font().Charset); },
        [](L& A, I V) { WithFont(A, [&](TFont& F) { F.Charset = std::uint8_t(V); }); }));
    T.push_back(BoolProp(
        "AutoSize", [](const L& A) { return A.AutoSize(); }, [](L& A, bool V) { A.SetAutoSize(V); }));
    T.push_back(IntProp(
        "Border", 0, 32767, [](const L& A) { return I(A.Border()); },
        [](L& A, I V) { A.SetBorder(int(V)); }));
    T.push_back(IntProp(
        "Width", 0, 32767, [](const L& A) { return I(A.Width()); }, [](L& A, I V) { A.SetWidth(int(V)); }));
    T.push_back(IntProp(
        "Height", 0, 32767, [](const L& A) { return I(A.Height()); },
        [](L& A, I V) { A.SetHeight(int(V)); }));
    T.push_back(IntProp(
        "Left", -32768, 32767, [](const L& A) { return I(A.Left()); }, [](L& A, I V) { A.SetLeft(int(V)); }));
    T.push_back(IntProp(
        "Top", -32768, 32767, [](const L& A) { return I(A.Top()); }, [](L& A, I V) { A.SetTop(int(V)); }));
    T.push_back(BoolProp(
        "Visible", [](const L& A) { return A.Visible(); }, [](L& A, bool V) { A.SetVisible(V); }));
    T.push_back(BoolProp(
        "Enabled", [](const L& A) { return A.Enabled(); }, [](L& A, bool V) { A.SetEnabled(V); }));
    T.push_back(StrProp(
        "Hint", TPropKind::pkString, [](const L& A) { return A.Hint(); },
        [](L& A, const std::string& V) { A.SetHint(V); }));
    T.push_back(BoolProp(
        "ShowHint", [](const L& A) { return A.ShowHint(); }, [](L& A, bool V) { A.SetShowHint(V); }));
    T.push_back(EnumProp(
        "Align", AlignNames, [](const L& A) { return I(A.Align()); },
        [](L& A, I V) { A.SetAlign(TAlign(V)); }));
    // The three ParentEffect rows read from the label itself but write through its ParentEffect()
    // object. The Drag rows below are split in the same way between the label and Drag().
    T.push_back(BoolProp(
        "ParentEffect.ParentColor", [](const L& A) { return A.ParentColor(); },
        [](L& A, bool V) { A.ParentEffect().SetParentColor(V); }));
    T.push_back(BoolProp(
        "ParentEffect.ParentFont", [](const L& A) { return A.ParentFont(); },
        [](L& A, bool V) { A.ParentEffect().SetParentFont(V); }));
    T.push_back(BoolProp(
        "ParentEffect.ParentShowHint", [](const L& A) { return A.ParentShowHint(); },
        [](L& A, bool V) { A.ParentEffect().SetParentShowHint(V); }));
    T.push_back(EnumProp(
        "Drag.DragKind", DragKindNames, [](const L& A) { return I(A.DragKind()); },
        [](L& A, I V) { A.Drag().SetDragKind(TDragKind(V)); }));
    T.push_back(IntProp(
        "Drag.DragCursor", -32768, 32767, [](const L& A) { return I(A.DragCursor()); },
        [](L& A, I V) { A.Drag().SetDragCursor(TCursor(V)); }));
    T.push_back(EnumProp(
        "Drag.DragMode", DragModeNames, [](const L& A) { return I(A.DragMode()); },
        [](L& A, I V) { A.Drag().SetDragMode(TDragMode(V)); }));
    return T;
}

// The table is built on first use and not changed afterwards, so references and pointers to its
// rows stay valid while the program runs. Initialisation of a local static is thread-safe in C++.
const std::vector<TPropEntry>& Table() {
    static const std::vector<TPropEntry> T = BuildTable();
    return T;
}

// Searches the rows in order for the exact path. Case matters, unlike in the names of enumeration
// values: "caption" is not found. Returns null for an unknown path and also for a group such as
// "Font".
const TPropEntry* FindEntry(std::string_view Path) {
    for (const auto& E : Table())
        if (E.Info.Path == Path) return &E;
    return nullptr;
}

// What a new picture for E may take: the label's other pictures stay in memory with it, and together
// they keep to the job limit.
std::uint64_t PictureBudget(const TAALabelEngine& Label, const TPropEntry& E) {
    // E's present picture is subtracted because the new one replaces it. E must be one of the two
    // picture rows; its bytes are then part of the sum, and the unsigned subtraction cannot wrap.
    // With a limit of 100, a background of 30 and a texture of 50, a new texture may take 100 - 30
    // = 70.
    const std::uint64_t Held = Label.Effect().BackGround().Bytes() +
                               FontEffectOf(Label).Texture().Picture().Bytes() - E.GetPic(Label).Bytes();
    const std::uint64_t Limit = ImageLimits().MaxJobBytes;
    // The comparison comes first because Limit - Held is unsigned: if the held pictures already
    // exceed the limit, it would wrap to a huge budget instead of 0.
    return Held < Limit ? Limit - Held : 0;
}

// The lookup for callers that need a row: it returns one or throws, so the result needs no check.
// A group such as "Font" gets a message listing its properties, while any other unknown path is
// reported as no such property.
const TPropEntry& Require(std::string_view Path) {
    if (const TPropEntry* E = FindEntry(Path)) return *E;
    if (IsLabelPropertyPrefix(Path))
        Fail(Path, "is an object, not a value; its properties are " + Join(LabelPropertyNames(Path)));
    Fail(Path, "no such property of TAALabel");
}

} // namespace

// Copies the Info part of each row into a list of its own on the first call, without exposing the
// accessors. The entries are equal to those that FindLabelProperty points to but lie at other
// addresses, so compare them by path and not by pointer.
const std::vector<TPropInfo>& LabelProperties() {
    static const std::vector<TPropInfo> Infos = [] {
        std::vector<TPropInfo> R;
        for (const auto& E : Table())
            R.push_back(E.Info);
        return R;
    }();
    return Infos;
}

// Returns null instead of throwing, for callers that only want to know whether a path exists. The
// pointer leads into the static table and must not be freed.
const TPropInfo* FindLabelProperty(std::string_view Path) {
    const TPropEntry* E = FindEntry(Path);
    return E ? &E->Info : nullptr;
}

// True if some row lies below Path. The character after the prefix must be a dot, so
// "Effect.FontEffect.Stroke" matches its own rows but not those of Stroke2, and "Fon" matches
// nothing. The full path of a value is not a prefix either, since the row's path has to be longer.
bool IsLabelPropertyPrefix(std::string_view Path) {
    if (Path.empty()) return false;
    for (const auto& E : Table())
        if (E.Info.Path.size() > Path.size() && E.Info.Path.compare(0, Path.size(), Path) == 0 &&
            E.Info.Path[Path.size()] == '.')
            return true;
    return false;
}

// Lists the names directly below Prefix, in table order; an empty Prefix lists the top level.
// Groups and values are not told apart, and an unknown prefix or the path of a value gives an
// empty list.
std::vector<std::string> LabelPropertyNames(std::string_view Prefix) {
    std::vector<std::string> Names;
    // Skips the prefix and the dot after it: for "Font" the names start at position 5.
    const std::size_t Start = Prefix.empty() ? 0 : Prefix.size() + 1;
    for (const auto& E : Table()) {
        const std::string& P = E.Info.Path;
        if (!Prefix.empty() && !(P.size() > Prefix.size() && P.compare(0, Prefix.size(), Prefix) == 0 &&
                                 P[Prefix.size()] == '.'))
            continue;
        // Takes the part up to the next dot, or to the end if there is none: find then returns
        // npos, and substr cuts the resulting large count to what is left. With the prefix
        // "Effect", "Effect.Warp.Style" gives "Warp".
        const std::string Child = P.substr(Start, P.find('.', Start) - Start);
        // A group turns up once per row below it, so repeats are dropped: Effect.Warp.Style and
        // Effect.Warp.Amount together add a single "Warp".
        if (std::find(Names.begin(), Names.end(), Child) == Names.end()) Names.push_back(Child);
    }
    return Names;
}

// Reads a property in the form that suits its kind: enumerations as a name, sets as a list of
// names, colours as a number. SetLabelProperty takes these forms back, with the exception of
// pictures, which read as a boolean but are set by file name.
TPropValue GetLabelProperty(const TAALabelEngine& Label, std::string_view Path) {
    const TPropEntry& E = Require(Path);
    switch (E.Info.Kind) {
    case TPropKind::pkInteger:
    case TPropKind::pkColor:
        return E.GetInt(Label);
    case TPropKind::pkBoolean:
        return E.GetInt(Label) != 0;
    case TPropKind::pkEnum: {
        const std::int64_t V = E.GetInt(Label);
        // An index outside the list has no name, so the bare number is returned instead of reading
        // past the end of the vector.
        if (V >= 0 && V < std::int64_t(E.Info.EnumNames.size())) return E.Info.EnumNames[std::size_t(V)];
        return V;
    }
    case TPropKind::pkString:
    case TPropKind::pkWideString:
        return E.GetStr(Label);
    case TPropKind::pkPicture:
        // Tells only whether a picture is present; the picture itself comes from GetLabelPicture.
        return !E.GetPic(Label).Empty();
    case TPropKind::pkSet: {
        std::vector<std::string> Members;
        const std::int64_t Mask = E.GetInt(Label);
        // The reverse of ToSet: bit K yields the K-th name, so mask 5 of Font.Style gives fsBold
        // and fsUnderline. Names come out in the order of the list, however the set was written.
        for (std::size_t K = 0; K < E.Info.EnumNames.size(); ++K)
            if (Mask & (std::int64_t(1) << K)) Members.push_back(E.Info.EnumNames[K]);
        return Members;
    }
    }
    return {};
}

// Picks the converter by kind and passes its result to the row's setter. The conversion is
// finished before the setter is called, so a value of the wrong type or form throws and leaves the
// label unchanged.
void SetLabelProperty(TAALabelEngine& Label, std::string_view Path, const TPropValue& Value) {
    const TPropEntry& E = Require(Path);
    switch (E.Info.Kind) {
    case TPropKind::pkInteger:
        // Only the 32-bit width is checked here. The row's Min and Max are not applied, and what
        // happens to a value outside them is up to the setter.
        E.SetInt(Label, ToInt32(Path, Value));
        break;
    case TPropKind::pkBoolean:
        E.SetInt(Label, ToBool(Path, Value) ? 1 : 0);
        break;
    case TPropKind::pkEnum:
        E.SetInt(Label, ToEnum(E.Info, Value));
        break;
    case TPropKind::pkColor:
        E.SetInt(Label, ToColor(Path, Value));
        break;
    case TPropKind::pkString:
    case TPropKind::pkWideString:
        E.SetStr(Label, ToString(Path, Value));
        break;
    case TPropKind::pkSet:
        E.SetInt(Label, ToSet(E.Info, Value));
        break;
    case TPropKind::pkPicture: {
        const std::string& FileName = ToString(Path, Value);
        // Decode first: a file that fails to load leaves the label as it was.
        TPicture Picture;
        // An empty file name skips loading, so the empty picture is stored and the property is
        // cleared. The budget is worked out while the old picture is still in place, as
        // PictureBudget expects.
        if (!FileName.empty()) Picture.LoadFromFile(FileName, PictureBudget(Label, E));
        E.SetPic(Label, Picture);
        break;
    }
    }
}

namespace {
// Narrows Require to picture rows, which guarantees that GetPic and SetPic are filled in for the
// three functions below.
const TPropEntry& RequirePicture(std::string_view Path) {
    const TPropEntry& E = Require(Path);
    if (E.Info.Kind != TPropKind::pkPicture) Fail(Path, "is not a picture property");
    return E;
}
} // namespace

// Gives access to the label's own picture by reference, without a copy.
const TPicture& GetLabelPicture(const TAALabelEngine& Label, std::string_view Path) {
    return RequirePicture(Path).GetPic(Label);
}

// Stores a picture that the caller has already loaded, so nothing is decoded here and no budget is
// worked out. An empty picture clears the property.
void SetLabelPicture(TAALabelEngine& Label, std::string_view Path, const TPicture& Picture) {
    RequirePicture(Path).SetPic(Label, Picture);
}

// Like setting a picture by file name, but from bytes in memory. Data is taken by value so that it
// can be moved into the loader without another copy, if the caller moves it in as well.
void SetLabelPictureData(TAALabelEngine& Label, std::string_view Path, std::vector<std::uint8_t> Data,
                         const std::string& Name) {
    const TPropEntry& E = RequirePicture(Path);
    TPicture Picture;
    // Empty data clears the picture. Loading goes into a local object first, so if it throws,
    // SetPic is not reached and the label keeps its old picture.
    if (!Data.empty()) Picture.LoadFromData(std::move(Data), Name, PictureBudget(Label, E));
    E.SetPic(Label, Picture);
}

void SetLabelPropertyFromText(TAALabelEngine& Label, std::string_view Path, std::string_view Text) {
    // Throws for an unknown path before the text is copied. The text then goes through
    // SetLabelProperty as a string value, so each converter's string branch does the parsing:
    // "true" for a boolean, "taCenter" for an enumeration, "[fsBold]" for a set. Captions keep
    // their leading and trailing spaces.
    const TPropEntry& E = Require(Path);
    // Text is taken as typed for strings and pictures; every other kind parses it.
    SetLabelProperty(Label, E.Info.Path, TPropValue(std::string(Text)));
}

// Tries the forms in a fixed order: # with hex digits, a plain number, the cl names, then the CSS
// names. What is used only as the start of the error message. Case and surrounding spaces do not
// matter.
TColor ParseColor(std::string_view Text, std::string_view What) {
    const std::string_view T = Trim(Text);
    // Only three or six digits after the # are taken, and all must be hexadecimal. Any other
    // length matches no later form either and ends in the error.
    if ((T.size() == 7 || T.size() == 4) && T[0] == '#' &&
        T.substr(1).find_first_not_of("0123456789abcdefABCDEF") == std::string_view::npos) {
        std::int64_t Rgb = 0;
        std::string Hex(T.substr(1));
        if (Hex.size() == 3) Hex = {Hex[0], Hex[0], Hex[1], Hex[1], Hex[2], Hex[2]}; // #f80 is #ff8800
        if (ParseInt("0x" + Hex, Rgb)) {
            // The text has red in the high byte, but a TColor has it in the low one, so the bytes
            // are swapped: #FF8800 gives R = 255, G = 136, B = 0 and thus 0x0088FF.
            const int R = int(Rgb >> 16) & 0xFF, G = int(Rgb >> 8) & 0xFF, B = int(Rgb) & 0xFF;
            return TColor(R | (G << 8) | (B << 16));
        }
    }
    std::int64_t I = 0;
    // A number is already a TColor, and its bytes are not swapped. "$0000FF" is therefore red,
    // while "#0000FF" is blue.
    if (ParseInt(T, I)) return IntToColor(What, I);
    // The cl names are compared as a whole, prefix included, so "clRed" is found here while "red"
    // goes on to the CSS names.
    const std::string L = Lower(T);
    for (const auto& N : ColorNames)
        if (Lower(N.Name) == L) return N.Value;
    // The CSS/SVG names ("red", "rebeccapurple", "lightgoldenrodyellow"); "transparent" is no colour
    // a pixel of this picture can take.
    if (!L.empty() && L != "transparent" &&
        L.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos) {
        // Already in TColor order: the CSS value is #663399, so red 0x66 ends up in the low byte
        // and blue 0x99 in the high one.
        if (L == "rebeccapurple") return TColor(0x993366); // CSS Color 4, newer than the SVG table
        if (const auto Rgb = CssColorRgb(L)) {
            // The table gives 0xRRGGBB, so red and blue change places here as they do for the #
            // form.
            const int R = int(*Rgb >> 16) & 0xFF, G = int(*Rgb >> 8) & 0xFF, B = int(*Rgb) & 0xFF;
            return TColor(R | (G << 8) | (B << 16));
        }
    }
    Fail(What, Enclose("'", Text,
                       "' is not a colour (a name such as red or clRed, #RGB, #RRGGBB or a TColor number)"));
}
