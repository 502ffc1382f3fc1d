/*
 * Checks how a batch is split into runs and chunks, and what the draw does with them. The fixture
 * builds one node and one slot per instance from a list of mesh keys. A Recorder passed as user
 * data notes each set-up and draw, while the recording device counts the uploads. The last suite
 * repeats the draw with the job worker setting off and on to check the fences.
 */
#include <cstring>
#include <vector>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDeviceTestFixture.h"
#include "Runtime/GfxDevice/InstancingLayout.h"
#include "Runtime/GfxDevice/InstancingTestSupport.h"
#include "Runtime/Graphics/RenderScene/InstancedRenderNodes.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"

namespace
{
struct Recorder
{
    std::vector<InstancedNodeRun> runs;
    std::vector<uint32_t> setUps;
    // No test uses this value as a mesh key, so set-ups succeed unless a test picks a key.
    uint32_t failingMesh = 0xFFFFFFFFu;
};

bool SetUpRun(const RenderNode& node, uint32_t, void* user)
{
    Recorder& recorder = *static_cast<Recorder*>(user);
    // Noted before the result is known, so a failed set-up is listed too.
    recorder.setUps.push_back(node.meshKey);
    return node.meshKey != recorder.failingMesh;
}

void DrawRun(const InstancedNodeRun& run, GfxDevice&, void* user)
{
    static_cast<Recorder*>(user)->runs.push_back(run);
}

class InstancedRenderNodesTest : public GfxDeviceTest
{
protected:
    // One node per instance with the given mesh keys; one slot each.
    void Nodes(std::initializer_list<uint32_t> meshKeys)
    {
        queue.nodes.clear();
        slots.clear();
        uint32_t index = 0;
        for (uint32_t key : meshKeys)
        {
            RenderNode& node = queue.nodes.emplace_back();
            node.meshKey = key;
            node.localToWorld.SetIdentity();
            slots.resize(slots.size() + 16, 0);
            // Only the node index is written. The sub-mesh stays 0, so runs split on the mesh key
            // or a full chunk alone.
            std::memcpy(slots.data() + index * 16, &index, 4);
            ++index;
        }
        set.queue = &queue;
    }
    // One property of stride 16 matches the single slot per instance that Nodes writes, so five
    // slots stand for five instances.
    InstancingLayout Layout(uint32_t maxInstances)
    {
        InstancingLayout layout;
        layout.maxInstances = maxInstances;
        layout.bufferKeys.push_back(1);
        layout.lastProperty.push_back(0);
        InstancedProperty p;
        p.shapeAndFormat = 16;
        p.componentCount = 4;
        p.stride = 16;
        p.nameId = 3;
        layout.properties.push_back(p);
        return layout;
    }

    RenderNodeQueue queue;
    RenderNodeSet set;
    std::vector<uint8_t> slots;
};

// Picks one member out of every run, so that a column of the result can be compared as a list.
std::vector<uint32_t> Field(const std::vector<InstancedNodeRun>& runs, uint32_t InstancedNodeRun::*field)
{
    std::vector<uint32_t> values;
    for (const InstancedNodeRun& run : runs)
        values.push_back(run.*field);
    return values;
}
}

TEST_F(InstancedRenderNodesTest, RunsFollowTheMeshAndTheChunks)
{
    Nodes({7, 7, 8, 8, 8});
    std::vector<InstancedNodeRun> runs;
    // The chunks hold instances 0-2 and 3-4. The mesh changes at 2 and the chunk ends at 3, which
    // gives three runs.
    SplitInstancedNodeRuns(set, slots.data(), 1, 5, 3, [](const InstancedNodeRun& run, void* list) { static_cast<std::vector<InstancedNodeRun>*>(list)->push_back(run); }, &runs);
    EXPECT_EQ(Field(runs, &InstancedNodeRun::first), (std::vector<uint32_t>{0, 2, 3}));
    EXPECT_EQ(Field(runs, &InstancedNodeRun::count), (std::vector<uint32_t>{2, 1, 2}));
    EXPECT_EQ(Field(runs, &InstancedNodeRun::base), (std::vector<uint32_t>{0, 2, 0}));
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_FALSE(runs[2].needsSetUp) << "only the full chunk split it: the same mesh goes on";

    RecordingGfxDevice device;
    Recorder recorder;
    DrawRenderNodesInstanced(Layout(3), device, set, slots.data(), 5, SetUpRun, DrawRun, &recorder);
    EXPECT_EQ(recorder.runs.size(), 3u);
    // The third run reuses the set-up of mesh 8, so three draws need only two set-ups.
    EXPECT_EQ(recorder.setUps, (std::vector<uint32_t>{7, 8}));
    EXPECT_EQ(device.CountCalls("SubmitConstantBufferData"), 2) << "one upload per chunk";
}

TEST_F(InstancedRenderNodesTest, AFailedSetUpSuppressesTheRunsThatFollowWithoutOne)
{
    // The runs are instance 0, instances 1-2 and instances 3-4. The second fails its set-up, and
    // the third, which asks for none, must not be drawn with what mesh 7 left behind.
    Nodes({7, 8, 8, 8, 8});
    RecordingGfxDevice device;
    Recorder recorder;
    recorder.failingMesh = 8;
    DrawRenderNodesInstanced(Layout(3), device, set, slots.data(), 5, SetUpRun, DrawRun, &recorder);
    EXPECT_EQ(Field(recorder.runs, &InstancedNodeRun::first), (std::vector<uint32_t>{0}));
    EXPECT_EQ(recorder.setUps, (std::vector<uint32_t>{7, 8}));
}

namespace
{
class InstancedRenderNodeJobsTest : public InstancedRenderNodesTest, public ::testing::WithParamInterface<bool>
{
protected:
    void SetUp() override
    {
        // The device fixture comes up before the workers and goes down after them.
        InstancedRenderNodesTest::SetUp();
        StartTestJobWorkers(GetParam());
    }
    void TearDown() override
    {
        StopTestJobWorkers(GetParam());
        InstancedRenderNodesTest::TearDown();
    }
};
}

TEST_P(InstancedRenderNodeJobsTest, EachChunkIsFilledByAJobTheNodeSetWaitsFor)
{
    // Seven instances in chunks of 3, 3 and 1 make three uploads.
    Nodes({7, 7, 8, 8, 8, 8, 8});
    RecordingGfxDevice device;
    Recorder recorder;
    DrawRenderNodesInstanced(Layout(3), device, set, slots.data(), 7, SetUpRun, DrawRun, &recorder);
    EXPECT_EQ(device.CountCalls("SubmitConstantBufferData"), 3);
    // The draw keeps only fences that are not empty, so without workers there may be fewer than
    // one per chunk.
    EXPECT_LE(set.pendingFences.size(), 3u);
    if (GetParam())
    {
        EXPECT_EQ(set.pendingFences.size(), 3u) << "one fill job a chunk, kept for the render loop";
    }
    // Nothing here has waited yet, so a finished fence shows that the wait took place during the
    // submit.
    for (const JobFence& fence : set.pendingFences)
        EXPECT_TRUE(IsFenceDone(fence)) << "the upload waited for the fill";
    SyncFences(set.pendingFences.data(), uint32_t(set.pendingFences.size()));
}

INSTANTIATE_TEST_SUITE_P(Workers, InstancedRenderNodeJobsTest, ::testing::Bool());
