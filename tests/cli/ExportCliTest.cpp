// The newer export commands, run as real processes without a display: render
// --alpha, the cutting outlines (eps-outline --cut, render --cut -o FILE.svg, checked by Ghostscript
// and librsvg against the picture), and extrude (STL and OBJ, checked by admesh), with what each job
// loads and how it refuses bad input.
#include "../export/PngReader.h"
#include "../shapes/SolidCheck.h"
#include "ProgramRun.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Runs the render, eps-outline and extrude commands as child processes and checks their output
// with independent readers. The fixture supplies a fresh folder per test, Run starts the program,
// and P names files in that folder for both the program and the outside tools. Small parsers turn
// STL, EPS, BMP and PNG bytes into triangles, paths, pixels or a print density, which the tests
// then compare with geometry rules, with another rendering of the same design or with worked-out
// sizes. Refusals are judged by exit status and message: 2 for bad arguments, 1 for a job that
// fails.
class ExportCli : public ::testing::Test {
protected:
    void SetUp() override {
        Dir = FreshTestFolder("glyphora-xcli");
    }
    void TearDown() override { fs::remove_all(Dir); }
    TRun Run(const std::vector<std::string>& Args, const std::vector<std::pair<std::string, std::string>>& Env = {}) {
        return RunProgram(Args, Env, Dir / "run");
    }
    // Tests paste these paths into shell commands without quotes, so names passed here must
    // contain no spaces or shell characters.
    std::string P(const std::string& Name) const { return (Dir / Name).string(); }
    // Runs a shell command; its exit status.
    static int Shell(const std::string& Command) { return std::system(Command.c_str()); }
    fs::path Dir;
};

// The libraries a run loaded, from the loader's own record.
std::string LoadedLibraries(const fs::path& Dir) {
    std::string Loaded;
    // The loader adds a dot and the process id to the name it is given, so a run that starts
    // further processes leaves several such files; their texts are joined.
    for (const auto& E : fs::directory_iterator(Dir))
        if (E.path().filename().string().rfind("ld.", 0) == 0) {
            Loaded += Slurp(E.path());
            // Removed once read, so that the next run's record does not include this one's
            // libraries.
            fs::remove(E.path());
        }
    return Loaded;
}

using TTriangles = std::vector<std::array<std::array<float, 3>, 3>>;

// Reads binary STL: an 80-byte header, a 4-byte triangle count, then 50 bytes per triangle. Input
// shorter than 84 bytes gives no triangles.
TTriangles ReadStl(const std::string& Bytes) {
    TTriangles T;
    std::uint32_t Count = 0;
    if (Bytes.size() >= 84) std::memcpy(&Count, Bytes.data() + 80, 4);
    // The count in the file is not enough by itself: reading stops at the first record that does
    // not fit whole. A file of 134 bytes holds one triangle, 84 + 50, whatever count it states.
    for (std::uint32_t i = 0; i < Count && 84 + (i + 1) * 50 <= Bytes.size(); ++i) {
        std::array<std::array<float, 3>, 3> Tri;
        // The first 12 bytes of a record are the normal, which is skipped; the next 36 are three
        // corners of three floats.
        std::memcpy(Tri.data(), Bytes.data() + 84 + i * 50 + 12, 36);
        T.push_back(Tri);
    }
    return T;
}

// The closed paths of a cutting EPS, in file coordinates.
std::vector<std::vector<std::array<double, 2>>> EpsPaths(const std::string& Text) {
    std::vector<std::vector<std::array<double, 2>>> Paths;
    std::istringstream In(Text);
    std::string Line;
    while (std::getline(In, Line)) {
        // getline splits at the line feed only, so the carriage return of the file's line ends has
        // to go before the exact comparison with "newpath".
        if (!Line.empty() && Line.back() == '\r') Line.pop_back();
        // Points are added to the newest path, so a newpath line must come before the first
        // moveto.
        if (Line == "newpath") Paths.emplace_back();
        double X, Y;
        char Word[16];
        // Only lines of two numbers and a word can match, and %15s leaves room in Word for the
        // terminating zero. The closing edge is not stored; Crossings adds it.
        if (std::sscanf(Line.c_str(), "%lf %lf %15s", &X, &Y, Word) == 3 &&
            (std::strcmp(Word, "moveto") == 0 || std::strcmp(Word, "lineto") == 0))
            Paths.back().push_back({X, Y});
    }
    return Paths;
}

