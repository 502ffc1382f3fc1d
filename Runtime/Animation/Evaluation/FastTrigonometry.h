#pragma once
// The polynomial sine, cosine and arctangent the humanoid solvers use in place of library
// calls, so that their results are the same on every machine. Angles of the sine and
// cosine are fractions of a turn.

#include <cmath>

#include "Runtime/Animation/Evaluation/Xform.h"
#include "Runtime/Math/FloatEstimates.h"

namespace kolvex
{
namespace fastmath
{
inline constexpr float kPi = 3.14159265f;
inline constexpr float kHalfPi = 1.57079633f;
inline constexpr float kInverseTwoPi = 0.15915494f;

// The nearest integer, by adding and removing 2^23 with the sign of x.
KOLVEX_VECTOR_INLINE float RoundNearest(float x)
{
    const float big = std::copysign(8388608.0f, x);
    return (x + big) - big;
}

// sin(2*pi*u) for u in [-0.25, 0.25].
KOLVEX_VECTOR_INLINE float SinQuarterTurn(float u)
{
    const float u2 = u * u;
    return u * (6.283185f + u2 * (-41.34166f + u2 * (81.60182f + u2 * (-76.56862f + u2 * 39.657032f))));
}

// cos(2*pi*f) and sin(2*pi*f) for any f.
KOLVEX_VECTOR_INLINE float CosTurns(float f)
{
    return SinQuarterTurn(0.25f - std::fabs(f - RoundNearest(f)));
}

KOLVEX_VECTOR_INLINE float SinTurns(float f)
{
    return CosTurns(f - 0.25f);
}

KOLVEX_VECTOR_INLINE float Sin(float radians) { return SinTurns(radians * kInverseTwoPi); }
KOLVEX_VECTOR_INLINE float Cos(float radians) { return CosTurns(radians * kInverseTwoPi); }

KOLVEX_VECTOR_INLINE float AtanUnit(float x)
{
    const float x2 = x * x;
    return x * (0.99999946f + x2 * (-0.3332646f + x2 * (0.19881524f + x2 * (-0.13487266f + x2 * (0.08387136f + x2 * (-0.037013143f + x2 * 0.007862508f))))));
}

KOLVEX_VECTOR_INLINE float Atan(float x)
{
    if (std::fabs(x) <= 1.0f)
        return AtanUnit(x);
    return std::copysign(kHalfPi, x) - AtanUnit(ReciprocalRefined(x));
}

// The angle of a triangle from its cosine (clamped to [-1, 1]).
KOLVEX_VECTOR_INLINE float Acos(float c)
{
    c = c < -1.0f ? -1.0f : (c > 1.0f ? 1.0f : c);
    if (c == 0.0f)
        return kHalfPi;
    const float a = Atan(std::fabs(std::sqrt(1.0f - c * c) / c));
    return c < 0 ? kPi - a : a;
}
} // namespace fastmath
} // namespace kolvex
