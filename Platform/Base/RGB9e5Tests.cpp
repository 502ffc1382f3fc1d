/*
 * Checks the packed fields that the encoder yields, then feeds encoded colours through the
 * decoder. The encoder cases look at mantissas and exponent separately, so a failure shows which
 * field is wrong, while the decoder cases use powers of two that survive exactly.
 */
#include "Platform/Base/RGB9e5.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
uint32_t Mantissa(uint32_t packed, int channel) { return (packed >> (9 * channel)) & 0x1FFu; }
uint32_t ExponentField(uint32_t packed) { return packed >> 27; }
} // namespace

TEST(RGB9e5, EncodesTheSharedExponentAndClampsOutOfRangeChannels)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float r, g, b;
        uint32_t mantissas[3];
        uint32_t exponent;
        const char* what;
    } cases[] = {
        {1, 1, 1, {256, 256, 256}, 16, "one"},
        {0, 0, 0, {0, 0, 0}, 0, "all zero: the smallest exponent"},
        {1e6f, 0, 0, {511, 0, 0}, 31, "above 65408 clamps to 65408"},
        {65408, 65408, 65408, {511, 511, 511}, 31, "the largest value"},
        {-1, nan, 1, {0, 0, 256}, 16, "negative and NaN become 0"},
        {0.99999f, 0, 0, {256, 0, 0}, 16, "rounding up to 512 raises the exponent"},
    };
    for (const Case& test : cases)
    {
        const uint32_t packed = EncodeRGB9e5(test.r, test.g, test.b);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(test.mantissas[c], Mantissa(packed, c)) << test.what << ", channel " << c;
        EXPECT_EQ(test.exponent, ExponentField(packed)) << test.what;
    }
}

TEST(RGB9e5, DecodesMantissaTimesTwoToTheExponentMinus24)
{
    float r, g, b;
    DecodeRGB9e5(EncodeRGB9e5(1, 1, 1), r, g, b);
    EXPECT_EQ(1.0f, r);
    EXPECT_EQ(1.0f, g);
    EXPECT_EQ(1.0f, b);
    // The largest channel, 2.0, sets exponent 17, so the mantissas are 64, 256 and 32, each
    // divided by 128 on decoding.
    DecodeRGB9e5(EncodeRGB9e5(0.5f, 2.0f, 0.25f), r, g, b);
    EXPECT_EQ(0.5f, r);
    EXPECT_EQ(2.0f, g);
    EXPECT_EQ(0.25f, b);
}
