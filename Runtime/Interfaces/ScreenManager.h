#pragma once
// The screen manager: the one object that answers the scripts' screen questions (size,
// resolution, safe area, density, orientation, sleep timeout) and keeps their requests.
// Each platform derives its own; this base keeps the requests and answers for a platform
// that has no screen of its own. GetScreenManager is null until the platform installs one.

#include <cstdint>

#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/dynamic_array.h"

struct ScreenResolution
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t refreshRate = 0;
};

enum ScreenOrientation : int32_t
{
    kScreenOrientationUnknown = 0,
    kPortrait = 1,
    kPortraitUpsideDown = 2,
    kLandscapeLeft = 3,
    kLandscapeRight = 4,
    kAutoRotation = 5,
};

// Bits of the allowed-orientation mask.
enum ScreenOrientationFlag : int32_t
{
    kAutorotateToPortrait = 1 << 0,
    kAutorotateToPortraitUpsideDown = 1 << 1,
    kAutorotateToLandscapeLeft = 1 << 2,
    kAutorotateToLandscapeRight = 1 << 3,
};

class ScreenManager
{
public:
    struct ResolutionRequest
    {
        int32_t width = -1;
        int32_t height = -1;
        int32_t fullscreenMode = -1;
        int32_t refreshRate = -1;
        bool IsPending() const { return width != -1 || height != -1 || fullscreenMode != -1 || refreshRate != -1; }
    };

    virtual ~ScreenManager() = default;

    // Keeps the request; the player loop applies it (ApplyPendingResolution).
    virtual void RequestResolution(int32_t width, int32_t height, int32_t fullscreenMode, int32_t refreshRate);
    // When CanApplyResolution answers true and a request is pending: SetResolutionImmediate
    // with it (missing parts from the current width, height and mode, refresh 0), then the
    // request is cleared. True when one was applied.
    bool ApplyPendingResolution();
    virtual bool CanApplyResolution() { return true; }
    virtual bool SetResolutionImmediate(int32_t width, int32_t height, int32_t fullscreenMode, int32_t refreshRate);
    virtual void GetResolutions(dynamic_array<ScreenResolution>& outResolutions) { outResolutions.clear(); }
    virtual ScreenResolution GetSurfaceResolution() { return {GetWidth(), GetHeight(), 0}; }
    virtual ScreenResolution GetCurrentResolution() { return {GetWidth(), GetHeight(), 0}; }
    virtual void SetCursorVisible(bool) {}
    virtual int32_t GetSleepTimeout() { return -1; }
    virtual void SetSleepTimeout(int32_t) {}
    virtual int32_t GetWidth() { return 0; }
    virtual int32_t GetHeight() { return 0; }
    virtual Rectf GetSafeArea() { return Rectf(0.0f, 0.0f, float(GetWidth()), float(GetHeight())); }
    virtual float GetDPI() { return 0.0f; }
    virtual bool IsFullscreen();
    virtual int32_t GetFullscreenMode() { return m_FullscreenMode; }
    // Records the request; the result is the orientation now in force or pending.
    virtual int32_t RequestOrientation(int32_t orientation);
    virtual int32_t GetScreenOrientation() { return m_RequestedOrientation; }
    virtual void SetScreenOrientation(int32_t orientation) { m_RequestedOrientation = orientation; }
    // Sets or clears the bits in the allowed-orientation mask.
    virtual void SetOrientationFlag(int32_t flags, bool enabled);

    bool IsOrientationEnabled(int32_t flag) const { return (m_AllowedOrientations & flag) != 0; }
    int32_t GetAllowedOrientations() const { return m_AllowedOrientations; }
    const ResolutionRequest& GetResolutionRequest() const { return m_ResolutionRequest; }
    int32_t GetBaseRequestedOrientation() const { return m_RequestedOrientation; }

protected:
    ResolutionRequest m_ResolutionRequest;
    int32_t m_AllowedOrientations = 0;
    int32_t m_RequestedOrientation = kPortrait;
    int32_t m_FullscreenMode = -1;
};

// Null until the platform installs its screen manager; the installer keeps ownership.
ScreenManager* GetScreenManagerPtr();
ScreenManager& GetScreenManager();
void SetScreenManager(ScreenManager* manager);
