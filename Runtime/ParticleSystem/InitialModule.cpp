/*
 * Makes the start values of new particles from the module's curves and applies gravity to living
 * ones. FillStartValues writes them as records, while Start and StartFromEmissionEvent hand the
 * work to kernels that draw from the same module; StartWithParameters fills only what a caller
 * left open. All of them advance one shared four-lane generator, so the order and number of its
 * steps decide every later particle's values. ApplyGravity also clears the animated velocities, so
 * it has to run before anything that adds to them in the same step.
 */
#include "Runtime/ParticleSystem/InitialModule.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"
#include "Runtime/ParticleSystem/ScriptParticle.h"
#include "Runtime/ParticleSystem/kernels/InitialKernels.h"

namespace
{
// Set by the first system that falls back to the default gravity, from whichever update
// job gets there first.
std::atomic<bool> s_GravityFallbackLogged{false};

// Added to a particle's seed, wrapping on overflow, these give each use its own stream. Changing
// one changes the look of every system that draws from it.
constexpr uint32_t kGravityModifierOffset = 0xE2B7C3C3u;
constexpr uint32_t kRotationDirectionOffset = 0xFF2BB1A4u;
// A squared length: gravity shorter than about 0.0001 counts as none.
constexpr float kMinGravitySquaredLength = 9.99999905e-09f;
} // namespace

InitialModule::InitialModule(MemLabelId label)
    : ParticleSystemModule(true), startLifetime(label), startSpeed(label), startColor(label), startSize(label),
      startSizeY(label), startSizeZ(label), startRotationX(label), startRotationY(label), startRotation(label),
      gravityModifier(label)
{
    enabled = false;
    random.SetSameSeed(0);
    Reset();
}

// The generator and the overrides are not touched, so a reset module carries on from the generator
// state it had.
void InitialModule::Reset()
{
    enabled = true;
    startLifetime.Reset(kMMCScalar, 5.0f);
    startSpeed.Reset(kMMCScalar, 5.0f);
    startColor.Reset(kMMGColor);
    startSize.Reset(kMMCScalar, 1.0f);
    startSizeY.Reset(kMMCScalar, 1.0f);
    startSizeZ.Reset(kMMCScalar, 1.0f);
    startRotationX.Reset(kMMCScalar, 0.0f);
    startRotationY.Reset(kMMCScalar, 0.0f);
    startRotation.Reset(kMMCScalar, 0.0f);
    gravityModifier.Reset(kMMCScalar, 0.0f);
    randomizeRotationDirection = 0.0f;
    maxNumParticles = 1000;
    size3D = false;
    rotation3D = false;
    legacyInheritVelocity = 0.0f;
}

// Spreads rate-emitted particles back over the step, from end at a fraction of 0 to start at 1.
// With spacing 0.25, carried 0.5, start 0 and end 0.4, particle 1 has u = 0.25 * 1.5 = 0.375 and
// the time 0.4 - 0.15 = 0.25. Particles from rateCount on sit next to end. minimumFraction must
// not exceed 1, or the clamp's bounds cross.
float InitialStartBatch::CurveTime(size_t k) const
{
    const float u = k < rateCount ? std::clamp(spacing * (carried + float(k)), minimumFraction, 1.0f) : minimumFraction;
    return std::clamp(end + u * (start - end), 0.0f, 1.0f);
}

Vector3f InitialModule::EmissionDirection(const Matrix4x4f& frame)
{
    const Vector3f column(frame.Get(0, 2), frame.Get(1, 2), frame.Get(2, 2));
    const float squared = SqrMagnitude(column);
    // Dividing by a length near zero would give huge or undefined components, so a collapsed axis
    // yields no direction at all.
    return squared > 1e-30f ? column / std::sqrt(squared) : Vector3f(0.0f, 0.0f, 0.0f);
}

