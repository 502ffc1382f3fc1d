/*
 * Connects the player's frame loop and display code to the cameras through function pointers.
 * Installing sets two frame hooks, the screen size source for cameras and the detacher for display
 * surfaces; uninstalling sets all four to null. The render hooks look up the render manager on
 * each call and draw nothing while there is none.
 */
#include "Runtime/Misc/Player/PlayerCameras.h"

#include "PlatformDependent/iPhonePlayer/DisplayGlue/DisplayBufferGlue.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/Player/PlayerRendering.h"
#include "Runtime/Utilities/dynamic_array.h"

namespace
{
void RenderPlayerOffscreenCameras()
{
    if (RenderManager* manager = GetRenderManager())
        manager->RenderOffscreenCameras();
}

void RenderPlayerDisplayCameras(int displayIndex)
{
    if (RenderManager* manager = GetRenderManager())
        manager->RenderCameras(displayIndex);
}

Vector2f PlayerCameraScreenSize()
{
    ScreenManager* screen = GetScreenManagerPtr();
    // With no screen manager the size is zero by zero, so callers that divide by it need their own
    // check.
    if (screen == nullptr)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(float(screen->GetWidth()), float(screen->GetHeight()));
}
} // namespace

void InstallPlayerCameraRendering()
{
    PlayerFrameHooks& hooks = GetPlayerFrameHooks();
    hooks.renderOffscreenCameras = &RenderPlayerOffscreenCameras;
    hooks.renderCameras = &RenderPlayerDisplayCameras;
    SetCameraScreenSizeFunction(&PlayerCameraScreenSize);
    SetDisplayCameraDetacher(&DetachPlayerCamerasFromSurfaces);
}

void UninstallPlayerCameraRendering()
{
    // Nothing from before the install is restored; whatever was set then is lost.
    PlayerFrameHooks& hooks = GetPlayerFrameHooks();
    hooks.renderOffscreenCameras = nullptr;
    hooks.renderCameras = nullptr;
    SetCameraScreenSizeFunction(nullptr);
    SetDisplayCameraDetacher(nullptr);
}

// Either surface may be null, meaning there is none of that kind to match. A camera that uses just
// one of them still loses both its colour and depth targets.
void DetachPlayerCamerasFromSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    dynamic_array<Object*> cameras(kMemTempAlloc);
    Object::FindAllDerivedObjects(Camera::GetTypeStatic(), cameras, false);
    for (Object* object : cameras)
    {
        Camera& camera = static_cast<Camera&>(*object);
        // The null test comes first because a camera whose buffer handle holds no object would
        // otherwise match a null argument and be detached.
        const bool onColor = color != nullptr && camera.GetTargetColorBuffer().object == color;
        const bool onDepth = depth != nullptr && camera.GetTargetDepthBuffer().object == depth;
        if (!onColor && !onDepth)
            continue;
        // Dropping only the texture would leave the buffers of the gone screen in place.
        camera.SetTargetBuffers(RenderSurfaceHandle(), RenderSurfaceHandle());
        camera.SetTargetTexture(nullptr);
    }
}
