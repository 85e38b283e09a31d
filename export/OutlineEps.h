// The outline EPS writer: every UTF-16 code unit of a text converted to strokes, the characters set
// side by side by their own ink bounds, scaled to the width of the outline window's paint area, and
// each stroke written as one black PostScript line segment. Toolkit-free: the outline window draws
// the same strokes on its paint area through a callback, the headless command draws nothing.
#pragma once

#include "export/TTFToVector.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The paint area's bounds rectangle in the outline window's design layout, and its height.
constexpr TRect DesignPaintBounds{1, 1, 374, 340};
// The outline window's initial font: "宋体", GB2312, black, 37 pixels high.
TFont DefaultOutlineFont();
constexpr int DefaultOutlinePrecision = 10;

using TGlyphList = std::vector<std::unique_ptr<TStrokeCollection>>;

// Appends one collection per code unit of Text. A code unit without an outline (a space) gets an
// empty collection, so the row goes on.
void GetTextOutlines(std::u16string_view Text, const TFont& Font, int Precision, TGlyphList& List);
// Empties Lines and adds the 21 prologue lines, the bounding box taken from R.
void InitEpsHeader(std::vector<std::string>& Lines, const TRect& R);

// Receives each stroke in paint-area coordinates (y down).
using TDrawLine = std::function<void(int X1, int Y1, int X2, int Y2)>;

// Scales by R, places, draws through Draw and returns the whole document's lines (prologue, one line
// per stroke, closing lines). PaintBounds is the paint area's bounds rectangle within its panel (its
// top and height place the drawing; its box heads the file). Frees each collection once written.
// The bounding box line encloses every stroke as well as PaintBounds.
std::vector<std::string> OutlineEpsLines(TGlyphList& Glyphs, const TRect& R, const TRect& PaintBounds,
                                         const TDrawLine& Draw);
// The lines as 8-bit text, each (the last included) ended by CR LF.
std::string EpsText(const std::vector<std::string>& Lines);
// Writes the document atomically: a temporary file beside FileName, then renamed over it.
void SaveEpsLines(const std::vector<std::string>& Lines, const std::string& FileName);

// The whole export without a window: the design layout's paint area, nothing drawn.
void ExportOutlineEps(std::u16string_view Text, const TFont& Font, int Precision,
                      const std::string& FileName);
