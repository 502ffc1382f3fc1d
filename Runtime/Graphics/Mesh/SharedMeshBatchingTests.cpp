/*
 * Probes the dynamic batching limits on both sides and the merging of static ranges, using
 * hand-made meshes whose vertex contents are not read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Graphics/Mesh/SharedMeshBatching.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"

TEST(SharedMeshBatching, SmallStandardMeshesAreDynamicallyBatched)
{
    const uint16_t indices[3] = {0, 1, 2};
    // Only the pointer matters, as the vertex count is passed separately; four bytes can stand for
    // 300 vertices.
    const uint8_t vertices[4] = {};
    SharedMeshData mesh;
    mesh.indexData = indices;
    mesh.indexBytes = sizeof(indices);
    mesh.vertexData = vertices;
    mesh.standardLayout = true;
    const uint32_t fourChannels = 0xF;
    struct Case { uint32_t vertices; uint32_t mask; uint32_t subMeshFlags; bool expected; };
    // 301 breaks the vertex limit alone, and 300 x 4 = 1200 the attribute limit alone. 225 x 4 and
    // 300 x 3 both land exactly on 900.
    const Case cases[] = {
        {301, 0x1, 0, false}, {300, fourChannels, 0, false}, {225, fourChannels, 0, true}, {300, 0x7, 0, true}, {10, 0x1, 1, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanDynamicBatchMesh(mesh, c.mask, c.vertices, c.subMeshFlags), c.expected) << c.vertices << " mask " << c.mask;
    // Each condition is broken by itself and then restored, so a failure points to one test in the
    // function.
    mesh.standardLayout = false;
    EXPECT_FALSE(CanDynamicBatchMesh(mesh, 1, 3, 0));
    mesh.standardLayout = true;
    mesh.batchingWord = 1;
    EXPECT_FALSE(CanDynamicBatchMesh(mesh, 1, 3, 0));
    mesh.batchingWord = 0;
    mesh.indexBytes = 0;
    EXPECT_FALSE(CanDynamicBatchMesh(mesh, 1, 3, 0));
}

TEST(SharedMeshBatching, ContiguousStaticSubMeshesShareOneRange)
{
    SharedMeshSubMesh a{0, 0, 0, 6, kMeshTopologyTriangles, 0, 0, 4, 0, {}};
    // Starts at byte 12, where the 6 two-byte indices of a end.
    SharedMeshSubMesh b{0, 0, 12, 3, kMeshTopologyTriangles, 0, 4, 3, 0, {}};
    SharedMeshSubMesh c{0, 0, 40, 3, kMeshTopologyTriangles, 0, 7, 3, 0, {}};
    // The triangle form starts at byte 46 with 6 indices, right after c, which ends at 40 + 2 x 3.
    // The quads' own indices lie at byte 80.
    SharedMeshSubMesh quads{46, 6, 80, 4, kMeshTopologyQuads, 0, 10, 4, 0, {}};
    const SharedMeshSubMesh* list[4] = {&a, &b, &c, &quads};
    const std::vector<StaticBatchRange> ranges = BuildStaticBatchRanges(list, 4, false);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0].indexCount, 9u);
    // Vertices 0 to 3 and 4 to 6 together span 7.
    EXPECT_EQ(ranges[0].vertexCount, 7u);
    // The gap starts a new range; the quads follow it as triangles and merge with it.
    EXPECT_EQ(ranges[1].firstByte, 40u);
    EXPECT_EQ(ranges[1].indexCount, 9u);
    EXPECT_EQ(ranges[1].topology, kMeshTopologyTriangles);
    EXPECT_EQ(BuildStaticBatchRanges(list + 3, 1, true)[0].topology, kMeshTopologyQuads) << "patches keep their quads";
}
