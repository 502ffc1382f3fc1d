/*
 * Tests a shared mesh against the dynamic batching limits, and folds the sub-meshes of a static
 * batch into fewer draw ranges where their index data is contiguous.
 */
#include "Runtime/Graphics/Mesh/SharedMeshBatching.h"

#include <algorithm>
#include <bit>

#include "Runtime/GfxDevice/MeshBatching.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"

bool CanDynamicBatchMesh(const SharedMeshData& mesh, uint32_t channelMask, uint32_t vertexCount, uint32_t subMeshFlags)
{
    // The product is taken in 64 bits so that a large vertex count cannot wrap below the limit.
    // With four channels, 225 vertices give exactly 900 and pass, while 300 give 1200 and fail.
    return mesh.indexBytes != 0 && vertexCount <= kDynamicBatchMaxMeshVertices && mesh.vertexData != nullptr &&
        uint64_t(vertexCount) * uint64_t(std::popcount(channelMask)) <= kDynamicBatchMaxMeshAttributes && mesh.standardLayout &&
        mesh.batchingWord == 0 && subMeshFlags == 0;
}

std::vector<StaticBatchRange> BuildStaticBatchRanges(const SharedMeshSubMesh* const* subMeshes, size_t count, bool hasTessellation)
{
    std::vector<StaticBatchRange> ranges;
    ranges.reserve(count);
    for (size_t i = 0; i < count; ++i)
    {
        const SharedMeshSubMesh& subMesh = *subMeshes[i];
        StaticBatchRange range{subMesh.topology, subMesh.firstByte, subMesh.indexCount, subMesh.baseVertex, subMesh.firstVertex, subMesh.vertexCount};
        // Substituted before the merge test, so that quads turned into triangles can join a
        // triangle range in front of them.
        const bool asTriangles = (subMesh.topology == kMeshTopologyQuads && !hasTessellation) || (subMesh.topology == kMeshTopologyTriangleStrip && hasTessellation);
        if (asTriangles)
        {
            range.topology = kMeshTopologyTriangles;
            range.firstByte = subMesh.triangleFirstByte;
            range.indexCount = subMesh.triangleIndexCount;
        }
        if (!ranges.empty())
        {
            StaticBatchRange& previous = ranges.back();
            const bool mergeable = range.topology == kMeshTopologyTriangles || range.topology == kMeshTopologyQuads;
            // Indices take two bytes here: a range at byte 0 with 6 indices ends at byte 12. Only
            // the last range is compared, so the order of the sub-meshes decides what merges.
            if (mergeable && range.topology == previous.topology && uint64_t(range.firstByte) == uint64_t(previous.firstByte) + 2ull * previous.indexCount)
            {
                // Taken before firstVertex may move down, since the old start is needed to find
                // the old end.
                const uint32_t end = std::max(previous.firstVertex + previous.vertexCount, range.firstVertex + range.vertexCount);
                previous.indexCount += range.indexCount;
                previous.firstVertex = std::min(previous.firstVertex, range.firstVertex);
                previous.vertexCount = end - previous.firstVertex;
                continue;
            }
        }
        ranges.push_back(range);
    }
    return ranges;
}
