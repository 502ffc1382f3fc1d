#pragma once
// The device's screen manager. The shell reports the rendering surface, the interface
// orientation and the safe area; the manager turns them, with the scripts' resolution
// request, into what the scripts see. Orientation requests are only recorded and
// checked against what the device can show; the view layer carries them out at its next
// frame. Main thread only; the state is one process-wide record shared with the shell's
// functions below.

#include <cstdint>

#include "Runtime/Interfaces/ScreenManager.h"

struct IosScreenState
{
    uint32_t surfaceWidth = 0;
    uint32_t surfaceHeight = 0;
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    float safeArea[4] = {0.0f, 0.0f, 0.0f, 0.0f};   // x, y, width, height in surface pixels
    int32_t currentOrientation = 0;
    int32_t requestedWidth = -1;   // -1 or 0: no request
    int32_t requestedHeight = -1;
    int32_t requestedOrientation = 0;
    bool orientationRequestPending = false;
    bool autorotationRequested = false;
    bool orientationFlagsChanged = false;
};

IosScreenState& GetIosScreenState();
// Back to the start-up state (tests).
void ResetIosScreenState();

class ScreenManagerIPhone : public ScreenManager
{
public:
    void RequestResolution(int32_t width, int32_t height, int32_t fullscreenMode, int32_t refreshRate) override;
    bool SetResolutionImmediate(int32_t width, int32_t height, int32_t fullscreenMode, int32_t refreshRate) override;
    ScreenResolution GetDisplayResolution() override;
    ScreenResolution GetCurrentResolution() override;
    // 15 while the idle timer runs, -1 while it is off.
    int32_t GetSleepTimeout() override;
    // -1 turns the idle timer off, any other value on.
    void SetSleepTimeout(int32_t timeout) override;
    int32_t GetWidth() override;
    int32_t GetHeight() override;
    // The reported safe area in the resolution the scripts see; empty before the shell
    // reported a surface.
    Rectf GetSafeArea() override;
    float GetDPI() override;
    int32_t RequestOrientation(int32_t orientation) override;
    int32_t GetScreenOrientation() override;
    // Refused with a console line: the view layer alone turns the interface.
    void SetScreenOrientation(int32_t orientation) override;
    void SetOrientationFlag(int32_t flags, bool enabled) override;
};

// Start-up: the four auto-rotation flags and the default orientation of the player
// settings, both through the overrides above.
void ApplyOrientationSettings(ScreenManager& manager, bool portrait, bool portraitUpsideDown, bool landscapeLeft, bool landscapeRight, int32_t defaultScreenOrientation);

// The shell's side (plain functions).
int32_t NuvroUpdateScreenSize(uint32_t width, uint32_t height, int32_t orientation);
void NuvroUpdateSafeArea(float x, float y, float width, float height);
void NuvroGetSurfaceSize(uint32_t* width, uint32_t* height);
void NuvroGetRenderingSize(int32_t* width, int32_t* height);
void SetScreenSizeFromBackBuffer(int32_t width, int32_t height);
int32_t NuvroRequestedScreenOrientation();
bool NuvroIsOrientationEnabled(int32_t orientation);
bool NuvroHasOrientationRequest();
bool NuvroShouldAutorotate();
bool NuvroOrientationFlagsChanged();
void NuvroOrientationRequestProcessed();
// The main screen's maximum frames per second, 30 when it does not answer.
int32_t NuvroMainScreenMaxFrameRate();

// The cameras that follow the screen's aspect recompute it when the back buffer
// changes size; the camera module installs this (null: no render manager yet).
typedef void (*ScreenAspectChangedHook)();
void SetScreenAspectChangedHook(ScreenAspectChangedHook hook);
