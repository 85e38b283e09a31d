// The layer styles: ring widths measured from the edge of small fixtures, the glow's reach, the
// inner shadow kept inside the ink, the bevel's light, and the pipeline that draws them (layer
// order, extent, print scale, clamping), including the proof that switched-off styles change no
// pixel of any existing effect.
#include "render/AAFont/AAFont.h"
#include "render/AAFont/AALayerStyles.h"
#include "render/AAFont/AARandom.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <random>

namespace {
// An anti-aliased disc of radius R about (Cx, Cy), 8 x 8 samples a pixel.
void FillDisc(TAAMask& M, int Size, double Cx, double Cy, double R) {
    M.SetSize(Size, Size);
    for (int y = 0; y < Size; ++y)
        for (int x = 0; x < Size; ++x) {
            int In = 0;
            for (int j = 0; j < 8; ++j)
                for (int i = 0; i < 8; ++i) {
                    const double Px = x + (i + 0.5) / 8 - Cx, Py = y + (j + 0.5) / 8 - Cy;
                    In += Px * Px + Py * Py <= R * R;
                }
            // 64 samples times 4 is 256, one too many for a byte, hence the limit of 255. Half the
            // samples, 32, give exactly 128, the value from which the tests below count a pixel as
            // ink.
            M.ScanLine(y)[x] = std::uint8_t(std::min(255, In * 4));
        }
}

void FillRect(TAAMask& M, int W, int H, TRect R) {
    // Only the rectangle is written afterwards, so the rest of the mask has to be zero once it is
    // sized.
    M.SetSize(W, H);
    for (int y = R.Top; y < R.Bottom; ++y)
        for (int x = R.Left; x < R.Right; ++x)
            M.ScanLine(y)[x] = 255;
}

// Distance from a pixel's centre, not its corner, to the given point. FillDisc places its samples
// by the same convention, so the result can be compared directly with the disc's R.
double Radius(int x, int y, double Cx, double Cy) {
    return std::hypot(x + 0.5 - Cx, y + 0.5 - Cy);
}

// White bitmap, canvas and font for one drawing. The canvas takes the address of the bitmap and
// the font that of the canvas, so the members have to stay in this order.
struct TScene {
    TBitmap24 Bmp;
    TCanvas Canvas{&Bmp};
    TAAFontEx Font{&Canvas};
    explicit TScene(int W = 160, int H = 120) : Bmp(W, H) {
        Bmp.Fill(0xFFFFFF);
        Canvas.Brush = {clWhite, TBrushStyle::bsClear};
        Canvas.Font.Name = "宋体";
        Canvas.Font.Height = -40;
        Canvas.Font.Color = clBlack;
        Font.Mask().SetQuality(aqNone);
    }
    bool SameAs(const TScene& O) const {
        for (int y = 0; y < Bmp.Height(); ++y)
            if (std::memcmp(Bmp.ScanLine(y), O.Bmp.ScanLine(y), std::size_t(Bmp.Width()) * 3) != 0) return false;
        return true;
    }
    // The smallest box around everything that is not pure white, with exclusive right and bottom
    // sides. White text therefore does not count, and an untouched bitmap gives the inside-out box
    // {Width, Height, 0, 0}.
    TRect InkBox() const {
        TRect R{Bmp.Width(), Bmp.Height(), 0, 0};
        for (int y = 0; y < Bmp.Height(); ++y)
            for (int x = 0; x < Bmp.Width(); ++x)
                if (Bmp.Pixel(x, y) != 0xFFFFFF) {
                    R.Left = std::min(R.Left, x), R.Top = std::min(R.Top, y);
                    R.Right = std::max(R.Right, x + 1), R.Bottom = std::max(R.Bottom, y + 1);
                }
        return R;
    }
};

// Every style with values far from its defaults, and switched off.
void DisabledStylesWithOddValues(TAAEffect& E) {
    // Nothing here calls SetEnabled: the styles are left in their default off state and only the
    // values change, so a value that leaks into drawing or measuring shows up as a difference.
    for (TAAStroke* S : {&E.Stroke(), &E.Stroke2()}) {
        S->SetWidth(37);
        S->SetColor(0x123456);
        S->SetAlpha(55);
    }
    E.Glow().SetSize(60);
    E.Glow().SetColor(0x00FF00);
    E.InnerShadow().SetOffsetX(-9);
    E.InnerShadow().SetBlur(20);
    E.Bevel().SetSize(30);
    E.Bevel().SetAngle(-10);
    E.Bevel().SetDepth(100);
}
} // namespace

