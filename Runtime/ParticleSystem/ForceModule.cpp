/*
 * Adds a force to particles in two ways that share the same curves, space matrix and random
 * offset. Update asks for the common form of the three component curves and runs the block kernel
 * compiled for it, which evaluates four particles at once and adds to velocity.
 * IntegrateNewParticles instead builds the integrals of each component once, then adds position
 * and velocity per particle; callers test CanIntegrate first. m_FrameGenerator is the state
 * carried between updates, and Update advances it when randomizePerFrame is set.
 */
#include "Runtime/ParticleSystem/ForceModule.h"

#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/PolynomialCurve.h"

namespace
{
struct ForceCurves
{
    const MinMaxCurve* curve[3];
};

// Form is a template argument so that work it does not need drops out at compile time. Blocks
// start at first and are processed whole: with first 0 and end 5, lanes 5 to 7 are read and
// written too, so the arrays must reach that far.
template<ParticleCurveForm Form>
void ApplyForceBlocks(const ForceCurves& curves, ParticleSystemParticles& p, size_t first, size_t end, float step,
                      const Matrix3x3f& m, bool randomizePerFrame, RandomGenerator& frameGenerator)
{
    using namespace four;
    const float scale = RandomFactorScale();
    const float4 step4 = Splat(step);
    for (size_t i = first; i < end; i += 4)
    {
        float4 t = Zero();
        if constexpr (FormNeedsTime(Form))
            t = CurveTime4(Load(&p.lifetimePercentage[i]));
        float4 r[3] = {Zero(), Zero(), Zero()};
        // Three draws per block: a range of 8 particles advances the generator by 6, so a range
        // split into a different number of blocks gives another sequence.
        if (randomizePerFrame)
        {
            // Stepped in every mode, so the sequence does not depend on the curves.
            for (float4& factor : r)
                factor = Splat(static_cast<float>(frameGenerator.Get() & 0x7FFFFFu) * scale);
        }
        else if constexpr (FormNeedsRandom(Form))
        {
            // Derived from the stored seeds, so a particle keeps its factors from frame to frame.
            DrawRandomFactors<3>(LoadInt(&p.randomSeed[i]), ForceModule::kRandomOffset, r);
        }
        const float4 f[3] = {EvaluateCurveForm<Form>(*curves.curve[0], t, r[0]), EvaluateCurveForm<Form>(*curves.curve[1], t, r[1]),
                             EvaluateCurveForm<Form>(*curves.curve[2], t, r[2])};
        for (int row = 0; row < 3; ++row)
        {
            const float4 mf = Splat(m.Get(row, 0)) * f[0] + Splat(m.Get(row, 1)) * f[1] + Splat(m.Get(row, 2)) * f[2];
            float* v = &p.velocity[row][i];
            Store(v, Load(v) + step4 * mf);
        }
    }
}

// The single and double integrals of one component over normalised time, at age a.
class ComponentIntegral
{
public:
    // Keeps a reference to the curve, which must outlive this object. Slot 1 of each array belongs
    // to the upper curve, slot 0 to the lower.
    ComponentIntegral(const MinMaxCurve& curve, bool allOptimized) : m_Curve(curve), m_Optimized(allOptimized)
    {
        const bool curves = curve.minMaxState == kMMCCurve || curve.minMaxState == kMMCTwoCurves;
        // Constants are integrated directly in Evaluate, so the tables stay unused for them.
        if (!curves)
            return;
        static const AnimationCurve kEmpty;
        const bool two = curve.minMaxState == kMMCTwoCurves;
        if (m_Optimized)
        {
            m_OptimizedOnce[1].Integrate(curve.maxCurve->polynomial);
            m_OptimizedTwice[1].DoubleIntegrate(curve.maxCurve->polynomial);
            // With a single curve, or no lower one, the upper curve fills both slots.
            const OptimizedPolynomialCurve& lo = two && curve.minCurve != nullptr ? curve.minCurve->polynomial : curve.maxCurve->polynomial;
            m_OptimizedOnce[0].Integrate(lo);
            m_OptimizedTwice[0].DoubleIntegrate(lo);
            return;
        }
        const AnimationCurve& hi = curve.maxCurve != nullptr ? curve.maxCurve->curve : kEmpty;
        const AnimationCurve& lo = two && curve.minCurve != nullptr ? curve.minCurve->curve : hi;
        m_Once[1].BuildFromCurve(hi, curve.scalar);
        m_Once[0].BuildFromCurve(lo, curve.scalar);
        // Copied before integrating, because Integrate works on the object's own coefficients and
        // DoubleIntegrate must start from the original ones.
        m_Twice[0] = m_Once[0];
        m_Twice[1] = m_Once[1];
        m_Once[0].Integrate();
        m_Once[1].Integrate();
        m_Twice[0].DoubleIntegrate();
        m_Twice[1].DoubleIntegrate();
    }

