// The 3D text object and its font manager.
#include "scene3d/GLSpaceText.h"

#include "platform/OffscreenGL.h"
#include "platform/Types.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

namespace {

// Turns a string into one display list per distinct character and draws the string as a run of
// calls to them. Setters only mark state dirty; PrepareGlyphs later takes a font entry from the
// shared TFontManager, builds the lists and records each character's slot, and DrawGlyphRun uses
// those slots and metrics to align and draw. Entries are shared by texts whose face name (ASCII
// case ignored), style, extrusion, deviation and range agree. The manager and its texts point at
// each other, so each tells the other when it lets go.
bool SameFaceName(const std::string& A, const std::string& B) {
    return std::equal(A.begin(), A.end(), B.begin(), B.end(), [](char X, char Y) {
        auto Lower = [](char C) { return C >= 'A' && C <= 'Z' ? char(C - 'A' + 'a') : C; };
        return Lower(X) == Lower(Y);
    });
}

} // namespace

TFontStyles FontStylesOf(const TFont& Font) {
    // Weight is reduced to one bit: 400 and 600 both count as not bold, 700 and above as bold, so
    // fonts differing only below FW_BOLD share an entry.
    return TFontStyles((Font.Weight >= FW_BOLD ? fsBold : 0) | (Font.Italic ? fsItalic : 0) |
                       (Font.Underline ? fsUnderline : 0) | (Font.StrikeOut ? fsStrikeOut : 0));
}

// --- TGLTextAdjust, TGLFont ---

void TGLTextAdjust::SetHorz(TGLTextHorzAdjust Value) {
    if (FHorz == Value) return;
    FHorz = Value;
    Changed();
}

void TGLTextAdjust::SetVert(TGLTextVertAdjust Value) {
    if (FVert == Value) return;
    FVert = Value;
    Changed();
}

// Copies the values but not the callback, so the target keeps notifying its own owner. It notifies
// even when nothing differs.
void TGLTextAdjust::Assign(const TGLTextAdjust& Source) {
    FHorz = Source.FHorz;
    FVert = Source.FVert;
    Changed();
}

void TGLFont::Assign(const TFont& Source) {
    FData = Source;
    if (OnChange) OnChange();
}
void TGLFont::SetName(const std::string& Value) { Set(FData.Name, Value); }
void TGLFont::SetHeight(int Value) { Set(FData.Height, Value); }
void TGLFont::SetCharset(std::uint8_t Value) { Set(FData.Charset, Value); }
void TGLFont::SetWeight(int Value) { Set(FData.Weight, Value); }
void TGLFont::SetItalic(bool Value) { Set(FData.Italic, Value); }
void TGLFont::SetColor(TColor Value) { Set(FData.Color, Value); }

// --- TFontManager ---

TFontManager& FontManagerInstance() {
    static TFontManager Manager;
    return Manager;
}

TFontManager::~TFontManager() {
    // Clears the entry pointer of texts that are still alive, so their destructors do not release
    // into a destroyed manager.
    for (auto& Entry : FEntries) BroadcastReset(Entry->Users);
}

TFontEntry* TFontManager::LookupEntry(const std::string& FaceName, TFontStyles Style, float Extrusion,
                                      float Deviation, int First, int Last) const {
    // The floats are compared exactly, so even a tiny difference in extrusion or deviation makes a
    // separate entry.
    for (const auto& E : FEntries)
        if (SameFaceName(E->FaceName, FaceName) && E->FontStyle == Style && E->Depth == Extrusion &&
            E->Tolerance == Deviation && E->RangeFirst == First && E->RangeLast == Last)
            return E.get();
    return nullptr;
}

