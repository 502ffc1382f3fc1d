/*
 * Tests which draws come out of transient vertex and index chunks, using a device that records its
 * draws. A test asks for a chunk, releases it with the counts used and draws, then compares the
 * recorded ranges and index bytes with expected ones. The last test works directly on the slice
 * functions underneath. The thread's chunks and the slicing mode live outside the fixture, so
 * set-up and tear-down reset them and tests do not depend on their order.
 */
#include "Runtime/Graphics/Mesh/TransientDynamicVBO.h"

#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/NullGfxDeviceBase.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"

namespace
{
// The slicing mode is settled by the first chunk and would carry over into the next test, so it is
// reset both before and after.
class TransientDynamicVBOTest : public testing::Test
{
protected:
    void SetUp() override { ResetTransientSlicingMode(); }
    void TearDown() override
    {
        // The thread's buffers come from m_Device and outlive the vbo objects, so they are
        // released while that member still exists.
        ReleaseThreadTransientChunks(m_Device);
        ResetTransientSlicingMode();
    }
    const uint16_t* IndexBytes(const RecordingGfxDevice::DrawnRange& drawn)
    {
        return reinterpret_cast<const uint16_t*>(static_cast<NullGfxBuffer*>(drawn.indexBuffer)->Bytes() + drawn.range.firstIndexByte);
    }

    RecordingGfxDevice m_Device;
};
} // namespace

TEST_F(TransientDynamicVBOTest, AnEmptyChunkSucceedsWithNoPointersAndDrawsNothing)
{
    TransientDynamicVBO vbo(m_Device, false);
    // Both pointers start out non-null, so the null checks below prove that GetChunk wrote them.
    void* vertices = &vbo;
    void* indices = &vbo;
    ASSERT_TRUE(vbo.GetChunk(24, 0, 0, kPrimitiveTriangles, &vertices, &indices));
    EXPECT_EQ(nullptr, vertices);
    EXPECT_EQ(nullptr, indices);
    vbo.ReleaseChunk(0, 0);
    vbo.DrawChunk();
    EXPECT_TRUE(m_Device.GetDrawnRanges().empty());
}

TEST_F(TransientDynamicVBOTest, ImplicitQuadsBecomeTrianglesDrawnInPiecesThatShareOneIndexList)
{
    // A piece holds at most 16384 vertices, or 4096 quads, giving 24576 indices. Of 40000 vertices
    // 7232 are left for the third piece: 1808 quads, 10848 indices. With 10 vertices two whole
    // quads give 12 indices, while the vertex count stays 10.
    const struct
    {
        uint32_t vertices;
        std::vector<uint32_t> pieces, indices;
    } cases[] = {
        {10, {10}, {12}},
        {40000, {16384, 16384, 7232}, {24576, 24576, 10848}},
    };
    for (const auto& c : cases)
    {
        m_Device.ClearDrawnRanges();
        TransientDynamicVBO vbo(m_Device, false);
        void* vertices = nullptr;
        void* indices = nullptr;
        ASSERT_TRUE(vbo.GetChunk(20, c.vertices, 0, kPrimitiveQuads, &vertices, &indices));
        ASSERT_NE(nullptr, vertices);
        EXPECT_EQ(nullptr, indices);
        vbo.ReleaseChunk(c.vertices, 0);
        EXPECT_EQ(kPrimitiveTriangles, vbo.GetTopology());
        vbo.DrawChunk();
        const auto& drawn = m_Device.GetDrawnRanges();
        ASSERT_EQ(c.pieces.size(), drawn.size()) << c.vertices;
        // The second case's slice can lie behind the first one's in the same buffer, so base
        // vertices are compared relative to the first piece.
        uint32_t base = drawn[0].range.baseVertex;
        for (size_t i = 0; i < drawn.size(); ++i)
        {
            EXPECT_EQ(c.pieces[i], drawn[i].range.vertexCount) << c.vertices << " piece " << i;
            EXPECT_EQ(c.indices[i], drawn[i].range.indexCount) << c.vertices << " piece " << i;
            EXPECT_EQ(base + 16384 * i, drawn[i].range.baseVertex) << c.vertices << " piece " << i;
            EXPECT_EQ(drawn[0].range.firstIndexByte, drawn[i].range.firstIndexByte) << "the pieces reuse the first indices";
            EXPECT_EQ(kPrimitiveTriangles, drawn[i].range.topology);
        }
        // Each quad is split along the edge from its first to its third corner; the second quad
        // adds 4 to each index.
        const uint16_t expected[12] = {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7};
        EXPECT_EQ(0, std::memcmp(expected, IndexBytes(drawn[0]), sizeof(expected)));
    }
}

