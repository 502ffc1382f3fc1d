/*
 * Pins the exact sequences of the generator, which replays depend on, and checks range ends, seed
 * gathering, the four-lane form and the noise functions. Fixed seeds make the statistical checks
 * repeatable; GeneratorDrawing goes further and forces a chosen draw to reach the exact ends of a
 * range. The scripting generator, the random device paths and the identifier source are shared by
 * the whole process, so the tests that touch them reset them before they finish.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>

#include "Runtime/Math/Random.h"
#include "Runtime/Utilities/RandomBytes.h"

namespace
{
// A generator whose next draw is `draw`: with x = 0 the step returns w ^ (w >> 19),
// and for draws below 2^23 w = draw ^ (draw >> 19) inverts that.
RandomGenerator GeneratorDrawing(uint32_t draw)
{
    RandomGenerator generator;
    // For 0x7FFFFF the shift gives 15, so w is 0x7FFFF0. The step computes 0x7FFFF0 ^ 15 and
    // returns 0x7FFFFF.
    generator.SetState(RandomGenerator::State{0, 0, 0, draw ^ (draw >> 19)});
    return generator;
}
}

TEST(Random, SeedsFollowTheMultiplierChain)
{
    RandomGenerator zero(0);
    RandomGenerator::State s = zero.GetState();
    EXPECT_EQ(s.x, 0u);
    EXPECT_EQ(s.y, 1u);
    EXPECT_EQ(s.z, 1812433254u);
    EXPECT_EQ(s.w, 1900727103u);
    // With x = 0 the shifted term vanishes, so the first draw depends on w alone.
    EXPECT_EQ(zero.Get(), 1900727103u ^ (1900727103u >> 19));

    for (uint32_t seed : {42u, 409u, 0xFFFFFFFFu})
    {
        RandomGenerator::State state = RandomGenerator(seed).GetState();
        EXPECT_EQ(state.y, seed * 1812433253u + 1u);
        // The chain written out: the factor is the multiplier squared modulo 2^32, the constant
        // the multiplier plus 1. The next line applies the step once more, and seed 0xFFFFFFFF
        // exercises the wraparound.
        EXPECT_EQ(state.z, seed * 88293849u + 1812433254u);
        EXPECT_EQ(state.w, seed * 1790253981u + 1900727103u);
    }
}

TEST(Random, SequencesReplayExactly)
{
    struct Case
    {
        uint32_t seed;
        uint32_t draws[6];
    };
    // Fixed numbers, so any change to the seeding or the step fails here, even one that is just as
    // random.
    const Case cases[] = {
        {0, {1900725526u, 1900725046u, 559298752u, 107093222u, 556206921u, 106114856u}},
        {42, {4076870683u, 2922739962u, 1700172395u, 2620808347u, 1864723394u, 1792162932u}},
        {12345, {692788716u, 3673367756u, 558115199u, 1391799970u, 589364589u, 1622567041u}},
    };
    for (const Case& c : cases)
    {
        RandomGenerator generator(c.seed);
        for (uint32_t expected : c.draws)
            EXPECT_EQ(generator.Get(), expected) << c.seed;
    }

    // Saving and restoring the state replays the same draws.
    RandomGenerator generator(7);
    // Moves past the seeded state, to show that a state in mid-sequence can be restored.
    generator.Get();
    RandomGenerator::State saved = generator.GetState();
    float first = generator.GetFloat();
    generator.SetState(saved);
    EXPECT_EQ(generator.GetFloat(), first);
}

TEST(Random, FloatAndRangeEnds)
{
    // Each generator is prepared for one draw only, so every check needs its own.
    RandomGenerator allOnes = GeneratorDrawing(0x7FFFFF);
    EXPECT_EQ(allOnes.GetFloat(), 1.0f);
    RandomGenerator zeros = GeneratorDrawing(0);
    EXPECT_EQ(zeros.GetFloat(), 0.0f);
    RandomGenerator rangeLow = GeneratorDrawing(0);
    // The lowest draw gives the second argument, the highest the first.
    EXPECT_EQ(rangeLow.Range(2.0f, 4.0f), 4.0f);
    RandomGenerator rangeHigh = GeneratorDrawing(0x7FFFFF);
    EXPECT_EQ(rangeHigh.Range(2.0f, 4.0f), 2.0f);
}

TEST(Random, RangeInt)
{
    RandomGenerator generator(3);
    RandomGenerator::State before = generator.GetState();
    EXPECT_EQ(generator.RangeInt(5, 5), 5);
    RandomGenerator::State after = generator.GetState();
    // A draw spent on equal bounds would shift everything that follows in a replay.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof(before)), 0);

    std::set<int> seenDown, seenUp;
    for (int i = 0; i < 2000; ++i)
    {
        // Downwards the result is 10 minus 0..9, so 10 can occur and 0 cannot. Upwards it is -3
        // plus 0..4, which excludes 2.
        int down = generator.RangeInt(10, 0);
        EXPECT_GE(down, 1);
        EXPECT_LE(down, 10);
        seenDown.insert(down);
        int up = generator.RangeInt(-3, 2);
        EXPECT_GE(up, -3);
        EXPECT_LE(up, 1);
        seenUp.insert(up);
    }
    // Every allowed value has to turn up: ten downwards, five upwards.
    EXPECT_EQ(seenDown.size(), 10u);
    EXPECT_EQ(seenUp.size(), 5u);

    // The full signed span is taken in unsigned arithmetic without overflow.
    int wide = generator.RangeInt(INT32_MIN, INT32_MAX);
    // The span is 2^32 - 1, so the largest offset is 2^32 - 2, which leads from INT32_MIN to
    // INT32_MAX - 1.
    EXPECT_LT(wide, INT32_MAX);
}

TEST(Random, InsideUnitSphere)
{
    RandomGenerator generator(11);
    // The radius can reach 1, so the bound allows for a little rounding.
    for (int i = 0; i < 500; ++i)
        EXPECT_LE(Magnitude(generator.InsideUnitSphere()), 1.0f + 1e-6f);
}

TEST(Random, FourWideGeneratorsAreSpacedSeeds)
{
    RandomGenerator4 four;
    four.SetSeed(42);
    // 409 is 42 + 367, the seed of lane 1, whose words sit four apart at 1, 5, 9 and 13.
    RandomGenerator::State expected = RandomGenerator(409).GetState();
    EXPECT_EQ(four.m_Words[1], expected.x);
    EXPECT_EQ(four.m_Words[5], expected.y);
    EXPECT_EQ(four.m_Words[9], expected.z);
    EXPECT_EQ(four.m_Words[13], expected.w);

    RandomGenerator single[4] = {RandomGenerator(42), RandomGenerator(409), RandomGenerator(776), RandomGenerator(1143)};
    // The first draw uses the x and w words, the second brings in y and the third z, so three
    // steps involve the whole state.
    for (int step = 0; step < 3; ++step)
    {
        uint32_t draws[4];
        four.Get(draws);
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(draws[k], single[k].Get());
    }
}

TEST(Random, SeedsFromSystemAndFallback)
{
    uint8_t a[16], b[16];
    GenerateSeed128(a);
    GenerateSeed128(b);
    EXPECT_NE(std::memcmp(a, b, 16), 0);

    // Without a random device the fallback hash still gives distinct seeds, even
    // within one clock tick, and reads the device identifier when one is set.
    std::string missing = "/nonexistent/nuvro-random";
    // Neither path exists, which forces the fallback hash.
    SetSystemRandomDevicePaths(missing.c_str(), missing.c_str());
    SetSeedDeviceIdentifierSource([]() -> const char* { return "device-1"; });
    GenerateSeed128(a);
    GenerateSeed128(b);
    // Both overrides are undone before the check, so later tests get the normal sources whatever
    // its outcome.
    SetSeedDeviceIdentifierSource(nullptr);
    ResetSystemRandomDevicePaths();
    // The counter rises with each call, so the hashed records differ even when both clocks stand
    // still.
    EXPECT_NE(std::memcmp(a, b, 16), 0);
}

TEST(Random, ScriptingGeneratorLivesUntilCleanup)
{
    // Discards any generator left by start-up or another test, so the next call has to create one.
    CleanupScriptingRandom();
    RandomGenerator& generator = GetScriptingRandom();
    generator.SetSeed(5);
    // The same address and the kept seed show that a second call neither replaces nor reseeds the
    // generator.
    EXPECT_EQ(&GetScriptingRandom(), &generator);
    EXPECT_EQ(GetScriptingRandom().GetState().x, 5u);
    // The reference above must not be used after this.
    CleanupScriptingRandom();
}

TEST(Random, PerlinNoise)
{
    const float points[][2] = {{0.3f, 0.7f}, {12.25f, 3.5f}, {100.9f, 0.01f}, {255.5f, 256.5f}};
    for (const auto& p : points)
    {
        float n = PerlinNoise(p[0], p[1]);
        // Exact equality: the sign of a coordinate may not even change the rounding.
        EXPECT_EQ(PerlinNoise(-p[0], p[1]), n);
        EXPECT_EQ(PerlinNoise(p[0], -p[1]), n);
        // The margin beyond 0..1 is needed because the value is not clamped.
        EXPECT_GT(n, -0.1f);
        EXPECT_LT(n, 1.1f);
    }
    for (float x : {0.0f, 1.0f, 17.0f, 300.0f})
        EXPECT_EQ(PerlinNoiseRaw(x, 5.0f), 0.0f);
    // The raw noise is 0 here, so only the offset remains, about 0.465.
    EXPECT_FLOAT_EQ(PerlinNoise(3.0f, 4.0f), 0.69f / 1.483f);
    EXPECT_NE(PerlinNoiseRaw(0.3f, 0.7f), PerlinNoiseRaw(0.4f, 0.7f));
    // NaN and infinity lie in no grid cell; a plain 0 is expected instead of a NaN that would
    // spread to the caller.
    EXPECT_EQ(PerlinNoiseRaw(std::numeric_limits<float>::quiet_NaN(), 1.0f), 0.0f);
    EXPECT_EQ(PerlinNoiseRaw(std::numeric_limits<float>::infinity(), 1.5f), 0.0f);
}
