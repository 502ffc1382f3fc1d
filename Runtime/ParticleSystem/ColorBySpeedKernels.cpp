/*
 * Multiplies the particles' packed colors in place by a gradient color looked up from their speed,
 * four particles at a time. SelectKernel turns the gradient's state and modes into one of the
 * Apply methods, and each of these runs ApplyBySpeed with its own SpeedLookup value, so the
 * particle loop holds no branch on the gradient kind. The colors must be filled before a kernel
 * runs. The table kernels read only the tables and the generic one only the gradient, so both must
 * describe the same gradient as the one given to SelectKernel.
 */
#include <cmath>

#include "Runtime/ParticleSystem/ColorBySpeedModule.h"
#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/FourLane.h"
#include "Runtime/ParticleSystem/GradientKernels.h"
#include "Runtime/ParticleSystem/ParticleSpeed.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

namespace
{
// The lookup compiled into a kernel. The first two read one table, the two-table ones mix by a
// random factor per particle, and kGeneric evaluates the gradient itself. MaxFixed and MinFixed
// tell which of the two gradients has a nonzero mode.
enum class SpeedLookup
{
    kBlend,
    kFixed,
    kTwoTables,
    kTwoTablesMaxFixed,
    kTwoTablesMinFixed,
    kTwoTablesBothFixed,
    kGeneric,
};

void MultiplyColors(uint32_t* colors, const uint32_t looked[4])
{
    for (int lane = 0; lane < 4; ++lane)
        colors[lane] = MultiplyPackedColors(colors[lane], looked[lane]);
}

// Works in whole blocks of four, so the particle arrays and colors need room up to the next
// multiple of four: with 5 particles the second block also reads and writes elements 5 to 7.
template<SpeedLookup Lookup>
void ApplyBySpeed(const ParticleSystemParticles& p, uint32_t* colors, const OptimizedGradient tables[2], const MinMaxGradient& gradient,
                  float scale, float offset)
{
    using namespace four;
    const float4 scale4 = Splat(scale);
    const float4 offset4 = Splat(offset);
    const size_t count = p.GetCount();
    // Chosen once before the loop. It stays null in the other instantiations, where the branch
    // that calls it is discarded at compile time.
    MinMaxGradient::EvaluateColor32x4Function generic = nullptr;
    if constexpr (Lookup == SpeedLookup::kGeneric)
        generic = MinMaxGradient::SelectEvaluateColor32x4(gradient);
    for (size_t i = 0; i < count; i += 4)
    {
        float times[4];
        Store(times, NormalizedSpeed4(p, i, scale4, offset4));

        float random[4] = {0, 0, 0, 0};
        // Lookups in a single table have no use for a random factor and skip the draw. The generic
        // one always draws, as its gradient may need it.
        if constexpr (Lookup != SpeedLookup::kBlend && Lookup != SpeedLookup::kFixed)
        {
            float4 factors[1];
            // Drawn from each particle's stored seed and a stream of this module's own, not from a
            // running generator, so a particle keeps its place between the two gradients as its
            // speed changes.
            DrawRandomFactors<1>(LoadInt(&p.randomSeed[i]), kStreamColorBySpeed, factors);
            Store(random, factors[0]);
        }

        uint32_t looked[4];
        if constexpr (Lookup == SpeedLookup::kBlend)
            LookupOptimizedGradientBlend4(tables[0], times, looked);
        else if constexpr (Lookup == SpeedLookup::kFixed)
            LookupOptimizedGradientFixed4(tables[0], times, looked);
        else if constexpr (Lookup == SpeedLookup::kTwoTables)
            EvaluateTwoOptimizedGradients(tables, times, random, looked);
        else if constexpr (Lookup == SpeedLookup::kTwoTablesMaxFixed)
            EvaluateTwoOptimizedGradientsMaxFixed(tables, times, random, looked);
        else if constexpr (Lookup == SpeedLookup::kTwoTablesMinFixed)
            EvaluateTwoOptimizedGradientsMinFixed(tables, times, random, looked);
        else if constexpr (Lookup == SpeedLookup::kTwoTablesBothFixed)
            EvaluateTwoOptimizedGradientsBothFixed(tables, times, random, looked);
        else
            generic(gradient, times, random, looked);
        // Multiplies rather than replaces, so color already in the buffer is tinted.
        MultiplyColors(colors + i, looked);
    }
}
}

