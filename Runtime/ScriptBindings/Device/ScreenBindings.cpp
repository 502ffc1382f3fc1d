/*
 * Answers the script-side Screen and Cursor calls by passing them on to the engine's screen
 * manager. Each function asks for the manager again on every call and keeps no state of its own,
 * so a manager installed later is picked up at once. Without one, getters return a neutral value
 * and setters do nothing. The table at the end ties script names to these functions, and its
 * registration has to run before a script makes any of the calls.
 */
#include "Runtime/ScriptBindings/Device/DeviceBindings.h"

#include "Runtime/Interfaces/ScreenManager.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"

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
    // The fallback is the named unknown orientation, so a script can tell a missing manager from a
    // real orientation.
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

// The structure is returned through a pointer supplied by the caller. A null pointer is ignored,
// and any other pointer is written even without a manager, so the caller does not read stale
// contents.
void Screen_get_currentResolution_Injected(ScreenResolution* resolution)
{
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
    return Screen() != nullptr ? Screen()->GetCursorLockMode() : 0;
}

void Cursor_set_lockState(int32_t mode)
{
    if (Screen() != nullptr)
        Screen()->SetCursorLockMode(mode);
}

// Each row pairs a full script name, in the form namespace.class::method, with its function. A
// changed parameter list must be matched on the script side under the same name.
const InternalCallEntry kScreenCalls[] = {
    NUVRO_INTERNAL_CALL("NuvroEngine.Screen::get_width", Screen_get_width),
    NUVRO_INTERNAL_CALL("NuvroEngine.Screen::get_height", Screen_get_height),
    NUVRO_INTERNAL_CALL("NuvroEngine.Screen::get_dpi", Screen_get_dpi),
    NUVRO_INTERNAL_CALL("NuvroEngine.Screen::RequestOrientation", Screen_RequestOrientation),
    NUVRO_INTERNAL_CALL("NuvroEngine.Screen::GetScreenOrientation", Screen_GetScreenOrientation),
    NUVRO_INTERNAL_CALL("NuvroEngine.Screen::set_sleepTimeout", Screen_set_sleepTimeout),
    NUVRO_INTERNAL_CALL("NuvroEngine.Screen::SetOrientationEnabled", Screen_SetOrientationEnabled),
    NUVRO_INTERNAL_CALL("NuvroEngine.Screen::get_currentResolution_Injected", Screen_get_currentResolution_Injected),
    NUVRO_INTERNAL_CALL("NuvroEngine.Screen::get_safeArea_Injected", Screen_get_safeArea_Injected),
    NUVRO_INTERNAL_CALL("NuvroEngine.Cursor::set_visible", Cursor_set_visible),
    NUVRO_INTERNAL_CALL("NuvroEngine.Cursor::get_lockState", Cursor_get_lockState),
    NUVRO_INTERNAL_CALL("NuvroEngine.Cursor::set_lockState", Cursor_set_lockState),
};
} // namespace

void RegisterScreenInternalCalls()
{
    // The count comes from the table itself, 12 rows here, so a new row needs no second edit.
    RegisterInternalCalls(kScreenCalls, sizeof(kScreenCalls) / sizeof(kScreenCalls[0]));
}
