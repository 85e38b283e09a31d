// The outline EPS writer: placement and number formats on collections built in code (one golden
// file), the document Ghostscript draws from real faces laid over the faces' own rendering, and the
// choices for empty texts, spaces, bounding boxes and locales.
#include "OutlineFixtures.h"
#include "export/OutlineEps.h"
#include "platform/TextRasterizer.h"
#include "tests/export/PngReader.h"
#include "tests/platform/TestFiles.h"

#include <clocale>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

std::unique_ptr<TStrokeCollection> Collection(std::initializer_list<TStroke> List) {
    auto C = std::make_unique<TStrokeCollection>();
    for (const TStroke& S : List)
        C->Add(S);
    return C;
}

// Two glyphs whose bounds are 900 and 902 units wide (R - L + 1), the first one as tall as wide.
TGlyphList TwoGlyphs() {
    TGlyphList G;
    G.push_back(Collection({{0, 0, 0, 899, 0}, {0, 899, 0, 899, 899}, {0, 899, 899, 0, 899}, {0, 0, 899, 0, 0},
                            {1, 450, 450, 451, 450}}));
    G.push_back(Collection({{0, 100, -50, 1001, -50}, {0, 1001, -50, 100, 400}, {0, 100, 400, 100, -50}}));
    return G;
}

std::vector<std::string> SplitCrLf(const std::string& Text) {
    std::vector<std::string> Lines;
    std::size_t At = 0;
    while (At < Text.size()) {
        const std::size_t End = Text.find("\r\n", At);
        if (End == std::string::npos) {
            Lines.push_back(Text.substr(At) + "<no CR LF>");
            break;
        }
        Lines.push_back(Text.substr(At, End - At));
        At = End + 2;
    }
    return Lines;
}

std::string ReadFile(const std::string& Path) {
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream S;
    S << In.rdbuf();
    return S.str();
}

// Compares line by line and names the first line that differs.
void ExpectSameLines(const std::vector<std::string>& Actual, const std::vector<std::string>& Golden) {
    for (std::size_t i = 0; i < std::max(Actual.size(), Golden.size()); ++i) {
        const std::string A = i < Actual.size() ? Actual[i] : "<missing>";
        const std::string G = i < Golden.size() ? Golden[i] : "<missing>";
        if (A != G) {
            ADD_FAILURE() << "first difference at line " << i + 1 << ":\n  written: " << A << "\n  golden:  " << G;
            return;
        }
    }
}

struct TSegment {
    int X1, Y1, X2, Y2;
};
std::vector<TSegment> Segments(const std::vector<std::string>& Lines) {
    std::vector<TSegment> R;
    for (const std::string& L : Lines) {
        TSegment S;
        char Tail[16] = {};
        if (std::sscanf(L.c_str(), "%d.0 %d.0 %d.0 %d.0 0.0 0.0 0.0 %15s", &S.X1, &S.Y1, &S.X2, &S.Y2, Tail) == 5 &&
            std::string(Tail) == "S")
            R.push_back(S);
    }
    return R;
}

TRect BoundingBoxOf(const std::vector<std::string>& Lines) {
    TRect R;
    EXPECT_EQ(std::sscanf(Lines.at(1).c_str(), "%%%%BoundingBox: %d %d %d %d", &R.Left, &R.Top, &R.Right, &R.Bottom), 4)
        << Lines.at(1);
    return R;
}

TFont Face(const char* Name) {
    TFont F = DefaultOutlineFont();
    F.Name = Name;
    return F;
}

} // namespace

TEST(EpsWriter, MatchesGoldenFileForTwoGlyphs) {
    TGlyphList G = TwoGlyphs();
    const auto Lines = OutlineEpsLines(G, DesignPaintBounds, DesignPaintBounds, nullptr);
    const std::string Golden = ReadFile(std::string(GLYPHORA_OUTLINE_GOLDEN) + "/two-glyphs.eps");
    ASSERT_FALSE(Golden.empty());
    ExpectSameLines(SplitCrLf(EpsText(Lines)), SplitCrLf(Golden));
    EXPECT_EQ(EpsText(Lines), Golden) << "byte for byte, CR LF included";
}

