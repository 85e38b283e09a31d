// The coverage mask: reductions, measuring, banded drawing, and the mask effects.
#include "platform/ImageLimits.h"
#include "platform/TextRasterizer.h"
#include "render/AAFont/AAFont.h"
#include "render/AAFont/AARandom.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>

namespace {
// A mask filled from a list of rows, for exact-pixel cases.
void Fill(TAAMask& M, const std::vector<std::vector<int>>& Rows) {
    // The first row sets the width, so Rows must not be empty and later rows must be at least as
    // long. Values are cut to a byte, so they must lie in 0..255.
    M.SetSize(int(Rows[0].size()), int(Rows.size()));
    for (int y = 0; y < M.Height(); ++y)
        for (int x = 0; x < M.Width(); ++x)
            M.ScanLine(y)[x] = std::uint8_t(Rows[y][x]);
}

// Copies only the Width() bytes of each row and leaves out the stride padding, whose content has
// no meaning for a comparison. The bytes widen to int so the result compares directly with literal
// rows and with DirectBlur.
std::vector<std::vector<int>> Pixels(const TAAMask& M) {
    std::vector<std::vector<int>> Rows(M.Height(), std::vector<int>(M.Width()));
    for (int y = 0; y < M.Height(); ++y)
        for (int x = 0; x < M.Width(); ++x)
            Rows[y][x] = M.ScanLine(y)[x];
    return Rows;
}

// The blur written the slow, obvious way: 25 reads per pixel.
std::vector<std::vector<int>> DirectBlur(const std::vector<std::vector<int>>& In, int Amount) {
    const int H = int(In.size()), W = int(In[0].size());
    // Percent becomes a factor of 0..255, with halves rounded to even in the default rounding
    // mode: 100 gives 255, and 50 gives 127.5, hence 128.
    const int A = int(std::nearbyint(Amount * 255.0 / 100.0));
    auto Out = In;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int Sum = 0;
            // Clamping repeats the edge pixels, so the sum has 25 terms even on a mask smaller
            // than the window. At a corner, the corner pixel itself is counted 3 x 3 = 9 times.
            for (int dy = -2; dy <= 2; ++dy)
                for (int dx = -2; dx <= 2; ++dx)
                    Sum += In[std::clamp(y + dy, 0, H - 1)][std::clamp(x + dx, 0, W - 1)];
            const int Avg = int(std::nearbyint(Sum / 25.0));
            const int V = In[y][x];
            // Full strength needs its own case, since 255/256 falls short of one: V = 0 and Avg =
            // 255 would give 254. The floor matters when the pixel darkens: a difference of -5 at
            // factor 128 is -2.5 and becomes -3, as an arithmetic shift right by 8 would give,
            // where truncation gives -2.
            Out[y][x] = A == 255 ? Avg : V + int(std::floor((Avg - V) * A / 256.0));
        }
    return Out;
}

// Name ends up in the generated test name and so keeps to plain letters, while Face is the real
// font name and may hold any characters.
struct TFontCase {
    const char* Name;
    const char* Face;
    int Height;
};
} // namespace

// At normal quality seven samples have full weight and two have half, each half floored: 7 * 255 +
// 2 * 127 = 2039, and 2039 shr 3 = 254. That is why solid ink does not reach 255 there.
TEST(MaskReduce, FullBlocksGiveTheDesignValues) {
    struct TCase {
        TAAQuality Q;
        int Scale, Expected;
    };
    for (const TCase& C :
         {TCase{aqHigh, 4, 255}, TCase{aqNormal, 3, 254}, TCase{aqLow, 2, 255}, TCase{aqNone, 1, 255}}) {
        // A row of 8 bytes holds two blocks at the largest factor, 4. Smaller factors use only the
        // start of each row, but the stride passed below stays 8.
        std::vector<std::uint8_t> Raster(std::size_t(8 * C.Scale), 255);
        std::uint8_t Out[2] = {0, 0};
        TAAMask::ReduceRow(C.Q, Raster.data(), 8, 2, Out);
        EXPECT_EQ(Out[0], C.Expected) << int(C.Q);
        EXPECT_EQ(Out[1], C.Expected) << int(C.Q);
    }
}