// Each group of four takes full generator steps even when fewer lanes are used: five records cost
// as much as eight. Cutting a batch at a count that is not a multiple of four therefore changes
// the values that follow.
void InitialModule::FillStartValues(const InitialStartBatch& batch, bool sizes3D, bool rotations3D, ScriptParticle* records, size_t count)
{
    const EmitOverrides& o = overrides;
    const Vector3f position = batch.frame.GetPosition();
    const Vector3f velocity = EmissionDirection(batch.frame);
    const bool drawsSizeYZ = sizes3D && size3D;
    const bool drawsRotationXY = rotations3D && rotation3D;
    for (size_t group = 0; group < count; group += 4)
    {
        const size_t lanes = std::min<size_t>(4, count - group);
        uint32_t seeds[4];
        // The order seed, lifetime, sizes, rotations, colour is fixed, and the kernel must keep to
        // it; swapping two draws would change every particle.
        random.Get(seeds);
        float lifetime[4], sizeX[4], sizeY[4], sizeZ[4], rotationZ[4], rotationX[4], rotationY[4], color[4];
        NextRandomFactors(lifetime);
        NextRandomFactors(sizeX);
        if (drawsSizeYZ)
        {
            NextRandomFactors(sizeY);
            NextRandomFactors(sizeZ);
        }
        NextRandomFactors(rotationZ);
        if (drawsRotationXY)
        {
            NextRandomFactors(rotationX);
            NextRandomFactors(rotationY);
        }
        NextRandomFactors(color);
        for (size_t lane = 0; lane < lanes; ++lane)
        {
            const size_t k = group + lane;
            ScriptParticle& r = records[k];
            // Infinity stands for no time set; any other value replaces the particle's own curve
            // time for the whole batch.
            const float t = o.emitTime != std::numeric_limits<float>::infinity() ? o.emitTime : batch.CurveTime(k);
            r.position = position;
            r.velocity = velocity;
            r.animatedVelocity = Vector3f(0.0f, 0.0f, 0.0f);
            r.inheritedVelocity = batch.inheritedVelocity;
            r.axisOfRotation = o.axisOfRotation;
            r.angularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
            r.randomSeed = seeds[lane];
            // The floor comes after the multiplier, so a multiplier of 0 still leaves a lifetime
            // above zero whose inverse is finite.
            r.startLifetime = r.remainingLifetime =
                std::max(kShortestLifetime, o.lifetimeMultiplier * startLifetime.Evaluate(t, lifetime[lane]));
            const float s = std::max(0.0f, startSize.Evaluate(t, sizeX[lane]));
            r.startSize = Vector3f(o.size.x * s, o.size.y * s, o.size.z * s);
            if (drawsSizeYZ)
            {
                r.startSize.y = o.size.y * std::max(0.0f, startSizeY.Evaluate(t, sizeY[lane]));
                r.startSize.z = o.size.z * std::max(0.0f, startSizeZ.Evaluate(t, sizeZ[lane]));
            }
            // The sign comes from a generator seeded with the particle's seed, so it costs no step
            // of the shared one.
            RandomGenerator direction(seeds[lane] + kRotationDirectionOffset);
            // A share of 0.25 turns about a quarter of the particles the other way. All axes use
            // the same sign, which reverses the whole rotation.
            const float sign = RandomFactorOf(direction.Get()) > randomizeRotationDirection ? 1.0f : -1.0f;
            r.rotation = Vector3f(0.0f, 0.0f, sign * (o.rotation.z + startRotation.Evaluate(t, rotationZ[lane])));
            if (drawsRotationXY)
            {
                r.rotation.x = sign * (o.rotation.x + startRotationX.Evaluate(t, rotationX[lane]));
                r.rotation.y = sign * (o.rotation.y + startRotationY.Evaluate(t, rotationY[lane]));
            }
            r.color = MultiplyPackedColors(startColor.Evaluate(t, color[lane]), o.color);
            r.integers[0] = r.integers[1] = 0;
            // The flags tell what was drawn, not what the storage holds: 3D storage with a flat
            // module leaves them clear.
            r.flags = (drawsSizeYZ ? ScriptParticle::kFlag3DSize : 0u) | (drawsRotationXY ? ScriptParticle::kFlag3DRotation : 0u);
        }
    }
}

void InitialModule::Start(const InitialStartBatch& batch, ParticleSystemParticles& particles, size_t first, size_t n, float& largestSize)
{
    StartMainModuleParticles(*this, batch, particles, first, n, largestSize);
}

