/*
 * Gives kernels one vocabulary, float4 and int4 with free functions, and chooses between two
 * implementations in the preprocessor. Data enters through Load or Splat, passes through
 * arithmetic and masks, and leaves through Store. AsFloat and AsInt reinterpret bits, while
 * ConvertToFloat and TruncateToInt convert values. The helpers after the last #endif use just this
 * vocabulary, so they are written once and serve both builds; a change to one implementation needs
 * its match in the other.
 */
#pragma once
// Four-lane single-precision and 32-bit integer vectors for the particle kernels: SSE2
// where the compiler targets it, four plain lanes otherwise (or with
// NUVRO_FOUR_LANE_SCALAR defined). Every operation is one IEEE single-precision
// operation per lane, and the estimates are the portable ones of FloatEstimates.h
// computed from the same bit patterns, so both builds give the same bits.
//
// Comparisons return lane masks (all bits set or clear) as float4; a masked lane is
// combined with And / Select, never branched on.

#include <cstdint>
#include <cstring>

#include "Runtime/Math/FloatEstimates.h"

#if defined(__SSE2__) && !defined(NUVRO_FOUR_LANE_SCALAR)
#define NUVRO_FOUR_LANE_SSE2 1
#include <emmintrin.h>
#else
// Defined as 0 rather than left undefined, so it also works in expressions such as a
// static_assert.
#define NUVRO_FOUR_LANE_SSE2 0
#endif

