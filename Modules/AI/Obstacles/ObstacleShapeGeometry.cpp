/*
 * Cuts boxes and capsules with a horizontal slab and tests discs against the resulting 2D
 * sections. A box goes from its corners through CollectBoxSlabPoints and ConvexHull2D to an
 * outline, which is then either pushed outwards as segments or handed to PolygonDiscPenetration. A
 * capsule skips the outline: CapsuleSlabSection reduces it to one or two points and a radius, and
 * the disc test is a distance to those. The functions share no state, but the edge normals and the
 * inside test depend on the clockwise order the hull produces.
 */
#include "Modules/AI/Obstacles/ObstacleShapeGeometry.h"

#include <algorithm>
#include <cmath>

bool ComparePoints2D(const Vector2f& a, const Vector2f& b)
{
    // Compared exactly: a tolerance would make the order intransitive, which sorting does not
    // allow.
    if (a.x != b.x)
        return a.x < b.x;
    return a.y < b.y;
}

namespace
{
// Positive when q lies to the left of prev -> last (seen with x right and z up).
float TurnValue(const Vector2f& prev, const Vector2f& last, const Vector2f& q)
{
    // With prev (0, 0), last (0, 1) and q (1, 1) this gives 1, a clockwise turn; 0 means the three
    // are collinear.
    return (last.y - prev.y) * (q.x - prev.x) - (last.x - prev.x) * (q.y - prev.y);
}
}

// Monotone chain: the first pass runs from the smallest to the largest point along the upper
// boundary, the second returns along the lower one. Collinear input ends as two points, so callers
// that need an area check for more than two.
void ConvexHull2D(const Vector2f* points, int count, Outline2D& outline)
{
    outline.clear();
    if (count < 2)
        return;
    dynamic_array<Vector2f> sorted(kMemTempAlloc);
    sorted.assign(points, points + count);
    // NaN coordinates would make the order inconsistent: they sort as they come.
    std::stable_sort(sorted.begin(), sorted.end(), ComparePoints2D);
    outline.reserve(size_t(count) + 1);
    for (int i = 0; i < count; ++i)
    {
        // Zero is popped as well, which removes collinear points and duplicates.
        while (outline.size() >= 2 && TurnValue(outline[outline.size() - 2], outline.back(), sorted[i]) <= 0.0f)
            outline.pop_back();
        outline.push_back(sorted[i]);
    }
    // The second pass may pop only its own points; this limit keeps the largest point, where the
    // two chains meet.
    const size_t lower = outline.size() + 1;
    for (int i = count - 2; i >= 0; --i)
    {
        while (outline.size() >= lower && TurnValue(outline[outline.size() - 2], outline.back(), sorted[i]) <= 0.0f)
            outline.pop_back();
        outline.push_back(sorted[i]);
    }
    outline.pop_back();  // repeats the first point
}

namespace
{
float DistanceToSegment2D(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    const Vector2f d = b - a;
    const float lengthSqr = d.x * d.x + d.y * d.y;
    // Both ends coincide, so the distance to that point is used instead of dividing by zero.
    if (lengthSqr <= 0.0f)
        return std::sqrt((p.x - a.x) * (p.x - a.x) + (p.y - a.y) * (p.y - a.y));
    float t = ((p.x - a.x) * d.x + (p.y - a.y) * d.y) / lengthSqr;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = a.x + d.x * t - p.x, ey = a.y + d.y * t - p.y;
    return std::sqrt(ex * ex + ey * ey);
}
}

// Neighbours are taken from what is left of the outline, so a removal affects how later points are
// judged, while points already kept are not tested again. The comparison is strict: a tolerance of
// 0 removes nothing.
void SimplifyPolygon2D(Outline2D& outline, float tolerance)
{
    if (outline.size() < 3)
        return;
    size_t i = 0;
    while (i < outline.size() && outline.size() > 2)
    {
        const size_t n = outline.size();
        const Vector2f& previous = outline[(i + n - 1) % n];
        const Vector2f& next = outline[(i + 1) % n];
        if (DistanceToSegment2D(outline[i], previous, next) < tolerance)
            outline.erase(outline.begin() + i);  // the point moving into i is tested next
        else
            ++i;
    }
}

