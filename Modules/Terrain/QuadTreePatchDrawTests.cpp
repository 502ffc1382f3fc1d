/*
 * Checks how DrawPatchBatch splits a batch into uploads and draws, and the two heightmap helper
 * functions. BatchFixture builds the input, with instances that carry their mask and their
 * position within it, so a recorded draw shows exactly which instances it starts from. Most checks
 * read what a recording device saw; the last test compares drawing directly with drawing through a
 * threaded client.
 */
#include "Modules/Terrain/Public/QuadTreePatchDraw.h"

#include <gtest/gtest.h>

#include <vector>

#include "Modules/Terrain/PatchDrawTestSupport.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientTestSupport.h"

namespace
{
// An address made up from the mask, such as 0x1030 for mask 3. It can be compared but must not be
// read through.
GfxBuffer* FakeIndexBuffer(int mask) { return reinterpret_cast<GfxBuffer*>(uintptr_t(0x1000 + 16 * mask)); }

struct BatchFixture
{
    std::vector<Vector4f> instances;
    QuadTreePatchDrawData data;

    // Masks have to be given in ascending order: DrawPatchBatch walks the entries by index and
    // expects their instances to follow one another in that same order.
    explicit BatchFixture(std::initializer_list<std::pair<int, uint32_t>> masks)
    {
        for (const auto& [mask, count] : masks)
        {
            // The index count drops by 24 for each of the four mask bits that is clear: mask 15
            // gets 1536, mask 7 gets 1512 and mask 3 gets 1488.
            data.entries[mask] = QuadTreePatchDrawEntry{FakeIndexBuffer(mask), 1536u - 24u * uint32_t(4 - __builtin_popcount(unsigned(mask))), count};
            for (uint32_t i = 0; i < count; ++i)
                instances.push_back(Vector4f(float(mask), float(i), 1, 0));
        }
        // Taken after the loop, since push_back may move the storage.
        data.instances = instances.data();
        data.heightmapRecipSize = ComputeHeightmapRecipSize(513, 513);
        data.heightmapScale = ComputeHeightmapScale(2, 100, 3);
    }
};
} // namespace

TEST(QuadTreePatchDraw, MasksShareADrawChunkWhileTheyFitTheLimit)
{
    BatchFixture batch({{3, 2}, {7, 1}, {15, 4}});
    PatchDrawDevice device;
    DrawPatchBatch(device, batch.data, 4);
    // Masks 3 and 7 (3 instances) share one chunk; mask 15 would exceed 4 and starts the next.
    ASSERT_EQ(device.draws.size(), 3u);
    struct Expected
    {
        int mask;
        uint32_t count, offset;
        size_t chunk;
    };
    // Mask 7 starts at offset 2, behind the two instances of mask 3 in the same upload. Mask 15
    // has an upload of its own, so its offset is back at 0.
    const Expected expected[] = {{3, 2, 0, 3}, {7, 1, 2, 3}, {15, 4, 0, 4}};
    for (size_t i = 0; i < 3; ++i)
    {
        const PatchDrawDevice::Draw& draw = device.draws[i];
        EXPECT_EQ(draw.indexBuffer, FakeIndexBuffer(expected[i].mask));
        EXPECT_EQ(draw.range.instanceCount, expected[i].count);
        EXPECT_EQ(draw.range.instanceOffset, expected[i].offset);
        EXPECT_EQ(draw.baseInstance, float(expected[i].offset) + 0.5f);
        EXPECT_EQ(draw.range.vertexCount, 289u);
        EXPECT_EQ(draw.range.topology, kPrimitiveTriangles);
        // Stops here on a wrong size, because the next checks index into the chunk.
        ASSERT_EQ(draw.chunk.size(), expected[i].chunk);
        // The instance the draw starts at is its mask's first.
        EXPECT_EQ(draw.chunk[draw.range.instanceOffset].x, float(expected[i].mask));
        EXPECT_EQ(draw.chunk[draw.range.instanceOffset].y, 0.0f);
    }
    EXPECT_EQ(device.draws[0].range.indexCount, 1536u - 48u);
    EXPECT_EQ(device.draws[2].range.indexCount, 1536u);
    EXPECT_FLOAT_EQ(device.heightmapScale.y, 100.0f * 65535.0f / 32766.0f);
    EXPECT_EQ(device.heightmapScale.w, 16.0f);
}

