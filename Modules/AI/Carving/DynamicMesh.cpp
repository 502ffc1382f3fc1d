/*
 * Cuts hulls out of a set of polygons that share welded vertices, then tidies the result and links
 * neighbouring polygons. ClipPolys replaces the polygons a hull meets with the pieces SubtractHull
 * leaves around the intersection, and those pieces re-enter through the welder so that adjoining
 * corners share an index. m_Polygons and m_PolygonData run in parallel, so they are moved,
 * appended and erased together. Finalize comes last: it renumbers m_Vertices, while the welder
 * goes on holding the earlier indices.
 */
#include "Modules/AI/Carving/DynamicMesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Welding -------------------------------------------------------------------------------

VertexWelder::VertexWelder()
{
    Reset(0.0f);
}

// Forgets the inserted vertices; -1 marks an empty bucket and the end of a chain. Cell sizes
// follow the weld distance, so a new distance needs the chains emptied with it.
void VertexWelder::Reset(float weldDistance)
{
    m_WeldDistance = weldDistance;
    m_Next.clear();
    std::fill(m_Heads, m_Heads + kBucketCount, -1);
}

// Rounds down rather than towards zero, so that cell 0 is not twice as wide as its neighbours: t =
// 0.5 gives 0, t = -0.5 gives int(-1.49999994) = -1. A cell size of zero or less puts everything
// in cell 0.
int VertexWelder::CellOf(float v, float cellSize)
{
    float t = cellSize > 0.0f ? v / cellSize : 0.0f;
    // Only NaN differs from itself; clamp would let it through, and converting it to int is
    // undefined.
    if (!(t == t))
        t = 0.0f;
    t = std::clamp(t, -2.0e9f, 2.0e9f);
    return t >= 0.0f ? int(t) : int(t - 0.99999994f);
}

int VertexWelder::Cell(float v) const
{
    // With cells ten weld distances wide, the span of one weld distance either side of a point
    // touches at most two cells per axis.
    return CellOf(v, 10.0f * m_WeldDistance);
}

int VertexWelder::Bucket(int cx, int cy, int cz) const
{
    // Unsigned arithmetic lets negative cells wrap with a defined result; the mask acts as a
    // modulo only while kBucketCount is a power of two.
    const uint32_t h = uint32_t(cx) * 835u + uint32_t(cy) * 65u + uint32_t(cz) * 799u;
    return int(h & uint32_t(kBucketCount - 1));
}

// Puts the vertex at the head of its bucket's chain. An index goes in once: a second insert would
// overwrite its link and could close the chain into a loop.
void VertexWelder::Insert(int index, const Vector3f& position)
{
    if (int(m_Next.size()) <= index)
        m_Next.resize_initialized(size_t(index) + 1, -1, false);  // grows by doubling, as vertices come one at a time
    const int bucket = Bucket(Cell(position.x), Cell(position.y), Cell(position.z));
    m_Next[index] = m_Heads[bucket];
    m_Heads[bucket] = index;
}

// Negative when nothing is close enough, which FindOrAddVertex takes as the cue to add a vertex.
// The search gets the same cell and bucket functions as Insert; if they differed, stored vertices
// would be missed.
int VertexWelder::Find(const dynamic_array<Vector3f>& vertices, const Vector3f& position) const
{
    return FindWeldedVertex(
        vertices.data(), m_Heads, m_Next.data(), m_WeldDistance, position, [this](float v) { return Cell(v); },
        [this](int cx, int cy, int cz) { return Bucket(cx, cy, cz); });
}

// Mesh ----------------------------------------------------------------------------------

DynamicMesh::DynamicMesh(float tolerance) : m_Tolerance(tolerance)
{
    m_Welder.Reset(tolerance);
}

void DynamicMesh::Reserve(int vertexCount, int polygonCount)
{
    // A negative count would turn into a huge size_t, hence the clamp to 0.
    m_Vertices.reserve(size_t(std::max(vertexCount, 0)));
    m_Polygons.reserve(size_t(std::max(polygonCount, 0)));
    m_PolygonData.reserve(size_t(std::max(polygonCount, 0)));
}

int DynamicMesh::AddVertex(const Vector3f& position)
{
    const int index = int(m_Vertices.size());
    m_Vertices.push_back(position);
    m_Welder.Insert(index, position);
    return index;
}

int DynamicMesh::FindOrAddVertex(const Vector3f& position, bool snap)
{
    const int match = m_Welder.Find(m_Vertices, position);
    if (match < 0)
        return AddVertex(position);
    // The stored vertex itself moves, so polygons already using this index change shape with it.
    if (snap)
        SnapOutwards(m_Vertices[match], position);
    return match;
}

