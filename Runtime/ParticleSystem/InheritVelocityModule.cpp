/*
 * Gives particles a share of the emitter's velocity by two routes. In the initial mode
 * ApplyAtBirth settles a constant multiplier at once, or stores the emitter's velocity when the
 * multiplier is a curve; Update then adds the curve's share, or the current mode's, on each step.
 */
#include "Runtime/ParticleSystem/InheritVelocityModule.h"

#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/ParticleModuleTransferHelpers.h"
#include "Runtime/ParticleSystem/kernels/InheritVelocityKernels.h"

InheritVelocityModule::InheritVelocityModule(MemLabelId label) : ParticleSystemModule(false), curve(label)
{
    Reset();
}

void InheritVelocityModule::Reset()
{
    enabled = false;
    mode = kModeInitial;
    curve.Reset(kMMCScalar, 0.0f);
}

template<typename Fields>
void InheritVelocityModule::TransferFields(Fields& fields)
{
    using namespace particle_transfer;
    TransferEnabled(fields, *this);
    fields.Basic("m_Mode", mode);
    mode = ClampInt(mode, kModeInitial, kModeCurrent);
    TransferCurveSigned(fields, "m_Curve", curve);
}

void InheritVelocityModule::Update(bool worldSimulation, const Vector3f& emitterVelocity, ParticleSystemParticles& particles, size_t first,
                                   size_t end) const
{
    if (!worldSimulation)
        return;
    const MinMaxCurveState state = curve.GetState();
    // ApplyAtBirth picks its direct path with the same test. If the two differed, a constant share
    // would be added twice or not at all.
    if (mode == kModeInitial && (state == kMMCScalar || state == kMMCTwoConstants))
        return;
    AddInheritedVelocity(curve, mode == kModeCurrent, emitterVelocity, particles, first, end);
}

void InheritVelocityModule::ApplyAtBirth(const Vector3f& emitterVelocity, uint32_t randomSeed, Vector3f& velocity,
                                         Vector3f& velocityAtBirth) const
{
    if (mode != kModeInitial)
        return;
    const MinMaxCurveState state = curve.GetState();
    if (state == kMMCScalar || state == kMMCTwoConstants)
    {
        // Seeding from the particle's own seed makes the pick between two constants repeatable for
        // that particle.
        RandomGenerator stream(randomSeed + kRandomOffset);
        velocity += emitterVelocity * curve.Evaluate(0.0f, stream.GetFloat());
        return;
    }
    velocityAtBirth = emitterVelocity;
}

NUVRO_INSTANTIATE_MODULE_TRANSFERS(InheritVelocityModule)
