#pragma once
// The internal calls of the script class NuvroEngine.Gradient.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_GRADIENT_CALLS(X) \
    X(Init, "", int64_t(), Gradient_CUSTOM_Init) \
    X(Cleanup, "", void(ScriptRuntime::Object*), Gradient_CUSTOM_Cleanup) \
    X(Internal_Equals, "(System.IntPtr)", bool(ScriptRuntime::Object*, int64_t), Gradient_CUSTOM_Internal_Equals)

NUVRO_SCRIPT_CALLS(GradientCalls, "NuvroEngine.Gradient", NUVRO_GRADIENT_CALLS)
