// Box queries over the tiles of the mesh, the nearest polygon to a point and the
// polygons a horizontal segment crosses.

#include <algorithm>
#include <cmath>
#include <limits>

#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshGeometry.h"

namespace
{
// Largest number of polygons handed to a callback at once; it also sizes the arrays in QueryBatch.
constexpr int kQueryBatchSize = 32;

// The comparisons are inclusive, so boxes that merely touch overlap, and a box with zero extent on
// an axis can still hit. A NaN coordinate makes the result false.
bool BoxesOverlap(const Vector3f& amin, const Vector3f& amax, const Vector3f& bmin, const Vector3f& bmax)
{
    return amin.x <= bmax.x && amax.x >= bmin.x && amin.y <= bmax.y && amax.y >= bmin.y && amin.z <= bmax.z && amax.z >= bmin.z;
}

// Collects the hits of one tile and passes them on in groups, since Process takes a single tile
// for all its polygons. The tile and callback have no default and must be set before the first
// Add.
struct QueryBatch
{
    const NavMeshTile* tile;
    NavMeshProcessCallback* callback;
    const NavMeshPoly* polys[kQueryBatchSize];
    NavMeshPolyRef refs[kQueryBatchSize];
    int count = 0;

    void Add(NavMeshPolyRef ref, const NavMeshPoly* poly)
    {
        // A full batch is sent when the next hit arrives, not when the last slot is filled. 33
        // hits give calls of 32 and 1, and the final call depends on the Flush at the end of the
        // query.
        if (count == kQueryBatchSize)
            Flush();
        polys[count] = poly;
        refs[count] = ref;
        ++count;
    }
    void Flush()
    {
        // An empty batch makes no call, so Process is never given a count of 0.
        if (count > 0)
            callback->Process(tile, polys, refs, count);
        count = 0;
    }
};

// Tile bounds come from asset data and may be NaN; a NaN coordinate quantizes to 0.
uint16_t ClampToQuantRange(float v) { return uint16_t(v > 0.0f ? uint32_t(std::min(v, 65535.0f)) : 0u); }
// Rounding goes outwards: the minimum becomes even and the maximum odd after adding one. A value
// of 7.4 gives 6 as a minimum and 9 as a maximum, so quantizing can add candidates but does not
// lose a polygon that the exact box touches.
uint16_t QuantizeMin(float v) { return ClampToQuantRange(v) & 0xfffe; }
uint16_t QuantizeMax(float v) { return ClampToQuantRange(v + 1.0f) | 1; }
}

// Center and extents are in the frame of the tile, and the tile must have a header. Hits are
// chosen by bounding box alone, so a callback that needs an exact test has to make it itself.
void NavMesh::QueryTilePolygons(const NavMeshTile* tile, const Vector3f& center, const Vector3f& extents, NavMeshProcessCallback* callback) const
{
    const NavMeshDataHeader& header = *tile->header;
    const Vector3f qmin = center - extents, qmax = center + extents;
    const NavMeshPolyRef base = GetTileRef(tile);
    QueryBatch batch;
    batch.tile = tile;
    batch.callback = callback;
    if (tile->bvTree)
    {
        uint16_t bmin[3], bmax[3];
        for (int k = 0; k < 3; ++k)
        {
            // Clamping to the bounds of the tile keeps the offsets within the range the tree was
            // quantized for. A box from -3.5 to 36.5 over a tile from 0 to 33 is quantized as 0 to
            // 33.
            const float lo = std::clamp(qmin[k], header.bmin[k], header.bmax[k]);
            const float hi = std::clamp(qmax[k], header.bmin[k], header.bmax[k]);
            bmin[k] = QuantizeMin((lo - header.bmin[k]) * header.bvQuantFactor);
            bmax[k] = QuantizeMax((hi - header.bmin[k]) * header.bvQuantFactor);
        }
        // Every node is visited, the last one included, so a one-node tree finds its
        // polygon.
        int index = 0;
        while (index < header.bvNodeCount)
        {
            const NavMeshBVNode& node = tile->bvTree[index];
            const bool overlap = bmin[0] <= node.bmax[0] && bmax[0] >= node.bmin[0] && bmin[1] <= node.bmax[1] &&
                                 bmax[1] >= node.bmin[1] && bmin[2] <= node.bmax[2] && bmax[2] >= node.bmin[2];
            // A leaf stores its polygon index in i; an inner node stores a negative count there,
            // the number of entries to step over to pass its subtree.
            const bool leaf = node.i >= 0;
            if (leaf && overlap)
                batch.Add(base | NavMeshPolyRef(node.i), &tile->polys[node.i]);
            // Nodes are stored parent first, so the next index enters the subtree of an
            // overlapping node. An inner node that misses with i = -5 moves the index on by 5.
            // Both branches advance by at least one, which ends the loop.
            if (overlap || leaf)
                ++index;
            else
                index += -node.i;
        }
    }
    else
    {
        for (int p = 0; p < header.polyCount; ++p)
        {
            const NavMeshPoly& poly = tile->polys[p];
            // Without a tree, the box of each polygon is built from its outline vertices; the
            // detail mesh is not consulted.
            Vector3f pmin = tile->verts[poly.verts[0]], pmax = pmin;
            for (int k = 1; k < poly.vertCount; ++k)
            {
                const Vector3f& v = tile->verts[poly.verts[k]];
                for (int a = 0; a < 3; ++a)
                {
                    pmin[a] = std::min(pmin[a], v[a]);
                    pmax[a] = std::max(pmax[a], v[a]);
                }
            }
            if (BoxesOverlap(qmin, qmax, pmin, pmax))
                batch.Add(base | NavMeshPolyRef(p), &poly);
        }
    }
    batch.Flush();
}

