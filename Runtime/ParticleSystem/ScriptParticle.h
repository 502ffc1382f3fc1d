#pragma once
// The records scripts exchange particles through, shared by the engine and the script
// side as one layout: the particle record and the parameters of script emission.

#include <cstddef>
#include <cstdint>

#include "Runtime/Math/Vector3.h"

// The 31-word record scripts read and write particles through.
struct ScriptParticle
{
    Vector3f position;
    Vector3f velocity;
    Vector3f animatedVelocity;
    Vector3f inheritedVelocity;
    Vector3f axisOfRotation;
    Vector3f rotation;
    Vector3f angularVelocity;
    Vector3f startSize;
    uint32_t color;
    uint32_t randomSeed;
    float remainingLifetime;
    float startLifetime;
    int32_t integers[2];
    uint32_t flags; // bit 0: 3D size, bit 1: 3D rotation

    static constexpr uint32_t kFlag3DSize = 1;
    static constexpr uint32_t kFlag3DRotation = 2;
};
static_assert(sizeof(ScriptParticle) == 31 * 4, "scripts exchange particles as 31 words");

// What script emission with parameters hands over: one particle record followed by ten
// flags, each saying that the caller set that value (the rest come from the main module).
struct ParticleEmitParams
{
    ScriptParticle particle;
    bool positionSet;
    bool velocitySet;
    bool axisOfRotationSet;
    bool rotationSet;
    bool angularVelocitySet;
    bool startSizeSet;
    bool startColorSet;
    bool randomSeedSet;
    bool startLifetimeSet;
    bool applyShapeToPosition;
};
static_assert(offsetof(ParticleEmitParams, applyShapeToPosition) == 31 * 4 + 9, "the flags follow the record byte by byte");
