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

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve curve; // z, and the only axis without separate axes
    bool separateAxes = false;
};
