#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "Runtime/Math/Quaternion.h"
#include "Runtime/ParticleSystem/InitialModule.h"
#include "Runtime/ParticleSystem/ParticleKernelTestSupport.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/ScriptParticle.h"
#include "Runtime/ParticleSystem/kernels/InitialKernels.h"

namespace
{
// A curve of the given mode scaled by value; keyed curves get keys no polynomial fits.
void SetStartCurveOfMode(MinMaxCurve& curve, MinMaxCurveState state, float value, bool keyed)
{
    curve.Reset(state, value);
    if (state == kMMCTwoConstants)
        curve.SetMinScalar(-0.5f * value);
    if (keyed && (state == kMMCCurve || state == kMMCTwoCurves))
    {
        const Keyframe keys[] = {Keyframe(0.0f, 0.2f), Keyframe(0.25f, 1.0f), Keyframe(0.5f, 0.1f), Keyframe(1.0f, 0.7f)};
        curve.GetOrCreateMaxCurve().AssignKeys(keys, keys + 4);
        const Keyframe low[] = {Keyframe(0.0f, -0.3f), Keyframe(0.4f, 0.0f), Keyframe(0.6f, 0.5f), Keyframe(1.0f, 0.0f)};
        curve.GetOrCreateMinCurve().AssignKeys(low, low + 4);
        curve.BuildOptimizedCurves();
    }
    else if (state == kMMCTwoCurves)
    {
        const Keyframe low[] = {Keyframe(0.0f, 0.5f), Keyframe(1.0f, -0.25f)};
        curve.GetOrCreateMinCurve().AssignKeys(low, low + 2);
        curve.BuildOptimizedCurves();
    }
}

uint32_t StartValueBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}
} // namespace