TEST(LayerStyles, StrokeRingOfADiscKeepsItsWidthWithinHalfAPixel) {
    const struct {
        double R, Reach;
    } Cases[] = {{10, 1}, {10, 4}, {7.3, 6}, {15.5, 10}, {4.2, 17}};
    for (const auto& C : Cases) {
        TAAMask Disc(nullptr), Ring(nullptr);
        const int Size = 80;
        // The centre lies off the pixel grid, so the rim crosses pixels at many different
        // coverages. The widest ring, 15.5 + 10 = 25.5, still fits well inside the 80 pixels.
        const double Cx = 40.3, Cy = 39.7;
        FillDisc(Disc, Size, Cx, Cy, C.R);
        std::vector<float> D;
        EdgeDistance(Disc, false, D);
        WidenedCoverage(D, Size, Size, C.Reach, Ring);
        // For R 10 and reach 4 the rim belongs at 14: centres up to 13.5 need at least 128 and
        // those from 14.5 at most 127, while those up to 13 are full and those from 15.5 empty.
        // Between 13.5 and 14.5 either side of half coverage is accepted.
        const double Outer = C.R + C.Reach;
        for (int y = 0; y < Size; ++y)
            for (int x = 0; x < Size; ++x) {
                const double r = Radius(x, y, Cx, Cy);
                const int V = Ring.ScanLine(y)[x];
                // The rim (half coverage) lies within half a pixel of the radius it should have.
                if (r <= Outer - 0.5) {
                    EXPECT_GE(V, 128) << "R " << C.R << " reach " << C.Reach << " at " << x << "," << y;
                }
                if (r >= Outer + 0.5) {
                    EXPECT_LE(V, 127) << "R " << C.R << " reach " << C.Reach << " at " << x << "," << y;
                }
                // Full inside, nothing a pixel and a half beyond.
                if (r <= Outer - 1) {
                    EXPECT_EQ(V, 255);
                }
                if (r >= Outer + 1.5) {
                    EXPECT_EQ(V, 0);
                }
            }
    }
}

TEST(LayerStyles, DistanceOfAStraightEdgeFollowsItsCoverage) {
    // Columns 0..9 full, column 10 three quarters: the edge is at x = 10.75.
    TAAMask M(nullptr);
    M.SetSize(30, 3);
    for (int y = 0; y < 3; ++y) {
        std::fill(M.ScanLine(y), M.ScanLine(y) + 10, 255);
        M.ScanLine(y)[10] = 191;
    }
    std::vector<float> D;
    EdgeDistance(M, false, D);
    // D holds one row after another, so 30 + x is column x of the middle row. Column 11 has its
    // centre at 11.5 and should read 0.75, column 29 should read 18.75.
    for (int x = 11; x < 30; ++x)
        EXPECT_NEAR(D[std::size_t(30 + x)], x + 0.5 - 10.75, 0.01) << x;
    EXPECT_LE(D[30 + 5], 0.0f);
}

TEST(LayerStyles, EmptyMaskHasNoEdgeAndGrowsNothing) {
    TAAMask M(nullptr), Out(nullptr);
    M.SetSize(12, 9);
    std::vector<float> D;
    // With no ink there is no edge and the distance is FLT_MAX, as the last test in the file
    // expects; such a value has to end as coverage 0.
    EdgeDistance(M, false, D);
    WidenedCoverage(D, 12, 9, 5, Out);
    GlowCoverage(D, 12, 9, 0, 5, Out);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 12; ++x)
            EXPECT_EQ(Out.ScanLine(y)[x], 0);
}

TEST(LayerStyles, GlowIsFullOnTheInkAndFadesToNothingAtItsSize) {
    for (double Size : {3.0, 8.0, 20.0}) {
        TAAMask Disc(nullptr), Glow(nullptr);
        // The disc's edge is at 8 and the ramp starts 2 further out. For size 8 that means full up
        // to 9.5, something above 0 between 10.5 and 17, and nothing from 18.5 on. The largest
        // size ends at 30, inside the 35 pixels from the centre to the side.
        const double Cx = 35, Cy = 35, R = 8, Start = 2;
        FillDisc(Disc, 70, Cx, Cy, R);
        std::vector<float> D;
        EdgeDistance(Disc, false, D);
        GlowCoverage(D, 70, 70, Start, Size, Glow);
        for (int y = 0; y < 70; ++y)
            for (int x = 0; x < 70; ++x) {
                const double r = Radius(x, y, Cx, Cy);
                const int V = Glow.ScanLine(y)[x];
                if (r <= R + Start - 0.5) {
                    EXPECT_EQ(V, 255) << Size;
                }
                if (r >= R + Start + Size + 0.5) {
                    EXPECT_EQ(V, 0) << Size << " at " << x << "," << y;
                }
                if (r > R + Start + 0.5 && r < R + Start + Size - 1) {
                    EXPECT_GT(V, 0) << Size << " at " << x << "," << y;
                }
            }
        // Fading outwards: never brighter further out along a row.
        for (int x = 36; x < 69; ++x)
            EXPECT_GE(Glow.ScanLine(35)[x], Glow.ScanLine(35)[x + 1]) << Size;
    }
}

