#pragma once
// Force over lifetime: accelerates particles by a force whose components are curves of
// the normalised age, in the emitter's local or in world space, optionally drawn anew
// every frame; and brings newly spawned particles up to date in closed form.

#include <cstdint>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ParticleSystemParticles;

class ForceModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0x12460F3Bu;

    explicit ForceModule(MemLabelId label = kMemParticles);
    // Disabled, no force, local space, per-particle random values.
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);

    // The matrix the force is applied through (M f), from where the system simulates and
    // where the force is given.
    static Matrix3x3f ComputeSpaceMatrix(bool simulateInWorldSpace, bool inWorldSpace, const Matrix4x4f& localToWorld,
                                         const Matrix4x4f& worldToLocal, const Vector3f& emitterScale);

    // velocity += step * M f(age) for the particles from first to end, in blocks of four.
    void Update(ParticleSystemParticles& particles, size_t first, size_t end, float step, const Matrix3x3f& space);
    // Closed form for spawned particles: position += T^2 M D(age), velocity += T M I(age).
    // Needs CanIntegrate.
    void IntegrateNewParticles(ParticleSystemParticles& particles, size_t first, size_t end, const Matrix3x3f& space) const;
    bool CanIntegrate() const;

    // The frame generator gives all four particles of a group the same values.
    void SeedFrameGenerator(uint32_t seed) { m_FrameGenerator.SetSeed(seed); }
    const RandomGenerator& GetFrameGenerator() const { return m_FrameGenerator; }

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    bool inWorldSpace;
    bool randomizePerFrame;

private:
    RandomGenerator m_FrameGenerator;
};
