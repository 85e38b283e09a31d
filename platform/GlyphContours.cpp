// Flattening: FreeType gives the unscaled outline; quadratic and cubic segments are split into chords
// uniformly, with the count taken from the second difference of the control polygon, which bounds
// the distance between curve and chord (|P0 - 2 P1 + P2| / (4 n^2) for a quadratic, 3/4 of the larger
// second difference over n^2 for a cubic).
#include "platform/GlyphContours.h"

#include "platform/TextRasterizer.h"
#include "platform/Types.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

namespace {

// Holds the FreeType faces opened by this thread, keyed by file and face index, until the thread
// ends. The unnamed namespace keeps it apart from the class of the same name in
// platform/FaceCache.h; including that header here would make the name ambiguous.
struct TFaceCache {
    FT_Library Lib = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> Faces;
    std::mutex Lock;
    TFaceCache() {
        if (FT_Init_FreeType(&Lib)) throw EGlyphora("FreeType cannot be initialised");
    }
    // The faces go before the library, because FT_Done_FreeType also destroys the faces it still
    // owns and the handles here would then dangle.
    ~TFaceCache() {
        for (auto& [Key, Face] : Faces) FT_Done_Face(Face);
        FT_Done_FreeType(Lib);
    }
    FT_Face Face(const std::string& File, int Index) {
        auto& Slot = Faces[{File, Index}];
        // A failed open leaves a null entry behind, so the next request for the same face tries
        // again.
        if (!Slot && FT_New_Face(Lib, File.c_str(), Index, &Slot)) {
            Slot = nullptr;
            throw EGlyphora("The font file \"" + File + "\" cannot be opened");
        }
        return Slot;
    }
    static TFaceCache& Instance() {
        // One per thread, as the rasteriser's: a face is not for concurrent use.
        static thread_local TFaceCache Cache;
        return Cache;
    }
};

// Receives FreeType's outline callbacks through their user pointer. Scale, Tolerance and Shear
// must be set before decomposing. Last holds the current point, since the callbacks are given only
// the points that follow it.
struct TFlattener {
    std::vector<TContour> Contours;
    double Scale = 1, Tolerance = 0.002, Shear = 0;
    TPoint2 Last{};

    // Converts font units to em units and slants about the baseline: with a shear of 0.2 a point
    // 0.7 em high moves 0.14 em to the right, and one at height 0 stays.
    TPoint2 P(const FT_Vector* V) const {
        const double Y = V->y * Scale;
        return {V->x * Scale + Shear * Y, Y};
    }
    // Skips a point equal to the one before, which would make an edge of no length. Needs a
    // contour started by MoveTo.
    void Add(TPoint2 Q) {
        auto& C = Contours.back();
        if (C.empty() || C.back() != Q) C.push_back(Q);
        Last = Q;
    }
    // Solves the deviation bound for the number of chords. A second difference of 0.32 with factor
    // 0.25 and tolerance 0.002 gives the root of 40, about 6.3, so 7 chords. A straight piece gets
    // 1; at the cap of 64 the deviation may exceed the tolerance.
    int Steps(double SecondDiff, double Factor) const {
        const double N = std::ceil(std::sqrt(SecondDiff * Factor / Tolerance));
        return int(std::clamp(N, 1.0, 64.0));
    }
    static int MoveTo(const FT_Vector* To, void* User) {
        auto* F = static_cast<TFlattener*>(User);
        F->Contours.emplace_back();
        F->Add(F->P(To));
        return 0;
    }
    static int LineTo(const FT_Vector* To, void* User) {
        auto* F = static_cast<TFlattener*>(User);
        F->Add(F->P(To));
        return 0;
    }
    static int ConicTo(const FT_Vector* Control, const FT_Vector* To, void* User) {
        auto* F = static_cast<TFlattener*>(User);
        const TPoint2 P0 = F->Last, P1 = F->P(Control), P2 = F->P(To);
        const int N = F->Steps(std::hypot(P0[0] - 2 * P1[0] + P2[0], P0[1] - 2 * P1[1] + P2[1]), 0.25);
        // Starts at 1 because P0 is already in the contour. At i = N the weights leave exactly P2,
        // so the next segment begins on the true end point.
        for (int i = 1; i <= N; ++i) {
            const double T = double(i) / N, U = 1 - T;
            F->Add({U * U * P0[0] + 2 * U * T * P1[0] + T * T * P2[0], U * U * P0[1] + 2 * U * T * P1[1] + T * T * P2[1]});
        }
        return 0;
    }
    static int CubicTo(const FT_Vector* C1, const FT_Vector* C2, const FT_Vector* To, void* User) {
        auto* F = static_cast<TFlattener*>(User);
        const TPoint2 P0 = F->Last, P1 = F->P(C1), P2 = F->P(C2), P3 = F->P(To);
        const double D = std::max(std::hypot(P0[0] - 2 * P1[0] + P2[0], P0[1] - 2 * P1[1] + P2[1]),
                                  std::hypot(P1[0] - 2 * P2[0] + P3[0], P1[1] - 2 * P2[1] + P3[1]));
        const int N = F->Steps(D, 0.75);
        for (int i = 1; i <= N; ++i) {
            const double T = double(i) / N, U = 1 - T;
            const double A = U * U * U, B = 3 * U * U * T, C = 3 * U * T * T, E = T * T * T;
            F->Add({A * P0[0] + B * P1[0] + C * P2[0] + E * P3[0], A * P0[1] + B * P1[1] + C * P2[1] + E * P3[1]});
        }
        return 0;
    }
    // Runs once after the whole outline is decomposed. An outline returning to its start repeats
    // the first point, and the exact comparison finds it because both copies come from the same
    // arithmetic. Contours with fewer than three points enclose nothing and are dropped.
    void Close() {
        for (auto& C : Contours)
            if (C.size() > 1 && C.front() == C.back()) C.pop_back();
        std::erase_if(Contours, [](const auto& C) { return C.size() < 3; });
    }
};

} // namespace

