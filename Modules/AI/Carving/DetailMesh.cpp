#include "Modules/AI/Carving/DetailMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Modules/AI/NavMesh/NavMeshGeometry.h"

// Decoding ------------------------------------------------------------------------------

void DecodeDetailMesh(DetailMesh& mesh, const NavMeshTileSections& source, const Vector3f& tileCenter)
{
    const NavMeshDataHeader& header = *source.header;
    mesh.vertices.clear();
    mesh.triangles.clear();
    mesh.polygons.clear();
    mesh.nodes.clear();
    mesh.vertices.reserve(size_t(header.vertCount) + size_t(header.detailVertCount));
    mesh.polygons.reserve(size_t(header.polyCount));
    mesh.triangles.assign(source.detailTris, source.detailTris + header.detailTriCount);

    size_t treeTriangles = 0;
    for (int p = 0; p < header.polyCount; ++p)
    {
        const NavMeshPolyDetail& detail = source.detailMeshes[p];
        if (detail.triCount >= kDetailTreeMinTriangles)
            treeTriangles += detail.triCount;
    }
    mesh.nodes.reserve(2 * treeTriangles);

    dynamic_array<DetailBVItem> items(kMemTempAlloc);
    dynamic_array<DetailBVNode> scratch(kMemTempAlloc);
    for (int p = 0; p < header.polyCount; ++p)
    {
        const NavMeshPoly& poly = source.polys[p];
        const NavMeshPolyDetail& detail = source.detailMeshes[p];
        DetailMeshPoly record{};
        record.vertexBase = int32_t(mesh.vertices.size());
        for (int v = 0; v < poly.vertCount; ++v)
            mesh.vertices.push_back(source.verts[poly.verts[v]] - tileCenter);
        for (int v = 0; v < detail.vertCount; ++v)
            mesh.vertices.push_back(source.detailVerts[detail.vertBase + v] - tileCenter);
        record.vertexCount = int32_t(mesh.vertices.size()) - record.vertexBase;
        record.triangleBase = int32_t(detail.triBase);
        record.triangleCount = detail.triCount;
        if (detail.triCount >= kDetailTreeMinTriangles)
        {
            items.resize_uninitialized(detail.triCount);
            for (int t = 0; t < detail.triCount; ++t)
            {
                const NavMeshDetailTri& tri = mesh.triangles[detail.triBase + t];
                DetailBVItem& item = items[t];
                item.min = item.max = mesh.vertices[record.vertexBase + tri.v[0]];
                for (int k = 1; k < 3; ++k)
                {
                    const Vector3f& v = mesh.vertices[record.vertexBase + tri.v[k]];
                    item.min = Vector3f(std::fmin(item.min.x, v.x), std::fmin(item.min.y, v.y), std::fmin(item.min.z, v.z));
                    item.max = Vector3f(std::fmax(item.max.x, v.x), std::fmax(item.max.y, v.y), std::fmax(item.max.z, v.z));
                }
                item.triangle = t;
            }
            scratch.clear();
            BuildDetailBVTree(items.data(), 0, int(items.size()), scratch);
            record.nodeBase = int32_t(mesh.nodes.size());
            record.nodeCount = int32_t(scratch.size());
            mesh.nodes.insert(mesh.nodes.end(), scratch.begin(), scratch.end());
        }
        mesh.polygons.push_back(record);
    }
}

// Tree ----------------------------------------------------------------------------------

namespace
{
// Box centres on one axis; NaN centres sort after every number and equal to each other, so
// the order stays a strict weak one whatever the input.
struct CentreOrder
{
    int axis;
    bool operator()(const DetailBVItem& a, const DetailBVItem& b) const
    {
        const float ca = (a.min[axis] + a.max[axis]) * 0.5f, cb = (b.min[axis] + b.max[axis]) * 0.5f;
        const bool na = std::isnan(ca), nb = std::isnan(cb);
        if (na || nb)
            return !na && nb;
        return ca < cb;
    }
};
}

void BuildDetailBVTree(DetailBVItem* items, int first, int end, dynamic_array<DetailBVNode>& nodes)
{
    const int index = int(nodes.size());
    DetailBVNode node;
    node.min = items[first].min;
    node.max = items[first].max;
    for (int i = first + 1; i < end; ++i)
    {
        node.min = Vector3f(std::fmin(node.min.x, items[i].min.x), std::fmin(node.min.y, items[i].min.y), std::fmin(node.min.z, items[i].min.z));
        node.max = Vector3f(std::fmax(node.max.x, items[i].max.x), std::fmax(node.max.y, items[i].max.y), std::fmax(node.max.z, items[i].max.z));
    }
    node.i = items[first].triangle;
    nodes.push_back(node);
    if (end - first == 1)
        return;

    const Vector3f extent = node.max - node.min;
    int axis = extent.y > extent.x ? 1 : 0;
    if (extent.z > extent[axis])
        axis = 2;
    std::sort(items + first, items + end, CentreOrder{axis});
    const int mid = first + (end - first) / 2;
    BuildDetailBVTree(items, first, mid, nodes);
    BuildDetailBVTree(items, mid, end, nodes);
    nodes[index].i = (index + 1) - int(nodes.size());
}

