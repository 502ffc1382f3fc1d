/*
 * Routes quaternion maths from script to engine functions that return void. Inputs come through
 * const float pointers or as plain floats, and the result goes out through the last, non-const
 * pointer.
 */
#pragma once
// The internal calls of the script class NuvroEngine.Quaternion.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_QUATERNION_CALLS(X) \
    X(Inverse_Injected, "", void(const float*, float*), Quaternion_CUSTOM_Inverse_Injected) \
    X(Slerp_Injected, "", void(const float*, const float*, float, float*), Quaternion_CUSTOM_Slerp_Injected) \
    X(SlerpUnclamped_Injected, "", void(const float*, const float*, float, float*), Quaternion_CUSTOM_SlerpUnclamped_Injected) \
    X(Lerp_Injected, "", void(const float*, const float*, float, float*), Quaternion_CUSTOM_Lerp_Injected) \
    X(Internal_FromEulerRad_Injected, "", void(const float*, float*), Quaternion_CUSTOM_Internal_FromEulerRad_Injected) \
    X(Internal_ToEulerRad_Injected, "", void(const float*, float*), Quaternion_CUSTOM_Internal_ToEulerRad_Injected) \
    X(AngleAxis_Injected, "", void(float, const float*, float*), Quaternion_CUSTOM_AngleAxis_Injected) \
    X(LookRotation_Injected, "", void(const float*, const float*, float*), Quaternion_CUSTOM_LookRotation_Injected)

// The parameter strings are empty, so argument order shows only in the signature: Slerp_Injected
// takes two const pointers, then a float, then the output pointer.
NUVRO_SCRIPT_CALLS(QuaternionCalls, "NuvroEngine.Quaternion", NUVRO_QUATERNION_CALLS)
