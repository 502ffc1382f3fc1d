/*
 * Adds curve-driven rotation to a caller's array for one axis, four particles at a time.
 * AddRotationSpeed adds the curve's present value, and AddRotationFromBirth the curve's integral
 * up to the present age. Both use the same seed offsets for the curve's random factor and for the
 * direction, so a particle gets the same curve and sign from either.
 */
#include "Runtime/ParticleSystem/kernels/RotationKernels.h"

#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/RotationModule.h"
#include "Runtime/ParticleSystem/kernels/CurveIntegrals.h"

namespace
{
// +1 where the direction draw exceeds the share turned backwards, else -1.
four::float4 RotationSign4(four::int4 seeds, four::float4 share)
{
    using namespace four;
    // The sign depends on the seed and a fixed offset, not on age, so a particle does not flip
    // direction during its life. With a share of 0.25, a draw of 0.6 gives +1 and one of 0.1 gives
    // -1.
    float4 draw[1];
    DrawRandomFactors<1>(seeds, RotationModule::kDirectionOffset, draw);
    return Select(Greater(draw[0], share), Splat(1.0f), Splat(-1.0f));
}

} // namespace

void AddRotationSpeed(const MinMaxCurve& curve, float randomizeRotationDirection, float* out, const ParticleSystemParticles& p,
                      size_t first, size_t end)
{
    using namespace four;
    const float4 share = Splat(randomizeRotationDirection);
    WithCurveForm(curve, [&]<ParticleCurveForm Form>() {
        for (size_t i = first; i < end; i += 4)
        {
            const int4 seeds = LoadInt(&p.randomSeed[i]);
            const float4 speed = EvaluateCurveFormAt<Form>(curve, &p.lifetimePercentage[i], seeds, RotationModule::kRandomOffset);
            // No time step is applied: out receives a speed.
            Store(out + i, Load(out + i) + RotationSign4(seeds, share) * speed);
        }
    });
}

void AddRotationFromBirth(const MinMaxCurve& curve, float randomizeRotationDirection, float* out, const ParticleSystemParticles& p)
{
    using namespace four;
    const CurveIntegralFromBirth integral(curve);
    const float4 share = Splat(randomizeRotationDirection);
    const size_t count = p.GetCount();
    for (size_t i = 0; i < count; i += 4)
    {
        const int4 seeds = LoadInt(&p.randomSeed[i]);
        const float4 t = CurveTime4(Load(&p.lifetimePercentage[i]));
        float4 r[1];
        DrawRandomFactors<1>(seeds, RotationModule::kRandomOffset, r);
        float integrals[4];
        // The integral is evaluated for one particle at a time, so the lanes are unpacked and
        // gathered again.
        for (int lane = 0; lane < 4; ++lane)
            integrals[lane] = integral.Evaluate(Lane(t, lane), Lane(r[0], lane));
        // The integral runs over normalised age, and the lifetime turns it into time. A constant
        // speed of 90 at half of a 4 second life gives 45 * 4 = 180.
        const float4 lifetime = ReciprocalRefined4(Load(&p.inverseStartLifetime[i]));
        Store(out + i, Load(out + i) + RotationSign4(seeds, share) * lifetime * Load(integrals));
    }
}
