#pragma once
// The internal calls of the script class NuvroEngine.TrailRenderer.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_TRAIL_RENDERER_CALLS(X) \
    X(get_time, "()", float(ScriptRuntime::Object*), TrailRenderer_get_time) \
    X(set_time, "(System.Single)", void(ScriptRuntime::Object*, float), TrailRenderer_set_time) \
    X(get_startWidth, "()", float(ScriptRuntime::Object*), TrailRenderer_get_startWidth) \
    X(get_endWidth, "()", float(ScriptRuntime::Object*), TrailRenderer_get_endWidth) \
    X(set_startWidth, "(System.Single)", void(ScriptRuntime::Object*, float), TrailRenderer_set_startWidth) \
    X(set_endWidth, "(System.Single)", void(ScriptRuntime::Object*, float), TrailRenderer_set_endWidth)

NUVRO_SCRIPT_CALLS(TrailRendererCalls, "NuvroEngine.TrailRenderer", NUVRO_TRAIL_RENDERER_CALLS)
