#pragma once
// The internal calls of the script class NuvroEngine.Light.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_LIGHT_CALLS(X) \
    X(get_color_Injected, "(NuvroEngine.Color&)", void(ScriptRuntime::Object*, float*), Light_get_color_Injected) \
    X(set_color_Injected, "(NuvroEngine.Color&)", void(ScriptRuntime::Object*, const float*), Light_set_color_Injected) \
    X(get_intensity, "()", float(ScriptRuntime::Object*), Light_get_intensity) \
    X(set_intensity, "(System.Single)", void(ScriptRuntime::Object*, float), Light_set_intensity) \
    X(set_shadowBias, "(System.Single)", void(ScriptRuntime::Object*, float), Light_set_shadowBias) \
    X(get_shadowStrength, "()", float(ScriptRuntime::Object*), Light_get_shadowStrength) \
    X(set_shadowStrength, "(System.Single)", void(ScriptRuntime::Object*, float), Light_set_shadowStrength)

NUVRO_SCRIPT_CALLS(LightCalls, "NuvroEngine.Light", NUVRO_LIGHT_CALLS)
