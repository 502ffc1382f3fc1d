#pragma once
// Four-particle evaluation of MinMaxCurves. A kernel is instantiated for one form per
// curve group, chosen before its block loop, so that the loop tests no curve mode:
//   scalar            every lane = scalar
//   random-scalar     minScalar + r * (scalar - minScalar)
//   polynomial        the max curve's two-segment cubic at t
//   random-polynomial lo + r * (hi - lo) of the min and max cubics
//   general-curve     AnimationCurve::Evaluate per lane times scalar, blended only where
//                     the curve's own mode is two curves
// Curve time is the age percentage times the float nearest 0.01; random factors come
// from an xorshift128 stream rebuilt from each particle's seed plus a stream constant,
// so a particle keeps its factors for life.

#include <cstdint>
#include <cstring>

#include "Runtime/ParticleSystem/FourLane.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"

enum ParticleCurveForm : int
{
    kCurveFormScalar = 0,
    kCurveFormRandomScalar = 1,
    kCurveFormPolynomial = 2,
    kCurveFormRandomPolynomial = 3,
    kCurveFormGeneral = 4,
    kCurveFormCount = 5,
};

// Stream constants of the particle modules' curve groups.
enum ParticleStreamConstant : uint32_t
{
    kStreamOrbital = 0xD1293BACu,
    kStreamOrbitalOffset = 0x348BBBC3u,
    kStreamRadial = 0xCAB3921Du,
    kStreamLinearVelocity = 0xE0FBD834u,
    kStreamSpeedModifier = 0xBA821F34u,
    kStreamColorBySpeed = 0x40EB95E4u,
};

constexpr uint32_t kParticleSeedMultiplier = 1812433253u;
// The three seeding steps folded into one for streams that draw once.
constexpr uint32_t kParticleSeedToWMultiplier = 0x6AB51B9Du;
constexpr uint32_t kParticleSeedToWOffset = 0x714ACB3Fu;
// The float nearest 0.01 (bits 0x3C23D70A): an age of 100 or 100.00001 gives exactly 1.
constexpr float kAgePercentageToTime = 0.0099999998f;
// Bits 0x34000001: a masked draw of 0x7FFFFF gives exactly 1.
inline float RandomFactorScale()
{
    const uint32_t bits = 0x34000001u;
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}

// The form of a group: tested on its first curve's mode and on the optimized flags of
// all its curves (read in order, stopping at the first clear one).
ParticleCurveForm GetCurveGroupForm(const MinMaxCurve* const* curves, int count);
inline ParticleCurveForm GetCurveForm(const MinMaxCurve& curve)
{
    const MinMaxCurve* one = &curve;
    return GetCurveGroupForm(&one, 1);
}

// Functions of the vector types take one as a parameter: the plain-lane and vector
// builds then have different names, and a test may link both.
inline four::float4 CurveTime4(four::float4 agePercentage)
{
    return agePercentage * four::Splat(kAgePercentageToTime);
}

// Draws 1..N of the stream of each lane's seed plus the constant, as factors in [0, 1].
template<int N>
inline void DrawRandomFactors(four::int4 seeds, uint32_t streamConstant, four::float4 (&factors)[N])
{
    static_assert(N >= 1 && N <= 3);
    using namespace four;
    const int4 x0 = seeds + SplatInt(streamConstant);
    const int4 mask = SplatInt(0x7FFFFFu);
    const float4 scale = Splat(RandomFactorScale());
    if constexpr (N == 1)
    {
        int4 w = MultiplyLow(x0, SplatInt(kParticleSeedToWMultiplier)) + SplatInt(kParticleSeedToWOffset);
        int4 s = x0 ^ ShiftLeft<11>(x0);
        w = w ^ ShiftRight<19>(w) ^ s ^ ShiftRight<8>(s);
        factors[0] = ConvertToFloat(w & mask) * scale;
    }
    else
    {
        const int4 one = SplatInt(1u);
        const int4 multiplier = SplatInt(kParticleSeedMultiplier);
        int4 x = x0;
        int4 y = MultiplyLow(x, multiplier) + one;
        int4 z = MultiplyLow(y, multiplier) + one;
        int4 w = MultiplyLow(z, multiplier) + one;
        for (int k = 0; k < N; ++k)
        {
            int4 s = x ^ ShiftLeft<11>(x);
            x = y;
            y = z;
            z = w;
            w = w ^ ShiftRight<19>(w) ^ s ^ ShiftRight<8>(s);
            factors[k] = ConvertToFloat(w & mask) * scale;
        }
    }
}

// Both segments for every lane, chosen per lane: a time equal to the split takes segment 0.
inline four::float4 EvaluatePolynomial4(const OptimizedPolynomialCurve& curve, four::float4 t)
{
    using namespace four;
    const float* a = curve.segments[0];
    const float* b = curve.segments[1];
    float4 p = Splat(a[0]) * t;
    p = Splat(a[1]) + p;
    p = t * p;
    p = Splat(a[2]) + p;
    p = t * p;
    p = Splat(a[3]) + p;
    const float4 split = Splat(curve.timeValue);
    const float4 u = t - split;
    float4 q = Splat(b[0]) * u;
    q = Splat(b[1]) + q;
    q = u * q;
    q = Splat(b[2]) + q;
    q = u * q;
    q = Splat(b[3]) + q;
    return Select(Greater(t, split), q, p);
}

