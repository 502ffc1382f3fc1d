#pragma once
// The run-time state of one particle system: play state, times, the emission random
// source, queued emissions, bounds and the cached transform data. Nothing here is
// serialized.

#include <cstdint>

#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/EmissionModule.h"
#include "Runtime/Utilities/dynamic_array.h"

enum ParticleSystemPlayState : int32_t
{
    kParticleSystemStopped = 0,
    kParticleSystemPlaying = 1,
    kParticleSystemPaused = 2,
};

// Particles counted in procedural mode, spawned when the system is simulated.
struct ParticleSystemQueuedEmission
{
    float emissionTime;
    float elapsedTime;
    float spacing;
    uint32_t rateCount;
    uint32_t totalCount;
};

// A world-collision query the update leaves for the main thread.
struct ParticleSystemCollisionQuery
{
    Vector3f origin;
    Vector3f direction;
    float distance;
    int32_t particleIndex;
};

struct ParticleSystemTransformData
{
    Matrix4x4f localToWorld = Matrix4x4f(Matrix4x4f::IdentityTag{});
    Matrix4x4f worldToLocal = Matrix4x4f(Matrix4x4f::IdentityTag{});
    Quaternionf emitterRotation = Quaternionf(0.0f, 0.0f, 0.0f, 1.0f);
    Matrix3x3f emitterRotationMatrix = Matrix3x3f(Matrix3x3f::IdentityTag{});
    Vector3f emitterPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f previousEmitterPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f particleScale = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f shapeScale = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f emitterVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    bool usesRigidbody = false;
    Vector3f rigidbodyPreviousPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f rigidbodyPosition = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f rigidbodyVelocity = Vector3f(0.0f, 0.0f, 0.0f);
};

struct ParticleSystemState
{
    explicit ParticleSystemState(MemLabelId label = kMemParticles);

    // Back to the start of a cycle: times, loop count and ring index 0.
    void Restart();

    float accumulatedTime = 0.0f;
    float startDelayRemaining = 0.0f;
    int32_t playState = kParticleSystemStopped;
    bool needsRestart = true;
    bool stoppedEmitting = false;
    bool isSubEmitter = false;
    bool procedural = true;
    bool proceduralInvalid = false;
    bool transformChanged = false;
    bool rotation3DForced = false;
    bool size3DForced = false;
    bool culled = false;
    bool firstUpdate = true;
    double cullTime = 0.0;
    double stopTime = 0.0;
    int32_t loopCount = 0;
    ParticleSystemTransformData transform;
    Vector3f boundsMin = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f boundsMax = Vector3f(0.0f, 0.0f, 0.0f);
    float largestParticleSize = 0.0f;
    float currentTime = 0.0f;
    int32_t ringIndex = 0;
    dynamic_array<ParticleSystemQueuedEmission> queuedEmissions;
    ParticleSystemEmissionState emission;
    dynamic_array<ParticleSystemCollisionQuery> collisionQueries;
    int32_t rayBudget = 0; // this update's world-collision rays, a multiple of 4
    // The world-collision window: where the next query starts and the sweeps left.
    int64_t collisionQueryStart = 0;
    int64_t collisionQueryBudget = 0;
    // Forces of world hits on bodies, applied on the main thread after the update.
    dynamic_array<ParticleForceRecord3D> colliderForces3D{kMemParticles};
    dynamic_array<ParticleForceRecord2D> colliderForces2D{kMemParticles};
};
