/*
 * Checks the packed-colour arithmetic and then MinMaxGradient itself: which gradients a state
 * creates, what it evaluates to, how tables are prepared and whether copies are independent. The
 * arithmetic tests use tables of worked values, since later expectations rest on the same
 * rounding. The evaluation test moves one object through several states, so its steps depend on
 * their order.
 */
#include <gtest/gtest.h>

#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleKernelTestSupport.h"

TEST(MinMaxGradient, PackingClampsScalesAndRoundsHalfUp)
{
    // 0.5 * 255 + 0.5 is exactly 128, the half that rounds up; 1.2 and -0.1 show the two clamps.
    EXPECT_EQ(PackColor(ColorRGBAf(1.2f, 0.5f, -0.1f, 1.0f)), PackedRgba(255, 128, 0, 255));
    EXPECT_EQ(PackColor(ColorRGBAf(0.25f, 1.0f, 0.0f, 0.0f)), PackedRgba(64, 255, 0, 0));
}

TEST(MinMaxGradient, ByteBlendTable)
{
    struct Case
    {
        uint32_t lo, hi;
        float r;
        uint32_t expected;
    };
    // Only the lowest byte is in play; the other three are zero in both inputs and stay zero. In
    // the falling case, (-240 * 255 + 128) >> 8 rounds down to -239, so 250 ends at 11 and not 10.
    const Case cases[] = {
        {10, 250, 0.0f, 10},
        {10, 250, 0.5f, 129}, // w = 127
        {10, 250, 1.0f, 249}, // w = 255 falls one short when the span is above 128
        {250, 10, 1.0f, 11},
        {0, 100, 0.999f, 99}, // w = 254
        {7, 7, 0.6f, 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BlendPackedColors(c.lo, c.hi, c.r), c.expected) << c.lo << " " << c.hi << " " << c.r;
}

TEST(MinMaxGradient, ByteMultiplyRoundsToNearest)
{
    struct Case
    {
        uint32_t x, y, expected;
    };
    // 1 x 128 / 255 is just over one half and rounds up to 1; 200 x 128 / 255 is about 100.4 and
    // rounds down.
    const Case cases[] = {{255, 255, 255}, {255, 128, 128}, {1, 128, 1}, {200, 128, 100}, {0, 255, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(MultiplyPackedColors(c.x, c.y), c.expected) << c.x << " x " << c.y;
}

TEST(MinMaxGradient, ResetAndSetStateCreateTheGradientsTheStateUses)
{
    struct Case
    {
        MinMaxGradientState state;
        bool max, min;
    };
    const Case cases[] = {{kMMGColor, false, false},
                          {kMMGGradient, true, false},
                          {kMMGTwoColors, false, false},
                          {kMMGTwoGradients, true, true},
                          {kMMGRandomColor, true, false}};
    for (const Case& c : cases)
    {
        // A new object for each case, because gradients outlive a state change and would hide a
        // missing or surplus creation.
        MinMaxGradient gradient;
        gradient.Reset(c.state);
        EXPECT_EQ(gradient.GetMaxGradient() != nullptr, c.max) << c.state;
        EXPECT_EQ(gradient.GetMinGradient() != nullptr, c.min) << c.state;
        EXPECT_EQ(gradient.Evaluate(0.3f, 0.6f), 0xFFFFFFFFu) << c.state;
    }
}

TEST(MinMaxGradient, EvaluationByState)
{
    MinMaxGradient gradient;
    gradient.Reset(kMMGTwoColors);
    gradient.minColor = ColorRGBAf(0, 0, 0, 1);
    gradient.maxColor = ColorRGBAf(1, 1, 1, 1);
    // Red is 0.25 * 255 + 0.5 = 64.25, truncated to 64; the time 0.9 plays no part.
    EXPECT_EQ(gradient.Evaluate(0.9f, 0.25f) & 0xFF, 64u);

    gradient.SetState(kMMGGradient);
    // Red now equals the sample position, so the expected byte can be read off the time here and
    // off the random value in the next state.
    gradient.GetOrCreateMaxGradient() = TwoKeyGradient(ColorRGBAf(0, 0, 0, 1), ColorRGBAf(1, 0, 0, 1));
    EXPECT_EQ(gradient.Evaluate(0.5f, 0.9f), PackedRgba(128, 0, 0, 255));

    // A random colour samples at the random value whatever the time.
    gradient.SetState(kMMGRandomColor);
    EXPECT_EQ(gradient.Evaluate(0.0f, 0.25f), gradient.Evaluate(1.0f, 0.25f));
    EXPECT_EQ(gradient.Evaluate(0.7f, 0.25f), PackedRgba(64, 0, 0, 255));

    gradient.SetState(kMMGTwoGradients);
    // The max gradient is still the black to red one set earlier, since SetState does not reset
    // it.
    gradient.GetOrCreateMinGradient() = TwoKeyGradient(ColorRGBAf(0, 0, 0, 1), ColorRGBAf(0, 0, 0, 1));
    EXPECT_EQ(gradient.Evaluate(1.0f, 0.999f), PackedRgba(253, 0, 0, 255)); // weight 254: (255 x 254 + 128) >> 8
}

TEST(MinMaxGradient, PrepareForEvaluationPacksTheUsedGradients)
{
    MinMaxGradient gradient;
    gradient.Reset(kMMGTwoGradients);
    gradient.GetOrCreateMaxGradient() = TwoKeyGradient(ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 0, 1, 1));
    OptimizedGradient tables[2];
    // -1 marks a table as untouched, so a changed count proves that it was filled.
    tables[0].count = tables[1].count = -1;
    gradient.PrepareForEvaluation(tables);
    EXPECT_EQ(tables[0].count, 3); // times 0 and 1, and the closing 1
    EXPECT_EQ(tables[0].colors[0].GetUInt32(), PackedRgba(255, 0, 0, 255));
    // The min gradient was left as Reset made it, which is opaque white.
    EXPECT_EQ(tables[1].colors[1].GetUInt32(), 0xFFFFFFFFu);

    MinMaxGradient constant;
    tables[0].count = -1;
    constant.PrepareForEvaluation(tables);
    // A constant colour has no gradient to pack, so the marker must survive.
    EXPECT_EQ(tables[0].count, -1);
}

TEST(MinMaxGradient, CopiesAreDeep)
{
    MinMaxGradient original;
    original.Reset(kMMGGradient);
    original.GetOrCreateMaxGradient() = TwoKeyGradient(ColorRGBAf(0, 0, 0, 1), ColorRGBAf(0, 0, 0, 1));
    MinMaxGradient copy(original);
    // The original turns white; a copy sharing its gradient would no longer read black.
    original.GetOrCreateMaxGradient() = Gradient();
    EXPECT_EQ(copy.Evaluate(0.5f, 0.0f), PackedRgba(0, 0, 0, 255));
    MinMaxGradient assigned;
    assigned = copy;
    EXPECT_EQ(assigned.Evaluate(0.5f, 0.0f), PackedRgba(0, 0, 0, 255));
}
