// Lines, spacing, vertical columns and warp, measured on the glyph boxes the layout gives the
// rasteriser and the vector exports (TTextRasterizer::CellOutline).
#include "platform/TextRasterizer.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>

namespace {
TFont FontOf(const char* Name, int Height = -60) {
    TFont F;
    F.Name = Name;
    F.Height = Height;
    F.Charset = GB2312_CHARSET;
    return F;
}

struct TBox {
    double Left, Top, Right, Bottom;
    double Cx() const { return (Left + Right) / 2; }
    double Cy() const { return (Top + Bottom) / 2; }
    double W() const { return Right - Left; }
    double H() const { return Bottom - Top; }
};

// The ink box of each outlined glyph, in layout order (underline bars left out).
std::vector<TBox> Boxes(const TFont& F, std::u16string_view Text, const TTextLayoutOptions& O = {}) {
    std::vector<TBox> R;
    for (const auto& G : TTextRasterizer::Instance().CellOutline(F, Text, O)) {
        TBox B{1e9, 1e9, -1e9, -1e9};
        for (std::size_t I = 0; I < G.X.size(); ++I) {
            B.Left = std::min(B.Left, G.X[I]), B.Right = std::max(B.Right, G.X[I]);
            B.Top = std::min(B.Top, G.Y[I]), B.Bottom = std::max(B.Bottom, G.Y[I]);
        }
        R.push_back(B);
    }
    return R;
}

TTextLayoutOptions Vertical(int LineSpacing = 100) {
    TTextLayoutOptions O;
    O.Vertical = true;
    O.LineSpacing = LineSpacing;
    return O;
}
} // namespace

TEST(TextLayout, LinesSplitAtEveryKindOfBreak) {
    const struct {
        std::u16string_view Text;
        std::vector<std::u16string_view> Lines;
    } Cases[] = {
        {u"", {u""}},
        {u"福", {u"福"}},
        {u"春\n福", {u"春", u"福"}},
        {u"春\r\n福", {u"春", u"福"}},
        {u"春\r福", {u"春", u"福"}},
        {u"春\u2028福\u2029寿", {u"春", u"福", u"寿"}},
        {u"春\n\n福", {u"春", u"", u"福"}},
        {u"福\n", {u"福", u""}},
        {u"春\\n福", {u"春\\n福"}}, // a backslash and an n are text
    };
    for (const auto& C : Cases) {
        EXPECT_EQ(SplitLines(C.Text), C.Lines);
        EXPECT_EQ(HasLineBreak(C.Text), C.Lines.size() > 1);
    }
}

