/*
 * Answers geometric queries on segments, triangles and convex polygons, and splices new beginnings
 * into polygon paths. The functions keep no state, and results returned through pointers are
 * written without a null test, so callers must pass valid ones. Both merge functions take the same
 * route: FindLastCommon picks the splice point, ReplaceBeginning resizes the path and moves its
 * tail, and the caller then fills the slots in front.
 */
#include "Modules/AI/NavMesh/NavMeshGeometry.h"

#include <algorithm>
#include <cmath>
#include <cstring>

int NavMeshTileCoordinate(float v)
{
    // NaN is the only value unequal to itself. It has to go before the conversion, since turning
    // NaN into an int is undefined.
    if (!(v == v))
        return 0;
    // Keeps the value within the range of int, whose limit is about 2.147e9, so that huge or
    // infinite positions convert to a defined result.
    const float clamped = std::clamp(v, -2.0e9f, 2.0e9f);
    // The conversion drops the fraction towards zero, so negatives are shifted first: -0.25
    // becomes about -1.25 and gives -1, where plain truncation would give 0.
    return clamped >= 0.0f ? int(clamped) : int(clamped - 0.99999994f);
}

float SqrDistancePointSegment2D(float* t, const Vector3f& point, const Vector3f& a, const Vector3f& b)
{
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float ex = point.x - a.x, ez = point.z - a.z;
    // This is the squared length. Dividing the dot product by it gives the position along the
    // segment as a fraction, with no square root.
    const float length = dx * dx + dz * dz;
    // Both ends coincide in x and z, even if their heights differ. The division below would be 0 /
    // 0, so the distance to a is returned with t = 0.
    if (length == 0.0f)
    {
        *t = 0.0f;
        return ex * ex + ez * ez;
    }
    // For the point (5, 1) and the segment (0, 0) to (2, 0) in x and z, s = 10 / 4 = 2.5, clamped
    // to 1. The offset is then (-3, -1) and the result 10.
    float s = (dx * ex + dz * ez) / length;
    if (s < 0.0f)
        s = 0.0f;
    if (s > 1.0f)
        s = 1.0f;
    *t = s;
    const float rx = dx * s - ex, rz = dz * s - ez;
    return rx * rx + rz * rz;
}

float SqrDistancePointSegment(float* t, const Vector3f& point, const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = b - a;
    const Vector3f e = point - a;
    const float length = Dot(d, d);
    if (length == 0.0f)
    {
        *t = 0.0f;
        return Dot(e, e);
    }
    float s = Dot(d, e) / length;
    if (s < 0.0f)
        s = 0.0f;
    if (s > 1.0f)
        s = 1.0f;
    *t = s;
    const Vector3f r = d * s - e;
    return Dot(r, r);
}

// Solves for the point in x and z as a + u * (c - a) + v * (b - a), then applies the same weights
// to the heights. The winding of the triangle does not matter. *height is left untouched when the
// result is false.
bool TriangleHeightAt(float* height, const Vector3f& point, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const float cax = c.x - a.x, caz = c.z - a.z;
    const float bax = b.x - a.x, baz = b.z - a.z;
    const float pax = point.x - a.x, paz = point.z - a.z;
    const float caca = cax * cax + caz * caz;
    const float caba = cax * bax + caz * baz;
    const float capa = cax * pax + caz * paz;
    const float baba = bax * bax + baz * baz;
    const float bapa = bax * pax + baz * paz;
    const float inv = 1.0f / (caca * baba - caba * caba);
    const float v = (caca * bapa - caba * capa) * inv;
    const float u = (baba * capa - caba * bapa) * inv;
    // Written so that NaN (a degenerate triangle) fails every comparison.
    if (!(v >= -1e-4f))
        return false;
    if (!(u >= -1e-4f))
        return false;
    if (!(u + v <= 1.0001f))
        return false;
    *height = a.y + u * (c.y - a.y) + v * (b.y - a.y);
    return true;
}

