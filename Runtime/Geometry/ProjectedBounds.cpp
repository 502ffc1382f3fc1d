// Projected bounds: polygons taken to clip space, clipped behind the eye and at the near
// plane, divided by w and bounded within the clip cube.

#include "Runtime/Geometry/FrustumGeometry.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector4.h"

namespace
{
// A clip-space vertex left uninitialised where it is declared: the clipper's stores write
// every slot before it is read.
struct ClipVertex
{
    float x, y, z, w;
    ClipVertex operator+(const ClipVertex& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    ClipVertex operator-(const ClipVertex& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    ClipVertex operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
};

// Given clip-space points are read as runs of four floats, as the clipper's own vertices are.
static_assert(sizeof(Vector4f) == 4 * sizeof(float) && std::is_standard_layout_v<Vector4f> && offsetof(Vector4f, w) == 3 * sizeof(float));

#if defined(__SSE2__)
// The z and w lanes of four (x, y, z, w) vectors: lane k of each from v[k].
inline void ZAndW(const __m128 v[4], __m128& z, __m128& w)
{
    const __m128 zw01 = _mm_unpackhi_ps(v[0], v[1]), zw23 = _mm_unpackhi_ps(v[2], v[3]);
    z = _mm_movelh_ps(zw01, zw23);
    w = _mm_movehl_ps(zw23, zw01);
}

// Folds a vertex divided by its w into the lanes' minimum and maximum. minps and maxps keep
// their second operand on ties and NaN, as Encapsulate's std::min and std::max keep their
// first, so the lanes skip NaN and keep the first of equal values as it does.
inline void FoldLaneVertex(__m128 v, __m128 inverseW, __m128& smallest, __m128& largest)
{
    const __m128 normalized = _mm_mul_ps(v, inverseW);
    smallest = _mm_min_ps(normalized, smallest);
    largest = _mm_max_ps(normalized, largest);
}

inline void FoldLaneVertex(__m128 v, float w, __m128& smallest, __m128& largest)
{
    FoldLaneVertex(v, _mm_set1_ps(1.0f / w), smallest, largest);
}

// Four vertices folded in order, with their w lanes: the four divisions in one instruction
// (the same correctly rounded quotients as one at a time).
inline void FoldFourLaneVertices(const __m128 v[4], __m128 w, __m128& smallest, __m128& largest)
{
    const __m128 inverse = _mm_div_ps(_mm_set1_ps(1.0f), w);
    FoldLaneVertex(v[0], _mm_shuffle_ps(inverse, inverse, 0x00), smallest, largest);
    FoldLaneVertex(v[1], _mm_shuffle_ps(inverse, inverse, 0x55), smallest, largest);
    FoldLaneVertex(v[2], _mm_shuffle_ps(inverse, inverse, 0xAA), smallest, largest);
    FoldLaneVertex(v[3], _mm_shuffle_ps(inverse, inverse, 0xFF), smallest, largest);
}

// The folded minimum and maximum (their x, y and z lanes) as bounds, empty when some axis
// misses the clip cube, else cut to it: max(-1, v) and min(1, v) keep v unless it is past
// the limit, as std::max(v, -1) and std::min(v, 1) do, NaN included.
inline void StoreClampedLaneBounds(__m128 smallest, __m128 largest, MinMaxAABB& bounds)
{
    const __m128 infinity = _mm_set1_ps(std::numeric_limits<float>::infinity());
    const __m128 minusInfinity = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    const __m128 one = _mm_set1_ps(1.0f), minusOne = _mm_set1_ps(-1.0f);
    const int misses = _mm_movemask_ps(_mm_or_ps(_mm_cmpgt_ps(smallest, one), _mm_cmplt_ps(largest, minusOne))) & 7;
    const __m128 empty = _mm_castsi128_ps(_mm_set1_epi32(misses != 0 ? -1 : 0));
    smallest = _mm_max_ps(minusOne, _mm_or_ps(_mm_and_ps(empty, infinity), _mm_andnot_ps(empty, smallest)));
    largest = _mm_min_ps(one, _mm_or_ps(_mm_and_ps(empty, minusInfinity), _mm_andnot_ps(empty, largest)));
    alignas(16) float low[4], high[4];
    _mm_store_ps(low, smallest);
    _mm_store_ps(high, largest);
    bounds.m_Min = Vector3f(low[0], low[1], low[2]);
    bounds.m_Max = Vector3f(high[0], high[1], high[2]);
}
#endif

// Room for one store past the last vertex kept.
struct ClipPolygons
{
    ClipVertex vertices[kProjectedBoundsMaxVertices + 1];
    int counts[kProjectedBoundsMaxPolygons];
    int polygonCount = 0;
    int vertexCount = 0;
};

// How far a clip-space vertex lies on the kept side of a plane: before the eye (w) or
// beyond the near plane (z + w), for one vertex and for four vertices' z and w side by side.
struct EyePlaneDistance
{
    static float Of(const float* v) { return v[3]; }
#if defined(__SSE2__)
    static __m128 Of4(__m128, __m128 w) { return w; }
#endif
};

struct NearPlaneDistance
{
    static float Of(const float* v) { return v[2] + v[3]; }
#if defined(__SSE2__)
    static __m128 Of4(__m128 z, __m128 w) { return _mm_add_ps(z, w); }
#endif
};

// The distances of a pass's vertices and, bit k for vertex k, which of them are kept (0 or
// more) and which dropped (below 0); NaN is neither.
struct ClipDistances
{
    float values[kProjectedBoundsMaxVertices];
    uint64_t kept;
    uint64_t dropped;
};

// Measures count vertices of four floats (x, y, z, w) each, four at a time.
template<typename Distance>
inline void MeasureDistances(const float* vertices, int count, ClipDistances& out)
{
    DebugAssert(count <= kProjectedBoundsMaxVertices);
    uint64_t kept = 0, dropped = 0;
    int i = 0;
#if defined(__SSE2__)
    const __m128 zero = _mm_setzero_ps();
    for (; i + 4 <= count; i += 4)
    {
        const float* v = vertices + 4 * i;
        const __m128 four[4] = {_mm_loadu_ps(v), _mm_loadu_ps(v + 4), _mm_loadu_ps(v + 8), _mm_loadu_ps(v + 12)};
        __m128 z, w;
        ZAndW(four, z, w);
        const __m128 d = Distance::Of4(z, w);
        _mm_storeu_ps(out.values + i, d);
        kept |= uint64_t(_mm_movemask_ps(_mm_cmpge_ps(d, zero))) << i;
        dropped |= uint64_t(_mm_movemask_ps(_mm_cmplt_ps(d, zero))) << i;
    }
#endif
    for (; i < count; ++i)
    {
        const float d = Distance::Of(vertices + 4 * i);
        out.values[i] = d;
        kept |= uint64_t(d >= 0.0f ? 1 : 0) << i;
        dropped |= uint64_t(d < 0.0f ? 1 : 0) << i;
    }
    out.kept = kept;
    out.dropped = dropped;
}

// Whether every vertex of a polygon (bit k for vertex k in polygon) is kept, and whether
// every one is dropped.
inline void ClassifyPolygon(const ClipDistances& distances, uint64_t polygon, bool& allKept, bool& allDropped)
{
    allKept = (distances.kept & polygon) == polygon;
    allDropped = (distances.dropped & polygon) == polygon;
}

// The vertices of a clip pass's input, one polygon after another, with their distances:
// Vertex(k) is vertex k's x, y, z and w.
struct ClipPolygonVertices
{
    const ClipVertex* vertices;
    const ClipDistances& distances;

    const float* Vertex(int k) const { return &vertices[k].x; }
    float Distance(int k) const { return distances.values[k]; }
    void Classify(int, int start, int n, bool& allKept, bool& allDropped) const
    {
        const uint64_t polygon = (n >= 64 ? ~uint64_t(0) : (uint64_t(1) << n) - 1) << start;
        ClassifyPolygon(distances, polygon, allKept, allDropped);
    }
};

// The same vertices found through indices into shared points, measured once each, so that
// a volume's corners are read in place by every face that has them.
struct IndexedClipVertices
{
    const Vector4f* points;
    const int* indices;
    const ClipDistances& distances;

    const float* Vertex(int k) const { return &points[indices[k]].x; }
    float Distance(int k) const { return distances.values[indices[k]]; }
    void Classify(int, int start, int n, bool& allKept, bool& allDropped) const
    {
        uint64_t polygon = 0;
        for (int i = 0; i < n; ++i)
            polygon |= uint64_t(1) << indices[start + i];
        ClassifyPolygon(distances, polygon, allKept, allDropped);
    }
};

// The same with each polygon's points given as a mask.
struct MaskedClipVertices : IndexedClipVertices
{
    const uint64_t* masks;

    void Classify(int p, int, int, bool& allKept, bool& allDropped) const { ClassifyPolygon(distances, masks[p], allKept, allDropped); }
};

// The clipped vertices of a polygon that crosses the plane, stored from written on: each
// edge's start where it is kept and the crossing where its ends lie strictly on opposite
// sides. Every candidate is stored and the count advanced by whether it is kept, as the
// outcomes are unpredictable; Capped holds the count to the clipper's limit. Answers the
// count after the polygon.
template<bool Capped, typename Vertices>
inline int WalkPolygonEdges(const Vertices& in, int start, int n, ClipPolygons& out, int written)
{
    auto edge = [&](const float* cur, float dc, const float* next, float dn) {
#if defined(__SSE2__)
        // The four coordinates in one vector each, the same operations lane by lane.
        const __m128 c = _mm_loadu_ps(cur);
        _mm_storeu_ps(&out.vertices[written].x, c);
        written += dc >= 0.0f && (!Capped || written < kProjectedBoundsMaxVertices) ? 1 : 0;
        const __m128 t = _mm_set1_ps(dc / (dc - dn));
        _mm_storeu_ps(&out.vertices[written].x, _mm_add_ps(c, _mm_mul_ps(_mm_sub_ps(_mm_loadu_ps(next), c), t)));
#else
        const ClipVertex c{cur[0], cur[1], cur[2], cur[3]};
        out.vertices[written] = c;
        written += dc >= 0.0f && (!Capped || written < kProjectedBoundsMaxVertices) ? 1 : 0;
        out.vertices[written] = c + (ClipVertex{next[0], next[1], next[2], next[3]} - c) * (dc / (dc - dn));
#endif
        written += dc * dn < 0.0f && (!Capped || written < kProjectedBoundsMaxVertices) ? 1 : 0;
    };
    // The edges in order, the one back to the first vertex last.
    const float* first = in.Vertex(start);
    const float firstDistance = in.Distance(start);
    const float* cur = first;
    float dc = firstDistance;
    for (int k = start + 1; k < start + n; ++k)
    {
        const float* next = in.Vertex(k);
        const float dn = in.Distance(k);
        edge(cur, dc, next, dn);
        cur = next;
        dc = dn;
    }
    edge(cur, dc, first, firstDistance);
    return written;
}

// Keeps the part of each polygon whose distance is 0 or more. A polygon wholly on the kept
// side comes out as it is (no edge crosses), one wholly on the other side (NaN on neither)
// leaves nothing; only the rest walks its edges.
template<typename Vertices>
inline void ClipAll(const int* counts, int polygonCount, const Vertices& in, ClipPolygons& out)
{
    // Counted in locals: the vertices' stores could otherwise alias the counts.
    int polygons = 0, written = 0;
    int start = 0;
    for (int p = 0; p < polygonCount; ++p)
    {
        const int n = counts[p];
        const int first = written;
        bool allKept, allDropped;
        in.Classify(p, start, n, allKept, allDropped);
        if (allKept)
        {
            const int kept = std::min(n, kProjectedBoundsMaxVertices - written);
            for (int i = 0; i < kept; ++i)
            {
                const float* v = in.Vertex(start + i);
                out.vertices[written + i] = ClipVertex{v[0], v[1], v[2], v[3]};
            }
            written += kept;
        }
        else if (!allDropped)
        {
            // A walk adds at most two vertices an edge: where they fit, the count never
            // reaches the limit and need not be held to it.
            if (written + 2 * n <= kProjectedBoundsMaxVertices)
                written = WalkPolygonEdges<false>(in, start, n, out, written);
            else
                written = WalkPolygonEdges<true>(in, start, n, out, written);
        }
        start += n;
        if (written > first && polygons < kProjectedBoundsMaxPolygons)
            out.counts[polygons++] = written - first;
        else
            written = first;
    }
    out.polygonCount = polygons;
    out.vertexCount = written;
}

// One pass over polygons held by the clipper.
template<typename Distance>
inline void ClipPass(const ClipPolygons& in, ClipPolygons& out)
{
    ClipDistances distances;
    MeasureDistances<Distance>(&in.vertices[0].x, in.vertexCount, distances);
    ClipAll(in.counts, in.polygonCount, ClipPolygonVertices{in.vertices, distances}, out);
}

#if !defined(__SSE2__)
// Empty when the bounds miss the clip cube on some axis, else cut to it.
void ClampProjectedBounds(MinMaxAABB& bounds)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        if (bounds.m_Min[axis] > 1.0f || bounds.m_Max[axis] < -1.0f)
        {
            bounds.MakeEmpty();
            break;
        }
    }
    for (int axis = 0; axis < 3; ++axis)
    {
        bounds.m_Min[axis] = std::max(bounds.m_Min[axis], -1.0f);
        bounds.m_Max[axis] = std::min(bounds.m_Max[axis], 1.0f);
    }
}
#endif

// Clips polygons behind the eye and then at the near plane; the result is left in polygons.
void ClipBothPlanes(ClipPolygons& polygons, ClipPolygons& scratch)
{
    ClipPass<EyePlaneDistance>(polygons, scratch);
    ClipPass<NearPlaneDistance>(scratch, polygons);
}

// The bounds of the vertices each divided by its w, folded in order, emptied or cut to the
// clip cube.
MinMaxAABB ClampedBoundsOf(const ClipPolygons& polygons)
{
    MinMaxAABB bounds;
    int i = 0;
#if defined(__SSE2__)
    __m128 smallest = _mm_set1_ps(std::numeric_limits<float>::infinity());
    __m128 largest = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    for (; i + 4 <= polygons.vertexCount; i += 4)
    {
        __m128 v[4];
        for (int k = 0; k < 4; ++k)
            v[k] = _mm_loadu_ps(&polygons.vertices[i + k].x);
        __m128 z, w;
        ZAndW(v, z, w);
        FoldFourLaneVertices(v, w, smallest, largest);
    }
    for (; i < polygons.vertexCount; ++i)
        FoldLaneVertex(_mm_loadu_ps(&polygons.vertices[i].x), polygons.vertices[i].w, smallest, largest);
    StoreClampedLaneBounds(smallest, largest, bounds);
#else
    for (; i < polygons.vertexCount; ++i)
    {
        const ClipVertex& v = polygons.vertices[i];
        const float inverseW = 1.0f / v.w;
        bounds.Encapsulate(Vector3f(v.x * inverseW, v.y * inverseW, v.z * inverseW));
    }
    ClampProjectedBounds(bounds);
#endif
    return bounds;
}
}