TEST(TextLayout, VerticalOrientationFollowsUax50) {
    using V = TVerticalOrientation;
    const struct {
        char32_t C;
        V Want;
    } Cases[] = {
        {U'福', V::voU},  {U'あ', V::voU},  {U'가', V::voU},  {U'Ａ', V::voU},  {U'©', V::voU},
        {U'①', V::voU},   {U'A', V::voR},   {U'z', V::voR},   {U'7', V::voR},   {U'—', V::voR},
        {U'…', V::voR},   {U'。', V::voTu}, {U'、', V::voTu}, {U'，', V::voTu}, {U'！', V::voTu},
        {U'「', V::voTr}, {U'」', V::voTr}, {U'《', V::voTr}, {U'（', V::voTr}, {U'：', V::voTr},
        {U'；', V::voTr}, {U'ー', V::voTr}, {U'ぁ', V::voTu}, {U'\U00020000', V::voU},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(VerticalOrientationOf(C.C), C.Want) << std::hex << unsigned(C.C);
}

// Without options a line is the classic run: each character's own outline at the pen position the
// run's measured prefix gives, on the face's ascent.
TEST(TextLayout, ASingleLineIsTheClassicRun) {
    auto& R = TTextRasterizer::Instance();
    for (const char* Name : {"AR PL UMing CN", "DejaVu Sans"}) {
        SCOPED_TRACE(Name);
        const TFont F = FontOf(Name, -47);
        const std::u16string Text = u"福寿AV";
        const auto Cells = R.CellOutline(F, Text);
        ASSERT_EQ(Cells.size(), Text.size());
        const int Ascent = R.Metrics(F).Ascent;
        for (std::size_t I = 0; I < Text.size(); ++I) {
            TTextRasterizer::TRawOutline Raw;
            ASSERT_TRUE(R.RawOutline(F, Text[I], Raw));
            const double Pen = R.TextExtent(F, std::u16string_view(Text).substr(0, I)).cx;
            ASSERT_EQ(Raw.X.size(), Cells[I].X.size());
            for (std::size_t P = 0; P < Raw.X.size(); ++P) {
                EXPECT_DOUBLE_EQ(Cells[I].X[P], Pen + Raw.X[P] * Raw.Scale);
                EXPECT_DOUBLE_EQ(Cells[I].Y[P], Ascent - Raw.Y[P] * Raw.Scale);
            }
        }
        EXPECT_EQ(R.TextExtent(F, Text, TTextLayoutOptions{}), R.TextExtent(F, Text));
    }
}

// Options that change nothing for one line (centred, a warp of 0) give the very same outlines.
TEST(TextLayout, NeutralOptionsChangeNothingOnOneLine) {
    auto& R = TTextRasterizer::Instance();
    TFont F = FontOf("AR PL UMing CN", -50);
    F.Underline = true;
    TTextLayoutOptions Centre, Arc0, Wave0, Spacing100;
    Centre.Align = TLineAlign::laCenter;
    Arc0.Warp = wsArc;
    Wave0.Warp = wsWave;
    Spacing100.Align = TLineAlign::laEnd;
    const auto Plain = R.CellOutline(F, u"福禄寿");
    for (const TTextLayoutOptions& O : {Centre, Arc0, Wave0, Spacing100}) {
        const auto Cells = R.CellOutline(F, u"福禄寿", O);
        ASSERT_EQ(Cells.size(), Plain.size());
        for (std::size_t I = 0; I < Cells.size(); ++I) {
            EXPECT_EQ(Cells[I].X, Plain[I].X);
            EXPECT_EQ(Cells[I].Y, Plain[I].Y);
        }
        EXPECT_EQ(R.TextExtent(F, u"福禄寿", O), R.TextExtent(F, u"福禄寿"));
    }
}

TEST(TextLayout, LettersSpreadByTheLetterSpacing) {
    auto& R = TTextRasterizer::Instance();
    const TFont F = FontOf("AR PL UMing CN");
    const int Advance = R.TextExtent(F, u"福").cx;
    for (const int Spacing : {0, 7, 25, -10}) {
        SCOPED_TRACE(Spacing);
        TTextLayoutOptions O;
        O.LetterSpacing = Spacing;
        const auto B = Boxes(F, u"福福福", O);
        ASSERT_EQ(B.size(), 3u);
        EXPECT_DOUBLE_EQ(B[1].Left - B[0].Left, Advance + Spacing);
        EXPECT_DOUBLE_EQ(B[2].Left - B[1].Left, Advance + Spacing);
        // Between characters only: nothing after the last one.
        EXPECT_EQ(R.TextExtent(F, u"福福福", O).cx, 3 * Advance + 2 * Spacing);
    }
}

TEST(TextLayout, LinesStackByTheLineSpacing) {
    auto& R = TTextRasterizer::Instance();
    const TFont F = FontOf("AR PL UMing CN");
    const int Cell = R.Metrics(F).Height, Advance = R.TextExtent(F, u"福").cx;
    for (const int Percent : {100, 150, 60}) {
        SCOPED_TRACE(Percent);
        TTextLayoutOptions O;
        O.LineSpacing = Percent;
        const int Distance = int(std::nearbyint(Cell * Percent / 100.0));
        const auto B = Boxes(F, u"福\n福\n福", O);
        ASSERT_EQ(B.size(), 3u);
        EXPECT_DOUBLE_EQ(B[1].Top - B[0].Top, Distance);
        EXPECT_DOUBLE_EQ(B[2].Top - B[1].Top, Distance);
        EXPECT_DOUBLE_EQ(B[1].Left, B[0].Left);
        EXPECT_EQ(R.TextExtent(F, u"福\n福\n福", O), (TSize{Advance, 2 * Distance + Cell}));
    }
    // A line break in the default options makes lines too (no box for the break itself).
    EXPECT_EQ(R.TextExtent(FontOf("AR PL UMing CN"), u"福\r\n福").cy, Cell * 2);
}

TEST(TextLayout, EachLineIsAlignedAcrossTheWidest) {
    auto& R = TTextRasterizer::Instance();
    const TFont F = FontOf("AR PL UMing CN");
    const int A = R.TextExtent(F, u"福").cx;
    const struct {
        TLineAlign Align;
        int Shift; // of the short line's box against the long line's first
    } Cases[] = {{TLineAlign::laStart, 0}, {TLineAlign::laCenter, A}, {TLineAlign::laEnd, 2 * A}};
    for (const auto& C : Cases) {
        TTextLayoutOptions O;
        O.Align = C.Align;
        const auto B = Boxes(F, u"福福福\n福", O);
        ASSERT_EQ(B.size(), 4u);
        EXPECT_DOUBLE_EQ(B[3].Left - B[0].Left, C.Shift) << int(C.Align);
        EXPECT_EQ(R.TextExtent(F, u"福福福\n福", O).cx, 3 * A);
    }
}

// A couplet: the first line is the right column; characters go down it.
TEST(TextLayout, VerticalColumnsRunRightToLeftAndCharactersDown) {
    auto& R = TTextRasterizer::Instance();
    for (const char* Name : {"AR PL UMing CN", "Noto Sans CJK SC", "WenQuanYi Zen Hei"}) {
        SCOPED_TRACE(Name);
        const TFont F = FontOf(Name);
        const int Cell = R.Metrics(F).Height;
        const auto B = Boxes(F, u"春回大地\n福满人间", Vertical());
        EXPECT_NEAR(R.TextExtent(F, u"春回大地", Vertical()).cy, 4 * R.Metrics(F).EmHeight, 4);
        ASSERT_EQ(B.size(), 8u);
        const TSize Size = R.TextExtent(F, u"春回大地\n福满人间", Vertical());
        EXPECT_EQ(Size.cx, 2 * Cell);
        for (int I = 0; I < 3; ++I) {
            EXPECT_LT(B[I].Bottom, B[I + 1].Top + 2) << I; // next character lower down
            EXPECT_NEAR(B[I].Cx(), B[I + 1].Cx(), 2);      // in the same column
        }
        EXPECT_NEAR(B[0].Cx() - B[4].Cx(), Cell, 2);                      // the second column left
        EXPECT_NEAR(B[0].Cx(), Size.cx - Cell / 2.0, Cell / 8.0);         // each in the middle of its
        EXPECT_NEAR(B[4].Cx(), Cell / 2.0, Cell / 8.0);                   // column
        EXPECT_GE(B[0].Top, -3); // ink may reach a little past the em, as past the cell across
        EXPECT_LE(B[3].Bottom, Size.cy + 3);
        EXPECT_NEAR(R.TextExtent(F, u"春回大地\n福满人间", Vertical(150)).cx, 2.5 * Cell, 1);
    }
}

// Latin in a column lies on its side (a quarter clockwise), one letter after the other downwards.
TEST(TextLayout, LatinInAColumnIsTurnedAQuarterClockwise) {
    const TFont F = FontOf("AR PL UMing CN");
    const auto Flat = Boxes(F, u"福AI");
    const auto B = Boxes(F, u"福AI", Vertical());
    ASSERT_EQ(B.size(), 3u);
    EXPECT_NEAR(B[1].W(), Flat[1].H(), 0.01);
    EXPECT_NEAR(B[1].H(), Flat[1].W(), 0.01);
    EXPECT_GT(B[1].Top, B[0].Bottom - 1);
    EXPECT_GT(B[2].Top, B[1].Top);
    // Clockwise, not counter-clockwise: an L's stem (its heavy stroke) goes to the top; turned the
    // other way it would lie along the bottom.
    const TSize Size = TTextRasterizer::Instance().TextExtent(F, u"L", Vertical());
    TBitmap8 B8;
    B8.SetBandSize(Size.cx, Size.cy);
    TTextRasterizer::Instance().Prepare(F, u"L", {0, 0}, Vertical())->RenderBand(B8, 0);
    const TBox Ink = Boxes(F, u"L", Vertical())[0];
    long Top = 0, Bottom = 0;
    const int Y0 = int(Ink.Top), Y1 = int(Ink.Bottom), X0 = int(Ink.Left), X1 = int(Ink.Right);
    for (int Y = Y0; Y < Y1; ++Y)
        for (int X = X0; X < X1; ++X) {
            const int V = B8.ScanLine(Y)[X];
            if (Y < Y0 + (Y1 - Y0) / 4) Top += V;
            if (Y >= Y1 - (Y1 - Y0) / 4) Bottom += V;
        }
    EXPECT_GT(Top, 2 * Bottom);
}

// Vertical punctuation: the full stop and the comma go to the upper right of their square, by the
// face's vertical forms (Noto) or moved there where a face has none; a face whose vertical form
// centres them (the Ming face, set the Taiwanese way) keeps its own. The corner bracket lies across.
TEST(TextLayout, VerticalPunctuationTakesItsVerticalPlace) {
    auto& R = TTextRasterizer::Instance();
    const struct {
        const char* Name;
        bool Centred;
    } Faces[] = {{"Noto Sans CJK SC", false}, {"WenQuanYi Zen Hei", false}, {"AR PL UMing CN", true}};
    for (const auto& Face : Faces) {
        SCOPED_TRACE(Face.Name);
        const TFont F = FontOf(Face.Name);
        const int Em = R.Metrics(F).EmHeight;
        for (const std::u16string_view Text : {std::u16string_view(u"福。"), std::u16string_view(u"福，")}) {
            const auto B = Boxes(F, Text, Vertical());
            ASSERT_EQ(B.size(), 2u);
            const double Centre = R.TextExtent(F, Text, Vertical()).cx / 2.0;
            // Its square lies below the character before, one vertical advance high.
            const double Top = R.TextExtent(F, u"福", Vertical()).cy, Square = R.TextExtent(F, Text, Vertical()).cy - Top;
            EXPECT_NEAR(Square, Em, 1);
            if (Face.Centred) {
                EXPECT_GT(B[1].Cx(), Centre - Em / 8.0);
                EXPECT_LT(B[1].Cy(), Top + Square / 2 + Em / 8.0);
            } else {
                EXPECT_GT(B[1].Cx(), Centre + Em / 8.0); // right of the middle
                EXPECT_LT(B[1].Cy(), Top + Square / 2);  // in the upper half of its square
            }
        }
        const auto Bracket = Boxes(F, u"「", Vertical()), FlatBracket = Boxes(F, u"「");
        EXPECT_GT(FlatBracket[0].H(), FlatBracket[0].W());
        EXPECT_GT(Bracket[0].W(), Bracket[0].H());
    }
}

TEST(TextLayout, AnArcLiftsTheMiddleAndAWaveRisesThenFalls) {
    auto& R = TTextRasterizer::Instance();
    const TFont F = FontOf("AR PL UMing CN");
    TTextLayoutOptions Arc;
    Arc.Warp = wsArc;
    for (const int Amount : {50, -50, 100}) {
        SCOPED_TRACE(Amount);
        Arc.WarpAmount = Amount;
        const auto B = Boxes(F, u"福福福福福", Arc);
        ASSERT_EQ(B.size(), 5u);
        if (Amount > 0) {
            EXPECT_LT(B[2].Top, B[0].Top - 2);
            EXPECT_LT(B[2].Top, B[4].Top - 2);
        } else {
            EXPECT_GT(B[2].Top, B[0].Top + 2);
            EXPECT_GT(B[2].Top, B[4].Top + 2);
        }
        EXPECT_NEAR(B[0].Top, B[4].Top, 3); // symmetric, but for the glyph's own ink
        // The ends lean: the first glyph's box grows wider than upright.
        EXPECT_GT(B[0].H(), Boxes(F, u"福")[0].H() + 1);
        const TSize Size = R.TextExtent(F, u"福福福福福", Arc);
        for (const TBox& G : B) {
            EXPECT_GE(G.Left, -1);
            EXPECT_GE(G.Top, -1);
            EXPECT_LE(G.Right, Size.cx + 1);
            EXPECT_LE(G.Bottom, Size.cy + 1);
        }
    }
    TTextLayoutOptions Wave;
    Wave.Warp = wsWave;
    Wave.WarpAmount = 30;
    const auto W = Boxes(F, u"福福福福", Wave);
    ASSERT_EQ(W.size(), 4u);
    EXPECT_LT(W[0].Cy(), W[2].Cy() - 5); // the first quarter up, the third down
    EXPECT_LT(W[1].Cy(), W[3].Cy() - 5);
    // Vertical text warps along its columns: the arc bows the middle to the right (the columns' top).
    TTextLayoutOptions VArc = Vertical();
    VArc.Warp = wsArc;
    VArc.WarpAmount = 60;
    const auto V = Boxes(F, u"福福福福福", VArc);
    ASSERT_EQ(V.size(), 5u);
    EXPECT_GT(V[2].Cx(), V[0].Cx() + 2);
    EXPECT_GT(V[2].Cx(), V[4].Cx() + 2);
}