namespace four
{
// The two builds live in different inline namespaces, so a test can link kernels of both
// into one program and compare their bits.
#if NUVRO_FOUR_LANE_SSE2
inline namespace sse2
{

// An aggregate, so functions can return a braced intrinsic result directly.
struct float4
{
    __m128 v;
};
// The lanes carry no sign of their own; the operation decides. ConvertToFloat reads them as
// signed, ShiftRight shifts in zeros.
struct int4
{
    __m128i v;
};

inline float4 Splat(float f) { return {_mm_set1_ps(f)}; }
// The setr form puts a in lane 0, the same order in which Load reads memory.
inline float4 Set(float a, float b, float c, float d) { return {_mm_setr_ps(a, b, c, d)}; }
// Needs no alignment, so kernels may start at any index, but four floats must be readable at p.
inline float4 Load(const float* p) { return {_mm_loadu_ps(p)}; }
inline void Store(float* p, float4 a) { _mm_storeu_ps(p, a.v); }
inline float4 Zero() { return {_mm_setzero_ps()}; }

inline float4 operator+(float4 a, float4 b) { return {_mm_add_ps(a.v, b.v)}; }
inline float4 operator-(float4 a, float4 b) { return {_mm_sub_ps(a.v, b.v)}; }
inline float4 operator*(float4 a, float4 b) { return {_mm_mul_ps(a.v, b.v)}; }
inline float4 operator/(float4 a, float4 b) { return {_mm_div_ps(a.v, b.v)}; }
// The second operand where either is NaN, as the instructions do.
inline float4 Min(float4 a, float4 b) { return {_mm_min_ps(a.v, b.v)}; }
// The second operand also comes back when the two compare equal: Max(+0, -0) is -0. Swapping the
// arguments can therefore change bits, and Max(NaN, 0) is 0 while Max(0, NaN) is NaN.
inline float4 Max(float4 a, float4 b) { return {_mm_max_ps(a.v, b.v)}; }

// This and the next four comparisons give a clear lane where either operand is NaN.
inline float4 Greater(float4 a, float4 b) { return {_mm_cmpgt_ps(a.v, b.v)}; }
inline float4 GreaterEqual(float4 a, float4 b) { return {_mm_cmpge_ps(a.v, b.v)}; }
inline float4 Less(float4 a, float4 b) { return {_mm_cmplt_ps(a.v, b.v)}; }
inline float4 LessEqual(float4 a, float4 b) { return {_mm_cmple_ps(a.v, b.v)}; }
inline float4 Equal(float4 a, float4 b) { return {_mm_cmpeq_ps(a.v, b.v)}; }

inline float4 And(float4 a, float4 b) { return {_mm_and_ps(a.v, b.v)}; }
// The first operand is the one inverted: (~mask) & b.
inline float4 AndNot(float4 mask, float4 b) { return {_mm_andnot_ps(mask.v, b.v)}; }
inline float4 Or(float4 a, float4 b) { return {_mm_or_ps(a.v, b.v)}; }
inline float4 Xor(float4 a, float4 b) { return {_mm_xor_ps(a.v, b.v)}; }
// a where the mask is set, else b.
inline float4 Select(float4 mask, float4 a, float4 b) { return Or(And(mask, a), AndNot(mask, b)); }
// Reads just the sign bit of each lane, so it expects real masks; a lane of -0.0 would count as
// set.
inline bool AnyLane(float4 mask) { return _mm_movemask_ps(mask.v) != 0; }
inline bool AllLanes(float4 mask) { return _mm_movemask_ps(mask.v) == 0xF; }

inline int4 SplatInt(uint32_t i) { return {_mm_set1_epi32(static_cast<int32_t>(i))}; }
inline int4 LoadInt(const uint32_t* p) { return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))}; }
inline void StoreInt(uint32_t* p, int4 a) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), a.v); }
// Wraps modulo 2^32, which the bit estimates and integer mixing can rely on in both builds.
inline int4 operator+(int4 a, int4 b) { return {_mm_add_epi32(a.v, b.v)}; }
inline int4 operator-(int4 a, int4 b) { return {_mm_sub_epi32(a.v, b.v)}; }
inline int4 operator^(int4 a, int4 b) { return {_mm_xor_si128(a.v, b.v)}; }
inline int4 operator&(int4 a, int4 b) { return {_mm_and_si128(a.v, b.v)}; }
inline int4 operator|(int4 a, int4 b) { return {_mm_or_si128(a.v, b.v)}; }
template<int n>
inline int4 ShiftLeft(int4 a) { return {_mm_slli_epi32(a.v, n)}; }
template<int n>
inline int4 ShiftRight(int4 a) { return {_mm_srli_epi32(a.v, n)}; }
// Low 32 bits of each lane's product.
inline int4 MultiplyLow(int4 a, int4 b)
{
    // SSE2 has no 32-bit low multiply, so this takes two widening ones. The first yields the
    // 64-bit products of lanes 0 and 2.
    __m128i even = _mm_mul_epu32(a.v, b.v);
    // Shifting by 32 moves lanes 1 and 3 into the positions the instruction reads.
    __m128i odd = _mm_mul_epu32(_mm_srli_epi64(a.v, 32), _mm_srli_epi64(b.v, 32));
    // The shuffles gather the low halves of each pair of products, and the unpack interleaves them
    // back into lane order 0, 1, 2, 3. The low half is the same for signed and unsigned input:
    // 0xFFFFFFFF * 2 gives 0xFFFFFFFE.
    return {_mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)), _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)))};
}
inline float4 AsFloat(int4 a) { return {_mm_castsi128_ps(a.v)}; }
// Same bits, new type: 1.0f becomes 0x3F800000, not 1.
inline int4 AsInt(float4 a) { return {_mm_castps_si128(a.v)}; }
// Signed integers to float, rounding to nearest.
inline float4 ConvertToFloat(int4 a) { return {_mm_cvtepi32_ps(a.v)}; }
// Truncation toward zero; NaN and values outside the int32 range give 0x80000000.
inline int4 TruncateToInt(float4 a) { return {_mm_cvttps_epi32(a.v)}; }

}
#else
// Each function mirrors its namesake above, including the results for NaN, signed zero and
// overflow.
inline namespace scalar
{
struct float4
{
    float v[4];
};
struct int4
{
    // Unsigned, so that overflow wraps as the vector instructions do instead of being undefined.
    uint32_t v[4];
};

namespace detail
{
// Copying the bytes is the defined way to read a float's bits; a pointer cast would break the
// aliasing rules.
inline uint32_t Bits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}
inline float FromBits(uint32_t u)
{
    float f;
    std::memcpy(&f, &u, 4);
    return f;
}
template<typename F>
inline float4 Map(float4 a, float4 b, F f)
{
    return {{f(a.v[0], b.v[0]), f(a.v[1], b.v[1]), f(a.v[2], b.v[2]), f(a.v[3], b.v[3])}};
}
template<typename F>
inline int4 MapInt(int4 a, int4 b, F f)
{
    return {{f(a.v[0], b.v[0]), f(a.v[1], b.v[1]), f(a.v[2], b.v[2]), f(a.v[3], b.v[3])}};
}
// A set mask is a NaN when read as a float, so masks go through the bitwise functions and not
// through arithmetic or comparison.
inline float Mask(bool b) { return FromBits(b ? 0xFFFFFFFFu : 0u); }
}

