// Text measuring and drawing on FreeType + HarfBuzz, with fontconfig matching and per-glyph fallback.
//
// Geometry follows the classic GDI text model the renderer is written for: a run is one line whose
// extent is (advance width, cell height = ascent + descent); drawing starts the text cell's top-left
// at a point and rotates the run counter-clockwise by the font's escapement about that point.
#pragma once

#include "platform/Bitmap.h"
#include "platform/Font.h"
#include "platform/TextLayout.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct TTextMetrics {
    int Ascent = 0, Descent = 0, Height = 0; // Height = Ascent + Descent (the cell)
    int AveCharWidth = 0;
    int EmHeight = 0; // pixels per em actually used
};

// A run laid out once (shaped, fallback faces chosen, outlines transformed) and then rasterised in
// horizontal bands of a virtual raster, so no caller ever needs the whole raster in memory.
class TPreparedRun {
public:
    virtual ~TPreparedRun() = default;
    // Ink bounds in raster coordinates (may be empty or lie partly outside any raster).
    virtual TRect Bounds() const = 0;
    // Draws coverage (0 none .. 255 full, white on black) into Band, which holds rows
    // [BandTop, BandTop + Band.Height()) of the virtual raster; existing values are combined with max.
    virtual void RenderBand(TBitmap8& Band, int BandTop) const = 0;
};

class TTextRasterizer {
public:
    // The calling thread's rasteriser: it owns FreeType and the face cache of that thread; the font
    // configuration is shared by all of them.
    static TTextRasterizer& Instance();
    // Loads the shared font configuration (fontconfig reads some sixty files) ahead of first use.
    static void WarmUp();

    TTextMetrics Metrics(const TFont& Font);
    // The text's block in the unrotated cell: a single line without layout options is one run,
    // (advance, cell height); lines, columns, spacing and warp give the block they fill.
    TSize TextExtent(const TFont& Font, std::u16string_view Text, const TTextLayoutOptions& Layout = {});
    std::unique_ptr<TPreparedRun> Prepare(const TFont& Font, std::u16string_view Text, TPoint Origin,
                                          const TTextLayoutOptions& Layout = {});

    // The file and face index fontconfig chooses for a font (after the alias file), for diagnostics
    // and for exporters that need the outlines.
    std::string MatchedFile(const TFont& Font, int* FaceIndex = nullptr);
    // The same for one character, after the per-character fallback the drawing uses: the face that
    // has C, or the primary face when none has it.
    std::string MatchedFileFor(const TFont& Font, char32_t C, int* FaceIndex = nullptr);
    // The family name of the face that draws Font (its primary face).
    std::string MatchedFamily(const TFont& Font);
    // True when Name is an installed family, or a name the alias rules (the program's and the
    // system's) turn into one; false for a name fontconfig only falls back from.
    bool KnowsFamily(const std::string& Name);

    // The installed scalable families that have every character of Text (white space and control
    // characters aside), each once by its first name: those made for Chinese, Japanese or Korean
    // first, then the rest, each group by name (ASCII case ignored).
    struct TFamily {
        std::string Name;
        bool Cjk = false;
    };
    std::vector<TFamily> FamiliesCovering(std::u16string_view Text);

    // The unscaled, unhinted outline of character C in the face that draws it for Font (primary or
    // per-character fallback), emboldened as the text is when bold is synthesised. False when no
    // face has the character or its glyph is not an outline.
    struct TRawOutline {
        std::vector<double> X, Y;     // font units, y up
        std::vector<char> OnCurve;    // per point: 1 on the curve, 0 quadratic control, 2 cubic control
        std::vector<int> ContourEnds; // index of each contour's last point
        double Scale = 1;             // pixels per font unit at Font's em
        bool Oblique = false;         // synthetic italic: x += y * shear before scaling
    };
    bool RawOutline(const TFont& Font, char32_t C, TRawOutline& Out);

    // One glyph (or underline/strike-out bar) of a run in the unrotated text cell: pixels, x right,
    // y down, origin at the cell's top-left; exactly the points Prepare turns by the escapement and
    // rasterises, with FreeType's tags, so a vector export lays the run out as the raster does.
    struct TCellGlyph {
        std::vector<double> X, Y;
        std::vector<char> Tags;        // FT_CURVE_TAG: 1 on the curve, 0 quadratic control, 2 cubic control
        std::vector<int> ContourEnds;  // index of each contour's last point
        int Flags = 0;                 // FT_OUTLINE_EVEN_ODD_FILL / FT_OUTLINE_REVERSE_FILL
    };
    std::vector<TCellGlyph> CellOutline(const TFont& Font, std::u16string_view Text,
                                        const TTextLayoutOptions& Layout = {});
    static constexpr double ObliqueShear = 0.2126; // the slant FreeType itself uses for synthetic italics

    // The outlines Prepare would fill for the same run, one list of closed polygons per glyph (and per
    // underline or strike-out bar), in raster coordinates (y down), curves cut into chords that stay
    // within Tolerance pixels of them: what a cutter follows around the drawn text.
    using TPolygon = std::vector<std::array<double, 2>>;
    std::vector<std::vector<TPolygon>> PlacedOutlines(const TFont& Font, std::u16string_view Text, TPoint Origin,
                                                      double Tolerance, const TTextLayoutOptions& Layout = {});

    virtual ~TTextRasterizer();

private:
    TTextRasterizer();
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

// UTF-8 <-> UTF-16 helpers used across the program.
std::u16string Utf8ToUtf16(std::string_view Text);
std::string Utf16ToUtf8(std::u16string_view Text);
// Appends the UTF-8 form of the code point C (at most U+10FFFF) to Out.
void AppendUtf8(std::string& Out, char32_t C);
