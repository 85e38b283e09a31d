// Font matching, text measuring and band rasterising with the installed fonts.
#include "platform/TextRasterizer.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {
// Checks the shared TTextRasterizer against the fonts installed on the machine: which file a font
// name resolves to, what the metrics and extents measure, and which pixels RenderBand leaves in an
// 8-bit bitmap. The helpers build a font, prepare and draw a run into a fresh bitmap, and add up
// its ink, so tests can compare renderings by total coverage or byte by byte. Expected file names
// and pixel sizes depend on those fonts being present.
TFont FontOf(const char* Name, int Height = -40, std::uint8_t Charset = GB2312_CHARSET) {
    TFont F;
    F.Name = Name;
    F.Height = Height;
    F.Charset = Charset;
    return F;
}

std::string BaseName(const std::string& Path) {
    return Path.substr(Path.find_last_of('/') + 1);
}

// Sums the pixel values, so a fully covered pixel counts 255. The rectangle is clipped to the
// bitmap first; one that lies wholly outside gives 0.
long InkOf(const TBitmap8& B, TRect R) {
    long Sum = 0;
    for (int y = std::max(R.Top, 0); y < std::min(R.Bottom, B.Height()); ++y)
        for (int x = std::max(R.Left, 0); x < std::min(R.Right, B.Width()); ++x)
            Sum += B.ScanLine(y)[x];
    return Sum;
}

// Origin stays in the coordinates of the whole picture; Top says which of its rows lands in row 0
// of the bitmap. With Top 33 and H 9 the result holds rows 33 to 41.
TBitmap8 Render(const TFont& F, std::u16string_view Text, TPoint Origin, int W, int H, int Top = 0) {
    TBitmap8 B;
    B.SetBandSize(W, H);
    TTextRasterizer::Instance().Prepare(F, Text, Origin)->RenderBand(B, Top);
    return B;
}

struct TAliasCase {
    const char* Name;
    const char* File;
};
} // namespace

class FontAliases : public testing::TestWithParam<TAliasCase> {};

TEST_P(FontAliases, WindowsNamesMapToInstalledFonts) {
    // Only the last path component is compared, since the folder fonts are installed in differs
    // between systems.
    EXPECT_EQ(BaseName(TTextRasterizer::Instance().MatchedFile(FontOf(GetParam().Name))), GetParam().File);
}

INSTANTIATE_TEST_SUITE_P(
    Names, FontAliases,
    testing::Values(TAliasCase{"宋体", "uming.ttc"}, TAliasCase{"SimSun", "uming.ttc"},
                    TAliasCase{"新宋体", "uming.ttc"}, TAliasCase{"楷体_GB2312", "ukai.ttc"},
                    TAliasCase{"KaiTi", "ukai.ttc"}, TAliasCase{"黑体", "wqy-zenhei.ttc"},
                    TAliasCase{"微软雅黑", "wqy-microhei.ttc"}, TAliasCase{"MS Sans Serif", "DejaVuSans.ttf"},
                    TAliasCase{"Tahoma", "DejaVuSans.ttf"}, TAliasCase{"Arial", "LiberationSans-Regular.ttf"},
                    TAliasCase{"Times New Roman", "LiberationSerif-Regular.ttf"}),
    [](const auto& Info) {
        // Test names may hold only letters, digits and underscores, and must be unique. Several
        // cases expect the same file, so the index is appended: the first becomes uming_ttc_0.
        std::string N;
        for (char C : std::string(Info.param.File))
            N += std::isalnum(static_cast<unsigned char>(C)) ? C : '_';
        return N + "_" + std::to_string(Info.index);
    });

TEST(TextRasterizer, CellIsAscentPlusDescentAndHeightSignSelectsEmOrCell) {
    auto& R = TTextRasterizer::Instance();
    // A negative height asks for an em of 133, which leaves the cell taller than that; the
    // positive height below fits the whole cell into 133, so the em comes out smaller.
    const TTextMetrics Em = R.Metrics(FontOf("宋体", -133));
    EXPECT_EQ(Em.EmHeight, 133);
    EXPECT_EQ(Em.Height, Em.Ascent + Em.Descent);
    EXPECT_GT(Em.Height, 133);
    EXPECT_EQ(R.TextExtent(FontOf("宋体", -133), u"福").cy, Em.Height);
    const TTextMetrics Cell = R.Metrics(FontOf("宋体", 133));
    EXPECT_EQ(Cell.Height, 133);
    EXPECT_LT(Cell.EmHeight, 133);
}