TEST(QuadTreePatchDraw, OneMaskBeyondTheLimitIsDrawnInChunksFromBaseHalf)
{
    BatchFixture batch({{0, 7}});
    PatchDrawDevice device;
    DrawPatchBatch(device, batch.data, 3);
    ASSERT_EQ(device.draws.size(), 3u);
    // Chunks start at instances 0, 3 and 6, which leaves one for the last. Each is uploaded
    // separately, so offset and base instance do not grow from chunk to chunk.
    const uint32_t counts[] = {3, 3, 1};
    for (size_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(device.draws[i].range.instanceCount, counts[i]);
        EXPECT_EQ(device.draws[i].range.instanceOffset, 0u);
        EXPECT_EQ(device.draws[i].baseInstance, 0.5f);
        ASSERT_EQ(device.draws[i].chunk.size(), counts[i]);
        EXPECT_EQ(device.draws[i].chunk[0].y, float(3 * i)); // chunks follow each other
    }
}

TEST(QuadTreePatchDraw, EmptyBatchDrawsNothingAndRecipSizeCoversBothSpans)
{
    BatchFixture batch({});
    PatchDrawDevice device;
    // The limit of 0 is raised to 1 inside, though with no instances no group forms and nothing is
    // drawn.
    DrawPatchBatch(device, batch.data, 0);
    EXPECT_TRUE(device.draws.empty());
    // The first two components divide by the sample counts 5 and 9, the last two by the spans
    // between samples, 4 and 8.
    const Vector4f recip = ComputeHeightmapRecipSize(5, 9);
    EXPECT_FLOAT_EQ(recip.x, 0.2f);
    EXPECT_FLOAT_EQ(recip.y, 1.0f / 9.0f);
    EXPECT_FLOAT_EQ(recip.z, 0.25f);
    EXPECT_FLOAT_EQ(recip.w, 0.125f);
}

// A mask beyond the limit draws its input once per chunk. Between two frames the patches
// may get another vertex or index buffer, stride or declaration, and through a threaded
// client the device must still get each frame's own input, exactly as when called directly.
TEST(QuadTreePatchDraw, AnInputChangedBetweenFramesReachesTheDeviceThroughAThreadedClient)
{
    // Each row differs from the first frame's values (0x10000, 0x20000, 8, 0x40000) in one column,
    // so a failure points at the one input that was not passed on.
    const struct
    {
        const char* what;
        uintptr_t vertexBuffer;
        uintptr_t indexBuffer;
        uint32_t stride;
        uintptr_t declaration;
    } changes[] = {
        {"vertex buffer", 0x30000, 0x20000, 8, 0x40000},
        {"index buffer", 0x10000, 0x50000, 8, 0x40000},
        {"stride", 0x10000, 0x20000, 12, 0x40000},
        {"declaration", 0x10000, 0x20000, 8, 0x60000},
    };
    BatchFixture batch({{5, 10}});
    for (const auto& c : changes)
    {
        const DrawsDirectAndThreaded draws = DrawDirectlyAndThroughAThreadedClient([&](GfxDevice& device) {
            // Both frames assign all four inputs, because the batch is captured by reference and
            // still holds the values of the run before.
            for (int frame = 0; frame < 2; ++frame)
            {
                const bool changed = frame == 1;
                batch.data.vertexBuffer = reinterpret_cast<GfxBuffer*>(changed ? c.vertexBuffer : 0x10000);
                batch.data.entries[5].indexBuffer = reinterpret_cast<GfxBuffer*>(changed ? c.indexBuffer : 0x20000);
                batch.data.vertexStride = changed ? c.stride : 8;
                batch.data.vertexDeclaration = reinterpret_cast<VertexDeclaration*>(changed ? c.declaration : 0x40000);
                DrawPatchBatch(device, batch.data, 4);
            }
        });
        // The ten instances in chunks of 4, 4 and 2 each frame.
        ASSERT_EQ(draws.direct.size(), 2u * 3u) << c.what;
        EXPECT_EQ(draws.threaded, draws.direct) << c.what;
    }
}
