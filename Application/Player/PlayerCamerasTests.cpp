#include "Application/Player/PlayerCameras.h"

#include <gtest/gtest.h>

#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Application/Player/PlayerPlatform.h"

namespace
{
// The display surfaces' side: the detacher the player hands over, called as the surfaces
// of a screen go away.
PlayerSurfaceCameraDetacher s_SurfaceDetacher = nullptr;

void DetachCamerasFromDisplay(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (s_SurfaceDetacher != nullptr)
        s_SurfaceDetacher(color, depth);
}

class PlayerCamerasTest : public CameraTest
{
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        PlayerPlatform platform;
        platform.setSurfaceCameraDetacher = [](PlayerSurfaceCameraDetacher detacher) { s_SurfaceDetacher = detacher; };
        SetPlayerPlatform(platform);
    }
    void TearDown() override
    {
        SetPlayerPlatform(PlayerPlatform());
        s_SurfaceDetacher = nullptr;
        CameraTest::TearDown();
    }
};

TEST_F(PlayerCamerasTest, CamerasOnTheSurfacesOfAGoneScreenRenderToTheBackBufferAgain)
{
    RenderSurfaceBase goneColor, goneDepth, otherColor;
    Camera* onColor = MakeCamera("on colour");
    Camera* onDepth = MakeCamera("on depth");
    Camera* elsewhere = MakeCamera("elsewhere");
    Camera* onNothing = MakeCamera("on nothing");
    onColor->SetTargetBuffers(RenderSurfaceHandle(&goneColor), RenderSurfaceHandle(&otherColor));
    onDepth->SetTargetBuffers(RenderSurfaceHandle(&otherColor), RenderSurfaceHandle(&goneDepth));
    elsewhere->SetTargetBuffers(RenderSurfaceHandle(&otherColor), RenderSurfaceHandle());

    InstallPlayerCameraRendering();
    // The display surfaces reach the player's cameras once the player installed its part.
    DetachCamerasFromDisplay(&goneColor, &goneDepth);
    UninstallPlayerCameraRendering();

    for (Camera* camera : {onColor, onDepth, onNothing})
    {
        EXPECT_FALSE(camera->GetTargetColorBuffer().IsValid()) << camera->GetName();
        EXPECT_FALSE(camera->GetTargetDepthBuffer().IsValid()) << camera->GetName();
    }
    EXPECT_EQ(elsewhere->GetTargetColorBuffer().object, &otherColor);
    // Without the player's part nothing is detached; null surfaces match no camera.
    onColor->SetTargetBuffers(RenderSurfaceHandle(&goneColor), RenderSurfaceHandle());
    DetachCamerasFromDisplay(&goneColor, nullptr);
    DetachPlayerCamerasFromSurfaces(nullptr, nullptr);
    EXPECT_EQ(onColor->GetTargetColorBuffer().object, &goneColor);
}
} // namespace
