// The cutting outlines. Numbers are written by hand (two decimals, halves away from zero) so that no
// locale setting changes a file.
#include "export/CutOutline.h"

#include "platform/AtomicFile.h"
#include "platform/ShapeUnion.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns glyph shapes into joined closed contours and writes them as EPS or SVG text. For EPS,
// ExportOutlineEpsCut runs the whole chain: strokes become placed contours, CutContours joins
// them, CutEpsLines formats them and the lines are saved. CutSvgText takes contours that are
// already joined and placed. Both formats get their coordinates from Fixed2, and both close each
// contour themselves, so a contour doesn't repeat its first point.
std::string Fixed2(double V) {
    const double R = std::round(std::abs(V) * 100);
    const auto Cents = static_cast<long long>(R);
    std::string S;
    // The sign depends on the rounded value as well: -0.004 gives "0.00", not "-0.00".
    if (V < 0 && Cents != 0) S += '-';
    S += std::to_string(Cents / 100);
    S += '.';
    // Two separate digits keep the leading zero: 5.07 is 507 cents, written as "5.07".
    const long long Frac = Cents % 100;
    S += char('0' + Frac / 10);
    S += char('0' + Frac % 10);
    return S;
}

} // namespace

std::vector<TContour> CutContours(std::vector<std::vector<TContour>> Glyphs) {
    std::vector<TContour> All;
    for (auto& Glyph : Glyphs) {
        // The sum's sign is that of the outer contours, since holes wind the other way and are
        // smaller: -100 with a hole of +30 gives -70. The whole glyph is then reversed, which
        // keeps its holes opposite. Without this, overlapping glyphs of opposite winding would
        // cancel out in the union.
        double Area = 0;
        for (const TContour& C : Glyph) Area += SignedArea(C);
        for (TContour& C : Glyph) {
            if (Area < 0) std::reverse(C.begin(), C.end());
            All.push_back(std::move(C));
        }
    }
    return UnionContours(All);
}

std::vector<std::vector<TContour>> PlacedStrokeContours(TGlyphList& Glyphs, const TRect& R, const TRect& PaintBounds) {
    std::vector<TRect> Bounds(Glyphs.size());
    double W = 0;
    for (std::size_t i = 0; i < Glyphs.size(); ++i) {
        Glyphs[i]->GetBounds(Bounds[i]);
        W += double(Bounds[i].Right) - Bounds[i].Left + 1;
    }
    // The 10 is a margin of 5 on each side, the left one added to X below: an R 510 wide and a W
    // of 250 give scale 2. An empty list gives 0 instead of a division by zero.
    const double Scale = W > 0 ? double(R.Right - R.Left - 10) / W : 0;
    const int Top = PaintBounds.Top;
    std::vector<std::vector<TContour>> Result;
    double Offset = 0;
    for (std::size_t i = 0; i < Glyphs.size(); ++i) {
        const TStrokeCollection& Strokes = *Glyphs[i];
        const TRect& B = Bounds[i];
        std::vector<TContour> Glyph;
        int Contour = -1;
        TStroke S;
        for (int k = 0; k < Strokes.Count(); ++k) {
            Strokes.GetStroke(k, S);
            // The empty test opens a contour for the first stroke whatever its number, even -1.
            if (Glyph.empty() || S.Contour != Contour) Glyph.emplace_back();
            Contour = S.Contour;
            // Only start points are taken: a stroke's end is the next one's start, and the last
            // returns to the first.
            const TPoint2 P{(S.X1 - B.Left + Offset) * Scale + 5, (S.Y1 - double(B.Top)) * Scale + 40 - Top - 1};
            if (Glyph.back().empty() || Glyph.back().back() != P) Glyph.back().push_back(P);
        }
        for (TContour& C : Glyph)
            if (C.size() > 1 && C.front() == C.back()) C.pop_back();
        // Fewer than three points enclose no area.
        std::erase_if(Glyph, [](const TContour& C) { return C.size() < 3; });
        if (!Glyph.empty()) Result.push_back(std::move(Glyph));
        // Advances even for a glyph without contours, so that a blank keeps its room; the step
        // must match the one summed into W.
        Offset += double(B.Right) - B.Left + 1;
        // Strokes refers to this object, so it may be freed only after its last use.
        Glyphs[i].reset();
    }
    Glyphs.clear();
    return Result;
}

std::vector<std::string> CutEpsLines(const std::vector<TContour>& Contours, const TRect& PaintBounds) {
    std::vector<std::string> Lines;
    InitEpsHeader(Lines, PaintBounds);
    // Starts at the paint bounds and only grows, with one unit of room around each point.
    double MinX = PaintBounds.Left, MinY = PaintBounds.Top, MaxX = PaintBounds.Right, MaxY = PaintBounds.Bottom;
    for (const TContour& C : Contours) {
        Lines.push_back("newpath");
        for (std::size_t i = 0; i < C.size(); ++i) {
            Lines.push_back(Fixed2(C[i][0]) + " " + Fixed2(C[i][1]) + (i == 0 ? " moveto" : " lineto"));
            MinX = std::min(MinX, C[i][0] - 1), MaxX = std::max(MaxX, C[i][0] + 1);
            MinY = std::min(MinY, C[i][1] - 1), MaxY = std::max(MaxY, C[i][1] + 1);
        }
        Lines.push_back("closepath");
        Lines.push_back("0.0 0.0 0.0 C stroke");
    }
    // Replaces the second header line, so InitEpsHeader must have put the bounding box there.
    // Rounding goes outwards: -0.4 becomes -1 and 200.2 becomes 201.
    Lines[1] = "%%BoundingBox: " + std::to_string(long(std::floor(MinX))) + " " + std::to_string(long(std::floor(MinY))) +
               " " + std::to_string(long(std::ceil(MaxX))) + " " + std::to_string(long(std::ceil(MaxY)));
    Lines.insert(Lines.end(), {"", "grestore", "showpage"});
    return Lines;
}

void ExportOutlineEpsCut(std::u16string_view Text, const TFont& Font, int Precision, const std::string& FileName) {
    TGlyphList Glyphs;
    GetTextOutlines(Text, Font, Precision, Glyphs);
    // The same bounds serve for placement and for the header, so both use one coordinate origin.
    const auto Contours = CutContours(PlacedStrokeContours(Glyphs, DesignPaintBounds, DesignPaintBounds));
    SaveEpsLines(CutEpsLines(Contours, DesignPaintBounds), FileName);
}

std::string CutSvgText(const std::vector<TContour>& Contours, int Width, int Height) {
    std::string S = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                    std::to_string(Width) + "\" height=\"" + std::to_string(Height) + "\" viewBox=\"0 0 " +
                    std::to_string(Width) + " " + std::to_string(Height) + "\">\n";
    // Without contours the SVG stays well formed, just without a path. A triangle becomes "M0.00
    // 0.00L10.00 0.00L0.00 5.00Z".
    if (!Contours.empty()) {
        S += "<path fill=\"none\" stroke=\"#000000\" stroke-width=\"0.1\" d=\"";
        for (const TContour& C : Contours) {
            for (std::size_t i = 0; i < C.size(); ++i) {
                S += i == 0 ? "M" : "L";
                S += Fixed2(C[i][0]) + " " + Fixed2(C[i][1]);
            }
            S += "Z";
        }
        S += "\"/>\n";
    }
    S += "</svg>\n";
    return S;
}
