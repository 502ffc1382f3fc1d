/*
 * Gives scripts the display's size, density, orientation and safe area, with no instance in any
 * signature. Plain numbers are returned directly, while the resolution and safe area are written
 * through typed pointers.
 */
#pragma once
// The internal calls of the script class NuvroEngine.Screen.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_SCREEN_CALLS(X) \
    X(get_width, "()", int32_t(), Screen_get_width) \
    X(get_height, "()", int32_t(), Screen_get_height) \
    X(get_dpi, "()", float(), Screen_get_dpi) \
    X(RequestOrientation, "(NuvroEngine.ScreenOrientation)", void(int32_t), Screen_RequestOrientation) \
    X(GetScreenOrientation, "()", int32_t(), Screen_GetScreenOrientation) \
    X(set_sleepTimeout, "(System.Int32)", void(int32_t), Screen_set_sleepTimeout) \
    X(SetOrientationEnabled, "(NuvroEngine.EnabledOrientation,System.Boolean)", void(int32_t, bool), Screen_SetOrientationEnabled) \
    X(get_currentResolution_Injected, "(NuvroEngine.Resolution&)", void(ScreenResolution*), Screen_get_currentResolution_Injected) \
    X(get_safeArea_Injected, "(NuvroEngine.Rect&)", void(RectT<float>*), Screen_get_safeArea_Injected)

// Orientation enums cross as int32_t, so the compiler cannot tell ScreenOrientation from
// EnabledOrientation; the parameter strings can.
NUVRO_SCRIPT_CALLS(ScreenCalls, "NuvroEngine.Screen", NUVRO_SCREEN_CALLS)
