// Outline EPS: conversion, placement and the document text. Every number is an integer written with
// std::to_string, so no locale setting changes the file.
#include "export/OutlineEps.h"

#include "platform/AtomicFile.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// Ties go to the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4. The
// clamp comes before the cast because converting a double outside the range of int is undefined.
int RoundHalfEven(double V) {
    const double R = std::nearbyint(V);
    return int(std::clamp(R, -2147483647.0, 2147483647.0));
}

// Top is written as the lower y and Bottom as the upper one, because PostScript counts y upwards
// and lists the lower left corner first.
std::string BoundingBoxLine(const TRect& R) {
    return "%%BoundingBox: " + std::to_string(R.Left) + " " + std::to_string(R.Top) + " " +
           std::to_string(R.Right) + " " + std::to_string(R.Bottom);
}
} // namespace

TFont DefaultOutlineFont() {
    TFont F;
    F.Name = "\xE5\xAE\x8B\xE4\xBD\x93"; // 宋体
    F.Charset = GB2312_CHARSET;
    F.Color = clBlack;
    // Negative as in a Windows LOGFONT, meaning the height of the characters and not of the cell.
    F.Height = -37;
    return F;
}

// Works by code unit, so a surrogate pair yields two entries. List is not cleared first; callers
// that want one text pass an empty list.
void GetTextOutlines(std::u16string_view Text, const TFont& Font, int Precision, TGlyphList& List) {
    TTTFToVectorConverter Converter;
    Converter.UNICODE = true;
    Converter.SetFont(Font);
    Converter.SetPrecision(Precision);
    for (const char16_t Unit : Text) {
        auto Strokes = Converter.GetGlyphStrokes(Unit);
        // A null is replaced because OutlineEpsLines dereferences each entry without a test.
        List.push_back(Strokes ? std::move(Strokes) : std::make_unique<TStrokeCollection>());
    }
}

// The bounding box must stay the second line, since OutlineEpsLines later overwrites Lines[1]. The
// gsave here is closed by the grestore added at the end.
void InitEpsHeader(std::vector<std::string>& Lines, const TRect& R) {
    Lines.clear();
    Lines.insert(Lines.end(), {"%!PS-Adobe-2.0 EPSF-2.0",
                               BoundingBoxLine(R),
                               "%%EndComments",
                               "",
                               "gsave",
                               "",
                               "/threshold 0.05 def",
                               "",
                               "%% RGB color command - r g b C",
                               "/C { setrgbcolor } bind def",
                               "",
                               "%% Point - x_center y_center PointSize/2 0 360 r g b P",
                               "/P { C arc fill } bind def",
                               "",
                               "%% Segment - x2 y2 x1 y1 r g b S",
                               "/S { C moveto lineto stroke } bind def",
                               "",
                               "%% Flat-shaded triangle - x3 y3 x2 y2 x1 y1 r g b T",
                               "/T { C newpath moveto lineto lineto closepath fill } bind def",
                               "% The gouraudtriangle PostScript fragement below is free",
                               "% (written for this program; outline documents draw with S alone)"});
}

