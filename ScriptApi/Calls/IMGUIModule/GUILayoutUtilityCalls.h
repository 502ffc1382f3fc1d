#pragma once
// The internal calls of the script class NuvroEngine.GUILayoutUtility.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_GUI_LAYOUT_UTILITY_CALLS(X) \
    X(Internal_GetWindowRect_Injected, "", void(int32_t, RectT<float>*), GUILayoutUtility_Internal_GetWindowRect_Injected) \
    X(Internal_MoveWindow_Injected, "", void(int32_t, const RectT<float>*), GUILayoutUtility_Internal_MoveWindow_Injected)

NUVRO_SCRIPT_CALLS(GUILayoutUtilityCalls, "NuvroEngine.GUILayoutUtility", NUVRO_GUI_LAYOUT_UTILITY_CALLS)
