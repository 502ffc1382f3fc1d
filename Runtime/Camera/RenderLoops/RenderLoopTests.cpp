/*
 * Checks how a camera's render loop sorts objects into queues, chooses its passes and orders its
 * device calls. The fixture installs the loop and points it at a recorder, which logs each pass
 * the loop asks for. Some tests build a snapshot of render nodes by hand and call the list
 * building directly, while others put a renderer into the scene, render a whole camera and compare
 * the log with an expected list. The loop reaches the recorder through a pointer into the fixture,
 * which is why tear-down clears that pointer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/Camera/RenderLoops/RecordingRenderLoopPasses.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderScene/RenderSceneTestSupport.h"
#include "Runtime/Interfaces/TestStereoVRDevice.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Holds the recorder and the material entries that hand-built snapshots point into, so both live
// as long as the test body that uses them.
class RenderLoopTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        InstallCameraRenderLoops();
        SetRenderLoopPasses(&passes);
        // The recorder needs the device to note how far the device's call list had got when a pass
        // ran; the skybox test orders passes against device calls with it.
        passes.device = &device;
    }
    // The base class is torn down while the loop and the recorder are still installed. The
    // recorder pointer is cleared after that, because it points at a member that dies with the
    // fixture.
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
        // A value of -1 means that the material sets no queue, so the shader's own queue counts.
        int32_t customQueue;
        uint32_t rendererFlags;
    };
    // The caller gets a reference to release. The nodes point into the fixture's entries, which a
    // second call resizes and overwrites, so only one snapshot can be in use at a time. A null or
    // empty queue is not needed here: each spec gives one node.
    SharedCameraRenderData* MakeSnapshot(const std::vector<NodeSpec>& specs)
    {
        SharedCameraRenderData* data = NuvroNew<SharedCameraRenderData>(kMemTempJobAlloc);
        data->mainQueue.nodes.resize(specs.size());
        data->mainQueue.filledCount = uint32_t(specs.size());
        // Sized once before the loop, because the nodes keep addresses of the elements and a later
        // reallocation would leave them dangling.
        entries.resize(specs.size());
        for (size_t i = 0; i < specs.size(); ++i)
        {
            RenderNode& node = data->mainQueue.nodes[i];
            node.materialCount = 1;
            entries[i] = {specs[i].material, specs[i].customQueue};
            node.materialEntries = &entries[i];
            node.data.flags = specs[i].rendererFlags;
            // Nodes line up along z in the order of the specs: node 0 is centred at z = 1, node 1
            // at z = 2, and so on.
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
    // Leaves the depth texture mode alone, since that is what the tests vary. One default object
    // is enough, as the expected log entries carry only the object count, such as "depth 1".
    void PrepareDepthListInputs(DepthListInputs& inputs)
    {
        inputs.camera = MakeRenderCamera();
        inputs.depth = MakeTexture(4, 4);
        inputs.depthNormals = MakeTexture(4, 4);
        inputs.context.camera = inputs.camera;
        inputs.objects.push_back(RenderObjectData());
    }

    RecordingRenderLoopPasses passes;
    // Backs the materialEntries pointers of the snapshot's nodes, so the nodes must let go of it
    // before their queue is cleaned up.
    std::vector<RenderNodeMaterialEntry> entries;
};

// Four nodes straddle the limit. Queue 2500 and the node without a custom queue land in the opaque
// list, while 2501 and 3000 land in the transparent one. The node index of the first transparent
// object is 1, which shows that objects still refer back to their place in the snapshot.
TEST_F(RenderLoopTest, QueuesUpTo2500AreOpaqueAndFrom2501Transparent)
{
    SharedMaterialData material;
    SharedCameraRenderData* data = MakeSnapshot({{&material, 2500, 0}, {&material, 2501, 0}, {&material, -1, 0}, {&material, 3000, 0}});
    Camera* camera = MakeRenderCamera();
    RenderLoopContext* slot = nullptr;
    RenderLoopContext* context = CreateRenderLoopContext(*camera, *data, slot);
    // The test goes on reading data after giving up its own reference, so it relies on the context
    // keeping the snapshot alive until slot is released.
    data->Release();
    BuildRenderObjectLists(*context, nullptr, 0);
    ASSERT_EQ(context->opaque.size(), 2u);
    ASSERT_EQ(context->transparent.size(), 2u);
    EXPECT_EQ(context->opaque[0].renderQueue, 2500);
    EXPECT_EQ(context->opaque[1].renderQueue, kDefaultShaderRenderQueue) << "no custom queue: the shader's";
    EXPECT_EQ(context->transparent[0].renderQueue, 2501);
    EXPECT_EQ(context->transparent[0].nodeIndex, 1u);
    // Without a replacement shader no subshader is preselected, which the object records as -1.
    EXPECT_EQ(context->opaque[0].subShaderIndex, -1);
    // Entries are released by the queue's clean-up; these belong to the test.
    for (RenderNode& node : data->mainQueue.nodes)
        node.materialEntries = nullptr;
    // This comes after the entries are detached, because giving up the context can run the queue's
    // clean-up.
    slot->Release();
}

// The same snapshot is listed twice, first with a replacement shader and then without, so the
// difference between the results comes from the replacement alone.
TEST_F(RenderLoopTest, AReplacementShaderKeepsOnlyMaterialsWithAMatchingSubshaderAndShadowsOnlyNodesAddNothing)
{
    // Two aligned byte blocks supply two distinct shader addresses. The test uses them only as map
    // keys and for comparing pointers.
    alignas(8) static char s_ShaderStandIns[2][8];
    Shader* replacement = reinterpret_cast<Shader*>(s_ShaderStandIns[0]);
    Shader* own = reinterpret_cast<Shader*>(s_ShaderStandIns[1]);
    SharedMaterialData matching, other;
    materials.loopMaterials[&matching].shader = own;
    // Only this material maps the replacement to a subshader, index 1. The queue set for that
    // index below is 3000, above the opaque limit of 2500, so the object has to turn up in the
    // transparent list.
    materials.loopMaterials[&matching].replacementSubShaders[replacement] = 1;
    materials.loopMaterials[&other].shader = own;
    materials.replacementQueues[1] = 3000;
    // The third node has a matching material too, but both bits of 3u << 6 are set in its flags,
    // which marks it as shadows-only. It therefore tests the flag and not the material.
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

    // With no replacement, the first two nodes are both listed with their own shader, and the
    // third still stays out.
    BuildRenderObjectLists(*context, nullptr, 0);
    EXPECT_EQ(context->opaque.size(), 2u) << "the shadows-only node is never drawn by a camera";
    EXPECT_EQ(context->opaque[0].shader, own);
    // Detach the fixture's entries before the release below, or the queue's clean-up would try to
    // free them.
    for (RenderNode& node : data->mainQueue.nodes)
        node.materialEntries = nullptr;
    slot->Release();
}

// The point (3, 0, 4) lies 5 units from the camera. Perspective gives -(5 + fudge)², so -25 with
// fudge 0 and -36 with fudge 1. Orthographic gives -(4 + 1) = -5 from the view depth, and the
// custom x axis gives -(3 + 0.5) = -3.5. The keys are negative, so farther objects get smaller
// ones. The fudge never enters the depth, which stays 4.
TEST_F(RenderLoopTest, SortDistancesFollowTheSortMode)
{
    RenderLoopContext context;
    context.viewMatrix.SetIdentity();
    // The view looks down negative z, so flipping this term makes world z = 4 a depth of 4 in
    // front of the camera.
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

// Renders the same scene with different paths and leftover counts and compares the whole call
// list. The comparison catches a missing pass, an extra one and a wrong order alike.
TEST_F(RenderLoopTest, DeferredPathsRunForwardLeftoversOnlyWhenThereAreAny)
{
    Camera* camera = MakeRenderCamera();
    camera->SetDepthTextureMode(kDepthTextureDepthNormals);
    NodeTestRenderer renderer;
    renderer.materials = {0};
    renderer.SetWorld(Matrix4x4f(Matrix4x4f::IdentityTag{}), AABB(Vector3f(0, 0, 10), Vector3f(1, 1, 1)));
    const int32_t index = scene.AddRenderer(renderer);
    scene.GetNode(index).sceneHandle = kNoOwnerSceneHandle;
    // The bounds are also written straight into the scene, ten units along z, where the camera's
    // cull finds the object; the expected lists count it as 1.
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
        // Tells the recorder how many objects the deferred pass should return as not drawn. Zero
        // must leave out the forward opaque call altogether, not log it with a count of 0.
        passes.leftoversToHandBack = c.leftovers;
        CullResults results;
        camera->Cull(results);
        // Set after Cull so that the table's path decides, whatever path culling chose for the
        // camera.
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
    // The second round turns the device's matrices off and expects the camera's own, so both
    // sources are covered with one camera.
    for (const bool deviceMatrices : {true, false})
    {
        vr.hasCullingMatrices = deviceMatrices;
        CullResults results;
        camera->Cull(results);
        results.renderingPath = kRenderPathDeferred;
        camera->Render(results, passContext, nullptr, kRenderFlagSetupTarget, Camera::GetDefaultPerformRenderFunction());
        const Matrix4x4f& view = deviceMatrices ? vr.cullingView : camera->GetWorldToCameraMatrix();
        const Matrix4x4f& projection = deviceMatrices ? vr.cullingProjection : camera->GetProjectionMatrix();
        // Compares the bytes, so the matrices have to arrive exactly as they were and not as a
        // recomputed near match.
        EXPECT_EQ(std::memcmp(passes.deferredStereoCullingView.GetPtr(), view.GetPtr(), sizeof(float) * 16), 0) << deviceMatrices;
        EXPECT_EQ(std::memcmp(passes.deferredStereoCullingProjection.GetPtr(), projection.GetPtr(), sizeof(float) * 16), 0) << deviceMatrices;
    }
}

// Runs the full path from the render manager down and reads the order from two records: the
// device's call list for viewport, clear and sky draws, and the pass log for the opaque objects.
TEST_F(RenderLoopTest, OneCameraAndOneRendererSetUpClearDrawTheOpaqueObjectThenTheSky)
{
    Camera* camera = MakeRenderCamera();
    camera->SetClearFlags(kCameraClearSkybox);
    camera->SetRenderingPath(kRenderPathForward);
    TestSkyMaterial sky;
    sky.passLightModes = {0, 0, 0, 0, 0, 0};
    // Being static, the pointer can be returned by the hook's lambda without a capture.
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
    // Gives the index of the first call with that name, or calls.size() when there is none. That
    // is why comparing skyDraw with calls.size() tests whether the sky was drawn at all.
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
    // Equality is allowed: the index is then that of the next device call, which may be the sky's
    // first draw.
    EXPECT_LE(passes.log[0].deviceCallIndex, skyDraw);
    EXPECT_EQ(device.CountCalls("DrawBuffers"), 6) << "six cube faces";
    EXPECT_EQ(sky.appliedPasses, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(device.GetLastClearFlags(), uint32_t(kGfxClearDepthStencil)) << "under a sky only depth and stencil are cleared";
}

// Each row changes one condition against the first: the skip flag, an empty object list, missing
// textures, or a mode that asks for depth normals only. The skip flag drops only the depth pass,
// while an empty list or missing textures drop both.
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
    // The capabilities are shared by the whole process, so the old value is put back at the end.
    // The loop uses EXPECT and not ASSERT, so a mismatch does not return early and miss that step.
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