size_t InitialModule::StartFromEmissionEvent(const InitialEmissionEvent& event, const Matrix4x4f& frame, ParticleSystemParticles& particles,
                                             size_t next, float* ages, float& largestSize)
{
    return StartEmissionEventParticles(*this, event, frame, particles, next, ages, largestSize);
}

// The draws run in another order than in FillStartValues, with rotation first and lifetime last.
// No overrides and no random sign apply, so the curves' values are used as they are.
void InitialModule::StartWithParameters(const ParticleEmitParams& params, const ParticleSystemTransformData& transform, bool worldSpace,
                                        float t, ScriptParticle* records, size_t count)
{
    const Vector3f forward(0.0f, 0.0f, 1.0f);
    const Vector3f position = worldSpace ? transform.emitterPosition : Vector3f(0.0f, 0.0f, 0.0f);
    const Vector3f velocity = worldSpace ? RotateVectorByQuat(transform.emitterRotation, forward) : forward;
    for (size_t group = 0; group < count; group += 4)
    {
        const size_t lanes = std::min<size_t>(4, count - group);
        // The generator's steps in their fixed order; an attribute the caller set takes none.
        float rotationZ[4], rotationX[4], rotationY[4], sizeX[4], sizeY[4], sizeZ[4], color[4], lifetime[4];
        uint32_t seeds[4];
        if (!params.rotationSet)
        {
            NextRandomFactors(rotationZ);
            if (rotation3D)
            {
                NextRandomFactors(rotationX);
                NextRandomFactors(rotationY);
            }
        }
        if (!params.startSizeSet)
        {
            NextRandomFactors(sizeX);
            if (size3D)
            {
                NextRandomFactors(sizeY);
                NextRandomFactors(sizeZ);
            }
        }
        if (!params.startColorSet)
            NextRandomFactors(color);
        if (!params.randomSeedSet)
            random.Get(seeds);
        if (!params.startLifetimeSet)
            NextRandomFactors(lifetime);
        for (size_t lane = 0; lane < lanes; ++lane)
        {
            ScriptParticle& r = records[group + lane];
            // The caller's record is copied whole and the open attributes are then overwritten, so
            // a field without a flag here, such as the animated velocity, keeps the caller's
            // value.
            r = params.particle;
            if (!params.positionSet)
                r.position = position;
            if (!params.velocitySet)
                r.velocity = velocity;
            if (!params.axisOfRotationSet)
                r.axisOfRotation = forward;
            if (!params.rotationSet)
            {
                r.rotation = Vector3f(0.0f, 0.0f, startRotation.Evaluate(t, rotationZ[lane]));
                if (rotation3D)
                {
                    r.rotation.x = startRotationX.Evaluate(t, rotationX[lane]);
                    r.rotation.y = startRotationY.Evaluate(t, rotationY[lane]);
                }
            }
            if (!params.angularVelocitySet)
                r.angularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
            if (!params.startSizeSet)
            {
                const float s = std::max(0.0f, startSize.Evaluate(t, sizeX[lane]));
                r.startSize = Vector3f(s, s, s);
                if (size3D)
                {
                    r.startSize.y = std::max(0.0f, startSizeY.Evaluate(t, sizeY[lane]));
                    r.startSize.z = std::max(0.0f, startSizeZ.Evaluate(t, sizeZ[lane]));
                }
            }
            if (!params.startColorSet)
                r.color = startColor.Evaluate(t, color[lane]);
            if (!params.randomSeedSet)
                r.randomSeed = seeds[lane];
            if (!params.startLifetimeSet)
                r.startLifetime = std::max(kShortestLifetime, startLifetime.Evaluate(t, lifetime[lane]));
            // Set whether or not the caller gave a lifetime, so a remaining lifetime in the
            // caller's record has no effect.
            r.remainingLifetime = r.startLifetime;
        }
    }
}

float InitialModule::RandomFactorOf(uint32_t word)
{
    // Only the low 23 bits count, which a float holds exactly; the words 0x00800005 and 5 give the
    // same factor.
    return static_cast<float>(word & 0x7FFFFFu) * RandomFactorScale();
}

