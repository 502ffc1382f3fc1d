#pragma once
// Small pure functions of the navigation mesh: point-segment distances, the height of a
// point on a triangle, the clip of a segment against a convex polygon and the splicing
// of a new beginning into a polygon path. "2D" works on x and z.

#include "Modules/AI/NavMesh/NavMeshTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

float SqrDistancePointSegment2D(float* t, const Vector3f& point, const Vector3f& a, const Vector3f& b);
float SqrDistancePointSegment(float* t, const Vector3f& point, const Vector3f& a, const Vector3f& b);
bool TriangleHeightAt(float* height, const Vector3f& point, const Vector3f& a, const Vector3f& b, const Vector3f& c);
bool IntersectSegmentPolygon2D(float* tmin, float* tmax, int* segMin, int* segMax, const Vector3f& p0, const Vector3f& p1,
                               const Vector3f* verts, int nverts);
// The tile grid coordinate of a position in tile units, rounded towards minus infinity
// as truncation of v - 0.99999994; NaN is 0.
int NavMeshTileCoordinate(float v);
// Closest point of the triangle (a, b, c) to p in 3D.
Vector3f ClosestPointOnTriangle(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c);

typedef dynamic_array<NavMeshPolyRef> NavMeshPath;

// path becomes prefix[0 .. j) + path[i ..] for the last common pair (i, j).
bool MergePathPrefix(NavMeshPath& path, const NavMeshPolyRef* prefix, int n);
// path becomes visited[n-1] .. visited[j+1] + path[i ..] for the last common pair (i, j).
bool MergeVisitedPathPrefix(NavMeshPath& path, const NavMeshPolyRef* visited, int n);
