/*
 * Checks the values new particles start with, along the three ways the main module makes them:
 * batches, calls with explicit parameters and emission events. The first test runs the four-lane
 * kernel and the record form from one generator state and compares the results bit for bit. The
 * later ones mostly copy the seeded generator, step the copy ahead to learn the words to come, and
 * predict each attribute from its word. Comparing the generator's state at the end shows that no
 * step was added or dropped, since one extra step would shift every later particle.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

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
    // For two constants the range runs from -0.5 * value to value, so a lifetime of 3 draws from
    // -1.5 to 3 and some lanes reach the floor of the shortest lifetime.
    curve.Reset(state, value);
    if (state == kMMCTwoConstants)
        curve.SetMinScalar(-0.5f * value);
    if (keyed && (state == kMMCCurve || state == kMMCTwoCurves))
    {
        // Four unevenly spaced keys that go up, down and up again. The low curve starts below
        // zero, so the clamps on size and lifetime can come into play as well.
        const Keyframe keys[] = {Keyframe(0.0f, 0.2f), Keyframe(0.25f, 1.0f), Keyframe(0.5f, 0.1f), Keyframe(1.0f, 0.7f)};
        curve.GetOrCreateMaxCurve().AssignKeys(keys, keys + 4);
        const Keyframe low[] = {Keyframe(0.0f, -0.3f), Keyframe(0.4f, 0.0f), Keyframe(0.6f, 0.5f), Keyframe(1.0f, 0.0f)};
        curve.GetOrCreateMinCurve().AssignKeys(low, low + 4);
        // The rebuild follows both key assignments, so that it works from the new keys.
        curve.BuildOptimizedCurves();
    }
    else if (state == kMMCTwoCurves)
    {
        // The low curve ends below zero while the high one keeps what Reset gave it, so the two
        // differ over the whole range and the random factor matters.
        const Keyframe low[] = {Keyframe(0.0f, 0.5f), Keyframe(1.0f, -0.25f)};
        curve.GetOrCreateMinCurve().AssignKeys(low, low + 2);
        curve.BuildOptimizedCurves();
    }
}

// Compares floats by their bits: 0.0 and -0.0 differ here though == calls them equal, and two NaNs
// of the same pattern match. The memcpy reads the bits without breaking the aliasing rules.
uint32_t StartValueBits(float f)
{
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}
} // namespace

// The four-lane start values against the main module's record form: the same steps of
// the module's generator, the same bits.
TEST(InitialKernels, FourLaneStartValuesMatchTheRecordFormBitForBit)
{
    // One mix of module settings, storage layout and batch size. The module's 3D flags and the
    // storage's are separate, because an axis is drawn only when both have it.
    struct Case
    {
        const char* name;
        MinMaxCurveState state;
        bool keyed;
        MinMaxGradientState color;
        bool size3D, rotation3D;         // the module's
        bool arrays3D, optionalArrays;   // the storage's
        size_t n, rateCount;
        bool overrides;                  // a parent's block instead of the defaults
        float rotationShare;             // randomizeRotationDirection
        float sizeScale;                 // negative sizes start as 0
    };
    // The counts leave last groups of every size: 12 and 8 fill theirs, 7 and 11 leave three
    // lanes, 6 leaves two, 13, 9, 5 and 1 leave one. Where rateCount is below n, the particles
    // from rateCount on take the batch's minimum fraction instead of a spaced one.
    const Case cases[] = {
        {"constants", kMMCScalar, false, kMMGColor, false, false, false, false, 7, 7, false, 0.0f, 1.0f},
        {"two constants", kMMCTwoConstants, false, kMMGTwoColors, false, false, false, true, 13, 5, false, 0.5f, 1.0f},
        {"polynomials", kMMCCurve, false, kMMGGradient, true, true, true, true, 12, 12, false, 0.5f, 1.0f},
        {"two polynomials", kMMCTwoCurves, false, kMMGTwoGradients, true, false, true, false, 9, 0, true, 0.25f, 1.0f},
        {"keyed curve", kMMCCurve, true, kMMGRandomColor, false, true, true, true, 6, 3, false, 1.0f, 1.0f},
        {"keyed two curves", kMMCTwoCurves, true, kMMGTwoColors, true, true, false, true, 1, 1, true, 0.5f, 1.0f},
        {"3D module, flat storage", kMMCTwoConstants, false, kMMGColor, true, true, false, false, 5, 5, false, 0.5f, 1.0f},
        {"overrides, 3D", kMMCTwoConstants, false, kMMGTwoColors, true, true, true, true, 11, 4, true, 0.5f, 1.0f},
        {"negative sizes", kMMCTwoConstants, false, kMMGColor, true, false, true, false, 8, 8, true, 0.0f, -1.0f},
    };
    for (const Case& c : cases)
    {
        InitialModule module;
        SetStartCurveOfMode(module.startLifetime, c.state, 3.0f, c.keyed);
        // With a sizeScale of -1 the range runs from 1 at factor 0 to -2 at factor 1, so factors
        // above one third give a negative size and have to come out as 0, while the smaller ones
        // stay positive.
        SetStartCurveOfMode(module.startSize, c.state, 2.0f * c.sizeScale, c.keyed);
        SetStartCurveOfMode(module.startSizeY, c.state, 0.5f * c.sizeScale, c.keyed);
        SetStartCurveOfMode(module.startSizeZ, c.state, 4.0f * c.sizeScale, c.keyed);
        SetStartCurveOfMode(module.startRotation, c.state, 1.5f, c.keyed);
        SetStartCurveOfMode(module.startRotationX, c.state, -0.75f, c.keyed);
        SetStartCurveOfMode(module.startRotationY, c.state, 0.25f, c.keyed);
        module.size3D = c.size3D;
        module.rotation3D = c.rotation3D;
        module.randomizeRotationDirection = c.rotationShare;
        module.startColor.Reset(c.color);
        module.startColor.minColor = ColorRGBAf(0.1f, 0.9f, 0.3f, 0.5f);
        module.startColor.maxColor = ColorRGBAf(1.0f, 0.2f, 0.6f, 1.0f);
        // The random colour mode needs the max gradient too; only the two-gradient mode needs a
        // min gradient.
        if (c.color == kMMGGradient || c.color == kMMGTwoGradients || c.color == kMMGRandomColor)
            module.startColor.GetOrCreateMaxGradient() = TwoKeyGradient(ColorRGBAf(0, 0, 1, 1), ColorRGBAf(1, 0.5f, 0, 0.25f));
        if (c.color == kMMGTwoGradients)
            module.startColor.GetOrCreateMinGradient() = TwoKeyGradient(ColorRGBAf(0, 1, 0, 0), ColorRGBAf(0.5f, 0.5f, 0.5f, 1));
        if (c.overrides)
        {
            // Each multiplier and offset differs per axis, so a kernel that mixed up two axes
            // would show. The tag 77 is looked for in the ribbon parents further down.
            EmitOverrides o;
            o.color = 0x80C0FF40u;
            o.size = Vector3f(0.5f, 2.0f, 3.0f);
            o.rotation = Vector3f(0.1f, -0.2f, 0.3f);
            o.axisOfRotation = Vector3f(1.0f, 0.0f, 0.0f);
            o.lifetimeMultiplier = 0.3f;
            // Infinity means that no time was set, and CurveTime then gives each particle its own.
            // The curve rows set 0.7 instead, so the rows with overrides cover both branches.
            o.emitTime = c.state == kMMCCurve || c.state == kMMCTwoCurves ? 0.7f : std::numeric_limits<float>::infinity();
            o.parentTag = 77;
            module.SetEmitOverrides(o);
        }
        module.SeedRandom(977);

        // A turned, scaled frame: the heading is its third column, normalised.
        Matrix4x4f frame;
        QuaternionToMatrix(Normalize(Quaternionf(0.1f, 0.7f, -0.2f, 0.6f)), frame);
        // Scaling the third column by 3 makes its length differ from 1, so a heading taken without
        // normalising would not match.
        for (int row = 0; row < 3; ++row)
            frame.Get(row, 2) *= 3.0f;
        frame.Get(0, 3) = 1.0f;
        frame.Get(1, 3) = -2.0f;
        frame.Get(2, 3) = 0.5f;
        InitialStartBatch batch{};
        batch.frame = frame;
        batch.inheritedVelocity = Vector3f(0.25f, 0.0f, -3.0f);
        // Particle 0 has the fraction 0.13 * 0.4 = 0.052 and the curve time 0.45 - 0.052 * 0.25 =
        // 0.437. Particle 8 would reach 0.13 * 8.4 = 1.092, is held at 1 and reads the curves at
        // 0.2; the row with a rateCount of 12 gets that far.
        batch.spacing = 0.13f;
        batch.carried = 0.4f;
        batch.minimumFraction = 0.000001f;
        batch.rateCount = c.rateCount;
        batch.start = 0.2f;
        batch.end = 0.45f;

        // Both storages must get the same arrays, as the comparisons below index them side by
        // side.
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
                p->AddCurrentSize();
                p->AddRibbonParents();
            }
        };
        // A multiple of four, so the range starts on a group boundary, with eight particles in
        // front of it to show a stray write.
        const size_t first = 8;
        // Room is rounded up to whole groups: five particles from index 8 need (5 + 3) / 4 * 4 = 8
        // slots, 16 in all, so full groups of four can be written at the end.
        KernelTestParticles expected(first + (c.n + 3) / 4 * 4, 11), actual(first + (c.n + 3) / 4 * 4, 11);
        makeStorage(expected);
        makeStorage(actual);

        // The record form, then the kernel from the same generator state.
        const RandomGenerator4 before = module.random;
        std::vector<ScriptParticle> records(c.n);
        module.FillStartValues(batch, expected->Uses3DSize(), expected->Uses3DRotation(), records.data(), c.n);
        // Both maxima start at 0.5 rather than 0: the kernel has to raise the value it is handed,
        // not replace it, and a batch whose sizes are all smaller must leave 0.5 in place.
        float expectedLargest = 0.5f, actualLargest = 0.5f;
        for (const ScriptParticle& record : records)
            expectedLargest = std::max(expectedLargest, std::max(record.startSize.x, std::max(record.startSize.y, record.startSize.z)));
        expected->CopyIn(records.data(), c.n, first);
        const RandomGenerator4 afterRecords = module.random;
        module.random = before;
        StartMainModuleParticles(module, batch, *actual, first, c.n, actualLargest);

        // A last group that is only partly used still takes full steps, so the states agree only
        // if both forms count groups in the same way.
        EXPECT_EQ(std::memcmp(module.random.m_Words, afterRecords.m_Words, sizeof(afterRecords.m_Words)), 0)
            << c.name << ": the same generator steps";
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
                // Flat storage turns about z only, so x and y are compared just when the storage
                // has 3D rotation.
                if (axis == 2 || a.Uses3DRotation())
                {
                    EXPECT_EQ(StartValueBits(a.rotation[axis][i]), StartValueBits(e.rotation[axis][i])) << c.name << " rotation " << axis << " " << i;
                }
                // For sizes the one axis of flat storage is x, not z as for rotation.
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
                    if (axis == 0 || a.Uses3DSize())
                    {
                        // The current size is checked against the kernel's own start size, not the
                        // record form's: a new particle begins at its start size.
                        EXPECT_EQ(StartValueBits(a.size[axis][i]), StartValueBits(a.startSize[axis][i])) << c.name << " current size " << i;
                    }
                }
            }
            EXPECT_EQ(a.color[i], e.color[i]) << c.name << " colour " << i;
            EXPECT_EQ(a.randomSeed[i], e.randomSeed[i]) << c.name << " " << i;
            EXPECT_EQ(StartValueBits(a.lifetimePercentage[i]), StartValueBits(e.lifetimePercentage[i])) << c.name << " " << i;
            EXPECT_EQ(StartValueBits(a.inverseStartLifetime[i]), StartValueBits(e.inverseStartLifetime[i])) << c.name << " " << i;
            if (c.optionalArrays)
            {
                // Without a parent's block the tag has to be written as 0 rather than left as it
                // was.
                EXPECT_EQ(a.ribbonParents[i], c.overrides ? 77u : 0u) << c.name << " parent tag " << i;
            }
        }
        // The particles before the range are untouched.
        for (size_t i = 0; i < first; ++i)
            EXPECT_EQ(a.randomSeed[i], e.randomSeed[i]) << c.name << " " << i;
    }
}

namespace
{
// The start values of n particles of a module at time 0.5 in the given frame.
std::vector<ScriptParticle> StartRecords(InitialModule& module, const Matrix4x4f& frame, size_t n, bool sizes3D = false)
{
    // With start and end both 0.5 the curve time is 0.5 + u * 0 = 0.5 whatever the fraction u is,
    // so the spacing fields need no values.
    InitialStartBatch batch{};
    batch.frame = frame;
    batch.start = batch.end = 0.5f;
    std::vector<ScriptParticle> records(n);
    module.FillStartValues(batch, sizes3D, false, records.data(), n);
    return records;
}
} // namespace

TEST(InitialKernels, AZeroOrEndlessLifetimeStartsAliveAndAtAgeZero)
{
    // A lifetime of 0 or below takes the shortest lifetime; an infinite one never ages.
    struct Case
    {
        float lifetime;
        float inverse;
    };
    // The expected value is the inverse lifetime, which turns an age into a share of life. The
    // floor keeps it finite for 0 and -2, and for an infinite lifetime it is 0, so adding to the
    // age changes nothing.
    const Case cases[] = {{0.0f, 1.0f / InitialModule::kShortestLifetime}, {-2.0f, 1.0f / InitialModule::kShortestLifetime}, {INFINITY, 0.0f}};
    for (const Case& c : cases)
    {
        InitialModule module;
        module.startLifetime.Reset(kMMCScalar, c.lifetime);
        KernelTestParticles particles(4, 3);
        InitialStartBatch batch{};
        batch.minimumFraction = 0.000001f;
        float largest = 0.0f;
        StartMainModuleParticles(module, batch, *particles, 0, 3, largest);
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_EQ(particles->lifetimePercentage[i], 0.0f) << c.lifetime;
            EXPECT_EQ(particles->inverseStartLifetime[i], c.inverse) << c.lifetime;
        }
        // The size was left at its default of 1, which has to replace the 0 passed in.
        EXPECT_EQ(largest, 1.0f);
    }
}

TEST(InitialKernels, EveryAttributeTakesOneStepOfTheModulesGeneratorInTheFixedOrder)
{
    // seed, lifetime, size x, (y, z), rotation z, (x, y), colour: every curve draws its
    // factor as its value, so each value is the lane's word of its step.
    struct Case
    {
        bool moduleSize3D, moduleRotation3D;
        bool sizes3D, rotations3D; // what the particles carry
        int steps;
    };
    // Five steps are the least: seed, lifetime, size x, rotation z and colour. Two more come for
    // size y and z and two for rotation x and y, each pair only when module and storage both have
    // it, so the last row takes 5 + 2 + 0 = 7.
    const Case cases[] = {{false, false, false, false, 5}, {true, true, true, true, 9}, {true, true, false, false, 5},
                          {false, false, true, true, 5}, {true, false, true, true, 7}};
    for (const Case& c : cases)
    {
        InitialModule module;
        module.size3D = c.moduleSize3D;
        module.rotation3D = c.moduleRotation3D;
        MinMaxCurve* const curves[] = {&module.startLifetime, &module.startSize, &module.startSizeY, &module.startSizeZ,
                                       &module.startRotation, &module.startRotationX, &module.startRotationY};
        for (MinMaxCurve* curve : curves)
        {
            // Between 0 and 1 the result is 0 + factor * (1 - 0), the factor itself, so a start
            // value shows directly which word it came from.
            curve->Reset(kMMCTwoConstants, 1.0f);
            curve->SetMinScalar(0.0f);
        }
        module.SeedRandom(12345);
        // A copy is stepped, so the module's own generator still stands at the first word when
        // FillStartValues runs. Nine steps cover the longest sequence in the table.
        RandomGenerator4 steps = module.random;
        uint32_t words[9][4];
        for (auto& step : words)
            steps.Get(step);
        InitialStartBatch batch{};
        batch.start = batch.end = 0.5f;
        // Three records use three lanes of a single group; the fourth word of every step is drawn
        // and dropped.
        ScriptParticle records[3];
        module.FillStartValues(batch, c.sizes3D, c.rotations3D, records, 3);

        const bool yz = c.sizes3D && c.moduleSize3D, xy = c.rotations3D && c.moduleRotation3D;
        // Rotation z follows the sizes, so the two extra size steps move it from step 3 to step 5.
        const int rotationStep = yz ? 5 : 3;
        for (int lane = 0; lane < 3; ++lane)
        {
            auto factor = [&](int step) { return InitialModule::RandomFactorOf(words[step][lane]); };
            const ScriptParticle& r = records[lane];
            EXPECT_EQ(r.randomSeed, words[0][lane]);
            EXPECT_EQ(r.startLifetime, std::max(InitialModule::kShortestLifetime, factor(1)));
            EXPECT_EQ(r.startSize.x, factor(2));
            // Without a draw of their own, y and z repeat the x size instead of reading their
            // curves.
            EXPECT_EQ(r.startSize.y, yz ? factor(3) : factor(2));
            EXPECT_EQ(r.startSize.z, yz ? factor(4) : factor(2));
            // randomizeRotationDirection 0 keeps every sign but that of a draw of exactly 0.
            EXPECT_EQ(r.rotation.z, factor(rotationStep)) << c.steps;
            EXPECT_EQ(r.rotation.x, xy ? factor(rotationStep + 1) : 0.0f);
            EXPECT_EQ(r.rotation.y, xy ? factor(rotationStep + 2) : 0.0f);
        }
        // Stepping a fresh generator by the expected count must reach the module's state. The sign
        // of the rotation does not show in the count, because it is drawn from a generator seeded
        // with the particle's seed.
        InitialModule reference;
        reference.SeedRandom(12345);
        uint32_t skip[4];
        for (int k = 0; k < c.steps; ++k)
            reference.random.Get(skip);
        EXPECT_EQ(std::memcmp(reference.random.m_Words, module.random.m_Words, sizeof(module.random.m_Words)), 0) << c.steps;
    }
}

TEST(InitialKernels, TheStartValuesFollowTheFrameAndTheOverrides)
{
    const Matrix4x4f identity(Matrix4x4f::IdentityTag{});
    {
        // The heading is the frame's third column normalised, zero when it is nearly zero;
        // the position is its translation.
        struct Case
        {
            Vector3f column;
            Vector3f heading;
        };
        // Lengths of 3, 0.5 and 5 all come out as 1, the last as (3, 0, 4) / 5. The column of
        // 1e-16 has a squared length near 1e-32, under the limit of 1e-30, and gives zero instead
        // of a direction made of rounding noise.
        const Case cases[] = {{{0.0f, 0.0f, 3.0f}, {0.0f, 0.0f, 1.0f}},
                              {{0.0f, -0.5f, 0.0f}, {0.0f, -1.0f, 0.0f}},
                              {{3.0f, 0.0f, 4.0f}, {0.6f, 0.0f, 0.8f}},
                              {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}},
                              {{1e-16f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}}};
        for (const Case& c : cases)
        {
            Matrix4x4f frame = identity;
            for (int row = 0; row < 3; ++row)
            {
                frame.Get(row, 2) = c.column[row];
                frame.Get(row, 3) = float(row + 1);
            }
            InitialModule module;
            // The velocity is the bare heading: the module's default start speed of 5 is not part
            // of these values.
            const ScriptParticle r = StartRecords(module, frame, 1)[0];
            // The position is copied from the frame and can be compared exactly; the heading goes
            // through a square root and a division and needs a tolerance.
            EXPECT_EQ(r.position, Vector3f(1.0f, 2.0f, 3.0f));
            EXPECT_NEAR(r.velocity.x, c.heading.x, 1e-6f) << c.column.x << " " << c.column.y << " " << c.column.z;
            EXPECT_NEAR(r.velocity.y, c.heading.y, 1e-6f) << c.column.x << " " << c.column.y << " " << c.column.z;
            EXPECT_NEAR(r.velocity.z, c.heading.z, 1e-6f) << c.column.x << " " << c.column.y << " " << c.column.z;
        }
    }
    {
        // A share of 1 negates every rotation, the rotation offset included; 0 none.
        for (const float share : {1.0f, 0.0f})
        {
            InitialModule module;
            module.startRotation.Reset(kMMCScalar, 0.5f);
            module.randomizeRotationDirection = share;
            EmitOverrides o;
            o.rotation = Vector3f(0.0f, 0.0f, 0.25f);
            module.SetEmitOverrides(o);
            // The sign applies to the sum of offset and curve: -(0.25 + 0.5) = -0.75. Negating the
            // curve alone would give -0.25.
            for (const ScriptParticle& r : StartRecords(module, identity, 8))
                EXPECT_EQ(r.rotation.z, share == 1.0f ? -0.75f : 0.75f);
        }
    }
    {
        // Without 3D sizes every axis is the one size times its multiplier; a negative size
        // starts as 0. The colour multiplier rounds each channel product; the axis is the
        // block's.
        struct Case
        {
            float size;
            Vector3f expected;
        };
        // 2 times (0.5, 2, 3) gives (1, 4, 6). The -2 is raised to 0 before the multipliers, so
        // every axis is 0.
        const Case cases[] = {{2.0f, {1.0f, 4.0f, 6.0f}}, {-2.0f, {0.0f, 0.0f, 0.0f}}};
        for (const Case& c : cases)
        {
            InitialModule module;
            module.startSize.Reset(kMMCScalar, c.size);
            // If the y curve were read after all, the y size would be 2 * 100 = 200 instead of 4.
            module.startSizeY.Reset(kMMCScalar, 100.0f);
            module.size3D = true; // with the storage flat the y and z curves are not read
            module.startColor.maxColor = ColorRGBAf(1.0f, 128.0f / 255.0f, 0.0f, 1.0f);
            EmitOverrides o;
            o.size = Vector3f(0.5f, 2.0f, 3.0f);
            o.color = 0x80FF80FFu; // r 0xFF, g 0x80, b 0xFF, a 0x80
            o.axisOfRotation = Vector3f(0.0f, 1.0f, 0.0f);
            module.SetEmitOverrides(o);
            const ScriptParticle r = StartRecords(module, identity, 1)[0];
            EXPECT_EQ(r.startSize, c.expected) << c.size;
            // Green is 128 * 128 / 255 = 64.25, which rounds to 0x40. Red sits in the lowest byte
            // and alpha in the highest.
            EXPECT_EQ(r.color, 0x800040FFu) << "(255, 128, 0, 255) times (255, 128, 255, 128)";
            EXPECT_EQ(r.axisOfRotation, Vector3f(0.0f, 1.0f, 0.0f));
        }
    }
}

TEST(InitialKernels, EmittingWithParametersStepsTheGeneratorOnlyForTheValuesItFills)
{
    // rotation z, size x, colour, seed, lifetime: one step each, in that order, none for a
    // value the caller set; the rotation takes no sign and the lifetime no multiplier.
    struct Case
    {
        bool rotationSet, sizeSet, seedSet;
        int rotationStep, sizeStep, seedStep, lifetimeStep; // colour between size and seed
    };
    // A -1 marks a value the caller set; it is never used as an index, since the checks below take
    // the caller's value first. In the second row rotation and seed are set, so size, colour and
    // lifetime move up to steps 0, 1 and 2.
    const Case cases[] = {{false, false, false, 0, 1, 3, 4}, {true, false, true, -1, 0, -1, 2}, {false, true, false, 0, -1, 2, 3}};
    for (const Case& c : cases)
    {
        InitialModule module;
        // A share of 1 would negate every rotation in a normal batch, and the lifetime multiplier
        // below would halve the lifetimes. Both are set so that a wrong use of them fails the
        // test.
        module.randomizeRotationDirection = 1.0f;
        MinMaxCurve* const curves[] = {&module.startLifetime, &module.startSize, &module.startRotation};
        for (MinMaxCurve* curve : curves)
        {
            curve->Reset(kMMCTwoConstants, 1.0f);
            curve->SetMinScalar(0.0f);
        }
        EmitOverrides o;
        o.lifetimeMultiplier = 0.5f;
        module.SetEmitOverrides(o);
        module.SeedRandom(99);
        RandomGenerator4 steps = module.random;
        uint32_t words[5][4];
        for (auto& step : words)
            steps.Get(step);
        ParticleEmitParams params{};
        // The caller's values lie outside the range 0 to 1 of the curves, so kept and drawn values
        // cannot be confused. The lifetime of 3 is filled in without its flag and has to be
        // replaced by a draw.
        params.particle.rotation = Vector3f(0.0f, 0.0f, 7.0f);
        params.particle.startSize = Vector3f(2.0f, 2.0f, 2.0f);
        params.particle.randomSeed = 5;
        params.particle.startLifetime = 3.0f;
        params.rotationSet = c.rotationSet;
        params.startSizeSet = c.sizeSet;
        params.randomSeedSet = c.seedSet;
        ScriptParticle records[2];
        module.StartWithParameters(params, ParticleSystemTransformData(), true, 0.5f, records, 2);
        for (int lane = 0; lane < 2; ++lane)
        {
            auto factor = [&](int step) { return InitialModule::RandomFactorOf(words[step][lane]); };
            const ScriptParticle& r = records[lane];
            EXPECT_EQ(r.rotation.z, c.rotationSet ? 7.0f : factor(c.rotationStep));
            EXPECT_EQ(r.startSize.x, c.sizeSet ? 2.0f : factor(c.sizeStep));
            EXPECT_EQ(r.randomSeed, c.seedSet ? 5u : words[c.seedStep][lane]);
            EXPECT_EQ(r.startLifetime, std::max(InitialModule::kShortestLifetime, factor(c.lifetimeStep)));
            // The remaining lifetime follows the start lifetime that was drawn, not what the
            // caller's record held.
            EXPECT_EQ(r.remainingLifetime, r.startLifetime);
            EXPECT_EQ(r.velocity, Vector3f(0.0f, 0.0f, 1.0f));
        }
    }
}

TEST(InitialKernels, AnEmissionEventSkipsTheGroupsThatDoNotOutliveTheFrame)
{
    // Lifetime 1; particle k has lived 0.5 + 0.2 k: the first group is written (its last
    // particle already past its life, for the removal step), the second outlives nothing
    // and takes only its lifetime step. The overrides a parent set do not apply.
    struct Case
    {
        float lifetime;
        size_t count;
        size_t written;
        int steps;
        float ages[4];
    };
    // Ages are in percent of the lifetime. A written group takes five steps: lifetime, seed, size,
    // rotation and colour. Eight particles make two groups, and the second, with ages from 1.3 s,
    // stops after its lifetime step: 5 + 1 = 6.
    const Case cases[] = {
        {1.0f, 8, 4, 6, {50.0f, 70.0f, 90.0f, 110.0f}},
        {1.0f, 3, 3, 5, {50.0f, 70.0f, 90.0f, 0.0f}},
        {0.0f, 4, 0, 1, {}}, // the shortest event lifetime, 1e-6 s, outlives no frame
        {INFINITY, 2, 2, 5, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases)
    {
        InitialModule module;
        module.startLifetime.Reset(kMMCScalar, c.lifetime);
        module.startSize.Reset(kMMCScalar, 2.0f);
        EmitOverrides o;
        // The parent's size of 5 and its x axis must not appear: the checks expect the module's
        // own size of 2 and the z axis.
        o.size = Vector3f(5.0f, 5.0f, 5.0f);
        o.axisOfRotation = Vector3f(1.0f, 0.0f, 0.0f);
        module.SetEmitOverrides(o);
        module.SeedRandom(31);
        RandomGenerator4 reference = module.random;
        uint32_t lifetimeStep[4], seeds[4];
        // The lifetime is drawn before the seed here, the reverse of a normal batch, because it
        // decides whether the rest of the group is drawn at all.
        reference.Get(lifetimeStep);
        reference.Get(seeds);
        KernelTestParticles particles(12, 12);
        particles->AddAxisOfRotation();
        Matrix4x4f frame(Matrix4x4f::IdentityTag{});
        frame.Get(0, 3) = 4.0f;
        const InitialEmissionEvent event{0.5f, 0.5f, 0, 0.2f, c.count};
        float ages[8] = {};
        float largest = 0.0f;
        const size_t next = StartEmissionEventParticles(module, event, frame, *particles, 4, ages, largest);
        // The result is the index after the last particle written. The loop below relies on it, so
        // a wrong count ends the test here.
        ASSERT_EQ(next, 4 + c.written) << c.lifetime << " " << c.count;
        for (size_t k = 0; k < c.written; ++k)
        {
            const size_t i = 4 + k;
            EXPECT_NEAR(particles->lifetimePercentage[i], c.ages[k], 1e-4f) << c.lifetime << " " << k;
            // The ages are indexed from the event's first particle, not from the storage index,
            // which is 4 higher.
            EXPECT_NEAR(ages[k], 0.5f + 0.2f * float(k), 1e-6f);
            EXPECT_EQ(particles->randomSeed[i], seeds[k]);
            EXPECT_EQ(particles->inverseStartLifetime[i], 1.0f / c.lifetime);
            EXPECT_EQ(particles->startSize[0][i], 2.0f);
            EXPECT_EQ(particles->position[0][i], 4.0f);
            EXPECT_EQ(particles->velocity[2][i], 1.0f);
            EXPECT_EQ(particles->axisOfRotation[0][i], 0.0f);
            EXPECT_EQ(particles->axisOfRotation[2][i], 1.0f);
        }
        InitialModule stepped;
        stepped.SeedRandom(31);
        uint32_t skip[4];
        for (int k = 0; k < c.steps; ++k)
            stepped.random.Get(skip);
        // Equal states show that a skipped group took its one step and no more.
        EXPECT_EQ(std::memcmp(stepped.random.m_Words, module.random.m_Words, sizeof(skip) * 4), 0) << c.lifetime << " " << c.count;
    }
}
