/*
 * Passes a shape setting through a field transfer and draws four random places along a range,
 * snapped to steps where a spread is given. TransferFields clamps each field right after it is
 * passed, and Validate applies the same rules to values that were set directly.
 */
#include "Runtime/ParticleSystem/MultiModeParameter.h"

#include <algorithm>
#include <cmath>

#include "Runtime/ParticleSystem/ParticleModuleTransferHelpers.h"
#include "Runtime/ParticleSystem/ShapeModule.h"

MultiModeParameter::MultiModeParameter(Variant variant, MemLabelId label) : speed(label), m_Variant(variant)
{
}

void MultiModeParameter::ApplyValueRule()
{
    if (m_Variant == kMinimum)
        value = value < kMinimumValue ? kMinimumValue : value;
    else if (m_Variant == kAngle)
        value = std::clamp(value, 0.0f, 360.0f);
}

template<typename Fields>
void MultiModeParameter::TransferFields(Fields& fields)
{
    if (HasValue())
    {
        fields.Basic("value", value);
        ApplyValueRule();
    }
    fields.Basic("mode", mode);
    mode = std::clamp(mode, 0, 3);
    fields.Basic("spread", spread);
    spread = std::clamp(spread, 0.0f, 1.0f);
    particle_transfer::TransferCurve(fields, "speed", speed);
}

void MultiModeParameter::Validate()
{
    ApplyValueRule();
    mode = std::clamp(mode, 0, 3);
    spread = std::clamp(spread, 0.0f, 1.0f);
    speed.BuildOptimizedCurves();
}

// The template's body is in this file, so each field transfer that other files use needs an
// instantiation here, or linking fails.
template void MultiModeParameter::TransferFields(TypeTreeFields&);
template void MultiModeParameter::TransferFields(StreamWriteFields&);
template void MultiModeParameter::TransferFields(StreamReadFields&);
template void MultiModeParameter::TransferFields(CheckedReadFields&);
template void MultiModeParameter::TransferFields(RemapFields&);

void ShapeModule::RandomWithSpread(RandomGenerator4& random, const float range[4], const float spreadOfLane[4], float out[4])
{
    uint32_t words[4];
    // One draw fills all four lanes before the spreads are looked at, so the generator advances
    // alike in both cases.
    random.Get(words);
    // Lane 0's spread decides whether the picks are quantised; a lane without a spread of
    // its own keeps its plain pick.
    const bool quantised = spreadOfLane[0] > 0.0f;
    for (int lane = 0; lane < 4; ++lane)
    {
        const float r = static_cast<float>(words[lane] & 0x7FFFFFu) * 1.1920930e-07f;
        const float spread = spreadOfLane[lane];
        if (quantised && spread > 0.0f)
        {
            // Rounding up keeps the last, shorter step: a range of 1 and a spread of 0.3 give 4
            // steps, so r = 0.8 picks floor(3.2) = 3 and lands on 0.9.
            const float steps = std::ceil(range[lane] / spread);
            out[lane] = spread * std::floor(steps * r);
        }
        else
            out[lane] = range[lane] * r;
    }
}
