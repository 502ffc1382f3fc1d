/*
 * Checks the gradient from key storage through evaluation to the baked table. MakeGradient builds
 * the inputs through the public setters, so each test that uses it also passes through quantizing,
 * sorting and padding. Expected values are mostly exact, because the chosen times and colours
 * blend without rounding error; reciprocals and lowered table times get a tolerance. The last test
 * uses one-time evaluation as the reference for the four-lane functions.
 */
#include <gtest/gtest.h>
#include <limits>

#include "Runtime/Math/Gradient.h"

namespace
{
// The mode is written straight to the field, after the setters, which neither read nor change it.
// The setters copy the keys, so the lists need to live no longer than this call.
Gradient MakeGradient(std::initializer_list<GradientColorKey> colors, std::initializer_list<GradientAlphaKey> alphas,
                      int32_t mode = kGradientModeBlend)
{
    Gradient g;
    g.SetColorKeys(colors.begin(), int(colors.size()));
    g.SetAlphaKeys(alphas.begin(), int(alphas.size()));
    g.m_Mode = mode;
    return g;
}

// The alpha of 1 in these colours does not reach a gradient when they are used as colour keys;
// expected alphas come from the alpha keys.
const ColorRGBAf kRed(1, 0, 0, 1);
const ColorRGBAf kGreen(0, 1, 0, 1);
const ColorRGBAf kBlue(0, 0, 1, 1);
}

TEST(Gradient, DefaultValueAndLayout)
{
    Gradient g;
    EXPECT_EQ(sizeof(Gradient), 168u);
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.m_NumAlphaKeys, 2);
    EXPECT_EQ(g.m_ColorTimes[1], 65535);
    EXPECT_EQ(g.m_Keys[1], ColorRGBAf(1, 1, 1, 1));
    // Entries past the two default keys are zero, not white.
    EXPECT_EQ(g.m_Keys[2], ColorRGBAf(0, 0, 0, 0));
    EXPECT_EQ(g.Evaluate(0.3f), ColorRGBAf(1, 1, 1, 1));
}

// Covers rounding and both clamps: 0.5 gives 32767.5 + 0.5 = 32768, while -2 and 7 end at the
// limits 0 and 65535.
TEST(Gradient, KeyTimesAreStoredAsSixteenBitFractions)
{
    struct Case
    {
        float time;
        uint16_t stored;
    };
    for (Case c : {Case{0.5f, 32768}, Case{0.0f, 0}, Case{1.0f, 65535}, Case{-2.0f, 0}, Case{7.0f, 65535}})
        EXPECT_EQ(Gradient::TimeToStored(c.time), c.stored) << c.time;
}

TEST(Gradient, SettersSortPadAndCut)
{
    // One key in each set: the given times 0.4 and 0.2 give way to 0 and 65535, and entry 1
    // repeats the values of entry 0.
    Gradient one = MakeGradient({{kRed, 0.4f}}, {{0.5f, 0.2f}});
    EXPECT_EQ(one.m_NumColorKeys, 2);
    EXPECT_EQ(one.m_ColorTimes[0], 0);
    EXPECT_EQ(one.m_ColorTimes[1], 65535);
    EXPECT_EQ(one.m_Keys[1].r, 1.0f);
    EXPECT_EQ(one.m_Keys[1].g, 0.0f);
    EXPECT_EQ(one.m_Keys[1].a, 0.5f);

    // Times fall from 1.0 to 0.1 as red rises from 0 to 9, so the input is in fully reversed order
    // and the sort has to carry keys across the whole array. Keys 8 and 9 have the earliest times;
    // were the cut made after sorting, red 9 would come first.
    GradientColorKey ten[10];
    for (int i = 0; i < 10; ++i)
        ten[i] = {ColorRGBAf(float(i), 0, 0, 1), 1.0f - i * 0.1f};
    Gradient cut;
    cut.SetColorKeys(ten, 10);
    EXPECT_EQ(cut.m_NumColorKeys, 8);
    // The first eight are kept, then sorted by time: key 7 (time 0.3) comes first.
    EXPECT_EQ(cut.m_Keys[0].r, 7.0f);
    EXPECT_EQ(cut.m_Keys[7].r, 0.0f);
    for (int i = 1; i < 8; ++i)
        EXPECT_LE(cut.m_ColorTimes[i - 1], cut.m_ColorTimes[i]);

    // Equal times keep their given order; colour keys leave the alpha values alone.
    Gradient ties = MakeGradient({{kBlue, 0.8f}, {kRed, 0.5f}, {kGreen, 0.5f}, {kBlue, 0.1f}}, {{0.25f, 0.0f}, {0.75f, 1.0f}});
    // Sorted order is blue 0.1, red 0.5, green 0.5, blue 0.8: the two tied keys must stay red
    // before green.
    EXPECT_EQ(ties.m_Keys[0].b, 1.0f);
    EXPECT_EQ(ties.m_Keys[1].r, 1.0f);
    EXPECT_EQ(ties.m_Keys[2].g, 1.0f);
    EXPECT_EQ(ties.m_Keys[3].b, 1.0f);
    EXPECT_EQ(ties.m_Keys[0].a, 0.25f);
    EXPECT_EQ(ties.m_Keys[1].a, 0.75f);
}

