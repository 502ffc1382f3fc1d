/*
 * Checks how texture samples tint particles and mark them for removal, how coordinates are clamped
 * or wrapped, and what the colour and alpha switches do. Each test builds a tiny texture from
 * packed pixels whose values identify the texel, so the result tells which one was read.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/ParticleSystem/ParticleKernelTestSupport.h"
#include "Runtime/ParticleSystem/kernels/ShapeTexture.h"

namespace
{
// The sampler keeps a bare pointer into `pixels`, so the vector must outlive it. The threshold is
// scaled to alpha units: 0.5 becomes 128, and 1.0 becomes 256, which is above every 8-bit alpha.
ShapeTextureSampler SamplerOf(const std::vector<uint32_t>& pixels, int32_t width, int32_t height, float threshold)
{
    ShapeTextureSampler sampler;
    sampler.pixels = pixels.data();
    sampler.width = width;
    sampler.height = height;
    sampler.threshold = static_cast<int32_t>(threshold * 256.0f);
    return sampler;
}
} // namespace

TEST(ShapeTextureTest, TheClipThresholdTable)
{
    // Alpha 127 and 128 side by side.
    const std::vector<uint32_t> pixels = {PackedRgba(255, 255, 255, 127), PackedRgba(255, 255, 255, 128)};
    struct Case
    {
        float threshold;
        bool removeBelowHalf, removeAtHalf;
    };
    // Alpha 127 is below 128 and is removed at 0.5, while 128 equals the limit and stays. At 0
    // nothing is below the limit; at 1 both are.
    for (const Case& c : {Case{0.0f, false, false}, Case{0.5f, true, false}, Case{1.0f, true, true}})
    {
        KernelTestParticles p(4, 50);
        for (size_t i = 0; i < 8; ++i)
        {
            p->color[i] = 0xFFFFFFFFu;
            p->lifetimePercentage[i] = 10.0f;
        }
        const ShapeTextureSampler sampler = SamplerOf(pixels, 2, 1, c.threshold);
        // On a texture two texels wide, u = 0.25 lands in the first and 0.75 in the second, so
        // particle 0 gets alpha 127 and particle 1 alpha 128.
        const float u[4] = {0.25f, 0.75f, 0.25f, 0.75f}, v[4] = {0, 0, 0, 0};
        TintParticlesFromTexture(sampler, *p, 0, 3, u, v);
        // A removed particle's lifetime percentage becomes the next float above 100, so the bits
        // are compared: a rounded comparison could take it for 100.
        EXPECT_EQ(FloatBits(p->lifetimePercentage[0]) == 0x42C80001u, c.removeBelowHalf) << c.threshold;
        EXPECT_EQ(FloatBits(p->lifetimePercentage[1]) == 0x42C80001u, c.removeAtHalf) << c.threshold;
        // The lane past the count is tinted but never marked.
        EXPECT_EQ(p->lifetimePercentage[3], 10.0f) << c.threshold;
        if (c.threshold == 0.0f)
        {
            EXPECT_EQ(p->color[0] >> 24, 127u);
        }
    }
}

TEST(ShapeTextureTest, SamplingClampsAndTheSwitchesKeepColours)
{
    const std::vector<uint32_t> row = {PackedRgba(10, 0, 0, 255), PackedRgba(20, 0, 0, 255), PackedRgba(30, 0, 0, 255)};
    ShapeTextureSampler sampler = SamplerOf(row, 3, 1, 0.0f);
    EXPECT_EQ(SampleShapeTexture(sampler, 1.0f, 0.0f) & 0xFFu, 30u) << "u = 1 is the last column";
    EXPECT_EQ(SampleShapeTexture(sampler, -2.0f, 0.0f) & 0xFFu, 10u);
    sampler.colorAffects = false;
    sampler.alphaAffects = false;
    // With both switches off the sample is opaque white, the neutral factor for
    // MultiplyPackedColor, so a particle's colour stays as it was.
    EXPECT_EQ(SampleShapeTexture(sampler, 0.5f, 0.0f), 0xFFFFFFFFu);
    EXPECT_EQ(MultiplyPackedColor(0x80402010u, 0xFFFFFFFFu), 0x80402010u);
    // A single texel answers every coordinate, bilinear or not.
    const std::vector<uint32_t> one = {PackedRgba(1, 2, 3, 4)};
    ShapeTextureSampler single = SamplerOf(one, 1, 1, 0.0f);
    for (bool bilinear : {false, true})
    {
        single.bilinear = bilinear;
        for (float u : {0.0f, 0.5f, 1.0f})
            EXPECT_EQ(SampleShapeTexture(single, u, u), one[0]);
    }
    // The expected values match scaling by 0.9999 before taking the fraction: 1.25 * 0.9999 =
    // 1.249875 leaves 0.249875, and -0.25 gives -0.249975, which wraps to 1 - 0.249975.
    EXPECT_FLOAT_EQ(WrapMeshTexCoord(1.25f), 0.249875f);
    EXPECT_FLOAT_EQ(WrapMeshTexCoord(-0.25f), 1.0f - 0.249975f);
}