TEST(TextRasterizer, ExtentIsTheSumOfWholePixelAdvances) {
    auto& R = TTextRasterizer::Instance();
    const TFont F = FontOf("DejaVu Sans", -20, ANSI_CHARSET);
    const int A = R.TextExtent(F, u"A").cx, V = R.TextExtent(F, u"V").cx;
    EXPECT_EQ(R.TextExtent(F, u"AV").cx, A + V); // no kerning, as the classic text model measures
    EXPECT_EQ(R.TextExtent(F, u"").cx, 0);
    // Tripling matches exactly only if each advance is rounded to whole pixels before the sum;
    // rounding the total instead could differ by a pixel.
    EXPECT_EQ(R.TextExtent(FontOf("宋体", -50), u"福福福").cx,
              3 * R.TextExtent(FontOf("宋体", -50), u"福").cx);
}

TEST(TextRasterizer, WidthScalesHorizontallyAndBoldIsSynthesisedWhenMissing) {
    auto& R = TTextRasterizer::Instance();
    TFont F = FontOf("宋体", -40);
    const int Normal = R.TextExtent(F, u"福福").cx;
    // The average width is read before Width is set, so twice that value asks for double the
    // natural width. The tolerance of 2 allows for rounding in each of the two characters.
    F.Width = R.Metrics(F).AveCharWidth * 2;
    EXPECT_NEAR(R.TextExtent(F, u"福福").cx, 2 * Normal, 2);
    // Back to the natural width, so that weight alone accounts for the differences measured below.
    F.Width = 0;
    F.Weight = FW_BOLD;
    EXPECT_GT(R.TextExtent(F, u"福福").cx, Normal);
    const TBitmap8 Regular = Render(FontOf("宋体", -40), u"福", {0, 0}, 60, 60);
    const TBitmap8 Bold = Render(F, u"福", {0, 0}, 60, 60);
    EXPECT_GT(InkOf(Bold, {0, 0, 60, 60}), InkOf(Regular, {0, 0, 60, 60}) * 11 / 10);
}

TEST(TextRasterizer, ChineseUnderAnUnknownOrLatinFontStillHasInk) {
    for (const char* Name : {"No Such Font 12345", "DejaVu Sans", "MS Sans Serif"}) {
        const TFont F = FontOf(Name, -40, DEFAULT_CHARSET);
        const TSize S = TTextRasterizer::Instance().TextExtent(F, u"福");
        EXPECT_EQ(S.cx, 40) << Name; // an ideograph is one em wide, whatever face it comes from
        const TBitmap8 B = Render(F, u"福", {0, 0}, S.cx, S.cy);
        // A missing-glyph box would be a thin frame; the real character has far more ink.
        EXPECT_GT(InkOf(B, {0, 0, S.cx, S.cy}), 255L * 150) << Name;
    }
}

TEST(TextRasterizer, BandsAreExactlyTheRowsOfTheWholeRaster) {
    const TFont F = FontOf("宋体", -64);
    const TBitmap8 Whole = Render(F, u"福禄", {3, 2}, 140, 80);
    // The tops are not all multiples of the band height of 9, so bands also start in the middle of
    // a glyph. The last one covers rows 70 to 78, still inside the 80 rows of the whole raster.
    for (int Top : {0, 5, 33, 70}) {
        const TBitmap8 Band = Render(F, u"福禄", {3, 2}, 140, 9, Top);
        for (int y = 0; y < 9 && Top + y < 80; ++y)
            ASSERT_EQ(0, std::memcmp(Band.ScanLine(y), Whole.ScanLine(Top + y), 140)) << Top + y;
    }
}

TEST(TextRasterizer, FarAwayTextRendersAsNearText) {
    // Past 32767 pixels the rasteriser's spans and 26.6 coordinates would overflow without the
    // per-glyph frames; the glyph must come out identical, only moved.
    const TFont F = FontOf("宋体", -48);
    const TBitmap8 Near = Render(F, u"福", {0, 0}, 60, 60);
    for (int X : {40000, 100000}) {
        TBitmap8 Far;
        // The band starts at column 0 and reaches just past the glyph, so for X = 40000 the
        // columns to compare are 40000 to 40059.
        Far.SetBandSize(X + 60, 60);
        TTextRasterizer::Instance().Prepare(F, u"福", {X, 0})->RenderBand(Far, 0);
        for (int y = 0; y < 60; ++y)
            ASSERT_EQ(0, std::memcmp(Far.ScanLine(y) + X, Near.ScanLine(y), 60)) << X;
    }
}

