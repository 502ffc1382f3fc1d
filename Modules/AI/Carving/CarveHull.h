#pragma once
// The convex volume an obstacle cuts out of a tile: its outline inflated by the agent
// radius, bounded above and below along its up direction, and reaching down by the agent
// height. Positions are relative to the centre of the tile being carved.

#include "Modules/AI/Obstacles/ObstacleShapeGeometry.h"
#include "Runtime/Geometry/Plane.h"

// A point p is inside a carve plane when normal . p + distance <= 0.
typedef dynamic_array<Plane> CarvePlanes;

// An obstacle's shape in the space of the tile being carved.
struct CarveLocalShape
{
    int32_t shape;
    Vector3f center;  // relative to the tile centre
    Vector3f extents;
    Vector3f xAxis;
    Vector3f yAxis;
    Vector3f zAxis;
    MinMaxAABB localBounds;  // the world bounds in surface space, not relative to the tile centre
};

// The vertical plane through the edge a -> b (x and z) of a clockwise outline, facing
// outwards: normal (-e.z / L, 0, e.x / L) for e = b - a of length L. Edges of length 1e-5
// or less give the zero plane, which never cuts; valid says which one it is.
Plane VerticalEdgePlane(float ax, float az, float bx, float bz, bool* valid = nullptr);
inline Plane VerticalEdgePlane(const Vector3f& a, const Vector3f& b, bool* valid = nullptr) { return VerticalEdgePlane(a.x, a.z, b.x, b.z, valid); }
inline Plane VerticalEdgePlane(const Vector2f& a, const Vector2f& b, bool* valid = nullptr) { return VerticalEdgePlane(a.x, a.y, b.x, b.y, valid); }

inline constexpr int kCarveBoxPointCount = 8;
inline constexpr int kCarveCapsulePointCount = 34;

// The points whose hull approximates the shape: 8 box corners or 34 capsule points.
// Returns the count written (0 for an unknown shape kind).
int BuildCarveShapePoints(const CarveLocalShape& shape, Vector3f* points);

// False when the inflated outline has fewer than 3 points: the shape is then skipped.
bool CalculateCarveHull(CarvePlanes& planes, MinMaxAABB& box, const CarveLocalShape& shape, const Vector3f& tileCenter, const Vector3f* points,
                        int pointCount, float agentHeight, float agentRadius);
