// The effect renderer: extents, offsets, layer order, fills and the canvas font's restoration.
#include "platform/ImageLimits.h"
#include "render/AAFont/AAFont.h"
#include "render/AAFont/AARandom.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

namespace {
// Checks a text effect renderer by the pixels it leaves on a small white bitmap. Each scene puts a
// canvas on its own bitmap and a font on that canvas; both are built from the address of the
// member before them, so the member order matters. Tests either call DrawText and examine the
// bitmap, or size the mask by hand, run a single Prepare step and read the blend's fore bitmap.
// White on white hides a layer, so another can be measured alone. Random effects share one
// generator, which has to be seeded right before the draw it should govern.
struct TScene {
    TBitmap24 Bmp;
    TCanvas Canvas{&Bmp};
    TAAFontEx Font{&Canvas};
    explicit TScene(int W = 200, int H = 120) : Bmp(W, H) {
        Bmp.Fill(0xFFFFFF);
        Canvas.Brush = {clWhite, TBrushStyle::bsClear};
        Canvas.Font.Name = "宋体";
        Canvas.Font.Height = -40;
        Canvas.Font.Color = clBlack;
        Font.Mask().SetQuality(aqNone);
    }
    // Bounding box of the pixels that Pick accepts.
    template <typename TPick> TRect InkBox(TPick Pick) const {
        // Starts inside out, so the first accepted pixel sets all four sides. If none is accepted,
        // the box stays {Width, Height, 0, 0}, and a Right of 0 is the sign of an untouched
        // bitmap.
        TRect R{Bmp.Width(), Bmp.Height(), 0, 0};
        for (int y = 0; y < Bmp.Height(); ++y)
            for (int x = 0; x < Bmp.Width(); ++x)
                if (Pick(Bmp.Pixel(x, y))) {
                    R.Left = std::min(R.Left, x), R.Top = std::min(R.Top, y);
                    R.Right = std::max(R.Right, x + 1), R.Bottom = std::max(R.Bottom, y + 1);
                }
        return R;
    }
    TRect InkBox() const {
        return InkBox([](std::uint32_t P) { return P != 0xFFFFFF; });
    }
};

TRect Shifted(TRect R, int Dx, int Dy) {
    return {R.Left + Dx, R.Top + Dy, R.Right + Dx, R.Bottom + Dy};
}
} // namespace

TEST(FontEx, EmptyTextOrNoCanvasDrawsNothing) {
    TScene S;
    // A solid black brush would show as ink if empty text still painted a background; the scene's
    // clear brush would hide that.
    S.Canvas.Brush.Style = TBrushStyle::bsSolid;
    S.Canvas.Brush.Color = clBlack;
    S.Font.DrawText(0, 0, u"");
    EXPECT_EQ(S.InkBox().Right, 0);
    TAAFontEx Detached;
    EXPECT_NO_THROW(Detached.DrawText(0, 0, u"福"));
}

TEST(FontEx, ShadowOffsetsMoveTextAndShadowInsideTheExtent) {
    TScene Plain;
    Plain.Font.DrawText(10, 10, u"福");
    const TRect Text = Plain.InkBox();
    ASSERT_GT(Text.Width(), 10);
    const TSize Extent = Plain.Font.TextExtent(u"福");

    // Shadow only (the text is white on white).
    TScene S;
    TAAShadow& Sh = S.Font.Effect().Shadow();
    Sh.SetEnabled(true);
    Sh.SetOffsetX(-3);
    Sh.SetOffsetY(2);
    Sh.SetBlur(0);
    Sh.SetAlpha(100);
    Sh.SetColor(clBlack);
    // A negative offset does not put the shadow left of the drawing position; the text moves right
    // instead. X -3 gives text 3 and shadow 0, while Y 2 gives text 0 and shadow 2. The extent
    // grows by the size of both offsets, 3 wide and 2 high.
    EXPECT_EQ(S.Font.TextOffset(), (TPoint{3, 0}));
    EXPECT_EQ(S.Font.ShadowOffset(), (TPoint{0, 2}));
    EXPECT_EQ(S.Font.TextExtent(u"福"), (TSize{Extent.cx + 3, Extent.cy + 2}));
    S.Canvas.Font.Color = clWhite;
    S.Font.DrawText(10, 10, u"福");
    EXPECT_EQ(S.InkBox(), Shifted(Text, 0, 2));

    // Text only (the shadow is white).
    TScene T;
    // Takes over the same offsets, blur and alpha, then changes only the colour; the text keeps
    // the scene's black and is now the one layer that shows.
    T.Font.Effect().Shadow().Assign(Sh);
    T.Font.Effect().Shadow().SetColor(clWhite);
    T.Font.DrawText(10, 10, u"福");
    EXPECT_EQ(T.InkBox(), Shifted(Text, 3, 0));
}

