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

// Corner i of a box is centre +- ex*X +- ey*Y +- ez*Z, the sign of ex positive when bit 0
// of i is set, of ey by bit 1 and of ez by bit 2.
void CalcBoxCorners(Vector3f corners[8], const Vector3f& center, const Vector3f& extents, const Vector3f& xAxis,
                    const Vector3f& yAxis, const Vector3f& zAxis);
// World-axis half extents of an oriented box.
void CalcBoxExtents(Vector3f& worldExtents, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis,
                    const Vector3f& zAxis);
// World-axis half extents of a capsule with radius max(ex, ez) and inner half length
// max(ey - radius, 0) along its y axis.
void CalcCapsuleExtents(Vector3f& worldExtents, const Vector3f& extents, const Vector3f& yAxis);

// At most 8 corners and 12 edges crossing each of the two planes.
constexpr int kMaxBoxSlabPoints = 32;

// The 2D points where a box (its 8 corners) meets the slab lo < y < hi: the corners
// strictly inside it and the crossings of the box edges with the planes y = hi and y = lo.
void CollectBoxSlabPoints(dynamic_array<Vector2f>& points, const Vector3f corners[8], float lo, float hi);
// The outline of a box within the slab, and its edges pushed out by the distance along
// their outward normals (four floats each: start x, z, end x, z). Returns the outline's
// point count, 0 when the box's section has no area. Both outputs need room for
// kMaxBoxSlabPoints points.
int BuildBoxSlabSegments(float* segments, Vector2f* outlinePoints, const Vector3f corners[8], float lo, float hi,
                         float distance);
// Whether a disc at the 2D point overlaps the box's section of the slab; depth is how far
// the disc reaches in (0 when it does not).
bool BoxSlabPenetration(float& depth, const Vector3f corners[8], const Vector2f& point, float radius, float lo, float hi);
// Whether a disc overlaps a convex clockwise outline; depth as above, the distance to the
// nearer edge plus the radius when the centre is inside.
bool PolygonDiscPenetration(float& depth, const Outline2D& outline, const Vector2f& point, float radius);

// The section of a capsule with the slab lo..hi, seen from above: a disc around one point
// (returns 1) or a 2D capsule between two points (returns 2), both with the radius given
// back; 0 when the capsule does not reach the slab.
int CapsuleSlabSection(Vector2f points[2], float& radius, const Vector3f& center, const Vector3f& extents,
                       const Vector3f& yAxis, float lo, float hi);
// Whether a disc at the 2D point overlaps the capsule's section of the slab; touching
// counts, with depth 0.
bool CapsuleSlabPenetration(float& depth, const Vector3f& center, const Vector3f& extents, const Vector3f& yAxis,
                            const Vector2f& point, float radius, float lo, float hi);
// The point of the segment a..b nearest to p.
Vector2f ClosestPointOnSegment2D(const Vector2f& p, const Vector2f& a, const Vector2f& b);
