// The outline converter on outline records built in code (the walk, rounding, flattening, the
// collection's contract) and on real faces (a TrueType face, a CFF face, the alias names).
#include "OutlineFixtures.h"
#include "export/TTFToVector.h"
#include "platform/TextRasterizer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <gtest/gtest.h>
#include <set>

namespace {

std::vector<TStroke> Strokes(const TStrokeCollection& C) {
    std::vector<TStroke> R(std::size_t(C.Count()));
    for (int i = 0; i < C.Count(); ++i)
        C.GetStroke(i, R[std::size_t(i)]);
    return R;
}

std::vector<TStroke> Walk(const std::vector<std::uint8_t>& Buffer, int Precision = 8) {
    TTTFToVectorConverter Converter;
    Converter.SetPrecision(Precision);
    return Strokes(*Converter.StrokesFromOutline(Buffer));
}

TFont FontNamed(const std::string& Name) {
    TFont F;
    F.Name = Name;
    F.Charset = GB2312_CHARSET;
    return F;
}

std::unique_ptr<TStrokeCollection> GlyphStrokes(const std::string& FontName, std::uint32_t Code,
                                                bool Unicode = true, int Precision = 10) {
    TTTFToVectorConverter Converter;
    Converter.UNICODE = Unicode;
    Converter.SetFont(FontNamed(FontName));
    Converter.SetPrecision(Precision);
    return Converter.GetGlyphStrokes(Code);
}

} // namespace

TEST(Converter, LineContoursGiveOneStrokePerPointAndCloseOnlyWhenOpen) {
    const auto Buf = TOutlineBuilder()
                         .Contour(0, 0)
                         .Line({{10, 0}, {10, 10}, {0, 10}}) // open: a closing stroke follows
                         .Contour(20, 0)
                         .Line({{30, 0}, {30, 10}})
                         .Line({{20, 0}}) // ends on its start: no closing stroke
                         .Build();
    const std::vector<TStroke> Expected{{0, 0, 0, 10, 0},   {0, 10, 0, 10, 10}, {0, 10, 10, 0, 10},
                                        {0, 0, 10, 0, 0},   {1, 20, 0, 30, 0},  {1, 30, 0, 30, 10},
                                        {1, 30, 10, 20, 0}};
    EXPECT_EQ(Walk(Buf), Expected);
}

TEST(Converter, EqualPointsGiveNoStrokeButPointsRoundingTogetherDo) {
    const auto Buf = TOutlineBuilder().Contour(0, 0).Line({{0, 0}, {5, 0}, {5, 0}, {5.25, 0.25}, {0, 0}}).Build();
    const std::vector<TStroke> Expected{{0, 0, 0, 5, 0}, {0, 5, 0, 5, 0}, {0, 5, 0, 0, 0}};
    EXPECT_EQ(Walk(Buf), Expected);
}

TEST(Converter, RoundsHalfToEven) {
    struct TCase {
        double V;
        int Expected;
    } const Cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {2.5000152587890625, 3}};
    for (const TCase& C : Cases) {
        TStrokeCollection S;
        TTTFToVectorConverter::AddStroke(S, 0, {C.V, -C.V}, {0, 0});
        TStroke R;
        S.GetStroke(0, R);
        EXPECT_EQ(R.X1, C.Expected) << C.V;
        EXPECT_EQ(R.Y1, -C.Expected) << C.V;
    }
}

TEST(Converter, FixedToFloatReadsSignedIntegerAndUnsignedFraction) {
    EXPECT_EQ(TTTFToVectorConverter::FixedToFloat({0x8000, -1}), -0.5);
    EXPECT_EQ(TTTFToVectorConverter::FixedToFloat({0x4000, 3}), 3.25);
    EXPECT_EQ(TTTFToVectorConverter::FixedToFloat({1, 1}), 1 + 1.0 / 65536);
    EXPECT_EQ(TTTFToVectorConverter::FixedToFloat({0xFFFF, -32768}), -32768 + 65535.0 / 65536);
}

TEST(Converter, PrecisionOneCutsEachQuadraticPieceIntoOneStroke) {
    // Three control points: pieces (0,0)-(50,50) via (0,100), (50,50)-(100,0) via (100,100)... with
    // the implied midpoint between the two control points.
    const auto Buf = TOutlineBuilder().Contour(0, 0).QSpline({{0, 100}, {100, 100}, {100, 0}}).Build();
    const std::vector<TStroke> Expected{{0, 0, 0, 50, 100}, {0, 50, 100, 100, 0}, {0, 100, 0, 0, 0}};
    EXPECT_EQ(Walk(Buf, 1), Expected);
}