TEST(FontEx, ShadowAlphaIsTheProductOfBothAlphas) {
    TScene S;
    S.Canvas.Font.Color = clWhite; // the text layer is invisible; what shows is the shadow
    // 50 and the shadow's 70 combine to 50 x 70 / 100 = 35, a value neither alpha alone would
    // give.
    S.Font.Effect().SetAlpha(50);
    TAAShadow& Sh = S.Font.Effect().Shadow();
    Sh.SetEnabled(true);
    Sh.SetBlur(0);
    Sh.SetAlpha(70);
    Sh.SetColor(clBlack);
    Sh.SetOffsetX(20);
    Sh.SetOffsetY(0);
    S.Font.DrawText(0, 0, u"一"); // a bar thick enough to be fully covered somewhere
    int Darkest = 255;
    for (int y = 0; y < S.Bmp.Height(); ++y)
        for (int x = 0; x < S.Bmp.Width(); ++x)
            Darkest = std::min(Darkest, int(S.Bmp.Pixel(x, y) & 0xFF));
    // alpha 35 -> a = 89, v = 255 * 89 shr 8 = 88: 255 + floor(-255 * 88 / 256) = 167
    EXPECT_EQ(Darkest, 167);
}

TEST(FontEx, ShadowAlphaProductAboveOneHundredActsAsFullOpacity) {
    // Alphas beyond 100 act as 100 in the blender; their product must not wrap round as a byte first
    // (200 x 150 / 100 = 300 would become 44, a faint shadow).
    auto Darkest = [](int ShadowAlpha, int Alpha) {
        TScene S;
        S.Canvas.Font.Color = clWhite;
        S.Font.Effect().SetAlpha(TAlpha(Alpha));
        TAAShadow& Sh = S.Font.Effect().Shadow();
        Sh.SetEnabled(true);
        Sh.SetBlur(0);
        Sh.SetAlpha(TAlpha(ShadowAlpha));
        Sh.SetColor(clBlack);
        Sh.SetOffsetX(20);
        Sh.SetOffsetY(0);
        S.Font.DrawText(0, 0, u"一");
        int Min = 255;
        for (int y = 0; y < S.Bmp.Height(); ++y)
            for (int x = 0; x < S.Bmp.Width(); ++x)
                Min = std::min(Min, int(S.Bmp.Pixel(x, y) & 0xFF));
        return Min;
    };
    EXPECT_EQ(Darkest(100, 100), 0);
    // Divided by 100 the products are 300, 650 and 200. As a byte 300 would be 44, but 650 would
    // be 138 and still count as full, and 200 fits; the last two check the limit of 100 rather
    // than the wrap.
    for (auto [ShadowAlpha, Alpha] : {std::pair{200, 150}, {255, 255}, {100, 200}})
        EXPECT_EQ(Darkest(ShadowAlpha, Alpha), 0) << ShadowAlpha << " x " << Alpha;
}

