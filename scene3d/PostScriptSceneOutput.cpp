// The PostScript scene writer. The prologue defines C (colour), P (point), S (segment), T (flat
// triangle) and the Gouraud set: gouraudtriangle splits a triangle at its edge midpoints while the
// corner colours differ by threshold or more in some channel, and fills the pieces flat in the mean
// colour otherwise. Colours reach the file with two decimals, so the recursion always ends.
#include "scene3d/PostScriptSceneOutput.h"

#include "export/OutlineEps.h"
#include "platform/AtomicFile.h"
#include "scene3d/PsFormat.h"

#include <GL/gl.h>
#include <algorithm>
#include <cmath>

namespace {

// The strings go into the document as they stand and in this order, so bd has to come first: every
// later definition ends in it. Each gouraudtriangle call opens a dictionary of its own, which
// keeps c0, p and the midpoints of the outer call intact while the inner ones run. Its size, 13,
// is the exact number of names defined there: three corner colours, p, six midpoint coordinates
// and three midpoint colours. A further name needs a larger size, because a level 1 interpreter
// does not grow a dictionary.
const char* const GouraudProcedures[] = {
    "/bd { bind def } bind def",
    "% triangle: [x0 x1 x2 y0 y1 y2] [r g b] - the triangle filled in that colour",
    "/triangle { newpath aload pop setrgbcolor aload pop 4 -1 roll exch",
    "  6 2 roll 3 -1 roll exch 6 -2 roll moveto lineto lineto closepath fill } bd",
    "% computediff1: a b c - true when two of them differ by threshold or more",
    "/computediff1 { 2 copy sub abs threshold ge 4 1 roll 2 index sub abs threshold ge",
    "  4 1 roll sub abs threshold ge or or } bd",
    "% computediff3: c0 c1 c2 - computediff1 of the reds, the greens or the blues",
    "/computediff3 { false 0 1 2 { 4 index 1 index get 4 index 2 index get 4 index 3 index get",
    "  computediff1 exch pop or } for 4 1 roll pop pop pop } bd",
    "% middlecolor: c0 c1 - their component-wise mean",
    "/middlecolor { [ 3 1 roll 0 1 2 { 2 index 1 index get 2 index 2 index get add 2 div",
    "  exch pop 3 1 roll } for pop pop ] } bd",
    "/mid { p exch get exch p exch get add 2 div } bd",
    "% gouraudtriangle: [x0 x1 x2 y0 y1 y2] c0 c1 c2 - shaded between the corner colours",
    "/gouraudtriangle { 13 dict begin /c2 exch def /c1 exch def /c0 exch def /p exch def",
    "  c0 c1 c2 computediff3 {",
    "    /xa 0 1 mid def /xb 1 2 mid def /xc 2 0 mid def /ya 3 4 mid def /yb 4 5 mid def /yc 5 3 mid def",
    "    /ca c0 c1 middlecolor def /cb c1 c2 middlecolor def /cc c2 c0 middlecolor def",
    "    [ p 0 get xa xc p 3 get ya yc ] c0 ca cc gouraudtriangle",
    "    [ xa p 1 get xb ya p 4 get yb ] ca c1 cb gouraudtriangle",
    "    [ xc xb p 2 get yc yb p 5 get ] cc cb c2 gouraudtriangle",
    "    [ xa xb xc ya yb yc ] ca cb cc gouraudtriangle",
    "  } { p [ 0 1 2 { dup c0 exch get exch dup c1 exch get exch c2 exch get add add 3 div } for ] triangle } ifelse",
    "end } bd",
};
// A comma lost between two literals would join them silently, and a "%" line joined to the next
// one would turn that code into a comment; the count catches this at compile time.
static_assert(std::size(GouraudProcedures) == 25);

// Numbers in format F separated by blanks, then the rest of the line.
std::string F(std::initializer_list<double> Values, const char* Tail) {
    // An empty Tail leaves bare numbers for use inside brackets: {1, 0.5} gives "1.00 0.50", with
    // no blank at either end.
    std::string Line;
    for (double V : Values) {
        if (!Line.empty()) Line += ' ';
        Line += FormatF(V);
    }
    if (*Tail) {
        if (!Line.empty()) Line += ' ';
        Line += Tail;
    }
    return Line;
}

long long RoundHalfEven(double V) {
    return static_cast<long long>(std::nearbyint(V)); // default rounding mode: to nearest, ties to even
}

} // namespace

