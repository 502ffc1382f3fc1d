#pragma once
// Lights: a share of the particles carry a light that follows them.

#include <cstdint>

#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class LightsModule : public ParticleSystemModule
{
public:
    // A circular list of the lights the module made; an empty list links to itself.
    struct LightList
    {
        LightList* next = this;
        LightList* previous = this;
        LightList() = default;
        LightList(const LightList&) = delete;
        LightList& operator=(const LightList&) = delete;
        bool IsEmpty() const { return next == this; }
    };

    explicit LightsModule(MemLabelId label = kMemParticles);
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);

    MinMaxCurve range;
    MinMaxCurve intensity;
    int32_t lightPrefab = 0; // instance ID
    RandomGenerator random;
    LightList activeLights;
    LightList freeLights;
    int32_t lightCount = 0;
    bool useRange = false;
};
