/*
 * Cuts convex polygons down to the part inside a set of planes and joins convex pieces into larger
 * ones. The hull clip runs the single-plane clip plane by plane, each cut working on the result of
 * the one before, with two buffers swapped between them. Optional marks travel with the vertices
 * and record where each remaining edge came from. Merging works on its own fixed-size polygons and
 * finds shared edges by comparing positions.
 */
#include "Modules/AI/Carving/PolygonClipping.h"

#include <cmath>

// out and outMarks must not be the input buffers, because they are cleared before the cut reads
// the input. An empty polygon returns -1, as both extremes stay 0. A polygon that touches the
// plane from outside has lowest 0, so it returns 0 with just its touching vertices.
int ClipPolygonByPlane(const Vector3f* polygon, const uint8_t* marks, int count, const Plane& plane, int planeIndex, float tolerance,
                       ClipPolygon& out, ClipMarks* outMarks)
{
    float distances[64];
    dynamic_array<float> spill(kMemTempAlloc);
    float* d = distances;
    if (count > 64)
    {
        spill.resize_uninitialized(size_t(count));
        d = spill.data();
    }
    float lowest = 0.0f, highest = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        float distance = Dot(plane.normal, polygon[i]) + plane.distance;
        if (std::fabs(distance) < tolerance)
            distance = 0.0f;
        d[i] = distance;
        lowest = i == 0 ? distance : std::fmin(lowest, distance);
        highest = i == 0 ? distance : std::fmax(highest, distance);
    }
    if (highest <= 0.0f)
        return -1;
    if (lowest > 0.0f)
        return 1;

    // A convex polygon gains at most one vertex from a plane; the room is kept when the
    // hull clipping swaps these buffers from plane to plane.
    out.clear();
    out.reserve(size_t(count) + 1, false);
    if (outMarks)
    {
        outMarks->clear();
        outMarks->reserve(size_t(count) + 1, false);
    }
    const uint8_t planeMark = uint8_t(kEdgeOnHullPlane | (planeIndex & 0x7f));
    const auto emit = [&](const Vector3f& p, uint8_t mark) {
        out.push_back(p);
        if (outMarks)
            outMarks->push_back(mark);
    };
    // The walk starts with the closing edge, from the last vertex to vertex 0. An edge leaving the
    // inside ends early at its crossing point, which therefore keeps the edge's mark.
    for (int cur = 0, prev = count - 1; cur < count; prev = cur++)
    {
        const uint8_t curMark = marks ? marks[cur] : 0;
        if (d[prev] > 0.0f && d[cur] < 0.0f)
        {
            // t weighs the outside vertex in both branches: distances 0.75 outside and -0.25
            // inside give 0.25. An edge walked in either direction thus yields the same point,
            // which the position comparison in MergePolygonPair relies on.
            const float t = -d[cur] / (d[prev] - d[cur]);
            emit(polygon[prev] * t + polygon[cur] * (1.0f - t), planeMark);
        }
        else if (d[prev] < 0.0f && d[cur] > 0.0f)
        {
            const float t = -d[prev] / (d[cur] - d[prev]);
            emit(polygon[cur] * t + polygon[prev] * (1.0f - t), curMark);
        }
        // A vertex on the plane reached from outside loses the edge that ended there; its new
        // incoming edge runs along the plane.
        if (d[cur] <= 0.0f)
            emit(polygon[cur], (d[prev] > 0.0f && d[cur] == 0.0f) ? planeMark : curMark);
    }
    return 0;
}

