/*
 * Tints colours by particle speed on two paths that must agree: Update runs one selected kernel
 * over a whole set, and EvaluateParticleColor does the same arithmetic for a single record. Both
 * take scale and offset from the same range, and the random factor depends only on the particle's
 * seed.
 */
#include "Runtime/ParticleSystem/ColorBySpeedModule.h"

#include "Runtime/Math/FloatEstimates.h"
#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/ParticleSpeed.h"
#include "Runtime/ParticleSystem/ScriptParticle.h"

void ColorBySpeedModule::Update(const ParticleSystemParticles& particles, uint32_t* colors) const
{
    OptimizedGradient tables[2];
    gradient.PrepareForEvaluation(tables);
    float scale, offset;
    GetSpeedScaleOffset(range.x, range.y, scale, offset);
    SelectKernel(gradient)(particles, colors, tables, gradient, scale, offset);
}

void ColorBySpeedModule::EvaluateParticleColor(const ScriptParticle& particle, uint32_t& color) const
{
    float scale, offset;
    GetSpeedScaleOffset(range.x, range.y, scale, offset);
    const Vector3f v = particle.velocity + particle.animatedVelocity;
    const float q = v.x * v.x + v.y * v.y + v.z * v.z;
    // The batch path's speed, so that both paths look up the same time.
    const float speed = q > 0.0f ? q * InvSqrtRefined(q) : 0.0f;
    const float mapped = offset + speed * scale;
    const float t = mapped > 0.0f ? (mapped < 1.0f ? mapped : 1.0f) : 0.0f;
    RandomGenerator stream(particle.randomSeed + kStreamColorBySpeed);
    const float r = stream.GetFloat();
    // The evaluator takes four lanes, so the one time and factor fill them all and only lane 0 is
    // read back.
    const float times[4] = {t, t, t, t};
    const float random[4] = {r, r, r, r};
    uint32_t looked[4];
    MinMaxGradient::SelectEvaluateColor32x4(gradient)(gradient, times, random, looked);
    uint32_t result = 0;
    for (int i = 0; i < 4; ++i)
    {
        const uint32_t c = (color >> (8 * i)) & 0xFFu;
        const uint32_t g = (looked[0] >> (8 * i)) & 0xFFu;
        // Adding 1 lets a full channel keep the colour: 200 x 256 >> 8 = 200, while 128 x 129 >> 8
        // = 64.
        result |= ((c * (g + 1u)) >> 8) << (8 * i);
    }
    color = result;
}