TEST(Converter, PrecisionTenGivesAtMostTenStrokesPerPieceEndingOnTheEnd) {
    const auto Buf = TOutlineBuilder().Contour(0, 0).QSpline({{0, 1000}, {1000, 1000}, {1000, 0}}).Build();
    const auto S = Walk(Buf, 10);
    ASSERT_EQ(S.size(), 21u); // two pieces of ten and the closing line
    EXPECT_EQ((std::pair{S[9].X2, S[9].Y2}), (std::pair{500, 1000}));   // the implied on-curve midpoint
    EXPECT_EQ((std::pair{S[19].X2, S[19].Y2}), (std::pair{1000, 0}));   // the record's last point
    // Every point lies on the quadratic pieces: t = 0.1 on the first piece is (5, 190).
    EXPECT_EQ((std::pair{S[0].X2, S[0].Y2}), (std::pair{5, 190}));
    for (std::size_t i = 1; i < 20; ++i)
        EXPECT_EQ((std::pair{S[i].X1, S[i].Y1}), (std::pair{S[i - 1].X2, S[i - 1].Y2})) << i;
}

TEST(Converter, LastStepSnapsToThePieceEndWhateverTheAccumulatedT) {
    // 1/3 and 1/7 do not add up to exactly 1, and 49 or 100 steps of 1/49 or 1/100 add up to a
    // little more than 1; the end must still be reached, once.
    for (const int Precision : {3, 7, 49, 100}) {
        TTTFToVectorConverter Converter;
        Converter.SetPrecision(Precision);
        TStrokeCollection S;
        TFloatPoint C{1000.25, 3.75};
        Converter.AddQSpline(S, 0, {0, 0}, {500, 2000}, C);
        EXPECT_EQ(C.X, 1000.25) << Precision;
        EXPECT_EQ(C.Y, 3.75) << Precision;
        EXPECT_EQ(S.Count(), Precision);
    }
}

TEST(Converter, CubicPiecesAreFlattenedToTheSamePrecision) {
    // A cubic whose control points sit on the chord at thirds is the straight line itself.
    const auto Buf = TOutlineBuilder().Contour(0, 0).CSpline({{300, 0}, {600, 0}, {900, 0}, {900, 300}, {900, 600}, {900, 900}}).Build();
    const auto S = Walk(Buf, 10);
    ASSERT_EQ(S.size(), 21u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_EQ(S[i].Y1, 0);
        EXPECT_EQ(S[i].X2, int(90 * (i + 1))) << i;
    }
    EXPECT_EQ((std::pair{S[19].X2, S[19].Y2}), (std::pair{900, 900}));
    EXPECT_EQ((std::pair{S[20].X2, S[20].Y2}), (std::pair{0, 0})); // closing stroke
}

TEST(Converter, DamagedBufferEndsTheWalkInsideItsBounds) {
    auto Buf = TOutlineBuilder().Contour(0, 0).Line({{10, 0}, {10, 10}}).Build();
    // A record that claims more points than the buffer holds is not read.
    auto Long = Buf;
    Long[16 + 2] = 200;
    EXPECT_TRUE(Walk(Long).empty()); // the walk stops at the record; the contour is back at its start
    // A header whose size runs past the end stops the walk.
    Buf[0] = 200;
    EXPECT_TRUE(Walk(Buf).empty());
}

TEST(Converter, PrecisionTakesOneToHundredOnly) {
    TTTFToVectorConverter C;
    EXPECT_EQ(C.Precision(), 8);
    for (const int Bad : {0, -1, 101, 1000}) {
        C.SetPrecision(Bad);
        EXPECT_EQ(C.Precision(), 8) << Bad;
    }
    C.SetPrecision(1);
    EXPECT_EQ(C.Precision(), 1);
    C.SetPrecision(100);
    EXPECT_EQ(C.Precision(), 100);
}

TEST(StrokeCollection, BoundsAndIndexErrors) {
    TStrokeCollection S;
    TRect R{1, 2, 3, 4};
    S.GetBounds(R);
    EXPECT_EQ(R, (TRect{0, 0, 0, 0}));
    S.Add({0, 10, 20, 30, 5});
    S.GetBounds(R);
    EXPECT_EQ(R, (TRect{10, 5, 30, 20}));
    TStroke Out{7, 7, 7, 7, 7};
    for (const int Index : {-1, 1, 1000}) {
        try {
            S.GetStroke(Index, Out);
            ADD_FAILURE() << Index;
        } catch (const EListError& E) {
            EXPECT_STREQ(E.what(), "List out of bounds.");
            EXPECT_EQ(E.Data(), 0);
        }
        EXPECT_EQ(Out, (TStroke{7, 7, 7, 7, 7})) << "nothing copied";
    }
    S.FreeStrokes();
    EXPECT_EQ(S.Count(), 0);
}

TEST(ConverterOnFaces, TrueTypeAndCffFacesGiveClosedOutlinesWithContoursFromZero) {
    for (const char* Face : {"AR PL UMing CN", "Noto Sans CJK SC"}) {
        for (const char16_t Code : {u'\u6D4B', u'\u8BD5'}) {
            auto S = GlyphStrokes(Face, Code);
            ASSERT_TRUE(S) << Face;
            const auto All = Strokes(*S);
            ASSERT_GT(All.size(), 50u) << Face;
            EXPECT_EQ(All.front().Contour, 0);
            // Each contour is a closed chain: every stroke starts where the one before ended, and
            // the last returns to the first one's start.
            std::size_t First = 0;
            for (std::size_t i = 1; i <= All.size(); ++i) {
                if (i < All.size() && All[i].Contour == All[First].Contour) {
                    EXPECT_EQ((std::pair{All[i].X1, All[i].Y1}), (std::pair{All[i - 1].X2, All[i - 1].Y2}))
                        << Face << " stroke " << i;
                    continue;
                }
                EXPECT_EQ((std::pair{All[i - 1].X2, All[i - 1].Y2}), (std::pair{All[First].X1, All[First].Y1}))
                    << Face << " contour " << All[First].Contour;
                if (i < All.size()) {
                    EXPECT_EQ(All[i].Contour, All[First].Contour + 1);
                }
                First = i;
            }
        }
    }
}