void CalculateProjectedBounds(const Vector3f* vertices, const int* counts, int polygonCount, const Matrix4x4f& m, MinMaxAABB& result)
{
    ClipPolygons projected, clipped;
    int source = 0;
    for (int p = 0; p < polygonCount && projected.polygonCount < kProjectedBoundsMaxPolygons; ++p)
    {
        int n = std::min(counts[p], kProjectedBoundsMaxVertices - projected.vertexCount);
        for (int i = 0; i < n; ++i)
        {
            const Vector3f& v = vertices[source + i];
            projected.vertices[projected.vertexCount++] = ClipVertex{m[0] * v.x + m[4] * v.y + m[8] * v.z + m[12], m[1] * v.x + m[5] * v.y + m[9] * v.z + m[13],
                                                                   m[2] * v.x + m[6] * v.y + m[10] * v.z + m[14], m[3] * v.x + m[7] * v.y + m[11] * v.z + m[15]};
        }
        source += counts[p];
        if (n > 0)
            projected.counts[projected.polygonCount++] = n;
    }
    // Clipping keeps every polygon as it is when no vertex lies behind the eye or before the
    // near plane (both distances zero or more, so no edge crosses either plane): a volume
    // wholly in front of the camera, the usual case, skips both passes.
    bool wholeInFront = true;
    for (int i = 0; i < projected.vertexCount && wholeInFront; ++i)
    {
        const ClipVertex& v = projected.vertices[i];
        wholeInFront = v.w >= 0.0f && v.z + v.w >= 0.0f;
    }
    if (!wholeInFront)
        ClipBothPlanes(projected, clipped);
    result = ClampedBoundsOf(projected);
}

