/*
 * Checks the probe capture by recording the capture camera at the moment it renders. A pre-render
 * hook set up by the fixture appends one snapshot per cube face or flat view, and the tests
 * compare these snapshots with the probe's settings and transform. Some tests call the capture
 * directly with the update manager's hidden camera, while the realtime test goes through the
 * manager's own update. The fixture also replaces global state, such as graphics caps, quality
 * settings and the render buffer pool, and resets it in TearDown.
 */
#include "Runtime/Camera/EngineReflectionProbeCapture.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Lighting/SceneLighting.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Misc/QualitySettings.h"
#include "Runtime/Transform/Transform.h"

namespace
{
// What the capture camera looked like at each face it rendered.
struct FaceState
{
    Vector3f position;
    Vector3f forward;
    bool orthographic;
    float orthographicSize, aspect;
    Texture* targetTexture;
    uint32_t clearFlags;
    float nearClip, farClip;
    ColorRGBAf background;
    uint32_t cullingMask;
    bool occlusionCulling;
    // Read inside the hook, so it shows the depth while the capture scope is alive.
    int32_t captureDepth;
    // Comes from the quality settings, not the probe, and so reveals whether the probe's distance
    // was swapped in for the render.
    float shadowDistance;
};
// Global because the hook is a lambda without captures and cannot reach the fixture.
std::vector<FaceState> s_Faces;

class EngineReflectionProbeCaptureTest : public CameraRenderTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        CameraRenderTest::RegisterMoreTestClasses();
        RegisterRenderTextureClass();
        RegisterReflectionProbeClass();
        RegisterQualitySettingsClass();
    }
    void SetUp() override
    {
        CameraRenderTest::SetUp();
        s_Faces.clear();
        GraphicsCaps& caps = GetGraphicsCaps();
        // Every usage bit is set for every format, so no texture is refused for its format.
        for (uint32_t& usage : caps.formatUsage)
            usage = ~0u;
        caps.maxRenderTextureSize = caps.maxCubeMapSize = caps.maxTextureSize = 1024;
        SetRenderBufferManager(&pool);
        InstallCameraRenderTargetFunctions();
        quality = MakeObject<QualitySettings>();
        quality->ResetToDefaults();
        // Must be in place before anything renders, as the hook dereferences the quality settings
        // without a null check.
        SetManagerInContext(kQualitySettings, quality);
        GetCameraRenderHooks().preRender = [](Camera& camera) {
            const Transform* transform = static_cast<Transform*>(camera.GetGameObject()->GetTransformComponent());
            Transform* moved = const_cast<Transform*>(transform);
            s_Faces.push_back(FaceState{moved->GetPosition(), moved->TransformDirection(Vector3f(0, 0, 1)), camera.GetOrthographic(), camera.GetOrthographicSize(),
                                        camera.GetAspect(), camera.GetTargetTexture(), camera.GetClearFlags(), camera.GetNear(), camera.GetFar(),
                                        camera.GetBackgroundColor(),
                                        camera.GetCullingMask(), camera.GetOcclusionCulling(), GetReflectionCubemapRenderDepth(),
                                        GetQualitySettingsPtr()->GetShadowDistance()});
        };
        // Also installs the engine capture and supplies the capture camera the tests borrow.
        InstallReflectionProbeUpdates();
    }
    void TearDown() override
    {
        // The target is unbound before it is destroyed, so the active render texture does not
        // point at a dead object.
        RenderTexture::SetActive(nullptr);
        // Stays null in the realtime test, which renders into textures owned by the probe and the
        // manager.
        if (target != nullptr)
            Object::DestroyPersistentAware(target);
        UninstallReflectionProbeUpdates();
        pool.Cleanup();
        // The pool is a fixture member, so the global pointer to it has to be cleared before the
        // fixture goes away.
        SetRenderBufferManager(nullptr);
        SetManagerInContext(kQualitySettings, nullptr);
        // Assigning a default-constructed value undoes the format and size overrides for later
        // tests.
        GetGraphicsCaps() = GraphicsCaps();
        CameraRenderTest::TearDown();
    }

    RenderBufferManager pool;
    QualitySettings* quality = nullptr;
    RenderTexture* target = nullptr;
};

