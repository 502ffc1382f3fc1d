#pragma once
// The internal calls of the script class NuvroEngine.JsonUtility.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_JSON_UTILITY_CALLS(X) \
    X(ToJsonInternal, "(System.Object,System.Boolean)", ScriptRuntime::Object*(ScriptRuntime::Object*, bool), JsonUtility_ToJsonInternal) \
    X(FromJsonInternal, "(System.String,System.Object,System.Type)", ScriptRuntime::Object*(ScriptRuntime::Object*, ScriptRuntime::Object*, ScriptRuntime::Object*), JsonUtility_FromJsonInternal)

NUVRO_SCRIPT_CALLS(JsonUtilityCalls, "NuvroEngine.JsonUtility", NUVRO_JSON_UTILITY_CALLS)
