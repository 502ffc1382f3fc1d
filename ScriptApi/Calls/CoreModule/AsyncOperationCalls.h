#pragma once
// The internal calls of the script class NuvroEngine.AsyncOperation.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_ASYNC_OPERATION_CALLS(X) \
    X(InternalDestroy, "", void(int64_t), AsyncOperation_InternalDestroy) \
    X(get_isDone, "", bool(ScriptRuntime::Object*), AsyncOperation_get_isDone) \
    X(get_progress, "", float(ScriptRuntime::Object*), AsyncOperation_get_progress) \
    X(set_allowSceneActivation, "", void(ScriptRuntime::Object*, bool), AsyncOperation_set_allowSceneActivation)

NUVRO_SCRIPT_CALLS(AsyncOperationCalls, "NuvroEngine.AsyncOperation", NUVRO_ASYNC_OPERATION_CALLS)
