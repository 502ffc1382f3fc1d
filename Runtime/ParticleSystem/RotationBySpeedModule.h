#pragma once
// Rotation by speed: adds curves of each particle's normalised speed to its angular
// velocity, with a per-particle random direction.

#include <cstdint>

#include "Runtime/Math/Vector2.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ParticleSystemParticles;

class RotationBySpeedModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kDirectionOffset = 0xFF2BB1A4u;
    static constexpr uint32_t kValueOffset = 0xDEC4AEA1u;

    explicit RotationBySpeedModule(MemLabelId label = kMemParticles);
    // Disabled, pi/4 radians per second about z over speeds 0 to 1.
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);

    // A particle turns the other way when its direction draw is not above
    // randomizeRotationDirection. Needs the angular-velocity arrays.
    void Update(ParticleSystemParticles& particles, size_t first, size_t end, float randomizeRotationDirection) const;

    MinMaxCurve x;
    MinMaxCurve y;
    MinMaxCurve curve; // z, and the only axis without separate axes
    Vector2f range;
    bool separateAxes;
};