// The masks, where given, are used while the polygons are read as they are given.
void CalculateClippedProjectedBounds(const Vector4f* clipPoints, int clipPointCount, const int* polygonPointIndices, const uint64_t* polygonPointMasks,
                                     const int* counts, int polygonCount, MinMaxAABB& result)
{
    DebugAssert(clipPointCount <= kProjectedBoundsMaxVertices);
#if NUVRO_DEBUG_ASSERTIONS
    int indexCount = 0;
    for (int p = 0; p < polygonCount; ++p)
    {
        DebugAssert(counts[p] >= 0);
        uint64_t mask = 0;
        for (int i = 0; i < counts[p]; ++i)
        {
            // In range before it is shifted by, so that a bad index stops here.
            const int index = polygonPointIndices[indexCount + i];
            DebugAssert(index >= 0 && index < clipPointCount);
            mask |= uint64_t(1) << index;
        }
        DebugAssert(polygonPointMasks == nullptr || polygonPointMasks[p] == mask);
        indexCount += std::max(counts[p], 0);
    }
#endif
    // Polygons within the clipper's limits are read as they are given; others are first cut
    // to the limits as the projecting form cuts them (only their indices are copied).
    int total = 0;
    bool withinLimits = polygonCount <= kProjectedBoundsMaxPolygons;
    for (int p = 0; p < polygonCount && withinLimits; ++p)
    {
        withinLimits = counts[p] > 0 && counts[p] <= kProjectedBoundsMaxVertices - total;
        total += counts[p];
    }
    int indices[kProjectedBoundsMaxVertices];
    int keptCounts[kProjectedBoundsMaxPolygons];
    int keptPolygons = 0;
    if (withinLimits)
        keptPolygons = polygonCount;
    else
    {
        int vertexCount = 0, source = 0;
        for (int p = 0; p < polygonCount && keptPolygons < kProjectedBoundsMaxPolygons; ++p)
        {
            const int n = std::min(counts[p], kProjectedBoundsMaxVertices - vertexCount);
            for (int i = 0; i < n; ++i)
                indices[vertexCount++] = polygonPointIndices[source + i];
            source += counts[p];
            if (n > 0)
                keptCounts[keptPolygons++] = n;
        }
    }
    // The points as floats without naming a first point, which an empty list lacks.
    ClipDistances pointDistances;
    MeasureDistances<EyePlaneDistance>(reinterpret_cast<const float*>(clipPoints), clipPointCount, pointDistances);
    const IndexedClipVertices vertices{clipPoints, withinLimits ? polygonPointIndices : indices, pointDistances};
    ClipPolygons behindEyeClipped, clipped;
    if (withinLimits && polygonPointMasks != nullptr)
        ClipAll(counts, keptPolygons, MaskedClipVertices{vertices, polygonPointMasks}, behindEyeClipped);
    else
        ClipAll(withinLimits ? counts : keptCounts, keptPolygons, vertices, behindEyeClipped);
    ClipPass<NearPlaneDistance>(behindEyeClipped, clipped);
    result = ClampedBoundsOf(clipped);
}

