// A closed-solid check for triangle meshes, independent of the code that builds them: every edge
// shared by exactly two triangles that run it in opposite directions (closed and consistently
// oriented), no triangle of zero area, and the enclosed volume.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

struct TSolidReport {
    std::size_t OpenEdges = 0;       // an edge one triangle uses
    std::size_t OverusedEdges = 0;   // an edge more than two triangles use
    std::size_t MisorientedEdges = 0; // an edge two triangles run in the same direction
    std::size_t Degenerate = 0;      // triangles of zero area
    double Volume = 0;
    std::string Summary() const {
        return "open " + std::to_string(OpenEdges) + ", overused " + std::to_string(OverusedEdges) +
               ", misoriented " + std::to_string(MisorientedEdges) + ", degenerate " + std::to_string(Degenerate) +
               ", volume " + std::to_string(Volume);
    }
    bool Closed() const { return OpenEdges == 0 && OverusedEdges == 0 && MisorientedEdges == 0 && Degenerate == 0; }
};

// Corners are compared by position, as a slicer reading an STL file compares them.
inline TSolidReport CheckSolid(const std::vector<std::array<std::array<float, 3>, 3>>& Triangles) {
    using TKey = std::array<float, 3>;
    std::map<std::pair<TKey, TKey>, int> Directed;
    TSolidReport R;
    for (const auto& T : Triangles) {
        const double U[3] = {double(T[1][0]) - T[0][0], double(T[1][1]) - T[0][1], double(T[1][2]) - T[0][2]};
        const double V[3] = {double(T[2][0]) - T[0][0], double(T[2][1]) - T[0][1], double(T[2][2]) - T[0][2]};
        const double N[3] = {U[1] * V[2] - U[2] * V[1], U[2] * V[0] - U[0] * V[2], U[0] * V[1] - U[1] * V[0]};
        if (N[0] == 0 && N[1] == 0 && N[2] == 0) ++R.Degenerate;
        R.Volume += (double(T[0][0]) * (double(T[1][1]) * T[2][2] - double(T[1][2]) * T[2][1]) -
                     double(T[0][1]) * (double(T[1][0]) * T[2][2] - double(T[1][2]) * T[2][0]) +
                     double(T[0][2]) * (double(T[1][0]) * T[2][1] - double(T[1][1]) * T[2][0])) /
                    6;
        for (int k = 0; k < 3; ++k) ++Directed[{T[k], T[(k + 1) % 3]}];
    }
    for (const auto& [Edge, Count] : Directed) {
        const auto Back = Directed.find({Edge.second, Edge.first});
        const int Reverse = Back == Directed.end() ? 0 : Back->second;
        if (Count > 1) ++R.MisorientedEdges;
        if (Count + Reverse == 1) ++R.OpenEdges;
        if (Count + Reverse > 2) ++R.OverusedEdges;
    }
    return R;
}
