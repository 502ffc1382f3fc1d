/*
 * Exercises the whole path of a camera through a frame: the checks before it, culling into a
 * results object, rendering from those results, and the hand-over to scripted pipelines and
 * callbacks. Most tests build a small scene, run a cull or a render, and compare the results, the
 * recorded device calls or the order of the messages. Culling may run in jobs, so results are
 * synchronised before their lists are read. Managers, callbacks and hooks are process-wide and
 * often point at locals, so the tests detach what they install before those locals go.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <optional>

#include "Runtime/Camera/LODManagers.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/ReflectionProbes/TestReflectionProbes.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Graphics/Lighting/SceneLighting.h"
#include "Runtime/Graphics/Lighting/ScriptableCulling.h"
#include "Runtime/Graphics/Lighting/TestLightManager.h"
#include "Runtime/Graphics/Lighting/TestLightmapSettings.h"
#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Camera/ScriptableCullingParameters.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Concurrency/ConcurrencyTestSupport.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/RenderScene/BaseRenderer.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Runtime/Graphics/RenderScene/RenderSceneTestSupport.h"
#include "Runtime/Graphics/RenderScene/TestRendererScene.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderColorSpace.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// Takes the place of the drawing step. The counter tells whether a render got that far, and -2 is
// a starting path that none of the tests here sets on a camera.
class CountingPerformRender : public Camera::PerformRenderFunction
{
public:
    void operator()(Camera& camera, int renderingPath, CullResults&) override
    {
        ++calls;
        lastPath = renderingPath;
        // The action runs in the middle of the render, which lets a test look at or change state
        // that exists only then.
        if (action)
            action(camera);
    }
    int calls = 0;
    int lastPath = -2;
    std::function<void(Camera&)> action;
};

class CameraCullRenderTest : public CameraRenderTest
{
protected:
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        // RenderStandalone takes no perform function, so the counter is also made the default;
        // without this those renders would not be counted.
        Camera::SetDefaultPerformRenderFunction(&perform);
    }
    void TearDown() override
    {
        Camera::SetDefaultPerformRenderFunction(nullptr);
        // Tests change single capabilities such as the depth direction, so the whole record goes
        // back to its defaults.
        GetGraphicsCaps() = GraphicsCaps();
        CameraRenderTest::TearDown();
    }
    // Culls and renders as the render manager's walk does.
    void CullAndRender(Camera& camera, uint32_t flags = kRenderFlagSetupTarget)
    {
        // The results live for this one call. Tests that need them afterwards call Cull and Render
        // themselves.
        CullResults results;
        camera.Cull(results);
        camera.Render(results, passContext, nullptr, flags, &perform);
    }

    CountingPerformRender perform;
};

// A node of the test scene with a unit box at the point.
void AddNode(TestRendererScene& scene, SceneRenderer& renderer, const Vector3f& center, uint32_t layer)
{
    // The index returned here is the value that later appears in the visible lists, so the order
    // of the AddNode calls decides the expected indices.
    const int32_t index = scene.AddRenderer(renderer);
    scene.GetNode(index).layer = layer;
    scene.GetNode(index).sceneHandle = kNoOwnerSceneHandle;
    // The second vector is the half size: a node at z = 40 reaches from 39.5 to 40.5.
    scene.GetWorldBounds(index) = AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
}

// A renderer that does nothing; the tests use it as something for a node to point at.
class PlainSceneRenderer : public SceneRenderer
{
public:
    void RefreshSceneState() override {}
    void SetSceneHandle(int32_t) override {}
};
} // namespace

TEST_F(CameraCullRenderTest, AZeroWidthViewportIsNeitherCulledNorRenderedAndLogsNothing)
{
    Camera* camera = MakeRenderCamera();
    // Width 0 with full height: one empty dimension is enough to make the camera invalid.
    camera->SetNormalizedViewportRect(Rectf(0, 0, 0, 1));
    LogCapture log;
    CullResults results;
    camera->Cull(results);
    camera->Render(results, passContext, nullptr, kRenderFlagSetupTarget, &perform);
    EXPECT_FALSE(results.isValid);
    EXPECT_EQ(perform.calls, 0);
    // Even OnPreCull is missing, so the validity check comes before the first message is sent to
    // scripts.
    EXPECT_TRUE(recorder->messages.empty());
    EXPECT_TRUE(log.Records().empty());
    EXPECT_TRUE(device.Calls().empty());
}

TEST_F(CameraCullRenderTest, RendererCallbacksSeeTheCurrentCameraOnlyWhileItRenders)
{
    Camera* camera = MakeRenderCamera();
    // Being current is not enough. The data is given out while the current camera is also
    // rendering, so this test sets the current camera itself.
    GetRenderManager()->SetCurrentCamera(camera);
    RendererCallbackCameraData data;
    EXPECT_FALSE(GetRenderingCameraData(data)) << "current but not rendering";
    bool seen = false;
    perform.action = [&](Camera& rendering) {
        seen = GetRenderingCameraData(data);
        EXPECT_EQ(&rendering, camera);
    };
    CullAndRender(*camera);
    EXPECT_TRUE(seen);
    // A bytewise comparison of the 16 floats: the callbacks must get the camera's matrices
    // unchanged, not ones that are merely close.
    EXPECT_EQ(0, std::memcmp(camera->GetWorldToCameraMatrix().GetPtr(), data.worldToCamera.GetPtr(), sizeof(float) * 16));
    EXPECT_EQ(0, std::memcmp(camera->GetProjectionMatrix().GetPtr(), data.projection.GetPtr(), sizeof(float) * 16));
    EXPECT_EQ(camera->GetPosition(), data.position);
    Plane planes[6];
    ComputeClipPlanes(camera->GetWorldToClipMatrix(), planes);
    // Compares one plane, at index 4, with the same plane computed from the camera's own clip
    // matrix.
    EXPECT_EQ(planes[4].normal, data.clipPlanes[4].normal);
    EXPECT_FALSE(GetRenderingCameraData(data)) << "after the render";
    GetRenderManager()->SetCurrentCamera(nullptr);
    EXPECT_FALSE(GetRenderingCameraData(data));
}

TEST_F(CameraCullRenderTest, ValidityFollowsViewportClipPlanesAndProjectionSize)
{
    struct Case
    {
        Rectf viewport;
        float nearPlane, farPlane;
        bool orthographic;
        float size; // field of view or orthographic size
        bool valid;
    };
    // The second row leaves 0.0005 of 100 pixels in height. The next two rectangles begin at the
    // right edge or end at the left one, so they have no area on screen. Equal planes at 5 leave
    // no depth range.
    const Case cases[] = {
        {Rectf(0, 0, 1, 1), 0.3f, 1000, false, 60, true},       {Rectf(0, 0, 1, 0.000005f), 0.3f, 1000, false, 60, false},
        {Rectf(1, 0, 1, 1), 0.3f, 1000, false, 60, false},      {Rectf(-1, 0, 1, 1), 0.3f, 1000, false, 60, false},
        {Rectf(0, 0, 1, 1), 5, 5, false, 60, false},            {Rectf(0, 0, 1, 1), 0, 1000, false, 60, false},
        {Rectf(0, 0, 1, 1), 0, 1000, true, 5, true},            {Rectf(0, 0, 1, 1), 0.3f, 1000, true, 0.0000005f, false},
    };
    Camera* camera = MakeRenderCamera();
    // One camera serves the whole table, so each pass sets the viewport, the projection kind and
    // both planes anew instead of relying on the previous row.
    for (const Case& c : cases)
    {
        camera->SetNormalizedViewportRect(c.viewport);
        camera->SetOrthographic(c.orthographic);
        camera->SetNear(c.nearPlane);
        camera->SetFar(c.farPlane);
        // Near plane 0 fails for the perspective rows but is accepted for the orthographic one;
        // there the size must not be almost zero.
        if (c.orthographic)
            camera->SetOrthographicSize(c.size);
        else
            camera->SetFov(60);
        EXPECT_EQ(camera->IsValidToRender(), c.valid) << c.viewport.x << " " << c.viewport.height << " near " << c.nearPlane;
    }
}

TEST_F(CameraCullRenderTest, RenderingPathFallsBackToForwardWithoutTheCapabilityOrWithAnObliqueOrOrthographicProjection)
{
    GraphicsSettings* settings = MakeObject<GraphicsSettings>();
    SetManagerInContext(kGraphicsSettings, settings);
    // The tier's path is what a camera with path -1 falls back on, so it is set to deferred to
    // tell it apart from plain forward.
    settings->GetTierSettings(GetGraphicsCaps().activeTier).renderingPath = kRenderPathDeferred;
    struct Case
    {
        int path;
        bool deferredCapability;
        bool oblique;
        bool orthographic;
        int expected;
    };
    // Path -1 takes the tier's deferred path, 3, and ends at 1 without the capability. An explicit
    // 3 is turned into 1 in the same way by an oblique or orthographic projection. Paths 0 and 1
    // need nothing special and stay as they are.
    const Case cases[] = {
        {-1, true, false, false, 3}, {-1, false, false, false, 1}, {3, false, false, false, 1}, {3, true, true, false, 1},
        {3, true, false, true, 1},   {3, true, false, false, 3},   {0, false, false, false, 0}, {1, true, false, false, 1},
    };
    Camera* camera = MakeRenderCamera();
    for (const Case& c : cases)
    {
        GetGraphicsCaps().hasDeferredFinishSecond = c.deferredCapability;
        camera->SetRenderingPath(c.path);
        camera->SetOrthographic(c.orthographic);
        // Drops a matrix set by an earlier row; otherwise one oblique case would make the rows
        // after it oblique as well.
        camera->ResetProjectionMatrix();
        if (c.oblique)
        {
            Matrix4x4f projection = camera->GetProjectionMatrix();
            // This entry is zero in an ordinary perspective matrix. Giving it a value tilts the
            // near plane, which makes the projection oblique.
            projection.Get(2, 0) = 0.25f;
            camera->SetProjectionMatrix(projection);
        }
        EXPECT_EQ(camera->CalculateRenderingPath(), c.expected) << "path " << c.path << " capability " << c.deferredCapability << " oblique " << c.oblique;
    }
}

TEST_F(CameraCullRenderTest, CullSendsOnPreCullAndMarksTheResultsValidWithTheResolvedPath)
{
    Camera* camera = MakeRenderCamera();
    camera->SetRenderingPath(kRenderPathForward);
    CullResults results;
    camera->Cull(results);
    // Culling alone sends one message; the messages around drawing belong to Render.
    EXPECT_EQ(recorder->messages, std::vector<std::string>{"OnPreCull"});
    EXPECT_TRUE(results.isValid);
    EXPECT_EQ(results.renderingPath, kRenderPathForward);
    // Casters and probes are on although the call passed no flags: a cull without arguments asks
    // for both.
    EXPECT_TRUE(results.cullShadowCasters);
    EXPECT_TRUE(results.cullReflectionProbes);
    EXPECT_NE(results.shadowCullData, nullptr);
    EXPECT_EQ(results.cameraInstanceID, camera->GetInstanceID());
}

TEST_F(CameraCullRenderTest, CullingFromTheCamerasOwnPreCullIsRefusedWithTheCamerasName)
{
    Camera* camera = MakeRenderCamera("Recursive");
    // Starts at -1 to tell three outcomes apart: the inner cull never ran (-1), was refused (0) or
    // went through (1).
    int innerValid = -1;
    recorder->onMessage = [&](const std::string& message) {
        if (message != "OnPreCull")
            return;
        CullResults inner;
        camera->Cull(inner);
        innerValid = inner.isValid ? 1 : 0;
    };
    LogCapture log;
    CullResults results;
    camera->Cull(results);
    EXPECT_EQ(innerValid, 0);
    EXPECT_EQ(log.Count("Recursive culling with the same camera is not possible for camera with name 'Recursive'."), 1);
    // One message shows that the inner call is refused before OnPreCull is sent; otherwise this
    // handler would call itself again and again.
    EXPECT_EQ(recorder->messages.size(), 1u);
    EXPECT_TRUE(results.isValid) << "the outer cull completes";
    // The refused inner call must not clear the flag early, and the outer one must clear it at its
    // end.
    EXPECT_FALSE(camera->IsCulling());
}

TEST_F(CameraCullRenderTest, CullFlagsAddShadowCastersAndProbesAndOcclusionWhenAsked)
{
    Camera* camera = MakeRenderCamera();
    camera->SetOcclusionCulling(false);
    CullResults results;
    // Only the stereo flag is passed, yet casters and probes are on too: the caller's flags are
    // added to the standard ones.
    camera->Cull(results, kCullFlagStereo);
    EXPECT_TRUE(results.cullShadowCasters && results.cullReflectionProbes && results.stereo);
    EXPECT_FALSE(results.useOcclusionCulling) << "no occlusion data in the scene";
}

TEST_F(CameraCullRenderTest, PlanarLayerCullDistanceCullsAlongTheViewAxisAndZeroUsesTheFarPlane)
{
    Camera* camera = MakeRenderCamera();
    // The camera at the origin looks along its transform's +z.
    PlainSceneRenderer nearRenderer, farRenderer, otherLayer;
    // Layer 8 has a node at z = 40 and one at z = 60; layer 9 has one at 60 to show that another
    // layer's distance does not touch it.
    AddNode(scene, nearRenderer, Vector3f(0, 0, 40), 8);
    AddNode(scene, farRenderer, Vector3f(3, 0, 60), 8);
    AddNode(scene, otherLayer, Vector3f(0, 0, 60), 9);
    struct Case
    {
        float distance;
        int32_t visible;
    };
    // With 50, the layer 8 node at 60 drops out and two remain. With 0 the layer has no limit of
    // its own, so all three are inside the far plane.
    for (const Case c : {Case{50.0f, 2}, Case{0.0f, 3}})
    {
        float distances[32] = {};
        distances[8] = c.distance;
        camera->SetLayerCullDistances(distances);
        CullResults results;
        camera->Cull(results);
        EXPECT_EQ(results.parameters.layerCullMode, kLayerCullPlanar);
        EXPECT_EQ(results.visible[kDynamicRendererList].list.count, c.visible) << "layer 8 at distance " << c.distance;
    }
}

namespace
{
// The global camera-will-render callbacks see the camera that starts, already rendering.
std::vector<std::string>* s_RenderOrder = nullptr;
// The callback receives the camera alone, so the list to write to is passed through a file-level
// pointer that the test sets and clears.
void RecordCameraWillRender(void* camera)
{
    // A call that comes too early records a different text, so the comparison of the order would
    // fail and show the reason.
    s_RenderOrder->push_back(static_cast<Camera*>(camera)->IsRendering() ? "cameraWillRender" : "cameraWillRender before the render began");
}
} // namespace

TEST_F(CameraCullRenderTest, ARenderSendsPreAndPostRenderAroundThePerformFunction)
{
    Camera* camera = MakeRenderCamera();
    std::vector<std::string> order;
    recorder->onMessage = [&](const std::string& message) { order.push_back(message); };
    perform.action = [&](Camera&) { order.push_back("perform"); };
    s_RenderOrder = &order;
    GetGlobalCallbacks().cameraWillRender.Register(&RecordCameraWillRender);
    CullAndRender(*camera);
    // Unregistered straight after the render: the callback writes through a pointer to a local
    // vector and must not run once that is gone.
    GetGlobalCallbacks().cameraWillRender.Unregister(&RecordCameraWillRender);
    s_RenderOrder = nullptr;
    // The global callback comes after culling but before the scripts' OnPreRender, so its
    // listeners run ahead of the scripts.
    EXPECT_EQ(order, (std::vector<std::string>{"OnPreCull", "cameraWillRender", "OnPreRender", "perform", "OnPostRender"}));
    EXPECT_FALSE(camera->IsRendering());
}

TEST_F(CameraCullRenderTest, AStandaloneRenderFromTheCamerasOwnPreRenderWarnsAndTheOuterRenderCompletes)
{
    Camera* camera = MakeRenderCamera("Looking Glass");
    recorder->onMessage = [&](const std::string& message) {
        // The standalone check stops a nested render from starting another from its own
        // OnPreRender, should it get that far.
        if (message == "OnPreRender" && !camera->IsRenderingStandalone())
            camera->RenderStandalone();
    };
    LogCapture log;
    CullAndRender(*camera);
    EXPECT_EQ(log.Count("Attempting to render from camera 'Looking Glass' that is currently being used to render. Create a copy of the camera "
                        "(Camera.CopyFrom) if you wish to do this."),
              1);
    // One call belongs to the outer render; the inner attempt ended before the drawing step.
    EXPECT_EQ(perform.calls, 1);
    EXPECT_FALSE(camera->IsRendering());
    EXPECT_FALSE(camera->IsRenderingStandalone());
}

TEST_F(CameraCullRenderTest, APreRenderThatInvalidatesTheCameraStopsTheRenderAfterClearingTheGuard)
{
    Camera* camera = MakeRenderCamera("Shrinking");
    recorder->onMessage = [&](const std::string& message) {
        // The camera was valid when the render began, so this makes the second check, the one
        // after OnPreRender, find it unusable.
        if (message == "OnPreRender")
            camera->SetNormalizedViewportRect(Rectf(0, 0, 0, 0));
    };
    LogCapture log;
    CullAndRender(*camera);
    EXPECT_EQ(log.Count("After executing OnPreRender callback, Camera 'Shrinking' is no longer valid to use for rendering."), 1);
    EXPECT_EQ(perform.calls, 0);
    // The early exit has to clear the rendering flag too; if it stayed set, the next render of
    // this camera would be refused as re-entry.
    EXPECT_FALSE(camera->IsRendering());

    // Valid again, it renders normally.
    recorder->onMessage = nullptr;
    camera->SetNormalizedViewportRect(Rectf(0, 0, 1, 1));
    CullAndRender(*camera);
    EXPECT_EQ(perform.calls, 1);
}

TEST_F(CameraCullRenderTest, AReplacementShaderRenderSendsNoMessagesAndDrawsNoGUILayer)
{
    Camera* camera = MakeRenderCamera();
    static int s_GUILayerDraws = 0;
    // Reset by hand because a static local is initialised once per process. It is static because a
    // lambda without captures is needed to set the hook.
    s_GUILayerDraws = 0;
    GetCameraRenderHooks().renderGUILayer = [](Camera&, uint32_t, const RectInt&) {
        ++s_GUILayerDraws;
        return true;
    };
    alignas(8) static char s_ReplacementStandIn[8];
    // No Shader object is built. The test needs a non-null, suitably aligned address, and nothing
    // in it may be read as a shader.
    Shader* replacement = reinterpret_cast<Shader*>(s_ReplacementStandIn);
    camera->RenderWithShader(replacement, 7);
    EXPECT_EQ(perform.calls, 1);
    // The list is compared before the plain render below, which would add its own messages to the
    // same recorder.
    EXPECT_EQ(recorder->messages, std::vector<std::string>{"OnPreCull"}) << "only culling speaks to scripts";
    EXPECT_EQ(s_GUILayerDraws, 0);

    camera->RenderStandalone();
    EXPECT_EQ(s_GUILayerDraws, 1) << "a plain standalone render draws the GUI layer";
}

// A scripted pipeline that records the cameras of each call.
struct PipelineRecord
{
    static inline std::vector<std::vector<std::string>> calls;
    // Read on each query, so a test can switch the pipeline off later without installing the hooks
    // again.
    static inline bool active = true;
    static inline int guiLayerDraws = 0;
    static inline std::vector<int> events;
    static void Install()
    {
        // The members are static and carry over from one test to the next, so installing also
        // empties them.
        calls.clear();
        events.clear();
        active = true;
        guiLayerDraws = 0;
        CameraRenderHooks& hooks = GetCameraRenderHooks();
        hooks.isCustomRenderPipelineActive = [] { return active; };
        hooks.renderWithCustomRenderPipeline = [](Camera* const* cameras, int count, void (*)(void*), void*) {
            // Stores names in the order the cameras were handed over, one inner list per call, so
            // both the grouping and the order can be compared.
            std::vector<std::string> names;
            for (int i = 0; i < count; ++i)
                names.push_back(cameras[i]->GetName());
            calls.push_back(names);
        };
        hooks.renderGUILayer = [](Camera&, uint32_t, const RectInt&) {
            ++guiLayerDraws;
            return true;
        };
        hooks.runCommandBuffers = [](Camera&, int event) { events.push_back(event); };
    }
};

TEST_F(CameraCullRenderTest, WithAScriptedPipelineAStandaloneRenderHandsTheCameraToItThenDrawsTheGUILayer)
{
    Camera* camera = MakeRenderCamera("Scripted");
    PipelineRecord::Install();
    camera->RenderStandalone();
    // The outer list has one entry with one name: a single call for a single camera.
    EXPECT_EQ(PipelineRecord::calls, (std::vector<std::vector<std::string>>{{"Scripted"}}));
    EXPECT_EQ(perform.calls, 0) << "the built-in path neither culls nor renders";
    EXPECT_TRUE(recorder->messages.empty()) << "no OnPreCull and no OnPreRender";
    EXPECT_EQ(PipelineRecord::guiLayerDraws, 1);
    // Exactly one command-buffer event is run around the scripted render, after which the list
    // holds the value 20 alone.
    EXPECT_EQ(PipelineRecord::events, std::vector<int>{20});
    EXPECT_FALSE(camera->IsRendering());

    // Without an active pipeline the built-in path renders again.
    PipelineRecord::active = false;
    camera->RenderStandalone();
    // The count stays at the one call made while the pipeline was active; the second render went
    // to the perform function instead.
    EXPECT_EQ(PipelineRecord::calls.size(), 1u);
    EXPECT_EQ(perform.calls, 1);
}

TEST_F(CameraCullRenderTest, AScriptedPipelineRenderRefusesReentryAndStopsForACameraThePreRenderHooksInvalidate)
{
    Camera* camera = MakeRenderCamera("Scripted");
    PipelineRecord::Install();
    // The hook runs inside the render, when the camera already counts as rendering. The inner call
    // returns before reaching the hook, so this does not recurse.
    GetCameraRenderHooks().preRender = [](Camera& rendering) {
        // Re-entering from the pre-render hooks is refused while the camera renders.
        rendering.RenderWithScriptableRenderPipeline(GetCameraPassContext(), 0, nullptr, nullptr);
    };
    LogCapture log;
    camera->RenderWithScriptableRenderPipeline(passContext, 0, nullptr, nullptr);
    EXPECT_EQ(log.Count("Attempting to render from camera 'Scripted' that is current being used for rendering. Create a copy of the camera "
                        "(Camera.CopyFrom) if you wish to do this."),
              1);
    // The refused call added nothing: one entry comes from the outer render, which went on after
    // the hook returned.
    EXPECT_EQ(PipelineRecord::calls.size(), 1u) << "the outer render completes";

    GetCameraRenderHooks().preRender = [](Camera& rendering) { rendering.SetNormalizedViewportRect(Rectf(0, 0, 0, 0)); };
    camera->RenderWithScriptableRenderPipeline(passContext, 0, nullptr, nullptr);
    // The viewport was usable at the start of this render and was emptied by the hook, so the
    // check after the hooks stops it with a message.
    EXPECT_EQ(log.Count("After executing OnPreRender callback, camera 'Scripted' is no longer valid to use for rendering."), 1);
    EXPECT_EQ(PipelineRecord::calls.size(), 1u);
    EXPECT_FALSE(camera->IsRendering());
    // The one draw belongs to the first render; a render stopped after its hooks does not reach
    // the GUI layer.
    EXPECT_EQ(PipelineRecord::guiLayerDraws, 1);

    // An invalid camera is not rendered and logs nothing.
    camera->RenderWithScriptableRenderPipeline(passContext, 0, nullptr, nullptr);
    // The viewport is still empty from the render before, so the camera is turned away at the
    // start, before the hook. A second message would make the count 2.
    EXPECT_EQ(log.Count("After executing OnPreRender callback, camera 'Scripted' is no longer valid to use for rendering."), 1);
}

TEST_F(CameraCullRenderTest, WithAScriptedPipelineTheRenderManagerHandsItTheOnScreenCamerasOfDisplayZeroInOneCall)
{
    Camera* first = MakeRenderCamera("First");
    Camera* second = MakeRenderCamera("Second");
    // Depth orders the cameras, so the one made second has to be handed over first; creation order
    // alone would give the reverse.
    second->SetDepth(-1);
    (void)first;
    PipelineRecord::Install();
    GetRenderManager()->SetRenderCameraFunction(&CullAndRenderCamera, nullptr);
    struct Case
    {
        int display;
        std::vector<std::string> cameras;
    };
    // Display -1 gives the same cameras as display 0. For display 1 there are none, but the
    // pipeline is still called once, with an empty list.
    const Case cases[] = {{0, {"Second", "First"}}, {-1, {"Second", "First"}}, {1, {}}};
    for (const Case& c : cases)
    {
        PipelineRecord::calls.clear();
        GetRenderManager()->RenderCameras(c.display);
        EXPECT_EQ(PipelineRecord::calls, (std::vector<std::vector<std::string>>{c.cameras})) << "display " << c.display;
    }
    // No off-screen camera: the pipeline is not called for them.
    PipelineRecord::calls.clear();
    GetRenderManager()->RenderOffscreenCameras();
    EXPECT_TRUE(PipelineRecord::calls.empty());
    // The built-in function was installed to show that it is bypassed while a pipeline is active:
    // the perform count below stays 0.
    GetRenderManager()->SetRenderCameraFunction(nullptr, nullptr);
    EXPECT_EQ(perform.calls, 0);
}

TEST_F(CameraCullRenderTest, AStandaloneRenderOnAnInvalidDeviceRestoresTheSavedStateAndClosesTheStackScope)
{
    Camera* camera = MakeRenderCamera();
    static int s_OpenScopes = 0;
    // Counts up when a stack begins and down when it ends, so 0 after the render means that each
    // begin had its end.
    s_OpenScopes = 0;
    GetCameraRenderHooks().beginCameraStack = [](Camera&) { ++s_OpenScopes; };
    GetCameraRenderHooks().endCameraStack = [](Camera&) { --s_OpenScopes; };
    device.SetViewport(RectInt{1, 2, 3, 4});
    // Behaves like the recording device but reports an invalid state, which makes the render stop
    // after it has saved state and begun a frame.
    class InvalidDevice : public RecordingGfxDevice
    {
    public:
        bool QueryValidState() override { return false; }
    } invalid;
    SetGfxDevice(&invalid);
    // The viewport is set on the replacement device as well, since the saved and restored state is
    // that of the installed device.
    invalid.SetViewport(RectInt{1, 2, 3, 4});
    camera->RenderStandalone();
    // The fixture's device goes back before the local one leaves scope; the checks below still
    // read the local one directly.
    SetGfxDevice(&device);
    EXPECT_EQ(s_OpenScopes, 0);
    EXPECT_EQ(perform.calls, 0);
    EXPECT_FALSE(camera->IsRenderingStandalone());
    EXPECT_FALSE(invalid.IsInsideFrame()) << "the frame begun for the render is ended";
    EXPECT_EQ(invalid.GetViewport().x, 1);
    EXPECT_EQ(invalid.GetViewport().width, 3);
}

TEST_F(CameraCullRenderTest, AStandaloneRenderRestoresTheGlobalDepthTexturesAndTheDeviceMatrices)
{
    Camera* camera = MakeRenderCamera();
    ShaderPropertySheet& globals = GetCameraPassContext().properties;
    const int32_t depthName = GetPropertyNameID("_CameraDepthTexture");
    const int32_t normalsName = GetPropertyNameID("_CameraDepthNormalsTexture");
    // Gives the texture ID stored under a name, or -1 when the sheet has no value for it. The
    // record is copied out of the raw value buffer with memcpy instead of being read through a
    // cast pointer.
    auto textureOf = [&globals](int32_t name) -> int64_t {
        const int offset = globals.FindTextureValueOffset(name);
        if (offset < 0)
            return -1;
        TexturePropertyValue value;
        std::memcpy(&value, globals.GetValueBuffer() + offset, sizeof(value));
        return int64_t(value.textureID);
    };
    TexturePropertyValue before;
    before.textureID = 3;
    // The normals texture is given ID 3 beforehand, so that after the render a restored value can
    // be told from a cleared one.
    globals.SetTextureRecord(normalsName, before);
    // Earlier renders in this program may have set the depth texture already.
    const int64_t depthBefore = textureOf(depthName);
    Matrix4x4f view;
    view.SetTranslate(Vector3f(1.0f, 2.0f, 3.0f));
    device.SetViewMatrix(view);
    // Overwrites both globals during the render, as drawing would, so there is something to undo:
    // 7 for depth and 5 for normals.
    perform.action = [&](Camera&) {
        TexturePropertyValue during;
        during.textureID = 7;
        globals.SetTextureRecord(depthName, during);
        during.textureID = 5;
        globals.SetTextureRecord(normalsName, during);
    };
    camera->RenderStandalone();
    EXPECT_EQ(perform.calls, 1);
    EXPECT_EQ(textureOf(normalsName), 3) << "a texture set before the render comes back";
    // With no earlier value, depthBefore is -1 and the expected ID is 0. With an earlier value of,
    // say, 12, that value has to come back.
    EXPECT_EQ(textureOf(depthName), depthBefore < 0 ? 0 : depthBefore) << "one unset before the render is cleared";
    EXPECT_EQ(device.GetViewMatrix().GetPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(RenderTexture::GetActive(), nullptr) << "the back buffer stays bound";
}

TEST_F(CameraCullRenderTest, CameraConstantsFollowTheClipPlanesAndTheDepthDirection)
{
    Camera* camera = MakeRenderCamera();
    camera->SetNear(0.3f);
    camera->SetFar(1000);
    struct Case
    {
        bool reversed;
        Vector4f expected;
    };
    // With far / near = 1000 / 0.3 = 3333.3333, the normal direction gives x = 1 - 3333.3333 and y
    // = 3333.3333. The reversed one gives x = 3333.3333 - 1 and y = 1. In both, z and w are x and
    // y divided by 1000.
    const Case cases[] = {
        {false, Vector4f(-3332.3333f, 3333.3333f, -3.3323333f, 3.3333333f)},
        {true, Vector4f(3332.3333f, 1.0f, 3.3323333f, 0.001f)},
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().usesReverseZ = c.reversed;
        camera->SetupRender(passContext, camera->ExtractRenderState(), 0);
        const Vector4f z = BuiltinVector("_ZBufferParams");
        // The tolerance is wider for x and y because they are in the thousands, where a float has
        // fewer decimals left.
        EXPECT_NEAR(z.x, c.expected.x, 0.01f);
        EXPECT_NEAR(z.y, c.expected.y, 0.01f);
        EXPECT_NEAR(z.z, c.expected.z, 1e-5f);
        EXPECT_NEAR(z.w, c.expected.w, 1e-5f);
    }
    const Vector4f projection = BuiltinVector("_ProjectionParams");
    EXPECT_EQ(projection.x, 1.0f);
    EXPECT_NEAR(projection.y, 0.3f, 1e-4f);
    EXPECT_NEAR(projection.z, 1000.0f, 0.1f);
    const Vector4f screen = BuiltinVector("_ScreenParams");
    EXPECT_EQ(screen.x, 100.0f);
    // The third component is 1 + 1 / width, so 1.01 for a width of 100 pixels.
    EXPECT_EQ(screen.z, 1.01f);
    EXPECT_EQ(BuiltinVector("nuvro_OrthoParams").w, 0.0f) << "a perspective projection";

    // Billboards turn by the camera's position and view.
    camera->GetGameObject()->QueryComponent<Transform>()->SetPosition(Vector3f(4, 5, 6));
    // The constants are written during set-up, so moving the transform shows up only after another
    // call.
    camera->SetupRender(passContext, camera->ExtractRenderState(), 0);
    const Vector4f billboard = BuiltinVector("nuvro_BillboardCameraParams");
    EXPECT_NEAR(billboard.x, 4.0f, 1e-5f);
    EXPECT_NEAR(billboard.z, 6.0f, 1e-5f);
    // The sign is ignored: the tangent may point either way along the x axis.
    EXPECT_NEAR(std::fabs(BuiltinVector("nuvro_BillboardTangent").x), 1.0f, 1e-5f) << "an unrotated camera's tangent is its x axis";
}

TEST_F(CameraCullRenderTest, SetupWithoutTheTargetFlagKeepsTheBoundTargetAndViewport)
{
    Camera* camera = MakeRenderCamera();
    device.SetViewport(RectInt{5, 6, 7, 8});
    // The set-up of the fixture may have bound targets already, so the test counts from here
    // instead of from 0.
    const int bindings = device.GetSetRenderTargetsCount();
    camera->SetupRender(passContext, camera->ExtractRenderState(), 0);
    EXPECT_EQ(device.GetSetRenderTargetsCount(), bindings);
    EXPECT_EQ(device.GetViewport().x, 5);
    EXPECT_EQ(device.GetViewport().height, 8);
    // The flag governs the target and the viewport; the camera's matrices are set either way.
    EXPECT_EQ(device.CountCalls("SetProjectionMatrix"), 1);

    camera->SetupRender(passContext, camera->ExtractRenderState(), kRenderFlagSetupTarget);
    EXPECT_EQ(device.GetSetRenderTargetsCount(), bindings + 1);
    // The viewport changes from the 7 wide one above to the camera's full 100 pixels.
    EXPECT_EQ(device.GetViewport().width, 100);
}

TEST_F(CameraCullRenderTest, ClearFlagsChooseWhatIsClearedAndTheBackgroundIsLinearisedForLinearOutput)
{
    Camera* camera = MakeRenderCamera();
    camera->SetBackgroundColor(ColorRGBAf(0.5f, 0.02f, 1.0f, 0.25f));
    struct Case
    {
        uint32_t clearFlags;
        bool colorOnly;
        uint32_t expected; // 0: no clear call
    };
    // Colour-only takes depth and stencil out of the clear. A depth-only camera then has nothing
    // left to clear, so no call is made at all, while a solid colour shrinks to the colour flag. A
    // skybox camera clears as a solid one does.
    const Case cases[] = {
        {kCameraClearNothing, false, 0},          {kCameraClearDepthOnly, false, kGfxClearDepthStencil},
        {kCameraClearDepthOnly, true, 0},         {kCameraClearSolidColor, false, kGfxClearAll},
        {kCameraClearSolidColor, true, kGfxClearColor}, {kCameraClearSkybox, false, kGfxClearAll},
    };
    for (const Case& c : cases)
    {
        camera->SetClearFlags(c.clearFlags);
        // Each row counts its own calls, so the record is emptied just before the clear.
        device.ClearCalls();
        camera->Clear(c.colorOnly);
        EXPECT_EQ(device.CountCalls("Clear"), c.expected != 0 ? 1 : 0) << "flags " << c.clearFlags;
        if (c.expected != 0)
        {
            EXPECT_EQ(device.GetLastClearFlags(), c.expected) << "flags " << c.clearFlags;
        }
    }
    camera->SetClearFlags(kCameraClearSkybox);
    camera->Clear();
    EXPECT_EQ(device.GetLastClearColor()[0], 0.5f) << "gamma output keeps the background";

    // The query makes the shaders' colour space linear. It is installed for one clear and removed
    // at once, because it is global.
    SetShaderActiveColorSpaceQuery([] { return 1; });
    device.SetRenderer(kGfxRendererOpenGLES3x);
    camera->Clear();
    SetShaderActiveColorSpaceQuery(nullptr);
    const float* color = device.GetLastClearColor();
    // The sRGB curve has two parts: 0.5 goes through the power part to about 0.214, while 0.02
    // lies in the straight part and is divided by 12.92. One stays one, and alpha is not
    // converted.
    EXPECT_NEAR(color[0], std::pow((0.5f + 0.055f) / 1.055f, 2.4f), 1e-6f);
    EXPECT_NEAR(color[1], 0.02f / 12.92f, 1e-7f);
    EXPECT_EQ(color[2], 1.0f);
    EXPECT_EQ(color[3], 0.25f);
}

TEST_F(CameraCullRenderTest, RenderCallbacksRunAtTheirEventsInOrderAndAreAddedOnce)
{
    Camera* camera = MakeRenderCamera();
    static std::vector<std::pair<int, intptr_t>> s_Calls;
    s_Calls.clear();
    static int s_Event = 0;
    // The lambda records the event being run with its user data. The event number comes from a
    // static, since the callback is not told it.
    CameraRenderCallback callback = [](Camera&, void* userData) { s_Calls.push_back({s_Event, reinterpret_cast<intptr_t>(userData)}); };
    camera->AddRenderCallback(callback, reinterpret_cast<void*>(1), 0);
    camera->AddRenderCallback(callback, reinterpret_cast<void*>(2), 1);
    camera->AddRenderCallback(callback, reinterpret_cast<void*>(3), 2);
    // Repeats the first registration exactly, so it must not be added again. The next line differs
    // in its user data and is kept.
    camera->AddRenderCallback(callback, reinterpret_cast<void*>(1), 0);
    camera->AddRenderCallback(callback, reinterpret_cast<void*>(4), 0);
    for (int event : {16, 10, 17, 14})
    {
        s_Event = event;
        camera->InvokeRenderEvent(event, passContext);
    }
    // The last argument of the registration picks the event: 0 runs at 16, 1 at 10 and 2 at 17.
    // Event 14 has no callback here. Two callbacks on one event run in the order they were added.
    EXPECT_EQ(s_Calls, (std::vector<std::pair<int, intptr_t>>{{16, 1}, {16, 4}, {10, 2}, {17, 3}}));
    // Removal takes the same three values as the registration, so the callback with user data 4 on
    // the same event survives.
    camera->RemoveRenderCallback(callback, reinterpret_cast<void*>(1), 0);
    s_Calls.clear();
    s_Event = 16;
    camera->InvokeRenderEvent(16, passContext);
    EXPECT_EQ(s_Calls, (std::vector<std::pair<int, intptr_t>>{{16, 4}}));
}

TEST_F(CameraCullRenderTest, TheRenderManagersWalkCullsAndRendersEveryEnabledCamera)
{
    Camera* first = MakeRenderCamera("First");
    // Making the second camera replaces the fixture's recorder, so the first one is kept here.
    CameraScriptRecorder* firstRecorder = recorder;
    Camera* second = MakeRenderCamera("Second");
    second->SetDepth(1);
    // Connects the walk to the built-in cull and render function; without it the manager would
    // have nothing to run for a camera.
    GetRenderManager()->SetRenderCameraFunction(&CullAndRenderCamera, nullptr);
    GetRenderManager()->RenderCameras(0);
    GetRenderManager()->SetRenderCameraFunction(nullptr, nullptr);
    EXPECT_EQ(perform.calls, 2);
    EXPECT_EQ(firstRecorder->messages, (std::vector<std::string>{"OnPreCull", "OnPreRender", "OnPostRender"}));
    // The fixture's recorder belongs to the second camera, which must have received the same
    // number of messages.
    EXPECT_EQ(recorder->messages.size(), 3u);
    (void)first;
}

// On one processor the scene is culled on the calling thread, without a job, whatever
// the workers: a worker there would only take the core from the thread that waits.
TEST_F(CameraCullRenderTest, CullingInJobsFindsTheSameVisibleNodesInOrderWithZeroOneAndTwoWorkersAndOnOneProcessor)
{
    Camera* camera = MakeRenderCamera();
    // Sized once in advance: the scene is given the elements by reference, and a growing vector
    // would move them.
    std::vector<PlainSceneRenderer> renderers(3000);
    std::vector<int32_t> expected;
    for (int i = 0; i < 3000; ++i)
    {
        // Every third node sits behind the camera.
        const bool behind = i % 3 == 0;
        // One node in three is behind, so 1000 of the 3000 are culled and 2000 are expected. The x
        // values run from 0 to 9, which at a depth of 20 is still inside the view.
        AddNode(scene, renderers[size_t(i)], Vector3f(float(i % 10), 0, behind ? -20.0f : 20.0f), 0);
        if (!behind)
            expected.push_back(i);
    }
    const struct
    {
        int workers;
        // The device's processors while culling; 0 for the machine's own.
        int processors;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {2, 8}, {1, 1}, {2, 1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.workers << " workers, " << c.processors << " processors");
        SetJobWorkerCountOverride(c.workers);
        InitJobSystem();
        {
            // Optional, because a processor count is imposed for some rows only. It is declared
            // before the results and so outlives them.
            std::optional<ProcessorCountScope> device;
            if (c.processors != 0)
                device.emplace(c.processors);
            CullResults results;
            camera->Cull(results);
            if (c.processors == 1)
            {
                EXPECT_TRUE(results.sceneCullingFence.IsEmpty()) << "culled on the calling thread";
            }
            else if (c.processors == 8)
            {
                EXPECT_FALSE(results.sceneCullingFence.IsEmpty()) << "culled in jobs";
            }
            // The lists may still be written by jobs until this returns.
            results.SyncAllJobs();
            const IndexList& list = results.visible[kDynamicRendererList].list;
            // Compares the whole sequence, so pieces culled by different workers must be joined in
            // the scene's order.
            EXPECT_EQ(std::vector<int32_t>(list.indices, list.indices + list.count), expected);
        }
        // The inner block has ended, so the results and their fences are gone before the job
        // system they used is shut down.
        ShutdownJobSystem();
        CleanupJobSystem();
    }
    // Returns the worker count to its default choice, since the override outlives the fixture.
    SetJobWorkerCountOverride(-1);
}

TEST_F(CameraCullRenderTest, ReflectionProbesAreCulledByMaskAndPlanesAndCopiedIntoTheSharedRenderData)
{
    Camera* camera = MakeRenderCamera();
    TestReflectionProbes probes;
    std::vector<int64_t> expected;
    for (int i = 0; i < 40; ++i)
    {
        // Odd probes sit behind the camera; every fifth is on no layer the camera sees.
        const bool behind = i % 2 == 1;
        ReflectionProbeRecord record;
        // The texture value carries the probe's number, so a record that was copied to the wrong
        // place shows up: probe 2 must have 102.
        record.texture = uint32_t(100 + i);
        record.cullingMask = i % 5 == 0 ? 0u : 0xFFFFFFFFu;
        probes.AddProbe(AABB(Vector3f(float(i % 4), 0, behind ? -20.0f : 20.0f), Vector3f(1, 1, 1)), record);
        // Of the 20 probes in front, those at 0, 10, 20 and 30 have an empty mask, which leaves 16
        // expected.
        if (!behind && i % 5 != 0)
            expected.push_back(i);
    }
    for (int workers : {0, 2})
    {
        SetJobWorkerCountOverride(workers);
        InitJobSystem();
        {
            CullResults results;
            camera->Cull(results);
            ASSERT_TRUE(results.cullReflectionProbes);
            // Eight of the 40 have an empty mask. The probes behind still count as candidates,
            // because the planes are tested later.
            EXPECT_EQ(results.reflectionProbeCandidates.size(), 32u) << "the masked-out probes are no candidates";
            SharedCameraRenderData& shared = results.GetOrCreateSharedRenderData();
            std::vector<int64_t> indices;
            for (const VisibleReflectionProbe& probe : shared.reflectionProbes)
            {
                indices.push_back(probe.index);
                EXPECT_EQ(probe.record.texture, uint32_t(100 + probe.index));
            }
            EXPECT_EQ(indices, expected) << workers << " workers";
            EXPECT_EQ(shared.reflectionProbeData.GetProbeCount(), 40u) << "the whole culling data is copied";
        }
        ShutdownJobSystem();
        CleanupJobSystem();
    }
    SetJobWorkerCountOverride(-1);

    // Results that ask for no probes get none.
    CullResults results;
    camera->Cull(results);
    // The first cull's jobs finish before the flag is changed and the probe culling is scheduled
    // again on the same results.
    results.SyncAllJobs();
    results.cullReflectionProbes = false;
    ScheduleCameraReflectionProbeCulling(results);
    // The earlier run had found probes, so the second must set the count back to 0 and not just
    // return.
    EXPECT_EQ(results.visibleReflectionProbeCount, 0);
    EXPECT_TRUE(results.GetOrCreateSharedRenderData().reflectionProbes.empty());
}

TEST_F(CameraCullRenderTest, TheSharedRenderDataKeepsTheSceneLightingAsItWasWhenTaken)
{
    Camera* camera = MakeRenderCamera();
    // Static because the function installed below takes no context and therefore reaches the probe
    // without a capture.
    static SphericalHarmonicsL2 s_Ambient;
    s_Ambient.SetZero();
    s_Ambient.sh[0] = 0.25f;
    GetSceneLightingFunctions().getAmbientProbe = [] { return static_cast<const SphericalHarmonicsL2*>(&s_Ambient); };
    TestLightmapSettings lightmaps;
    lightmaps.lightmapCount = 3;
    lightmaps.mode = kLightmapsModeDirectional;
    lightmaps.probesWithData = true;
    TestLightmapSettingsSource source;
    source.active = &lightmaps;
    SetLightmapSettingsSource(&source);
    {
        CullResults results;
        camera->Cull(results);
        const SharedLightingSettings& settings = results.GetOrCreateSharedRenderData().lightingSettings;
        // The snapshot has been taken when the shared data was made, so this change must not reach
        // it: 0.25 is still expected below.
        s_Ambient.sh[0] = 1.0f; // changed after the snapshot
        EXPECT_TRUE(settings.hasAmbientProbe);
        EXPECT_EQ(settings.ambientProbe.sh[0], 0.25f);
        EXPECT_EQ(settings.lightmapCount, 3);
        EXPECT_EQ(settings.lightmapsMode, int32_t(kLightmapsModeDirectional));
        EXPECT_TRUE(settings.hasLightProbes);
    }
    // The source points at two locals, so it is detached. The second block then shows what a
    // snapshot holds without a source.
    SetLightmapSettingsSource(nullptr);
    ResetSceneLightingFunctions();
    {
        CullResults results;
        camera->Cull(results);
        const SharedLightingSettings& settings = results.GetOrCreateSharedRenderData().lightingSettings;
        EXPECT_FALSE(settings.hasAmbientProbe);
        EXPECT_EQ(settings.lightmapCount, 0);
    }
}

TEST_F(CameraCullRenderTest, TheSharedRenderDataCopiesTheSortingGroupRecords)
{
    Camera* camera = MakeRenderCamera();
    {
        CullResults results;
        camera->Cull(results);
        // No source is set at this point, and the copy is simply empty.
        EXPECT_TRUE(results.GetOrCreateSharedRenderData().sortingData.empty()) << "no sorting groups";
    }
    SetSortingGroupRootRecordsSource([](dynamic_array<SortingGroupRootRecord>& destination) {
        // Resizing leaves the elements without values, so both records are assigned in full
        // straight afterwards.
        destination.resize_uninitialized(2);
        destination[0] = {Vector3f(1, 2, 3), Vector3f(1, 1, 1), 0x80008001u};
        destination[1] = {Vector3f(-4, 0, 9), Vector3f(1, 1, 1), 0x7FFF8000u};
    });
    {
        CullResults results;
        camera->Cull(results);
        const dynamic_array<SortingGroupRootRecord>& records = results.GetOrCreateSharedRenderData().sortingData;
        // Asserted, because the checks that follow index both records.
        ASSERT_EQ(records.size(), 2u);
        EXPECT_EQ(records[0].position, Vector3f(1, 2, 3));
        EXPECT_EQ(records[0].sortingKey, 0x80008001u);
        EXPECT_EQ(records[1].position, Vector3f(-4, 0, 9));
        EXPECT_EQ(records[1].sortingKey, 0x7FFF8000u);
    }
    SetSortingGroupRootRecordsSource(nullptr);
}

namespace
{
// A terrain manager with one terrain: two tree renderers (one in front of the camera,
// one behind) and one heightmap patch in front.
class OneTerrainManager : public ITerrainManager
{
public:
    // Remembers its arguments and returns the address of an int under the opaque records type. It
    // serves as an identity to compare and is never read as real records.
    TerrainCullRecords* ConnectNeighbors(int32_t cameraInstanceID, const CullingParameters& parameters) override
    {
        connectedCamera = cameraInstanceID;
        cullingMask = parameters.cullingMask;
        return reinterpret_cast<TerrainCullRecords*>(&records);
    }
    void AddTreeRenderers(TerrainCullRecords& given, dynamic_array<AABB>& bounds, dynamic_array<SceneNode>& nodes) override
    {
        EXPECT_EQ(&given, reinterpret_cast<TerrainCullRecords*>(&records));
        // Bounds and nodes are parallel arrays, so both grow together: the tree in front becomes
        // index 0 and the one behind index 1 of the tree list.
        for (float z : {20.0f, -20.0f})
        {
            bounds.push_back(AABB(Vector3f(0, 0, z), Vector3f(1, 1, 1)));
            nodes.push_back(Node());
        }
    }
    void AddTerrainPatches(TerrainCullRecords&, uint64_t sceneMask, dynamic_array<AABB>& bounds, dynamic_array<SceneNode>& nodes) override
    {
        patchSceneMask = sceneMask;
        bounds.push_back(AABB(Vector3f(0, 0, 30), Vector3f(5, 1, 5)));
        nodes.push_back(Node());
    }
    // Has no owning scene, like the nodes that AddNode makes, so the scene mask does not decide
    // its visibility.
    SceneNode Node()
    {
        SceneNode node;
        node.renderer = &renderer;
        node.sceneHandle = kNoOwnerSceneHandle;
        return node;
    }

    int records = 0;
    int32_t connectedCamera = 0;
    uint32_t cullingMask = 0;
    uint64_t patchSceneMask = 0;
    PlainSceneRenderer renderer;
};
} // namespace

TEST_F(CameraCullRenderTest, TerrainTreesAndPatchesAreCulledAsRendererListsFourAndFive)
{
    Camera* camera = MakeRenderCamera();
    OneTerrainManager terrains;
    SetITerrainManager(&terrains);
    {
        CullResults results;
        camera->Cull(results);
        results.SyncAllJobs();
        EXPECT_EQ(terrains.connectedCamera, camera->GetInstanceID());
        EXPECT_EQ(terrains.patchSceneMask, kDefaultSceneCullingMask);
        const IndexList& trees = results.visible[kTerrainTreeRendererList].list;
        const IndexList& patches = results.visible[kTerrainPatchRendererList].list;
        // Index 0 is the tree at z = 20. The patches are counted in a list of their own, so they
        // start at 0 again.
        EXPECT_EQ(std::vector<int32_t>(trees.indices, trees.indices + trees.count), std::vector<int32_t>{0}) << "the tree behind is culled";
        EXPECT_EQ(std::vector<int32_t>(patches.indices, patches.indices + patches.count), std::vector<int32_t>{0});
    }
    // A camera that sees no layer prepares no terrain.
    terrains.connectedCamera = 0;
    camera->SetCullingMask(0);
    {
        CullResults results;
        camera->Cull(results);
        EXPECT_EQ(terrains.connectedCamera, 0);
        EXPECT_EQ(results.parameters.renderers[kTerrainTreeRendererList].count, 0);
    }
    SetITerrainManager(nullptr);
}

namespace
{
// The one terrain, also told when its visible patches are collected and its records go.
class PatchCollectingTerrainManager : public OneTerrainManager
{
public:
    // Copies the visible indices, because the list belongs to the results, and registers the node
    // adder so that its nodes get into the render queue.
    void CollectVisiblePatches(TerrainCullRecords& given, CullResults& results) override
    {
        EXPECT_EQ(&given, reinterpret_cast<TerrainCullRecords*>(&records));
        const IndexList& visible = results.visible[kTerrainPatchRendererList].list;
        collected.emplace_back(visible.indices, visible.indices + visible.count);
        results.customCallbacks.push_back(&nodes);
    }
    void ReleaseCullRecords(TerrainCullRecords* given) override { released.push_back(given); }

    // Adds one node of layer 9.
    class OneNode : public CullResultsCustomCallback
    {
    public:
        uint32_t GetNodeCount() const override { return 1; }
        uint32_t AddRenderNodes(RenderNodeQueue& queue, uint32_t start, const RenderNodeLodData&, const LightProbeContext*, PagedScratchBuffer&) override
        {
            queue.nodes[start].layer = 9;
            // Returns the index after the last node written, where the next callback may continue.
            return start + 1;
        }
        void OnCullResultsDestroyed() override {}
    } nodes;
    std::vector<std::vector<int32_t>> collected;
    std::vector<TerrainCullRecords*> released;
};
} // namespace

TEST_F(CameraCullRenderTest, TerrainsTurnTheirVisiblePatchesIntoNodesOnceAndGetTheirRecordsBack)
{
    Camera* camera = MakeRenderCamera();
    PatchCollectingTerrainManager terrains;
    SetITerrainManager(&terrains);
    TerrainCullRecords* const records = reinterpret_cast<TerrainCullRecords*>(&terrains.records);
    {
        CullResults results;
        camera->Cull(results);
        EXPECT_TRUE(terrains.collected.empty()) << "nothing is collected before the render nodes are asked for";
        // Asking for the shared data triggers the collection, so the terrain hears of its patches
        // here and not during the cull.
        RenderNodeQueue& queue = results.GetOrCreateSharedRenderData().mainQueue;
        ASSERT_EQ(terrains.collected.size(), 1u);
        EXPECT_EQ(terrains.collected[0], std::vector<int32_t>{0}) << "the patch in front of the camera";
        ASSERT_GE(queue.filledCount, 1u);
        // The terrain's single node is the last one filled, recognised by its layer 9.
        EXPECT_EQ(queue.nodes[queue.filledCount - 1].layer, 9u) << "the terrain's nodes come after the renderers'";
        results.GetOrCreateSharedRenderData();
        // The second request returns the data already made, so the patches are not turned into
        // nodes twice.
        EXPECT_EQ(terrains.collected.size(), 1u);
        // Culling the same results again gives the earlier records back first.
        camera->Cull(results);
        // One release so far: the records of the first cull, given back before the second cull
        // connects again.
        EXPECT_EQ(terrains.released, std::vector<TerrainCullRecords*>{records});
    }
    EXPECT_EQ(terrains.released, (std::vector<TerrainCullRecords*>{records, records})) << "the results' destruction gives the last ones back";
    SetITerrainManager(nullptr);
}

namespace
{
// A LOD manager whose groups have fixed active masks (group 0 unused).
class FixedLODManager : public LODManager
{
public:
    // masks is declared before fades, so it has already been filled when its size is used for the
    // fade values; the parameter itself has been moved from by then.
    explicit FixedLODManager(std::vector<uint8_t> groupMasks) : masks(std::move(groupMasks)), fades(masks.size(), 0.0f) {}
    void ApplyTransformChanges() override { ++transformUpdates; }
    // Hands out pointers into its own vectors, so it must stay alive and unchanged as long as the
    // cull reads the data.
    RenderNodeLodData ComputeCameraLOD(int32_t cameraInstanceID, const LODParameters&, double) override
    {
        cameras.push_back(cameraInstanceID);
        RenderNodeLodData data;
        data.activeLodMasks = masks.data();
        data.fadeValues = fades.data();
        data.count = uint32_t(masks.size());
        return data;
    }
    void PurgeCameras() override { ++purges; }
    std::vector<uint8_t> masks;
    std::vector<float> fades;
    std::vector<int32_t> cameras;
    int transformUpdates = 0;
    int purges = 0;
};

// One terrain whose tree LOD manager takes slot 1.
class TreeLODTerrainManager : public OneTerrainManager
{
public:
    void AddTreeRenderers(TerrainCullRecords&, dynamic_array<AABB>&, dynamic_array<SceneNode>&) override {}
    void AddTerrainPatches(TerrainCullRecords&, uint64_t, dynamic_array<AABB>&, dynamic_array<SceneNode>&) override {}
    // Notes what the caller put in slot 0 and fills slot 1, if the table is long enough to have
    // one.
    void CollectTreeCustomCullers(TerrainCullRecords&, LODManager** slots, int32_t slotCount) override
    {
        givenSlots = slotCount;
        sceneSlot = slots[0];
        if (slotCount > 1)
            slots[1] = trees;
    }
    LODManager* trees = nullptr;
    LODManager* sceneSlot = nullptr;
    int32_t givenSlots = 0;
};
} // namespace

TEST_F(CameraCullRenderTest, LODGroupsCullByTheActiveLevelsOfTheirSlotsManager)
{
    Camera* camera = MakeRenderCamera();
    // A mask has one bit per level: group 1 shows level 0 and group 2 level 1. The trees' group 1
    // shows level 2, with 0x4, so using the wrong manager would change the outcome.
    FixedLODManager sceneLODs({0, 0x1, 0x2});
    FixedLODManager treeLODs({0, 0x4});
    TreeLODTerrainManager terrains;
    terrains.trees = &treeLODs;
    GetLODManagerSlots().sceneManager = &sceneLODs;
    // Three slots: the scene's manager, the one the terrain will fill, and one left empty.
    GetLODManagerSlots().slotCount = 3;
    SetITerrainManager(&terrains);
    struct Case
    {
        uint32_t group;
        uint16_t slot;
        uint8_t levels; // the node's LOD mask
        bool visible;
    } cases[] = {
        {0, 0, 0, true},     // in no LOD group
        {1, 0, 0x1, true},   // level 0 of group 1 is active
        {2, 0, 0x1, false},  // group 2 shows level 1 only
        {1, 1, 0x4, true},   // the trees' group 1 shows level 2
        {1, 1, 0x1, false},
        {1, 2, 0x1, true},   // slot 2 holds no manager
        {5, 0, 0x1, true},   // a group the scene's manager does not know
        {1, 7, 0x1, true},   // a slot beyond those of the cull
    };
    std::vector<PlainSceneRenderer> renderers(std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        AddNode(scene, renderers[i], Vector3f(float(i), 0, 20), 0);
        SceneNode& node = scene.GetNode(int32_t(i));
        // The group number goes into the low bits of the flags, so it is combined with what is
        // there instead of replacing it.
        node.flags |= cases[i].group;
        // This field carries the slot of the LOD manager for the node.
        node.lodClear = cases[i].slot;
        node.lodMask = cases[i].levels;
    }
    {
        CullResults results;
        camera->Cull(results);
        results.SyncAllJobs();
        const IndexList& visible = results.visible[kDynamicRendererList].list;
        const std::vector<int32_t> indices(visible.indices, visible.indices + visible.count);
        // The nodes were added in table order, so a node's index equals the number of its case.
        for (size_t i = 0; i < std::size(cases); ++i)
            EXPECT_EQ(std::find(indices.begin(), indices.end(), int32_t(i)) != indices.end(), cases[i].visible) << "case " << i;
        EXPECT_EQ(results.parameters.lodVisibilityCount, 3);
        ASSERT_EQ(results.lodData.size(), 3u);
        EXPECT_EQ(results.lodData[2].activeLodMasks, nullptr) << "an empty slot gives an empty entry";
    }
    EXPECT_EQ(terrains.givenSlots, 3);
    EXPECT_EQ(terrains.sceneSlot, &sceneLODs);
    EXPECT_EQ(sceneLODs.transformUpdates, 1);
    EXPECT_EQ(sceneLODs.cameras, std::vector<int32_t>{camera->GetInstanceID()});
    // The tree manager was put into its slot by the terrain, yet it is asked with the same camera
    // as the scene's own.
    EXPECT_EQ(treeLODs.cameras, std::vector<int32_t>{camera->GetInstanceID()});
    EXPECT_EQ(sceneLODs.purges, 1);
    EXPECT_EQ(treeLODs.purges, 1);
    SetITerrainManager(nullptr);
    ResetLODManagerSlots();
}

TEST_F(CameraCullRenderTest, AGameObjectsSceneCullingMaskIsItsScenesOrAllBitsWithoutAScene)
{
    Camera* camera = MakeRenderCamera();
    GameObject* gameObject = camera->GetGameObject();
    Transform* transform = gameObject->QueryComponent<Transform>();
    ASSERT_NE(transform, nullptr);
    // Without an active scene, the checks that follow see the object truly outside a scene.
    ASSERT_EQ(GetRuntimeSceneManager() != nullptr ? GetRuntimeSceneManager()->GetActiveScene() : nullptr, nullptr);
    EXPECT_EQ(GetGameObjectSceneCullingMask(gameObject), ~uint64_t(0));
    EXPECT_EQ(GetGameObjectSceneCullingMask(nullptr), ~uint64_t(0));
    RuntimeScene runtimeScene(kMemTempAlloc);
    runtimeScene.AddRoot(*transform);
    EXPECT_EQ(GetGameObjectSceneCullingMask(gameObject), kDefaultSceneCullingMask) << "the mask of every scene a player makes";
    // The transform leaves the scene before the local scene object is destroyed, so it does not
    // stay linked to it.
    RemoveRootFromScene(*transform);
}

TEST_F(CameraCullRenderTest, TheSharedRenderDataIsMadeOnceAndCopiesTheLightsOnce)
{
    Camera* camera = MakeRenderCamera();
    SharedLightData* light = new SharedLightData();
    {
        CullResults results;
        camera->Cull(results);
        ActiveLight& record = results.activeLights.Append();
        // The record takes over the reference that the new light starts with, so no AddRef is made
        // here.
        record.light = light; // the results' reference
        results.activeLights.numDirLights = 1;
        SharedCameraRenderData& first = results.GetOrCreateSharedRenderData();
        SharedCameraRenderData& second = results.GetOrCreateSharedRenderData();
        EXPECT_EQ(&first, &second);
        EXPECT_EQ(first.lights.lights.size(), 1u);
        EXPECT_EQ(first.lights.numDirLights, 1u);
        // One reference is held by the results and one by the copy. Asking twice did not add a
        // third.
        EXPECT_EQ(light->refCount.load(), 2) << "one reference for the copy";
        // A loop keeps the snapshot past the results.
        first.AddRef();
        // The results give up their share, but the reference taken above keeps the data alive, so
        // the light still counts 2.
        results.ReleaseSharedRenderData();
        EXPECT_EQ(light->refCount.load(), 2);
        // The last reference to the shared data goes here, and with it the copy's hold on the
        // light.
        first.Release();
        EXPECT_EQ(light->refCount.load(), 1);
    }
}

TEST_F(CameraCullRenderTest, OnlyRendererTypesWithVisibleRenderersHearTheirCallbacks)
{
    static std::vector<std::pair<intptr_t, size_t>> s_Calls;
    s_Calls.clear();
    VisibleRendererCallback callback = [](void* userData, SceneRenderer* const*, size_t count, const CameraRenderInfo&) {
        s_Calls.push_back({reinterpret_cast<intptr_t>(userData), count});
    };
    AddVisibleRendererCallback(1, callback, reinterpret_cast<void*>(1));
    AddVisibleRendererCallback(2, callback, reinterpret_cast<void*>(2));
    dynamic_array<SceneRenderer*> renderers[kVisibleRendererTypeCount];
    PlainSceneRenderer visible;
    // The array index is the renderer type. Adding the same renderer twice shows that entries are
    // passed on as they are, without removing duplicates.
    renderers[2].push_back(&visible);
    renderers[2].push_back(&visible);
    DispatchVisibleRendererCallbacks(renderers, CameraRenderInfo());
    RemoveVisibleRendererCallback(1, callback, reinterpret_cast<void*>(1));
    RemoveVisibleRendererCallback(2, callback, reinterpret_cast<void*>(2));
    // The single entry is user data 2 with a count of 2; the callback of type 1 has an empty list
    // and is not called.
    EXPECT_EQ(s_Calls, (std::vector<std::pair<intptr_t, size_t>>{{2, 2}}));
}

TEST_F(CameraCullRenderTest, ShadowCastersAreToldToTheirTypesCallbacksWithTheCameraOfTheShadowCull)
{
    NodeTestRenderer caster(3), unlisted(3), otherType(4);
    SceneNode nodes[3];
    nodes[0].renderer = &caster;
    nodes[1].renderer = &unlisted;
    nodes[2].renderer = &otherType;
    const AABB bounds[3];
    CullingParameters parameters;
    // Uses list 1 and leaves list 0 empty, so an index has to be looked up in the renderer list
    // with the same number as its index list.
    parameters.renderers[1] = {bounds, nodes, 3};
    ShadowCullData data;
    data.cullingParameters = &parameters;
    data.cameraToWorld.SetTranslate(Vector3f(0, 0, 5));
    data.cameraNear = 0.5f;
    data.cameraFar = 30.0f;
    data.cameraEulerAngles = Vector3f(0, 0.5f * 3.14159265f, 0);
    // An array must have at least one element, so the empty list is made by its count of 0.
    int32_t none[1] = {0};
    // Index 2 is of a type without a callback, 0 is the caster, and 7 lies beyond the three nodes
    // and is skipped. Node 1 is not listed.
    int32_t listed[3] = {2, 0, 7};
    const IndexList lists[2] = {IndexList(none, 0), IndexList(listed, 3)};

    static std::vector<SceneRenderer*> s_Heard;
    static CameraRenderInfo s_Info;
    s_Heard.clear();
    VisibleRendererCallback callback = [](void*, SceneRenderer* const* renderers, size_t count, const CameraRenderInfo& info) {
        s_Heard.insert(s_Heard.end(), renderers, renderers + count);
        s_Info = info;
    };
    DispatchShadowCasterCallbacks(lists, 2, data);
    EXPECT_TRUE(s_Heard.empty()) << "no callbacks, nothing gathered";
    AddVisibleRendererCallback(3, callback, nullptr);
    DispatchShadowCasterCallbacks(lists, 2, data);
    RemoveVisibleRendererCallback(3, callback, nullptr);
    EXPECT_EQ(s_Heard, std::vector<SceneRenderer*>{&caster}) << "the other type has no callback and index 7 is out of the list";
    EXPECT_EQ(s_Info.fromCullingData, 1);
    EXPECT_EQ(s_Info.cameraType, 1);
    EXPECT_EQ(s_Info.farDistance, 30.0f);
    EXPECT_EQ(s_Info.nearDistance, 0.5f);
    // The world-to-camera matrix is the inverse of the one set above, so a camera at z = 5 gives a
    // translation of -5.
    EXPECT_EQ(s_Info.worldToCamera.GetPosition(), Vector3f(0, 0, -5));
    EXPECT_EQ(s_Info.viewMatrix.GetPosition(), Vector3f(0, 0, -5));
    // A turn of 90 degrees has sin(45) = 0.7071 as its y part. The sign is ignored because a
    // quaternion and its negative are the same rotation.
    EXPECT_NEAR(std::fabs(s_Info.rotation.y), std::sqrt(0.5f), 1e-5f) << "a quarter turn about the vertical axis";
}

TEST_F(CameraCullRenderTest, TheRendererClassesOwnTypeCallbacksPrepareTheShadowCastersOfTheirTypeForAShadowPass)
{
    NodeTestRenderer caster(3), otherType(4);
    SceneNode nodes[2];
    nodes[0].renderer = &caster;
    nodes[1].renderer = &otherType;
    const AABB bounds[2];
    CullingParameters parameters;
    parameters.renderers[0] = {bounds, nodes, 2};
    ShadowCullData data;
    data.cullingParameters = &parameters;
    data.cameraToWorld.SetTranslate(Vector3f(0, 0, 5));
    data.cameraNear = 0.5f;
    data.isOrthographic = 1;
    int32_t listed[2] = {0, 1};
    const IndexList lists[1] = {IndexList(listed, 2)};

    static std::vector<void*> s_Prepared;
    static RendererCallbackCameraData s_Camera;
    s_Prepared.clear();
    // These callbacks take plain void pointers and a context, unlike the ones added with
    // AddVisibleRendererCallback. The camera data is copied out so that it can be checked after
    // the call.
    void (*prepare)(void**, size_t, void*) = [](void** renderers, size_t count, void* context) {
        s_Prepared.insert(s_Prepared.end(), renderers, renderers + count);
        s_Camera = *static_cast<RendererCallbackCameraData*>(context);
    };
    GetGlobalCallbacks().rendererTypeCallbacks[3].Register(prepare);
    DispatchShadowCasterCallbacks(lists, 1, data);
    GetGlobalCallbacks().rendererTypeCallbacks[3].Unregister(prepare);
    // The pointers arrive as BaseRenderer addresses turned into void pointers, so the expected one
    // needs the same cast; the address of the derived object might differ.
    EXPECT_EQ(s_Prepared, std::vector<void*>{static_cast<BaseRenderer*>(&caster)});
    EXPECT_TRUE(s_Camera.shadowPass);
    EXPECT_TRUE(s_Camera.orthographic);
    EXPECT_EQ(s_Camera.nearClip, 0.5f);
    EXPECT_EQ(s_Camera.position, Vector3f(0, 0, 5));
    EXPECT_EQ(s_Camera.worldToCamera.GetPosition(), Vector3f(0, 0, -5));
}

TEST_F(CameraCullRenderTest, ARenderTellsEachRendererTypesCallbacksWhichOfItsRenderersAreVisible)
{
    Camera* camera = MakeRenderCamera();
    NodeTestRenderer seen(3), behind(3), otherType(4);
    for (NodeTestRenderer* renderer : {&seen, &behind, &otherType})
    {
        const bool isBehind = renderer == &behind;
        const int32_t index = scene.AddRenderer(*renderer);
        // No owning scene, so the position alone decides which of the two renderers of type 3 is
        // seen.
        scene.GetNode(index).sceneHandle = kNoOwnerSceneHandle;
        scene.GetWorldBounds(index) = AABB(Vector3f(0, 0, isBehind ? -10.0f : 10.0f), Vector3f(1, 1, 1));
    }
    static std::vector<SceneRenderer*> s_Heard;
    s_Heard.clear();
    VisibleRendererCallback callback = [](void*, SceneRenderer* const* renderers, size_t count, const CameraRenderInfo& info) {
        s_Heard.insert(s_Heard.end(), renderers, renderers + count);
        EXPECT_EQ(info.farDistance, 1000.0f);
    };
    AddVisibleRendererCallback(3, callback, nullptr);
    CullAndRender(*camera);
    RemoveVisibleRendererCallback(3, callback, nullptr);
    // The renderer behind has the right type and the one in front of type 4 has the right place,
    // but only one meets both conditions.
    EXPECT_EQ(s_Heard, std::vector<SceneRenderer*>{&seen});
}

TEST_F(CameraCullRenderTest, TheRendererClassesOwnTypeCallbacksPrepareTheVisibleRenderersOfTheirTypeWithTheRenderingCamera)
{
    Camera* camera = MakeRenderCamera();
    NodeTestRenderer seen(3), behind(3), otherType(4);
    for (NodeTestRenderer* renderer : {&seen, &behind, &otherType})
    {
        const int32_t index = scene.AddRenderer(*renderer);
        scene.GetNode(index).sceneHandle = kNoOwnerSceneHandle;
        scene.GetWorldBounds(index) = AABB(Vector3f(0, 0, renderer == &behind ? -10.0f : 10.0f), Vector3f(1, 1, 1));
    }
    static std::vector<void*> s_Prepared;
    static std::vector<float> s_NearClips;
    s_Prepared.clear();
    s_NearClips.clear();
    void (*prepare)(void**, size_t, void*) = [](void** renderers, size_t count, void* context) {
        s_Prepared.insert(s_Prepared.end(), renderers, renderers + count);
        // A missing context is recorded as -1, so it shows up as a wrong value instead of a crash.
        s_NearClips.push_back(context != nullptr ? static_cast<RendererCallbackCameraData*>(context)->nearClip : -1.0f);
    };
    EXPECT_FALSE(HasVisibleRendererCallbacks(3));
    GetGlobalCallbacks().rendererTypeCallbacks[3].Register(prepare);
    EXPECT_TRUE(HasVisibleRendererCallbacks(3)) << "the culling collects the type's visible renderers";
    // The camera data comes from the current camera while it renders, so the camera has to be made
    // current before the render.
    GetRenderManager()->SetCurrentCamera(camera);
    CullAndRender(*camera);
    // Outside a render no camera data exists: nothing is prepared.
    dynamic_array<SceneRenderer*> lists[kVisibleRendererTypeCount];
    lists[3].push_back(&seen);
    // Called with a visible renderer in the list but after the render, so it must leave both
    // records as they are.
    InvokeRendererTypeCallbacks(lists);
    GetGlobalCallbacks().rendererTypeCallbacks[3].Unregister(prepare);
    GetRenderManager()->SetCurrentCamera(nullptr);
    EXPECT_EQ(s_Prepared, std::vector<void*>{static_cast<BaseRenderer*>(&seen)});
    // One near value means one call with camera data; the call outside the render would have added
    // a second.
    EXPECT_EQ(s_NearClips, std::vector<float>{camera->GetNear()});
}

namespace
{
// A point light the extra-light provider adds to every cull.
SharedLightData* s_ExtraPointLight = nullptr;

void AddExtraPointLight(const LightCullJobData&, CullResults&, dynamic_array<ActiveLight>& extras, size_t& counter, int lightType, void*)
{
    // The provider is asked by light type, so it answers for point lights and adds nothing for the
    // others.
    if (lightType != kLightPoint)
        return;
    ActiveLight& extra = extras.emplace_back();
    extra.light = s_ExtraPointLight;
    // The new entry needs a reference of its own, because the entry in the lights and the test's
    // pointer are released separately.
    s_ExtraPointLight->AddRef();
    extra.type = kLightPoint;
    extra.onScreen = 1;
    ++counter;
}
} // namespace

// Shadow maps are fitted between the camera's planes over its field of view and aspect:
// the cull's shadow range record carries the camera's own.
TEST_F(CameraCullRenderTest, TheShadowRangeRecordCarriesTheCamerasPlanesFieldOfViewAndAspect)
{
    Camera* camera = MakeRenderCamera();
    camera->SetNear(0.5f);
    camera->SetFar(80.0f);
    camera->SetFov(45.0f);
    // Set explicitly because a 100 x 100 screen would give 1, so 2 proves that the camera's own
    // value is carried.
    camera->SetAspect(2.0f);
    CullResults results;
    camera->Cull(results);
    results.SyncAllJobs();
    ASSERT_NE(results.shadowCullData, nullptr);
    const ShadowCullData& data = *results.shadowCullData;
    EXPECT_EQ(data.cameraNear, 0.5f);
    EXPECT_EQ(data.projectionNear, 0.5f);
    EXPECT_EQ(data.cameraFar, 80.0f);
    EXPECT_EQ(data.projectionFar, 80.0f);
    EXPECT_EQ(data.fieldOfView, 45.0f);
    EXPECT_EQ(data.aspect, 2.0f);
}

TEST_F(CameraCullRenderTest, ACameraCullsTheLightManagersLightsWithTheExtraLightsAndCullsTheShadowedLightsCasters)
{
    struct LightSetting
    {
        int type;
        Vector3f position;
        float intensity;
        int32_t shadowType;
    };
    // The camera looks down +z from the origin.
    const LightSetting settings[] = {
        {kLightDirectional, Vector3f(0, 0, 0), 0.5f, 0}, // dim: not the main light
        {kLightDirectional, Vector3f(0, 0, 0), 1.0f, 1}, // the main light, shadowed
        {kLightPoint, Vector3f(0, 0, 5), 1.0f, 1},       // in view, shadowed
        {kLightPoint, Vector3f(0, 0, -50), 1.0f, 1},     // far behind the camera: culled
    };
    TestLightManager manager;
    for (const LightSetting& setting : settings)
    {
        // The reference made here belongs to the test's list and is released at the end, after the
        // manager has been detached.
        SharedLightData* light = new SharedLightData();
        light->type = setting.type;
        light->intensity = setting.intensity;
        light->shadowType = setting.shadowType;
        light->range = 2.0f;
        light->lightToWorld.SetTranslate(setting.position);
        manager.lights.push_back(light);
    }
    s_ExtraPointLight = new SharedLightData();
    SetLightManager(&manager);
    RegisterExtraLightProvider(&AddExtraPointLight, nullptr);
    PlainSceneRenderer renderer;
    AddNode(scene, renderer, Vector3f(0, 0, 5), 0);
    // Shadow casting is a mode stored at a shift within the flags. Without it the node would be
    // visible but would not be a caster.
    scene.GetNode(0).flags = kShadowCastingOn << kSceneNodeShadowModeShift;
    Camera* camera = MakeRenderCamera();

    for (int workers : {0, 2})
    {
        SetJobWorkerCountOverride(workers);
        InitJobSystem();
        {
            CullResults results;
            camera->Cull(results);
            results.SyncAllJobs();
            const ActiveLights& lights = results.activeLights;
            // Five lights exist: the two directional ones, the near point light and the extra one
            // stay, and the one at z = -50 is culled.
            ASSERT_EQ(lights.lights.size(), 4u) << workers << " workers";
            EXPECT_EQ(lights.hasMainLight, 1);
            // The main light moves to the front although the manager lists it second, since its
            // intensity is 1.0 against 0.5.
            EXPECT_EQ(lights.lights[0].light, manager.lights[1]) << "the main light first";
            EXPECT_EQ(lights.lights[1].light, manager.lights[0]);
            EXPECT_EQ(lights.lights[2].light, manager.lights[2]);
            EXPECT_EQ(lights.lights[3].light, s_ExtraPointLight) << "extra point lights follow the culled ones";
            EXPECT_EQ(lights.numDirLights, 2u);
            EXPECT_EQ(lights.numPointLights, 2u);
            EXPECT_EQ(lights.anyDirectionalShadows, 1);
            EXPECT_EQ(results.lightIndices.size(), 1u) << "one slot for the extra light";
            EXPECT_EQ(results.lightIndices[0], 0);

            // The shadowed lights in view get their index and their casters.
            EXPECT_EQ(lights.lights[0].shadowedLightIndex, 0);
            EXPECT_EQ(lights.lights[1].shadowedLightIndex, -1) << "no shadow type";
            EXPECT_EQ(lights.lights[2].shadowedLightIndex, 1);
            EXPECT_EQ(lights.lights[3].shadowedLightIndex, -1) << "an extra light that casts no shadows";
            ASSERT_EQ(results.shadowedLights.size(), 2u);
            for (const std::unique_ptr<ShadowedLightCulling>& record : results.shadowedLights)
            {
                const IndexList& casters = record->casters[kDynamicRendererList].list;
                // Both shadowed lights reach the single node, which stands where the point light
                // is, so each record has exactly one caster.
                ASSERT_EQ(casters.count, 1) << "light " << record->activeLightIndex;
                EXPECT_EQ(casters.indices[0], 0);
            }
        }
        ShutdownJobSystem();
        CleanupJobSystem();
    }
    SetJobWorkerCountOverride(-1);
    // The provider and the manager are detached before the lights are released, since both hand
    // out pointers to them.
    UnregisterExtraLightProvider(&AddExtraPointLight, nullptr);
    SetLightManager(nullptr);
    // One update for each of the two culls, whatever the number of workers.
    EXPECT_EQ(manager.transformUpdates, 2);
    for (SharedLightData* light : manager.lights)
        light->Release();
    s_ExtraPointLight->Release();
}

TEST_F(CameraCullRenderTest, ARenderBeginsADeviceFrameWhenNoneIsOpenAndAStandaloneRenderEndsTheOneItBegan)
{
    Camera* camera = MakeRenderCamera();
    device.ClearCalls();
    CullAndRender(*camera);
    EXPECT_TRUE(device.IsInsideFrame()) << "the frame stays open for the frame's other cameras";
    CullAndRender(*camera);
    EXPECT_EQ(device.CountCalls("BeginFrame"), 1) << "the second camera is inside the frame";
    EXPECT_EQ(device.CountCalls("EndFrame"), 0);
    // CullAndRender leaves the frame open, so the test closes it before measuring the standalone
    // render.
    device.EndFrame();

    device.ClearCalls();
    camera->RenderStandalone();
    EXPECT_FALSE(device.IsInsideFrame());
    EXPECT_EQ(device.CountCalls("BeginFrame"), 1);
    EXPECT_EQ(device.CountCalls("EndFrame"), 1);

    device.BeginFrame();
    // Forgets the BeginFrame made by the test itself, so the sum below counts just those made by
    // the render.
    device.ClearCalls();
    camera->RenderStandalone();
    EXPECT_TRUE(device.IsInsideFrame()) << "a frame already open is left to whoever opened it";
    EXPECT_EQ(device.CountCalls("BeginFrame") + device.CountCalls("EndFrame"), 0);
    device.EndFrame();
}

TEST_F(CameraCullRenderTest, CustomCallbacksAddTheirNodesToTheQueueAndHearWhenTheResultsGo)
{
    class NodeAdder : public CullResultsCustomCallback
    {
    public:
        // Two nodes are announced but one is added: the announced number reserves space, and the
        // index returned decides how far the queue is filled.
        uint32_t GetNodeCount() const override { return 2; }
        uint32_t AddRenderNodes(RenderNodeQueue& queue, uint32_t start, const RenderNodeLodData&, const LightProbeContext*, PagedScratchBuffer&) override
        {
            firstNode = start;
            queue.nodes[start].layer = 7;
            return start + 1;
        }
        void OnCullResultsDestroyed() override { ++ends; }
        uint32_t firstNode = 0;
        int ends = 0;
    } adder;
    Camera* camera = MakeRenderCamera();
    {
        CullResults results;
        camera->Cull(results);
        // Added after the cull but before the shared data is first asked for, which is when the
        // callbacks add their nodes.
        results.customCallbacks.push_back(&adder);
        RenderNodeQueue& queue = results.GetOrCreateSharedRenderData().mainQueue;
        ASSERT_EQ(queue.filledCount, adder.firstNode + 1) << "the one node the callback added comes last";
        EXPECT_EQ(queue.nodes[adder.firstNode].layer, 7u);
        EXPECT_EQ(adder.ends, 0);
    }
    // The callback is told once, when the results are destroyed at the end of the block.
    EXPECT_EQ(adder.ends, 1);
}

TEST_F(CameraCullRenderTest, ACustomCullingResultGoesBackToTheScriptableCullingWithItsResults)
{
    static std::vector<void*> s_Released;
    s_Released.clear();
    // Their addresses serve as distinct non-null results; the contents are never used.
    int handles[2];
    struct Case
    {
        bool service;
        void* result;
        std::vector<void*> released;
    } cases[] = {
        {true, &handles[0], {&handles[0]}},
        {true, nullptr, {}},
        {false, &handles[1], {}}, // nothing to hand it to: the results just forget it
    };
    Camera* camera = MakeRenderCamera();
    for (const Case& c : cases)
    {
        s_Released.clear();
        void (*release)(void*) = [](void* result) { s_Released.push_back(result); };
        GetScriptableCullingFunctions().releaseCustomCullingResult = c.service ? release : nullptr;
        {
            CullResults results;
            camera->Cull(results);
            // Set after the cull, so that the end of this block, which destroys the results, is
            // what hands it back.
            results.customCullingResult = c.result;
        }
        // A null result is not passed on even with a function present, and without a function
        // nothing is recorded.
        EXPECT_EQ(s_Released, c.released) << c.service << " " << c.result;
    }
    ResetScriptableCullingFunctions();
}

