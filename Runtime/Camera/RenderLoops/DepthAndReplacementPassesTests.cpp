/*
 * Runs the depth and replacement passes and both deferred paths against a recording device, then
 * checks which nodes drew, in what order, with which pass and into which surfaces. A node draws
 * through a plain function pointer that can carry no test object, so the callbacks write to
 * file-level vectors that have to be emptied before a run is measured. Materials and shaders are
 * described in the fixture's `materials` tables, keyed by pointer, and the applied passes are read
 * back from there. Several tests swap global state such as the device, the render loop passes, the
 * blit functions or the camera's target, and must put it back before the object it points at goes
 * away.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/Camera/CameraStackRenderingState.h"
#include "Runtime/Camera/RenderLoops/DeferredRenderLoopTestFixture.h"
#include "Runtime/Camera/RenderLoops/DepthAndReplacementPasses.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/ShadowedLights.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Graphics/GraphicsBlit.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
// One call of a node's draw callback. A node drawn with two passes leaves two of these.
struct DepthDraw
{
    uint32_t node;
    int subMesh;
};
// Filled in call order, so the order of the elements is the order the sorted entries were drawn
// in.
std::vector<DepthDraw> s_DepthDraws;

// Assigned to each node's `draw` by MakeShared. It keeps only the node index and the last
// argument; the pass that was used is checked through `materials.appliedPasses` instead.
void RecordDepthDraw(const RenderNodeQueue&, uint32_t nodeIndex, uint32_t, int subMesh) { s_DepthDraws.push_back(DepthDraw{nodeIndex, subMesh}); }

// Raw bytes of which only the addresses matter: each 8-byte cell gives a distinct, aligned pointer
// to serve as a key in the shader tables. The tests here must not read through such a pointer, and
// the index has to stay below 6.
alignas(8) char s_DepthShaderStandIns[6][8];
Shader* DepthStandInShader(int i) { return reinterpret_cast<Shader*>(s_DepthShaderStandIns[i]); }

// A device that offers several parallel render jobs and counts the jobs it runs.
class ParallelJobsDevice : public RecordingGfxDevice
{
public:
    int GetParallelRenderJobCount() const override { return parallelJobs; }
    // Notes the job count before handing on to the recording device, so one call leaves one
    // element however many jobs it holds.
    void RunRenderJobs(int jobCount, GfxRenderJobFunction function, GfxRenderJob* jobs, void* userData, GeometryJobFence fence) override
    {
        jobsRun.push_back(jobCount);
        RecordingGfxDevice::RunRenderJobs(jobCount, function, jobs, userData, fence);
    }
    // With one job offered, min(1, n / 256 + 1) is 1, so a test that wants a split has to raise
    // this first.
    int parallelJobs = 1;
    std::vector<int> jobsRun;
};

// Owns what a pass run needs: the snapshot, the material entries its nodes point into and the
// materials themselves. A test first makes its materials, adjusts their shader descriptions, then
// calls MakeShared once and runs a pass on the result.
class DepthPassTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        // The vector is file-level and still holds the draws of the test that ran before.
        s_DepthDraws.clear();
    }
    void TearDown() override
    {
        // The snapshot goes before the materials, because its nodes still point at them through
        // `entries`. It is null in tests that build no snapshot, such as the one on job ranges.
        if (shared != nullptr)
            shared->Release();
        for (SharedMaterialData* material : materialsMade)
            delete material;
        CameraRenderTest::TearDown();
    }

    // A material of a shader whose active subshader (0) has passes of these light modes.
    SharedMaterialData* MakeMaterial(int shaderIndex, std::vector<int> lightModes, int shaderQueue = kDefaultShaderRenderQueue)
    {
        SharedMaterialData* material = new SharedMaterialData();
        materialsMade.push_back(material);
        // The material is known to the passes through this table entry, keyed by its address,
        // rather than through anything set on the object itself.
        materials.loopMaterials[material].shader = DepthStandInShader(shaderIndex);
        materials.loopMaterials[material].shaderQueue = shaderQueue;
        // Replaces the whole description of that shader index. Extra subshaders or fallback
        // casters must therefore be added after this call, and two materials made with one index
        // share the description of the later call.
        materials.loopShaders[DepthStandInShader(shaderIndex)] = TestLoopShader::Forward(std::move(lightModes));
        return material;
    }

    // What one node of the snapshot differs in; the defaults give an opaque, unflagged node on the
    // common sorting layer, so a test names only what it is about.
    struct NodeSpec
    {
        SharedMaterialData* material;
        // -1 stands for no custom queue, which leaves the shader's queue to decide. Another value
        // overrides it: 3000 makes a slot of an opaque shader transparent.
        int32_t customQueue = -1;
        // The high half is the sorting layer, 0x8000 here; 0x80018000 is one layer higher and so
        // is drawn later by the replacement pass.
        uint32_t sortKey = 0x80008000u;
        uint32_t rendererFlags = 0;
        float z = 5.0f;
    };
    // A snapshot of one node per description, a unit box on the z axis each.
    SharedCameraRenderData& MakeShared(const std::vector<NodeSpec>& specs)
    {
        // The creator's reference stays in `shared` until TearDown drops it. Only the last
        // snapshot is remembered, so a test should call this once.
        shared = NuvroNew<SharedCameraRenderData>(kMemTempJobAlloc);
        shared->mainQueue.nodes.resize(specs.size());
        shared->mainQueue.filledCount = uint32_t(specs.size());
        // Sized in full before the loop takes addresses of its elements. Growing `entries` later
        // would move them and leave the nodes' materialEntries dangling.
        entries.resize(specs.size());
        for (size_t i = 0; i < specs.size(); ++i)
        {
            RenderNode& node = shared->mainQueue.nodes[i];
            node.materialCount = 1;
            // The entry holds the pointer AcquireSharedMaterialData returns, paired with the
            // custom queue of the description.
            entries[i] = {AcquireSharedMaterialData(specs[i].material), specs[i].customQueue};
            node.materialEntries = &entries[i];
            // Centre and half extents: with z = 5 the box spans 4.5 to 5.5. The translation below
            // uses the same z, so bounds and transform agree on the node's place.
            node.worldAABB = AABB(Vector3f(0, 0, specs[i].z), Vector3f(0.5f, 0.5f, 0.5f));
            node.localToWorld.SetTranslate(Vector3f(0, 0, specs[i].z));
            node.draw = &RecordDepthDraw;
            node.data.sortKey = specs[i].sortKey;
            node.data.flags = specs[i].rendererFlags;
        }
        return *shared;
    }
    // Node indices in draw order, with repeats: a node drawn with two passes appears twice in a
    // row. Tests that care only about coverage sort the result first.
    std::vector<uint32_t> DrawnNodes() const
    {
        std::vector<uint32_t> nodes;
        for (const DepthDraw& draw : s_DepthDraws)
            nodes.push_back(draw.node);
        return nodes;
    }

    SharedCameraRenderData* shared = nullptr;
    std::vector<RenderNodeMaterialEntry> entries;
    std::vector<SharedMaterialData*> materialsMade;
};

// Each node fails or passes for a single reason, so a wrong entry in the drawn list points at one
// rule of AddEntry or of the node filter.
TEST_F(DepthPassTest, OnlyOpaqueSlotsWithAShadowCasterAreDrawn)
{
    SharedMaterialData* opaque = MakeMaterial(0, {kShaderPassLightModeShadowCaster});
    // The caster sits behind a forward base pass, so drawing pass 0 by habit instead of searching
    // for the caster would show.
    SharedMaterialData* lastOpaqueQueue = MakeMaterial(1, {kLightModeForwardBase, kShaderPassLightModeShadowCaster}, 2500);
    SharedMaterialData* transparent = MakeMaterial(2, {kShaderPassLightModeShadowCaster}, 2501);
    SharedMaterialData* noCaster = MakeMaterial(3, {kLightModeForwardBase});
    // Both bits 6 and 7 of the renderer flags; a node with this value is left out even though its
    // material has a shadow caster.
    constexpr uint32_t kShadowsOnly = 3u << 6;
    SharedCameraRenderData& data = MakeShared({
        {opaque},                            // 0: drawn
        {lastOpaqueQueue},                   // 1: queue 2500 is still opaque
        {transparent},                       // 2: queue 2501
        {opaque, 3000},                      // 3: a transparent custom queue on an opaque shader
        {noCaster},                          // 4: nothing to draw depth with
        {opaque, -1, 0x80008000u, kShadowsOnly}, // 5: shadows-only nodes have no depth of their own
    });
    RenderDepthPass(data, ReplacementSelection(), false, passContext);

    std::vector<uint32_t> drawn = DrawnNodes();
    std::sort(drawn.begin(), drawn.end());
    EXPECT_EQ(drawn, (std::vector<uint32_t>{0, 1}));
    // The caster pass of node 1 is its second pass.
    bool sawSecondPass = false;
    // The applied passes of all nodes share one list, so the material picks out the ones of node
    // 1.
    for (const TestAppliedPass& applied : materials.appliedPasses)
        if (applied.material == lastOpaqueQueue)
            sawSecondPass = applied.pass == 1 && applied.subShader == 0;
    EXPECT_TRUE(sawSecondPass);
}

// Node 0's active subshader 0 has just a forward base pass, and its fallback entry sends the depth
// pass to subshader 1, whose second pass is the caster. Node 1 is the opposite case: it has a
// caster pass, but its shader is marked as not casting shadows, so it must not draw.
TEST_F(DepthPassTest, ASubShaderWithoutItsOwnCasterDrawsTheFallbackOne)
{
    SharedMaterialData* fallback = MakeMaterial(0, {kLightModeForwardBase});
    // Appends subshader 1 with two blank passes. Only its pass 1 becomes a caster, so the expected
    // subshader and pass both differ from 0.
    materials.loopShaders[DepthStandInShader(0)].subShaders.push_back({ShaderPassDescription{}, ShaderPassDescription{}});
    materials.loopShaders[DepthStandInShader(0)].subShaders[1][1].lightMode = kShaderPassLightModeShadowCaster;
    // Indexed by the subshader that is asked for: both 0 and 1 lead to subshader 1, which is its
    // own caster.
    materials.loopShaders[DepthStandInShader(0)].fallbackCaster[0] = 1;
    materials.loopShaders[DepthStandInShader(0)].fallbackCaster[1] = 1;
    SharedMaterialData* noShadows = MakeMaterial(1, {kShaderPassLightModeShadowCaster});
    materials.loopShaders[DepthStandInShader(1)].castsShadows = false;
    SharedCameraRenderData& data = MakeShared({{fallback}, {noShadows}});
    RenderDepthPass(data, ReplacementSelection(), false, passContext);

    EXPECT_EQ(DrawnNodes(), (std::vector<uint32_t>{0}));
    ASSERT_EQ(materials.appliedPasses.size(), 1u);
    EXPECT_EQ(materials.appliedPasses[0].subShader, 1);
    EXPECT_EQ(materials.appliedPasses[0].pass, 1);
    // Drawn as for a hard-shadowed directional light with split spheres (the default
    // shadow projection), from a copy: the caller's keywords stay as they were.
    EXPECT_TRUE(materials.appliedPasses[0].keywords.IsEnabled(kKeywordShadowsDepth));
    EXPECT_TRUE(materials.appliedPasses[0].keywords.IsEnabled(kKeywordShadowsSplitSpheres));
    EXPECT_FALSE(passContext.keywords.IsEnabled(kKeywordShadowsDepth));
}

// The two nodes are set up crosswise: the matched material has no caster of its own and still
// draws, while the unmatched one has a caster and must not. This shows that with a replacement
// shader the material's own passes play no part.
TEST_F(DepthPassTest, AReplacementShaderDrawsTheCasterOfTheMatchingSubShader)
{
    SharedMaterialData* matched = MakeMaterial(0, {kLightModeForwardBase});
    SharedMaterialData* unmatched = MakeMaterial(1, {kShaderPassLightModeShadowCaster});
    materials.loopShaders[DepthStandInShader(2)] = TestLoopShader::Forward({kLightModeForwardBase});
    materials.loopShaders[DepthStandInShader(2)].subShaders.push_back({ShaderPassDescription{}});
    materials.loopShaders[DepthStandInShader(2)].subShaders[1][0].lightMode = kShaderPassLightModeShadowCaster;
    // Says which subshader of the replacement shader fits this material. The other material gets
    // no such entry, which is how a failed match is set up.
    materials.loopMaterials[matched].replacementSubShaders[DepthStandInShader(2)] = 1;
    SharedCameraRenderData& data = MakeShared({{matched}, {unmatched}});
    RenderDepthPass(data, ReplacementSelection{DepthStandInShader(2), 14}, false, passContext);

    EXPECT_EQ(DrawnNodes(), (std::vector<uint32_t>{0}));
    ASSERT_EQ(materials.appliedPasses.size(), 1u);
    EXPECT_EQ(materials.appliedPasses[0].shader, DepthStandInShader(2));
    EXPECT_EQ(materials.appliedPasses[0].subShader, 1);
}

// The job count is capped by both the device and the amount of work, and the division's remainder
// goes to the last range.
TEST_F(DepthPassTest, JobsSplitTheEntriesIntoEqualSharesAndTheLastTakesTheRest)
{
    struct Case
    {
        uint32_t entries;
        int deviceJobs;
        std::vector<uint32_t> counts;
    };
    // For 1000 entries and 3 device jobs, 1000 / 256 + 1 = 4 is cut to 3; 1000 / 3 gives 333 each,
    // and the last range takes 334. For 255 entries, 255 / 256 + 1 = 1, so 8 offered jobs still
    // give one. No entries give one empty range.
    const Case cases[] = {
        {0, 4, {0}},
        {600, 1, {600}},
        {600, 4, {200, 200, 200}}, // min(4, 600 / 256 + 1) = 3
        {255, 8, {255}},
        {1000, 3, {333, 333, 334}},
        {2000, 0, {2000}}, // a device offering no jobs still runs one
    };
    for (const Case& c : cases)
    {
        const dynamic_array<DepthPassJobRange> ranges = SplitDepthPassJobs(c.entries, c.deviceJobs);
        std::vector<uint32_t> counts;
        uint32_t next = 0;
        for (const DepthPassJobRange& range : ranges)
        {
            // Each range must begin where the one before ended; together with the counts this
            // proves that no entry is skipped or drawn twice.
            EXPECT_EQ(range.start, next) << c.entries;
            next += range.count;
            counts.push_back(range.count);
        }
        EXPECT_EQ(counts, c.counts) << c.entries << " entries, " << c.deviceJobs << " jobs";
    }
}

// 600 entries with 4 offered jobs become min(4, 600 / 256 + 1) = 3 jobs of 200, all handed over in
// a single RunRenderJobs call.
TEST_F(DepthPassTest, SeveralJobsDrawEveryEntryOnce)
{
    ParallelJobsDevice parallel;
    parallel.parallelJobs = 4;
    SetGfxDevice(&parallel);
    SharedMaterialData* opaque = MakeMaterial(0, {kShaderPassLightModeShadowCaster});
    std::vector<NodeSpec> specs(600, NodeSpec{opaque});
    // Only 37 different depths over 600 nodes, so many sort keys are equal and the ranges cut
    // through runs of equal keys.
    for (size_t i = 0; i < specs.size(); ++i)
        specs[i].z = float(i % 37);
    SharedCameraRenderData& data = MakeShared(specs);
    RenderDepthPass(data, ReplacementSelection(), false, passContext);
    // Put back before the checks: `parallel` is a local, and an ASSERT that returns early would
    // otherwise leave the global device pointing at a destroyed object.
    SetGfxDevice(&device);

    EXPECT_EQ(parallel.jobsRun, (std::vector<int>{3}));
    std::vector<uint32_t> drawn = DrawnNodes();
    // The order is not the subject here. After sorting, element i must be i, which fails on a lost
    // entry as well as on a doubled one.
    std::sort(drawn.begin(), drawn.end());
    ASSERT_EQ(drawn.size(), 600u);
    for (uint32_t i = 0; i < 600; ++i)
        EXPECT_EQ(drawn[i], i);
}

// The sort runs on a job, so it could split its work differently with each worker count. The draw
// order with 0 workers is the reference that the runs with 1 and 3 must reproduce.
TEST_F(DepthPassTest, TheSortGivesOneOrderWithAnyNumberOfJobWorkers)
{
    SharedMaterialData* opaque = MakeMaterial(0, {kShaderPassLightModeShadowCaster});
    std::vector<NodeSpec> specs(300, NodeSpec{opaque});
    // Gives 31 depths from 0 to 90 in scattered order: nodes 0, 1 and 2 sit at 0, 21 and 42, and
    // node 31 is back at 0. Every depth is thus shared by nodes 31 indices apart, which a sort
    // without a tie-break could swap.
    for (size_t i = 0; i < specs.size(); ++i)
        specs[i].z = float((i * 7) % 31) * 3.0f;
    SharedCameraRenderData& data = MakeShared(specs);
    std::vector<uint32_t> first;
    for (int workers : {0, 1, 3})
    {
        // Set before InitJobSystem so that the system starts with this many workers. Each round
        // starts and stops its own system, as the count belongs to a whole run of it.
        SetJobWorkerCountOverride(workers);
        InitJobSystem();
        s_DepthDraws.clear();
        RenderDepthPass(data, ReplacementSelection(), false, passContext);
        ShutdownJobSystem();
        CleanupJobSystem();
        ASSERT_EQ(s_DepthDraws.size(), specs.size()) << workers;
        if (first.empty())
            first = DrawnNodes();
        else
            EXPECT_EQ(DrawnNodes(), first) << workers << " workers";
    }
    SetJobWorkerCountOverride(-1);
    // Equal keys keep node order: the order is total.
    for (size_t i = 1; i < first.size(); ++i)
    {
        // Compares neighbours at the same z only. Nodes at different z can share a key as well,
        // since the key holds one mantissa bit: depths 12 and 15 keep the same bits.
        if (specs[first[i - 1]].z == specs[first[i]].z)
        {
            EXPECT_LT(first[i - 1], first[i]);
        }
    }
}

// The fields are 16, 8, 8, 10, 14 and 8 bits wide from the bottom up, 64 in total. Most inputs are
// wider than their field, so a missing mask would spill into the neighbour and fail another check.
TEST_F(DepthPassTest, SortKeyPacksMeshBatchDepthAndSubShader)
{
    RenderNode node;
    node.meshKey = 0x12345678u;
    node.data.staticBatchFirstSubMesh = 0x1AB;
    node.data.staticBatchSubMeshCount = 0;
    const float depth = -3.0f;
    uint32_t depthBits;
    // Copies the float's bit pattern; reading it through a cast pointer would break the aliasing
    // rules.
    std::memcpy(&depthBits, &depth, sizeof(depthBits));
    const uint64_t key = ComputeDepthPassSortKey(node, 0x57, 0x1C3, depth);
    EXPECT_EQ(key & 0xFFFFu, 0x5678u);
    EXPECT_EQ((key >> 16) & 0xFFu, 0xABu);
    // The batching index is halved before it is stored: 0x57 / 2 = 0x2B.
    EXPECT_EQ((key >> 24) & 0xFFu, 0x2Bu);
    // -3 has the bits 0xC0400000, so the field is 0x301. The sign bit is kept as it is, so a depth
    // further below zero gives a larger field: -4 gives 0x302 and sorts after -3.
    EXPECT_EQ((key >> 32) & 0x3FFu, depthBits >> 22);
    EXPECT_EQ((key >> 42) & 0x3FFFu, 0x3FFFu); // not statically batched
    EXPECT_EQ(key >> 56, 0xC3u);
    node.data.staticBatchSubMeshCount = 2;
    // With a sub-mesh count above 0 the field holds the mesh word instead of all ones: 0x5678 &
    // 0x3FFF = 0x1678.
    EXPECT_EQ((ComputeDepthPassSortKey(node, 0, 0, depth) >> 42) & 0x3FFFu, 0x1678u);
}

// Unlike the depth pass, which draws one caster pass per entry, the replacement pass applies each
// pass of the matched subshader. The third node has no match and draws nothing.
TEST_F(DepthPassTest, ReplacementDrawsEveryPassOfTheMatchedSubShaderInSortingLayerOrder)
{
    SharedMaterialData* a = MakeMaterial(0, {kLightModeForwardBase});
    SharedMaterialData* b = MakeMaterial(1, {kLightModeForwardBase});
    SharedMaterialData* unmatched = MakeMaterial(2, {kLightModeForwardBase});
    materials.loopShaders[DepthStandInShader(3)] = TestLoopShader::Forward({kLightModeAlways, kLightModeAlways});
    materials.loopMaterials[a].replacementSubShaders[DepthStandInShader(3)] = 0;
    materials.loopMaterials[b].replacementSubShaders[DepthStandInShader(3)] = 0;
    constexpr uint32_t kShadowsOnly = 3u << 6;
    // Node 0 sits on a higher sorting layer; node 1 is shadows-only, which replacement
    // still draws.
    SharedCameraRenderData& data = MakeShared({{a, -1, 0x80018000u, 0, 1.0f}, {b, -1, 0x80008000u, kShadowsOnly, 50.0f}, {unmatched}});
    // The mesh words favour node 0, which is also nearer on the z axis, so node 1 can only come
    // first because its lower sorting layer is compared before the key.
    data.mainQueue.nodes[0].meshKey = 0;
    data.mainQueue.nodes[1].meshKey = 0xFFFF;
    RenderReplacementPass(data, DepthStandInShader(3), 14, passContext);

    // Both passes of a node are drawn before the next node starts; drawing pass by pass would give
    // 1, 0, 1, 0.
    EXPECT_EQ(DrawnNodes(), (std::vector<uint32_t>{1, 1, 0, 0}));
    ASSERT_EQ(materials.appliedPasses.size(), 4u);
    EXPECT_EQ(materials.appliedPasses[0].pass, 0);
    EXPECT_EQ(materials.appliedPasses[1].pass, 1);
    EXPECT_EQ(materials.appliedPasses[0].shader, DepthStandInShader(3));
}

// An object list names single slots of nodes, so only the listed slot draws, not the node's other
// three nor the node left off the list.
TEST_F(DepthPassTest, ObjectListsTakeTheirSlotsSubMeshesAndNothingWhenEmpty)
{
    SharedMaterialData* opaque = MakeMaterial(0, {kShaderPassLightModeShadowCaster});
    SharedCameraRenderData& data = MakeShared({{opaque}, {opaque}});
    // Node 1 is statically batched with two sub-meshes from 4 on; its slot 3 draws the
    // batch's last one.
    RenderNode& batched = data.mainQueue.nodes[1];
    batched.data.staticBatchFirstSubMesh = 4;
    batched.data.staticBatchSubMeshCount = 2;
    batched.materialCount = 4;
    std::vector<RenderNodeMaterialEntry> slots(4, RenderNodeMaterialEntry{opaque, -1});
    // Slot 0 keeps the pointer that MakeShared acquired for this node; the other slots use the
    // material directly.
    slots[0].data = entries[1].data;
    batched.materialEntries = slots.data();
    dynamic_array<RenderObjectData> objects(kMemTempJobAlloc);
    // An empty list has to end the call with no draw, even though the snapshot itself holds two
    // drawable nodes.
    RenderDepthPassForObjects(objects, data, ReplacementSelection(), false, passContext);
    EXPECT_TRUE(s_DepthDraws.empty());

    RenderObjectData object{};
    object.nodeIndex = 1;
    // The slot number is stored above bit 0, so slot 3 is written as 6.
    object.materialSlot = uint16_t(3 << 1);
    object.distanceKey = -4.0f;
    objects.push_back(object);
    object.nodeIndex = 7; // beyond the snapshot: dropped
    objects.push_back(object);
    RenderDepthPassForObjects(objects, data, ReplacementSelection(), true, passContext);
    // `slots` ends with this function while the snapshot lives on until TearDown, so the node goes
    // back to its fixture entry. This comes before the ASSERT, which may return early.
    batched.materialEntries = &entries[1];
    batched.materialCount = 1;
    ASSERT_EQ(s_DepthDraws.size(), 1u);
    EXPECT_EQ(s_DepthDraws[0].node, 1u);
    // Slot 3 is past the batch's two sub-meshes and is held to the last one: 4 + min(3, 2 - 1) =
    // 5.
    EXPECT_EQ(s_DepthDraws[0].subMesh, 5);
}
} // namespace

namespace
{
// What the depth-normals combine drew: the material and pass, the texture it went into,
// whether that texture was the bound target, and the colour it had been cleared to.
struct CombineBlit
{
    int32_t material;
    int pass;
    RenderTexture* destination;
    bool destinationBound;
    float clear[4];
};
std::vector<CombineBlit> s_CombineBlits;

// Takes the place of the material blit, so no combine shader has to run. The bound target and the
// clear colour are read from the device at this moment, because the path binds other targets once
// the combine is done.
bool RecordCombineBlit(Texture*, RenderTexture* destination, int, int32_t material, int pass, uint32_t, int, const Vector2f&, const Vector2f&, const char*)
{
    RecordingGfxDevice& device = static_cast<RecordingGfxDevice&>(GetGfxDevice());
    // The material arrives as an instance ID, not a pointer. A null destination counts as not
    // bound and is not dereferenced.
    CombineBlit blit{material, pass, destination, destination != nullptr && device.GetLastRenderTargetSetup().color[0] == destination->GetColorSurface(), {}};
    std::copy(device.GetLastClearColor(), device.GetLastClearColor() + 4, blit.clear);
    s_CombineBlits.push_back(blit);
    return true;
}

// Notes the targets bound when the depth-normals of a list are drawn.
class TargetNotingPasses : public ForwardRenderLoopPasses
{
public:
    // Overrides the drawing itself, so the list draws nothing and only the bound surfaces are
    // kept.
    void RenderDepthNormalsPass(RenderLoopContext&, dynamic_array<RenderObjectData>&) override
    {
        bound = static_cast<RecordingGfxDevice&>(GetGfxDevice()).GetLastRenderTargetSetup();
    }
    void RenderDepthPass(RenderLoopContext&, dynamic_array<RenderObjectData>&) override
    {
        boundForDepth = static_cast<RecordingGfxDevice&>(GetGfxDevice()).GetLastRenderTargetSetup();
    }
    // Kept apart, so a depth pass cannot overwrite what the depth-normals pass noted.
    RenderTargetSetup bound, boundForDepth;
};

// Both deferred paths under a camera stack, with a script mapper that finds the combine
// shader once the test adds it.
class CombineDepthNormalsTest : public DeferredRenderLoopTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        DeferredRenderLoopTest::RegisterMoreTestClasses();
        // The class has to be registered before SetUp can make a ScriptMapper object.
        RegisterScriptMapperClass();
    }
    void SetUp() override
    {
        DeferredRenderLoopTest::SetUp();
        s_CombineBlits.clear();
        // The blit functions are global; the saved set is put back in TearDown for the tests that
        // follow.
        savedBlits = GetGraphicsBlitFunctions();
        GraphicsBlitFunctions blits;
        blits.blitWithMaterial = &RecordCombineBlit;
        SetGraphicsBlitFunctions(blits);
        mapper = MakeObject<ScriptMapper>();
        SetManagerInContext(kScriptMapper, mapper);
        // The combine borrows its texture from the current stack state, so without an initialised
        // stack set here it would give null even with the shader present.
        stack.InitForCamera(*camera);
        GetRenderManager()->SetCurrentStackState(&stack);
    }
    void TearDown() override
    {
        // The render manager holds a plain pointer to a member of this fixture, so it is unhooked
        // before the stack gives up its targets and the fixture ends.
        GetRenderManager()->SetCurrentStackState(nullptr);
        stack.ReleaseStackTargets();
        SetManagerInContext(kScriptMapper, nullptr);
        SetGraphicsBlitFunctions(savedBlits);
        DeferredRenderLoopTest::TearDown();
    }
    // One run of the path over a deferred object (G-buffer path) or a pre-pass object.
    RenderLoopContext& Run(bool legacy)
    {
        RenderLoopContext& context = MakeContext({legacy ? MakePrePassMaterial(1) : MakeMaterial(0, true)});
        dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
        if (legacy)
            GetRenderLoopPasses()->DoLegacyDeferredRenderLoop(context, context.opaque, leftovers);
        else
            GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);
        return context;
    }
    // A negative offset means that the property sheet holds no texture value of that name.
    static bool GlobalTextureSet(const char* name) { return GetCameraPassContext().properties.FindTextureValueOffset(GetPropertyNameID(name)) >= 0; }

    GraphicsBlitFunctions savedBlits;
    ScriptMapper* mapper = nullptr;
    CameraStackRenderingState stack;
};

// Without the combine shader neither path makes a depth-normals texture nor touches the
// globals; once the shader is there (looked for again) the next render combines into
// "Camera DepthNormals", cleared to (0.5, 0.5, 1, 1), with the shader's pass 0, and
// publishes it; a camera that does not ask gets none.
TEST_F(CombineDepthNormalsTest, DeferredCamerasCombineTheirDepthNormalsOnlyWithTheCombineShader)
{
    for (const bool legacy : {false, true})
    {
        SCOPED_TRACE(legacy ? "light pre-pass" : "G-buffer path");
        // A fresh, empty mapper for each path: the one of the first round already knows the
        // combine shader, and the second path must also start without it.
        SetManagerInContext(kScriptMapper, nullptr);
        mapper = MakeObject<ScriptMapper>();
        SetManagerInContext(kScriptMapper, mapper);
        // Textures published by the first path would otherwise still be set when the second one
        // checks that nothing was published.
        GetCameraPassContext().properties.Clear(false);
        s_CombineBlits.clear();
        camera->SetDepthTextureMode(kDepthTextureDepthNormals);

        RenderLoopContext* context = &Run(legacy);
        EXPECT_EQ(context->deferredDepthNormalsTexture, nullptr);
        EXPECT_TRUE(s_CombineBlits.empty());
        // Index 4 is where the stack keeps the depth-normals texture; the same index gives "Camera
        // DepthNormals" further down.
        EXPECT_EQ(stack.GetBuiltinRenderTexture(4), nullptr);
        EXPECT_FALSE(GlobalTextureSet("_CameraDepthNormalsTexture"));
        EXPECT_FALSE(GlobalTextureSet("_LastCameraDepthNormalsTexture"));

        Shader* combine = MakeObject<Shader>();
        // The shader is looked up by this name through the mapper, so the text has to match
        // exactly.
        combine->SetName("Hidden/Internal-CombineDepthNormals");
        mapper->AddShader(*combine);
        // The shader is there now, so what stops the combine in this run is the camera's mode
        // alone.
        camera->SetDepthTextureMode(kDepthTextureDepth);
        context = &Run(legacy);
        EXPECT_EQ(context->deferredDepthNormalsTexture, nullptr) << "the camera asks for no depth-normals";
        EXPECT_TRUE(s_CombineBlits.empty());

        camera->SetDepthTextureMode(kDepthTextureDepthNormals);
        context = &Run(legacy);
        RenderTexture* texture = stack.GetBuiltinRenderTexture(4);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(context->deferredDepthNormalsTexture, texture);
        EXPECT_STREQ(texture->GetName(), "Camera DepthNormals");
        EXPECT_EQ(texture->GetColorFormat(), 0);
        ASSERT_EQ(s_CombineBlits.size(), 1u);
        const CombineBlit& blit = s_CombineBlits[0];
        const Object* material = Object::IDToPointer(blit.material);
        // The type is checked before the cast below; a wrong or destroyed ID ends the test here.
        ASSERT_TRUE(material != nullptr && material->Is<Material>());
        EXPECT_EQ(static_cast<const Material*>(material)->GetShader(), combine);
        EXPECT_EQ(blit.pass, 0);
        EXPECT_EQ(blit.destination, texture);
        EXPECT_TRUE(blit.destinationBound);
        EXPECT_EQ(std::vector<float>(blit.clear, blit.clear + 4), (std::vector<float>{0.5f, 0.5f, 1.0f, 1.0f}));
        for (const char* name : {"_CameraDepthNormalsTexture", "_LastCameraDepthNormalsTexture"})
        {
            const ShaderPropertySheet& globals = GetCameraPassContext().properties;
            const int index = globals.FindPropertyIndex(GetPropertyNameID(name), kShaderPropTexture);
            ASSERT_GE(index, 0) << name;
            // The sheet stores texture IDs rather than pointers, so the published value is
            // compared with the ID of the combined texture.
            EXPECT_EQ(globals.GetTextureValue(index)->textureID, texture->GetTextureID().m_ID) << name;
        }
        // The camera's target is bound again after the combine.
        ASSERT_NE(texture->GetColorSurface(), nullptr);
        EXPECT_NE(device.GetLastRenderTargetSetup().color[0], texture->GetColorSurface());

        // The objects handed back draw their depth-normals into it against the camera
        // target's depth, as it has none of its own.
        RenderTexture* target = pool.GetTempBuffer(64, 64, 2, 0, 0, 0, 1);
        ASSERT_NE(target, nullptr);
        target->CreateIfNeeded();
        camera->SetCurrentTargetTexture(target);
        TargetNotingPasses passes;
        SetRenderLoopPasses(&passes);
        RenderDepthTexturesForList(*context, nullptr, texture, context->opaque, false, true, true);
        // `passes` is a local of this round, so the global pointer to it goes back to the forward
        // passes before the next run or the end of the scope.
        SetRenderLoopPasses(&GetForwardRenderLoopPasses());
        camera->SetCurrentTargetTexture(nullptr);
        EXPECT_EQ(passes.bound.color[0], texture->GetColorSurface());
        EXPECT_EQ(passes.bound.depth, target->GetDepthSurface());
        EXPECT_NE(passes.bound.depth, nullptr);
        pool.ReleaseTempBuffer(target);
        // Gives the texture back and starts the stack anew, so that index 4 is empty again when
        // the second path expects null there.
        stack.ReleaseStackTargets();
        stack.InitForCamera(*camera);
        // The next path starts without the material this one made.
        Object::DestroyPersistentAware(Object::IDToPointer(blit.material));
    }
}

// The depth texture a deferred path hands on: on a device that cannot sample the depth it
// renders with, the copy ("Deferred Depth", or the light pre-pass's base-pass depth on
// OpenGL ES 2), marked as copied; elsewhere none. The later lists draw into a copied depth
// texture whole, and into any other one against the camera target's depth.
TEST_F(CombineDepthNormalsTest, TheDeferredPathsHandOnTheDepthTextureTheyCopied)
{
    // The same renderer can need a different copy on each path, so a row names path, renderer and
    // the expected texture name; the Metal rows expect none.
    const struct
    {
        bool legacy;
        GfxDeviceRenderer renderer;
        const char* copy; // null for none
    } cases[] = {
        {false, kGfxRendererOpenGLES3x, "Deferred Depth"}, {false, GfxDeviceRenderer(17), "Deferred Depth"}, {false, kGfxRendererMetal, nullptr},
        {true, kGfxRendererOpenGLES3x, "Deferred Depth"},  {true, kGfxRendererOpenGLES20, "Deferred BasePassDepth"}, {true, kGfxRendererMetal, nullptr},
    };
    RenderTexture* target = pool.GetTempBuffer(64, 64, 2, 0, 0, 0, 1);
    ASSERT_NE(target, nullptr);
    target->CreateIfNeeded();
    camera->SetDepthTextureMode(kDepthTextureDepth);
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.legacy ? "light pre-pass " : "G-buffer path ") + std::to_string(int(c.renderer)));
        // Set before Run, since the path decides by the renderer whether it has to copy the depth.
        device.SetRenderer(c.renderer);
        RenderLoopContext& context = Run(c.legacy);
        Texture* handed = context.deferredDepthTexture;
        EXPECT_EQ(context.deferredDepthTextureWasCopied, c.copy != nullptr);
        if (c.copy == nullptr)
            EXPECT_EQ(handed, nullptr);
        else
        {
            ASSERT_NE(handed, nullptr);
            EXPECT_STREQ(handed->GetName(), c.copy);
            RenderTexture* copy = static_cast<RenderTexture*>(handed);
            camera->SetCurrentTargetTexture(target);
            TargetNotingPasses passes;
            SetRenderLoopPasses(&passes);
            // The two calls differ only in the fifth argument, which says whether the texture is a
            // copied depth. With true the copy's own depth surface is bound; with false its colour
            // surface is bound together with the target's depth.
            RenderDepthTexturesForList(context, copy, nullptr, context.opaque, true, false, false);
            EXPECT_EQ(passes.boundForDepth.depth, copy->GetDepthSurface()) << "a copy is drawn into whole";
            RenderDepthTexturesForList(context, copy, nullptr, context.opaque, false, false, false);
            EXPECT_EQ(passes.boundForDepth.color[0], copy->GetColorSurface());
            EXPECT_EQ(passes.boundForDepth.depth, target->GetDepthSurface()) << "any other depth texture against the target's depth";
            SetRenderLoopPasses(&GetForwardRenderLoopPasses());
            camera->SetCurrentTargetTexture(nullptr);
        }
        // A copy made for one renderer must not be found by the next row, so each row starts with
        // an empty stack.
        stack.ReleaseStackTargets();
        stack.InitForCamera(*camera);
    }
    pool.ReleaseTempBuffer(target);
}
} // namespace

namespace
{
// Where the depth of an object handed back went: the depth surface bound when it drew.
std::vector<RenderSurfaceBase*> s_LeftoverDepths;
// The global depth bias and slope bias in force when it drew.
std::vector<std::pair<float, float>> s_LeftoverBiases;
// Logs the draw first, so that its place among the device events can be compared, then notes the
// bound depth surface and the bias. Both have to be taken during the draw, as the path binds other
// targets and clears the bias afterwards.
void RecordLeftoverDraw(const RenderNodeQueue& queue, uint32_t nodeIndex, uint32_t subMesh, int pass)
{
    LogNodeDraw(queue, nodeIndex, subMesh, pass);
    s_LeftoverDepths.push_back(static_cast<RecordingGfxDevice&>(GetGfxDevice()).GetLastRenderTargetSetup().depth);
    std::pair<float, float> bias;
    GetGfxDevice().GetGlobalDepthBias(bias.first, bias.second);
    s_LeftoverBiases.push_back(bias);
}

class DeferredLeftoversDepthTest : public DeferredRenderLoopTest
{
protected:
    void TearDown() override
    {
        // The camera lets go of the target before it returns to the pool, where it may be lent out
        // again.
        camera->SetCurrentTargetTexture(nullptr);
        if (target != nullptr)
            pool.ReleaseTempBuffer(target);
        DeferredRenderLoopTest::TearDown();
    }
    // The camera draws into a pooled target with depth; `forwardOnly` is the material of a
    // forward-only shader with a shadow caster, which the deferred paths hand back.
    void PrepareTargetAndForwardOnlyMaterial()
    {
        target = pool.GetTempBuffer(64, 64, 2, 0, 0, 0, 1);
        // A failed ASSERT leaves only this helper, not the test that called it; callers wrap the
        // call in ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_NE(target, nullptr);
        target->CreateIfNeeded();
        camera->SetCurrentTargetTexture(target);
        forwardOnly = new SharedMaterialData();
        // Hands the material to the fixture's list of materials made, like those from
        // MakeMaterial.
        materialsMade.push_back(forwardOnly);
        materials.loopMaterials[forwardOnly].shader = DeferredStandInShader(1);
        // The caster is the second pass, so its draw is logged as "object pass 1" and cannot be
        // mistaken for the forward base pass.
        materials.loopShaders[DeferredStandInShader(1)] = TestLoopShader::Forward({kLightModeForwardBase, kShaderPassLightModeShadowCaster});
    }
    RenderTexture* target = nullptr;
    SharedMaterialData* forwardOnly = nullptr;
};

// The object a deferred path hands back (forward only, with a shadow caster) is drawn into
// the camera target's depth between the G-buffer or normals pass and the lights when the
// camera asks for a depth texture, or when the main light casts shadows and the object
// receives them; otherwise, or on a device that cannot sample its depth, not at all.
TEST_F(DeferredLeftoversDepthTest, ObjectsHandedBackJoinTheDepthBeforeTheLights)
{
    ASSERT_NO_FATAL_FAILURE(PrepareTargetAndForwardOnlyMaterial());
    // The first two rows are the two reasons to draw. Row three has a shadowed light but an object
    // that receives none, row four has neither reason, and row five has both but a device that
    // cannot sample its depth.
    const struct
    {
        int depthTextureMode;
        bool mainLightShadows;
        bool receives;
        bool samplesDepth;
        bool drawn;
    } cases[] = {
        {kDepthTextureDepth, false, false, true, true},  {0, true, true, true, true},   {0, true, false, true, false},
        {0, false, true, true, false},                  {kDepthTextureDepth, true, true, false, false},
    };
    for (const bool legacy : {false, true})
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(legacy ? "light pre-pass" : "G-buffer path") + " mode " + std::to_string(c.depthTextureMode) + " shadows " +
                         std::to_string(c.mainLightShadows) + " receives " + std::to_string(c.receives) + " samples depth " +
                         std::to_string(c.samplesDepth));
            GetGraphicsCaps().hasDepthTextures = c.samplesDepth;
            camera->SetDepthTextureMode(c.depthTextureMode);
            // Node 0 is drawn deferred and node 1 is forward only, so exactly one object is handed
            // back.
            RenderLoopContext& context = MakeContext({legacy ? MakePrePassMaterial(0) : MakeMaterial(0, true), forwardOnly});
            SharedCameraRenderData& shared = *context.sharedRenderData;
            RenderNode& leftover = shared.mainQueue.nodes[1];
            leftover.draw = &RecordLeftoverDraw;
            // Bit 8 is the flag that marks the renderer as receiving shadows.
            leftover.data.flags = c.receives ? 1u << 8 : 0u;
            ActiveLight& sun = AddLight(shared, kLightDirectional, false, false);
            shared.lights.hasMainLight = 1;
            sun.light->shadowType = c.mainLightShadows ? 1 : 0;
            sun.castsShadows = c.mainLightShadows ? 1 : 0;
            // Emptied after the set-up, so that positions in the log belong to this run only.
            s_Log.clear();
            s_LeftoverDepths.clear();
            dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
            if (legacy)
                GetRenderLoopPasses()->DoLegacyDeferredRenderLoop(context, context.opaque, leftovers);
            else
                GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);
            // Checked in every row, drawn or not: adding the object to the depth must not take it
            // out of the list the forward loop still has to draw.
            ASSERT_EQ(leftovers.size(), 1u);
            EXPECT_EQ(leftovers[0].nodeIndex, 1u);
            // Position of a line in the log, or the log's size when it is absent; a missing "event
            // 5" therefore fails the check that the draw comes after it.
            const auto at = [](const std::string& line) { return std::find(s_Log.begin(), s_Log.end(), line) - s_Log.begin(); };
            // The space after the number keeps "node 10" and the like from matching node 1.
            const auto drawnAt = std::find_if(s_Log.begin(), s_Log.end(), [](const std::string& line) { return line.rfind("node 1 ", 0) == 0; }) - s_Log.begin();
            if (!c.drawn)
            {
                EXPECT_TRUE(s_LeftoverDepths.empty());
                continue;
            }
            ASSERT_EQ(s_LeftoverDepths.size(), 1u);
            EXPECT_EQ(s_LeftoverDepths[0], target->GetDepthSurface());
            // The two events bracket the allowed place: after the G-buffer or normals pass and
            // before the lights read the depth.
            EXPECT_GT(drawnAt, at("event 5"));
            EXPECT_LT(drawnAt, at("event 6"));
            // Its shadow caster pass, its second.
            EXPECT_EQ(s_Log[size_t(drawnAt) - 1], "object pass 1");
        }
}

// A device that asks for it draws the objects handed back with a global depth bias of one
// (no slope), and the bias is cleared again once they are drawn; other devices draw them
// unbiased. A bias the caller set before is not what the pass leaves behind.
TEST_F(DeferredLeftoversDepthTest, ObjectsHandedBackDrawWithTheDepthBiasTheDeviceAsksFor)
{
    ASSERT_NO_FATAL_FAILURE(PrepareTargetAndForwardOnlyMaterial());
    // Asking for a depth texture makes every object handed back draw, so no shadowed light is
    // needed here.
    camera->SetDepthTextureMode(kDepthTextureDepth);
    const struct
    {
        bool legacy;
        bool needsBias;
        float drawnBias;
    } cases[] = {{false, true, 1.0f}, {true, true, 1.0f}, {false, false, 0.0f}, {true, false, 0.0f}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.legacy ? "light pre-pass" : "G-buffer path") + (c.needsBias ? " biased" : " unbiased"));
        GetGraphicsCaps().needsLeftoversDepthBias = c.needsBias;
        GetGfxDevice().SetGlobalDepthBias(0.0f, 0.0f);
        RenderLoopContext& context = MakeContext({c.legacy ? MakePrePassMaterial(0) : MakeMaterial(0, true), forwardOnly});
        context.sharedRenderData->mainQueue.nodes[1].draw = &RecordLeftoverDraw;
        s_Log.clear();
        s_LeftoverDepths.clear();
        s_LeftoverBiases.clear();
        auto& device = static_cast<RecordingGfxDevice&>(GetGfxDevice());
        // Drops the call made a few lines up to reset the bias, so the count at the end holds only
        // what the path did itself.
        device.ClearCalls();
        dynamic_array<RenderObjectData> leftovers(kMemTempJobAlloc);
        if (c.legacy)
            GetRenderLoopPasses()->DoLegacyDeferredRenderLoop(context, context.opaque, leftovers);
        else
            GetRenderLoopPasses()->DoDeferredRenderLoop(context, context.opaque, leftovers);
        // Ends the test when the object did not draw once, as the lines below read element 0.
        ASSERT_EQ(s_LeftoverBiases.size(), 1u);
        EXPECT_EQ(s_LeftoverBiases[0].first, c.drawnBias);
        EXPECT_EQ(s_LeftoverBiases[0].second, 0.0f);
        // Starts at a value the pass cannot leave behind, so a getter that wrote nothing would
        // fail the check for 0.
        float bias = -1.0f;
        float slope = -1.0f;
        device.GetGlobalDepthBias(bias, slope);
        EXPECT_EQ(bias, 0.0f);
        EXPECT_EQ(slope, 0.0f);
        // One call sets the bias and one clears it. A device without the need must see no call at
        // all, not merely a bias of 0.
        EXPECT_EQ(device.CountCalls("SetGlobalDepthBias"), c.needsBias ? 2 : 0);
    }
}
} // namespace
