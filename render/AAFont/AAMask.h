// TAAMask: the 8-bit coverage mask of a text run, drawn supersampled (4, 3, 2 or 1 times the size)
// and averaged down, plus the mask-level effects (outline, blur, spray, mirrors).
#pragma once

#include "platform/Bitmap.h"
#include "platform/Persistent.h"
#include "platform/Types.h"
#include "render/AAFont/AATypes.h"

#include <cstdint>
#include <string_view>
#include <vector>

class TAAFont;

class EInvalidLine : public EGlyphora {
public:
    EInvalidLine() : EGlyphora("Invalid line!") {}
};

class TAAMask : public TPersistent {
public:
    explicit TAAMask(TAAFont* Owner);

    TAAFont* Owner() const { return FOwner; }

    TAAQuality Quality() const { return FQuality; }
    void SetQuality(TAAQuality Value); // also sets Scale; does not redraw
    int Scale() const { return FScale; }

    int Width() const { return FWidth; }
    int Height() const { return FHeight; }
    int Stride() const { return FStride; }
    int RasterStride() const { return FRasterStride; } // of the supersampling raster at the last draw

    // Unrotated (italic-widened) extent of Text in the owner's canvas font, or its rotated bounding box
    // when the font has an escapement; Origin then receives where the text cell starts inside that
    // box. Without owner canvas: (0, 0) and Origin untouched.
    TSize TextExtent(std::u16string_view Text) const;
    TSize TextExtentAndOrigin(std::u16string_view Text, TPoint& Origin) const;
    // W x H rotated by Angle (radians, counter-clockwise) about its centre: bounding size, and where
    // the rotated top-left corner lies relative to the box's top-left.
    static TSize RotatedExtent(TSize Size, double Angle, TPoint& Origin);

    void DrawMask(std::u16string_view Text);
    void DrawMaskAt(std::u16string_view Text, TSize Size, TPoint Origin);

    void OutlineMask();
    void BlurMask(std::uint8_t Amount); // Amount in percent; above 100 acts as 100
    // The same effects for a picture drawn several times its design size: the outline's neighbours
    // Distance pixels away instead of 1, the blur's box Radius pixels from its centre instead of 2.
    // Distance 1 and Radius 2 are the design's own and give exactly its pixels.
    void OutlineMask(int Distance);
    void BlurMask(std::uint8_t Amount, int Radius);
    void SprayMask(std::uint8_t Amount);
    void MirrorHorz();
    void MirrorVert();

    // Row 0 is the top; a row outside 0..Height-1 raises EInvalidLine.
    std::uint8_t* ScanLine(int Row);
    const std::uint8_t* ScanLine(int Row) const;

    // Resizes to Width x Height with every byte 0 (masks built by hand, e.g. in tests).
    void SetSize(int Width, int Height);

    // Raster rows drawn per band by DrawMaskAt (rounded to a multiple of Scale); 0 picks a band
    // that keeps the raster under a few MiB. A band taller than the raster draws it whole.
    void SetBandRows(int Rows) { FBandRows = Rows; }
    // Bytes of the band DrawMaskAt allocates for a mask of Size.
    std::uint64_t BandBytesFor(TSize Size) const;
    int BandRows() const { return FBandRows; }

    // Reduces Scale raster rows (starting at Raster, RasterStride bytes apart) to Width mask bytes.
    static void ReduceRow(TAAQuality Quality, const std::uint8_t* Raster, int RasterStride, int Width,
                          std::uint8_t* Dst);

    void Assign(const TPersistent& Source) override;
    const char* ClassName() const override { return "TAAMask"; }

private:
    TAAFont* FOwner;
    TAAQuality FQuality = aqNormal;
    int FScale = 3;
    int FWidth = 0, FHeight = 0, FStride = 0, FRasterStride = 0;
    int FBandRows = 0;
    TPixelBytes FData;
};
