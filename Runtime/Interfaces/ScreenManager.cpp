/*
 * Holds the platform-independent part of screen handling: deferred resolution changes, orientation
 * flags, cursor lock and visibility, and a lazily created blit texture. Resolution requests are
 * stored first and carried out by a later UpdateResolution, while cursor changes pass through
 * UpdateCursorLock, which calls the platform hook only when the effective mode changes. One global
 * pointer, set through SetScreenManager, gives the rest of the program its manager and must be set
 * before GetScreenManager is called.
 */
#include "Runtime/Interfaces/ScreenManager.h"

#include <cassert>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Input/InputManager.h"

namespace
{
using screen_manager_detail::s_ScreenManager;

// Hidden from the hierarchy and the inspector, never saved, not unloaded.
constexpr uint32_t kLowerResBlitTextureHideFlags = 61;
}

void ScreenManager::RequestResolution(int32_t width, int32_t height, int32_t fullscreenMode, int32_t refreshRate)
{
    m_ResolutionRequest.width = width;
    m_ResolutionRequest.height = height;
    m_ResolutionRequest.fullscreenMode = fullscreenMode;
    m_ResolutionRequest.refreshRate = refreshRate;
}

// Returns true when a request was consumed, even if SetResolutionImmediate refused it. A field of
// -1 means keep the current value, except that refresh rate becomes 0: a request of 1280, -1, -1,
// -1 on a 1920x1080 screen asks for 1280x1080 in the current mode at rate 0.
bool ScreenManager::UpdateResolution()
{
    if (!CanChangeResolution() || !m_ResolutionRequest.IsPending())
        return false;
    const ResolutionRequest request = m_ResolutionRequest;
    // Cleared before the change is made, so a request issued from inside SetResolutionImmediate is
    // not wiped afterwards.
    m_ResolutionRequest = ResolutionRequest();
    SetResolutionImmediate(request.width != -1 ? request.width : GetWidth(), request.height != -1 ? request.height : GetHeight(),
                           request.fullscreenMode != -1 ? request.fullscreenMode : GetFullScreenMode(), request.refreshRate != -1 ? request.refreshRate : 0);
    return true;
}

// Replaces unset fields with the current values and stores the request again; nothing changes on
// screen until UpdateResolution runs.
void ScreenManager::ReapplyResolution()
{
    const ResolutionRequest request = m_ResolutionRequest;
    RequestResolution(request.width != -1 ? request.width : GetWidth(), request.height != -1 ? request.height : GetHeight(),
                      request.fullscreenMode != -1 ? request.fullscreenMode : GetFullScreenMode(), request.refreshRate != -1 ? request.refreshRate : 0);
}

bool ScreenManager::SetResolutionImmediate(int32_t, int32_t, int32_t, int32_t)
{
    return false;
}

