/*
 * Forwards the scripts' screen and cursor calls to the installed screen manager. The manager is
 * fetched anew on each call and never kept, so it can be replaced or removed between calls.
 * Without one, getters give neutral values and setters do nothing.
 */
#include "PlatformBindings/Device/DeviceBindings.h"

#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/CursorCalls.h"
#include "ScriptApi/Calls/CoreModule/ScreenCalls.h"

namespace
{
// The platform installs its screen manager before scripts run; should it be missing, the
// scripts see a screen of no size rather than a crash.
ScreenManager* Screen()
{
    return GetScreenManagerPtr();
}

int32_t Screen_get_width()
{
    return Screen() != nullptr ? Screen()->GetWidth() : 0;
}

int32_t Screen_get_height()
{
    return Screen() != nullptr ? Screen()->GetHeight() : 0;
}

float Screen_get_dpi()
{
    return Screen() != nullptr ? Screen()->GetDPI() : 0.0f;
}

void Screen_RequestOrientation(int32_t orientation)
{
    if (Screen() != nullptr)
        Screen()->RequestOrientation(orientation);
}

int32_t Screen_GetScreenOrientation()
{
    // Without a manager the answer is the unknown orientation, so scripts can tell it from a real
    // one.
    return Screen() != nullptr ? Screen()->GetScreenOrientation() : int32_t(kScreenOrientationUnknown);
}

void Screen_set_sleepTimeout(int32_t timeout)
{
    if (Screen() != nullptr)
        Screen()->SetSleepTimeout(timeout);
}

void Screen_SetOrientationEnabled(int32_t orientationFlag, bool enabled)
{
    if (Screen() != nullptr)
        Screen()->SetOrientationFlag(orientationFlag, enabled);
}

void Screen_get_currentResolution_Injected(ScreenResolution* resolution)
{
    // A null output pointer is ignored. Otherwise the struct is written even without a manager, so
    // the caller never reads back its old contents.
    if (resolution != nullptr)
        *resolution = Screen() != nullptr ? Screen()->GetCurrentResolution() : ScreenResolution();
}

void Screen_get_safeArea_Injected(Rectf* area)
{
    if (area != nullptr)
        *area = Screen() != nullptr ? Screen()->GetSafeArea() : Rectf(0.0f, 0.0f, 0.0f, 0.0f);
}

void Cursor_set_visible(bool visible)
{
    if (Screen() != nullptr)
        Screen()->SetShowCursor(visible);
}

int32_t Cursor_get_lockState()
{
    // Gives the mode scripts asked for, which may differ from the applied one while a pause
    // suppresses the lock.
    return Screen() != nullptr ? Screen()->GetCursorLockMode() : 0;
}

void Cursor_set_lockState(int32_t mode)
{
    if (Screen() != nullptr)
        Screen()->SetCursorLockMode(mode);
}

} // namespace

void RegisterScreenInternalCalls()
{
    // Cursor calls are registered here because the screen manager also holds the cursor state.
    NUVRO_REGISTER_SCRIPT_CALLS(CursorCalls, NUVRO_CURSOR_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(ScreenCalls, NUVRO_SCREEN_CALLS);
}
