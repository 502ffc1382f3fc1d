#include "Runtime/ParticleSystem/kernels/InitialKernels.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/FourLane.h"
#include "Runtime/ParticleSystem/InitialModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

namespace
{
using namespace four;

constexpr uint32_t kRotationDirectionOffset = 0xFF2BB1A4u;

float4 NextFactors(InitialModule& module)
{
    float factors[4];
    module.NextRandomFactors(factors);
    return Load(factors);
}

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

void StoreSplat(float* out, float value)
{
    Store(out, Splat(value));
}
} // namespace

void StartMainModuleParticles(InitialModule& module, const InitialStartBatch& batch, ParticleSystemParticles& particles, size_t first,
                              size_t n, float& largestSize)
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
    const EmitOverrides& o = module.GetEmitOverrides();
    const bool sizes3D = particles.Uses3DSize();
    const bool rotations3D = particles.Uses3DRotation();
    const bool drawsSizeYZ = sizes3D && module.size3D;
    const bool drawsRotationXY = rotations3D && module.rotation3D;
    const bool axes = particles.Has(ParticleSystemParticles::kAxisOfRotation);
    const bool inherited = particles.Has(ParticleSystemParticles::kInheritedVelocity);
    const bool angular = particles.Has(ParticleSystemParticles::kAngularVelocity);
    const bool currentSizes = particles.Has(ParticleSystemParticles::kCurrentSize);
    const int integerArrays = particles.GetIntegerArrayCount();
    const bool emitTimeSet = o.emitTime != std::numeric_limits<float>::infinity();
    const Vector3f position = batch.frame.GetPosition();
    const Vector3f velocity = InitialModule::EmissionDirection(batch.frame);
    const float4 share = Splat(module.randomizeRotationDirection);

    for (size_t group = 0; group < n; group += 4)
    {
        const size_t i = first + group;
        const size_t lanes = std::min<size_t>(4, n - group);
        float laneTimes[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        for (size_t lane = 0; lane < lanes; ++lane)
            laneTimes[lane] = emitTimeSet ? o.emitTime : batch.CurveTime(group + lane);
        const float4 t = Load(laneTimes);
        uint32_t laneSeeds[4];
        module.random.Get(laneSeeds);

        // One step of the generator per attribute, in the record form's order.
        // Max(a, b) keeps b on ties and NaN, as std::max(b, a) does.
        const float4 lifetime = Max(Splat(o.lifetimeMultiplier) * EvaluateStart(module.startLifetime, lifetimeForm, t, NextFactors(module)),
                                    Splat(InitialModule::kShortestLifetime));
        const float4 s = Max(EvaluateStart(module.startSize, sizeForm, t, NextFactors(module)), Zero());
        const float4 sizeX = Splat(o.size.x) * s;
        float4 sizeY = Splat(o.size.y) * s, sizeZ = Splat(o.size.z) * s;
        if (drawsSizeYZ)
        {
            sizeY = Splat(o.size.y) * Max(EvaluateStart(module.startSizeY, sizeYForm, t, NextFactors(module)), Zero());
            sizeZ = Splat(o.size.z) * Max(EvaluateStart(module.startSizeZ, sizeZForm, t, NextFactors(module)), Zero());
        }
        float4 direction[1];
        DrawRandomFactors<1>(LoadInt(laneSeeds), kRotationDirectionOffset, direction);
        const float4 sign = Select(Greater(direction[0], share), Splat(1.0f), Splat(-1.0f));
        const float4 rotationZ = sign * (Splat(o.rotation.z) + EvaluateStart(module.startRotation, rotationForm, t, NextFactors(module)));
        float4 rotationX = Zero(), rotationY = Zero();
        if (drawsRotationXY)
        {
            rotationX = sign * (Splat(o.rotation.x) + EvaluateStart(module.startRotationX, rotationXForm, t, NextFactors(module)));
            rotationY = sign * (Splat(o.rotation.y) + EvaluateStart(module.startRotationY, rotationYForm, t, NextFactors(module)));
        }
        float colorFactors[4];
        module.NextRandomFactors(colorFactors);
        uint32_t colors[4];
        evaluateColor(module.startColor, laneTimes, colorFactors, colors);

        for (int axis = 0; axis < 3; ++axis)
        {
            StoreSplat(&particles.position[axis][i], position[axis]);
            StoreSplat(&particles.velocity[axis][i], velocity[axis]);
            StoreSplat(&particles.animatedVelocity[axis][i], 0.0f);
            if (axes)
                StoreSplat(&particles.axisOfRotation[axis][i], o.axisOfRotation[axis]);
            if (inherited)
                StoreSplat(&particles.inheritedVelocity[axis][i], batch.inheritedVelocity[axis]);
            if ((axis == 2 || rotations3D) && angular)
                StoreSplat(&particles.angularVelocity[axis][i], 0.0f);
            for (int set = 0; set < 2; ++set)
                if (particles.Has(set == 0 ? ParticleSystemParticles::kNoise0 : ParticleSystemParticles::kNoise1))
                    StoreSplat(&particles.noise[set][axis][i], 0.0f);
        }
        Store(&particles.rotation[2][i], rotationZ);
        Store(&particles.startSize[0][i], sizeX);
        if (currentSizes)
            Store(&particles.size[0][i], sizeX);
        if (rotations3D)
        {
            Store(&particles.rotation[0][i], rotationX);
            Store(&particles.rotation[1][i], rotationY);
        }
        if (sizes3D)
        {
            Store(&particles.startSize[1][i], sizeY);
            Store(&particles.startSize[2][i], sizeZ);
            if (currentSizes)
            {
                Store(&particles.size[1][i], sizeY);
                Store(&particles.size[2][i], sizeZ);
            }
        }
        if (particles.Has(ParticleSystemParticles::kSpeedMultiplier))
            StoreSplat(&particles.speedMultiplier[i], 1.0f);
        StoreSplat(&particles.lifetimePercentage[i], 0.0f);
        Store(&particles.inverseStartLifetime[i], Splat(1.0f) / lifetime);

        float largest[4];
        Store(largest, Max(Max(sizeZ, sizeY), sizeX));
        for (size_t lane = 0; lane < lanes; ++lane)
        {
            const size_t index = i + lane;
            particles.color[index] = MultiplyPackedColors(colors[lane], o.color);
            particles.randomSeed[index] = laneSeeds[lane];
            for (int k = 0; k < integerArrays; ++k)
                particles.integers[k][index] = 0;
            if (particles.Has(ParticleSystemParticles::kRibbonParents))
                particles.ribbonParents[index] = o.parentTag;
            if (particles.Has(ParticleSystemParticles::kScriptMarkedBits))
                particles.SetBit(particles.scriptMarkedBits, index, false);
            if (particles.Has(ParticleSystemParticles::kLightsBits))
                particles.SetBit(particles.lightsBits, index, false);
            largestSize = std::max(largestSize, largest[lane]);
        }
    }
}
