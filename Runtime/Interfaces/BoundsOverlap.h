#pragma once
// Overlap test used by the raycast interface: four query boxes against an array of
// axis-aligned boxes. Boxes touching on a face count as overlapping.

#include <cstddef>

// Four query boxes in structure-of-arrays form: x of the four centres, then y, then z;
// the half-extents the same way.
struct QueryBoxes4
{
    float centerX[4], centerY[4], centerZ[4];
    float extentX[4], extentY[4], extentZ[4];
};

// One box: centre x, y, z, then half-extent x, y, z.
struct CenterExtentBox
{
    float center[3];
    float extent[3];
};

// True as soon as one element overlaps one of the four query boxes; false for none.
bool AnyBoundsOverlap4(const QueryBoxes4& queries, const CenterExtentBox* bounds, size_t count);
