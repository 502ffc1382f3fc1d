#pragma once
// Rotation over lifetime: angular velocity from curves of the normalised age, in radians
// per second, turned the other way for the share of particles the main module's
// rotation-direction setting picks.

#include <cstdint>

#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ParticleSystemParticles;

class RotationModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0x6AED452Eu;
    // The stream of the per-particle sign, shared with the main module.
    static constexpr uint32_t kDirectionOffset = 0xFF2BB1A4u;
    static constexpr float kDefaultSpeed = 0.7853982f; // 45 degrees per second

    explicit RotationModule(MemLabelId label = kMemParticles);
    // Disabled, z only, 45 degrees per second about z.
    void Reset() override;
    // "enabled", "x", "y", "curve" (z; no clamps), "separateAxes".
    template<typename Fields>
    void TransferFields(Fields& fields);
    // angularVelocity += sign * speed(age), z only or all three axes with separateAxes;
    // nothing for particles without angular velocity.
    void Update(ParticleSystemParticles& particles, float randomizeRotationDirection, size_t first, size_t end) const;
    // rotation += sign * the speed integrated from birth to the present age, for every
    // particle of the array.
    void IntegrateFromBirth(ParticleSystemParticles& particles, float randomizeRotationDirection) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve curve; // z, and the only axis without separate axes
    bool separateAxes = false;
};
