#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

#include <cmath>

#include "Platform/UIKit/UIDevice.h"
#include "PlatformDependent/iPhonePlayer/DeviceInfo.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
IosScreenState s_State;
ScreenAspectChangedHook s_AspectChanged = nullptr;

void MatchRequestedSizeToOrientation(int32_t orientation)
{
    IosScreenState& state = s_State;
    if (state.requestedWidth < 1 || state.requestedHeight < 1)
        return;
    const bool portrait = orientation == kPortrait || orientation == kPortraitUpsideDown;
    const bool landscape = orientation == kLandscapeLeft || orientation == kLandscapeRight;
    if ((portrait && state.requestedHeight < state.requestedWidth) || (landscape && state.requestedWidth < state.requestedHeight))
        std::swap(state.requestedWidth, state.requestedHeight);
}

// Halves away from zero, as the scripts' safe area has always been rounded.
float RoundHalfAway(float value)
{
    return std::round(value);
}
}

IosScreenState& GetIosScreenState()
{
    return s_State;
}

void ResetIosScreenState()
{
    s_State = IosScreenState();
}

void ScreenManagerIPhone::RequestResolution(int32_t width, int32_t height, int32_t fullscreenMode, int32_t refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullscreenMode, refreshRate);
    s_State.requestedWidth = width;
    s_State.requestedHeight = height;
    MatchRequestedSizeToOrientation(s_State.orientationRequestPending ? s_State.requestedOrientation : s_State.currentOrientation);
}

bool ScreenManagerIPhone::SetResolutionImmediate(int32_t, int32_t, int32_t, int32_t)
{
    return true;
}

ScreenResolution ScreenManagerIPhone::GetDisplayResolution()
{
    return {int32_t(s_State.surfaceWidth), int32_t(s_State.surfaceHeight), NuvroMainScreenMaxFrameRate()};
}

ScreenResolution ScreenManagerIPhone::GetCurrentResolution()
{
    return {s_State.screenWidth, s_State.screenHeight, NuvroMainScreenMaxFrameRate()};
}

int32_t ScreenManagerIPhone::GetSleepTimeout()
{
    return NuvroIsIdleTimerEnabled() ? 15 : -1;
}

void ScreenManagerIPhone::SetSleepTimeout(int32_t timeout)
{
    NuvroSetIdleTimerEnabled(timeout != -1);
}

int32_t ScreenManagerIPhone::GetWidth()
{
    return s_State.screenWidth;
}

int32_t ScreenManagerIPhone::GetHeight()
{
    return s_State.screenHeight;
}

Rectf ScreenManagerIPhone::GetSafeArea()
{
    if (s_State.surfaceWidth == 0 || s_State.surfaceHeight == 0)
        return Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    const float sx = float(GetWidth()) / float(s_State.surfaceWidth);
    const float sy = float(GetHeight()) / float(s_State.surfaceHeight);
    const float* area = s_State.safeArea;
    return Rectf(RoundHalfAway(sx * area[0]), RoundHalfAway(sy * area[1]), RoundHalfAway(sx * area[2]), RoundHalfAway(sy * area[3]));
}

float ScreenManagerIPhone::GetDPI()
{
    return NuvroGetScreenDPI();
}

int32_t ScreenManagerIPhone::RequestOrientation(int32_t orientation)
{
    ScreenManager::RequestOrientation(orientation);
    int32_t result;
    if (orientation == kAutoRotation)
    {
        s_State.requestedOrientation = kAutoRotation;
        s_State.autorotationRequested = true;
        s_State.orientationRequestPending = true;
        result = kAutoRotation;
    }
    else
    {
        if (orientation == kPortraitUpsideDown && !NuvroDeviceSupportsUpsideDown())
        {
            PrintConsole("This device does not support UpsideDown orientation, so we use Portrait instead.\n");
            orientation = kPortrait;
        }
        const bool supported = orientation >= 0 && orientation < 31 && (NuvroSupportedOrientationMask() & (1 << orientation)) != 0;
        if (supported)
        {
            s_State.requestedOrientation = orientation;
            s_State.autorotationRequested = false;
            s_State.orientationRequestPending = true;
            result = orientation;
        }
        else
        {
            result = s_State.orientationRequestPending ? s_State.requestedOrientation : s_State.currentOrientation;
        }
    }
    MatchRequestedSizeToOrientation(result);
    return result;
}