// Treats x and z separately and moves them only away from 0: x = 0.5 becomes 0.505 for a position
// at 0.505 but stays for 0.497. A coordinate of exactly 0 stays, and y is not touched.
void SnapOutwards(Vector3f& v, const Vector3f& position)
{
    if ((position.x < v.x && v.x < 0.0f) || (0.0f < v.x && v.x < position.x))
        v.x = position.x;
    if ((position.z < v.z && v.z < 0.0f) || (0.0f < v.z && v.z < position.z))
        v.z = position.z;
}

// Vertices beyond kMaxCarvePolygonVerts are dropped. The record starts zeroed, so it counts as not
// carved and has no neighbours until FindNeighbors runs.
void DynamicMesh::AddPolygon(const uint16_t* verts, int count, int32_t polygonData)
{
    DynamicMeshPoly poly;
    std::memset(&poly, 0, sizeof(poly));
    poly.vertCount = uint8_t(std::min(count, kMaxCarvePolygonVerts));
    std::copy(verts, verts + poly.vertCount, poly.verts);
    m_Polygons.push_back(poly);
    m_PolygonData.push_back(polygonData);
}

void DynamicMesh::AddPolygonFromVertices(const Vector3f* positions, int count, int32_t polygonData)
{
    uint16_t verts[kMaxCarvePolygonVerts];
    const int n = std::min(count, kMaxCarvePolygonVerts);
    // Close positions can weld to one index; RemoveDuplicateVertices takes out such repeats later.
    for (int i = 0; i < n; ++i)
        verts[i] = uint16_t(FindOrAddVertex(positions[i], true));
    AddPolygon(verts, n, polygonData);
    m_Polygons.back().carved = 1;
}

namespace
{
// Refuses corners that are collinear or coincide. The fans in SubtractHull take false as the
// signal to stop.
bool AddTriangle(dynamic_array<CarvePolygon>& triangles, const Vector3f& a, const Vector3f& b, const Vector3f& c)
{
    if (Cross(b - a, c - a) == Vector3f(0.0f, 0.0f, 0.0f))
        return false;
    CarvePolygon triangle;
    triangle.verts[0] = a;
    triangle.verts[1] = b;
    triangle.verts[2] = c;
    triangle.count = 3;
    triangles.push_back(triangle);
    return true;
}
}

// Covers the part of polygon p outside the hull with triangles. marks[i] describes the
// intersection edge ending at in[i]: the number of the p edge it lies on, or kEdgeOnHullPlane
// combined with the index of the plane that cut it. Cut edges are first joined to a far vertex of
// p, then fans around the intersection's corners fill up to the outline. n must not exceed
// kMaxCarvePolygonVerts.
void SubtractHull(const Vector3f* p, int n, const Vector3f* in, const uint8_t* marks, int m, const CarvePlanes& planes, float tolerance,
                  dynamic_array<CarvePolygon>& triangles)
{
    triangles.clear();
    if (n < 3 || m < 1)
        return;
    // covered[k] stands for the edge of p that ends at p[k]. Edges the intersection lies along
    // start as covered, which is where the fans halt.
    bool covered[kMaxCarvePolygonVerts] = {};
    for (int i = 0; i < m; ++i)
        if (marks[i] < kEdgeOnHullPlane && marks[i] < n)
            covered[marks[i]] = true;
    if (m == 1)
    {
        // The hull only touches p in one point: fan the whole polygon around it. Edges in line
        // with the point yield no triangle.
        for (int i = 0; i < n; ++i)
            AddTriangle(triangles, in[0], p[i], p[(i + 1) % n]);
        return;
    }

    dynamic_array<int> endFar(size_t(m), -1, kMemTempAlloc);
    dynamic_array<int> startFar(size_t(m), -1, kMemTempAlloc);
    for (int i = 0; i < m; ++i)
    {
        if (!(marks[i] & kEdgeOnHullPlane))
            continue;
        const size_t planeIndex = marks[i] & 0x7f;
        if (planeIndex >= planes.size())
            continue;
        const Plane& plane = planes[planeIndex];
        int far = -1;
        // Vertices within the tolerance of the plane do not count as outside; among equally far
        // ones the first wins.
        float farDistance = tolerance;
        for (int k = 0; k < n; ++k)
        {
            const float d = Dot(plane.normal, p[k]) + plane.distance;
            if (d > farDistance)
            {
                farDistance = d;
                far = k;
            }
        }
        if (far < 0)
            continue;
        const int prev = i == 0 ? m - 1 : i - 1;
        // The cut edge runs from in[prev] to in[i], so both corners remember its far vertex for
        // the fans.
        endFar[i] = far;
        startFar[prev] = far;
        AddTriangle(triangles, in[i], in[prev], p[far]);
    }
    // Example in (x, z): p = (0,0), (0,1), (1,1), (1,0) cut at x = 0.5, the hull keeping the left
    // half. The cut edge from (0.5,1) to (0.5,0) gave a triangle with far vertex p[2]. At (0.5,0)
    // the forward fan adds p[2], p[3] and stops at the covered edge ending at p[0]. The two
    // triangles cover the right half.
    for (int j = 0; j < m; ++j)
    {
        if (endFar[j] != -1)
        {
            // Without a startFar the walk ends at a covered edge; guard limits it to n steps in
            // any case.
            for (int a = endFar[j], guard = 0; a != startFar[j] && guard < n; ++guard)
            {
                const int b = (a + 1) % n;
                if (covered[b] || !AddTriangle(triangles, in[j], p[a], p[b]))
                    break;
                covered[b] = true;
                a = b;
            }
        }
        if (startFar[j] != -1)
        {
            // Walks backwards over what the forward fan left. The edge in hand ends at a, so
            // covered[a] is tested before the step.
            for (int a = startFar[j], guard = 0; a != endFar[j] && !covered[a] && guard < n; ++guard)
            {
                const int b = (a + n - 1) % n;
                if (!AddTriangle(triangles, in[j], p[b], p[a]))
                    break;
                covered[a] = true;
                a = b;
            }
        }
    }
}

