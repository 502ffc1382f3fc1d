#pragma once
// Rotation over lifetime: angular velocity from curves of the normalised age.

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class RotationModule : public ParticleSystemModule
{
public:
    explicit RotationModule(MemLabelId label = kMemParticles);
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);
    // One step of length step over the particles [first, end) of an update.
    void UpdateStep(const ParticleStepContext& context, size_t first, size_t end, float step) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve curve; // z, and the only axis without separate axes
    bool separateAxes = false;
};
