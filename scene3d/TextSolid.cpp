// Extrusion of the glyph union. The caps are one triangulation of the union's outlines; the walls
// follow the caps' own boundary edges (an edge that only one cap triangle uses) rather than the
// outlines, so that a point the tessellator adds can never leave a crack. Corners are merged by
// their float coordinates, the precision the files keep, so two points that a file would show as one
// are one vertex here too, and a triangle that collapses on that merge is dropped.
#include "scene3d/TextSolid.h"

#include "platform/AtomicFile.h"
#include "platform/GlyphContours.h"
#include "platform/ImageLimits.h"
#include "platform/ShapeUnion.h"
#include "platform/Types.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace {

std::uint64_t Key(float X, float Y) {
    return std::uint64_t(std::bit_cast<std::uint32_t>(X)) << 32 | std::bit_cast<std::uint32_t>(Y);
}

std::uint64_t EdgeKey(std::uint32_t A, std::uint32_t B) {
    return std::uint64_t(A) << 32 | B;
}

std::string LowerExtension(const std::string& FileName) {
    const auto Slash = FileName.find_last_of('/');
    const auto Dot = FileName.find_last_of('.');
    if (Dot == std::string::npos || (Slash != std::string::npos && Dot < Slash)) return "";
    std::string E = FileName.substr(Dot);
    for (char& C : E) C = char(C >= 'A' && C <= 'Z' ? C - 'A' + 'a' : C);
    return E;
}

void PutFloat(std::string& Out, float V) {
    const std::uint32_t U = std::bit_cast<std::uint32_t>(V);
    for (int i = 0; i < 4; ++i) Out.push_back(char(U >> (8 * i)));
}

void PutNumber(std::string& Out, float V) {
    char Buf[32];
    const auto R = std::to_chars(Buf, Buf + sizeof Buf, V);
    Out.append(Buf, R.ptr);
}

// Removes the points that lie exactly on the line through their neighbours: the triangulation would
// otherwise be free to make flat triangles of them.
void DropStraightCorners(TContour& C) {
    bool Dropped = true;
    while (Dropped && C.size() > 3) {
        Dropped = false;
        TContour Kept;
        Kept.reserve(C.size());
        for (std::size_t i = 0, n = C.size(); i < n; ++i) {
            const TPoint2& A = Kept.empty() ? C[(i + n - 1) % n] : Kept.back();
            const TPoint2& B = C[i];
            const TPoint2& D = C[(i + 1) % n];
            const double Cross = (B[0] - A[0]) * (D[1] - A[1]) - (B[1] - A[1]) * (D[0] - A[0]);
            if (Cross == 0 && C.size() - (i - Kept.size()) > 3) {
                Dropped = true;
                continue;
            }
            Kept.push_back(B);
        }
        C = std::move(Kept);
    }
}