TEST(MaskReduce, NormalQualityWeighsTheOffCornersHalf) {
    // 3 x 3 block: only the top-right sample (half weight): 255 shr 1 = 127, shr 3 = 15.
    std::uint8_t Raster[3][4] = {{0, 0, 255, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}};
    std::uint8_t Out = 0;
    TAAMask::ReduceRow(aqNormal, &Raster[0][0], 4, 1, &Out);
    EXPECT_EQ(Out, 15);
    // Centre sample alone (full weight): 255 shr 3 = 31. Each sample floors before the sum.
    std::uint8_t Centre[3][4] = {{0, 0, 0, 0}, {0, 255, 0, 0}, {0, 0, 3, 0}};
    TAAMask::ReduceRow(aqNormal, &Centre[0][0], 4, 1, &Out);
    // The bottom-right sample also has full weight, and the shift by 3 comes after the sum: 258
    // shr 3 = 32, where shifting each sample first would give 31 + 0.
    EXPECT_EQ(Out, (255 + 3) >> 3);
    // 4 x 4: sum of 16 then shr 4, unsigned: 15 samples of 255 and one 0 give 239.
    std::uint8_t Hi[4][4];
    std::memset(Hi, 255, sizeof Hi);
    Hi[3][3] = 0;
    TAAMask::ReduceRow(aqHigh, &Hi[0][0], 4, 1, &Out);
    EXPECT_EQ(Out, (15 * 255) >> 4);
}

TEST(Mask, StrideIsWidthRoundedToFour) {
    TAAMask M(nullptr);
    for (auto [W, Stride] : {std::pair{5, 8}, {8, 8}, {1, 4}, {0, 0}}) {
        M.SetSize(W, 2);
        EXPECT_EQ(M.Stride(), Stride) << W;
    }
}

TEST(Mask, ScanLineOutsideTheMaskRaisesInvalidLine) {
    TAAMask M(nullptr);
    M.SetSize(3, 4);
    // Row 3 is the last of four; the loop below tries the nearest row on either side of the valid
    // range.
    EXPECT_NO_THROW(M.ScanLine(3));
    for (int Row : {-1, 4}) {
        try {
            M.ScanLine(Row);
            FAIL();
        } catch (const EInvalidLine& E) {
            EXPECT_STREQ(E.what(), "Invalid line!");
        }
    }
}

TEST(Mask, RotatedExtentOfTheDesignExamples) {
    struct TCase {
        int Degrees;
        TSize Size;
        TPoint Origin;
    };
    // Origin is where the text's own top-left corner lands in the rotated box, with y growing
    // downwards. At 90 degrees the text runs upwards, so the corner lies at the bottom left, (0,
    // 100). A turn of -90 must equal one of 270.
    for (const TCase& C : {TCase{90, {40, 100}, {0, 100}}, TCase{180, {100, 40}, {100, 40}},
                           TCase{270, {40, 100}, {40, 0}}, TCase{-90, {40, 100}, {40, 0}}}) {
        // No case expects these values, so a call that left Origin unset would show.
        TPoint Origin{-7, -7};
        // The sizes must be exact although the cosine of 90 degrees is not quite zero in doubles;
        // rounding a tiny excess up would give 41 in place of 40.
        EXPECT_EQ(TAAMask::RotatedExtent({100, 40}, C.Degrees * M_PI / 180, Origin), C.Size) << C.Degrees;
        EXPECT_EQ(Origin, C.Origin) << C.Degrees;
    }
}