bool DynamicMesh::ClipPolys(const dynamic_array<DetailHull>& hulls)
{
    bool clippedAny = false;
    ClipPolygon intersection(kMemTempAlloc);
    ClipMarks marks(kMemTempAlloc);
    dynamic_array<CarvePolygon> pieces(kMemTempAlloc);
    for (const DetailHull& hull : hulls)
    {
        // Pieces are appended behind count, so this hull does not clip its own pieces, but later
        // hulls do: the pieces inherit the data value that hull.polygons is matched against.
        const int count = int(m_Polygons.size());
        int cursor = 0;
        for (int k = 0; k < count; ++k)
        {
            const int32_t data = m_PolygonData[k];
            if (std::find(hull.polygons.begin(), hull.polygons.end(), data) == hull.polygons.end())
                continue;
            // A copy, because slot k is overwritten and appending may reallocate the array.
            const DynamicMeshPoly poly = m_Polygons[k];
            Vector3f positions[kMaxCarvePolygonVerts];
            intersection.clear();
            for (int v = 0; v < poly.vertCount; ++v)
            {
                positions[v] = m_Vertices[poly.verts[v]];
                intersection.push_back(positions[v]);
            }
            ClipPolygonByHull(intersection, &marks, hull.planes, m_Tolerance);
            if (intersection.empty())
                continue;
            // A polygon entirely inside the hull leaves no pieces and simply disappears, which
            // still counts as clipped.
            SubtractHull(positions, poly.vertCount, intersection.data(), marks.data(), int(intersection.size()), hull.planes, m_Tolerance, pieces);
            MergePolygons(pieces);
            // Slots below cursor are dead and are erased after the loop. Clipping B in A, B, C
            // moves A into slot 1 and sets cursor to 1, so the erase leaves A, C and then B's
            // pieces.
            m_Polygons[k] = m_Polygons[cursor];
            m_PolygonData[k] = m_PolygonData[cursor];
            ++cursor;
            for (const CarvePolygon& piece : pieces)
                AddPolygonFromVertices(piece.verts, piece.count, data);
            clippedAny = true;
        }
        m_Polygons.erase(m_Polygons.begin(), m_Polygons.begin() + cursor);
        m_PolygonData.erase(m_PolygonData.begin(), m_PolygonData.begin() + cursor);
    }
    return clippedAny;
}

void DynamicMesh::ReplaceVertex(uint16_t from, uint16_t to)
{
    for (DynamicMeshPoly& poly : m_Polygons)
        for (int v = 0; v < poly.vertCount; ++v)
            if (poly.verts[v] == from)
                poly.verts[v] = to;
}

void DynamicMesh::MovePolygon(int from, int to)
{
    m_Polygons[to] = m_Polygons[from];
    m_PolygonData[to] = m_PolygonData[from];
}