// The capture camera renders the faces of the mask from the probe's own position (not
// its box's), with the probe's clip planes, mask, shadow distance and an opaque
// background; the quality level gets its shadow distance back afterwards.
TEST_F(EngineReflectionProbeCaptureTest, TheCaptureCameraTakesTheProbesPlaceAndSettings)
{
    ASSERT_EQ(GetReflectionProbeCapture(), &GetEngineReflectionProbeCapture()) << "installed with the manager";
    GameObject* gameObject = MakeGameObject("Probe");
    ReflectionProbe* probe = NewObject<ReflectionProbe>();
    probe->ResetToDefaults();
    probe->SetResolution(16);
    // Separates the box centre from the probe: a camera placed by the box would sit at x = 6
    // instead of 1.
    probe->SetBoxOffset(Vector3f(5, 0, 0));
    probe->SetNearClip(0.5f);
    probe->SetFarClip(40.0f);
    probe->SetCullingMask(0x3);
    gameObject->AppendComponent(probe);
    static_cast<Transform*>(gameObject->GetTransformComponent())->SetPosition(Vector3f(1, 2, 3));
    target = probe->CreateProbeTexture(true);
    ASSERT_NE(target, nullptr);
    const float qualityShadowDistance = quality->GetShadowDistance();
    // Were the two distances equal, the check in the loop would pass even if the capture never
    // changed the setting.
    ASSERT_NE(qualityShadowDistance, probe->GetShadowDistance());

    Camera* camera = GetReflectionProbeUpdates()->GetCaptureCamera();
    ASSERT_NE(camera, nullptr);
    // Bits 0, 2 and 5 are set, which gives the three faces expected below.
    GetEngineReflectionProbeCapture().RenderFaces(*probe, *camera, *target, 0b100101, true);

    ASSERT_EQ(s_Faces.size(), 3u);
    for (const FaceState& face : s_Faces)
    {
        EXPECT_EQ(face.position, Vector3f(1, 2, 3));
        EXPECT_FLOAT_EQ(face.nearClip, 0.5f);
        EXPECT_FLOAT_EQ(face.farClip, 40.0f);
        EXPECT_EQ(face.cullingMask, 0x3u);
        EXPECT_TRUE(face.occlusionCulling);
        // The capture forces alpha to 1 whatever background colour the probe holds.
        EXPECT_FLOAT_EQ(face.background.a, 1.0f);
        EXPECT_EQ(face.captureDepth, 1);
        EXPECT_FLOAT_EQ(face.shadowDistance, probe->GetShadowDistance());
    }
    // The capture scope ends before RenderFaces returns, which lowers the depth and restores the
    // shadow distance.
    EXPECT_EQ(GetReflectionCubemapRenderDepth(), 0);
    EXPECT_FLOAT_EQ(quality->GetShadowDistance(), qualityShadowDistance);
}
// A flat probe is seen by one orthographic view into its 2D texture: from just beyond its
// near plane along its forward axis, looking back over its scaled rectangle (half its
// height the orthographic size, width over height the aspect), with the probe's settings;
// the camera's own target is put back afterwards.
TEST_F(EngineReflectionProbeCaptureTest, AFlatProbeIsCapturedByOneOrthographicViewLookingBackAlongItsForwardAxis)
{
    GameObject* gameObject = MakeGameObject("Mirror");
    ReflectionProbe* probe = NewObject<ReflectionProbe>();
    probe->ResetToDefaults();
    probe->SetProbeType(kReflectionProbeFlat);
    probe->SetNearClip(0.5f);
    probe->SetFarClip(40.0f);
    probe->SetCullingMask(0x5);
    gameObject->AppendComponent(probe);
    Transform* transform = static_cast<Transform*>(gameObject->GetTransformComponent());
    transform->SetPosition(Vector3f(1, 2, 3));
    // Height 2 gives an orthographic size of 0.5 * 2 = 1, and width over height gives an aspect of
    // 4 / 2 = 2.
    transform->SetLocalScale(Vector3f(4, 2, 1));
    target = NewObject<RenderTexture>();
    target->ResetToDefaults();
    target->SetWidth(16);
    target->SetHeight(16);
    target->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);

    Camera* camera = GetReflectionProbeUpdates()->GetCaptureCamera();
    ASSERT_NE(camera, nullptr);
    // The face mask has no effect on a flat probe: RenderFaces hands over to the flat path without
    // it, so one view is rendered rather than six.
    GetEngineReflectionProbeCapture().RenderFaces(*probe, *camera, *target, kReflectionProbeAllFaces, false);

    ASSERT_EQ(s_Faces.size(), 1u);
    const FaceState& view = s_Faces[0];
    EXPECT_NEAR(view.position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(view.position.y, 2.0f, 1e-5f);
    // The probe's z of 3 plus the near clip of 0.5 along its unrotated forward axis (0, 0, 1).
    EXPECT_NEAR(view.position.z, 3.5f, 1e-5f);
    // The half turn about the y axis flips the view direction from +z to -z.
    EXPECT_NEAR(view.forward.z, -1.0f, 1e-5f) << "looking back along the probe's forward axis";
    EXPECT_TRUE(view.orthographic);
    EXPECT_FLOAT_EQ(view.orthographicSize, 1.0f);
    EXPECT_FLOAT_EQ(view.aspect, 2.0f);
    // The target is assigned only around the render, so the hook sees it while the camera holds
    // null afterwards.
    EXPECT_EQ(view.targetTexture, target);
    EXPECT_EQ(view.cullingMask, 0x5u);
    EXPECT_EQ(view.captureDepth, 1);
    EXPECT_EQ(camera->GetTargetTexture(), nullptr);
    EXPECT_EQ(GetReflectionCubemapRenderDepth(), 0);
}