TEST(Mask, MeasuringWithoutCanvasGivesNothingAndKeepsOrigin) {
    TAAFont Font;
    TPoint Origin{3, 4};
    EXPECT_EQ(Font.Mask().TextExtentAndOrigin(u"福", Origin), (TSize{0, 0}));
    EXPECT_EQ(Origin, (TPoint{3, 4}));
    // A size other than zero is needed here, otherwise a DrawMask that emptied the mask would go
    // unnoticed.
    Font.Mask().SetSize(2, 2);
    Font.Mask().DrawMask(u"福");
    EXPECT_EQ(Font.Mask().Width(), 2); // untouched
}

TEST(Mask, ItalicWidensByThreeTenthsOfAnAverageCharacter) {
    TBitmap24 Bmp(1, 1);
    TCanvas Canvas(&Bmp);
    Canvas.Font.Name = "宋体"; // no italic face: the slant is synthetic and the advances stay
    Canvas.Font.Height = -40;
    TAAFont Font(&Canvas);
    // With a scale of 1 there is no division by the scale, whose rounding could blur the exact
    // difference checked below.
    Font.Mask().SetQuality(aqNone);
    const std::u16string Text = u"福福福福";
    const TSize Upright = Font.TextExtent(Text);
    Canvas.Font.Italic = true;
    const TSize Slanted = Font.TextExtent(Text);
    // cx + Round(cx / 4 * 0.3), half to even
    const int Extra = int(std::nearbyint(Upright.cx * 3.0 / 40.0));
    EXPECT_EQ(Slanted.cx, Upright.cx + Extra);
    EXPECT_EQ(Slanted.cy, Upright.cy);
}

TEST(Mask, ExtentIsTheSupersampledExtentDividedRoundingUp) {
    TBitmap24 Bmp(1, 1);
    TCanvas Canvas(&Bmp);
    Canvas.Font.Name = "DejaVu Sans";
    Canvas.Font.Height = -13;
    TAAFont Font(&Canvas);
    for (TAAQuality Q : {aqHigh, aqNormal, aqLow, aqNone}) {
        Font.Mask().SetQuality(Q);
        const int S = Font.Mask().Scale();
        TFont Big = Canvas.Font;
        // The height is scaled on a copy, so the canvas font that TextExtent reads stays as it
        // was. A raw width of 41 at factor 4 gives (41 + 3) / 4 = 11, so a partly covered last
        // pixel still counts.
        Big.Height *= S;
        const TSize Raw = TTextRasterizer::Instance().TextExtent(Big, u"Glyph");
        EXPECT_EQ(Font.TextExtent(u"Glyph"), (TSize{(Raw.cx + S - 1) / S, (Raw.cy + S - 1) / S})) << S;
    }
}

TEST(Mask, NoneQualityIsTheGlyphImageAtNormalSize) {
    TBitmap24 Bmp(1, 1);
    TCanvas Canvas(&Bmp);
    Canvas.Font.Name = "宋体";
    Canvas.Font.Height = -30;
    TAAFont Font(&Canvas);
    Font.Mask().SetQuality(aqNone);
    Font.Mask().DrawMask(u"福");
    const TAAMask& M = Font.Mask();
    TBitmap8 Direct(M.Width(), M.Height());
    TTextRasterizer::Instance().Prepare(Canvas.Font, u"福", {0, 0})->RenderBand(Direct, 0);
    // Two blank images would also be equal, so the ink is summed to prove that a glyph was drawn.
    long Ink = 0;
    for (int y = 0; y < M.Height(); ++y) {
        ASSERT_EQ(0, std::memcmp(M.ScanLine(y), Direct.ScanLine(y), M.Width())) << y;
        for (int x = 0; x < M.Width(); ++x)
            Ink += M.ScanLine(y)[x];
    }
    EXPECT_GT(Ink, 0);
}