// Narrows the range [lo, hi] of the segment edge by edge. The polygon must be convex and wound so
// that n is not negative for inside points. Edge j runs from vertex j to the next one, and -1
// means that an end of the range was not moved by an edge.
bool IntersectSegmentPolygon2D(float* tmin, float* tmax, int* segMin, int* segMax, const Vector3f& p0, const Vector3f& p1,
                               const Vector3f* verts, int nverts)
{
    float lo = 0.0f, hi = 1.0f;
    int loSeg = -1, hiSeg = -1;
    bool result = true;
    const Vector3f dir = p1 - p0;
    for (int i = 0, j = nverts - 1; i < nverts; j = i++)
    {
        const Vector3f edge = verts[i] - verts[j];
        const Vector3f diff = p0 - verts[j];
        const float n = edge.z * diff.x - edge.x * diff.z;
        const float d = dir.z * edge.x - dir.x * edge.z;
        // The segment runs along this edge, so it can't cross it: it lies wholly outside or the
        // edge sets no limit. A zero-length segment takes this branch for each edge, which makes
        // the call a point-in-polygon test.
        if (std::fabs(d) < 1e-8f)
        {
            if (n < 0.0f)
            {
                result = false;
                break;
            }
            continue;
        }
        const float t = n / d;
        // Along the segment the side value is n - t * d, so a negative d means it grows and the
        // segment enters here; a positive d means it leaves.
        if (d < 0.0f)
        {
            if (t > lo)
            {
                lo = t;
                loSeg = j;
                if (lo > hi)
                {
                    // The loop is left by break, not by return, so that the outputs below are
                    // written on a miss too.
                    result = false;
                    break;
                }
            }
        }
        else
        {
            if (t < hi)
            {
                hi = t;
                hiSeg = j;
                if (hi < lo)
                {
                    result = false;
                    break;
                }
            }
        }
    }
    *tmin = lo;
    *tmax = hi;
    *segMin = loSeg;
    *segMax = hiSeg;
    return result;
}

// Tests the corners and edges in turn and falls through to the interior. The order matters, as
// later steps reuse the dot products of earlier ones.
Vector3f ClosestPointOnTriangle(const Vector3f& p, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    const Vector3f ab = b - a, ac = c - a;
    const Vector3f ap = p - a;
    const float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
    if (d1 <= 0.0f && d2 <= 0.0f)
        return a;
    const Vector3f bp = p - b;
    const float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
    if (d3 >= 0.0f && d4 <= d3)
        return b;
    // vc, vb and va are the unnormalised weights of c, b and a. One that is not positive puts the
    // projected point on or beyond the edge opposite that corner.
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0.0f && d1 >= 0.0f && d3 <= 0.0f)
        return a + ab * (d1 / (d1 - d3));
    const Vector3f cp = p - c;
    const float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
    if (d6 >= 0.0f && d5 <= d6)
        return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0.0f && d2 >= 0.0f && d6 <= 0.0f)
        return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0.0f && (d4 - d3) >= 0.0f && (d5 - d6) >= 0.0f)
        return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    // For a = (0, 0, 0), b = (2, 0, 0), c = (0, 0, 2) and p = (0.5, 3, 0.5), va = 8 and vb = vc =
    // 4, so the result is a + ab / 4 + ac / 4 = (0.5, 0, 0.5).
    const float denominator = 1.0f / (va + vb + vc);
    return a + ab * (vb * denominator) + ac * (vc * denominator);
}

namespace
{
// The last pair (i, j) with path[i] == list[j], scanning i and then j downwards.
bool FindLastCommon(const NavMeshPath& path, const NavMeshPolyRef* list, int n, int& outI, int& outJ)
{
    for (int i = int(path.size()) - 1; i >= 0; --i)
    {
        for (int j = n - 1; j >= 0; --j)
        {
            if (path[i] == list[j])
            {
                outI = i;
                outJ = j;
                return true;
            }
        }
    }
    return false;
}

// Replaces path[0 .. i) by `count` new slots, returning their start.
NavMeshPolyRef* ReplaceBeginning(NavMeshPath& path, int i, int count)
{
    const int length = int(path.size());
    const int tail = length - i;
    const int newLength = count + tail;
    // Growing comes before the move, to make room for the tail, and shrinking after it, so that
    // the tail is not cut off while still at its old place.
    if (newLength > length)
        path.resize_uninitialized(newLength, false);
    // The ranges can overlap, which memmove allows and memcpy does not.
    std::memmove(path.data() + count, path.data() + i, size_t(tail) * sizeof(NavMeshPolyRef));
    if (newLength < length)
        path.resize_uninitialized(newLength, false);
    return path.data();
}
}

bool MergePathPrefix(NavMeshPath& path, const NavMeshPolyRef* prefix, int n)
{
    if (path.empty())
        return false;
    int i = 0, j = 0;
    if (!FindLastCommon(path, prefix, n, i, j))
        return false;
    // The common element itself stays in the tail, so only the j elements before it are copied.
    // prefix must not point into path, whose storage has changed by then.
    NavMeshPolyRef* out = ReplaceBeginning(path, i, j);
    std::memcpy(out, prefix, size_t(j) * sizeof(NavMeshPolyRef));
    return true;
}

bool MergeVisitedPathPrefix(NavMeshPath& path, const NavMeshPolyRef* visited, int n)
{
    if (path.empty())
        return false;
    int i = 0, j = 0;
    if (!FindLastCommon(path, visited, n, i, j))
        return false;
    // The number of elements after the common one. With path [1, 2, 3] and visited [1, 4, 5], i =
    // j = 0 and count = 2, which gives [5, 4, 1, 2, 3].
    const int count = n - 1 - j;
    NavMeshPolyRef* out = ReplaceBeginning(path, i, count);
    for (int k = 0; k < count; ++k)
        out[k] = visited[n - 1 - k];
    return true;
}