void CalcBoxCorners(Vector3f corners[8], const Vector3f& center, const Vector3f& extents, const Vector3f& xAxis,
                    const Vector3f& yAxis, const Vector3f& zAxis)
{
    // The axes must have unit length for the extents to be true half sizes.
    const Vector3f x = xAxis * extents.x, y = yAxis * extents.y, z = zAxis * extents.z;
    for (int i = 0; i < 8; ++i)
    {
        Vector3f corner = center;
        corner += (i & 1) ? x : -x;
        corner += (i & 2) ? y : -y;
        corner += (i & 4) ? z : -z;
        corners[i] = corner;
    }
}

void CalcBoxExtents(Vector3f& worldExtents, const Vector3f& extents, const Vector3f& xAxis, const Vector3f& yAxis,
                    const Vector3f& zAxis)
{
    // The farthest corner along a world axis takes each box axis with the sign that adds to it,
    // hence the absolute values.
    for (int w = 0; w < 3; ++w)
        worldExtents[w] = std::fabs(xAxis[w]) * extents.x + std::fabs(yAxis[w]) * extents.y + std::fabs(zAxis[w]) * extents.z;
}

namespace
{
float CapsuleRadius(const Vector3f& extents) { return std::max(extents.x, extents.z); }
// With extents (0.5, 2, 0.5) the radius is 0.5 and the inner half length 1.5; the clamp turns a
// capsule shorter than its radius into a sphere.
float CapsuleHalfLength(const Vector3f& extents) { return std::max(extents.y - CapsuleRadius(extents), 0.0f); }
Vector2f Flat(const Vector3f& p) { return Vector2f(p.x, p.z); }
float Length2D(const Vector2f& v) { return std::sqrt(v.x * v.x + v.y * v.y); }
}

void CalcCapsuleExtents(Vector3f& worldExtents, const Vector3f& extents, const Vector3f& yAxis)
{
    const float r = CapsuleRadius(extents), h = CapsuleHalfLength(extents);
    // The round ends reach r in every direction, so only the inner segment depends on the axis.
    for (int w = 0; w < 3; ++w)
        worldExtents[w] = r + std::fabs(yAxis[w]) * h;
}

namespace
{
// Pairs of corner indices that differ in one bit, so the table depends on the numbering of
// CalcBoxCorners: {1, 3} differs in bit 1 and runs along the box's y axis.
const int kBoxEdges[12][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}, {4, 5}, {5, 7}, {7, 6}, {6, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};

// Needs high.y above low.y; the caller ensures it by asking for heights strictly between the two.
Vector2f EdgeAtHeight(const Vector3f& low, const Vector3f& high, float y)
{
    const float t = (y - low.y) / (high.y - low.y);
    return Flat(high * t + low * (1.0f - t));
}
}

void CollectBoxSlabPoints(dynamic_array<Vector2f>& points, const Vector3f corners[8], float lo, float hi)
{
    points.clear();
    for (int i = 0; i < 8; ++i)
        if (corners[i].y > lo && corners[i].y < hi)
            points.push_back(Flat(corners[i]));
    // An edge passing through the whole slab gives two points: from y 0 to 2 with the slab
    // 0.5..1.5, one at each plane. On an upright box these coincide in 2D, and the hull drops the
    // repeats.
    for (const int* edge : kBoxEdges)
    {
        Vector3f low = corners[edge[0]], high = corners[edge[1]];
        if (low.y > high.y)
            std::swap(low, high);
        if (high.y > hi && low.y < hi)
            points.push_back(EdgeAtHeight(low, high, hi));
        if (high.y > lo && low.y < lo)
            points.push_back(EdgeAtHeight(low, high, lo));
    }
}

