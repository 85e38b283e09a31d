// The union of contours: overlapping pieces become one outline, holes stay holes and wind the other
// way, same-direction nesting fills, and the outlines of real glyphs never cross themselves or each
// other; the triangulation covers exactly the union's area.
#include "platform/GlyphContours.h"
#include "platform/ShapeUnion.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TContour Square(double X, double Y, double S, bool Clockwise = false) {
    TContour C{{X, Y}, {X + S, Y}, {X + S, Y + S}, {X, Y + S}};
    if (Clockwise) std::reverse(C.begin(), C.end());
    return C;
}

double TotalArea(const std::vector<TContour>& Contours) {
    double A = 0;
    for (const TContour& C : Contours) A += SignedArea(C);
    return A;
}

double TriangleArea(const std::vector<TTriangle2>& Triangles) {
    double A = 0;
    for (const auto& T : Triangles)
        A += ((T[1][0] - T[0][0]) * (T[2][1] - T[0][1]) - (T[2][0] - T[0][0]) * (T[1][1] - T[0][1])) / 2;
    return A;
}

// True when segments AB and CD cross at a point inside both (touching at an end does not count).
bool Cross(const TPoint2& A, const TPoint2& B, const TPoint2& C, const TPoint2& D) {
    auto Side = [](const TPoint2& P, const TPoint2& Q, const TPoint2& R) {
        return (Q[0] - P[0]) * (R[1] - P[1]) - (Q[1] - P[1]) * (R[0] - P[0]);
    };
    const double D1 = Side(A, B, C), D2 = Side(A, B, D), D3 = Side(C, D, A), D4 = Side(C, D, B);
    return ((D1 > 0 && D2 < 0) || (D1 < 0 && D2 > 0)) && ((D3 > 0 && D4 < 0) || (D3 < 0 && D4 > 0));
}

std::size_t Crossings(const std::vector<TContour>& Contours) {
    std::vector<std::pair<TPoint2, TPoint2>> Edges;
    for (const TContour& C : Contours)
        for (std::size_t i = 0; i < C.size(); ++i) Edges.push_back({C[i], C[(i + 1) % C.size()]});
    std::size_t N = 0;
    for (std::size_t i = 0; i < Edges.size(); ++i)
        for (std::size_t j = i + 1; j < Edges.size(); ++j)
            N += Cross(Edges[i].first, Edges[i].second, Edges[j].first, Edges[j].second);
    return N;
}

} // namespace

TEST(ShapeUnion, SimpleShapes) {
    struct {
        const char* Name;
        std::vector<TContour> In;
        std::size_t Contours;
        double Area; // signed: holes count negative
    } const Cases[] = {
        {"two overlapping squares", {Square(0, 0, 2), Square(1, 1, 2)}, 1, 7},
        {"the same squares clockwise", {Square(0, 0, 2, true), Square(1, 1, 2, true)}, 1, 7},
        {"square with a hole", {Square(0, 0, 4), Square(1, 1, 2, true)}, 2, 12},
        {"nested squares of one direction", {Square(0, 0, 4), Square(1, 1, 2)}, 1, 16},
        {"apart", {Square(0, 0, 1), Square(3, 0, 1)}, 2, 2},
        {"nothing", {}, 0, 0},
    };
    for (const auto& C : Cases) {
        const auto U = UnionContours(C.In);
        EXPECT_EQ(U.size(), C.Contours) << C.Name;
        EXPECT_NEAR(TotalArea(U), C.Area, 1e-9) << C.Name;
        EXPECT_EQ(Crossings(U), 0u) << C.Name;
        // The union's triangulation covers the same area, every triangle counter-clockwise.
        const auto T = FillContours(U);
        EXPECT_NEAR(TriangleArea(T), C.Area, 1e-9) << C.Name;
        for (const auto& Tri : T)
            EXPECT_GE((Tri[1][0] - Tri[0][0]) * (Tri[2][1] - Tri[0][1]) - (Tri[2][0] - Tri[0][0]) * (Tri[1][1] - Tri[0][1]), 0)
                << C.Name;
    }
}

TEST(ShapeUnion, OutlinesOfRealTextNeverCross) {
    struct {
        const char* Face;
        std::u16string Text;
    } const Cases[] = {
        {"AR PL UMing CN", u"\u798F\u79C4"},  // 福禄 (TrueType, quadratic, overlapping strokes)
        {"Noto Sans CJK SC", u"\u5BFF\u559C"}, // 寿喜 (CFF, cubic)
        {"DejaVu Sans", u"AB8@"},              // holes
        {"DejaVu Sans", u"VAVA"},              // neighbours that touch
    };
    for (const auto& C : Cases) {
        TFont F;
        F.Name = C.Face;
        const auto In = TextContours(F, C.Text, 0.002);
        ASSERT_FALSE(In.empty()) << C.Face;
        const auto U = UnionContours(In);
        EXPECT_EQ(Crossings(U), 0u) << C.Face;
        // The union fills what the non-zero rule fills in the glyphs themselves.
        const double Area = TriangleArea(FillContours(In));
        EXPECT_GT(Area, 0) << C.Face;
        EXPECT_NEAR(TotalArea(U), Area, Area * 1e-9) << C.Face;
        EXPECT_NEAR(TriangleArea(FillContours(U)), Area, Area * 1e-9) << C.Face;
        EXPECT_LE(U.size(), In.size()) << C.Face;
    }
}

TEST(ShapeUnion, TextContoursWindCounterClockwiseWhateverTheFace) {
    for (const char* Face : {"AR PL UMing CN", "Noto Sans CJK SC", "DejaVu Sans"}) {
        TFont F;
        F.Name = Face;
        double Advance = 0;
        const auto C = TextContours(F, u"\u53E3", 0.002, &Advance); // 口: one outer contour, one hole
        EXPECT_GT(TotalArea(C), 0) << Face;
        EXPECT_GT(Advance, 0.5) << Face;
    }
    // A character no font has still gives the fallback glyph, never nothing.
    TFont F;
    F.Name = "DejaVu Sans";
    EXPECT_FALSE(TextContours(F, u"\U000F0000", 0.002).empty());
}
