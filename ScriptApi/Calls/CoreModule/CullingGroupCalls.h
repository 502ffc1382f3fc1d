#pragma once
// The internal calls of the script class NuvroEngine.CullingGroup.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_CULLING_GROUP_CALLS(X) \
    X(DisposeInternal, "()", void(ScriptRuntime::Object*), CullingGroup_DisposeInternal) \
    X(FinalizerFailure, "()", void(ScriptRuntime::Object*), CullingGroup_FinalizerFailure)

NUVRO_SCRIPT_CALLS(CullingGroupCalls, "NuvroEngine.CullingGroup", NUVRO_CULLING_GROUP_CALLS)
