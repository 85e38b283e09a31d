// Plane shapes from glyph contours with the GLU tessellator: the union of overlapping contours as
// clean closed outlines (what a cutting plotter or a laser follows), and a triangulation of such
// outlines (the caps of a solid).
#pragma once

#include "platform/GlyphContours.h"

#include <array>
#include <vector>

using TTriangle2 = std::array<TPoint2, 3>;

// The area the non-zero rule fills, as its boundary: closed contours that neither cross nor overlap,
// outer ones counter-clockwise and holes clockwise. Throws EGlyphora when the tessellator fails.
std::vector<TContour> UnionContours(const std::vector<TContour>& Contours);

// Counter-clockwise triangles covering the area the non-zero rule fills. Their corners are the
// contours' own points (and, where contours cross, the crossing points), shared exactly between
// neighbouring triangles. Throws EGlyphora when the tessellator fails.
std::vector<TTriangle2> FillContours(const std::vector<TContour>& Contours);
