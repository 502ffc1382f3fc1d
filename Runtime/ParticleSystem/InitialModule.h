#pragma once
// The main module: the start values of new particles (lifetime, speed, colour, size,
// rotation), gravity and the particle limit. It is always enabled.

#include <cstdint>
#include <limits>

#include "Runtime/Math/Matrix4x4.h"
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

// What a parent particle sets in the main module for the particles it emits into a
// sub-emitter, for that emission only: the colour and size scale the module's own, the
// rotation is added to its own before the rotation's sign, the axis replaces the default
// one, the lifetime multiplier scales the drawn lifetime, a finite emit time is the
// normalised time the start curves and gradient are evaluated at instead of the particle's
// own, and the parent tag marks the particles' ribbon group. The defaults change nothing.
struct EmitOverrides
{
    uint32_t color = 0xFFFFFFFFu; // packed RGBA
    Vector3f size = Vector3f(1.0f, 1.0f, 1.0f);
    Vector3f rotation = Vector3f(0.0f, 0.0f, 0.0f);
    Vector3f axisOfRotation = Vector3f(0.0f, 0.0f, 1.0f);
    float lifetimeMultiplier = 1.0f;
    float emitTime = std::numeric_limits<float>::infinity();
    uint32_t parentTag = 0;

    bool InheritsAxis() const { return axisOfRotation.x != 0.0f || axisOfRotation.y != 0.0f || axisOfRotation.z != 1.0f; }
};

// Where and when a run of new particles starts. The frame's translation is where they
// start and its third column their heading; new particle k's curve time is
// clamp(end + u * (start - end), 0, 1), where u is clamp(spacing * (carried + k),
// minimumFraction, 1) for the first rateCount and minimumFraction for the rest.
struct InitialStartBatch
{
    Matrix4x4f frame = Matrix4x4f(Matrix4x4f::IdentityTag{});
    // The emitter velocity the particles keep.
    Vector3f inheritedVelocity = Vector3f(0.0f, 0.0f, 0.0f);
    float spacing = 0.0f;
    float carried = 0.0f;
    float minimumFraction = 0.0f;
    size_t rateCount = 0;
    float start = 0.0f;
    float end = 0.0f;

    float CurveTime(size_t k) const;
};

// count particles the emitter started over the frame, evaluated at curveTime; particle k
// (from 0) has been alive for firstElapsed + spacing * (firstIndex + k) at the frame's end.
struct InitialEmissionEvent
{
    float curveTime;
    float firstElapsed;
    size_t firstIndex;
    float spacing;
    size_t count;
};

class InitialModule : public ParticleSystemModule
{
public:
    // The least start lifetime the serialized form keeps.
    static constexpr float kMinStartLifetime = 0.0001f;
    // The least lifetime a new particle starts with, so its inverse stays finite.
    static constexpr float kShortestLifetime = 0.00001f;
    // The same for particles started from an emission event in closed form.
    static constexpr float kShortestEventLifetime = 0.000001f;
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

    // The block a sub-emitter emission sets before it starts its particles and resets after.
    void SetEmitOverrides(const EmitOverrides& values) { overrides = values; }
    void ResetEmitOverrides() { overrides = EmitOverrides{}; }
    const EmitOverrides& GetEmitOverrides() const { return overrides; }

    // The heading of particles started in a frame: its third column normalised, or zero
    // when that column is (nearly) zero.
    static Vector3f EmissionDirection(const Matrix4x4f& frame);

    // The start values of count new particles as records, four particles per step of the
    // module's generator: a step for the seeds, then one for the lifetime, the x size, the
    // y and z sizes (when sizes3D and the module's size3D), the z rotation, the x and y
    // rotations (when rotations3D and the module's rotation3D) and the colour, each passed
    // through the overrides. A rotation is negated where the seed's direction draw is not
    // above randomizeRotationDirection. Every lane takes a step, used or not, so the steps
    // depend only on which attributes are present. The four-lane kernel of the update's
    // emission gives the same bits.
    void FillStartValues(const InitialStartBatch& batch, bool sizes3D, bool rotations3D, ScriptParticle* records, size_t count);
    // The same into the particles [first, first + n), four lanes at a time
    // (StartMainModuleParticles).
    void Start(const InitialStartBatch& batch, ParticleSystemParticles& particles, size_t first, size_t n, float& largestSize);
    // The particles of one emission event from particle next on (StartEmissionEventParticles);
    // returns the index after the last one written.
    size_t StartFromEmissionEvent(const InitialEmissionEvent& event, const Matrix4x4f& frame, ParticleSystemParticles& particles, size_t next,
                                  float* ages, float& largestSize);

    // The records of particles emitted by script with parameters: copies of the given
    // particle whose values without their flag set come from this module at
    // normalizedTime, four particles per step of the module's generator: position at the
    // emitter (the origin in local space), the emitter's forward axis as velocity (the
    // start speed is applied later), axis (0, 0, 1), the start rotations (a step each, no
    // sign), no angular velocity, the start sizes (a step each), the start colour, a seed
    // and the start lifetime (a step each, in that order). Values the caller set take no
    // step. Every record's remaining lifetime is its start lifetime.
    void StartWithParameters(const ParticleEmitParams& params, const ParticleSystemTransformData& transform, bool worldSpace,
                             float normalizedTime, ScriptParticle* records, size_t count);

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
    // The defaults outside a sub-emitter emission.
    EmitOverrides overrides;
};
