/*
 * Evaluates curves of float, vector and rotation keys kept in time order: cubic Hermite segments,
 * Bezier segments where a weight applies, and held values where a slope is +infinity. Evaluate and
 * EvaluateClamped first try a cache holding one segment as a cubic; on a miss they find the
 * segment and refill it. Weighted segments and ping-pong times go through EvaluateUncached, which
 * works straight from the keys, and EvaluateUncachedMany does so for arrays, taking floats in
 * lanes. Without a cache argument, the cached calls write to one inside the const curve, so
 * concurrent callers need their own.
 */
#include "Runtime/Math/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

#include "Runtime/Math/FourLanes.h"

#if defined(__x86_64__) && defined(__GNUC__)
// The wide samplers need the GNU vector extensions and per-function targets on x86-64. Elsewhere
// the batch evaluation still has its four-lane path.
#define NUVRO_CURVE_WIDE_LANES 1
#include <immintrin.h>

#include "Runtime/Math/EightLanes.h"
#include "Runtime/Math/SixteenLanes.h"
#else
#define NUVRO_CURVE_WIDE_LANES 0
#endif

namespace
{
// Does three jobs: as a slope it marks a step, as a cache's end time it means no end, and as a
// cache's start time it means nothing is cached.
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The weight that makes a Bezier segment equal the Hermite one: control points at 1/3 and 2/3 of
// the span make the Bezier parameter run evenly with time.
constexpr float kOneThird = 1.0f / 3.0f; // 0x3EAAAAAB

// Component access for the three value types.
template<typename T>
struct CurveValue;

template<>
struct CurveValue<float>
{
    static constexpr int kCount = 1;
    // A stepped tangent holds only the components it is set on.
    static constexpr bool kWholeValueSteps = false;
    // The index is ignored, so the loops over kCount components also work for a plain float.
    static float& At(float& v, int) { return v; }
    static float At(const float& v, int) { return v; }
    static float Filled(float f) { return f; }
};

template<>
struct CurveValue<Vector3f>
{
    static constexpr int kCount = 3;
    static constexpr bool kWholeValueSteps = false;
    static float& At(Vector3f& v, int i) { return v[i]; }
    static float At(const Vector3f& v, int i) { return v[i]; }
    static Vector3f Filled(float f) { return Vector3f(f, f, f); }
};

template<>
struct CurveValue<Quaternionf>
{
    static constexpr int kCount = 4;
    // Rotation curves step as a whole, so a rotation never mixes held and moving parts.
    static constexpr bool kWholeValueSteps = true;
    static float& At(Quaternionf& v, int i) { return v[i]; }
    static float At(const Quaternionf& v, int i) { return v[i]; }
    static Quaternionf Filled(float f) { return Quaternionf(f, f, f, f); }
};

bool IsFiniteBits(float value)
{
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    // An exponent field of all ones means infinity or NaN. For 1.0f the bits are 0x3F800000, which
    // differ from the mask, so it counts as finite.
    return (bits & 0x7F800000u) != 0x7F800000u;
}

// Which components of a segment hold the left key's value.
template<typename T>
void SteppedComponents(const T& outSlope, const T& inSlope, bool stepped[4])
{
    typedef CurveValue<T> V;
    bool any = false;
    for (int c = 0; c < V::kCount; ++c)
    {
        // Only +infinity marks a step, on either side of the segment. For a vector with an out
        // slope of (infinity, 0, 0) only x is held; entries past kCount are left unset.
        stepped[c] = V::At(outSlope, c) == kInfinity || V::At(inSlope, c) == kInfinity;
        any = any || stepped[c];
    }
    if (V::kWholeValueSteps)
        for (int c = 0; c < V::kCount; ++c)
            stepped[c] = any;
}

template<typename T>
T EvaluateCache(const CurveEvaluationCache<T>& cache, float time)
{
    // The coefficients run from the cube down to the constant and apply to the time since
    // startTime, so at startTime the result is the left key's value. The caller has to check that
    // the time lies in the cached range.
    typedef CurveValue<T> V;
    float d = time - cache.startTime;
    T result;
    for (int c = 0; c < V::kCount; ++c)
    {
        float c0 = V::At(cache.coefficients[0], c), c1 = V::At(cache.coefficients[1], c);
        float c2 = V::At(cache.coefficients[2], c), c3 = V::At(cache.coefficients[3], c);
        V::At(result, c) = ((c0 * d + c1) * d + c2) * d + c3;
    }
    return result;
}

template<typename T>
void SetConstantCache(CurveEvaluationCache<T>& cache, float startTime, float endTime, const T& value)
{
    // With the three upper coefficients at zero, a later hit in EvaluateCache yields the value for
    // a finite time in the range, with no special case for constants.
    cache.startTime = startTime;
    cache.endTime = endTime;
    cache.coefficients[0] = cache.coefficients[1] = cache.coefficients[2] = CurveValue<T>::Filled(0.0f);
    cache.coefficients[3] = value;
}

// first + (t - first) modulo range; a zero range has one period only, its start.
float RepeatTime(float t, float first, float range)
{
    // Written as a negated comparison so that a NaN range also ends here instead of reaching the
    // division.
    if (!(range > 0.0f))
        return first;
    // Floor, unlike truncation, also brings times before the first key into range. With first 1
    // and range 2, t = 6.5 gives 1 + (5.5 - 4) = 2.5, and t = 0.5 gives 1 + (-0.5 + 2) = 2.5.
    return first + ((t - first) - range * std::floor((t - first) / range));
}

float PingPongTime(float t, float first, float range)
{
    if (!(range > 0.0f))
        return first;
    // The period is two ranges, and u runs from -range to range across it, so that its absolute
    // value folds the second half back. With first 0 and range 2, t = 3 gives u = 1 and the result
    // 1, the mirror of 3 about the last key.
    float u = (t - first) - 2.0f * range * std::floor((t - first) / (2.0f * range)) - range;
    return first + (range - std::fabs(u));
}

// Four times of one segment at once.
using FourTimes = FourLanes::Lanes4;

// The cubic at s, the time's place in the segment's span, from the keys' values and their
// slopes scaled by the span.
template<typename Times>
[[gnu::always_inline]] inline void HermiteAt(const Times& s, float v1, float m1, float v2, float m2, Times& value)
{
    // At s = 0 the four weights are 1, 0, 0, 0 and at s = 1 they are 0, 0, 1, 0, so the segment
    // meets both keys. At s = 0.5 the value is (v1 + v2) / 2 + (m1 - m2) / 8.
    Times s2 = s * s;
    Times s3 = s2 * s;
    value = (2.0f * s3 - 3.0f * s2 + 1.0f) * v1 + (s3 - 2.0f * s2 + s) * m1 + (3.0f * s2 - 2.0f * s3) * v2 + (s3 - s2) * m2;
}

// The Hermite segment at time t, for one time (float) or a vector of them (four, eight or
// sixteen): each lane takes the same arithmetic in the same order. The times go by
// reference, so that the wide forms' vectors never cross a call.
template<typename Times>
[[gnu::always_inline]] inline void InterpolateHermiteInto(float t1, float v1, float out1, float t2, float v2, float in2, const Times& t, Times& value)
{
    float dx = t2 - t1;
    Times s;
    float m1, m2;
    // Two keys at one time give the left key's value, with no division by the zero span. Otherwise
    // the slopes, which are per unit of time, are scaled by the span because s runs from 0 to 1.
    if (dx != 0.0f)
    {
        s = (t - t1) / dx;
        m1 = dx * out1;
        m2 = dx * in2;
    }
    else
    {
        s = Times{};
        m1 = m2 = 0.0f;
    }
    HermiteAt(s, v1, m1, v2, m2, value);
}

template<typename Times>
Times InterpolateHermite(float t1, float v1, float out1, float t2, float v2, float in2, Times t)
{
    Times value;
    InterpolateHermiteInto(t1, v1, out1, t2, v2, in2, t, value);
    return value;
}

#if NUVRO_CURVE_WIDE_LANES
// One set of switches for all curves. EvaluateUncachedMany reads it while choosing a sampler, and
// the two Allow functions at the end change it.
LaneWidthSwitches s_CurveLanes;

using EightTimes = float __attribute__((vector_size(32)));
using SixteenTimes = float __attribute__((vector_size(64)));

// Blocks of eight or sixteen times from i, as long as each falls in the plain Hermite
// segment from `left` to `right` (from left's time up to right's), sampled in lanes by the
// four-lane arithmetic; return the first time not sampled.
__attribute__((target("avx2"))) int SampleSegmentInEightLanes(const Keyframe& left, const Keyframe& right, const float* times, float* values, int i, int count)
{
    // The span and the scaled slopes once, in locals (the stores to `values` could alias
    // the keys): a block is sampled only where its times lie in [t1, t2), so the span is
    // not zero there and each block takes InterpolateHermite's arithmetic for a span.
    const float t1 = left.time, t2 = right.time, v1 = left.value, v2 = right.value;
    const float dx = t2 - t1, m1 = dx * left.outSlope, m2 = dx * right.inSlope;
    const __m256 low = _mm256_set1_ps(t1), high = _mm256_set1_ps(t2);
    for (; i + 8 <= count; i += 8)
    {
        const __m256 t = _mm256_loadu_ps(times + i);
        // The range is half-open, because a time equal to the right key's belongs to the next
        // segment. The ordered comparisons are false for NaN, so a NaN time also ends the run.
        const __m256 inside = _mm256_and_ps(_mm256_cmp_ps(t, low, _CMP_GE_OQ), _mm256_cmp_ps(t, high, _CMP_LT_OQ));
        // One time outside stops the whole block, and i still points at its first time for the
        // caller to go on from. With count 20 and all times inside, blocks start at 0 and 8 and
        // the result is 16.
        if (_mm256_movemask_ps(inside) != 0xFF)
            break;
        EightTimes sampled;
        HermiteAt((EightTimes(t) - t1) / dx, v1, m1, v2, m2, sampled);
        std::memcpy(values + i, &sampled, sizeof(sampled));
    }
    return i;
}

// The target attribute allows AVX-512 instructions here whatever the rest of the build uses, so
// the caller must ask s_CurveLanes before calling.
__attribute__((target("avx512f"))) int SampleSegmentInSixteenLanes(const Keyframe& left, const Keyframe& right, const float* times, float* values, int i, int count)
{
    // As in the eight-lane form.
    const float t1 = left.time, t2 = right.time, v1 = left.value, v2 = right.value;
    const float dx = t2 - t1, m1 = dx * left.outSlope, m2 = dx * right.inSlope;
    const __m512 low = _mm512_set1_ps(t1), high = _mm512_set1_ps(t2);
    for (; i + 16 <= count; i += 16)
    {
        const __m512 t = _mm512_loadu_ps(times + i);
        // The comparison yields one bit per time, so all sixteen inside reads 0xFFFF.
        const __mmask16 inside = _mm512_cmp_ps_mask(t, low, _CMP_GE_OQ) & _mm512_cmp_ps_mask(t, high, _CMP_LT_OQ);
        if (inside != 0xFFFF)
            break;
        SixteenTimes sampled;
        HermiteAt((SixteenTimes(t) - t1) / dx, v1, m1, v2, m2, sampled);
        std::memcpy(values + i, &sampled, sizeof(sampled));
    }
    return i;
}
#endif

float InterpolateHermiteScalar(float t1, float v1, float out1, float t2, float v2, float in2, float t)
{
    return InterpolateHermite(t1, v1, out1, t2, v2, in2, t);
}

// Treats the segment as a Bezier curve in both time and value. It first finds the parameter u at
// which the curve's time reaches t, then evaluates the value at that u.
float InterpolateWeightedScalar(float t1, float v1, float out1, float w1, float t2, float v2, float in2, float w2, float t)
{
    float dx = t2 - t1;
    if (dx == 0.0f)
        return v1;
    float s = (t - t1) / dx;
    float m1 = dx * out1;
    float m2 = dx * in2;
    // The in weight is measured back from the right key, so its control point sits at 1 - w2 of
    // the span.
    float u = FindBezierParameter(s, w1, 1.0f - w2);
    float p1 = v1 + w1 * m1;
    float p2 = v2 - w2 * m2;
    float iu = 1.0f - u;
    return iu * iu * iu * v1 + 3.0f * u * iu * iu * p1 + 3.0f * u * u * iu * p2 + u * u * u * v2;
}

template<typename T>
T InterpolateKeys(const KeyframeTpl<T>& k1, const KeyframeTpl<T>& k2, float t)
{
    typedef CurveValue<T> V;
    // Bit 1 of the left key's mode turns on its out weight and bit 0 of the right key's mode its
    // in weight. One of them is enough to make the segment weighted; the other side then uses one
    // third.
    bool weighted = (k1.weightedMode & 2) != 0 || (k2.weightedMode & 1) != 0;
    bool stepped[4];
    SteppedComponents(k1.outSlope, k2.inSlope, stepped);
    T result;
    for (int c = 0; c < V::kCount; ++c)
    {
        float value;
        // Steps are tested before weights, which also keeps infinite slopes out of the arithmetic
        // below.
        if (stepped[c])
        {
            value = V::At(k1.value, c);
        }
        else if (weighted)
        {
            float w1 = (k1.weightedMode & 2) ? V::At(k1.outWeight, c) : kOneThird;
            float w2 = (k2.weightedMode & 1) ? V::At(k2.inWeight, c) : kOneThird;
            value = InterpolateWeightedScalar(k1.time, V::At(k1.value, c), V::At(k1.outSlope, c), w1, k2.time, V::At(k2.value, c),
                                              V::At(k2.inSlope, c), w2, t);
        }
        else
        {
            value = InterpolateHermiteScalar(k1.time, V::At(k1.value, c), V::At(k1.outSlope, c), k2.time, V::At(k2.value, c),
                                             V::At(k2.inSlope, c), t);
        }
        V::At(result, c) = value;
    }
    return result;
}

// The Hermite cubic of one segment in time since its left key; the span is at least
// 1e-4 so that keys at one time give a finite cubic.
void SegmentCubic(float leftTime, float leftValue, float outSlope, float rightTime, float rightValue, float inSlope,
                  bool stepped, float coefficients[4])
{
    float dx = std::max(rightTime - leftTime, 0.0001f);
    float k = 1.0f / (dx * dx);
    float dy = rightValue - leftValue;
    // The Hermite form rewritten in powers of the time since the left key. For keys (0, 0) and (2,
    // 4) with flat slopes, k is 0.25, c0 is -1 and c1 is 3; two units in, -8 + 12 = 4 meets the
    // right key.
    float c0 = k * (outSlope * dx + inSlope * dx - dy - dy) / dx;
    float c1 = k * (3.0f * dy - 2.0f * outSlope * dx - inSlope * dx);
    float c2 = outSlope;
    // An infinite slope has already spoiled these three, so they are replaced and only the left
    // value remains.
    if (stepped)
        c0 = c1 = c2 = 0.0f;
    coefficients[0] = c0;
    coefficients[1] = c1;
    coefficients[2] = c2;
    coefficients[3] = leftValue;
}

// Real cube root as exp(ln(x) / 3): the logarithm in single precision, the division and
// the exponential in double precision.
float CubeRoot(float x)
{
    // The logarithm needs a positive argument, so negative values use the odd symmetry of the
    // root. Zero still works: its logarithm is -infinity, whose exponential is 0.
    if (x < 0.0f)
        return -CubeRoot(-x);
    return static_cast<float>(std::exp(static_cast<double>(std::log(x)) / 3.0));
}

bool InUnitRange(float u)
{
    // False for NaN, so a failed square root in the solver leads to the fallback value.
    return u >= 0.0f && u <= 1.0f;
}
}

