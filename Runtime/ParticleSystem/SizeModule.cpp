/*
 * Scales particle sizes by curves over normalised age. Update hands a range of particles to the
 * size kernel, while EvaluateParticleSize works out the factor for a single particle from its seed
 * and lifetimes. Both read the curves that TransferFields loads and Reset restores.
 */
#include "Runtime/ParticleSystem/SizeModule.h"

#include <algorithm>

#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/ParticleModuleTransferHelpers.h"
#include "Runtime/ParticleSystem/kernels/SizeKernels.h"

SizeModule::SizeModule(MemLabelId label) : ParticleSystemModule(false), curve(label), y(label), z(label)
{
    curve.Reset(kMMCScalar, 1.0f);
    y.Reset(kMMCScalar, 1.0f);
    z.Reset(kMMCScalar, 1.0f);
    Reset();
}

void SizeModule::Reset()
{
    enabled = false;
    separateAxes = false;
    curve.Reset(kMMCCurve, 1.0f);
    y.Reset(kMMCCurve, 1.0f);
    z.Reset(kMMCCurve, 1.0f);
}

template<typename Fields>
void SizeModule::TransferFields(Fields& fields)
{
    using namespace particle_transfer;
    TransferEnabled(fields, *this);
    TransferCurve(fields, "curve", curve);
    TransferCurve(fields, "y", y);
    TransferCurve(fields, "z", z);
    fields.Basic("separateAxes", separateAxes);
    fields.Align();
}

void SizeModule::Update(ParticleSystemParticles& particles, size_t first, size_t end) const
{
    UpdateSizeOverLifetime(*this, particles, first, end);
}

void SizeModule::EvaluateParticleSize(uint32_t randomSeed, float remainingLifetime, float startLifetime, bool threeSizes,
                                      Vector3f& sizes) const
{
    // Age runs from 0 at birth to 1 at death: a start lifetime of 5 with 2 remaining gives 0.6.
    // The zero test avoids a division by 0.
    const float t = startLifetime != 0.0f ? (startLifetime - remainingLifetime) / startLifetime : 0.0f;
    // The generator is rebuilt from the particle's seed on each call, so r stays the same for its
    // whole life and its size doesn't jump between the curves. One r serves all axes.
    RandomGenerator stream(randomSeed + kRandomOffset);
    const float r = stream.GetFloat();
    for (int axis = 0; axis < (threeSizes ? 3 : 1); ++axis)
        sizes[axis] *= std::max(CurveOfAxis(axis).Evaluate(t, r), 0.0f);
}

NUVRO_INSTANTIATE_MODULE_TRANSFERS(SizeModule)
