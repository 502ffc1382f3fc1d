/*
 * Runs the culling driver end to end and checks what a camera's cull leaves in its results. The
 * first test fills a CullResults by hand and calls the post-cull step alone; the fixture tests
 * build game objects in the engine's renderer scene and go through Camera::Cull. Several of them
 * repeat the cull through ForEachWorkerCount, since the lists must come out the same however the
 * jobs are spread. The message handler and the completion callback are plain functions, so they
 * report through file-level records that SetUp resets.
 */
#include "Runtime/Graphics/RenderScene/Culling/SceneCullingDriver.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/OcclusionCullingSettings.h"
#include "Runtime/Camera/OcclusionKitGlue.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Graphics/Lighting/TestLightManager.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Graphics/RenderScene/EngineRendererScene.h"
#include "Runtime/Graphics/RenderScene/RenderSceneTestSupport.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/OcclusionDataWriter/OcclusionDataWriter.h"

namespace
{
std::vector<int32_t> ListIndices(const IndexList& list) { return std::vector<int32_t>(list.indices, list.indices + list.count); }

// Does nothing when called: registering it is what gives renderer type 3 a visible-renderer list
// to be filled.
void IgnoreVisibleRenderers(void*, SceneRenderer* const*, size_t, const CameraRenderInfo&) {}

// Runs body with no job system, then with 0 and 2 workers.
template<typename Body>
void ForEachWorkerCount(Body body)
{
    // The first pass runs before InitJobSystem, and -1 only labels it in the failure messages.
    body(-1);
    for (int workers : {0, 2})
    {
        SetJobWorkerCountOverride(workers);
        InitJobSystem();
        body(workers);
        ShutdownJobSystem();
        CleanupJobSystem();
    }
    // The override outlives the job system, so it is put back to -1 for whatever test runs next.
    SetJobWorkerCountOverride(-1);
}
} // namespace

// Node i wants the message when i is a multiple of 5 and has type 3 when i is a multiple of 4, so
// some nodes belong in both lists, some in one and some in neither. The visible list starts at
// node 1499, so the first expected message renderer is node 1495 and the first expected type 3
// renderer is node 1496. Lists joined in the wrong job order would fail the comparison even with
// the right members.
TEST(SceneCullingDriver, PostCullListsPickTheWillRenderObjectNodesAndTheTypesWithCallbacksInVisibleOrder)
{
    // 1500 visible nodes: several post-cull jobs of at least 500 entries each.
    constexpr int32_t kCount = 1500;
    std::vector<std::unique_ptr<NodeTestRenderer>> renderers;
    std::vector<SceneNode> nodes(kCount);
    std::vector<AABB> bounds(kCount);
    for (int32_t i = 0; i < kCount; ++i)
    {
        renderers.push_back(std::make_unique<NodeTestRenderer>(i % 4 == 0 ? 3u : 1u));
        nodes[size_t(i)].renderer = renderers.back().get();
        nodes[size_t(i)].flags = i % 5 == 0 ? kSceneNodeWillRenderObject : 0;
    }
    AddVisibleRendererCallback(3, &IgnoreVisibleRenderers, nullptr);
    ForEachWorkerCount([&](int workers) {
        CullResults results;
        // The nodes are handed over directly, with no renderer scene and no renderer culling,
        // which is why the index list and its count are written by hand below.
        results.parameters.renderers[kDynamicRendererList] = {bounds.data(), nodes.data(), kCount};
        AllocateCameraIndexLists(results);
        // The visible list walks the nodes backwards: the lists follow it, not node order.
        for (int32_t i = 0; i < kCount; ++i)
            results.visible[kDynamicRendererList].list.indices[i] = kCount - 1 - i;
        results.visible[kDynamicRendererList].list.count = kCount;
        ScheduleRendererCallbackLists(results);
        // The callback lists belong to the post-cull jobs until this fence is synced; reading them
        // earlier would race with the workers.
        results.postCullFence.Sync();

        std::vector<BaseRenderer*> willRender;
        std::vector<SceneRenderer*> typed;
        for (int32_t i = kCount - 1; i >= 0; --i)
        {
            if (i % 5 == 0)
                willRender.push_back(renderers[size_t(i)].get());
            if (i % 4 == 0)
                typed.push_back(renderers[size_t(i)].get());
        }
        EXPECT_EQ(willRender, std::vector<BaseRenderer*>(results.willRenderObjectRenderers.begin(), results.willRenderObjectRenderers.end()))
            << workers << " workers";
        EXPECT_EQ(typed, std::vector<SceneRenderer*>(results.visibleRenderers[3].begin(), results.visibleRenderers[3].end())) << workers << " workers";
        EXPECT_TRUE(results.visibleRenderers[1].empty()) << "type 1 has no callbacks";
    });
    // The callback table is shared by the whole process, so the entry is taken out with the same
    // type, function and user pointer it was added with.
    RemoveVisibleRendererCallback(3, &IgnoreVisibleRenderers, nullptr);
}

