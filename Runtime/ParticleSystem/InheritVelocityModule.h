#pragma once
// Inherit velocity: particles of a world-space system take on part of the emitter's
// velocity, fixed at birth (mode 0, initial) or following it (mode 1, current). A
// constant multiplier in the initial mode is settled once at birth; a curve of the
// particle's age scales the emitter velocity stored at its birth each step.

#include <cstdint>

#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ParticleSystemParticles;

class InheritVelocityModule : public ParticleSystemModule
{
public:
    static constexpr uint32_t kRandomOffset = 0x0033E627u;
    enum Mode : int32_t
    {
        kModeInitial = 0,
        kModeCurrent = 1,
    };

    explicit InheritVelocityModule(MemLabelId label = kMemParticles);
    // Disabled, initial mode, multiplier constant 0.
    void Reset() override;
    // "enabled", "m_Mode" in [0, 1], "m_Curve" in [-100000, 100000].
    template<typename Fields>
    void TransferFields(Fields& fields);

    // animatedVelocity += V * k(age) over [first, end): V the emitter's velocity now
    // (current mode) or at each particle's birth (initial mode with a curve). Nothing for
    // a local-space system or for the initial mode with a constant.
    void Update(bool worldSimulation, const Vector3f& emitterVelocity, ParticleSystemParticles& particles, size_t first, size_t end) const;
    // The birth-time share of a new particle in the initial mode: its velocity gains the
    // emitter's velocity times a constant multiplier; a curve multiplier stores the
    // emitter's velocity for the steps instead.
    void ApplyAtBirth(const Vector3f& emitterVelocity, uint32_t randomSeed, Vector3f& velocity, Vector3f& velocityAtBirth) const;
    // Whether the per-step work reads each particle's velocity at birth.
    bool NeedsVelocityAtBirth() const
    {
        return mode == kModeInitial && (curve.GetState() == kMMCCurve || curve.GetState() == kMMCTwoCurves);
    }

    int32_t mode = kModeInitial;
    MinMaxCurve curve;
};
