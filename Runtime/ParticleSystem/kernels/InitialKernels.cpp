#include "Runtime/ParticleSystem/kernels/InitialKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/FourLane.h"
#include "Runtime/ParticleSystem/InitialModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

namespace
{
using namespace four;

// The xorshift128 streams of four seeds side by side, each seeded as a single generator is.
struct SeedStreams4
{
    int4 x, y, z, w;

    explicit SeedStreams4(int4 seeds)
    {
        const int4 one = SplatInt(1u);
        const int4 multiplier = SplatInt(kParticleSeedMultiplier);
        x = seeds;
        y = MultiplyLow(x, multiplier) + one;
        z = MultiplyLow(y, multiplier) + one;
        w = MultiplyLow(z, multiplier) + one;
    }
    // The next draw of every lane as a factor in [0, 1].
    float4 NextFactor()
    {
        const int4 s = x ^ ShiftLeft<11>(x);
        x = y;
        y = z;
        z = w;
        w = w ^ ShiftRight<19>(w) ^ s ^ ShiftRight<8>(s);
        return ConvertToFloat(w & SplatInt(0x7FFFFFu)) * Splat(RandomFactorScale());
    }
};

// How a start curve is evaluated four particles at a time; the forms whose four-lane
// evaluation is not the curve's own per-particle one take it lane by lane.
enum StartCurveForm
{
    kStartScalar,
    kStartRandomScalar,
    kStartPolynomial,
    kStartRandomPolynomial,
    kStartPerLane,
};

StartCurveForm StartFormOf(const MinMaxCurve& curve)
{
    switch (curve.minMaxState)
    {
        case kMMCScalar:
            return kStartScalar;
        case kMMCTwoConstants:
            return kStartRandomScalar;
        case kMMCCurve:
            return curve.IsOptimized() ? kStartPolynomial : kStartPerLane;
        case kMMCTwoCurves:
            return curve.IsOptimized() ? kStartRandomPolynomial : kStartPerLane;
        default:
            return kStartPerLane;
    }
}

float4 EvaluateStart(const MinMaxCurve& curve, StartCurveForm form, float4 t, float4 r)
{
    switch (form)
    {
        case kStartScalar:
            return EvaluateCurveForm<kCurveFormScalar>(curve, t, r);
        case kStartRandomScalar:
            return EvaluateCurveForm<kCurveFormRandomScalar>(curve, t, r);
        case kStartPolynomial:
            return EvaluateCurveForm<kCurveFormPolynomial>(curve, t, r);
        case kStartRandomPolynomial:
            return EvaluateCurveForm<kCurveFormRandomPolynomial>(curve, t, r);
        default:
        {
            float times[4], factors[4], out[4];
            Store(times, t);
            Store(factors, r);
            for (int lane = 0; lane < 4; ++lane)
                out[lane] = curve.Evaluate(times[lane], factors[lane]);
            return Load(out);
        }
    }
}

void StoreLanes(float* out, float4 value)
{
    Store(out, value);
}

void StoreSplat(float* out, float value)
{
    Store(out, Splat(value));
}
} // namespace

