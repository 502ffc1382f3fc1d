#pragma once
// Four floats in one vector register, and the few operations four-lane passes (the line
// builder's points, the terrain's patch errors) need on them. Each lane takes exactly the
// scalar operation (the same rounding, NaN and signed-zero behaviour), so four lanes give
// the bits of four scalar runs.

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#elif defined(__aarch64__)
#include <arm_neon.h>
#endif

namespace FourLanes
{
using Lanes4 = float __attribute__((vector_size(16)));
// Each lane's bits, for sign and magnitude work.
using Bits4 = int32_t __attribute__((vector_size(16)));

// Four floats from wherever they lie, copied, so that no alignment is assumed.
inline Lanes4 Load4(const void* values)
{
    Lanes4 lanes;
    std::memcpy(&lanes, values, sizeof(lanes));
    return lanes;
}

// Correctly rounded in each lane, as std::sqrt is.
inline Lanes4 SquareRoot(Lanes4 v)
{
#if defined(__SSE__)
    return (Lanes4)_mm_sqrt_ps((__m128)v);
#elif defined(__aarch64__)
    return (Lanes4)vsqrtq_f32((float32x4_t)v);
#else
    for (int lane = 0; lane < 4; ++lane)
        v[lane] = std::sqrt(v[lane]);
    return v;
#endif
}

// The four rows' x, y, z and w lanes, each row one point.
inline void Transpose(const Lanes4 rows[4], Lanes4 columns[4])
{
    const Lanes4 xy01 = __builtin_shufflevector(rows[0], rows[1], 0, 4, 1, 5);
    const Lanes4 xy23 = __builtin_shufflevector(rows[2], rows[3], 0, 4, 1, 5);
    const Lanes4 zw01 = __builtin_shufflevector(rows[0], rows[1], 2, 6, 3, 7);
    const Lanes4 zw23 = __builtin_shufflevector(rows[2], rows[3], 2, 6, 3, 7);
    columns[0] = __builtin_shufflevector(xy01, xy23, 0, 1, 4, 5);
    columns[1] = __builtin_shufflevector(xy01, xy23, 2, 3, 6, 7);
    columns[2] = __builtin_shufflevector(zw01, zw23, 0, 1, 4, 5);
    columns[3] = __builtin_shufflevector(zw01, zw23, 2, 3, 6, 7);
}

// MaxFloat, MinFloat and ClampFloat on four lanes, with their bits: x only where x > bound
// (x < bound), else bound, NaN and zeros of either sign included. The processor's maximum
// and minimum give exactly that in one instruction, where the comparison and the choice
// take two or more.
inline Lanes4 Max4(Lanes4 x, Lanes4 bound)
{
#if defined(__SSE__)
    return (Lanes4)_mm_max_ps((__m128)x, (__m128)bound);
#else
    return x > bound ? x : bound;
#endif
}

inline Lanes4 Min4(Lanes4 x, Lanes4 bound)
{
#if defined(__SSE__)
    return (Lanes4)_mm_min_ps((__m128)x, (__m128)bound);
#else
    return x < bound ? x : bound;
#endif
}

inline Lanes4 Clamp4(Lanes4 x, float low, float high)
{
    const Lanes4 lows = {low, low, low, low};
    const Lanes4 highs = {high, high, high, high};
    return Min4(Max4(x, lows), highs);
}

inline Lanes4 Abs4(Lanes4 x)
{
    return std::bit_cast<Lanes4>(std::bit_cast<Bits4>(x) & 0x7FFFFFFF);
}

// Bit k set where lane k of a comparison's mask (each lane all ones or all zeros) is set.
inline uint32_t LaneBits4(Bits4 mask)
{
#if defined(__SSE__)
    return uint32_t(_mm_movemask_ps((__m128)mask));
#else
    return uint32_t(mask[0] & 1) | uint32_t(mask[1] & 2) | uint32_t(mask[2] & 4) | uint32_t(mask[3] & 8);
#endif
}
} // namespace FourLanes
