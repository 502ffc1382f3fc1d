#pragma once
// Test support: particles at the given points, at rest, with one distinct random seed each
// and a start size of 1, released with the object; and one resting particle of the geometry
// tests set in place.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

class ParticlesAtPoints
{
public:
    explicit ParticlesAtPoints(const std::vector<Vector3f>& points) : m_Particles(ParticleSystemParticles::Create())
    {
        m_Particles->Resize(points.size());
        for (size_t i = 0; i < points.size(); ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                m_Particles->position[axis][i] = points[i][axis];
                m_Particles->velocity[axis][i] = 0.0f;
                m_Particles->animatedVelocity[axis][i] = 0.0f;
            }
            m_Particles->randomSeed[i] = 1000u + static_cast<uint32_t>(i) * 7919u;
            m_Particles->startSize[0][i] = 1.0f;
        }
        m_Particles->PadLastGroup();
    }
    ~ParticlesAtPoints() { m_Particles->Release(); }
    ParticlesAtPoints(const ParticlesAtPoints&) = delete;
    ParticlesAtPoints& operator=(const ParticlesAtPoints&) = delete;

    ParticleSystemParticles* operator->() { return m_Particles; }
    ParticleSystemParticles& operator*() { return *m_Particles; }
    size_t Count() const { return m_Particles->GetCount(); }
    Vector3f Velocity(size_t i) const { return Vector3f(m_Particles->velocity[0][i], m_Particles->velocity[1][i], m_Particles->velocity[2][i]); }
    void SetVelocity(size_t i, const Vector3f& v)
    {
        for (int axis = 0; axis < 3; ++axis)
            m_Particles->velocity[axis][i] = v[axis];
    }

private:
    ParticleSystemParticles* m_Particles;
};

// Particle i at rest at (x, 0, 0): unrotated, start size 1, a tenth of a one-second life
// gone, white, with the seed.
inline void SetRestingGeometryParticle(ParticleSystemParticles& particles, size_t i, float x, uint32_t seed)
{
    for (int axis = 0; axis < 3; ++axis)
    {
        particles.position[axis][i] = axis == 0 ? x : 0.0f;
        particles.velocity[axis][i] = 0.0f;
        particles.animatedVelocity[axis][i] = 0.0f;
    }
    particles.rotation[2][i] = 0.0f;
    particles.startSize[0][i] = 1.0f;
    particles.lifetimePercentage[i] = 10.0f;
    particles.inverseStartLifetime[i] = 1.0f;
    particles.randomSeed[i] = seed;
    particles.color[i] = 0xFFFFFFFFu;
}
