#pragma once
// Inherit velocity: particles take on part of the emitter's velocity, fixed at birth (mode 0, initial) or following it (mode 1, current).

#include <cstdint>

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class InheritVelocityModule : public ParticleSystemModule
{
public:
    explicit InheritVelocityModule(MemLabelId label = kMemParticles);
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);
    // One step of length step over the particles [first, end) of an update.
    void UpdateStep(const ParticleStepContext& context, size_t first, size_t end, float step) const;

    MinMaxCurve curve;
    int32_t mode = 0;
};
