#pragma once
// The internal calls of the script class NuvroEngine.GUIStyleState.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_GUI_STYLE_STATE_CALLS(X) \
    X(get_background, "", ScriptRuntime::Object*(ScriptRuntime::Object*), GUIStyleState_get_background) \
    X(set_background, "", void(ScriptRuntime::Object*, ScriptRuntime::Object*), GUIStyleState_set_background) \
    X(set_textColor_Injected, "", void(ScriptRuntime::Object*, const ColorRGBAf*), GUIStyleState_set_textColor_Injected) \
    X(Init, "", System::IntPtr(), GUIStyleState_Init) \
    X(Cleanup, "", void(ScriptRuntime::Object*), GUIStyleState_Cleanup)

NUVRO_SCRIPT_CALLS(GUIStyleStateCalls, "NuvroEngine.GUIStyleState", NUVRO_GUI_STYLE_STATE_CALLS)
