/*
 * Changes particle sizes and angular velocities according to how fast the particles move. Both
 * modules turn speed into a factor from 0 to 1 over their range, evaluate a curve at it and apply
 * the result, four particles at a time. Sizes are multiplied by the curve value, while angular
 * velocities have it added. Random factors come from the particle's seed plus a fixed offset, so
 * no random state is kept between updates.
 */
#include <cmath>

#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/ParticleSpeed.h"
#include "Runtime/ParticleSystem/RotationBySpeedModule.h"
#include "Runtime/ParticleSystem/SizeBySpeedModule.h"

namespace
{
// Speed is q / sqrt(q); the test for q > 0 avoids 0 times infinity at rest. For v = (3, 0, 4),
// scale 0.1 and offset 0, q is 25, speed about 5 and the factor about 0.5.
float SpeedFactorScalar(const Vector3f& v, float scale, float offset)
{
    const float q = v.x * v.x + v.y * v.y + v.z * v.z;
    const float speed = q > 0.0f ? q * InvSqrtRefined(q) : 0.0f;
    return std::fmin(std::fmax(offset + speed * scale, 0.0f), 1.0f);
}
}

SizeBySpeedModule::SizeBySpeedModule(MemLabelId label) : ParticleSystemModule(false), curve(label), y(label), z(label)
{
    Reset();
}

void SizeBySpeedModule::Reset()
{
    enabled = false;
    curve.Reset(kMMCCurve, 1.0f);
    y.Reset(kMMCCurve, 1.0f);
    z.Reset(kMMCCurve, 1.0f);
    range = Vector2f(0.0f, 1.0f);
    separateAxes = false;
}

// With multiply the current size is scaled, so repeated calls compound; without it the result
// starts from startSize and replaces the current size. Whole groups of four are written: a range
// of 0 to 6 touches elements 0 to 7, so the storage must extend that far.
void SizeBySpeedModule::UpdateSizes(ParticleSystemParticles& p, size_t first, size_t end, bool multiply) const
{
    using namespace four;
    float scale, offset;
    GetSpeedScaleOffset(range.x, range.y, scale, offset);
    const float4 scale4 = Splat(scale), offset4 = Splat(offset);
    const int axes = p.Uses3DSize() ? 3 : 1;
    for (int axis = 0; axis < axes; ++axis)
    {
        const MinMaxCurve& axisCurve = CurveOfAxis(axis);
        float* out = p.size[axis].data();
        const float* base = multiply ? p.size[axis].data() : p.startSize[axis].data();
        WithCurveForm(axisCurve, [&]<ParticleCurveForm Form>() {
            for (size_t i = first; i < end; i += 4)
            {
                const float4 n = NormalizedSpeed4(p, i, scale4, offset4);
                float4 r[1] = {Zero()};
                // The offset is the same for all axes, so a particle's axes share one random
                // factor.
                if constexpr (FormNeedsRandom(Form))
                    DrawRandomFactors<1>(LoadInt(&p.randomSeed[i]), kRandomOffset, r);
                const float4 value = EvaluateCurveForm<Form>(axisCurve, n, r[0]);
                // A negative curve value counts as 0, so a size can vanish but not change sign.
                Store(out + i, Load(base + i) * Max(value, Zero()));
            }
        });
    }
}

// Single-particle counterpart of UpdateSizes, using the same seed offset. The caller passes the
// base size in `size`, which is scaled in place; without threeD, y and z keep their values.
void SizeBySpeedModule::GetParticleSize(const Vector3f& velocity, uint32_t randomSeed, Vector3f& size, bool threeD) const
{
    float scale, offset;
    GetSpeedScaleOffset(range.x, range.y, scale, offset);
    const float n = SpeedFactorScalar(velocity, scale, offset);
    RandomGenerator stream(randomSeed + kRandomOffset);
    const float r = stream.GetFloat();
    const int axes = threeD ? 3 : 1;
    for (int axis = 0; axis < axes; ++axis)
        size[axis] = size[axis] * std::fmax(CurveOfAxis(axis).Evaluate(n, r), 0.0f);
}

RotationBySpeedModule::RotationBySpeedModule(MemLabelId label) : ParticleSystemModule(false), x(label), y(label), curve(label)
{
    Reset();
}

// With these defaults x and y contribute nothing even when the axes are separated; `curve` alone
// turns particles.
void RotationBySpeedModule::Reset()
{
    enabled = false;
    x.Reset(kMMCScalar, 0.0f);
    y.Reset(kMMCScalar, 0.0f);
    curve.Reset(kMMCScalar, 0.7853982f);
    range = Vector2f(0.0f, 1.0f);
    separateAxes = false;
}

// Adds to the angular velocity already stored, so calling it again without restoring that value
// accumulates.
void RotationBySpeedModule::Update(ParticleSystemParticles& p, size_t first, size_t end, float randomizeRotationDirection) const
{
    using namespace four;
    if (!p.Has(ParticleSystemParticles::kAngularVelocity))
        return;
    float scale, offset;
    GetSpeedScaleOffset(range.x, range.y, scale, offset);
    const float4 scale4 = Splat(scale), offset4 = Splat(offset);
    const float4 threshold = Splat(randomizeRotationDirection);
    // `curve` sits at index 2 as the z axis, so starting the loop at 2 handles the single-axis
    // case.
    const MinMaxCurve* curves[3] = {&x, &y, &curve};
    // Separate axes drive x and y too, where the storage holds them.
    const int firstAxis = separateAxes && p.Uses3DRotation() ? 0 : 2;
    for (int axis = firstAxis; axis < 3; ++axis)
    {
        const MinMaxCurve& axisCurve = *curves[axis];
        float* angular = p.angularVelocity[axis].data();
        WithCurveForm(axisCurve, [&]<ParticleCurveForm Form>() {
            for (size_t i = first; i < end; i += 4)
            {
                const int4 seeds = LoadInt(&p.randomSeed[i]);
                float4 direction[1], r[1] = {Zero()};
                DrawRandomFactors<1>(seeds, kDirectionOffset, direction);
                // A draw above the threshold keeps the direction, otherwise it flips: at 0.3, a
                // draw of 0.5 gives +1 and 0.2 gives -1. The draw uses its own offset, apart from
                // the value's.
                const float4 sign = Select(Greater(direction[0], threshold), Splat(1.0f), Splat(-1.0f));
                if constexpr (FormNeedsRandom(Form))
                    DrawRandomFactors<1>(seeds, kValueOffset, r);
                // Constant forms do not depend on speed, so computing it is skipped for them.
                float4 n = Zero();
                if constexpr (Form != kCurveFormScalar && Form != kCurveFormRandomScalar)
                    n = NormalizedSpeed4(p, i, scale4, offset4);
                const float4 value = EvaluateCurveForm<Form>(axisCurve, n, r[0]);
                Store(angular + i, Load(angular + i) + sign * value);
            }
        });
    }
}