// Counts the pairs of edges that properly cross, within one path or between two. It compares every
// pair, so the time grows with the square of the number of edges.
std::size_t Crossings(const std::vector<std::vector<std::array<double, 2>>>& Paths) {
    using TP = std::array<double, 2>;
    std::vector<std::pair<TP, TP>> E;
    // The modulo closes the path: with four points, the edge for i = 3 runs from the last point
    // back to point 0.
    for (const auto& C : Paths)
        for (std::size_t i = 0; i < C.size(); ++i) E.push_back({C[i], C[(i + 1) % C.size()]});
    // Twice the signed area of triangle PQR: positive when R lies left of the line from P to Q,
    // negative on the right, zero on it. For P (0,0), Q (2,0), R (1,1) it is 2; for R (1,-1) it is
    // -2.
    auto Side = [](const TP& P, const TP& Q, const TP& R) {
        return (Q[0] - P[0]) * (R[1] - P[1]) - (Q[1] - P[1]) * (R[0] - P[0]);
    };
    std::size_t N = 0;
    for (std::size_t i = 0; i < E.size(); ++i)
        for (std::size_t j = i + 1; j < E.size(); ++j) {
            const double D1 = Side(E[i].first, E[i].second, E[j].first), D2 = Side(E[i].first, E[i].second, E[j].second);
            const double D3 = Side(E[j].first, E[j].second, E[i].first), D4 = Side(E[j].first, E[j].second, E[i].second);
            // Two edges cross when each has its ends on opposite sides of the other. (0,0)-(2,2)
            // and (0,2)-(2,0) give products of -16 twice and count once. The strict comparison
            // leaves out edges that merely touch, so neighbours sharing a corner do not count.
            N += D1 * D2 < 0 && D3 * D4 < 0;
        }
    return N;
}

// An uncompressed 24-bit BMP as the program writes it (rows bottom-up, each padded to 4 bytes).
struct TBmp {
    int Width = 0, Height = 0;
    std::string Data;
    std::size_t Offset = 0;
    // Y counts from the top and Channel 0 is red, as in the PNG reader's pixels, so the two
    // pictures can be compared directly. A position past the data gives -1, which no real channel
    // value equals.
    int Rgb(int X, int Y, int Channel) const {
        // Rounds the row up to a multiple of 4: 5 pixels take 15 bytes and are stored in 16.
        const std::size_t Stride = (std::size_t(Width) * 3 + 3) & ~std::size_t(3);
        // Two reversals: the top row is stored last, and each pixel is stored blue, green, red,
        // hence 2 - Channel.
        const std::size_t At = Offset + std::size_t(Height - 1 - Y) * Stride + std::size_t(X) * 3 + std::size_t(2 - Channel);
        return At < Data.size() ? std::uint8_t(Data[At]) : -1;
    }
};

TBmp ReadBmp(std::string Data) {
    TBmp B;
    // 54 bytes are the two BMP headers together. Shorter data gives a picture of size 0 by 0,
    // which the caller's size comparison then rejects.
    if (Data.size() < 54) return B;
    // Copies the bytes because the header fields are not aligned for a direct 32-bit read: they
    // start at 10, 18 and 22.
    auto I32 = [&](std::size_t At) {
        std::int32_t V;
        std::memcpy(&V, Data.data() + At, 4);
        return V;
    };
    B.Offset = std::size_t(I32(10));
    B.Width = I32(18);
    B.Height = I32(22);
    // Must follow the header reads, as I32 reads from Data itself, which is emptied here.
    B.Data = std::move(Data);
    return B;
}

} // namespace

