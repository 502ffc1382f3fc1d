/*
 * These tests drive immediate mode, dynamic batches, frame statistics, vertex declaration caching
 * and frame parameters on the CPU and compare the results with hand-worked numbers. Tests that
 * draw install CreateFakeVBO as the factory, so the vertices and indices a device writes land in
 * plain vectors that can be read back through s_FakeVBO. The factory is a shared setting: it is
 * installed before the device exists and cleared after the device has gone out of scope. Cache
 * tests use DeclarationDevice, whose creation count tells a cache hit from a miss.
 */
#include <cstring>
#include "Runtime/GfxDevice/DynamicVBO.h"
#include "Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Runtime/GfxDevice/GfxDynamicBatch.h"
#include "Runtime/GfxDevice/GfxFrameStats.h"
#include "Runtime/GfxDevice/ImmediateMode.h"
#include "Runtime/GfxDevice/MeshBatching.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// Stands in for a GPU buffer. Each chunk is ordinary memory, and each release and draw is recorded
// in order, so a test can check both what was written and how it was submitted.
class FakeDynamicVBO : public DynamicVBO
{
public:
    bool GetChunk(uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology, void** outVertices, void** outIndices) override
    {
        ++chunks;
        lastTopology = topology;
        // Every chunk starts from zeroed storage and replaces the one before. A pointer taken from
        // storage.data() is therefore good only until the next GetChunk, and tests that cross a
        // chunk boundary fetch it afterwards.
        storage.assign(size_t(stride) * vertexCount, 0);
        // The 0xFFFF filler differs from the small indices the tests expect, so an index that was
        // never written shows up in a comparison.
        indices.assign(indexCount, 0xFFFF);
        *outVertices = storage.data();
        *outIndices = indexCount != 0 ? indices.data() : nullptr;
        return true;
    }
    void ReleaseChunk(uint32_t vertices, uint32_t indexCount) override
    {
        // DrawChunk has no count of its own and records this value, so a chunk has to be released
        // before it is drawn for drawnCounts to be right.
        released = int(vertices);
        releasedIndices = int(indexCount);
        releases.push_back(released);
    }
    void DrawChunk() override
    {
        ++draws;
        drawnCounts.push_back(released);
    }
    // Goes through DrawChunk as well, so draws and drawnCounts cover draws with and without a
    // declaration.
    void DrawChunkWithDeclaration(VertexDeclaration* declaration) override
    {
        drawnDeclarations.push_back(declaration);
        DrawChunk();
    }

    std::vector<VertexDeclaration*> drawnDeclarations;
    std::vector<uint8_t> storage;
    std::vector<uint16_t> indices;
    std::vector<int> releases, drawnCounts;
    // Starting at -1 keeps "never released" apart from a release of zero indices.
    int releasedIndices = -1;
    int chunks = 0, draws = 0, released = -1;
    int32_t lastTopology = -1;
};

// Refers to the VBO the factory made last. The tests read it only while the device that asked for
// it is still in scope.
FakeDynamicVBO* s_FakeVBO = nullptr;
DynamicVBO* CreateFakeVBO(GfxDevice&)
{
    s_FakeVBO = new FakeDynamicVBO();
    return s_FakeVBO;
}

// Builds a new declaration on every call and counts it. A request that leaves created unchanged
// was therefore answered by a cache in front of this method.
class DeclarationDevice : public RecordingGfxDevice
{
public:
    VertexDeclaration* GetVertexDeclaration(const VertexChannelsInfo& channels) override
    {
        ++created;
        lastChannels = channels;
        declarations.push_back(new VertexDeclaration(channels));
        return declarations.back();
    }
    // The device owns every declaration it made and frees them only here. One that a cache has
    // evicted stays allocated until then, so a later declaration cannot reuse its address and make
    // a pointer comparison pass by chance.
    ~DeclarationDevice() override
    {
        for (VertexDeclaration* declaration : declarations)
            delete declaration;
    }
    int created = 0;
    VertexChannelsInfo lastChannels;
    std::vector<VertexDeclaration*> declarations;
};

// Two layouts differ only in the offset of channel 1, which is the tag. That is enough to make
// them different cache keys, while equal tags give equal keys.
VertexChannelsInfo Layout(uint8_t tag)
{
    VertexChannelsInfo info;
    info.channels[0] = {0, 0, 0, 3};
    info.channels[1] = {0, tag, 0, 3};
    return info;
}
}