namespace
{
bool OverlapsXZ(const Vector3f& queryMin, const Vector3f& queryMax, const Vector3f& min, const Vector3f& max)
{
    return queryMin.x <= max.x && queryMax.x >= min.x && queryMin.z <= max.z && queryMax.z >= min.z;
}

class TriangleBatch
{
public:
    TriangleBatch(const DetailMesh& mesh, const DetailMeshPoly& polygon, QueryDetailBVTreeCallback& callback)
        : m_Mesh(mesh), m_Polygon(polygon), m_Callback(callback)
    {
    }
    void Add(int32_t triangle)
    {
        if (m_Count == kDetailQueryBatch)
            Flush();
        m_Triangles[m_Count++] = triangle;
    }
    void Flush()
    {
        if (m_Count > 0)
            m_Callback.ProcessTriangles(m_Mesh, m_Polygon, m_Triangles, m_Count);
        m_Count = 0;
    }

private:
    const DetailMesh& m_Mesh;
    const DetailMeshPoly& m_Polygon;
    QueryDetailBVTreeCallback& m_Callback;
    int32_t m_Triangles[kDetailQueryBatch];
    int m_Count = 0;
};
}

void QueryDetailBVTree(const DetailMesh& mesh, const DetailMeshPoly& polygon, const Vector3f& boxMin, const Vector3f& boxMax,
                       QueryDetailBVTreeCallback& callback)
{
    TriangleBatch batch(mesh, polygon, callback);
    if (polygon.nodeCount == 0)
    {
        for (int t = 0; t < polygon.triangleCount; ++t)
            batch.Add(polygon.triangleBase + t);
        batch.Flush();
        return;
    }
    const DetailBVNode* nodes = mesh.nodes.data() + polygon.nodeBase;
    for (int index = 0; index < polygon.nodeCount;)
    {
        const DetailBVNode& node = nodes[index];
        const bool overlap = OverlapsXZ(boxMin, boxMax, node.min, node.max);
        if (node.i >= 0)
        {
            if (overlap)
                batch.Add(polygon.triangleBase + node.i);
            ++index;
        }
        else if (overlap)
            ++index;
        else
            index -= node.i;  // the subtree's last node, a leaf the query misses as well
    }
    batch.Flush();
}

void ClipDetailTriangle(const DetailMesh& mesh, const DetailMeshPoly& polygon, int32_t triangle, const CarvePlanes& planes, float tolerance,
                        ClipPolygon& out)
{
    const NavMeshDetailTri& tri = mesh.triangles[triangle];
    out.clear();
    for (int k = 0; k < 3; ++k)
        out.push_back(mesh.vertices[polygon.vertexBase + tri.v[k]]);
    ClipPolygonByHull(out, nullptr, planes, tolerance);
}

// Heights -------------------------------------------------------------------------------

namespace
{
class PickHeightCallback : public QueryDetailBVTreeCallback
{
public:
    explicit PickHeightCallback(const Vector3f& position) : m_Position(position), m_Height(position.y) {}

    void ProcessTriangles(const DetailMesh& mesh, const DetailMeshPoly& polygon, const int32_t* triangles, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            const NavMeshDetailTri& tri = mesh.triangles[triangles[i]];
            const Vector3f* v[3] = {&mesh.vertices[polygon.vertexBase + tri.v[0]], &mesh.vertices[polygon.vertexBase + tri.v[1]],
                                    &mesh.vertices[polygon.vertexBase + tri.v[2]]};
            float height;
            if (TriangleHeightAt(&height, m_Position, *v[0], *v[1], *v[2]))
            {
                m_Height = height;
                m_Best = 0.0f;
                continue;
            }
            if (!(m_Best > 0.0f))
                continue;
            int nearest = -1;
            float nearestDistance = 0.0f, nearestT = 0.0f;
            for (int e = 0; e < 3; ++e)
            {
                float t;
                const float d = SqrDistancePointSegment2D(&t, m_Position, *v[e], *v[(e + 1) % 3]);
                if (nearest < 0 || d < nearestDistance)
                {
                    nearest = e;
                    nearestDistance = d;
                    nearestT = t;
                }
            }
            if (nearestDistance < m_Best)
            {
                const Vector3f& a = *v[nearest];
                const Vector3f& b = *v[(nearest + 1) % 3];
                m_Height = a.y + (b.y - a.y) * nearestT;
                m_Best = nearestDistance;
            }
        }
    }

    float GetHeight() const { return m_Height; }

private:
    Vector3f m_Position;
    float m_Height;
    float m_Best = std::numeric_limits<float>::max();
};
}

float PickDetailPolyHeight(const DetailMesh& mesh, int polygon, const Vector3f& position)
{
    PickHeightCallback callback(position);
    const Vector3f reach(0.1f, 0.0f, 0.1f);
    QueryDetailBVTree(mesh, mesh.polygons[polygon], position - reach, position + reach, callback);
    return callback.GetHeight();
}

