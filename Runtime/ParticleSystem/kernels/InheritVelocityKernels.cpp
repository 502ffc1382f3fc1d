/*
 * Adds a scaled velocity to the animated velocity of a range of particles in groups of four lanes.
 * A constant multiplier on the emitter's current velocity takes a short path without ages or
 * seeds; otherwise the multiplier is evaluated per particle.
 */
#include "Runtime/ParticleSystem/kernels/InheritVelocityKernels.h"

#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/InheritVelocityModule.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

void AddInheritedVelocity(const MinMaxCurve& multiplier, bool current, const Vector3f& emitterVelocity, ParticleSystemParticles& p,
                          size_t first, size_t end)
{
    using namespace four;
    if (current && multiplier.GetState() == kMMCScalar)
    {
        const Vector3f added = emitterVelocity * multiplier.GetScalar();
        // The loops step by whole groups: with first 0 and end 6, lanes 6 and 7 are updated too,
        // so the arrays must hold that padding.
        for (int axis = 0; axis < 3; ++axis)
        {
            const float4 a = Splat(added[axis]);
            float* out = p.animatedVelocity[axis].data();
            for (size_t i = first; i < end; i += 4)
                Store(out + i, Load(out + i) + a);
        }
        return;
    }
    // Without stored birth velocities (an array another module did not ask for) nothing is
    // inherited.
    if (!current && !p.Has(ParticleSystemParticles::kInheritedVelocity))
        return;
    WithCurveForm(multiplier, [&]<ParticleCurveForm Form>() {
        for (size_t i = first; i < end; i += 4)
        {
            // One factor per particle serves all three axes, so scaling keeps the velocity's line
            // of direction. It is drawn from the particle's stored seed, not from a running
            // generator.
            const float4 k = EvaluateCurveFormAt<Form>(multiplier, &p.lifetimePercentage[i], LoadInt(&p.randomSeed[i]), InheritVelocityModule::kRandomOffset);
            for (int axis = 0; axis < 3; ++axis)
            {
                const float4 v = current ? Splat(emitterVelocity[axis]) : Load(&p.inheritedVelocity[axis][i]);
                float* out = &p.animatedVelocity[axis][i];
                Store(out, Load(out) + v * k);
            }
        }
    });
}