// Triangles whose corners lie on one line at the files' precision have no area and no normal; a
// slicer counts them as faults. Such a triangle (A, B, C) has one corner C on its longest side A B:
// the triangle across that side, (B, A, D), is split at C into (B, C, D) and (C, A, D), which takes
// the flat one's place exactly; on the boundary, where nothing lies across, the flat triangle is
// dropped and the boundary runs A C B instead (the walls follow it).
void RemoveFlatTriangles(const std::vector<std::array<float, 3>>& V, std::vector<std::array<std::uint32_t, 3>>& Tris) {
    auto Flat = [&](const std::array<std::uint32_t, 3>& T) {
        const double Ux = double(V[T[1]][0]) - V[T[0]][0], Uy = double(V[T[1]][1]) - V[T[0]][1];
        const double Wx = double(V[T[2]][0]) - V[T[0]][0], Wy = double(V[T[2]][1]) - V[T[0]][1];
        return Ux * Wy - Uy * Wx == 0;
    };
    auto Length2 = [&](std::uint32_t A, std::uint32_t B) {
        const double Dx = double(V[B][0]) - V[A][0], Dy = double(V[B][1]) - V[A][1];
        return Dx * Dx + Dy * Dy;
    };
    for (int Pass = 0; Pass < 8; ++Pass) {
        std::unordered_map<std::uint64_t, std::size_t> Across;
        std::vector<std::size_t> Flats;
        for (std::size_t i = 0; i < Tris.size(); ++i) {
            for (int k = 0; k < 3; ++k) Across[EdgeKey(Tris[i][k], Tris[i][(k + 1) % 3])] = i;
            if (Flat(Tris[i])) Flats.push_back(i);
        }
        if (Flats.empty()) return;
        std::vector<bool> Gone(Tris.size(), false);
        std::vector<std::array<std::uint32_t, 3>> Added;
        for (const std::size_t i : Flats) {
            if (Gone[i]) continue;
            const auto T = Tris[i];
            int Long = 0;
            for (int k = 1; k < 3; ++k)
                if (Length2(T[k], T[(k + 1) % 3]) > Length2(T[Long], T[(Long + 1) % 3])) Long = k;
            const std::uint32_t A = T[Long], B = T[(Long + 1) % 3], C = T[(Long + 2) % 3];
            const auto It = Across.find(EdgeKey(B, A));
            // A neighbour already split in this pass is met again in the next.
            if (It != Across.end() && Gone[It->second]) continue;
            if (It != Across.end() && It->second != i) {
                const auto& N = Tris[It->second];
                std::uint32_t D = N[0];
                for (const std::uint32_t X : N)
                    if (X != A && X != B) D = X;
                Gone[It->second] = true;
                Added.push_back({B, C, D});
                Added.push_back({C, A, D});
            }
            Gone[i] = true;
        }
        std::vector<std::array<std::uint32_t, 3>> Kept;
        Kept.reserve(Tris.size() + Added.size());
        for (std::size_t i = 0; i < Tris.size(); ++i)
            if (!Gone[i]) Kept.push_back(Tris[i]);
        Kept.insert(Kept.end(), Added.begin(), Added.end());
        Tris = std::move(Kept);
    }
}

} // namespace

TSolid BuildTextSolid(const TFont& Font, std::u16string_view Text, const TSolidOptions& Options) {
    if (!(Options.HeightMm > 0) || !(Options.DepthMm > 0)) throw EGlyphora("The solid needs a height and a depth above 0");
    const double Scale = Options.HeightMm;
    const double Deviation = std::max(Options.DeviationMm / Scale, 1e-5);
    // Everything is done at the files' precision, in millimetres as floats: two edges a float cannot
    // tell apart are one edge for the union too, instead of a slit no triangle can bridge.
    auto ToFloats = [](std::vector<TContour>& Contours, double Factor) {
        for (TContour& C : Contours) {
            for (TPoint2& P : C) P = {double(float(P[0] * Factor)), double(float(P[1] * Factor))};
            C.erase(std::unique(C.begin(), C.end()), C.end());
            while (C.size() > 1 && C.front() == C.back()) C.pop_back();
        }
    };
    std::vector<TContour> Glyphs = TextContours(Font, Text, Deviation);
    std::uint64_t Points = 0;
    for (const TContour& C : Glyphs) Points += C.size();
    CheckJobMemory(Points * SolidBytesPerPoint, "The solid of this text");
    ToFloats(Glyphs, Scale);
    std::vector<TContour> Outline = UnionContours(Glyphs);
    ToFloats(Outline, 1);
    for (TContour& C : Outline) DropStraightCorners(C);
    std::erase_if(Outline, [](const TContour& C) { return C.size() < 3; });
    const std::vector<TTriangle2> Cap = FillContours(Outline);

    TSolid S;
    std::unordered_map<std::uint64_t, std::uint32_t> Index;
    auto VertexOf = [&](const TPoint2& P) {
        const float X = float(P[0]), Y = float(P[1]);
        const auto [It, New] = Index.try_emplace(Key(X, Y), std::uint32_t(S.Vertices.size()));
        if (New) S.Vertices.push_back({X, Y, 0});
        return It->second;
    };
    std::vector<std::array<std::uint32_t, 3>> Front;
    Front.reserve(Cap.size());
    for (const TTriangle2& T : Cap) {
        const std::array<std::uint32_t, 3> F{VertexOf(T[0]), VertexOf(T[1]), VertexOf(T[2])};
        if (F[0] != F[1] && F[1] != F[2] && F[0] != F[2]) Front.push_back(F);
    }
    RemoveFlatTriangles(S.Vertices, Front);
    // Directed edges of the front cap; an edge whose reverse is missing lies on the boundary, with
    // the cap on its left.
    std::unordered_set<std::uint64_t> Edges;
    Edges.reserve(Front.size() * 3);
    for (const auto& F : Front)
        for (int k = 0; k < 3; ++k) Edges.insert(EdgeKey(F[k], F[(k + 1) % 3]));

    const auto N = std::uint32_t(S.Vertices.size());
    const float Depth = float(Options.DepthMm);
    for (std::uint32_t i = 0; i < N; ++i) S.Vertices.push_back({S.Vertices[i][0], S.Vertices[i][1], Depth});
    S.Triangles.reserve(Front.size() * 2 + Edges.size() / 2);
    for (const auto& F : Front) {
        S.Triangles.push_back({F[0] + N, F[1] + N, F[2] + N}); // front, facing +z
        S.Triangles.push_back({F[0], F[2], F[1]});             // back, facing -z
    }
    for (const auto& F : Front)
        for (int k = 0; k < 3; ++k) {
            const std::uint32_t A = F[k], B = F[(k + 1) % 3];
            if (Edges.count(EdgeKey(B, A))) continue;
            // The cap lies left of A -> B, so the wall faces right, away from it.
            S.Triangles.push_back({A, B, B + N});
            S.Triangles.push_back({A, B + N, A + N});
        }
    return S;
}

