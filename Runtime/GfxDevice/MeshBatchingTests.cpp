#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/MeshBatching.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

TEST(MeshBatching, MasksBudgetsAndKernels)
{
    EXPECT_EQ(WidenBatchChannelMask(0x1 | (1u << 3) | (1u << 6)), 0x1u | 0x78u);
    EXPECT_EQ(WidenBatchChannelMask(0x7), 0x7u);
    struct Budget { int workers; uint32_t indices; };
    for (const Budget& b : {Budget{0, 32000}, Budget{1, 32000}, Budget{4, 8000}, Budget{8, 4000}, Budget{16, 4000}})
        EXPECT_EQ(DynamicBatchIndexBudget(b.workers), b.indices) << b.workers;

    struct Kernel { int bones; uint32_t mask; int kernel; };
    const Kernel kernels[] = {{2, 0x7, 7}, {4, 0x1, 8}, {1, 0x3, 1}, {1, 0x0, -1}, {2, 0x9, -1}};
    for (const Kernel& k : kernels)
        EXPECT_EQ(GetSkinningKernel(k.bones, k.mask), k.kernel) << k.bones << " " << k.mask;
    EXPECT_EQ(GetBlendShapeKernel(0x5), 0);
    EXPECT_EQ(GetBlendShapeKernel(0x7), 2);
    EXPECT_EQ(GetBlendShapeKernel(0x3), 1);
    EXPECT_EQ(GetSkinningDispatchGroups(100), 2u);
    EXPECT_EQ(GetSkinningDispatchGroups(64), 1u);
    EXPECT_EQ(GetSkinningDispatchGroups(0), 0u);
}

TEST(MeshBatching, IndicesAreRebasedAndStripsJoined)
{
    const uint16_t source[5] = {99, 10, 11, 12, 13};
    std::vector<uint16_t> out(12, 0);
    // Triangles from byte 2: moved by base 100 - first vertex 10.
    EXPECT_EQ(CopyIndicesWithOffset(out.data(), reinterpret_cast<const uint8_t*>(source), 2, 3, 10, 100, false), 3u);
    EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.begin() + 3), (std::vector<uint16_t>{100, 101, 102}));
    // A strip after earlier geometry: two joining indices; an odd count repeats its last.
    const uint32_t written = CopyIndicesWithOffset(out.data() + 3, reinterpret_cast<const uint8_t*>(source), 2, 3, 10, 200, true);
    EXPECT_EQ(written, 6u);
    EXPECT_EQ(std::vector<uint16_t>(out.begin() + 3, out.begin() + 9), (std::vector<uint16_t>{102, 200, 200, 201, 202, 202}));
}

TEST(MeshBatching, VerticesAreTransformedIntoOneStream)
{
    // Position, normal, then 4 bytes of colour per vertex; stride 28.
    struct Vertex { float position[3]; float normal[3]; uint8_t color[4]; };
    const Vertex vertices[2] = {{{1, 0, 0}, {0, 1, 0}, {1, 2, 3, 4}}, {{0, 2, 0}, {1, 0, 0}, {5, 6, 7, 8}}};
    Matrix4x4f matrix;
    matrix.SetIdentity();
    matrix.m_Data[0] = 2.0f;  // scale x by 2
    matrix.m_Data[12] = 5.0f; // move x by 5
    uint8_t out[2 * 28] = {};
    const uint64_t layout = PackBatchSourceLayout(28, 28, 4, 24);
    EXPECT_EQ(TransformVerticesIntoStream(out, matrix, reinterpret_cast<const uint8_t*>(vertices), 0, 2, layout, kBatchTransformNormal), 2u);
    Vertex result[2];
    std::memcpy(result, out, sizeof(out));
    EXPECT_EQ(result[0].position[0], 7.0f);
    EXPECT_EQ(result[1].position[0], 5.0f);
    EXPECT_EQ(result[1].position[1], 2.0f);
    EXPECT_EQ(result[1].normal[0], 2.0f) << "directions are not moved";
    EXPECT_EQ(result[1].color[3], 8);
}

TEST(MeshBatching, StandardPackedLayouts)
{
    VertexChannelsInfo packed{};
    packed.channels[0] = {0, 0, 0, 3};
    packed.channels[1] = {0, 12, 0, 3};
    packed.channels[3] = {0, 24, 2, 4}; // colour, 4 bytes
    packed.channels[4] = {0, 28, 0, 2};
    EXPECT_TRUE(IsStandardPackedVertexLayout(packed, 0x1B));
    VertexChannelsInfo gap = packed;
    gap.channels[4].offset = 32;
    EXPECT_FALSE(IsStandardPackedVertexLayout(gap, 0x1B));
    VertexChannelsInfo halfPosition = packed;
    halfPosition.channels[0].format = 1;
    EXPECT_FALSE(IsStandardPackedVertexLayout(halfPosition, 0x1B));
    VertexChannelsInfo odd{};
    odd.channels[0] = {0, 0, 0, 3};
    odd.channels[3] = {0, 12, 2, 2}; // 2 bytes of others: not a multiple of 4
    EXPECT_FALSE(IsStandardPackedVertexLayout(odd, 0x9));
}