// The four-lane start values against the record-by-record form the main module keeps for
// parameterised emission: the same seeds, the same draws, the same bits.
TEST(InitialKernels, FourLaneStartValuesMatchTheRecordFormBitForBit)
{
    struct Case
    {
        const char* name;
        MinMaxCurveState state;
        bool keyed;
        MinMaxGradientState color;
        bool size3D, rotation3D;         // the module's
        bool arrays3D, optionalArrays;   // the storage's
        size_t n, rateCount;
    };
    const Case cases[] = {
        {"constants", kMMCScalar, false, kMMGColor, false, false, false, false, 7, 7},
        {"two constants", kMMCTwoConstants, false, kMMGTwoColors, false, false, false, true, 13, 5},
        {"polynomials", kMMCCurve, false, kMMGGradient, true, true, true, true, 12, 12},
        {"two polynomials", kMMCTwoCurves, false, kMMGTwoGradients, true, false, true, false, 9, 0},
        {"keyed curve", kMMCCurve, true, kMMGRandomColor, false, true, true, true, 6, 3},
        {"keyed two curves", kMMCTwoCurves, true, kMMGTwoColors, true, true, false, true, 1, 1},
        {"3D module, flat storage", kMMCTwoConstants, false, kMMGColor, true, true, false, false, 5, 5},
    };
    for (const Case& c : cases)
    {
        InitialModule module;
        SetStartCurveOfMode(module.startLifetime, c.state, 3.0f, c.keyed);
        SetStartCurveOfMode(module.startSize, c.state, 2.0f, c.keyed);
        SetStartCurveOfMode(module.startSizeY, c.state, 0.5f, c.keyed);
        SetStartCurveOfMode(module.startSizeZ, c.state, 4.0f, c.keyed);
        SetStartCurveOfMode(module.startRotation, c.state, 1.5f, c.keyed);
        SetStartCurveOfMode(module.startRotationX, c.state, -0.75f, c.keyed);
        SetStartCurveOfMode(module.startRotationY, c.state, 0.25f, c.keyed);
        module.size3D = c.size3D;
        module.rotation3D = c.rotation3D;
        module.startColor.Reset(c.color);
        module.startColor.minColor = ColorRGBAf(0.1f, 0.9f, 0.3f, 0.5f);
        module.startColor.maxColor = ColorRGBAf(1.0f, 0.2f, 0.6f, 1.0f);
        if (c.color == kMMGGradient || c.color == kMMGTwoGradients || c.color == kMMGRandomColor)
            module.startColor.GetOrCreateMaxGradient() = TwoKeyGradient(ColorRGBAf(0, 0, 1, 1), ColorRGBAf(1, 0.5f, 0, 0.25f));
        if (c.color == kMMGTwoGradients)
            module.startColor.GetOrCreateMinGradient() = TwoKeyGradient(ColorRGBAf(0, 1, 0, 0), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));

        ParticleSystemTransformData transform;
        transform.emitterPosition = Vector3f(1.0f, -2.0f, 0.5f);
        transform.emitterRotation = Normalize(Quaternionf(0.1f, 0.7f, -0.2f, 0.6f));
        InitialStartBatch batch{};
        batch.position = transform.emitterPosition;
        batch.velocity = RotateVectorByQuat(transform.emitterRotation, Vector3f(0.0f, 0.0f, 1.0f));
        batch.inheritedVelocity = Vector3f(0.25f, 0.0f, -3.0f);
        batch.spacing = 0.13f;
        batch.carried = 0.4f;
        batch.minimumFraction = 0.000001f;
        batch.rateCount = c.rateCount;
        batch.start = 0.2f;
        batch.end = 0.45f;

        auto makeStorage = [&](KernelTestParticles& p) {
            if (c.arrays3D)
            {
                p->Add3DSize();
                p->Add3DRotation();
            }
            if (c.optionalArrays)
            {
                p->AddAxisOfRotation();
                p->AddInheritedVelocity();
                p->AddAngularVelocity();
            }
        };
        const size_t first = 8;
        KernelTestParticles expected(first + (c.n + 3) / 4 * 4, 11), actual(first + (c.n + 3) / 4 * 4, 11);
        makeStorage(expected);
        makeStorage(actual);

        // The record form, one particle at a time as the parameterised emission runs it.
        RandomGenerator expectedSeeds(977), actualSeeds(977);
        float expectedLargest = 0.5f, actualLargest = 0.5f;
        const ParticleEmitParams none{};
        for (size_t i = 0; i < c.n; ++i)
        {
            const float u = i < batch.rateCount ? std::clamp(batch.spacing * (batch.carried + float(i)), batch.minimumFraction, 1.0f)
                                                : batch.minimumFraction;
            const float t = std::clamp(batch.end + u * (batch.start - batch.end), 0.0f, 1.0f);
            ScriptParticle record;
            module.FillStartValues(none, transform, true, t, expectedSeeds, &record, 1);
            record.inheritedVelocity = batch.inheritedVelocity;
            expectedLargest = std::max(expectedLargest, std::max(record.startSize.x, std::max(record.startSize.y, record.startSize.z)));
            expected->CopyIn(&record, 1, first + i);
        }
        StartMainModuleParticles(module, batch, actualSeeds, *actual, first, c.n, actualLargest);

        EXPECT_EQ(actualSeeds.Get(), expectedSeeds.Get()) << c.name << ": one seed per particle";
        EXPECT_EQ(StartValueBits(actualLargest), StartValueBits(expectedLargest)) << c.name;
        const ParticleSystemParticles& a = *actual;
        const ParticleSystemParticles& e = *expected;
        for (size_t i = first; i < first + c.n; ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                EXPECT_EQ(StartValueBits(a.position[axis][i]), StartValueBits(e.position[axis][i])) << c.name << " " << i;
                EXPECT_EQ(StartValueBits(a.velocity[axis][i]), StartValueBits(e.velocity[axis][i])) << c.name << " " << i;
                EXPECT_EQ(StartValueBits(a.animatedVelocity[axis][i]), StartValueBits(e.animatedVelocity[axis][i])) << c.name << " " << i;
                if (axis == 2 || a.Uses3DRotation())
                {
                    EXPECT_EQ(StartValueBits(a.rotation[axis][i]), StartValueBits(e.rotation[axis][i])) << c.name << " rotation " << axis << " " << i;
                }
                if (axis == 0 || a.Uses3DSize())
                {
                    EXPECT_EQ(StartValueBits(a.startSize[axis][i]), StartValueBits(e.startSize[axis][i])) << c.name << " size " << axis << " " << i;
                }
                if (c.optionalArrays)
                {
                    EXPECT_EQ(StartValueBits(a.axisOfRotation[axis][i]), StartValueBits(e.axisOfRotation[axis][i])) << c.name << " " << i;
                    EXPECT_EQ(StartValueBits(a.inheritedVelocity[axis][i]), StartValueBits(e.inheritedVelocity[axis][i])) << c.name << " " << i;
                    if (axis == 2 || a.Uses3DRotation())
                    {
                        EXPECT_EQ(StartValueBits(a.angularVelocity[axis][i]), StartValueBits(e.angularVelocity[axis][i])) << c.name << " " << i;
                    }
                }
            }
            EXPECT_EQ(a.color[i], e.color[i]) << c.name << " colour " << i;
            EXPECT_EQ(a.randomSeed[i], e.randomSeed[i]) << c.name << " " << i;
            EXPECT_EQ(StartValueBits(a.lifetimePercentage[i]), StartValueBits(e.lifetimePercentage[i])) << c.name << " " << i;
            EXPECT_EQ(StartValueBits(a.inverseStartLifetime[i]), StartValueBits(e.inverseStartLifetime[i])) << c.name << " " << i;
        }
        // The particles before the range are untouched.
        for (size_t i = 0; i < first; ++i)
            EXPECT_EQ(a.randomSeed[i], e.randomSeed[i]) << c.name << " " << i;
    }
}

