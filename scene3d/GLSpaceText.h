// TGLSpaceText: a wide-string text drawn as 3D glyph geometry (flat or extruded faces, or outlines),
// one display list per distinct character, laid out from the glyph metrics (alignment, height,
// aspect, slant). TFontManager keeps one shared TFontEntry per font and glyph parameters and counts
// the objects that use it.
#pragma once

#include "platform/Font.h"
#include "platform/GlyphGeometry.h"
#include "scene3d/GLSceneBuffer.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

enum TSpaceTextCharRange { stcrAlphaNum, stcrNumbers, stcrAll };
enum TGLTextHorzAdjust { haLeft, haCenter, haRight, haAligned, haCentrically, haFitIn };
enum TGLTextVertAdjust { vaTop, vaCenter, vaBottom, vaBaseLine };

using TFontStyles = std::uint8_t;
constexpr TFontStyles fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8;
TFontStyles FontStylesOf(const TFont& Font);

// The most code units a text may have: slots, display lists and metric records are sized for it.
constexpr std::size_t MaxSpaceTextLength = 256;

class TGLTextAdjust {
public:
    TGLTextHorzAdjust Horz() const { return FHorz; }
    TGLTextVertAdjust Vert() const { return FVert; }
    void SetHorz(TGLTextHorzAdjust Value);
    void SetVert(TGLTextVertAdjust Value);
    // Copies both values and always reports the change.
    void Assign(const TGLTextAdjust& Source);
    std::function<void()> OnChange;

private:
    void Changed() {
        if (OnChange) OnChange();
    }
    TGLTextHorzAdjust FHorz = haLeft;
    TGLTextVertAdjust FVert = vaBaseLine;
};

// The text object's font: a TFont whose every change is reported.
class TGLFont {
public:
    TGLFont() { FData.Name = "Arial"; }
    const TFont& Data() const { return FData; }
    void Assign(const TFont& Source); // always reports
    void SetName(const std::string& Value);
    void SetHeight(int Value);
    void SetCharset(std::uint8_t Value);
    void SetWeight(int Value);
    void SetItalic(bool Value);
    void SetColor(TColor Value);
    std::function<void()> OnChange;

private:
    template <class T> void Set(T& Field, const T& Value) {
        if (Field == Value) return;
        Field = Value;
        if (OnChange) OnChange();
    }
    TFont FData;
};

class TGLSpaceText;

struct TFontEntry {
    std::string FaceName; // compared ignoring case
    TFontStyles FontStyle = 0;
    float Depth = 0;
    int UseCount = 0;
    float Tolerance = 0;
    int RangeFirst = 0, RangeLast = 0;
    std::vector<TGLSpaceText*> Users; // each listed once, not owned
};

class TFontManager {
public:
    ~TFontManager();
    TFontEntry* AcquireEntry(const std::string& FaceName, TFontStyles Style, int First, int Last, float Deviation,
                             float Extrusion, TGLSpaceText* Client);
    TFontEntry* LookupEntry(const std::string& FaceName, TFontStyles Style, float Extrusion, float Deviation,
                            int First, int Last) const;
    void ReleaseEntry(TFontEntry* Entry, TGLSpaceText* Client);
    static void BroadcastReset(const std::vector<TGLSpaceText*>& Users);
    std::size_t Count() const { return FEntries.size(); }

private:
    std::vector<std::unique_ptr<TFontEntry>> FEntries;
};

// The process's manager, made on first use and destroyed at the end of the program.
TFontManager& FontManagerInstance();

struct TTextMeasure {
    float Width = 0, MaxHeight = 0, MaxUnder = 0;
};

class TGLSpaceText : public TGLSceneObject {
public:
    TGLSpaceText();
    ~TGLSpaceText() override;
    TGLSpaceText(const TGLSpaceText&) = delete;
    TGLSpaceText& operator=(const TGLSpaceText&) = delete;

    float Extrusion() const { return FExtrusion; }
    void SetExtrusion(float Value); // refuses a negative value
    TGLFont& Font() { return FFont; }
    const TGLFont& Font() const { return FFont; }
    void SetFont(const TFont& Value) { FFont.Assign(Value); }
    const std::u16string& Text() const { return FText; }
    void SetText(const std::u16string& Value); // refuses more than MaxSpaceTextLength code units
    float AllowedDeviation() const { return FAllowedDeviation; }
    void SetAllowedDeviation(float Value);
    TSpaceTextCharRange CharacterRange() const { return FCharacterRange; }
    void SetCharacterRange(TSpaceTextCharRange Value);
    float AspectRatio() const { return FAspectRatio; }
    void SetAspectRatio(float Value);
    float TextHeight() const { return FTextHeight; }
    void SetTextHeight(float Value);
    float Oblique() const { return FOblique; }
    void SetOblique(float Value);
    TGLTextAdjust& Adjust() { return FAdjust; }
    void SetAdjust(const TGLTextAdjust& Value) { FAdjust.Assign(Value); }
    bool Solid() const { return FSolid; }
    void SetSolid(bool Value);
    // Copies everything but Solid.
    void Assign(const TGLSpaceText& Source);

    // Builds the glyph lists when the text is not empty and they are out of date (GL context current).
    void PrepareGlyphs();
    // The object's geometry: the layout transformation and the glyph lists of the text.
    void DrawGlyphRun();
    TTextMeasure MeasureText(const std::u16string& Text = {}) const;
    static std::pair<int, int> CharRangeBounds(TSpaceTextCharRange Range);
    // From the font manager: the entry is gone.
    void NotifyReset();

    // State, for the export and its tests.
    bool GlyphsDirty() const { return FGlyphsDirty; }
    TFontEntry* FontEntry() const { return FFontEntry; }
    const std::vector<char16_t>& DistinctChars() const { return FDistinctChars; }
    const std::array<std::uint16_t, MaxSpaceTextLength>& CharSlots() const { return FCharSlots; }
    int CharCount() const { return FCharCount; }
    unsigned ListBase() const { return FListBase; }
    const TGlyphMetricsFloat& CharMetrics(std::size_t Index) const { return FCharMetrics[Index]; }
    int GlyphBuilds() const { return FGlyphBuilds; }

protected:
    void PrepareRender() override { PrepareGlyphs(); }
    void BuildList() override { DrawGlyphRun(); }

private:
    void MarkFontChanged();
    void DeleteLists();

    float FExtrusion = 0, FAllowedDeviation = 0, FAspectRatio = 0, FTextHeight = 0, FOblique = 0;
    TGLFont FFont;
    std::u16string FText;
    TSpaceTextCharRange FCharacterRange = stcrAll;
    TGLTextAdjust FAdjust;
    bool FSolid = true;

    TFontEntry* FFontEntry = nullptr;
    bool FGlyphsDirty = true;
    std::vector<char16_t> FDistinctChars;
    std::array<std::uint16_t, MaxSpaceTextLength> FCharSlots{};
    int FCharCount = 0;
    unsigned FListBase = 0;
    // Kept per object: objects sharing an entry order their characters differently.
    std::array<TGlyphMetricsFloat, MaxSpaceTextLength> FCharMetrics{};
    int FGlyphBuilds = 0;
};