// Fills the freed slot with the last polygon, so order changes and callers must look at index i
// again.
void DynamicMesh::RemovePolygon(int i)
{
    // Collapse the polygon's short edges in every polygon, so that its neighbours close
    // the gap it leaves.
    const float limit = m_Tolerance * m_Tolerance;
    uint16_t verts[kMaxCarvePolygonVerts];
    float lengths[kMaxCarvePolygonVerts];
    int count = m_Polygons[i].vertCount;
    for (int j = 0; j < count; ++j)
    {
        verts[j] = m_Polygons[i].verts[j];
        lengths[j] = SqrMagnitude(m_Vertices[m_Polygons[i].verts[(j + 1) % count]] - m_Vertices[verts[j]]);
    }
    while (count > 2)
    {
        int shortest = 0;
        for (int j = 1; j < count; ++j)
            if (lengths[j] < lengths[shortest])
                shortest = j;
        // Lengths and limit are both squared. At least two vertices remain, so the collapse stops
        // there even if more edges are short.
        if (lengths[shortest] > limit)
            break;
        const uint16_t first = verts[shortest];
        const uint16_t second = verts[(shortest + 1) % count];
        if (first != second)
        {
            ReplaceVertex(first, second);
            for (int j = 0; j < count; ++j)
                if (verts[j] == first)
                    verts[j] = second;
        }
        std::copy(verts + shortest + 1, verts + count, verts + shortest);
        std::copy(lengths + shortest + 1, lengths + count, lengths + shortest);
        --count;
    }
    const int last = int(m_Polygons.size()) - 1;
    MovePolygon(last, i);
    m_Polygons.pop_back();
    m_PolygonData.pop_back();
}

// Drops polygons that are too thin or wound the other way. area is twice the x-z area, and
// dividing it by the longest distance from the first vertex gives a width, compared in squares to
// avoid a root. With tolerance 0.001 the limit is 0.00001: a triangle 1 long and 0.000005 high
// goes.
void DynamicMesh::RemoveDegeneratePolygons()
{
    const float threshold = 0.01f * m_Tolerance;
    for (int i = 0; i < int(m_Polygons.size());)
    {
        const DynamicMeshPoly& poly = m_Polygons[i];
        bool keep = false;
        if (poly.vertCount >= 3)
        {
            const Vector3f& v0 = m_Vertices[poly.verts[0]];
            float area = 0.0f, longest = 0.0f;
            for (int k = 1; k < poly.vertCount; ++k)
            {
                const Vector3f& vk = m_Vertices[poly.verts[k]];
                longest = std::max(longest, SqrMagnitude(vk - v0));
                if (k + 1 < poly.vertCount)
                {
                    const Vector3f& next = m_Vertices[poly.verts[k + 1]];
                    area += (vk.z - v0.z) * (next.x - v0.x) - (vk.x - v0.x) * (next.z - v0.z);
                }
            }
            keep = area > 0.0f && area * area > threshold * threshold * longest;
        }
        if (keep)
            ++i;
        else
            RemovePolygon(i);
    }
}

// Removes consecutive repeats, including last to first: 5, 7, 9, 5 becomes 7, 9, 5. Polygons left
// with two vertices or fewer are replaced by the last one, so i stays put.
void DynamicMesh::RemoveDuplicateVertices()
{
    for (int i = 0; i < int(m_Polygons.size());)
    {
        DynamicMeshPoly& poly = m_Polygons[i];
        for (int l = 0; l < poly.vertCount && poly.vertCount > 0;)
        {
            const int next = (l + 1) % poly.vertCount;
            if (poly.vertCount > 1 && poly.verts[l] == poly.verts[next])
            {
                std::copy(poly.verts + next + 1, poly.verts + poly.vertCount, poly.verts + next);
                --poly.vertCount;
                if (next < l)
                    --l;  // the first vertex went: the one tested moved down
            }
            else
                ++l;
        }
        if (poly.vertCount <= 2)
        {
            const int last = int(m_Polygons.size()) - 1;
            MovePolygon(last, i);
            m_Polygons.pop_back();
            m_PolygonData.pop_back();
        }
        else if (!SplitAtRepeatedVertex(i))
            ++i;
        // A split polygon is looked at again: it may repeat another vertex.
    }
}

