// Both operations are one pass of the GLU tessellator under the non-zero winding rule with the normal
// fixed to +z. In boundary-only mode it hands back the region's boundary as line loops, outer loops
// counter-clockwise and holes clockwise about that normal; otherwise it triangulates the region. The
// edge-flag callback keeps the output to separate triangles (no fans or strips).
#include "platform/ShapeUnion.h"

#include "platform/Types.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <deque>
#include <memory>

namespace {

// Turns glyph contours into either boundary loops or triangles. UnionContours and FillContours
// each make a fresh sink, set or leave its Boundary flag, and pass it to Run, which feeds the
// points to the tessellator. The callbacks get the sink back as User and fill Loops or Triangles,
// copying the coordinates out. The points behind the pointers must stay put until the polygon
// ends: input points live in Run's local vector, crossing points in Extra.
struct TSink {
    std::deque<std::array<double, 3>> Extra; // points made where contours cross
    std::vector<TContour> Loops;
    std::vector<TTriangle2> Triangles;
    std::vector<const double*> Pending;
    bool Boundary = false, Failed = false;

    static void GLAPIENTRY Begin(GLenum, void* User) {
        auto* S = static_cast<TSink*>(User);
        S->Pending.clear();
        if (S->Boundary) S->Loops.emplace_back();
    }
    static void GLAPIENTRY EdgeFlag(GLboolean, void*) {}
    static void GLAPIENTRY Vertex(void* V, void* User) {
        auto* S = static_cast<TSink*>(User);
        const auto* P = static_cast<const double*>(V);
        if (S->Boundary) {
            S->Loops.back().push_back({P[0], P[1]});
            return;
        }
        S->Pending.push_back(P);
        // In triangle mode the vertices come as a plain sequence, so every third one completes a
        // triangle; five vertices would give one triangle and leave two pending, which End drops.
        if (S->Pending.size() == 3) {
            S->Triangles.push_back({TPoint2{S->Pending[0][0], S->Pending[0][1]}, TPoint2{S->Pending[1][0], S->Pending[1][1]},
                                    TPoint2{S->Pending[2][0], S->Pending[2][1]}});
            S->Pending.clear();
        }
    }
    static void GLAPIENTRY End(void* User) { static_cast<TSink*>(User)->Pending.clear(); }
    static void GLAPIENTRY Combine(GLdouble Coords[3], void*[4], GLfloat[4], void** Out, void* User) {
        auto* S = static_cast<TSink*>(User);
        // The tessellator keeps the address handed back through Out and later passes it to Vertex;
        // a deque never moves its elements on push_back, so earlier crossing points stay valid.
        S->Extra.push_back({Coords[0], Coords[1], 0});
        *Out = S->Extra.back().data();
    }
    // Only records the failure, so that Run can throw once control is back from the C library.
    static void GLAPIENTRY Error(GLenum, void* User) { static_cast<TSink*>(User)->Failed = true; }
};

struct TTessDeleter {
    void operator()(GLUtesselator* T) const { gluDeleteTess(T); }
};

void Run(TSink& Sink, const std::vector<TContour>& Contours) {
    std::unique_ptr<GLUtesselator, TTessDeleter> Tess(gluNewTess());
    if (!Tess) throw EGlyphora("The GLU tessellator cannot be created");
    using TCallback = void(GLAPIENTRY*)();
    GLUtesselator* T = Tess.get();
    gluTessCallback(T, GLU_TESS_BEGIN_DATA, reinterpret_cast<TCallback>(&TSink::Begin));
    gluTessCallback(T, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<TCallback>(&TSink::EdgeFlag));
    gluTessCallback(T, GLU_TESS_VERTEX_DATA, reinterpret_cast<TCallback>(&TSink::Vertex));
    gluTessCallback(T, GLU_TESS_END_DATA, reinterpret_cast<TCallback>(&TSink::End));
    gluTessCallback(T, GLU_TESS_COMBINE_DATA, reinterpret_cast<TCallback>(&TSink::Combine));
    gluTessCallback(T, GLU_TESS_ERROR_DATA, reinterpret_cast<TCallback>(&TSink::Error));
    gluTessProperty(T, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_NONZERO);
    gluTessProperty(T, GLU_TESS_BOUNDARY_ONLY, Sink.Boundary ? GL_TRUE : GL_FALSE);
    gluTessNormal(T, 0, 0, 1);
    std::vector<std::array<double, 3>> Coords;
    std::size_t Total = 0;
    for (const TContour& C : Contours) Total += C.size();
    Coords.reserve(Total); // the tessellator keeps pointers into it
    gluTessBeginPolygon(T, &Sink);
    for (const TContour& C : Contours) {
        // Fewer than three points enclose no area. Total still counts them, so the reserved
        // capacity is never exceeded and no push_back moves the points.
        if (C.size() < 3) continue;
        gluTessBeginContour(T);
        for (const TPoint2& P : C) {
            Coords.push_back({P[0], P[1], 0});
            gluTessVertex(T, Coords.back().data(), Coords.back().data());
        }
        gluTessEndContour(T);
    }
    gluTessEndPolygon(T);
    if (Sink.Failed) throw EGlyphora("The outlines cannot be joined (the tessellator failed)");
}

} // namespace

std::vector<TContour> UnionContours(const std::vector<TContour>& Contours) {
    TSink Sink;
    Sink.Boundary = true;
    Run(Sink, Contours);
    std::erase_if(Sink.Loops, [](const TContour& C) { return C.size() < 3; });
    // A member is not moved implicitly on return, so without std::move the loops would be copied.
    return std::move(Sink.Loops);
}

std::vector<TTriangle2> FillContours(const std::vector<TContour>& Contours) {
    TSink Sink;
    Run(Sink, Contours);
    for (TTriangle2& T : Sink.Triangles) {
        // Twice the signed area: (0,0), (0,1), (1,0) gives 0*0 - 1*1 = -1, clockwise, so the last
        // two corners swap to give (0,0), (1,0), (0,1). A zero area is left as it is.
        const double Area = (T[1][0] - T[0][0]) * (T[2][1] - T[0][1]) - (T[2][0] - T[0][0]) * (T[1][1] - T[0][1]);
        if (Area < 0) std::swap(T[1], T[2]);
    }
    return std::move(Sink.Triangles);
}
