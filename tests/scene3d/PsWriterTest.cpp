// The PostScript scene writer on captures built in code: number formats, the document's frame,
// every primitive kind, the depth order, and Ghostscript running what it writes.
#include "scene3d/PostScriptSceneOutput.h"
#include "scene3d/PsFormat.h"

#include "EpsTestSupport.h"
#include "platform/AtomicFile.h"
#include "platform/Types.h"

#include <cmath>
#include <unistd.h>

namespace {

// Turns small hand-built feedback captures into PostScript and compares the result line by line. A
// test fills a TFeedbackValues, Write wraps its floats in a TGLFeedBackBuffer, emits them and
// splits the document, and Body cuts off the fixed lines around the drawing. Some tests stop
// earlier, at ScanPrimitives, to look at depth keys and damaged records; others go on to a saved
// file and its rendering. The number formats have their own table, since the expected lines rest
// on them.
const TPsViewport Design{0, 0, 600, 385};

// The capture is built from a pointer into Values.V, so the vector must be complete before this
// call. CrLfLines also reports wrong line ends, which gives every test that uses Write that check
// for free.
std::vector<std::string> Write(TFeedbackValues& Values, TPsViewport Viewport = Design, float PointSize = 1) {
    TGLFeedBackBuffer Capture(Values.V.data(), int(Values.V.size()));
    TPostScriptScenePrintOutput Out;
    Out.EmitCapture(Capture, Viewport, PointSize);
    return CrLfLines(Out.Document());
}

// The lines between the background fill and the closing lines.
std::vector<std::string> Body(const std::vector<std::string>& Lines) {
    // 51 lines stand before the drawing and 3 after it, so an empty drawing has exactly 54. EXPECT
    // does not leave the function; the return below does, as with fewer lines the end iterator
    // would fall before the start.
    EXPECT_GE(Lines.size(), 54u);
    if (Lines.size() < 54) return {};
    return {Lines.begin() + 51, Lines.end() - 3};
}

// F is the expected text with two fixed decimals, G the one with up to fifteen significant digits
// and no trailing zeros.
struct TNumberCase {
    const char* Name;
    double Value;
    const char* F;
    const char* G;
};

class NumberFormats : public ::testing::TestWithParam<TNumberCase> {};

TEST_P(NumberFormats, WriteTheSameInEveryLocale) {
    const TNumberCase& C = GetParam();
    EXPECT_EQ(FormatF(C.Value), C.F);
    EXPECT_EQ(FormatG(C.Value), C.G);
}

// 0.125, 0.375 and 0.625 are exact in binary, so they are true ties and must move away from zero;
// rounding ties to even would give 0.12 and 0.62 for the first and last. 0.005f is stored slightly
// below the tie and so becomes 0.00. A negative value that rounds to zero loses its sign in F but
// keeps it in G.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberFormats,
    ::testing::Values(TNumberCase{"HalfUpAwayFromZero", 0.125, "0.13", "0.125"},
                      TNumberCase{"HalfDownAwayFromZero", -0.125, "-0.13", "-0.125"},
                      TNumberCase{"HalfAtWholeCents", 2.5, "2.50", "2.5"},
                      TNumberCase{"OddHalf", 0.375, "0.38", "0.375"},
                      TNumberCase{"EvenHalf", 0.625, "0.63", "0.625"},
                      TNumberCase{"FloatJustBelowHalf", double(0.005f), "0.00", "0.00499999988824129"},
                      TNumberCase{"Integer", 600, "600.00", "600"},
                      TNumberCase{"Half", 0.5, "0.50", "0.5"},
                      TNumberCase{"Threshold", 0.05, "0.05", "0.05"},
                      TNumberCase{"TinyNegativeIsZero", -0.001, "0.00", "-0.001"},
                      TNumberCase{"Zero", 0, "0.00", "0"},
                      TNumberCase{"Large", 1234567.891, "1234567.89", "1234567.891"},
                      TNumberCase{"FifteenDigits", 1.0 / 3, "0.33", "0.333333333333333"},
                      TNumberCase{"WindowGrey", double(0.04f), "0.04", "0.0399999991059303"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

TEST(PsWriter, EmptyCaptureIsTheCompleteEmptyDocument) {
    TFeedbackValues None;
    const auto Lines = Write(None);
    // An empty caption in the export tests is compared with this same golden file, so a change to
    // the frame shows up in both places.
    ExpectMatchesGolden(Lines, "empty-600x385.eps");
    // A failed ASSERT inside ExpectMatchesGolden returns only from that helper, so the size is
    // checked again before lines are indexed.
    ASSERT_EQ(Lines.size(), 54u);
    EXPECT_EQ(Lines[1], "%%BoundingBox: 0 0 600 385");
    EXPECT_EQ(Lines[49], "0 0 600 385 rectfill");
}

TEST(PsWriter, BoundingBoxRoundsHalvesToEvenAndBackgroundKeepsTheFraction) {
    TFeedbackValues None;
    const auto Lines = Write(None, {0.5f, 1.5f, 600.5f, 384.5f});
    // Ties go to the even neighbour: 0.5 to 0, 1.5 to 2, 600.5 to 600 and 384.5 to 384. Rounding
    // them up would give 1 2 601 385.
    EXPECT_EQ(Lines[1], "%%BoundingBox: 0 2 600 384");
    EXPECT_EQ(Lines[49], "0.5 1.5 600.5 384.5 rectfill");
}

TEST(PsWriter, FlatTriangleIsOneTLineLastCornerFirst) {
    TFeedbackValues V;
    V.Polygon({{10, 20, 0.5f, 0.04f, 0.04f, 0.04f}, {30, 40, 0.5f, 0.04f, 0.04f, 0.04f}, {50, 60, 0.5f, 0.04f, 0.04f, 0.04f}});
    // The three equal colours are written once, after the corners.
    EXPECT_EQ(Body(Write(V)), std::vector<std::string>{"50.00 60.00 30.00 40.00 10.00 20.00 0.04 0.04 0.04 T"});
}

TEST(PsWriter, SmoothQuadrilateralIsAFanOfTwoGouraudTriangles) {
    TFeedbackValues V;
    V.Polygon({{0, 0, 0.5f, 1, 0, 0}, {100, 0, 0.5f, 0, 1, 0}, {100, 100, 0.5f, 0, 0, 1}, {0, 100, 0.5f, 1, 1, 1}});
    // The fan shares the first corner: corners 0, 1, 2 and then 0, 2, 3. Each bracket lists the
    // three x values before the three y values, so the first triangle (0,0) (100,0) (100,100)
    // reads 0 100 100, then 0 0 100. The colours follow in the same corner order.
    const std::vector<std::string> Expected{
        "[0.00 100.00 100.00 0.00 0.00 100.00]",
        " [1.00 0.00 0.00] [0.00 1.00 0.00] [0.00 0.00 1.00] gouraudtriangle",
        "[0.00 100.00 0.00 0.00 100.00 100.00]",
        " [1.00 0.00 0.00] [0.00 0.00 1.00] [1.00 1.00 1.00] gouraudtriangle"};
    EXPECT_EQ(Body(Write(V)), Expected);
}

TEST(PsWriter, FlatPolygonOfMoreThanThreeCornersIsOnePath) {
    TFeedbackValues V;
    V.Polygon({{1, 2, 0, 0.25f, 0.5f, 0.75f}, {3, 4, 0, 0.25f, 0.5f, 0.75f}, {5, 6, 0, 0.25f, 0.5f, 0.75f},
               {7, 8, 0, 0.25f, 0.5f, 0.75f}});
    // Unlike the T line, a path keeps the corners in capture order. The empty string at the end is
    // a blank line that the writer puts after the path and that counts as part of the body.
    const std::vector<std::string> Expected{"newpath",       "0.25 0.50 0.75 setrgbcolor", "1.00 2.00 moveto",
                                            "3.00 4.00 lineto", "5.00 6.00 lineto",         "7.00 8.00 lineto",
                                            "closepath fill", ""};
    EXPECT_EQ(Body(Write(V)), Expected);
}

TEST(PsWriter, AlphaAloneDoesNotMakeAPolygonSmooth) {
    TFeedbackValues V;
    V.Polygon({{0, 0, 0, 0.5f, 0.5f, 0.5f}, {9, 0, 0, 0.5f, 0.5f, 0.5f}, {0, 9, 0, 0.5f, 0.5f, 0.5f}});
    // Two header values and seven for the first vertex come before the second one, whose alpha is
    // its seventh value: index 2 + 7 + 6 = 15.
    V.V[2 + 6 + 7] = 0.25f; // alpha of the second vertex
    const auto Lines = Body(Write(V));
    ASSERT_EQ(Lines.size(), 1u);
    // A smooth triangle would take two lines ending in gouraudtriangle; a single T line shows that
    // it was treated as flat.
    EXPECT_EQ(Lines[0].substr(Lines[0].size() - 2), " T");
}

TEST(PsWriter, PointIsAnArcOfHalfThePointSize) {
    TFeedbackValues V;
    V.Point({12.5f, 7.25f, 0.5f, 1, 0.5f, 0});
    // Point size 3 gives radius 1.50, and 0 360 makes the arc a full circle.
    EXPECT_EQ(Body(Write(V, Design, 3)), std::vector<std::string>{"12.50 7.25 1.50 0 360 1.00 0.50 0.00 P"});
}

TEST(PsWriter, SegmentOfOneColourIsOneSLine) {
    TFeedbackValues V;
    V.Segment({1, 2, 0.5f, 0.2f, 0.3f, 0.4f}, {3, 4, 0.5f, 0.2f, 0.3f, 0.4f});
    // The end point is written before the start point, as with the corners of a T line.
    EXPECT_EQ(Body(Write(V)), std::vector<std::string>{"3.00 4.00 1.00 2.00 0.20 0.30 0.40 S"});
}

TEST(PsWriter, SmoothSegmentSteppedFromHalfAStepBeforeItsStart) {
    // 100 pixels from black to white: 1 * 100 * 0.06 = 6 steps.
    TFeedbackValues V;
    V.Segment({0, 0, 0.5f, 0, 0, 0}, {100, 0, 0.5f, 1, 1, 1});
    const auto Lines = Body(Write(V));
    // Two opening lines, three for each of the six steps (stroke, colour, move) and a last stroke
    // make 21, so index 20 below is the final line.
    ASSERT_EQ(Lines.size(), 2u + 6 * 3 + 1);
    EXPECT_EQ(Lines[0], "0.00 0.00 0.00 setrgbcolor");
    EXPECT_EQ(Lines[1], "0.00 0.00 moveto");
    // Step 100/6 = 16.67 starting at -8.33: the first stop is 8.33, colour 1/12.
    EXPECT_EQ(Lines[2], "8.33 0.00 lineto stroke");
    EXPECT_EQ(Lines[3], "0.08 0.08 0.08 setrgbcolor");
    EXPECT_EQ(Lines[4], "8.33 0.00 moveto");
    // The sixth stop is 8.33 + 5 * 16.67 = 91.67 and stands at index 2 + 5 * 3 = 17. Its colour is
    // 11/12, or 0.92.
    EXPECT_EQ(Lines[17], "91.67 0.00 lineto stroke");
    EXPECT_EQ(Lines[18], "0.92 0.92 0.92 setrgbcolor");
    // The last piece is only half a step long and ends exactly on the segment's end point.
    EXPECT_EQ(Lines[20], "100.00 0.00 lineto stroke");
}

TEST(PsWriter, ShortSmoothSegmentTakesOneStep) {
    TFeedbackValues V;
    V.Segment({0, 0, 0.5f, 0, 0, 0}, {2, 0, 0.5f, 0.5f, 0, 0});
    // The same formula gives 0.5 * 2 * 0.06 = 0.06 steps here; the count is raised to one so that
    // the segment still gets a colour between its ends.
    EXPECT_EQ(Body(Write(V)).size(), 2u + 3 + 1);
}

// A larger depth is farther away, so 0.7 comes first and 0.3 last; a nearer shape then paints over
// what lies behind it.
TEST(PsWriter, PrimitivesArePaintedFarthestFirst) {
    TFeedbackValues V;
    V.Point({1, 1, 0.3f, 0, 0, 0}).Point({2, 2, 0.7f, 0, 0, 0}).Point({3, 3, 0.5f, 0, 0, 0});
    const std::vector<std::string> Expected{"2.00 2.00 0.50 0 360 0.00 0.00 0.00 P",
                                            "3.00 3.00 0.50 0 360 0.00 0.00 0.00 P",
                                            "1.00 1.00 0.50 0 360 0.00 0.00 0.00 P"};
    EXPECT_EQ(Body(Write(V)), Expected);
}

TEST(PsWriter, DepthKeysAreThePrimitivesMeanDepths) {
    TFeedbackValues V;
    V.Polygon({{0, 0, 0.2f, 0, 0, 0}, {1, 0, 0.4f, 0, 0, 0}, {0, 1, 0.6f, 0, 0, 0}});
    V.Point({0, 0, 0.7f, 0, 0, 0});
    V.Segment({0, 0, 0.1f, 0, 0, 0}, {1, 1, 0.3f, 0, 0, 0});
    TGLFeedBackBuffer Capture(V.V.data(), int(V.V.size()));
    const auto Views = ScanPrimitives(Capture);
    ASSERT_EQ(Views.size(), 3u);
    // (0.2 + 0.4 + 0.6) / 3 = 0.4 for the triangle, and (0.1 + 0.3) / 2 = 0.2 for the segment. The
    // views come back in capture order, not yet sorted by depth.
    EXPECT_FLOAT_EQ(Views[0]->FSortDepth, 0.4f);
    EXPECT_FLOAT_EQ(Views[1]->FSortDepth, 0.7f);
    EXPECT_FLOAT_EQ(Views[2]->FSortDepth, 0.2f);
    // Views look into the capture: nothing is copied.
    EXPECT_EQ(Views[0]->BaseAddress(), Capture.BaseAddress());
    // Because a view points into V.V, the vector must not grow or go away while Views is in use.
    EXPECT_TRUE(Views[0]->IsView());
}

TEST(PsWriter, ScanStopsAtTruncatedOrForeignRecords) {
    struct TCase {
        const char* Name;
        std::vector<float> Values;
        std::size_t Primitives;
    };
    // A point needs eight values with its token, and a polygon of five corners needs 35 after its
    // count, so both short records are dropped. After the unknown token 42 the scan stops, since
    // the length of that record cannot be known: the point before it counts and the valid one
    // after it does not. A pass-through token carries one value, and both are stepped over.
    const std::vector<TCase> Cases{
        {"point cut short", {0x701, 1, 2, 0.5f}, 0},
        {"polygon count beyond the end", {0x703, 5, 0, 0, 0, 0, 0, 0, 1}, 0},
        {"negative vertex count", {0x703, -3}, 0},
        {"unknown token", {0x701, 1, 1, 0.5f, 0, 0, 0, 1, 42, 0x701, 1, 1, 0.5f, 0, 0, 0, 1}, 1},
        {"pass-through skipped", {0x700, 7, 0x701, 1, 1, 0.5f, 0, 0, 0, 1}, 1},
        {"not a number", {std::nanf("")}, 0},
    };
    for (const auto& C : Cases) {
        std::vector<float> Values = C.Values;
        TGLFeedBackBuffer Capture(Values.data(), int(Values.size()));
        EXPECT_EQ(ScanPrimitives(Capture).size(), C.Primitives) << C.Name;
    }
    // glRenderMode returns -1 when the feedback buffer overflowed, so a negative count must read
    // as no primitives, even with a null address.
    TGLFeedBackBuffer Overflowed(nullptr, -1);
    EXPECT_TRUE(ScanPrimitives(Overflowed).empty());
}

TEST(PsWriter, GoldenSceneOfEveryPrimitiveRunsInGhostscript) {
    TFeedbackValues V;
    // The depths fall from 0.9 to 0.1 through the calls below, so the painting order is also the
    // order of these lines.
    V.Polygon({{100, 100, 0.9f, 1, 0, 0}, {300, 100, 0.9f, 0, 1, 0}, {200, 300, 0.9f, 0, 0, 1}}); // smooth
    V.Polygon({{400, 50, 0.5f, 0.2f, 0.2f, 0.2f}, {550, 50, 0.5f, 0.2f, 0.2f, 0.2f},
               {550, 150, 0.5f, 0.2f, 0.2f, 0.2f}, {400, 150, 0.5f, 0.2f, 0.2f, 0.2f}}); // flat path
    V.Polygon({{400, 200, 0.4f, 0, 0, 0.5f}, {500, 200, 0.4f, 0, 0, 0.5f}, {450, 300, 0.4f, 0, 0, 0.5f}}); // flat T
    V.Segment({20, 20, 0.3f, 0, 0, 0}, {120, 20, 0.3f, 1, 1, 1});
    V.Segment({20, 40, 0.3f, 0, 0, 0}, {120, 40, 0.3f, 0, 0, 0});
    V.Point({580, 370, 0.1f, 0, 0, 0});
    TGLFeedBackBuffer Capture(V.V.data(), int(V.V.size()));
    TPostScriptScenePrintOutput Out;
    Out.EmitCapture(Capture, Design, 4);
    // The text is compared first; the rendering below then checks that it also means the right
    // thing to Ghostscript.
    ExpectMatchesGolden(CrLfLines(Out.Document()), "primitives.eps");

    const std::string Dir = ::testing::TempDir() + "glyphora-ps-" + std::to_string(getpid());
    std::filesystem::create_directories(Dir);
    Out.SaveDocument(Dir + "/scene.eps");
    const TGreyRaster Rgb = RenderEps(Dir + "/scene.eps", "ppmraw");
    // The raster is already in memory, and removing the folder before the ASSERT lines means that
    // an early return cannot leave it behind.
    std::filesystem::remove_all(Dir);
    // For a colour device RenderEps multiplies Width by three, so that At can address single
    // colour bytes.
    ASSERT_EQ(Rgb.Width, 600 * 3);
    ASSERT_EQ(Rgb.Height, 385);
    // PostScript counts y upwards from the bottom and the raster counts rows from the top: YUp 105
    // is row 384 - 105 = 279.
    auto Pixel = [&](int X, int YUp) {
        const int Y = 384 - YUp;
        return std::array<int, 3>{Rgb.At(3 * X, Y), Rgb.At(3 * X + 1, Y), Rgb.At(3 * X + 2, Y)};
    };
    // Near each corner of the shaded triangle its own colour dominates; the middle is a mix.
    const auto Red = Pixel(115, 105), Green = Pixel(285, 105), Blue = Pixel(200, 280), Mid = Pixel(200, 166);
    EXPECT_GT(Red[0], 200);
    EXPECT_LT(Red[1], 60);
    EXPECT_GT(Green[1], 200);
    EXPECT_LT(Green[2], 60);
    EXPECT_GT(Blue[2], 200);
    EXPECT_LT(Blue[0], 60);
    // The point (200, 166) is almost the triangle's centroid, where each colour has a third of its
    // full value, about 85.
    for (int C : Mid) EXPECT_TRUE(C > 40 && C < 160) << C;
    EXPECT_EQ(Pixel(475, 100), (std::array<int, 3>{51, 51, 51}));  // flat path, grey 0.2
    const auto Navy = Pixel(450, 230); // flat triangle, blue 0.5
    EXPECT_EQ(Navy[0], 0);
    // 0.5 * 255 = 127.5, so either neighbouring value is accepted.
    EXPECT_NEAR(Navy[2], 128, 1);
    EXPECT_EQ(Pixel(590, 10), (std::array<int, 3>{255, 255, 255})); // white background
}

TEST(PsWriter, SavingReplacesAFileWholeAndLeavesNothingOnFailure) {
    const std::string Dir = ::testing::TempDir() + "glyphora-save-" + std::to_string(getpid());
    std::filesystem::create_directories(Dir);
    { std::ofstream(Dir + "/old.eps") << "previous content that is longer than nothing"; }
    TFeedbackValues None;
    TGLFeedBackBuffer Capture(None.V.data(), 0);
    TPostScriptScenePrintOutput Out;
    Out.EmitCapture(Capture, Design, 1);
    Out.SaveDocument(Dir + "/old.eps");
    // Comparing the whole file shows that nothing of the former content survived the save.
    EXPECT_EQ(ReadWhole(Dir + "/old.eps"), Out.Document());
    EXPECT_THROW(Out.SaveDocument(Dir + "/no-such-folder/x.eps"), EFileError);
    std::size_t Files = 0;
    for ([[maybe_unused]] const auto& E : std::filesystem::directory_iterator(Dir)) ++Files;
    // Only old.eps may be left, so neither the save that worked nor the one that threw has left a
    // helper file in the folder.
    EXPECT_EQ(Files, 1u);
    std::filesystem::remove_all(Dir);
}

} // namespace