TEST(LayerStyles, InnerShadowStaysInsideTheInk) {
    const struct {
        int Dx, Dy, Blur;
    } Cases[] = {{2, 2, 0}, {2, 2, 3}, {-5, 1, 7}, {0, 0, 12}, {20, -20, 1}, {3, 0, 50}};
    std::mt19937 Random(7);
    for (const auto& C : Cases) {
        // Random blobs with soft edges: some ink touches the mask's sides.
        TAAMask M(nullptr), Out(nullptr);
        M.SetSize(41, 33);
        for (int k = 0; k < 6; ++k) {
            TAAMask Disc(nullptr);
            // The disc is 41 rows high, of which the loop below uses 33. Centres fall anywhere in
            // the mask and radii run from 2 to 10, which is how some ink ends up at the sides.
            FillDisc(Disc, 41, Random() % 41, Random() % 33, 2 + Random() % 9);
            for (int y = 0; y < 33; ++y)
                for (int x = 0; x < 41; ++x)
                    M.ScanLine(y)[x] = std::max(M.ScanLine(y)[x], Disc.ScanLine(y)[x]);
        }
        InnerShadowCoverage(M, C.Dx, C.Dy, C.Blur, Out);
        int Shaded = 0;
        for (int y = 0; y < 33; ++y)
            for (int x = 0; x < 41; ++x) {
                // The shadow may be at most as strong as the ink's own coverage, pixel by pixel,
                // so soft edges stay soft and nothing appears where there is no ink.
                ASSERT_LE(Out.ScanLine(y)[x], M.ScanLine(y)[x]) << C.Dx << "," << C.Dy << " blur " << C.Blur;
                Shaded += Out.ScanLine(y)[x] > 0;
            }
        EXPECT_GT(Shaded, 0);
    }
    // A square shadowed down and to the right: its upper-left inner edge is dark, the lower-right
    // one is not.
    TAAMask Square(nullptr), Out(nullptr);
    FillRect(Square, 30, 30, {5, 5, 25, 25});
    InnerShadowCoverage(Square, 3, 3, 0, Out);
    // The square covers 5 to 24, and moved by (3, 3) it would cover 8 to 27. The ink left bare by
    // the move, columns and rows 5 to 7, is shaded: (6, 6) and column 6 of row 15 are in it, (23,
    // 23) and (15, 15) are not.
    EXPECT_EQ(Out.ScanLine(6)[6], 255);
    EXPECT_EQ(Out.ScanLine(15)[6], 255);
    EXPECT_EQ(Out.ScanLine(23)[23], 0);
    EXPECT_EQ(Out.ScanLine(15)[15], 0);
}

TEST(LayerStyles, BevelIsLitFromItsAngle) {
    // A square: the band inside each side faces one way. Lit sides carry highlight only, the
    // opposite sides shadow only.
    TAAMask Square(nullptr);
    FillRect(Square, 40, 40, {8, 8, 32, 32});
    const auto Band = [](const TAAMask& L, char Side) {
        long Sum = 0;
        // Samples run along one line a pixel inside the chosen side (ink covers 8 to 31, so 9 and
        // 30). Positions 12 to 27 keep clear of the corners, where two sides meet, and give 16
        // pixels; a sum above 16 * 100 means an average above 100.
        for (int i = 12; i < 28; ++i) {
            const int x = Side == 'L' ? 9 : Side == 'R' ? 30 : i, y = Side == 'T' ? 9 : Side == 'B' ? 30 : i;
            Sum += L.ScanLine(y)[x];
        }
        return Sum;
    };
    // Angles turn anticlockwise from the right, so 90 lights the top and 135 the top left. -45 and
    // 315 name the same direction and must light the same sides.
    const struct {
        int Angle;
        const char *Lit, *Dark;
    } Cases[] = {{135, "LT", "RB"}, {-45, "RB", "LT"}, {315, "RB", "LT"}, {90, "T", "B"},
                 {0, "R", "L"},     {180, "L", "R"},   {-90, "B", "T"}};
    for (const auto& C : Cases) {
        TAAMask Hi(nullptr), Lo(nullptr);
        BevelCoverage(Square, 5, C.Angle, 100, Hi, Lo);
        for (const char* S = C.Lit; *S; ++S) {
            EXPECT_GT(Band(Hi, *S), 16 * 100) << C.Angle << " side " << *S;
            EXPECT_EQ(Band(Lo, *S), 0) << C.Angle << " side " << *S;
        }
        for (const char* S = C.Dark; *S; ++S) {
            EXPECT_GT(Band(Lo, *S), 16 * 100) << C.Angle << " side " << *S;
            EXPECT_EQ(Band(Hi, *S), 0) << C.Angle << " side " << *S;
        }
        // Outside the ink and on the flat top nothing changes.
        EXPECT_EQ(Hi.ScanLine(3)[3] + Lo.ScanLine(3)[3] + Hi.ScanLine(20)[20] + Lo.ScanLine(20)[20], 0);
    }
    // Depth scales both.
    TAAMask Hi(nullptr), Lo(nullptr), HalfHi(nullptr), HalfLo(nullptr);
    BevelCoverage(Square, 5, 135, 100, Hi, Lo);
    BevelCoverage(Square, 5, 135, 50, HalfHi, HalfLo);
    // Rounding can put each half-depth byte off by half, doubled to 1, and the band has 16 pixels:
    // hence the tolerance of 16.
    EXPECT_NEAR(Band(HalfHi, 'L') * 2.0, Band(Hi, 'L'), 16.0);
}