TEST(FontEx, GradientColumnsOfTheDesignExamples) {
    struct TCase {
        const char* Name;
        TGradualStyle Style;
        int W, H;
        std::vector<int> Line; // red channel along the run
    };
    // The expected entries fit start + difference * i / steps, cut towards zero, so the far colour
    // is not reached: from 255 down over 4 columns the drops are 0, 63, 127 and 191. Right to left
    // climbs from 0 by the same amounts, so it is not the exact mirror of left to right. The
    // centre styles use half the length, rounded up, and reflect it: 5 columns make 3 steps of 85.
    for (const TCase& C : {TCase{"left to right", gsLeftToRight, 4, 2, {255, 192, 128, 64}},
                           TCase{"right to left", gsRightToLeft, 4, 1, {0, 63, 127, 191}},
                           TCase{"centre to sides", gsCenterToLR, 5, 1, {0, 85, 170, 85, 0}},
                           TCase{"top to bottom", gsTopToBottom, 2, 4, {255, 192, 128, 64}},
                           TCase{"centre to top and bottom", gsCenterToTB, 3, 4, {0, 127, 127, 0}}}) {
        TScene S;
        S.Font.Effect().Gradual().SetEnabled(true);
        S.Font.Effect().Gradual().SetStyle(C.Style);
        S.Font.Mask().SetSize(C.W, C.H);
        S.Font.PrepareGradual();
        const TBitmap24& Fore = S.Font.Blend().ForeBitmap();
        ASSERT_EQ(Fore.Width(), C.W);
        ASSERT_EQ(Fore.Height(), C.H);
        const bool Vertical = C.Style == gsTopToBottom || C.Style == gsCenterToTB;
        for (int i = 0; i < int(C.Line.size()); ++i)
            for (int j = 0; j < (Vertical ? C.W : C.H); ++j) {
                const std::uint32_t P = Vertical ? Fore.Pixel(j, i) : Fore.Pixel(i, j);
                EXPECT_EQ(int(P & 0xFF), C.Line[i]) << C.Name << " entry " << i;
                EXPECT_EQ(P, (P & 0xFF) * 0x010101u) << C.Name; // grey
            }
    }
}

TEST(FontEx, EmptyTextureFallsThroughToGradientThenNoiseThenColour) {
    auto Render = [](bool Texture, bool Gradient, int Noise) {
        TScene S;
        S.Font.Effect().Texture().SetEnabled(Texture);
        S.Font.Effect().Gradual().SetEnabled(Gradient);
        S.Font.Effect().Gradual().SetStartColor(0x0000FF);
        S.Font.Effect().SetNoise(std::uint8_t(Noise));
        // Seeded for every render, so two pictures with the same fill also draw the same random
        // numbers and can be compared byte for byte.
        AARandomize(11);
        S.Font.DrawText(0, 0, u"福");
        return S.Bmp.Clone();
    };
    auto Same = [](const TBitmap24& A, const TBitmap24& B) {
        for (int y = 0; y < A.Height(); ++y)
            if (std::memcmp(A.ScanLine(y), B.ScanLine(y), A.Width() * 3)) return false;
        return true;
    };
    EXPECT_TRUE(Same(Render(true, true, 0), Render(false, true, 0)));
    // The unequal pairs show that gradient and noise do change the picture; without them the
    // equalities would hold even if both effects were ignored.
    EXPECT_FALSE(Same(Render(false, true, 0), Render(false, false, 0)));
    EXPECT_TRUE(Same(Render(true, false, 30), Render(false, false, 30)));
    EXPECT_FALSE(Same(Render(false, false, 30), Render(false, false, 0)));
    EXPECT_TRUE(Same(Render(true, false, 1), Render(false, false, 0))); // noise 1 adds nothing
}

TEST(FontEx, TextureFillsTheTextAndKeepsItsTransparency) {
    TScene S;
    auto G = std::make_shared<TGraphic>();
    G->Image = TImage32(2, 1);
    G->HasAlpha = true;
    std::uint8_t* P = G->Image.ScanLine(0);
    P[0] = 0, P[1] = 0, P[2] = 255, P[3] = 255; // red, opaque
    P[4] = 255, P[5] = 0, P[6] = 0, P[7] = 0;   // blue, transparent: the text colour shows
    S.Canvas.Font.Color = 0x00FF00;
    S.Font.Effect().Texture().SetEnabled(true);
    S.Font.Effect().Texture().Picture().SetGraphic(G);
    S.Font.Mask().SetSize(4, 1);
    S.Font.PrepareTexture();
    const TBitmap24& Fore = S.Font.Blend().ForeBitmap();
    // The 2 pixel texture repeats over the 4 columns before any mode is set, so red falls on 0 and
    // 2 and the transparent pixel on 1 and 3.
    EXPECT_EQ(Fore.Pixel(0, 0), 0x0000FFu);
    EXPECT_EQ(Fore.Pixel(1, 0), 0x00FF00u);
    EXPECT_EQ(Fore.Pixel(2, 0), 0x0000FFu);
    EXPECT_EQ(Fore.Pixel(3, 0), 0x00FF00u);
    S.Font.Effect().Texture().SetMode(tmCenter); // (4 - 2) div 2 = 1
    S.Font.PrepareTexture();
    // Fore is still the reference taken before the second PrepareTexture, so this relies on the
    // blend refilling the same bitmap object. Centred, the texture covers columns 1 and 2 only;
    // column 0 lies outside it and gets the text colour, as does column 2 under the transparent
    // pixel.
    EXPECT_EQ(Fore.Pixel(0, 0), 0x00FF00u);
    EXPECT_EQ(Fore.Pixel(1, 0), 0x0000FFu);
    EXPECT_EQ(Fore.Pixel(2, 0), 0x00FF00u);
}

