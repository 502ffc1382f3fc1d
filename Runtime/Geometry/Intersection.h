#pragma once
// Box, sphere, ray, segment and triangle tests against planes and each other. Every
// function is pure and safe on any thread; none allocates. Comparisons are as
// documented per function: where "strict" is said, touching does not count.

#include <cmath>
#include <cstdint>
#include <limits>

#include "Runtime/Geometry/Plane.h"
#include "Runtime/Geometry/Ray.h"
#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Vector2.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The most planes a mask-driven test accepts: one mask bit per plane.
constexpr int kMaxMaskedPlanes = 31;

// False as soon as one plane whose bit is set in the mask has the box fully outside.
// A mask with bit 31 set is refused with an error (and false).
bool TestPlanesAABBMask(const AABB& box, const Plane* planes, unsigned mask);
// Tests planes 0 .. count - 1; true for count <= 0.
bool TestPlanesAABBCount(const AABB& box, const Plane* planes, int count);
inline bool TestFrustumAABB(const AABB& box, const Plane planes[6]) { return TestPlanesAABBCount(box, planes, 6); }
// The script-facing form. More than kMaxMaskedPlanes planes are refused with an error
// (and false).
bool TestPlanesAABB(const Plane* planes, int count, const AABB& box);

// The box is fully outside when even its corner furthest along the normal is behind the
// plane.
inline bool IsAABBOutsidePlane(const AABB& box, const Plane& plane)
{
    const Vector3f& n = plane.normal;
    const float sum = Dot(n, box.m_Center) + plane.distance + std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y + std::fabs(n.z) * box.m_Extent.z;
    return sum < 0.0f;
}

// Writes (count + 3) / 4 blocks, repeating the last plane in a partly filled block, and
// returns the plane count rounded up to a multiple of 4 (0 for count <= 0).
int PrepareOptimizedPlanes(const Plane* planes, int count, PlaneBlock* blocks);
// planeCount is a multiple of 4; true for planeCount <= 0.
bool IntersectAABBPlaneBlocks(const AABB& box, const PlaneBlock* blocks, int planeCount);
// Keeps, in order, the indices whose boxes (bounds[index]) IntersectAABBPlaneBlocks
// accepts; returns how many it kept. Entries between that count and `count` may be
// overwritten.
int32_t KeepIndicesInsidePlaneBlocks(int32_t* indices, int32_t count, const AABB* bounds, const PlaneBlock* blocks, int planeCount);
// sphere = (centre, radius).
bool IntersectSpherePlaneBlocks(const Vector4f& sphere, const PlaneBlock* blocks, int planeCount);
// 0 when the point is inside every plane; otherwise how far it is outside the plane it
// is least outside of.
float DistanceOutsidePlanes(const Vector3f& point, const Plane* planes, int count);
// The same for planes prepared into blocks (planeCount a multiple of 4): a repeated plane
// changes nothing.
float DistanceOutsidePlaneBlocks(const Vector3f& point, const PlaneBlock* blocks, int planeCount);
// DistanceOutsidePlanes of each of count points (x, y, z of each; w is not read), four
// points at a time.
void DistancesOutsidePlanes(const Vector4f* points, int count, const Plane* planes, int planeCount, float* distances);

#if defined(__SSE2__)
// Each plane's normal x, y, z and distance, each in every lane of planeLanes[p][0..3].
inline void SplatPlanes(const Plane* planes, int count, __m128 (*planeLanes)[4])
{
    for (int p = 0; p < count; ++p)
    {
        planeLanes[p][0] = _mm_set1_ps(planes[p].normal.x);
        planeLanes[p][1] = _mm_set1_ps(planes[p].normal.y);
        planeLanes[p][2] = _mm_set1_ps(planes[p].normal.z);
        planeLanes[p][3] = _mm_set1_ps(planes[p].distance);
    }
}

// DistanceOutsidePlanes of four points, one per lane of x, y and z, against planes made by
// SplatPlanes: the same operations in the same order as for one point.
inline __m128 DistancesOutsidePlanes4(__m128 x, __m128 y, __m128 z, const __m128 (*planeLanes)[4], int planeCount)
{
    const __m128 zero = _mm_setzero_ps();
    const __m128 none = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    __m128 closest = none, anyBelow = zero;
    for (int p = 0; p < planeCount; ++p)
    {
        const __m128* plane = planeLanes[p];
        __m128 d = _mm_add_ps(_mm_mul_ps(plane[0], x), _mm_mul_ps(plane[1], y));
        d = _mm_add_ps(_mm_add_ps(d, _mm_mul_ps(plane[2], z)), plane[3]);
        const __m128 below = _mm_cmplt_ps(d, zero);
        anyBelow = _mm_or_ps(anyBelow, below);
        closest = _mm_max_ps(closest, _mm_or_ps(_mm_and_ps(below, d), _mm_andnot_ps(below, none)));
    }
    return _mm_and_ps(anyBelow, _mm_xor_ps(closest, _mm_set1_ps(-0.0f)));
}
#endif

// Slab test; entry is negative when the origin is inside the box.
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& entry, float& exit);
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& entry);
// Both faces count.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t);
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c);
// Writes t whenever the ray is not parallel; true only for t > 0.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t);
// Only planes the ray runs against count.
bool IntersectRayPlaneFacing(const Ray& ray, const Plane& plane, float& t);
// The nearest facing plane hit; -1 and index -1 when none is.
float IntersectRayPlanesNearest(const Ray& ray, const Plane* planes, int count, int& index);
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& result);
// The segment p -> a against the infinite line through q1 and q2.
bool IntersectSegmentLine2D(const Vector2f& p, const Vector2f& a, const Vector2f& q1, const Vector2f& q2, Vector2f& result);
float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c);