TEST(EpsWriter, PlacesGlyphsSideBySideByTheirInkBounds) {
    TGlyphList G = TwoGlyphs();
    std::vector<TSegment> Drawn;
    const auto Lines = OutlineEpsLines(G, DesignPaintBounds, DesignPaintBounds,
                                       [&](int X1, int Y1, int X2, int Y2) { Drawn.push_back({X1, Y1, X2, Y2}); });
    EXPECT_TRUE(G.empty()); // the collections are freed as they are written
    ASSERT_EQ(Lines.size(), 21u + 8u + 3u);
    EXPECT_EQ(Lines[Lines.size() - 3], "");
    EXPECT_EQ(Lines[Lines.size() - 2], "grestore");
    EXPECT_EQ(Lines.back(), "showpage");
    const auto S = Segments(Lines);
    ASSERT_EQ(S.size(), 8u);
    // s = 363 / 1802: the first glyph's left edge at x = 5, its lowest points at y = 38.
    EXPECT_EQ((std::pair{S[0].X1, S[0].Y1}), (std::pair{5, 38}));
    // The second glyph's leftmost points: round(900 s) + 5 = 186; its lowest points also at 38.
    EXPECT_EQ((std::pair{S[5].X1, S[5].Y1}), (std::pair{186, 38}));
    // A stroke that scaling makes zero-length is still written.
    EXPECT_EQ(S[4].X1, S[4].X2);
    EXPECT_EQ(S[4].Y1, S[4].Y2);
    // The paint area gets the same segments, flipped upright: y = H - Y - 1 with Y = EPS y + 2.
    ASSERT_EQ(Drawn.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(Drawn[i].X1, S[i].X1);
        EXPECT_EQ(Drawn[i].Y1, 339 - (S[i].Y1 + 2) - 1);
    }
}

TEST(EpsWriter, BoundingBoxEnclosesEveryStroke) {
    // One glyph 900 units wide and as tall: s = 363 / 900 and its top reaches y = 401, above the
    // paint area's 340.
    TGlyphList G;
    G.push_back(Collection({{0, 0, 0, 899, 0}, {0, 899, 0, 899, 899}, {0, 899, 899, 0, 899}, {0, 0, 899, 0, 0}}));
    const auto Lines = OutlineEpsLines(G, DesignPaintBounds, DesignPaintBounds, nullptr);
    const auto S = Segments(Lines);
    EXPECT_EQ(S[1].Y2, 401);
    EXPECT_EQ(S[0].X1, 5);
    EXPECT_EQ(S[1].X1, 368);
    const TRect Box = BoundingBoxOf(Lines);
    EXPECT_EQ(Box, (TRect{1, 1, 374, 402})); // the paint area's box, raised to the top stroke's edge

    // Strokes inside the paint area keep its box as it is.
    TGlyphList Flat;
    Flat.push_back(Collection({{0, 0, 0, 1000, 0}, {0, 1000, 0, 1000, 100}}));
    EXPECT_EQ(BoundingBoxOf(OutlineEpsLines(Flat, DesignPaintBounds, DesignPaintBounds, nullptr)),
              (TRect{1, 1, 374, 340}));
}

TEST(EpsWriter, EmptyTextAndSpacesWriteValidDocuments) {
    TScratchDir Dir;
    const TFont Font = Face("AR PL UMing CN");
    ExportOutlineEps(u"", Font, 10, Dir.File("empty.eps"));
    const auto Empty = SplitCrLf(ReadFile(Dir.File("empty.eps")));
    EXPECT_EQ(Empty.size(), 24u);
    EXPECT_EQ(BoundingBoxOf(Empty), DesignPaintBounds);
    const TGsResult Gs = RunGhostscript(Dir.File("empty.eps"), "", 72);
    EXPECT_EQ(Gs.Status, 0) << Gs.Output;

    // A space has no outline: an empty collection one unit wide, and the row goes on.
    TGlyphList Spaced;
    GetTextOutlines(u"\u6D4B \u6D4B", Font, 10, Spaced);
    ASSERT_EQ(Spaced.size(), 3u);
    EXPECT_EQ(Spaced[1]->Count(), 0);
    ExportOutlineEps(u"\u6D4B \u6D4B", Font, 10, Dir.File("spaced.eps"));
    const auto S = Segments(SplitCrLf(ReadFile(Dir.File("spaced.eps"))));
    ASSERT_FALSE(S.empty());
    EXPECT_EQ(S.size() % 2, 0u);
    const auto Half = S.size() / 2;
    // The second character is the first one moved right by its width plus the space's one unit.
    EXPECT_GT(S[Half].X1, S[0].X1 + 150);
    EXPECT_EQ(S[Half].Y1, S[0].Y1);
    EXPECT_EQ(RunGhostscript(Dir.File("spaced.eps"), "", 72).Status, 0);
}

