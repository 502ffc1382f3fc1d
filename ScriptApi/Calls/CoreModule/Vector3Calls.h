#pragma once
// The internal calls of the script class NuvroEngine.Vector3.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_VECTOR3_CALLS(X) \
    X(Slerp_Injected, "(NuvroEngine.Vector3&,NuvroEngine.Vector3&,System.Single,NuvroEngine.Vector3&)", void(const float*, const float*, float, float*), Vector3_Slerp_Injected) \
    X(OrthoNormalize2, "(NuvroEngine.Vector3&,NuvroEngine.Vector3&)", void(float*, float*), Vector3_OrthoNormalize2) \
    X(RotateTowards_Injected, "(NuvroEngine.Vector3&,NuvroEngine.Vector3&,System.Single,System.Single,NuvroEngine.Vector3&)", void(const float*, const float*, float, float, float*), Vector3_RotateTowards_Injected)

NUVRO_SCRIPT_CALLS(Vector3Calls, "NuvroEngine.Vector3", NUVRO_VECTOR3_CALLS)
