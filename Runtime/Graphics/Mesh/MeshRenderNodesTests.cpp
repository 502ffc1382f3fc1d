/*
 * Runs small hand-made meshes through DrawMeshRenderNodes on a recording device and checks which
 * draws come out. Nodes drawn singly only raise a counter through their callback, while static and
 * dynamic batches arrive at the device as recorded draws, so the two together show the path a run
 * took. The fixture installs a hook that looks up a mesh's buffer in a static map, so a mesh has
 * to be registered before its nodes can draw. For dynamic batches the device can also read back
 * the geometry the jobs wrote.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <vector>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Runtime/GfxDevice/InstancingLayout.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodes.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"

namespace
{
// The geometry vectors stay empty unless the device was told to read chunks and the draw had a
// single range.
struct Draw
{
    std::vector<DrawBuffersRange> ranges;
    GfxBuffer* vertexBuffer = nullptr;
    std::vector<float> positions;   // of a dynamic batch: three floats per vertex
    std::vector<uint16_t> indices;
};

// Each override records what the tests need and forwards to the base device, except that a
// reservation can be refused. Dynamic batches are expected to end up in DrawBuffers as well, which
// is how they get into the same list.
class BatchingDevice : public RecordingGfxDevice
{
public:
    void DrawBuffers(GfxBuffer* indexBuffer, uint32_t indexSize, const VertexStreamSource* streams, int streamCount, const DrawBuffersRange* ranges, int rangeCount,
        VertexDeclaration* declaration) override
    {
        RecordingGfxDevice::DrawBuffers(indexBuffer, indexSize, streams, streamCount, ranges, rangeCount, declaration);
        Draw draw;
        draw.ranges.assign(ranges, ranges + rangeCount);
        draw.vertexBuffer = streamCount > 0 ? streams[0].buffer : nullptr;
        // Only for tests whose draws are dynamic batches. The buffers made by Register hold 16
        // bytes and no mesh data, so reading vertices from them would run past their end.
        if (readChunks && rangeCount == 1)
        {
            const uint8_t* vertices = static_cast<NullGfxBuffer*>(streams[0].buffer)->Bytes();
            for (uint32_t v = 0; v < ranges[0].vertexCount; ++v)
                for (int c = 0; c < 3; ++c)
                {
                    float value;
                    // Position is the first channel of the batch layout, so component c of vertex
                    // v lies at v * stride + c * 4. The copy avoids reading a float through a byte
                    // pointer.
                    std::memcpy(&value, vertices + size_t(v) * streams[0].stride + c * 4, 4);
                    draw.positions.push_back(value);
                }
            const uint8_t* indices = static_cast<NullGfxBuffer*>(indexBuffer)->Bytes();
            draw.indices.resize(ranges[0].indexCount);
            std::memcpy(draw.indices.data(), indices, draw.indices.size() * 2);
        }
        draws.push_back(draw);
    }
    void SetWorldMatrixAndType(const Matrix4x4f& matrix, int type) override
    {
        RecordingGfxDevice::SetWorldMatrixAndType(matrix, type);
        // The tests move nodes along x only, so this one number tells whose matrix was set, with 0
        // for the identity of a dynamic batch.
        worldTranslations.push_back(matrix.GetPosition().x);
    }
    GfxBuffer* ReserveDynamicBufferSpace(int bufferKind, uint32_t count, uint32_t stride) override
    {
        // A null chunk is what DrawBatchSlice takes as no room, which sends the slice to single
        // draws.
        return noDynamicSpace ? nullptr : RecordingGfxDevice::ReserveDynamicBufferSpace(bufferKind, count, stride);
    }
    bool readChunks = false;
    bool noDynamicSpace = false;
    std::vector<Draw> draws;
    std::vector<float> worldTranslations;
};

// A mesh of `vertexCount` positions (x = vertex index) and one sub-mesh per index list.
struct TestMesh
{
    SharedMeshData data;
    std::vector<float> positions;
    std::vector<uint16_t> indices;

    // Lays the index lists end to end, so sub-meshes are contiguous unless a test moves them. Each
    // sub-mesh claims the full vertex range, whatever its indices use.
    TestMesh(uint32_t vertexCount, const std::vector<std::vector<uint16_t>>& subMeshes, int32_t topology = kMeshTopologyTriangles)
    {
        for (uint32_t v = 0; v < vertexCount; ++v)
            positions.insert(positions.end(), {float(v), 0.0f, 0.0f});
        for (const std::vector<uint16_t>& list : subMeshes)
        {
            SharedMeshSubMesh sub;
            sub.firstByte = uint32_t(indices.size() * 2);
            sub.indexCount = uint32_t(list.size());
            sub.triangleFirstByte = sub.firstByte;
            sub.triangleIndexCount = sub.indexCount;
            sub.topology = topology;
            sub.vertexCount = vertexCount;
            indices.insert(indices.end(), list.begin(), list.end());
            data.subMeshes.push_back(sub);
        }
        data.layout.channels[0] = ChannelInfo{0, 0, 0, 3};
        data.channelMask = 1;
        data.vertexCount = vertexCount;
        // Set only after both vectors are full, because growing them could move their storage. A
        // copied mesh would still point into the original's vectors, so the tests pass meshes by
        // reference.
        data.vertexData = reinterpret_cast<const uint8_t*>(positions.data());
        data.indexData = indices.data();
        data.indexBytes = indices.size() * 2;
        data.standardLayout = true;
    }
};

int s_AloneDraws = 0;
// Stands in for a node's draw callback and counts the calls; what would have been drawn is not
// recorded.
void CountAloneDraw(const RenderNodeQueue&, uint32_t, uint32_t, int) { ++s_AloneDraws; }

// Keyed by the address of the mesh data, which lives on a test's stack, so TearDown has to empty
// it before the next test.
std::map<const SharedMeshData*, GfxBuffer*> s_MeshBuffers;
bool PrepareTestBuffers(const RenderNode& node, uint32_t, PreparedMeshBuffers& out)
{
    auto found = s_MeshBuffers.find(node.mesh);
    // An unregistered mesh cannot be prepared, and the loop then skips its nodes without a draw.
    if (found == s_MeshBuffers.end())
        return false;
    out.streams[0].buffer = found->second;
    // Three floats of position, the only channel a test mesh has.
    out.streams[0].stride = 12;
    out.streamCount = 1;
    out.channels = node.mesh->channelMask;
    return true;
}

class MeshRenderNodesTest : public GfxDeviceTest
{
protected:
    void SetUp() override
    {
        // The job system has to run before a test draws, as dynamic batches are transformed by
        // jobs. The custom properties hook is left null, which the drawing code allows.
        GfxDeviceTest::SetUp();
        InitJobSystem();
        MeshRenderNodeHooks hooks;
        hooks.prepareBuffers = &PrepareTestBuffers;
        SetMeshRenderNodeHooks(hooks);
        s_AloneDraws = 0;
    }
    void TearDown() override
    {
        // Buffers go back to the device while it is still set up, and the shared geometry
        // resources are released before the job system shuts down.
        for (auto& entry : s_MeshBuffers)
            device.DeleteBuffer(entry.second);
        s_MeshBuffers.clear();
        device.ReleaseSharedGeometryResources();
        // The hooks are static, so they are cleared to keep this fixture's function from reaching
        // later tests.
        SetMeshRenderNodeHooks(MeshRenderNodeHooks());
        ShutdownJobSystem();
        CleanupJobSystem();
        GfxDeviceTest::TearDown();
    }
    void Register(TestMesh& mesh)
    {
        GfxBufferDesc desc;
        desc.size = 16;
        desc.target = kGfxBufferTargetVertex;
        // Each mesh gets a buffer of its own, so nodes of different meshes can never merge into
        // one static batch, which compares the first stream's buffer.
        s_MeshBuffers[&mesh.data] = device.CreateBuffer(desc);
    }
    // The returned reference points into the queue's vector and is invalid after the next AddNode,
    // so tests finish changing a node before they add another.
    RenderNode& AddNode(TestMesh& mesh, float x, uint32_t subMesh = 0)
    {
        RenderNode node;
        node.localToWorld.SetTranslate(Vector3f(x, 0, 0));
        node.mesh = &mesh.data;
        node.draw = &CountAloneDraw;
        queue.nodes.push_back(node);
        run.push_back(RenderNodeRunEntry{uint32_t(queue.nodes.size() - 1), subMesh, {}});
        return queue.nodes.back();
    }
    void DrawRun(bool dynamicBatching = true, const InstancingLayout* instancing = nullptr)
    {
        RenderNodeSet set;
        set.queue = &queue;
        MeshBatchSettings settings;
        settings.dynamicBatching = dynamicBatching;
        settings.instancing = instancing;
        // The mask 1 asks for channel 0 alone, which matches the test meshes.
        DrawMeshRenderNodes(device, set, run.data(), uint32_t(run.size()), settings, 1);
    }

    BatchingDevice device;
    RenderNodeQueue queue;
    std::vector<RenderNodeRunEntry> run;
};

TEST_F(MeshRenderNodesTest, StaticBatchesMergeContiguousSubMeshesIntoOneDrawEach)
{
    // Sub-meshes 0 and 1 are contiguous in the combined indices; 2 starts after a gap.
    TestMesh combined(8, {{0, 1, 2, 2, 1, 3}, {4, 5, 6}, {6, 5, 7}});
    // The lists hold 6, 3 and 3 indices, so the third starts at byte 18 and is moved to 30. The
    // first two merge into 9 indices from byte 0. The index data itself is not read here.
    combined.data.subMeshes[2].firstByte += 12;
    Register(combined);
    for (uint32_t s = 0; s < 3; ++s)
    {
        RenderNode& node = AddNode(combined, 5.0f + s, s);
        node.staticBatched = true;
        node.staticBatchId = 7;
    }
    // Shares the mesh and buffer with the others, so only its batch id can split it off into the
    // second draw.
    RenderNode& other = AddNode(combined, 9.0f, 0);
    other.staticBatched = true;
    other.staticBatchId = 8;
    DrawRun();

    ASSERT_EQ(device.draws.size(), 2u);
    ASSERT_EQ(device.draws[0].ranges.size(), 2u);
    EXPECT_EQ(device.draws[0].ranges[0].firstIndexByte, 0u);
    EXPECT_EQ(device.draws[0].ranges[0].indexCount, 9u);
    EXPECT_EQ(device.draws[0].ranges[1].firstIndexByte, 30u);
    EXPECT_EQ(device.draws[0].ranges[1].indexCount, 3u);
    EXPECT_EQ(device.draws[1].ranges.size(), 1u);
    EXPECT_EQ(device.worldTranslations, (std::vector<float>{5.0f, 9.0f})) << "each group draws with its first node's matrix";
    EXPECT_EQ(s_AloneDraws, 0);
}

// Follows geometry through the jobs: indices are rebased per node, quads become triangles and
// positions gain the node's translation.
TEST_F(MeshRenderNodesTest, SmallMeshesAreTransformedIntoOneDynamicBatch)
{
    device.readChunks = true;
    TestMesh triangle(3, {{0, 1, 2}});
    TestMesh quad(4, {{0, 1, 2, 3}}, kMeshTopologyQuads);
    Register(triangle);
    Register(quad);
    struct Case { TestMesh* mesh; std::vector<float> translations; std::vector<uint16_t> indices; };
    const Case cases[] = {
        {&triangle, {10, 20, 30}, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {&quad, {10, 20}, {0, 1, 2, 0, 2, 3, 4, 5, 6, 4, 6, 7}},
    };
    // Cases share one device, so the run and recorded draws are cleared; the matrix list is not,
    // which is why only its last value is checked.
    for (const Case& c : cases)
    {
        queue.nodes.clear();
        run.clear();
        device.draws.clear();
        for (float x : c.translations)
            AddNode(*c.mesh, x);
        DrawRun();
        ASSERT_EQ(device.draws.size(), 1u);
        const Draw& draw = device.draws[0];
        EXPECT_EQ(draw.ranges[0].topology, kPrimitiveTriangles);
        EXPECT_EQ(draw.indices, c.indices);
        const uint32_t perMesh = c.mesh->data.vertexCount;
        ASSERT_EQ(draw.positions.size(), size_t(perMesh) * c.translations.size() * 3);
        // With three vertices per mesh, vertex 4 is vertex 1 of the second node and must read 20 +
        // 1 = 21.
        for (size_t v = 0; v < draw.positions.size() / 3; ++v)
            EXPECT_EQ(draw.positions[v * 3], c.translations[v / perMesh] + float(v % perMesh)) << "vertex " << v;
        EXPECT_EQ(device.worldTranslations.back(), 0.0f) << "the batch is drawn in world space";
        EXPECT_EQ(s_AloneDraws, 0);
    }
}

// A device without room for dynamic geometry (OpenGL ES before it has a dynamic buffer)
// still draws every node of a batchable run, one by one.
TEST_F(MeshRenderNodesTest, ARunTheDeviceHasNoDynamicRoomForIsDrawnNodeByNode)
{
    device.noDynamicSpace = true;
    TestMesh triangle(3, {{0, 1, 2}});
    Register(triangle);
    for (float x : {10.0f, 20.0f, 30.0f})
        AddNode(triangle, x);
    s_AloneDraws = 0;
    DrawRun();
    // All three nodes reach their callbacks, so a refused slice loses none of them.
    EXPECT_EQ(s_AloneDraws, 3);
    EXPECT_EQ(device.CountCalls("DrawBuffersAfterGeometryJobs"), 0);
}

// The strip of 3 is padded to 0, 1, 2, 2. The second strip is joined by 2, 3 and follows as 3, 4,
// 5, 6, rebased by the 3 vertices before it: 4 + 6 = 10 indices.
TEST_F(MeshRenderNodesTest, StripsInABatchAreJoinedByRepeatedIndices)
{
    device.readChunks = true;
    TestMesh odd(3, {{0, 1, 2}}, kMeshTopologyTriangleStrip);
    TestMesh even(4, {{0, 1, 2, 3}}, kMeshTopologyTriangleStrip);
    Register(odd);
    Register(even);
    AddNode(odd, 0);
    AddNode(even, 0);
    DrawRun();
    ASSERT_EQ(device.draws.size(), 1u);
    EXPECT_EQ(device.draws[0].ranges[0].topology, kPrimitiveTriangleStrip);
    EXPECT_EQ(device.draws[0].indices, (std::vector<uint16_t>{0, 1, 2, 2, 2, 3, 3, 4, 5, 6}));
}

// In the flag and extra-stream cases only the second node is barred; the first could open a batch
// but finds nobody to join it. With batching disabled or 301 vertices, each node is refused by
// itself.
TEST_F(MeshRenderNodesTest, NodesThatCannotBeBatchedAreDrawnAlone)
{
    TestMesh small(3, {{0, 1, 2}});
    TestMesh large(301, {{0, 1, 2}});
    TestMesh streams(3, {{0, 1, 2}});
    Register(small);
    Register(large);
    Register(streams);
    struct Case { const char* name; bool dynamicBatching; uint32_t flags; TestMesh* second; bool extraStreams; };
    const Case cases[] = {
        {"no-batching flag", true, kRenderNodeNoBatching, &small, false},
        {"additional streams", true, 0, &small, true},
        {"batching disabled", true, 0, &small, false},
        {"301 vertices", true, 0, &large, false},
    };
    for (const Case& c : cases)
    {
        queue.nodes.clear();
        run.clear();
        device.draws.clear();
        s_AloneDraws = 0;
        AddNode(*c.second, 0);
        RenderNode& node = AddNode(*c.second, 1);
        node.transformFlags = c.flags;
        if (c.extraStreams)
            node.additionalStreams = &streams.data;
        // This case needs a different setting and not a different node, so it is picked out by its
        // name.
        const bool disabled = std::strcmp(c.name, "batching disabled") == 0;
        DrawRun(!disabled);
        // The first node has no batching partner left, so both are drawn alone.
        EXPECT_EQ(s_AloneDraws, 2) << c.name;
        EXPECT_TRUE(device.draws.empty()) << c.name;
    }
}

TEST_F(MeshRenderNodesTest, LongRunsAreSlicedAndAnInstancedRunTakesOnlyTheInstancedPath)
{
    TestMesh triangle(3, {{0, 1, 2}});
    Register(triangle);
    for (int n = 0; n < 100; ++n)
        AddNode(triangle, float(n));
    DrawRun();
    // All 100 small triangles form one group, which the node limit cuts into slices of 88 and 12.
    ASSERT_EQ(device.draws.size(), 2u);
    EXPECT_EQ(device.draws[0].ranges[0].vertexCount, 88u * 3u);
    EXPECT_EQ(device.draws[1].ranges[0].vertexCount, 12u * 3u);

    device.draws.clear();
    // A default layout with nothing set up gives no instanced draws. With no draw and no callback
    // either, the run is shown not to fall back to batching.
    InstancingLayout unusable;
    DrawRun(true, &unusable);
    EXPECT_TRUE(device.draws.empty());
    EXPECT_EQ(s_AloneDraws, 0);
}
} // namespace
