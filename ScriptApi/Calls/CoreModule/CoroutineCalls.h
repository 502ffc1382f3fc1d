#pragma once
// The internal calls of the script class NuvroEngine.Coroutine.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_COROUTINE_CALLS(X) \
    X(ReleaseCoroutine, "", void(int64_t), Coroutine_CUSTOM_ReleaseCoroutine)

NUVRO_SCRIPT_CALLS(CoroutineCalls, "NuvroEngine.Coroutine", NUVRO_COROUTINE_CALLS)
