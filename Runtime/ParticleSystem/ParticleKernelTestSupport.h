#pragma once
// Test support for the particle kernels: particle storage filled from a seeded generator
// with a guard band after the last lane a kernel may touch, scalar reference versions of
// the random streams, the curve forms and the orbital step, and two-key gradients.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

// A gradient from one colour (alpha included) at 0 to another at 1.
inline Gradient TwoKeyGradient(const ColorRGBAf& from, const ColorRGBAf& to)
{
    Gradient gradient;
    const GradientColorKey colors[2] = {{from, 0.0f}, {to, 1.0f}};
    const GradientAlphaKey alphas[2] = {{from.a, 0.0f}, {to.a, 1.0f}};
    gradient.SetColorKeys(colors, 2);
    gradient.SetAlphaKeys(alphas, 2);
    return gradient;
}

// Particle storage for one kernel test. Every element from `reach` on (the first slot no
// block of the kernel's range may touch) holds a sentinel that ExpectGuardBandIntact checks.
class KernelTestParticles
{
public:
    static constexpr uint32_t kSentinel = 0x7FC0DEADu; // a quiet NaN nothing computes

    KernelTestParticles(size_t count, uint32_t seed) : m_Particles(ParticleSystemParticles::Create())
    {
        m_Particles->Resize(count);
        RandomGenerator random(seed);
        for (size_t i = 0; i < count; ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                m_Particles->position[axis][i] = random.Range(-3.0f, 3.0f);
                m_Particles->velocity[axis][i] = random.Range(-2.0f, 2.0f);
                m_Particles->animatedVelocity[axis][i] = random.Range(-0.5f, 0.5f);
            }
            m_Particles->randomSeed[i] = random.Get();
            m_Particles->lifetimePercentage[i] = random.Range(0.0f, 100.0f);
            m_Particles->inverseStartLifetime[i] = 0.5f;
            m_Particles->color[i] = random.Get();
        }
        // Slots past the count up to the kernel's reach behave like padding: defined values.
        for (size_t i = count; i < ReachOf(0, count); ++i)
            m_Particles->CopyParticle(i, count - 1);
    }
    ~KernelTestParticles() { m_Particles->Release(); }
    KernelTestParticles(const KernelTestParticles&) = delete;
    KernelTestParticles& operator=(const KernelTestParticles&) = delete;

    ParticleSystemParticles& operator*() { return *m_Particles; }
    ParticleSystemParticles* operator->() { return m_Particles; }

    // One past the last lane of the blocks from first while below end.
    static size_t ReachOf(size_t first, size_t end)
    {
        return end <= first ? first : first + (end - first + 3) / 4 * 4;
    }

    // Fills the words of the named arrays from reach to their end with the sentinel.
    void SetGuardBand(size_t reach, std::vector<void*> arrays)
    {
        m_Guarded.clear();
        m_Reach = reach;
        for (void* array : arrays)
        {
            uint32_t* words = static_cast<uint32_t*>(array);
            const size_t total = m_Particles->GetCapacity() + ParticleSystemParticles::kBlockSlack;
            for (size_t i = reach; i < total; ++i)
                words[i] = kSentinel;
            m_Guarded.push_back(words);
        }
    }
    void ExpectGuardBandIntact() const
    {
        const size_t total = m_Particles->GetCapacity() + ParticleSystemParticles::kBlockSlack;
        for (size_t a = 0; a < m_Guarded.size(); ++a)
            for (size_t i = m_Reach; i < total; ++i)
                ASSERT_EQ(m_Guarded[a][i], kSentinel) << "array " << a << " slot " << i;
    }
    std::vector<void*> AnimatedVelocityArrays()
    {
        return {m_Particles->animatedVelocity[0].data(), m_Particles->animatedVelocity[1].data(),
                m_Particles->animatedVelocity[2].data()};
    }

private:
    ParticleSystemParticles* m_Particles;
    std::vector<uint32_t*> m_Guarded;
    size_t m_Reach = 0;
};

// A packed colour, red in the low byte.
inline uint32_t PackedRgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a)
{
    return r | (g << 8) | (b << 16) | (a << 24);
}