// ---- the pipeline ----

TEST(LayerStyles, SwitchedOffStylesLeaveEveryEffectAsItWas) {
    const struct {
        const char* Name;
        std::function<void(TAAEffect&)> Set;
    } Rows[] = {
        {"plain", [](TAAEffect&) {}},
        {"shadow", [](TAAEffect& E) { E.Shadow().SetEnabled(true); }},
        {"shadow up left", [](TAAEffect& E) {
             E.Shadow().SetEnabled(true);
             E.Shadow().SetOffsetX(-4);
             E.Shadow().SetOffsetY(-3);
             E.Shadow().SetBlur(0);
         }},
        {"outline", [](TAAEffect& E) { E.SetOutline(true); }},
        {"blur", [](TAAEffect& E) { E.SetBlur(60); }},
        {"spray", [](TAAEffect& E) { E.SetSpray(3); }},
        {"noise", [](TAAEffect& E) { E.SetNoise(40); }},
        {"gradient", [](TAAEffect& E) {
             E.Gradual().SetEnabled(true);
             E.Gradual().SetStyle(gsCenterToTB);
         }},
        {"angle", [](TAAEffect& E) { E.SetAngle(33); }},
        {"mirrors", [](TAAEffect& E) {
             E.SetHorzMirror(true);
             E.SetVertMirror(true);
         }},
        {"alpha", [](TAAEffect& E) { E.SetAlpha(45); }},
        {"all at once", [](TAAEffect& E) {
             E.Shadow().SetEnabled(true);
             E.SetOutline(true);
             E.SetBlur(30);
             E.SetAngle(-20);
             E.SetHorzMirror(true);
             E.Gradual().SetEnabled(true);
             E.SetAlpha(80);
         }},
    };
    for (const auto& R : Rows)
        for (TBrushStyle Brush : {TBrushStyle::bsClear, TBrushStyle::bsSolid}) {
            // Both scenes get the row's effect, but only Off gets the odd style values, so a
            // difference in size or pixels points to a style that should be inactive. The solid
            // brush also brings the background fill into the comparison.
            TScene Today, Off;
            Today.Canvas.Brush = Off.Canvas.Brush = {0x80FF80, Brush};
            R.Set(Today.Font.Effect());
            R.Set(Off.Font.Effect());
            DisabledStylesWithOddValues(Off.Font.Effect());
            EXPECT_EQ(Off.Font.TextExtent(u"福A"), Today.Font.TextExtent(u"福A")) << R.Name;
            EXPECT_EQ(Off.Font.TextOffset(), Today.Font.TextOffset()) << R.Name;
            EXPECT_EQ(Off.Font.ShadowOffset(), Today.Font.ShadowOffset()) << R.Name;
            // Random effects such as noise depend on the generator, so it is set back before each
            // draw. A disabled style that took even one number would shift the rest and show in
            // the noisy rows.
            AARandomize(5);
            Today.Font.DrawText(7, 9, u"福A");
            AARandomize(5);
            Off.Font.DrawText(7, 9, u"福A");
            EXPECT_TRUE(Off.SameAs(Today)) << R.Name;
            EXPECT_EQ(Off.Canvas.Brush.Style, Brush) << R.Name;
        }
}

