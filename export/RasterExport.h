// The raster exports of the preview label: its buffer as BMP, its picture as PNG with white transparent.
#pragma once

#include "export/PngExport.h"

#include <string>

class TAALabelEngine;

// The label's buffer as last rendered, as a 24-bit BMP (the label's SaveToFile).
void SaveAsBmp(const TAALabelEngine& Label, const std::string& FileName);
// A white bitmap of the label's size (fitted to the text first when AutoSize is on), the label painted over
// it with PaintTo (no background), pure white made transparent, written as PNG. PaintTo goes through the
// label's text placement, which fits an auto-sized label's size first, hence the non-const label.
void SaveAsPng(TAALabelEngine& Label, const std::string& FileName,
               TPngCompression Compression = TPngCompression::pcFast, std::uint32_t PixelsPerMetre = 0);
// The label's picture with real transparency (SaveAsAlphaPng): text and shadow with their own
// coverage and opacity, the label's background colour and picture left out.
void SaveAsAlphaPng(TAALabelEngine& Label, const std::string& FileName,
                    TPngCompression Compression = TPngCompression::pcFast, std::uint32_t PixelsPerMetre = 0);