// The quality's numeric value indexes Names, so the array must follow the order of the
// enumerators. Test names may hold only letters, digits and underscores, which works because the
// angles are not negative; one result is Song_angle30_High.
std::string BandedCaseName(const testing::TestParamInfo<std::tuple<TFontCase, int, TAAQuality>>& Info) {
    static const char* const Names[] = {"High", "Normal", "Low", "None"};
    return std::string(std::get<0>(Info.param).Name) + "_angle" + std::to_string(std::get<1>(Info.param)) +
           "_" + Names[std::get<2>(Info.param)];
}

class BandedMask : public testing::TestWithParam<std::tuple<TFontCase, int, TAAQuality>> {};

// One drawing with a single huge band serves as the reference, and the same text is then redrawn
// with small bands. Where the raster is cut must not show in any pixel.
TEST_P(BandedMask, BandsGiveTheSameMaskAsTheWholeRaster) {
    const auto& [F, Angle, Q] = GetParam();
    TBitmap24 Bmp(1, 1);
    TCanvas Canvas(&Bmp);
    Canvas.Font.Name = F.Face;
    Canvas.Font.Height = F.Height;
    // Escapement counts tenths of a degree, so 30 degrees is stored as 300.
    Canvas.Font.Escapement = Angle * 10;
    TAAFont Font(&Canvas);
    Font.Mask().SetQuality(Q);
    const std::u16string Text = u"福禄 Ag";
    Font.Mask().SetBandRows(1 << 30);
    Font.Mask().DrawMask(Text);
    TAAMask Whole(nullptr);
    // The bytes have to be copied, because each later DrawMask overwrites the font's own mask.
    Whole.Assign(Font.Mask());
    // One row is the smallest band, 7 is a multiple of none of the factors 2, 3 and 4, and 64 is
    // not a multiple of 3.
    for (int Rows : {1, 7, 64}) {
        Font.Mask().SetBandRows(Rows);
        Font.Mask().DrawMask(Text);
        ASSERT_EQ(Font.Mask().Width(), Whole.Width());
        ASSERT_EQ(Font.Mask().Height(), Whole.Height());
        for (int y = 0; y < Whole.Height(); ++y)
            ASSERT_EQ(0, std::memcmp(Font.Mask().ScanLine(y), Whole.ScanLine(y), Whole.Width()))
                << "row " << y << " band " << Rows;
    }
}

INSTANTIATE_TEST_SUITE_P(
    FontsAnglesQualities, BandedMask,
    testing::Combine(testing::Values(TFontCase{"Song", "宋体", -37}, TFontCase{"DejaVu", "DejaVu Sans", -23}),
                     testing::Values(0, 30, 90), testing::Values(aqHigh, aqNormal, aqLow, aqNone)),
    BandedCaseName);

TEST(Mask, SupersamplingRasterIsNeverAllocatedWhole) {
    // Ten characters at 1000 pixels: the mask takes about 10 MB, its raster at factor 4 sixteen
    // times that. With a 32 MiB limit on any one buffer only a banded drawing can succeed.
    const TImageLimits Saved = ImageLimits();
    // The limit is shared by the whole process and must be put back before the test ends.
    // EXPECT_NO_THROW catches an exception and goes on, so the restoring line runs even when the
    // drawing fails.
    ImageLimits().MaxBytes = 32u << 20;
    TBitmap24 Bmp(1, 1);
    TCanvas Canvas(&Bmp);
    Canvas.Font.Name = "宋体";
    Canvas.Font.Height = -1000;
    TAAFont Font(&Canvas);
    Font.Mask().SetQuality(aqHigh);
    EXPECT_NO_THROW(Font.Mask().DrawMask(u"福禄寿喜财福禄寿喜财"));
    ImageLimits() = Saved;
    // Confirms that the raster at factor 4 in both directions, 16 bytes per mask pixel, really
    // exceeds the limit; with a smaller text the test would prove nothing.
    EXPECT_GT(std::int64_t(Font.Mask().Width()) * Font.Mask().Height() * 16, std::int64_t(32) << 20);
    long Ink = 0;
    // A twentieth of the width is the middle of the first of ten equally wide characters. Every
    // seventh row is enough to meet one of its strokes.
    for (int y = 0; y < Font.Mask().Height(); y += 7)
        Ink += Font.Mask().ScanLine(y)[Font.Mask().Width() / 20];
    EXPECT_GT(Ink, 0);
}