TFontEntry* TFontManager::AcquireEntry(const std::string& FaceName, TFontStyles Style, int First, int Last,
                                       float Deviation, float Extrusion, TGLSpaceText* Client) {
    if (TFontEntry* E = LookupEntry(FaceName, Style, Extrusion, Deviation, First, Last)) {
        // UseCount counts every acquisition, while Users lists a client once however often it
        // acquires.
        ++E->UseCount;
        if (std::find(E->Users.begin(), E->Users.end(), Client) == E->Users.end()) E->Users.push_back(Client);
        return E;
    }
    auto E = std::make_unique<TFontEntry>();
    E->FaceName = FaceName;
    E->FontStyle = Style;
    E->Depth = Extrusion;
    E->Tolerance = Deviation;
    E->RangeFirst = First;
    E->RangeLast = Last;
    E->UseCount = 1;
    E->Users.push_back(Client);
    // Entries are held by unique_ptr, so the pointers given to texts stay valid when the vector
    // grows.
    FEntries.push_back(std::move(E));
    return FEntries.back().get();
}

void TFontManager::ReleaseEntry(TFontEntry* Entry, TGLSpaceText* Client) {
    if (!Entry) return;
    --Entry->UseCount;
    if (Client) {
        // NotifyReset clears the client's own pointer to the entry, so it cannot dangle if the
        // entry is erased below. Entry itself is a copy and stays usable here.
        Client->NotifyReset();
        std::erase(Entry->Users, Client);
    }
    if (Entry->UseCount <= 0) {
        // The list is moved out and the remaining users are told before the entry is erased.
        const std::vector<TGLSpaceText*> Users = std::move(Entry->Users);
        BroadcastReset(Users);
        std::erase_if(FEntries, [Entry](const auto& E) { return E.get() == Entry; });
    }
}

void TFontManager::BroadcastReset(const std::vector<TGLSpaceText*>& Users) {
    for (TGLSpaceText* User : Users) User->NotifyReset();
}

// --- TGLSpaceText ---

TGLSpaceText::TGLSpaceText() {
    FFont.OnChange = [this] { MarkFontChanged(); };
    FAdjust.OnChange = [this] { MarkFontChanged(); };
}

TGLSpaceText::~TGLSpaceText() {
    // The callbacks go first so that nothing marks a half-destroyed object. The entry is then
    // released, which takes this text off its user list.
    FAdjust.OnChange = nullptr;
    FFont.OnChange = nullptr;
    if (FFontEntry) FontManagerInstance().ReleaseEntry(FFontEntry, this);
    DeleteLists();
}

void TGLSpaceText::MarkFontChanged() {
    // For changes that make the glyph lists themselves stale. Setters whose value is only a
    // transform in DrawGlyphRun call StructureChanged alone and keep the glyphs.
    FGlyphsDirty = true;
    StructureChanged();
}

void TGLSpaceText::NotifyReset() {
    // Drops the pointer without releasing, since the manager is the caller. The old lists stay
    // until PrepareGlyphs replaces them.
    FFontEntry = nullptr;
    FGlyphsDirty = true;
}

void TGLSpaceText::SetExtrusion(float Value) {
    // Written as a negation so that NaN is refused along with negative values.
    if (!(Value >= 0)) throw EGlyphora("Extrusion must be >=0");
    if (FExtrusion == Value) return;
    FExtrusion = Value;
    MarkFontChanged();
}

void TGLSpaceText::SetText(const std::u16string& Value) {
    if (FText == Value) return;
    // PrepareGlyphs reserves exactly MaxSpaceTextLength lists, so this limit keeps every slot
    // inside the block. The check comes before the assignment, so a refused text leaves the old
    // one in place.
    if (Value.size() > MaxSpaceTextLength)
        throw EGlyphora("A 3D text holds at most " + std::to_string(MaxSpaceTextLength) +
                        " UTF-16 units (most characters take one, an emoji or other character beyond U+FFFF "
                        "takes two); this one has " + std::to_string(Value.size()));
    FText = Value;
    MarkFontChanged();
}

void TGLSpaceText::SetAllowedDeviation(float Value) {
    // Negative values and NaN both become 0, so the stored value can always match itself in
    // LookupEntry.
    const float Stored = Value > 0 ? Value : 0;
    if (FAllowedDeviation == Stored) return;
    FAllowedDeviation = Stored;
    MarkFontChanged();
}

