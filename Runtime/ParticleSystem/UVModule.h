#pragma once
// Texture sheet animation: which frame of a tiled texture each particle shows.

#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Utilities/dynamic_array.h"

class UVModule : public ParticleSystemModule
{
public:
    explicit UVModule(MemLabelId label = kMemParticles);
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);

    MinMaxCurve frameOverTime;
    MinMaxCurve startFrame;
    dynamic_array<int32_t> sprites; // instance IDs of the sprite frames
    dynamic_array<float> spriteTimes;
    int32_t tilesX = 1;
    int32_t tilesY = 1;
    float fps = 30.0f;
    Vector2f speedRange = Vector2f(0.0f, 1.0f);
};