TEST_F(ExportCli, AlphaPngOverAColourIsTheRenderOnThatColour) {
    // Both runs share this design, so the background is the only thing that should differ between
    // them.
    const std::vector<std::string> Design = {"render", "\u798F", "--size", "60", "--set",
                                             "Effect.FontEffect.Shadow.Enabled=1"};
    auto With = [&](std::vector<std::string> More) {
        std::vector<std::string> A = Design;
        A.insert(A.end(), More.begin(), More.end());
        return A;
    };
    const TRun Alpha = Run(With({"--alpha", "-o", P("a.png")}));
    ASSERT_EQ(Alpha.Status, 0) << Alpha.Err;
    const TReadPng A = ReadPng(P("a.png"));
    ASSERT_TRUE(A.Ok);
    // Over the page colour: the job's picture with that background colour (its BMP).
    const TRun Opaque = Run(With({"--background", "#3060c0", "-o", P("o.bmp")}));
    ASSERT_EQ(Opaque.Status, 0) << Opaque.Err;
    const TBmp O = ReadBmp(Slurp(P("o.bmp")));
    ASSERT_EQ(A.Width, O.Width);
    ASSERT_EQ(A.Height, O.Height);
    int Worst = 0, Partial = 0;
    // The same colour as the --background option above, #3060c0; change them together.
    const int Back[3] = {0x30, 0x60, 0xC0};
    for (int y = 0; y < A.Height; ++y)
        for (int x = 0; x < A.Width; ++x) {
            const std::uint8_t* Px = A.At(x, y);
            Partial += Px[3] > 0 && Px[3] < 255;
            // Lays the straight-alpha pixel over the background, with 127 added to round to
            // nearest. Value 200 at alpha 128 over 48 gives (25600 + 6096 + 127) / 255 = 124.
            for (int c = 0; c < 3; ++c)
                Worst = std::max(Worst, std::abs((Px[c] * Px[3] + Back[c] * (255 - Px[3]) + 127) / 255 - O.Rgb(x, y, c)));
        }
    // Three levels leave room for rounding in the two separate renderings.
    EXPECT_LE(Worst, 3);
    // Without enough half-transparent pixels the comparison would pass on a picture that is merely
    // cut out, with no soft edges or shadow.
    EXPECT_GT(Partial, 100);
    // --alpha is for PNG only.
    const TRun Bad = Run(With({"--alpha", "-o", P("a.bmp")}));
    EXPECT_EQ(Bad.Status, 2);
    EXPECT_NE(Bad.Err.find("--alpha"), std::string::npos) << Bad.Err;
}

TEST_F(ExportCli, EpsOutlineCutIsClosedPathsThatNeverCross) {
    for (const char* Face : {"AR PL UMing CN", "Noto Sans CJK SC"}) {
        const TRun Plain = Run({"eps-outline", "\u798F\u5B57", "--font", Face, "-o", P("plain.eps")});
        const TRun Cut = Run({"eps-outline", "\u798F\u5B57", "--font", Face, "--cut", "-o", P("cut.eps")});
        ASSERT_EQ(Plain.Status, 0) << Plain.Err;
        ASSERT_EQ(Cut.Status, 0) << Cut.Err;
        const std::string Text = Slurp(P("cut.eps"));
        EXPECT_EQ(Text.rfind("%!PS-Adobe-2.0 EPSF-2.0\r\n", 0), 0u);
        EXPECT_EQ(Text.find("0.0 S\r\n"), std::string::npos) << "no stroke segments";
        const auto Paths = EpsPaths(Text);
        // Guards the next check, since a file in which no paths were found would also have no
        // crossings.
        EXPECT_GT(Paths.size(), 2u) << Face;
        EXPECT_EQ(Crossings(Paths), 0u) << Face;
        // Ghostscript draws both; the cut lines run along the plain outline's ink.
        for (const char* F : {"plain", "cut"})
            EXPECT_EQ(Shell("gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=pnggray -r72 -sOutputFile=" +
                            P(std::string(F) + ".png") + " " + P(std::string(F) + ".eps") + " >/dev/null 2>&1"),
                      0)
                << F;
        // With -dEPSCrop and -r72 a pixel is one point of the bounding box, so equal picture sizes
        // mean that both files declare boxes of the same size.
        const TReadPng G1 = ReadPng(P("plain.png")), G2 = ReadPng(P("cut.png"));
        ASSERT_TRUE(G1.Ok && G2.Ok);
        EXPECT_EQ(G1.Width, G2.Width);
        EXPECT_EQ(G1.Height, G2.Height);
    }
}

