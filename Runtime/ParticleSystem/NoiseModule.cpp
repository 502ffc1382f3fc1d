/*
 * Holds the noise module's defaults, its stored record, the update for a simulation step and the
 * size pass. An update first moves the scroll offset and then hands the range to the noise jobs
 * together with the module itself. ApplySize is a separate pass that reads the stored noise
 * values, so it has to run after the update that writes them.
 */
#include "Runtime/ParticleSystem/NoiseModule.h"

#include <algorithm>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/ParticleModuleTransferHelpers.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/kernels/NoiseKernels.h"

namespace
{
// The straight line through (0, -1) and (1, 1): remapping with it leaves the noise as it
// is inside its normal range.
void ResetRemapCurve(MinMaxCurve& curve)
{
    curve.Reset(kMMCCurve, 1.0f);
    Keyframe keys[2] = {Keyframe(0.0f, -1.0f), Keyframe(1.0f, 1.0f)};
    // The line's slope is (1 - -1) / (1 - 0) = 2; with that slope at both keys the curve between
    // them is straight.
    keys[0].outSlope = 2.0f;
    keys[1].inSlope = 2.0f;
    curve.GetOrCreateMaxCurve().AssignKeys(keys, keys + 2);
    // Built last, since the optimized form is derived from the keys just assigned.
    curve.BuildOptimizedCurves();
}

template<typename Fields>
void TransferFloatOneToFour(Fields& fields, const char* name, float& value)
{
    fields.Basic(name, value);
    value = particle_transfer::ClampToRange(value, 1.0f, 4.0f);
}
} // namespace

NoiseModule::NoiseModule(MemLabelId label)
    : ParticleSystemModule(false), strength(label), strengthY(label), strengthZ(label), scrollSpeed(label), remap(label), remapY(label),
      remapZ(label), positionAmount(label), rotationAmount(label), sizeAmount(label)
{
    Reset();
}

void NoiseModule::Reset()
{
    enabled = false;
    strength.Reset(kMMCScalar, 1.0f);
    strengthY.Reset(kMMCScalar, 1.0f);
    strengthZ.Reset(kMMCScalar, 1.0f);
    frequency = 0.5f;
    separateAxes = false;
    damping = true;
    octaves = 1;
    octaveMultiplier = 0.5f;
    octaveScale = 2.0f;
    quality = 2;
    scrollSpeed.Reset(kMMCScalar, 0.0f);
    ResetRemapCurve(remap);
    ResetRemapCurve(remapY);
    ResetRemapCurve(remapZ);
    remapEnabled = false;
    positionAmount.Reset(kMMCScalar, 1.0f);
    rotationAmount.Reset(kMMCScalar, 0.0f);
    sizeAmount.Reset(kMMCScalar, 0.0f);
    // Not part of the stored record, so reading a module leaves the scroll where it was.
    scrollOffset = 0.0f;
}

// The order of the calls and the Align after each bool make up the stored layout; changing either
// breaks stream reads of existing records.
template<typename Fields>
void NoiseModule::TransferFields(Fields& fields)
{
    using namespace particle_transfer;
    TransferEnabled(fields, *this);
    TransferCurveSigned(fields, "strength", strength);
    TransferCurveSigned(fields, "strengthY", strengthY);
    TransferCurveSigned(fields, "strengthZ", strengthZ);
    fields.Basic("separateAxes", separateAxes);
    fields.Align();
    TransferBoundedFloat(fields, "frequency", frequency);
    fields.Basic("damping", damping);
    fields.Align();
    TransferIntOneToFour(fields, "octaves", octaves);
    TransferUnitFloat(fields, "octaveMultiplier", octaveMultiplier);
    TransferFloatOneToFour(fields, "octaveScale", octaveScale);
    TransferIntZeroToTwo(fields, "quality", quality);
    TransferCurveSigned(fields, "scrollSpeed", scrollSpeed);
    TransferCurveSigned(fields, "remap", remap);
    TransferCurveSigned(fields, "remapY", remapY);
    TransferCurveSigned(fields, "remapZ", remapZ);
    fields.Basic("remapEnabled", remapEnabled);
    fields.Align();
    TransferCurve(fields, "positionAmount", positionAmount);
    TransferCurve(fields, "rotationAmount", rotationAmount);
    TransferCurve(fields, "sizeAmount", sizeAmount);
}

void NoiseModule::UpdateParticles(const ParticleSystemReadOnlyState& header, ParticleSystemParticles& particles, size_t first, size_t end,
                                  float timeStep, bool advance, float systemTime)
{
    // Comes before the quality check, so the scroll moves even in a step that is then rejected.
    if (advance)
    {
        // The field scrolls at the speed of the system's normalized time, never wrapped.
        const float normalizedTime = systemTime / std::max(header.lengthInSec, ParticleSystemReadOnlyState::kMinDuration);
        // The lower bound on the length keeps the division above defined for a system of length 0.
        // A step of 0.1 at speed 2 adds 0.2.
        scrollOffset += timeStep * scrollSpeed.Evaluate(normalizedTime, 1.0f);
    }
    // A transfer clamps quality to 0..2, but the field is public and can be set to anything.
    if (quality < 0 || quality > 2)
    {
        ErrorString("Unexpected number of dimensions passed to particle noise");
        return;
    }
    RunNoiseJobs(*this, particles, static_cast<uint32_t>(header.randomSeed), first, end, timeStep);
}

void NoiseModule::ApplySize(ParticleSystemParticles& particles, bool sizeWritten, size_t first, size_t end) const
{
    using namespace four;
    // Without current sizes (no size module asked for them) a negative amount has
    // nowhere to go: the pass does nothing.
    if (sizeAmount.scalar == 0.0f || !particles.Has(ParticleSystemParticles::kNoise1) || !particles.Has(ParticleSystemParticles::kCurrentSize))
        return;
    const int axes = particles.Uses3DSize() ? 3 : 1;
    // The curve's form is chosen once, outside the loop, so the loop is compiled for each form and
    // needs no choice per particle.
    WithCurveForm(sizeAmount, [&]<ParticleCurveForm Form>() {
        for (size_t i = first; i < end; i += 4)
        {
            // Loads and stores take four entries at a time, so the arrays need room up to the end
            // of the last group when end falls inside it.
            const float4 amount = EvaluateCurveFormAt<Form>(sizeAmount, &particles.lifetimePercentage[i], LoadInt(&particles.randomSeed[i]),
                                                            kSizeAmountStream);
            // With an amount of 0.5 the factor is 1 + 0.25 * noise: a noise of 4 doubles the size,
            // -4 gives 0, and anything lower is held at 0 so that the factor never turns negative.
            const float4 half = Splat(0.5f) * amount;
            for (int axis = 0; axis < axes; ++axis)
            {
                // Once a size module has written the current sizes, starting from the start sizes
                // would throw its result away.
                const float* source = sizeWritten ? &particles.size[axis][i] : &particles.startSize[axis][i];
                const float4 factor = Max(Zero(), Splat(1.0f) + half * Load(&particles.noise[1][axis][i]));
                Store(&particles.size[axis][i], Load(source) * factor);
            }
        }
    });
}

NUVRO_INSTANTIATE_MODULE_TRANSFERS(NoiseModule)
