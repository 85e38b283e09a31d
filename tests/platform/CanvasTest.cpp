// Canvas drawing of pictures: alpha, tiling, stretching.
#include "platform/Canvas.h"

#include <gtest/gtest.h>

namespace {
// A graphic whose pixels are given as 0xAARRGGBB.
std::shared_ptr<TGraphic> Graphic(int W, int H, std::initializer_list<std::uint32_t> Argb,
                                  bool Alpha = true) {
    auto G = std::make_shared<TGraphic>();
    G->Image = TImage32(W, H);
    G->HasAlpha = Alpha;
    // It moves on once per pixel across the rows, so Argb must list W * H values, top row first,
    // left to right.
    auto It = Argb.begin();
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x, ++It) {
            std::uint8_t* P = G->Image.ScanLine(y) + 4 * x;
            // Image rows hold B, G, R, A bytes, so the value's low byte goes first: 0x80FF0000 is
            // stored as 00 00 FF 80.
            P[0] = *It & 0xFF, P[1] = (*It >> 8) & 0xFF, P[2] = (*It >> 16) & 0xFF, P[3] = *It >> 24;
        }
    return G;
}

// Pixel as 0xRRGGBB (the bitmap reports TColor order, red lowest).
std::uint32_t Rgb(const TBitmap24& B, int X, int Y) {
    const std::uint32_t C = B.Pixel(X, Y);
    // Swaps the outer bytes and leaves green in place: TColor red, 0x0000FF, comes back as
    // 0xFF0000.
    return ((C & 0xFF) << 16) | (C & 0xFF00) | (C >> 16);
}
} // namespace

TEST(Canvas, DrawComposesStraightAlpha) {
    TBitmap24 B(3, 1);
    B.Fill(0xFFFFFF);
    TCanvas C(&B);
    C.Draw(0, 0, *Graphic(3, 1, {0xFF000000, 0x80000000, 0x00000000}));
    EXPECT_EQ(Rgb(B, 0, 0), 0x000000u);
    EXPECT_EQ(Rgb(B, 1, 0), 0x7F7F7Fu); // (0 * 128 + 255 * 127 + 127) / 255
    EXPECT_EQ(Rgb(B, 2, 0), 0xFFFFFFu);
    // The pixel's alpha byte is 0, so a Draw that used it would leave the black of the first call.
    C.Draw(0, 0, *Graphic(1, 1, {0x00123456}, false)); // no alpha channel: opaque
    EXPECT_EQ(Rgb(B, 0, 0), 0x123456u);
}

TEST(Canvas, DrawClipsAtEveryEdge) {
    TBitmap24 B(4, 4);
    TCanvas C(&B);
    const auto G = Graphic(2, 2, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF});
    // The four positions leave one graphic pixel visible at the top-left corner, one at the
    // bottom-right corner, and none when the graphic lies wholly left or right of the bitmap.
    for (TPoint At : {TPoint{-1, -1}, TPoint{3, 3}, TPoint{-5, 0}, TPoint{4, 0}}) {
        // Clears the previous position's pixels, which would otherwise count as stray drawing.
        B.Fill(0);
        C.Draw(At.x, At.y, *G);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x) {
                const bool In = x >= At.x && x < At.x + 2 && y >= At.y && y < At.y + 2;
                EXPECT_EQ(B.Pixel(x, y), In ? 0xFFFFFFu : 0u);
            }
    }
}

TEST(Canvas, TileDrawRepeatsFromTheTopLeft) {
    TBitmap24 B(5, 3);
    TCanvas C(&B);
    // The target is no multiple of the 2 x 2 tile, so the last column and row show half tiles;
    // pixel (x, y) takes tile pixel (x % 2, y % 2).
    TileDraw(C, {0, 0, 5, 3}, Graphic(2, 2, {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF}).get());
    const std::uint32_t Want[3][5] = {{0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00, 0xFF0000},
                                      {0x0000FF, 0xFFFFFF, 0x0000FF, 0xFFFFFF, 0x0000FF},
                                      {0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00, 0xFF0000}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(Rgb(B, x, y), Want[y][x]) << x << "," << y;
    EXPECT_NO_THROW(TileDraw(C, {0, 0, 5, 3}, nullptr));
}

TEST(Canvas, StretchKeepsEndsAndInterpolatesBetween) {
    TBitmap24 B(8, 1);
    TCanvas C(&B);
    C.StretchDraw({0, 0, 8, 1}, *Graphic(2, 1, {0xFF000000, 0xFFFFFFFF}));
    EXPECT_EQ(Rgb(B, 0, 0), 0u);
    EXPECT_EQ(Rgb(B, 7, 0), 0xFFFFFFu);
    for (int x = 1; x < 8; ++x)
        EXPECT_GE(B.Pixel(x, 0) & 0xFF, B.Pixel(x - 1, 0) & 0xFF);
    // Nearest-pixel sampling would give exactly 0 or 255 here, and the bounds below reject both.
    const int Middle = int(B.Pixel(3, 0) & 0xFF);
    EXPECT_GT(Middle, 40);
    EXPECT_LT(Middle, 215);
}

TEST(Canvas, StretchKeepsTransparencyWithoutColourFringes) {
    TBitmap24 B(6, 1);
    B.Fill(0x00FF00);
    TCanvas C(&B);
    // Opaque red beside fully transparent blue: no blue may appear anywhere.
    C.StretchDraw({0, 0, 6, 1}, *Graphic(2, 1, {0xFFFF0000, 0x000000FF}));
    EXPECT_EQ(Rgb(B, 0, 0), 0xFF0000u);
    EXPECT_EQ(Rgb(B, 5, 0), 0x00FF00u);
    // Blending the colours without weighting them by alpha would let the hidden blue into the
    // middle pixels; Rgb puts blue in the low byte.
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(Rgb(B, x, 0) & 0xFF, 0u) << x;
}

TEST(Canvas, StretchedIconIsComposedOverTheBackdropFirst) {
    TBitmap24 B(4, 4);
    B.Fill(0xFFFFFF);
    TCanvas C(&B);
    auto Icon = Graphic(1, 1, {0x00000000});
    Icon->Kind = TGraphicKind::gkIcon;
    // The icon's only pixel is fully transparent, so the red result comes from the backdrop colour
    // alone; without it the white fill would remain.
    DrawStretched(C, {0, 0, 4, 4}, Icon.get(), 0x0000FF); // TColor red
    EXPECT_EQ(Rgb(B, 2, 2), 0xFF0000u);
}

TEST(Canvas, FillRectHonoursTheBrushStyle) {
    TBitmap24 B(3, 3);
    TCanvas C(&B);
    C.Brush = {clBtnFace, TBrushStyle::bsClear};
    C.FillRect({0, 0, 3, 3});
    EXPECT_EQ(B.Pixel(1, 1), 0u);
    C.Brush.Style = TBrushStyle::bsSolid;
    // The rectangle runs past the 3 x 3 bitmap and must be clipped, while (0, 0) stays outside it.
    C.FillRect({1, 1, 9, 9});
    EXPECT_EQ(B.Pixel(0, 0), 0u);
    EXPECT_EQ(B.Pixel(2, 2), 0xF0F0F0u);
}
