#pragma once
// The internal calls of the script class NuvroEngine.Cursor.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_CURSOR_CALLS(X) \
    X(set_visible, "(System.Boolean)", void(bool), Cursor_set_visible) \
    X(get_lockState, "()", int32_t(), Cursor_get_lockState) \
    X(set_lockState, "(NuvroEngine.CursorLockMode)", void(int32_t), Cursor_set_lockState)

NUVRO_SCRIPT_CALLS(CursorCalls, "NuvroEngine.Cursor", NUVRO_CURSOR_CALLS)