inline uint32_t FloatBits(float f)
{
    uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

// Draw k (1-based) of the stream of seed + constant, through the engine's generator.
inline float ReferenceRandomFactor(uint32_t seed, uint32_t streamConstant, int k)
{
    RandomGenerator generator(seed + streamConstant);
    float factor = 0.0f;
    for (int i = 0; i < k; ++i)
        factor = generator.GetFloat();
    return factor;
}

// One lane of a curve form in plain scalar code.
inline float ReferenceCurveForm(ParticleCurveForm form, const MinMaxCurve& curve, float t, float r)
{
    switch (form)
    {
        case kCurveFormScalar:
            return curve.scalar;
        case kCurveFormRandomScalar:
            return curve.minScalar + r * (curve.scalar - curve.minScalar);
        case kCurveFormPolynomial:
            return curve.maxCurve->polynomial.Evaluate(t);
        case kCurveFormRandomPolynomial:
        {
            float hi = curve.maxCurve->polynomial.Evaluate(t);
            if (curve.minMaxState != kMMCTwoCurves || curve.minCurve == nullptr)
                return hi;
            float lo = curve.minCurve->polynomial.Evaluate(t);
            return lo + r * (hi - lo);
        }
        default:
        {
            if (curve.maxCurve == nullptr)
                return curve.scalar;
            // A cache of its own takes the curve's cached path without touching its cache.
            AnimationCurve::Cache cache;
            float hi = curve.maxCurve->curve.Evaluate(t, &cache) * curve.scalar;
            if (curve.minMaxState != kMMCTwoCurves || curve.minCurve == nullptr)
                return hi;
            cache.Invalidate();
            float lo = curve.minCurve->curve.Evaluate(t, &cache) * curve.scalar;
            return lo + r * (hi - lo);
        }
    }
}

// The orbital step of one particle in double precision with exact sine and cosine, from
// the curve values the kernel hands it; returns the velocity added.
inline void ReferenceOrbitalStep(const double position[3], const Matrix4x4f& displacement, const Matrix4x4f& toLocal, double timeStep,
                                 double speedModifier, bool speedModified, const double rates[3], const double offset[3],
                                 double radialSpeed, double added[3])
{
    added[0] = added[1] = added[2] = 0.0;
    if (!(timeStep > 1e-6))
        return;
    const double e = speedModified ? timeStep * speedModifier : timeStep;
    if (speedModified && !(std::fabs(speedModifier) > 1e-9))
        return;
    const double ax = e * rates[0], ay = e * rates[1], az = e * rates[2];
    const double sx = std::sin(ax), cx = std::cos(ax), sy = std::sin(ay), cy = std::cos(ay), sz = std::sin(az), cz = std::cos(az);
    double local[3], d[3], r[3];
    for (int row = 0; row < 3; ++row)
        local[row] = toLocal.Get(row, 0) * position[0] + toLocal.Get(row, 1) * position[1] + toLocal.Get(row, 2) * position[2] +
                     toLocal.Get(row, 3);
    for (int k = 0; k < 3; ++k)
        d[k] = local[k] - offset[k];
    r[0] = (cy * cz + sx * sy * sz) * d[0] + (sx * sy * cz - cy * sz) * d[1] + cx * sy * d[2];
    r[1] = cx * sz * d[0] + cx * cz * d[1] - sx * d[2];
    r[2] = (sx * cy * sz - sy * cz) * d[0] + (sx * cy * cz + sy * sz) * d[1] + cx * cy * d[2];
    const double length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    if (length * length > 1e-30)
        for (double& c : r)
            c += e * radialSpeed * c / length;
    double w[3];
    for (int row = 0; row < 3; ++row)
        w[row] = displacement.Get(row, 0) * (r[0] - d[0]) + displacement.Get(row, 1) * (r[1] - d[1]) +
                 displacement.Get(row, 2) * (r[2] - d[2]);
    for (int k = 0; k < 3; ++k)
        added[k] = (speedModified ? w[k] / speedModifier : w[k]) / timeStep;
}
