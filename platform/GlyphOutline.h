// Native glyph outlines: the contours of one character as the classic TrueType outline records
// (a polygon header per contour followed by line and curve records, points in 16.16 fixed point,
// y up, the glyph origin on the baseline at (0, 0)), taken unhinted from FreeType.
//
// Record layout, packed little-endian words as the outline walkers read them:
//   TTPOLYGONHEADER  cb (4 bytes: header + its records), dwType (4, TT_POLYGON_TYPE), pfxStart (8)
//   TTPOLYCURVE      wType (2), cpfx (2), cpfx points of 8 bytes
// TT_PRIM_LINE: straight pieces through each point. TT_PRIM_QSPLINE: off-curve control points with
// implied on-curve midpoints, the last point on the curve. TT_PRIM_CSPLINE (faces with cubic
// outlines, such as CFF-flavoured OpenType): groups of three points, two control points and the
// piece's end.
#pragma once

#include "platform/Font.h"

#include <cstdint>
#include <cstring>
#include <vector>

struct TFixed {
    std::uint16_t fract = 0;
    std::int16_t value = 0;
};
struct TPointFX {
    TFixed x, y;
};
// The transformation applied to the outline: x' = eM11 x + eM21 y, y' = eM12 x + eM22 y.
struct TMat2 {
    TFixed eM11, eM12, eM21, eM22;
};

constexpr std::uint32_t TT_POLYGON_TYPE = 24;
constexpr std::uint16_t TT_PRIM_LINE = 1;
constexpr std::uint16_t TT_PRIM_QSPLINE = 2;
constexpr std::uint16_t TT_PRIM_CSPLINE = 3;
constexpr std::size_t PolygonHeaderSize = 16;
constexpr std::size_t PolyCurveHeaderSize = 4;
constexpr std::size_t PointFXSize = 8;

inline double DoubleFromFixed(TFixed F) {
    return double(F.value) + double(F.fract) / 65536.0;
}

// Reads the little-endian words of an outline buffer (callers check the bounds).
inline std::uint32_t ReadU32(const std::uint8_t* P) {
    return std::uint32_t(P[0]) | std::uint32_t(P[1]) << 8 | std::uint32_t(P[2]) << 16 | std::uint32_t(P[3]) << 24;
}
inline std::uint16_t ReadU16(const std::uint8_t* P) {
    return std::uint16_t(P[0] | P[1] << 8);
}
inline TPointFX ReadPointFX(const std::uint8_t* P) {
    TPointFX R;
    R.x.fract = ReadU16(P);
    R.x.value = std::int16_t(ReadU16(P + 2));
    R.y.fract = ReadU16(P + 4);
    R.y.value = std::int16_t(ReadU16(P + 6));
    return R;
}

// The outline records of character Code in the face that draws it for Font (the same matching and
// per-character fallback as the text rasteriser, with its synthetic bold and oblique), at the em
// size Font's height gives in pixels, transformed by Mat. Empty when no face has the character or
// its glyph has no outline (a space). Throws EGlyphora when no font can be found at all.
std::vector<std::uint8_t> GetGlyphOutlineNative(const TFont& Font, char32_t Code, const TMat2& Mat);