inline float4 Splat(float f) { return {{f, f, f, f}}; }
inline float4 Set(float a, float b, float c, float d) { return {{a, b, c, d}}; }
inline float4 Load(const float* p) { return {{p[0], p[1], p[2], p[3]}}; }
inline void Store(float* p, float4 a) { std::memcpy(p, a.v, 16); }
inline float4 Zero() { return Splat(0.0f); }

inline float4 operator+(float4 a, float4 b) { return detail::Map(a, b, [](float x, float y) { return x + y; }); }
inline float4 operator-(float4 a, float4 b) { return detail::Map(a, b, [](float x, float y) { return x - y; }); }
inline float4 operator*(float4 a, float4 b) { return detail::Map(a, b, [](float x, float y) { return x * y; }); }
inline float4 operator/(float4 a, float4 b) { return detail::Map(a, b, [](float x, float y) { return x / y; }); }
// A comparison with NaN is false, which selects y and so matches the instruction.
inline float4 Min(float4 a, float4 b) { return detail::Map(a, b, [](float x, float y) { return x < y ? x : y; }); }
inline float4 Max(float4 a, float4 b) { return detail::Map(a, b, [](float x, float y) { return x > y ? x : y; }); }

inline float4 Greater(float4 a, float4 b) { return detail::Map(a, b, [](float x, float y) { return detail::Mask(x > y); }); }
inline float4 GreaterEqual(float4 a, float4 b) { return detail::Map(a, b, [](float x, float y) { return detail::Mask(x >= y); }); }
inline float4 Less(float4 a, float4 b) { return detail::Map(a, b, [](float x, float y) { return detail::Mask(x < y); }); }
inline float4 LessEqual(float4 a, float4 b) { return detail::Map(a, b, [](float x, float y) { return detail::Mask(x <= y); }); }
inline float4 Equal(float4 a, float4 b) { return detail::Map(a, b, [](float x, float y) { return detail::Mask(x == y); }); }

inline float4 And(float4 a, float4 b)
{
    return detail::Map(a, b, [](float x, float y) { return detail::FromBits(detail::Bits(x) & detail::Bits(y)); });
}
inline float4 AndNot(float4 mask, float4 b)
{
    return detail::Map(mask, b, [](float x, float y) { return detail::FromBits(~detail::Bits(x) & detail::Bits(y)); });
}
inline float4 Or(float4 a, float4 b)
{
    return detail::Map(a, b, [](float x, float y) { return detail::FromBits(detail::Bits(x) | detail::Bits(y)); });
}
inline float4 Xor(float4 a, float4 b)
{
    return detail::Map(a, b, [](float x, float y) { return detail::FromBits(detail::Bits(x) ^ detail::Bits(y)); });
}
inline float4 Select(float4 mask, float4 a, float4 b) { return Or(And(mask, a), AndNot(mask, b)); }
inline bool AnyLane(float4 mask)
{
    // The shift leaves the sign bit alone, the same bit the movemask instruction collects.
    return (detail::Bits(mask.v[0]) | detail::Bits(mask.v[1]) | detail::Bits(mask.v[2]) | detail::Bits(mask.v[3])) >> 31 != 0;
}
inline bool AllLanes(float4 mask)
{
    return (detail::Bits(mask.v[0]) & detail::Bits(mask.v[1]) & detail::Bits(mask.v[2]) & detail::Bits(mask.v[3])) >> 31 != 0;
}