void InitialModule::NextRandomFactors(float out[4])
{
    uint32_t words[4];
    random.Get(words);
    for (int lane = 0; lane < 4; ++lane)
        out[lane] = RandomFactorOf(words[lane]);
}

Vector3f InitialModule::GetGravity(IPhysics* physics) const
{
    // Returning before physics is asked also keeps the warning below from being logged for systems
    // that use no gravity.
    if (gravityModifier.GetScalar() == 0.0f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    if (physics != nullptr)
        return physics->GetGravity();
    // The exchange returns the old value, so among several jobs just one sees false and logs.
    // Relaxed order is enough, as the flag guards no other data.
    if (!s_GravityFallbackLogged.exchange(true, std::memory_order_relaxed))
    {
        LogRecord record;
        record.message = "The ParticleSystem uses a gravityModifier, but the Physics Module is stripped, so using a default value  of "
                         "9.81m/sec/sec for gravity. Disable stripping in Player Settings to fix this.";
        record.mode = kLogModeScriptingWarning;
        LogMessage(record);
    }
    return Vector3f(0.0f, -9.81f, 0.0f);
}

void InitialModule::ResetGravityWarning()
{
    s_GravityFallbackLogged.store(false, std::memory_order_relaxed);
}

void InitialModule::ApplyGravity(const ParticleSystemReadOnlyState& header, const ParticleSystemState& state, ParticleSystemParticles& p,
                                 size_t first, size_t end, float dt, const Vector3f& gravity, bool rotationModuleEnabled) const
{
    using namespace four;
    const bool local = header.moveWithTransform != kSimulationSpaceWorld;
    // The curve is read by the system's time, not the particle's age: 2.5 s into a length of 5 s
    // gives 0.5.
    const float c = state.currentTime / header.lengthInSec;
    const MinMaxCurveState mode = gravityModifier.GetState();
    if (mode == kMMCScalar || mode == kMMCCurve)
    {
        if (SqrMagnitude(gravity) > kMinGravitySquaredLength)
        {
            // One modifier serves all particles here, so the step is worked out once: -9.81 * 2 *
            // 0.02 s adds -0.3924 to y.
            Vector3f step = gravity * gravityModifier.Evaluate(c, 0.0f) * dt;
            if (local)
                step = state.transform.worldToLocal.MultiplyVector3(step);
            for (int axis = 0; axis < 3; ++axis)
            {
                const float4 add = Splat(step[axis]);
                float* v = p.velocity[axis].data();
                // Whole groups are written: a range from 0 to 5 touches slots 0 to 7, so the
                // arrays need room up to the next multiple of four.
                for (size_t i = first; i < end; i += 4)
                    Store(v + i, Load(v + i) + add);
            }
        }
    }
    else
    {
        Vector3f step = gravity * dt;
        if (local)
            step = state.transform.worldToLocal.MultiplyVector3(step);
        for (size_t i = first; i < end; ++i)
        {
            // The stream restarts from the particle's seed on every step, so a particle keeps its
            // factor for life instead of jittering.
            RandomGenerator stream(p.randomSeed[i] + kGravityModifierOffset);
            const float m = gravityModifier.Evaluate(c, stream.GetFloat());
            for (int axis = 0; axis < 3; ++axis)
                p.velocity[axis][i] += step[axis] * m;
        }
    }
    // Done even when gravity is zero, because other modules add their share to these arrays on
    // each step and would otherwise pile up.
    for (int axis = 0; axis < 3; ++axis)
        std::fill(p.animatedVelocity[axis].data() + first, p.animatedVelocity[axis].data() + end, 0.0f);
    // The spin is cleared only when the rotation module is on; otherwise the stored values stay.
    // Flat storage has just the z axis to clear.
    if (rotationModuleEnabled && p.Has(ParticleSystemParticles::kAngularVelocity))
        for (int axis = p.Uses3DRotation() ? 0 : 2; axis < 3; ++axis)
            std::fill(p.angularVelocity[axis].data() + first, p.angularVelocity[axis].data() + end, 0.0f);
}
