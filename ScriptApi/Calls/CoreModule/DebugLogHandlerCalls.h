#pragma once
// The internal calls of the script class NuvroEngine.DebugLogHandler.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function); each part is registered by the
// file that defines its functions.
// PlatformBindings/Core/DebugBindings.cpp
#define NUVRO_DEBUG_LOG_HANDLER_DEBUG_CALLS(X) \
    X(Internal_LogException, "", void(ScriptRuntime::Object*, ScriptRuntime::Object*), DebugLogHandler_CUSTOM_Internal_LogException)
// Runtime/Scripting/ScriptingLogBindings.cpp
#define NUVRO_DEBUG_LOG_HANDLER_SCRIPTING_LOG_CALLS(X) \
    X(Internal_Log, "", void(int32_t, ScriptRuntime::Object*, ScriptRuntime::Object*), DebugLogHandler_CUSTOM_Internal_Log)
#define NUVRO_DEBUG_LOG_HANDLER_CALLS(X) NUVRO_DEBUG_LOG_HANDLER_DEBUG_CALLS(X) NUVRO_DEBUG_LOG_HANDLER_SCRIPTING_LOG_CALLS(X)

NUVRO_SCRIPT_CALLS(DebugLogHandlerCalls, "NuvroEngine.DebugLogHandler", NUVRO_DEBUG_LOG_HANDLER_CALLS)
