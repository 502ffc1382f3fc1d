/*
 * Turns texture coordinates into packed texels and multiplies them into the colours of four
 * particles at a time. InitShapeTextureSampler gathers the module's settings once; each lookup
 * then clamps the coordinate, picks or blends texels and runs the clip test before the product is
 * stored. The sampler borrows the module's pixel array, so that array must stay alive and unmoved
 * while sampling. The lookups do not test IsActive, so an inactive sampler must not reach them.
 */
#include "Runtime/ParticleSystem/kernels/ShapeTexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ShapeModule.h"

namespace
{
constexpr float kTextureEdge = 0.9999f;
constexpr uint32_t kTextureDeadAgeBits = 0x42C80001u;

// a + (b - a) f / 256 on the packed texels, two channels at a time.
uint32_t MixTexels(uint32_t a, uint32_t b, uint32_t f)
{
    // A negative difference wraps in unsigned arithmetic, and adding a back before the mask still
    // gives the right byte: 200 to 100 at f = 128 gives 150.
    const uint32_t rb = ((a & 0x00FF00FFu) + ((((b & 0x00FF00FFu) - (a & 0x00FF00FFu)) * f) >> 8)) & 0x00FF00FFu;
    const uint32_t ga = ((((b >> 8) & 0x00FF00FFu) - ((a & 0xFF00FF00u) >> 8)) * f + (a & 0xFF00FF00u)) & 0xFF00FF00u;
    return rb | ga;
}
} // namespace

ShapeTextureSampler InitShapeTextureSampler(const ShapeModule& module)
{
    ShapeTextureSampler sampler;
    if (module.m_TexturePixels.empty())
        return sampler;
    sampler.pixels = module.m_TexturePixels.data();
    sampler.width = module.m_TextureWidth;
    sampler.height = module.m_TextureHeight;
    sampler.clipChannel = module.m_TextureClipChannel;
    // Truncated to the scale of a byte: 0.5 becomes 128, and 1.0 becomes 256, which no channel
    // value reaches, so every texel fails.
    sampler.threshold = static_cast<int32_t>(module.m_TextureClipThreshold * 256.0f);
    sampler.colorAffects = module.m_TextureColorAffectsParticles;
    sampler.alphaAffects = module.m_TextureAlphaAffectsParticles;
    sampler.bilinear = module.m_TextureBilinearFiltering;
    return sampler;
}

uint32_t ApplyTextureClipAndAffect(uint32_t texel, const ShapeTextureSampler& sampler)
{
    const int32_t clip = static_cast<int32_t>((texel >> (8 * sampler.clipChannel)) & 0xFFu);
    // A failed texel returns before the switches, so its alpha is 0 even when alpha is set not to
    // affect particles.
    if (clip < sampler.threshold)
        return texel & 0x00FFFFFFu;
    // A byte of 255 leaves the other factor unchanged in MultiplyPackedColor.
    if (!sampler.colorAffects)
        texel |= 0x00FFFFFFu;
    if (!sampler.alphaAffects)
        texel |= 0xFF000000u;
    return texel;
}

uint32_t SampleShapeTexture(const ShapeTextureSampler& sampler, float u, float v)
{
    float x = std::max(std::min(u, kTextureEdge), 0.0f) * static_cast<float>(sampler.width);
    float y = std::max(std::min(v, kTextureEdge), 0.0f) * static_cast<float>(sampler.height);
    uint32_t texel;
    if (!sampler.bilinear)
    {
        const int32_t column = std::min(static_cast<int32_t>(x), sampler.width - 1);
        const int32_t row = std::min(static_cast<int32_t>(y), sampler.height - 1);
        texel = sampler.pixels[column + sampler.width * row];
    }
    else
    {
        // Texel centres lie at half coordinates: with width 4, u = 0.5 gives x = 1.5, which blends
        // columns 1 and 2 with fx = 127.
        x = std::max(x - 0.5f, 0.0f);
        y = std::max(y - 0.5f, 0.0f);
        const int32_t x0 = std::min(static_cast<int32_t>(x), sampler.width - 1), y0 = std::min(static_cast<int32_t>(y), sampler.height - 1);
        const int32_t x1 = std::min(x0 + 1, sampler.width - 1), y1 = std::min(y0 + 1, sampler.height - 1);
        const uint32_t fx = static_cast<uint32_t>((x - std::floor(x)) * 255.0f);
        const uint32_t fy = static_cast<uint32_t>((y - std::floor(y)) * 255.0f);
        const uint32_t* p = sampler.pixels;
        const int32_t w = sampler.width;
        const uint32_t top = MixTexels(p[x0 + w * y0], p[x1 + w * y0], fx);
        const uint32_t bottom = MixTexels(p[x0 + w * y1], p[x1 + w * y1], fx);
        texel = MixTexels(top, bottom, fy);
    }
    return ApplyTextureClipAndAffect(texel, sampler);
}

float WrapMeshTexCoord(float t)
{
    // A coordinate of exactly 1 maps to 0.9999 instead of wrapping to 0; floor brings -0.25 to
    // about 0.75.
    const float scaled = t * kTextureEdge;
    return scaled - std::floor(scaled);
}

uint32_t MultiplyPackedColor(uint32_t a, uint32_t b)
{
    uint32_t out = 0;
    for (int k = 0; k < 4; ++k)
    {
        // Adding 128 and folding in t >> 8 divides by 255 with rounding: 128 * 128 gives 64.
        const uint32_t t = ((a >> (8 * k)) & 0xFFu) * ((b >> (8 * k)) & 0xFFu) + 128u;
        out |= (((t + (t >> 8)) >> 8) & 0xFFu) << (8 * k);
    }
    return out;
}

void TintParticlesFromTexture(const ShapeTextureSampler& sampler, ParticleSystemParticles& particles, size_t first, size_t count,
                              const float (&u)[4], const float (&v)[4])
{
    for (int lane = 0; lane < 4; ++lane)
    {
        const size_t i = first + static_cast<size_t>(lane);
        const uint32_t color = MultiplyPackedColor(particles.color[i], SampleShapeTexture(sampler, u[lane], v[lane]));
        particles.color[i] = color;
        // All four lanes are recoloured, even past count, but only real particles are killed. A
        // product that rounds to alpha 0 kills too, not just a failed clip.
        if (sampler.threshold > 0 && i < count && (color >> 24) == 0)
            std::memcpy(&particles.lifetimePercentage[i], &kTextureDeadAgeBits, 4);
    }
}
