#pragma once
// The internal calls of the script class NuvroEngine.Behaviour.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_BEHAVIOUR_CALLS(X) \
    X(get_enabled, "()", bool(ScriptRuntime::Object*), Behaviour_CUSTOM_get_enabled) \
    X(set_enabled, "(System.Boolean)", void(ScriptRuntime::Object*, bool), Behaviour_CUSTOM_set_enabled) \
    X(get_isActiveAndEnabled, "()", bool(ScriptRuntime::Object*), Behaviour_CUSTOM_get_isActiveAndEnabled)

NUVRO_SCRIPT_CALLS(BehaviourCalls, "NuvroEngine.Behaviour", NUVRO_BEHAVIOUR_CALLS)