namespace
{
void BoxSlabOutline(Outline2D& outline, const Vector3f corners[8], float lo, float hi)
{
    dynamic_array<Vector2f> points(kMemTempAlloc);
    CollectBoxSlabPoints(points, corners, lo, hi);
    ConvexHull2D(points.data(), int(points.size()), outline);
}
}

int BuildBoxSlabSegments(float* segments, Vector2f* outlinePoints, const Vector3f corners[8], float lo, float hi,
                         float distance)
{
    Outline2D outline(kMemTempAlloc);
    BoxSlabOutline(outline, corners, lo, hi);
    const int count = int(outline.size());
    if (count <= 2)
        return 0;
    // j trails i, so the closing edge from the last point to the first is handled first. Writing
    // at index j still makes segment j start at outline point j.
    for (int i = 0, j = count - 1; i < count; j = i++)
    {
        const Vector2f& d = outline[j];
        const Vector2f& e = outline[i];
        const float length = Length2D(e - d);
        // Outward normal of a clockwise outline; a degenerate edge is not pushed.
        Vector2f normal(0.0f, 0.0f);
        if (length > 1e-5f)
            normal = Vector2f(-(e.y - d.y) / length, (e.x - d.x) / length);
        // The edge (-1, -1) to (-1, 1) has the normal (-1, 0), so a distance of 0.5 moves it to x
        // = -1.5. Each edge moves on its own, so neighbouring segments no longer meet at the
        // corners.
        float* segment = segments + 4 * j;
        segment[0] = d.x + distance * normal.x;
        segment[1] = d.y + distance * normal.y;
        segment[2] = e.x + distance * normal.x;
        segment[3] = e.y + distance * normal.y;
        outlinePoints[j] = d;
    }
    return count;
}

bool BoxSlabPenetration(float& depth, const Vector3f corners[8], const Vector2f& point, float radius, float lo, float hi)
{
    Outline2D outline(kMemTempAlloc);
    BoxSlabOutline(outline, corners, lo, hi);
    if (outline.size() > 2)
        return PolygonDiscPenetration(depth, outline, point, radius);
    depth = 0.0f;
    return false;
}

// The average of the points lies inside a convex outline, so the wedges from it to the edges cover
// the plane. The first wedge holding the disc's centre decides the result, and only its edge is
// measured.
bool PolygonDiscPenetration(float& depth, const Outline2D& outline, const Vector2f& point, float radius)
{
    depth = 0.0f;
    const size_t count = outline.size();
    if (count == 0)
        return false;
    Vector2f mid(0.0f, 0.0f);
    for (const Vector2f& p : outline)
        mid = mid + p;
    mid = mid * (1.0f / float(count));
    const Vector2f rel = point - mid;
    for (size_t i = 0, j = count - 1; i < count; j = i++)
    {
        const Vector2f& prev = outline[j];
        const Vector2f& cur = outline[i];
        // The wedge between the rays from the middle through prev and through cur.
        const bool afterPrev = (prev.x - mid.x) * rel.y - (prev.y - mid.y) * rel.x <= 0.0f;
        const bool beforeCur = rel.y * (cur.x - mid.x) - rel.x * (cur.y - mid.y) >= 0.0f;
        if (!afterPrev || !beforeCur)
            continue;
        const float distance = DistanceToSegment2D(point, prev, cur);
        // Negative on the inner side of a clockwise edge: for (-1, -1) to (-1, 1) the point (0, 0)
        // gives -2.
        const float side = (cur.x - prev.x) * (point.y - prev.y) - (cur.y - prev.y) * (point.x - prev.x);
        if (side < 0.0f)
        {
            depth = distance + radius;
            return true;
        }
        // Touching is not an overlap here, unlike in CapsuleSlabPenetration.
        if (distance * distance >= radius * radius)
            return false;
        depth = radius - distance;
        return true;
    }
    // Reached when no wedge accepts the point, as with NaN coordinates, which fail both
    // comparisons.
    return false;
}

