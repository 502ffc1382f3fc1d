#include "Runtime/ParticleSystem/InitialModule.h"

#include <algorithm>

#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

InitialModule::InitialModule(MemLabelId label)
    : ParticleSystemModule(true), startLifetime(label), startSpeed(label), startColor(label), startSize(label),
      startSizeY(label), startSizeZ(label), startRotationX(label), startRotationY(label), startRotation(label),
      gravityModifier(label)
{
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

void InitialModule::FillStartValues(const ParticleEmitParams& params, const ParticleSystemTransformData& transform, bool worldSpace,
                                    float normalizedTime, RandomGenerator& seeds, ScriptParticle* records, size_t count) const
{
    const Vector3f forward(0.0f, 0.0f, 1.0f);
    const float t = normalizedTime;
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
        if (!params.startSizeSet)
        {
            const float x = startSize.Evaluate(t, draws.GetFloat());
            r.startSize = size3D ? Vector3f(x, startSizeY.Evaluate(t, draws.GetFloat()), startSizeZ.Evaluate(t, draws.GetFloat()))
                                 : Vector3f(x, x, x);
        }
        if (!params.rotationSet)
        {
            const float z = startRotation.Evaluate(t, draws.GetFloat());
            r.rotation = rotation3D
                             ? Vector3f(startRotationX.Evaluate(t, draws.GetFloat()), startRotationY.Evaluate(t, draws.GetFloat()), z)
                             : Vector3f(0.0f, 0.0f, z);
        }
        if (!params.angularVelocitySet)
            r.angularVelocity = Vector3f(0.0f, 0.0f, 0.0f);
        if (!params.startColorSet)
            r.color = startColor.Evaluate(t, draws.GetFloat());
    }
}
