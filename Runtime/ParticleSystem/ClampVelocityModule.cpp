/*
 * Limits particle velocities and then applies drag, leaving the arithmetic to the kernels. This
 * code holds the defaults, the serialized fields and the choice of which kernels run for a range
 * of particles.
 */
#include "Runtime/ParticleSystem/ClampVelocityModule.h"

#include "Runtime/ParticleSystem/ParticleModuleTransferHelpers.h"
#include "Runtime/ParticleSystem/kernels/LimitVelocityKernels.h"

// The limit curves are set here because Reset leaves them alone; drag ends at 0, as Reset runs
// last.
ClampVelocityModule::ClampVelocityModule(MemLabelId label)
    : ParticleSystemModule(false), x(label), y(label), z(label), magnitude(label), drag(label)
{
    x.Reset(kMMCScalar, 1.0f);
    y.Reset(kMMCScalar, 1.0f);
    z.Reset(kMMCScalar, 1.0f);
    magnitude.Reset(kMMCScalar, 1.0f);
    drag.Reset(kMMCScalar, 1.0f);
    Reset();
}

void ClampVelocityModule::Reset()
{
    enabled = false;
    inWorldSpace = false;
    separateAxis = false;
    multiplyDragByParticleSize = true;
    multiplyDragByParticleVelocity = true;
    dampen = 0.0f;
    drag.Reset(kMMCScalar, 0.0f);
}

// Align follows the one-byte switches so that the float after them starts aligned. Drag is clamped
// after its transfer, so values just read are covered too.
template<typename Fields>
void ClampVelocityModule::TransferFields(Fields& fields)
{
    using namespace particle_transfer;
    TransferEnabled(fields, *this);
    TransferCurveNonNegative(fields, "x", x);
    TransferCurveNonNegative(fields, "y", y);
    TransferCurveNonNegative(fields, "z", z);
    TransferCurveNonNegative(fields, "magnitude", magnitude);
    fields.Basic("separateAxis", separateAxis);
    fields.Basic("inWorldSpace", inWorldSpace);
    fields.Basic("multiplyDragByParticleSize", multiplyDragByParticleSize);
    fields.Basic("multiplyDragByParticleVelocity", multiplyDragByParticleVelocity);
    fields.Align();
    TransferUnitFloat(fields, "dampen", dampen);
    TransferMinMaxValue(fields, "drag", drag);
    ClampCurvePositive(drag);
}

// Limiting comes first, so drag works on the capped velocity. The magnitude limit takes no
// matrices, as it has no axes to orient.
void ClampVelocityModule::UpdateParticles(bool worldSimulation, const Matrix4x4f& localToWorld, const Matrix4x4f& worldToLocal,
                                          ParticleSystemParticles& particles, size_t first, size_t end, float dt) const
{
    if (dampen > 0.0f)
    {
        if (separateAxis)
            LimitVelocityPerAxis(*this, worldSimulation, localToWorld, worldToLocal, particles, first, end, dt);
        else
            LimitVelocityMagnitude(*this, particles, first, end, dt);
    }
    // DragScalesWithSize uses this same test; keep the two in step, or drag could run without the
    // sizes it needs.
    if (drag.GetScalar() != 0.0f)
        ApplyVelocityDrag(*this, particles, first, end, dt);
}

// The template's body is in this source file, so the versions other code links against must be
// instantiated here.
NUVRO_INSTANTIATE_MODULE_TRANSFERS(ClampVelocityModule)
