#pragma once
// Size over lifetime: scales each particle's size by curves of its normalised age.

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class SizeModule : public ParticleSystemModule
{
public:
    explicit SizeModule(MemLabelId label = kMemParticles);
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);

    MinMaxCurve curve; // x, and every axis without separate axes
    MinMaxCurve y;
    MinMaxCurve z;
    bool separateAxes = false;
};
