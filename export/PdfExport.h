// The PDF export: the design's SVG document (SvgExport.h) drawn by librsvg onto a cairo PDF surface,
// so the two formats never drift apart. Curves, gradients, clips and patterns stay vector; a layer
// with a filter or a soft mask (noise, spray, blur, an outline painted with a gradient or texture)
// is drawn by librsvg at 300 dpi and placed as one picture. The blurred shadow is the exception:
// it is the renderer's own shadow at the picture's pixels, in its colour. A blurred layer holds no
// detail finer than its blur, and librsvg's blur of a whole 300-dpi page costs seconds where the
// renderer's costs milliseconds.
//
// librsvg and cairo are loaded when the first PDF is written, not when the program starts: a render
// job for any other format never pays for them.
#pragma once

#include "export/SvgExport.h"

#include <string>

class TAALabelEngine;

// Pixels of the picture per inch on the page: a picture of W x H pixels becomes a page of
// W x H pixels at this resolution (the CSS pixel, as SVG user agents and rsvg-convert take it).
constexpr double PdfPixelsPerInch = 96;
// The resolution layers that PDF cannot express are rasterised at.
constexpr double PdfRasterDpi = 300;

// Draws the document on one page of its size, layer by layer, and writes the PDF atomically to
// FileName. A layer whose id is Shadow's is drawn from Shadow's coverage instead (see SaveAsPdf).
// EFileError names the file; EGlyphora when librsvg cannot be loaded; EResourceLimit when a raster
// layer would pass the memory limit.
void SvgToPdf(const TSvgDocument& Doc, const std::string& FileName, const TCoverageLayer* Shadow = nullptr);
// LabelToSvg drawn as PDF.
void SaveAsPdf(TAALabelEngine& Label, const std::string& FileName);
