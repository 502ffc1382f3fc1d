/*
 * Adds the module's speed curves to the particles, either into the angular velocity on an update
 * or, integrated from birth, straight into the rotation. Both paths choose the axes alike and hand
 * one array per axis to a kernel, with the same direction setting.
 */
#include "Runtime/ParticleSystem/RotationModule.h"

#include "Runtime/ParticleSystem/ParticleModuleTransferHelpers.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/kernels/RotationKernels.h"

RotationModule::RotationModule(MemLabelId label) : ParticleSystemModule(false), x(label), y(label), curve(label)
{
    Reset();
}

void RotationModule::Reset()
{
    enabled = false;
    separateAxes = false;
    x.Reset(kMMCScalar, 0.0f);
    y.Reset(kMMCScalar, 0.0f);
    curve.Reset(kMMCScalar, kDefaultSpeed);
}

template<typename Fields>
void RotationModule::TransferFields(Fields& fields)
{
    using namespace particle_transfer;
    TransferEnabled(fields, *this);
    TransferCurve(fields, "x", x);
    TransferCurve(fields, "y", y);
    TransferCurve(fields, "curve", curve);
    fields.Basic("separateAxes", separateAxes);
    fields.Align();
}

// The speed is added to what the arrays hold, so a second call over the same particles counts it
// twice.
void RotationModule::Update(ParticleSystemParticles& particles, float randomizeRotationDirection, size_t first, size_t end) const
{
    if (!particles.Has(ParticleSystemParticles::kAngularVelocity))
        return;
    // Ordered as the particle arrays are, so starting the loop at index 2 handles z alone.
    const MinMaxCurve* curves[3] = {&x, &y, &curve};
    // The x and y arrays exist only with 3D rotation.
    const int firstAxis = separateAxes && particles.Uses3DRotation() ? 0 : 2;
    for (int axis = firstAxis; axis < 3; ++axis)
        AddRotationSpeed(*curves[axis], randomizeRotationDirection, particles.angularVelocity[axis].data(), particles, first, end);
}

void RotationModule::IntegrateFromBirth(ParticleSystemParticles& particles, float randomizeRotationDirection) const
{
    const MinMaxCurve* curves[3] = {&x, &y, &curve};
    // This path writes the rotation arrays and, unlike Update, does not ask for angular velocity.
    const int firstAxis = separateAxes && particles.Uses3DRotation() ? 0 : 2;
    for (int axis = firstAxis; axis < 3; ++axis)
        AddRotationFromBirth(*curves[axis], randomizeRotationDirection, particles.rotation[axis].data(), particles);
}

NUVRO_INSTANTIATE_MODULE_TRANSFERS(RotationModule)