TEST_F(ExportCli, RenderCutSvgOutlinesThePicturesInk) {
    // Black on white without a shadow, so that one brightness threshold separates ink from paper.
    const std::vector<std::string> Design = {"render", "\u798F\u5B57", "--size", "80", "--color", "black",
                                             "--background", "white", "--set", "Effect.FontEffect.Shadow.Enabled=0",
                                             "--set", "Effect.FontEffect.Angle=20"};
    auto With = [&](std::vector<std::string> More) {
        std::vector<std::string> A = Design;
        A.insert(A.end(), More.begin(), More.end());
        return A;
    };
    const TRun Png = Run(With({"-o", P("p.png")}));
    const TRun Cut = Run(With({"--cut", "-o", P("c.svg")}));
    ASSERT_EQ(Png.Status, 0) << Png.Err;
    ASSERT_EQ(Cut.Status, 0) << Cut.Err;
    // The outlines filled, drawn by librsvg, against the picture's ink.
    std::string Svg = Slurp(P("c.svg"));
    ASSERT_NE(Svg.find("<path"), std::string::npos);
    // The search text has 11 characters and its replacement 14; stepping on by 14 resumes just
    // after the new text.
    for (std::size_t At = 0; (At = Svg.find("fill=\"none\"", At)) != std::string::npos; At += 14)
        Svg.replace(At, 11, "fill=\"#000000\"");
    // The temporary stream closes at the end of this statement, so the file is complete before
    // rsvg-convert reads it.
    std::ofstream(P("filled.svg")) << Svg;
    ASSERT_EQ(Shell("rsvg-convert -b white -o " + P("filled.png") + " " + P("filled.svg")), 0);
    const TReadPng Pic = ReadPng(P("p.png")), Fill = ReadPng(P("filled.png"));
    ASSERT_TRUE(Pic.Ok && Fill.Ok);
    ASSERT_EQ(Pic.Width, Fill.Width);
    ASSERT_EQ(Pic.Height, Fill.Height);
    long Both = 0, Either = 0;
    for (int y = 0; y < Pic.Height; ++y)
        for (int x = 0; x < Pic.Width; ++x) {
            // One channel is enough for black on white. Below 128 counts as ink, which splits the
            // soft edge pixels at the middle.
            const bool A = Pic.At(x, y)[0] < 128, B = Fill.At(x, y)[0] < 128;
            Both += A && B;
            Either += A || B;
        }
    // Keeps the division below from dividing by zero and rejects two nearly blank pictures that
    // would agree trivially.
    ASSERT_GT(Either, 500);
    // Shared ink divided by total ink: 950 common pixels out of 1000 just pass. Both missing and
    // surplus ink lower the ratio.
    EXPECT_GE(double(Both) / double(Either), 0.95);
    // --cut writes an SVG only.
    const TRun Bad = Run(With({"--cut", "-o", P("c.png")}));
    EXPECT_EQ(Bad.Status, 2);
}

TEST_F(ExportCli, ExtrudeWritesAClosedSolidAdmeshAccepts) {
    const TRun R = Run({"extrude", "\u798F\u7984\u5BFF\u559C", "-o", P("x.stl"), "--depth", "2.5", "--height", "30"});
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(R.Err, "");
    const TTriangles T = ReadStl(Slurp(P("x.stl")));
    ASSERT_GT(T.size(), 100u);
    const TSolidReport Check = CheckSolid(T);
    EXPECT_TRUE(Check.Closed()) << Check.Summary();
    EXPECT_GT(Check.Volume, 0);
    float MaxZ = 0;
    for (const auto& Tri : T)
        for (const auto& V : Tri) MaxZ = std::max(MaxZ, V[2]);
    // The highest corner must sit at the --depth value, so the depth is neither centred on zero
    // nor scaled along with --height.
    EXPECT_FLOAT_EQ(MaxZ, 2.5f);
    ASSERT_EQ(Shell("admesh " + P("x.stl") + " > " + P("admesh.txt") + " 2>&1"), 0);
    const std::string Report = Slurp(P("admesh.txt"));
    // Matches admesh's report to the space, so a different column layout fails here even when the
    // solid is sound.
    EXPECT_NE(Report.find("Backwards edges       :     0"), std::string::npos) << Report;
    EXPECT_NE(Report.find("Total disconnected facets        :     0"), std::string::npos) << Report;

    const TRun Obj = Run({"extrude", "\u798F", "--font", "Noto Sans CJK SC", "-o", P("x.obj")});
    ASSERT_EQ(Obj.Status, 0) << Obj.Err;
    EXPECT_EQ(Slurp(P("x.obj")).rfind("# glyphora", 0), 0u);
    const TRun Unknown = Run({"extrude", "\u798F", "--font", "No Such Face", "-o", P("u.stl")});
    // An unknown face is a warning and not an error: the job still succeeds, and the message names
    // the face.
    EXPECT_EQ(Unknown.Status, 0);
    EXPECT_EQ(Unknown.Err.rfind("glyphora: warning: no font \"No Such Face\" is installed", 0), 0u) << Unknown.Err;
    const TRun Empty = Run({"extrude", "", "-o", P("e.stl")});
    ASSERT_EQ(Empty.Status, 0) << Empty.Err;
    // 80 bytes of header plus the 4-byte count: a valid STL with no triangles.
    EXPECT_EQ(fs::file_size(P("e.stl")), 84u);
}