int CapsuleSlabSection(Vector2f points[2], float& radius, const Vector3f& center, const Vector3f& extents,
                       const Vector3f& yAxis, float lo, float hi)
{
    const float r = CapsuleRadius(extents), h = CapsuleHalfLength(extents);
    // Turning the axis upwards makes bottom the lower end, so a capsule given upside down has the
    // same section.
    const Vector3f s = yAxis.y < 0.0f ? -yAxis : yAxis;
    const Vector3f bottom = center - s * h, top = center + s * h;
    const float span = top.y - bottom.y;
    // How far the rounded ends reach below and above the inner segment, seen along it.
    const float v = r * (1.0f - s.y);
    auto along = [&](float t) {
        t = std::clamp(t, 0.0f, 1.0f);
        return Flat(top * t + bottom * (1.0f - t));
    };
    if (hi < bottom.y)
    {
        const float gap = bottom.y - hi;
        if (gap > r)
            return 0;
        // Radius of the cap's circle at the slab's plane: r 0.5 and gap 0.3 give 0.4.
        radius = std::sqrt(r * r - gap * gap);
        points[0] = Flat(bottom);
        // Within about 8 degrees of upright the section is treated as a single disc.
        if (s.y > 0.99f)
            return 1;
        // When the upper end is also within r of the plane the whole inner segment counts;
        // otherwise it is cut where the surface leaves the slab.
        points[1] = top.y - hi < r ? Flat(top) : along((v + gap) / span);
        return 2;
    }
    if (top.y >= lo)
    {
        // The inner segment reaches the slab, so the full radius applies. The cuts lie v beyond
        // the planes: at 45 degrees with r 0.5, v is 0.146 and a slab of -0.5..0.5 cuts at heights
        // -0.646 and 0.646.
        points[0] = bottom.y >= lo ? Flat(bottom) : along((lo - bottom.y - v) / span);
        points[1] = top.y <= hi ? Flat(top) : along((v + hi - bottom.y) / span);
        radius = r;
        return 2;
    }
    // The mirror case: the slab lies above the inner segment and can meet only the upper part of
    // the capsule.
    const float gap = lo - top.y;
    if (gap > r)
        return 0;
    radius = std::sqrt(r * r - gap * gap);
    points[0] = Flat(top);
    if (s.y > 0.99f)
        return 1;
    points[1] = lo - bottom.y < r ? Flat(bottom) : along((lo - bottom.y - v) / span);
    return 2;
}

bool CapsuleSlabPenetration(float& depth, const Vector3f& center, const Vector3f& extents, const Vector3f& yAxis,
                            const Vector2f& point, float radius, float lo, float hi)
{
    depth = 0.0f;
    Vector2f section[2];
    float sectionRadius = 0.0f;
    const int count = CapsuleSlabSection(section, sectionRadius, center, extents, yAxis, lo, hi);
    if (count == 0)
        return false;
    const Vector2f nearest = count == 1 ? section[0] : ClosestPointOnSegment2D(point, section[0], section[1]);
    // Distance left after both radii: centres 0.5 apart with radii 0.5 and 0.25 give -0.25, a
    // depth of 0.25.
    const float excess = Length2D(point - nearest) - sectionRadius - radius;
    if (excess > 0.0f)
        return false;
    depth = -excess;
    return true;
}

Vector2f ClosestPointOnSegment2D(const Vector2f& p, const Vector2f& a, const Vector2f& b)
{
    Vector2f d = b - a;
    const float length = Length2D(d);
    // A shorter segment keeps its tiny d, and with t at most length the result stays practically
    // at a.
    if (length > 1e-5f)
        d = d * (1.0f / length);
    // A distance along the segment, not a fraction: for p (3, -1) and the segment (0, 0) to (2,
    // 0), 3 is clamped to 2.
    const float t = std::clamp((p.x - a.x) * d.x + (p.y - a.y) * d.y, 0.0f, length);
    return a + d * t;
}
