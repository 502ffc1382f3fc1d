#include "Runtime/Misc/Player/PlayerCameras.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Misc/Player/PlayerRendering.h"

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
}

void UninstallPlayerCameraRendering()
{
    PlayerFrameHooks& hooks = GetPlayerFrameHooks();
    hooks.renderOffscreenCameras = nullptr;
    hooks.renderCameras = nullptr;
    SetCameraScreenSizeFunction(nullptr);
}
