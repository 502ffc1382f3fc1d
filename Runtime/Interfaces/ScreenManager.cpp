#include "Runtime/Interfaces/ScreenManager.h"

#include <cassert>

namespace
{
ScreenManager* s_ScreenManager = nullptr;
}

void ScreenManager::RequestResolution(int32_t width, int32_t height, int32_t fullscreenMode, int32_t refreshRate)
{
    m_ResolutionRequest.width = width;
    m_ResolutionRequest.height = height;
    m_ResolutionRequest.fullscreenMode = fullscreenMode;
    m_ResolutionRequest.refreshRate = refreshRate;
}

bool ScreenManager::ApplyPendingResolution()
{
    if (!CanApplyResolution() || !m_ResolutionRequest.IsPending())
        return false;
    const ResolutionRequest request = m_ResolutionRequest;
    m_ResolutionRequest = ResolutionRequest();
    SetResolutionImmediate(request.width != -1 ? request.width : GetWidth(), request.height != -1 ? request.height : GetHeight(),
                           request.fullscreenMode != -1 ? request.fullscreenMode : GetFullscreenMode(), request.refreshRate != -1 ? request.refreshRate : 0);
    return true;
}

bool ScreenManager::SetResolutionImmediate(int32_t, int32_t, int32_t, int32_t)
{
    return false;
}

bool ScreenManager::IsFullscreen()
{
    const int32_t mode = GetFullscreenMode();
    return mode >= -1 && mode <= 2;
}

int32_t ScreenManager::RequestOrientation(int32_t orientation)
{
    m_RequestedOrientation = orientation;
    return orientation;
}

void ScreenManager::SetOrientationFlag(int32_t flags, bool enabled)
{
    if (enabled)
        m_AllowedOrientations |= flags;
    else
        m_AllowedOrientations &= ~flags;
}

ScreenManager* GetScreenManagerPtr()
{
    return s_ScreenManager;
}

ScreenManager& GetScreenManager()
{
    assert(s_ScreenManager != nullptr && "the platform has not installed its screen manager");
    return *s_ScreenManager;
}

void SetScreenManager(ScreenManager* manager)
{
    s_ScreenManager = manager;
}