void StartMainModuleParticles(const InitialModule& module, const InitialStartBatch& batch, RandomGenerator& seeds,
                              ParticleSystemParticles& particles, size_t first, size_t n, float& largestSize)
{
    Assert(first % 4 == 0);
    const StartCurveForm lifetimeForm = StartFormOf(module.startLifetime);
    const StartCurveForm sizeForm = StartFormOf(module.startSize);
    const StartCurveForm sizeYForm = StartFormOf(module.startSizeY);
    const StartCurveForm sizeZForm = StartFormOf(module.startSizeZ);
    const StartCurveForm rotationForm = StartFormOf(module.startRotation);
    const StartCurveForm rotationXForm = StartFormOf(module.startRotationX);
    const StartCurveForm rotationYForm = StartFormOf(module.startRotationY);
    const MinMaxGradient::EvaluateColor32x4Function evaluateColor = MinMaxGradient::SelectEvaluateColor32x4(module.startColor);
    const bool sizes3D = particles.Uses3DSize();
    const bool rotations3D = particles.Uses3DRotation();
    const bool axes = particles.Has(ParticleSystemParticles::kAxisOfRotation);
    const bool inherited = particles.Has(ParticleSystemParticles::kInheritedVelocity);
    const bool angular = particles.Has(ParticleSystemParticles::kAngularVelocity);
    const int integerArrays = particles.GetIntegerArrayCount();

    for (size_t group = 0; group < n; group += 4)
    {
        const size_t i = first + group;
        const size_t lanes = std::min<size_t>(4, n - group);
        // Seeds in particle order; the padding lanes draw none.
        uint32_t laneSeeds[4] = {0, 0, 0, 0};
        float laneTimes[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (size_t lane = 0; lane < lanes; ++lane)
        {
            const size_t k = group + lane;
            laneSeeds[lane] = seeds.Get();
            const float u = k < batch.rateCount ? std::clamp(batch.spacing * (batch.carried + float(k)), batch.minimumFraction, 1.0f)
                                                : batch.minimumFraction;
            laneTimes[lane] = std::clamp(batch.end + u * (batch.start - batch.end), 0.0f, 1.0f);
        }
        const float4 t = Load(laneTimes);
        SeedStreams4 draws(LoadInt(laneSeeds));

        // Draws in the record form's order: lifetime, sizes, rotations, colour.
        // Max(a, b) keeps b on ties and NaN, as std::max(b, a) does.
        const float4 lifetime = Max(Splat(InitialModule::kMinStartLifetime), EvaluateStart(module.startLifetime, lifetimeForm, t, draws.NextFactor()));
        const float4 sizeX = EvaluateStart(module.startSize, sizeForm, t, draws.NextFactor());
        float4 sizeY = sizeX, sizeZ = sizeX;
        if (module.size3D)
        {
            sizeY = EvaluateStart(module.startSizeY, sizeYForm, t, draws.NextFactor());
            sizeZ = EvaluateStart(module.startSizeZ, sizeZForm, t, draws.NextFactor());
        }
        const float4 rotationZ = EvaluateStart(module.startRotation, rotationForm, t, draws.NextFactor());
        float4 rotationX = Zero(), rotationY = Zero();
        if (module.rotation3D)
        {
            rotationX = EvaluateStart(module.startRotationX, rotationXForm, t, draws.NextFactor());
            rotationY = EvaluateStart(module.startRotationY, rotationYForm, t, draws.NextFactor());
        }
        float colorFactors[4];
        Store(colorFactors, draws.NextFactor());
        uint32_t colors[4];
        evaluateColor(module.startColor, laneTimes, colorFactors, colors);

        for (int axis = 0; axis < 3; ++axis)
        {
            StoreSplat(&particles.position[axis][i], batch.position[axis]);
            StoreSplat(&particles.velocity[axis][i], batch.velocity[axis]);
            StoreSplat(&particles.animatedVelocity[axis][i], 0.0f);
            if (axes)
                StoreSplat(&particles.axisOfRotation[axis][i], axis == 2 ? 1.0f : 0.0f);
            if (inherited)
                StoreSplat(&particles.inheritedVelocity[axis][i], batch.inheritedVelocity[axis]);
            if ((axis == 2 || rotations3D) && angular)
                StoreSplat(&particles.angularVelocity[axis][i], 0.0f);
        }
        StoreLanes(&particles.rotation[2][i], rotationZ);
        StoreLanes(&particles.startSize[0][i], sizeX);
        if (rotations3D)
        {
            StoreLanes(&particles.rotation[0][i], rotationX);
            StoreLanes(&particles.rotation[1][i], rotationY);
        }
        if (sizes3D)
        {
            StoreLanes(&particles.startSize[1][i], sizeY);
            StoreLanes(&particles.startSize[2][i], sizeZ);
        }
        // The whole lifetime is left: no age, except that an endless one reads as new.
        const float4 endless = Equal(Abs(lifetime), Splat(INFINITY));
        StoreLanes(&particles.lifetimePercentage[i], Select(endless, Zero(), (lifetime - lifetime) / lifetime * Splat(100.0f)));
        StoreLanes(&particles.inverseStartLifetime[i], Splat(1.0f) / lifetime);

        float largest[4];
        Store(largest, Max(Max(sizeZ, sizeY), sizeX));
        for (size_t lane = 0; lane < lanes; ++lane)
        {
            const size_t index = i + lane;
            particles.color[index] = colors[lane];
            particles.randomSeed[index] = laneSeeds[lane];
            for (int k = 0; k < integerArrays; ++k)
                particles.integers[k][index] = 0;
            if (particles.Has(ParticleSystemParticles::kScriptMarkedBits))
                particles.SetBit(particles.scriptMarkedBits, index, false);
            largestSize = std::max(largestSize, largest[lane]);
        }
    }
}
