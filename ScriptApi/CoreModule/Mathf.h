/*
 * Declares the script math class and defines its short members inline. The comparisons in the
 * class body are the base for the rest: Clamp01 bounds the interpolations, Repeat wraps the angles
 * and the ping-pong, and the MathfDetail helpers serve the rounding members. No state changes
 * between calls; the damped spring keeps its velocity in a variable the caller owns. NaN results
 * follow from which operand a failed comparison returns, so swapping operands or branches changes
 * behaviour.
 */
#pragma once
// Single-precision math for scripts. Every step computes in float unless it says
// double, in the order written, because the order decides the last bit; four members
// are computed by the engine through internal calls. Nothing allocates.

#include <cmath>
#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace NuvroEngine
{
using ScriptRuntime::Ref;

// The smallest float values, set once by the class initialiser.
struct FloatLimits
{
    static const float SmallestNormal;    // bits 0x00800000
    static const float SmallestDenormal;  // bits 0x00000001
    static const bool FlushToZero;
};

class Mathf : public ScriptRuntime::Object
{
public:
    // The smallest normal float while denormals are flushed, as they are here.
    static const float Epsilon;
    static constexpr float PI = 3.14159274f;
    static constexpr float Infinity = __builtin_huge_valf();
    static constexpr float NegativeInfinity = -__builtin_huge_valf();
    static constexpr float Deg2Rad = 0.0174532924f;
    static constexpr float Rad2Deg = 57.29578f;

    static float Sin(float f);
    static float Cos(float f);
    static float Tan(float f);
    static float Asin(float f);
    static float Acos(float f);
    static float Atan(float f);
    static float Atan2(float y, float x);
    static float Sqrt(float f);
    // The middle case turns -0 into 0, which the sign test alone would let through. NaN fails both
    // tests and is returned.
    static float Abs(float f) { return f < 0.0f ? -f : (f == 0.0f ? 0.0f : f); }
    // The most negative int stays itself.
    static int32_t Abs(int32_t value) { return value < 0 ? int32_t(0u - uint32_t(value)) : value; }
    // Any failed comparison returns b, so NaN is not symmetric: Min(NaN, 1) is 1 but Min(1, NaN)
    // is NaN. Max works the same way.
    static float Min(float a, float b) { return a < b ? a : b; }
    static int32_t Min(int32_t a, int32_t b) { return a < b ? a : b; }
    static float Max(float a, float b) { return a > b ? a : b; }
    static int32_t Max(int32_t a, int32_t b) { return a > b ? a : b; }
    // A null array raises NullReferenceException; an empty one gives 0.
    static float Max(Ref<ScriptRuntime::Array<float>> values);
    static float Pow(float f, float p);
    static float Exp(float power);
    static float Log(float f, float p);
    static float Log10(float f);
    static float Ceil(float f);
    static float Floor(float f);
    // Half to even.
    static float Round(float f);
    // Saturated at the int limits; NaN gives 0.
    static int32_t CeilToInt(float f);
    static int32_t FloorToInt(float f);
    static int32_t RoundToInt(float f);
    // 1 for 0, -0 and above; -1 otherwise (NaN too).
    static float Sign(float f) { return f >= 0.0f ? 1.0f : -1.0f; }
    // The lower bound is tested first and wins if min is above max. A NaN value fails both tests
    // and comes back as NaN.
    static float Clamp(float value, float min, float max) { return value < min ? min : (value > max ? max : value); }
    static int32_t Clamp(int32_t value, int32_t min, int32_t max) { return value < min ? min : (value > max ? max : value); }
    static float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }
    // t is held to 0..1, so Lerp(0, 10, 2) is 10. At t = 1 the result is (b - a) + a, which
    // rounding can leave slightly off b.
    static float Lerp(float a, float b, float t) { return (b - a) * Clamp01(t) + a; }
    static float LerpAngle(float a, float b, float t);
    static float MoveTowards(float current, float target, float maxDelta);
    static float SmoothStep(float from, float to, float t);
    static bool Approximately(float a, float b);
    static float SmoothDamp(float current, float target, float* currentVelocity, float smoothTime, float maxSpeed, float deltaTime);
    // Over the frame's delta time, without a speed limit.
    static float SmoothDamp(float current, float target, float* currentVelocity, float smoothTime);
    static float Repeat(float t, float length);
    static float PingPong(float t, float length);
    static float InverseLerp(float a, float b, float value);
    static float DeltaAngle(float current, float target);

    static int32_t NextPowerOfTwo(int32_t value);
    static float GammaToLinearSpace(float value);
    static float LinearToGammaSpace(float value);
    static float PerlinNoise(float x, float y);
};

// The members scripts call in their inner loops are inline.
namespace MathfDetail
{
// The conversion of a double to int of the integer forms: saturated, NaN gives 0.
inline int32_t SaturatedToInt(double value)
{
    // NaN would fail both range tests and reach the cast, where converting it is undefined
    // behaviour.
    if (std::isnan(value))
        return 0;
    // Both int limits are exact in double; float cannot hold 2147483647.
    if (value >= 2147483647.0)
        return INT32_MAX;
    if (value <= -2147483648.0)
        return INT32_MIN;
    return int32_t(value);
}

// Works in double so that adding 0.5 stays exact near a half: the float just below 0.5 gives a sum
// under 1 and rounds to 0, while a float sum would round up to 1.
inline double RoundHalfToEven(float f)
{
    const double x = f;
    double integral = 0.0;
    const double fraction = std::modf(x, &integral);
    if (std::isnan(x) || std::isinf(x))
        return x;
    if (x >= 0.0)
    {
        // Away from an exact half, adding 0.5 and flooring finds the nearest integer: 2.4 becomes
        // 2.9, then 2.
        if (fraction != 0.5)
            return std::floor(x + 0.5);
        // An exact half picks the even neighbour: 2.5 keeps 2, 3.5 goes from 3 to 4. A float with
        // a fraction of 0.5 is below 2^23, so the cast to int64_t fits.
        return (int64_t(integral) % 2 == 0) ? integral : integral + 1.0;
    }
    if (fraction != -0.5)
        return std::ceil(x - 0.5);
    // modf truncates towards zero, so -3.5 splits into -3 and -0.5; -3 is odd and the result is
    // -4.
    return (int64_t(integral) % 2 == 0) ? integral : integral - 1.0;
}
} // namespace MathfDetail