// Solves A*u^3 + B*u^2 + C*u = s for u, which is the Bezier time curve with ends 0 and 1 and
// control points a and b, multiplied out. When no root lies in [0, 1], the result is the end
// nearer to s.
float FindBezierParameter(float s, float a, float b)
{
    float A = 3.0f * a - 3.0f * b + 1.0f;
    float B = 3.0f * b - 6.0f * a;
    float C = 3.0f * a;
    float fallback = s < 0.5f ? 0.0f : 1.0f;

    // The leading coefficient is a divisor in each form, so a nearly zero one drops the equation
    // to the next lower degree.
    if (std::fabs(A) > 0.001f)
    {
        // Shifting u by p removes the square term, and the sign of D then tells how many real
        // roots there are. With D at or above zero, the sum of two cube roots gives the root
        // directly.
        float p = -B / (3.0f * A);
        float q = p * p * p + (B * C + 3.0f * A * s) / (6.0f * A * A);
        float r = C / (3.0f * A) - p * p;
        float D = q * q + r * r * r;
        if (D >= 0.0f)
        {
            float root = std::sqrt(D);
            float u = p + CubeRoot(q + root) + CubeRoot(q - root);
            return InUnitRange(u) ? u : fallback;
        }
        // With D below zero there are three real roots, spaced a third of a turn apart in angle,
        // and the first one in range is used. For a = 0, b = 1, s = 0.5 they are about 1.366,
        // -0.366 and 0.5, so the third is returned.
        float theta = std::atan2(std::sqrt(-D), q);
        float rho = CubeRoot(std::sqrt(q * q - D));
        const float offsets[3] = {0.0f, 2.0943952f, -2.0943952f};
        for (float offset : offsets)
        {
            float u = p + 2.0f * rho * std::cos(theta / 3.0f + offset);
            if (InUnitRange(u))
                return u;
        }
        return fallback;
    }
    if (std::fabs(B) > 0.001f)
    {
        // Both roots of the quadratic are tried. For a = 0, b = 1/3, s = 0.25, e is 1, so the
        // first gives -0.5, which is rejected, and the second 0.5.
        float e = std::sqrt(C * C + 4.0f * B * s);
        float u = (-C - e) / (2.0f * B);
        if (InUnitRange(u))
            return u;
        u = (e - C) / (2.0f * B);
        if (InUnitRange(u))
            return u;
        return fallback;
    }
    if (std::fabs(C) > 0.001f)
    {
        // The parameter of a Bezier segment lies in [0, 1]; times outside the segment
        // would otherwise extrapolate the cubic far beyond its end points.
        return std::fmin(std::fmax(s / C, 0.0f), 1.0f);
    }
    // NaN control points end here, since they fail each of the comparisons above.
    return 0.0f;
}

