/*
 * Tests the lattice-noise derivatives, the planning of noise jobs and whole noise passes over test
 * particles. The kernel tests splat a point over four lanes and check a lane against scalar
 * formulas or against another kernel call. The pass tests go through NoiseVelocities, which builds
 * its particles from a fixed seed, so for one particle count two results can differ only through
 * the module's settings, the system seed or the way the work is split.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "Runtime/Concurrency/ConcurrencyTestSupport.h"
#include "Runtime/ParticleSystem/NoiseModule.h"
#include "Runtime/ParticleSystem/ParticleKernelTestSupport.h"
#include "Runtime/ParticleSystem/kernels/NoiseKernels.h"

namespace
{
using namespace four;

NoisePoint PointOf(float a, float b = 0.0f, float c = 0.0f)
{
    return {{Splat(a), Splat(b), Splat(c)}};
}

typedef NoiseDerivatives (*NoiseFunction)(const NoisePoint&, float4);
// Indexed by the number of dimensions minus one.
const NoiseFunction kNoiseFunctions[3] = {&NoiseDerivatives1D, &NoiseDerivatives2D, &NoiseDerivatives3D};

// The potential itself, for comparing the derivatives with finite differences.
float Fade(float t)
{
    // 6t^5 - 15t^4 + 10t^3 in nested form: it runs from 0 to 1 with a slope of 0 at both ends, so
    // neighbouring cells join smoothly. At t = 0.5 it is 0.125 * (0.5 * -12 + 10) = 0.5.
    return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f);
}

float Potential1D(float x, float f)
{
    const float s = x * f;
    const float i = std::floor(s);
    const float t = s - i;
    // The mask also wraps negative cells: s = -2.4 lies in cell -3, which becomes 253. The entry
    // after index 255 is 256, covered by the table's repeated half.
    const int index = static_cast<int>(i) & 255;
    const float g0 = (kNoisePermutation[index] & 1) != 0 ? -1.0f : 1.0f;
    const float g1 = (kNoisePermutation[index + 1] & 1) != 0 ? -1.0f : 1.0f;
    // Blends the ramps g0 * t and g1 * (t - 1), each 0 at its own lattice point, so the potential
    // is 0 wherever s is whole.
    return g0 * t + Fade(t) * (g1 * (t - 1.0f) - g0 * t);
}
} // namespace

TEST(NoiseKernels, ThePermutationHoldsEveryByteOnceAndRepeats)
{
    std::vector<int> seen(256, 0);
    for (int i = 0; i < 256; ++i)
    {
        // The range checks must stop the test when they fail, since the entry is used as an index
        // into seen.
        ASSERT_GE(kNoisePermutation[i], 0);
        ASSERT_LT(kNoisePermutation[i], 256);
        ++seen[kNoisePermutation[i]];
        EXPECT_EQ(kNoisePermutation[i + 256], kNoisePermutation[i]) << i;
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 256);
    EXPECT_EQ(kNoisePermutation[0], 151);
    EXPECT_EQ(kNoisePermutation[255], 180);
}

TEST(NoiseKernels, JobPlansCutRangesIntoWholeGroupsOfFour)
{
    struct Case
    {
        size_t first, end, count, stride;
    };
    // The expected strides fit the range's length shared among the jobs and rounded up to a
    // multiple of four: 1001 over 3 jobs is 334, which becomes 336. Only the last job can then end
    // in a partial group.
    const Case cases[] = {
        {0, 0, 0, 0},       // empty: nothing scheduled
        {7, 3, 0, 0},       // a reversed range is empty too
        {0, 1, 1, 4},
        {0, 500, 1, 500},   // inline
        {0, 501, 2, 252},   // [0, 252), [252, 501)
        {0, 1001, 3, 336},  // [0, 336), [336, 672), [672, 1001)
        {100, 601, 2, 252}, // only the length counts
    };
    for (const Case& c : cases)
    {
        const NoiseJobPlan plan = PlanNoiseJobs(c.first, c.end);
        EXPECT_EQ(plan.count, c.count) << c.first << ".." << c.end;
        EXPECT_EQ(plan.stride, c.stride) << c.first << ".." << c.end;
        if (plan.count != 0)
        {
            // The last job ends at the range's end and none is empty.
            EXPECT_GE(c.first + plan.count * plan.stride, c.end);
            EXPECT_LT(c.first + (plan.count - 1) * plan.stride, c.end);
        }
    }
}

TEST(NoiseKernels, OneDimensionalSlopeAtALatticePointIsTwiceTheFrequency)
{
    for (const float f : {0.5f, 1.0f, 3.0f})
        for (const float cell : {0.0f, 1.0f, 17.0f, -4.0f})
        {
            // At a lattice point t is 0, where the fade and its slope are both 0, so only g0 is
            // left of the potential's slope: with f = 3 the result is 6 or -6. The y and z of 5
            // and 9 must not matter in one dimension.
            const float x = cell / f;
            const NoiseDerivatives d = NoiseDerivatives1D(PointOf(x, 5.0f, 9.0f), Splat(f));
            const int index = static_cast<int>(std::floor(cell)) & 255;
            const float g0 = (kNoisePermutation[index] & 1) != 0 ? -1.0f : 1.0f;
            EXPECT_FLOAT_EQ(Lane(d.d1, 0), 2.0f * f * g0) << f << " " << cell;
            EXPECT_EQ(Lane(d.d2, 0), 0.0f);
        }
}

TEST(NoiseKernels, ANegativeCoordinateWrapsToTheLastCellAndReadsTheRepeatedEntry)
{
    // s = -0.5: cell -1, index 255, next index 256 (entry 0 repeated), t = 0.5.
    const float g0 = (kNoisePermutation[255] & 1) != 0 ? -1.0f : 1.0f;
    const float g1 = (kNoisePermutation[256] & 1) != 0 ? -1.0f : 1.0f;
    const float t = 0.5f;
    const float fade = Fade(t);
    const float fadeSlope = 30.0f * t * t * (t * t - 2.0f * t + 1.0f);
    // The product rule on the potential, doubled as the kernel doubles it. With fadeSlope = 1.875
    // and fade = 0.5, the entries 180 (even, g0 = 1) and 151 (odd, g1 = -1) give 2 * (1 + 1.875 *
    // 0 + 0.5 * -2) = 0.
    const float expected = 2.0f * (g0 + fadeSlope * (g1 * (t - 1.0f) - g0 * t) + fade * (g1 - g0));
    EXPECT_FLOAT_EQ(Lane(NoiseDerivatives1D(PointOf(-0.5f), Splat(1.0f)).d1, 0), expected);
}

TEST(NoiseKernels, DerivativesMatchFiniteDifferencesOfThePotential)
{
    // One dimension against the potential's own formula.
    const float f = 0.7f;
    for (const float x : {0.31f, 2.9f, -3.37f, 11.05f})
    {
        const float h = 1e-3f;
        // A central difference. The two potentials are nearly equal, so dividing by 2h = 0.002
        // magnifies their rounding, and the tolerance has to leave room for that. The sample
        // points keep both sides within one cell.
        const float slope = (Potential1D(x + h, f) - Potential1D(x - h, f)) / (2.0f * h);
        EXPECT_NEAR(Lane(NoiseDerivatives1D(PointOf(x), Splat(f)).d1, 0), 2.0f * slope, 2e-2f) << x;
    }
}

TEST(NoiseKernels, TheLatticeRepeatsEvery256Cells)
{
    const float f = 0.5f;
    // In position units: 256 cells at a frequency of 0.5 span 512. Adding that to 1.3 loses low
    // bits of the coordinate, hence a tolerance below instead of equality.
    const float period = 256.0f / f;
    for (int d = 0; d < 3; ++d)
        for (int axis = 0; axis <= d; ++axis)
        {
            NoisePoint a = PointOf(1.3f, 2.6f, 0.7f);
            NoisePoint b = a;
            b.c[axis] = b.c[axis] + Splat(period);
            const NoiseDerivatives na = kNoiseFunctions[d](a, Splat(f));
            const NoiseDerivatives nb = kNoiseFunctions[d](b, Splat(f));
            EXPECT_NEAR(Lane(na.d1, 0), Lane(nb.d1, 0), 1e-3f) << d << " " << axis;
            EXPECT_NEAR(Lane(na.d2, 0), Lane(nb.d2, 0), 1e-3f) << d << " " << axis;
        }
}

TEST(NoiseKernels, EachLaneIsItsOwnPoint)
{
    const NoisePoint mixed = {{Set(0.1f, 3.7f, -2.2f, 40.5f), Set(1.2f, -0.4f, 8.8f, 2.0f), Set(-5.0f, 0.6f, 0.0f, 7.3f)}};
    for (int d = 0; d < 3; ++d)
    {
        const NoiseDerivatives all = kNoiseFunctions[d](mixed, Splat(0.8f));
        for (int lane = 0; lane < 4; ++lane)
        {
            const NoiseDerivatives one = kNoiseFunctions[d](PointOf(Lane(mixed.c[0], lane), Lane(mixed.c[1], lane), Lane(mixed.c[2], lane)), Splat(0.8f));
            // Comparing bits also tells 0 from -0, so a lane must give exactly what its point
            // gives alone.
            EXPECT_EQ(FloatBits(Lane(all.d1, lane)), FloatBits(Lane(one.d1, 0))) << d << " " << lane;
            EXPECT_EQ(FloatBits(Lane(all.d2, lane)), FloatBits(Lane(one.d2, 0))) << d << " " << lane;
        }
    }
}

TEST(NoiseKernels, OctaveSums)
{
    const NoisePoint point = PointOf(3.3f, -1.7f, 0.45f);
    const float4 F = Splat(0.6f);
    for (int d = 1; d <= 3; ++d)
    {
        const NoiseDerivatives single = kNoiseFunctions[d - 1](point, F);
        // A multiplier of 0: the later octaves weigh nothing.
        const NoiseDerivatives silent = FractalNoiseDerivatives(d, point, F, 4, Splat(2.0f), Zero());
        EXPECT_EQ(Lane(silent.d1, 0), Lane(single.d1, 0)) << d;
        EXPECT_EQ(Lane(silent.d2, 0), Lane(single.d2, 0)) << d;
        // A multiplier of 1: the average of the octaves at F, 2F, 4F and 8F.
        const NoiseDerivatives even = FractalNoiseDerivatives(d, point, F, 4, Splat(2.0f), Splat(1.0f));
        // The four octaves weigh 1 each, so their sum is divided by 4. With F = 0.6 they lie at
        // 0.6, 1.2, 2.4 and 4.8.
        float sum1 = 0.0f, sum2 = 0.0f;
        for (const float k : {1.0f, 2.0f, 4.0f, 8.0f})
        {
            const NoiseDerivatives layer = kNoiseFunctions[d - 1](point, F * Splat(k));
            sum1 += Lane(layer.d1, 0);
            sum2 += Lane(layer.d2, 0);
        }
        EXPECT_NEAR(Lane(even.d1, 0), sum1 / 4.0f, 1e-4f) << d;
        EXPECT_NEAR(Lane(even.d2, 0), sum2 / 4.0f, 1e-4f) << d;
        // One octave is the single octave.
        const NoiseDerivatives one = FractalNoiseDerivatives(d, point, F, 1, Splat(2.0f), Splat(0.5f));
        EXPECT_EQ(Lane(one.d1, 0), Lane(single.d1, 0)) << d;
    }
}

TEST(NoiseKernels, SamplingOffsetsFollowTheSystemSeed)
{
    float a[3], b[3], c[3];
    NoiseSamplingOffsets(1234u, a);
    NoiseSamplingOffsets(1234u, b);
    NoiseSamplingOffsets(1235u, c);
    // The offsets are three successive draws of a generator seeded with the system seed, each cut
    // to its low 23 bits and scaled, so the loop must call Get once per offset and in order.
    RandomGenerator reference(1234u);
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_EQ(a[k], b[k]);
        EXPECT_GE(a[k], 0.0f);
        EXPECT_LE(a[k], 1.0f);
        EXPECT_EQ(a[k], static_cast<float>(reference.Get() & 0x7FFFFFu) * RandomFactorScale());
    }
    EXPECT_FALSE(a[0] == c[0] && a[1] == c[1] && a[2] == c[2]);
}

namespace
{
// Runs the module over n particles and returns every lane's animated velocity.
std::vector<float> NoiseVelocities(const NoiseModule& module, size_t n, uint32_t systemSeed = 77u)
{
    KernelTestParticles particles(n, 4242u);
    for (int axis = 0; axis < 3; ++axis)
        std::fill(particles->animatedVelocity[axis].begin(), particles->animatedVelocity[axis].end(), 0.0f);
    RunNoiseJobs(module, *particles, systemSeed, 0, n, 0.02f);
    // Laid out as x of all particles, then y, then z: particle i's y is at n + i.
    std::vector<float> out;
    for (int axis = 0; axis < 3; ++axis)
        out.insert(out.end(), particles->animatedVelocity[axis].begin(), particles->animatedVelocity[axis].begin() + n);
    return out;
}

// Carries the module into a job and the velocities out of it, as the job function takes a single
// untyped pointer. The module is borrowed; it and the context must live until the fence is synced.
struct NoiseJobContext
{
    const NoiseModule* module;
    std::vector<float> result;
};

void RunNoiseInsideAJob(void* data)
{
    NoiseJobContext& context = *static_cast<NoiseJobContext*>(data);
    context.result = NoiseVelocities(*context.module, 1001);
}

// The job system with the parameter's count of workers.
class NoiseJobsTest : public JobSystemWorkersTest
{
};
} // namespace

TEST_P(NoiseJobsTest, SplitRangesGiveTheInlineResultAndANestedGroupIsWaitedFor)
{
    NoiseModule module;
    module.octaves = 3;
    // With the job system down the pass gives the inline reference. The system must be up again
    // before anything is scheduled below.
    ShutdownJobSystem();
    CleanupJobSystem();
    const std::vector<float> inlineResult = NoiseVelocities(module, 1001);
    InitJobSystem();
    // From the main thread, three jobs.
    EXPECT_EQ(NoiseVelocities(module, 1001), inlineResult);
    // From inside a job: the job waits on its own nested group (with a single worker, the
    // one worker there is).
    NoiseJobContext context{&module, {}};
    JobFence fence;
    ScheduleJob(fence, &RunNoiseInsideAJob, &context);
    fence.Sync();
    EXPECT_EQ(context.result, inlineResult);
}

// With one worker, no other worker can pick up the nested group, so a job that merely blocked on
// it could hang. Four workers let the three jobs overlap.
INSTANTIATE_TEST_SUITE_P(Workers, NoiseJobsTest, ::testing::Values(1, 4));

TEST(NoiseKernels, AZeroFrequencyIsTheSmallestFrequency)
{
    NoiseModule zero, smallest;
    zero.frequency = 0.0f;
    zero.damping = false;
    smallest.frequency = 1e-6f;
    smallest.damping = false;
    EXPECT_EQ(FloatBits(1e-6f), 0x358637BDu);
    const std::vector<float> a = NoiseVelocities(zero, 8);
    EXPECT_EQ(a, NoiseVelocities(smallest, 8));
    for (float v : a)
        EXPECT_TRUE(std::isfinite(v));
}

TEST(NoiseKernels, SeparateAxesWithEqualStrengthsMatchSharedAxes)
{
    for (int quality = 0; quality <= 2; ++quality)
        for (int octaves : {1, 3})
        {
            NoiseModule shared;
            shared.quality = quality;
            shared.octaves = octaves;
            shared.strength.Reset(kMMCScalar, 1.5f);
            NoiseModule separate = shared;
            separate.separateAxes = true;
            // The y and z strengths default to 1, so both need the shared 1.5 to match. The 37
            // particles make nine full groups of four and one group with a single particle.
            separate.strengthY.Reset(kMMCScalar, 1.5f);
            separate.strengthZ.Reset(kMMCScalar, 1.5f);
            EXPECT_EQ(NoiseVelocities(shared, 37), NoiseVelocities(separate, 37)) << quality << " " << octaves;
            // Without separate axes the y and z settings have no effect.
            NoiseModule ignored = shared;
            ignored.strengthY.Reset(kMMCScalar, 9.0f);
            ignored.remapZ.Reset(kMMCScalar, 4.0f);
            EXPECT_EQ(NoiseVelocities(shared, 37), NoiseVelocities(ignored, 37));
        }
}

TEST(NoiseKernels, DifferentSystemSeedsSampleDifferentRegions)
{
    NoiseModule module;
    // The repeat with one seed shows that a run is reproducible, so the difference below comes
    // from the seed.
    EXPECT_EQ(NoiseVelocities(module, 16, 5u), NoiseVelocities(module, 16, 5u));
    EXPECT_NE(NoiseVelocities(module, 16, 5u), NoiseVelocities(module, 16, 6u));
}
