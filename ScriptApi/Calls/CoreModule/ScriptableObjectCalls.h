#pragma once
// The internal calls of the script class NuvroEngine.ScriptableObject.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_SCRIPTABLE_OBJECT_CALLS(X) \
    X(CreateScriptableObject, "(NuvroEngine.ScriptableObject)", void(ScriptRuntime::Object*), ScriptableObject_CUSTOM_CreateScriptableObject) \
    X(CreateScriptableObjectInstanceFromType, "(System.Type)", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*), ScriptableObject_CUSTOM_CreateScriptableObjectInstanceFromType)

NUVRO_SCRIPT_CALLS(ScriptableObjectCalls, "NuvroEngine.ScriptableObject", NUVRO_SCRIPTABLE_OBJECT_CALLS)