namespace
{
class DriverTestRenderer : public Renderer
{
public:
    DriverTestRenderer(MemLabelId label, int creationMode) : Renderer(kRendererMesh, label, creationMode) {}
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
};

// A scene renderer without a game object, which keeps whatever handle the scene gives it.
// RefreshSceneState adds it only while it has none, so a repeated refresh cannot create a second
// node.
class CountingSceneRenderer : public SceneRenderer
{
public:
    // A queued renderer asks for its node again when the scene applies its changes.
    void RefreshSceneState() override
    {
        if (handle < 0)
            handle = GetEngineRendererScene().AddRenderer(*this);
    }
    void SetSceneHandle(int32_t value) override { handle = value; }
    int32_t handle = -1;
};

// Holds a copy of the dynamic list, because the test reads it after the CullResults that owned the
// indices has been destroyed.
struct CompletedRecord
{
    int calls = 0;
    std::vector<int32_t> dynamicList;
};
CompletedRecord s_Completed;

void RecordCullingCompleted(const CullIndexList* visible, const RendererCullList*)
{
    ++s_Completed.calls;
    s_Completed.dynamicList = ListIndices(visible[kDynamicRendererList].list);
}

// What the "OnWillRenderObject" handler saw: the renderer it tried to add while the
// scene was locked, and the handle the scene answered.
struct WillRenderRecord
{
    int messages = 0;
    CountingSceneRenderer* added = nullptr;
    int32_t handleWhileSending = 0;
};
WillRenderRecord s_WillRender;

// Counts each message whatever object it was sent to, and tries the addition only when a test has
// set a renderer to add. The call comes while the scene is locked, so the answer it stores is the
// one a locked scene gives.
void AddRendererFromWillRenderObject(Object*, int32_t, const void*)
{
    ++s_WillRender.messages;
    if (s_WillRender.added != nullptr)
        s_WillRender.handleWhileSending = GetEngineRendererScene().AddRenderer(*s_WillRender.added);
}

// The extents are half sizes and match the bounds MakeRenderer writes, so the occlusion data and
// the renderer scene describe the same box. The user number is the object's position in the
// settings' static renderer table.
OcclusionKit::ObjectRecord KitObject(int32_t user, float x, float y, float z)
{
    return OcclusionKit::ObjectRecord{user, 0, MakeOcclusionBox(x, y, z, 0.5f, 0.5f, 0.5f)};
}

// Cameras culling through the lighting driver over the engine's renderer scene, with the
// occlusion module running and renderers of a test class.
class SceneCullingDriverTest : public CameraTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraTest::RegisterMoreTestClasses();
        RegisterRendererClass();
        RegisterOcclusionCullingClasses();
        RegisterObjectClass({&DriverTestRenderer::s_Type, Renderer::GetTypeStatic(), "DriverTestRenderer", "", "Core", 100029, sizeof(DriverTestRenderer),
                             &ProduceObjectOfType<DriverTestRenderer>});
    }
    void RegisterHandlers() override
    {
        GetMessageDispatchTable().RegisterHandler(Transform::GetTypeStatic(), GetWillRenderObjectMessage(), &AddRendererFromWillRenderObject, nullptr);
    }
    void SetUp() override
    {
        // The base fixture comes first, and the renderer scene gets its occlusion source before a
        // test can ask for a static rebuild.
        CameraTest::SetUp();
        InitializeUmbraModule();
        SetRuntimeSceneManager(m_Manager.get());
        GetEngineRendererScene().SetStaticOcclusionSource(&GetOcclusionCullingSource());
        SetCameraCullingDriver(&GetLightingCullingDriver());
        s_Completed = CompletedRecord();
        s_WillRender = WillRenderRecord();
    }
    void TearDown() override
    {
        SetCameraCullingDriver(nullptr);
        // Hands the query data back to the occlusion source while the base fixture's objects and
        // the occlusion module are still there. The scene's destructor clears the static part
        // again later and then finds no query data to destroy.
        GetEngineRendererScene().ClearStaticScene();
        CameraTest::TearDown();
        SetManagerInContext(kOcclusionCullingSettings, nullptr);
        SetRuntimeSceneManager(nullptr);
        m_Manager.reset();
        DestroyEngineRendererScene();
        CleanupUmbraModule();
    }

    DriverTestRenderer* MakeRenderer(const char* name, const Vector3f& center)
    {
        GameObject* gameObject = MakeGameObject(name);
        DriverTestRenderer* renderer = Add<DriverTestRenderer>(gameObject);
        gameObject->Activate();
        // The bounds are written straight into the scene at the renderer's handle, so the renderer
        // has to be in the scene by now, which is why this follows the activation.
        GetEngineRendererScene().GetWorldBounds(renderer->GetSceneHandle()) = AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
        return renderer;
    }
    // Handles and node storage change as renderers come and go, so use the reference at once and
    // ask again after any addition or removal.
    SceneNode& NodeOf(DriverTestRenderer* renderer) { return GetEngineRendererScene().GetNode(renderer->GetSceneHandle()); }

    // Static renderers at the kit's objects, behind an occluder wall at depth 10 for x in
    // [-2, 2], in an active scene whose settings name the data.
    void MakeOcclusionScene(const std::vector<Vector3f>& statics, uint32_t flags)
    {
        OcclusionDataDescription description;
        description.flags = flags;
        std::vector<Object*> renderers;
        for (size_t i = 0; i < statics.size(); ++i)
        {
            renderers.push_back(MakeRenderer("Static", statics[i]));
            description.objects.push_back(KitObject(int32_t(i), statics[i].x, statics[i].y, statics[i].z));
        }
        description.occluders = {MakeOcclusionBox(0, 0, 10, 2, 2, 0.5f)};
        OcclusionCullingData* data = MakeObject<OcclusionCullingData>();
        const std::vector<uint8_t> bytes = WriteOcclusionData(description);
        // An ASSERT in a helper leaves only the helper, so the calling test would still run on
        // after a failure here.
        ASSERT_TRUE(data->LoadKitData(bytes.data(), bytes.size()));
        // The scene entry carries the same GUID as the settings below; that shared value ties this
        // scene's object range to the settings.
        data->GetScenes().push_back({0, int32_t(statics.size()), 0, 0, GUID(7, 0, 0, 0)});
        RuntimeScene* scene = m_Manager->CreateAndActivateEmptyScene();
        OcclusionCullingSettings* settings = MakeObject<OcclusionCullingSettings>();
        settings->SetSceneGUID(GUID(7, 0, 0, 0));
        settings->SetOcclusionCullingData(data);
        for (Object* renderer : renderers)
            settings->GetStaticRenderers().push_back(PPtr<Renderer>(renderer->GetInstanceID()));
        scene->AssignLevelManagers({settings});
        SetManagerInContext(kOcclusionCullingSettings, settings);
        EngineRendererScene& rendererScene = GetEngineRendererScene();
        // Invalidating only asks for the rebuild; PrepareForCulling carries it out and moves the
        // renderers into the static slots.
        rendererScene.InvalidateStaticScene();
        rendererScene.PrepareForCulling();
        ASSERT_EQ(int32_t(statics.size()), rendererScene.GetStaticCount());
        // After the rebuild static node i stands for the data's object i, so the position in
        // statics serves as the handle.
        for (size_t i = 0; i < statics.size(); ++i)
            rendererScene.GetWorldBounds(int32_t(i)) = AABB(statics[i], Vector3f(0.5f, 0.5f, 0.5f));
    }

    std::unique_ptr<RuntimeSceneManager> m_Manager = std::make_unique<RuntimeSceneManager>();
};
} // namespace

