// The label's design as an SVG document: the glyphs as the fonts' own curves, placed exactly where
// the effect renderer draws them, and the effects as SVG paint, filters and transforms. The PDF
// export draws this same document (see PdfExport.h).
#pragma once

#include "platform/Bitmap.h"
#include "platform/Types.h"

#include <string>
#include <vector>

class TAALabelEngine;

// The picture's size in pixels and the SVG text of the design. An empty caption gives a valid
// document of the label's size (at least one pixel a side) with only the background.
// The picture is drawn as up to three top-level groups, in order: "background", "shadow", "text".
// A layer is Raster when it needs a filter or a soft mask, which PDF has no operators for.
struct TSvgLayer {
    std::string Id;
    bool Raster = false;
};

// A layer as the effect renderer itself draws it: coverage (0..255, the layer's opacity included)
// at the picture's pixels, its top-left at At, in one colour.
struct TCoverageLayer {
    TBitmap8 Coverage;
    TPoint At;
    TColor Color = 0;
};

// The shadow of the label's design as the renderer draws it (the mask with its outline, spray and
// mirrors, blurred by the shadow's blur, at its opacity), after a placement (LabelToSvg). Empty
// when the shadow is off.
TCoverageLayer ShadowCoverage(TAALabelEngine& Label);
struct TSvgDocument {
    int Width = 0, Height = 0;
    std::string Text;
    std::vector<TSvgLayer> Layers;
};

// Places the caption as a paint would (fitting an auto-sized label first, hence non-const) and
// writes the design: background colour and picture, shadow, text layer.
TSvgDocument LabelToSvg(TAALabelEngine& Label);
// LabelToSvg written atomically to FileName; EFileError names the file.
void SaveAsSvg(TAALabelEngine& Label, const std::string& FileName);
