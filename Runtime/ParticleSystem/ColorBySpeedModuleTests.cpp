/*
 * Holds the batch path and the single-particle path of the colour-by-speed module against each
 * other and against expected colours. SpeedTintParticle stores one particle twice, as a set for
 * Update and as a record for EvaluateParticleColor, so each case feeds both paths the same input.
 * Interpolated gradients are compared within a small tolerance, constant and two-colour ones
 * exactly. Further tests cover the defaults and a round trip through serialization.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/ParticleSystem/ColorBySpeedModule.h"
#include "Runtime/ParticleSystem/ParticleKernelTestSupport.h"
#include "Runtime/ParticleSystem/ScriptParticle.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
// One particle moving along y, part of its speed its own velocity and part animated.
struct SpeedTintParticle
{
    ParticleSystemParticles* p = ParticleSystemParticles::Create();
    ScriptParticle record = {};
    std::vector<uint32_t> colors;
    SpeedTintParticle(float velocity, float animated, uint32_t color)
    {
        p->Resize(1);
        // Each axis is written, since the speed sums the squares of all three and a leftover value
        // in x or z would change it.
        for (int axis = 0; axis < 3; ++axis)
        {
            p->velocity[axis][0] = 0.0f;
            p->animatedVelocity[axis][0] = 0.0f;
        }
        p->velocity[1][0] = velocity;
        p->animatedVelocity[1][0] = animated;
        // The record below gets the same seed, because the random factor is derived from it on
        // both paths.
        p->randomSeed[0] = 4242u;
        p->color[0] = color;
        // Even one particle is processed as a block of four, so the output needs the padding. It
        // is separate from the stored colour, which must survive the update.
        colors.assign(p->GetCapacity() + ParticleSystemParticles::kBlockSlack, color);
        record.velocity = Vector3f(0.0f, velocity, 0.0f);
        record.animatedVelocity = Vector3f(0.0f, animated, 0.0f);
        record.randomSeed = 4242u;
        record.color = color;
    }
    ~SpeedTintParticle() { p->Release(); }
};

// Colours whose channels differ by at most the rounding of the speed estimate and the
// gradient tables.
::testing::AssertionResult ChannelsNear(uint32_t actual, uint32_t expected)
{
    for (int i = 0; i < 4; ++i)
    {
        // The bytes become signed before the subtraction, as an unsigned 3 - 5 would wrap to a
        // huge difference. With 127 expected, 129 passes and 130 does not.
        const int a = int((actual >> (8 * i)) & 0xFFu);
        const int e = int((expected >> (8 * i)) & 0xFFu);
        if (a - e > 2 || e - a > 2)
            return ::testing::AssertionFailure() << std::hex << actual << " is not near " << expected;
    }
    return ::testing::AssertionSuccess();
}

// Black to white makes the lookup time readable from the result: each colour byte is close to 255
// times the time.
ColorBySpeedModule SpeedTintBlackToWhite(float lo, float hi)
{
    ColorBySpeedModule module;
    module.enabled = true;
    GradientColorKey keys[2] = {{ColorRGBAf(0, 0, 0, 1), 0.0f}, {ColorRGBAf(1, 1, 1, 1), 1.0f}};
    module.gradient.GetOrCreateMaxGradient().SetColorKeys(keys, 2);
    module.range = Vector2f(lo, hi);
    return module;
}
} // namespace

TEST(ColorBySpeedModule, ResetGivesAWhiteGradientOverZeroToOne)
{
    ColorBySpeedModule module;
    // State and range are moved off their defaults first, so the checks below show that Reset
    // restores them.
    module.gradient.Reset(kMMGTwoColors);
    module.range = Vector2f(3.0f, 8.0f);
    module.Reset();
    EXPECT_FALSE(module.enabled);
    EXPECT_EQ(module.gradient.GetState(), kMMGGradient);
    // The test ends here if there is no gradient, before the next line evaluates it.
    ASSERT_NE(module.gradient.GetMaxGradient(), nullptr);
    EXPECT_EQ(module.gradient.Evaluate(0.3f, 0.0f), 0xFFFFFFFFu);
    EXPECT_EQ(module.range.x, 0.0f);
    EXPECT_EQ(module.range.y, 1.0f);
}

TEST(ColorBySpeedModule, TheRecordRaisesNegativeRangeEndsToZero)
{
    ColorBySpeedModule source;
    source.enabled = true;
    source.gradient.Reset(kMMGTwoColors);
    source.gradient.minColor = ColorRGBAf(0.5f, 0.25f, 0.0f, 1.0f);
    source.range = Vector2f(-5.0f, 3.0f);
    StreamWriteTransfer writer;
    StreamWriteFields out(writer);
    source.TransferFields(out);
    const dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    ColorBySpeedModule read;
    StreamReadTransfer reader(bytes.data(), bytes.size());
    StreamReadFields in(reader);
    read.TransferFields(in);
    EXPECT_FALSE(reader.HasFailed());
    // Ending exactly at the last byte shows that reading consumed the same fields that writing
    // produced.
    EXPECT_EQ(reader.GetPosition(), bytes.size());
    EXPECT_TRUE(read.enabled);
    EXPECT_EQ(read.gradient.GetState(), kMMGTwoColors);
    EXPECT_EQ(read.gradient.minColor.g, 0.25f);
    EXPECT_EQ(read.range.x, 0.0f);
    EXPECT_EQ(read.range.y, 3.0f);
    // The writer wrote the range as it stood.
    EXPECT_EQ(source.range.x, 0.0f);
}

TEST(ColorBySpeedModule, SpeedMapsThroughTheRangeOnBothPaths)
{
    struct Case
    {
        float lo, hi, velocity, animated, time;
    };
    // The range may run backwards: with (4, 2) speed 2 maps to time 1 and speed 4 to time 0. The
    // last row moves along negative y, where -4 and -1 add up to speed 5, half of the range 0 to
    // 10. The rows with animated velocity reach speed 3 by different splits and must give the same
    // time as velocity alone.
    const Case cases[] = {
        {0, 1, 0, 0, 0.0f},     {0, 1, 1, 0, 1.0f},   {0, 1, 7, 0, 1.0f},     {2, 4, 3, 0, 0.5f},
        {2, 4, 1, 0, 0.0f},     {4, 2, 2, 0, 1.0f},   {4, 2, 4, 0, 0.0f},     {4, 2, 3, 0, 0.5f},
        {2, 4, 1.5f, 1.5f, 0.5f}, {2, 4, 0, 3, 0.5f}, {0, 10, -4, -1, 0.5f},
    };
    for (const Case& c : cases)
    {
        const ColorBySpeedModule module = SpeedTintBlackToWhite(c.lo, c.hi);
        SpeedTintParticle one(c.velocity, c.animated, 0xFFFFFFFFu);
        module.Update(*one.p, one.colors.data());
        // EvaluateParticleColor multiplies in place, so it works on a copy of the record's colour.
        uint32_t single = one.record.color;
        module.EvaluateParticleColor(one.record, single);
        const uint32_t expected = module.gradient.Evaluate(c.time, 0.0f);
        EXPECT_TRUE(ChannelsNear(one.colors[0], expected)) << "range (" << c.lo << ", " << c.hi << ") speed " << c.velocity << " + " << c.animated;
        EXPECT_TRUE(ChannelsNear(single, expected)) << "range (" << c.lo << ", " << c.hi << ") speed " << c.velocity << " + " << c.animated;
        // The stored colour is the birth colour whatever the output.
        EXPECT_EQ(one.p->color[0], 0xFFFFFFFFu);
    }
}

TEST(ColorBySpeedModule, ChannelProductsRoundTheSameOnBothPaths)
{
    struct Case
    {
        uint32_t particle, tint, product;
    };
    // The middle case is 128 x 129 >> 8 = 64, and the exact 128 x 128 / 255 = 64.25 rounds to the
    // same byte. The others check that 255 keeps a value and that 0 on either side gives 0.
    const Case cases[] = {{128, 128, 64}, {255, 255, 255}, {0, 255, 0}, {255, 0, 0}, {200, 255, 200}};
    for (const Case& c : cases)
    {
        ColorBySpeedModule module;
        module.enabled = true;
        // A constant colour takes speed and table lookup out of the result, so the products can be
        // compared exactly.
        module.gradient.Reset(kMMGColor);
        const float f = float(c.tint) / 255.0f;
        // Alpha gets the same value as the colours, so its product is checked too.
        module.gradient.maxColor = ColorRGBAf(f, f, f, f);
        const uint32_t color = PackedRgba(c.particle, c.particle, c.particle, c.particle);
        SpeedTintParticle one(2.0f, 0.0f, color);
        module.Update(*one.p, one.colors.data());
        uint32_t single = color;
        module.EvaluateParticleColor(one.record, single);
        const uint32_t expected = PackedRgba(c.product, c.product, c.product, c.product);
        EXPECT_EQ(one.colors[0], expected) << c.particle << " x " << c.tint;
        EXPECT_EQ(single, expected) << c.particle << " x " << c.tint;
    }
}

TEST(ColorBySpeedModule, TwoColoursDrawTheSameRandomValueOnBothPaths)
{
    ColorBySpeedModule module;
    module.enabled = true;
    module.gradient.Reset(kMMGTwoColors);
    module.gradient.minColor = ColorRGBAf(0, 0, 0, 1);
    module.gradient.maxColor = ColorRGBAf(1, 1, 1, 1);
    // The last seed overflows when the stream constant is added. The sum wraps modulo 2^32, and
    // both paths have to wrap alike to draw the same factor.
    for (uint32_t seed : {1u, 77u, 4242u, 0xFFFFFFF0u})
    {
        SpeedTintParticle one(0.5f, 0.0f, 0xFFFFFFFFu);
        one.p->randomSeed[0] = seed;
        one.record.randomSeed = seed;
        module.Update(*one.p, one.colors.data());
        uint32_t single = 0xFFFFFFFFu;
        module.EvaluateParticleColor(one.record, single);
        EXPECT_EQ(single, one.colors[0]) << seed;
    }
}
