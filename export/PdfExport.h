// The PDF export: the design's SVG document (SvgExport.h) drawn by librsvg onto a cairo PDF surface,
// so the two formats never drift apart. Curves stay curves; what PDF has no operator for (the
// filters: blur, turbulence) librsvg and cairo rasterise for that layer only.
//
// librsvg and cairo are loaded when the first PDF is written, not when the program starts: a render
// job for any other format never pays for them.
#pragma once

#include "export/SvgExport.h"

#include <string>

class TAALabel;

// Pixels of the picture per inch on the page: a picture of W x H pixels becomes a page of
// W x H pixels at this resolution (the CSS pixel, as SVG user agents and rsvg-convert take it).
constexpr double PdfPixelsPerInch = 96;
// The resolution layers that PDF cannot express are rasterised at.
constexpr double PdfRasterDpi = 300;

// Draws the document on one page of its size, layer by layer, and writes the PDF atomically to
// FileName. EFileError names the file; EGlyphora when librsvg cannot be loaded; EResourceLimit when
// a raster layer would pass the memory limit.
void SvgToPdf(const TSvgDocument& Doc, const std::string& FileName);
// LabelToSvg drawn as PDF.
void SaveAsPdf(TAALabel& Label, const std::string& FileName);
