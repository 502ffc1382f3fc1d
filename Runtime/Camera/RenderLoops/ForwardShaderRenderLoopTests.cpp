/*
 * Runs the forward loop on small hand-built scenes and compares what was drawn, applied and
 * uploaded with what should have been. Draw callbacks, callback nodes and camera hooks write what
 * they see into file-level vectors; the base fixture empties two of them in its set-up, and a test
 * that runs the loop several times or uses another vector clears it itself. A scene starts as a
 * snapshot of nodes with a context, to which a test appends lights, probes or proxy volumes before
 * it runs the loop, either through the installed pass table or by calling the loop function
 * directly. Some tests leave the loop out and drive the sort, the batcher or a single state cache.
 * Many replace function tables, caps or the current device, which are shared between tests and
 * have to be put back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "Runtime/2D/SpriteRendererNodeData.h"
#include "Runtime/Camera/BuiltinVectorSlots.h"
#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/Camera/ForwardLightBlock.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoopPasses.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderNodeCallbacks.h"
#include "Runtime/Camera/ShadowCasterCulling.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Camera/ShadowMapCache.h"
#include "Runtime/Camera/ShadowRendering.h"
#include "Runtime/Camera/ShadowedLights.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Concurrency/ConcurrencyTestSupport.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/BuiltinInstancedArrays.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/InstancingLayout.h"
#include "Runtime/GfxDevice/TestGpuPropertyValues.h"
#include "Runtime/Graphics/Lighting/LightmapShaderState.h"
#include "Runtime/Graphics/Lighting/SceneLighting.h"
#include "Runtime/Graphics/Mesh/SharedMeshData.h"
#include "Runtime/Graphics/RenderScene/RendererData.h"
#include "Runtime/Graphics/Shadows/TestShadowRendering.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Shaders/FastPropertyName.h"

namespace
{
// What each node draw saw: the node, its sub-mesh, the pass's channels and the device's
// matrices at the time.
struct RecordedDraw
{
    uint32_t node;
    int subMesh;
    uint32_t channels;
    Matrix4x4f world;
    Matrix4x4f view;
    // The rectangle is recorded even while scissoring is off, so it means something only where
    // this is true.
    bool scissored;
    RectInt scissor;
};
// File-level because the node draw is a plain function pointer, which cannot carry the test object
// along. Records pile up over several runs within one test unless it clears them.
std::vector<RecordedDraw> s_Draws;
std::vector<std::string> s_Events;

// Reads the device that is current while the node is being drawn, so a test that swaps the device
// gets the state of the swapped one. Nothing is submitted.
void RecordNodeDraw(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t channelMask, int subMesh)
{
    GfxDevice& device = GetGfxDevice();
    s_Draws.push_back(RecordedDraw{nodeIndex, subMesh, channelMask, device.GetWorldMatrix(), device.GetViewMatrix(), device.IsScissorEnabled(), device.GetScissorRect()});
}

// Does the same as RecordNodeDraw under another address. The address is the point: nodes with
// different draw callbacks may not share a batch.
void OtherNodeDraw(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t channelMask, int subMesh)
{
    RecordNodeDraw(queue, nodeIndex, channelMask, subMesh);
}

void RecordCallbackNode(const RenderNodeQueue& queue, uint32_t nodeIndex, ShaderPassContext&)
{
    s_Events.push_back("callback " + std::to_string(GetRenderNodeCallbackQueue(queue.nodes[nodeIndex])));
}

// Four distinct addresses that serve as shader identities and as keys of the test tables. No
// Shader lives there, so the pointers must not be dereferenced, and valid indices are 0 to 3.
alignas(8) char s_ShaderStandIns[4][8];
Shader* StandInShader(int i) { return reinterpret_cast<Shader*>(s_ShaderStandIns[i]); }

// Holds one camera, at most one context and the materials a test makes. The context's nodes point
// into `entries`, and their material references come from `materialsMade`, which fixes the order
// in which things are replaced and torn down.
class ForwardLoopTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        s_Draws.clear();
        s_Events.clear();
        InstallCameraRenderLoops();
        SetRenderLoopPasses(&GetForwardRenderLoopPasses());
        // The hook only logs the event number, so its place among the logged callback nodes shows
        // when it ran.
        GetCameraRenderHooks().runCommandBuffers = [](Camera&, int event) { s_Events.push_back("event " + std::to_string(event)); };
        camera = MakeRenderCamera();
    }
    void TearDown() override
    {
        // The context goes first, because its queue still holds references to the materials
        // deleted below.
        if (slot != nullptr)
            slot->Release();
        for (SharedMaterialData* material : materialsMade)
            delete material;
        CameraRenderTest::TearDown();
        SetRenderLoopPasses(nullptr);
        UninstallCameraRenderLoops();
        ReleaseSkyboxBuffers();
    }

    // One material of a shader whose forward subshader has passes of these light modes.
    SharedMaterialData* MakeMaterial(int shaderIndex, std::vector<int> lightModes)
    {
        // The shader's sort order equals its index, so materials of shader 0 draw before those of
        // shader 1 when no earlier key decides. Calling this again with the same index replaces
        // that shader's description, for materials made earlier as well.
        SharedMaterialData* material = new SharedMaterialData();
        materialsMade.push_back(material);
        materials.loopMaterials[material].shader = StandInShader(shaderIndex);
        materials.loopShaders[StandInShader(shaderIndex)] = TestLoopShader::Forward(std::move(lightModes));
        materials.loopShaders[StandInShader(shaderIndex)].order = shaderIndex;
        return material;
    }

    struct NodeSpec
    {
        SharedMaterialData* material;
        Vector3f position;
        // With -1 the node has no queue of its own and lands in the opaque list; tests pass 3000
        // to put it in the transparent one.
        int32_t customQueue = -1;
        RenderNodeDraw draw = &RecordNodeDraw;
    };
    // A snapshot with one node per description (a unit box at the position) and its context.
    // An important light of the snapshot's list, seen by every layer; the list owns its
    // reference.
    static ActiveLight& AddImportantLight(SharedCameraRenderData& shared, int type, const Rectf& screenRect)
    {
        ActiveLight& active = shared.lights.Append();
        active.light = new SharedLightData();
        active.light->type = type;
        active.type = type;
        active.renderMode = kLightRenderModeImportant;
        active.cullingMask = 0xFFFFFFFFu;
        active.screenRects[0] = screenRect;
        return active;
    }
    // Makes the snapshot, wraps it in a context and builds the opaque and transparent lists from
    // it. The described nodes come first, at the indices of their descriptions, and the callback
    // nodes follow, so a recorded node number is directly an index into `specs`. Calling it again
    // ends the life of the context returned before.
    RenderLoopContext& MakeContext(const std::vector<NodeSpec>& specs, std::vector<int32_t> callbackQueues = {})
    {
        // A context made before lets its entries' references go first, while the array this
        // one refills still names its own materials.
        if (slot != nullptr)
        {
            slot->Release();
            slot = nullptr;
        }
        SharedCameraRenderData* data = NuvroNew<SharedCameraRenderData>(kMemTempJobAlloc);
        const size_t total = specs.size() + callbackQueues.size();
        data->mainQueue.nodes.resize(total);
        data->mainQueue.filledCount = uint32_t(specs.size());
        data->mainQueue.extraCount = uint32_t(callbackQueues.size());
        // May move the array, which is why no earlier context may still have nodes pointing into
        // it.
        entries.resize(specs.size());
        for (size_t i = 0; i < specs.size(); ++i)
        {
            RenderNode& node = data->mainQueue.nodes[i];
            node.materialCount = 1;
            entries[i] = {AcquireSharedMaterialData(specs[i].material), specs[i].customQueue};
            node.materialEntries = &entries[i];
            node.worldAABB = AABB(specs[i].position, Vector3f(0.5f, 0.5f, 0.5f));
            node.localToWorld.SetTranslate(specs[i].position);
            node.draw = specs[i].draw;
            // Without a mesh a node is drawn through its own callback, so each draw is recorded.
            // Tests of mesh batching set a mesh afterwards.
            node.mesh = nullptr;
        }
        for (size_t i = 0; i < callbackQueues.size(); ++i)
            SetRenderNodeCallback(data->mainQueue.nodes[specs.size() + i], callbackQueues[i], kRenderNodeCallbackDraw, &RecordCallbackNode);
        RenderLoopContext* context = CreateRenderLoopContext(*camera, *data, slot);
        // The context keeps the snapshot alive from here on, so the maker's reference can go while
        // `data` is still used below.
        data->Release();
        context->viewMatrix = camera->GetWorldToCameraMatrix();
        context->cameraPosition = camera->GetPosition();
        BuildRenderObjectLists(*context, nullptr, 0);
        // The queue's clean-up releases the entries' references; the array is the test's.
        for (size_t i = 0; i < specs.size(); ++i)
            data->mainQueue.nodes[i].materialEntries = &entries[i];
        return *context;
    }
    Camera* camera = nullptr;
    // The fixture's reference to the current context, or null before the first one is made.
    RenderLoopContext* slot = nullptr;
    // Backing store of the nodes' materialEntries. It has to stay put for as long as the context
    // lives.
    std::vector<RenderNodeMaterialEntry> entries;
    std::vector<SharedMaterialData*> materialsMade;
};

TEST_F(ForwardLoopTest, OneNodeIsDrawnOnceWithItsWorldMatrixAndTheCameraView)
{
    SharedMaterialData* material = MakeMaterial(0, {kLightModeAlways});
    RenderLoopContext& context = MakeContext({{material, Vector3f(1, 2, 3)}});
    ASSERT_EQ(context.opaque.size(), 1u);
    // Drops what making the scene recorded, so that the Clear looked for below can only come from
    // the run itself.
    device.ClearCalls();
    GetRenderLoopPasses()->DoForwardShaderRenderLoop(context, context.opaque, kForwardLoopOpaque, 0);

    ASSERT_EQ(s_Draws.size(), 1u);
    EXPECT_EQ(s_Draws[0].node, 0u);
    EXPECT_EQ(s_Draws[0].subMesh, 0);
    EXPECT_EQ(s_Draws[0].channels, 0x1u);
    Matrix4x4f expectedWorld{Matrix4x4f::IdentityTag()};
    expectedWorld.SetTranslate(Vector3f(1, 2, 3));
    // The expected matrix is a pure translation, so a transposed matrix or one left over from
    // another draw would fail on some element.
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_FLOAT_EQ(s_Draws[0].world.GetPtr()[i], expectedWorld.GetPtr()[i]) << i;
        EXPECT_FLOAT_EQ(s_Draws[0].view.GetPtr()[i], camera->GetWorldToCameraMatrix().GetPtr()[i]) << i;
    }
    ASSERT_EQ(materials.appliedPasses.size(), 1u);
    EXPECT_EQ(materials.appliedPasses[0].material, material);
    EXPECT_EQ(materials.appliedPasses[0].subShader, 0);
    EXPECT_EQ(materials.appliedPasses[0].pass, 0);
    // The first opaque pass clears the camera's target before anything is drawn.
    const std::vector<const char*>& calls = device.Calls();
    // The calls are compared as strings, since equal literals need not have equal addresses.
    EXPECT_NE(std::find_if(calls.begin(), calls.end(), [](const char* call) { return std::string(call) == "Clear"; }), calls.end());
    EXPECT_EQ(s_Events, (std::vector<std::string>{"event 10", "event 11"}));
}

TEST_F(ForwardLoopTest, OpaqueAndTransparentListsDrawBetweenTheirOwnHooks)
{
    SharedMaterialData* material = MakeMaterial(0, {kLightModeForwardBase});
    RenderLoopContext& context = MakeContext({{material, Vector3f(0, 0, 5)}, {material, Vector3f(0, 0, 6), 3000}});
    ASSERT_EQ(context.opaque.size(), 1u);
    ASSERT_EQ(context.transparent.size(), 1u);
    GetRenderLoopPasses()->DoForwardShaderRenderLoop(context, context.opaque, kForwardLoopOpaque, 0);
    // Leaves only the second run's calls to be counted. The draws and events are not cleared and
    // add up over both runs, which is why both appear in the expectations below.
    device.ClearCalls();
    GetRenderLoopPasses()->DoForwardShaderRenderLoop(context, context.transparent, kForwardLoopTransparent, 0);
    // Only the first pass clears; the later one marks the bound targets clean instead.
    const std::vector<const char*>& calls = device.Calls();
    const auto called = [&](const char* name) { return std::count_if(calls.begin(), calls.end(), [&](const char* call) { return std::string(call) == name; }); };
    EXPECT_EQ(called("Clear"), 0);
    EXPECT_EQ(called("MarkActiveTargetsClean"), 1);
    ASSERT_EQ(s_Draws.size(), 2u);
    EXPECT_EQ(s_Draws[0].node, 0u);
    EXPECT_EQ(s_Draws[1].node, 1u);
    // Each list has its own pair of hooks, one before and one after its draws.
    EXPECT_EQ(s_Events, (std::vector<std::string>{"event 10", "event 11", "event 16", "event 17"}));
}

TEST_F(ForwardLoopTest, AnEmptyListStillRunsTheHooksAndOneEmptyJob)
{
    RenderLoopContext& context = MakeContext({});
    // Taken after the context is complete and before the run, so any reference a job takes and
    // fails to drop shows up as a difference at the end.
    const int32_t references = context.refCount.load();
    device.ClearCalls();
    GetRenderLoopPasses()->DoForwardShaderRenderLoop(context, context.opaque, kForwardLoopOpaque, 0);
    EXPECT_TRUE(s_Draws.empty());
    EXPECT_EQ(s_Events, (std::vector<std::string>{"event 10", "event 11"}));
    const std::vector<const char*>& calls = device.Calls();
    // An empty list still splits into one range of no entries. Without it no job would exist to
    // run callback nodes in a camera that sees no objects.
    EXPECT_EQ(std::count_if(calls.begin(), calls.end(), [](const char* call) { return std::string(call) == "RunRenderJobs"; }), 1);
    EXPECT_EQ(context.refCount.load(), references) << "the job's reference on the context was dropped";
}

TEST_F(ForwardLoopTest, JobRangesTakeChunksOfAtLeastTheMinimum)
{
    // The chunk is the larger of the minimum and entries / jobs + 1. For 300 entries in 4 jobs
    // that is max(128, 76), so 128, 128 and the remaining 44 make only three ranges; for 1000 it
    // is 251, which leaves 247 for the fourth. No entries give a single empty range.
    const struct
    {
        uint32_t entries;
        int jobs;
        std::vector<uint32_t> counts;
    } cases[] = {
        {300, 1, {300}},
        {300, 4, {128, 128, 44}},
        {0, 4, {0}},
        {1000, 4, {251, 251, 251, 247}},
        {128, 2, {128}},
    };
    for (const auto& c : cases)
    {
        const dynamic_array<ForwardJobRange> ranges = SplitForwardJobRanges(c.entries, c.jobs, 128);
        std::vector<uint32_t> counts;
        uint32_t next = 0;
        for (const ForwardJobRange& range : ranges)
        {
            // Each range has to begin where the one before it ended. Together with the expected
            // counts this shows that every entry is covered once.
            EXPECT_EQ(range.start, next) << c.entries << " entries";
            next = range.start + range.count;
            counts.push_back(range.count);
        }
        EXPECT_EQ(counts, c.counts) << c.entries << " entries in " << c.jobs << " jobs";
    }
}

TEST_F(ForwardLoopTest, PassFilterByPathAndLightMode)
{
    // ForwardAdd needs additional lights, and the vertex modes need the vertex-lit path, where a
    // lightmap decides between Vertex and VertexLM. A pass with flag 1 is drawn only with soft
    // vegetation, a disabled pass not at all, and a light mode the loop does not know, such as 8,
    // is left out.
    const struct
    {
        bool softVegetation;
        uint32_t passFlags;
        int lightMode;
        bool lightmapped, vertexLit, additionalLights, disabled;
        bool used;
    } cases[] = {
        {false, 0, kLightModeAlways, false, false, false, false, true},
        {false, 0, kLightModeForwardBase, false, false, false, false, true},
        {false, 0, kLightModeForwardAdd, false, false, false, false, false},
        {false, 0, kLightModeForwardAdd, false, false, true, false, true},
        {false, 0, kLightModeVertex, false, false, false, false, false},
        {false, 0, kLightModeVertex, false, true, false, false, true},
        {false, 0, kLightModeVertex, true, true, false, false, false},
        {false, 0, kLightModeVertexLM, true, true, false, false, true},
        {false, 0, kLightModeForwardBase, false, true, false, false, false},
        {false, 1, kLightModeAlways, false, false, false, false, false},
        {true, 1, kLightModeAlways, false, false, false, false, true},
        {false, 0, kLightModeForwardBase, false, false, false, true, false},
        {false, 0, 8, false, false, false, false, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsForwardPassUsed(c.softVegetation, c.passFlags, c.lightMode, c.lightmapped, c.vertexLit, c.additionalLights, c.disabled), c.used)
            << "light mode " << c.lightMode << " vertex-lit " << c.vertexLit << " lightmapped " << c.lightmapped;
}

TEST_F(ForwardLoopTest, AForwardAddPassMakesNoEntryWithoutAdditionalLightsAndTwoPassesMarkEachOther)
{
    // The additive pass sits in the middle on purpose of the indices: the passes that remain must
    // keep their places in the subshader, 0 and 2, and not be renumbered.
    SharedMaterialData* material = MakeMaterial(0, {kLightModeForwardBase, kLightModeForwardAdd, kLightModeAlways});
    RenderLoopContext& context = MakeContext({{material, Vector3f(0, 0, 5)}});
    GetRenderLoopPasses()->DoForwardShaderRenderLoop(context, context.opaque, kForwardLoopOpaque, 0);
    // ForwardBase and Always: two passes, the object drawn twice.
    ASSERT_EQ(materials.appliedPasses.size(), 2u);
    EXPECT_EQ(materials.appliedPasses[0].pass, 0);
    EXPECT_EQ(materials.appliedPasses[1].pass, 2);
    EXPECT_EQ(s_Draws.size(), 2u);
}

TEST_F(ForwardLoopTest, TransparentObjectsDrawFartherFirstAndEqualKeysKeepTheirListOrder)
{
    SharedMaterialData* material = MakeMaterial(0, {kLightModeAlways});
    RenderLoopContext& context =
        MakeContext({{material, Vector3f(0, 0, 2), 3000}, {material, Vector3f(0, 0, 9), 3000}, {material, Vector3f(0, 0, 5), 3000}, {material, Vector3f(0, 0, 5), 3000}});
    ASSERT_EQ(context.transparent.size(), 4u);
    GetRenderLoopPasses()->DoForwardShaderRenderLoop(context, context.transparent, kForwardLoopTransparent, 0);
    std::vector<uint32_t> order;
    for (const RecordedDraw& draw : s_Draws)
        order.push_back(draw.node);
    // The depths are 2, 9, 5 and 5, so node 1 is farthest and node 0 nearest. Nodes 2 and 3 tie on
    // distance and fall back to the object index.
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 2, 3, 0}));
}

TEST_F(ForwardLoopTest, ANaNDistanceLeavesTheOtherObjectsInDistanceOrder)
{
    // Enough objects for the sort to partition; one of them at a NaN position, whose
    // distance key then compares under the total order of its bits.
    SharedMaterialData* material = MakeMaterial(0, {kLightModeAlways});
    constexpr int kCount = 48;
    constexpr uint32_t kNaNNode = 20;
    std::vector<NodeSpec> specs;
    for (int i = 0; i < kCount; ++i)
    {
        // 29 and 48 have no common factor, so the depths are the numbers 1 to 48, each once and
        // out of order. Without ties the expected order is unique.
        const float z = float(1 + (i * 29) % kCount);
        const Vector3f position = uint32_t(i) == kNaNNode ? Vector3f(std::numeric_limits<float>::quiet_NaN(), 0, z) : Vector3f(0, 0, z);
        // Each position is used twice, first by a transparent node and then by an opaque one. Even
        // node numbers are therefore transparent, odd ones opaque, and half the node number gives
        // back `i`.
        specs.push_back({material, position, 3000});
        specs.push_back({material, position});
    }
    RenderLoopContext& context = MakeContext(specs);
    ASSERT_EQ(context.transparent.size(), size_t(kCount));
    ASSERT_EQ(context.opaque.size(), size_t(kCount));
    // Transparent objects draw farther first; opaque ones, sorted without distance buckets,
    // end with the distance, nearer first.
    camera->SetOpaqueSortMode(2);
    const struct
    {
        bool opaque;
        bool fartherFirst;
    } cases[] = {{false, true}, {true, false}};
    for (const auto& c : cases)
    {
        s_Draws.clear();
        GetRenderLoopPasses()->DoForwardShaderRenderLoop(context, c.opaque ? context.opaque : context.transparent,
                                                         c.opaque ? kForwardLoopOpaque : kForwardLoopTransparent, 0);
        ASSERT_EQ(s_Draws.size(), size_t(kCount));
        // The object at the NaN position may come out anywhere, so it is left out and only the
        // order of the others is checked. The size check above makes sure that none of them went
        // missing.
        std::vector<float> depths;
        for (const RecordedDraw& draw : s_Draws)
            if (draw.node / 2 != kNaNNode)
                depths.push_back(specs[draw.node].position.z);
        std::vector<float> expected = depths;
        std::sort(expected.begin(), expected.end());
        if (c.fartherFirst)
            std::reverse(expected.begin(), expected.end());
        EXPECT_EQ(depths, expected) << (c.opaque ? "opaque" : "transparent");
    }
}

TEST_F(ForwardLoopTest, OpaqueEntriesGroupByShaderAndEndWithTheObjectIndex)
{
    SharedMaterialData* first = MakeMaterial(1, {kLightModeAlways});
    SharedMaterialData* second = MakeMaterial(0, {kLightModeAlways});
    // All at one distance bucket: the shader order decides, then the object index.
    RenderLoopContext& context = MakeContext(
        {{first, Vector3f(0, 0, 5)}, {second, Vector3f(0, 0, 5)}, {first, Vector3f(0, 0, 5)}, {second, Vector3f(0, 0, 5)}});
    GetRenderLoopPasses()->DoForwardShaderRenderLoop(context, context.opaque, kForwardLoopOpaque, 0);
    std::vector<uint32_t> order;
    for (const RecordedDraw& draw : s_Draws)
        order.push_back(draw.node);
    // Nodes 1 and 3 use shader 0 and go first although the list starts with a node of shader 1.
    // Within each shader the list order remains.
    EXPECT_EQ(order, (std::vector<uint32_t>{1, 3, 0, 2}));
    EXPECT_EQ(materials.appliedPasses.size(), 2u) << "one set-up per material run";
}

// The draw walk asks for the objects and nodes of later entries ahead of their draws; lists
// shorter and longer than that distance, up to past twice it, draw every node once.
TEST_F(ForwardLoopTest, ListsAroundTheFetchDistanceDrawEveryNodeOnceInMaterialRuns)
{
    SharedMaterialData* first = MakeMaterial(1, {kLightModeAlways});
    SharedMaterialData* second = MakeMaterial(0, {kLightModeAlways});
    // The counts are 1, 8, 9, 17 and 27. With 9 entries the first draw asks ahead for the last
    // node, and with 17 it asks for the last object as well, so these lists sit right at the
    // bounds checks.
    for (const uint32_t count : {1u, kForwardFetchDistance, kForwardFetchDistance + 1, 2 * kForwardFetchDistance + 1, 3 * kForwardFetchDistance + 3})
    {
        std::vector<NodeSpec> specs;
        std::vector<uint32_t> expected;
        for (uint32_t i = 0; i < count; ++i)
            specs.push_back({i % 2 == 0 ? first : second, Vector3f(0, 0, 5)});
        // The odd nodes have the material of shader 0, which sorts first, so they are expected
        // ahead of the even ones.
        for (uint32_t parity : {1u, 0u})
            for (uint32_t i = parity; i < count; i += 2)
                expected.push_back(i);
        RenderLoopContext& context = MakeContext(specs);
        s_Draws.clear();
        GetRenderLoopPasses()->DoForwardShaderRenderLoop(context, context.opaque, kForwardLoopOpaque, 0);
        std::vector<uint32_t> order;
        for (const RecordedDraw& draw : s_Draws)
            order.push_back(draw.node);
        EXPECT_EQ(order, expected) << count << " nodes";
    }
}

TEST_F(ForwardLoopTest, TheDefaultOpaqueSortLeavesOutDistanceWhereTheGPURemovesHiddenSurfaces)
{
    // The shader order puts the far object first; the distance buckets put the near one first.
    SharedMaterialData* nearMaterial = MakeMaterial(1, {kLightModeAlways});
    SharedMaterialData* farMaterial = MakeMaterial(0, {kLightModeAlways});
    RenderLoopContext& context = MakeContext({{nearMaterial, Vector3f(0, 0, 2)}, {farMaterial, Vector3f(0, 0, 600)}});
    const std::vector<uint32_t> byDistance{0, 1}, byShader{1, 0};
    // The caps are shared by all tests. The value is kept here and put back after the last case.
    const bool removesHiddenSurfaces = GetGraphicsCaps().hasHiddenSurfaceRemovalGPU;
    // Mode 0 follows the device: by distance in general, by shader where the GPU removes hidden
    // surfaces. Mode 1 sorts by distance even on such a GPU, and mode 2 leaves distance out even
    // on another one.
    const struct
    {
        int sortMode;
        bool removesHiddenSurfaces;
        const std::vector<uint32_t>& order;
    } cases[] = {
        {0, false, byDistance},
        {0, true, byShader},
        {1, true, byDistance},
        {2, false, byShader},
    };
    for (const auto& c : cases)
    {
        GetGraphicsCaps().hasHiddenSurfaceRemovalGPU = c.removesHiddenSurfaces;
        camera->SetOpaqueSortMode(c.sortMode);
        s_Draws.clear();
        GetRenderLoopPasses()->DoForwardShaderRenderLoop(context, context.opaque, kForwardLoopOpaque, 0);
        std::vector<uint32_t> order;
        for (const RecordedDraw& draw : s_Draws)
            order.push_back(draw.node);
        EXPECT_EQ(order, c.order) << "sort mode " << c.sortMode << " hidden-surface removal " << c.removesHiddenSurfaces;
    }
    GetGraphicsCaps().hasHiddenSurfaceRemovalGPU = removesHiddenSurfaces;
}

TEST_F(ForwardLoopTest, TheSortGivesTheSameOrderWithZeroOneAndTwoWorkers)
{
    std::vector<SharedMaterialData*> shaders;
    for (int s = 0; s < 3; ++s)
        shaders.push_back(MakeMaterial(s, {kLightModeAlways}));
    std::vector<NodeSpec> specs;
    // The shader repeats every 3 nodes, the sideways position every 7, the depth every 11 and the
    // queue of 2400 every 5. Many nodes thus agree in their leading keys and are ordered by the
    // later ones.
    for (int i = 0; i < 300; ++i)
        specs.push_back({shaders[size_t(i % 3)], Vector3f(float(i % 7), 0, float(5 + i % 11)), i % 5 == 0 ? 2400 : -1});
    RenderLoopContext& context = MakeContext(specs);
    std::vector<std::vector<uint32_t>> orders;
    for (int workers : {0, 1, 2})
    {
        // The override has to be in place before the job system starts, as the system is started
        // anew for each worker count and fully taken down before the next.
        SetJobWorkerCountOverride(workers);
        InitJobSystem();
        s_Draws.clear();
        GetRenderLoopPasses()->DoForwardShaderRenderLoop(context, context.opaque, kForwardLoopOpaque, 0);
        ShutdownJobSystem();
        CleanupJobSystem();
        std::vector<uint32_t> order;
        for (const RecordedDraw& draw : s_Draws)
            order.push_back(draw.node);
        orders.push_back(order);
    }
    SetJobWorkerCountOverride(-1);
    // Three empty lists would also be equal to each other, so the first order is checked for its
    // length before it serves as the reference.
    ASSERT_EQ(orders[0].size(), 300u);
    EXPECT_EQ(orders[1], orders[0]);
    EXPECT_EQ(orders[2], orders[0]);
}

TEST_F(ForwardLoopTest, TheOpaqueSortOrdersAsTheOpaqueComparatorWithTiesInListOrder)
{
    // Every field the comparator reads, mostly its pool's first value and otherwise any
    // of them, so that each step of the comparator both decides some pairs and ties
    // others; the sorted list must equal a stable sort by the comparator, with and
    // without distance buckets. A second scene varies only a few fields over a few
    // values each (sorting key, queue, pass, distance, batch key and two shaders of one order), as
    // lists of many similar objects do.
    const int32_t shaderOrders[4] = {3, -7, 3, int32_t(0x80000001u)};
    for (int s = 0; s < 4; ++s)
        materials.loopShaders[StandInShader(s)].order = shaderOrders[s];
    constexpr uint32_t kObjects = 600;
    // A fixed seed gives the same scenes on every run, so a failure can be repeated. Any added or
    // removed draw of a number changes everything generated after it.
    uint32_t seed = 12345u;
    auto next = [&seed](uint32_t range) {
        // A linear congruential step modulo 2^32. The low bits of such a sequence repeat after
        // short periods, so the lowest eight are dropped before the range is taken.
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    // Takes the pool's first value three times out of four and otherwise any value, the first
    // included. From a pool of eight the first thus comes up about 78 percent of the time, which
    // gives long ties that later fields have to break.
    auto pick = [&next](const auto& pool) { return next(4) != 0 ? pool[0] : pool[next(uint32_t(std::size(pool)))]; };
    // Every value of the pool is equally likely here.
    auto any = [&next](const auto& pool) { return pool[next(uint32_t(std::size(pool)))]; };
    // Both zeros, a NaN and an infinity are included because a sort that works on the bits of a
    // float can treat them unlike a comparison of floats. The sort and the comparator have to
    // agree on them.
    const float distances[] = {-1.0f, -0.0f, 0.0f, -1.5f, -300.0f, 2.0f, std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()};
    // 0x7FFFFFFF and 0x80000000 lie on either side of the sign bit, so a key compared as signed in
    // one place and as unsigned in another changes the order.
    const uint32_t words[] = {0u, 1u, 0x100u, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFFFu};
    const uint16_t halves[] = {0, 1, 0x8000u, 0xFFFFu};
    const uint16_t lightmaps[] = {kNoLightmapIndex, 0, 1, 0xFFF0u};
    const int16_t queues[] = {2000, 2450, -2};
    // The null entry covers objects without a shader, whose order cannot be looked up.
    const Shader* shaders[] = {StandInShader(0), StandInShader(1), StandInShader(2), StandInShader(3), nullptr};
    const float fewDistances[] = {-1.0f, -0.0f, -1.5f, -300.0f};
    const uint32_t fewBatchKeys[] = {0u, 1u, 0x100u};
    const uint32_t fewSortingKeys[] = {0u, 0x80000000u};
    const Shader* fewShaders[] = {StandInShader(0), StandInShader(2)};
    // The second set of nodes keeps its default values throughout, so in the scenes that use it no
    // node field decides anything.
    std::vector<RenderNode> everyFieldNodes(kObjects), fewFieldNodes(kObjects);
    std::vector<RenderObjectData> everyField(kObjects), fewFields(kObjects);
    for (uint32_t i = 0; i < kObjects; ++i)
    {
        RenderNode& node = everyFieldNodes[i];
        // About a quarter of the nodes count as statically batched, with one or two sub-meshes;
        // the rest have none.
        node.data.staticBatchSubMeshCount = uint16_t(next(4) == 0 ? 1 + next(2) : 0);
        node.staticBatchId = pick(words);
        node.data.staticBatchFirstSubMesh = pick(halves);
        node.data.lightmapIndex = pick(lightmaps);
        node.data.lightmapIndexDynamic = pick(lightmaps);
        node.reservedHalf = pick(halves);
        RenderObjectData& object = everyField[i];
        object = RenderObjectData{};
        object.shader = const_cast<Shader*>(pick(shaders));
        object.nodeIndex = i;
        object.sortingKey = pick(words);
        object.renderQueue = pick(queues);
        object.distanceKey = pick(distances);
        object.batchKey = pick(words);
        object.instancingKey = pick(words);
    }
    // Entries list objects in a shuffled order, some objects with several passes; the long
    // list names each object many times, so that the sort splits it into pieces.
    std::vector<ForwardRenderPassEntry> shortList, longList;
    for (uint32_t i = 0; i < kObjects; ++i)
    {
        // 151 has no common factor with 600, so this visits every object exactly once, in the
        // order 0, 151, 302, 453, 4 and so on.
        const uint32_t object = (i * 151u) % kObjects;
        const uint32_t passes = 1 + next(3);
        for (uint32_t p = 0; p < passes; ++p)
            shortList.push_back(ForwardRenderPassEntry{&everyField[object], object, (p == 0 ? kForwardEntryFirstPass : 0u) | next(3) | (next(6) << kForwardEntryLightModeShift)});
    }
    // 7919 is a prime larger than the short list can be, so the steps pass through all its entries
    // before repeating. With at most 1800 entries, each turns up at least 37 times. The positions
    // run past 65535 and need more than 16 bits.
    for (uint32_t i = 0; i < 68000; ++i)
        longList.push_back(shortList[(i * 7919u) % shortList.size()]);
    for (uint32_t i = 0; i < kObjects; ++i)
    {
        // Fields not named here keep their defaults and are equal for all objects, so only a few
        // bytes of each sort key vary.
        RenderObjectData& similar = fewFields[i];
        similar = RenderObjectData{};
        similar.shader = const_cast<Shader*>(any(fewShaders));
        similar.nodeIndex = i;
        similar.sortingKey = any(fewSortingKeys);
        similar.renderQueue = any(queues);
        similar.distanceKey = any(fewDistances);
        similar.batchKey = any(fewBatchKeys);
    }
    // A third scene of similar objects in its first half and varied ones in its second,
    // with a list naming the first half's objects before the second half's, so that the
    // sort's pieces differ in how many fields vary.
    std::vector<RenderNode> splitNodes(fewFieldNodes.begin(), fewFieldNodes.begin() + kObjects / 2);
    // Both halves keep the positions they had in their source arrays. The objects' node indices
    // therefore stay right without being rewritten.
    splitNodes.insert(splitNodes.end(), everyFieldNodes.begin() + kObjects / 2, everyFieldNodes.end());
    std::vector<RenderObjectData> splitObjects(fewFields.begin(), fewFields.begin() + kObjects / 2);
    splitObjects.insert(splitObjects.end(), everyField.begin() + kObjects / 2, everyField.end());
    std::vector<ForwardRenderPassEntry> splitList;
    for (uint32_t i = 0; i < 68000; ++i)
    {
        // The first 48000 entries name objects 0 to 299 and the others 300 to 599, stepping
        // through their half in a scattered order.
        const uint32_t object = (i < 48000 ? 0 : kObjects / 2) + (i * 7919u) % (kObjects / 2);
        splitList.push_back(ForwardRenderPassEntry{&splitObjects[object], object, (i % 3 == 0 ? kForwardEntryFirstPass : 0u) | (i % 2)});
    }
    // A fourth scene of similar objects at one distance whose sorting keys take any value,
    // so that the fields that vary need more than eight bytes but fewer than the whole keys.
    std::vector<RenderObjectData> wideFields = fewFields;
    for (RenderObjectData& object : wideFields)
    {
        // Any of six values spread over all four bytes of the key, while the distance is fixed and
        // drops out.
        object.sortingKey = any(words);
        object.distanceKey = -2.0f;
    }
    // A fifth scene of the similar objects in one queue under one sorting key, so that the
    // fields that vary fit in one word beside the entry's place in the list.
    std::vector<RenderObjectData> narrowFields = fewFields;
    for (RenderObjectData& object : narrowFields)
    {
        // With the queue and the sorting key constant, what still varies is the shader, the
        // distance, the batch key and the pass.
        object.sortingKey = 0;
        object.renderQueue = 2000;
    }
    // Lists that name the objects in index order, each many times, as lists built by walking
    // the objects do; the second ends with the first object again, so that its object
    // indices fall once.
    std::vector<ForwardRenderPassEntry> inObjectOrderList;
    for (uint32_t i = 0; i < 68000; ++i)
    {
        // Rises from 0 to 599 in runs of 113 or 114 equal values: entry 113 still names object 0,
        // as 113 * 600 / 68000 is below 1, and entry 114 names object 1.
        const uint32_t object = i * kObjects / 68000;
        inObjectOrderList.push_back(ForwardRenderPassEntry{&fewFields[object], object, (i % 3 == 0 ? kForwardEntryFirstPass : 0u) | (i % 2)});
    }
    std::vector<ForwardRenderPassEntry> fallingOnceList = inObjectOrderList;
    // The last entry now names object 0 after object 599. A sort that takes the list's object
    // order for granted without checking it to the end would misplace this entry.
    fallingOnceList.back() = inObjectOrderList.front();
    enum Scene
    {
        kEveryField,
        kFewFields,
        kSplit,
        kWideFields,
        kNarrowFields
    };
    const struct
    {
        // Refers to the lists above instead of copying them, so a list must not be changed once
        // the table exists.
        const std::vector<ForwardRenderPassEntry>& entries;
        int workers; // -1: no job system
        bool sortByDistance;
        Scene scene;
        int processors = 0; // 0: the machine's; 1: the sort runs where it is scheduled
    } cases[] = {
        {shortList, -1, false, kEveryField}, {shortList, -1, true, kEveryField}, {shortList, 2, true, kEveryField}, {longList, -1, true, kEveryField},
        {longList, 1, false, kEveryField},   {longList, 2, true, kEveryField},   {longList, 3, false, kEveryField}, {shortList, -1, true, kFewFields},
        {shortList, -1, false, kFewFields},  {longList, -1, true, kFewFields},   {longList, 2, true, kFewFields},   {longList, 3, false, kFewFields},
        {splitList, 1, true, kSplit},      {splitList, 3, true, kSplit},     {splitList, 3, false, kSplit},
        {inObjectOrderList, -1, true, kFewFields}, {inObjectOrderList, 3, false, kFewFields}, {fallingOnceList, -1, true, kFewFields},
        {fallingOnceList, -1, false, kFewFields},  {fallingOnceList, 3, true, kFewFields}, {longList, -1, true, kWideFields},
        {longList, -1, false, kWideFields},        {longList, 3, true, kWideFields},  {shortList, -1, true, kNarrowFields},
        {longList, -1, false, kNarrowFields},      {longList, 3, true, kNarrowFields}, {inObjectOrderList, -1, true, kNarrowFields},
        {longList, 3, true, kEveryField, 1},       {longList, 2, false, kNarrowFields, 1},
    };
    for (const auto& c : cases)
    {
        // The scenes with few, wide and narrow fields differ only in their objects and share one
        // set of nodes.
        const std::vector<RenderNode>& nodes = c.scene == kEveryField ? everyFieldNodes : c.scene == kSplit ? splitNodes : fewFieldNodes;
        const std::vector<RenderObjectData>& objects = c.scene == kEveryField ? everyField
                                                       : c.scene == kFewFields ? fewFields
                                                       : c.scene == kSplit     ? splitObjects
                                                       : c.scene == kWideFields ? wideFields
                                                                                : narrowFields;
        RenderLoopContext context;
        // The sort takes its nodes from here, so a context with nothing else filled in will do.
        context.nodes = nodes.data();
        // The job system exists only within a case that asks for workers. With -1 the scope stays
        // empty and the sort has to manage without one.
        std::optional<JobSystemScope> jobs;
        if (c.workers >= 0)
            jobs.emplace(c.workers);
        const std::vector<ForwardRenderPassEntry>& unsorted = c.entries;
        const bool sortByDistance = c.sortByDistance;
        ForwardShaderRenderLoop loop;
        loop.context = &context;
        // Each case sorts copies, because the scenes and lists are used again by later cases.
        loop.objects.assign(objects.begin(), objects.end());
        loop.entries.assign(unsorted.begin(), unsorted.end());
        std::optional<ProcessorCountScope> device;
        if (c.processors != 0)
            device.emplace(c.processors);
        const JobFence fence = ScheduleForwardSort(loop, true, sortByDistance);
        // Reads as "one processor implies an empty fence"; for any other count it passes.
        EXPECT_TRUE(c.processors != 1 || fence.IsEmpty()) << "one processor: no job";
        // The entries belong to the sort until its fence is done, so nothing may read them before
        // this wait.
        if (!fence.IsEmpty())
            SyncFences(&fence, 1);
        device.reset();
        const ForwardSortContext sortContext{unsorted.data(), objects.data(), nodes.data(), sortByDistance};
        std::vector<ForwardRenderPassEntry> expected = unsorted;
        // The reference result. Entries the comparator holds equal, such as repeats of one object
        // and pass, keep their order in the list, and the loop's sort has to do the same.
        std::stable_sort(expected.begin(), expected.end(),
                         [&](const ForwardRenderPassEntry& a, const ForwardRenderPassEntry& b) { return CompareForwardOpaque(sortContext, a, b); });
        jobs.reset();
        ASSERT_EQ(loop.entries.size(), expected.size());
        // Mismatches are counted and reported once, since one misplaced entry near the front could
        // otherwise produce tens of thousands of messages.
        size_t mismatches = 0;
        for (size_t i = 0; i < expected.size(); ++i)
            if (loop.entries[i].objectIndex != expected[i].objectIndex || loop.entries[i].passFlags != expected[i].passFlags)
                ++mismatches;
        EXPECT_EQ(mismatches, 0u) << unsorted.size() << " entries, " << c.workers << " workers, by distance " << sortByDistance << ", scene " << int(c.scene);
    }
}

TEST_F(ForwardLoopTest, CallbackNodesRunAtTheirQueuePositionsAndTheRestInTheLastJob)
{
    SharedMaterialData* material = MakeMaterial(0, {kLightModeAlways});
    RenderLoopContext& context = MakeContext({{material, Vector3f(0, 0, 5), 2000}, {material, Vector3f(0, 0, 6), 2450}}, {1999, 2000, 2100, 2500, 2600});
    GetRenderLoopPasses()->DoForwardShaderRenderLoop(context, context.opaque, kForwardLoopOpaque, 0);
    EXPECT_EQ(s_Draws.size(), 2u);
    // 1999 and 2000 run before the first object at 2000, and 2100 before the one at 2450. 2500
    // comes after all objects, still inside the opaque range, while 2600 lies beyond it and is
    // left to another pass.
    EXPECT_EQ(s_Events, (std::vector<std::string>{"event 10", "callback 1999", "callback 2000", "callback 2100", "callback 2500", "event 11"}));
}

TEST_F(ForwardLoopTest, EachJobStartsAtTheCallbackNodesItsEntriesReach)
{
    // A device that runs two jobs of at least one entry: chunks of 3 for 4 entries.
    class TwoJobDevice : public RecordingGfxDevice
    {
    public:
        // With a minimum of 1 the chunk is max(1, 4 / 2 + 1) = 3, so the jobs get three entries
        // and one.
        int GetParallelRenderJobCount() const override { return 2; }
        int GetMinRenderNodesPerJob() const override { return 1; }
    } twoJobs;
    // The device is a local of this test. It has to be replaced by the fixture's before it goes
    // out of scope.
    SetGfxDevice(&twoJobs);
    SharedMaterialData* material = MakeMaterial(0, {kLightModeAlways});
    RenderLoopContext& context = MakeContext({{material, Vector3f(0, 0, 5), 2000},
                                              {material, Vector3f(0, 0, 6), 2000},
                                              {material, Vector3f(0, 0, 7), 2100},
                                              {material, Vector3f(0, 0, 8), 2450}},
                                             {1999, 2050, 2300, 2500});
    GetRenderLoopPasses()->DoForwardShaderRenderLoop(context, context.opaque, kForwardLoopOpaque, 0);
    SetGfxDevice(&device);
    EXPECT_EQ(s_Draws.size(), 4u);
    EXPECT_EQ(twoJobs.CountCalls("RunRenderJobs"), 1);
    // The first job ends with the object at 2100 and has run 1999 and 2050. 2300 lies between that
    // object and the one at 2450, so it falls to the second job, which also runs 2500 as the tail.
    // A job that started its cursor too early would repeat one of them.
    EXPECT_EQ(s_Events, (std::vector<std::string>{"event 10", "callback 1999", "callback 2050", "callback 2300", "callback 2500", "event 11"}))
        << "no callback runs twice";
}

// A stand-in grab set: the loop only hands its pointer on.
char s_GrabSetStandIn;
// Counted at file level because the destroy function is a plain function pointer and cannot
// capture.
int s_GrabSetsDestroyed = 0;

TEST_F(ForwardLoopTest, AGrabPassWhoseTextureIsGrabbedOnceKeepsTheRunInOneJob)
{
    class FourJobDevice : public RecordingGfxDevice
    {
    public:
        int GetParallelRenderJobCount() const override { return 4; }
        int GetMinRenderNodesPerJob() const override { return 1; }
        // Notes the number of jobs and then hands them on, so the passes are still applied and can
        // be inspected.
        void RunRenderJobs(int jobCount, GfxRenderJobFunction function, GfxRenderJob* jobs, void* userData, GeometryJobFence fence) override
        {
            jobCounts.push_back(jobCount);
            RecordingGfxDevice::RunRenderJobs(jobCount, function, jobs, userData, fence);
        }
        std::vector<int> jobCounts;
    } fourJobs;
    // The grab functions are shared by all tests and are put back at the end.
    const GrabPassSetFunctions saved = GetGrabPassSetFunctions();
    GrabPassSetFunctions functions;
    functions.create = [] { return reinterpret_cast<GrabPassMap*>(&s_GrabSetStandIn); };
    // Texture 7 is grabbed once per run; the default texture (-1) at every grab pass.
    functions.prepare = [](GrabPassMap&, int32_t name) { return name == 7; };
    // Counts only if the pointer is the one `create` returned, so a wrong or null set would be
    // noticed.
    functions.destroy = [](GrabPassMap* set) { s_GrabSetsDestroyed += set == reinterpret_cast<GrabPassMap*>(&s_GrabSetStandIn) ? 1 : 0; };
    SetGrabPassSetFunctions(functions);
    s_GrabSetsDestroyed = 0;
    SetGfxDevice(&fourJobs);

    SharedMaterialData* material = MakeMaterial(0, {kLightModeAlways, kLightModeAlways});
    // A reference into the shader's description, through which the loop below changes the texture
    // name between runs without making a new material.
    ShaderPassDescription& grab = materials.loopShaders[StandInShader(0)].subShaders[0][1];
    grab.kind = kShaderPassKindGrab;
    RenderLoopContext& context =
        MakeContext({{material, Vector3f(0, 0, 2)}, {material, Vector3f(0, 0, 3)}, {material, Vector3f(0, 0, 4)}, {material, Vector3f(0, 0, 5)}});
    // Four nodes with two passes make 8 entries. On four jobs the chunk is max(1, 8 / 4 + 1) = 3,
    // which gives ranges of 3, 3 and 2, so three jobs. The texture that is grabbed once holds
    // everything in a single job instead.
    const struct
    {
        int32_t textureName;
        int jobs;
    } cases[] = {{7, 1}, {-1, 3}};
    for (const auto& c : cases)
    {
        grab.grabTextureName = c.textureName;
        fourJobs.jobCounts.clear();
        materials.appliedPasses.clear();
        GetRenderLoopPasses()->DoForwardShaderRenderLoop(context, context.opaque, kForwardLoopOpaque, 0);
        EXPECT_EQ(fourJobs.jobCounts, std::vector<int>{c.jobs}) << "grab texture " << c.textureName;
        // The check inside the loop would pass unseen if no pass had been applied at all.
        ASSERT_FALSE(materials.appliedPasses.empty());
        for (const TestAppliedPass& applied : materials.appliedPasses)
            EXPECT_EQ(applied.grabs, reinterpret_cast<GrabPassMap*>(&s_GrabSetStandIn)) << "passes are applied with the run's grab set";
    }
    EXPECT_EQ(s_GrabSetsDestroyed, 2) << "each run destroys the set it made";
    SetGfxDevice(&device);
    SetGrabPassSetFunctions(saved);
}

TEST_F(ForwardLoopTest, TheBatcherDropsDrawsWithoutAPassAndSplitsBatchesByDrawCallback)
{
    SharedMaterialData* material = MakeMaterial(0, {kLightModeAlways});
    RenderLoopContext& context = MakeContext({{material, Vector3f(0, 0, 1)}, {material, Vector3f(0, 0, 2)}, {material, Vector3f(0, 0, 3), -1, &OtherNodeDraw}});
    RenderNodeQueue& queue = context.sharedRenderData->mainQueue;
    // Mesh nodes batch through the device's mesh batching.
    SharedMeshData mesh;
    // The mesh is a local, while the queue lives until the fixture is torn down, so the nodes'
    // pointers are cleared again at the end.
    for (RenderNode& node : queue.nodes)
        node.mesh = &mesh;
    {
        // The three flags are dynamic batching, instancing and motion vectors, in this order. Only
        // dynamic batching is on, so a batch here never comes from instancing.
        RenderNodeBatcher batcher(device, passContext, queue, true, false, false);
        batcher.Add(0, 0);
        batcher.Flush();
        EXPECT_EQ(batcher.GetBatchCount(), 0u) << "no pass applied: the draw is dropped";

        EXPECT_NE(batcher.ApplyShaderPass(*material, StandInShader(0), 0, 0, false), kNoShaderPass);
        batcher.Add(0, 0);
        batcher.Add(1, 0);
        batcher.Flush();
        EXPECT_EQ(batcher.GetBatchCount(), 1u) << "one draw callback: one batch";
        batcher.Add(1, 0);
        batcher.Add(2, 0);
        batcher.Flush();
        // The count runs on from the one batch before: two more make three. Node 2 has the same
        // mesh and material as node 1 and is kept apart by its draw callback alone.
        EXPECT_EQ(batcher.GetBatchCount(), 3u) << "two draw callbacks: two batches";
    }
    // From here on applying the pass reports failure. A new batcher is made for this, with no pass
    // applied and its count at zero.
    materials.loopShaders[StandInShader(0)].channels = kPassNotApplied;
    RenderNodeBatcher batcher(device, passContext, queue, true, false, false);
    EXPECT_EQ(batcher.ApplyShaderPass(*material, StandInShader(0), 0, 0, false), kNoShaderPass);
    batcher.Add(0, 0);
    batcher.Flush();
    EXPECT_EQ(batcher.GetBatchCount(), 0u) << "a pass that failed to apply draws nothing";
    for (RenderNode& node : queue.nodes)
        node.mesh = nullptr;
}

// The instanced batches' uploads, as the device receives them.
class UploadCapturingDevice : public RecordingGfxDevice
{
public:
    void UpdateConstantBuffer(ConstantBufferKey key, const void* data, size_t length) override
    {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        // The bytes are copied because the caller's memory is only known to be valid during the
        // call.
        uploads.emplace_back(bytes, bytes + length);
        RecordingGfxDevice::UpdateConstantBuffer(key, data, length);
    }
    Vector4f VectorAt(size_t upload, size_t offset) const
    {
        Vector4f value;
        // Copied out and not cast, as the byte buffer promises no alignment for floats.
        std::memcpy(&value.x, uploads[upload].data() + offset, sizeof(value));
        return value;
    }
    std::vector<std::vector<uint8_t>> uploads;
};

// A pass with an instancing buffer of 8 instances: object matrix, the seven SH vectors,
// probe occlusion and both lightmap scale-offsets, 224 bytes each.
class InstancedBatchTest : public ForwardLoopTest
{
protected:
    // The parts add up: 64 bytes of matrix, 7 * 16 = 112 of SH up to offset 176, then three
    // vectors of 16 bytes at 176, 192 and 208, which end at 224. A part added in between moves all
    // the offsets after it.
    static constexpr int kStride = 224;
    static constexpr int kSHOffset = 64, kOcclusionOffset = 176, kLightmapOffset = 192, kDynamicLightmapOffset = 208;

    void SetUp() override
    {
        ForwardLoopTest::SetUp();
        // The caps are shared between tests, and TearDown puts the defaults back.
        GetInstancingCaps().flags = kInstancingSupported | kInstancingInConstantBuffers | kInstancingExactSize;
        GetInstancingCaps().maxBufferBytes = 65536;
        const int buffer = params.AddConstantBuffer("NuvroInstancingProps", 8 * kStride, 0, kGpuConstantBufferInstancing, nullptr);
        const int array = params.AddStruct(buffer, "props", 0, kStride, 8);
        params.AddMatrixParam(GetBuiltinInstancedArray(kInstancedObjectToWorld).arrayName, 0, 0, 0, 4, 4, buffer, array, 1, nullptr);
        // The SH vectors stand one after another, so vector `i` is at 64 + 16 * i and the seventh
        // at 160.
        for (int i = 0; i < 7; ++i)
            params.AddVectorParam(GetBuiltinInstancedArray(kInstancedSHAr + i).arrayName, kSHOffset + 16 * i, 0, 0, 4, buffer, array, nullptr);
        params.AddVectorParam(GetBuiltinInstancedArray(kInstancedProbesOcclusion).arrayName, kOcclusionOffset, 0, 0, 4, buffer, array, nullptr);
        params.AddVectorParam(GetBuiltinInstancedArray(kInstancedLightmapST).arrayName, kLightmapOffset, 0, 0, 4, buffer, array, nullptr);
        params.AddVectorParam(GetBuiltinInstancedArray(kInstancedDynamicLightmapST).arrayName, kDynamicLightmapOffset, 0, 0, 4, buffer, array, nullptr);

        material = MakeMaterial(0, {kLightModeAlways});
        // Instancing needs all of the following at once: the material's switch, a pass with an
        // instancing variant, and a program whose parameters contain the instancing buffer. Tests
        // take single ones away to see it refused.
        materials.loopMaterials[material].instancing = true;
        TestLoopShader& shader = materials.loopShaders[StandInShader(0)];
        shader.subShaders[0][0].hasInstancingVariant = true;
        // The shader only points at the parameter set, which belongs to the fixture. A test that
        // points it elsewhere has to set it back.
        shader.programs.stages[1] = &params;
    }
    void TearDown() override
    {
        // Reads the context, so every test of this fixture must have called MakeNodes.
        for (RenderNode& node : context->sharedRenderData->mainQueue.nodes)
            node.mesh = nullptr;
        GetInstancingCaps() = InstancingCaps();
        ForwardLoopTest::TearDown();
    }
    // Mesh nodes at x = 0, 1, 2, ... with their own lightmap scale-offsets.
    RenderNodeQueue& MakeNodes(int count)
    {
        std::vector<NodeSpec> specs;
        for (int i = 0; i < count; ++i)
            specs.push_back({material, Vector3f(float(i), 0, 5)});
        context = &MakeContext(specs);
        RenderNodeQueue& queue = context->sharedRenderData->mainQueue;
        for (int i = 0; i < count; ++i)
        {
            RenderNode& node = queue.nodes[size_t(i)];
            node.mesh = &mesh;
            node.data.lightmapIndex = 0;
            // Different for each node, so an instance that received its neighbour's values is
            // caught: node 0 has (1, 1, 0, 0.25) and node 2 has (3, 3, 1, 0.25).
            const float tiling[4] = {float(i + 1), float(i + 1), 0.5f * float(i), 0.25f};
            std::memcpy(node.data.lightmapTilingOffset, tiling, sizeof(tiling));
        }
        return queue;
    }
    void WriteSHAr(GfxDevice& target, float x)
    {
        // Writes the built-in vector directly and so takes the place of the loop's SH code, which
        // is not run in these tests.
        const Vector4f value(x, 2 * x, 3 * x, 1);
        std::memcpy(target.GetBuiltinParams().vectors[GetBuiltinVectorSlots().sh[0]], &value.x, sizeof(value));
    }

    GpuProgramParamSet params;
    SharedMaterialData* material = nullptr;
    RenderLoopContext* context = nullptr;
    SharedMeshData mesh;
};

TEST_F(InstancedBatchTest, EachInstanceCarriesTheBuiltinsTheCachesWroteForIt)
{
    RenderNodeQueue& queue = MakeNodes(3);
    // Handed to the batcher directly and never made the current device, so only what this batcher
    // sends is captured.
    UploadCapturingDevice capture;
    RenderNodeBatcher batcher(capture, passContext, queue, true, true, false);
    LightmapSTState lightmapST;
    ProbeOcclusionState occlusion;
    LightColorState lightColor;
    // Each cache is tied to its batcher before use, because it has to ask the batcher which values
    // are kept per instance and need no flush.
    lightmapST.Reset(batcher);
    occlusion.Reset(batcher);
    lightColor.Reset(batcher);
    const float color[4] = {1.0f, 0.5f, 0.25f, 1.0f};
    const int lightColorSlot = GetBuiltinVectorSlots().lightColor0;
    auto lightColorNow = [&] {
        const float* v = capture.GetBuiltinParams().vectors[lightColorSlot];
        return Vector4f(v[0], v[1], v[2], v[3]);
    };
    // The pass comes before any node. Only once it is applied does the batcher know the layout,
    // and with it what travels per instance.
    ASSERT_NE(batcher.ApplyShaderPass(*material, StandInShader(0), 0, 0, false, kRequestInstancing), kNoShaderPass);
    ASSERT_TRUE(batcher.IsInstancingSetUp());
    EXPECT_TRUE(passContext.keywords.IsEnabled(kKeywordInstancingOn));
    EXPECT_TRUE(batcher.InstancesSH() && batcher.InstancesProbeOcclusion() && batcher.InstancesLightmapST());
    // With per-instance SH the light colour goes out unscaled once; each instance's
    // occlusion rides in its nuvro_SHC.w.
    lightColor.Set(color, 0.9f);
    lightColor.Restore();
    EXPECT_EQ(lightColorNow(), Vector4f(1.0f, 0.5f, 0.25f, 1.0f));
    for (uint32_t i = 0; i < 3; ++i)
    {
        // An instance takes the values in force when it is added, so all of them are written
        // before its Add. Written afterwards, they would belong to the next instance.
        lightmapST.Set(queue.nodes[i]);
        occlusion.Set(Vector4f(0.25f * float(i), 1, 1, 1));
        WriteSHAr(capture, float(i));
        lightColor.Set(color, 0.1f * float(i));
        batcher.Add(i, 0);
    }
    // The occlusion passed along changed three times, yet the shared colour stayed unscaled.
    // Scaled by 0.2, say, it would have dimmed every instance of the batch.
    EXPECT_EQ(lightColorNow(), Vector4f(1.0f, 0.5f, 0.25f, 1.0f));
    EXPECT_EQ(batcher.GetBatchCount(), 0u) << "values kept per instance flush nothing";
    batcher.Flush();
    EXPECT_EQ(batcher.GetBatchCount(), 1u);
    ASSERT_EQ(capture.uploads.size(), 1u);
    ASSERT_GE(capture.uploads[0].size(), size_t(3 * kStride));
    for (int i = 0; i < 3; ++i)
    {
        const size_t base = size_t(i) * kStride;
        // Byte 48 is where the fourth column of the matrix starts, which holds the translation, so
        // it identifies the node by its x position.
        EXPECT_EQ(capture.VectorAt(0, base + 48), Vector4f(float(i), 0, 5, 1)) << "object position of instance " << i;
        EXPECT_EQ(capture.VectorAt(0, base + kSHOffset), Vector4f(float(i), 2.0f * float(i), 3.0f * float(i), 1)) << i;
        EXPECT_EQ(capture.VectorAt(0, base + kOcclusionOffset), Vector4f(0.25f * float(i), 1, 1, 1)) << i;
        EXPECT_EQ(capture.VectorAt(0, base + kLightmapOffset), Vector4f(float(i + 1), float(i + 1), 0.5f * float(i), 0.25f)) << i;
        // 96 bytes past the first SH vector is the seventh, nuvro_SHC, whose w carries the light's
        // occlusion. Instance 2 has 0.2 there.
        EXPECT_EQ(capture.VectorAt(0, base + kSHOffset + 96).w, 0.1f * float(i)) << "light occlusion of instance " << i;
    }
}

TEST_F(InstancedBatchTest, InstancingNeedsTheNodeTheMaterialThePassAndTheDevice)
{
    RenderNodeQueue& queue = MakeNodes(2);
    struct Case
    {
        const char* name;
        bool requested, motionVectors, materialOn, passVariant, deviceSupport;
        uint8_t nodeRequest;
        bool instanced;
    } cases[] = {
        {"everything", true, false, true, true, true, kRequestInstancing, true},
        {"loop did not ask", false, false, true, true, true, kRequestInstancing, false},
        {"motion vectors", true, true, true, true, true, kRequestInstancing, false},
        {"material off", true, false, false, true, true, kRequestInstancing, false},
        {"no instancing programs", true, false, true, false, true, kRequestInstancing, false},
        {"device without instancing", true, false, true, true, false, kRequestInstancing, false},
        {"node did not ask", true, false, true, true, true, 0, false},
    };
    for (const Case& c : cases)
    {
        materials.loopMaterials[material].instancing = c.materialOn;
        materials.loopShaders[StandInShader(0)].subShaders[0][0].hasInstancingVariant = c.passVariant;
        GetInstancingCaps().flags = c.deviceSupport ? kInstancingSupported | kInstancingInConstantBuffers | kInstancingExactSize : 0;
        RenderNodeBatcher batcher(device, passContext, queue, true, c.requested, c.motionVectors);
        ASSERT_NE(batcher.ApplyShaderPass(*material, StandInShader(0), 0, 0, false, c.nodeRequest), kNoShaderPass) << c.name;
        EXPECT_EQ(batcher.IsInstancingSetUp(), c.instanced) << c.name;
        // The pass context is shared by all rows. The first one turns the keyword on, so the
        // others also show that it is turned off again and not merely left alone.
        EXPECT_EQ(passContext.keywords.IsEnabled(kKeywordInstancingOn), c.instanced) << c.name;
        EXPECT_EQ(batcher.GetInstancingLayout() != nullptr, c.instanced) << c.name;
    }
    EXPECT_EQ(GetRenderNodeInstancingRequest(queue.nodes[0]), kRequestInstancing);
    queue.nodes[0].staticBatched = true;
    EXPECT_EQ(GetRenderNodeInstancingRequest(queue.nodes[0]), 0) << "a static batch's mesh is already combined";
    queue.nodes[0].staticBatched = false;
}

namespace
{
// Two empty functions that differ only in their address, by which a sprite node's draw routine is
// recognised.
void StandInSpriteDraw(const RenderNodeQueue&, uint32_t, uint32_t, int) {}
void StandInDeformedSpriteDraw(const RenderNodeQueue&, uint32_t, uint32_t, int) {}
} // namespace

TEST(RenderNodeInstancingRequest, SpriteNodesOnTheSharedGeometryAskForInstancing)
{
    // Registers the routine that stands for the shared sprite geometry. It is global and cleared
    // again at the end.
    SpriteRendererDrawRoutine() = &StandInSpriteDraw;
    SharedMeshData mesh;
    // A sprite or tilemap sprite asks for instancing only if its draw is the registered routine;
    // another routine means geometry of its own. A static batch never asks, and a node of another
    // type without a mesh does not either.
    const struct
    {
        const char* name;
        int32_t rendererType;
        bool withMesh;
        RenderNodeDraw draw;
        bool staticBatched;
        uint8_t request;
    } cases[] = {
        {"sprite", 3, false, &StandInSpriteDraw, false, kRequestInstancing},
        {"tilemap's sprite node", 4, false, &StandInSpriteDraw, false, kRequestInstancing},
        {"sprite deformed on the GPU", 3, false, &StandInDeformedSpriteDraw, false, 0},
        {"statically batched sprite", 3, false, &StandInSpriteDraw, true, 0},
        {"mesh", 1, true, nullptr, false, kRequestInstancing},
        {"other node", 9, false, &StandInDeformedSpriteDraw, false, 0},
    };
    for (const auto& c : cases)
    {
        RenderNode node;
        node.rendererType = c.rendererType;
        node.mesh = c.withMesh ? &mesh : nullptr;
        node.draw = c.draw;
        node.staticBatched = c.staticBatched;
        EXPECT_EQ(GetRenderNodeInstancingRequest(node), c.request) << c.name;
    }
    SpriteRendererDrawRoutine() = nullptr;
}

TEST_F(InstancedBatchTest, ANodeSheetTheLayoutCannotTakeKeepsItsBatchToItself)
{
    RenderNodeQueue& queue = MakeNodes(4);
    // Static so that the hook, a lambda without captures, can count in it. It is set to zero by a
    // statement of its own, as the initialiser of a static runs only once.
    static int s_Applied;
    s_Applied = 0;
    MeshRenderNodeHooks hooks = GetMeshRenderNodeHooks();
    // The hooks start as a copy of the installed ones, so only the one for custom properties is
    // replaced.
    const MeshRenderNodeHooks saved = hooks;
    hooks.applyCustomProperties = [](const RenderNode&, GfxDevice&) { ++s_Applied; };
    SetMeshRenderNodeHooks(hooks);
    // A texture is never per instance.
    TestGpuPropertyValues textured, other;
    textured.SetTexture(7, 3, 2);
    other.SetTexture(7, 4, 2);
    // Nodes 0 and 1 point to the same sheet object; node 2 has one with another texture, and node
    // 3 none.
    queue.nodes[0].customProperties.sheet = &textured;
    queue.nodes[1].customProperties.sheet = &textured;
    queue.nodes[2].customProperties.sheet = &other;
    UploadCapturingDevice capture;
    RenderNodeBatcher batcher(capture, passContext, queue, true, true, false);
    ASSERT_NE(batcher.ApplyShaderPass(*material, StandInShader(0), 0, 0, false, kRequestInstancing), kNoShaderPass);
    for (uint32_t i = 0; i < 4; ++i)
        batcher.Add(i, 0);
    batcher.Flush();
    // {0, 1} share their sheet, 2 has another, and 3 (no sheet) may not join 2's.
    EXPECT_EQ(batcher.GetBatchCount(), 3u);
    // Three batches but two applications: {0, 1} and {2} each have a sheet, and {3} has nothing to
    // apply.
    EXPECT_EQ(s_Applied, 2) << "each batch applies its non-instanced sheet once";
    SetMeshRenderNodeHooks(saved);
    // The sheets are locals of this test, and the queue must not keep pointers to them.
    for (RenderNode& node : queue.nodes)
        node.customProperties.sheet = nullptr;
}

namespace
{
// The nodes drawn by their own callback and whether the pass they drew with was instanced.
std::vector<std::pair<uint32_t, bool>> s_CallbackDraws;
// Must be set before the first draw is recorded, since the recorder dereferences it.
const ShaderPassContext* s_CallbackPassContext = nullptr;
void RecordCallbackDraw(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int)
{
    s_CallbackDraws.emplace_back(nodeIndex, s_CallbackPassContext->keywords.IsEnabled(kKeywordInstancingOn));
}
void InstancedMeshDraw(const RenderNodeQueue&, uint32_t, uint32_t, int) {}
} // namespace

TEST_F(InstancedBatchTest, NodesThatDrawThemselvesLeaveAnInstancedMaterialsBatches)
{
    // Nodes that draw a mesh through their own callback (applying sheets of their own) and
    // are kept out of batches, beside a plain mesh node, all of one instanced material:
    // each such node draws once, itself, with a pass that is not instanced.
    RenderNodeQueue& queue = MakeNodes(3);
    queue.nodes[0].draw = &InstancedMeshDraw;
    for (uint32_t i : {1u, 2u})
    {
        queue.nodes[i].rendererType = 12;
        queue.nodes[i].draw = &RecordCallbackDraw;
        // This flag is what makes the node ask for no instancing. Its mesh and material alone
        // would let it join the instanced batch of node 0.
        queue.nodes[i].transformFlags |= kRenderNodeNoBatching;
    }
    for (const RenderNode& node : queue.nodes)
        ASSERT_NE(GetRenderNodeBatchFunction(node), nullptr) << "each node draws a mesh";
    EXPECT_EQ(GetRenderNodeInstancingRequest(queue.nodes[0]), kRequestInstancing);
    EXPECT_EQ(GetRenderNodeInstancingRequest(queue.nodes[1]), 0) << "a node kept out of batches asks for no instancing";

    s_CallbackDraws.clear();
    s_CallbackPassContext = &passContext;
    CullResults results;
    DoForwardShaderRenderLoop(*context, context->opaque, &results, true, false, true, 0);
    // The order of the two draws is not what is tested, so they are sorted. A node drawn twice
    // would still show up as a third record.
    std::sort(s_CallbackDraws.begin(), s_CallbackDraws.end());
    EXPECT_EQ(s_CallbackDraws, (std::vector<std::pair<uint32_t, bool>>{{1u, false}, {2u, false}}));

    // The batcher alone, with the pass applied as every loop applies it for such a node.
    s_CallbackDraws.clear();
    {
        // There is no explicit flush; the draws have to be out by the time the batcher's scope
        // ends.
        RenderNodeBatcher batcher(device, passContext, queue, true, true, false);
        ASSERT_NE(batcher.ApplyShaderPass(*material, StandInShader(0), 0, 0, false, GetRenderNodeInstancingRequest(queue.nodes[1])), kNoShaderPass);
        EXPECT_FALSE(batcher.IsInstancingSetUp());
        batcher.Add(1, 0);
        batcher.Add(2, 0);
    }
    EXPECT_EQ(s_CallbackDraws, (std::vector<std::pair<uint32_t, bool>>{{1u, false}, {2u, false}}));
}

// The nodes drawn and the nuvro_SHAr.w each saw, whether drawn alone or in a mesh batch.
std::vector<std::pair<uint32_t, float>> s_SHSeen;
const RenderNodeQueue* s_SHQueue = nullptr;
// Looked up by name in the test before drawing. -1 stands for not looked up and must not be used
// as an index.
int s_SHArSlot = -1;
void RecordSHOfDraw(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int)
{
    s_SHSeen.emplace_back(nodeIndex, GetGfxDevice().GetBuiltinParams().vectors[s_SHArSlot][3]);
}

TEST_F(ForwardLoopTest, ABatchEndsBeforeTheNextObjectsSHIsWritten)
{
    // Two mesh objects of one material whose light blocks are equal, but only the first
    // has a light that goes to its SH: they may not share one batch's SH.
    SharedMaterialData* material = MakeMaterial(0, {kLightModeForwardBase});
    RenderLoopContext& context = MakeContext({{material, Vector3f(0, 0, 5), -1, &RecordSHOfDraw}, {material, Vector3f(0, 0, 6), -1, &RecordSHOfDraw}});
    SharedCameraRenderData& shared = *context.sharedRenderData;
    SharedMeshData mesh;
    for (RenderNode& node : shared.mainQueue.nodes)
        node.mesh = &mesh;
    // A light that is not important gets no pixel light of its own and ends up in the SH of the
    // objects it reaches.
    ActiveLight& active = shared.lights.Append();
    active.light = new SharedLightData();
    active.light->type = kLightDirectional;
    active.type = kLightDirectional;
    active.renderMode = kLightRenderModeNotImportant;
    active.cullingMask = 0xFFFFFFFFu;
    shared.objectLights.entries.push_back(LightEntry{0, 1.0f});
    // Object `n` owns the entries from offsets[n] up to offsets[n + 1], so there is one offset
    // more than there are objects. With 0, 1, 1 the first object has the light and the second has
    // none.
    shared.objectLights.offsets.push_back(0);
    shared.objectLights.offsets.push_back(1);
    shared.objectLights.offsets.push_back(1);

    // A batch of several nodes prepares each node's buffers while it draws.
    s_SHSeen.clear();
    s_SHQueue = &shared.mainQueue;
    s_SHArSlot = BuiltinVectorIndex("nuvro_SHAr");
    const MeshRenderNodeHooks saved = GetMeshRenderNodeHooks();
    MeshRenderNodeHooks hooks;
    hooks.prepareBuffers = [](const RenderNode& node, uint32_t, PreparedMeshBuffers&) {
        // The hook is given the node and not its number, which follows from the node's place in
        // the queue's array. This holds only while the node is one of that very queue.
        RecordSHOfDraw(*s_SHQueue, uint32_t(&node - s_SHQueue->nodes.data()), 0, 0);
        return false;
    };
    SetMeshRenderNodeHooks(hooks);
    CullResults results;
    DoForwardShaderRenderLoop(context, context.opaque, &results, true, false, true, 0);
    SetMeshRenderNodeHooks(saved);
    for (RenderNode& node : shared.mainQueue.nodes)
        node.mesh = nullptr;
    ASSERT_EQ(s_SHSeen.size(), 2u);
    EXPECT_EQ(s_SHSeen[0].first, 0u);
    EXPECT_NE(s_SHSeen[0].second, 0.0f) << "the first object draws with the light in its SH";
    EXPECT_EQ(s_SHSeen[1].first, 1u);
    // Had both nodes gone into one batch, the second would have been drawn with the SH of the
    // first, or the first with the zero of the second.
    EXPECT_EQ(s_SHSeen[1].second, 0.0f) << "the second with none";
}

TEST_F(ForwardLoopTest, LightBlocksWithinAMillionthShareTheSetUp)
{
    dynamic_array<uint8_t> buffer(kMemTempAlloc);
    AppendEmptyForwardLightBlock(buffer, 0);
    AppendEmptyForwardLightBlock(buffer, 0);
    AppendEmptyForwardLightBlock(buffer, 1);
    // Blocks without lights all have this size and lie back to back, so the three begin at 0, size
    // and 2 * size.
    const int32_t size = int32_t(ForwardLightBlock::SizeFor(0));
    // The block is written in place through the reference. Nothing may be appended after this, as
    // the buffer could move when it grows.
    ForwardLightBlock& a = const_cast<ForwardLightBlock&>(ForwardLightBlockAt(buffer, 0));
    ForwardLightBlock& b = const_cast<ForwardLightBlock&>(ForwardLightBlockAt(buffer, size));
    EXPECT_TRUE(LightBlocksEqual(a, b));
    // A difference of 5e-7 lies below the tolerance of a millionth, and the 2e-6 further down lies
    // above it.
    b.pixelFade = 1.0f - 5e-7f;
    EXPECT_TRUE(LightBlocksEqual(a, b));
    b.pixelFade = 1.0f - 2e-6f;
    EXPECT_FALSE(LightBlocksEqual(a, b));
    EXPECT_FALSE(LightBlocksEqual(a, ForwardLightBlockAt(buffer, 2 * size))) << "probe mode 0 against not 0";
}

TEST_F(ForwardLoopTest, LODFadeIsSentWhenItsSixteenthOrSignChanges)
{
    // Compared in steps of a sixteenth: 0.5 and 0.52 are 8 and 8.32 sixteenths, the same step,
    // while 0.57 is 9.12 and the next. Nearness alone does not matter, as 0.49 to 0.51 crosses
    // from step 7 to 8. A tiny drift such as -0.5 to -0.5000005 is not sent.
    const struct
    {
        float from, to;
        bool sent;
    } cases[] = {
        {0.5f, 0.52f, false}, {0.5f, 0.57f, true}, {0.51f, 0.52f, false}, {0.49f, 0.51f, true}, {0.0f, 0.0f, false},
        {0.0f, 0.1f, true},   {-0.5f, -0.5000005f, false}, {-0.5f, -0.5001f, true}, {0.5f, -0.5f, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LODFadeState::Differs(c.from, c.to), c.sent) << c.from << " -> " << c.to;
    const Vector4f v = ComputeLODFadeVector(-1.0f);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    // Even for a full fade the step stays at 15 sixteenths and does not reach 1.
    EXPECT_FLOAT_EQ(v.y, 15.0f / 16.0f);
}
TEST_F(ForwardLoopTest, ForwardAddDrawsOncePerAdditionalLightWithItsScissorAndNeverBatches)
{
    SharedMaterialData* material = MakeMaterial(0, {kLightModeForwardBase, kLightModeForwardAdd});
    // Marks the subshader as having an additive pass; the light modes given above do not set this
    // flag.
    materials.loopShaders[StandInShader(0)].subShaderFlags = kSubShaderHasForwardAdd;
    RenderLoopContext& context = MakeContext({{material, Vector3f(0, 0, 5)}, {material, Vector3f(0, 0, 6)}});
    SharedCameraRenderData& shared = *context.sharedRenderData;
    // Three important point lights reach node 0, none reaches node 1.
    for (int i = 0; i < 3; ++i)
        AddImportantLight(shared, kLightPoint, Rectf(0.1f * float(i), 0.0f, 0.5f, 0.5f));
    shared.lights.numPointLights = 3;
    // An entry is a light's index and its sort value. The values fall, so the lights are taken in
    // the order 0, 1, 2.
    shared.objectLights.entries.push_back(LightEntry{0, 1003.0f});
    shared.objectLights.entries.push_back(LightEntry{1, 1002.0f});
    shared.objectLights.entries.push_back(LightEntry{2, 1001.0f});
    shared.objectLights.offsets.push_back(0);
    shared.objectLights.offsets.push_back(3);
    shared.objectLights.offsets.push_back(3);
    CullResults results;
    device.SetViewport(RectInt{0, 0, 100, 100});
    DoForwardShaderRenderLoop(context, context.opaque, &results, true, false, true, 0);

    // First passes sort before second passes: both base passes, then node 0's additive
    // pass once per light; node 1 has no additional light and no additive entry.
    std::vector<uint32_t> nodes;
    for (const RecordedDraw& draw : s_Draws)
        nodes.push_back(draw.node);
    // The objects are not finished one at a time: both base passes come first and only then the
    // three additive draws of node 0.
    EXPECT_EQ(nodes, (std::vector<uint32_t>{0, 1, 0, 0, 0}));
    ASSERT_EQ(s_Draws.size(), 5u);
    EXPECT_FALSE(s_Draws[0].scissored);
    EXPECT_FALSE(s_Draws[1].scissored);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_TRUE(s_Draws[size_t(2 + i)].scissored) << i;
        // The rectangles are fractions of the viewport. Light 2 begins at 0.2 of 100 pixels and is
        // half as wide as the view, which gives {20, 0, 50, 50}.
        EXPECT_EQ(s_Draws[size_t(2 + i)].scissor, (RectInt{10 * i, 0, 50, 50})) << i;
    }
    EXPECT_FALSE(device.IsScissorEnabled()) << "the scissor is restored after each light";
    int additive = 0;
    for (const TestAppliedPass& applied : materials.appliedPasses)
        additive += applied.pass == 1 ? 1 : 0;
    EXPECT_EQ(additive, 3) << "each additive draw applies its pass";
}

TEST_F(ForwardLoopTest, LightsDrawWithTheSceneCookieAndAttenuationTexturesAndObjectsWithTheAmbientProbe)
{
    TestTexture* cookie = MakeTexture(8, 8);
    TestTexture* attenuation = MakeTexture(16, 1);
    // Statics, because the lighting functions are plain function pointers and their lambdas cannot
    // capture.
    static Texture* s_Cookie;
    static Texture* s_Attenuation;
    static SphericalHarmonicsL2 s_Ambient;
    s_Cookie = cookie;
    s_Attenuation = attenuation;
    s_Ambient.SetZero();
    // One non-zero coefficient is enough to make the ambient visible in nuvro_SHAr.w.
    s_Ambient.GetCoefficient(0, 0) = 1.0f;

    SharedMaterialData* material = MakeMaterial(0, {kLightModeForwardBase, kLightModeForwardAdd});
    materials.loopShaders[StandInShader(0)].subShaderFlags = kSubShaderHasForwardAdd;
    RenderLoopContext& context = MakeContext({{material, Vector3f(0, 0, 5)}});
    SharedCameraRenderData& shared = *context.sharedRenderData;
    for (int type : {kLightSpot, kLightPoint})
    {
        ActiveLight& active = shared.lights.Append();
        active.light = new SharedLightData();
        active.light->type = type;
        active.type = type;
        active.renderMode = kLightRenderModeImportant;
        active.cullingMask = 0xFFFFFFFFu;
        active.screenRects[0] = Rectf(0, 0, 1, 1);
    }
    shared.objectLights.entries.push_back(LightEntry{0, 1002.0f});
    shared.objectLights.entries.push_back(LightEntry{1, 1001.0f});
    shared.objectLights.offsets.push_back(0);
    shared.objectLights.offsets.push_back(2);
    const int32_t lightTexture = GetPropertyNameID("_LightTexture0");
    std::vector<uint32_t> additiveTextures;
    float baseAmbient = -1.0f;
    // Captures locals of this test by reference, so it has to be removed before they go. Pass 0 is
    // the base pass and pass 1 the additive one.
    materials.onApply = [&](const ShaderPassContext& applied, int pass) {
        const int index = applied.properties.FindPropertyIndex(lightTexture, kShaderPropTexture);
        if (pass == 1 && index >= 0)
            additiveTextures.push_back(applied.properties.GetTextureValue(index)->textureID);
        if (pass == 0)
            baseAmbient = BuiltinVector("nuvro_SHAr").w;
    };
    CullResults results;
    device.SetViewport(RectInt{0, 0, 100, 100});

    // Without render settings and built-in textures: texture id 0 and no ambient light.
    DoForwardShaderRenderLoop(context, context.opaque, &results, true, false, true, 0);
    // Two values and not an empty list: the property is set for each light even if there is no
    // texture, and carries id 0.
    EXPECT_EQ(additiveTextures, (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(baseAmbient, 0.0f);

    SceneLightingFunctions& lighting = GetSceneLightingFunctions();
    lighting.getDefaultSpotCookie = [] { return s_Cookie; };
    lighting.getAttenuationTexture = [] { return s_Attenuation; };
    lighting.getAmbientProbe = [] { return static_cast<const SphericalHarmonicsL2*>(&s_Ambient); };
    // Emptied for the second run, whereas baseAmbient is simply overwritten by it.
    additiveTextures.clear();
    DoForwardShaderRenderLoop(context, context.opaque, &results, true, false, true, 0);
    ResetSceneLightingFunctions();
    materials.onApply = nullptr;
    // The spot light without a cookie of its own takes the scene's; the point light the ramp.
    EXPECT_EQ(additiveTextures, (std::vector<uint32_t>{cookie->GetTextureID().m_ID, attenuation->GetTextureID().m_ID}));
    // With an id of 0 the check above could not be told from the run without textures.
    EXPECT_NE(cookie->GetTextureID().m_ID, 0u);
    EXPECT_GT(baseAmbient, 0.0f) << "the base pass draws with the ambient probe";
}

// Each light with a cookie of its own is drawn with that cookie, not the scene's: the main
// directional light in the base pass, a spot and a point light (a cube cookie) each in its
// additive pass; the job reads the cookie from the light's description alone.
TEST_F(ForwardLoopTest, LightsWithCookiesOfTheirOwnDrawWithThem)
{
    TestTexture* sceneCookie = MakeTexture(8, 8);
    static Texture* s_SceneCookie;
    s_SceneCookie = sceneCookie;
    // Three different ids show which light's cookie was bound. The point light needs a cube, so
    // the dimension is stored along with the id.
    const struct
    {
        int type;
        uint32_t cookieID;
        int dimension;
    } lights[] = {{kLightDirectional, 901, kTexDim2D}, {kLightSpot, 902, kTexDim2D}, {kLightPoint, 903, kTexDimCUBE}};

    SharedMaterialData* material = MakeMaterial(0, {kLightModeForwardBase, kLightModeForwardAdd});
    materials.loopShaders[StandInShader(0)].subShaderFlags = kSubShaderHasForwardAdd;
    RenderLoopContext& context = MakeContext({{material, Vector3f(0, 0, 5)}});
    SharedCameraRenderData& shared = *context.sharedRenderData;
    float priority = 1003.0f;
    for (const auto& light : lights)
    {
        ActiveLight& active = shared.lights.Append();
        active.light = new SharedLightData();
        active.light->type = light.type;
        active.light->hasCookie = 1;
        // Writes the id and the dimension as the first two words of the stored texture value. No
        // texture object exists behind these ids, so drawing must get by with the description.
        const int32_t words[2] = {int32_t(light.cookieID), light.dimension};
        std::memcpy(active.light->cookie.bytes, words, sizeof(words));
        active.type = light.type;
        active.renderMode = kLightRenderModeImportant;
        active.cullingMask = 0xFFFFFFFFu;
        active.screenRects[0] = Rectf(0, 0, 1, 1);
        // The index follows from the element's address in the table, which works because the loop
        // variable is a reference.
        shared.objectLights.entries.push_back(LightEntry{int(&light - lights), priority});
        priority -= 1.0f;
    }
    shared.objectLights.offsets.push_back(0);
    shared.objectLights.offsets.push_back(3);
    const int32_t lightTexture = GetPropertyNameID("_LightTexture0");
    std::vector<std::pair<int, uint32_t>> drawn;
    materials.onApply = [&](const ShaderPassContext& applied, int pass) {
        const int index = applied.properties.FindPropertyIndex(lightTexture, kShaderPropTexture);
        drawn.emplace_back(pass, index >= 0 ? applied.properties.GetTextureValue(index)->textureID : 0u);
    };
    GetSceneLightingFunctions().getDefaultSpotCookie = [] { return s_SceneCookie; };
    CullResults results;
    device.SetViewport(RectInt{0, 0, 100, 100});
    DoForwardShaderRenderLoop(context, context.opaque, &results, true, false, true, 0);
    ResetSceneLightingFunctions();
    materials.onApply = nullptr;
    // The first pair is the base pass with the directional light's cookie, followed by the two
    // additive draws in the order of the lights' values.
    EXPECT_EQ(drawn, (std::vector<std::pair<int, uint32_t>>{{0, 901u}, {1, 902u}, {1, 903u}}));
    // Were the scene cookie's id 902 by chance, the spot light could have used it without being
    // noticed.
    EXPECT_NE(sceneCookie->GetTextureID().m_ID, 902u);
}

TEST_F(ForwardLoopTest, AForwardBaseObjectWithoutAMainLightDrawsWithTheShadowmaskKeywordCleared)
{
    SharedMaterialData* material = MakeMaterial(0, {kLightModeForwardBase});
    RenderLoopContext& context = MakeContext({{material, Vector3f(0, 0, 5)}});
    // Turned on beforehand, since a run that never touched the keyword would otherwise pass as
    // well. It is turned off again afterwards because the pass context outlives the run.
    GetCameraPassContext().keywords.Enable(15);
    CullResults results;
    DoForwardShaderRenderLoop(context, context.opaque, &results, true, false, true, 0);
    GetCameraPassContext().keywords.Disable(15);
    ASSERT_EQ(materials.appliedPasses.size(), 1u);
    EXPECT_FALSE(materials.appliedPasses[0].keywords.IsEnabled(15));
    EXPECT_EQ(s_Draws.size(), 1u);
}
} // namespace

namespace
{
// The cube texture id and the probe-0 box minimum's w (the blend factor) each draw saw.
std::vector<std::pair<int32_t, float>> s_ProbeDraws;
void RecordProbeDraw(const RenderNodeQueue&, uint32_t, uint32_t, int)
{
    int texture = -1, boxMin = -1;
    ASSERT_TRUE(FindBuiltinTextureName("nuvro_SpecCube0", &texture));
    ASSERT_TRUE(FindBuiltinVectorParam("nuvro_SpecCube0_BoxMin", &boxMin));
    const BuiltinShaderParams& builtins = GetGfxDevice().GetBuiltinParams();
    int32_t id = 0;
    // The texture's id is the first word of the stored value.
    std::memcpy(&id, &builtins.textures[texture], sizeof(id));
    s_ProbeDraws.push_back({id, builtins.vectors[boxMin][3]});
}
} // namespace

TEST_F(ForwardLoopTest, ObjectsDrawWithTheirReflectionProbesOrTheDefaultReflection)
{
    s_ProbeDraws.clear();
    SharedMaterialData* material = MakeMaterial(0, {kLightModeForwardBase});
    // Node 0 blends probes and overlaps the probe's box; node 1 uses none.
    RenderLoopContext& context = MakeContext({{material, Vector3f(0, 0, 5), -1, &RecordProbeDraw}, {material, Vector3f(0, 0, 6), -1, &RecordProbeDraw}});
    SharedCameraRenderData& shared = *context.sharedRenderData;
    RenderNode& blended = shared.mainQueue.nodes[0];
    // Sets the renderer's reflection probe usage to 1, which is what makes node 0 look for probes
    // at all.
    blended.data.flags |= 1u << kRendererReflectionProbeShift;
    const float samplingBox[6] = {0, 0, 5, 0.5f, 0.5f, 0.5f};
    RenderNodeExtras extras;
    blended.extras = &extras;
    std::memcpy(extras.reflectionProbeData, samplingBox, sizeof(samplingBox));

    ReflectionProbeCullingData source;
    source.defaultBlock = MakeDefaultReflectionBlock(5, Vector4f(1, 1, 0, 0));
    // The box reaches from z = 1 to z = 9 and so contains node 1 as well. That node gets the
    // default reflection because it uses no probes and lists none, not because it lies too far
    // away.
    source.boxes.push_back(AABB(Vector3f(0, 0, 5), Vector3f(4, 4, 4)));
    ReflectionProbeRecord record;
    record.texture = 77;
    source.records.push_back(record);
    shared.reflectionProbeData.CopyFrom(source);
    VisibleReflectionProbe visible;
    visible.record = record;
    visible.box = source.boxes[0];
    visible.index = 0;
    shared.reflectionProbes.push_back(visible);
    // Node 0 lists the probe, node 1 nothing.
    shared.objectReflectionProbes.entries.push_back(0);
    // The offsets 0, 1, 1 give node 0 the one entry and node 1 an empty range.
    for (int32_t offset : {0, 1, 1})
        shared.objectReflectionProbes.offsets.push_back(offset);

    // Null cull results are allowed here: the objects are drawn without lights of their own.
    DoForwardShaderRenderLoop(context, context.opaque, nullptr, true, false, true, 0);
    ASSERT_EQ(s_ProbeDraws.size(), 2u);
    EXPECT_EQ(s_ProbeDraws[0].first, 77) << "the probe reaching the object";
    EXPECT_EQ(s_ProbeDraws[1].first, 5) << "the scene's default reflection";
    EXPECT_EQ(s_ProbeDraws[1].second, 1.0f) << "the default blend is wholly probe 0";
}

namespace
{
struct ProbeVolumeDraw
{
    int32_t texture;
    Vector4f minimum, sizeInverse, parameters;
};
std::vector<ProbeVolumeDraw> s_VolumeDraws;
void RecordProbeVolumeDraw(const RenderNodeQueue&, uint32_t, uint32_t, int)
{
    const BuiltinVectorSlots& slots = GetBuiltinVectorSlots();
    ASSERT_GE(slots.probeVolumeSH, 0);
    const BuiltinShaderParams& builtins = GetGfxDevice().GetBuiltinParams();
    auto vector = [&](int slot) { return Vector4f(builtins.vectors[slot][0], builtins.vectors[slot][1], builtins.vectors[slot][2], builtins.vectors[slot][3]); };
    ProbeVolumeDraw draw;
    std::memcpy(&draw.texture, &builtins.textures[slots.probeVolumeSH], sizeof(draw.texture));
    draw.minimum = vector(slots.probeVolumeMin);
    draw.sizeInverse = vector(slots.probeVolumeSizeInv);
    draw.parameters = vector(slots.probeVolumeParams);
    s_VolumeDraws.push_back(draw);
}
} // namespace

TEST_F(ForwardLoopTest, ObjectsDrawWithTheirProxyVolumeOrTheDisabledDefaults)
{
    s_VolumeDraws.clear();
    SharedMaterialData* material = MakeMaterial(0, {kLightModeForwardBase});
    RenderLoopContext& context = MakeContext({{material, Vector3f(0, 0, 5), -1, &RecordProbeVolumeDraw},
                                              {material, Vector3f(0, 0, 6), -1, &RecordProbeVolumeDraw},
                                              {material, Vector3f(0, 0, 7), -1, &RecordProbeVolumeDraw}});
    SharedCameraRenderData& shared = *context.sharedRenderData;
    // Without this flag the job leaves the proxy volumes alone altogether and the recorder would
    // see none.
    shared.lightingSettings.hasLightProbes = true;
    LightProbeProxyVolumeRecord volume;
    volume.texture = 41;
    volume.alternateTexture = 42;
    volume.texelSize = 0.125f;
    volume.center = Vector3f(1, 2, 3);
    volume.extents = Vector3f(1, 2, 4);
    volume.volumeSpace = true;
    shared.proxyVolumes.push_back(volume);
    // Node 0 and 1 sample the volume, node 2 names one the scene does not have.
    shared.mainQueue.nodes[0].proxyVolumeIndex = 0;
    shared.mainQueue.nodes[1].proxyVolumeIndex = 0;
    // The scene has a single volume, so index 3 lies past the end and must be treated as no volume
    // and never be read.
    shared.mainQueue.nodes[2].proxyVolumeIndex = 3;

    DoForwardShaderRenderLoop(context, context.opaque, nullptr, true, false, true, 0);
    ASSERT_EQ(s_VolumeDraws.size(), 3u);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ(s_VolumeDraws[i].texture, 41);
        // The minimum is the centre less the extents: (1 - 1, 2 - 2, 3 - 4). The inverse size
        // below is one over twice the extents, so (1/2, 1/4, 1/8).
        EXPECT_EQ(s_VolumeDraws[i].minimum, Vector4f(0, 0, -1, 0));
        EXPECT_EQ(s_VolumeDraws[i].sizeInverse, Vector4f(0.5f, 0.25f, 0.125f, 0));
        EXPECT_EQ(s_VolumeDraws[i].parameters, Vector4f(1, 1, 0.125f, 0));
    }
    EXPECT_EQ(s_VolumeDraws[2].texture, 0);
    EXPECT_EQ(s_VolumeDraws[2].sizeInverse, Vector4f(1, 1, 1, 0)) << "no volume: the disabled defaults";
    EXPECT_EQ(s_VolumeDraws[2].parameters, Vector4f(0, 0, 0, 0));
}

TEST_F(ForwardLoopTest, AProxyVolumeIsSentOnlyWhenItsIndexOrProbeModeChanges)
{
    RenderNodeQueue queue(kMemTempJobAlloc);
    RenderNodeBatcher batcher(device, passContext, queue, false, false, false);
    dynamic_array<LightProbeProxyVolumeRecord> volumes(kMemTempAlloc);
    LightProbeProxyVolumeRecord volume;
    volume.texture = 7;
    volume.alternateTexture = 8;
    volumes.push_back(volume);
    volumes.push_back(LightProbeProxyVolumeRecord()); // sampled nothing: falls back
    ProbeVolumeState state;
    state.Reset(batcher);
    const int slot = GetBuiltinVectorSlots().probeVolumeSH;
    ASSERT_GE(slot, 0);
    BuiltinShaderParams& builtins = device.GetBuiltinParams();
    auto texture = [&] {
        int32_t id = 0;
        std::memcpy(&id, &builtins.textures[slot], sizeof(id));
        return id;
    };
    // The rows run on one state object and build on each other, so their order matters: whether a
    // row sends anything depends on the row before it.
    const struct
    {
        int32_t index, mode;
        int32_t texture; // -1: nothing sent, the marker stays
    } cases[] = {
        {0, 2, 7},   // a volume for baked probes
        {0, 2, -1},  // the same pair again
        {0, 3, 8},   // realtime and baked: the alternate texture
        {-1, 3, 0},  // no volume
        {5, 3, -1},  // beyond the list is no volume too
        {0, 3, 8},
        {1, 3, 0},   // a volume without textures is sent as none
        {-1, 3, -1}, // and is the same as none
    };
    for (const auto& c : cases)
    {
        // All bits set read back as -1. If that value is still there after Apply, nothing was
        // written.
        std::memset(&builtins.textures[slot], 0xFF, sizeof(int32_t));
        state.Apply(volumes, c.index, c.mode);
        EXPECT_EQ(texture(), c.texture) << c.index << " mode " << c.mode;
    }
}

namespace
{
// File-level, as the replaced state functions cannot capture, and emptied at the start of the
// test.
std::vector<const SharedLightData*> s_ShadowmaskLights;
std::vector<std::pair<const RenderNode*, bool>> s_LightmapKeywordCalls;
} // namespace

TEST_F(ForwardLoopTest, LightingSetsTheLightmapKeywordsPerSetUpAndTheShadowmaskChannelOfEveryLightDrawn)
{
    s_ShadowmaskLights.clear();
    s_LightmapKeywordCalls.clear();
    LightmapShaderStateFunctions& functions = GetLightmapShaderStateFunctions();
    functions.setupLightmapKeywords = [](const RenderNode& node, ShaderPassContext&) { s_LightmapKeywordCalls.push_back({&node, false}); };
    functions.setupShadowmaskChannel = [](bool noShadowmask, const SharedLightData& light, ShaderPassContext&) {
        s_ShadowmaskLights.push_back(&light);
        // An expectation inside the function is checked at every call, so for the base pass and
        // for both additive draws.
        EXPECT_TRUE(noShadowmask) << "no quality level asks for a shadowmask";
    };
    SharedMaterialData* material = MakeMaterial(0, {kLightModeForwardBase, kLightModeForwardAdd});
    materials.loopShaders[StandInShader(0)].subShaderFlags = kSubShaderHasForwardAdd;
    RenderLoopContext& context = MakeContext({{material, Vector3f(0, 0, 5)}});
    SharedCameraRenderData& shared = *context.sharedRenderData;
    // A main directional light and two important point lights reach the node.
    const int types[] = {kLightDirectional, kLightPoint, kLightPoint};
    for (int type : types)
        AddImportantLight(shared, type, Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    // The counts of the snapshot are kept by hand and have to agree with the lights just appended,
    // with the directional light first.
    shared.lights.hasMainLight = 1;
    shared.lights.numDirLights = 1;
    shared.lights.numPointLights = 2;
    for (int32_t i = 0; i < 3; ++i)
        shared.objectLights.entries.push_back(LightEntry{i, 1003.0f - float(i)});
    shared.objectLights.offsets.push_back(0);
    shared.objectLights.offsets.push_back(3);
    CullResults results;
    device.SetViewport(RectInt{0, 0, 100, 100});
    DoForwardShaderRenderLoop(context, context.opaque, &results, true, false, true, 0);
    // Done before the assertions, because a failing ASSERT leaves the test at once and would skip
    // it.
    ResetLightmapShaderStateFunctions();

    ASSERT_EQ(s_Draws.size(), 3u) << "the base pass, then one additive draw per point light";
    // Additive entries leave the job's loop before the step that sets lightmap keywords, so two
    // more draws add no calls.
    EXPECT_EQ(s_LightmapKeywordCalls.size(), 1u) << "the base pass's set-up";
    ASSERT_EQ(s_ShadowmaskLights.size(), 3u);
    EXPECT_EQ(s_ShadowmaskLights[0], shared.lights.lights[0].light) << "the main light of the base pass";
    EXPECT_EQ(s_ShadowmaskLights[1], shared.lights.lights[1].light);
    EXPECT_EQ(s_ShadowmaskLights[2], shared.lights.lights[2].light);
}

TEST_F(InstancedBatchTest, ABatchIsToldWhenItsInstancesCarryLightOcclusionWithoutProbeOcclusion)
{
    RenderNodeQueue& queue = MakeNodes(1);
    // The same instanced layout less its probe occlusion.
    GpuProgramParamSet withoutOcclusion;
    const int buffer = withoutOcclusion.AddConstantBuffer("NuvroInstancingProps", 8 * kStride, 0, kGpuConstantBufferInstancing, nullptr);
    const int array = withoutOcclusion.AddStruct(buffer, "props", 0, kStride, 8);
    withoutOcclusion.AddMatrixParam(GetBuiltinInstancedArray(kInstancedObjectToWorld).arrayName, 0, 0, 0, 4, 4, buffer, array, 1, nullptr);
    for (int i = 0; i < 7; ++i)
        withoutOcclusion.AddVectorParam(GetBuiltinInstancedArray(kInstancedSHAr + i).arrayName, kSHOffset + 16 * i, 0, 0, 4, buffer, array, nullptr);
    // There is a gap only if both hold: the SH carry a light's occlusion per instance, and the
    // layout has no place for the probe occlusion that belongs with it.
    const struct
    {
        bool layoutHasOcclusion, perInstanceSH, gap;
    } cases[] = {
        {false, true, true},
        {true, true, false},   // the occlusion travels beside the SH
        {false, false, false}, // the SH carry no light occlusion
    };
    TestLoopShader& shader = materials.loopShaders[StandInShader(0)];
    for (const auto& c : cases)
    {
        shader.programs.stages[1] = c.layoutHasOcclusion ? &params : &withoutOcclusion;
        RenderNodeBatcher batcher(device, passContext, queue, true, true, false);
        ASSERT_NE(batcher.ApplyShaderPass(*material, StandInShader(0), 0, 0, false, kRequestInstancing, c.perInstanceSH), kNoShaderPass);
        ASSERT_TRUE(batcher.IsInstancingSetUp() && batcher.InstancesSH());
        const RenderNodeBatchOptions options = batcher.GetBatchOptions();
        EXPECT_EQ(options.probeOcclusionGap, c.gap) << c.layoutHasOcclusion << c.perInstanceSH;
        EXPECT_EQ(options.instancing, batcher.GetInstancingLayout());
        EXPECT_FALSE(options.dynamicBatching) << "instanced batches are never dynamically batched";
    }
    // The local layout ends with this test, so the shader must not be left pointing at it.
    shader.programs.stages[1] = &params;
}

TEST_F(ForwardLoopTest, AnObjectsProbeModeDecidesWhetherItsBasePassSamplesLightProbeSH)
{
    SharedMaterialData* material = MakeMaterial(0, {kLightModeForwardBase});
    // 0xFFFF means no lightmap. Either kind of lightmap switches probe SH off, except in the last
    // row, where a probe usage of 4 keeps it on in spite of the baked one.
    const struct
    {
        uint16_t lightmap, realtimeLightmap;
        uint32_t probeUsage;
        bool probeSH;
    } cases[] = {
        {0xFFFF, 0xFFFF, 1, true},  // no lightmap: the ambient probe
        {3, 0xFFFF, 1, false},      // a baked lightmap lights it
        {0xFFFF, 2, 1, false},      // a realtime lightmap lights it
        {3, 0xFFFF, 4, true},       // custom probe data wins over the lightmap
    };
    std::vector<NodeSpec> specs;
    for (size_t i = 0; i < std::size(cases); ++i)
        specs.push_back({material, Vector3f(0, 0, 5 + float(i))});
    RenderLoopContext& context = MakeContext(specs);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        RenderNode& node = context.sharedRenderData->mainQueue.nodes[i];
        node.data.lightmapIndex = cases[i].lightmap;
        node.data.lightmapIndexDynamic = cases[i].realtimeLightmap;
        node.data.SetLightProbeUsage(cases[i].probeUsage);
    }
    DoForwardShaderRenderLoop(context, context.opaque, nullptr, true, false, true, 0);
    ASSERT_EQ(s_Draws.size(), std::size(cases));
    // One applied pass per draw also makes the pairing by position in the loop below valid.
    ASSERT_EQ(materials.appliedPasses.size(), std::size(cases)) << "objects lit differently never share a set-up";
    // Opaque entries sort by lightmap word, so match the applied passes to nodes by draw.
    for (size_t d = 0; d < s_Draws.size(); ++d)
        EXPECT_EQ(materials.appliedPasses[d].keywords.IsEnabled(16), cases[s_Draws[d].node].probeSH) << "node " << s_Draws[d].node;
}

TEST_F(ForwardLoopTest, ARunSetsTheLightmapDecodeValuesAndTheAmbientBeforeItsObjectsDraw)
{
    // Logged into the same list as the camera events, which makes the order between the two
    // visible.
    GetLightmapShaderStateFunctions().setLightmapDecodeProperties = [](ShaderPassContext&) { s_Events.push_back("lightmap decode"); };
    GetSceneLightingFunctions().setupAmbient = [](GfxDevice&) { s_Events.push_back("ambient"); };
    SharedMaterialData* material = MakeMaterial(0, {kLightModeAlways});
    RenderLoopContext& context = MakeContext({{material, Vector3f(0, 0, 5)}});
    GetRenderLoopPasses()->DoForwardShaderRenderLoop(context, context.opaque, kForwardLoopOpaque, 0);
    ResetLightmapShaderStateFunctions();
    GetSceneLightingFunctions().setupAmbient = nullptr;
    // Both values are in place before the first hook already, so commands run from that hook find
    // them as well.
    EXPECT_EQ(s_Events, (std::vector<std::string>{"lightmap decode", "ambient", "event 10", "event 11"}));
    EXPECT_EQ(s_Draws.size(), 1u);
}

TEST(ForwardShadowmaskFade, BakedOcclusionGivesWayToRealtimeShadowsUpToTheShadowDistance)
{
    // Shadow distance 50 without a range sphere: the fade runs over the last fifth.
    Vector4f parameters;
    CalculateShadowFadeParameters(100.0f, parameters, 1.0f, 50.0f, 50.0f);
    // The fade falls in a line from 40 to 50, that is (50 - distance) / 10 held between 0 and 1:
    // 45 gives 0.5, and 80 gives 0 and nothing negative.
    const struct
    {
        float distance, fade;
    } cases[] = {{0, 1}, {30, 1}, {40, 1}, {45, 0.5f}, {50, 0}, {80, 0}};
    // The camera stands at z = 1 and the object at 1 + distance. A fade measured from the origin
    // would be off by one unit and fail at 45.
    for (const auto& c : cases)
        EXPECT_NEAR(ComputeShadowmaskFade(parameters, Vector3f(0, 0, 1), Vector3f(0, 0, 1 + c.distance)), c.fade, 1e-5f) << c.distance;
}

namespace
{
// The forward loop with shadows on: a quality level with all shadows, the build's shadow
// flags, the test shadow rendering and a shadow range around the camera that holds every
// node.
class ForwardLoopShadowsTest : public ForwardLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        // Registered along with the base's classes, since the objects of these types are made in
        // SetUp.
        ForwardLoopTest::RegisterMoreTestClasses();
        RegisterQualitySettingsClass();
        RegisterBuildSettingsClass();
    }
    void SetUp() override
    {
        ForwardLoopTest::SetUp();
        quality = MakeObject<QualitySettings>();
        quality->ResetToDefaults();
        // A reference to the current level, so the settings below change the level that is in
        // force and no copy of it.
        QualitySetting& level = quality->GetLevels()[size_t(quality->GetCurrentIndex())];
        level.shadows = 2;
        level.shadowDistance = 50.0f;
        level.pixelLightCount = 4;
        SetManagerInContext(kQualitySettings, quality);
        build = MakeObject<BuildSettings>();
        build->ResetToDefaults();
        SetManagerInContext(kBuildSettings, build);
        // Two textures of their own, so that a test can tell from the bound id whether the map
        // itself or the collected result is sampled.
        rendering.shadowMap = MakeTexture(256, 256);
        rendering.screenSpace = MakeTexture(100, 100);
        SetShadowRendering(&rendering);
        cullData.shadowDistance = 50.0f;
        cullData.cameraFar = 100.0f;
        cullData.shadowRangeUseSphere = 1;
        cullData.shadowRangeRadius = 100.0f;
        // The square is kept beside the radius and has to be changed together with it.
        cullData.shadowRangeRadiusSqr = 100.0f * 100.0f;
        // Shadows reach the loop only through these cull results, so a test of this fixture has to
        // pass them and not a fresh set.
        results.shadowCullData = &cullData;
    }
    void TearDown() override
    {
        // The shared pointers are cleared first, before the base class takes down what they refer
        // to.
        SetShadowRendering(nullptr);
        SetManagerInContext(kQualitySettings, nullptr);
        SetManagerInContext(kBuildSettings, nullptr);
        ForwardLoopTest::TearDown();
    }
    // A shadowed light of the snapshot that reaches every node and casts shadows.
    ActiveLight& AddShadowedLight(SharedCameraRenderData& shared, int type, int32_t instanceID)
    {
        ActiveLight& active = AddImportantLight(shared, type, Rectf(0, 0, 1, 1));
        active.light->shadowType = 1;
        active.light->instanceID = instanceID;
        // The light description asks for shadows, but the job goes by this field of the snapshot's
        // light; both are set. Being in `casting` makes the test rendering treat the light as one
        // that has casters.
        active.castsShadows = 1;
        rendering.casting.insert(active.light);
        return active;
    }

    // One node that receives shadows under a shadowed sun (instance 1) and, unless
    // `furtherType` is negative, a shadowed further light of that type (instance 2) whose
    // additive pass needs shadows.
    RenderLoopContext& MakeShadowReceiver(int furtherType)
    {
        // Any light type of 0 or more counts as a further light, so only a negative value leaves
        // the sun alone.
        const bool further = furtherType >= 0;
        SharedMaterialData* material = further ? MakeMaterial(0, {kLightModeForwardBase, kLightModeForwardAdd}) : MakeMaterial(0, {kLightModeForwardBase});
        // Without the second flag the additive pass would count as one that needs no shadows, and
        // the further light would get none.
        if (further)
            materials.loopShaders[StandInShader(0)].subShaderFlags = kSubShaderHasForwardAdd | kSubShaderForwardAddNeedsShadows;
        RenderLoopContext& context = MakeContext({{material, Vector3f(0, 0, 5)}});
        SharedCameraRenderData& shared = *context.sharedRenderData;
        shared.mainQueue.nodes[0].data.flags |= 1u << 8; // receives shadows
        AddShadowedLight(shared, kLightDirectional, 1);
        if (further)
            AddShadowedLight(shared, furtherType, 2);
        shared.lights.hasMainLight = 1;
        // The sun has the higher value and comes first, so it is the object's main light and the
        // further one is left for the additive pass.
        shared.objectLights.entries.push_back(LightEntry{0, further ? 1002.0f : 1001.0f});
        if (further)
            shared.objectLights.entries.push_back(LightEntry{1, 1001.0f});
        shared.objectLights.offsets.push_back(0);
        // The end of the node's range: one entry for the sun alone, two with the further light.
        shared.objectLights.offsets.push_back(further ? 2 : 1);
        return context;
    }

    QualitySettings* quality = nullptr;
    BuildSettings* build = nullptr;
    TestShadowRendering rendering;
    ShadowCullData cullData;
    CullResults results;
};

// The further lights of a shadow receiver cast onto it only in a build with local-light
// shadows: without them no casters are culled and no map is rendered for the spot, and
// its additive draw samples no shadows, while the sun keeps its own.
TEST_F(ForwardLoopShadowsTest, FurtherLightsCastOnReceiversOnlyInABuildWithLocalLightShadows)
{
    for (const bool localBuilt : {true, false})
    {
        SCOPED_TRACE(localBuilt ? "local-light shadows built" : "no local-light shadows");
        build->SetShadowsBuilt(true, true, localBuilt);
        // The counters belong to the fixture and would otherwise carry over from the first round.
        rendering.cullCount = rendering.renderCount = 0;
        RenderLoopContext& context = MakeShadowReceiver(kLightSpot);
        std::vector<std::pair<int, bool>> sampled; // pass, sampled a shadow map
        materials.onApply = [&](const ShaderPassContext& applied, int pass) {
            // Either keyword counts as sampling, because which of the two is used depends on the
            // tier and is not the subject here.
            sampled.emplace_back(pass, applied.keywords.IsEnabled(kKeywordShadowsDepth) || applied.keywords.IsEnabled(kKeywordShadowsScreen));
        };
        device.SetViewport(RectInt{0, 0, 100, 100});
        DoForwardShaderRenderLoop(context, context.opaque, &results, true, false, true, 0);

        EXPECT_EQ(rendering.cullCount, localBuilt ? 2 : 1) << "the sun's casters, and the spot's only with local-light shadows";
        EXPECT_EQ(rendering.renderCount, localBuilt ? 2 : 1);
        // The base pass samples in both rounds, which shows that leaving out local-light shadows
        // takes nothing from the sun.
        EXPECT_EQ(sampled, (std::vector<std::pair<int, bool>>{{0, true}, {1, localBuilt}})) << "the base pass under the sun, the additive one under the spot";
    }
}

// Receivers are gathered only where the build has shadows and the device has shadow maps:
// otherwise no casters are culled, no map is rendered and the base pass samples none.
TEST_F(ForwardLoopShadowsTest, ReceiversAreGatheredOnlyWhereTheBuildAndTheDeviceHaveShadows)
{
    struct Case
    {
        const char* what;
        bool built;
        bool deviceMaps;
        bool expectShadows;
    };
    // The first row has both the build's shadows and the device's maps; the other two each lack
    // one of them, and either lack is enough to stop everything.
    const Case cases[] = {
        {"shadows built, a device with shadow maps", true, true, true},
        {"a build without shadows", false, true, false},
        {"a device without shadow maps", true, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        build->SetShadowsBuilt(c.built, true, true);
        // Changes the shared caps, which are set back to true after the last row.
        GetGraphicsCaps().hasShadowMaps = c.deviceMaps;
        rendering.cullCount = rendering.renderCount = 0;
        RenderLoopContext& context = MakeShadowReceiver(-1);
        bool sampled = false;
        materials.onApply = [&](const ShaderPassContext& applied, int) {
            sampled = applied.keywords.IsEnabled(kKeywordShadowsDepth) || applied.keywords.IsEnabled(kKeywordShadowsScreen);
        };
        device.SetViewport(RectInt{0, 0, 100, 100});
        DoForwardShaderRenderLoop(context, context.opaque, &results, true, false, true, 0);

        EXPECT_EQ(rendering.cullCount, c.expectShadows ? 1 : 0);
        EXPECT_EQ(rendering.renderCount, c.expectShadows ? 1 : 0);
        // The counters show that no work was done ahead of the draw, and this shows that the draw
        // itself was not left with a keyword but no map.
        EXPECT_EQ(sampled, c.expectShadows);
    }
    GetGraphicsCaps().hasShadowMaps = true;
}

// A shadowed directional light that is a further light of a receiver gets its own map
// and its additive draw samples it: its shadows collected on the screen (SHADOWS_SCREEN)
// under a tier with cascades, its map through its matrix (SHADOWS_DEPTH) without them.
TEST_F(ForwardLoopShadowsTest, AFurtherDirectionalLightsAdditiveDrawSamplesItsShadows)
{
    GraphicsSettings* settings = MakeObject<GraphicsSettings>();
    SetManagerInContext(kGraphicsSettings, settings);
    for (const bool cascades : {true, false})
    {
        SCOPED_TRACE(cascades ? "cascades" : "no cascades");
        // Changed on the tier that is active, as the loop would not look at another one.
        settings->GetTierSettings(GetGraphicsCaps().activeTier).useCascadedShadowMaps = cascades;
        rendering.cullCount = rendering.renderCount = rendering.collectCount = 0;
        RenderLoopContext& context = MakeShadowReceiver(kLightDirectional);
        std::vector<std::pair<bool, bool>> keywords; // per pass: SHADOWS_SCREEN, SHADOWS_DEPTH
        materials.onApply = [&](const ShaderPassContext& applied, int) {
            keywords.emplace_back(applied.keywords.IsEnabled(kKeywordShadowsScreen), applied.keywords.IsEnabled(kKeywordShadowsDepth));
        };
        device.SetViewport(RectInt{0, 0, 100, 100});
        DoForwardShaderRenderLoop(context, context.opaque, &results, true, false, true, 0);

        EXPECT_EQ(rendering.cullCount, 2) << "the main light's casters and the further light's";
        EXPECT_EQ(rendering.renderCount, 2);
        // Both directional lights are collected, each for itself. Without cascades nothing is
        // collected, though both maps are still rendered.
        EXPECT_EQ(rendering.collectCount, cascades ? 2 : 0);
        // Exactly one of the two keywords is on, in the base pass as in the additive one. Both at
        // once would fail too.
        const std::pair<bool, bool> expected(cascades, !cascades);
        EXPECT_EQ(keywords, (std::vector<std::pair<bool, bool>>{expected, expected})) << "the base pass under the main light, the additive one under the further light";
    }
    SetManagerInContext(kGraphicsSettings, nullptr);
}

// Under a tier with cascades the sun's shadows are collected on the screen and its
// receivers' base pass reads them at the pixel (SHADOWS_SCREEN with the collected texture),
// also from the camera's cache in a later run; under a tier without them it looks its own
// map up through the map's matrix (SHADOWS_DEPTH with the map).
TEST_F(ForwardLoopShadowsTest, TheSunsReceiversReadTheCollectedShadowsOnlyUnderATierWithCascades)
{
    GraphicsSettings* settings = MakeObject<GraphicsSettings>();
    SetManagerInContext(kGraphicsSettings, settings);
    const int32_t shadowMapName = GetPropertyNameID("_ShadowMapTexture");
    for (const bool cascades : {true, false})
    {
        SCOPED_TRACE(cascades ? "cascades" : "no cascades");
        settings->GetTierSettings(GetGraphicsCaps().activeTier).useCascadedShadowMaps = cascades;
        // Lives across both runs of a tier but is made anew for the next tier, so the second round
        // cannot find a result collected in the first.
        ShadowMapCache cache;
        rendering.collectCount = 0;
        for (const char* run : {"first run", "from the cache"})
        {
            SCOPED_TRACE(run);
            SharedMaterialData* material = MakeMaterial(0, {kLightModeForwardBase});
            RenderLoopContext& context = MakeContext({{material, Vector3f(0, 0, 5)}});
            context.shadowMapCache = &cache;
            SharedCameraRenderData& shared = *context.sharedRenderData;
            shared.mainQueue.nodes[0].data.flags |= 1u << 8; // receives shadows
            // Shadow type 2 asks for soft shadows, as the check of the soft keyword shows. The
            // light is a new object in each run but keeps instance id 1.
            AddShadowedLight(shared, kLightDirectional, 1).light->shadowType = 2;
            shared.lights.hasMainLight = 1;
            shared.objectLights.entries.push_back(LightEntry{0, 1001.0f});
            shared.objectLights.offsets.push_back(0);
            shared.objectLights.offsets.push_back(1);
            bool screen = false, depth = false, soft = false;
            uint32_t texture = 0;
            materials.onApply = [&](const ShaderPassContext& applied, int) {
                screen = applied.keywords.IsEnabled(kKeywordShadowsScreen);
                depth = applied.keywords.IsEnabled(kKeywordShadowsDepth);
                soft = applied.keywords.IsEnabled(kKeywordShadowsSoft);
                const int index = applied.properties.FindPropertyIndex(shadowMapName, kShaderPropTexture);
                // An id of 0 means that no shadow texture was bound, which matches neither of the
                // expected ones.
                texture = index >= 0 ? applied.properties.GetTextureValue(index)->textureID : 0;
            };
            device.SetViewport(RectInt{0, 0, 100, 100});
            DoForwardShaderRenderLoop(context, context.opaque, &results, true, false, true, 0);

            EXPECT_EQ(screen, cascades);
            EXPECT_EQ(depth, !cascades);
            EXPECT_TRUE(soft);
            // The same answer is expected in both runs, so a result taken from the cache must bind
            // the same texture as a fresh one.
            EXPECT_EQ(texture, (cascades ? rendering.screenSpace : rendering.shadowMap)->GetTextureID().m_ID);
        }
        EXPECT_EQ(rendering.collectCount, cascades ? 1 : 0) << "collected once, then taken from the cache";
        // The cache still holds what the runs put into it, and it has to give that back before it
        // goes out of scope.
        cache.ReleaseAll();
    }
    SetManagerInContext(kGraphicsSettings, nullptr);
}
} // namespace