// Follows one batch of two line vertices from Begin to End, and checks that calls which do not fit
// the state are ignored.
TEST_F(GfxDeviceTest, ImmediateModeWritesVerticesIntoOneBatch)
{
    SetDynamicVBOFactory(&CreateFakeVBO);
    {
        RecordingGfxDevice device;
        // Four texture units exist, numbered 0 to 3, so 4 is the first one out of range. The last
        // valid unit is read back to show that the write did not spill into it.
        device.ImmediateTexCoord(4, 9, 9, 9);
        EXPECT_EQ(device.GetImmediateMode().GetCurrentVertex().texCoords[3][0], 0.0f) << "unit 4 changes nothing";
        device.ImmediateBegin(kPrimitiveLines, 1);
        device.ImmediateBegin(kPrimitiveTriangles, 2);
        EXPECT_EQ(s_FakeVBO->chunks, 1) << "a second Begin keeps the open batch";
        EXPECT_EQ(device.GetImmediateMode().GetPrimitiveType(), kPrimitiveLines);
        // Colour and texture coordinates are current state that each ImmediateVertex copies into
        // the batch. Set once here, they appear in both vertices, and ImmediateTexCoordAll reaches
        // every unit, which is why unit 2 is checked below.
        device.ImmediateColor(0.5f, 0.25f, 0.125f, 1.0f);
        device.ImmediateTexCoordAll(1, 2, 3);
        device.ImmediateVertex(1, 2, 3);
        device.ImmediateVertex(4, 5, 6);
        const ImmediateVertex* written = reinterpret_cast<const ImmediateVertex*>(s_FakeVBO->storage.data());
        EXPECT_EQ(written[1].position[2], 6.0f);
        EXPECT_EQ(written[1].color[1], 0.25f);
        EXPECT_EQ(written[0].texCoords[2][1], 2.0f);
        // The pass is needed by the time of ImmediateEnd, not at Begin, so setting it after the
        // vertices still lets the batch draw.
        device.GetImmediateMode().SetPassSet(true);
        device.ImmediateEnd();
        EXPECT_EQ(s_FakeVBO->released, 2);
        EXPECT_EQ(s_FakeVBO->draws, 1);
        EXPECT_FALSE(device.GetImmediateMode().IsBatchOpen());
        EXPECT_EQ(device.GetImmediateMode().GetSecondVertex().color[3], 1.0f);
    }
    SetDynamicVBOFactory(nullptr);
}

// A chunk takes 768 vertices. What happens at that limit depends on the topology: a list simply
// continues, while a strip has to carry vertices over.
TEST_F(GfxDeviceTest, ImmediateBatchesContinueInANewChunkWhenOneIsFull)
{
    SetDynamicVBOFactory(&CreateFakeVBO);
    {
        RecordingGfxDevice device;
        device.GetImmediateMode().SetPassSet(true);
        device.ImmediateBegin(kPrimitiveTriangles, 0);
        for (int i = 0; i < 1000; ++i)
            device.ImmediateVertex(float(i), 0, 0);
        // The full chunk is drawn while vertices are still being added; the rest waits for
        // ImmediateEnd. 768 is a multiple of 3, so no triangle is split between chunks.
        EXPECT_EQ(s_FakeVBO->drawnCounts, (std::vector<int>{768}));
        device.ImmediateEnd();
        // 1000 - 768 = 232. That is 77 triangles and one spare vertex, and the count is passed on
        // as it is, not rounded down to 231.
        EXPECT_EQ(s_FakeVBO->drawnCounts, (std::vector<int>{768, 232}));

        // A strip repeats the 767th and 768th vertices at the start of its second chunk.
        s_FakeVBO->drawnCounts.clear();
        // SetPassSet was called once, before the first batch. This batch draws too, so
        // ImmediateEnd does not clear the pass.
        device.ImmediateBegin(kPrimitiveTriangleStrip, 0);
        for (int i = 0; i < 800; ++i)
            device.ImmediateVertex(float(i), 0, 0);
        // By now storage holds the second chunk. Positions count from 0, so the 767th and 768th
        // vertices have x = 766 and 767, and the first new vertex follows at index 2.
        const ImmediateVertex* written = reinterpret_cast<const ImmediateVertex*>(s_FakeVBO->storage.data());
        EXPECT_EQ(written[0].position[0], 766.0f);
        EXPECT_EQ(written[1].position[0], 767.0f);
        EXPECT_EQ(written[2].position[0], 768.0f);
        device.ImmediateEnd();
        // The second chunk holds the 2 repeated vertices and the remaining 800 - 768 = 32, which
        // makes 34. Without the repeat, the triangles that span the boundary would be missing from
        // the strip.
        EXPECT_EQ(s_FakeVBO->drawnCounts, (std::vector<int>{768, 34}));

        // Two vertices of a triangle list are no primitive: released, not drawn.
        s_FakeVBO->drawnCounts.clear();
        s_FakeVBO->releases.clear();
        device.ImmediateBegin(kPrimitiveTriangles, 0);
        device.ImmediateVertex(0, 0, 0);
        device.ImmediateVertex(1, 0, 0);
        device.ImmediateEnd();
        EXPECT_EQ(s_FakeVBO->releases, (std::vector<int>{2}));
        EXPECT_TRUE(s_FakeVBO->drawnCounts.empty());
        EXPECT_FALSE(device.GetImmediateMode().IsBatchOpen());
        // Vertices outside a batch are ignored.
        device.ImmediateVertex(5, 5, 5);
        // The current vertex still has x = 1 from the last vertex accepted, so the 5 was dropped
        // before it touched any state.
        EXPECT_EQ(device.GetImmediateMode().GetCurrentVertex().position[0], 1.0f);
    }
    SetDynamicVBOFactory(nullptr);
}

