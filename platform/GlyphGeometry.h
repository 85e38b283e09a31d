// Glyphs as 3D geometry for the fixed-function pipeline: the outline of one character in em units
// (the em square is 1 unit), curves flattened to a chord deviation, faces tessellated with the GLU
// tessellator under the non-zero winding rule, optionally extruded along -z; compiled into a display
// list that ends by moving the current position by the glyph's advance, with float glyph metrics.
#pragma once

#include "platform/Font.h"

#include <array>
#include <vector>

// The floating-point glyph metrics of one character, in em units.
struct TGlyphMetricsFloat {
    float BlackBoxX = 0, BlackBoxY = 0;       // ink width and height
    float GlyphOriginX = 0, GlyphOriginY = 0; // top-left of the ink relative to the pen (y up)
    float CellIncX = 0, CellIncY = 0;         // pen advance
};

enum class TGlyphFormat { Lines, Polygons };

struct TGlyphVertex {
    float X, Y, Z;
};

// One character's geometry, built without any GL context.
struct TGlyphMesh {
    // Triangles with one normal each: front faces counter-clockwise seen from +z (normal +z), the
    // back face at z = -extrusion (normal -z) and the side walls (normal outwards) when extruded.
    struct TTriangle {
        std::array<TGlyphVertex, 3> V;
        TGlyphVertex Normal;
    };
    std::vector<TTriangle> Triangles;
    std::vector<std::vector<TGlyphVertex>> Loops; // the line format: one closed loop per contour
    TGlyphMetricsFloat Metrics;
};

// Deviation <= 0 flattens to the default deviation of DefaultGlyphDeviation em.
constexpr float DefaultGlyphDeviation = 0.002f;

// The face is chosen as the text drawing chooses it (face name through fontconfig and the alias file,
// the character set's language, per-character fallback); only face, weight, italic and character set
// matter, the height does not. Throws EGlyphora when no font is available.
TGlyphMesh BuildGlyphMesh(const TFont& Font, char16_t C, float Deviation, float Extrusion, TGlyphFormat Format);

// Compiles Mesh into display list List (GL context current): its geometry, then a translation by
// the cell increment.
void CompileGlyphList(const TGlyphMesh& Mesh, unsigned List);
