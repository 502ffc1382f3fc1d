/*
 * Tests boxes, spheres, points, rays and segments against planes, boxes and triangles, mostly for
 * culling. A plane's inside is where normal · point + distance is not negative, and a box or
 * sphere is rejected as soon as one plane, or one block of four, has it wholly outside.
 * PrepareOptimizedPlanes packs planes four to a block, and the block tests read those blocks
 * whole. The SSE2 and plain branches add terms in the same order so that box answers agree. The
 * ray and segment tests solve for a parameter t along the direction they are given, so t is a
 * distance only when that direction has unit length.
 */
#include "Runtime/Geometry/Intersection.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/Logging/LogAssert.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

// Bit i of mask selects planes[i], so planes whose bit is clear are not read. A mask of 0 tests
// nothing and returns true.
bool TestPlanesAABBMask(const AABB& box, const Plane* planes, unsigned mask)
{
    // This check also makes the loop below end: with the top bit of a 32-bit mask set, bit would
    // shift out to 0 and never exceed mask.
    if (mask >> kMaxMaskedPlanes)
    {
        ErrorString("Plane-box tests take at most 31 planes.");
        return false;
    }
    int index = 0;
    for (unsigned bit = 1; bit <= mask; bit <<= 1, ++index)
    {
        if ((mask & bit) && IsAABBOutsidePlane(box, planes[index]))
            return false;
    }
    return true;
}

// Takes a plain count rather than a mask, so the 31-plane limit does not apply here. A count of
// zero or less accepts the box.
bool TestPlanesAABBCount(const AABB& box, const Plane* planes, int count)
{
    for (int i = 0; i < count; ++i)
    {
        if (IsAABBOutsidePlane(box, planes[i]))
            return false;
    }
    return true;
}

bool TestPlanesAABB(const Plane* planes, int count, const AABB& box)
{
    if (count > kMaxMaskedPlanes)
    {
        ErrorString("Plane-box tests take at most 31 planes.");
        return false;
    }
    // The lowest count bits are set: 3 planes give (1 << 3) - 1 = 7. A count of zero or less gives
    // 0, which accepts the box. The limit above has to come first, as shifting by the full width
    // of unsigned is undefined.
    unsigned mask = count == 6 ? 63u : (count > 0 ? (1u << count) - 1u : 0u);
    return TestPlanesAABBMask(box, planes, mask);
}

// Returns the plane count rounded up to a multiple of four, and blocks must have room for a
// quarter of that. Six planes return 8 and fill two blocks. With no planes it returns 0 and leaves
// blocks unwritten.
int PrepareOptimizedPlanes(const Plane* planes, int count, PlaneBlock* blocks)
{
    if (count <= 0)
        return 0;
    int rounded = (count + 3) & ~3;
    for (int block = 0; block < rounded / 4; ++block)
    {
        PlaneBlock& out = blocks[block];
        for (int lane = 0; lane < 4; ++lane)
        {
            int index = block * 4 + lane;
            // Spare lanes repeat the last plane, because the block tests read all four lanes. With
            // six planes, lanes 2 and 3 of the second block hold plane 5 again, which cannot
            // change an answer.
            const Plane& p = planes[index < count ? index : count - 1];
            out.normalX[lane] = p.normal.x;
            out.normalY[lane] = p.normal.y;
            out.normalZ[lane] = p.normal.z;
            out.distance[lane] = p.distance;
        }
    }
    return rounded;
}

#if defined(__SSE2__)
// Same operation order as the scalar test, so both give identical answers.
static inline bool BlockHasBoxOutside(const PlaneBlock& block, const __m128 c[3], const __m128 e[3])
{
    // Clearing the sign bit gives the absolute value. |normal| · extent is how far the box reaches
    // towards the plane's inside.
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    __m128 nx = _mm_loadu_ps(&block.normalX.x), ny = _mm_loadu_ps(&block.normalY.x), nz = _mm_loadu_ps(&block.normalZ.x);
    __m128 sum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, c[0]), _mm_mul_ps(ny, c[1])), _mm_mul_ps(nz, c[2]));
    sum = _mm_add_ps(sum, _mm_loadu_ps(&block.distance.x));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_and_ps(nx, absMask), e[0]));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_and_ps(ny, absMask), e[1]));
    sum = _mm_add_ps(sum, _mm_mul_ps(_mm_and_ps(nz, absMask), e[2]));
    // A lane is outside when even the box's innermost corner is behind its plane. For normal (1,
    // 0, 0) and distance 0, a box centred at x = -3 with extent 1 sums to -3 + 0 + 1 = -2 and is
    // outside; at x = -1 the sum is 0 and it is kept. A NaN sum compares false, so it does not
    // reject.
    return _mm_movemask_ps(_mm_cmplt_ps(sum, _mm_setzero_ps())) != 0;
}

