/*
 * Checks triangle strip conversion and the projection of a cube face onto spherical harmonics
 * against values worked out by hand. The strip cases run through the 16-bit and 32-bit functions
 * alike; the projection is fed uniform faces, whose result has a closed form.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Runtime/Graphics/CubemapSHProjection.h"
#include "Runtime/Graphics/TriangleStrip.h"

TEST(TriangleStrip, Conversion)
{
    struct Case { std::vector<uint32_t> strip; std::vector<uint32_t> triangles; };
    // Odd triangles swap their first two indices to keep the winding: strip 0, 1, 2, 3 gives 0, 1,
    // 2 and then 2, 1, 3.
    const Case cases[] = {
        {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {{0, 1, 2, 2, 3, 4}, {0, 1, 2, 3, 2, 4}},  // triangles 1 and 2 degenerate, 3 odd
        {{0, 1}, {}},
        {{5, 5, 5}, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint16_t> strip16(c.strip.begin(), c.strip.end());
        EXPECT_EQ(CountStripTriangles32(c.strip.data(), c.strip.size()) * 3, c.triangles.size());
        EXPECT_EQ(CountStripTriangles16(strip16.data(), strip16.size()) * 3, c.triangles.size());
        std::vector<uint32_t> out(c.triangles.size());
        StripToTriangles16(strip16.data(), strip16.size(), out.data());
        EXPECT_EQ(out, c.triangles);
        dynamic_array<uint32_t> appended(kMemDynamicArray);
        // An element already present shows that the function appends and does not overwrite.
        appended.push_back(99);
        AppendStripTriangles32(c.strip.data(), c.strip.size(), appended);
        std::vector<uint32_t> expected = {99};
        expected.insert(expected.end(), c.triangles.begin(), c.triangles.end());
        EXPECT_EQ(std::vector<uint32_t>(appended.begin(), appended.end()), expected);
    }
}

TEST(CubemapSHProjection, UniformFace)
{
    const int n = 8;
    std::vector<float> pixels(size_t(n) * n * 4, 1.0f);
    const ImageReference face(n, n, n * 16, 6, pixels.data());
    float sh[27] = {};
    ProjectCubeFaceToSH(sh, face, Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), false);
    // The constant basis function squared, times one face's sixth of the full sphere: about 1/6.
    const float expected = 0.2820948f * 0.2820948f * 4.0f * 3.14159265f / 6.0f;
    for (int k = 0; k < 3; ++k)
    {
        EXPECT_NEAR(sh[k * 9], expected, 1e-6f);
        // Coefficients 2 and 6 are left out, as a face around +z does not cancel them.
        for (int m : {1, 3, 4, 5, 7, 8})
            EXPECT_NEAR(sh[k * 9 + m], 0.0f, 1e-6f) << m;
        EXPECT_GT(sh[k * 9 + 2], 0.0f);  // the face looks along +z
    }

    // Linearize: a float of 2 becomes 2^2.2; bytes go through /255 first.
    std::vector<float> bright(size_t(n) * n * 4, 2.0f);
    float linear[27] = {};
    ProjectCubeFaceToSH(linear, ImageReference(n, n, n * 16, 6, bright.data()), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), true);
    EXPECT_NEAR(linear[0], expected * std::pow(2.0f, 2.2f), 1e-5f);
    std::vector<uint8_t> bytes(size_t(n) * n * 4, 10);
    float fromBytes[27] = {};
    ProjectCubeFaceToSH(fromBytes, ImageReference(n, n, n * 4, 5, bytes.data()), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), true);
    // 10 / 255 is about 0.039, which lies on the linear part of the sRGB curve, hence the division
    // by 12.92 instead of a power.
    EXPECT_NEAR(fromBytes[0], expected * (10.0f / 255.0f / 12.92f), 1e-7f);

    // With format 4 in place of 5, the same bytes must leave the output as it was.
    float unchanged[27] = {};
    ProjectCubeFaceToSH(unchanged, ImageReference(n, n, n * 4, 4, bytes.data()), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 1), false);
    for (float c : unchanged)
        EXPECT_EQ(c, 0.0f);
}
