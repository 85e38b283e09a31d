// The label's picture at a print size: a copy of its design drawn by the engine Scale times as large
// (font, border, shadow offsets, blur, outline, spray and texture all grown with it), not an
// enlargement of its pixels, so that a poster or a printed page is sharp.
#pragma once

#include "platform/Bitmap.h"

#include <functional>
#include <memory>

class TAALabel;
class TAALabelEngine;

// A hidden label holding Source's design (caption, font, effects, pictures, size rules) at Scale
// times its size; Scale 1 gives the same picture. Throws EGlyphora for a scale outside (0, 100].
std::unique_ptr<TAALabel> ScaledLabel(TAALabel& Source, double Scale);
// The same without the toolkit: an engine, for the headless commands and the screen's sharp copy.
std::unique_ptr<TAALabelEngine> ScaledEngine(TAALabelEngine& Source, double Scale);

// A small picture of Source's design after Change (a face, a preset) on a copy of it: drawn by the
// engine with the font scaled to about TextHeight pixels (never enlarged), so that a chooser shows
// what the picture will be. Source is left as it is.
TBitmap24 SmallPicture(const TAALabelEngine& Source, const std::function<void(TAALabelEngine&)>& Change,
                       int TextHeight);
