#pragma once
// The particle system's top-level settings: duration, speed, seed, looping, play on
// awake, stop action, culling, simulation space, scaling and ring buffer. Every value is
// clamped into its range by the setters and by every serialized pass.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class Transform;

enum ParticleSystemSimulationSpace : int32_t
{
    kSimulationSpaceLocal = 0,
    kSimulationSpaceWorld = 1,
    kSimulationSpaceCustom = 2,
};

enum ParticleSystemStopAction : int32_t
{
    kStopActionNone = 0,
    kStopActionDisable = 1,
    kStopActionDestroy = 2,
    kStopActionCallback = 3,
};

enum ParticleSystemCullingMode : int32_t
{
    kCullingAutomatic = 0,
    kCullingPauseAndCatchup = 1,
    kCullingPause = 2,
    kCullingAlwaysSimulate = 3,
};

class ParticleSystemReadOnlyState : public IParticleSystemProperties
{
public:
    static constexpr float kMinDuration = 0.05f;
    static constexpr float kMaxDuration = 100000.0f;
    static constexpr float kMaxSimulationSpeed = 100.0f;

    explicit ParticleSystemReadOnlyState(MemLabelId label = kMemParticles);
    // The defaults; the custom simulation transform is kept.
    void Reset() override;
    // Every value into its range.
    void Clamp();

    void SetDuration(float seconds);
    void SetSimulationSpeed(float speed);

    MinMaxCurve startDelay;
    float lengthInSec;
    float simulationSpeed;
    int32_t randomSeed;
    bool autoRandomSeed;
    bool looping;
    bool prewarm;
    bool playOnAwake;
    bool useUnscaledTime;
    bool useRigidbodyForVelocity;
    int32_t stopAction;
    int32_t cullingMode;
    int32_t moveWithTransform; // the simulation space
    int32_t scalingMode;
    PPtr<Transform> moveWithCustomTransform;
    int32_t ringBufferMode;
    Vector2f ringBufferLoopRange;
};