TEST(Mask, EmptyOrZeroSizedRenderLeavesAnEmptyMask) {
    TBitmap24 Bmp(1, 1);
    TCanvas Canvas(&Bmp);
    TAAFont Font(&Canvas);
    // A zero width does not cancel the height: the mask keeps its 10 rows, each without pixels.
    Font.Mask().DrawMaskAt(u"福", {0, 10}, {0, 0});
    EXPECT_EQ(Font.Mask().Width(), 0);
    EXPECT_EQ(Font.Mask().Height(), 10);
    Font.Mask().DrawMaskAt(u"", {4, 4}, {0, 0});
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(Font.Mask().ScanLine(y)[x], 0);
}

TEST(MaskBlur, SinglePixelSpreadsOverItsFiveByFiveSquare) {
    TAAMask M(nullptr);
    M.SetSize(9, 9);
    // Only this byte is written, so the test also relies on SetSize leaving the rest zero. Each
    // window that contains it averages 255 / 25 = 10.2, rounded to 10.
    M.ScanLine(4)[4] = 255;
    M.BlurMask(100);
    for (int y = 0; y < 9; ++y)
        for (int x = 0; x < 9; ++x) {
            const bool Inside = std::abs(x - 4) <= 2 && std::abs(y - 4) <= 2;
            EXPECT_EQ(M.ScanLine(y)[x], Inside ? 10 : 0) << x << "," << y;
        }
}

TEST(MaskBlur, EdgePixelsRepeat) {
    TAAMask M(nullptr);
    std::vector<std::vector<int>> Rows(6, std::vector<int>(7, 0));
    for (auto& R : Rows)
        R[0] = 255;
    Fill(M, Rows);
    M.BlurMask(100);
    // At x = 0 the two columns to the left repeat column 0, so three of the five window columns
    // hold 255: 3 * 255 / 5 = 153.
    for (int y = 0; y < 6; ++y)
        EXPECT_EQ(M.ScanLine(y)[0], 153);
}

TEST(MaskBlur, AmountZeroLeavesTheMask) {
    TAAMask M(nullptr);
    Fill(M, {{0, 9, 200}, {255, 3, 0}});
    const auto Before = Pixels(M);
    M.BlurMask(0);
    EXPECT_EQ(Pixels(M), Before);
}

TEST(MaskBlur, RunningSumsMatchTheDirectFormulaOnRandomMasks) {
    std::mt19937 Rng(20240517);
    for (int Round = 0; Round < 60; ++Round) {
        // Sizes start at 1, so many masks are narrower or lower than the five-pixel window, where
        // both edges are clamped at once.
        const int W = 1 + int(Rng() % 23), H = 1 + int(Rng() % 19);
        const int Amount = int(Rng() % 101);
        std::vector<std::vector<int>> Rows(H, std::vector<int>(W));
        const bool Sparse = Round % 2;
        for (auto& R : Rows)
            for (int& V : R)
                V = Sparse ? (Rng() % 5 == 0 ? 255 : 0) : int(Rng() % 256);
        TAAMask M(nullptr);
        Fill(M, Rows);
        M.BlurMask(std::uint8_t(Amount));
        ASSERT_EQ(Pixels(M), DirectBlur(Rows, Amount)) << W << "x" << H << " amount " << Amount;
    }
}

