/*
 * Checks that detaching a display's surfaces sends every camera that uses either of them back to
 * the back buffer and leaves the others alone. The request goes through the display glue, so it
 * reaches the cameras only between the install and the uninstall of the player's part.
 */
#include "Runtime/Misc/Player/PlayerCameras.h"

#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/DisplayGlue/DisplayBufferGlue.h"
#include "Runtime/Camera/CameraTestFixture.h"
#include "Runtime/GfxDevice/RenderSurface.h"

namespace
{
class PlayerCamerasTest : public CameraTest
{
};

TEST_F(PlayerCamerasTest, CamerasOnTheSurfacesOfAGoneScreenRenderToTheBackBufferAgain)
{
    // Nothing is drawn into these; the checks tell them apart by address.
    RenderSurfaceBase goneColor, goneDepth, otherColor;
    Camera* onColor = MakeCamera("on colour");
    Camera* onDepth = MakeCamera("on depth");
    Camera* elsewhere = MakeCamera("elsewhere");
    Camera* onNothing = MakeCamera("on nothing");
    // One gone surface is enough to lose the whole target: this camera matches by colour, the next
    // by depth.
    onColor->SetTargetBuffers(RenderSurfaceHandle(&goneColor), RenderSurfaceHandle(&otherColor));
    onDepth->SetTargetBuffers(RenderSurfaceHandle(&otherColor), RenderSurfaceHandle(&goneDepth));
    elsewhere->SetTargetBuffers(RenderSurfaceHandle(&otherColor), RenderSurfaceHandle());

    InstallPlayerCameraRendering();
    // The display glue reaches the player's cameras once the player installed its part.
    NuvroDetachCamerasFromDisplay(&goneColor, &goneDepth);
    UninstallPlayerCameraRendering();

    for (Camera* camera : {onColor, onDepth, onNothing})
    {
        EXPECT_FALSE(camera->GetTargetColorBuffer().IsValid()) << camera->GetName();
        EXPECT_FALSE(camera->GetTargetDepthBuffer().IsValid()) << camera->GetName();
    }
    EXPECT_EQ(elsewhere->GetTargetColorBuffer().object, &otherColor);
    // Without the player's part nothing is detached; null surfaces match no camera.
    onColor->SetTargetBuffers(RenderSurfaceHandle(&goneColor), RenderSurfaceHandle());
    NuvroDetachCamerasFromDisplay(&goneColor, nullptr);
    // The depth handle of onColor is empty now, so a null that matched it would clear its colour
    // too.
    DetachPlayerCamerasFromSurfaces(nullptr, nullptr);
    EXPECT_EQ(onColor->GetTargetColorBuffer().object, &goneColor);
}
} // namespace
