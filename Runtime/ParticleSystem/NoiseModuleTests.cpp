/*
 * Tests the module's defaults, its stored record and what a step does to particles. WriteNoise and
 * ReadNoise take a module through the stream transfer, while NoiseRun owns test particles and a
 * system header. Each new run starts from the same seeds with an animated velocity of 0, so a test
 * can change a setting and compare the velocities value by value with those of another module.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ParticleSystem/NoiseModule.h"
#include "Runtime/ParticleSystem/ParticleKernelTestSupport.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
// Takes a non-const module because the transfer clamps fields in place, even when it writes.
dynamic_array<uint8_t> WriteNoise(NoiseModule& module)
{
    StreamWriteTransfer writer;
    StreamWriteFields fields(writer);
    module.TransferFields(fields);
    // An end marker: the reader finds it only where the writer left it, so a read that takes too
    // many or too few bytes shows up.
    writer.Write<int32_t>(0x5EA1);
    return dynamic_array<uint8_t>(writer.GetData().begin(), writer.GetData().end());
}

bool ReadNoise(NoiseModule& module, const dynamic_array<uint8_t>& bytes)
{
    StreamReadTransfer reader(bytes.data(), bytes.size());
    StreamReadFields fields(reader);
    module.TransferFields(fields);
    return reader.Read<int32_t>() == 0x5EA1 && !reader.HasFailed();
}

struct NoiseRun
{
    explicit NoiseRun(size_t n) : particles(n, 99u)
    {
        for (int axis = 0; axis < 3; ++axis)
            std::fill(particles->animatedVelocity[axis].begin(), particles->animatedVelocity[axis].end(), 0.0f);
        header.randomSeed = 31;
    }
    // The velocity is not cleared between steps, so repeated steps on one run add up.
    void Step(NoiseModule& module, float dt = 0.02f, bool advance = true)
    {
        module.UpdateParticles(header, *particles, 0, particles->GetCount(), dt, advance, 0.5f);
    }
    std::vector<float> Velocities()
    {
        std::vector<float> out;
        for (int axis = 0; axis < 3; ++axis)
            out.insert(out.end(), particles->animatedVelocity[axis].begin(), particles->animatedVelocity[axis].begin() + particles->GetCount());
        return out;
    }
    KernelTestParticles particles;
    ParticleSystemReadOnlyState header;
};

std::vector<float> VelocitiesOf(NoiseModule& module, size_t n = 24)
{
    // A fresh run for each call, so different modules start from identical particles.
    NoiseRun run(n);
    run.Step(module);
    return run.Velocities();
}
} // namespace

TEST(NoiseModule, AFreshModuleHasItsDefaults)
{
    NoiseModule module;
    EXPECT_FALSE(module.enabled);
    EXPECT_EQ(module.frequency, 0.5f);
    EXPECT_EQ(module.octaves, 1);
    EXPECT_EQ(module.octaveMultiplier, 0.5f);
    EXPECT_EQ(module.octaveScale, 2.0f);
    EXPECT_EQ(module.quality, 2);
    EXPECT_TRUE(module.damping);
    EXPECT_FALSE(module.separateAxes);
    EXPECT_FALSE(module.remapEnabled);
    for (const MinMaxCurve* one : {&module.strength, &module.strengthY, &module.strengthZ, &module.positionAmount})
    {
        EXPECT_EQ(one->GetState(), kMMCScalar);
        EXPECT_EQ(one->GetScalar(), 1.0f);
    }
    for (const MinMaxCurve* zero : {&module.rotationAmount, &module.sizeAmount, &module.scrollSpeed})
    {
        EXPECT_EQ(zero->GetState(), kMMCScalar);
        EXPECT_EQ(zero->GetScalar(), 0.0f);
    }
    // The remap line through (0, -1) and (1, 1).
    for (const MinMaxCurve* remap : {&module.remap, &module.remapY, &module.remapZ})
    {
        EXPECT_EQ(remap->GetState(), kMMCCurve);
        EXPECT_TRUE(remap->IsOptimized());
        EXPECT_FLOAT_EQ(remap->Evaluate(0.0f, 1.0f), -1.0f);
        // A quarter of the way along the line: -1 + 2 * 0.25 = -0.5.
        EXPECT_FLOAT_EQ(remap->Evaluate(0.25f, 1.0f), -0.5f);
        EXPECT_FLOAT_EQ(remap->Evaluate(1.0f, 1.0f), 1.0f);
    }
    EXPECT_EQ(module.scrollOffset, 0.0f);
}

TEST(NoiseModule, StoredValuesAreClampedOnRead)
{
    struct Case
    {
        int32_t octaves, quality;
        float frequency, octaveScale, octaveMultiplier;
        int32_t expectOctaves, expectQuality;
        float expectFrequency, expectScale, expectMultiplier;
    };
    // The first row is over the top in octaves, quality and multiplier and under the bottom in
    // frequency and scale; the second is the reverse. In the third only octaves is out of range,
    // and the rest must come back as written.
    const Case cases[] = {
        {7, 5, 0.0f, 0.5f, 1.5f, 4, 2, 0.0001f, 1.0f, 1.0f},
        {0, -1, 2e5f, 9.0f, -0.5f, 1, 0, 100000.0f, 4.0f, 0.0f},
        {-3, 1, 3.0f, 2.5f, 0.25f, 1, 1, 3.0f, 2.5f, 0.25f},
    };
    for (const Case& c : cases)
    {
        NoiseModule source;
        source.octaves = c.octaves;
        source.quality = c.quality;
        source.frequency = c.frequency;
        source.octaveScale = c.octaveScale;
        source.octaveMultiplier = c.octaveMultiplier;
        const dynamic_array<uint8_t> bytes = WriteNoise(source);
        NoiseModule read;
        ASSERT_TRUE(ReadNoise(read, bytes));
        EXPECT_EQ(read.octaves, c.expectOctaves) << c.octaves;
        EXPECT_EQ(read.quality, c.expectQuality) << c.quality;
        EXPECT_EQ(read.frequency, c.expectFrequency) << c.frequency;
        EXPECT_EQ(read.octaveScale, c.expectScale) << c.octaveScale;
        EXPECT_EQ(read.octaveMultiplier, c.expectMultiplier) << c.octaveMultiplier;
    }
}

TEST(NoiseModule, TheRecordRoundTripsWithSeparateAxesBeforeFrequency)
{
    NoiseModule source;
    source.enabled = true;
    source.separateAxes = true;
    source.frequency = 1.25f;
    // The strength curves may be negative, so the minimum of -2 has to survive the read beside the
    // maximum of 3.
    source.strengthY.Reset(kMMCTwoConstants, 3.0f);
    source.strengthY.SetMinScalar(-2.0f);
    source.remapEnabled = true;
    source.sizeAmount.Reset(kMMCScalar, 0.75f);
    const dynamic_array<uint8_t> bytes = WriteNoise(source);
    // "enabled" padded to 4, then three curves, then the switch before the frequency.
    NoiseModule read;
    ASSERT_TRUE(ReadNoise(read, bytes));
    EXPECT_TRUE(read.enabled);
    EXPECT_TRUE(read.separateAxes);
    EXPECT_EQ(read.frequency, 1.25f);
    EXPECT_EQ(read.strengthY.GetState(), kMMCTwoConstants);
    EXPECT_EQ(read.strengthY.GetMinScalar(), -2.0f);
    EXPECT_TRUE(read.remapEnabled);
    EXPECT_EQ(read.sizeAmount.GetScalar(), 0.75f);
    EXPECT_TRUE(read.remap.IsOptimized());
}

TEST(NoiseModule, DampingDividesByTheFrequency)
{
    NoiseModule damped;
    damped.frequency = 4.0f;
    // Copied after the frequency is set, so that damping is the only difference between the two.
    NoiseModule plain = damped;
    plain.damping = false;
    const std::vector<float> a = VelocitiesOf(damped);
    const std::vector<float> b = VelocitiesOf(plain);
    bool anyMotion = false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        // The factor is 1 / 4. The tolerance grows with the value and has a small fixed part for
        // values near 0.
        EXPECT_NEAR(a[i], b[i] * 0.25f, 1e-6f * std::fabs(b[i]) + 1e-7f) << i;
        anyMotion = anyMotion || b[i] != 0.0f;
    }
    // Without this the comparison would also pass if no particle moved at all.
    EXPECT_TRUE(anyMotion);
}

TEST(NoiseModule, StrengthAndPositionAmountScaleTheVelocity)
{
    NoiseModule one;
    NoiseModule doubled = one;
    doubled.strength.Reset(kMMCScalar, 2.0f);
    NoiseModule none = one;
    // The position amount is a factor on the way to the velocity, so 0 must give exactly 0
    // whatever the noise is.
    none.positionAmount.Reset(kMMCScalar, 0.0f);
    const std::vector<float> a = VelocitiesOf(one);
    const std::vector<float> b = VelocitiesOf(doubled);
    const std::vector<float> c = VelocitiesOf(none);
    for (size_t i = 0; i < a.size(); ++i)
    {
        EXPECT_FLOAT_EQ(b[i], 2.0f * a[i]);
        EXPECT_EQ(c[i], 0.0f);
    }
}

TEST(NoiseModule, TheDefaultRemapLeavesTheNoiseInItsRange)
{
    NoiseModule plain;
    plain.strength.Reset(kMMCScalar, 1.0f);
    NoiseModule remapped = plain;
    remapped.remapEnabled = true;
    const std::vector<float> a = VelocitiesOf(plain);
    const std::vector<float> b = VelocitiesOf(remapped);
    // With damping the velocity is n / F: inside [-2F, 2F] the line maps n to itself,
    // beyond it saturates at 2F.
    int inside = 0, beyond = 0;
    for (size_t i = 0; i < a.size(); ++i)
    {
        // The default frequency is 0.5, so 2F = 1, and damping divides by F, which turns that
        // bound into 2. A velocity of 3 is thus held at 2, while -1.5 stays.
        const float expected = std::clamp(a[i], -2.0f, 2.0f);
        EXPECT_NEAR(b[i], expected, 1e-4f) << i;
        ++(std::fabs(a[i]) < 2.0f ? inside : beyond);
    }
    // Both groups must occur, or one half of the rule would go unchecked.
    EXPECT_GT(inside, 0);
    EXPECT_GT(beyond, 0);
    // A constant remap of 0.25 gives 0.25 * 2F, scaled back by 1/F: 0.5 on every axis.
    NoiseModule constant = remapped;
    constant.remap.Reset(kMMCScalar, 0.25f);
    for (float v : VelocitiesOf(constant))
        EXPECT_NEAR(v, 0.5f, 1e-6f);
}

TEST(NoiseModule, RotationTurnsOnlyWhenTheScalarIsNotZero)
{
    struct Case
    {
        float scalar, minScalar;
        bool turns;
    };
    // The first case has a minimum of 0.5, so its curve is not 0 throughout, yet the scalar of 0
    // alone switches the rotation off. The second has the two values swapped.
    for (const Case& c : {Case{0.0f, 0.5f, false}, Case{0.5f, 0.0f, true}})
    {
        NoiseModule module;
        module.rotationAmount.Reset(kMMCTwoConstants, c.scalar);
        module.rotationAmount.SetMinScalar(c.minScalar);
        NoiseRun run(8);
        std::vector<float> before(run.particles->rotation[2].begin(), run.particles->rotation[2].begin() + 8);
        run.Step(module);
        bool turned = false;
        for (size_t i = 0; i < 8; ++i)
            turned = turned || run.particles->rotation[2][i] != before[i];
        EXPECT_EQ(turned, c.turns) << c.scalar;
    }
}

TEST(NoiseModule, TheNoiseArraysHoldTheLatestValueAndTheSum)
{
    NoiseModule module;
    NoiseRun run(8);
    // Both arrays have to be added before the steps that fill them. Index 1 holds the latest
    // value, index 0 the sum weighted by the time step.
    run.particles->AddNoise(0);
    run.particles->AddNoise(1);
    // Two steps of 0.5 make the weighted sum value * 0.5 + value * 0.5 = value, while the velocity
    // takes the full value twice. The default scroll speed of 0 keeps the field still between
    // them.
    run.Step(module, 0.5f);
    run.Step(module, 0.5f);
    const std::vector<float> twice = run.Velocities();
    for (int axis = 0; axis < 3; ++axis)
        for (size_t i = 0; i < 8; ++i)
        {
            // Positions did not move: both steps added the same value.
            const float value = run.particles->noise[1][axis][i];
            EXPECT_FLOAT_EQ(twice[axis * 8 + i], 2.0f * value);
            EXPECT_FLOAT_EQ(run.particles->noise[0][axis][i], value);
        }
}

TEST(NoiseModule, SizeAmountScalesButNeverNegates)
{
    NoiseModule module;
    module.sizeAmount.Reset(kMMCScalar, 0.5f);
    KernelTestParticles particles(4, 3u);
    // ApplySize returns early unless both the latest noise and the current sizes are present.
    particles->AddNoise(1);
    particles->AddCurrentSize();
    const float noise[4] = {4.0f, -4.0f, 0.0f, -1.0f};
    // The amount of 0.5 is halved to 0.25: noise 4 gives 2 * (1 + 1) = 4, and -1 gives 2 * 0.75 =
    // 1.5.
    const float expected[4] = {4.0f, 0.0f, 2.0f, 1.5f}; // start size 2 * max(0, 1 + 0.25 n)
    for (size_t i = 0; i < 4; ++i)
    {
        particles->noise[1][0][i] = noise[i];
        particles->startSize[0][i] = 2.0f;
        // If the pass read this instead of the start size, the lane with noise 0 would stay at
        // 100.
        particles->size[0][i] = 100.0f;
    }
    module.ApplySize(*particles, false, 0, 4);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(particles->size[0][i], expected[i]) << noise[i];
    // A size already written in the pass is the source.
    for (size_t i = 0; i < 4; ++i)
        particles->size[0][i] = 1.0f;
    module.ApplySize(*particles, true, 0, 4);
    // The source is now 1 instead of 2, so the results are half as large.
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(particles->size[0][i], expected[i] / 2.0f);
    // Scalar 0 does nothing.
    module.sizeAmount.Reset(kMMCScalar, 0.0f);
    module.ApplySize(*particles, false, 0, 4);
    EXPECT_EQ(particles->size[0][0], 2.0f);
}

TEST(NoiseModule, TheFieldScrollsOnlyInAdvancingSteps)
{
    NoiseModule module;
    module.scrollSpeed.Reset(kMMCScalar, 2.0f);
    NoiseRun run(4);
    run.Step(module, 0.1f, false);
    EXPECT_EQ(module.scrollOffset, 0.0f);
    run.Step(module, 0.1f, true);
    // This is 0.1 * 2; the next step adds 0.25 * 2 on top, giving 0.7.
    EXPECT_FLOAT_EQ(module.scrollOffset, 0.2f);
    run.Step(module, 0.25f, true);
    EXPECT_FLOAT_EQ(module.scrollOffset, 0.7f);
    // Scrolling moves the field the particles sample.
    NoiseModule still;
    NoiseRun a(8), b(8);
    a.Step(still);
    // Set directly and then stepped without advancing, so the offset stays at 3, against 0 in the
    // other module. The particles, the seed and the other settings that matter here are equal in
    // both runs.
    module.scrollOffset = 3.0f;
    b.Step(module, 0.02f, false);
    EXPECT_NE(a.Velocities(), b.Velocities());
    module.ResetScrollOffset();
    EXPECT_EQ(module.scrollOffset, 0.0f);
    module.scrollOffset = 5.0f;
    module.Reset();
    EXPECT_EQ(module.scrollOffset, 0.0f);
}

TEST(NoiseModule, AnUnknownQualityLogsAndLeavesTheParticles)
{
    NoiseModule module;
    // Set directly, since a read would clamp it to 2.
    module.quality = 5;
    module.scrollSpeed.Reset(kMMCScalar, 1.0f);
    NoiseRun run(8);
    LogCapture log;
    // A time step of 0.5 at speed 1 moves the scroll by 0.5 before the quality is looked at.
    run.Step(module, 0.5f);
    EXPECT_EQ(log.Count("Unexpected number of dimensions passed to particle noise"), 1);
    EXPECT_EQ(log.CountOfType(kLogTypeError), 1);
    // NoiseRun starts the velocities at 0, so particles the step left alone still have 0.
    for (float v : run.Velocities())
        EXPECT_EQ(v, 0.0f);
    // The scroll has still moved.
    EXPECT_EQ(module.scrollOffset, 0.5f);
}