    // Both results are in normalised time; the caller scales them by the lifetime. Blending the
    // integrals by r equals integrating the blended curve, because r is constant over the
    // particle's age.
    void Evaluate(float a, float r, float& once, float& twice) const
    {
        switch (m_Curve.minMaxState)
        {
            case kMMCScalar:
                // Scalar 4 at a = 0.5 gives once 2 and twice 0.5.
                once = m_Curve.scalar * a;
                twice = m_Curve.scalar * a * a * 0.5f;
                return;
            case kMMCTwoConstants:
            {
                const float loOnce = m_Curve.minScalar * a, hiOnce = m_Curve.scalar * a;
                const float loTwice = m_Curve.minScalar * a * a * 0.5f, hiTwice = m_Curve.scalar * a * a * 0.5f;
                // Constants 2 and 6 with a = 0.5 and r = 0.25 give 1 + 0.25 * (3 - 1) = 1.5, the
                // same as a constant 3 over half the life.
                once = loOnce + r * (hiOnce - loOnce);
                twice = loTwice + r * (hiTwice - loTwice);
                return;
            }
            default:
                break;
        }
        float lo[2], hi[2];
        if (m_Optimized)
        {
            lo[0] = m_OptimizedOnce[0].EvaluateIntegral(a);
            hi[0] = m_OptimizedOnce[1].EvaluateIntegral(a);
            lo[1] = m_OptimizedTwice[0].EvaluateDoubleIntegral(a);
            hi[1] = m_OptimizedTwice[1].EvaluateDoubleIntegral(a);
        }
        else
        {
            lo[0] = m_Once[0].EvaluateIntegral(a);
            hi[0] = m_Once[1].EvaluateIntegral(a);
            lo[1] = m_Twice[0].EvaluateDoubleIntegral(a);
            hi[1] = m_Twice[1].EvaluateDoubleIntegral(a);
        }
        if (m_Curve.minMaxState == kMMCTwoCurves)
        {
            once = lo[0] + r * (hi[0] - lo[0]);
            twice = lo[1] + r * (hi[1] - lo[1]);
        }
        else
        {
            once = hi[0];
            twice = hi[1];
        }
    }

private:
    const MinMaxCurve& m_Curve;
    bool m_Optimized;
    IntegratedPolynomialCurve m_OptimizedOnce[2]{};
    IntegratedPolynomialCurve m_OptimizedTwice[2]{};
    PolynomialCurve m_Once[2]{};
    PolynomialCurve m_Twice[2]{};
};
}

ForceModule::ForceModule(MemLabelId label) : ParticleSystemModule(false), x(label), y(label), z(label)
{
    // Also gives inWorldSpace and randomizePerFrame their first values, which the initialiser list
    // leaves unset.
    Reset();
}

void ForceModule::Reset()
{
    enabled = false;
    x.Reset(kMMCScalar, 0.0f);
    y.Reset(kMMCScalar, 0.0f);
    z.Reset(kMMCScalar, 0.0f);
    inWorldSpace = false;
    randomizePerFrame = false;
    m_FrameGenerator.SetSeed(0);
}

