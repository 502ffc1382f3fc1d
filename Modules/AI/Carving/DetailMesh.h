#pragma once
// The detail surface of a tile while it is carved: every polygon's vertices followed by
// its detail vertices, the tile's detail triangles and, for polygons with more than six
// triangles, a small bounding-volume tree over them. It answers which triangles lie
// under a box, the surface height at a point, and cuts new detail triangles for carved
// polygons. Positions are relative to the tile centre; all memory is temporary.

#include <cstdint>

#include "Modules/AI/Carving/DynamicMesh.h"
#include "Modules/AI/NavMesh/NavMeshTileData.h"

// With this layout triangle index t of a polygon names vertices[vertexBase + t]: indices
// below the polygon's vertex count are its polygon vertices, the others its detail vertices.
struct DetailMeshPoly
{
    int32_t vertexBase;
    int32_t vertexCount;  // polygon vertices + detail vertices
    int32_t triangleBase;
    int32_t triangleCount;
    int32_t nodeBase;
    int32_t nodeCount;  // 0 without a tree
};

// i >= 0: a leaf holding a triangle index within its polygon; i < 0: an inner node whose
// subtree ends at node index - i.
struct DetailBVNode
{
    Vector3f min;
    Vector3f max;
    int32_t i;
};

struct DetailMesh
{
    dynamic_array<Vector3f> vertices{kMemTempAlloc};
    dynamic_array<NavMeshDetailTri> triangles{kMemTempAlloc};
    dynamic_array<DetailMeshPoly> polygons{kMemTempAlloc};
    dynamic_array<DetailBVNode> nodes{kMemTempAlloc};
};

inline constexpr int kDetailTreeMinTriangles = 7;
inline constexpr int kDetailQueryBatch = 32;

// Fills the mesh from a tile block already checked by ValidateNavMeshTileData.
void DecodeDetailMesh(DetailMesh& mesh, const NavMeshTileSections& source, const Vector3f& tileCenter);

struct DetailBVItem
{
    Vector3f min;
    Vector3f max;
    int32_t triangle;
};

// Appends the depth-first tree over items[first, end) to nodes; items are reordered.
void BuildDetailBVTree(DetailBVItem* items, int first, int end, dynamic_array<DetailBVNode>& nodes);

// Receives the triangles (mesh triangle indices) a query found, in batches.
class QueryDetailBVTreeCallback
{
public:
    virtual ~QueryDetailBVTreeCallback() = default;
    virtual void ProcessTriangles(const DetailMesh& mesh, const DetailMeshPoly& polygon, const int32_t* triangles, int count) = 0;
};

// Reports the polygon's triangles whose boxes overlap [boxMin, boxMax] in x and z (all of
// them when the polygon has no tree), up to 32 per call and never in an empty call.
void QueryDetailBVTree(const DetailMesh& mesh, const DetailMeshPoly& polygon, const Vector3f& boxMin, const Vector3f& boxMax,
                       QueryDetailBVTreeCallback& callback);

// The detail triangle (a mesh triangle index of the polygon) intersected with the hull, in
// out; empty when they do not meet.
void ClipDetailTriangle(const DetailMesh& mesh, const DetailMeshPoly& polygon, int32_t triangle, const CarvePlanes& planes, float tolerance,
                        ClipPolygon& out);

// The surface height of the polygon at the position: the last triangle containing it, else
// the nearest triangle edge within 0.1, else the position's own height.
float PickDetailPolyHeight(const DetailMesh& mesh, int polygon, const Vector3f& position);

// DetailVertexWelder: VertexWelder's search and outward snapping over 64 buckets, for the
// few vertices of one clipped detail mesh.
class DetailVertexWelder
{
public:
    static constexpr int kBucketCount = 64;

    void Reset(float weldDistance);
    // The index of a vertex within the weld distance (moved outwards by the snapping), or a
    // new vertex.
    int FindOrAdd(dynamic_array<Vector3f>& vertices, const Vector3f& position);

private:
    int Cell(float v) const;
    static int Bucket(int cx, int cy, int cz);

    float m_WeldDistance = 0.0f;
    dynamic_array<int32_t> m_Next{kMemTempAlloc};
    int32_t m_Heads[kBucketCount];
};

// The new detail surface of one carved polygon: vertices (absolute) and three indices per
// triangle.
struct ClippedDetailMesh
{
    int32_t polygon;
    dynamic_array<Vector3f> vertices{kMemTempAlloc};
    dynamic_array<uint16_t> triangles{kMemTempAlloc};
};

// For each carved polygon of the finalised mesh whose vertex count differs from its source
// polygon's vertex count plus detail vertex count: the source triangles clipped to the
// polygon. Records left with fewer than 3 vertices or no triangle are not kept.
void ClipDetailMeshes(dynamic_array<ClippedDetailMesh>& out, const DynamicMesh& mesh, const DetailMesh& detail, const Vector3f& tileCenter,
                      float q);
