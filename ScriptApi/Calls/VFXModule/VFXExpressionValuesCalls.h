#pragma once
// The internal calls of the script class NuvroEngine.Experimental.VFX.VFXExpressionValues.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_VFX_EXPRESSION_VALUES_CALLS(X) \
    X(Internal_Read, "(System.IntPtr,System.Int32,System.Int32,System.IntPtr)", int32_t(int64_t, int32_t, int32_t, int64_t), VFXExpressionValues_Internal_Read)

NUVRO_SCRIPT_CALLS(VFXExpressionValuesCalls, "NuvroEngine.Experimental.VFX.VFXExpressionValues", NUVRO_VFX_EXPRESSION_VALUES_CALLS)