bool ScreenManager::IsFullScreen()
{
    const int32_t mode = GetFullScreenMode();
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

void ScreenManager::SetIsMouseInWindow(bool inside)
{
    m_MouseInWindow = inside;
    // The cursor is hidden in lock mode 1 whatever was asked for, so the asked-for state is put
    // back after SetShowCursor and survives the lock.
    const bool shown = m_CursorShown;
    SetShowCursor(GetShowCursor() && m_CursorLockMode != 1);
    m_CursorShown = shown;
}

void ScreenManager::SetCursorLockMode(int32_t mode)
{
    m_CursorLockMode = mode;
    UpdateCursorLock();
}

// Each bit is a separate reason to hold the lock off. If bits 1 and 2 are both set, allowing 1
// leaves 2 in place and the cursor stays unlocked.
void ScreenManager::SetCursorLockAllowed(bool allowed, int32_t reasonBits)
{
    if (allowed)
        m_CursorLockSuppression &= ~reasonBits;
    else
        m_CursorLockSuppression |= reasonBits;
    UpdateCursorLock();
}

void ScreenManager::UpdateCursorLock()
{
    int32_t effective = 0;
    if (m_CursorLockSuppression == 0)
    {
        // Only locking is deferred; releasing goes straight through. The applied mode is left
        // untouched, so a later call still sees the difference and applies the lock.
        if (DefersCursorLock() && m_CursorLockMode != 0)
            return;
        effective = m_CursorLockMode;
    }
    if (effective == m_AppliedCursorLockMode)
        return;
    m_AppliedCursorLockMode = effective;
    ApplyCursorLock(effective);
}

void ScreenManager::ProcessMouseInWindow()
{
    InputManager* input = GetInputManagerPtr();
    if (input == nullptr)
        return;
    const Vector2f position = input->GetMousePosition();
    ProcessMouseInWindow(position.x, position.y);
}

void ScreenManager::ProcessMouseInWindow(float x, float y)
{
    // The far edges are exclusive: at width 800, x = 799.5 is inside and x = 800 is outside.
    SetIsMouseInWindow(x >= 0.0f && x < float(GetWidth()) && y >= 0.0f && y < float(GetHeight()));
}

Rectf ScreenManager::GetDisplayRect(int32_t displayIndex)
{
    // The device has one display; an index naming no display gets the empty rectangle.
    if (displayIndex != 0)
        return Rectf();
    return Rectf(0.0f, 0.0f, float(GetWidth()), float(GetHeight()));
}

void ScreenManager::SetAllowedOrientationsFromPlayerSettings(bool portrait, bool portraitUpsideDown, bool landscapeRight, bool landscapeLeft)
{
    SetOrientationFlag(kAutorotateToPortrait, portrait);
    SetOrientationFlag(kAutorotateToPortraitUpsideDown, portraitUpsideDown);
    SetOrientationFlag(kAutorotateToLandscapeRight, landscapeRight);
    SetOrientationFlag(kAutorotateToLandscapeLeft, landscapeLeft);
}

void ScreenManager::RequestOrientationFromPlayerSettings(int32_t defaultOrientation)
{
    // The setting's order: portrait, upside down, landscape right, landscape left, auto.
    static const int32_t kRequested[] = {kPortrait, kPortraitUpsideDown, kLandscapeRight, kLandscapeLeft, kAutoRotation};
    // A setting outside 0 to 4 leaves the earlier requested orientation in force.
    if (defaultOrientation >= 0 && defaultOrientation < 5)
        RequestOrientation(kRequested[defaultOrientation]);
}

Object* ScreenManager::GetLowerResBlitTexture()
{
    // Kept by instance ID rather than pointer, so a texture destroyed elsewhere is looked up as
    // missing and made anew.
    if (Object* existing = Object::IDToPointer(m_LowerResBlitTextureID))
        return existing;
    const TypeRecord* type = FindTypeByName("LowerResBlitTexture");
    if (type == nullptr)
        return nullptr;
    Object* texture = Object::Produce(type, type, 0, kMemBaseObject, kCreateObjectDefault);
    if (texture == nullptr)
        return nullptr;
    texture->ResetToDefaults();
    texture->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    texture->SetHideFlags(kLowerResBlitTextureHideFlags);
    // Recorded only once creation has succeeded, so after a failure the next call tries again.
    m_LowerResBlitTextureID = texture->GetInstanceID();
    return texture;
}

void ScreenManager::DestroyLowerResBlitTexture()
{
    if (Object* texture = Object::IDToPointer(m_LowerResBlitTextureID))
        Object::DestroyPersistentAware(texture);
    m_LowerResBlitTextureID = 0;
}

ScreenManager& GetScreenManager()
{
    assert(s_ScreenManager != nullptr && "the platform has not installed its screen manager");
    return *s_ScreenManager;
}

// Stores the pointer without taking ownership; the manager must stay alive until it is replaced or
// cleared with null.
void SetScreenManager(ScreenManager* manager)
{
    s_ScreenManager = manager;
}
