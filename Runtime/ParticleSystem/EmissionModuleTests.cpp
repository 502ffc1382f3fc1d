/*
 * Checks the emission counts against hand-worked numbers, calling the static functions of
 * EmissionModule on a fixture's data and counting state. The fixture seeds that state with a fixed
 * number, so the random cases repeat exactly from run to run. Some tests also compare the
 * generator's state, because which calls draw a random number is part of the behaviour they pin
 * down.
 */
#include <gtest/gtest.h>

#include <set>

#include "Runtime/ParticleSystem/EmissionModule.h"

namespace
{
struct EmissionFixture
{
    EmissionModule module;
    ParticleSystemEmissionState state;
    EmissionFixture() { state.Reset(1234); }
    ParticleSystemEmissionData& data() { return module.GetData(); }

    // A burst at `time` with a constant count of 10.
    ParticleSystemEmissionBurst& AddBurst(float time, int cycles, float interval)
    {
        // Takes the next slot by raising burstCount, so at most kMaxBursts calls fit one fixture.
        // The rate is set to 0 below so that totals hold burst particles alone.
        ParticleSystemEmissionBurst& burst = data().bursts[data().burstCount++];
        burst.time = time;
        burst.cycleCount = cycles;
        burst.repeatInterval = interval;
        burst.countCurve.Reset(kMMCScalar, 10.0f);
        data().rateOverTime.Reset(kMMCScalar, 0.0f);
        return burst;
    }
};
}

TEST(EmissionModule, DefaultsAreRateTenWithoutBursts)
{
    EmissionModule module;
    EXPECT_TRUE(module.enabled);
    EXPECT_EQ(module.GetData().rateOverTime.GetScalar(), 10.0f);
    EXPECT_EQ(module.GetData().rateOverDistance.GetScalar(), 0.0f);
    EXPECT_EQ(module.GetData().burstCount, 0);
    // The last slot lies past burstCount and shows that unused slots are reset too.
    const ParticleSystemEmissionBurst& burst = module.GetData().bursts[7];
    EXPECT_EQ(burst.countCurve.GetScalar(), 30.0f);
    EXPECT_EQ(burst.cycleCount, 1);
    EXPECT_EQ(burst.repeatInterval, 0.01f);
    EXPECT_EQ(burst.probability, 1.0f);
}

TEST(EmissionModule, RateOverTimeCarriesFractions)
{
    EmissionFixture f;
    // Rate 10 over 0.1 seconds is one particle, hence a spacing of 1 / 1.
    EmissionCounts counts = EmissionModule::EmitOverTime(f.state, f.data(), 0.0f, 0.1f, 5.0f);
    EXPECT_EQ(counts.rateCount, 1u);
    EXPECT_EQ(counts.totalCount, 1u);
    EXPECT_EQ(f.state.emissionSpacing, 1.0f);

    EmissionFixture g;
    EXPECT_EQ(EmissionModule::EmitOverTime(g.state, g.data(), 0.0f, 0.05f, 5.0f).rateCount, 0u);
    EXPECT_FLOAT_EQ(g.state.carriedFraction, 0.5f);
    // 0.5 carried plus 0.5 from this half step makes the whole particle.
    EXPECT_EQ(EmissionModule::EmitOverTime(g.state, g.data(), 0.05f, 0.1f, 5.0f).rateCount, 1u);
}

TEST(EmissionModule, AZeroRateStillDrawsOnce)
{
    EmissionFixture f;
    f.data().rateOverTime.Reset(kMMCScalar, 0.0f);
    RandomGenerator expected(1234);
    // Stands for the single draw EmitOverTime makes before it looks at the rate.
    expected.Get();
    EmissionCounts counts = EmissionModule::EmitOverTime(f.state, f.data(), 0.0f, 1.0f, 5.0f);
    EXPECT_EQ(counts.totalCount, 0u);
    EXPECT_EQ(f.state.emissionSpacing, 1.0f);
    EXPECT_EQ(f.state.random.GetState().w, expected.GetState().w);
}

TEST(EmissionModule, WrappedStepCountsBothEndsOfTheCycle)
{
    EmissionFixture f;
    f.data().rateOverTime.Reset(kMMCCurve, 100.0f); // the ramp: 1 at time 0.01, 100 at 1
    // The step covers 4.95 to 5 and 0 to 0.05; each part uses the rate at its end, at normalized
    // times 1 and 0.05 / 5 = 0.01.
    EmissionCounts counts = EmissionModule::EmitOverTime(f.state, f.data(), 4.95f, 0.05f, 5.0f);
    // 0.05 x R(0.01) + 0.05 x R(1) = 0.05 + 5.
    EXPECT_EQ(counts.rateCount, 5u);
    EXPECT_NEAR(f.state.carriedFraction, 0.05f, 1e-4f);

    EmissionFixture b;
    b.AddBurst(0.02f, 3, 1.0f);  // inside [0, 0.05) with repeats
    b.AddBurst(4.99f, 1, 1.0f);  // inside [4.95, 5.0001) without repeats
    b.AddBurst(5.00005f, 0, 0.5f); // the end slack
    b.AddBurst(2.0f, 1, 1.0f);   // outside
    // Three of the four bursts fire with 10 each: the first in the call for the cycle's start, the
    // next two in the call for its tail.
    EXPECT_EQ(EmissionModule::EmitOverTime(b.state, b.data(), 4.95f, 0.05f, 5.0f).totalCount, 30u);
}

