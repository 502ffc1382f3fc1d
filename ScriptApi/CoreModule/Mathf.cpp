/*
 * Defines the Mathf members that are not inline in the header and registers the class for scripts.
 * The trigonometric, power and logarithm functions widen to double, call the C++ library and round
 * once to float on return. Four members only forward their arguments to the static call holders,
 * which lead to the engine. The short SmoothDamp adds the frame time and goes on to the
 * six-argument form in the header.
 */
#include "ScriptApi/CoreModule/Mathf.h"

#include <bit>
#include <cmath>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/Calls/CoreModule/MathfCalls.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace NuvroEngine
{
namespace
{
using ScriptRuntime::ScriptCall;

// One holder for each member the engine computes. A call raises ScriptException while no function
// is registered for it, so the engine's functions must be added first.
ScriptCall<MathfCalls::NextPowerOfTwo> s_NextPowerOfTwo;
ScriptCall<MathfCalls::GammaToLinearSpace> s_GammaToLinearSpace;
ScriptCall<MathfCalls::LinearToGammaSpace> s_LinearToGammaSpace;
ScriptCall<MathfCalls::PerlinNoise> s_PerlinNoise;

} // namespace

const float FloatLimits::SmallestNormal = std::bit_cast<float>(0x00800000u);
const float FloatLimits::SmallestDenormal = std::bit_cast<float>(0x00000001u);
const bool FloatLimits::FlushToZero = true;
// With FlushToZero true this is 2^-126, about 1.18e-38, and not the denormal 2^-149. Approximately
// builds its absolute floor on this value.
const float Mathf::Epsilon = FloatLimits::FlushToZero ? FloatLimits::SmallestNormal : FloatLimits::SmallestDenormal;

float Mathf::Sin(float f)
{
    return float(std::sin(double(f)));
}
float Mathf::Cos(float f)
{
    return float(std::cos(double(f)));
}
float Mathf::Tan(float f)
{
    return float(std::tan(double(f)));
}
float Mathf::Asin(float f)
{
    return float(std::asin(double(f)));
}
float Mathf::Acos(float f)
{
    return float(std::acos(double(f)));
}
float Mathf::Atan(float f)
{
    return float(std::atan(double(f)));
}
float Mathf::Atan2(float y, float x)
{
    return float(std::atan2(double(y), double(x)));
}

float Mathf::Max(Ref<ScriptRuntime::Array<float>> values)
{
    const int32_t count = values->Length();
    // Element 0 seeds the result below, so an empty array has to leave before it is read.
    if (count == 0)
        return 0.0f;
    float result = (*values)[0];
    for (int32_t i = 1; i < count; ++i)
        if ((*values)[i] > result)
            result = (*values)[i];
    return result;
}

float Mathf::Pow(float f, float p)
{
    return float(std::pow(double(f), double(p)));
}
float Mathf::Exp(float power)
{
    return float(std::exp(double(power)));
}

// Changes base by dividing natural logarithms: Log(8, 2) is 2.0794 / 0.6931, which rounds to 3.
// The special cases come first, because the bare division would give them a number or an infinity.
float Mathf::Log(float f, float p)
{
    const double x = f;
    const double base = p;
    if (std::isnan(x))
        return float(x);
    if (std::isnan(base))
        return float(base);
    // log(1) is 0, so the division would give an infinity for most x.
    if (base == 1.0)
        return NAN;
    // log(base) is infinite here, and the quotient for x = 2 would be a zero that looks like a
    // real answer. x = 1 passes through and does give zero.
    if (x != 1.0 && (base == 0.0 || (std::isinf(base) && base > 0.0)))
        return NAN;
    return float(std::log(x) / std::log(base));
}

float Mathf::Log10(float f)
{
    return float(std::log10(double(f)));
}









float Mathf::SmoothDamp(float current, float target, float* currentVelocity, float smoothTime)
{
    // An infinite maxSpeed makes the clamp on the distance do nothing. Each call advances the
    // spring by a whole delta time.
    return SmoothDamp(current, target, currentVelocity, smoothTime, Infinity, Time::deltaTime());
}


int32_t Mathf::NextPowerOfTwo(int32_t value)
{
    return s_NextPowerOfTwo(value);
}
float Mathf::GammaToLinearSpace(float value)
{
    return s_GammaToLinearSpace(value);
}
float Mathf::LinearToGammaSpace(float value)
{
    return s_LinearToGammaSpace(value);
}
float Mathf::PerlinNoise(float x, float y)
{
    return s_PerlinNoise(x, y);
}
} // namespace NuvroEngine

using NuvroEngine::Mathf;

// Binds script method names to the functions; a member left out of the list, such as an int
// overload, is not bound by this block.
NUVRO_SCRIPT_CLASS(NuvroEngine::Mathf, ScriptRuntime::Object, "NuvroEngine.CoreModule.dll", "NuvroEngine", "Mathf")
{
    c.Method("Sin", &Mathf::Sin);
    c.Method("Cos", &Mathf::Cos);
    c.Method("Sqrt", &Mathf::Sqrt);
    // Abs, Min, Max and Clamp are overloaded, so the cast has to name the float signature before
    // an address can be taken.
    c.Method("Abs", static_cast<float (*)(float)>(&Mathf::Abs));
    c.Method("Min", static_cast<float (*)(float, float)>(&Mathf::Min));
    c.Method("Max", static_cast<float (*)(float, float)>(&Mathf::Max));
    c.Method("Pow", &Mathf::Pow);
    c.Method("Round", &Mathf::Round);
    c.Method("RoundToInt", &Mathf::RoundToInt);
    c.Method("Clamp", static_cast<float (*)(float, float, float)>(&Mathf::Clamp));
    c.Method("Clamp01", &Mathf::Clamp01);
    c.Method("Lerp", &Mathf::Lerp);
    c.Method("MoveTowards", &Mathf::MoveTowards);
    c.Method("Approximately", &Mathf::Approximately);
    c.Method("Repeat", &Mathf::Repeat);
    c.Method("InverseLerp", &Mathf::InverseLerp);
    c.Method("DeltaAngle", &Mathf::DeltaAngle);
    c.Method("NextPowerOfTwo", &Mathf::NextPowerOfTwo);
    c.Method("GammaToLinearSpace", &Mathf::GammaToLinearSpace);
    c.Method("LinearToGammaSpace", &Mathf::LinearToGammaSpace);
    c.Method("PerlinNoise", &Mathf::PerlinNoise);
}