bool DynamicMesh::SplitAtRepeatedVertex(int i)
{
    // Welding and collapsed edges can bring a polygon back to a vertex it has already
    // passed: the polygon is pinched there into two loops, and a loop out and back along
    // one edge would make the polygon its own neighbour. The loop between the two visits
    // becomes a polygon of its own (a loop of two vertices covers nothing and goes); the
    // rest stays in place. Both keep the polygon's data and winding.
    const DynamicMeshPoly poly = m_Polygons[i];
    const int n = poly.vertCount;
    for (int first = 0; first < n; ++first)
        for (int second = first + 1; second < n; ++second)
        {
            if (poly.verts[first] != poly.verts[second])
                continue;
            // For 1, 2, 3, 4, 2, 5 the visits are at 1 and 4: the rest becomes 2, 5, 1 and the
            // loop 2, 3, 4. This reference must not be used after the push_back below, which may
            // reallocate.
            DynamicMeshPoly& rest = m_Polygons[i];
            rest.vertCount = uint8_t(n - (second - first));
            std::copy(poly.verts + second, poly.verts + n, rest.verts);
            std::copy(poly.verts, poly.verts + first, rest.verts + (n - second));
            if (second - first >= 3)
            {
                DynamicMeshPoly loop = poly;
                loop.vertCount = uint8_t(second - first);
                std::copy(poly.verts + first, poly.verts + second, loop.verts);
                m_Polygons.push_back(loop);
                m_PolygonData.push_back(m_PolygonData[i]);
            }
            return true;
        }
    return false;
}

// Renumbers vertices in order of first use and drops those no polygon refers to, such as the ones
// ReplaceVertex orphaned.
void DynamicMesh::CompactVertices()
{
    dynamic_array<int32_t> remap(m_Vertices.size(), -1, kMemTempAlloc);
    dynamic_array<Vector3f> compacted(kMemTempAlloc);
    compacted.reserve(m_Vertices.size());
    for (DynamicMeshPoly& poly : m_Polygons)
        for (int v = 0; v < poly.vertCount; ++v)
        {
            int32_t& slot = remap[poly.verts[v]];
            if (slot < 0)
            {
                slot = int32_t(compacted.size());
                compacted.push_back(m_Vertices[poly.verts[v]]);
            }
            poly.verts[v] = uint16_t(slot);
        }
    m_Vertices.swap(compacted);
}

// Polygons of equal winding run along a shared edge in opposite directions. The first pass files
// edges with rising indices under their lower vertex, the second looks up falling ones there.
void DynamicMesh::FindNeighbors()
{
    struct EdgeRecord
    {
        uint16_t start, end;
        int polygon[2];
        int position[2];
        int32_t next;
    };
    constexpr int32_t kNone = -1;
    dynamic_array<int32_t> first(m_Vertices.size(), kNone, kMemTempAlloc);
    dynamic_array<EdgeRecord> edges(kMemTempAlloc);
    for (int p = 0; p < int(m_Polygons.size()); ++p)
    {
        DynamicMeshPoly& poly = m_Polygons[p];
        std::fill(poly.neighbours, poly.neighbours + kMaxCarvePolygonVerts, uint16_t(0));
        for (int e = 0; e < poly.vertCount; ++e)
        {
            const uint16_t a = poly.verts[e], b = poly.verts[(e + 1) % poly.vertCount];
            if (a < b)
            {
                edges.push_back(EdgeRecord{a, b, {p, -1}, {e, -1}, first[a]});
                first[a] = int32_t(edges.size() - 1);
            }
        }
    }
    for (int p = 0; p < int(m_Polygons.size()); ++p)
    {
        const DynamicMeshPoly& poly = m_Polygons[p];
        for (int e = 0; e < poly.vertCount; ++e)
        {
            const uint16_t a = poly.verts[e], b = poly.verts[(e + 1) % poly.vertCount];
            if (!(b < a))
                continue;
            for (int32_t r = first[b]; r != kNone; r = edges[r].next)
            {
                if (edges[r].end == a)
                {
                    edges[r].polygon[1] = p;
                    edges[r].position[1] = e;
                    break;
                }
            }
        }
    }
    for (const EdgeRecord& edge : edges)
    {
        if (edge.polygon[1] < 0)
            continue;
        // Neighbours are stored as index + 1, as 0 means none: if polygon 0 has edge 3 to 7 and
        // polygon 2 has 7 to 3, they store 3 and 1.
        m_Polygons[edge.polygon[0]].neighbours[edge.position[0]] = uint16_t(edge.polygon[1] + 1);
        m_Polygons[edge.polygon[1]].neighbours[edge.position[1]] = uint16_t(edge.polygon[0] + 1);
    }
}

// The order matters: collapsing edges creates the repeats removed next, both steps leave unused
// vertices to compact, and neighbours need final polygon and vertex indices.
void DynamicMesh::Finalize()
{
    RemoveDegeneratePolygons();
    RemoveDuplicateVertices();
    CompactVertices();
    FindNeighbors();
}