// Seen from the origin, the wall covers x up to about 4 at depth 20 and about 6 at depth 30.
// Static node 1 at x = 0 is therefore hidden, while static node 0 at x = -10 is not. Dynamic node
// 0 is hidden, node 1 stands behind the wall too but is not an occludee, and node 2 is tested but
// clear of the wall at x = 10.
TEST_F(SceneCullingDriverTest, TheDynamicPartUnderOcclusionComesBackAscendingAndOnlyOccludeesAreTested)
{
    MakeOcclusionScene({Vector3f(-10, 0, 20), Vector3f(0, 0, 20)}, 0);
    // Dynamic nodes 0 and 2 are occludees, 1 and 3 not; 0 and 1 stand behind the wall.
    const float x[] = {0, 0, 10, -10};
    const float z[] = {30, 31, 30, 31};
    // The scene makes new nodes occludees, so the odd ones have to be switched off explicitly.
    for (int i = 0; i < 4; ++i)
        NodeOf(MakeRenderer("Dynamic", Vector3f(x[i], 0, z[i]))).dynamicOccludee = i % 2 == 0 ? 1 : 0;
    Camera* camera = MakeCamera("Camera");
    ForEachWorkerCount([&](int workers) {
        CullResults results;
        camera->Cull(results);
        results.SyncAllJobs();
        EXPECT_TRUE(results.useOcclusionCulling) << workers << " workers";
        EXPECT_EQ(std::vector<int32_t>{0}, ListIndices(results.visible[kStaticRendererList].list)) << workers << " workers";
        // These indices count from the start of the dynamic part: with two static nodes, index 1
        // is scene handle 3. The tested node 2 has to land between the untested 1 and 3.
        EXPECT_EQ((std::vector<int32_t>{1, 2, 3}), ListIndices(results.visible[kDynamicRendererList].list)) << workers << " workers";
    });
}

