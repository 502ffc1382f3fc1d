#pragma once
// Inherit velocity: particles take on part of the emitter's velocity, at birth (mode 1) or over their lifetime (mode 0).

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

    MinMaxCurve curve;
    int32_t mode = 0;
};
