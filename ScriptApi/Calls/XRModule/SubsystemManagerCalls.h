#pragma once
// The internal calls of the script class NuvroEngine.Experimental.SubsystemManager.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_SUBSYSTEM_MANAGER_CALLS(X) \
    X(ReportSingleSubsystemAnalytics, "(System.String)", void(ScriptRuntime::Object*), SubsystemManager_ReportSingleSubsystemAnalytics) \
    X(StaticConstructScriptingClassMap, "()", void(), SubsystemManager_StaticConstructScriptingClassMap)

NUVRO_SCRIPT_CALLS(SubsystemManagerCalls, "NuvroEngine.Experimental.SubsystemManager", NUVRO_SUBSYSTEM_MANAGER_CALLS)
