#pragma once
// The internal calls of the script class NuvroEngine.Analytics.CustomEventData.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_CUSTOM_EVENT_DATA_CALLS(X) \
    X(Internal_Create, "(NuvroEngine.Analytics.CustomEventData,System.String)", System::IntPtr(ScriptRuntime::Object*, System::String*), CustomEventData_Internal_Create) \
    X(Internal_Destroy, "(System.IntPtr)", void(System::IntPtr), CustomEventData_Internal_Destroy) \
    X(AddString, "(System.String,System.String)", bool(ScriptRuntime::Object*, System::String*, System::String*), CustomEventData_AddString) \
    X(AddInt32, "(System.String,System.Int32)", bool(ScriptRuntime::Object*, System::String*, int32_t), CustomEventData_AddInt32) \
    X(AddUInt32, "(System.String,System.UInt32)", bool(ScriptRuntime::Object*, System::String*, uint32_t), CustomEventData_AddUInt32) \
    X(AddInt64, "(System.String,System.Int64)", bool(ScriptRuntime::Object*, System::String*, int64_t), CustomEventData_AddInt64) \
    X(AddUInt64, "(System.String,System.UInt64)", bool(ScriptRuntime::Object*, System::String*, uint64_t), CustomEventData_AddUInt64) \
    X(AddBool, "(System.String,System.Boolean)", bool(ScriptRuntime::Object*, System::String*, bool), CustomEventData_AddBool) \
    X(AddDouble, "(System.String,System.Double)", bool(ScriptRuntime::Object*, System::String*, double), CustomEventData_AddDouble)

NUVRO_SCRIPT_CALLS(CustomEventDataCalls, "NuvroEngine.Analytics.CustomEventData", NUVRO_CUSTOM_EVENT_DATA_CALLS)
