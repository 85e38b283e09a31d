// Host values of script results and the host's conversions of them.
#include "scripting/ScriptHost.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// Holds script results as tagged values and turns them into host types. A factory sets the kind
// plus the one payload field that kind uses: Integer and Bool share FInteger, Float and DateTime
// share FFloat, String and Bytes share FString, so a field means nothing until the kind is known.
// The As methods hand out the payload only for a fitting kind, while the To methods convert across
// kinds. Both report a misfit through CannotConvert as an EScriptError.
const char* KindName(TScriptValue::TKind Kind) {
    switch (Kind) {
    case TScriptValue::TKind::Null:
        return "Null";
    case TScriptValue::TKind::Integer:
        return "Integer";
    case TScriptValue::TKind::Float:
        return "Float";
    case TScriptValue::TKind::Bool:
        return "Boolean";
    case TScriptValue::TKind::String:
        return "String";
    case TScriptValue::TKind::Bytes:
        return "Bytes";
    case TScriptValue::TKind::DateTime:
        return "DateTime";
    case TScriptValue::TKind::Array:
        return "Array";
    }
    return "?";
}

// Being noreturn lets ToText, ToInteger and ToBool end with this call instead of a return value.
[[noreturn]] void CannotConvert(TScriptValue::TKind From, const char* To) {
    throw EScriptError(std::string("Could not convert a script value of type (") + KindName(From) +
                       ") into type (" + To + ")");
}

std::string Trimmed(const std::string& Text) {
    const auto First = Text.find_first_not_of(" \t\r\n");
    // For blank text First is npos, and substr would throw std::out_of_range.
    if (First == std::string::npos) return {};
    const auto Last = Text.find_last_not_of(" \t\r\n");
    return Text.substr(First, Last - First + 1);
}

// True only if the whole trimmed text is one decimal number that fits 64 bits. For "12abc" Value
// is already 12 although the result is false, so callers must test the result first.
bool ParseInteger(const std::string& Text, std::int64_t& Value) {
    const std::string T = Trimmed(Text);
    const char* Begin = T.data();
    const char* End = T.data() + T.size();
    // from_chars takes a leading minus but rejects a plus.
    if (Begin != End && *Begin == '+') ++Begin;
    const auto [Ptr, Error] = std::from_chars(Begin, End, Value);
    return Begin != End && Error == std::errc() && Ptr == End;
}

// Days since 1970-01-01 to a civil date (H. Hinnant's algorithm).
void CivilFromDays(std::int64_t Z, std::int64_t& Y, unsigned& M, unsigned& D) {
    // Counts from 0000-03-01, which puts the leap day last in its year. Day 0 becomes 719468: era
    // 4, year of era 369, day of year 306, month index 10, hence 1970-01-01.
    Z += 719468;
    // Division truncates toward zero, so negative days are shifted to get the floor: -1 gives era
    // -1 and Doe 146096.
    const std::int64_t Era = (Z >= 0 ? Z : Z - 146096) / 146097;
    const auto Doe = static_cast<unsigned>(Z - Era * 146097);
    const unsigned Yoe = (Doe - Doe / 1460 + Doe / 36524 - Doe / 146096) / 365;
    Y = static_cast<std::int64_t>(Yoe) + Era * 400;
    const unsigned Doy = Doe - (365 * Yoe + Yoe / 4 - Yoe / 100);
    const unsigned Mp = (5 * Doy + 2) / 153;
    D = Doy - (153 * Mp + 2) / 5 + 1;
    M = Mp < 10 ? Mp + 3 : Mp - 9;
    // January and February are months 10 and 11 of the March-based year, so they belong to the
    // next civil year.
    if (M <= 2) ++Y;
}

// Rounds to whole seconds before splitting, so a carry reaches the date as well: 1.5 gives 129600
// s, day 1 and 43200 s, printed as 1899-12-31 12:00:00.
std::string DateTimeText(double Days) {
    // 1899-12-30 is 25569 days before 1970-01-01.
    const auto Seconds = static_cast<std::int64_t>(std::llround(Days * 86400.0));
    std::int64_t Day = Seconds / 86400;
    std::int64_t Rest = Seconds % 86400;
    // A negative count borrows a day: -0.25 is -21600 s, which becomes day -1 and 64800 s, 18:00
    // on 1899-12-29.
    if (Rest < 0) {
        Rest += 86400;
        --Day;
    }
    std::int64_t Y;
    unsigned M, D;
    CivilFromDays(Day - 25569, Y, M, D);
    char Buffer[64];
    std::snprintf(Buffer, sizeof Buffer, "%04lld-%02u-%02u %02lld:%02lld:%02lld", static_cast<long long>(Y),
                  M, D, static_cast<long long>(Rest / 3600), static_cast<long long>(Rest / 60 % 60),
                  static_cast<long long>(Rest % 60));
    return Buffer;
}

} // namespace

