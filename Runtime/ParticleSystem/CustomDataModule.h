#pragma once
// Custom data: two per-particle streams of four values, each a vector of curves or a colour.

#include <cstdint>

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class CustomDataModule : public ParticleSystemModule
{
public:
    explicit CustomDataModule(MemLabelId label = kMemParticles);
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);
    // One step of length step over the particles [first, end) of an update.
    void UpdateStep(const ParticleStepContext& context, size_t first, size_t end, float step) const;

    enum Mode : int32_t
    {
        kModeDisabled = 0,
        kModeVector = 1,
        kModeColor = 2,
    };
    int32_t mode[2] = {kModeDisabled, kModeDisabled};
    MinMaxCurve vectors[2][4];
    MinMaxGradient colors[2];
};