Matrix3x3f ForceModule::ComputeSpaceMatrix(bool simulateInWorldSpace, bool forceInWorldSpace, const Matrix4x4f& localToWorld,
                                           const Matrix4x4f& worldToLocal, const Vector3f& emitterScale)
{
    // Identity stands when simulation and force are both local.
    Matrix3x3f m(Matrix3x3f::IdentityTag{});
    if (simulateInWorldSpace && !forceInWorldSpace)
    {
        m = Matrix3x3f(localToWorld);
    }
    else if (forceInWorldSpace && !simulateInWorldSpace)
    {
        m = Matrix3x3f(worldToLocal);
        // Scaling by column multiplies the force along the world axes before worldToLocal acts on
        // it: with scale (2, 1, 1) a force (1, 0, 0) enters as (2, 0, 0).
        for (int column = 0; column < 3; ++column)
            for (int row = 0; row < 3; ++row)
                m.Get(row, column) *= emitterScale[column];
    }
    else if (simulateInWorldSpace && forceInWorldSpace)
    {
        // No change of axes is needed here, but the emitter scale applies as in the branch above.
        m.SetZero();
        m.Get(0, 0) = emitterScale.x;
        m.Get(1, 1) = emitterScale.y;
        m.Get(2, 2) = emitterScale.z;
    }
    return m;
}

void ForceModule::Update(ParticleSystemParticles& particles, size_t first, size_t end, float step, const Matrix3x3f& space)
{
    const ForceCurves curves{{&x, &y, &z}};
    switch (GetCurveGroupForm(curves.curve, 3))
    {
        case kCurveFormScalar:
            ApplyForceBlocks<kCurveFormScalar>(curves, particles, first, end, step, space, randomizePerFrame, m_FrameGenerator);
            break;
        case kCurveFormRandomScalar:
            ApplyForceBlocks<kCurveFormRandomScalar>(curves, particles, first, end, step, space, randomizePerFrame, m_FrameGenerator);
            break;
        case kCurveFormPolynomial:
            ApplyForceBlocks<kCurveFormPolynomial>(curves, particles, first, end, step, space, randomizePerFrame, m_FrameGenerator);
            break;
        case kCurveFormRandomPolynomial:
            ApplyForceBlocks<kCurveFormRandomPolynomial>(curves, particles, first, end, step, space, randomizePerFrame,
                                                         m_FrameGenerator);
            break;
        default:
            ApplyForceBlocks<kCurveFormGeneral>(curves, particles, first, end, step, space, randomizePerFrame, m_FrameGenerator);
            break;
    }
}

bool ForceModule::CanIntegrate() const
{
    // ComponentIntegral takes one r for the whole age, so factors redrawn each frame cannot be
    // integrated this way.
    return !randomizePerFrame && IsIntegrable(x) && IsIntegrable(y) && IsIntegrable(z);
}

void ForceModule::IntegrateNewParticles(ParticleSystemParticles& p, size_t first, size_t end, const Matrix3x3f& m) const
{
    // One component without an optimized curve moves all three to the general polynomials.
    const bool allOptimized = x.IsOptimized() && y.IsOptimized() && z.IsOptimized();
    const ComponentIntegral components[3] = {ComponentIntegral(x, allOptimized), ComponentIntegral(y, allOptimized),
                                             ComponentIntegral(z, allOptimized)};
    for (size_t i = first; i < end; ++i)
    {
        const float age = p.lifetimePercentage[i] * kAgePercentageToTime;
        const float lifetime = 1.0f / p.inverseStartLifetime[i];
        RandomGenerator stream(p.randomSeed[i] + kRandomOffset);
        float once[3], twice[3];
        // A value is drawn even for components that ignore it, so y gets the second value of the
        // stream whatever the mode of x.
        for (int c = 0; c < 3; ++c)
            components[c].Evaluate(age, stream.GetFloat(), once[c], twice[c]);
        for (int row = 0; row < 3; ++row)
        {
            const float mOnce = m.Get(row, 0) * once[0] + m.Get(row, 1) * once[1] + m.Get(row, 2) * once[2];
            const float mTwice = m.Get(row, 0) * twice[0] + m.Get(row, 1) * twice[1] + m.Get(row, 2) * twice[2];
            // Since time is lifetime * age, each integration brings one factor of lifetime.
            // Constant force 4, lifetime 2 and age 0.5 (one second) add 4 * 0.5 = 2 to position
            // and 2 * 2 = 4 to velocity.
            p.position[row][i] += lifetime * lifetime * mTwice;
            p.velocity[row][i] += lifetime * mOnce;
        }
    }
}
