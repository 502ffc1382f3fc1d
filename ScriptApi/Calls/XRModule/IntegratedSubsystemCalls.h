#pragma once
// The internal calls of the script class NuvroEngine.Experimental.IntegratedSubsystem.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_INTEGRATED_SUBSYSTEM_CALLS(X) \
    X(SetHandle, "(NuvroEngine.Experimental.IntegratedSubsystem)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), IntegratedSubsystem_SetHandle)

NUVRO_SCRIPT_CALLS(IntegratedSubsystemCalls, "NuvroEngine.Experimental.IntegratedSubsystem", NUVRO_INTEGRATED_SUBSYSTEM_CALLS)