TEST(MaskBlur, AmountsAboveOneHundredActAsOneHundred) {
    // Scripts can store any byte; beyond 100 the blend factor would pass 255 and the pixel would leave
    // the range between its own value and the average, wrapping round as a byte.
    std::mt19937 Rng(7);
    std::vector<std::vector<int>> Rows(7, std::vector<int>(9));
    for (auto& R : Rows)
        for (int& V : R)
            V = Rng() % 3 == 0 ? 255 : int(Rng() % 40);
    const auto Full = DirectBlur(Rows, 100);
    for (int Amount : {101, 150, 200, 255}) {
        TAAMask M(nullptr);
        Fill(M, Rows);
        M.BlurMask(std::uint8_t(Amount));
        EXPECT_EQ(Pixels(M), Full) << "amount " << Amount;
    }
}

TEST(MaskOutline, UniformInkKeepsOnlyTheBorder) {
    TAAMask M(nullptr);
    Fill(M, std::vector<std::vector<int>>(5, std::vector<int>(6, 200)));
    M.OutlineMask();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) {
            // Inside, all opposite neighbours are equal and the differences vanish. Border pixels
            // lack a full set of neighbours and keep their own value.
            const bool Border = x == 0 || y == 0 || x == 5 || y == 4;
            EXPECT_EQ(M.ScanLine(y)[x], Border ? 200 : 0) << x << "," << y;
        }
}

TEST(MaskOutline, EdgeStrengthOfAStep) {
    // A vertical step from 0 to 255 between columns 1 and 2: at x = 1 and x = 2 the horizontal and
    // both diagonal terms see the step: (0 + 255 + 255 + 255) shr 2 = 191.
    TAAMask M(nullptr);
    Fill(M, {{0, 0, 255, 255}, {0, 0, 255, 255}, {0, 0, 255, 255}});
    M.OutlineMask();
    EXPECT_EQ(Pixels(M),
              (std::vector<std::vector<int>>{{0, 0, 255, 255}, {0, 191, 191, 255}, {0, 0, 255, 255}}));
    // Two columns leave no inner pixel, so the whole mask has to come back unchanged.
    TAAMask Thin(nullptr);
    Fill(Thin, {{1, 2}, {3, 4}, {5, 6}});
    Thin.OutlineMask();
    EXPECT_EQ(Pixels(Thin), (std::vector<std::vector<int>>{{1, 2}, {3, 4}, {5, 6}}));
}

TEST(MaskSpray, AmountZeroChangesNothingAndASeedRepeats) {
    TAAMask M(nullptr);
    std::vector<std::vector<int>> Rows(8, std::vector<int>(9));
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 9; ++x)
            Rows[y][x] = (x * 31 + y * 17) % 256;
    Fill(M, Rows);
    M.SprayMask(0);
    EXPECT_EQ(Pixels(M), Rows);
    AARandomize(7);
    M.SprayMask(3);
    const auto First = Pixels(M);
    // Without this check a spray that did nothing would pass the repeat test below.
    EXPECT_NE(First, Rows);
    Fill(M, Rows);
    AARandomize(7);
    M.SprayMask(3);
    EXPECT_EQ(Pixels(M), First);
}

TEST(AARandomGenerator, BatchDrawsContinueTheSharedSequence) {
    const int Ranges[] = {1, 2, 7, 256, 0, 1000, 3};
    AARandomize(99);
    std::vector<int> Plain;
    for (int i = 0; i < 300; ++i)
        Plain.push_back(AARandom(Ranges[i % 7]));
    // One more draw from a wide range reveals the generator's position: equal sequences alone
    // would not show numbers consumed in excess.
    const int After = AARandom(1 << 30);
    AARandomize(99);
    std::vector<int> Batched;
    // The parts add up to the 300 plain draws. Taking the range from Batched.size() keeps the
    // cycle of seven ranges in step across batches.
    for (int Part : {0, 1, 63, 64, 65, 107}) { // batches ending inside and at the edge of a block
        // Each batch goes out of scope at the end of its part, and the next must go on from the
        // last number actually used, however many were computed ahead.
        TAARandomBatch Random;
        for (int i = 0; i < Part; ++i)
            Batched.push_back(Random(Ranges[Batched.size() % 7]));
    }
    EXPECT_EQ(Batched, Plain);
    EXPECT_EQ(AARandom(1 << 30), After);
    for (int n : {0, -5})
        EXPECT_EQ(AARandom(n), 0);
}