TEST_F(ExportCli, ExtrudeRefusesBadArguments) {
    // Status 2 goes with arguments refused as such, status 1 with the unwritable folder and the
    // exceeded memory limit. An overlong text is status 2 here, while eps-3d reports it with 1.
    struct {
        std::vector<std::string> Args;
        int Status;
        const char* Says;
    } const Cases[] = {
        {{"extrude", "\u798F"}, 2, "-o"},
        {{"extrude", "-o", "x.stl"}, 2, "TEXT"},
        {{"extrude", "\u798F", "-o", "x.xyz"}, 2, "unknown 3D model format '.xyz' (stl, obj)"},
        {{"extrude", "\u798F", "-o", "x.stl", "--depth", "0"}, 2, "--depth"},
        {{"extrude", "\u798F", "-o", "x.stl", "--height", "tall"}, 2, "--height"},
        {{"extrude", "\u798F", "-o", "x.stl", "--colour", "red"}, 2, "--colour"},
        {{"extrude", "\u798F", "-o", "/nonexistent-dir/x.stl"}, 1, "x.stl"},
        {{"extrude", "\u798F", "-o", "x.stl", "--memory-limit", "lots"}, 2, "--memory-limit"},
        {{"extrude", std::string(4097, 'a'), "-o", "x.stl"}, 2, "at most 4096"},
        {{"extrude", "\u798F\u7984\u5BFF\u559C", "-o", "x.stl", "--memory-limit", "64K"}, 1, "more than the limit"},
    };
    for (const auto& C : Cases) {
        const TRun R = Run(C.Args);
        EXPECT_EQ(R.Status, C.Status) << C.Args.back() << R.Err;
        EXPECT_NE(R.Err.find(C.Says), std::string::npos) << R.Err;
        // The message must start the error output, so nothing may be printed before it.
        EXPECT_EQ(R.Err.rfind("glyphora: ", 0), 0u) << R.Err;
    }
}

TEST_F(ExportCli, NewJobsLoadOnlyWhatTheyUse) {
    const struct {
        std::vector<std::string> Args;
        std::vector<std::string> Absent;
    } Cases[] = {
        {{"extrude", "\u798F", "-o", P("x.stl")}, {"libQt6", "libpython", "libEGL", "glyphora-designer"}},
        {{"eps-outline", "\u798F", "--cut", "-o", P("x.eps")}, {"libQt6", "libpython", "libEGL", "glyphora-designer"}},
        {{"render", "\u798F", "--cut", "-o", P("x.svg")}, {"libpython", "libQt6Network", "glyphora-designer"}},
        {{"render", "\u798F", "--alpha", "-o", P("x.png")}, {"libpython", "libGLU", "libQt6Network", "glyphora-designer"}},
    };
    for (const auto& C : Cases) {
        // LD_DEBUG=libs makes the dynamic loader log its library searches and initialisations,
        // including libraries opened while running. LD_DEBUG_OUTPUT sends this to files starting
        // with "ld." and away from the error text.
        const TRun R = Run(C.Args, {{"LD_DEBUG", "libs"}, {"LD_DEBUG_OUTPUT", (Dir / "ld").string()}});
        EXPECT_EQ(R.Status, 0) << C.Args[0] << R.Err;
        const std::string Loaded = LoadedLibraries(Dir);
        // Proves that a record was written; an empty one would satisfy every absence check below.
        EXPECT_NE(Loaded.find("calling init"), std::string::npos);
        // Names match as substrings: "libQt6" rules out the whole family, "libQt6Network" just
        // that library. A mere search for a library is logged too and fails as well.
        for (const std::string& Lib : C.Absent) EXPECT_EQ(Loaded.find(Lib), std::string::npos) << C.Args[0] << " loads " << Lib;
    }
}

