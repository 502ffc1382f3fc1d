#pragma once
// Normalised speed of four particles, as the by-speed modules read it: the length of
// velocity plus animated velocity mapped through a range to [0, 1].

#include "Runtime/ParticleSystem/FourLane.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

// scale = 1 / (hi - lo), offset = -lo * scale; a range narrower than 1e-9 maps every
// speed to 0 (scale and offset 0) instead of dividing by almost nothing.
void GetSpeedScaleOffset(float lo, float hi, float& scale, float& offset);

// clamp(offset + |v| * scale, 0, 1) with |v| = q * rsqrt(q) (0 at rest).
inline four::float4 NormalizedSpeed4(const ParticleSystemParticles& p, size_t i, four::float4 scale, four::float4 offset)
{
    using namespace four;
    const float4 vx = Load(&p.velocity[0][i]) + Load(&p.animatedVelocity[0][i]);
    const float4 vy = Load(&p.velocity[1][i]) + Load(&p.animatedVelocity[1][i]);
    const float4 vz = Load(&p.velocity[2][i]) + Load(&p.animatedVelocity[2][i]);
    const float4 q = vx * vx + vy * vy + vz * vz;
    const float4 speed = And(Greater(q, Zero()), q * InvSqrtRefined4(q));
    return Min(Max(offset + speed * scale, Zero()), Splat(1.0f));
}
