/*
 * Finds the outer edges of a triangle mesh by cancelling each directed edge against its reverse,
 * then walks the remaining edges from vertex to vertex to collect loops of positions. Neighbouring
 * triangles must wind the same way, because a shared edge cancels only when its two triangles run
 * it in opposite directions. Indices are checked against the vertex count before an edge is
 * stored, so the walk can read positions without checking again.
 */
#include "Runtime/2D/Sprite/SpriteMeshOutline.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "Runtime/GfxDevice/VertexFormat.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"

namespace
{
// The index data is plain bytes, so a value is copied out at the mesh's own width and widened to
// 32 bits. `i` must be below the index count.
uint32_t ReadOutlineIndex(const SharedMeshData& mesh, uint32_t i)
{
    if (mesh.m_IndexFormat == kMeshIndexFormat32)
    {
        uint32_t index = 0;
        std::memcpy(&index, mesh.m_IndexBuffer.data() + size_t(i) * 4, 4);
        return index;
    }
    uint16_t index = 0;
    std::memcpy(&index, mesh.m_IndexBuffer.data() + size_t(i) * 2, 2);
    return index;
}
} // namespace

void ComputeMeshOutline(const SharedMeshData& mesh, std::vector<dynamic_array<Vector2f>>& outlines)
{
    outlines.clear();
    const VertexData& vertices = mesh.m_VertexData;
    const StrideIterator positions = vertices.GetChannelIterator(kShaderChannelVertex, kVertexFormatFloat, 2);
    if (!positions)
        return;
    const uint32_t vertexCount = vertices.GetVertexCount();
    // Left-over indices are ignored: five indices make one triangle.
    const uint32_t triangles = mesh.GetIndexCount() / 3;
    // Directed edges of every triangle; an edge whose reverse is also present is inside.
    std::set<std::pair<uint32_t, uint32_t>> edges;
    for (uint32_t t = 0; t < triangles; ++t)
    {
        const uint32_t corner[3] = {ReadOutlineIndex(mesh, t * 3), ReadOutlineIndex(mesh, t * 3 + 1), ReadOutlineIndex(mesh, t * 3 + 2)};
        if (corner[0] >= vertexCount || corner[1] >= vertexCount || corner[2] >= vertexCount || corner[0] == corner[1] || corner[1] == corner[2] ||
            corner[0] == corner[2])
            continue;
        for (int e = 0; e < 3; ++e)
            edges.emplace(corner[e], corner[(e + 1) % 3]);
    }
    // The triangles 0 1 2 and 0 2 3 give the edges 0-1, 1-2, 2-0, 0-2, 2-3 and 3-0; 2-0 and 0-2
    // cancel, which leaves the loop 0, 1, 2, 3. Loops that touch at a vertex give it several
    // outgoing edges, hence the multimap.
    std::multimap<uint32_t, uint32_t> boundary;
    for (const auto& edge : edges)
        if (edges.count({edge.second, edge.first}) == 0)
            boundary.emplace(edge.first, edge.second);
    while (!boundary.empty())
    {
        auto start = boundary.begin();
        const uint32_t first = start->first;
        uint32_t next = start->second;
        // Erased before the walk, so each pass uses up at least one edge and the outer loop must
        // end.
        boundary.erase(start);
        dynamic_array<Vector2f> loop(kMemDynamicArray);
        auto point = [&](uint32_t v) {
            float xy[2];
            std::memcpy(xy, positions.As<uint8_t>(v), sizeof(xy));
            loop.push_back(Vector2f(xy[0], xy[1]));
        };
        point(first);
        // Each boundary edge is used once; a loop ends where it started or where the
        // boundary breaks off.
        while (next != first)
        {
            point(next);
            auto found = boundary.find(next);
            if (found == boundary.end())
                break;
            next = found->second;
            boundary.erase(found);
        }
        outlines.push_back(std::move(loop));
    }
}