TEST(LayerStyles, ExtentGrowsByTheStrokesAndTheGlowOnEverySide) {
    const struct {
        int Stroke, Stroke2, Glow;
        double Scale;
    } Cases[] = {{3, 0, 0, 1}, {0, 4, 0, 1}, {2, 5, 0, 1}, {0, 0, 9, 1}, {2, 3, 6, 1}, {2, 3, 6, 2.5}};
    for (const auto& C : Cases) {
        TScene Plain(300, 220), S(300, 220);
        Plain.Font.SetDrawScale(C.Scale);
        S.Font.SetDrawScale(C.Scale);
        TAAEffect& E = S.Font.Effect();
        E.Stroke().SetEnabled(C.Stroke > 0);
        E.Stroke().SetWidth(C.Stroke);
        E.Stroke2().SetEnabled(C.Stroke2 > 0);
        E.Stroke2().SetWidth(C.Stroke2);
        E.Glow().SetEnabled(C.Glow > 0);
        E.Glow().SetSize(C.Glow);
        E.Glow().SetAlpha(100);
        // Each size is scaled and rounded separately: at 2.5, widths 2 and 3 and a glow of 6
        // become 5, 8 and 15, a margin of 28, and the extent grows by 56 each way.
        const int Margin = int(std::lround(C.Stroke * C.Scale) + std::lround(C.Stroke2 * C.Scale) +
                               std::lround(C.Glow * C.Scale));
        EXPECT_EQ(S.Font.StyleMargin(), Margin);
        const TSize P = Plain.Font.TextExtent(u"一"), Q = S.Font.TextExtent(u"一");
        EXPECT_EQ(Q.cx, P.cx + 2 * Margin);
        EXPECT_EQ(Q.cy, P.cy + 2 * Margin);
        EXPECT_EQ(S.Font.TextOffset(), (TPoint{Margin, Margin}));
        // Everything drawn stays inside the extent, and the ink reaches out as far as the styles.
        Plain.Font.DrawText(10, 10, u"一");
        S.Font.DrawText(10, 10, u"一");
        const TRect Text = Plain.InkBox(), All = S.InkBox();
        EXPECT_GE(All.Left, 10);
        EXPECT_GE(All.Top, 10);
        EXPECT_LE(All.Right, 10 + Q.cx);
        EXPECT_LE(All.Bottom, 10 + Q.cy);
        const int Stroked = int(std::lround(C.Stroke * C.Scale) + std::lround(C.Stroke2 * C.Scale));
        // In S the text itself starts at Text.Left + Margin. The strokes must reach at least their
        // full width to the left of it, while the glow fades out and is only bounded by the
        // margin. For {2, 3, 6} at scale 1 the ink has to start between Text.Left and Text.Left +
        // 6.
        EXPECT_LE(All.Left, Text.Left + Margin - Stroked);
        EXPECT_GE(All.Left, Text.Left + Margin - Margin);
    }
}

TEST(LayerStyles, SecondStrokeLiesOutsideTheFirstAndTheFillOnTop) {
    TScene S(260, 200);
    S.Canvas.Font.Height = -100;
    S.Canvas.Font.Color = 0x0000FF; // red
    TAAEffect& E = S.Font.Effect();
    E.Stroke().SetEnabled(true);
    E.Stroke().SetWidth(3);
    E.Stroke().SetColor(0x000000);
    E.Stroke2().SetEnabled(true);
    E.Stroke2().SetWidth(4);
    E.Stroke2().SetColor(0xFF0000); // blue
    S.Font.DrawText(0, 0, u"一");
    // Down the middle column of the bar: white, blue (4), black (3), red, black, blue, white.
    const int x = S.Font.TextExtent(u"一").cx / 2;
    std::string Runs;
    for (int y = 0; y < S.Bmp.Height(); ++y) {
        const std::uint32_t P = S.Bmp.Pixel(x, y);
        // w white, o the outer ring (blue), k the inner ring (black), f the fill (red).
        const char K = P == 0xFFFFFF ? 'w' : P == 0xFF0000 ? 'o' : P == 0x000000 ? 'k' : P == 0x0000FF ? 'f' : '~';
        if (K == '~') continue; // anti-aliased rims
        if (Runs.empty() || Runs.back() != K) Runs += K;
    }
    EXPECT_EQ(Runs, "wokfkow");
    // The loops below have no bounds check and rely on both ring colours being in this column, so
    // a sequence of the wrong length must stop the test here.
    ASSERT_EQ(Runs.size(), 7u);
    // Each ring keeps its width across a straight edge.
    int Blue = 0, Black = 0, y = 0;
    while (S.Bmp.Pixel(x, y) != 0xFF0000) ++y;
    for (; S.Bmp.Pixel(x, y) == 0xFF0000; ++y) ++Blue;
    while (S.Bmp.Pixel(x, y) != 0x000000) ++y;
    for (; S.Bmp.Pixel(x, y) == 0x000000; ++y) ++Black;
    EXPECT_NEAR(Blue, 4, 1);
    EXPECT_NEAR(Black, 3, 1);
}

