#pragma once
// Lights: a share of the particles carry a light that follows them.

#include <cstdint>

#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class LightsModule : public ParticleSystemModule
{
public:
    explicit LightsModule(MemLabelId label = kMemParticles);
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);
    // One step of length step over the particles [first, end) of an update.
    void UpdateStep(const ParticleStepContext& context, size_t first, size_t end, float step) const;

    // Gives back every light in use: the in-use list moves onto the free list. Called
    // when the system stops or is cleared.
    void ReleaseLights();

    MinMaxCurve range;
    MinMaxCurve intensity;
    int32_t lightPrefab = 0; // instance ID
    RandomGenerator random;
    ParticleListLink activeLights; // in use
    ParticleListLink freeLights;
    int32_t lightCount = 0; // lights in use
    bool useRange = false;
};