namespace {
// The pHYs chunk's pixels per metre (x), or 0 when the file has none.
std::uint32_t Density(const std::string& Png) {
    const auto At = Png.find("pHYs");
    // From the chunk's name on, 13 bytes are needed: the name, two 4-byte densities and the unit.
    if (At == std::string::npos || At + 13 > Png.size()) return 0;
    const auto* P = reinterpret_cast<const unsigned char*>(Png.data() + At + 4);
    // Unit 1 means per metre. With another unit the numbers give only a pixel shape, so it counts
    // as no density.
    if (P[8] != 1) return 0;
    // PNG numbers are stored high byte first: 00 00 2E 23 is 46 * 256 + 35 = 11811.
    return std::uint32_t(P[0]) << 24 | std::uint32_t(P[1]) << 16 | std::uint32_t(P[2]) << 8 | P[3];
}
} // namespace

TEST_F(ExportCli, PrintSizesDrawThePictureAtThatSize) {
    const std::vector<std::string> Design = {"render", "\u798F", "--size", "40"};
    auto With = [&](std::vector<std::string> More) {
        std::vector<std::string> A = Design;
        A.insert(A.end(), More.begin(), More.end());
        return A;
    };
    // The design's own scale is 96 dpi, hence factors such as 300 / 96. Per metre, 300 / 0.0254
    // rounds to 11811 and 150 / 0.0254 = 5905.5 to 5906. A width of 50 mm at 300 dpi is about
    // 590.6 pixels.
    struct {
        const char* Name;
        std::vector<std::string> Options;
        double Width;              // expected, 0: the design's own times Factor
        double Factor;
        std::uint32_t PixelsPerMetre;
    } const Cases[] = {
        {"design", {}, 0, 1, 0},
        {"scale 3", {"--scale", "3"}, 0, 3, 0},
        {"300 dpi", {"--dpi", "300"}, 0, 300.0 / 96, 11811},
        {"300 dpi, 50 mm wide", {"--dpi", "300", "--width-mm", "50"}, 50 / 25.4 * 300, 0, 11811},
        {"alpha at 150 dpi", {"--dpi", "150", "--alpha"}, 0, 150.0 / 96, 5906},
    };
    // Taken from the first case, so the one without options must stay first; the factors of the
    // others refer to it.
    int DesignWidth = 0;
    for (const auto& C : Cases) {
        std::vector<std::string> Args = C.Options;
        Args.insert(Args.end(), {"-o", P("s.png")});
        const TRun R = Run(With(Args));
        ASSERT_EQ(R.Status, 0) << C.Name << R.Err;
        const TReadPng Png = ReadPng(P("s.png"));
        ASSERT_TRUE(Png.Ok) << C.Name;
        if (!DesignWidth) DesignWidth = Png.Width;
        const double Want = C.Width > 0 ? C.Width : DesignWidth * C.Factor;
        // Two pixels plus two percent allow for whole-pixel rounding and layout: about 14 pixels
        // at a width of 590.
        EXPECT_NEAR(Png.Width, Want, 2 + 0.02 * Want) << C.Name;
        EXPECT_EQ(Density(Slurp(P("s.png"))), C.PixelsPerMetre) << C.Name;
    }
    // Refused: millimetres without a dpi, scales of 0 and 101, both a width and a height, and a
    // scale together with a dpi. Each list needs at least two entries, because the failure message
    // prints the first two.
    for (const auto& Bad : std::vector<std::vector<std::string>>{{"--width-mm", "50"},
                                                                 {"--scale", "0"},
                                                                 {"--scale", "101"},
                                                                 {"--dpi", "300", "--width-mm", "5", "--height-mm", "5"},
                                                                 {"--scale", "2", "--dpi", "300", "--width-mm", "5"}}) {
        std::vector<std::string> Args = Bad;
        Args.insert(Args.end(), {"-o", P("bad.png")});
        EXPECT_EQ(Run(With(Args)).Status, 2) << Bad[0] << " " << Bad[1];
    }
}
