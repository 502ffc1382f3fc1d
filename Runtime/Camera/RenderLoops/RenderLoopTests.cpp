#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/Camera/RenderLoops/RecordingRenderLoopPasses.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Concurrency/ConcurrencyTestSupport.h"
#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderScene/RenderSceneTestSupport.h"
#include "Runtime/Interfaces/TestStereoVRDevice.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/TestMaterialAccess.h"
#include "Runtime/Transform/Transform.h"

namespace
{
class RenderLoopTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        InstallCameraRenderLoops();
        SetRenderLoopPasses(&passes);
        passes.device = &device;
    }
    void TearDown() override
    {
        CameraRenderTest::TearDown();
        SetRenderLoopPasses(nullptr);
        UninstallCameraRenderLoops();
        ReleaseSkyboxBuffers();
    }

    // A snapshot whose queue holds one node per entry, each with one material.
    struct NodeSpec
    {
        SharedMaterialData* material;
        int32_t customQueue;
        uint32_t rendererFlags;
    };
    SharedCameraRenderData* MakeSnapshot(const std::vector<NodeSpec>& specs)
    {
        SharedCameraRenderData* data = NuvroNew<SharedCameraRenderData>(kMemTempJobAlloc);
        data->mainQueue.nodes.resize(specs.size());
        data->mainQueue.filledCount = uint32_t(specs.size());
        entries.resize(specs.size());
        for (size_t i = 0; i < specs.size(); ++i)
        {
            RenderNode& node = data->mainQueue.nodes[i];
            node.materialCount = 1;
            entries[i] = {specs[i].material, specs[i].customQueue};
            node.materialEntries = &entries[i];
            node.data.flags = specs[i].rendererFlags;
            node.worldAABB = AABB(Vector3f(0, 0, float(i + 1)), Vector3f(1, 1, 1));
        }
        return data;
    }

    // A render camera's context, its two depth textures and a list of one object, as the
    // depth texture passes over a list take them.
    struct DepthListInputs
    {
        Camera* camera = nullptr;
        TestTexture* depth = nullptr;
        TestTexture* depthNormals = nullptr;
        RenderLoopContext context;
        dynamic_array<RenderObjectData> objects{kMemTempJobAlloc};
    };
    void PrepareDepthListInputs(DepthListInputs& inputs)
    {
        inputs.camera = MakeRenderCamera();
        inputs.depth = MakeTexture(4, 4);
        inputs.depthNormals = MakeTexture(4, 4);
        inputs.context.camera = inputs.camera;
        inputs.objects.push_back(RenderObjectData());
    }

    RecordingRenderLoopPasses passes;
    std::vector<RenderNodeMaterialEntry> entries;
};

TEST_F(RenderLoopTest, QueuesUpTo2500AreOpaqueAndFrom2501Transparent)
{
    SharedMaterialData material;
    SharedCameraRenderData* data = MakeSnapshot({{&material, 2500, 0}, {&material, 2501, 0}, {&material, -1, 0}, {&material, 3000, 0}});
    Camera* camera = MakeRenderCamera();
    RenderLoopContext* slot = nullptr;
    RenderLoopContext* context = CreateRenderLoopContext(*camera, *data, slot);
    data->Release();
    BuildRenderObjectLists(*context, nullptr, 0);
    ASSERT_EQ(context->opaque.size(), 2u);
    ASSERT_EQ(context->transparent.size(), 2u);
    EXPECT_EQ(context->opaque[0].renderQueue, 2500);
    EXPECT_EQ(context->opaque[1].renderQueue, kDefaultShaderRenderQueue) << "no custom queue: the shader's";
    EXPECT_EQ(context->transparent[0].renderQueue, 2501);
    EXPECT_EQ(context->transparent[0].nodeIndex, 1u);
    EXPECT_EQ(context->opaque[0].subShaderIndex, -1);
    // Entries are released by the queue's clean-up; these belong to the test.
    for (RenderNode& node : data->mainQueue.nodes)
        node.materialEntries = nullptr;
    slot->Release();
}