TEST(FontEx, NoiseRepeatsForTheSameSeed) {
    auto Render = [](std::uint32_t Seed) {
        TScene S;
        S.Font.Effect().SetNoise(80);
        S.Font.Effect().SetSpray(3);
        AARandomize(Seed);
        S.Font.DrawText(0, 0, u"福");
        return S.Bmp.Clone();
    };
    const TBitmap24 A = Render(5), B = Render(5), C = Render(6);
    int DiffAB = 0, DiffAC = 0;
    for (int y = 0; y < A.Height(); ++y) {
        DiffAB += std::memcmp(A.ScanLine(y), B.ScanLine(y), A.Width() * 3) != 0;
        DiffAC += std::memcmp(A.ScanLine(y), C.ScanLine(y), A.Width() * 3) != 0;
    }
    EXPECT_EQ(DiffAB, 0);
    EXPECT_GT(DiffAC, 0);
}

TEST(FontEx, BlurredTextKeepsASharpShadow) {
    auto Render = [](int TextBlur) {
        TScene S(200, 200);
        S.Font.Effect().SetBlur(std::uint8_t(TextBlur));
        TAAShadow& Sh = S.Font.Effect().Shadow();
        Sh.SetEnabled(true);
        Sh.SetBlur(0);
        Sh.SetAlpha(100);
        Sh.SetColor(0x0000FF);
        Sh.SetOffsetX(0);
        Sh.SetOffsetY(100); // the shadow lies wholly below the text
        S.Font.DrawText(0, 0, u"福");
        return S.Bmp.Clone();
    };
    const TBitmap24 Sharp = Render(0), Blurred = Render(100);
    int TextRowsDiffer = 0;
    for (int y = 0; y < 200; ++y) {
        const bool Same = std::memcmp(Sharp.ScanLine(y), Blurred.ScanLine(y), 600) == 0;
        if (y >= 100)
            EXPECT_TRUE(Same) << "shadow row " << y;
        else
            TextRowsDiffer += !Same;
    }
    // Without this, a renderer that ignored the text blur would pass.
    EXPECT_GT(TextRowsDiffer, 10);
}

TEST(FontEx, AngleNinetyTurnsTheExtentAndReadsUpwards) {
    TScene Flat(300, 300), Up(300, 300);
    Flat.Canvas.Font.Height = Up.Canvas.Font.Height = -60;
    const std::u16string Text = u"一二";
    const TSize A = Flat.Font.TextExtent(Text);
    Up.Font.Effect().SetAngle(90);
    const TSize B = Up.Font.TextExtent(Text);
    EXPECT_NEAR(B.cx, A.cy, 1);
    EXPECT_NEAR(B.cy, A.cx, 1);
    EXPECT_EQ(Up.Canvas.Font.Escapement, 0); // measuring put the font back

    Flat.Font.DrawText(0, 0, Text);
    Up.Font.DrawText(0, 0, Text);
    const TRect F = Flat.InkBox(), U = Up.InkBox();
    EXPECT_NEAR(U.Width(), F.Height(), 2);
    EXPECT_NEAR(U.Height(), F.Width(), 2);
    // "一" has one stroke and "二" two; read upwards, the lower half holds the single stroke, so the
    // upper half has more ink rows broken into two runs. Compare ink in the two halves.
    auto InkIn = [](const TScene& S, TRect R) {
        long Sum = 0;
        for (int y = R.Top; y < R.Bottom; ++y)
            for (int x = R.Left; x < R.Right; ++x)
                Sum += 255 - (S.Bmp.Pixel(x, y) & 0xFF);
        return Sum;
    };
    const int Mid = (U.Top + U.Bottom) / 2;
    EXPECT_GT(InkIn(Up, {U.Left, U.Top, U.Right, Mid}), InkIn(Up, {U.Left, Mid, U.Right, U.Bottom}));
}

