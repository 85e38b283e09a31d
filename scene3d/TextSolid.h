// The text as a solid for 3D printing: the union of its glyphs (GlyphContours, ShapeUnion) extruded
// into a closed, consistently oriented triangle mesh (front and back caps from the triangulated
// union, side walls along its boundary, normals outwards, every edge shared by exactly two
// triangles), in millimetres: the em is Height tall, the solid Depth thick, the baseline on y = 0,
// the back on z = 0. Written as binary STL or as OBJ. No GL context, no toolkit.
#pragma once

#include "platform/Font.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TSolid {
    std::vector<std::array<float, 3>> Vertices;
    std::vector<std::array<std::uint32_t, 3>> Triangles; // counter-clockwise seen from outside
};

struct TSolidOptions {
    double HeightMm = 20; // the em
    double DepthMm = 4;
    double DeviationMm = 0.02; // largest distance between a curve and its chords
};

// The longest text a solid is built of, in characters: a design's caption.
constexpr std::size_t MaxSolidTextLength = 4096;
// Bytes the build holds per point of the glyphs' flattened outlines, at most: the outlines, their
// union and triangulation, the solid's vertices and triangles and the file's bytes.
constexpr std::uint64_t SolidBytesPerPoint = 512;

// Refuses (EResourceLimit) a text whose solid would pass the job's memory limit, before the union.
// The face is chosen as the text drawing chooses it (per-character fallback; a character no font has
// comes out as the fallback glyph). An empty text, or one of spaces, gives an empty solid.
TSolid BuildTextSolid(const TFont& Font, std::u16string_view Text, const TSolidOptions& Options = {});

enum class TSolidFormat { Stl, Obj };
// By the file name's extension: .obj is OBJ, .stl or none binary STL; anything else EGlyphora
// "unknown 3D model format '.xyz' (stl, obj)".
TSolidFormat SolidFormatOf(const std::string& FileName);
// Binary STL: 80-byte header, the triangle count, each triangle's unit normal and corners as 32-bit
// floats, little-endian.
std::string StlBytes(const TSolid& Solid);
// Wavefront OBJ: one "v" line a vertex, one "f" line a triangle (1-based, counter-clockwise).
std::string ObjText(const TSolid& Solid);
// Writes Solid in the format of FileName's extension, whole or not at all.
void SaveSolid(const TSolid& Solid, const std::string& FileName);