TEST_F(RenderLoopTest, AReplacementShaderKeepsOnlyMaterialsWithAMatchingSubshaderAndShadowsOnlyNodesAddNothing)
{
    alignas(8) static char s_ShaderStandIns[2][8];
    Shader* replacement = reinterpret_cast<Shader*>(s_ShaderStandIns[0]);
    Shader* own = reinterpret_cast<Shader*>(s_ShaderStandIns[1]);
    SharedMaterialData matching, other;
    materials.loopMaterials[&matching].shader = own;
    materials.loopMaterials[&matching].replacementSubShaders[replacement] = 1;
    materials.loopMaterials[&other].shader = own;
    materials.replacementQueues[1] = 3000;
    SharedCameraRenderData* data = MakeSnapshot({{&matching, -1, 0}, {&other, -1, 0}, {&matching, -1, 3u << 6}});
    Camera* camera = MakeRenderCamera();
    RenderLoopContext* slot = nullptr;
    RenderLoopContext* context = CreateRenderLoopContext(*camera, *data, slot);
    data->Release();

    BuildRenderObjectLists(*context, replacement, 5);
    ASSERT_EQ(context->opaque.size() + context->transparent.size(), 1u);
    ASSERT_EQ(context->transparent.size(), 1u) << "the replacement subshader's queue";
    EXPECT_EQ(context->transparent[0].shader, replacement);
    EXPECT_EQ(context->transparent[0].subShaderIndex, 1);
    EXPECT_EQ(context->transparent[0].nodeIndex, 0u);

    BuildRenderObjectLists(*context, nullptr, 0);
    EXPECT_EQ(context->opaque.size(), 2u) << "the shadows-only node is never drawn by a camera";
    EXPECT_EQ(context->opaque[0].shader, own);
    for (RenderNode& node : data->mainQueue.nodes)
        node.materialEntries = nullptr;
    slot->Release();
}