TScriptValue TScriptValue::Integer(std::int64_t Value) {
    TScriptValue V;
    V.FKind = TKind::Integer;
    V.FInteger = Value;
    return V;
}

TScriptValue TScriptValue::Float(double Value) {
    TScriptValue V;
    V.FKind = TKind::Float;
    V.FFloat = Value;
    return V;
}

TScriptValue TScriptValue::Bool(bool Value) {
    TScriptValue V;
    V.FKind = TKind::Bool;
    V.FInteger = Value ? 1 : 0;
    return V;
}

TScriptValue TScriptValue::String(std::string Utf8) {
    TScriptValue V;
    V.FKind = TKind::String;
    V.FString = std::move(Utf8);
    return V;
}

TScriptValue TScriptValue::Bytes(std::string Data) {
    TScriptValue V;
    V.FKind = TKind::Bytes;
    V.FString = std::move(Data);
    return V;
}

TScriptValue TScriptValue::DateTime(double Days) {
    TScriptValue V;
    V.FKind = TKind::DateTime;
    V.FFloat = Days;
    return V;
}

TScriptValue TScriptValue::Array(std::vector<TScriptValue> Items) {
    TScriptValue V;
    V.FKind = TKind::Array;
    V.FItems = std::move(Items);
    return V;
}

std::int64_t TScriptValue::AsInteger() const {
    if (FKind != TKind::Integer) CannotConvert(FKind, "Integer");
    return FInteger;
}

double TScriptValue::AsFloat() const {
    if (FKind != TKind::Float && FKind != TKind::DateTime) CannotConvert(FKind, "Float");
    return FFloat;
}

bool TScriptValue::AsBool() const {
    if (FKind != TKind::Bool) CannotConvert(FKind, "Boolean");
    return FInteger != 0;
}

// The reference points into this value and is good only while the value lives unchanged.
const std::string& TScriptValue::AsString() const {
    if (FKind != TKind::String && FKind != TKind::Bytes) CannotConvert(FKind, "String");
    return FString;
}

QString TScriptValue::AsWideString() const {
    if (FKind != TKind::String) CannotConvert(FKind, "WideString");
    return QString::fromUtf8(FString.data(), static_cast<qsizetype>(FString.size()));
}

const std::vector<TScriptValue>& TScriptValue::AsArray() const {
    if (FKind != TKind::Array) CannotConvert(FKind, "Array");
    return FItems;
}

std::string TScriptValue::ToText() const {
    switch (FKind) {
    case TKind::Null:
        return {};
    case TKind::Integer:
        return std::to_string(FInteger);
    case TKind::Bool:
        return FInteger ? "True" : "False";
    case TKind::Float: {
        char Buffer[64];
        // Without a format argument this writes the shortest text that reads back as the same
        // double, 0.1 as "0.1", whatever the locale.
        const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, FFloat);
        return std::string(Buffer, Result.ptr);
    }
    case TKind::String:
    case TKind::Bytes:
        return FString;
    case TKind::DateTime:
        return DateTimeText(FFloat);
    case TKind::Array:
        break;
    }
    CannotConvert(FKind, "String");
}

QString TScriptValue::ToWideText() const {
    const std::string Text = ToText();
    return QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
}

std::int64_t TScriptValue::ToInteger() const {
    switch (FKind) {
    case TKind::Integer:
    case TKind::Bool:
        return FInteger;
    case TKind::Float:
    case TKind::DateTime:
        // Casting NaN or a value beyond 64 bits is undefined; the limit lies just under 2^63,
        // about 9.22e18. Ties go to even in the default rounding mode, 2.5 to 2.
        if (std::isfinite(FFloat) && std::fabs(FFloat) < 9.2e18)
            return static_cast<std::int64_t>(std::nearbyint(FFloat));
        break;
    case TKind::String:
    case TKind::Bytes: {
        std::int64_t Value = 0;
        if (ParseInteger(FString, Value)) return Value;
        throw EScriptError("'" + FString + "' is not a valid integer value");
    }
    default:
        break;
    }
    CannotConvert(FKind, "Integer");
}

bool TScriptValue::ToBool() const {
    switch (FKind) {
    case TKind::Integer:
    case TKind::Bool:
        return FInteger != 0;
    case TKind::Float:
    case TKind::DateTime:
        return FFloat != 0;
    case TKind::String:
    case TKind::Bytes: {
        const std::string T = Trimmed(FString);
        std::string Lower;
        for (const char C : T)
            Lower += static_cast<char>(C >= 'A' && C <= 'Z' ? C - 'A' + 'a' : C);
        if (Lower == "true") return true;
        if (Lower == "false") return false;
        std::int64_t Value = 0;
        // Other text must be an integer: "0" is false, "-3" is true, empty text throws.
        if (ParseInteger(FString, Value)) return Value != 0;
        throw EScriptError("'" + FString + "' is not a valid boolean value");
    }
    default:
        break;
    }
    CannotConvert(FKind, "Boolean");
}
