#pragma once
// Velocity over lifetime: linear, orbital and radial velocity and a speed modifier, each
// a curve of the normalised age. The linear, orbital and radial parts go to the animated
// velocity of the step; the speed modifier to the particles' speed multipliers.

#include <cstdint>

#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ParticleSystemParticles;

class VelocityModule : public ParticleSystemModule
{
public:
    static constexpr int kMixedModesLine = 214;

    explicit VelocityModule(MemLabelId label = kMemParticles);
    // Disabled, every velocity 0, speed modifier 1, local space.
    void Reset() override;
    // "enabled", the eleven curves (no clamps), "inWorldSpace".
    template<typename Fields>
    void TransferFields(Fields& fields);

    // Where the system simulates and how it sits in the world, as the steps read it.
    struct Space
    {
        bool worldSimulation;
        Matrix4x4f localToWorld;
        Matrix4x4f worldToLocal;
        Vector3f emitterScale;
    };
    // One step of dt over [first, end). x, y and z in different modes log an error and
    // apply nothing of the module in that call.
    void UpdateParticles(const Space& space, ParticleSystemParticles& particles, size_t first, size_t end, float dt) const;
    // For particles simulated to their present age in one go: position += M D(age) and
    // animatedVelocity += M v(age), D the linear velocity integrated from birth.
    void IntegrateFromBirth(const Space& space, ParticleSystemParticles& particles) const;
    // The box the linear displacement stays in over a lifetime of at most longestLifetime;
    // with world-space velocities turned by the matrix (its translation left out).
    void CalculateProceduralBounds(Vector3f& boxMin, Vector3f& boxMax, const Matrix4x4f& matrix, float longestLifetime) const;
    // The matrix that takes the module's linear velocity into the simulation space.
    Matrix3x3f GetModuleToSimulationMatrix(const Space& space) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve z;
    MinMaxCurve orbitalX;
    MinMaxCurve orbitalY;
    MinMaxCurve orbitalZ;
    MinMaxCurve orbitalOffsetX;
    MinMaxCurve orbitalOffsetY;
    MinMaxCurve orbitalOffsetZ;
    MinMaxCurve radial;
    MinMaxCurve speedModifier;
    bool inWorldSpace = false;
};