void TGLSpaceText::SetCharacterRange(TSpaceTextCharRange Value) {
    if (FCharacterRange == Value) return;
    FCharacterRange = Value;
    MarkFontChanged();
}

void TGLSpaceText::SetAspectRatio(float Value) {
    if (FAspectRatio == Value) return;
    FAspectRatio = Value;
    StructureChanged();
}

void TGLSpaceText::SetTextHeight(float Value) {
    if (FTextHeight == Value) return;
    FTextHeight = Value;
    StructureChanged();
}

void TGLSpaceText::SetOblique(float Value) {
    if (FOblique == Value) return;
    FOblique = Value;
    StructureChanged();
}

void TGLSpaceText::SetSolid(bool Value) {
    if (FSolid == Value) return;
    FSolid = Value;
    MarkFontChanged();
}

void TGLSpaceText::Assign(const TGLSpaceText& Source) {
    FAdjust.Assign(Source.FAdjust);
    FFont.Assign(Source.FFont.Data());
    SetAllowedDeviation(Source.FAllowedDeviation);
    // Fields written directly skip their setters' notification; the StructureChanged at the end
    // covers them.
    FTextHeight = Source.FTextHeight;
    SetCharacterRange(Source.FCharacterRange);
    SetExtrusion(Source.FExtrusion);
    FOblique = Source.FOblique;
    SetText(Source.FText);
    FAspectRatio = Source.FAspectRatio;
    StructureChanged();
}

// Both bounds are inclusive: 48 to 57 are the digits 0 to 9. They serve here as part of the font
// entry's key; PrepareGlyphs builds the characters of the text whatever the range.
std::pair<int, int> TGLSpaceText::CharRangeBounds(TSpaceTextCharRange Range) {
    switch (Range) {
    case stcrAlphaNum: return {32, 127};
    case stcrNumbers: return {48, 57};
    case stcrAll: break;
    }
    return {0, 255};
}

void TGLSpaceText::DeleteLists() {
    // Frees the whole reserved block, not just the lists in use. Without a context there is
    // nothing to delete, but the base is still zeroed.
    if (FListBase && TOffscreenGL::Created()) {
        TOffscreenGL::Instance();
        glDeleteLists(FListBase, GLsizei(MaxSpaceTextLength));
    }
    FListBase = 0;
}

void TGLSpaceText::PrepareGlyphs() {
    // An empty text returns with the dirty flag still set, so the glyphs are built once there is
    // text.
    if (FText.empty() || !FGlyphsDirty) return;
    if (FListBase) {
        DeleteLists();
        FCharCount = 0;
        FDistinctChars.clear();
    }
    TFontManager& Manager = FontManagerInstance();
    // Releasing sets FGlyphsDirty again through NotifyReset, which is harmless because the flag is
    // cleared only at the end. On the first build the entry is null and the call does nothing.
    Manager.ReleaseEntry(FFontEntry, this);
    const auto [First, Last] = CharRangeBounds(FCharacterRange);
    const TFont& Font = FFont.Data();
    FFontEntry = Manager.AcquireEntry(Font.Name, FontStylesOf(Font), First, Last, FAllowedDeviation, FExtrusion, this);

    FCharCount = int(FText.size());
    // One contiguous block is reserved so that slot K is always list FListBase + K, the form
    // glCallLists needs.
    FListBase = glGenLists(GLsizei(MaxSpaceTextLength));
    if (!FListBase) throw EGlyphora("No display lists are available for the 3D text");
    const TGlyphFormat Format = FSolid ? TGlyphFormat::Polygons : TGlyphFormat::Lines;
    for (std::size_t i = 0; i < FText.size(); ++i) {
        const char16_t C = FText[i];
        // Repeated characters share a list: "test" gives the slots 0, 1, 2, 0 and builds three
        // glyphs.
        auto It = std::find(FDistinctChars.begin(), FDistinctChars.end(), C);
        if (It == FDistinctChars.end()) {
            const std::size_t K = FDistinctChars.size();
            const TGlyphMesh Mesh = BuildGlyphMesh(Font, C, FFontEntry->Tolerance, FExtrusion, Format);
            CompileGlyphList(Mesh, FListBase + unsigned(K));
            FCharMetrics[K] = Mesh.Metrics;
            FDistinctChars.push_back(C);
            // push_back may have moved the storage, so the iterator is taken afresh.
            It = FDistinctChars.end() - 1;
        }
        FCharSlots[i] = std::uint16_t(It - FDistinctChars.begin());
    }
    FGlyphsDirty = false;
    ++FGlyphBuilds;
    // The lists may have moved: the cached run that calls them is stale.
    StructureChanged();
}