void TPostScriptScenePrintOutput::AddPrologue(const TPsViewport& Vp) {
    // The first 21 lines are the outline documents' own prologue, with the viewport as the box.
    InitEpsHeader(FLines, TRect{int(RoundHalfEven(Vp.X)), int(RoundHalfEven(Vp.Y)), int(RoundHalfEven(Vp.Width)),
                                int(RoundHalfEven(Vp.Height))});
    FLines.insert(FLines.end(), std::begin(GouraudProcedures), std::end(GouraudProcedures));
    FLines.push_back("");
    FLines.push_back(FormatF(0.5) + " setlinewidth");
    FLines.push_back(F({1, 1, 1}, "setrgbcolor"));
    // The viewport is painted white before any primitive is written, so the scene lies on top of
    // it.
    FLines.push_back(FormatG(Vp.X) + ' ' + FormatG(Vp.Y) + ' ' + FormatG(Vp.Width) + ' ' + FormatG(Vp.Height) +
                     " rectfill");
    FLines.push_back("");
}

void TPostScriptScenePrintOutput::AddPoint(const TFeedbackVertex& V) {
    // P takes x, y, radius, the two angles and the colour, in that order. The radius is half the
    // GL point size: a size of 4 gives 2.00.
    FLines.push_back(F({V.X, V.Y, FPointSize / 2}, "0 360") + ' ' + F({V.R, V.G, V.B}, "P"));
}

// A segment of one colour is a single S line. Otherwise it is cut into N + 1 short strokes of
// constant colour that step from V1's colour towards V2's.
void TPostScriptScenePrintOutput::AddSegment(const TFeedbackVertex& V1, const TFeedbackVertex& V2) {
    const float Dr = V2.R - V1.R, Dg = V2.G - V1.G, Db = V2.B - V1.B;
    if (Dr == 0 && Dg == 0 && Db == 0) {
        FLines.push_back(F({V2.X, V2.Y, V1.X, V1.Y, V1.R, V1.G, V1.B}, "S"));
        return;
    }
    const float Dx = V2.X - V1.X, Dy = V2.Y - V1.Y;
    const float Distance = std::sqrt(Dx * Dx + Dy * Dy);
    const float ColourMax = std::max({std::fabs(Dr), std::fabs(Dg), std::fabs(Db)});
    // More steps for a longer line or a stronger colour change: a difference of 1 over 100 units
    // gives 6. The lower bound of 1 keeps the divisions below from dividing by zero.
    const int N = int(RoundHalfEven(std::max(1.0f, ColourMax * Distance * 0.06f)));
    const float Sx = Dx / float(N), Sy = Dy / float(N), Sr = Dr / float(N), Sg = Dg / float(N), Sb = Db / float(N);
    // Starting half a step before V1 puts the first cut half a step after it, so the first and
    // last strokes are half as long as the others. With N = 2 from x = 0 to 100 the cuts fall at
    // 25 and 75.
    float X = V1.X - Sx / 2, Y = V1.Y - Sy / 2, R = V1.R - Sr / 2, G = V1.G - Sg / 2, B = V1.B - Sb / 2;
    FLines.push_back(F({V1.R, V1.G, V1.B}, "setrgbcolor"));
    FLines.push_back(F({V1.X, V1.Y}, "moveto"));
    for (int i = 0; i < N; ++i) {
        X += Sx, Y += Sy, R += Sr, G += Sg, B += Sb;
        FLines.push_back(F({X, Y}, "lineto stroke"));
        FLines.push_back(F({R, G, B}, "setrgbcolor"));
        // stroke clears the current path, so each piece needs a new moveto.
        FLines.push_back(F({X, Y}, "moveto"));
    }
    // The end is taken from V2 itself, so rounding gathered in X and Y cannot move it.
    FLines.push_back(F({V2.X, V2.Y}, "lineto stroke"));
}

