/*
 * Evaluates velocity curves at each particle's age and writes the speed multiplier, the animated
 * velocity and, for the path from birth, the position. The speed modifier overwrites its output,
 * while both linear kernels add to theirs, so running one twice counts it twice. Both linear
 * kernels use the same random stream offset from the particle's seed.
 */
#include "Runtime/ParticleSystem/kernels/VelocityKernels.h"

#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/kernels/CurveIntegrals.h"

void UpdateSpeedModifier(const MinMaxCurve& curve, ParticleSystemParticles& p, size_t first, size_t end)
{
    using namespace four;
    float* out = p.speedMultiplier.data();
    WithCurveForm(curve, [&]<ParticleCurveForm Form>() {
        for (size_t i = first; i < end; i += 4)
        {
            Store(out + i, EvaluateCurveFormAt<Form>(curve, &p.lifetimePercentage[i], LoadInt(&p.randomSeed[i]), kStreamSpeedModifier));
        }
    });
}

void AddLinearVelocity(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, const Matrix3x3f& m, ParticleSystemParticles& p,
                       size_t first, size_t end)
{
    using namespace four;
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    // All three curves run in one shared form, so the choice is made once, outside the particle
    // loop.
    WithCurveGroupForm(curves, 3, [&]<ParticleCurveForm Form>() {
        for (size_t i = first; i < end; i += 4)
        {
            float4 t = Zero();
            if constexpr (FormNeedsTime(Form))
                t = CurveTime4(Load(&p.lifetimePercentage[i]));
            // Forms without randomness leave these factors at zero and skip the draw.
            float4 r[3] = {Zero(), Zero(), Zero()};
            if constexpr (FormNeedsRandom(Form))
                DrawRandomFactors<3>(LoadInt(&p.randomSeed[i]), kStreamLinearVelocity, r);
            const float4 v[3] = {EvaluateCurveForm<Form>(x, t, r[0]), EvaluateCurveForm<Form>(y, t, r[1]),
                                 EvaluateCurveForm<Form>(z, t, r[2])};
            for (int row = 0; row < 3; ++row)
            {
                float* out = &p.animatedVelocity[row][i];
                Store(out, Load(out) + (Splat(m.Get(row, 0)) * v[0] + Splat(m.Get(row, 1)) * v[1] + Splat(m.Get(row, 2)) * v[2]));
            }
        }
    });
}

void AddLinearVelocityFromBirth(const MinMaxCurve& x, const MinMaxCurve& y, const MinMaxCurve& z, const Matrix3x3f& m,
                                ParticleSystemParticles& p)
{
    // Built once per curve and reused for every particle.
    const CurveIntegralFromBirth integrals[3] = {CurveIntegralFromBirth(x), CurveIntegralFromBirth(y), CurveIntegralFromBirth(z)};
    const MinMaxCurve* curves[3] = {&x, &y, &z};
    const size_t count = p.GetCount();
    for (size_t i = 0; i < count; ++i)
    {
        const float t = p.lifetimePercentage[i] * kAgePercentageToTime;
        RandomGenerator stream(p.randomSeed[i] + kStreamLinearVelocity);
        float v[3], d[3];
        for (int axis = 0; axis < 3; ++axis)
        {
            // One draw per axis, in x, y, z order. Velocity and displacement share it, so a random
            // curve moves the particle along the same curve it reports.
            const float r = stream.GetFloat();
            v[axis] = curves[axis]->Evaluate(t, r);
            // Dividing by the inverse lifetime turns normalised time into seconds: a constant 2 at
            // half of a 5 second life integrates to 1, and 1 / 0.2 = 5 units.
            d[axis] = integrals[axis].Evaluate(t, r) / p.inverseStartLifetime[i];
        }
        for (int row = 0; row < 3; ++row)
        {
            p.position[row][i] += m.Get(row, 0) * d[0] + m.Get(row, 1) * d[1] + m.Get(row, 2) * d[2];
            p.animatedVelocity[row][i] += m.Get(row, 0) * v[0] + m.Get(row, 1) * v[1] + m.Get(row, 2) * v[2];
        }
    }
}
