#pragma once
// Trails: each particle (or a ribbon through the particles) leaves a fading line.

#include <cstdint>

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class TrailModule : public ParticleSystemModule
{
public:
    enum Mode : int32_t
    {
        kModePerParticle = 0,
        kModeRibbon = 1,
    };

    explicit TrailModule(MemLabelId label = kMemParticles);
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);
    // One step of length step over the particles [first, end) of an update.
    void UpdateStep(const ParticleStepContext& context, size_t first, size_t end, float step) const;

    MinMaxCurve lifetime;
    MinMaxGradient colorOverLifetime;
    MinMaxCurve widthOverTrail;
    MinMaxGradient colorOverTrail;
    int32_t mode = kModePerParticle;
    bool dieWithParticles = true;
    bool sizeAffectsLifetime = false;
    bool splitSubEmitterRibbons = false;
};
