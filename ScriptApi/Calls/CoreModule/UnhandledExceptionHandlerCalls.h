#pragma once
// The internal calls of the script class NuvroEngine.UnhandledExceptionHandler.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_UNHANDLED_EXCEPTION_HANDLER_CALLS(X) \
    X(iOSNativeUnhandledExceptionHandler, "", void(ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<System::String>, ScriptRuntime::Ref<System::String>), UnhandledExceptionHandler_iOSNativeUnhandledExceptionHandler)

NUVRO_SCRIPT_CALLS(UnhandledExceptionHandlerCalls, "NuvroEngine.UnhandledExceptionHandler", NUVRO_UNHANDLED_EXCEPTION_HANDLER_CALLS)