int32_t ScreenManagerIPhone::GetScreenOrientation()
{
    return s_State.currentOrientation;
}

void ScreenManagerIPhone::SetScreenOrientation(int32_t)
{
    PrintConsole("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
}

void ScreenManagerIPhone::SetOrientationFlag(int32_t flags, bool enabled)
{
    ScreenManager::SetOrientationFlag(flags, enabled);
    s_State.orientationFlagsChanged = true;
}

void ApplyOrientationSettings(ScreenManager& manager, bool portrait, bool portraitUpsideDown, bool landscapeLeft, bool landscapeRight, int32_t defaultScreenOrientation)
{
    manager.SetAllowedOrientationsFromPlayerSettings(portrait, portraitUpsideDown, landscapeRight, landscapeLeft);
    manager.RequestOrientationFromPlayerSettings(defaultScreenOrientation);
}

int32_t NuvroUpdateScreenSize(uint32_t width, uint32_t height, int32_t orientation)
{
    s_State.surfaceWidth = width;
    s_State.surfaceHeight = height;
    s_State.currentOrientation = orientation;
    if (orientation == kScreenOrientationUnknown)
        return 0;
    // The surface's shape wins over a stale interface orientation.
    if (height < width && (orientation == kPortrait || orientation == kPortraitUpsideDown))
        s_State.currentOrientation = orientation == kPortrait ? kLandscapeLeft : kLandscapeRight;
    else if (width < height && (orientation == kLandscapeLeft || orientation == kLandscapeRight))
        s_State.currentOrientation = orientation == kLandscapeLeft ? kPortraitUpsideDown : kPortrait;
    MatchRequestedSizeToOrientation(s_State.currentOrientation);
    s_State.screenWidth = s_State.requestedWidth > 0 ? s_State.requestedWidth : int32_t(width);
    s_State.screenHeight = s_State.requestedHeight > 0 ? s_State.requestedHeight : int32_t(height);
    return s_State.currentOrientation;
}

void NuvroUpdateSafeArea(float x, float y, float width, float height)
{
    s_State.safeArea[0] = x;
    s_State.safeArea[1] = y;
    s_State.safeArea[2] = width;
    s_State.safeArea[3] = height;
}

void NuvroGetSurfaceSize(uint32_t* width, uint32_t* height)
{
    *width = s_State.surfaceWidth;
    *height = s_State.surfaceHeight;
}

void NuvroGetRenderingSize(int32_t* width, int32_t* height)
{
    *width = s_State.requestedWidth > 0 ? s_State.requestedWidth : s_State.screenWidth;
    *height = s_State.requestedHeight > 0 ? s_State.requestedHeight : s_State.screenHeight;
}

void SetScreenSizeFromBackBuffer(int32_t width, int32_t height)
{
    s_State.screenWidth = width;
    s_State.screenHeight = height;
    if (s_AspectChanged != nullptr)
        s_AspectChanged();
}

int32_t NuvroRequestedScreenOrientation()
{
    return s_State.orientationRequestPending ? s_State.requestedOrientation : s_State.currentOrientation;
}

bool NuvroIsOrientationEnabled(int32_t orientation)
{
    const ScreenManager* manager = GetScreenManagerPtr();
    if (manager == nullptr || orientation < 1 || orientation > 4)
        return false;
    return manager->IsOrientationEnabled(1 << (orientation - 1));
}

bool NuvroHasOrientationRequest()
{
    return s_State.orientationRequestPending;
}

bool NuvroShouldAutorotate()
{
    return s_State.autorotationRequested;
}

bool NuvroOrientationFlagsChanged()
{
    return s_State.orientationFlagsChanged;
}

void NuvroOrientationRequestProcessed()
{
    s_State.orientationFlagsChanged = false;
    s_State.orientationRequestPending = false;
    s_State.requestedOrientation = 0;
}

int32_t NuvroMainScreenMaxFrameRate()
{
    const int32_t rate = UIScreen::mainScreen().maximumFramesPerSecond();
    return rate > 0 ? rate : 30;
}

void SetScreenAspectChangedHook(ScreenAspectChangedHook hook)
{
    s_AspectChanged = hook;
}