TEST(LayerStyles, ShadowIsCastByTheStrokedOutline) {
    auto ShadowBox = [](int Width) {
        TScene S(200, 140);
        S.Canvas.Font.Color = clWhite;
        TAAEffect& E = S.Font.Effect();
        E.Shadow().SetEnabled(true);
        E.Shadow().SetBlur(0);
        E.Shadow().SetAlpha(100);
        E.Shadow().SetColor(clBlack);
        E.Shadow().SetOffsetX(20);
        E.Shadow().SetOffsetY(20); // clear of the bar and its stroke
        E.Stroke().SetEnabled(Width > 0);
        E.Stroke().SetWidth(std::max(Width, 1));
        E.Stroke().SetAlpha(0); // the outline casts the shadow even where it shows nothing
        S.Font.DrawText(0, 0, u"一");
        // Only the shadow can show, as the text is white and the stroke transparent. The stroke's
        // margin also moves the picture, so the caller compares sizes and not positions.
        return S.InkBox();
    };
    const TRect Plain = ShadowBox(0), Stroked = ShadowBox(5);
    // 5 more on each side, give or take the faint anti-aliased rim pixel.
    EXPECT_NEAR(Stroked.Width(), Plain.Width() + 10, 1);
    EXPECT_NEAR(Stroked.Height(), Plain.Height() + 10, 1);
}

TEST(LayerStyles, InnerShadowAndBevelChangeNoPixelOutsideTheGlyphs) {
    TScene Plain, S;
    Plain.Canvas.Font.Color = S.Canvas.Font.Color = 0x3050E0;
    Plain.Font.DrawText(4, 4, u"福A");
    TAAEffect& E = S.Font.Effect();
    E.InnerShadow().SetEnabled(true);
    E.InnerShadow().SetOffsetX(-4);
    E.InnerShadow().SetBlur(5);
    E.InnerShadow().SetAlpha(100);
    E.Bevel().SetEnabled(true);
    E.Bevel().SetDepth(100);
    S.Font.DrawText(4, 4, u"福A");
    EXPECT_EQ(S.Font.TextExtent(u"福A"), Plain.Font.TextExtent(u"福A"));
    // The mask still holds the coverage of the last DrawText, and with no margin its corner sits
    // at the drawing position (4, 4), so pixel (x, y) belongs to mask entry (x - 4, y - 4).
    const TAAMask& M = S.Font.Mask();
    int Changed = 0;
    for (int y = 0; y < S.Bmp.Height(); ++y)
        for (int x = 0; x < S.Bmp.Width(); ++x) {
            const bool Ink = x >= 4 && y >= 4 && x < 4 + M.Width() && y < 4 + M.Height() && M.ScanLine(y - 4)[x - 4] > 0;
            if (!Ink)
                ASSERT_EQ(S.Bmp.Pixel(x, y), Plain.Bmp.Pixel(x, y)) << x << "," << y;
            else
                Changed += S.Bmp.Pixel(x, y) != Plain.Bmp.Pixel(x, y);
        }
    EXPECT_GT(Changed, 50);
}

TEST(LayerStyles, OutOfRangeValuesActAsTheNearestInRange) {
    auto Draw = [](TScene& S, int Width, int Alpha, int GlowSize) {
        TAAEffect& E = S.Font.Effect();
        E.Stroke().SetEnabled(true);
        E.Stroke().SetWidth(Width);
        E.Stroke().SetAlpha(Alpha);
        E.Glow().SetEnabled(true);
        E.Glow().SetSize(GlowSize);
        S.Canvas.Font.Height = -12;
        S.Font.DrawText(0, 0, u"A");
    };
    // Each row pairs a value outside its range with the limit it should act as: widths and glow
    // sizes stop at 1 and 100, alphas at 0 and 100.
    const struct {
        int Width, Alpha, Glow, InRangeWidth, InRangeAlpha, InRangeGlow;
    } Cases[] = {{0, 100, 5, 1, 100, 5}, {-7, 100, 5, 1, 100, 5}, {1000, 100, 5, 100, 100, 5},
                 {3, 300, 5, 3, 100, 5}, {3, -20, 5, 3, 0, 5},     {3, 100, 0, 3, 100, 1},
                 {3, 100, 9999, 3, 100, 100}};
    for (const auto& C : Cases) {
        // Large enough for the widest margin: a stroke of 100 and a glow of 5 add 105 on every
        // side of a small letter.
        TScene A(500, 500), B(500, 500);
        Draw(A, C.Width, C.Alpha, C.Glow);
        Draw(B, C.InRangeWidth, C.InRangeAlpha, C.InRangeGlow);
        EXPECT_EQ(A.Font.TextExtent(u"A"), B.Font.TextExtent(u"A")) << C.Width << " " << C.Alpha << " " << C.Glow;
        EXPECT_TRUE(A.SameAs(B)) << C.Width << " " << C.Alpha << " " << C.Glow;
    }
}