TEST(TextRasterizer, EscapementTurnsCounterClockwiseAboutTheCellCorner) {
    TFont F = FontOf("DejaVu Sans", -40, ANSI_CHARSET);
    // Measured before the turn: the flat width then limits how far the run reaches up, and the
    // flat height how far it reaches to the right.
    const TSize Flat = TTextRasterizer::Instance().TextExtent(F, u"IIII");
    F.Escapement = 900;
    // Turned 90 degrees about (10, 200): the run goes up from there, the cell lies to its right.
    const auto Run = TTextRasterizer::Instance().Prepare(F, u"IIII", {10, 200});
    const TRect B = Run->Bounds();
    EXPECT_GE(B.Left, 10);
    EXPECT_LE(B.Right, 10 + Flat.cy);
    EXPECT_LE(B.Bottom, 200);
    EXPECT_GE(B.Top, 200 - Flat.cx);
    EXPECT_GT(B.Height(), B.Width());
}

TEST(TextRasterizer, UnderlineAndStrikeOutAddBars) {
    TFont F = FontOf("DejaVu Sans", -40, ANSI_CHARSET);
    const TSize S = TTextRasterizer::Instance().TextExtent(F, u"ii");
    const long Plain = InkOf(Render(F, u"ii", {0, 0}, S.cx, S.cy), {0, 0, S.cx, S.cy});
    F.Underline = true;
    const TBitmap8 Under = Render(F, u"ii", {0, 0}, S.cx, S.cy);
    EXPECT_GT(InkOf(Under, {0, 0, S.cx, S.cy}), Plain);
    // The bar runs across the whole advance, below the baseline.
    const int Baseline = TTextRasterizer::Instance().Metrics(F).Ascent;
    // The letters have no descenders, so ink below the baseline in the two leftmost columns comes
    // from the bar.
    EXPECT_GT(InkOf(Under, {0, Baseline, 2, S.cy}), 0);
    F.Underline = false;
    F.StrikeOut = true;
    EXPECT_GT(InkOf(Render(F, u"ii", {0, 0}, S.cx, S.cy), {0, 0, S.cx, S.cy}), Plain);
}

TEST(TextRasterizer, RenderingRepeatsExactly) {
    TFont F = FontOf("宋体", -57);
    F.Escapement = 300;
    F.Italic = true;
    // Each call prepares its own run, so this compares two complete passes, with slant, rotation
    // and mixed scripts together.
    const TBitmap8 A = Render(F, u"福 Ag", {20, 60}, 200, 120), B = Render(F, u"福 Ag", {20, 60}, 200, 120);
    for (int y = 0; y < 120; ++y)
        ASSERT_EQ(0, std::memcmp(A.ScanLine(y), B.ScanLine(y), 200));
}

TEST(TextRasterizer, GlyphsWiderThanASpanCanAddressHaveNoSeams) {
    // At 40000 pixels an em, "一" is a bar over 35000 pixels long: it is rasterised in columns of its
    // own frame, and the solid row must run through the column edges unbroken.
    TFont F = FontOf("宋体", -40000);
    const auto Run = TTextRasterizer::Instance().Prepare(F, u"一", {0, 0});
    const TRect B = Run->Bounds();
    TBitmap8 Band;
    // Drawing in strips of 100 rows avoids holding a raster tens of thousands of pixels in both
    // directions.
    Band.SetBandSize(B.Right, 100);
    int BestCount = 0, BestFirst = 0, BestLast = 0;
    bool BestGapless = false;
    for (int Top = B.Top; Top < B.Bottom; Top += 100) {
        // The same bitmap serves every strip, so pixels left from the one before could otherwise
        // be counted again.
        Band.Fill(0);
        Run->RenderBand(Band, Top);
        for (int r = 0; r < 100; ++r) {
            const std::uint8_t* Row = Band.ScanLine(r);
            int First = -1, Last = -1, Count = 0;
            for (int x = 0; x < Band.Width(); ++x)
                if (Row[x] == 255) {
                    if (First < 0) First = x;
                    Last = x;
                    ++Count;
                }
            // Looks for the row with the most fully covered pixels; on a tie the first one stays.
            if (Count > BestCount) {
                BestCount = Count, BestFirst = First, BestLast = Last;
                // A row is unbroken when its count equals its span: pixels 10 to 14 give 5 == 14 -
                // 10 + 1, while one pixel below 255 among them gives 4 and fails.
                BestGapless = Count == Last - First + 1;
            }
        }
    }
    EXPECT_TRUE(BestGapless);
    // These two bounds make the gap check meaningful: the row has to run from the first 16384
    // columns to beyond 32768, so a short stroke cannot pass.
    EXPECT_LT(BestFirst, B.Left + 16384);
    EXPECT_GT(BestLast, B.Left + 32768);
}
