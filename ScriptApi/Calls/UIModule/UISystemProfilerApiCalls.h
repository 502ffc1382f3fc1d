#pragma once
// The internal calls of the script class NuvroEngine.UISystemProfilerApi.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_UI_SYSTEM_PROFILER_API_CALLS(X) \
    X(BeginSample, "(NuvroEngine.UISystemProfilerApi/SampleType)", void(int32_t), UISystemProfilerApi_BeginSample) \
    X(EndSample, "(NuvroEngine.UISystemProfilerApi/SampleType)", void(int32_t), UISystemProfilerApi_EndSample) \
    X(AddMarker, "(System.String,NuvroEngine.Object)", void(ScriptRuntime::Object*, ScriptRuntime::Object*), UISystemProfilerApi_AddMarker)

NUVRO_SCRIPT_CALLS(UISystemProfilerApiCalls, "NuvroEngine.UISystemProfilerApi", NUVRO_UI_SYSTEM_PROFILER_API_CALLS)