inline float Mathf::Sqrt(float f)
{
    return std::sqrt(f);
}

inline float Mathf::Ceil(float f)
{
    return std::ceil(f);
}

inline float Mathf::Floor(float f)
{
    return std::floor(f);
}

inline float Mathf::Round(float f)
{
    return float(MathfDetail::RoundHalfToEven(f));
}

inline int32_t Mathf::CeilToInt(float f)
{
    return MathfDetail::SaturatedToInt(std::ceil(double(f)));
}

inline int32_t Mathf::FloorToInt(float f)
{
    return MathfDetail::SaturatedToInt(std::floor(double(f)));
}

inline int32_t Mathf::RoundToInt(float f)
{
    return MathfDetail::SaturatedToInt(MathfDetail::RoundHalfToEven(f));
}

inline float Mathf::Repeat(float t, float length)
{
    // floor rounds down for negative t too: Repeat(-1, 3) is -1 - (-1 * 3) = 2. A length of 0
    // gives NaN.
    const float r = t - std::floor(t / length) * length;
    // Rounding can push r just outside the range. The upper bound is included, so a tiny negative
    // t can return length itself.
    return r < 0.0f ? 0.0f : (r > length ? length : r);
}

inline float Mathf::PingPong(float t, float length)
{
    // One period is twice the length, up and then down: PingPong(4, 3) has r = 4 and gives 3 - |4
    // - 3| = 2.
    const float r = Repeat(t, length + length);
    return length - Abs(r - length);
}

inline float Mathf::DeltaAngle(float current, float target)
{
    // The wrapped difference lies in 0..360, and more than half a turn is taken the other way
    // round: from 10 to 350 is 340, so -20. Exactly 180 stays positive.
    const float d = Repeat(target - current, 360.0f);
    return d > 180.0f ? d - 360.0f : d;
}

inline float Mathf::LerpAngle(float a, float b, float t)
{
    float d = Repeat(b - a, 360.0f);
    if (d > 180.0f)
        d -= 360.0f;
    // The result is not wrapped: from 350 to 10 at 0.5, d is 20 and the answer is 360, not 0.
    return Clamp01(t) * d + a;
}

inline float Mathf::MoveTowards(float current, float target, float maxDelta)
{
    // Returning target itself ends the movement exactly, without overshoot. A negative maxDelta
    // never passes this test and moves away from target.
    if (Abs(target - current) <= maxDelta)
        return target;
    return Sign(target - current) * maxDelta + current;
}

inline float Mathf::SmoothStep(float from, float to, float t)
{
    t = Clamp01(t);
    // This is 3t² - 2t³; at t = 0.5 it is 0.75 - 0.25 = 0.5.
    const float s = t * (t * 3.0f) + t * (t * (t * -2.0f));
    return to * s + (1.0f - s) * from;
}

inline bool Mathf::Approximately(float a, float b)
{
    // The tolerance is relative for ordinary values. Near zero it would shrink to nothing, so
    // eight epsilons, about 9.4e-38, are the least it can be.
    return Abs(b - a) < Max(1e-6f * Max(Abs(a), Abs(b)), Epsilon * 8.0f);
}

// Advances a critically damped spring by one step. currentVelocity is read and written, so the
// caller must keep it between steps and pass a valid pointer.
inline float Mathf::SmoothDamp(float current, float target, float* currentVelocity, float smoothTime, float maxSpeed, float deltaTime)
{
    // Keeps the division for omega away from zero.
    smoothTime = Max(0.0001f, smoothTime);
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // A polynomial stands in for exp(x) in the denominator; at x = 0.2 decay is about 0.819.
    const float decay = 1.0f / ((x + 1.0f) + x * (x * 0.48f) + x * (x * (x * 0.235f)));
    float change = current - target;
    const float requestedTarget = target;
    const float maxChange = maxSpeed * smoothTime;
    change = Clamp(change, -maxChange, maxChange);
    // The target moves along with the clamped distance, so a far target pulls no harder than
    // maxSpeed allows. The requested one is kept for the overshoot test.
    target = current - change;
    const float temp = (omega * change + *currentVelocity) * deltaTime;
    float velocity = (*currentVelocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // True when the step rises past the requested target, or falls to it or below it. The output
    // then lands on the target and the velocity becomes 0 for a positive deltaTime.
    if ((requestedTarget - current > 0.0f) == (output > requestedTarget))
    {
        output = requestedTarget;
        velocity = (output - requestedTarget) / deltaTime;
    }
    *currentVelocity = velocity;
    return output;
}

inline float Mathf::InverseLerp(float a, float b, float value)
{
    // Equal ends would divide by zero.
    if (a == b)
        return 0.0f;
    return Clamp01((value - a) / (b - a));
}
} // namespace NuvroEngine