// The node jobs walk the nodes they fill into list parts, which the loop joins; the
// lists must come out as one walk over the finished queue gives them. One opaque slot
// per renderer leaves the parts' entries in place; blocks of 128 entries put runs of
// two-slot renderers (more entries than a job's slots), transparent slots and
// shadows-only renderers (fewer) across the jobs' boundaries; refused entries leave gaps that the completion step closes
// by moving nodes, main-thread renderers add nodes after the jobs', and a camera moved
// after the snapshot changes what the entries sort by.
TEST_F(RenderLoopTest, ListsBuiltInTheNodeJobsMatchOneWalkOverTheFinishedQueue)
{
    constexpr uint32_t kJobFilledType = 5;
    constexpr uint32_t kMainThreadType = 1;
    constexpr int kRenderers = 2000;
    TestMaterialAccess access;
    MaterialAccessScope accessScope(access);
    access.Add(1, 0x10, 0x20);
    access.Add(2, 0x30, 0x40, 3000);
    RegisterRenderNodeCallbacks(kJobFilledType, &RenderNodeDefaultMainThreadStep, &RenderNodeFillJobStep, nullptr, nullptr);
    struct Case
    {
        const char* name;
        bool twoSlotsAtBlockBoundaries;
        uint32_t transparentEvery; // 0: none
        uint32_t shadowsOnlyEvery;
        uint32_t refusedEvery;
        uint32_t mainThreadEvery;
        bool lastRendererOnMainThread;
        bool moveCameraAfterSnapshot;
    };
    const Case cases[] = {
        {"one opaque slot per renderer", false, 0, 0, 0, 0, false, false},
        {"two opaque slots around the block boundaries", true, 0, 0, 0, 0, false, false},
        {"shadows-only renderers", false, 0, 7, 0, 0, false, false},
        {"transparent slots and shadows-only renderers", true, 5, 7, 0, 0, false, false},
        {"refused entries leave gaps", true, 5, 0, 301, 0, false, false},
        {"main-thread renderers among the job-filled", false, 0, 0, 0, 433, false, false},
        {"the last renderer filled on the main thread", false, 3, 0, 0, 0, true, false},
        {"the camera moved after the snapshot", true, 5, 7, 0, 0, false, true},
    };
    auto same = [](const RenderObjectData& a, const RenderObjectData& b) {
        return a.shader == b.shader && a.batchKey == b.batchKey && a.nodeIndex == b.nodeIndex && a.renderQueue == b.renderQueue &&
               a.subMeshIndex == b.subMeshIndex && a.subShaderIndex == b.subShaderIndex && a.rendererPriority == b.rendererPriority &&
               a.materialSlot == b.materialSlot && std::memcmp(&a.distanceKey, &b.distanceKey, sizeof(float)) == 0 &&
               std::memcmp(&a.viewDepth, &b.viewDepth, sizeof(float)) == 0 && a.instancingKey == b.instancingKey && a.sortingKey == b.sortingKey &&
               a.sortingGroup == b.sortingGroup;
    };
    Camera* camera = MakeRenderCamera();
    camera->SetRenderingPath(kRenderPathForward);
    for (const Case& c : cases)
    {
        std::vector<std::unique_ptr<NodeTestRenderer>> renderers;
        std::vector<int32_t> indices;
        for (int i = 0; i < kRenderers; ++i)
        {
            const bool mainThread = (c.mainThreadEvery != 0 && i % int(c.mainThreadEvery) == 0) || (c.lastRendererOnMainThread && i == kRenderers - 1);
            renderers.push_back(std::make_unique<NodeTestRenderer>(mainThread ? kMainThreadType : kJobFilledType));
            NodeTestRenderer& renderer = *renderers.back();
            const bool transparent = c.transparentEvery != 0 && i % int(c.transparentEvery) == 0;
            const int inBlock = i % kMinRenderNodesPerJob;
            // Two slots within 6 entries of a block boundary.
            if (c.twoSlotsAtBlockBoundaries && (inBlock < 6 || inBlock >= kMinRenderNodesPerJob - 6))
                renderer.materials = {1, transparent ? 2 : 1};
            else
                renderer.materials = {transparent ? 2 : 1};
            renderer.refuses = c.refusedEvery != 0 && i % int(c.refusedEvery) == 0;
            if (c.shadowsOnlyEvery != 0 && i % int(c.shadowsOnlyEvery) == 0)
                renderer.Data().flags |= 3u << 6;
            renderer.Data().rendererPriority = i % 3;
            const AABB box(Vector3f(float(i % 20) * 0.2f - 2.0f, float((i / 20) % 20) * 0.2f - 2.0f, 10.0f + float(i % 7)), Vector3f(0.1f, 0.1f, 0.1f));
            renderer.SetWorld(Matrix4x4f(Matrix4x4f::IdentityTag{}), box);
            const int32_t index = scene.AddRenderer(renderer);
            scene.GetNode(index).sceneHandle = kNoOwnerSceneHandle;
            scene.GetWorldBounds(index) = box;
            indices.push_back(index);
        }
        for (const int workers : {-1, 0, 2})
        {
            std::optional<JobSystemScope> jobs;
            if (workers >= 0)
                jobs.emplace(workers);
            TransformOf(camera->GetGameObject())->SetPosition(Vector3f(0, 0, 0));
            CullResults results;
            camera->Cull(results);
            // As the camera's render runs it: the loop's request, the snapshot, then the loop.
            GetCameraRenderHooks().prepareSnapshotLists(*camera, results);
            SharedCameraRenderData& shared = results.GetOrCreateSharedRenderData();
            ASSERT_NE(shared.nodeJobObserver, nullptr) << c.name << ": the node jobs were asked to build the lists";
            if (c.moveCameraAfterSnapshot)
                TransformOf(camera->GetGameObject())->SetPosition(Vector3f(0.5f, 0, 0));
            RenderLoop& loop = *camera->GetRenderLoop();
            RenderLoopContext* context = CreateRenderLoopContext(*camera, shared, loop.ContextSlot());
            DoRenderLoop(loop, kRenderPathForward, results, nullptr);
            const std::vector<RenderObjectData> opaque(context->opaque.begin(), context->opaque.end());
            const std::vector<RenderObjectData> transparent(context->transparent.begin(), context->transparent.end());
            EXPECT_GT(opaque.size(), size_t(kRenderers / 2)) << c.name;
            EXPECT_EQ(transparent.empty(), c.transparentEvery == 0) << c.name;

            // A second build of the same snapshot (the first took the parts), then the one
            // walk over the finished queue.
            for (const bool oneWalk : {false, true})
            {
                if (oneWalk)
                    context->sharedRenderData->nodeJobObserver.reset();
                BuildRenderObjectLists(*context, nullptr, 0);
                const char* build = oneWalk ? "one walk" : "second build";
                ASSERT_EQ(opaque.size(), context->opaque.size()) << c.name << ", " << workers << " workers, " << build;
                ASSERT_EQ(transparent.size(), context->transparent.size()) << c.name << ", " << workers << " workers, " << build;
                for (size_t k = 0; k < opaque.size(); ++k)
                    ASSERT_TRUE(same(opaque[k], context->opaque[k])) << c.name << ", " << workers << " workers, " << build << ", opaque entry " << k;
                for (size_t k = 0; k < transparent.size(); ++k)
                    ASSERT_TRUE(same(transparent[k], context->transparent[k]))
                        << c.name << ", " << workers << " workers, " << build << ", transparent entry " << k;
            }
            // The snapshot goes while the job system still runs.
            ReleaseRenderLoopContext(loop);
        }
        for (auto index = indices.rbegin(); index != indices.rend(); ++index)
            scene.RemoveRenderer(*index);
    }
    RegisterRenderNodeCallbacks(kJobFilledType, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(RenderLoopTest, SortDistancesFollowTheSortMode)
{
    RenderLoopContext context;
    context.viewMatrix.SetIdentity();
    context.viewMatrix.Get(2, 2) = -1.0f;
    context.cameraPosition = Vector3f(0, 0, 0);
    struct Case
    {
        int mode;
        float fudge;
        float key;
    };
    const Case cases[] = {{kTransparencySortPerspective, 0.0f, -25.0f}, {kTransparencySortPerspective, 1.0f, -36.0f},
                          {kTransparencySortOrthographic, 1.0f, -5.0f}, {kTransparencySortCustomAxis, 0.5f, -3.5f}};
    context.sortAxis = Vector3f(1, 0, 0);
    for (const Case& c : cases)
    {
        context.transparencySortMode = c.mode;
        float key, depth;
        ComputeSortDistance(context, Vector3f(3, 0, 4), c.fudge, key, depth);
        EXPECT_FLOAT_EQ(key, c.key) << "mode " << c.mode;
        EXPECT_FLOAT_EQ(depth, 4.0f);
    }
}

TEST_F(RenderLoopTest, DeferredPathsRunForwardLeftoversOnlyWhenThereAreAny)
{
    Camera* camera = MakeRenderCamera();
    camera->SetDepthTextureMode(kDepthTextureDepthNormals);
    NodeTestRenderer renderer;
    renderer.materials = {0};
    renderer.SetWorld(Matrix4x4f(Matrix4x4f::IdentityTag{}), AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
    const int32_t index = scene.AddRenderer(renderer);
    scene.GetNode(index).sceneHandle = kNoOwnerSceneHandle;
    scene.GetWorldBounds(index) = AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1));
    struct Case
    {
        int path;
        size_t leftovers;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {kRenderPathDeferred, 0, {"deferred 1", "motion vectors", "halos", "opaque image effects", "forward transparent 0", "image effects"}},
        {kRenderPathDeferred, 1,
         {"deferred 1", "forward opaque 1 leftovers", "motion vectors", "halos", "opaque image effects", "forward transparent 0", "image effects"}},
        {kRenderPathLegacyDeferred, 0, {"legacy deferred 1", "motion vectors", "halos", "opaque image effects", "forward transparent 0", "image effects"}},
    };
    for (const Case& c : cases)
    {
        passes.log.clear();
        passes.leftoversToHandBack = c.leftovers;
        CullResults results;
        camera->Cull(results);
        results.renderingPath = c.path;
        camera->Render(results, passContext, nullptr, kRenderFlagSetupTarget, Camera::GetDefaultPerformRenderFunction());
        EXPECT_EQ(passes.Calls(), c.calls) << "path " << c.path << " leftovers " << c.leftovers;
    }
}

// A stereo camera's loop context carries the view and projection that take in both eyes:
// the VR device's culling matrices, or without them the camera's own.
TEST_F(RenderLoopTest, AStereoCamerasContextCarriesTheCullingViewOfBothEyes)
{
    TestStereoVRDevice vr;
    Camera* camera = MakeRenderCamera();
    ASSERT_TRUE(camera->GetStereoEnabled());
    vr.cullingView.SetTranslate(Vector3f(0, 0, -4));
    vr.cullingProjection.SetOrtho(-2, 2, -2, 2, 0.5f, 40.0f);
    for (const bool deviceMatrices : {true, false})
    {
        vr.hasCullingMatrices = deviceMatrices;
        CullResults results;
        camera->Cull(results);
        results.renderingPath = kRenderPathDeferred;
        camera->Render(results, passContext, nullptr, kRenderFlagSetupTarget, Camera::GetDefaultPerformRenderFunction());
        const Matrix4x4f& view = deviceMatrices ? vr.cullingView : camera->GetWorldToCameraMatrix();
        const Matrix4x4f& projection = deviceMatrices ? vr.cullingProjection : camera->GetProjectionMatrix();
        EXPECT_EQ(std::memcmp(passes.deferredStereoCullingView.GetPtr(), view.GetPtr(), sizeof(float) * 16), 0) << deviceMatrices;
        EXPECT_EQ(std::memcmp(passes.deferredStereoCullingProjection.GetPtr(), projection.GetPtr(), sizeof(float) * 16), 0) << deviceMatrices;
    }
}

TEST_F(RenderLoopTest, OneCameraAndOneRendererSetUpClearDrawTheOpaqueObjectThenTheSky)
{
    Camera* camera = MakeRenderCamera();
    camera->SetClearFlags(kCameraClearSkybox);
    camera->SetRenderingPath(kRenderPathForward);
    TestSkyMaterial sky;
    sky.passLightModes = {0, 0, 0, 0, 0, 0};
    static Material* s_Sky = nullptr;
    s_Sky = TestCameraMaterialQueries::AsHandle(sky);
    GetCameraRenderHooks().getSceneSkybox = [] { return s_Sky; };
    ShaderPassContext::CreateGlobal();

    NodeTestRenderer renderer;
    renderer.materials = {0};
    renderer.SetWorld(Matrix4x4f(Matrix4x4f::IdentityTag{}), AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
    const int32_t index = scene.AddRenderer(renderer);
    scene.GetNode(index).sceneHandle = kNoOwnerSceneHandle;
    scene.GetWorldBounds(index) = AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1));

    GetRenderManager()->RenderCameras(0);
    ShaderPassContext::DestroyGlobal();

    const std::vector<const char*>& calls = device.Calls();
    auto position = [&](const char* name) {
        auto found = std::find_if(calls.begin(), calls.end(), [&](const char* call) { return std::string(call) == name; });
        return size_t(found - calls.begin());
    };
    const size_t setup = position("SetViewport");
    const size_t clear = position("Clear");
    const size_t skyDraw = position("DrawBuffers");
    ASSERT_LT(skyDraw, calls.size());
    ASSERT_FALSE(passes.log.empty());
    EXPECT_EQ(passes.log[0].call, "forward opaque 1");
    EXPECT_LT(setup, clear);
    EXPECT_LT(clear, skyDraw);
    // The forward loop clears and draws the opaque objects; the sky fills what they left.
    EXPECT_GT(passes.log[0].deviceCallIndex, clear);
    EXPECT_LE(passes.log[0].deviceCallIndex, skyDraw);
    EXPECT_EQ(device.CountCalls("DrawBuffers"), 6) << "six cube faces";
    EXPECT_EQ(sky.appliedPasses, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(device.GetLastClearFlags(), uint32_t(kGfxClearDepthStencil)) << "under a sky only depth and stencil are cleared";
}

TEST_F(RenderLoopTest, DepthTexturePassesNeedObjectsATextureAndTheCameraAsking)
{
    DepthListInputs inputs;
    PrepareDepthListInputs(inputs);
    Camera* camera = inputs.camera;
    RenderLoopContext& context = inputs.context;
    dynamic_array<RenderObjectData> none(kMemTempJobAlloc);
    struct Case
    {
        int mode;
        bool withTextures;
        bool skipDepth;
        bool empty;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {kDepthTextureDepth | kDepthTextureDepthNormals, true, false, false, {"depth 1", "depth normals 1"}},
        {kDepthTextureDepth | kDepthTextureDepthNormals, true, true, false, {"depth normals 1"}},
        {kDepthTextureDepth | kDepthTextureDepthNormals, true, false, true, {}},
        {kDepthTextureDepth | kDepthTextureDepthNormals, false, false, false, {}},
        {kDepthTextureDepthNormals, true, false, false, {"depth normals 1"}},
    };
    for (const Case& c : cases)
    {
        passes.log.clear();
        camera->SetDepthTextureMode(c.mode);
        RenderDepthTexturesForList(context, c.withTextures ? inputs.depth : nullptr, c.withTextures ? inputs.depthNormals : nullptr, c.empty ? none : inputs.objects, false,
                                   c.skipDepth, false);
        EXPECT_EQ(passes.Calls(), c.calls) << "mode " << c.mode << " skip " << c.skipDepth;
    }
}

// A device that cannot sample its depth buffer gets no depth pass over the list; the
// depth-normals pass draws its own depth and still runs.
TEST_F(RenderLoopTest, TheDepthPassNeedsADeviceThatSamplesItsDepth)
{
    DepthListInputs inputs;
    PrepareDepthListInputs(inputs);
    Camera* camera = inputs.camera;
    RenderLoopContext& context = inputs.context;
    camera->SetDepthTextureMode(kDepthTextureDepth | kDepthTextureDepthNormals);
    const struct
    {
        bool samplesDepth;
        std::vector<std::string> calls;
    } cases[] = {{true, {"depth 1", "depth normals 1"}}, {false, {"depth normals 1"}}};
    const bool before = GetGraphicsCaps().hasDepthTextures;
    for (const auto& c : cases)
    {
        passes.log.clear();
        GetGraphicsCaps().hasDepthTextures = c.samplesDepth;
        RenderDepthTexturesForList(context, inputs.depth, inputs.depthNormals, inputs.objects, false, false, false);
        EXPECT_EQ(passes.Calls(), c.calls) << "samples depth " << c.samplesDepth;
    }
    GetGraphicsCaps().hasDepthTextures = before;
}
} // namespace
