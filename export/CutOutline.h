// Outlines for cutting: the union of all glyph shapes as closed contours that neither cross nor
// overlap (no stroke drawn twice, no hairline doubles), as a cutting plotter or a laser follows them.
// Written as an outline EPS (closed paths instead of the strokes of each contour) or as a small SVG of
// paths. Toolkit-free.
#pragma once

#include "export/OutlineEps.h"
#include "platform/GlyphContours.h"

#include <string>
#include <string_view>
#include <vector>

// Joins the glyphs into one shape. Each glyph's polygons are first turned so that its filled area
// winds one way (faces differ in their contour direction, and a mirror reverses it), then the
// non-zero union is taken.
std::vector<TContour> CutContours(std::vector<std::vector<TContour>> Glyphs);

// The strokes of each glyph chained back into its contours (a contour is the run of strokes with one
// contour number), placed as the outline EPS places them (OutlineEpsLines: side by side by ink
// bounds, scaled to R, in the file's coordinates) but not rounded. Frees the collections.
std::vector<std::vector<TContour>> PlacedStrokeContours(TGlyphList& Glyphs, const TRect& R, const TRect& PaintBounds);

// The outline EPS document with the cutting outlines: the same prologue, then one closed black path
// a contour ("newpath", "x y moveto", "x y lineto" ..., "closepath", "0.0 0.0 0.0 C stroke"), numbers
// with two decimals; the bounding box encloses PaintBounds and every contour.
std::vector<std::string> CutEpsLines(const std::vector<TContour>& Contours, const TRect& PaintBounds);
// eps-outline --cut: ExportOutlineEps's text, font and layout, written as cutting outlines.
void ExportOutlineEpsCut(std::u16string_view Text, const TFont& Font, int Precision, const std::string& FileName);

// An SVG of Width x Height pixels (y down) holding the contours as one path of closed sub-paths,
// unfilled, stroked with a hairline.
std::string CutSvgText(const std::vector<TContour>& Contours, int Width, int Height);
