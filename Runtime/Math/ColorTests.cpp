/*
 * Exercises colour packing, the two gamma curves, the temperature tint and HTML colour parsing.
 * Inputs sit on or beyond the limits of each function as well as inside them: out-of-range and
 * non-finite components, temperatures past both clamps, and text of unsupported length. Exact
 * equality is used where a result is a constant or the same computation, and a tolerance where
 * powers are chained.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Math/Color.h"

TEST(Color, PackingClampsAndRounds)
{
    EXPECT_EQ(ColorRGBA32::FromColorRGBAf(ColorRGBAf(0.5f, 1.2f, -0.1f, 1.0f)), ColorRGBA32(128, 255, 0, 255));
    // Not-a-number packs as 0 and infinities clamp: no float reaches the integer unguarded.
    EXPECT_EQ(ColorRGBA32::FromColorRGBAf(ColorRGBAf(NAN, -NAN, INFINITY, -INFINITY)), ColorRGBA32(0, 0, 255, 0));
    ColorRGBA32 c(1, 2, 3, 4);
    EXPECT_EQ(c.GetUInt32(), 0x04030201u);
    // 51 / 255 is exactly one fifth, so the division rounds to the same float as the literal 0.2f.
    EXPECT_EQ(ColorRGBA32(255, 0, 51, 255).ToColorRGBAf(), ColorRGBAf(1.0f, 0.0f, 0.2f, 1.0f));

    const ColorRGBAf four[4] = {ColorRGBAf(1, 0, 0, 1), ColorRGBAf(0, 1, 0, 0.5f), ColorRGBAf(2, 2, 2, 2), ColorRGBAf(-1, 0.25f, 0, 0)};
    uint32_t words[4];
    ColorRGBA32::FromColorRGBAf4(four, words);
    EXPECT_EQ(words[0], 0xFF0000FFu);
    EXPECT_EQ(words[1], 0x8000FF00u);
    EXPECT_EQ(words[2], 0xFFFFFFFFu);
    // Only green survives: 0.25 * 255 + 0.5 = 64.25 packs as 0x40 in bits 8-15, while red -1
    // clamps to 0.
    EXPECT_EQ(words[3], 0x00004000u);
}

TEST(Color, GammaCurves)
{
    EXPECT_EQ(GammaToLinearSpace(1.0f), 1.0f);
    // Exact comparison works because the expected side makes the same pow call as the branch for
    // values above 1.
    EXPECT_EQ(GammaToLinearSpace(2.0f), std::pow(2.0f, 2.2f));
    EXPECT_FLOAT_EQ(GammaToLinearSpace(0.04f), 0.04f / 12.92f);
    EXPECT_NEAR(GammaToLinearSpace(0.5f), 0.21404f, 1e-5f);
    EXPECT_EQ(LinearToGammaSpace(-0.5f), 0.0f);
    EXPECT_EQ(LinearToGammaSpace(1.0f), 1.0f);
    EXPECT_FLOAT_EQ(LinearToGammaSpace(0.003f), 0.003f * 12.92f);
    // All three values lie on the power legs in both directions; the linear legs are covered by
    // the 0.04 and 0.003 checks.
    for (float v : {0.1f, 0.5f, 0.9f})
        EXPECT_NEAR(LinearToGammaSpace(GammaToLinearSpace(v)), v, 1e-4f);
}

TEST(Color, ColorTemperature)
{
    EXPECT_EQ(ColorTemperatureToRGB(500.0f), ColorTemperatureToRGB(1000.0f));
    EXPECT_EQ(ColorTemperatureToRGB(100000.0f), ColorTemperatureToRGB(40000.0f));
    // 6500 K is just under the 6570 K split, so red is fixed at 1 and blue comes from the formula,
    // at about 0.98.
    ColorRGBAf daylight = ColorTemperatureToRGB(6500.0f);
    EXPECT_EQ(daylight.r, 1.0f);
    EXPECT_LT(daylight.b, 1.0f);
    EXPECT_EQ(daylight.a, 1.0f);
    // Above the split the roles change: blue is fixed at 1 and red falls to about 0.45.
    ColorRGBAf blueSky = ColorTemperatureToRGB(15000.0f);
    EXPECT_LT(blueSky.r, 1.0f);
    EXPECT_EQ(blueSky.b, 1.0f);
}

TEST(Color, ParseHtmlColor)
{
    struct Case
    {
        const char* text;
        bool ok;
        ColorRGBA32 expected;
    };
    const ColorRGBA32 white(255, 255, 255, 255);
    const Case cases[] = {
        {"#f0a", true, {255, 0, 170, 255}},
        {"#f0a8", true, {255, 0, 170, 136}},
        {"#FF000080", true, {255, 0, 0, 128}},
        {"#12aB3c", true, {0x12, 0xAB, 0x3C, 255}},
        {"#12345", false, white},
        {"#xyz", false, white},
        {"#1234567890", false, white},
        {"#", false, white},
        {"RED", true, {255, 0, 0, 255}},
        {"TRANSPARENT", true, {0, 0, 0, 0}},
        {"LightBlue", true, {173, 216, 230, 255}},
        {"reddish", false, white},
        {"", false, white},
    };
    for (const Case& c : cases)
    {
        // The starting value matches no expected colour, so a parse that returned without writing
        // out would fail the comparison.
        ColorRGBA32 out(1, 2, 3, 4);
        EXPECT_EQ(ParseHtmlColor(c.text, &out), c.ok) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
}
