#pragma once
// The internal calls of the script class NuvroEngine.AnimationCurve.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_ANIMATION_CURVE_CALLS(X) \
    X(Internal_Create, "(NuvroEngine.Keyframe[])", int64_t(ScriptRuntime::Object*), AnimationCurve_CUSTOM_Internal_Create) \
    X(Internal_Destroy, "", void(int64_t), AnimationCurve_CUSTOM_Internal_Destroy) \
    X(Evaluate, "(System.Single)", float(ScriptRuntime::Object*, float), AnimationCurve_CUSTOM_Evaluate) \
    X(get_length, "()", int32_t(ScriptRuntime::Object*), AnimationCurve_CUSTOM_get_length) \
    X(GetKey_Injected, "(System.Int32,NuvroEngine.Keyframe&)", void(ScriptRuntime::Object*, int32_t, KeyframeTpl<float>*), AnimationCurve_CUSTOM_GetKey_Injected) \
    X(Internal_Equals, "(System.IntPtr)", bool(ScriptRuntime::Object*, int64_t), AnimationCurve_CUSTOM_Internal_Equals)

NUVRO_SCRIPT_CALLS(AnimationCurveCalls, "NuvroEngine.AnimationCurve", NUVRO_ANIMATION_CURVE_CALLS)
