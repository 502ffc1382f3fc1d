#include "Runtime/Camera/EngineReflectionProbeCapture.h"

#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Camera/CameraRenderTestFixture.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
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
    float nearClip, farClip;
    ColorRGBAf background;
    uint32_t cullingMask;
    bool occlusionCulling;
    int32_t captureDepth;
    float shadowDistance;
};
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
        for (uint32_t& usage : caps.formatUsage)
            usage = ~0u;
        caps.maxRenderTextureSize = caps.maxCubeMapSize = caps.maxTextureSize = 1024;
        SetRenderBufferManager(&pool);
        InstallCameraRenderTargetFunctions();
        quality = MakeObject<QualitySettings>();
        quality->ResetToDefaults();
        SetManagerInContext(kQualitySettings, quality);
        GetCameraRenderHooks().preRender = [](Camera& camera) {
            const Transform* transform = static_cast<Transform*>(camera.GetGameObject()->GetTransformComponent());
            s_Faces.push_back(FaceState{const_cast<Transform*>(transform)->GetPosition(), camera.GetNear(), camera.GetFar(), camera.GetBackgroundColor(),
                                        camera.GetCullingMask(), camera.GetOcclusionCulling(), GetReflectionCubemapRenderDepth(),
                                        GetQualitySettingsPtr()->GetShadowDistance()});
        };
        InstallReflectionProbeUpdates();
    }
    void TearDown() override
    {
        RenderTexture::SetActive(nullptr);
        if (target != nullptr)
            Object::DestroyPersistentAware(target);
        UninstallReflectionProbeUpdates();
        pool.Cleanup();
        SetRenderBufferManager(nullptr);
        SetManagerInContext(kQualitySettings, nullptr);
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
    probe->SetBoxOffset(Vector3f(5, 0, 0));
    probe->SetNearClip(0.5f);
    probe->SetFarClip(40.0f);
    probe->SetCullingMask(0x3);
    gameObject->AppendComponent(probe);
    static_cast<Transform*>(gameObject->GetTransformComponent())->SetPosition(Vector3f(1, 2, 3));
    target = probe->CreateProbeTexture(true);
    ASSERT_NE(target, nullptr);
    const float qualityShadowDistance = quality->GetShadowDistance();
    ASSERT_NE(qualityShadowDistance, probe->GetShadowDistance());

    Camera* camera = GetReflectionProbeUpdates()->GetCaptureCamera();
    ASSERT_NE(camera, nullptr);
    GetEngineReflectionProbeCapture().RenderFaces(*probe, *camera, *target, 0b100101, true);

    ASSERT_EQ(s_Faces.size(), 3u);
    for (const FaceState& face : s_Faces)
    {
        EXPECT_EQ(face.position, Vector3f(1, 2, 3));
        EXPECT_FLOAT_EQ(face.nearClip, 0.5f);
        EXPECT_FLOAT_EQ(face.farClip, 40.0f);
        EXPECT_EQ(face.cullingMask, 0x3u);
        EXPECT_TRUE(face.occlusionCulling);
        EXPECT_FLOAT_EQ(face.background.a, 1.0f);
        EXPECT_EQ(face.captureDepth, 1);
        EXPECT_FLOAT_EQ(face.shadowDistance, probe->GetShadowDistance());
    }
    EXPECT_EQ(GetReflectionCubemapRenderDepth(), 0);
    EXPECT_FLOAT_EQ(quality->GetShadowDistance(), qualityShadowDistance);
}
} // namespace