namespace
{
// The segment search of FindSegment, inlined where a loop searches for many times.
template<typename Keyframe>
[[gnu::always_inline]] inline void FindSegmentOf(const Keyframe* keys, int n, float t, int hint, int& lhs, int& rhs)
{
    // A caller-owned cache may carry the hint of another curve.
    if (hint >= 0 && hint < n)
    {
        // Playback mostly moves a little at a time, so the hinted segment and its two neighbours
        // in the direction of t are tried before the full search. With key times equal to their
        // indices, hint 4 and t = 5.5 give keys 5 and 6 on the second try.
        if (keys[hint].time < t)
        {
            for (int i = 0; i < 3; ++i)
            {
                if (hint + 1 + i < n && keys[hint + 1 + i].time > t)
                {
                    lhs = hint + i;
                    rhs = std::min(hint + i + 1, n - 1);
                    return;
                }
            }
        }
        else
        {
            for (int i = 0; i < 3; ++i)
            {
                if (hint - i >= 0 && keys[hint - i].time <= t)
                {
                    lhs = hint - i;
                    // At the last key there is no right neighbour, so both indices name that key.
                    rhs = std::min(hint - i + 1, n - 1);
                    return;
                }
            }
        }
    }
    // First key whose time is greater than t.
    int low = 0, count = n;
    while (count > 0)
    {
        int step = count / 2;
        int middle = low + step;
        // A time equal to a key's moves on to the right, so it starts that key's segment. For key
        // times 0, 1, 2 and t = 1, low ends at 2 and the segment runs from key 1 to key 2.
        if (!(t < keys[middle].time))
        {
            low = middle + 1;
            count -= step + 1;
        }
        else
        {
            count = step;
        }
    }
    // Rounding in the repeat wrap may land a hair before the first key; that time
    // belongs to the first segment.
    lhs = std::max(low - 1, 0);
    // From the last key's time onwards low equals n, and both indices become n - 1.
    rhs = std::min(std::max(low, lhs), n - 1);
}
} // namespace

