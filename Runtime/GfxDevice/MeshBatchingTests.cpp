/*
 * Checks the batching helpers, and the kernel and dispatch choices of GeometryJobs.h, on small
 * hand-made inputs whose results can be worked out on paper. The copy tests pass raw bytes with a
 * packed layout word, then compare the output exactly, so they pin the byte order of the stream as
 * well as the arithmetic. Each test builds its own data and needs no device.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "Runtime/GfxDevice/GeometryJobs.h"
#include "Runtime/GfxDevice/MeshBatching.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

TEST(MeshBatching, MasksBudgetsAndKernels)
{
    // The mask 0x49 has bits 0, 3 and 6. Bits 4 and 5 are filled in, giving 0x79, while bits 1 and
    // 2 stay clear because the widening starts at bit 3.
    EXPECT_EQ(WidenBatchChannelMask(0x1 | (1u << 3) | (1u << 6)), 0x1u | 0x78u);
    EXPECT_EQ(WidenBatchChannelMask(0x7), 0x7u);
    struct Budget { int workers; uint32_t indices; };
    // 32000 / 4 is 8000 and 32000 / 8 is exactly the floor of 4000. For 16 workers the share would
    // be 2000, so the floor applies, and zero workers get the full budget just as one does.
    for (const Budget& b : {Budget{0, 32000}, Budget{1, 32000}, Budget{4, 8000}, Budget{8, 4000}, Budget{16, 4000}})
        EXPECT_EQ(DynamicBatchIndexBudget(b.workers), b.indices) << b.workers;

    struct Kernel { int bones; uint32_t mask; int kernel; };
    // The last two rows expect -1, the answer for a channel mask that has no kernel: an empty
    // mask, and one that includes bit 3.
    const Kernel kernels[] = {{2, 0x7, 7}, {4, 0x1, 8}, {1, 0x3, 1}, {1, 0x0, -1}, {2, 0x9, -1}};
    for (const Kernel& k : kernels)
        EXPECT_EQ(GetSkinningKernel(k.bones, k.mask), k.kernel) << k.bones << " " << k.mask;
    EXPECT_EQ(GetBlendShapeKernel(0x5), 0);
    EXPECT_EQ(GetBlendShapeKernel(0x7), 2);
    EXPECT_EQ(GetBlendShapeKernel(0x3), 1);
    // The expected counts fit groups of 64 rounded up: 100 needs a second, partly filled group, 64
    // fills one exactly, and 0 dispatches nothing.
    EXPECT_EQ(GetSkinningDispatchGroups(100), 2u);
    EXPECT_EQ(GetSkinningDispatchGroups(64), 1u);
    EXPECT_EQ(GetSkinningDispatchGroups(0), 0u);
}

TEST(MeshBatching, IndicesAreRebasedAndStripsJoined)
{
    // The leading 99 lies before byte offset 2 and must not be read; if it were, it would show up
    // in the output as 189.
    const uint16_t source[5] = {99, 10, 11, 12, 13};
    std::vector<uint16_t> out(12, 0);
    // Triangles from byte 2: moved by base 100 - first vertex 10.
    EXPECT_EQ(CopyIndicesWithOffset(out.data(), reinterpret_cast<const uint8_t*>(source), 2, 3, 10, 100, false), 3u);
    EXPECT_EQ(std::vector<uint16_t>(out.begin(), out.begin() + 3), (std::vector<uint16_t>{100, 101, 102}));
    // A strip after earlier geometry: two joining indices; an odd count repeats its last.
    const uint32_t written = CopyIndicesWithOffset(out.data() + 3, reinterpret_cast<const uint8_t*>(source), 2, 3, 10, 200, true);
    // Two joining indices, three of the strip and one repeat make six.
    EXPECT_EQ(written, 6u);
    // The first joining index, 102, is the last one the triangle copy wrote, so a strip with a
    // non-zero base needs a valid index just before its destination. The second, 200, is the new
    // strip's own first index (10 - 10 + 200). The repeats form triangles without area, which draw
    // nothing.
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
    // Both strides are 28 since all channels share one stream; the 4 colour bytes start at 24,
    // after 12 bytes of position and 12 of normal.
    const uint64_t layout = PackBatchSourceLayout(28, 28, 4, 24);
    EXPECT_EQ(TransformVerticesIntoStream(out, matrix, reinterpret_cast<const uint8_t*>(vertices), 0, 2, layout, kBatchTransformNormal), 2u);
    Vertex result[2];
    std::memcpy(result, out, sizeof(out));
    // 1 * 2 + 5 = 7 for the first vertex and 0 * 2 + 5 = 5 for the second. The normal below gets
    // the scale but not the move, and is not brought back to unit length.
    EXPECT_EQ(result[0].position[0], 7.0f);
    EXPECT_EQ(result[1].position[0], 5.0f);
    EXPECT_EQ(result[1].position[1], 2.0f);
    EXPECT_EQ(result[1].normal[0], 2.0f) << "directions are not moved";
    EXPECT_EQ(result[1].color[3], 8);
}

TEST(MeshBatching, StandardPackedLayouts)
{
    VertexChannelsInfo packed{};
    // The second, third and fourth values are offset, format and component count. Each channel
    // starts where the one before ends: 0, 12, 24, 28. The mask 0x1B names channels 0, 1, 3 and 4.
    packed.channels[0] = {0, 0, 0, 3};
    packed.channels[1] = {0, 12, 0, 3};
    packed.channels[3] = {0, 24, 2, 4}; // colour, 4 bytes
    packed.channels[4] = {0, 28, 0, 2};
    EXPECT_TRUE(IsStandardPackedVertexLayout(packed, 0x1B));
    VertexChannelsInfo gap = packed;
    // The colour ends at byte 28, so an offset of 32 leaves four unused bytes.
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

// Sprite vertices under a turned, scaled and moved matrix, with and without flips and
// with whole, short and missing texture coordinates: each output vertex is the matrix's
// own point transform of the (mirrored) position, bit for bit, then the colour, then the
// texture bytes with zeros after them.
TEST(MeshBatching, SpriteVerticesAreTheMatrixPointTransformBitForBit)
{
    // Position then a texture coordinate, stride 20, with awkward values.
    struct Vertex { float position[3]; float uv[2]; };
    const Vertex vertices[3] = {{{0.1f, -0.7f, 0.3f}, {0.25f, 0.75f}}, {{-3.3f, 1e-3f, -0.0f}, {1.0f / 3.0f, -2.0f}}, {{1.25f, -1e-7f, 2e-6f}, {0.5f, 0.5f}}};
    Matrix4x4f matrix;
    const float values[16] = {0.8f, 0.6f, 0.01f, 0, -0.6f, 0.8f, 0.02f, 0, 0.03f, -0.04f, 1.1f, 0, 0.0f, -3.25f, 0.1f, 1};
    std::memcpy(matrix.m_Data, values, sizeof(values));
    const uint32_t color = 0x80402010u;
    struct Case { uint32_t flags; uint32_t uvBytes; };
    // The 4 and 0 byte cases must be padded with zeros; the 12 byte case is longer than the 8-byte
    // slot and must be cut to fit.
    const Case cases[] = {
        {kBatchTransformSprite, 8}, {kBatchTransformSprite | kBatchTransformFlipX, 8}, {kBatchTransformSprite | kBatchTransformFlipX | kBatchTransformFlipY, 8},
        {kBatchTransformSprite | kBatchTransformFlipY, 4}, {kBatchTransformSprite, 0}, {kBatchTransformSprite | kBatchTransformFlipX, 12},
    };
    for (const Case& test : cases)
    {
        uint8_t out[3 * kBatchSpriteVertexSize];
        // A non-zero fill makes an output byte that was never written differ from the zeros
        // expected as padding.
        std::memset(out, 0xCD, sizeof(out));
        const uint64_t layout = PackBatchSourceLayout(sizeof(Vertex), sizeof(Vertex), test.uvBytes, 12);
        // Starts at vertex 1, so the output must begin with source vertex 1 and not leave room for
        // vertex 0.
        EXPECT_EQ(TransformSpriteVerticesIntoStream(out, matrix, reinterpret_cast<const uint8_t*>(vertices), 1, 2, layout, test.flags, color), 2u);
        for (int v = 0; v < 2; ++v)
        {
            const Vertex& source = vertices[v + 1];
            Vector3f local(source.position[0], source.position[1], source.position[2]);
            // Mirrored before the matrix is applied, so the matrix's translation is not mirrored
            // with it.
            local.x *= (test.flags & kBatchTransformFlipX) != 0 ? -1.0f : 1.0f;
            local.y *= (test.flags & kBatchTransformFlipY) != 0 ? -1.0f : 1.0f;
            const Vector3f expected = matrix.MultiplyPoint3(local);
            // Starts as zeros, so with 4 texture bytes the reference keeps zeros in bytes 20 to
            // 23, and with none in 16 to 23.
            uint8_t reference[kBatchSpriteVertexSize] = {};
            std::memcpy(reference, &expected, 12);
            std::memcpy(reference + 12, &color, 4);
            std::memcpy(reference + 16, source.uv, std::min(test.uvBytes, 8u));
            EXPECT_EQ(std::memcmp(out + v * kBatchSpriteVertexSize, reference, kBatchSpriteVertexSize), 0) << "flags " << test.flags << " uv bytes " << test.uvBytes << " vertex " << v;
        }
    }
}