// planeCount may be the rounded count or the original one, since the loop goes by whole blocks: 6
// and 8 both test two blocks.
bool IntersectAABBPlaneBlocks(const AABB& box, const PlaneBlock* blocks, int planeCount)
{
    const __m128 c[3] = {_mm_set1_ps(box.m_Center.x), _mm_set1_ps(box.m_Center.y), _mm_set1_ps(box.m_Center.z)};
    const __m128 e[3] = {_mm_set1_ps(box.m_Extent.x), _mm_set1_ps(box.m_Extent.y), _mm_set1_ps(box.m_Extent.z)};
    for (int i = 0; i < planeCount; i += 4)
    {
        if (BlockHasBoxOutside(blocks[i / 4], c, e))
            return false;
    }
    return true;
}
#else
bool IntersectAABBPlaneBlocks(const AABB& box, const PlaneBlock* blocks, int planeCount)
{
    for (int i = 0; i < planeCount; i += 4)
    {
        const PlaneBlock& b = blocks[i / 4];
        bool outside = false;
        // All four lanes are summed before deciding, as in the SSE2 branch. The additions must
        // keep that branch's order, or rounding could give a different answer for a box that just
        // touches a plane.
        for (int lane = 0; lane < 4; ++lane)
        {
            float sum = b.normalX[lane] * box.m_Center.x + b.normalY[lane] * box.m_Center.y + b.normalZ[lane] * box.m_Center.z;
            sum = sum + b.distance[lane];
            sum = sum + std::fabs(b.normalX[lane]) * box.m_Extent.x;
            sum = sum + std::fabs(b.normalY[lane]) * box.m_Extent.y;
            sum = sum + std::fabs(b.normalZ[lane]) * box.m_Extent.z;
            outside |= sum < 0.0f;
        }
        if (outside)
            return false;
    }
    return true;
}
#endif