template<typename T>
KeyframeTpl<T>::KeyframeTpl()
{
    time = 0.0f;
    value = inSlope = outSlope = CurveValue<T>::Filled(0.0f);
    weightedMode = kNotWeighted;
    inWeight = outWeight = CurveValue<T>::Filled(kOneThird);
}

template<typename T>
KeyframeTpl<T>::KeyframeTpl(float inTime, const T& inValue)
{
    time = inTime;
    value = inValue;
    inSlope = outSlope = CurveValue<T>::Filled(0.0f);
    weightedMode = kNotWeighted;
    inWeight = outWeight = CurveValue<T>::Filled(kOneThird);
}

template<typename T>
void CurveEvaluationCache<T>::Invalidate()
{
    leftKey = 0;
    // An infinite start fails the test startTime <= t for finite times, and the infinite end fails
    // t < endTime for infinity, so the next lookup has to miss.
    startTime = kInfinity;
    endTime = kInfinity;
    coefficients[0] = coefficients[1] = coefficients[2] = coefficients[3] = CurveValue<T>::Filled(0.0f);
}

template<typename T>
AnimationCurveTpl<T>::AnimationCurveTpl()
    : m_Curve(kMemDynamicArray), m_PreInfinity(kWrapClamp), m_PostInfinity(kWrapClamp), m_RotationOrder(4)
{
}

template<typename T>
void AnimationCurveTpl<T>::InvalidateCache()
{
    // Both caches hold coefficients computed from the keys and would go on giving old values after
    // an edit. Caches owned by callers are not reached from here; their owners have to invalidate
    // them.
    m_EvaluationCache.Invalidate();
    m_ClampEvaluationCache.Invalidate();
}

template<typename T>
void AnimationCurveTpl<T>::FindSegment(float t, int hint, int& lhs, int& rhs) const
{
    // Needs at least one key: with none, rhs comes out as -1.
    FindSegmentOf(m_Curve.data(), GetKeyCount(), t, hint, lhs, rhs);
}

template<typename T>
void AnimationCurveTpl<T>::BuildSegmentCache(Cache& cache, int lhs, int rhs, float offset) const
{
    typedef CurveValue<T> V;
    const Keyframe& left = m_Curve[lhs];
    const Keyframe& right = m_Curve[rhs];
    cache.leftKey = lhs;
    // The offset moves the segment into the repeat period being played, while the cubic itself
    // stays the same because it counts from startTime. With keys at 0 and 2 and t = 5, the wrapped
    // time is 1, the offset 4 and the cached range 4 to 6.
    cache.startTime = left.time + offset;
    cache.endTime = right.time + offset;

    bool stepped[4];
    SteppedComponents(left.outSlope, right.inSlope, stepped);
    for (int c = 0; c < V::kCount; ++c)
    {
        float coefficients[4];
        SegmentCubic(left.time, V::At(left.value, c), V::At(left.outSlope, c), right.time, V::At(right.value, c),
                     V::At(right.inSlope, c), stepped[c], coefficients);
        for (int k = 0; k < 4; ++k)
            V::At(cache.coefficients[k], c) = coefficients[k];
    }
}

