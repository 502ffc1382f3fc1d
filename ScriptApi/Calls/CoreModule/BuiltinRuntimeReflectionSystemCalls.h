#pragma once
// The internal calls of the script class NuvroEngine.Experimental.Rendering.BuiltinRuntimeReflectionSystem.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_BUILTIN_RUNTIME_REFLECTION_SYSTEM_CALLS(X) \
    X(BuiltinUpdate, "()", bool(), BuiltinRuntimeReflectionSystem_BuiltinUpdate)

NUVRO_SCRIPT_CALLS(BuiltinRuntimeReflectionSystemCalls, "NuvroEngine.Experimental.Rendering.BuiltinRuntimeReflectionSystem", NUVRO_BUILTIN_RUNTIME_REFLECTION_SYSTEM_CALLS)
