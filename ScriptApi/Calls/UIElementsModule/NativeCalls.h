#pragma once
// The internal calls of the script class NuvroEngine.Yoga.Native.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_NATIVE_CALLS(X) \
    X(YGNodeFreeInternal, "(System.IntPtr)", void(int64_t), Native_YGNodeFreeInternal)

NUVRO_SCRIPT_CALLS(NativeCalls, "NuvroEngine.Yoga.Native", NUVRO_NATIVE_CALLS)
