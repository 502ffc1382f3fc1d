/*
 * Checks the float/half conversions against hand-picked bit patterns, then against the finite
 * halves in a full round trip. The chosen values sit where rounding, overflow, subnormals and
 * signs change the result, and the last test guards the lookup table against being altered by its
 * own initialiser.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "Platform/Base/Half.h"

namespace
{
float FromBits(uint32_t bits)
{
    // Copying the bytes keeps the exact bit pattern, so a NaN with a chosen payload can be built.
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
}

TEST(Half, FloatToHalf)
{
    struct Case
    {
        float value;
        uint16_t half;
    };
    const Case cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {65504.0f, 0x7BFF},
        {65520.0f, 0x7C00}, // rounds up into infinity
        {1e10f, 0x7C00},
        {-0.0f, 0x8000},
        {std::ldexp(1.0f, -25), 0x0001}, // half-way rounds away from zero
        {std::ldexp(1.0f, -26), 0x0000},
        {std::ldexp(1.0f, -14), 0x0400},
        {std::ldexp(1.0f, -24), 0x0001},
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {-std::numeric_limits<float>::infinity(), 0xFC00},
        {1.0009766f, 0x3C01},
        {1.00048828125f, 0x3C01}, // half-way between 0x3C00 and 0x3C01 rounds up
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalf(c.value), c.half) << c.value;

    // A NaN with only low mantissa bits stays a NaN.
    uint16_t nan = FloatToHalf(FromBits(0x7F800001u));
    // Dropping the 13 low mantissa bits of 0x7F800001 would leave 0x7C00, which is infinity; a
    // result of 0x7D00 or more keeps a mantissa bit set.
    EXPECT_GE(nan & 0x7FFF, 0x7D00);
    EXPECT_TRUE(std::isnan(HalfToFloat(nan)));
}

TEST(Half, HalfToFloat)
{
    EXPECT_EQ(HalfToFloat(0x3C00), 1.0f);
    EXPECT_EQ(HalfToFloat(0x0001), std::ldexp(1.0f, -24));
    EXPECT_EQ(HalfToFloat(0x03FF), 1023.0f * std::ldexp(1.0f, -24));
    EXPECT_EQ(HalfToFloat(0x7BFF), 65504.0f);
    EXPECT_EQ(HalfToFloat(0x7C00), std::numeric_limits<float>::infinity());
    // -0.0f compares equal to 0.0f, so the sign needs a check of its own.
    EXPECT_TRUE(std::signbit(HalfToFloat(0x8000)));
    EXPECT_EQ(HalfToFloat(0x8000), 0.0f);

    // Every finite half survives the round trip.
    for (uint32_t h = 0; h < 0x10000; ++h)
    {
        // All exponent bits set means infinity or NaN.
        if ((h & 0x7C00) == 0x7C00)
            continue;
        ASSERT_EQ(FloatToHalf(HalfToFloat(static_cast<uint16_t>(h))), h) << h;
    }
}

TEST(Half, TableIsReadyWithoutInitialisationAndStable)
{
    uint32_t before[256];
    std::memcpy(before, g_FloatToHalfTable, sizeof(before));
    InitFloatToHalfTable();
    EXPECT_EQ(std::memcmp(before, g_FloatToHalfTable, sizeof(before)), 0);
}