TEST_F(TransientDynamicVBOTest, ExplicitQuadIndicesPastOneDrawGoIntoAFurtherDrawAndNeedSixteenBitIndices)
{
    TransientDynamicVBO vbo(m_Device, false);
    void* vertices = nullptr;
    void* indices = nullptr;
    EXPECT_FALSE(vbo.GetChunk(20, 4, 4, 4, kPrimitiveQuads, &vertices, &indices)) << "32-bit quad indices";
    EXPECT_EQ(nullptr, vertices);
    EXPECT_EQ(-1, vbo.GetTopology());

    // Two quads more than one draw takes (4096 quads), then half a quad that is dropped.
    const uint32_t indexCount = 16384 + 8 + 2;
    ASSERT_TRUE(vbo.GetChunk(20, 4, indexCount, kPrimitiveQuads, &vertices, &indices));
    ASSERT_NE(nullptr, indices);
    uint16_t* quad = static_cast<uint16_t*>(indices);
    for (uint32_t i = 0; i < indexCount; ++i)
        quad[i] = uint16_t(i % 4);
    vbo.ReleaseChunk(4, indexCount);
    // 16394 indices hold 4098 whole quads, which become 4098 x 6 = 24588 triangle indices. The
    // first draw takes 4096 x 6 = 24576 of them, 49152 bytes, and the second the last 12.
    EXPECT_EQ(24588u, vbo.GetIndexCount());
    vbo.DrawChunk();
    const auto& drawn = m_Device.GetDrawnRanges();
    ASSERT_EQ(2u, drawn.size());
    EXPECT_EQ(24576u, drawn[0].range.indexCount);
    EXPECT_EQ(12u, drawn[1].range.indexCount);
    EXPECT_EQ(drawn[0].range.firstIndexByte + 49152u, drawn[1].range.firstIndexByte);
    const uint16_t expected[12] = {0, 1, 2, 0, 2, 3, 0, 1, 2, 0, 2, 3};
    EXPECT_EQ(0, std::memcmp(expected, IndexBytes(drawn[0]), 12));
    EXPECT_EQ(0, std::memcmp(expected, IndexBytes(drawn[1]), sizeof(expected)));
}

// With the second constructor argument true the quads are not turned into triangles, so no index
// buffer is needed.
TEST_F(TransientDynamicVBOTest, NativeQuadsAreDrawnAsGiven)
{
    TransientDynamicVBO vbo(m_Device, true);
    void* vertices = nullptr;
    void* indices = nullptr;
    ASSERT_TRUE(vbo.GetChunk(20, 8, 0, kPrimitiveQuads, &vertices, &indices));
    vbo.ReleaseChunk(8, 0);
    vbo.DrawChunk();
    ASSERT_EQ(1u, m_Device.GetDrawnRanges().size());
    EXPECT_EQ(kPrimitiveQuads, m_Device.GetDrawnRanges()[0].range.topology);
    EXPECT_EQ(nullptr, m_Device.GetDrawnRanges()[0].indexBuffer);
}