// A realtime flat probe refreshed at run time: its one orthographic view goes into a 2D
// working texture, which is copied into the probe's own 2D texture as it is (no cube
// blur, no cube faces drawn).
TEST_F(EngineReflectionProbeCaptureTest, ARealtimeFlatProbeIsRefreshedIntoItsOwnFlatTexture)
{
    GameObject* gameObject = MakeGameObject("Mirror");
    ReflectionProbe* probe = NewObject<ReflectionProbe>();
    probe->ResetToDefaults();
    probe->SetProbeType(kReflectionProbeFlat);
    probe->SetResolution(16);
    gameObject->AppendComponent(probe);
    gameObject->SetActive(true);
    probe->SetMode(kReflectionProbeRealtime);
    probe->SetRefreshMode(kReflectionProbeRefreshOnRequest);
    // Realtime probes are switched on in the current quality level, so the refresh does not depend
    // on that level's default.
    quality->GetLevels()[size_t(quality->GetCurrentIndex())].realtimeReflectionProbes = true;
    GetSceneLightingFunctions().getReflectionBounces = [] { return 1; };
    ReflectionProbeUpdates& manager = *GetReflectionProbeUpdates();
    manager.RequestRefresh(*probe, kReflectionProbeSliceNone, 0, false);
    // Drops device calls made during setup, so the copy count below covers the update alone.
    device.ClearCalls();
    manager.BuiltinUpdate();

    ASSERT_EQ(s_Faces.size(), 1u);
    EXPECT_TRUE(s_Faces[0].orthographic);
    ASSERT_NE(s_Faces[0].targetTexture, nullptr);
    // Both this working texture and the probe's own are 2D, which makes the capture's copy take
    // its plain texture path; the blur returns early for anything but cubes.
    EXPECT_EQ(s_Faces[0].targetTexture->GetDimension(), kTexDim2D);
    EXPECT_TRUE(probe->HasRealtimeResult());
    ASSERT_NE(probe->GetRealtimeTexture(), nullptr);
    EXPECT_EQ(probe->GetRealtimeTexture()->GetDimension(), kTexDim2D);
    EXPECT_EQ(device.CountCalls("CopyTexture"), 1);
    // The realtime texture and the manager's render data are released here, while the pool and the
    // device are still in place.
    probe->ReleaseRealtimeTexture();
    manager.PurgeRenderData(true);
    // The bounce function is global and would otherwise carry over into later tests.
    ResetSceneLightingFunctions();
}

// The sky alone: every face of the mask from the origin, cleared to the skybox, nothing culled in.
TEST_F(EngineReflectionProbeCaptureTest, TheSkyboxCaptureSeesOnlyTheSkyFromTheOrigin)
{
    GameObject* gameObject = MakeGameObject("Probe");
    ReflectionProbe* probe = NewObject<ReflectionProbe>();
    probe->ResetToDefaults();
    probe->SetResolution(16);
    gameObject->AppendComponent(probe);
    target = probe->CreateProbeTexture(true);
    ASSERT_NE(target, nullptr);
    Camera* camera = GetReflectionProbeUpdates()->GetCaptureCamera();
    ASSERT_NE(camera, nullptr);
    // Moves the camera off the origin first, so the position check proves that the capture itself
    // puts it there.
    static_cast<Transform*>(camera->GetGameObject()->GetTransformComponent())->SetPosition(Vector3f(7, 7, 7));

    // The probe only supplied a cube texture of the right kind; none of its settings reach the
    // camera on this path.
    GetEngineReflectionProbeCapture().RenderSkyboxFaces(*camera, *target, kReflectionProbeAllFaces);

    ASSERT_EQ(s_Faces.size(), 6u);
    for (const FaceState& face : s_Faces)
    {
        EXPECT_EQ(face.position, Vector3f(0, 0, 0));
        EXPECT_EQ(face.clearFlags, uint32_t(kCameraClearSkybox));
        EXPECT_EQ(face.cullingMask, 0u);
        // The sky capture raises the depth too, but passes the quality level's own shadow
        // distance, so that value stays as it was.
        EXPECT_EQ(face.captureDepth, 1);
    }
}
} // namespace