TEST(LayerStyles, DrawBytesCountsTheStyles) {
    TAAFontEx F;
    const TSize Extent{400, 300};
    const std::uint64_t Plain = F.DrawBytes(Extent);
    F.Effect().Stroke().SetEnabled(true);
    const std::uint64_t Stroked = F.DrawBytes(Extent);
    // A lower bound of 9 bytes per pixel of extent, 1,080,000 here; the bevel and inner shadow
    // together must add at least another 5 per pixel, 600,000. The estimate needs no canvas, only
    // the extent and the settings.
    EXPECT_GE(Stroked, Plain + 400 * 300 * 9);
    F.Effect().Bevel().SetEnabled(true);
    F.Effect().InnerShadow().SetEnabled(true);
    EXPECT_GE(F.DrawBytes(Extent), Stroked + 400 * 300 * 5);
}

TEST(LayerStyles, SettingsReportOnlyWhileSwitchedOnAndAssignCopiesThemAll) {
    int Reports = 0;
    TAAEffect E([&](TNotifyClass*) { ++Reports; });
    const struct {
        const char* Name;
        TEnabledClass* Style;
        std::function<void(int)> Write;
    } Rows[] = {
        {"stroke width", &E.Stroke(), [&](int V) { E.Stroke().SetWidth(V); }},
        {"stroke 2 alpha", &E.Stroke2(), [&](int V) { E.Stroke2().SetAlpha(V); }},
        {"glow size", &E.Glow(), [&](int V) { E.Glow().SetSize(V); }},
        {"inner shadow blur", &E.InnerShadow(), [&](int V) { E.InnerShadow().SetBlur(V); }},
        {"bevel angle", &E.Bevel(), [&](int V) { E.Bevel().SetAngle(V); }},
    };
    for (const auto& R : Rows) {
        Reports = 0;
        R.Write(41); // switched off: stored, not reported
        EXPECT_EQ(Reports, 0) << R.Name;
        R.Style->SetEnabled(true);
        EXPECT_EQ(Reports, 1) << R.Name;
        // No report here also proves that the 41 written while switched off was stored; had it
        // been dropped, this write would count as a change.
        R.Write(41); // the same value: nothing
        EXPECT_EQ(Reports, 1) << R.Name;
        // Leaves 42 in the setting, and the steps after it leave the style switched off; the copy
        // checks at the end of the test read these values.
        R.Write(42);
        EXPECT_EQ(Reports, 2) << R.Name;
        R.Style->SetEnabled(false);
        EXPECT_EQ(Reports, 3) << R.Name;
    }
    // Defaults: all off.
    TAAEffect Fresh;
    for (const TEnabledClass* S : std::initializer_list<const TEnabledClass*>{
             &Fresh.Stroke(), &Fresh.Stroke2(), &Fresh.Glow(), &Fresh.InnerShadow(), &Fresh.Bevel()})
        EXPECT_FALSE(S->Enabled());

    E.Stroke().SetColor(0x010203);
    E.Stroke2().SetEnabled(true);
    E.Glow().SetColor(0x0A0B0C);
    E.InnerShadow().SetOffsetY(-7);
    E.Bevel().SetHighlight(0x111111);
    E.Bevel().SetShadowColor(0x222222);
    // Switching on Stroke2 above was reported, so the count starts again: copying from E must not
    // make E report.
    Reports = 0;
    TAAEffect Copy;
    Copy.Assign(E);
    EXPECT_EQ(Reports, 0);
    EXPECT_EQ(Copy.Stroke().Width(), 42);
    EXPECT_EQ(Copy.Stroke().Color(), TColor(0x010203));
    EXPECT_TRUE(Copy.Stroke2().Enabled());
    EXPECT_EQ(Copy.Stroke2().Alpha(), 42);
    EXPECT_EQ(Copy.Glow().Size(), 42);
    EXPECT_EQ(Copy.Glow().Color(), TColor(0x0A0B0C));
    EXPECT_EQ(Copy.InnerShadow().Blur(), 42);
    EXPECT_EQ(Copy.InnerShadow().OffsetY(), -7);
    EXPECT_EQ(Copy.Bevel().Angle(), 42);
    EXPECT_EQ(Copy.Bevel().Highlight(), TColor(0x111111));
    EXPECT_EQ(Copy.Bevel().ShadowColor(), TColor(0x222222));
}

