#pragma once
// The internal calls of the script class NuvroEngine.GUIText.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_GUI_TEXT_CALLS(X) \
    X(set_text, "(System.String)", void(ScriptRuntime::Object*, System::String*), GUIText_set_text)

NUVRO_SCRIPT_CALLS(GUITextCalls, "NuvroEngine.GUIText", NUVRO_GUI_TEXT_CALLS)