// Works in two passes: the first adds up the ink widths to find the scale, the second places and
// writes the strokes. With R 373 wide and glyphs 30 and 36 wide, W is 66 and the scale (373 - 10)
// / 66 = 5.5; the second glyph then starts at x = 30 * 5.5 + 5 = 170.
std::vector<std::string> OutlineEpsLines(TGlyphList& Glyphs, const TRect& R, const TRect& PaintBounds,
                                         const TDrawLine& Draw) {
    std::vector<std::string> Lines;
    std::vector<TRect> Bounds(Glyphs.size());
    double W = 0;
    for (std::size_t i = 0; i < Glyphs.size(); ++i) {
        Glyphs[i]->GetBounds(Bounds[i]);
        // Bounds include both edges, hence the + 1. Converting to double first keeps the
        // subtraction from overflowing int.
        W += double(Bounds[i].Right) - Bounds[i].Left + 1;
    }
    InitEpsHeader(Lines, PaintBounds);
    const int H = PaintBounds.Height();
    const int Top = PaintBounds.Top;
    // An empty text has no width to scale by: the document is written without strokes.
    const double Scale = W > 0 ? double(R.Right - R.Left - 10) / W : 0;
    // The box the file declares: the paint area's, widened to every stroke and its line width.
    int MinX = PaintBounds.Left, MinY = PaintBounds.Top, MaxX = PaintBounds.Right, MaxY = PaintBounds.Bottom;
    double Offset = 0;
    std::string Line;
    for (std::size_t i = 0; i < Glyphs.size(); ++i) {
        TStrokeCollection& Strokes = *Glyphs[i];
        const TRect& B = Bounds[i];
        TStroke S;
        for (int k = 0; k < Strokes.Count(); ++k) {
            Strokes.GetStroke(k, S);
            // Subtracting B.Left drops the glyph's own side bearing, so ink follows ink. The 5 is
            // the left half of the 10 taken off the width above, and the 40 lifts the row from the
            // bottom.
            const int X1 = RoundHalfEven((S.X1 - B.Left + Offset) * Scale) + 5;
            const int Y1 = RoundHalfEven((S.Y1 - double(B.Top)) * Scale) + 40;
            const int X2 = RoundHalfEven((S.X2 - B.Left + Offset) * Scale) + 5;
            const int Y2 = RoundHalfEven((S.Y2 - double(B.Top)) * Scale) + 40;
            // The screen counts y downwards, the strokes upwards: with H = 339, a Y1 of 40 is
            // drawn at 298. The file keeps y upwards, and with Top = 1 the same point is written
            // as 38.
            if (Draw) Draw(X1, H - Y1 - 1, X2, H - Y2 - 1);
            const int EY1 = Y1 - Top - 1, EY2 = Y2 - Top - 1;
            Line.clear();
            // S takes the colour off the stack first, then moves to the second point and draws to
            // the first, so the operands read x1 y1 x2 y2 r g b.
            Line += std::to_string(X1) + ".0 " + std::to_string(EY1) + ".0 " + std::to_string(X2) + ".0 " +
                    std::to_string(EY2) + ".0 0.0 0.0 0.0 S";
            Lines.push_back(Line);
            // The prologue sets no line width, so PostScript's default of 1 applies; one unit on
            // each side covers it.
            MinX = std::min({MinX, X1 - 1, X2 - 1});
            MaxX = std::max({MaxX, X1 + 1, X2 + 1});
            MinY = std::min({MinY, EY1 - 1, EY2 - 1});
            MaxY = std::max({MaxY, EY1 + 1, EY2 + 1});
        }
        Offset += double(B.Right) - B.Left + 1;
        // Strokes refers to this collection and must not be used after this point. Freeing as it
        // goes keeps memory from holding the strokes and their text in full.
        Glyphs[i].reset();
    }
    Glyphs.clear();
    // The final box is known only after the last stroke, so the line from InitEpsHeader is
    // replaced here.
    Lines[1] = BoundingBoxLine({MinX, MinY, MaxX, MaxY});
    Lines.insert(Lines.end(), {"", "grestore", "showpage"});
    return Lines;
}

std::string EpsText(const std::vector<std::string>& Lines) {
    // Measures first, two bytes a line for CR LF, so the text is built in one allocation.
    std::size_t Size = 0;
    for (const std::string& L : Lines)
        Size += L.size() + 2;
    std::string Text;
    Text.reserve(Size);
    for (const std::string& L : Lines) {
        Text += L;
        Text += "\r\n";
    }
    return Text;
}

void SaveEpsLines(const std::vector<std::string>& Lines, const std::string& FileName) {
    WriteFileAtomically(FileName, EpsText(Lines));
}

// Passes the design bounds both for scaling and for placement, as a window still at its design
// size does, so equal text, font and precision give the same document either way.
void ExportOutlineEps(std::u16string_view Text, const TFont& Font, int Precision,
                      const std::string& FileName) {
    TGlyphList Glyphs;
    GetTextOutlines(Text, Font, Precision, Glyphs);
    SaveEpsLines(OutlineEpsLines(Glyphs, DesignPaintBounds, DesignPaintBounds, nullptr), FileName);
}