TEST_F(TransientDynamicVBOTest, AChunkAfterOthersDrawsFromItsSliceInTheThreadsBuffer)
{
    TransientDynamicVBO vbo(m_Device, true);
    void* vertices = nullptr;
    void* indices = nullptr;
    // 600 bytes of earlier vertices: the next 24-byte chunk starts at vertex 25.
    ASSERT_TRUE(vbo.GetChunk(24, 25, 0, kPrimitiveTriangles, &vertices, &indices));
    vbo.ReleaseChunk(25, 0);
    for (bool indexed : {false, true})
    {
        m_Device.ClearDrawnRanges();
        if (indexed)
        {
            // Reset the slice to 600 bytes in for the indexed chunk too.
            ReleaseThreadTransientChunks(m_Device);
            // Without the release the three vertices of the first pass would push the tested slice
            // to 672 bytes, which is vertex 28.
            ASSERT_TRUE(vbo.GetChunk(24, 25, 0, kPrimitiveTriangles, &vertices, &indices));
            vbo.ReleaseChunk(25, 0);
        }
        ASSERT_TRUE(vbo.GetChunk(24, 3, indexed ? 3 : 0, kPrimitiveTriangles, &vertices, &indices));
        vbo.ReleaseChunk(3, indexed ? 3 : 0);
        vbo.DrawChunk();
        ASSERT_EQ(1u, m_Device.GetDrawnRanges().size());
        const DrawBuffersRange& range = m_Device.GetDrawnRanges()[0].range;
        // The slice start reaches an indexed draw as the base vertex and a non-indexed draw as the
        // first vertex; the other field stays 0.
        EXPECT_EQ(indexed ? 25u : 0u, range.baseVertex) << indexed;
        EXPECT_EQ(indexed ? 0u : 25u, range.firstVertex) << indexed;
        EXPECT_EQ(3u, range.vertexCount);
    }
}

TEST_F(TransientDynamicVBOTest, SlicesAppendAtTheirStrideOrRestartAndGrowTheChunkWhenTooLarge)
{
    ReserveTransientSlice(m_Device, kTransientIndexKind, 25, 4);
    EXPECT_EQ(kTransientSlicesAppend, GetTransientSlicingMode()) << "decided by the first chunk";
    const ThreadTransientBuffers& record = GetThreadTransientBuffers();
    EXPECT_EQ(0u, record.indexSliceOffset);
    EXPECT_EQ(131072u, record.indexChunk.buffer->GetBufferSize());
    ReserveTransientSlice(m_Device, kTransientIndexKind, 15, 4);
    EXPECT_EQ(100u, record.indexSliceOffset);
    // The two slices so far end at 100 + 60 = 160, and the offset is rounded up to a multiple of
    // the new stride: 7 x 24 = 168.
    ReserveTransientSlice(m_Device, kTransientIndexKind, 1, 24);
    EXPECT_EQ(168u, record.indexSliceOffset);
    // One that does not fit behind the last but fits the chunk starts it again.
    ReserveTransientSlice(m_Device, kTransientIndexKind, 131072 - 100, 1);
    // The slice before ended at 192, and 192 + 130972 is more than 131072.
    EXPECT_EQ(0u, record.indexSliceOffset);
    GfxBuffer* before = record.indexChunk.buffer;
    ReserveTransientSlice(m_Device, kTransientIndexKind, 200000, 1);
    EXPECT_EQ(0u, record.indexSliceOffset);
    EXPECT_EQ(200704u, record.indexChunk.buffer->GetBufferSize()) << "a new chunk of the rounded slice size";
    (void)before;

    TransientBufferDesc slice = AllocateTransientSlice(m_Device, kTransientVertexKind, 10, 12);
    EXPECT_EQ(0, slice.standalone);
    EXPECT_EQ(record.vertexChunk.buffer, slice.buffer);
    // Only the kind is set: such a descriptor resolves to the chunk the thread holds at that
    // moment, here the one current after the large reserve.
    TransientBufferDesc name;
    name.kind = kTransientVertexKind;
    ReserveTransientSlice(m_Device, kTransientVertexKind, 2000000, 1);
    EXPECT_EQ(record.vertexChunk.buffer, ResolveTransientBuffer(name).buffer) << "a slice name follows the thread's current chunk";
    EXPECT_EQ(0u, GetTransientSliceOffset(slice.standalone ? slice : name));

    m_Device.SetRenderer(kGfxRendererMetal);
    // Metal restarts even with the flag true, while for OpenGL ES 3 the flag decides.
    EXPECT_EQ(kTransientSlicesRestart, ChooseTransientSlicingMode(m_Device, true));
    m_Device.SetRenderer(kGfxRendererOpenGLES3x);
    EXPECT_EQ(kTransientSlicesAppend, ChooseTransientSlicingMode(m_Device, true));
    EXPECT_EQ(kTransientSlicesRestart, ChooseTransientSlicingMode(m_Device, false));
}