void TPostScriptScenePrintOutput::AddPolygon(const TFeedbackVertex* V, int N) {
    if (N <= 0) return;
    bool Smooth = false;
    for (int i = 1; i < N && !Smooth; ++i)
        Smooth = V[i].R != V[0].R || V[i].G != V[0].G || V[i].B != V[0].B;
    if (Smooth) {
        // A fan around V[0]: four vertices give (0, 1, 2) and (0, 2, 3). This relies on the
        // polygon being convex.
        for (int j = 0; j + 2 < N; ++j) {
            const TFeedbackVertex &A = V[0], &B = V[j + 1], &C = V[j + 2];
            // All x come before all y, because gouraudtriangle reads p 0 to 2 as x and p 3 to 5 as
            // y.
            FLines.push_back('[' + F({A.X, B.X, C.X, A.Y, B.Y, C.Y}, "") + ']');
            FLines.push_back(" [" + F({A.R, A.G, A.B}, "") + "] [" + F({B.R, B.G, B.B}, "") + "] [" +
                             F({C.R, C.G, C.B}, "") + "] gouraudtriangle");
        }
    } else if (N <= 3) {
        // A polygon of one or two vertices repeats its last one, as a degenerate triangle.
        const TFeedbackVertex &A = V[0], &B = V[std::min(1, N - 1)], &C = V[std::min(2, N - 1)];
        FLines.push_back(F({C.X, C.Y, B.X, B.Y, A.X, A.Y, A.R, A.G, A.B}, "T"));
    } else {
        // From four vertices on, a flat polygon is filled as one path, so no seams appear between
        // triangles.
        FLines.push_back("newpath");
        FLines.push_back(F({V[0].R, V[0].G, V[0].B}, "setrgbcolor"));
        FLines.push_back(F({V[0].X, V[0].Y}, "moveto"));
        for (int i = 1; i < N; ++i) FLines.push_back(F({V[i].X, V[i].Y}, "lineto"));
        FLines.push_back("closepath fill");
        FLines.push_back("");
    }
}

void TPostScriptScenePrintOutput::EmitCapture(TGLFeedBackBuffer& Buffer) {
    GLfloat Vp[4] = {0, 0, 0, 0};
    glGetFloatv(GL_VIEWPORT, Vp);
    GLfloat PointSize = 1;
    glGetFloatv(GL_POINT_SIZE, &PointSize);
    EmitCapture(Buffer, {Vp[0], Vp[1], Vp[2], Vp[3]}, PointSize);
}

void TPostScriptScenePrintOutput::EmitCapture(TGLFeedBackBuffer& Buffer, const TPsViewport& Viewport,
                                              float PointSize) {
    // AddPoint reads this field, so it is set before the primitives are written.
    FPointSize = PointSize;
    AddPrologue(Viewport);
    auto Primitives = ScanPrimitives(Buffer);
    // Painter's order: window depth grows away from the viewer, so the largest key goes first.
    std::stable_sort(Primitives.begin(), Primitives.end(),
                     [](const auto& A, const auto& B) { return A->FSortDepth > B->FSortDepth; });
    for (auto& P : Primitives) {
        const int Token = P->ReadToken(true);
        switch (Token) {
        case FeedbackPoint: AddPoint(*P->ReadVertices(1, false)); break;
        case FeedbackLine:
        // A reset token marks a line whose stipple pattern starts anew; it carries two vertices
        // like a plain line and is drawn the same way.
        case FeedbackLineReset: {
            const TFeedbackVertex* V = P->ReadVertices(2, false);
            AddSegment(V[0], V[1]);
            break;
        }
        case FeedbackPolygon: {
            // In the feedback format a polygon's vertex count stands between its token and its
            // vertices, so it must be read first.
            const int N = P->ReadToken(true);
            AddPolygon(P->ReadVertices(N, false), N);
            break;
        }
        // Other tokens, such as bitmaps and pass-through markers, add nothing to the document.
        default: break;
        }
    }
    FLines.push_back("");
    FLines.push_back("grestore");
    FLines.push_back("showpage");
}

std::string TPostScriptScenePrintOutput::Document() const {
    std::string Text;
    std::size_t Size = 0;
    // The 2 is for the CR LF after each line, which makes the reserved size exact.
    for (const auto& L : FLines) Size += L.size() + 2;
    Text.reserve(Size);
    for (const auto& L : FLines) {
        Text += L;
        Text += "\r\n";
    }
    return Text;
}

void TPostScriptScenePrintOutput::SaveDocument(const std::string& FileName) const {
    // The whole text is built in memory before the file is written.
    WriteFileAtomically(FileName, Document());
}
