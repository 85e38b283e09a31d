// A drawing surface over a 24-bit bitmap, with the current font and brush, and the picture helpers
// (draw at a point, tile, stretch) the renderer and the label use.
#pragma once

#include "platform/Bitmap.h"
#include "platform/Font.h"
#include "platform/Picture.h"

enum class TBrushStyle { bsSolid, bsClear };

struct TBrush {
    TColor Color = clWhite;
    TBrushStyle Style = TBrushStyle::bsSolid;
};

class TCanvas {
public:
    explicit TCanvas(TBitmap24* Target = nullptr) : FTarget(Target) {}

    TFont Font;
    TBrush Brush;

    TBitmap24* Target() const { return FTarget; }
    void SetTarget(TBitmap24* Target) { FTarget = Target; }
    int Width() const { return FTarget ? FTarget->Width() : 0; }
    int Height() const { return FTarget ? FTarget->Height() : 0; }

    void FillRect(const TRect& R);                    // brush colour, clipped; no-op for bsClear
    void CopyTo(int X, int Y, TBitmap24& Dst) const;  // reads Dst's size from (X, Y); outside stays
    void Draw(int X, int Y, const TBitmap24& Src);    // opaque, clipped
    void Draw(int X, int Y, const TGraphic& Graphic); // alpha-composited, clipped
    void StretchDraw(const TRect& R, const TGraphic& Graphic);

private:
    TBitmap24* FTarget;
};

// Tiles Graphic over R from its top-left, clipped to the canvas; nothing for a missing or empty graphic.
void TileDraw(TCanvas& Canvas, const TRect& R, const TGraphic* Graphic);
// Stretches Graphic over R; an icon is first composed over Backdrop at its own size.
void DrawStretched(TCanvas& Canvas, const TRect& R, const TGraphic* Graphic, TColor Backdrop);
