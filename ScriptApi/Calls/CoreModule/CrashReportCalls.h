#pragma once
// The internal calls of the script class NuvroEngine.CrashReport.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_CRASH_REPORT_CALLS(X) \
    X(GetReports, "()", ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<System::String>>>(), CrashReport_GetReports) \
    X(GetReportData, "(System.String,System.Double&)", ScriptRuntime::Ref<System::String>(ScriptRuntime::Ref<System::String>, double*), CrashReport_GetReportData)

NUVRO_SCRIPT_CALLS(CrashReportCalls, "NuvroEngine.CrashReport", NUVRO_CRASH_REPORT_CALLS)