TSolidFormat SolidFormatOf(const std::string& FileName) {
    const std::string E = LowerExtension(FileName);
    if (E == ".obj") return TSolidFormat::Obj;
    if (E == ".stl" || E.empty()) return TSolidFormat::Stl;
    throw EGlyphora("unknown 3D model format '" + E + "' (stl, obj)");
}

std::string StlBytes(const TSolid& Solid) {
    std::string Out;
    Out.reserve(84 + Solid.Triangles.size() * 50);
    std::string Header = "glyphora text solid, millimetres";
    Header.resize(80, ' ');
    Out += Header;
    const auto Count = std::uint32_t(Solid.Triangles.size());
    for (int i = 0; i < 4; ++i) Out.push_back(char(Count >> (8 * i)));
    for (const auto& T : Solid.Triangles) {
        const auto& A = Solid.Vertices[T[0]];
        const auto& B = Solid.Vertices[T[1]];
        const auto& C = Solid.Vertices[T[2]];
        const double U[3] = {double(B[0]) - A[0], double(B[1]) - A[1], double(B[2]) - A[2]};
        const double V[3] = {double(C[0]) - A[0], double(C[1]) - A[1], double(C[2]) - A[2]};
        double Nx = U[1] * V[2] - U[2] * V[1], Ny = U[2] * V[0] - U[0] * V[2], Nz = U[0] * V[1] - U[1] * V[0];
        const double Len = std::sqrt(Nx * Nx + Ny * Ny + Nz * Nz);
        if (Len > 0) Nx /= Len, Ny /= Len, Nz /= Len;
        for (const double X : {Nx, Ny, Nz}) PutFloat(Out, float(X));
        for (const auto* P : {&A, &B, &C})
            for (const float X : *P) PutFloat(Out, X);
        Out.push_back(0);
        Out.push_back(0);
    }
    return Out;
}

std::string ObjText(const TSolid& Solid) {
    std::string Out = "# glyphora text solid, millimetres\n";
    Out.reserve(Solid.Vertices.size() * 30 + Solid.Triangles.size() * 24);
    for (const auto& V : Solid.Vertices) {
        Out += "v ";
        PutNumber(Out, V[0]);
        Out += ' ';
        PutNumber(Out, V[1]);
        Out += ' ';
        PutNumber(Out, V[2]);
        Out += '\n';
    }
    for (const auto& T : Solid.Triangles) {
        Out += "f " + std::to_string(T[0] + 1) + ' ' + std::to_string(T[1] + 1) + ' ' + std::to_string(T[2] + 1) + '\n';
    }
    return Out;
}

void SaveSolid(const TSolid& Solid, const std::string& FileName) {
    const TSolidFormat Format = SolidFormatOf(FileName);
    WriteFileAtomically(FileName, Format == TSolidFormat::Obj ? ObjText(Solid) : StlBytes(Solid));
}