#if defined(__SSE2__)
namespace
{
// One plane's normal, distance and absolute normal, each in every lane.
struct SplatPlane
{
    __m128 nx, ny, nz, distance, ax, ay, az;
};

// The four-box loop of KeepIndicesInsidePlaneBlocks over the boxes [0, count rounded down to
// four) against `planeCount` splatted planes, adding those it keeps to `kept`; with kPlanes
// (the count known when compiled) the plane loop is unrolled. Returns the first box it left
// for the one-at-a-time loop.
template<int kPlanes>
int32_t KeepFoursInsidePlanes(int32_t* indices, int32_t count, const AABB* bounds, const SplatPlane* planes, int planeCount, int32_t& kept)
{
    const __m128 zero = _mm_setzero_ps();
    int32_t i = 0;
    for (; i + 4 <= count; i += 4)
    {
        // All four indices are read before any is written: kept never passes i.
        const int32_t index[4] = {indices[i], indices[i + 1], indices[i + 2], indices[i + 3]};
        // Each box's centre and first extent, then its other two extents.
        __m128 cx = _mm_loadu_ps(&bounds[index[0]].m_Center.x);
        // Every load takes four floats from m_Center.x, so it relies on m_Extent following
        // m_Center directly in AABB. The transpose then turns four boxes into one register for
        // each of centre x, y, z and extent x.
        __m128 cy = _mm_loadu_ps(&bounds[index[1]].m_Center.x);
        __m128 cz = _mm_loadu_ps(&bounds[index[2]].m_Center.x);
        __m128 ex = _mm_loadu_ps(&bounds[index[3]].m_Center.x);
        _MM_TRANSPOSE4_PS(cx, cy, cz, ex);
        // Loads just the two floats extent y and z; a four-float load would run past the box. The
        // unpacks give y0 y1 z0 z1 and y2 y3 z2 z3, which the two moves below regroup into four y
        // and four z values.
        const __m128 yz01 = _mm_unpacklo_ps(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&bounds[index[0]].m_Extent.y))),
                                            _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&bounds[index[1]].m_Extent.y))));
        const __m128 yz23 = _mm_unpacklo_ps(_mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&bounds[index[2]].m_Extent.y))),
                                            _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&bounds[index[3]].m_Extent.y))));
        const __m128 ey = _mm_movelh_ps(yz01, yz23);
        const __m128 ez = _mm_movehl_ps(yz23, yz01);
        __m128 outside = zero;
        auto testPlane = [&](const SplatPlane& plane) {
            __m128 sum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(plane.nx, cx), _mm_mul_ps(plane.ny, cy)), _mm_mul_ps(plane.nz, cz));
            sum = _mm_add_ps(sum, plane.distance);
            sum = _mm_add_ps(sum, _mm_mul_ps(plane.ax, ex));
            sum = _mm_add_ps(sum, _mm_mul_ps(plane.ay, ey));
            sum = _mm_add_ps(sum, _mm_mul_ps(plane.az, ez));
            outside = _mm_or_ps(outside, _mm_cmplt_ps(sum, zero));
        };
        if constexpr (kPlanes > 0)
        {
#if defined(__GNUC__)
#pragma GCC unroll 16
#endif
            for (int p = 0; p < kPlanes; ++p)
                testPlane(planes[p]);
        }
        else
        {
            for (int p = 0; p < planeCount; ++p)
                testPlane(planes[p]);
        }
        // Without a branch: which of the four are kept follows the data.
        const int outsideBits = _mm_movemask_ps(outside);
        // Each index is written at kept, but kept advances just for boxes not outside, so the next
        // index overwrites a rejected one. With outsideBits 0101 in binary, lanes 1 and 3 stay, in
        // their order.
        for (int lane = 0; lane < 4; ++lane)
        {
            indices[kept] = index[lane];
            kept += (outsideBits >> lane) & 1 ? 0 : 1;
        }
    }
    return i;
}
} // namespace
#endif

// Filters the index list in place and returns how many remain, in their original order. Entries
// from the returned count on are leftovers and must not be used. The values index bounds, which is
// itself not changed.
int32_t KeepIndicesInsidePlaneBlocks(int32_t* indices, int32_t count, const AABB* bounds, const PlaneBlock* blocks, int planeCount)
{
    int32_t kept = 0;
    int32_t i = 0;
#if defined(__SSE2__)
    // Four boxes at a time, a box in each lane, against each plane's values splatted once for
    // the whole list: every box takes the operations of BlockHasBoxOutside in the same order,
    // so the answers are the same, and the planes' work is shared by four boxes instead of
    // each box's values being splatted over four planes. A plane equal to the one before it
    // (a block's repeated last plane) is tested once: testing a plane again changes no answer.
    // A camera's six planes have a loop of their own.
    constexpr int kMaxSplatPlanes = 16;
    // More planes than the local array holds skip this block, and the loop at the end then handles
    // the whole list.
    if (planeCount <= kMaxSplatPlanes)
    {
        SplatPlane planes[kMaxSplatPlanes];
        int distinct = 0;
        float previous[4] = {};
        for (int p = 0; p < planeCount; ++p)
        {
            const PlaneBlock& block = blocks[p / 4];
            const int lane = p % 4;
            const float values[4] = {block.normalX[lane], block.normalY[lane], block.normalZ[lane], block.distance[lane]};
            // Compares bits, and just with the plane before. Six planes rounded up to 8 come out
            // as 6 distinct ones and take the unrolled loop. The distinct > 0 test keeps the
            // zeroed start value from matching a first plane.
            if (distinct > 0 && std::memcmp(values, previous, sizeof(values)) == 0)
                continue;
            std::memcpy(previous, values, sizeof(values));
            SplatPlane& plane = planes[distinct++];
            plane.nx = _mm_set1_ps(values[0]);
            plane.ny = _mm_set1_ps(values[1]);
            plane.nz = _mm_set1_ps(values[2]);
            plane.distance = _mm_set1_ps(values[3]);
            plane.ax = _mm_set1_ps(std::fabs(values[0]));
            plane.ay = _mm_set1_ps(std::fabs(values[1]));
            plane.az = _mm_set1_ps(std::fabs(values[2]));
        }
        i = distinct == 6 ? KeepFoursInsidePlanes<6>(indices, count, bounds, planes, distinct, kept)
                          : KeepFoursInsidePlanes<0>(indices, count, bounds, planes, distinct, kept);
    }
#endif
    // Takes the up to three boxes left over from the groups of four, or the whole list when no
    // groups were done. Writing at kept is harmless, as kept never passes i and the index has
    // already been read.
    for (; i < count; ++i)
    {
        const int32_t index = indices[i];
        if (IntersectAABBPlaneBlocks(bounds[index], blocks, planeCount))
            indices[kept++] = index;
    }
    return kept;
}