// Welding -------------------------------------------------------------------------------

void DetailVertexWelder::Reset(float weldDistance)
{
    m_WeldDistance = weldDistance;
    m_Next.clear();
    std::fill(m_Heads, m_Heads + kBucketCount, -1);
}

int DetailVertexWelder::Cell(float v) const
{
    return VertexWelder::CellOf(v, 10.0f * m_WeldDistance);
}

int DetailVertexWelder::Bucket(int cx, int cy, int cz)
{
    const uint32_t h = uint32_t(cx) * 3u + uint32_t(cy) + uint32_t(cz) * 31u;
    return int(h & uint32_t(kBucketCount - 1));
}

int DetailVertexWelder::FindOrAdd(dynamic_array<Vector3f>& vertices, const Vector3f& position)
{
    const int best = FindWeldedVertex(
        vertices.data(), m_Heads, m_Next.data(), m_WeldDistance, position, [this](float v) { return Cell(v); }, &DetailVertexWelder::Bucket);
    if (best >= 0)
    {
        SnapOutwards(vertices[best], position);
        return best;
    }
    const int index = int(vertices.size());
    vertices.push_back(position);
    m_Next.push_back(-1);
    const int bucket = Bucket(Cell(position.x), Cell(position.y), Cell(position.z));
    m_Next[index] = m_Heads[bucket];
    m_Heads[bucket] = index;
    return index;
}

// Clipping ------------------------------------------------------------------------------

namespace
{
class DetailClipCallback : public QueryDetailBVTreeCallback
{
public:
    DetailClipCallback(const CarvePlanes& planes, float q, ClippedDetailMesh& out, DetailVertexWelder& welder)
        : m_Planes(planes), m_Q(q), m_Out(out), m_Welder(welder)
    {
    }

    void ProcessTriangles(const DetailMesh& mesh, const DetailMeshPoly& polygon, const int32_t* triangles, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            ClipDetailTriangle(mesh, polygon, triangles[i], m_Planes, m_Q, m_Piece);
            if (m_Piece.size() < 3)
                continue;
            const Vector3f& v0 = m_Piece[0];
            const int i0 = m_Welder.FindOrAdd(m_Out.vertices, v0);
            int previous = m_Welder.FindOrAdd(m_Out.vertices, m_Piece[1]);
            for (size_t k = 2; k < m_Piece.size(); ++k)
            {
                const int current = m_Welder.FindOrAdd(m_Out.vertices, m_Piece[k]);
                const Vector3f& a = m_Piece[k - 1];
                const Vector3f& b = m_Piece[k];
                const float corner = (a.z - v0.z) * (b.x - v0.x) - (a.x - v0.x) * (b.z - v0.z);
                // Written so that a NaN corner adds nothing.
                if (i0 != previous && previous != current && i0 != current && corner >= 1e-4f)
                {
                    m_Out.triangles.push_back(uint16_t(i0));
                    m_Out.triangles.push_back(uint16_t(previous));
                    m_Out.triangles.push_back(uint16_t(current));
                }
                previous = current;
            }
        }
    }

private:
    const CarvePlanes& m_Planes;
    float m_Q;
    ClippedDetailMesh& m_Out;
    DetailVertexWelder& m_Welder;
    ClipPolygon m_Piece{kMemTempAlloc};
};
}

void ClipDetailMeshes(dynamic_array<ClippedDetailMesh>& out, const DynamicMesh& mesh, const DetailMesh& detail, const Vector3f& tileCenter,
                      float q)
{
    out.clear();
    DetailVertexWelder welder;
    CarvePlanes planes(kMemTempAlloc);
    for (int p = 0; p < mesh.GetPolyCount(); ++p)
    {
        const DynamicMeshPoly& poly = mesh.GetPoly(p);
        const int32_t source = mesh.GetPolyData(p);
        if (poly.carved != 1 || source < 0 || source >= int32_t(detail.polygons.size()))
            continue;
        const DetailMeshPoly& sourcePoly = detail.polygons[source];
        if (poly.vertCount == sourcePoly.vertexCount)
            continue;

        planes.clear();
        MinMaxAABB box;
        for (int v = 0; v < poly.vertCount; ++v)
        {
            const Vector3f& a = mesh.GetVertex(poly.verts[v]);
            const Vector3f& b = mesh.GetVertex(poly.verts[(v + 1) % poly.vertCount]);
            box.Encapsulate(a);
            planes.push_back(VerticalEdgePlane(a, b));
        }
        const Vector3f grow(2.0f * q, 0.0f, 2.0f * q);

        ClippedDetailMesh& clipped = out.emplace_back();
        clipped.polygon = p;
        welder.Reset(q);
        DetailClipCallback callback(planes, q, clipped, welder);
        QueryDetailBVTree(detail, sourcePoly, box.m_Min - grow, box.m_Max + grow, callback);
        for (Vector3f& v : clipped.vertices)
            v += tileCenter;
        if (clipped.vertices.size() < 3 || clipped.triangles.size() < 3)
            out.pop_back();
    }
}
