#pragma once
// Geometry of obstacle shapes (oriented boxes and capsules) and of 2D convex outlines.
// 2D means the horizontal plane: a 2D point holds the x and z of a position (in its x
// and y). Outlines built here are convex and run clockwise seen with x to the right and
// z up, so the outward normal of an edge with direction (dx, dz) is (-dz, dx).

#include <cstdint>

#include "Runtime/Math/MinMaxAABB.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Utilities/dynamic_array.h"

enum CarveShapeKind : int32_t
{
    kCarveShapeCapsule = 0,
    kCarveShapeBox = 1,
};

// The carving description of one obstacle, in world space.
struct CarveShape
{
    int32_t shape;      // CarveShapeKind; other values are not carved
    Vector3f center;
    Vector3f extents;   // box: half sizes along the axes; capsule: radius in x and z, centre to tip in y
    Vector3f xAxis;
    Vector3f yAxis;     // a capsule's length runs along it
    Vector3f zAxis;
    MinMaxAABB bounds;  // world box of the shape
};

typedef dynamic_array<Vector2f> Outline2D;

// Strict order of 2D points: by x, then by the second coordinate.
bool ComparePoints2D(const Vector2f& a, const Vector2f& b);
// The convex hull of the points, clockwise; collinear points are dropped and fewer than
// two distinct points give an empty outline.
void ConvexHull2D(const Vector2f* points, int count, Outline2D& outline);
// Removes, in one pass, the points lying closer than the tolerance to the segment
// joining their neighbours.
void SimplifyPolygon2D(Outline2D& outline, float tolerance);
