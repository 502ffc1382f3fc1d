#include "Runtime/ParticleSystem/InitialModule.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace
{
// Set by the first system that falls back to the default gravity, from whichever update
// job gets there first.
std::atomic<bool> s_GravityFallbackLogged{false};

constexpr uint32_t kGravityModifierOffset = 0xE2B7C3C3u;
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

namespace
{
// Values the caller set itself are left as they are.
void ApplyInherited(const InheritedStartValues& block, const ParticleEmitParams& params, ScriptParticle& r)
{
    if (!params.startColorSet)
        r.color = MultiplyPackedColors(r.color, block.color);
    if (!params.startSizeSet)
        r.startSize = Scale(r.startSize, block.size);
    if (!params.rotationSet)
        r.rotation = r.rotation + block.rotation;
    if (!params.axisOfRotationSet)
        r.axisOfRotation = block.axisOfRotation;
    // A scaled lifetime never reaches zero, so the particle's inverse lifetime stays finite.
    if (!params.startLifetimeSet && block.lifetimeMultiplier != 1.0f)
        r.startLifetime = r.remainingLifetime = std::max(block.lifetimeMultiplier * r.startLifetime, InitialModule::kShortestScaledLifetime);
}
} // namespace

void InitialModule::FillStartValues(const ParticleEmitParams& params, const ParticleSystemTransformData& transform, bool worldSpace,
                                    float normalizedTime, RandomGenerator& seeds, ScriptParticle* records, size_t count) const
{
    const Vector3f forward(0.0f, 0.0f, 1.0f);
    const float t = inherited.emitTime != std::numeric_limits<float>::infinity() ? inherited.emitTime : normalizedTime;
    for (size_t i = 0; i < count; ++i)
    {
        ScriptParticle& r = records[i];
        r = params.particle;
        if (!params.randomSeedSet)
            r.randomSeed = seeds.Get();
        // Each particle's own values come from a stream of its seed, so a record given a
        // seed starts the same whatever was emitted before it.
        RandomGenerator draws(r.randomSeed);
        if (!params.positionSet)
            r.position = worldSpace ? transform.emitterPosition : Vector3f(0.0f, 0.0f, 0.0f);
        if (!params.velocitySet)
            r.velocity = worldSpace ? RotateVectorByQuat(transform.emitterRotation, forward) : forward;
        if (!params.axisOfRotationSet)
            r.axisOfRotation = forward;
        if (!params.startLifetimeSet)
            r.startLifetime = std::max(startLifetime.Evaluate(t, draws.GetFloat()), kMinStartLifetime);
        r.remainingLifetime = r.startLifetime;
        // The draws are taken one statement at a time: the order of a call's arguments is
        // the compiler's choice, and the draws must come y before z, x before y.
        if (!params.startSizeSet)
        {
            const float x = startSize.Evaluate(t, draws.GetFloat());
            r.startSize = Vector3f(x, x, x);
            if (size3D)
            {
                r.startSize.y = startSizeY.Evaluate(t, draws.GetFloat());
                r.startSize.z = startSizeZ.Evaluate(t, draws.GetFloat());
            }
        }
        if (!params.rotationSet)
        {
            r.rotation = Vector3f(0.0f, 0.0f, startRotation.Evaluate(t, draws.GetFloat()));
            if (rotation3D)
            {
                r.rotation.x = startRotationX.Evaluate(t, draws.GetFloat());
                r.rotation.y = startRotationY.Evaluate(t, draws.GetFloat());
            }
        }
        if (!params.angularVelocitySet)
            r.angularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
        if (!params.startColorSet)
            r.color = startColor.Evaluate(t, draws.GetFloat());
        ApplyInherited(inherited, params, r);
    }
}

float InitialModule::RandomFactorOf(uint32_t word)
{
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
    if (gravityModifier.GetScalar() == 0.0f)
        return Vector3f(0.0f, 0.0f, 0.0f);
    if (physics != nullptr)
        return physics->GetGravity();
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
    const float c = state.currentTime / header.lengthInSec;
    const MinMaxCurveState mode = gravityModifier.GetState();
    if (mode == kMMCScalar || mode == kMMCCurve)
    {
        if (SqrMagnitude(gravity) > kMinGravitySquaredLength)
        {
            Vector3f step = gravity * gravityModifier.Evaluate(c, 0.0f) * dt;
            if (local)
                step = state.transform.worldToLocal.MultiplyVector3(step);
            for (int axis = 0; axis < 3; ++axis)
            {
                const float4 add = Splat(step[axis]);
                float* v = p.velocity[axis].data();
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
            RandomGenerator stream(p.randomSeed[i] + kGravityModifierOffset);
            const float m = gravityModifier.Evaluate(c, stream.GetFloat());
            for (int axis = 0; axis < 3; ++axis)
                p.velocity[axis][i] += step[axis] * m;
        }
    }
    for (int axis = 0; axis < 3; ++axis)
        std::fill(p.animatedVelocity[axis].data() + first, p.animatedVelocity[axis].data() + end, 0.0f);
    if (rotationModuleEnabled && p.Has(ParticleSystemParticles::kAngularVelocity))
        for (int axis = p.Uses3DRotation() ? 0 : 2; axis < 3; ++axis)
            std::fill(p.angularVelocity[axis].data() + first, p.angularVelocity[axis].data() + end, 0.0f);
}