// The sphere's centre is x, y, z and its radius is w. It is rejected when its centre lies more
// than the radius behind a plane: at distance -3 a radius of 2 is outside, while a radius of 3
// touches and is kept.
bool IntersectSpherePlaneBlocks(const Vector4f& sphere, const PlaneBlock* blocks, int planeCount)
{
    for (int i = 0; i < planeCount; i += 4)
    {
        const PlaneBlock& b = blocks[i / 4];
        for (int lane = 0; lane < 4; ++lane)
        {
            float d = b.normalX[lane] * sphere.x + b.normalY[lane] * sphere.y + b.normalZ[lane] * sphere.z + b.distance[lane];
            if (d < -sphere.w)
                return false;
        }
    }
    return true;
}

// Of the planes the point is behind, returns the distance to the one it is least behind, or 0 when
// it is behind none. Signed distances -5, -2 and 3 give 2.
float DistanceOutsidePlanes(const Vector3f& point, const Plane* planes, int count)
{
    bool anyNegative = false;
    float closest = -std::numeric_limits<float>::infinity();
    for (int i = 0; i < count; ++i)
    {
        float d = planes[i].GetDistanceToPoint(point);
        if (d < 0.0f)
        {
            anyNegative = true;
            if (d > closest)
                closest = d;
        }
    }
    // The flag is needed because closest is still minus infinity when no plane has the point
    // behind it, which would return infinity instead of 0.
    return anyNegative ? -closest : 0.0f;
}

#if defined(__SSE2__)
float DistanceOutsidePlaneBlocks(const Vector3f& point, const PlaneBlock* blocks, int planeCount)
{
    const __m128 x = _mm_set1_ps(point.x), y = _mm_set1_ps(point.y), z = _mm_set1_ps(point.z);
    const __m128 zero = _mm_setzero_ps();
    const __m128 none = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    __m128 closest = none;
    int negative = 0;
    for (int i = 0; i < planeCount; i += 4)
    {
        const PlaneBlock& b = blocks[i / 4];
        __m128 d = _mm_add_ps(_mm_mul_ps(_mm_loadu_ps(&b.normalX.x), x), _mm_mul_ps(_mm_loadu_ps(&b.normalY.x), y));
        d = _mm_add_ps(_mm_add_ps(d, _mm_mul_ps(_mm_loadu_ps(&b.normalZ.x), z)), _mm_loadu_ps(&b.distance.x));
        // Lanes at or above zero (and NaN) take no part, as in the plane-by-plane loop.
        const __m128 below = _mm_cmplt_ps(d, zero);
        negative |= _mm_movemask_ps(below);
        // Lanes not below zero are replaced by minus infinity, so they cannot win the maximum. A
        // block's repeated planes give equal distances and so leave the result alone.
        closest = _mm_max_ps(closest, _mm_or_ps(_mm_and_ps(below, d), _mm_andnot_ps(below, none)));
    }
    if (negative == 0)
        return 0.0f;
    alignas(16) float lanes[4];
    _mm_store_ps(lanes, closest);
    // The largest of negative values: no ties of different bits, so the order is free.
    return -std::max(std::max(lanes[0], lanes[1]), std::max(lanes[2], lanes[3]));
}
#else
float DistanceOutsidePlaneBlocks(const Vector3f& point, const PlaneBlock* blocks, int planeCount)
{
    bool anyNegative = false;
    float closest = -std::numeric_limits<float>::infinity();
    for (int i = 0; i < planeCount; i += 4)
    {
        const PlaneBlock& b = blocks[i / 4];
        for (int lane = 0; lane < 4; ++lane)
        {
            float d = b.normalX[lane] * point.x + b.normalY[lane] * point.y + b.normalZ[lane] * point.z + b.distance[lane];
            if (d < 0.0f)
            {
                anyNegative = true;
                if (d > closest)
                    closest = d;
            }
        }
    }
    return anyNegative ? -closest : 0.0f;
}
#endif

