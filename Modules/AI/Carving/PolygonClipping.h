#pragma once
// Clipping of convex polygons by carve planes and merging of convex pieces, in tile space.
// Polygons are convex and wound clockwise seen with x to the right and z up; the corner
// value of (prev, cur, next), (cur.z - prev.z)(next.x - prev.x) - (cur.x - prev.x)(next.z - prev.z),
// is positive at each of their corners.
//
// Edge marks say where each edge of a clipped polygon came from; a vertex's mark names the
// edge that ends at it: below 0x80 an edge of the polygon the clipping started from (edge
// i ends at its vertex i), 0x80 | k an edge on hull plane k.

#include <cstdint>

#include "Modules/AI/Carving/CarveHull.h"

inline constexpr uint8_t kEdgeOnHullPlane = 0x80;
inline constexpr int kMaxCarvePolygonVerts = 6;

typedef dynamic_array<Vector3f> ClipPolygon;
typedef dynamic_array<uint8_t> ClipMarks;

// Keeps the part of the polygon with normal . p + distance <= 0 (distances within the
// tolerance count as 0) in out. Returns -1 when all of it is inside (out untouched), 1
// when all of it is outside, 0 when it was cut. marks and outMarks may be null together.
int ClipPolygonByPlane(const Vector3f* polygon, const uint8_t* marks, int count, const Plane& plane, int planeIndex, float tolerance,
                       ClipPolygon& out, ClipMarks* outMarks);
// Intersects the polygon with the hull in place; empty when they do not meet. With marks,
// vertex i starts with mark i.
void ClipPolygonByHull(ClipPolygon& polygon, ClipMarks* marks, const CarvePlanes& planes, float tolerance);

// A convex polygon of at most six vertices.
struct CarvePolygon
{
    Vector3f verts[kMaxCarvePolygonVerts];
    int count = 0;
};

// Joins two polygons that share an edge (the same two positions in opposite order) when
// the result is convex with every corner value above 0.01 and at most six vertices.
bool MergePolygonPair(const CarvePolygon& a, const CarvePolygon& b, CarvePolygon& merged);
// Merges each polygon with the later ones it can join, scanning them from the last.
void MergePolygons(dynamic_array<CarvePolygon>& polygons);
