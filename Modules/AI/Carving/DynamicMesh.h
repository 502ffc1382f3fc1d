#pragma once
// The editable polygon mesh a tile is carved in: it takes the tile's vertices and convex
// polygons, subtracts convex vertical prisms from the polygons they name, merges the
// pieces back into convex polygons of at most six vertices, welds nearby vertices, drops
// degenerate results and rebuilds the neighbour links. Positions are relative to the
// tile centre; all memory is temporary.

#include <cstdint>

#include "Modules/AI/Carving/PolygonClipping.h"

struct DynamicMeshPoly
{
    uint16_t neighbours[kMaxCarvePolygonVerts];  // 0 none, else neighbour index + 1; entry e is the edge e -> e + 1
    uint16_t verts[kMaxCarvePolygonVerts];
    uint8_t vertCount;
    uint8_t carved;  // 1 for a piece made by clipping
};

// The vertex nearest to position strictly within the weld distance (the first found on
// ties), or -1: the bucket chains of the cells ten weld distances wide that the position
// +- weld spans, z outermost, then y, then x.
template<typename CellFn, typename BucketFn>
int FindWeldedVertex(const Vector3f* vertices, const int32_t* heads, const int32_t* next, float weld, const Vector3f& position, CellFn cell,
                     BucketFn bucket)
{
    int best = -1;
    float bestDistance = weld * weld;
    const int x0 = cell(position.x - weld), x1 = cell(position.x + weld);
    const int y0 = cell(position.y - weld), y1 = cell(position.y + weld);
    const int z0 = cell(position.z - weld), z1 = cell(position.z + weld);
    // Each axis spans at most two cells; the bound keeps extreme coordinates from looping long.
    if (x1 - x0 > 2 || y1 - y0 > 2 || z1 - z0 > 2)
        return -1;
    for (int cz = z0; cz <= z1; ++cz)
        for (int cy = y0; cy <= y1; ++cy)
            for (int cx = x0; cx <= x1; ++cx)
                for (int i = heads[bucket(cx, cy, cz)]; i != -1; i = next[i])
                {
                    const float d = SqrMagnitude(vertices[i] - position);
                    if (d < bestDistance)
                    {
                        bestDistance = d;
                        best = i;
                    }
                }
    return best;
}

// Finds existing vertices within the weld distance through a hash of grid cells.
class VertexWelder
{
public:
    static constexpr int kBucketCount = 2048;

    VertexWelder();
    void Reset(float weldDistance);
    float GetWeldDistance() const { return m_WeldDistance; }
    void Insert(int index, const Vector3f& position);
    // The vertex nearest to position within the weld distance, or -1.
    int Find(const dynamic_array<Vector3f>& vertices, const Vector3f& position) const;
    // The grid cell of a coordinate for cells of the given size (truncating towards minus
    // infinity; NaN and huge values are clamped).
    static int CellOf(float v, float cellSize);

private:
    int Bucket(int cx, int cy, int cz) const;
    int Cell(float v) const;

    float m_WeldDistance = 0.0f;
    dynamic_array<int32_t> m_Next{kMemTempAlloc};
    int32_t m_Heads[kBucketCount];
};

// Moves the x and z of a welded vertex to those of the new position where these lie
// further from the tile centre on the same side, so that vertices on a tile border keep
// their border coordinate; y never changes.
void SnapOutwards(Vector3f& vertex, const Vector3f& position);

// A vertical prism that may cut the tile polygons it lists (their source indices).
struct DetailHull
{
    CarvePlanes planes{kMemTempAlloc};
    dynamic_array<int32_t> polygons{kMemTempAlloc};
};

class DynamicMesh
{
public:
    explicit DynamicMesh(float tolerance);

    void Reserve(int vertexCount, int polygonCount);
    int AddVertex(const Vector3f& position);
    int FindOrAddVertex(const Vector3f& position, bool snap);
    void AddPolygon(const uint16_t* verts, int count, int32_t polygonData);
    void AddPolygonFromVertices(const Vector3f* positions, int count, int32_t polygonData);
    bool ClipPolys(const dynamic_array<DetailHull>& hulls);
    void Finalize();

    int GetPolyCount() const { return int(m_Polygons.size()); }
    const DynamicMeshPoly& GetPoly(int i) const { return m_Polygons[i]; }
    int32_t GetPolyData(int i) const { return m_PolygonData[i]; }
    int GetVertexCount() const { return int(m_Vertices.size()); }
    const Vector3f& GetVertex(int i) const { return m_Vertices[i]; }
    void SetVertexHeight(int i, float y) { m_Vertices[i].y = y; }
    float GetTolerance() const { return m_Tolerance; }

private:
    void ReplaceVertex(uint16_t from, uint16_t to);
    void RemovePolygon(int i);
    void MovePolygon(int from, int to);
    void RemoveDegeneratePolygons();
    void RemoveDuplicateVertices();
    bool SplitAtRepeatedVertex(int i);
    void CompactVertices();
    void FindNeighbors();

    dynamic_array<DynamicMeshPoly> m_Polygons{kMemTempAlloc};
    dynamic_array<Vector3f> m_Vertices{kMemTempAlloc};
    dynamic_array<int32_t> m_PolygonData{kMemTempAlloc};
    VertexWelder m_Welder;
    float m_Tolerance;
};

// The triangles covering the polygon p minus its non-empty intersection i with the hull,
// whose vertex marks come from ClipPolygonByHull.
void SubtractHull(const Vector3f* p, int n, const Vector3f* i, const uint8_t* marks, int m, const CarvePlanes& planes, float tolerance,
                  dynamic_array<CarvePolygon>& triangles);
