#pragma once
// The shape module's texture projected onto its shape: each new particle's start colour
// is multiplied by the texel under its emission point, and a particle whose texel fails
// the clip test (its clip channel below the threshold) loses its alpha and is removed.
// Texels are sampled from the module's CPU copy of mip 0, nearest or bilinear.

#include <cstddef>
#include <cstdint>

class ParticleSystemParticles;
class ShapeModule;

struct ShapeTextureSampler
{
    const uint32_t* pixels = nullptr; // row-major, red in the low byte
    int32_t width = 0;
    int32_t height = 0;
    int32_t clipChannel = 3;
    int32_t threshold = 0; // trunc(clip threshold * 256)
    bool colorAffects = true;
    bool alphaAffects = true;
    bool bilinear = false;

    bool IsActive() const { return pixels != nullptr && width > 0 && height > 0; }
};

ShapeTextureSampler InitShapeTextureSampler(const ShapeModule& module);
// The clip test and the colour and alpha switches on one texel.
uint32_t ApplyTextureClipAndAffect(uint32_t texel, const ShapeTextureSampler& sampler);
// The texel at (u, v), clamped into the texture (no wrapping), after the clip test.
uint32_t SampleShapeTexture(const ShapeTextureSampler& sampler, float u, float v);
// The colours of the block of four from index first multiplied by their texels; with a
// threshold above 0 a particle below count left without alpha gets the dead age.
void TintParticlesFromTexture(const ShapeTextureSampler& sampler, ParticleSystemParticles& particles, size_t first, size_t count,
                              const float (&u)[4], const float (&v)[4]);
// A mesh texture coordinate tiled into [0, 1): scaled by 0.9999 and its fraction kept.
float WrapMeshTexCoord(float t);
// Each byte of a times the byte of b over 255, rounded.
uint32_t MultiplyPackedColor(uint32_t a, uint32_t b);
