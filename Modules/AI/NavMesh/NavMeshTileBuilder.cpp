/*
 * Collects convex polygons and packs them into one contiguous navigation tile block. Polygons go
 * in first, and each corner is merged into a shared vertex list, so touching polygons refer to the
 * same vertex indices. Build, which leaves the builder unchanged, then derives neighbours by
 * comparing those indices, marks tile border edges, lays out detail triangles and optionally a
 * tree, and appends the sections behind a header. BuildOwned wraps Build and hands the bytes over
 * in a labelled allocation. Calls that adjust a polygon take the index returned when it was added,
 * so they come after it.
 */
#include "Modules/AI/NavMesh/NavMeshTileBuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/Memory/MemoryManager.h"

void NavMeshTileBuilder::SetBounds(const Vector3f& bmin, const Vector3f& bmax)
{
    m_HasBounds = true;
    m_Bmin = bmin;
    m_Bmax = bmax;
}

// Linear search that returns the first stored vertex within 1e-6 of v and appends only when none
// matches. Build recognises a shared edge by equal indices, not by position, so without this
// merging adjacent polygons would never be linked.
uint16_t NavMeshTileBuilder::AddVertex(const Vector3f& v)
{
    for (size_t i = 0; i < m_Verts.size(); ++i)
        if (CompareApproximately(m_Verts[i], v, 1e-6f))
            return uint16_t(i);
    m_Verts.push_back(v);
    return uint16_t(m_Verts.size() - 1);
}

int NavMeshTileBuilder::AddPolygon(const std::vector<Vector3f>& verts, uint8_t area)
{
    Poly poly;
    for (const Vector3f& v : verts)
        poly.verts.push_back(AddVertex(v));
    poly.area = area;
    // One flag bit per area, so area 0 gives flags 1 and area 3 gives 8. The shift needs an area
    // below 32; SetFlags can replace the result afterwards.
    poly.flags = 1u << area;
    m_Polys.push_back(std::move(poly));
    return int(m_Polys.size() - 1);
}

int NavMeshTileBuilder::AddQuad(float x0, float z0, float x1, float z1, float y, uint8_t area)
{
    // With x0 < x1 and z0 < z1 the edges come out in the order -x, +z, +x, -z, so edge 2 is the
    // one on the +x side. ClearBorder and the neighbour slots use these edge numbers.
    return AddPolygon({Vector3f(x0, y, z0), Vector3f(x0, y, z1), Vector3f(x1, y, z1), Vector3f(x1, y, z0)}, area);
}

void NavMeshTileBuilder::SetDetail(int poly, const std::vector<Vector3f>& extraVerts, const std::vector<std::array<uint16_t, 3>>& tris)
{
    // The index is used directly, so it must be one that AddPolygon or AddQuad returned. A second
    // call replaces the earlier detail completely.
    m_Polys[poly].hasDetail = true;
    m_Polys[poly].detailVerts = extraVerts;
    m_Polys[poly].detailTris = tris;
}

namespace
{
struct TreeItem
{
    uint16_t bmin[3];
    uint16_t bmax[3];
    int poly;
};

// Depth-first tree over items[begin, end): leaves hold one polygon, inner nodes store
// minus the size of their subtree.
void BuildTree(std::vector<TreeItem>& items, int begin, int end, std::vector<NavMeshBVNode>& nodes)
{
    const int nodeIndex = int(nodes.size());
    // The slot is reserved before the children are added so that a parent precedes its subtree.
    // The node itself is filled in a local and stored by index at the end, because the recursive
    // calls can reallocate the vector.
    nodes.push_back(NavMeshBVNode{});
    NavMeshBVNode node{};
    for (int k = 0; k < 3; ++k)
    {
        node.bmin[k] = 0xffff;
        node.bmax[k] = 0;
    }
    for (int i = begin; i < end; ++i)
        for (int k = 0; k < 3; ++k)
        {
            node.bmin[k] = std::min(node.bmin[k], items[i].bmin[k]);
            node.bmax[k] = std::max(node.bmax[k], items[i].bmax[k]);
        }
    if (end - begin == 1)
    {
        node.i = items[begin].poly;
        nodes[nodeIndex] = node;
        return;
    }
    int axis = 0;
    int longest = -1;
    // The strict comparison keeps the lowest axis when extents tie.
    for (int k = 0; k < 3; ++k)
        if (node.bmax[k] - node.bmin[k] > longest)
        {
            longest = node.bmax[k] - node.bmin[k];
            axis = k;
        }
    // The sum of minimum and maximum is twice the centre, which orders the same way without
    // halving. It is computed as int, so two 16-bit values cannot overflow. The stable sort keeps
    // equal centres in their previous order, which makes the tree reproducible.
    std::stable_sort(items.begin() + begin, items.begin() + end,
                     [axis](const TreeItem& a, const TreeItem& b) { return a.bmin[axis] + a.bmax[axis] < b.bmin[axis] + b.bmax[axis]; });
    const int middle = begin + (end - begin) / 2;
    BuildTree(items, begin, middle, nodes);
    BuildTree(items, middle, end, nodes);
    // Both subtrees are in the vector by now, so the difference is the size of this subtree
    // including the node itself. For two polygons the root at index 0 sees 3 nodes and stores -3,
    // which leads just past the last leaf.
    node.i = -(int(nodes.size()) - nodeIndex);
    nodes[nodeIndex] = node;
}

// The border side of the edge a -> b, or -1: both ends within 0.01 of the border
// coordinate and the edge running in that side's winding direction.
int BorderSide(const Vector3f& a, const Vector3f& b, const Vector3f& bmin, const Vector3f& bmax)
{
    const float tolerance = 0.01f;
    // The direction test tells an edge with the tile interior on its inner side from one running
    // the opposite way on the same line. With bmax.x = 2, the edge (2, z 1) to (2, z 0) has
    // falling z and yields side 0; reversed, it matches nothing here.
    if (std::fabs(a.x - bmax.x) <= tolerance && std::fabs(b.x - bmax.x) <= tolerance && b.z < a.z)
        return 0;
    if (std::fabs(a.z - bmax.z) <= tolerance && std::fabs(b.z - bmax.z) <= tolerance && b.x > a.x)
        return 2;
    if (std::fabs(a.x - bmin.x) <= tolerance && std::fabs(b.x - bmin.x) <= tolerance && b.z > a.z)
        return 4;
    if (std::fabs(a.z - bmin.z) <= tolerance && std::fabs(b.z - bmin.z) <= tolerance && b.x < a.x)
        return 6;
    return -1;
}
}