template<typename T>
void AnimationCurveTpl<T>::GetSegmentCoefficients(int i, int j, float coefficients[4]) const
{
    typedef CurveValue<T> V;
    const Keyframe& left = m_Curve[i];
    const Keyframe& right = m_Curve[j];
    bool stepped[4];
    SteppedComponents(left.outSlope, right.inSlope, stepped);
    // Gives the cubic of the first component only, and takes no account of weights.
    SegmentCubic(left.time, V::At(left.value, 0), V::At(left.outSlope, 0), right.time, V::At(right.value, 0),
                 V::At(right.inSlope, 0), stepped[0], coefficients);
}

template<typename T>
float AnimationCurveTpl<T>::WrapTimeIntoRange(float t) const
{
    float first = m_Curve[0].time;
    float last = m_Curve[m_Curve.size() - 1].time;
    float range = last - first;
    int32_t mode;
    // Times on the first or last key, and NaN, fail both comparisons and come back unchanged.
    if (t < first)
        mode = m_PreInfinity;
    else if (t > last)
        mode = m_PostInfinity;
    else
        return t;
    if (mode == kWrapClamp)
        return t < first ? first : last;
    if (mode == kWrapPingPong)
        return PingPongTime(t, first, range);
    return RepeatTime(t, first, range);
}

template<typename T>
T AnimationCurveTpl<T>::EvaluateUncached(float t) const
{
    const int n = GetKeyCount();
    if (n == 0)
        return CurveValue<T>::Filled(0.0f);
    if (n == 1)
        return m_Curve[0].value;
    float w = WrapTimeIntoRange(t);
    int lhs, rhs;
    // The cache is read only for its hint here, not refilled. The search checks the hint against
    // the key times before using it.
    FindSegment(w, m_EvaluationCache.leftKey, lhs, rhs);
    return InterpolateKeys(m_Curve[lhs], m_Curve[rhs], w);
}

template<typename T>
void AnimationCurveTpl<T>::EvaluateUncachedMany(const float* times, T* values, int count) const
{
    const int n = GetKeyCount();
    if (n < 2)
    {
        // No keys give zero and a single key gives its value at every time, so neither needs a
        // search.
        const T value = n == 0 ? CurveValue<T>::Filled(0.0f) : m_Curve[0].value;
        for (int i = 0; i < count; ++i)
            values[i] = value;
        return;
    }
    const int hint = m_EvaluationCache.leftKey;
    const float first = m_Curve[0].time;
    const float last = m_Curve[n - 1].time;
    // The same steps as EvaluateUncached for two or more keys, with the hint and the end times
    // read once for the whole batch.
    const auto evaluateOne = [&](float t) {
        // Times inside the keys' range are not wrapped; only the others pay the call.
        const float w = t >= first && t <= last ? t : WrapTimeIntoRange(t);
        int lhs, rhs;
        FindSegmentOf(m_Curve.data(), n, w, hint, lhs, rhs);
        return InterpolateKeys(m_Curve[lhs], m_Curve[rhs], w);
    };
    int i = 0;
    if constexpr (std::is_same_v<T, float>)
    {
        // Four times at once where all four fall in one plain Hermite segment, as the
        // neighbouring places of a sampled line mostly do. Times from the hinted key up to
        // the next key's are that segment's, which the search would find: they are checked
        // in lanes first. Only a segment inside the first and last keys' times holds times
        // that need no wrap, which keys out of order need not give.
        const bool hintedPlain = hint >= 0 && hint + 1 < n && (m_Curve[hint].weightedMode & 2) == 0 && (m_Curve[hint + 1].weightedMode & 1) == 0 &&
                                 m_Curve[hint].outSlope != kInfinity && m_Curve[hint + 1].inSlope != kInfinity && m_Curve[hint].time >= first &&
                                 m_Curve[hint + 1].time <= last;
        for (; i + 4 <= count; i += 4)
        {
#if NUVRO_CURVE_WIDE_LANES
            if (hintedPlain && s_CurveLanes.UseEightLanes())
            {
                const int sampled = s_CurveLanes.UseSixteenLanes() ? SampleSegmentInSixteenLanes(m_Curve[hint], m_Curve[hint + 1], times, values, i, count)
                                                                   : SampleSegmentInEightLanes(m_Curve[hint], m_Curve[hint + 1], times, values, i, count);
                // No progress means that the block at i is not wholly inside the hinted segment;
                // the four-lane code below then handles its first four times.
                if (sampled > i)
                {
                    // The loop's step follows, so the blocks stop four short.
                    i = sampled - 4;
                    continue;
                }
            }
#endif
            if (hintedPlain)
            {
                const Keyframe& left = m_Curve[hint];
                const Keyframe& right = m_Curve[hint + 1];
                const FourTimes t = FourLanes::Load4(times + i);
                // One bit per time, so 0xF means that the whole group lies in the hinted segment
                // and zero means that none of it does.
                const uint32_t inside = FourLanes::LaneBits4((t >= left.time) & (t < right.time));
                if (inside != 0)
                {
                    const FourTimes sampled = InterpolateHermite(left.time, left.value, left.outSlope, right.time, right.value, right.inSlope, t);
                    if (inside == 0xFu)
                    {
                        std::memcpy(values + i, &sampled, sizeof(sampled));
                        continue;
                    }
                    // The times outside the segment (a sampled line's last place, at the last
                    // key's time) one at a time, the others from the lanes.
                    for (int lane = 0; lane < 4; ++lane)
                        values[i + lane] = (inside >> lane) & 1u ? sampled[lane] : evaluateOne(times[i + lane]);
                    continue;
                }
            }
            FourTimes w;
            int lhs[4], rhs[4];
            for (int lane = 0; lane < 4; ++lane)
            {
                const float t = times[i + lane];
                // Wrapping and searching stay one time after another; only the cubic is shared
                // among the lanes.
                w[lane] = t >= first && t <= last ? t : WrapTimeIntoRange(t);
                FindSegmentOf(m_Curve.data(), n, w[lane], hint, lhs[lane], rhs[lane]);
            }
            // Lane 0's keys stand for the whole group only if the oneSegment test below holds.
            const Keyframe& left = m_Curve[lhs[0]];
            const Keyframe& right = m_Curve[rhs[0]];
            const bool oneSegment = lhs[1] == lhs[0] && lhs[2] == lhs[0] && lhs[3] == lhs[0] && rhs[1] == rhs[0] && rhs[2] == rhs[0] && rhs[3] == rhs[0];
            const bool weighted = (left.weightedMode & 2) != 0 || (right.weightedMode & 1) != 0;
            const bool stepped = left.outSlope == kInfinity || right.inSlope == kInfinity;
            if (oneSegment && !weighted && !stepped)
            {
                const FourTimes sampled = InterpolateHermite(left.time, left.value, left.outSlope, right.time, right.value, right.inSlope, w);
                std::memcpy(values + i, &sampled, sizeof(sampled));
                continue;
            }
            // Mixed, weighted or stepped groups are finished one time each from the indices
            // already found.
            for (int lane = 0; lane < 4; ++lane)
                values[i + lane] = InterpolateKeys(m_Curve[lhs[lane]], m_Curve[rhs[lane]], w[lane]);
        }
    }
    // Takes the last one to three floats that do not fill a group, and the whole array for the
    // other value types.
    for (; i < count; ++i)
        values[i] = evaluateOne(times[i]);
}