// Nodes 0 and 1 both stand behind the wall, so a working query would hide them; seeing them in the
// list proves the failed query was dropped. Node 2 is still missing because the frustum planes
// reject it.
TEST_F(SceneCullingDriverTest, AFailedOcclusionQueryLetsThePlanesDecideTheStaticPart)
{
    // The third static renderer is behind the camera; the failing kit hides nothing.
    MakeOcclusionScene({Vector3f(0, 0, 20), Vector3f(1, 0, 20), Vector3f(2, 0, -20)}, OcclusionKit::kDataFailQueries);
    Camera* camera = MakeCamera("Camera");
    ForEachWorkerCount([&](int workers) {
        CullResults results;
        camera->Cull(results);
        results.SyncAllJobs();
        EXPECT_FALSE(results.useOcclusionCulling) << workers << " workers";
        EXPECT_EQ((std::vector<int32_t>{0, 1}), ListIndices(results.visible[kStaticRendererList].list)) << workers << " workers";
    });
}

// Both renderers stand in view, so the shadow mode alone can explain why the second is missing. No
// static part exists here, which makes a dynamic index equal to the scene handle.
TEST_F(SceneCullingDriverTest, ShadowsOnlyRenderersAreNeverVisibleToTheCamera)
{
    DriverTestRenderer* seen = MakeRenderer("Seen", Vector3f(0, 0, 20));
    DriverTestRenderer* shadowsOnly = MakeRenderer("Shadows only", Vector3f(1, 0, 20));
    NodeOf(seen).flags |= kShadowCastingOn << kSceneNodeShadowModeShift;
    NodeOf(shadowsOnly).flags |= kShadowCastingShadowsOnly << kSceneNodeShadowModeShift;
    Camera* camera = MakeCamera("Camera");
    ForEachWorkerCount([&](int workers) {
        CullResults results;
        camera->Cull(results);
        results.SyncAllJobs();
        EXPECT_EQ(std::vector<int32_t>{seen->GetSceneHandle()}, ListIndices(results.visible[kDynamicRendererList].list)) << workers << " workers";
    });
}