TEST(LayerStyles, MirrorsAndRotationCarryTheStrokesAndGlow) {
    auto Styled = [](TScene& S) {
        S.Canvas.Font.Height = -60;
        TAAEffect& E = S.Font.Effect();
        E.Stroke().SetEnabled(true);
        E.Stroke().SetWidth(3);
        E.Stroke2().SetEnabled(true);
        E.Stroke2().SetWidth(2);
        E.Glow().SetEnabled(true);
        E.Glow().SetSize(6);
    };
    TScene Plain(200, 160), Mirrored(200, 160);
    Styled(Plain);
    Styled(Mirrored);
    Mirrored.Font.Effect().SetHorzMirror(true);
    Plain.Font.DrawText(0, 0, u"永");
    Mirrored.Font.DrawText(0, 0, u"永");
    const TSize Extent = Plain.Font.TextExtent(u"永");
    // Must hold before the loop, which finds each mirrored column as Extent.cx - 1 - x: in an
    // extent of 80, column 0 is compared with column 79.
    ASSERT_EQ(Mirrored.Font.TextExtent(u"永"), Extent);
    // The picture mirrored within its extent. Where two ink pixels lie equally near, the mirror may
    // take the other one and its coverage moves the rim by up to half a pixel (the glow's ramp shows
    // even a tenth): a few pixels of the rims may differ, by up to half the ink. A rim out of place
    // by a pixel would change several times as many.
    int Worst = 0, Differing = 0;
    for (int y = 0; y < Extent.cy; ++y)
        for (int x = 0; x < Extent.cx; ++x) {
            const std::uint32_t A = Plain.Bmp.Pixel(x, y), B = Mirrored.Bmp.Pixel(Extent.cx - 1 - x, y);
            int D = 0;
            for (int Shift : {0, 8, 16})
                D = std::max(D, std::abs(int((A >> Shift) & 0xFF) - int((B >> Shift) & 0xFF)));
            Worst = std::max(Worst, D);
            // Differences of 1 or 2 in a channel pass as rounding. The limit of 3 in 100 pixels
            // comes to 192 for an extent of 80 x 80.
            Differing += D > 2;
        }
    EXPECT_LE(Worst, 128);
    EXPECT_LE(Differing, Extent.cx * Extent.cy * 3 / 100) << Differing << " of " << Extent.cx * Extent.cy;

    // Turned a right angle, the extent turns with its margins.
    TScene Turned(200, 160);
    Styled(Turned);
    TScene TurnedPlain(200, 160);
    TurnedPlain.Canvas.Font.Height = -60;
    Turned.Font.Effect().SetAngle(90);
    TurnedPlain.Font.Effect().SetAngle(90);
    // The sizes set in Styled, 11 on each side. The margin is the same in all directions, so a
    // turn leaves it at 22 for width and height alike.
    const int Margin = 3 + 2 + 6;
    const TSize T = Turned.Font.TextExtent(u"永"), P = TurnedPlain.Font.TextExtent(u"永");
    EXPECT_EQ(T.cx, P.cx + 2 * Margin);
    EXPECT_EQ(T.cy, P.cy + 2 * Margin);
    Turned.Font.DrawText(0, 0, u"永");
    const TRect Ink = Turned.InkBox();
    EXPECT_LE(Ink.Right, T.cx);
    EXPECT_LE(Ink.Bottom, T.cy);
}

TEST(LayerStyles, DistanceMatchesADirectSearchOnRandomMasks) {
    std::mt19937 Random(11);
    for (int Case = 0; Case < 20; ++Case) {
        const int W = 5 + int(Random() % 40), H = 5 + int(Random() % 40);
        TAAMask M(nullptr);
        M.SetSize(W, H);
        // Roughly 1 to 30 per cent of the pixels become ink, with coverage from 128 up; the rest
        // are 0. Sparse masks put the nearest ink far away, and a very sparse one may have none.
        const int Density = 1 + int(Random() % 30);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                M.ScanLine(y)[x] = int(Random() % 100) < Density ? std::uint8_t(128 + Random() % 128) : 0;
        std::vector<float> D;
        EdgeDistance(M, false, D);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                if (M.ScanLine(y)[x] >= 128) continue;
                // The nearest ink pixel's centre, its edge moved by its coverage.
                double Best = 1e30;
                for (int v = 0; v < H; ++v)
                    for (int u = 0; u < W; ++u)
                        if (M.ScanLine(v)[u] >= 128) Best = std::min(Best, std::hypot(double(x - u), double(y - v)));
                const float Got = D[std::size_t(y) * W + x];
                if (Best > 1e29) {
                    EXPECT_EQ(Got, FLT_MAX);
                    continue;
                }
                // Full coverage puts the edge half a pixel beyond the ink pixel's centre and 128
                // puts it almost on the centre, so the distance has to lie between Best - 0.5 and
                // Best. The 1e-4 allows for float rounding.
                ASSERT_GE(Got, Best - 0.5 - 1e-4) << Case << " at " << x << "," << y;
                ASSERT_LE(Got, Best + 1e-4) << Case << " at " << x << "," << y;
            }
    }
}