void DistancesOutsidePlanes(const Vector4f* points, int count, const Plane* planes, int planeCount, float* distances)
{
    int i = 0;
#if defined(__SSE2__)
    // The planes' values, each in every lane, loaded once for all points.
    constexpr int kMaxLoadedPlanes = 16;
    __m128 planeLanes[kMaxLoadedPlanes][4];
    // The count is clamped so that planeLanes is not overrun. With more than 16 planes the loop
    // below does not run, and every point goes through DistanceOutsidePlanes.
    SplatPlanes(planes, planeCount < kMaxLoadedPlanes ? planeCount : kMaxLoadedPlanes, planeLanes);
    for (; planeCount <= kMaxLoadedPlanes && i + 4 <= count; i += 4)
    {
        // One point per lane.
        __m128 x = _mm_loadu_ps(&points[i].x), y = _mm_loadu_ps(&points[i + 1].x);
        __m128 z = _mm_loadu_ps(&points[i + 2].x), w = _mm_loadu_ps(&points[i + 3].x);
        _MM_TRANSPOSE4_PS(x, y, z, w);
        _mm_storeu_ps(distances + i, DistancesOutsidePlanes4(x, y, z, planeLanes, planeCount));
    }
#endif
    // Finishes what the groups of four left: of 10 points, the last 2. The points' w is not used
    // here.
    for (; i < count; ++i)
        distances[i] = DistanceOutsidePlanes(Vector3f(points[i].x, points[i].y, points[i].z), planes, planeCount);
}

// Narrows the interval [tMin, tMax] by the box's slab on one axis after another. From the origin
// along +x, a box centred at x = 5 with extent 1 gives entry 4 and exit 6. With the origin inside
// the box, entry is negative. A miss leaves entry and exit unwritten.
bool IntersectRayAABB(const Ray& ray, const AABB& box, float& entry, float& exit)
{
    float tMin = -std::numeric_limits<float>::infinity();
    float tMax = std::numeric_limits<float>::infinity();
    Vector3f delta = box.m_Center - ray.origin;
    for (int i = 0; i < 3; ++i)
    {
        // A zero component gives an infinite q. An origin strictly between the slab's faces then
        // yields minus and plus infinity, which leaves the interval as it was.
        float q = 1.0f / ray.direction[i];
        float t1 = q * (delta[i] + box.m_Extent[i]);
        float t2 = q * (delta[i] - box.m_Extent[i]);
        float nearT = t1 < t2 ? t1 : t2;
        float farT = t1 < t2 ? t2 : t1;
        // NaN (origin exactly on a face of a parallel slab) fails both comparisons.
        if (nearT > tMin)
            tMin = nearT;
        if (farT < tMax)
            tMax = farT;
        // An empty interval means the slabs are not crossed at a common t; a negative tMax means
        // the box is wholly behind the origin.
        if (tMin > tMax || tMax < 0.0f)
            return false;
    }
    entry = tMin;
    exit = tMax;
    return true;
}

bool IntersectRayAABB(const Ray& ray, const AABB& box, float& entry)
{
    float exit;
    return IntersectRayAABB(ray, box, entry, exit);
}