TEST(FontEx, CanvasFontIsRestoredWhenDrawingFails) {
    TScene S;
    S.Font.Effect().SetAngle(30);
    // ImageLimits() hands out shared state, so the old limits are copied and put back.
    // EXPECT_THROW lets the test run on after a failure, which keeps the restoring line below
    // reachable; an ASSERT could leave later tests in the process with a side limit of 8.
    const TImageLimits Saved = ImageLimits();
    ImageLimits().MaxSide = 8; // the mask no longer fits
    EXPECT_THROW(S.Font.DrawText(0, 0, u"福"), EResourceLimit);
    ImageLimits() = Saved;
    EXPECT_EQ(S.Canvas.Font.Escapement, 0);
}

TEST(FontEx, PlainTextMatchesTheMaskBlendedInTheFontColour) {
    TScene S;
    S.Canvas.Font.Color = 0x2040C0;
    S.Font.DrawText(5, 7, u"福");
    TScene R;
    // The same result built by hand: draw the mask, then blend it at full opacity. The colour goes
    // in as an argument, so this scene's own font can stay black.
    R.Font.Mask().DrawMask(u"福");
    R.Font.Blend().BlendColor(5, 7, R.Font.Mask(), 100, 0x2040C0);
    for (int y = 0; y < S.Bmp.Height(); ++y)
        ASSERT_EQ(0, std::memcmp(S.Bmp.ScanLine(y), R.Bmp.ScanLine(y), S.Bmp.Width() * 3));
}

TEST(FontEx, NoiseMatchesThePlainFormulaAndDrawOrder) {
    for (auto [W, H] : {std::pair{1, 1}, {5, 3}, {37, 4}})
        for (int Noise : {2, 40, 255}) {
            TScene S;
            S.Canvas.Font.Color = 0x3080C0;
            S.Font.Effect().SetNoise(std::uint8_t(Noise));
            S.Font.Mask().SetSize(W, H);
            auto Clamp = [](int V) { return std::clamp(V, 0, 255); };

            // PrepareNoiseColor: per pixel, red then green then blue.
            AARandomize(77);
            std::vector<std::uint8_t> Expected;
            for (int i = 0; i < W * H; ++i) {
                // The colour is laid out 0xBBGGRR, so 0x3080C0 has red C0, green 80 and blue 30.
                // Three separate statements fix the order of the draws as red, green, blue,
                // although the bytes are stored blue first just below.
                const int R = Clamp(0xC0 + AARandom(Noise) - Noise / 2);
                const int G = Clamp(0x80 + AARandom(Noise) - Noise / 2);
                const int B = Clamp(0x30 + AARandom(Noise) - Noise / 2);
                Expected.insert(Expected.end(), {std::uint8_t(B), std::uint8_t(G), std::uint8_t(R)});
            }
            // AddNoise on top: every channel byte in memory order.
            for (auto& V : Expected)
                V = std::uint8_t(Clamp(V + AARandom(Noise) - Noise / 2));
            // The next number after the expected run: 5 x 3 pixels use 45 draws for the colour and
            // 45 for the added noise. Comparing it at the end catches code that draws too many or
            // too few, even if the bytes agree.
            const int After = AARandom(1 << 30);

            AARandomize(77);
            S.Font.PrepareNoiseColor();
            S.Font.AddNoise(Noise);
            const TBitmap24& Fore = S.Font.Blend().ForeBitmap();
            ASSERT_EQ(Fore.Width(), W);
            ASSERT_EQ(Fore.Height(), H);
            std::vector<std::uint8_t> Got;
            // Only W * 3 bytes of a row are pixels; taking no more keeps any row padding out of
            // the comparison.
            for (int y = 0; y < H; ++y)
                Got.insert(Got.end(), Fore.ScanLine(y), Fore.ScanLine(y) + W * 3);
            EXPECT_EQ(Got, Expected) << W << "x" << H << " noise " << Noise;
            EXPECT_EQ(AARandom(1 << 30), After);
        }
}
