// Glyph outlines to triangles. The outline comes flattened (GlyphContours). The GLU tessellator fills the
// contours with the non-zero rule, since CJK fonts draw overlapping strokes as separate contours;
// triangles come back in any orientation and are turned counter-clockwise here, so culling of back
// faces keeps the front.
#include "platform/GlyphGeometry.h"

#include "platform/GlyphContours.h"

#include "platform/TextRasterizer.h"
#include "platform/Types.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <memory>
#include <string>

namespace {

// Collects the tessellator's output as separate triangles.
struct TTessSink {
    std::deque<std::array<double, 3>> Extra; // vertices the tessellator made at intersections
    std::vector<const double*> Pending;
    std::vector<std::array<TPoint2, 3>> Triangles;
    bool Failed = false;

    static void GLAPIENTRY Begin(GLenum, void*) {}
    static void GLAPIENTRY EdgeFlag(GLboolean, void*) {} // present so that only GL_TRIANGLES come
    static void GLAPIENTRY Vertex(void* V, void* User) {
        auto* S = static_cast<TTessSink*>(User);
        S->Pending.push_back(static_cast<const double*>(V));
        if (S->Pending.size() == 3) {
            std::array<TPoint2, 3> T;
            for (int i = 0; i < 3; ++i) T[i] = {S->Pending[i][0], S->Pending[i][1]};
            S->Triangles.push_back(T);
            S->Pending.clear();
        }
    }
    static void GLAPIENTRY End(void* User) { static_cast<TTessSink*>(User)->Pending.clear(); }
    static void GLAPIENTRY Combine(GLdouble Coords[3], void*[4], GLfloat[4], void** Out, void* User) {
        auto* S = static_cast<TTessSink*>(User);
        S->Extra.push_back({Coords[0], Coords[1], Coords[2]});
        *Out = S->Extra.back().data();
    }
    static void GLAPIENTRY Error(GLenum, void* User) { static_cast<TTessSink*>(User)->Failed = true; }
};

std::vector<std::array<TPoint2, 3>> Tessellate(const std::vector<std::vector<TPoint2>>& Contours) {
    TTessSink Sink;
    GLUtesselator* Tess = gluNewTess();
    if (!Tess) throw EGlyphora("The GLU tessellator cannot be created");
    using TCallback = void(GLAPIENTRY*)();
    gluTessCallback(Tess, GLU_TESS_BEGIN_DATA, reinterpret_cast<TCallback>(&TTessSink::Begin));
    gluTessCallback(Tess, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<TCallback>(&TTessSink::EdgeFlag));
    gluTessCallback(Tess, GLU_TESS_VERTEX_DATA, reinterpret_cast<TCallback>(&TTessSink::Vertex));
    gluTessCallback(Tess, GLU_TESS_END_DATA, reinterpret_cast<TCallback>(&TTessSink::End));
    gluTessCallback(Tess, GLU_TESS_COMBINE_DATA, reinterpret_cast<TCallback>(&TTessSink::Combine));
    gluTessCallback(Tess, GLU_TESS_ERROR_DATA, reinterpret_cast<TCallback>(&TTessSink::Error));
    gluTessProperty(Tess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessNormal(Tess, 0, 0, 1);
    std::vector<std::array<double, 3>> Coords;
    std::size_t Total = 0;
    for (const auto& C : Contours) Total += C.size();
    Coords.reserve(Total); // the tessellator keeps pointers into it
    gluTessBeginPolygon(Tess, &Sink);
    for (const auto& C : Contours) {
        gluTessBeginContour(Tess);
        for (const TPoint2& P : C) {
            Coords.push_back({P[0], P[1], 0});
            gluTessVertex(Tess, Coords.back().data(), Coords.back().data());
        }
        gluTessEndContour(Tess);
    }
    gluTessEndPolygon(Tess);
    gluDeleteTess(Tess);
    if (Sink.Failed) Sink.Triangles.clear();
    return std::move(Sink.Triangles);
}

TGlyphVertex V3(const TPoint2& P, double Z) {
    return {float(P[0]), float(P[1]), float(Z)};
}

} // namespace

TGlyphMesh BuildGlyphMesh(const TFont& Font, char16_t C, float Deviation, float Extrusion, TGlyphFormat Format) {
    TFlatGlyph Flat = FlattenGlyph(Font, C, Deviation > 0 ? Deviation : DefaultGlyphDeviation);
    TGlyphMesh Mesh;
    Mesh.Metrics.CellIncX = float(Flat.Advance);

    // Metrics from the flattened outline, so that they describe exactly what is drawn.
    double MinX = 1e30, MinY = 1e30, MaxX = -1e30, MaxY = -1e30;
    for (const auto& Contour : Flat.Contours)
        for (const TPoint2& P : Contour) {
            MinX = std::min(MinX, P[0]), MaxX = std::max(MaxX, P[0]);
            MinY = std::min(MinY, P[1]), MaxY = std::max(MaxY, P[1]);
        }
    if (Flat.Contours.empty()) return Mesh;
    Mesh.Metrics.BlackBoxX = float(MaxX - MinX);
    Mesh.Metrics.BlackBoxY = float(MaxY - MinY);
    Mesh.Metrics.GlyphOriginX = float(MinX);
    Mesh.Metrics.GlyphOriginY = float(MaxY);

    if (Format == TGlyphFormat::Lines) {
        for (const auto& Contour : Flat.Contours) {
            auto& Loop = Mesh.Loops.emplace_back();
            for (const TPoint2& P : Contour) Loop.push_back(V3(P, 0));
        }
        return Mesh;
    }

    const double Depth = Extrusion > 0 ? Extrusion : 0;
    for (auto T : Tessellate(Flat.Contours)) {
        const double Area = (T[1][0] - T[0][0]) * (T[2][1] - T[0][1]) - (T[2][0] - T[0][0]) * (T[1][1] - T[0][1]);
        if (Area == 0) continue;
        if (Area < 0) std::swap(T[1], T[2]);
        Mesh.Triangles.push_back({{V3(T[0], 0), V3(T[1], 0), V3(T[2], 0)}, {0, 0, 1}});
        if (Depth > 0) Mesh.Triangles.push_back({{V3(T[0], -Depth), V3(T[2], -Depth), V3(T[1], -Depth)}, {0, 0, -1}});
    }
    if (Depth > 0) {
        // The filled side of every contour lies to the right of its direction in TrueType orientation
        // and to the left in PostScript orientation; walls face away from it.
        const double Out = Flat.PostScriptOrientation ? -1 : 1;
        for (const auto& Contour : Flat.Contours)
            for (std::size_t i = 0; i < Contour.size(); ++i) {
                const TPoint2& A = Contour[i];
                const TPoint2& B = Contour[(i + 1) % Contour.size()];
                const double Dx = B[0] - A[0], Dy = B[1] - A[1], Len = std::hypot(Dx, Dy);
                if (Len == 0) continue;
                const TGlyphVertex N{float(-Dy / Len * Out), float(Dx / Len * Out), 0};
                TGlyphVertex A0 = V3(A, 0), B0 = V3(B, 0), B1 = V3(B, -Depth), A1 = V3(A, -Depth);
                // A0 B0 B1 A1 turns counter-clockwise about the left normal (-Dy, Dx).
                if (Out < 0) std::swap(A0, B0), std::swap(A1, B1);
                Mesh.Triangles.push_back({{A0, B0, B1}, N});
                Mesh.Triangles.push_back({{A0, B1, A1}, N});
            }
    }
    return Mesh;
}

void CompileGlyphList(const TGlyphMesh& Mesh, unsigned List) {
    glNewList(List, GL_COMPILE);
    if (!Mesh.Triangles.empty()) {
        glBegin(GL_TRIANGLES);
        for (const auto& T : Mesh.Triangles) {
            glNormal3f(T.Normal.X, T.Normal.Y, T.Normal.Z);
            for (const auto& V : T.V) glVertex3f(V.X, V.Y, V.Z);
        }
        glEnd();
    }
    // Closed strips rather than GL_LINE_LOOP: Mesa 22's llvmpipe crashed capturing glyph outlines drawn
    // as line loops from display lists in feedback mode; the strip draws the same segments.
    for (const auto& Loop : Mesh.Loops) {
        if (Loop.empty()) continue;
        glBegin(GL_LINE_STRIP);
        for (const auto& V : Loop) glVertex3f(V.X, V.Y, V.Z);
        glVertex3f(Loop.front().X, Loop.front().Y, Loop.front().Z);
        glEnd();
    }
    glTranslatef(Mesh.Metrics.CellIncX, Mesh.Metrics.CellIncY, 0);
    glEndList();
}