template<typename T>
T AnimationCurveTpl<T>::Evaluate(float t, Cache* cache) const
{
    const int n = GetKeyCount();
    if (n == 1)
        return m_Curve[0].value;
    Cache& c = cache != nullptr ? *cache : m_EvaluationCache;
    // The range is half-open so that a time on the next key misses and loads the next segment.
    // This test runs before the keys are looked at, and so relies on edits having invalidated the
    // cache.
    if (c.startTime <= t && t < c.endTime)
        return EvaluateCache(c, t);
    if (n == 0 || !IsFiniteBits(m_Curve[0].time) || !IsFiniteBits(m_Curve[n - 1].time))
        return CurveValue<T>::Filled(0.0f);

    float first = m_Curve[0].time;
    float last = m_Curve[n - 1].time;
    float range = last - first;
    float w, offset;
    if (t >= last)
    {
        if (m_PostInfinity == kWrapClamp)
        {
            // From the last key on the value is constant, so one fill serves all later times. The
            // value is returned directly, because evaluating the cubic at an infinite time would
            // multiply zero by infinity.
            SetConstantCache(c, last, kInfinity, m_Curve[n - 1].value);
            return c.coefficients[3];
        }
        // Ping-pong plays every other period backwards, which a forward cubic with a time offset
        // cannot express, so it is not cached.
        if (m_PostInfinity != kWrapRepeat)
            return EvaluateUncached(t);
        // The clamp keeps rounding in the wrap from leaving the range of the keys.
        w = std::clamp(RepeatTime(t, first, range), first, last);
        offset = t - w;
    }
    else if (t < first || std::isnan(t))
    {
        if (m_PreInfinity == kWrapClamp)
        {
            // The range reaches back 1000 units so that nearby earlier times also hit: t = -5 with
            // the first key at 0 caches -1005 to 0. A NaN time gives a NaN start, which never
            // matches.
            SetConstantCache(c, t - 1000.0f, first, m_Curve[0].value);
            return c.coefficients[3];
        }
        if (m_PreInfinity != kWrapRepeat)
            return EvaluateUncached(t);
        w = RepeatTime(t, first, range);
        offset = t - w;
    }
    else
    {
        w = t;
        offset = 0.0f;
    }

    int lhs, rhs;
    FindSegment(w, c.leftKey, lhs, rhs);
    // A weighted segment is not a cubic in time, so it cannot go into the cache.
    if ((m_Curve[lhs].weightedMode & 2) != 0 || (m_Curve[rhs].weightedMode & 1) != 0)
        return EvaluateUncached(t);
    BuildSegmentCache(c, lhs, rhs, offset);
    return EvaluateCache(c, t);
}

template<typename T>
T AnimationCurveTpl<T>::EvaluateClamped(float t, Cache* cache) const
{
    const int n = GetKeyCount();
    if (n == 1)
        return m_Curve[0].value;
    if (n == 0)
        return CurveValue<T>::Filled(0.0f);
    // A cache separate from Evaluate's, because that one may hold a repeated period outside the
    // keys' range, where this method must return an end value.
    Cache& c = cache != nullptr ? *cache : m_ClampEvaluationCache;
    if (c.startTime <= t && t < c.endTime)
        return EvaluateCache(c, t);
    float first = m_Curve[0].time;
    float last = m_Curve[n - 1].time;
    if (t > last)
    {
        SetConstantCache(c, last, kInfinity, m_Curve[n - 1].value);
        return c.coefficients[3];
    }
    if (t < first)
    {
        SetConstantCache(c, t - 1000.0f, first, m_Curve[0].value);
        return c.coefficients[3];
    }
    int lhs, rhs;
    FindSegment(t, c.leftKey, lhs, rhs);
    // The time is already within the keys' range here, so the wrap modes that EvaluateUncached
    // applies have no effect.
    if ((m_Curve[lhs].weightedMode & 2) != 0 || (m_Curve[rhs].weightedMode & 1) != 0)
        return EvaluateUncached(t);
    BuildSegmentCache(c, lhs, rhs, 0.0f);
    return EvaluateCache(c, t);
}

