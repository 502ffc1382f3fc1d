#pragma once
// Trails: each particle (or a ribbon through the particles) leaves a fading line.

#include <cstdint>

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Utilities/dynamic_array.h"

class ParticleSystemParticles;
typedef dynamic_array<float, 16> ParticleFloatArray;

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
    // Advances the trail clock by dt, drops the points of [first, end) that have outlived
    // their trail and appends each recording particle's position when it moved far enough.
    void RecordPoints(const ParticleStepContext& context, size_t first, size_t end, float dt);
    // The trail lifetime of particle i in seconds; size is the particles' current size
    // arrays when they carry them, else their start size.
    float EvaluateTrailLifetime(const ParticleSystemParticles& particles, size_t i, const ParticleFloatArray* size) const;

    static constexpr uint32_t kLifetimeRandomOffset = 0x34BBAB1Bu;
    static constexpr uint32_t kRatioRandomOffset = 0x8ABFF360u;
    static constexpr float kTrailClockRebaseLimit = 4096.0f; // seconds

    int32_t mode = kModePerParticle;
    float ratio = 1.0f; // share of the particles that record points
    MinMaxCurve lifetime; // share of the particle's start lifetime, over its age
    float minVertexDistance = 0.2f;
    int32_t textureMode = 0;
    int32_t ribbonCount = 1;
    float shadowBias = 0.5f;
    bool worldSpace = false;
    bool dieWithParticles = true;
    bool sizeAffectsWidth = true;
    bool sizeAffectsLifetime = false;
    bool inheritParticleColor = true;
    bool generateLightingData = false;
    bool splitSubEmitterRibbons = false;
    bool attachRibbonsToTransform = false;
    MinMaxGradient colorOverLifetime;
    MinMaxCurve widthOverTrail;
    MinMaxGradient colorOverTrail;

    // Set when a read changes the mode or the space: points of the old space are dropped
    // before the next recording.
    bool needsClear = false;
    float trailClock = 0.0f; // seconds; the time stamp of recorded points
};
