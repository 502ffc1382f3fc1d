#pragma once
// The internal calls of the script class NuvroEngine.Analytics.Analytics.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_ANALYTICS_CALLS(X) \
    X(IsInitialized, "()", bool(), Analytics_IsInitialized) \
    X(SendCustomEventName, "(System.String)", int32_t(ScriptRuntime::Object*), Analytics_SendCustomEventName) \
    X(SendCustomEvent, "(NuvroEngine.Analytics.CustomEventData)", int32_t(ScriptRuntime::Object*), Analytics_SendCustomEvent)

NUVRO_SCRIPT_CALLS(AnalyticsCalls, "NuvroEngine.Analytics.Analytics", NUVRO_ANALYTICS_CALLS)