TEST(ConverterOnFaces, OutlineRecordsKeepTheFacesCurveKinds) {
    auto Kinds = [](const char* Face) {
        TFont F = FontNamed(Face);
        F.Height = -1365;
        const auto Buf = GetGlyphOutlineNative(F, U'\u6D4B', TMat2{{0, 1}, {0, 0}, {0, 0}, {0, 1}});
        std::set<int> Seen;
        for (std::size_t At = 0; At < Buf.size();) {
            const std::size_t Cb = ReadU32(Buf.data() + At);
            for (std::size_t R = At + 16; R < At + Cb; R += 4 + 8 * ReadU16(Buf.data() + R + 2))
                Seen.insert(ReadU16(Buf.data() + R));
            At += Cb;
        }
        return Seen;
    };
    EXPECT_EQ(Kinds("AR PL UMing CN"), (std::set<int>{TT_PRIM_LINE, TT_PRIM_QSPLINE}));
    EXPECT_TRUE(Kinds("Noto Sans CJK SC").count(TT_PRIM_CSPLINE));
    EXPECT_FALSE(Kinds("Noto Sans CJK SC").count(TT_PRIM_QSPLINE));
}

TEST(ConverterOnFaces, ConvertsAtAnEmOf1365PixelsWithYUp) {
    // The straight-sided "H" of DejaVu Sans, against FreeType's own unhinted outline at 1365 pixels.
    TTTFToVectorConverter Converter;
    Converter.UNICODE = true;
    Converter.SetFont(FontNamed("DejaVu Sans"));
    auto S = Converter.GetGlyphStrokes(u'H');
    ASSERT_TRUE(S);
    EXPECT_EQ(Converter.Font().Height, -1365); // the converter keeps the conversion size
    TRect Bounds;
    S->GetBounds(Bounds);

    int Index = 0;
    const std::string File = TTextRasterizer::Instance().MatchedFile(FontNamed("DejaVu Sans"), &Index);
    FT_Library Lib;
    ASSERT_EQ(FT_Init_FreeType(&Lib), 0);
    FT_Face Face;
    ASSERT_EQ(FT_New_Face(Lib, File.c_str(), Index, &Face), 0);
    FT_Set_Pixel_Sizes(Face, 0, 1365);
    ASSERT_EQ(FT_Load_Char(Face, 'H', FT_LOAD_NO_HINTING), 0);
    FT_BBox Box;
    FT_Outline_Get_CBox(&Face->glyph->outline, &Box);
    EXPECT_NEAR(Bounds.Left, Box.xMin / 64.0, 1);
    EXPECT_NEAR(Bounds.Right, Box.xMax / 64.0, 1);
    EXPECT_NEAR(Bounds.Top, Box.yMin / 64.0, 1); // the lowest point: the baseline
    EXPECT_NEAR(Bounds.Bottom, Box.yMax / 64.0, 1);
    EXPECT_EQ(Bounds.Top, 0);
    EXPECT_GT(Bounds.Bottom, 900);
    FT_Done_Face(Face);
    FT_Done_FreeType(Lib);
}

TEST(ConverterOnFaces, CharactersWithoutOutlineGiveNone) {
    EXPECT_FALSE(GlyphStrokes("AR PL UMing CN", u' '));
    EXPECT_FALSE(GlyphStrokes("AR PL UMing CN", 0xD800)); // a lone surrogate half
    EXPECT_FALSE(GlyphStrokes("DejaVu Sans", 0xFFFF));    // a noncharacter: no face has it
}

TEST(ConverterOnFaces, WindowsFaceNamesAndCodePageCodesReachTheSameGlyph) {
    const auto Reference = Strokes(*GlyphStrokes("AR PL UMing CN", 0x6D4B));
    EXPECT_EQ(Strokes(*GlyphStrokes("\xE5\xAE\x8B\xE4\xBD\x93", 0x6D4B)), Reference); // 宋体
    EXPECT_EQ(Strokes(*GlyphStrokes("SimSun", 0x6D4B)), Reference);
    // The code page form: 0xB2E2 is the character in GB2312, read as one double-byte value.
    auto Ansi = GlyphStrokes("AR PL UMing CN", 0xB2E2, false);
    ASSERT_TRUE(Ansi);
    EXPECT_EQ(Strokes(*Ansi), Reference);
    EXPECT_FALSE(GlyphStrokes("AR PL UMing CN", 0xFFFF, false)); // no such code in the code page
}