// Checks which declaration reaches the VBO: immediate mode gets one from the device for its fixed
// vertex, while a dynamic batch passes on the one in its setup.
TEST_F(GfxDeviceTest, ImmediateAndDynamicBatchDrawsCarryTheirVertexDeclarations)
{
    SetDynamicVBOFactory(&CreateFakeVBO);
    {
        DeclarationDevice device;
        device.GetImmediateMode().SetPassSet(true);
        device.ImmediateBegin(kPrimitiveTriangles, 0);
        for (int i = 0; i < 3; ++i)
            device.ImmediateVertex(float(i), 0, 0);
        device.ImmediateEnd();
        ASSERT_EQ(s_FakeVBO->drawnDeclarations.size(), 1u);
        EXPECT_EQ(s_FakeVBO->drawnDeclarations[0], device.declarations.back());
        // The 88-byte vertex: position, normal, colour, texture coordinates 0-3.
        struct Channel { int channel; uint8_t offset, dimension; };
        // Each row is channel, byte offset and number of floats. Offsets add up at 4 bytes a
        // float: the colour at 24 takes 16 bytes, so the first texture coordinates start at 40,
        // and the last ones at 76 end at 88. Channel 2 has no row because the vertex does not use
        // it.
        const Channel expected[] = {{0, 0, 3}, {1, 12, 3}, {3, 24, 4}, {4, 40, 3}, {5, 52, 3}, {6, 64, 3}, {7, 76, 3}};
        // The loop over the expected rows cannot notice an extra channel, so the valid ones are
        // counted separately.
        int present = 0;
        for (const ChannelInfo& channel : device.lastChannels.channels)
            present += channel.IsValid() ? 1 : 0;
        EXPECT_EQ(present, 7);
        for (const Channel& c : expected)
        {
            EXPECT_EQ(device.lastChannels.channels[c.channel].offset, c.offset) << c.channel;
            EXPECT_EQ(device.lastChannels.channels[c.channel].dimension, c.dimension) << c.channel;
            EXPECT_EQ(device.lastChannels.channels[c.channel].stream, 0) << c.channel;
        }

        // A dynamic batch draws with the declaration it was begun with.
        VertexDeclaration batchDeclaration(Layout(7));
        GfxDynamicBatchSetup setup;
        setup.vertexStride = 12;
        setup.vertexCapacity = 4;
        setup.indexCapacity = 6;
        setup.declaration = &batchDeclaration;
        ASSERT_TRUE(device.BeginDynamicBatch(setup));
        // The batch is empty, yet ending it still submits a draw, which is all this check needs in
        // order to see the declaration.
        device.EndDynamicBatch(0);
        ASSERT_EQ(s_FakeVBO->drawnDeclarations.size(), 2u);
        EXPECT_EQ(s_FakeVBO->drawnDeclarations[1], &batchDeclaration);
    }
    SetDynamicVBOFactory(nullptr);
}