TEST(MaskMirror, TwiceRestoresAndTheMiddleRowStays) {
    TAAMask M(nullptr);
    const std::vector<std::vector<int>> Rows = {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}, {11, 12, 13, 14, 15}};
    // Five columns lie in a stride of eight, so mirroring by stride instead of width would bring
    // padding into the row.
    Fill(M, Rows);
    M.MirrorHorz();
    EXPECT_EQ(Pixels(M)[0], (std::vector<int>{5, 4, 3, 2, 1}));
    M.MirrorHorz();
    EXPECT_EQ(Pixels(M), Rows);
    M.MirrorVert();
    EXPECT_EQ(Pixels(M)[0], Rows[2]);
    EXPECT_EQ(Pixels(M)[1], Rows[1]);
    M.MirrorVert();
    EXPECT_EQ(Pixels(M), Rows);
}

TEST(Mask, AssignCopiesSizeQualityAndBytesButNotTheOwner) {
    TAAFont OwnerA, OwnerB;
    TAAMask& A = OwnerA.Mask();
    A.SetQuality(aqLow);
    Fill(A, {{1, 2, 3, 4, 5}, {6, 7, 8, 9, 10}});
    TAAMask& B = OwnerB.Mask();
    B.Assign(A);
    EXPECT_EQ(B.Owner(), &OwnerB);
    EXPECT_EQ(B.Quality(), aqLow);
    EXPECT_EQ(B.Scale(), 2);
    EXPECT_EQ(B.Stride(), 8);
    EXPECT_EQ(Pixels(B), Pixels(A));
}

// Spray and noise draw from the shared generator in a fixed order (three draws per sprayed pixel,
// the second and third only when the first is not zero); the fast paths must keep that order and
// the pixels bit for bit. The references below are the formulas written plainly.
TEST(MaskSpray, MatchesThePlainFormulaForSizesAndAmounts) {
    std::mt19937 Gen(5);
    for (auto [W, H] : {std::pair{1, 1}, {1, 7}, {7, 1}, {9, 8}, {33, 17}})
        for (int Amount : {1, 3, 100, 255}) {
            std::vector<std::vector<int>> Rows(H, std::vector<int>(W));
            for (auto& Row : Rows)
                for (int& V : Row) V = int(Gen() % 256);
            // The reference is changed in place, and a pixel may copy one that was already
            // replaced. Reading from an untouched copy of Rows would give another picture.
            auto Expected = Rows;
            AARandomize(123);
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    // The offset r - AARandom(2 * r) runs from r down to 1 - r, so r = 3 gives 3
                    // to -2. With r = 0 it is 0 and the pixel copies itself. Keeping one draw per
                    // statement fixes their order; C++ leaves it open for two calls in one
                    // expression.
                    const int r = AARandom(Amount + 1);
                    const int sx = std::clamp(x + r - AARandom(2 * r), 0, W - 1);
                    const int sy = std::clamp(y + r - AARandom(2 * r), 0, H - 1);
                    Expected[y][x] = Expected[sy][sx];
                }
            const int After = AARandom(1 << 30);
            TAAMask M(nullptr);
            Fill(M, Rows);
            AARandomize(123);
            M.SprayMask(std::uint8_t(Amount));
            EXPECT_EQ(Pixels(M), Expected) << W << "x" << H << " amount " << Amount;
            EXPECT_EQ(AARandom(1 << 30), After) << "generator state after " << W << "x" << H;
        }
}