// The general-curve form of one curve: four keyed evaluations (eight for two curves)
// through the curve's own cache. A curve without the record its mode would read (a
// constant in a group of curves) contributes its own scalar instead.
inline four::float4 EvaluateGeneralCurveForm(const MinMaxCurve& curve, four::float4 t, four::float4 r)
{
    if (curve.maxCurve == nullptr)
        return four::Splat(curve.scalar);
    float times[4], factors[4], out[4];
    four::Store(times, t);
    four::Store(factors, r);
    const AnimationCurve& maxCurve = curve.maxCurve->curve;
    for (int lane = 0; lane < 4; ++lane)
        out[lane] = maxCurve.Evaluate(times[lane]) * curve.scalar;
    if (curve.minMaxState == kMMCTwoCurves && curve.minCurve != nullptr)
    {
        const AnimationCurve& minCurve = curve.minCurve->curve;
        float lo[4];
        for (int lane = 0; lane < 4; ++lane)
            lo[lane] = minCurve.Evaluate(times[lane]) * curve.scalar;
        for (int lane = 0; lane < 4; ++lane)
            out[lane] = lo[lane] + factors[lane] * (out[lane] - lo[lane]);
    }
    return four::Load(out);
}

template<ParticleCurveForm Form>
inline four::float4 EvaluateCurveForm(const MinMaxCurve& curve, four::float4 t, four::float4 r)
{
    using namespace four;
    if constexpr (Form == kCurveFormScalar)
    {
        return Splat(curve.scalar);
    }
    else if constexpr (Form == kCurveFormRandomScalar)
    {
        const float span = curve.scalar - curve.minScalar;
        return Splat(curve.minScalar) + r * Splat(span);
    }
    else if constexpr (Form == kCurveFormPolynomial)
    {
        return EvaluatePolynomial4(curve.maxCurve->polynomial, t);
    }
    else if constexpr (Form == kCurveFormRandomPolynomial)
    {
        const float4 hi = EvaluatePolynomial4(curve.maxCurve->polynomial, t);
        // A one-curve member of a two-curve group has no current min form: its own curve.
        if (curve.minMaxState != kMMCTwoCurves || curve.minCurve == nullptr)
            return hi;
        const float4 lo = EvaluatePolynomial4(curve.minCurve->polynomial, t);
        return lo + r * (hi - lo);
    }
    else
    {
        return EvaluateGeneralCurveForm(curve, t, r);
    }
}

// Whether a form reads the curve time or runs its group's random stream.
constexpr bool FormNeedsTime(ParticleCurveForm form)
{
    return form == kCurveFormPolynomial || form == kCurveFormRandomPolynomial || form == kCurveFormGeneral;
}
constexpr bool FormNeedsRandom(ParticleCurveForm form)
{
    return form == kCurveFormRandomScalar || form == kCurveFormRandomPolynomial || form == kCurveFormGeneral;
}

// Calls body.template operator()<Form>() with the form of the group (one curve, or
// several read in the first one's mode), so that the body's loop is instantiated per form.
template<typename Body>
void WithCurveGroupForm(const MinMaxCurve* const* curves, int count, Body&& body)
{
    switch (GetCurveGroupForm(curves, count))
    {
        case kCurveFormScalar:
            body.template operator()<kCurveFormScalar>();
            break;
        case kCurveFormRandomScalar:
            body.template operator()<kCurveFormRandomScalar>();
            break;
        case kCurveFormPolynomial:
            body.template operator()<kCurveFormPolynomial>();
            break;
        case kCurveFormRandomPolynomial:
            body.template operator()<kCurveFormRandomPolynomial>();
            break;
        default:
            body.template operator()<kCurveFormGeneral>();
            break;
    }
}
template<typename Body>
void WithCurveForm(const MinMaxCurve& curve, Body&& body)
{
    const MinMaxCurve* one = &curve;
    WithCurveGroupForm(&one, 1, static_cast<Body&&>(body));
}

// The curve of one form at four particles: their curve time from their age percentages and,
// for the random forms, one factor from their seeds and the stream constant.
template<ParticleCurveForm Form>
inline four::float4 EvaluateCurveFormAt(const MinMaxCurve& curve, const float* agePercentages, four::int4 seeds, uint32_t streamConstant)
{
    using namespace four;
    float4 t = Zero();
    if constexpr (FormNeedsTime(Form))
        t = CurveTime4(Load(agePercentages));
    float4 r[1] = {Zero()};
    if constexpr (FormNeedsRandom(Form))
        DrawRandomFactors<1>(seeds, streamConstant, r);
    return EvaluateCurveForm<Form>(curve, t, r[0]);
}
