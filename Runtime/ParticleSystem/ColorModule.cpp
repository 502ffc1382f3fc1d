/*
 * Tints output colours by each particle's age, for a whole set or for a single record.
 * UpdateColors builds lookup tables from the gradient, turns its state and modes into one
 * TintByAge instance, and runs that over blocks of four. GetParticleColor evaluates the gradient
 * directly. Both seed the random stream with the particle's seed plus kRandomOffset, so a particle
 * gets the same factor on either path and in every pass.
 */
#include "Runtime/ParticleSystem/ColorModule.h"

#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/GradientKernels.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

namespace
{
// The lookup is a template argument, so the choice is made once per pass and the block loop
// carries no test for it. kValue covers the states that have no table lookup.
enum class ColorLookup
{
    kBlendTable,
    kFixedTable,
    kTwoTables,
    kTwoTablesMaxFixed,
    kTwoTablesMinFixed,
    kTwoTablesBothFixed,
    kValue,
};

template<ColorLookup Lookup>
void TintByAge(const ParticleSystemParticles& p, uint32_t* colors, const OptimizedGradient tables[2], const MinMaxGradient& gradient)
{
    using namespace four;
    const size_t count = p.GetCount();
    // The last block may reach past the count: five particles read and write eight entries, which
    // is why arrays and colours must be padded to whole blocks.
    for (size_t i = 0; i < count; i += 4)
    {
        float times[4], random[4];
        // Ages are stored as percentages, so 25 becomes time 0.25.
        Store(times, CurveTime4(Load(&p.lifetimePercentage[i])));
        float4 factors[1];
        DrawRandomFactors<1>(LoadInt(&p.randomSeed[i]), ColorModule::kRandomOffset, factors);
        Store(random, factors[0]);
        uint32_t tint[4];
        if constexpr (Lookup == ColorLookup::kBlendTable)
            LookupOptimizedGradientBlend4(tables[0], times, tint);
        else if constexpr (Lookup == ColorLookup::kFixedTable)
            LookupOptimizedGradientFixed4(tables[0], times, tint);
        else if constexpr (Lookup == ColorLookup::kTwoTables)
            EvaluateTwoOptimizedGradients(tables, times, random, tint);
        else if constexpr (Lookup == ColorLookup::kTwoTablesMaxFixed)
            EvaluateTwoOptimizedGradientsMaxFixed(tables, times, random, tint);
        else if constexpr (Lookup == ColorLookup::kTwoTablesMinFixed)
            EvaluateTwoOptimizedGradientsMinFixed(tables, times, random, tint);
        else if constexpr (Lookup == ColorLookup::kTwoTablesBothFixed)
            EvaluateTwoOptimizedGradientsBothFixed(tables, times, random, tint);
        else
            for (int lane = 0; lane < 4; ++lane)
                tint[lane] = gradient.Evaluate(times[lane], random[lane]);
        // The tint multiplies what is already in the buffer. Earlier tints are kept, and a second
        // call would tint again.
        for (int lane = 0; lane < 4; ++lane)
            colors[i + lane] = MultiplyPackedColors(colors[i + lane], tint[lane]);
    }
}
}

ColorModule::ColorModule(MemLabelId label) : ParticleSystemModule(false), gradient(label)
{
    // Inside the constructor this virtual call runs ColorModule's own Reset, even for a derived
    // object.
    Reset();
}

void ColorModule::Reset()
{
    enabled = false;
    gradient.Reset(kMMGGradient);
}

void ColorModule::UpdateColors(const ParticleSystemParticles& particles, uint32_t* colors) const
{
    OptimizedGradient tables[2];
    gradient.PrepareForEvaluation(tables);
    // A missing gradient counts as blending, and any mode other than blend takes the fixed lookup.
    const bool maxFixed = gradient.maxGradient != nullptr && gradient.maxGradient->m_Mode != kGradientModeBlend;
    const bool minFixed = gradient.minGradient != nullptr && gradient.minGradient->m_Mode != kGradientModeBlend;
    switch (gradient.minMaxState)
    {
        case kMMGGradient:
            if (maxFixed)
                TintByAge<ColorLookup::kFixedTable>(particles, colors, tables, gradient);
            else
                TintByAge<ColorLookup::kBlendTable>(particles, colors, tables, gradient);
            break;
        case kMMGTwoGradients:
            if (maxFixed && minFixed)
                TintByAge<ColorLookup::kTwoTablesBothFixed>(particles, colors, tables, gradient);
            else if (maxFixed)
                TintByAge<ColorLookup::kTwoTablesMaxFixed>(particles, colors, tables, gradient);
            else if (minFixed)
                TintByAge<ColorLookup::kTwoTablesMinFixed>(particles, colors, tables, gradient);
            else
                TintByAge<ColorLookup::kTwoTables>(particles, colors, tables, gradient);
            break;
        // The remaining states evaluate the gradient lane by lane and leave the tables unused.
        default:
            TintByAge<ColorLookup::kValue>(particles, colors, tables, gradient);
            break;
    }
}

void ColorModule::GetParticleColor(const ScriptParticle& particle, uint32_t& color) const
{
    const float start = particle.startLifetime;
    // A zero lifetime gives time 0 instead of a division by zero. With a lifetime of 4 and 3
    // remaining, t is 0.25.
    const float t = start == 0.0f ? 0.0f : (start - particle.remainingLifetime) / start;
    RandomGenerator stream(particle.randomSeed + kRandomOffset);
    const uint32_t tint = gradient.Evaluate(t, stream.GetFloat());
    uint32_t result = 0;
    for (int i = 0; i < 4; ++i)
    {
        const uint32_t x = (color >> (8 * i)) & 0xFFu;
        const uint32_t c = (tint >> (8 * i)) & 0xFFu;
        // A tint byte of 255 leaves the channel as it is, and 127 halves it: 200 x 128 >> 8 = 100.
        // The loop includes alpha.
        result |= ((x * (c + 1u)) >> 8) << (8 * i);
    }
    color = result;
}