// Solves for the hit's weights u (towards b) and v (towards c) together with t. For a = (0, 0, 0),
// b = (1, 0, 0), c = (0, 1, 0), a ray from (0.25, 0.25, 1) along (0, 0, -1) gives det 1, u = v =
// 0.25 and t = 1. t is written on a hit alone.
bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c, float& t)
{
    Vector3f e1 = b - a, e2 = c - a;
    Vector3f p = Cross(ray.direction, e2);
    float det = Dot(e1, p);
    // A determinant near zero means the ray runs along the triangle's plane or the triangle has
    // almost no area. Taking its absolute value lets triangles be hit from either side.
    if (std::fabs(det) < 1e-6f)
        return false;
    Vector3f w = ray.origin - a;
    float u = Dot(w, p) / det;
    if (u < 0.0f || u > 1.0f)
        return false;
    Vector3f q = Cross(w, e1);
    float v = Dot(ray.direction, q) / det;
    if (v < 0.0f || u + v > 1.0f)
        return false;
    float hit = Dot(e2, q) / det;
    if (hit < 0.0f)
        return false;
    t = hit;
    return true;
}

bool IntersectRayTriangle(const Ray& ray, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    float t;
    return IntersectRayTriangle(ray, a, b, c, t);
}

// Solves normal · (origin + t * direction) + distance = 0. From height 2 straight down to the
// plane y = 0, facing is -1 and t is 2. A plane behind the origin returns false but still writes
// t; a parallel one leaves it alone.
bool IntersectRayPlane(const Ray& ray, const Plane& plane, float& t)
{
    float facing = Dot(plane.normal, ray.direction);
    if (std::fabs(facing) <= 1e-6f)
        return false;
    t = (-Dot(plane.normal, ray.origin) - plane.distance) / facing;
    return t > 0.0f;
}

bool IntersectRayPlaneFacing(const Ray& ray, const Plane& plane, float& t)
{
    float facing = Dot(plane.normal, ray.direction);
    // A positive value means the ray travels along the normal and so meets the plane from its
    // back.
    if (facing > 0.0f || std::fabs(facing) <= 1e-6f)
        return false;
    return IntersectRayPlane(ray, plane, t);
}

// Returns the smallest t among planes that face the ray, with that plane's index, or -1 for both
// when none is hit. On a tie the earlier plane stays.
float IntersectRayPlanesNearest(const Ray& ray, const Plane* planes, int count, int& index)
{
    float best = -1.0f;
    index = -1;
    for (int i = 0; i < count; ++i)
    {
        float t;
        // The index < 0 test lets the first hit in: t is positive there and could never be below
        // the starting best of -1.
        if (IntersectRayPlaneFacing(ray, planes[i], t) && (index < 0 || t < best))
        {
            best = t;
            index = i;
        }
    }
    return best;
}

// Both end points count as hits, but a segment parallel to the plane, even one lying in it,
// returns false. From height 1 to height -3 against y = 0, m is -4 and t is 0.25.
bool IntersectSegmentPlane(const Vector3f& a, const Vector3f& b, const Plane& plane, Vector3f& result)
{
    Vector3f ab = b - a;
    float m = Dot(plane.normal, ab);
    if (std::fabs(m) <= 1e-6f)
        return false;
    float t = (-Dot(plane.normal, a) - plane.distance) / m;
    if (t < 0.0f || t > 1.0f)
        return false;
    result = a + ab * t;
    return true;
}

static inline float Cross2D(const Vector2f& u, const Vector2f& v) { return u.x * v.y - u.y * v.x; }

// The segment runs from p to a, while q1 and q2 just define a line without ends. Crossing both
// sides with the line's direction removes the unknown position along it and leaves t.
bool IntersectSegmentLine2D(const Vector2f& p, const Vector2f& a, const Vector2f& q1, const Vector2f& q2, Vector2f& result)
{
    Vector2f segment = a - p, line = q2 - q1;
    float k = Cross2D(segment, line);
    if (std::fabs(k) <= 1e-6f)
        return false;
    float t = Cross2D(q1 - p, line) / k;
    // The small tolerance accepts crossings that rounding puts just past an end. t is not clamped,
    // so result can lie slightly outside the segment.
    if (t < -1e-5f || t > 1.0f + 1e-5f)
        return false;
    result = p + segment * t;
    return true;
}

float TriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    // The cross product's length is the area of the parallelogram on the two edges, hence the
    // half: legs of 3 and 4 at a right angle give 12 and an area of 6. Points on one line give 0.
    return 0.5f * Magnitude(Cross(b - a, c - a));
}
