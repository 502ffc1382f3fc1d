#pragma once
// The internal calls of the script class NuvroEngine.GUIUtility.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function); each part is registered by the
// file that defines its functions.
// PlatformBindings/IMGUI/GUIEventBindings.cpp
#define NUVRO_GUI_UTILITY_GUI_EVENT_CALLS(X) \
    X(get_pixelsPerPoint, "", float(), GUIUtility_get_pixelsPerPoint) \
    X(get_guiDepth, "", int32_t(), GUIUtility_get_guiDepth) \
    X(set_mouseUsed, "", void(bool), GUIUtility_set_mouseUsed) \
    X(GetControlID_Injected, "", int32_t(int32_t, int32_t, const RectT<float>*), GUIUtility_GetControlID_Injected) \
    X(Internal_GetHotControl, "", int32_t(), GUIUtility_Internal_GetHotControl) \
    X(Internal_GetKeyboardControl, "", int32_t(), GUIUtility_Internal_GetKeyboardControl) \
    X(Internal_SetHotControl, "", void(int32_t), GUIUtility_Internal_SetHotControl) \
    X(Internal_SetKeyboardControl, "", void(int32_t), GUIUtility_Internal_SetKeyboardControl) \
    X(Internal_ExitGUI, "", void(), GUIUtility_Internal_ExitGUI)
// PlatformBindings/IMGUI/GUIUtilityBindings.cpp
#define NUVRO_GUI_UTILITY_GUI_UTILITY_CALLS(X) \
    X(set_textFieldInput, "", void(bool), GUIUtility_set_textFieldInput) \
    X(get_systemCopyBuffer, "", System::String*(), GUIUtility_get_systemCopyBuffer) \
    X(set_systemCopyBuffer, "", void(System::String*), GUIUtility_set_systemCopyBuffer) \
    X(Internal_GetDefaultSkin, "", ScriptRuntime::Object*(int32_t), GUIUtility_Internal_GetDefaultSkin)
#define NUVRO_GUI_UTILITY_CALLS(X) NUVRO_GUI_UTILITY_GUI_EVENT_CALLS(X) NUVRO_GUI_UTILITY_GUI_UTILITY_CALLS(X)

NUVRO_SCRIPT_CALLS(GUIUtilityCalls, "NuvroEngine.GUIUtility", NUVRO_GUI_UTILITY_CALLS)
