// TAABlend: puts ink on the renderer's canvas through a coverage mask, in one solid colour or from
// a prepared foreground bitmap. The mask's rectangle on the canvas always ends up as the brush fill
// (solid brush) or what was there (clear brush), blended towards the ink where the mask has coverage.
#pragma once

#include "platform/Bitmap.h"
#include "platform/Persistent.h"
#include "platform/Types.h"
#include "render/AAFont/AATypes.h"

class TAAFont;
class TAAMask;

class EInvalidForeBmp : public EGlyphora {
public:
    EInvalidForeBmp() : EGlyphora("Invalid foreground bitmap!") {}
};

class TAABlend : public TPersistent {
public:
    explicit TAABlend(TAAFont* Owner);

    TAAFont* Owner() const { return FOwner; }
    TBitmap24& ForeBitmap() { return FForeBitmap; }
    const TBitmap24& ForeBitmap() const { return FForeBitmap; }

    // Mask's top-left pixel goes to (X, Y) on the owner's canvas; Alpha in percent (0..100; higher
    // values act as 100).
    void BlendColor(int X, int Y, const TAAMask& Mask, TAlpha Alpha, TColor Color);
    // As BlendColor with the colours of ForeBitmap, which must be exactly the mask's size.
    void BlendBitmap(int X, int Y, const TAAMask& Mask, TAlpha Alpha);

    void Assign(const TPersistent& Source) override;
    const char* ClassName() const override { return "TAABlend"; }

private:
    TAAFont* FOwner;
    TBitmap24 FForeBitmap;
};