// Three renderers separate the two conditions for the message: one is visible with the flag, one
// visible without it, and one flagged but behind the camera. The handler's addition has to be
// queued, since a node added during sending would change the arrays being walked.
TEST_F(SceneCullingDriverTest, ARendererAddedFromOnWillRenderObjectWaitsUntilThePendingChangesAreApplied)
{
    DriverTestRenderer* listening = MakeRenderer("Listening", Vector3f(0, 0, 20));
    MakeRenderer("Quiet", Vector3f(1, 0, 20));
    DriverTestRenderer* outside = MakeRenderer("Outside", Vector3f(0, 0, -20));
    NodeOf(listening).flags |= kSceneNodeWillRenderObject;
    NodeOf(outside).flags |= kSceneNodeWillRenderObject;
    Camera* camera = MakeCamera("Camera");
    CountingSceneRenderer added;
    s_WillRender.added = &added;
    EngineRendererScene& scene = GetEngineRendererScene();
    const int32_t nodesBefore = scene.GetNodeCount();
    {
        CullResults results;
        camera->Cull(results);
        results.SyncAllJobs();
        EXPECT_EQ(1, s_WillRender.messages) << "only the visible renderer that handles the message hears it";
        // The record starts at 0, so -1 shows both that the handler made the call and that the
        // locked scene gave no handle.
        EXPECT_EQ(-1, s_WillRender.handleWhileSending);
        EXPECT_EQ(nodesBefore, scene.GetNodeCount());
        EXPECT_EQ(1u, scene.GetPendingAdditionCount());
        EXPECT_FALSE(scene.IsLocked());
    }
    scene.ApplyPendingChanges();
    // New nodes go to the end, so the handle equals the node count from before the addition.
    EXPECT_EQ(nodesBefore, added.handle) << "the renderer re-evaluates and joins once applied";
    // The renderer is a local: left in the scene, its node would keep a dangling pointer that the
    // scene follows when it is destroyed in TearDown.
    scene.RemoveRenderer(added.handle);
}

TEST_F(SceneCullingDriverTest, CullingCompletedHearsTheFinalListsAndTheRendererSceneMarksThemVisible)
{
    DriverTestRenderer* inside = MakeRenderer("Inside", Vector3f(0, 0, 20));
    MakeRenderer("Outside", Vector3f(0, 0, -20));
    GetSceneCullingCallbacks().cullingCompleted.Register(&RecordCullingCompleted);
    Camera* camera = MakeCamera("Camera");
    {
        CullResults results;
        camera->Cull(results);
        results.SyncAllJobs();
    }
    GetSceneCullingCallbacks().cullingCompleted.Unregister(&RecordCullingCompleted);
    EXPECT_EQ(1, s_Completed.calls);
    EXPECT_EQ(std::vector<int32_t>{inside->GetSceneHandle()}, s_Completed.dynamicList);
    // Bit 1 means visible since the last NotifyInvisible. The mask is needed because the scene
    // also sets another bit once it has told the renderer.
    EXPECT_EQ(1, GetEngineRendererScene().GetVisibility(inside->GetSceneHandle()) & 1);
}

// Both flags start at 1, so finding 0 proves that the cull cleared them and did not just leave
// them alone.
TEST_F(SceneCullingDriverTest, WithoutLightsOrLightProvidersTheLightResultFlagsAreClearedAndNoLightJobRuns)
{
    TestLightManager manager;
    SetLightManager(&manager);
    Camera* camera = MakeCamera("Camera");
    ForEachWorkerCount([&](int workers) {
        CullResults results;
        results.activeLights.hasMainLight = 1;
        results.activeLights.anyDirectionalShadows = 1;
        camera->Cull(results);
        EXPECT_EQ(0, results.activeLights.hasMainLight) << workers << " workers";
        EXPECT_EQ(0, results.activeLights.anyDirectionalShadows) << workers << " workers";
        EXPECT_TRUE(results.lightCullingFence.IsEmpty());
        EXPECT_TRUE(results.lightCullingFinishFence.IsEmpty());
    });
    // The manager is a local, so the global pointer has to go before it does.
    SetLightManager(nullptr);
}
