#pragma once
// Noise: turbulence applied to position, rotation and size.

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class NoiseModule : public ParticleSystemModule
{
public:
    explicit NoiseModule(MemLabelId label = kMemParticles);
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);
    // One step of length step over the particles [first, end) of an update.
    void UpdateStep(const ParticleStepContext& context, size_t first, size_t end, float step) const;

    MinMaxCurve sizeAmount;
};
