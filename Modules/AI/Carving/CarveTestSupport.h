#pragma once
// Test support of carving: tiles of unit quads, obstacle shapes and measures of carved
// tiles (areas, convexity) that judge results without a second copy of the clipping.

#include <cmath>
#include <cstring>
#include <vector>

#include "Modules/AI/Carving/CarveHull.h"
#include "Modules/AI/Carving/CarveNavMeshTile.h"
#include "Modules/AI/NavMesh/NavMeshTileBuilder.h"

// A tile of n x n unit quads over [x0, x0 + n] x [z0, z0 + n] at height 0, with bounds
// reaching `margin` beyond the quads in x and z and from -1 to 1 in y.
inline NavMeshTileBuilder QuadGridTile(int n, float x0 = 0.0f, float z0 = 0.0f, float margin = 0.0f)
{
    NavMeshTileBuilder builder;
    builder.SetBounds(Vector3f(x0 - margin, -1.0f, z0 - margin), Vector3f(x0 + n + margin, 1.0f, z0 + n + margin));
    for (int z = 0; z < n; ++z)
        for (int x = 0; x < n; ++x)
            builder.AddQuad(x0 + x, z0 + z, x0 + x + 1, z0 + z + 1);
    return builder;
}

// An upright world-space box obstacle.
inline CarveShape BoxObstacle(const Vector3f& center, const Vector3f& extents)
{
    CarveShape shape{};
    shape.shape = kCarveShapeBox;
    shape.center = center;
    shape.extents = extents;
    shape.xAxis = Vector3f(1, 0, 0);
    shape.yAxis = Vector3f(0, 1, 0);
    shape.zAxis = Vector3f(0, 0, 1);
    shape.bounds = MinMaxAABB(center - extents, center + extents);
    return shape;
}

// The shape as a carve hull takes it, for a surface at the origin and a tile centred there.
inline CarveLocalShape AsLocalShape(const CarveShape& shape)
{
    return CarveLocalShape{shape.shape, shape.center, shape.extents, shape.xAxis, shape.yAxis, shape.zAxis, shape.bounds};
}

// Area (x and z) of a polygon wound clockwise seen with x right and z up.
inline float ClockwiseArea(const Vector3f* const* verts, int n)
{
    float area = 0.0f;
    for (int i = 0; i < n; ++i)
    {
        const Vector3f& a = *verts[i];
        const Vector3f& b = *verts[(i + 1) % n];
        area += b.x * a.z - a.x * b.z;
    }
    return area * 0.5f;
}

// A carved tile block read back, with the measures the tests compare.
struct CarvedTile
{
    std::vector<unsigned char> bytes;

    explicit CarvedTile(const unsigned char* data = nullptr, int32_t size = 0)
    {
        if (data)
            bytes.assign(data, data + size);
    }
    NavMeshTileSections S() const { return GetNavMeshTileSections(const_cast<unsigned char*>(bytes.data())); }
    const NavMeshDataHeader& Header() const { return *S().header; }
    const Vector3f& PolyVertex(int p, int k) const { return S().verts[S().polys[p].verts[k]]; }

    float PolygonArea(int p) const
    {
        const Vector3f* v[6];
        for (int k = 0; k < S().polys[p].vertCount; ++k)
            v[k] = &PolyVertex(p, k);
        return ClockwiseArea(v, S().polys[p].vertCount);
    }
    float TotalArea() const
    {
        float total = 0.0f;
        for (int p = 0; p < Header().polyCount; ++p)
            total += PolygonArea(p);
        return total;
    }
    // Position of detail triangle index k of polygon p.
    const Vector3f& DetailVertex(int p, int k) const
    {
        const NavMeshPoly& poly = S().polys[p];
        return k < poly.vertCount ? PolyVertex(p, k) : S().detailVerts[S().detailMeshes[p].vertBase + k - poly.vertCount];
    }
    float DetailArea(int p) const
    {
        const NavMeshPolyDetail& detail = S().detailMeshes[p];
        float total = 0.0f;
        for (int t = 0; t < detail.triCount; ++t)
        {
            const NavMeshDetailTri& tri = S().detailTris[detail.triBase + t];
            const Vector3f* v[3] = {&DetailVertex(p, tri.v[0]), &DetailVertex(p, tri.v[1]), &DetailVertex(p, tri.v[2])};
            total += ClockwiseArea(v, 3);
        }
        return total;
    }
    // Every corner value positive: convex and wound consistently.
    bool PolygonConvex(int p) const
    {
        const int n = S().polys[p].vertCount;
        for (int i = 0; i < n; ++i)
        {
            const Vector3f& prev = PolyVertex(p, (i + n - 1) % n);
            const Vector3f& cur = PolyVertex(p, i);
            const Vector3f& next = PolyVertex(p, (i + 1) % n);
            if (!((cur.z - prev.z) * (next.x - prev.x) - (cur.x - prev.x) * (next.z - prev.z) > 0.0f))
                return false;
        }
        return true;
    }
};

// Carves the shapes out of the block with an identity surface, agent height 2 and radius
// 0.25, q = 0.01; the result's bytes are copied and the output freed.
inline int32_t CarveTile(const std::vector<unsigned char>& tile, const std::vector<CarveShape>& shapes, CarvedTile* result = nullptr,
                         float agentRadius = 0.25f)
{
    // The block is read in place, so it needs the alignment the tile store gives it.
    std::vector<uint32_t> aligned((tile.size() + 3) / 4);
    std::memcpy(aligned.data(), tile.data(), tile.size());
    unsigned char* data = nullptr;
    int32_t size = 0;
    const int32_t status = CarveNavMeshTile(&data, &size, reinterpret_cast<const unsigned char*>(aligned.data()), tile.size(), shapes.data(),
                                            int(shapes.size()), Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1), 2.0f, agentRadius, 0.01f);
    if (result)
        *result = CarvedTile(data, size);
    FreeLabeled(data, kMemAI);
    return status;
}