TEST(Gradient, BlendAndFixedEvaluation)
{
    // At 0.5 the position is 32767.5 of 65535, a fraction of exactly 0.5, so exact comparison
    // works.
    Gradient blend = MakeGradient({{kRed, 0.0f}, {kBlue, 1.0f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}});
    EXPECT_EQ(blend.Evaluate(0.5f), ColorRGBAf(0.5f, 0.0f, 0.5f, 0.5f));

    Gradient inner = MakeGradient({{kRed, 0.25f}, {kGreen, 0.75f}}, {{1.0f, 0.0f}, {1.0f, 1.0f}});
    // 0.9 and 0.1 lie outside the colour keys at 0.25 and 0.75 and take the nearer end colour. NaN
    // takes the first key.
    EXPECT_EQ(inner.Evaluate(0.9f), ColorRGBAf(0, 1, 0, 1));
    EXPECT_EQ(inner.Evaluate(0.1f), ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(inner.Evaluate(std::numeric_limits<float>::quiet_NaN()), ColorRGBAf(1, 0, 0, 1));

    Gradient fixed = MakeGradient({{kRed, 0.0f}, {kGreen, 0.5f}, {kBlue, 1.0f}}, {{1.0f, 0.0f}, {1.0f, 1.0f}}, kGradientModeFixed);
    // 0.3 lies between red at 0 and green at 0.5 and already shows green, since a step takes the
    // next key at or after the time. At exactly the stored time of green it is still green; 0.6
    // moves on to blue.
    EXPECT_EQ(fixed.Evaluate(0.3f), ColorRGBAf(0, 1, 0, 1));
    EXPECT_EQ(fixed.Evaluate(0.0f), ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(fixed.Evaluate(32768.0f / 65535.0f), ColorRGBAf(0, 1, 0, 1));
    EXPECT_EQ(fixed.Evaluate(0.6f), ColorRGBAf(0, 0, 1, 1));

    // The time 2.0 checks that packing follows the same clamping: blue with alpha 0, as at time 1.
    // A half channel is expected to pack to 128.
    const float times[4] = {0.0f, 0.5f, 1.0f, 2.0f};
    ColorRGBA32 packed[4];
    Gradient::Evaluate32x4(blend, times, packed);
    EXPECT_EQ(packed[0], ColorRGBA32(255, 0, 0, 255));
    EXPECT_EQ(packed[1], ColorRGBA32(128, 0, 128, 128));
    EXPECT_EQ(packed[3], ColorRGBA32(0, 0, 255, 0));
}

TEST(Gradient, Equality)
{
    Gradient a = MakeGradient({{kRed, 0.0f}, {kBlue, 1.0f}}, {{1.0f, 0.0f}, {0.5f, 1.0f}});
    Gradient b = a;
    EXPECT_TRUE(a == b);
    b.m_Keys[5] = ColorRGBAf(9, 9, 9, 9); // unused entry
    EXPECT_TRUE(a == b);
    b = a;
    // The remaining cases change one used value each: an alpha, an alpha time and the mode.
    b.m_Keys[1].a = 0.25f;
    EXPECT_FALSE(a == b);
    b = a;
    b.m_AlphaTimes[1] = 60000;
    EXPECT_FALSE(a == b);
    b = a;
    b.m_Mode = kGradientModeFixed;
    EXPECT_FALSE(a == b);
}

TEST(Gradient, OptimizedTable)
{
    OptimizedGradient table;
    table.Init(Gradient());
    // Colour and alpha both contribute 0 and 1; the duplicates go and a closing 1 is appended,
    // which leaves 0, 1, 1.
    EXPECT_EQ(table.count, 3);
    EXPECT_EQ(table.times[0], 0.0f);
    EXPECT_EQ(table.times[1], 1.0f);
    EXPECT_EQ(table.times[2], 1.0f);
    EXPECT_EQ(table.inverseTimeSteps[0], 0.0f);
    EXPECT_NEAR(table.inverseTimeSteps[1], 1.0f, 1e-6f);
    // The last two times are equal, so the step is raised to 1e-6 and its reciprocal is about 1e6.
    EXPECT_NEAR(table.inverseTimeSteps[2], 1e6f, 1.0f);
    EXPECT_EQ(table.colors[0], ColorRGBA32(255, 255, 255, 255));

    // Four keys at one time collapse to a single entry, the path that skips the sort; with the
    // closing 1 the count is 2.
    Gradient middle = MakeGradient({{kRed, 0.5f}, {kBlue, 0.5f}}, {{1.0f, 0.5f}, {1.0f, 0.5f}});
    table.Init(middle);
    EXPECT_EQ(table.count, 2);
    EXPECT_FLOAT_EQ(table.times[0], 32768.0f / 65535.0f);
    EXPECT_EQ(table.times[1], 1.0f);

    Gradient three = MakeGradient({{kRed, 0.0f}, {kGreen, 0.5f}, {kBlue, 1.0f}}, {{1.0f, 0.0f}, {1.0f, 1.0f}});
    table.Init(three);
    EXPECT_EQ(table.count, 4);
    const float expected[4] = {0.0f, 32768.0f / 65535.0f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(table.times[i], expected[i]) << i;
    EXPECT_EQ(table.colors[1], ColorRGBA32(0, 255, 0, 255));

    three.m_Mode = kGradientModeFixed;
    table.Init(three);
    EXPECT_EQ(table.count, 4);
    // The three key times drop by 1/65535, the first below zero, while the appended 1 is not
    // lowered.
    const float lowered[4] = {-1.0f / 65535.0f, (32768.0f - 1.0f) / 65535.0f, 1.0f - 1.0f / 65535.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(table.times[i], lowered[i], 1e-7f) << i;

    // Sixteen distinct key times fill the table; the last one becomes 1.
    GradientColorKey colors[8];
    // Colour times 0.01, 0.11, ... and alpha times 0.05, 0.15, ... interleave without a match.
    // With no slot left for the closing 1, the largest time, 0.75, is replaced by it.
    GradientAlphaKey alphas[8];
    for (int i = 0; i < 8; ++i)
    {
        colors[i] = {kRed, 0.01f + i * 0.1f};
        alphas[i] = {1.0f, 0.05f + i * 0.1f};
    }
    Gradient full;
    full.SetColorKeys(colors, 8);
    full.SetAlphaKeys(alphas, 8);
    table.Init(full);
    EXPECT_EQ(table.count, 16);
    EXPECT_EQ(table.times[15], 1.0f);
    for (int i = 1; i < 16; ++i)
        EXPECT_GT(table.inverseTimeSteps[i], 0.0f) << i;
}

// The four-lane walk stops once every lane is placed; lanes that land in different
// segments, in any order, still get the one-time evaluation's bits.
TEST(Gradient, FourLaneEvaluationMatchesOneTimeEvaluation)
{
    const ColorRGBAf kWhite(1, 1, 1, 1);
    // The second gradient has four colour and five alpha keys, so the two walks differ in length
    // and segments. The third starts with two colour keys at one time and has both alpha keys at
    // 0.4, which exercises the zero-length segment.
    const Gradient gradients[] = {
        MakeGradient({{kRed, 0.0f}, {kBlue, 1.0f}}, {{1.0f, 0.0f}, {0.0f, 1.0f}}),
        MakeGradient({{kRed, 0.1f}, {kGreen, 0.3f}, {kBlue, 0.6f}, {kWhite, 0.9f}},
                     {{0.2f, 0.0f}, {1.0f, 0.25f}, {0.5f, 0.5f}, {0.0f, 0.75f}, {1.0f, 1.0f}}),
        MakeGradient({{kRed, 0.2f}, {kGreen, 0.2f}, {kBlue, 0.8f}}, {{1.0f, 0.4f}, {0.0f, 0.4f}}),
    };
    // The sets cover lanes spread out of order, lanes that are placed together, times outside 0..1
    // with a NaN, and times at or near the keys in rising and falling order.
    const float timeSets[][4] = {
        {0.95f, 0.05f, 0.5f, 0.31f},
        {0.0f, 0.0f, 0.0f, 0.0f},
        {1.0f, 2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()},
        {0.2f, 0.3f, 0.6f, 0.9f},
        {0.9f, 0.6f, 0.3f, 0.1f},
    };
    for (const Gradient& gradient : gradients)
    {
        for (const auto& times : timeSets)
        {
            ColorRGBAf blended[4], steps[4];
            Gradient::EvaluateBlend4(gradient, times, blended);
            Gradient::EvaluateFixed4(gradient, times, steps);
            // Evaluate follows the stored mode but the four-lane functions do not, so the
            // reference needs one copy per mode.
            Gradient blendGradient = gradient, fixedGradient = gradient;
            blendGradient.m_Mode = kGradientModeBlend;
            fixedGradient.m_Mode = kGradientModeFixed;
            for (int lane = 0; lane < 4; ++lane)
            {
                EXPECT_EQ(blended[lane], blendGradient.Evaluate(times[lane])) << "lane " << lane << " t " << times[lane];
                EXPECT_EQ(steps[lane], fixedGradient.Evaluate(times[lane])) << "lane " << lane << " t " << times[lane];
            }
        }
    }
}