std::vector<unsigned char> NavMeshTileBuilder::Build() const
{
    Vector3f bmin = m_Bmin, bmax = m_Bmax;
    if (!m_HasBounds)
    {
        // Starting from an inverted infinite box lets the first vertex set every limit. With no
        // vertices the box would stay infinite, so it is replaced by a zero box.
        bmin = Vector3f::infinityVec;
        bmax = -Vector3f::infinityVec;
        for (const Vector3f& v : m_Verts)
            for (int k = 0; k < 3; ++k)
            {
                bmin[k] = std::min(bmin[k], v[k]);
                bmax[k] = std::max(bmax[k], v[k]);
            }
        if (m_Verts.empty())
            bmin = bmax = Vector3f(0.0f, 0.0f, 0.0f);
    }

    std::vector<NavMeshPoly> polys(m_Polys.size());
    std::vector<NavMeshPolyDetail> details(m_Polys.size());
    std::vector<Vector3f> detailVerts;
    std::vector<NavMeshDetailTri> detailTris;
    for (size_t p = 0; p < m_Polys.size(); ++p)
    {
        const Poly& src = m_Polys[p];
        NavMeshPoly& poly = polys[p];
        // The neighbour search below reads a zero neis entry as not found yet, so the slots have
        // to start at zero. Slots past the vertex count keep that zero in the block.
        std::memset(&poly, 0, sizeof(poly));
        // The fixed arrays in NavMeshPoly have room for six vertices and the fan needs at least
        // three, so polygons are expected to have 3 to 6.
        const int n = int(src.verts.size());
        poly.vertCount = uint8_t(n);
        poly.area = src.area;
        poly.flags = src.flags;
        for (int k = 0; k < n; ++k)
            poly.verts[k] = src.verts[k];
        for (int k = 0; k < n; ++k)
        {
            // Two polygons with the same winding run along a shared edge in opposite directions,
            // so the match is b -> a. For quads 0,1,2,3 and 3,2,4,5, edge 2 -> 3 of the first
            // meets 3 -> 2 of the second: the first stores 2 and the second stores 1, each being
            // the index plus one. The search stops after the first polygon that matches.
            const uint16_t a = src.verts[k], b = src.verts[(k + 1) % n];
            for (size_t q = 0; q < m_Polys.size() && poly.neis[k] == 0; ++q)
            {
                if (q == p)
                    continue;
                const std::vector<uint16_t>& other = m_Polys[q].verts;
                for (size_t e = 0; e < other.size(); ++e)
                    if (other[e] == b && other[(e + 1) % other.size()] == a)
                        poly.neis[k] = uint16_t(q + 1);
            }
            // An inner neighbour takes precedence over the border mark, and an edge passed to
            // ClearBorder stays 0, a wall.
            if (poly.neis[k] == 0 && !(src.noBorder & (1u << k)))
            {
                const int side = BorderSide(m_Verts[a], m_Verts[b], bmin, bmax);
                if (side >= 0)
                    poly.neis[k] = uint16_t(kNavMeshExternalLink | side);
            }
        }
        NavMeshPolyDetail& detail = details[p];
        // The bases are taken before this polygon's data is appended, so they point at its first
        // entry in the tile-wide arrays.
        detail.vertBase = uint32_t(detailVerts.size());
        detail.triBase = uint32_t(detailTris.size());
        if (src.hasDetail)
        {
            detail.vertCount = uint16_t(src.detailVerts.size());
            detail.triCount = uint16_t(src.detailTris.size());
            detailVerts.insert(detailVerts.end(), src.detailVerts.begin(), src.detailVerts.end());
            // Supplied triangles get flags 0, so none of their edges is marked as lying on the
            // polygon boundary.
            for (const auto& t : src.detailTris)
                detailTris.push_back(NavMeshDetailTri{{t[0], t[1], t[2]}, 0});
        }
        else
        {
            detail.vertCount = 0;
            detail.triCount = uint16_t(n - 2);
            // A fan around vertex 0 needs no extra vertices. A quad gives (0, 1, 2) with flags 5
            // and (0, 2, 3) with flags 20.
            for (int k = 0; k < n - 2; ++k)
                detailTris.push_back(NavMeshDetailTri{{0, uint16_t(k + 1), uint16_t(k + 2)}, NavMeshFanTriangleFlags(k, n)});
        }
    }

    // Goes into the header even when no tree is built, so treeCellSize must not be zero. The
    // default 0.05 gives 20 units per distance unit.
    const float quantFactor = 1.0f / treeCellSize;
    std::vector<NavMeshBVNode> nodes;
    if (buildTree && !polys.empty())
    {
        std::vector<TreeItem> items;
        for (size_t p = 0; p < polys.size(); ++p)
        {
            TreeItem item{};
            item.poly = int(p);
            for (int k = 0; k < 3; ++k)
            {
                float lo = bmax[k], hi = bmin[k];
                for (int v = 0; v < polys[p].vertCount; ++v)
                {
                    lo = std::min(lo, m_Verts[polys[p].verts[v]][k]);
                    hi = std::max(hi, m_Verts[polys[p].verts[v]][k]);
                }
                // Conversion to an integer cuts the fraction off, so the upper limit gets one
                // extra unit to keep the quantised box around the polygon. At factor 20, an x
                // range of 1 to 2 in a tile starting at 0 becomes 20 to 41. Clamping comes before
                // the cast because converting an out-of-range float to uint16_t is undefined.
                item.bmin[k] = uint16_t(std::clamp((lo - bmin[k]) * quantFactor, 0.0f, 65535.0f));
                item.bmax[k] = uint16_t(std::clamp((hi - bmin[k]) * quantFactor + 1.0f, 0.0f, 65535.0f));
            }
            items.push_back(item);
        }
        BuildTree(items, 0, int(items.size()), nodes);
    }

    NavMeshDataHeader header{};
    header.magic = kNavMeshMagic;
    header.version = kNavMeshVersion;
    header.x = x;
    header.y = y;
    header.agentTypeID = agentTypeID;
    header.polyCount = int32_t(polys.size());
    header.vertCount = int32_t(m_Verts.size());
    header.detailMeshCount = int32_t(details.size());
    header.detailVertCount = int32_t(detailVerts.size());
    header.detailTriCount = int32_t(detailTris.size());
    header.bvNodeCount = int32_t(nodes.size());
    for (int k = 0; k < 3; ++k)
    {
        header.bmin[k] = bmin[k];
        header.bmax[k] = bmax[k];
    }
    header.bvQuantFactor = quantFactor;

    // Sized from the header, so all counts must be set before this. The appends below must add up
    // to exactly this size.
    std::vector<unsigned char> block(size_t(NavMeshDataSize(header)));
    unsigned char* out = block.data();
    const auto append = [&out](const void* source, size_t size) {
        // An empty vector may return a null pointer, which memcpy must not receive even for zero
        // bytes.
        if (size)
            std::memcpy(out, source, size);
        out += size;
    };
    append(&header, sizeof(header));
    // The section order here has to match the pointer walk in GetNavMeshTileSections, which finds
    // each section only by adding up the sizes before it.
    append(m_Verts.data(), m_Verts.size() * sizeof(Vector3f));
    append(polys.data(), polys.size() * sizeof(NavMeshPoly));
    append(details.data(), details.size() * sizeof(NavMeshPolyDetail));
    append(detailVerts.data(), detailVerts.size() * sizeof(Vector3f));
    append(detailTris.data(), detailTris.size() * sizeof(NavMeshDetailTri));
    append(nodes.data(), nodes.size() * sizeof(NavMeshBVNode));
    return block;
}

unsigned char* NavMeshTileBuilder::BuildOwned(int32_t* size) const
{
    const std::vector<unsigned char> block = Build();
    // The caller receives ownership and has to release the memory under the same label, kMemAI.
    // The 16-byte alignment covers the 4-byte alignment that validation demands.
    unsigned char* data = static_cast<unsigned char*>(AllocateLabeled(block.size(), kMemAI, 16, __FILE__, __LINE__));
    std::memcpy(data, block.data(), block.size());
    *size = int32_t(block.size());
    return data;
}
