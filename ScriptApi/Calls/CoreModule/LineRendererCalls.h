#pragma once
// The internal calls of the script class NuvroEngine.LineRenderer.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_LINE_RENDERER_CALLS(X) \
    X(set_startColor_Injected, "(NuvroEngine.Color&)", void(ScriptRuntime::Object*, const float*), LineRenderer_set_startColor_Injected) \
    X(set_endColor_Injected, "(NuvroEngine.Color&)", void(ScriptRuntime::Object*, const float*), LineRenderer_set_endColor_Injected)

NUVRO_SCRIPT_CALLS(LineRendererCalls, "NuvroEngine.LineRenderer", NUVRO_LINE_RENDERER_CALLS)