// Reads tables[0] only. The unused parameters of this and the following methods keep one
// signature, which lets SelectKernel return any of them.
void ColorBySpeedModule::ApplyGradient(const ParticleSystemParticles& particles, uint32_t* colors, const OptimizedGradient tables[2],
                                       const MinMaxGradient& gradient, float scale, float offset)
{
    ApplyBySpeed<SpeedLookup::kBlend>(particles, colors, tables, gradient, scale, offset);
}

void ColorBySpeedModule::ApplyGradientFixed(const ParticleSystemParticles& particles, uint32_t* colors,
                                            const OptimizedGradient tables[2], const MinMaxGradient& gradient, float scale,
                                            float offset)
{
    ApplyBySpeed<SpeedLookup::kFixed>(particles, colors, tables, gradient, scale, offset);
}

void ColorBySpeedModule::ApplyTwoGradients(const ParticleSystemParticles& particles, uint32_t* colors,
                                           const OptimizedGradient tables[2], const MinMaxGradient& gradient, float scale,
                                           float offset)
{
    ApplyBySpeed<SpeedLookup::kTwoTables>(particles, colors, tables, gradient, scale, offset);
}

void ColorBySpeedModule::ApplyTwoGradientsMaxFixed(const ParticleSystemParticles& particles, uint32_t* colors,
                                                   const OptimizedGradient tables[2], const MinMaxGradient& gradient, float scale,
                                                   float offset)
{
    ApplyBySpeed<SpeedLookup::kTwoTablesMaxFixed>(particles, colors, tables, gradient, scale, offset);
}

void ColorBySpeedModule::ApplyTwoGradientsMinFixed(const ParticleSystemParticles& particles, uint32_t* colors,
                                                   const OptimizedGradient tables[2], const MinMaxGradient& gradient, float scale,
                                                   float offset)
{
    ApplyBySpeed<SpeedLookup::kTwoTablesMinFixed>(particles, colors, tables, gradient, scale, offset);
}

void ColorBySpeedModule::ApplyTwoGradientsBothFixed(const ParticleSystemParticles& particles, uint32_t* colors,
                                                    const OptimizedGradient tables[2], const MinMaxGradient& gradient, float scale,
                                                    float offset)
{
    ApplyBySpeed<SpeedLookup::kTwoTablesBothFixed>(particles, colors, tables, gradient, scale, offset);
}

// Ignores the tables and evaluates the gradient directly.
void ColorBySpeedModule::ApplyMinMaxGradient(const ParticleSystemParticles& particles, uint32_t* colors,
                                             const OptimizedGradient tables[2], const MinMaxGradient& gradient, float scale,
                                             float offset)
{
    ApplyBySpeed<SpeedLookup::kGeneric>(particles, colors, tables, gradient, scale, offset);
}

ColorBySpeedModule::Kernel ColorBySpeedModule::SelectKernel(const MinMaxGradient& gradient)
{
    // A missing gradient counts as not fixed, so its mode is never read through a null pointer.
    const bool maxFixed = gradient.maxGradient != nullptr && gradient.maxGradient->m_Mode != 0;
    const bool minFixed = gradient.minGradient != nullptr && gradient.minGradient->m_Mode != 0;
    switch (gradient.minMaxState)
    {
        case kMMGGradient:
            // A single gradient is the max one; the mode of the min gradient plays no part.
            return maxFixed ? ApplyGradientFixed : ApplyGradient;
        case kMMGTwoGradients:
            // Both must be tested first, or the max test below would catch this case. With max
            // mode 1 and min mode 0 the choice falls to the MaxFixed kernel.
            if (maxFixed && minFixed)
                return ApplyTwoGradientsBothFixed;
            if (maxFixed)
                return ApplyTwoGradientsMaxFixed;
            if (minFixed)
                return ApplyTwoGradientsMinFixed;
            return ApplyTwoGradients;
        // Every other state goes through the generic evaluation, whatever the gradients' modes.
        default:
            return ApplyMinMaxGradient;
    }
}