// Clips the world box to each surface, moves it into the frame of that surface and visits the
// tiles whose grid cells it covers. An agentTypeID of -1 accepts all surfaces.
void NavMesh::QueryPolygons(int agentTypeID, const Vector3f& center, const Vector3f& extents, NavMeshProcessCallback* callback) const
{
    const Vector3f boxMin = center - extents, boxMax = center + extents;
    for (const NavMeshSurface& surface : m_Surfaces)
    {
        if (agentTypeID != -1 && agentTypeID != surface.settings.agentTypeID)
            continue;
        if (!BoxesOverlap(boxMin, boxMax, surface.boundsMin, surface.boundsMax))
            continue;
        Vector3f imin, imax;
        for (int k = 0; k < 3; ++k)
        {
            // The overlap test above ensures that the clipped box is not inverted as long as the
            // extents are not negative.
            imin[k] = std::max(boxMin[k], surface.boundsMin[k]);
            imax[k] = std::min(boxMax[k], surface.boundsMax[k]);
        }
        // The conjugate equals the inverse only for a unit quaternion, so surface rotations have
        // to be normalized.
        const Quaternionf inverse = Conjugate(surface.rotation);
        const Vector3f localCenter = RotateVectorByQuat(inverse, (imin + imax) * 0.5f - surface.position);
        const Vector3f localExtents = RotateExtents(inverse, (imax - imin) * 0.5f);

        const float tileSize = float(surface.settings.tileSize) * surface.settings.cellSize;
        // Coordinates can be negative: with a tile size of 1, a local range from -0.6 to -0.4 lies
        // in column -1.
        const int minX = NavMeshTileCoordinate((localCenter.x - localExtents.x) / tileSize);
        const int maxX = NavMeshTileCoordinate((localCenter.x + localExtents.x) / tileSize);
        const int minZ = NavMeshTileCoordinate((localCenter.z - localExtents.z) / tileSize);
        const int maxZ = NavMeshTileCoordinate((localCenter.z + localExtents.z) / tileSize);
        // Walk the sorted tile map within the column range instead of every cell, so
        // that a huge box costs no more than the tiles that exist.
        const auto& map = surface.tileMap;
        // This needs the map sorted by x. The search jumps to the first column in range and the
        // loop stops after the last; rows are filtered one by one, where the y of an entry is its
        // grid coordinate along z.
        auto it = std::lower_bound(map.begin(), map.end(), minX, [](const NavMeshTileMapEntry& e, int x) { return e.x < x; });
        for (; it != map.end() && it->x <= maxX; ++it)
        {
            if (it->y < minZ || it->y > maxZ)
                continue;
            const NavMeshTile* tile = &m_Tiles.entries[it->tileIndex];
            if (tile->header)
                QueryTilePolygons(tile, localCenter, localExtents, callback);
        }
    }
}

// Takes and returns positions in the frame of the tile. The polygon must be an element of
// tile->polys, because its detail mesh is found from its offset in that array.
Vector3f NavMesh::ClosestPointOnPolyDetail(const NavMeshTile* tile, const NavMeshPoly* poly, const Vector3f& pos) const
{
    const NavMeshPolyDetail& detail = tile->detailMeshes[poly - tile->polys];
    // The first vertex is the answer when the polygon has no detail triangles or when no distance
    // compares as smaller.
    Vector3f best = tile->verts[poly->verts[0]];
    float bestDistance = std::numeric_limits<float>::max();
    for (int t = 0; t < detail.triCount; ++t)
    {
        const NavMeshDetailTri& tri = tile->detailTris[detail.triBase + t];
        Vector3f v[3];
        // Triangle indices below vertCount name the outline vertices of the polygon, and higher
        // ones its extra detail vertices. With 4 outline vertices, index 6 reads
        // detailVerts[vertBase + 2].
        for (int k = 0; k < 3; ++k)
            v[k] = tri.v[k] < poly->vertCount ? tile->verts[poly->verts[tri.v[k]]] : tile->detailVerts[detail.vertBase + (tri.v[k] - poly->vertCount)];
        const Vector3f p = ClosestPointOnTriangle(pos, v[0], v[1], v[2]);
        const float d = SqrMagnitude(p - pos);
        if (d < bestDistance)
        {
            bestDistance = d;
            best = p;
        }
    }
    return best;
}

