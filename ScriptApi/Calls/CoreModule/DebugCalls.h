#pragma once
// The internal calls of the script class NuvroEngine.Debug.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_DEBUG_CALLS(X) \
    X(DrawLine_Injected, "", void(const float*, const float*, const float*, float, bool), Debug_CUSTOM_DrawLine_Injected) \
    X(Break, "", void(), Debug_CUSTOM_Break) \
    X(get_isDebugBuild, "", bool(), Debug_Get_Custom_PropIsDebugBuild)

NUVRO_SCRIPT_CALLS(DebugCalls, "NuvroEngine.Debug", NUVRO_DEBUG_CALLS)