template<typename T>
int AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();
    // First key whose time is not less than the new one.
    int index = static_cast<int>(std::lower_bound(m_Curve.begin(), m_Curve.end(), key,
                                                  [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; }) -
                                 m_Curve.begin());
    if (index < GetKeyCount())
    {
        float existing = m_Curve[index].time;
        // Neither time being less means they are equal, and the new key is refused with -1. A NaN
        // time is refused in the same way once the curve has keys.
        if (!(existing < key.time) && !(key.time < existing))
            return -1;
    }
    // Inserting at the lower bound keeps the keys sorted, which the searches depend on: time 2
    // added to 0, 1, 3 goes in at index 2.
    m_Curve.insert(m_Curve.begin() + index, key);
    return index;
}

template<typename T>
void AnimationCurveTpl<T>::InsertKeys(int position, int count, const Keyframe& key)
{
    if (count <= 0)
        return;
    // Only the position is brought into range; the key's time is not compared with its neighbours,
    // so the order of times is up to the caller.
    position = std::clamp(position, 0, GetKeyCount());
    Keyframe copy = key; // key may live inside this array
    size_t oldSize = m_Curve.size();
    m_Curve.resize_initialized(oldSize + static_cast<size_t>(count));
    // Moves the tail from its end backwards, so that no key is overwritten before it is copied.
    // With keys A, B, C, position 1 and count 2, C goes to 4 and B to 3, freeing 1 and 2.
    for (size_t i = oldSize; i-- > static_cast<size_t>(position);)
        m_Curve[i + count] = m_Curve[i];
    for (int i = 0; i < count; ++i)
        m_Curve[position + i] = copy;
}