// A vertex repeated in several polygons projects to the same bits each time, and taking
// the smallest and largest values keeps the first of equal ones and passes over NaN, so
// the distinct points in their first order give the same bounds as every vertex does.
bool CalculateProjectedPointBounds(const Vector3f* points, int count, const Matrix4x4f& m, MinMaxAABB& result)
{
    MinMaxAABB bounds;
#if defined(__SSE2__)
    // One lane per clip coordinate, in the scalar path's order of operations.
    const __m128 column0 = _mm_loadu_ps(m.GetPtr()), column1 = _mm_loadu_ps(m.GetPtr() + 4);
    const __m128 column2 = _mm_loadu_ps(m.GetPtr() + 8), column3 = _mm_loadu_ps(m.GetPtr() + 12);
    __m128 smallest = _mm_set1_ps(std::numeric_limits<float>::infinity());
    __m128 largest = _mm_set1_ps(-std::numeric_limits<float>::infinity());
    const auto project = [&](const Vector3f& p) {
        const __m128 clip = _mm_add_ps(_mm_mul_ps(column0, _mm_set1_ps(p.x)), _mm_mul_ps(column1, _mm_set1_ps(p.y)));
        return _mm_add_ps(_mm_add_ps(clip, _mm_mul_ps(column2, _mm_set1_ps(p.z))), column3);
    };
    int i = 0;
    // Four points at a time: their in-front tests and their divisions in one instruction
    // each instead of a chain of scalar ones (the quotients are the same correctly rounded
    // values), then each point folded into the bounds in order as below.
    for (; i + 4 <= count; i += 4)
    {
        const __m128 clip[4] = {project(points[i]), project(points[i + 1]), project(points[i + 2]), project(points[i + 3])};
        __m128 z, w;
        ZAndW(clip, z, w);
        const __m128 zero = _mm_setzero_ps();
        // An ordered comparison fails on NaN, as the scalar test below does.
        const __m128 inFront = _mm_and_ps(_mm_cmpge_ps(w, zero), _mm_cmpge_ps(_mm_add_ps(z, w), zero));
        if (_mm_movemask_ps(inFront) != 0xF)
            return false;
        FoldFourLaneVertices(clip, w, smallest, largest);
    }
    for (; i < count; ++i)
    {
        const __m128 clip = project(points[i]);
        alignas(16) float v[4];
        _mm_store_ps(v, clip);
        if (!(v[3] >= 0.0f && v[2] + v[3] >= 0.0f))
            return false;
        FoldLaneVertex(clip, v[3], smallest, largest);
    }
    StoreClampedLaneBounds(smallest, largest, bounds);
#else
    for (int i = 0; i < count; ++i)
    {
        const Vector3f& p = points[i];
        const Vector4f v(m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
                         m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14], m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15]);
        if (!(v.w >= 0.0f && v.z + v.w >= 0.0f))
            return false;
        const float inverseW = 1.0f / v.w;
        bounds.Encapsulate(Vector3f(v.x * inverseW, v.y * inverseW, v.z * inverseW));
    }
    ClampProjectedBounds(bounds);
#endif
    result = bounds;
    return true;
}
