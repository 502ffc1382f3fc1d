#pragma once
// Custom data: two per-particle streams of four values, each a vector of curves or a colour,
// recomputed on every update from each particle's age and seed.

#include <cstdint>

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ParticleSystemParticles;

class CustomDataModule : public ParticleSystemModule
{
public:
    explicit CustomDataModule(MemLabelId label = kMemParticles);
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);
    // One step of length step over the particles [first, end) of an update.
    void UpdateStep(const ParticleStepContext& context, size_t first, size_t end, float step) const;
    // Writes the custom data of both streams: vector components for [first, end) in groups
    // of four from first, colours for every particle whatever the range.
    void Update(ParticleSystemParticles& particles, size_t first, size_t end) const;

    // Random stream constants: a colour of stream s draws from kColorRandomOffset - s,
    // component c of stream s from kVectorRandomOffset + 4 * s + c.
    static constexpr uint32_t kColorRandomOffset = 0x73A7F7BAu;
    static constexpr uint32_t kVectorRandomOffset = 0x73A7F7BBu;

    enum Mode : int32_t
    {
        kModeDisabled = 0,
        kModeVector = 1,
        kModeColor = 2,
    };
    int32_t mode[2] = {kModeDisabled, kModeDisabled};
    int32_t componentCount[2] = {4, 4}; // vector mode writes components [0, count)
    MinMaxCurve vectors[2][4];
    MinMaxGradient colors[2];
};
