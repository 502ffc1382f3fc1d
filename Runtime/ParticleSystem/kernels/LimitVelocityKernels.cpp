/*
 * Slows particles four at a time, either by pulling their speed towards a limit or by applying
 * drag. The three public kernels share one path: LoadWholeVelocity sums own and animated velocity,
 * the kernel works out a new whole velocity and a lane mask, and StoreWholeVelocity takes the
 * animated part off again and writes the masked lanes. Limits and drag therefore act on the motion
 * as a whole, while only the own velocity is changed. Loops step by four from first, so the last
 * group can reach past end and the arrays need room for it.
 */
#include "Runtime/ParticleSystem/kernels/LimitVelocityKernels.h"

#include <cmath>

#include "Runtime/ParticleSystem/ClampVelocityModule.h"
#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

namespace
{
// The whole velocity of four particles, one register per axis.
struct WholeVelocity
{
    four::float4 v[3];
};

WholeVelocity LoadWholeVelocity(const ParticleSystemParticles& p, size_t i)
{
    using namespace four;
    WholeVelocity w;
    for (int axis = 0; axis < 3; ++axis)
        w.v[axis] = Load(&p.velocity[axis][i]) + Load(&p.animatedVelocity[axis][i]);
    return w;
}

// own velocity = v - animated in the lanes of changed; the other lanes keep their bits.
void StoreWholeVelocity(ParticleSystemParticles& p, size_t i, const four::float4 (&v)[3], four::float4 changed)
{
    using namespace four;
    for (int axis = 0; axis < 3; ++axis)
    {
        float* own = &p.velocity[axis][i];
        // The animated part is subtracted because loading adds it back: with animated 2 and a new
        // whole velocity of 5, the stored own velocity is 3.
        Store(own, Select(changed, v[axis] - Load(&p.animatedVelocity[axis][i]), Load(own)));
    }
}

four::float4 SquaredLength4(const four::float4 (&v)[3])
{
    return v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
}

// |v| from the refined inverse square root; 0 for a zero vector.
four::float4 Length4(four::float4 squared)
{
    using namespace four;
    // The reciprocal root has no finite value at 0, so the select puts a plain 0 in such lanes.
    return Select(Greater(squared, Zero()), squared * InvSqrtRefined4(squared), Zero());
}

void Transform3x3(const Matrix4x4f& m, const four::float4 (&in)[3], four::float4 (&out)[3])
{
    using namespace four;
    // Only the upper 3x3 part is read: a velocity is a direction and must not pick up the matrix's
    // translation.
    for (int row = 0; row < 3; ++row)
        out[row] = Splat(m.Get(row, 0)) * in[0] + Splat(m.Get(row, 1)) * in[1] + Splat(m.Get(row, 2)) * in[2];
}

// u moved by k of the way to the limit where it is above it.
four::float4 LimitTowards(four::float4 u, four::float4 limit, four::float4 k)
{
    using namespace four;
    // With u = 10, limit = 4 and k = 0.5 the result is 7; k = 1 lands on the limit itself.
    return Select(Greater(u, limit), u + k * (limit - u), u);
}

constexpr float kMinLimitSquaredLength = 1e-30f;
constexpr float kMinDragSpeed = 1e-15f;
constexpr float kLimitVelocityPi = 3.1415927f;
} // namespace

float LimitVelocityStepFactor(float dampen, float dt)
{
    // The exponent makes the result independent of the frame rate. With dampen 0.5, a step of 1/30
    // removes 0.5 of the excess; a step of 1/60 removes about 0.293, and two of those leave 0.707
    // * 0.707 = 0.5 again.
    return 1.0f - std::pow(1.0f - dampen, 30.0f * dt);
}

void LimitVelocityMagnitude(const ClampVelocityModule& module, ParticleSystemParticles& p, size_t first, size_t end, float dt)
{
    using namespace four;
    const float k = LimitVelocityStepFactor(module.dampen, dt);
    // A factor of 0, from a dampen of 0 or a step of 0, would move nothing, so the curves are not
    // evaluated at all.
    if (!(k != 0.0f))
        return;
    const float4 k4 = Splat(k);
    const MinMaxCurve& limit = module.magnitude;
    WithCurveForm(limit, [&]<ParticleCurveForm Form>() {
        for (size_t i = first; i < end; i += 4)
        {
            const float4 l = EvaluateCurveFormAt<Form>(limit, &p.lifetimePercentage[i], LoadInt(&p.randomSeed[i]), ClampVelocityModule::kLimitOffset);
            const WholeVelocity w = LoadWholeVelocity(p, i);
            const float4 squared = SquaredLength4(w.v);
            const float4 s = Length4(squared);
            const float4 over = Greater(s, l);
            // Groups with no lane above its limit are left unwritten; in a mixed group the mask
            // given to the store protects the slower lanes.
            if (!AnyLane(over))
                continue;
            // The scale is new length over old length, which keeps the direction. For (6, 8, 0),
            // limit 5 and k = 0.5, the length goes from 10 to 7.5 and the scale is 0.75, giving
            // (4.5, 6, 0). Squared lengths at or below the threshold get scale 0 instead of a huge
            // reciprocal.
            const float4 scale = Select(Greater(squared, Splat(kMinLimitSquaredLength)), LimitTowards(s, l, k4) * InvSqrtRefined4(squared), Zero());
            float4 limited[3];
            for (int axis = 0; axis < 3; ++axis)
                limited[axis] = w.v[axis] * scale;
            StoreWholeVelocity(p, i, limited, over);
        }
    });
}

