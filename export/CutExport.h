// The effect label's cutting outlines as an SVG: the union of the caption's glyphs where the picture
// draws them, in a document of the picture's size, so that a print of the picture and the cut line
// meet.
#pragma once

#include <string>

class TAALabelEngine;

void SaveCutSvg(TAALabelEngine& Label, const std::string& FileName);
