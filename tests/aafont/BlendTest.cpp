// Blending through a mask onto the renderer's canvas.
#include "render/AAFont/AAFont.h"

#include <gtest/gtest.h>

namespace {
// Each member takes the address of the one before it, and C++ builds members in the order of
// declaration, so this order must stay. The clear brush keeps the background out of the tests that
// do not ask for it.
struct TFixture {
    TBitmap24 Bmp{6, 4};
    TCanvas Canvas{&Bmp};
    TAAFont Font{&Canvas};
    TAAMask Mask{&Font};
    TFixture() {
        Bmp.Fill(0xFFFFFF);
        Canvas.Brush.Style = TBrushStyle::bsClear;
    }
    void MaskOf(int W, int H, std::uint8_t V) {
        Mask.SetSize(W, H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                Mask.ScanLine(y)[x] = V;
    }
};
} // namespace

TEST(Blend, BlackOverWhiteAtTheDesignPoints) {
    struct TCase {
        const char* Name;
        std::uint8_t Mask;
        TAlpha Alpha;
        std::uint32_t Expected;
    };
    // Over white, mask 128 leaves 255 - 128 = 127, which is 0x7F. Alpha 50 takes 127 of 255, half
    // cut to a whole number, and leaves 128, which is 0x80.
    for (const TCase& C : {TCase{"full", 255, 100, 0x000000}, TCase{"half mask", 128, 100, 0x7F7F7F},
                           TCase{"half alpha", 255, 50, 0x808080}, TCase{"no alpha", 255, 0, 0xFFFFFF},
                           TCase{"no mask", 0, 100, 0xFFFFFF}}) {
        TFixture F;
        F.MaskOf(2, 2, C.Mask);
        F.Font.Blend().BlendColor(1, 1, F.Mask, C.Alpha, clBlack);
        EXPECT_EQ(F.Bmp.Pixel(1, 1), C.Expected) << C.Name;
        // The 2 by 2 mask at (1, 1) ends at (2, 2), so this is its last pixel, while (0, 0) and
        // (3, 3) lie just outside.
        EXPECT_EQ(F.Bmp.Pixel(2, 2), C.Expected) << C.Name;
        EXPECT_EQ(F.Bmp.Pixel(0, 0), 0xFFFFFFu) << C.Name;
        EXPECT_EQ(F.Bmp.Pixel(3, 3), 0xFFFFFFu) << C.Name;
    }
}

TEST(Blend, ColourChannelsKeepTheirOrder) {
    TFixture F;
    F.MaskOf(1, 1, 255);
    F.Font.Blend().BlendColor(0, 0, F.Mask, 100, 0x0000FF); // red
    // A colour value keeps red in its low byte, but a scan line stores blue, green, red. Red is
    // therefore byte 2 of the pixel, and Pixel puts it back as 0x0000FF.
    EXPECT_EQ(F.Bmp.ScanLine(0)[2], 255);
    EXPECT_EQ(F.Bmp.ScanLine(0)[0], 0);
    EXPECT_EQ(F.Bmp.Pixel(0, 0), 0x0000FFu);
}

TEST(Blend, SolidBrushFillsTheWholeMaskRectangleEvenAtAlphaZero) {
    TFixture F;
    F.Canvas.Brush = {0x00FF00, TBrushStyle::bsSolid};
    F.MaskOf(2, 3, 255);
    // Alpha 0 blends no ink at all, so the green can only come from the brush. The rectangle
    // covers columns 2 and 3 in rows 0 to 2; column 4 and row 3 stay white.
    F.Font.Blend().BlendColor(2, 0, F.Mask, 0, clBlack);
    for (int y = 0; y < 3; ++y) {
        EXPECT_EQ(F.Bmp.Pixel(2, y), 0x00FF00u);
        EXPECT_EQ(F.Bmp.Pixel(3, y), 0x00FF00u);
        EXPECT_EQ(F.Bmp.Pixel(4, y), 0xFFFFFFu);
    }
    EXPECT_EQ(F.Bmp.Pixel(2, 3), 0xFFFFFFu);
}

TEST(Blend, EmptyMaskChangesNothing) {
    TFixture F;
    F.Canvas.Brush.Style = TBrushStyle::bsSolid;
    // Brush and ink are both black, so a single touched pixel would show against the white.
    F.Canvas.Brush.Color = clBlack;
    F.Mask.SetSize(0, 0);
    F.Font.Blend().BlendColor(0, 0, F.Mask, 100, clBlack);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(F.Bmp.Pixel(x, y), 0xFFFFFFu);
}

TEST(Blend, PartlyOutsideTheCanvasOnlyTheInsideChanges) {
    // These leave a corner at the top left, a 2 by 2 corner at the bottom right, nothing at all,
    // and the one pixel (5, 3).
    for (TPoint At : {TPoint{-2, -1}, TPoint{4, 2}, TPoint{-100, 0}, TPoint{5, 3}}) {
        TFixture F;
        F.MaskOf(3, 3, 255);
        F.Font.Blend().BlendColor(At.x, At.y, F.Mask, 100, clBlack);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) {
                const bool Inside = x >= At.x && x < At.x + 3 && y >= At.y && y < At.y + 3;
                EXPECT_EQ(F.Bmp.Pixel(x, y), Inside ? 0u : 0xFFFFFFu)
                    << At.x << "," << At.y << " " << x << "," << y;
            }
    }
}

TEST(Blend, AlphaAboveOneHundredActsAsOneHundred) {
    TFixture F;
    F.MaskOf(1, 1, 255);
    F.Font.Blend().BlendColor(0, 0, F.Mask, 200, clBlack);
    EXPECT_EQ(F.Bmp.Pixel(0, 0), 0u); // not wrapped round to a faint value
}

TEST(Blend, BitmapTakesItsColoursPixelByPixel) {
    TFixture F;
    F.MaskOf(2, 1, 255);
    // Half coverage of the black second pixel gives 0x7F, as in the first test, while the first
    // pixel stays fully red.
    F.Mask.ScanLine(0)[1] = 128;
    TBitmap24& Fore = F.Font.Blend().ForeBitmap();
    Fore.SetSize(2, 1);
    Fore.SetPixel(0, 0, 0x0000FF);
    Fore.SetPixel(1, 0, 0x000000);
    F.Font.Blend().BlendBitmap(0, 0, F.Mask, 100);
    EXPECT_EQ(F.Bmp.Pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(F.Bmp.Pixel(1, 0), 0x7F7F7Fu);
}

TEST(Blend, ForeBitmapOfAnotherSizeIsRefusedBeforeDrawing) {
    TFixture F;
    // A solid black brush would darken the rectangle at once. The white pixel at the end proves
    // that the size check comes before the fill.
    F.Canvas.Brush = {clBlack, TBrushStyle::bsSolid};
    F.MaskOf(3, 2, 255);
    F.Font.Blend().ForeBitmap().SetSize(2, 2);
    try {
        F.Font.Blend().BlendBitmap(0, 0, F.Mask, 100);
        FAIL();
    } catch (const EInvalidForeBmp& E) {
        EXPECT_STREQ(E.what(), "Invalid foreground bitmap!");
    }
    EXPECT_EQ(F.Bmp.Pixel(0, 0), 0xFFFFFFu);
}

// The foreground bitmap was never sized to the 2 by 2 mask, so with a canvas this call would be
// refused.
TEST(Blend, WithoutCanvasNothingHappens) {
    TAAFont Font;
    TAAMask Mask(&Font);
    Mask.SetSize(2, 2);
    EXPECT_NO_THROW(Font.Blend().BlendBitmap(0, 0, Mask, 100)); // not even the size check
}