void ClipPolygonByHull(ClipPolygon& polygon, ClipMarks* marks, const CarvePlanes& planes, float tolerance)
{
    if (marks)
    {
        marks->resize_uninitialized(polygon.size());
        for (size_t i = 0; i < polygon.size(); ++i)
            (*marks)[i] = uint8_t(i);
    }
    ClipPolygon clipped(kMemTempAlloc);
    ClipMarks clippedMarks(kMemTempAlloc);
    // Each plane adds at most one vertex to a convex polygon: room for every plane's up
    // front in both buffers, which the planes swap.
    const size_t room = polygon.size() + planes.size();
    polygon.reserve(room);
    clipped.reserve(room);
    if (marks)
    {
        marks->reserve(room);
        clippedMarks.reserve(room);
    }
    for (size_t k = 0; k < planes.size() && !polygon.empty(); ++k)
    {
        const int result = ClipPolygonByPlane(polygon.data(), marks ? marks->data() : nullptr, int(polygon.size()), planes[k], int(k), tolerance,
                                              clipped, marks ? &clippedMarks : nullptr);
        if (result == 1)
        {
            polygon.clear();
            if (marks)
                marks->clear();
            return;
        }
        // On -1 the clipped buffer was not written, so a swap then would bring in stale vertices.
        if (result == 0)
        {
            polygon.swap(clipped);
            if (marks)
                marks->swap(clippedMarks);
        }
    }
}

namespace
{
float CornerValue(const Vector3f& prev, const Vector3f& cur, const Vector3f& next)
{
    return (cur.z - prev.z) * (next.x - prev.x) - (cur.x - prev.x) * (next.z - prev.z);
}
}

bool MergePolygonPair(const CarvePolygon& a, const CarvePolygon& b, CarvePolygon& merged)
{
    // The two shared vertices count once in the union: two quads give 4 + 4 - 2 = 6 and fit, a
    // pentagon and a quad give 7 and do not.
    const int na = a.count, nb = b.count;
    if (na <= 2 || nb <= 2 || na + nb - 2 >= 7)
        return false;
    int ia = -1, jb = -1;
    for (int i = 0; i < na && ia < 0; ++i)
        for (int j = 0; j < nb; ++j)
            if (a.verts[i] == b.verts[(j + 1) % nb] && a.verts[(i + 1) % na] == b.verts[j])
            {
                ia = i;
                jb = j;
                break;
            }
    if (ia < 0)
        return false;
    const Vector3f& aPrev = a.verts[(ia + na - 1) % na];
    const Vector3f& aI = a.verts[ia];
    const Vector3f& aNext = a.verts[(ia + 1) % na];
    const Vector3f& aNextNext = a.verts[(ia + 2) % na];
    const Vector3f& bNextNext = b.verts[(jb + 2) % nb];
    const Vector3f& bPrev = b.verts[(jb + nb - 1) % nb];
    if (!((aI.z - aPrev.z) * (bNextNext.x - aPrev.x) - (aI.x - aPrev.x) * (bNextNext.z - aPrev.z) > 0.0f))
        return false;
    if (!((aNextNext.z - aNext.z) * (bPrev.x - aNext.x) - (aNextNext.x - aNext.x) * (bPrev.z - aNext.z) > 0.0f))
        return false;

    // Each loop skips its own polygon's start of the shared edge, which the other polygon
    // supplies. For {a, b, c} and {a, c, d}, ia is 2 and jb is 0, giving a, b and then c, d.
    CarvePolygon result;
    for (int k = 1; k < na; ++k)
        result.verts[result.count++] = a.verts[(ia + k) % na];
    for (int k = 1; k < nb; ++k)
        result.verts[result.count++] = b.verts[(jb + k) % nb];
    for (int k = 0; k < result.count; ++k)
    {
        const Vector3f& prev = result.verts[(k + result.count - 1) % result.count];
        const Vector3f& next = result.verts[(k + 1) % result.count];
        if (!(CornerValue(prev, result.verts[k], next) > 0.01f))
            return false;
    }
    merged = result;
    return true;
}

void MergePolygons(dynamic_array<CarvePolygon>& polygons)
{
    for (size_t i = 0; i < polygons.size(); ++i)
    {
        CarvePolygon current = polygons[i];
        // Scanning downwards, an erase shifts only polygons that were already tried, and index i
        // stays valid for the write below.
        for (size_t j = polygons.size() - 1; j > i; --j)
        {
            CarvePolygon merged;
            if (MergePolygonPair(current, polygons[j], merged))
            {
                current = merged;
                polygons.erase(polygons.begin() + j);
            }
        }
        polygons[i] = current;
    }
}
