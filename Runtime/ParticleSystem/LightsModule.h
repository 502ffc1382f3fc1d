#pragma once
// Lights: a share of the particles carry a light that follows them. The module picks the
// particles as they are born (by a random draw against the ratio, or evenly through an
// accumulator) and marks them in the particles' light bits.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ParticleSystemParticles;
class ParticleSystemReadOnlyState;

class LightsModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRangeStream = 0xAAA0982Au;
    static constexpr uint32_t kIntensityStream = 0x5B5B290Au;

    explicit LightsModule(MemLabelId label = kMemParticles);
    // Every setting to its default but the template light, which stays; the accumulator
    // starts over and the lights in use are released.
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);
    // One step of length step over the particles [first, end) of an update.
    void UpdateStep(const ParticleStepContext& context, size_t first, size_t end, float step) const;

    // The generator from the system's seed; the even distribution starts over.
    void SeedRandom(const ParticleSystemReadOnlyState& state);
    // Decides which of the particles [first, end) carry a light; newCount of them were
    // just emitted (the even distribution lights only those).
    void AssignLights(ParticleSystemParticles& particles, size_t first, size_t end, size_t newCount);

    // Gives back every light in use: the in-use list moves onto the free list. Called
    // when the system stops or is cleared.
    void ReleaseLights();

    PPtr<Object> light; // the template light
    float ratio = 0.0f;
    bool randomDistribution = true;
    bool color = true;     // the light takes the particle's colour
    bool range = true;     // the range scales with the particle's size
    bool intensity = true; // the intensity scales with the particle's alpha
    MinMaxCurve rangeCurve;
    MinMaxCurve intensityCurve;
    int32_t maxLights = 20;

    // Run-time state.
    RandomGenerator random;
    float ratioAccumulator = 0.0f;
    ParticleListLink activeLights; // in use
    ParticleListLink freeLights;
    int32_t lightCount = 0; // lights in use
};