void LimitVelocityPerAxis(const ClampVelocityModule& module, bool worldSimulation, const Matrix4x4f& localToWorld,
                          const Matrix4x4f& worldToLocal, ParticleSystemParticles& p, size_t first, size_t end, float dt)
{
    using namespace four;
    const float k = LimitVelocityStepFactor(module.dampen, dt);
    if (!(k != 0.0f))
        return;
    const float4 k4 = Splat(k);
    // Into the limits' space and back, when it is not the simulation space.
    const bool convert = worldSimulation != module.inWorldSpace;
    // These two are used only when convert is set. The limits are then in the space the simulation
    // is not in, so a world simulation goes to local and back, and a local one the other way
    // round.
    const Matrix4x4f& into = worldSimulation ? worldToLocal : localToWorld;
    const Matrix4x4f& back = worldSimulation ? localToWorld : worldToLocal;
    const MinMaxCurve* curves[3] = {&module.x, &module.y, &module.z};
    // One form has to serve all three curves, since the lambda is instantiated once for the group.
    WithCurveGroupForm(curves, 3, [&]<ParticleCurveForm Form>() {
        for (size_t i = first; i < end; i += 4)
        {
            float4 t = Zero();
            if constexpr (FormNeedsTime(Form))
                t = CurveTime4(Load(&p.lifetimePercentage[i]));
            float4 r[3] = {Zero(), Zero(), Zero()};
            if constexpr (FormNeedsRandom(Form))
                DrawRandomFactors<3>(LoadInt(&p.randomSeed[i]), ClampVelocityModule::kLimitOffset, r);
            const WholeVelocity w = LoadWholeVelocity(p, i);
            float4 u[3];
            if (convert)
                Transform3x3(into, w.v, u);
            else
                for (int axis = 0; axis < 3; ++axis)
                    u[axis] = w.v[axis];
            float4 any = Zero();
            for (int axis = 0; axis < 3; ++axis)
            {
                const float4 l = EvaluateCurveForm<Form>(*curves[axis], t, r[axis]);
                const float4 magnitudeOfAxis = Abs(u[axis]);
                // One axis above its limit marks the whole particle, because converting back mixes
                // the axes and all three components must be stored together.
                any = Or(any, Greater(magnitudeOfAxis, l));
                // The limit applies to the size of a component, so the sign is kept aside: -8 with
                // limit 2 and k = 0.5 becomes 5, then -5.
                const float4 sign = And(u[axis], AsFloat(SplatInt(0x80000000u)));
                // The sign bit put back on the limited size; a zero component stays zero.
                u[axis] = Or(LimitTowards(magnitudeOfAxis, l, k4), sign);
            }
            if (!AnyLane(any))
                continue;
            float4 limited[3];
            if (convert)
                Transform3x3(back, u, limited);
            else
                for (int axis = 0; axis < 3; ++axis)
                    limited[axis] = u[axis];
            StoreWholeVelocity(p, i, limited, any);
        }
    });
}

void ApplyVelocityDrag(const ClampVelocityModule& module, ParticleSystemParticles& p, size_t first, size_t end, float dt)
{
    using namespace four;
    const MinMaxCurve& drag = module.drag;
    const bool current = p.Has(ParticleSystemParticles::kCurrentSize);
    // The size that drag depends on is the current one where the particles carry it, otherwise the
    // start size.
    const ParticleFloatArray* sizes = current ? p.size : p.startSize;
    const bool threeD = p.Uses3DSize();
    const float4 dt4 = Splat(dt);
    WithCurveForm(drag, [&]<ParticleCurveForm Form>() {
        for (size_t i = first; i < end; i += 4)
        {
            float4 force = EvaluateCurveFormAt<Form>(drag, &p.lifetimePercentage[i], LoadInt(&p.randomSeed[i]), ClampVelocityModule::kDragOffset);
            const WholeVelocity w = LoadWholeVelocity(p, i);
            const float4 squared = SquaredLength4(w.v);
            if (module.multiplyDragByParticleSize)
            {
                float4 d = Load(&sizes[0][i]);
                // With separate sizes per axis, the largest one serves as the diameter.
                if (threeD)
                    d = Max(d, Max(Load(&sizes[1][i]), Load(&sizes[2][i])));
                // The force grows with the area of a circle of that diameter: size 2 multiplies it
                // by about 3.14, size 4 by about 12.57.
                const float4 half = d * Splat(0.5f);
                force = force * (Splat(kLimitVelocityPi) * (half * half));
            }
            if (module.multiplyDragByParticleVelocity)
                force = force * squared;
            const float4 s = Length4(squared);
            // Clamping at 0 lets strong drag stop a particle but not reverse it: speed 3 less 0.1
            // * 50 gives 0, not -2.
            const float4 slowed = Max(s - dt4 * force, Zero());
            const float4 scale = Select(Greater(s, Splat(kMinDragSpeed)), slowed * InvSqrtRefined4(squared), Zero());
            // A particle the drag does not slow (no force, or a step of 0) keeps its bits.
            const float4 slowedDown = Less(slowed, s);
            float4 v[3];
            for (int axis = 0; axis < 3; ++axis)
                v[axis] = w.v[axis] * scale;
            StoreWholeVelocity(p, i, v, slowedDown);
        }
    });
}