// A batch that may not be drawn must still give its chunk back, so the release is expected even
// though the draw is not.
TEST_F(GfxDeviceTest, ImmediateEndWithoutAPassLogsOnceAndDrawsNothing)
{
    SetDynamicVBOFactory(&CreateFakeVBO);
    {
        RecordingGfxDevice device;
        device.ImmediateBegin(kPrimitiveTriangles, 0);
        for (int i = 0; i < 3; ++i)
            device.ImmediateVertex(float(i), 0, 0);
        LogCapture capture;
        device.ImmediateEnd();
        EXPECT_EQ(capture.Count("GL.End requires material.SetPass before!"), 1);
        // All three vertices are released, and the batch is a complete triangle, so the missing
        // pass is the only reason for draws staying at 0.
        EXPECT_EQ(s_FakeVBO->releases, (std::vector<int>{3}));
        EXPECT_EQ(s_FakeVBO->draws, 0);
    }
    SetDynamicVBOFactory(nullptr);
}

// Adds the same quad twice, once moved, and checks the merged vertices, the rewritten indices and
// the statistics.
TEST_F(GfxDeviceTest, DynamicBatchesTransformMeshesIntoOneChunk)
{
    SetDynamicVBOFactory(&CreateFakeVBO);
    {
        RecordingGfxDevice device;
        GfxDynamicBatchSetup setup;
        setup.vertexStride = 12;
        setup.vertexCapacity = 8;
        // The capacity is counted in source indices. Every 4 quad indices become 6 triangle
        // indices, so room for 8 means that the chunk is asked for with 12.
        setup.indexCapacity = 8;
        setup.topology = kPrimitiveQuads;
        ASSERT_TRUE(device.BeginDynamicBatch(setup));
        EXPECT_EQ(s_FakeVBO->lastTopology, int32_t(kPrimitiveTriangles)) << "quads are drawn as triangles";
        EXPECT_EQ(s_FakeVBO->indices.size(), 12u);
        const float positions[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
        const uint16_t quad[4] = {0, 1, 2, 3};
        GfxDynamicBatchMesh mesh;
        mesh.vertices = reinterpret_cast<const uint8_t*>(positions);
        mesh.vertexCount = 4;
        mesh.indices = quad;
        mesh.indexCount = 4;
        mesh.sourceLayout = PackBatchSourceLayout(12, 12, 0, 0);
        mesh.localToWorld.SetIdentity();
        device.AddDynamicBatchMesh(mesh);
        // Element 12 is the x translation, so the second copy is moved 10 units along x.
        mesh.localToWorld.m_Data[12] = 10.0f;
        device.AddDynamicBatchMesh(mesh);
        // Two quads already fill all 8 vertices and all 8 source indices, so the third one must
        // change neither the chunk nor meshCount.
        device.AddDynamicBatchMesh(mesh); // no room left: left out
        device.EndDynamicBatch(0);
        EXPECT_EQ(s_FakeVBO->releasedIndices, 12);
        EXPECT_EQ(s_FakeVBO->released, 8);
        // Each quad 0 1 2 3 becomes the triangles 0 1 2 and 0 2 3. The second mesh follows 4
        // vertices already in the chunk, so 4 is added to its indices.
        EXPECT_EQ(std::vector<uint16_t>(s_FakeVBO->indices.begin(), s_FakeVBO->indices.end()),
            (std::vector<uint16_t>{0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}));
        float moved;
        // Vertex 4 is the first one of the second mesh, and at a stride of 12 its x starts at byte
        // 48. Its source x is 0, so the result is the translation alone.
        std::memcpy(&moved, s_FakeVBO->storage.data() + 4 * 12, 4);
        EXPECT_EQ(moved, 10.0f) << "the second mesh is in world space";
        EXPECT_EQ(s_FakeVBO->draws, 1);
        // 12 indices make 4 triangles: the statistics count what is drawn, not the 2 source quads.
        EXPECT_EQ(device.GetFrameStats().GetDrawCounter(kGfxStatTriangles), 4u);
        EXPECT_FALSE(device.GetDynamicBatchState().open);
        device.AddDynamicBatchMesh(mesh); // a closed batch ignores meshes
        // Ending a batch closes it but keeps its mesh count, so the count can still be read here
        // and shows that the late mesh was refused.
        EXPECT_EQ(device.GetDynamicBatchState().meshCount, 2u);
    }
    SetDynamicVBOFactory(nullptr);
}

// Room has to be checked without letting the addition overflow. Each case makes one count huge and
// leaves the other at 3, so each check is tested by itself.
TEST_F(GfxDeviceTest, ADynamicBatchLeavesOutAMeshWhoseCountsWouldWrapPastItsRoom)
{
    SetDynamicVBOFactory(&CreateFakeVBO);
    const struct
    {
        uint32_t vertexCount;
        uint32_t indexCount;
    } cases[] = {{0xFFFFFFFEu, 3}, {3, 0xFFFFFFFEu}};
    for (const auto& c : cases)
    {
        RecordingGfxDevice device;
        GfxDynamicBatchSetup setup;
        setup.vertexStride = 12;
        setup.vertexCapacity = 8;
        setup.indexCapacity = 8;
        setup.topology = kPrimitiveTriangles;
        ASSERT_TRUE(device.BeginDynamicBatch(setup));
        const float positions[9] = {0, 0, 0, 1, 0, 0, 1, 1, 0};
        const uint16_t triangle[3] = {0, 1, 2};
        GfxDynamicBatchMesh mesh;
        mesh.vertices = reinterpret_cast<const uint8_t*>(positions);
        mesh.vertexCount = 3;
        mesh.indices = triangle;
        mesh.indexCount = 3;
        mesh.sourceLayout = PackBatchSourceLayout(12, 12, 0, 0);
        mesh.localToWorld.SetIdentity();
        // This first mesh is what makes the overflow possible. In an empty batch 0xFFFFFFFE alone
        // would plainly exceed the room of 8, but with 3 already used the 32-bit sum is 1 and
        // seems to fit.
        device.AddDynamicBatchMesh(mesh);
        // With 3 vertices and 3 indices in, either count wraps a 32-bit sum below the room.
        mesh.vertexCount = c.vertexCount;
        mesh.indexCount = c.indexCount;
        // The mesh still points at arrays of three entries, so it has to be refused before any of
        // its data is read.
        device.AddDynamicBatchMesh(mesh);
        EXPECT_EQ(device.GetDynamicBatchState().meshCount, 1u) << c.vertexCount << " " << c.indexCount;
        device.EndDynamicBatch(0);
        EXPECT_EQ(s_FakeVBO->released, 3);
        EXPECT_EQ(s_FakeVBO->releasedIndices, 3);
    }
    SetDynamicVBOFactory(nullptr);
}

// Lists divide and drop the remainder: 7 vertices give 2 triangles and 9 give 2 quads. Strips
// subtract: 5 vertices give 3 triangles and 4 give 3 lines. Strips that are too short must give 0,
// where an unsigned 1 - 2 would wrap to a huge count. A topology outside the known ones also gives
// 0.
TEST(ImmediatePrimitiveCount, FollowsTheTopology)
{
    struct Case { GfxPrimitiveType type; uint32_t vertices, primitives; };
    const Case cases[] = {
        {kPrimitiveTriangles, 7, 2}, {kPrimitiveTriangleStrip, 1, 0}, {kPrimitiveTriangleStrip, 5, 3}, {kPrimitiveQuads, 9, 2},
        {kPrimitiveLines, 5, 2}, {kPrimitiveLineStrip, 0, 0}, {kPrimitiveLineStrip, 4, 3}, {kPrimitivePoints, 6, 6},
        {GfxPrimitiveType(9), 6, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetImmediatePrimitiveCount(c.type, c.vertices), c.primitives) << int(c.type) << " " << c.vertices;
}

// Takes the counters through a save, a reset and a restore, using a clock the test controls.
TEST_F(GfxDeviceTest, FrameStatisticsKeepTheDisplayFigures)
{
    RecordingGfxDevice device;
    double now = 10.0;
    // The lambda below captures nothing, so it reaches the local clock through this static
    // pointer.
    static double* s_Now = &now;
    GetGfxDeviceServices().getElapsedSeconds = [] { return *s_Now; };
    device.CountSetPassCall();
    device.CountSetPassCall();
    // The two calls above were counted before the frame began and are still there after it ends,
    // so beginning a frame does not clear counters. The render time is 10.5 - 10.0 = 0.5.
    device.BeginFrameStats();
    now = 10.5;
    device.EndFrameStats();
    EXPECT_EQ(device.GetFrameStats().GetDrawCounter(kGfxStatSetPassCalls), 2u);
    EXPECT_FLOAT_EQ(device.GetFrameStats().GetRenderTime(), 0.5f);
    device.SaveFrameStats();
    device.ResetFrameStats();
    EXPECT_EQ(device.GetFrameStats().GetDrawCounter(kGfxStatSetPassCalls), 0u);
    // A reset does not simply zero the whole record: these figures, read straight after it, have
    // fixed values of their own.
    const uint32_t figures[7] = {64, 64, 4, 4, 4, 49152, 0};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(device.GetFrameStats().GetDisplayFigure(i), figures[i]);
    device.RestoreFrameStats();
    EXPECT_EQ(device.GetFrameStats().GetDrawCounter(kGfxStatSetPassCalls), 2u);
    EXPECT_FLOAT_EQ(device.GetFrameStats().GetRenderTime(), 0.5f);
    device.GetFrameStats().ClientCounter(0) = 5;
    device.GetFrameStats().ResetClient();
    EXPECT_EQ(device.GetFrameStats().ClientCounter(0), 0u);
    EXPECT_EQ(device.GetFrameStats().GetDrawCounter(kGfxStatSetPassCalls), 2u) << "a client reset keeps the draw counters";
}

// A full reset skips a record nothing wrote to since the last one; every way of writing
// must make the next reset zero it again.
TEST(GfxFrameStatsReset, ZeroesWhateverWasWrittenSinceTheLastReset)
{
    // A source with something nonzero in every group, so that copying any part of it leaves values
    // the next reset has to clear.
    GfxFrameStats other;
    other.SetDrawCounter(kGfxStatTriangles, 9);
    other.ExtraCounter(1) = 9;
    other.ClientCounter(1) = 9;
    other.TimingValue() = 9;
    other.BeginFrame(1.0);
    other.EndFrame(3.0);
    struct Case
    {
        const char* name;
        void (*write)(GfxFrameStats& stats, const GfxFrameStats& other);
    };
    const Case cases[] = {
        {"set-pass call", [](GfxFrameStats& stats, const GfxFrameStats&) { stats.AddSetPassCall(); }},
        {"draw counter", [](GfxFrameStats& stats, const GfxFrameStats&) { stats.SetDrawCounter(kGfxStatDrawCalls, 3); }},
        {"extra counter", [](GfxFrameStats& stats, const GfxFrameStats&) { stats.ExtraCounter(kGfxStatIndexBufferUploadBytes) += 40; }},
        {"client counter", [](GfxFrameStats& stats, const GfxFrameStats&) { stats.ClientCounter(2) = 7; }},
        {"timing value", [](GfxFrameStats& stats, const GfxFrameStats&) { stats.TimingValue() = 4; }},
        {"frame begun", [](GfxFrameStats& stats, const GfxFrameStats&) { stats.BeginFrame(2.0); }},
        {"frame timed", [](GfxFrameStats& stats, const GfxFrameStats&) { stats.EndFrame(2.0); }},
        {"wait subtracted", [](GfxFrameStats& stats, const GfxFrameStats&) { stats.SubtractWaitTime(0.25); }},
        {"draw stats copied", [](GfxFrameStats& stats, const GfxFrameStats& from) { stats.CopyDrawStats(from); }},
        {"client stats copied", [](GfxFrameStats& stats, const GfxFrameStats& from) { stats.CopyClientStats(from); }},
        {"assigned", [](GfxFrameStats& stats, const GfxFrameStats& from) { stats = from; }},
        {"client reset after a draw count", [](GfxFrameStats& stats, const GfxFrameStats&) {
             stats.SetDrawCounter(kGfxStatBatches, 2);
             stats.ResetClient();
         }},
    };
    for (const Case& c : cases)
    {
        GfxFrameStats stats;
        // Puts the record into the state in which a further reset may be skipped. Without this
        // first reset the case would not show whether the write is noticed.
        stats.ResetFull();
        c.write(stats, other);
        stats.ResetFull();
        for (int i = 0; i < kGfxDrawCounterCount; ++i)
            EXPECT_EQ(0u, stats.GetDrawCounter(i)) << c.name << " draw counter " << i;
        for (int i = 0; i < kGfxExtraCounterCount; ++i)
            EXPECT_EQ(0u, stats.ExtraCounter(i)) << c.name << " extra counter " << i;
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(0u, stats.ClientCounter(i)) << c.name << " client counter " << i;
        EXPECT_EQ(0u, stats.TimingValue()) << c.name;
        EXPECT_FALSE(stats.IsTimingActive()) << c.name;
        // A frame timed after the reset starts from the reset's zero, not the old start.
        stats.EndFrame(5.0);
        // With a start of zero the result is 5 - 0 = 5. In the "frame begun" case, a start time of
        // 2 left behind would give 3.
        EXPECT_FLOAT_EQ(5.0f, stats.GetRenderTime()) << c.name;
    }
}

// Samples the edges of a range: vectors 8 and 15 start with 1 in their first component, while
// their neighbours 7 and 16 start with 0.
TEST_F(GfxDeviceTest, BuiltinValueDefaults)
{
    BuiltinShaderParams params;
    EXPECT_FALSE(params.changed);
    EXPECT_EQ(params.vectors[7][0], 0.0f);
    EXPECT_EQ(params.vectors[8][0], 1.0f);
    EXPECT_EQ(params.vectors[15][0], 1.0f);
    EXPECT_EQ(params.vectors[15][1], 0.0f);
    EXPECT_EQ(params.vectors[16][0], 0.0f);
    EXPECT_EQ(params.textures[24].words[1], 1u);
    EXPECT_EQ(params.textures[24].words[2], 0xFFFFFFFF00000000ull);
}

// The cache keeps four declarations per category, and a hit renews an entry's age. Asking for 1
// again leaves 2 as the oldest, so 5 replaces 2. Layout 1 is checked before 2 because the request
// for 2 is itself a miss that evicts another entry.
TEST_F(GfxDeviceTest, FrontCacheEvictsTheLeastRecentlyUsed)
{
    DeclarationDevice device;
    VertexDeclaration* a = device.GetCachedVertexDeclaration(0, Layout(1));
    device.GetCachedVertexDeclaration(0, Layout(2));
    device.GetCachedVertexDeclaration(0, Layout(3));
    device.GetCachedVertexDeclaration(0, Layout(4));
    EXPECT_EQ(device.created, 4);
    EXPECT_EQ(device.GetCachedVertexDeclaration(0, Layout(1)), a) << "A is still cached";
    device.GetCachedVertexDeclaration(0, Layout(5));  // evicts B, the least recently used now
    EXPECT_EQ(device.created, 5);
    device.GetCachedVertexDeclaration(0, Layout(1));
    EXPECT_EQ(device.created, 5);
    device.GetCachedVertexDeclaration(0, Layout(2));
    EXPECT_EQ(device.created, 6) << "B was evicted";
    device.GetCachedVertexDeclaration(1, Layout(1));
    EXPECT_EQ(device.created, 7) << "categories have caches of their own";
}

// No entry is used again while filling, so age follows insertion order: 5 replaces 1, and asking
// for 1 creates a sixth declaration.
TEST_F(GfxDeviceTest, FrontCacheFilledThenAskedForANewKeyEvictsTheFirst)
{
    DeclarationDevice device;
    for (uint8_t tag = 1; tag <= 5; ++tag)
        device.GetCachedVertexDeclaration(2, Layout(tag));
    device.GetCachedVertexDeclaration(2, Layout(1));
    EXPECT_EQ(device.created, 6) << "A was evicted by E";
}

// The first record is used again by the fourth call, so a pointer to published parameters keeps
// its contents only through the next two publishes.
TEST_F(GfxDeviceTest, ScaleRegistryPublishesFrameParametersInARing)
{
    RecordingGfxDevice device;
    RenderSurfaceScaleRegistry& registry = GetRenderSurfaceScaleRegistry();
    registry.PublishFrameParameters(device);
    const GfxFrameParameters* first = device.GetCurrentFrameData();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->widthScale, 1.0f);
    registry.PublishFrameParameters(device);
    registry.PublishFrameParameters(device);
    registry.PublishFrameParameters(device);
    EXPECT_EQ(device.GetCurrentFrameData(), first) << "three records in a ring";
}

// Stream use follows the stream stored in a channel, not the channel's index: channel 3 reads
// stream 2, so stream 2 is marked and stream 3 is not.
TEST(VertexDeclarationBase, MarksTheStreamsItUses)
{
    VertexChannelsInfo info;
    info.channels[0] = {0, 0, 0, 3};
    info.channels[3] = {2, 12, 1, 2};
    VertexDeclaration declaration(info);
    EXPECT_TRUE(declaration.IsStreamUsed(0));
    EXPECT_FALSE(declaration.IsStreamUsed(1));
    EXPECT_TRUE(declaration.IsStreamUsed(2));
    EXPECT_FALSE(declaration.IsStreamUsed(3));
}