TEST(EmissionModule, BurstRepeatsTable)
{
    struct Case
    {
        int cycles;
        float from, to;
        uint32_t expected;
    };
    // The burst is at time 1 with interval 0.5, so its repeats fall at 1.5, 2, 2.5 and so on. The
    // row 1.2 to 2.7 moves from 0.4 to 3.4 intervals and still counts once.
    const Case cases[] = {
        {3, 0.9f, 1.1f, 10},  // the first emission
        {3, 1.4f, 1.6f, 10},  // repeat at 1.5
        {3, 1.9f, 2.1f, 10},  // repeat at 2
        {3, 2.4f, 2.6f, 0},   // three cycles are done
        {3, 1.2f, 2.7f, 10},  // once per call however many repeats it spans
        {3, 1.1f, 1.4f, 0},   // between repeats
        {0, 9.9f, 10.1f, 10}, // for ever
        {1, 1.4f, 1.6f, 0},   // a single cycle never repeats
    };
    for (const Case& c : cases)
    {
        EmissionFixture f;
        f.AddBurst(1.0f, c.cycles, 0.5f);
        EXPECT_EQ(EmissionModule::EmitBursts(f.state, f.data(), true, 20.0f, c.from, c.to), c.expected)
            << c.cycles << " cycles, " << c.from << " to " << c.to;
    }
}

TEST(EmissionModule, BurstCountsByModeAndProbability)
{
    EmissionFixture f;
    ParticleSystemEmissionBurst burst;
    // 2.7 and 5.2 truncate to 2 and 5, both included, so four values can come out.
    burst.countCurve.Reset(kMMCTwoConstants, 5.2f);
    burst.countCurve.SetMinScalar(2.7f);
    std::set<uint32_t> seen;
    for (int i = 0; i < 400; ++i)
        seen.insert(EmissionModule::GetBurstCount(f.state, burst, 0.5f));
    EXPECT_EQ(seen, (std::set<uint32_t>{2, 3, 4, 5}));

    burst.countCurve.Reset(kMMCCurve, 3.9f);
    // The ramp reaches its top at normalized time 1, and 3.9 truncates to 3.
    EXPECT_EQ(EmissionModule::GetBurstCount(f.state, burst, 1.0f), 3u);
    burst.countCurve.Reset(kMMCScalar, -4.0f);
    EXPECT_EQ(EmissionModule::GetBurstCount(f.state, burst, 1.0f), 0u);

    // Probability 0 never fires and draws nothing; probability 1 draws nothing for it.
    burst.countCurve.Reset(kMMCScalar, 7.0f);
    RandomGenerator::State before = f.state.random.GetState();
    burst.probability = 0.0f;
    EXPECT_EQ(EmissionModule::GetBurstCount(f.state, burst, 1.0f), 0u);
    burst.probability = 1.0f;
    EXPECT_EQ(EmissionModule::GetBurstCount(f.state, burst, 1.0f), 7u);
    EXPECT_EQ(f.state.random.GetState().w, before.w);

    burst.probability = 0.5f;
    int fired = 0;
    for (int i = 0; i < 2000; ++i)
        fired += EmissionModule::GetBurstCount(f.state, burst, 1.0f) != 0;
    // The standard deviation is about 22, the root of 2000 x 0.5 x 0.5, so 120 is more than five
    // of them.
    EXPECT_NEAR(fired, 1000, 120);
}

TEST(EmissionModule, RateOverDistance)
{
    EmissionFixture f;
    RandomGenerator::State before = f.state.random.GetState();
    EXPECT_EQ(EmissionModule::EmitOverDistance(f.state, f.data(), Vector3f(3, 4, 0), 1.0f, 0.5f, 5.0f), 0u);
    EXPECT_EQ(f.state.random.GetState().w, before.w); // no draw at rate 0
    f.data().rateOverDistance.Reset(kMMCScalar, 2.0f);
    // Speed 5 for 0.5 seconds is 2.5 units, which at rate 2 makes 5 particles with a spacing of 1
    // / 5.
    EXPECT_EQ(EmissionModule::EmitOverDistance(f.state, f.data(), Vector3f(3, 4, 0), 1.0f, 0.5f, 5.0f), 5u);
    EXPECT_FLOAT_EQ(f.state.emissionSpacing, 0.2f);
}

TEST(EmissionModule, BurstConsistency)
{
    EmissionModule module;
    ParticleSystemEmissionBurst* bursts = module.GetData().bursts;
    bursts[0].time = 7.0f;
    bursts[0].repeatInterval = 0.001f;
    // burstCount is 0 here, so slot 5 shows that unused slots are corrected as well.
    bursts[5].time = -1.0f;
    EmissionModule::CheckBurstConsistency(bursts, 5.0f);
    EXPECT_EQ(bursts[0].time, 5.0f);
    EXPECT_EQ(bursts[0].repeatInterval, 0.01f);
    EXPECT_EQ(bursts[5].time, 0.0f);
}
