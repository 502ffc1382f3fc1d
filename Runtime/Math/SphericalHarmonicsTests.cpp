/*
 * Checks the coefficients of single lights, the accumulation operators with the packing into
 * shader vectors, and the lookup in a property sheet. Expected values are worked out by hand from
 * the formulas, with tolerances where the light weights round and exact comparison where small
 * integers and halves are representable.
 */
#include <gtest/gtest.h>

#include "Runtime/Math/SphericalHarmonics.h"

TEST(SphericalHarmonics, DirectionalLight)
{
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    sh.AddDirectionalLight(Vector3f(1.0f, 0.0f, 0.0f), ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f));
    // In seventeenths: 4 for the constant, 8 for x, -1.25 for z^2 - 1/3 and 3.75 for x^2 - y^2.
    const float expected[9] = {0.23529f, 0, 0, 0.47059f, 0, 0, -0.07353f, 0, 0.22059f};
    for (int i = 0; i < 9; ++i)
    {
        EXPECT_NEAR(sh.GetCoefficient(0, i), expected[i], 1e-5f) << i;
        // Exact, because a zero colour channel multiplies every term by zero.
        EXPECT_EQ(sh.GetCoefficient(1, i), 0.0f);
        EXPECT_EQ(sh.GetCoefficient(2, i), 0.0f);
    }

    SphericalHarmonicsL2 up;
    up.SetZero();
    up.AddDirectionalLight(Vector3f(0.0f, 0.0f, 1.0f), ColorRGBAf(0.0f, 1.0f, 0.0f, 1.0f));
    // Along z the basis factor is 1 - 1/3, twice the size of the -1/3 seen along x and of opposite
    // sign.
    EXPECT_NEAR(up.GetCoefficient(1, 6), 0.14706f, 1e-5f);
    EXPECT_NEAR(up.GetCoefficient(1, 8), 0.0f, 1e-7f);
    EXPECT_NEAR(up.GetCoefficient(1, 2), 8.0f / 17.0f, 1e-5f);
}

TEST(SphericalHarmonics, AccumulationAndShaderConstants)
{
    SphericalHarmonicsL2 sh;
    sh.SetZero();
    Vector4f constants[kSHConstantCount];
    sh.GetShaderConstants(constants);
    for (int i = 0; i < kSHConstantCount; ++i)
        EXPECT_EQ(constants[i], kSHDefaultShaderConstants[i]) << i;
    EXPECT_STREQ(kSHShaderPropertyNames[0], "nuvro_SHAr");
    EXPECT_STREQ(kSHShaderPropertyNames[6], "nuvro_SHC");

    sh.AddAmbient(ColorRGBAf(0.5f, 0.25f, 0.0f, 1.0f));
    EXPECT_EQ(sh.sh[0], 0.5f);
    EXPECT_EQ(sh.sh[9], 0.25f);
    EXPECT_EQ(sh.sh[18], 0.0f);

    SphericalHarmonicsL2 other;
    for (int i = 0; i < 27; ++i)
        other.sh[i] = float(i + 1);
    sh.AddWeighted(other, 0.5f);
    sh += other;
    // Ambient 0.5, plus half of 1, plus 1.
    EXPECT_EQ(sh.sh[0], 0.5f + 1.5f);
    EXPECT_EQ(sh.sh[26], 27.0f * 1.5f);

    other.GetShaderConstants(constants);
    // Red: s = 1..9; green 10..18; blue 19..27.
    EXPECT_EQ(constants[0], Vector4f(4, 2, 3, 1 - 7));
    // The third component is 3 * s[6] = 3 * 7.
    EXPECT_EQ(constants[3], Vector4f(5, 6, 21, 8));
    EXPECT_EQ(constants[5], Vector4f(23, 24, 75, 26));
    EXPECT_EQ(constants[6], Vector4f(9, 18, 27, 1));
}

TEST(SphericalHarmonics, ShaderConstantsFromProperties)
{
    Vector4f out[kSHConstantCount];
    GetSHShaderConstantsFromProperties(nullptr, 40, out);
    for (int i = 0; i < kSHConstantCount; ++i)
        EXPECT_EQ(out[i], kSHDefaultShaderConstants[i]);

    // Entries: a plain property, SHAg (built-in 41), SHC (46), a built-in outside the SH
    // range, and SHAr with a descriptor past the value buffer.
    const int32_t builtin = 1 << 30;
    const int32_t nameIds[] = {7, builtin | 41, builtin | 46, builtin | 12, builtin | 40};
    // The last descriptor keeps 0xFFFF0 after masking to 20 bits, far beyond the 12 floats, so
    // SHAr must stay at its default.
    const uint32_t descriptors[] = {0, 4, 8, 0, 0xFFFF0u | 0x100000u};
    const float values[] = {9, 9, 9, 9, 1, 2, 3, 4, 5, 6, 7, 8};
    ShaderVectorPropertiesView view;
    view.nameIds = nameIds;
    view.descriptors = descriptors;
    view.values = values;
    view.valueCount = 12;
    view.first = 0;
    view.end = 5;
    GetSHShaderConstantsFromProperties(&view, 40, out);
    EXPECT_EQ(out[0], kSHDefaultShaderConstants[0]);
    EXPECT_EQ(out[1], Vector4f(1, 2, 3, 4));
    EXPECT_EQ(out[6], Vector4f(5, 6, 7, 8));
    // No entry names SHAb, and the nines of the plain property must not show up in any slot.
    EXPECT_EQ(out[2], Vector4f(0, 0, 0, 0));
}