// Adds up the advances and keeps the extremes above and below the baseline. An origin of 0.7 with
// a box 0.9 high reaches down to -0.2, so MaxUnder is negative for descenders. An empty argument
// measures the object's own text.
TTextMeasure TGLSpaceText::MeasureText(const std::u16string& Text) const {
    TTextMeasure R;
    if (!FFontEntry) return R;
    const std::u16string& Source = Text.empty() ? FText : Text;
    for (char16_t C : Source) {
        auto It = std::find(FDistinctChars.begin(), FDistinctChars.end(), C);
        if (It == FDistinctChars.end()) continue; // a character the lists were not built for
        const TGlyphMetricsFloat& M = FCharMetrics[std::size_t(It - FDistinctChars.begin())];
        R.Width += M.CellIncX;
        if (M.GlyphOriginY > R.MaxHeight) R.MaxHeight = M.GlyphOriginY;
        if (M.GlyphOriginY - M.BlackBoxY < R.MaxUnder) R.MaxUnder = M.GlyphOriginY - M.BlackBoxY;
    }
    return R;
}

void TGLSpaceText::DrawGlyphRun() {
    if (FText.empty() || !FListBase) return;
    glPushMatrix();
    // GL applies the transform issued last to the vertices first: the text is aligned, then scaled
    // to height, then rotated, then stretched. The alignment offsets can therefore use the
    // unscaled measures.
    if (FAspectRatio != 0) glScalef(FAspectRatio, 1, 1);
    if (FOblique != 0) glRotatef(FOblique, 0, 0, 1);
    if (FAdjust.Horz() != haLeft || FAdjust.Vert() != vaBaseLine || FTextHeight != 0) {
        const TTextMeasure M = MeasureText(FText);
        // A run with nothing above the baseline, such as spaces, is left unscaled instead of
        // dividing by zero. Height 2 over a measured 0.8 scales by 2.5; z is not scaled, so the
        // extrusion depth stays.
        if (FTextHeight != 0 && M.MaxHeight > 0) {
            const float S = FTextHeight / M.MaxHeight;
            glScalef(S, S, 1);
        }
        switch (FAdjust.Horz()) {
        case haCenter: glTranslatef(-M.Width * 0.5f, 0, 0); break;
        case haRight: glTranslatef(-M.Width, 0, 0); break;
        default: break;
        }
        switch (FAdjust.Vert()) {
        case vaTop: glTranslatef(0, -M.MaxHeight, 0); break;
        // Puts the middle of the extent at y = 0: with MaxHeight 0.7 and MaxUnder -0.2 the shift
        // is 0.1 - 0.35 = -0.25, the negated midpoint.
        case vaCenter: glTranslatef(0, std::fabs(M.MaxUnder) * 0.5f - M.MaxHeight * 0.5f, 0); break;
        case vaBottom: glTranslatef(0, std::fabs(M.MaxUnder), 0); break;
        case vaBaseLine: break;
        }
    }
    // Keeps polygon state changed by a glyph list, such as the front face or culling, from
    // reaching later objects. The list base is not part of this group and stays set.
    glPushAttrib(GL_POLYGON_BIT);
    glListBase(FListBase);
    // The slots are 16-bit offsets added to the list base. When this call is compiled into a
    // display list, the GL copies them at that moment, so later slot changes need a rebuild.
    glCallLists(FCharCount, GL_UNSIGNED_SHORT, FCharSlots.data());
    glPopAttrib();
    glPopMatrix();
}