template<typename T>
void AnimationCurveTpl<T>::AssignKeys(const Keyframe* begin, const Keyframe* end)
{
    m_Curve.assign(begin, end);
    // Has to come before the sort, since NaN times would break the ordering that std::sort
    // requires.
    DropNonFiniteKeys();
    InvalidateCache();
    // Unlike AddKey, this keeps keys that share a time, and their order among themselves is
    // unspecified.
    std::sort(m_Curve.begin(), m_Curve.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
    InvalidateCache();
}

template<typename T>
void AnimationCurveTpl<T>::DropNonFiniteKeys()
{
    typedef CurveValue<T> V;
    size_t kept = 0;
    for (size_t i = 0; i < m_Curve.size(); ++i)
    {
        bool finite = IsFiniteBits(m_Curve[i].time);
        for (int c = 0; c < V::kCount; ++c)
            finite = finite && IsFiniteBits(V::At(m_Curve[i].value, c));
        // Compacts in place: kept never passes i, so no unread key is overwritten and the order
        // stays. Slopes are not checked, because an infinite slope is a valid step.
        if (finite)
            m_Curve[kept++] = m_Curve[i];
    }
    m_Curve.resize_initialized(kept);
}

template<typename T>
void AnimationCurveTpl<T>::EraseKeys(int first, int last)
{
    InvalidateCache();
    first = std::clamp(first, 0, GetKeyCount());
    // Erases the half-open range from first to last. A last below first is raised to it, so a
    // reversed range erases nothing.
    last = std::clamp(last, first, GetKeyCount());
    m_Curve.erase(m_Curve.begin() + first, m_Curve.begin() + last);
}

template<typename T>
void AnimationCurveTpl<T>::ScaleTimeAxis(float factor)
{
    typedef CurveValue<T> V;
    for (Keyframe& key : m_Curve)
    {
        // Slopes are value per unit of time, so they shrink as times stretch: with factor 2, a
        // slope of 3 becomes 1.5 and the shape is kept. The factor must be positive, since zero
        // would divide by zero and a negative one would reverse the order of the keys.
        key.time *= factor;
        for (int c = 0; c < V::kCount; ++c)
        {
            V::At(key.inSlope, c) /= factor;
            V::At(key.outSlope, c) /= factor;
        }
    }
    InvalidateCache();
}

template<typename T>
void AnimationCurveTpl<T>::MakeLinear()
{
    // The first key's in slope and the last key's out slope belong to no segment and are left as
    // they are.
    for (int i = 0; i + 1 < GetKeyCount(); ++i)
        SetLinearSlope(i);
}

template<typename T>
std::pair<float, float> AnimationCurveTpl<T>::GetTimeRange() const
{
    // The inverted range lets a caller merge ranges with min and max without treating an empty
    // curve separately.
    if (m_Curve.empty())
        return std::make_pair(kInfinity, -kInfinity);
    return std::make_pair(m_Curve[0].time, m_Curve[m_Curve.size() - 1].time);
}

template<typename T>
bool AnimationCurveTpl<T>::IsValid() const
{
    if (m_Curve.empty())
        return false;
    std::pair<float, float> range = GetTimeRange();
    // Looks only at the two end times, not at the keys between them or at values.
    return IsFiniteBits(range.first) && IsFiniteBits(range.second);
}

template<typename T>
bool AnimationCurveTpl<T>::HasWeightedKeys() const
{
    // With fewer than two keys there is no segment for a weight to act on.
    if (GetKeyCount() < 2)
        return false;
    for (const Keyframe& key : m_Curve)
        if (key.weightedMode != 0)
            return true;
    return false;
}

template<typename T>
void AnimationCurveTpl<T>::SetLinearSlope(int i)
{
    typedef CurveValue<T> V;
    if (GetKeyCount() < 2 || i < 0 || i + 1 >= GetKeyCount())
        return;
    Keyframe& a = m_Curve[i];
    Keyframe& b = m_Curve[i + 1];
    for (int c = 0; c < V::kCount; ++c)
    {
        // Sets the facing slopes of both keys to the slope of the straight line between them,
        // replacing a step if there was one. Keys (1, 2) and (3, 8) give -6 / -2 = 3. The two
        // times have to differ.
        float slope = (V::At(a.value, c) - V::At(b.value, c)) / (a.time - b.time);
        V::At(a.outSlope, c) = slope;
        V::At(b.inSlope, c) = slope;
    }
}

namespace
{
int FloorToInt(float v)
{
    // Converting a float beyond the range of int is undefined, so the caller bounds v first.
    return v >= 0.0f ? static_cast<int>(v) : static_cast<int>(v - 0.99999994f);
}
}

template<typename T>
bool AnimationCurveTpl<T>::BakeWeightedSegments(AnimationCurveTpl& destination, float sampleRate) const
{
    const int n = GetKeyCount();
    if (n < 2)
        return false;
    bool met = false;
    for (int k = 0; k + 1 < n; ++k)
    {
        const Keyframe& left = m_Curve[k];
        const Keyframe& right = m_Curve[k + 1];
        bool weighted = (left.weightedMode & 2) != 0 || (right.weightedMode & 1) != 0;
        // Until the first weighted segment nothing is written, so a curve without one leaves the
        // destination untouched and returns false. After it, plain segments only add their right
        // key.
        if (!weighted)
        {
            if (met)
                destination.AppendKey(right);
            continue;
        }
        if (!met)
        {
            for (int i = 0; i < k; ++i)
                destination.AppendKey(m_Curve[i]);
            // The earlier keys are copied on meeting the first weighted segment. This key is
            // rebuilt without its weights but keeps its slopes for the segment on its left.
            Keyframe copy(left.time, left.value);
            copy.inSlope = left.inSlope;
            copy.outSlope = left.outSlope;
            destination.AppendKey(copy);
        }
        int g = destination.GetKeyCount() - 1;
        float startSample = left.time * sampleRate + 0.5f;
        float endSample = right.time * sampleRate + 0.5f;
        // Sample indices are bounded by what an int holds; out-of-range and NaN sample
        // positions are cut at the limits instead of converting unguarded.
        const float kLimit = 2147483520.0f;
        // Samples stay at least half a step from both keys, so none falls on a key. For a segment
        // from 0 to 1 at rate 4, the indices are 1 to 3 and the times 0.25, 0.5 and 0.75.
        int firstSample = FloorToInt(std::fmin(std::fmax(startSample, -kLimit), kLimit)) + 1;
        int endIndex = FloorToInt(std::fmin(std::fmax(endSample, -kLimit), kLimit));
        for (int i = firstSample; i < endIndex; ++i)
        {
            float time = static_cast<float>(i) / sampleRate;
            destination.AppendKey(Keyframe(time, Evaluate(time, nullptr)));
            // g is the key before the one just added, so this straightens the piece between them.
            destination.SetLinearSlope(g);
            g += 1;
        }
        Keyframe end(right.time, right.value);
        // The out slope is kept for the following segment; the in slope is set by the
        // SetLinearSlope call below.
        end.outSlope = right.outSlope;
        destination.AppendKey(end);
        destination.SetLinearSlope(g);
        met = true;
    }
    return met;
}

template<typename T>
int AnimationCurveTpl<T>::ScriptWrapModeFromStored(int32_t stored)
{
    static const int kTable[4] = {4, 2, 8, 0};
    // Values outside the table give 8, the same as a stored 2.
    if (stored < 0 || stored > 3)
        return 8;
    return kTable[stored];
}

template<typename T>
bool AnimationCurveTpl<T>::operator==(const AnimationCurveTpl& other) const
{
    typedef CurveValue<T> V;
    if (GetKeyCount() != other.GetKeyCount())
        return false;
    for (int i = 0; i < GetKeyCount(); ++i)
    {
        const Keyframe& a = m_Curve[i];
        const Keyframe& b = other.m_Curve[i];
        // Comparison is exact, so a NaN time, value, slope or weight makes curves unequal, even a
        // curve and itself. Weights count even when the mode leaves them unused; the caches are
        // not compared.
        if (!(a.time == b.time) || a.weightedMode != b.weightedMode)
            return false;
        for (int c = 0; c < V::kCount; ++c)
        {
            if (!(V::At(a.value, c) == V::At(b.value, c)) || !(V::At(a.inSlope, c) == V::At(b.inSlope, c)) ||
                !(V::At(a.outSlope, c) == V::At(b.outSlope, c)) || !(V::At(a.inWeight, c) == V::At(b.inWeight, c)) ||
                !(V::At(a.outWeight, c) == V::At(b.outWeight, c)))
                return false;
        }
    }
    return m_PreInfinity == other.m_PreInfinity && m_PostInfinity == other.m_PostInfinity && m_RotationOrder == other.m_RotationOrder;
}

// The member templates are defined in this source file, so other sources can link only against the
// value types instantiated here.
template struct KeyframeTpl<float>;
template struct KeyframeTpl<Vector3f>;
template struct KeyframeTpl<Quaternionf>;
template struct CurveEvaluationCache<float>;
template struct CurveEvaluationCache<Vector3f>;
template struct CurveEvaluationCache<Quaternionf>;
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;

void AllowCurveWideLanes(bool allowed)
{
#if NUVRO_CURVE_WIDE_LANES
    // Affects every curve in the process, and does nothing in builds without the wide samplers.
    s_CurveLanes.eightLanesAllowed = allowed;
#else
    (void)allowed;
#endif
}

void AllowCurveSixteenLanes(bool allowed)
{
#if NUVRO_CURVE_WIDE_LANES
    s_CurveLanes.sixteenLanesAllowed = allowed;
#else
    (void)allowed;
#endif
}
