#pragma once
// Texture sheet animation: which frame of a tiled texture each particle shows.

#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Utilities/dynamic_array.h"

class ParticleSystemParticles;

class UVModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0x2C6B9A4Du;

    explicit UVModule(MemLabelId label = kMemParticles);
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);

    // The frame each particle shows, one float per particle: the start frame plus the
    // frame over its age, both fractions of the sheet, wrapped into [0, 1) and scaled by
    // the tile count. The whole part is the tile, the fraction the blend to the next.
    void ComputeFrames(const ParticleSystemParticles& particles, float* frames) const;

    MinMaxCurve frameOverTime;
    MinMaxCurve startFrame;
    dynamic_array<int32_t> sprites; // instance IDs of the sprite frames
    dynamic_array<float> spriteTimes;
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    float fps = 30.0f;
    Vector2f speedRange = Vector2f(0.0f, 1.0f);
};