TEST(EpsWriter, NumbersDoNotFollowTheLocale) {
    // A German locale built for the test (its decimal separator is a comma).
    TScratchDir Dir;
    const std::string Build = "localedef -i de_DE -f UTF-8 '" + Dir.File("de_DE.UTF-8") + "' >/dev/null 2>&1";
    if (std::system(Build.c_str()) != 0) GTEST_SKIP() << "localedef cannot build de_DE.UTF-8 here";
    const TFont Font = Face("AR PL UMing CN");
    ExportOutlineEps(u"\u6D4B", Font, 10, Dir.File("c.eps"));
    const char* OldPath = std::getenv("LOCPATH");
    const std::string Saved = OldPath ? OldPath : "";
    ::setenv("LOCPATH", Dir.Path.c_str(), 1);
    const std::string Previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr);
    EXPECT_STREQ(std::localeconv()->decimal_point, ",");
    ExportOutlineEps(u"\u6D4B", Font, 10, Dir.File("de.eps"));
    std::setlocale(LC_ALL, Previous.c_str());
    if (OldPath)
        ::setenv("LOCPATH", Saved.c_str(), 1);
    else
        ::unsetenv("LOCPATH");
    const std::string Text = ReadFile(Dir.File("de.eps"));
    EXPECT_EQ(Text, ReadFile(Dir.File("c.eps")));
    EXPECT_EQ(Text.find(','), std::string::npos);
}

namespace {

// The glyph as the text rasteriser draws it at the conversion size (the same face, scale and y
// flip as the outline), for comparison with Ghostscript's picture of the strokes.
struct TGlyphRaster {
    TBitmap8 Coverage;
    int Ascent = 0;
    bool Inside(double GX, double GY) const {
        const int X = int(std::floor(GX)), Y = int(std::floor(Ascent - GY));
        return X >= 0 && Y >= 0 && X < Coverage.Width() && Y < Coverage.Height() && Coverage.ScanLine(Y)[X] >= 128;
    }
};

TGlyphRaster RasterOf(TFont Font, char16_t Code) {
    Font.Height = -1365;
    TTextRasterizer& T = TTextRasterizer::Instance();
    const std::u16string Text(1, Code);
    auto Run = T.Prepare(Font, Text, {0, 0});
    const TRect B = Run->Bounds();
    TGlyphRaster R;
    R.Ascent = T.Metrics(Font).Ascent;
    R.Coverage.SetSize(B.Right + 2, B.Bottom + 2);
    Run->RenderBand(R.Coverage, 0);
    return R;
}

} // namespace

