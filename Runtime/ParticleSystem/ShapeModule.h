#pragma once
// Shape: where new particles start and which way they head.

#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ShapeModule : public ParticleSystemModule
{
public:
    explicit ShapeModule(MemLabelId label = kMemParticles);
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);

    // Particles are turned to face their start direction (3D rotation).
    bool alignToDirection = false;
};
