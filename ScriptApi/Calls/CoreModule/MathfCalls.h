#pragma once
// The internal calls of the script class NuvroEngine.Mathf.

#include "ScriptApi/Calls/ScriptCallTypes.h"

// X(method, parameters, signature, engine function)
#define NUVRO_MATHF_CALLS(X) \
    X(NextPowerOfTwo, "(System.Int32)", int32_t(int32_t), MathfBindings::NextPowerOfTwo) \
    X(GammaToLinearSpace, "(System.Single)", float(float), Mathf_GammaToLinearSpace) \
    X(LinearToGammaSpace, "(System.Single)", float(float), Mathf_LinearToGammaSpace) \
    X(PerlinNoise, "(System.Single,System.Single)", float(float, float), Mathf_PerlinNoise)

NUVRO_SCRIPT_CALLS(MathfCalls, "NuvroEngine.Mathf", NUVRO_MATHF_CALLS)
