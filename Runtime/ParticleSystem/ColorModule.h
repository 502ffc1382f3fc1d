#pragma once
// Colour over lifetime: tints each particle's output colour by a MinMaxGradient at its
// normalised age. The particles' own colours are not changed.

#include <cstdint>

#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ParticleSystemParticles;
struct ScriptParticle;

class ColorModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0x591BC05Cu;

    explicit ColorModule(MemLabelId label = kMemParticles);
    // Disabled, a white gradient.
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);

    // colors holds one packed colour per particle, padded to whole blocks of four.
    void UpdateColors(const ParticleSystemParticles& particles, uint32_t* colors) const;
    // One particle's tint, with the coarser rounding (x * (c + 1)) >> 8 per byte.
    void GetParticleColor(const ScriptParticle& particle, uint32_t& color) const;

    MinMaxGradient gradient;
};
