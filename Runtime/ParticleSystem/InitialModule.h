#pragma once
// The main module: the start values of new particles (lifetime, speed, colour, size,
// rotation), gravity and the particle limit. It is always enabled.

#include <cstdint>
#include <limits>

#include "Runtime/Math/Random.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/MinMaxGradient.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class IPhysics;
class ParticleSystemParticles;
class ParticleSystemReadOnlyState;
struct ParticleEmitParams;
struct ParticleSystemState;
struct ParticleSystemTransformData;
struct ScriptParticle;

// Start values a parent particle hands on to the particles it emits into a sub-emitter:
// the colour and size scale the module's own, the rotation adds to its own, the axis
// replaces the default one, the lifetime multiplier scales the drawn lifetime and a finite emit
// time is the normalised time the start curves and gradient are evaluated at instead of
// the system's own. The neutral values leave every start value to the module.
struct InheritedStartValues
{
    uint32_t color = 0xFFFFFFFFu; // packed RGBA
    Vector3f size = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f rotation = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f axisOfRotation = Vector3f(0.0f, 0.0f, 1.0f);
    float lifetimeMultiplier = 1.0f;
    float emitTime = std::numeric_limits<float>::infinity();

    bool InheritsAxis() const { return axisOfRotation.x != 0.0f || axisOfRotation.y != 0.0f || axisOfRotation.z != 1.0f; }
};

class InitialModule : public ParticleSystemModule
{
public:
    static constexpr float kMinStartLifetime = 0.0001f;
    // The least lifetime an inherited lifetime multiplier scales a drawn one to.
    static constexpr float kShortestScaledLifetime = 0.00001f;
    static constexpr float kMaxSpeed = 100000.0f;
    static constexpr float kMaxSize = 100000.0f;
    static constexpr float kMaxRotation = 1745.3292f; // radians

    explicit InitialModule(MemLabelId label = kMemParticles);
    // Enabled; lifetime 5, speed 5, white, size 1, no rotation, no gravity, 1000 particles.
    void Reset() override;
    // Serialized form (version 3); every field is clamped into its range after it is
    // visited, and the curves' optimized forms are rebuilt.
    template<typename Fields>
    void TransferFields(Fields& fields);

    // Seeds lane i of the module's four-lane generator with seed + 367 i.
    void SeedRandom(uint32_t seed) { random.SetSeed(seed); }
    // One step of the four lanes as random factors in [0, 1]: (w & 0x7FFFFF) times the
    // float with bits 0x34000001, so that 0x7FFFFF gives exactly 1.
    void NextRandomFactors(float out[4]);
    static float RandomFactorOf(uint32_t word);

    // The gravity the modifier scales: zero while its scalar is 0, else the physics
    // module's, or (0, -9.81, 0) with a one-time warning when there is none.
    Vector3f GetGravity(IPhysics* physics) const;
    // Gravity for the particles [first, end) over a step of dt, turned into the system's
    // local space unless it simulates in world space; then the step's animated velocity
    // cleared, and the angular velocity too while a rotation module adds to it.
    void ApplyGravity(const ParticleSystemReadOnlyState& header, const ParticleSystemState& state, ParticleSystemParticles& particles,
                      size_t first, size_t end, float dt, const Vector3f& gravity, bool rotationModuleEnabled) const;
    // The warning about the missing physics module is logged again after this.
    static void ResetGravityWarning();

    // Negative counts become 0.
    void SetMaxNumParticles(int32_t value) { maxNumParticles = value > 0 ? value : 0; }
    int32_t GetMaxNumParticles() const { return maxNumParticles; }

    // The block a parent's emission sets before it starts its particles and resets after.
    void SetInherited(const InheritedStartValues& values) { inherited = values; }
    void ResetInherited() { inherited = InheritedStartValues{}; }
    const InheritedStartValues& GetInherited() const { return inherited; }

    // The records of particles emitted by script: copies of the given particle whose
    // values without their flag set come from this module at normalizedTime: position at
    // the emitter (the origin in local space), a unit velocity along the emitter's forward
    // axis (the start speed is applied later), axis (0, 0, 1), the start rotation and
    // size, no angular velocity, the start colour, a seed drawn from `seeds` and the start
    // lifetime, each passed through the inherited block. Every record's remaining lifetime
    // is its start lifetime.
    void FillStartValues(const ParticleEmitParams& params, const ParticleSystemTransformData& transform, bool worldSpace,
                         float normalizedTime, RandomGenerator& seeds, ScriptParticle* records, size_t count) const;

    MinMaxCurve startLifetime;
    MinMaxCurve startSpeed;
    MinMaxGradient startColor;
    MinMaxCurve startSize;
    MinMaxCurve startSizeY;
    MinMaxCurve startSizeZ;
    MinMaxCurve startRotationX;
    MinMaxCurve startRotationY;
    MinMaxCurve startRotation; // about z
    MinMaxCurve gravityModifier;
    float randomizeRotationDirection;
    int32_t maxNumParticles;
    bool size3D;
    bool rotation3D;
    // Read only from data older than the inherit-velocity module.
    float legacyInheritVelocity;
    // Every lane starts seeded with 0; SeedRandom reseeds it when the system starts.
    RandomGenerator4 random;

private:
    // Neutral outside a parent's emission.
    InheritedStartValues inherited;
};
