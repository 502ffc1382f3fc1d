#include "Modules/AI/Carving/DetailHulls.h"

#include <algorithm>

namespace
{
// Clips every reported triangle by the hull and keeps the x and z of what remains.
class HullFootprintCallback : public QueryDetailBVTreeCallback
{
public:
    HullFootprintCallback(const CarvePlanes& planes, float q, dynamic_array<Vector2f>& points) : m_Planes(planes), m_Q(q), m_Points(points) {}

    void ProcessTriangles(const DetailMesh& mesh, const DetailMeshPoly& polygon, const int32_t* triangles, int count) override
    {
        for (int i = 0; i < count; ++i)
        {
            ClipDetailTriangle(mesh, polygon, triangles[i], m_Planes, m_Q, m_Piece);
            for (const Vector3f& v : m_Piece)
                m_Points.push_back(Vector2f(v.x, v.z));
        }
    }

private:
    const CarvePlanes& m_Planes;
    float m_Q;
    dynamic_array<Vector2f>& m_Points;
    ClipPolygon m_Piece{kMemTempAlloc};
};

bool NearBorder(float a, float b)
{
    const float d = a - b;
    return d * d < 1e-4f;
}
}

void BuildDetailHulls(dynamic_array<DetailHull>& hulls, const CarvePlanes& hullPlanes, const MinMaxAABB& hullBox, const DetailMesh& detail,
                      const NavMeshTileSections& source, const uint8_t* marked, const Vector3f& tileCenter, float q)
{
    const int polyCount = source.header->polyCount;
    dynamic_array<uint8_t> grouped(size_t(polyCount), uint8_t(0), kMemTempAlloc);
    dynamic_array<Vector2f> points(kMemTempAlloc);
    Outline2D outline(kMemTempAlloc);
    HullFootprintCallback callback(hullPlanes, q, points);
    const float tileMinX = source.header->bmin[0] - tileCenter.x, tileMaxX = source.header->bmax[0] - tileCenter.x;
    const float tileMinZ = source.header->bmin[2] - tileCenter.z, tileMaxZ = source.header->bmax[2] - tileCenter.z;

    for (int start = 0; start < polyCount; ++start)
    {
        if (!marked[start] || grouped[start])
            continue;
        DetailHull& hull = hulls.emplace_back();
        // Grow the group through the polygons' links inside the tile; the list doubles as the
        // queue of polygons whose neighbours are still to be visited.
        hull.polygons.push_back(start);
        grouped[start] = 1;
        for (size_t next = 0; next < hull.polygons.size(); ++next)
        {
            const NavMeshPoly& poly = source.polys[hull.polygons[next]];
            for (int e = 0; e < poly.vertCount; ++e)
            {
                const int16_t link = int16_t(poly.neis[e]);
                if (link < 1 || link > polyCount)
                    continue;
                const int neighbour = link - 1;
                if (marked[neighbour] && !grouped[neighbour])
                {
                    grouped[neighbour] = 1;
                    hull.polygons.push_back(neighbour);
                }
            }
        }

        points.clear();
        for (size_t i = 0; i < hull.polygons.size();)
        {
            const size_t before = points.size();
            QueryDetailBVTree(detail, detail.polygons[hull.polygons[i]], hullBox.m_Min, hullBox.m_Max, callback);
            if (points.size() == before)
            {
                hull.polygons[i] = hull.polygons.back();
                hull.polygons.pop_back();
            }
            else
                ++i;
        }
        if (points.empty())
        {
            hull.polygons.clear();
            continue;
        }

        ConvexHull2D(points.data(), int(points.size()), outline);
        if (!outline.empty())
        {
            float minX = outline[0].x, maxX = minX, minZ = outline[0].y, maxZ = minZ;
            for (const Vector2f& p : outline)
            {
                minX = std::min(minX, p.x);
                maxX = std::max(maxX, p.x);
                minZ = std::min(minZ, p.y);
                maxZ = std::max(maxZ, p.y);
            }
            // A footprint on the tile border keeps its exact border vertices.
            const bool onBorder = NearBorder(minX, tileMinX) || NearBorder(minZ, tileMinZ) || NearBorder(maxX, tileMaxX) || NearBorder(maxZ, tileMaxZ);
            if (!onBorder)
                SimplifyPolygon2D(outline, q);
        }
        if (outline.size() > 2)
        {
            for (size_t i = 0; i < outline.size(); ++i)
            {
                bool valid = false;
                const Plane plane = VerticalEdgePlane(outline[i], outline[(i + 1) % outline.size()], &valid);
                if (valid)
                    hull.planes.push_back(plane);
            }
        }
        // Without three sides the prism would contain every point and remove its polygons
        // whole; such a footprint (a few points closer than 1e-5) cuts nothing instead.
        if (hull.planes.size() < 3)
        {
            hull.planes.clear();
            hull.polygons.clear();
        }
    }
}
