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

private:
    int Bucket(int cx, int cy, int cz) const;
    int Cell(float v) const;

    float m_WeldDistance = 0.0f;
    dynamic_array<int32_t> m_Next{kMemTempAlloc};
    int32_t m_Heads[kBucketCount];
};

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
    float GetTolerance() const { return m_Tolerance; }

private:
    void ReplaceVertex(uint16_t from, uint16_t to);
    void RemovePolygon(int i);
    void MovePolygon(int from, int to);
    void RemoveDegeneratePolygons();
    void RemoveDuplicateVertices();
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
