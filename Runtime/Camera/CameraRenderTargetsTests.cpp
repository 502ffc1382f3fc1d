#include <gtest/gtest.h>

#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/Graphics/RenderTargetCamera.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
class CameraRenderTargets : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        InstallCameraRenderTargetFunctions();
    }
    void TearDown() override
    {
        SetRenderTargetCameraFunctions(RenderTargetCameraFunctions());
        ResetCameraRenderHooks();
        CameraTest::TearDown();
    }
};

TEST_F(CameraRenderTargets, RenderTextureCodeSeesTheCurrentCamera)
{
    CurrentCameraInfo info;
    EXPECT_FALSE(GetCurrentCameraInfo(info)) << "no camera is current";

    s_ScreenSize = Vector2f(200, 100);
    Camera* camera = MakeCamera("main");
    camera->SetNormalizedViewportRect(Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    GetRenderManager()->SetCurrentCamera(camera);
    ASSERT_TRUE(GetCurrentCameraInfo(info));
    EXPECT_FALSE(info.renderStateFlag) << "the camera is current but does not render now";
    EXPECT_EQ(info.pixelRect, Rectf(0.0f, 0.0f, 100.0f, 100.0f));
    EXPECT_EQ(info.normalizedViewportRect, Rectf(0.0f, 0.0f, 0.5f, 1.0f));
    EXPECT_EQ(info.targetTexture, nullptr) << "a texture that is not a render texture is no render target";
    EXPECT_EQ(info.renderFormat, kRTFormatDefaultHDR);
    EXPECT_FALSE(info.allowDynamicResolution);
    GetRenderManager()->SetCurrentCamera(nullptr);
}

TEST_F(CameraRenderTargets, ADestroyedSurfaceLeavesEveryCameraThatHeldIt)
{
    RenderSurfaceBase color, depth, other;
    TestTexture* texture = MakeTexture(64, 64);
    struct Case
    {
        const char* name;
        RenderSurfaceBase* color;
        RenderSurfaceBase* depth;
        bool targetsTexture;
        bool enabled;
        bool dropped;
        bool warns;
    };
    const Case cases[] = {
        {"colour", &color, nullptr, false, true, true, true},
        {"depth", nullptr, &depth, false, true, true, true},
        {"disabled", &color, nullptr, false, false, true, false},
        {"textureTarget", &other, nullptr, true, true, true, false},
        {"unrelated", &other, nullptr, false, true, false, false},
    };
    std::vector<Camera*> cameras;
    for (const Case& c : cases)
    {
        Camera* camera = MakeCamera(c.name);
        camera->SetTargetBuffers(RenderSurfaceHandle(c.color), RenderSurfaceHandle(c.depth));
        if (c.targetsTexture)
            camera->SetTargetTexture(texture);
        camera->SetEnabled(c.enabled);
        cameras.push_back(camera);
    }

    LogCapture log;
    Camera::OnRenderSurfaceDestroyed(color, texture);
    Camera::OnRenderSurfaceDestroyed(depth, texture);
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        const bool held = cameras[i]->GetTargetColorBuffer().IsValid() || cameras[i]->GetTargetDepthBuffer().IsValid();
        EXPECT_EQ(held, !c.dropped) << c.name;
        const std::string warning = std::string("Releasing a render texture which is being used as a camera target (via Camera.SetTargetBuffers) for camera with name '") + c.name + "'.";
        EXPECT_EQ(log.Count(warning), c.warns ? 1 : 0) << c.name;
    }
    EXPECT_EQ(cameras[3]->GetTargetTexture(), texture) << "dropping buffers keeps the target texture";
}

TEST_F(CameraRenderTargets, OnlyRenderTexturesBindAsCameraTargets)
{
    const CameraRenderHooks& hooks = GetCameraRenderHooks();
    ASSERT_NE(hooks.activateRenderTexture, nullptr);
    ASSERT_NE(hooks.isHDRTexture, nullptr);
    TestTexture* texture = MakeTexture(16, 16);
    EXPECT_FALSE(hooks.isHDRTexture(texture));
    EXPECT_FALSE(hooks.isHDRTexture(nullptr));
}
} // namespace