namespace
{
// Keeps the best polygon over all batches, so one instance serves a single query. m_BestRef stays
// 0 if nothing was found.
class NearestQuery : public NavMeshProcessCallback
{
public:
    NearestQuery(const NavMesh& mesh, const Vector3f& center) : m_Mesh(mesh), m_Center(center) {}

    void Process(const NavMeshTile* tile, const NavMeshPoly** polys, const NavMeshPolyRef* refs, int count) override
    {
        const Vector3f local = tile->GetTransform().ToLocal(m_Center);
        for (int i = 0; i < count; ++i)
        {
            const Vector3f p = m_Mesh.ClosestPointOnPolyDetail(tile, polys[i], local);
            const float d = SqrMagnitude(p - local);
            // The strict comparison keeps the polygon seen first when two are equally near.
            if (d < m_BestDistance)
            {
                m_BestDistance = d;
                m_BestRef = refs[i];
                // Stored in the frame of the tile that m_BestRef names, so it has no meaning
                // without that tile.
                m_BestPoint = p;
            }
        }
    }

    const NavMesh& m_Mesh;
    Vector3f m_Center;
    NavMeshPolyRef m_BestRef = 0;
    float m_BestDistance = std::numeric_limits<float>::max();
    Vector3f m_BestPoint{0.0f, 0.0f, 0.0f};
};

// Writes into the arrays of the caller: refs needs room for max entries and ranges for twice as
// many, a start and an end for each polygon.
class OverlapQuery : public NavMeshProcessCallback
{
public:
    OverlapQuery(const Vector3f& start, const Vector3f& end, NavMeshPolyRef* refs, float* ranges, int max)
        : m_Start(start), m_End(end), m_Refs(refs), m_Ranges(ranges), m_Max(max)
    {
    }

    void Process(const NavMeshTile* tile, const NavMeshPoly** polys, const NavMeshPolyRef* refs, int count) override
    {
        const NavMeshTransform transform = tile->GetTransform();
        const Vector3f start = transform.ToLocal(m_Start), end = transform.ToLocal(m_End);
        // Once max entries are stored, later batches fall straight through, so the result holds
        // the first polygons visited, which need not be those nearest the start.
        for (int i = 0; i < count && m_Count < m_Max; ++i)
        {
            Vector3f verts[kNavMeshVertsPerPoly];
            for (int k = 0; k < polys[i]->vertCount; ++k)
                verts[k] = tile->verts[polys[i]->verts[k]];
            float tmin, tmax;
            int segMin, segMax;
            if (!IntersectSegmentPolygon2D(&tmin, &tmax, &segMin, &segMax, start, end, verts, polys[i]->vertCount))
                continue;
            tmin = std::clamp(tmin, 0.0f, 1.0f);
            tmax = std::clamp(tmax, 0.0f, 1.0f);
            // A polygon touched at a single point has an empty range after clamping and is
            // dropped. A segment from x = 0.5 to 2.5 crosses a quad from x = 1 to 2 over 0.25 to
            // 0.75 and is kept.
            if (tmax <= tmin)
                continue;
            m_Refs[m_Count] = refs[i];
            m_Ranges[m_Count * 2] = tmin;
            m_Ranges[m_Count * 2 + 1] = tmax;
            ++m_Count;
        }
    }

    Vector3f m_Start, m_End;
    NavMeshPolyRef* m_Refs;
    float* m_Ranges;
    int m_Max;
    int m_Count = 0;
};
}

// Returns 0 and leaves nearestPt untouched if no polygon is found. The extents select candidates
// by their bounding boxes, so the nearest point itself may lie outside the query box.
NavMeshPolyRef NavMesh::FindNearestPoly(int agentTypeID, const Vector3f& center, const Vector3f& extents, Vector3f* nearestPt) const
{
    NearestQuery query(*this, center);
    QueryPolygons(agentTypeID, center, extents, &query);
    if (query.m_BestRef != 0 && nearestPt)
    {
        if (const NavMeshTile* tile = GetTileByRef(query.m_BestRef))
            *nearestPt = tile->GetTransform().ToWorld(query.m_BestPoint);
    }
    return query.m_BestRef;
}

// The height widens the search box up and down, and that box is the only vertical test, since the
// crossing itself is computed in 2D. Ranges are fractions of the way from start to end.
void NavMesh::FindPolygonsOverlappingSegment(int agentTypeID, const Vector3f& start, const Vector3f& end, float height, NavMeshPolyRef* refs,
                                             float* ranges, int* count, int max) const
{
    Vector3f boxMin(std::min(start.x, end.x), std::min(start.y, end.y) - height, std::min(start.z, end.z));
    Vector3f boxMax(std::max(start.x, end.x), std::max(start.y, end.y) + height, std::max(start.z, end.z));
    OverlapQuery query(start, end, refs, ranges, max);
    QueryPolygons(agentTypeID, (boxMin + boxMax) * 0.5f, (boxMax - boxMin) * 0.5f, &query);
    *count = query.m_Count;
}
