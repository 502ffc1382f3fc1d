#pragma once
// The screen manager: the engine's one owner of screen state. It answers the scripts'
// screen questions (size, resolution, safe area, density, orientation, sleep timeout),
// keeps their resolution and orientation requests, the allowed-orientation mask, the
// cursor's visibility and lock state, whether the pointer is inside the window, and the
// lower-resolution blit texture the shell presents a smaller surface with. Each platform
// derives its own; this base answers for a platform without a screen of its own.
// GetScreenManager is null until the platform installs one. Main thread only.

#include <cstdint>

#include "Runtime/Math/Rect.h"
#include "Runtime/Utilities/dynamic_array.h"

class Object;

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

// Bits of the allowed-orientation mask: 1 << (orientation - 1).
enum ScreenOrientationFlag : int32_t
{
    kAutorotateToPortrait = 1 << 0,
    kAutorotateToPortraitUpsideDown = 1 << 1,
    kAutorotateToLandscapeLeft = 1 << 2,
    kAutorotateToLandscapeRight = 1 << 3,
};

// Reasons that force the cursor free.
enum CursorLockSuppression : int32_t
{
    kCursorLockSuppressedPaused = 1,
    kCursorLockSuppressedUnfocused = 4,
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

    // Keeps the request; the player loop applies it once a frame (UpdateResolution).
    virtual void RequestResolution(int32_t width, int32_t height, int32_t fullscreenMode, int32_t refreshRate);
    // When CanChangeResolution answers true and a request is pending: SetResolutionImmediate
    // with it (missing parts from the current width, height and mode, refresh 0), then the
    // request is cleared. True when one was applied.
    virtual bool UpdateResolution();
    virtual bool CanChangeResolution() { return true; }
    virtual bool SetResolutionImmediate(int32_t width, int32_t height, int32_t fullscreenMode, int32_t refreshRate);
    virtual void SelectDisplay(int32_t displayIndex) { (void)displayIndex; }
    virtual void GetResolutions(dynamic_array<ScreenResolution>& outResolutions) { outResolutions.clear(); }
    virtual ScreenResolution GetDisplayResolution() { return GetCurrentResolution(); }
    virtual ScreenResolution GetCurrentResolution() { return {GetWidth(), GetHeight(), 0}; }
    virtual bool GetShowCursor() const { return true; }
    virtual void SetShowCursor(bool show) { (void)show; }
    // True on platforms that lock the cursor only once the window asks for it.
    virtual bool DefersCursorLock() const { return false; }
    virtual int32_t GetSleepTimeout() { return -1; }
    virtual void SetSleepTimeout(int32_t) {}
    virtual bool GetIsMouseInWindow() const { return m_MouseInWindow; }
    // Stores the flag and offers the cursor (shown unless locked) to SetShowCursor,
    // keeping the remembered shown flag.
    virtual void SetIsMouseInWindow(bool inside);
    virtual int32_t GetWidth() = 0;
    virtual int32_t GetHeight() = 0;
    virtual Rectf GetSafeArea() { return Rectf(0.0f, 0.0f, float(GetWidth()), float(GetHeight())); }
    virtual void GetCutouts(dynamic_array<Rectf>& outCutouts) { outCutouts.clear(); }
    // Requests the pending request again, its missing parts filled from the current state.
    virtual void ReapplyResolution();
    virtual float GetDPI() { return 0.0f; }
    // Modes -1 (not set), 0, 1 and 2 are full screen; 3 (windowed) and others are not.
    virtual bool IsFullScreen();
    virtual int32_t GetFullScreenMode() { return m_FullScreenMode; }
    virtual bool IsStereoscopic() { return false; }
    // Records the request; the result is the orientation now in force or pending.
    virtual int32_t RequestOrientation(int32_t orientation);
    virtual int32_t GetScreenOrientation() { return m_ScreenOrientation; }
    virtual void SetScreenOrientation(int32_t orientation) { m_ScreenOrientation = orientation; }
    // Sets or clears the bits in the allowed-orientation mask.
    virtual void SetOrientationFlag(int32_t flags, bool enabled);
    virtual void ApplyCursorLock(int32_t mode) { (void)mode; }

    // Cursor lock: the scripts' mode, forced free while any suppression bit is set.
    void SetCursorLockMode(int32_t mode);
    int32_t GetCursorLockMode() const { return m_CursorLockMode; }
    int32_t GetAppliedCursorLockMode() const { return m_AppliedCursorLockMode; }
    void SetCursorLockAllowed(bool allowed, int32_t reasonBits);
    void UpdateCursorLock();
    bool IsCursorShown() const { return m_CursorShown; }
    void SetCursorShown(bool shown) { m_CursorShown = shown; }

    // The player-loop step: whether the input manager's pointer lies inside the screen.
    void ProcessMouseInWindow();
    // Inside means 0 <= x < width and 0 <= y < height.
    void ProcessMouseInWindow(float x, float y);
    // The main display's rectangle (0, 0, width, height); other displays are not connected.
    Rectf GetDisplayRect(int32_t displayIndex);

    // Start-up from the player settings: the four auto-rotation flags, then the default
    // orientation (0 portrait, 1 upside down, 2 landscape right, 3 landscape left, 4 auto).
    void SetAllowedOrientationsFromPlayerSettings(bool portrait, bool portraitUpsideDown, bool landscapeRight, bool landscapeLeft);
    void RequestOrientationFromPlayerSettings(int32_t defaultOrientation);

    // The "LowerResBlitTexture" object, made on first request (hidden, never saved); null
    // while that class is not registered. It goes with the manager.
    Object* GetLowerResBlitTexture();
    void DestroyLowerResBlitTexture();

    bool IsOrientationEnabled(int32_t flag) const { return (m_AllowedOrientations & flag) != 0; }
    int32_t GetAllowedOrientations() const { return m_AllowedOrientations; }
    const ResolutionRequest& GetResolutionRequest() const { return m_ResolutionRequest; }
    int32_t GetRequestedOrientation() const { return m_RequestedOrientation; }

protected:
    ResolutionRequest m_ResolutionRequest;
    int32_t m_CursorLockMode = 0;
    int32_t m_AppliedCursorLockMode = 0;
    int32_t m_CursorLockSuppression = 0;
    bool m_CursorShown = true;
    bool m_MouseInWindow = false;
    int32_t m_FullScreenMode = -1;
    int32_t m_AllowedOrientations = 0;
    int32_t m_ScreenOrientation = kPortrait;
    int32_t m_RequestedOrientation = kScreenOrientationUnknown;
    int32_t m_LowerResBlitTextureID = 0;
};

// Null until the platform installs its screen manager; the installer keeps ownership.
namespace screen_manager_detail
{
inline constinit ScreenManager* s_ScreenManager = nullptr;
}
// Read in place: several frame callbacks ask for it.
inline ScreenManager* GetScreenManagerPtr() { return screen_manager_detail::s_ScreenManager; }
ScreenManager& GetScreenManager();
void SetScreenManager(ScreenManager* manager);
