#pragma once
// The internal calls of the script class NuvroEngine.NoAllocHelpers.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_NO_ALLOC_HELPERS_CALLS(X) \
    X(Internal_ResizeList, "(System.Object,System.Int32)", void(ScriptRuntime::Object*, int32_t), NoAllocHelpers_Internal_ResizeList) \
    X(ExtractArrayFromList, "(System.Object)", ScriptRuntime::Ref<ScriptRuntime::Object>(ScriptRuntime::Object*), NoAllocHelpers_ExtractArrayFromList)

NUVRO_SCRIPT_CALLS(NoAllocHelpersCalls, "NuvroEngine.NoAllocHelpers", NUVRO_NO_ALLOC_HELPERS_CALLS)
