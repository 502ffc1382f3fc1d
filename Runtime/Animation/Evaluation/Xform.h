#pragma once
// Four-float vectors, quaternions (x, y, z, w) and transforms of the evaluation code.
// Every member of an xform takes a 16-byte slot so that blob arrays of them stay
// aligned; a float3 uses the first three lanes of a float4.

#include <cmath>

// The small vector helpers are inlined at every call even where a large translation unit
// has used up the compiler's inlining budget: called out of line, their four-float
// arguments and results travel through memory, which costs more than the arithmetic.
#if defined(__GNUC__)
#define KOLVEX_VECTOR_INLINE inline __attribute__((always_inline))
#else
#define KOLVEX_VECTOR_INLINE inline
#endif

namespace kolvex
{
struct alignas(16) float4
{
    float x, y, z, w;
};

KOLVEX_VECTOR_INLINE float4 operator+(float4 a, float4 b) { return {a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w}; }
KOLVEX_VECTOR_INLINE float4 operator-(float4 a, float4 b) { return {a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }
KOLVEX_VECTOR_INLINE float4 operator*(float4 a, float4 b) { return {a.x * b.x, a.y * b.y, a.z * b.z, a.w * b.w}; }
KOLVEX_VECTOR_INLINE float4 operator*(float4 a, float s) { return {a.x * s, a.y * s, a.z * s, a.w * s}; }
KOLVEX_VECTOR_INLINE bool operator==(float4 a, float4 b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

inline constexpr float4 kIdentityQuaternion{0, 0, 0, 1};

KOLVEX_VECTOR_INLINE float4 QuatConjugate(float4 q) { return {-q.x, -q.y, -q.z, q.w}; }

KOLVEX_VECTOR_INLINE float4 QuatMultiply(float4 a, float4 b)
{
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

// A zero quaternion normalises to the identity rather than to NaN.
KOLVEX_VECTOR_INLINE float4 QuatNormalize(float4 q)
{
    const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (!(lengthSquared > 0) || !std::isfinite(lengthSquared))
        return kIdentityQuaternion;
    return q * (1.0f / std::sqrt(lengthSquared));
}

// Rotates the first three lanes of v by the unit quaternion q; the fourth lane is 0.
KOLVEX_VECTOR_INLINE float4 QuatRotate(float4 q, float4 v)
{
    const float4 u{q.x, q.y, q.z, 0};
    const float4 t{2 * (u.y * v.z - u.z * v.y), 2 * (u.z * v.x - u.x * v.z), 2 * (u.x * v.y - u.y * v.x), 0};
    const float4 c{u.y * t.z - u.z * t.y, u.z * t.x - u.x * t.z, u.x * t.y - u.y * t.x, 0};
    return {v.x + q.w * t.x + c.x, v.y + q.w * t.y + c.y, v.z + q.w * t.z + c.z, 0};
}

struct xform
{
    float4 t{0, 0, 0, 0};
    float4 q{0, 0, 0, 1};
    float4 s{1, 1, 1, 1};
};

// parent ∘ local.
KOLVEX_VECTOR_INLINE xform XformMul(const xform& parent, const xform& local)
{
    return {parent.t + QuatRotate(parent.q, parent.s * local.t), QuatMultiply(parent.q, local.q), parent.s * local.s};
}

// The reciprocal of a scale, with near-zero components giving 0 instead of infinity.
KOLVEX_VECTOR_INLINE float4 SafeReciprocal(float4 s)
{
    auto one = [](float v) { return std::fabs(v) < 1e-9f ? 0.0f : 1.0f / v; };
    return {one(s.x), one(s.y), one(s.z), one(s.w)};
}

// The local transform whose composition with `parent` gives `global`.
KOLVEX_VECTOR_INLINE xform XformInvMul(const xform& parent, const xform& global)
{
    const float4 r = SafeReciprocal(parent.s);
    const float4 conj = QuatConjugate(parent.q);
    return {QuatRotate(conj, global.t - parent.t) * r, QuatMultiply(conj, global.q), global.s * r};
}
} // namespace kolvex
