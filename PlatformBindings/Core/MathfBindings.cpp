/*
 * Adapts script calls for scalar and vector math to the engine's routines. Vectors come in as
 * float addresses, become Vector3f values through ToEngine, and answers leave through ToScript,
 * while scalars pass straight through. NextPowerOfTwo does its own bit arithmetic and is visible
 * to other code. No state is kept between calls.
 */
#include "PlatformBindings/Core/MathfBindings.h"

#include "Runtime/Math/Color.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Scripting/ScriptingInternalCalls.h"
#include "ScriptApi/Calls/CoreModule/MathfCalls.h"
#include "ScriptApi/Calls/CoreModule/Vector3Calls.h"

namespace
{
// Script vectors arrive by the address of their three floats (x, y, z).
Vector3f ToEngine(const float* v)
{
    return Vector3f(v[0], v[1], v[2]);
}

void ToScript(const Vector3f& v, float* out)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

float Mathf_GammaToLinearSpace(float value)
{
    return GammaToLinearSpace(value);
}

float Mathf_LinearToGammaSpace(float value)
{
    return LinearToGammaSpace(value);
}

float Mathf_PerlinNoise(float x, float y)
{
    return PerlinNoise(x, y);
}

void Vector3_Slerp_Injected(const float* a, const float* b, float t, float* result)
{
    // A NaN t fails both tests and passes through.
    const float clamped = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    ToScript(Slerp(ToEngine(a), ToEngine(b), clamped), result);
}

void Vector3_OrthoNormalize2(float* normal, float* tangent)
{
    Vector3f u = ToEngine(normal);
    Vector3f v = ToEngine(tangent);
    // Works on local copies, so both script vectors are read before either is overwritten.
    OrthoNormalize(&u, &v);
    ToScript(u, normal);
    ToScript(v, tangent);
}

void Vector3_RotateTowards_Injected(const float* current, const float* target, float maxRadiansDelta, float maxMagnitudeDelta, float* result)
{
    ToScript(RotateTowards(ToEngine(current), ToEngine(target), maxRadiansDelta, maxMagnitudeDelta), result);
}

} // namespace

namespace MathfBindings
{
int32_t NextPowerOfTwo(int32_t value)
{
    // Subtracting 1 first keeps exact powers unchanged: 8 becomes 7, then 8 again. For 5, 4 (100)
    // is smeared to 7 (111) and the final increment gives 8. Unsigned arithmetic lets 0 wrap to
    // all ones and back to 0.
    uint32_t bits = uint32_t(value) - 1u;
    bits |= bits >> 16;
    bits |= bits >> 8;
    bits |= bits >> 4;
    bits |= bits >> 2;
    bits |= bits >> 1;
    return int32_t(bits + 1u);
}
} // namespace MathfBindings

void RegisterMathfInternalCalls()
{
    NUVRO_REGISTER_SCRIPT_CALLS(Vector3Calls, NUVRO_VECTOR3_CALLS);
    NUVRO_REGISTER_SCRIPT_CALLS(MathfCalls, NUVRO_MATHF_CALLS);
}