TEST(InitialKernels, AZeroOrEndlessLifetimeStartsAliveAndAtAgeZero)
{
    // A lifetime of 0 is floored; an infinite one reads as new rather than as NaN.
    struct Case
    {
        float lifetime;
        float inverse;
    };
    const Case cases[] = {{0.0f, 1.0f / InitialModule::kMinStartLifetime}, {-2.0f, 1.0f / InitialModule::kMinStartLifetime}, {INFINITY, 0.0f}};
    for (const Case& c : cases)
    {
        InitialModule module;
        module.startLifetime.Reset(kMMCScalar, c.lifetime);
        KernelTestParticles particles(4, 3);
        InitialStartBatch batch{};
        batch.minimumFraction = 0.000001f;
        RandomGenerator seeds(5);
        float largest = 0.0f;
        StartMainModuleParticles(module, batch, seeds, *particles, 0, 3, largest);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(particles->lifetimePercentage[i], 0.0f) << c.lifetime;
            EXPECT_EQ(particles->inverseStartLifetime[i], c.inverse) << c.lifetime;
        }
        EXPECT_EQ(largest, 1.0f);
    }
}

TEST(InitialKernels, TheRecordFormDrawsInTheFixedOrder)
{
    // lifetime, size x, y, z, rotation z, x, y, colour: one draw each of the seed's stream.
    InitialModule module;
    module.size3D = module.rotation3D = true;
    MinMaxCurve* const curves[] = {&module.startLifetime, &module.startSize, &module.startSizeY, &module.startSizeZ,
                                   &module.startRotation, &module.startRotationX, &module.startRotationY};
    for (MinMaxCurve* curve : curves)
    {
        curve->Reset(kMMCTwoConstants, 1.0f);
        curve->SetMinScalar(0.0f);
    }
    ParticleEmitParams params{};
    params.particle.randomSeed = 12345;
    params.randomSeedSet = true;
    RandomGenerator seeds(1);
    ScriptParticle record;
    module.FillStartValues(params, ParticleSystemTransformData(), true, 0.5f, seeds, &record, 1);
    RandomGenerator draws(12345);
    float expected[7];
    for (float& value : expected)
        value = draws.GetFloat();
    const float lifetime = std::max(expected[0], InitialModule::kMinStartLifetime);
    EXPECT_EQ(record.startLifetime, lifetime);
    EXPECT_EQ(record.startSize, Vector3f(expected[1], expected[2], expected[3]));
    EXPECT_EQ(record.rotation, Vector3f(expected[5], expected[6], expected[4]));
}
