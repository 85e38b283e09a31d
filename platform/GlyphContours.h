// Glyph outlines as closed polygons: the unhinted outline of one character in em units (y up, the
// pen on the baseline at the origin), quadratic and cubic pieces flattened to a chord deviation, in
// the face the text drawing chooses for it (per-character fallback, synthetic bold and slant). A text
// is laid along the baseline by the glyphs' advances. No GL: the 3D text, the solids and the cutting
// outlines all start here.
#pragma once

#include "platform/Font.h"

#include <array>
#include <string_view>
#include <vector>

using TPoint2 = std::array<double, 2>;
using TContour = std::vector<TPoint2>; // closed; the closing point is not repeated

struct TFlatGlyph {
    std::vector<TContour> Contours;
    double Advance = 0;                 // pen advance in em units
    bool PostScriptOrientation = false; // filled side to the left of each contour (CFF); else right
};

// A character no face has comes out as the primary face's fallback glyph (its box), never as nothing.
// Throws EGlyphora when no font is available at all.
TFlatGlyph FlattenGlyph(const TFont& Font, char32_t C, double Deviation);

// Signed area (counter-clockwise positive) of a closed polygon.
double SignedArea(const TContour& Contour);

// Every character of Text (UTF-16, surrogate pairs joined) placed at its pen position, each glyph's
// contours turned so that its filled area winds counter-clockwise: the non-zero rule then fills the
// union of all glyphs, whatever orientation each face uses. Advance receives the pen's end.
std::vector<TContour> TextContours(const TFont& Font, std::u16string_view Text, double Deviation,
                                   double* Advance = nullptr);
