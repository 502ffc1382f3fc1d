#pragma once
// The internal calls of the script class NuvroEngine.Matrix4x4.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_MATRIX4X4_CALLS(X) \
    X(TRS_Injected, "", void(const float*, const float*, const float*, float*), Matrix4x4_CUSTOM_TRS_Injected) \
    X(GetLossyScale_Injected, "", void(const float*, float*), Matrix4x4_CUSTOM_GetLossyScale_Injected)

NUVRO_SCRIPT_CALLS(Matrix4x4Calls, "NuvroEngine.Matrix4x4", NUVRO_MATRIX4X4_CALLS)
