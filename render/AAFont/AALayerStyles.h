// The layer styles drawn around and on the glyphs: strokes, outer glow, inner shadow and bevel, each
// built as a coverage mask from the text's mask (after its outline, spray and mirrors) for the
// blender to paint in one colour.
//
// All of them rest on one measure, the distance from a pixel's centre to the edge of the ink,
// computed exactly (Euclidean) and refined below a pixel by the edge pixels' coverage, so strokes
// and glows keep their width in every direction and their edges stay anti-aliased.
#pragma once

#include "render/AAFont/AAMask.h"

#include <cstdint>
#include <vector>

// Distance in pixels from every pixel's centre to the edge of the ink of Mask (coverage of 128 and
// more counts as ink): 0 or below on the ink, above 0 off it. With Invert the ink and the space
// swap, which gives the depth of every ink pixel below the edge; the space beyond the mask's
// rectangle then counts as off the ink too. A mask without any ink (or, inverted, without space)
// gives FLT_MAX everywhere. Out receives Width x Height values, rows from the top.
void EdgeDistance(const TAAMask& Mask, bool Invert, std::vector<float>& Out);

// Mask grown by Pad pixels of empty space on every side, into Out.
void PaddedMask(const TAAMask& Mask, int Pad, TAAMask& Out);

// The ink of Distance (an EdgeDistance) widened by Reach pixels: full coverage up to Reach from the
// edge, an anti-aliased rim over the last pixel, nothing beyond. Into Out, sized like the field.
void WidenedCoverage(const std::vector<float>& Distance, int Width, int Height, double Reach, TAAMask& Out);

// A halo that starts at full strength Start pixels from the edge and fades to nothing Size pixels
// further out (quadratically, strongest next to the ink).
void GlowCoverage(const std::vector<float>& Distance, int Width, int Height, double Start, double Size,
                  TAAMask& Out);

// The inner shadow of Mask: the space around the glyphs moved by (Dx, Dy), softened by a box blur
// run three times over Blur pixels in all, and kept only where Mask has ink (scaled by its
// coverage). Out has Mask's size; pixels without ink stay 0.
void InnerShadowCoverage(const TAAMask& Mask, int Dx, int Dy, int Blur, TAAMask& Out);

// The bevel of Mask over Size pixels from the edge, lit from AngleDegrees: Highlight receives the
// slopes that face the light, Shadow those that face away, each scaled by the slope's steepness,
// by Depth (0..100 percent) and by Mask's coverage.
void BevelCoverage(const TAAMask& Mask, int Size, int AngleDegrees, int Depth, TAAMask& Highlight,
                   TAAMask& Shadow);