TFlatGlyph FlattenGlyph(const TFont& Font, char32_t C, double Deviation) {
    int Index = 0;
    const std::string File = TTextRasterizer::Instance().MatchedFileFor(Font, C, &Index);
    if (File.empty()) throw EGlyphora("No font is available for \"" + Font.Name + "\"");
    TFaceCache& Cache = TFaceCache::Instance();
    std::lock_guard<std::mutex> Guard(Cache.Lock);
    FT_Face Face = Cache.Face(File, Index);

    TFlatGlyph Glyph;
    const FT_UInt Gid = FT_Get_Char_Index(Face, C);
    // The outline is loaded in font units, hence the division by the em size below. If loading
    // fails, the result has no contours and no advance.
    if (FT_Load_Glyph(Face, Gid, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP)) return Glyph;
    const double Upem = Face->units_per_EM ? Face->units_per_EM : 1000;
    Glyph.Advance = Face->glyph->metrics.horiAdvance / Upem;
    // A glyph without points, such as a space, still returns its advance so that the pen moves on.
    if (Face->glyph->format != FT_GLYPH_FORMAT_OUTLINE || Face->glyph->outline.n_points == 0) return Glyph;

    FT_Outline& Outline = Face->glyph->outline;
    // A face without the asked-for weight or slant is made bold or slanted, as the system's font
    // mapper does for such faces.
    if (Font.Weight >= 600 && !(Face->style_flags & FT_STYLE_FLAG_BOLD)) {
        // One twenty-fourth of the em in whole font units: 85 for an em of 2048. The advance was
        // read before and stays that of the regular face. Reloading the glyph on each call keeps
        // the emboldening from adding up.
        const FT_Pos Strength = FT_Pos(Upem / 24);
        FT_Outline_EmboldenXY(&Outline, Strength, Strength);
    }
    TFlattener Flat;
    Flat.Scale = 1 / Upem;
    Flat.Tolerance = Deviation;
    Flat.Shear = Font.Italic && !(Face->style_flags & FT_STYLE_FLAG_ITALIC) ? 0.2 : 0;
    Glyph.PostScriptOrientation = FT_Outline_Get_Orientation(&Outline) == FT_ORIENTATION_POSTSCRIPT;
    // Zeroed so that shift and delta are 0 and the callbacks receive the coordinates unchanged.
    FT_Outline_Funcs Funcs{};
    Funcs.move_to = &TFlattener::MoveTo;
    Funcs.line_to = &TFlattener::LineTo;
    Funcs.conic_to = &TFlattener::ConicTo;
    Funcs.cubic_to = &TFlattener::CubicTo;
    FT_Outline_Decompose(&Outline, &Funcs, &Flat);
    Flat.Close();
    Glyph.Contours = std::move(Flat.Contours);
    return Glyph;
}

// Sums the cross products of neighbouring corners, the modulo joining the last to the first. The
// unit square taken counter-clockwise sums to 2 and gives 1; reversed it gives -1. An empty
// contour gives 0.
double SignedArea(const TContour& Contour) {
    double A = 0;
    for (std::size_t i = 0, n = Contour.size(); i < n; ++i) {
        const TPoint2& P = Contour[i];
        const TPoint2& Q = Contour[(i + 1) % n];
        A += P[0] * Q[1] - Q[0] * P[1];
    }
    return A / 2;
}

std::vector<TContour> TextContours(const TFont& Font, std::u16string_view Text, double Deviation, double* Advance) {
    std::vector<TContour> All;
    double Pen = 0;
    for (std::size_t i = 0; i < Text.size(); ++i) {
        char32_t C = Text[i];
        // Joins a surrogate pair and steps over its second half: D83D DE00 becomes 1F600. A
        // surrogate without its partner is passed on as it is.
        if (C >= 0xD800 && C < 0xDC00 && i + 1 < Text.size() && Text[i + 1] >= 0xDC00 && Text[i + 1] < 0xE000)
            C = 0x10000 + ((C - 0xD800) << 10) + (Text[++i] - 0xDC00);
        TFlatGlyph G = FlattenGlyph(Font, C, Deviation);
        // The glyph's own outer contours outweigh its holes: the sign of the sum is its orientation,
        // also where a face's flag would not say it.
        double Area = 0;
        for (const TContour& K : G.Contours) Area += SignedArea(K);
        for (TContour& K : G.Contours) {
            // All contours of the glyph are reversed together, so holes keep winding against their
            // outer contours.
            if (Area < 0) std::reverse(K.begin(), K.end());
            // Moving a contour does not change its area, so the orientation found above still
            // holds.
            for (TPoint2& P : K) P[0] += Pen;
            All.push_back(std::move(K));
        }
        // Glyphs are spaced by their advances alone, without kerning, and the pen stays in em
        // units.
        Pen += G.Advance;
    }
    if (Advance) *Advance = Pen;
    return All;
}