inline int4 SplatInt(uint32_t i) { return {{i, i, i, i}}; }
inline int4 LoadInt(const uint32_t* p) { return {{p[0], p[1], p[2], p[3]}}; }
inline void StoreInt(uint32_t* p, int4 a) { std::memcpy(p, a.v, 16); }
inline int4 operator+(int4 a, int4 b) { return detail::MapInt(a, b, [](uint32_t x, uint32_t y) { return x + y; }); }
inline int4 operator-(int4 a, int4 b) { return detail::MapInt(a, b, [](uint32_t x, uint32_t y) { return x - y; }); }
inline int4 operator^(int4 a, int4 b) { return detail::MapInt(a, b, [](uint32_t x, uint32_t y) { return x ^ y; }); }
inline int4 operator&(int4 a, int4 b) { return detail::MapInt(a, b, [](uint32_t x, uint32_t y) { return x & y; }); }
inline int4 operator|(int4 a, int4 b) { return detail::MapInt(a, b, [](uint32_t x, uint32_t y) { return x | y; }); }
// n must be 0 to 31; shifting a 32-bit value by more is undefined in plain lanes.
template<int n>
inline int4 ShiftLeft(int4 a) { return {{a.v[0] << n, a.v[1] << n, a.v[2] << n, a.v[3] << n}}; }
template<int n>
inline int4 ShiftRight(int4 a) { return {{a.v[0] >> n, a.v[1] >> n, a.v[2] >> n, a.v[3] >> n}}; }
inline int4 MultiplyLow(int4 a, int4 b) { return detail::MapInt(a, b, [](uint32_t x, uint32_t y) { return x * y; }); }
inline float4 AsFloat(int4 a)
{
    float4 r;
    std::memcpy(r.v, a.v, 16);
    return r;
}
inline int4 AsInt(float4 a)
{
    int4 r;
    std::memcpy(r.v, a.v, 16);
    return r;
}
inline float4 ConvertToFloat(int4 a)
{
    float4 r;
    // The cast to int32_t makes 0xFFFFFFFF convert to -1.0f rather than to about 4.29e9.
    for (int i = 0; i < 4; ++i)
        r.v[i] = static_cast<float>(static_cast<int32_t>(a.v[i]));
    return r;
}
inline int4 TruncateToInt(float4 a)
{
    int4 r;
    for (int i = 0; i < 4; ++i)
    {
        // The lower bound is the next float below -2^31, so the strict test still admits
        // -2147483648 itself. The largest float under the upper bound is 2147483520. NaN fails
        // both tests.
        float f = a.v[i];
        // The instruction's answer for NaN and out-of-range values, without the undefined cast.
        r.v[i] = (f > -2147483904.0f && f < 2147483648.0f) ? static_cast<uint32_t>(static_cast<int32_t>(f)) : 0x80000000u;
    }
    return r;
}

}
#endif

// Clears the sign bit alone, so -0.0 becomes +0.0 and a NaN stays a NaN.
inline float4 Abs(float4 a) { return AndNot(AsFloat(SplatInt(0x80000000u)), a); }

// Lane i of a vector, for reference code and tests.
inline float Lane(float4 a, int i)
{
    // Goes through memory, since the two float4 types share no indexed access; i must be 0 to 3.
    float out[4];
    Store(out, a);
    return out[i];
}
inline uint32_t LaneInt(int4 a, int i)
{
    uint32_t out[4];
    StoreInt(out, a);
    return out[i];
}

// The portable reciprocal estimate refined twice (ReciprocalRefined per lane); a lane of
// exactly zero keeps its infinite estimate.
inline float4 ReciprocalRefined4(float4 d)
{
    const float4 signMask = AsFloat(SplatInt(0x80000000u));
    float4 magnitude = AndNot(signMask, d);
    // Subtracting the bits of a positive float from a constant roughly negates its exponent, which
    // gives a rough reciprocal. The sign is removed first because it would disturb the
    // subtraction.
    float4 guess = AsFloat(SplatInt(0x7EF311C7u) - AsInt(magnitude));
    // A Newton step: for magnitude 2 and guess 0.4 it gives 0.4 * (2 - 0.8) = 0.48, closer to 0.5.
    guess = guess * (Splat(2.0f) - magnitude * guess);
    float4 estimate = Or(guess, And(signMask, d));
    float4 zero = Equal(d, Zero());
    // Zero gets an infinity with its own sign, so -0.0 gives minus infinity.
    estimate = Select(zero, Or(Splat(__builtin_inff()), And(signMask, d)), estimate);
    float4 r = estimate * (Splat(2.0f) - d * estimate);
    r = r * (Splat(2.0f) - d * r);
    // For a zero lane the steps above compute 0 * infinity, which is NaN, so the unrefined
    // estimate is taken instead.
    return Select(zero, estimate, r);
}

// The portable inverse-square-root estimate refined twice (InvSqrtRefined per lane), for
// non-negative inputs; zero gives +infinity.
inline float4 InvSqrtRefined4(float4 d)
{
    // Shifting right by one halves the exponent and the subtraction negates it, giving a rough
    // d^(-1/2). A set sign bit would shift into the exponent.
    float4 guess = AsFloat(SplatInt(0x5F375A86u) - ShiftRight<1>(AsInt(d)));
    guess = guess * (Splat(1.5f) - Splat(0.5f) * d * guess * guess);
    float4 zero = Equal(d, Zero());
    // The same Newton step as above in another arrangement. The two round differently, so
    // regrouping either would change the resulting bits.
    float4 r = guess * (Splat(3.0f) - d * guess * guess) * Splat(0.5f);
    r = r * (Splat(3.0f) - d * r * r) * Splat(0.5f);
    // The steps leave a large finite number for zero, so infinity is put in explicitly.
    return Select(zero, Splat(__builtin_inff()), r);
}
}