// Ghostscript draws every stroke on the edge of the glyph's own rendering, and every part of that
// edge carries a stroke (a missing contour or curve kind would leave an edge bare).
TEST(EpsWriter, GhostscriptDrawsTheStrokesOnTheGlyphsEdges) {
    TScratchDir Dir;
    const std::u16string Text = u"\u6D4B\u8BD5";
    for (const char* Name : {"AR PL UMing CN", "Noto Sans CJK SC"}) {
        SCOPED_TRACE(Name);
        const TFont Font = Face(Name);
        const std::string Eps = Dir.File("text.eps"), Png = Dir.File("text.png");
        ExportOutlineEps(Text, Font, 10, Eps);
        constexpr int Dpi = 288, PerPoint = Dpi / 72;
        const TGsResult Gs = RunGhostscript(Eps, Png, Dpi);
        ASSERT_EQ(Gs.Status, 0) << Gs.Output;
        const TReadPng Picture = ReadPng(Png);
        ASSERT_TRUE(Picture.Ok);
        const TRect Box = BoundingBoxOf(SplitCrLf(ReadFile(Eps)));

        // Where each glyph went: its bounds, its offset in the row, the common scale.
        TGlyphList Glyphs;
        GetTextOutlines(Text, Font, 10, Glyphs);
        std::vector<TRect> Bounds(Glyphs.size());
        std::vector<double> Offset(Glyphs.size());
        double W = 0;
        for (std::size_t i = 0; i < Glyphs.size(); ++i) {
            Glyphs[i]->GetBounds(Bounds[i]);
            Offset[i] = W;
            W += Bounds[i].Right - Bounds[i].Left + 1;
        }
        const double Scale = 363.0 / W;
        std::vector<TGlyphRaster> Rasters;
        for (const char16_t C : Text)
            Rasters.push_back(RasterOf(Font, C));

        // Picture pixel -> EPS point -> units of glyph Index (glyphs touch: ink at the border of two
        // columns may belong to either).
        auto ToGlyph = [&](double Px, double Py, std::size_t Index, double& GX, double& GY) {
            const double X = Box.Left + (Px + 0.5) / PerPoint, Y = Box.Bottom - (Py + 0.5) / PerPoint + 2;
            GX = (X - 5) / Scale - Offset[Index] + Bounds[Index].Left;
            GY = (Y - 40) / Scale + Bounds[Index].Top;
        };
        // Near an edge: both inside and outside within R glyph units. Strokes are a point wide and
        // their ends rounded to whole points, so the ink lies within about 1.5 points of the edge.
        const double Reach = 1.5 / Scale;
        auto NearEdge = [&](const TGlyphRaster& G, double GX, double GY) {
            bool In = false, Out = false;
            for (double DY = -Reach; DY <= Reach; DY += Reach / 4)
                for (double DX = -Reach; DX <= Reach; DX += Reach / 4)
                    (G.Inside(GX + DX, GY + DY) ? In : Out) = true;
            return In && Out;
        };
        int Ink = 0, OnEdge = 0;
        std::vector<std::vector<bool>> InkAt(std::size_t(Picture.Height), std::vector<bool>(std::size_t(Picture.Width)));
        for (int y = 0; y < Picture.Height; ++y)
            for (int x = 0; x < Picture.Width; ++x) {
                if (Picture.At(x, y)[0] >= 128) continue;
                InkAt[std::size_t(y)][std::size_t(x)] = true;
                ++Ink;
                bool Edge = false;
                for (std::size_t I = 0; I < Rasters.size() && !Edge; ++I) {
                    double GX, GY;
                    ToGlyph(x, y, I, GX, GY);
                    Edge = NearEdge(Rasters[I], GX, GY);
                }
                OnEdge += Edge;
            }
        ASSERT_GT(Ink, 5000);
        EXPECT_GE(OnEdge, Ink * 99 / 100) << OnEdge << " of " << Ink << " ink pixels lie on an edge";

        // Every edge pixel of each glyph's rendering has ink within two points.
        int Edges = 0, Covered = 0;
        for (std::size_t I = 0; I < Rasters.size(); ++I) {
            const TGlyphRaster& G = Rasters[I];
            for (int y = 1; y + 1 < G.Coverage.Height(); y += 3)
                for (int x = 1; x + 1 < G.Coverage.Width(); x += 3) {
                    const bool In = G.Coverage.ScanLine(y)[x] >= 128;
                    if (In == (G.Coverage.ScanLine(y)[x + 1] >= 128) && In == (G.Coverage.ScanLine(y + 1)[x] >= 128))
                        continue;
                    ++Edges;
                    const double GX = x + 0.5, GY = G.Ascent - (y + 0.5);
                    const double X = (GX - Bounds[I].Left + Offset[I]) * Scale + 5;
                    const double Y = (GY - Bounds[I].Top) * Scale + 40 - 2;
                    const int Px = int((X - Box.Left) * PerPoint), Py = int((Box.Bottom - Y) * PerPoint);
                    bool Found = false;
                    for (int dy = -2 * PerPoint; dy <= 2 * PerPoint && !Found; ++dy)
                        for (int dx = -2 * PerPoint; dx <= 2 * PerPoint && !Found; ++dx) {
                            const int Qx = Px + dx, Qy = Py + dy;
                            Found = Qx >= 0 && Qy >= 0 && Qx < Picture.Width && Qy < Picture.Height &&
                                    InkAt[std::size_t(Qy)][std::size_t(Qx)];
                        }
                    Covered += Found;
                }
        }
        ASSERT_GT(Edges, 1000);
        EXPECT_GE(Covered, Edges * 99 / 100) << Covered << " of " << Edges << " edge pixels carry a stroke";
    }
}
