/*
 * Recomputes two per-particle custom data streams from each particle's age and random seed. Update
 * skips streams that are disabled or have no arrays, then sends vector streams through a curve
 * kernel per component and the rest through a gradient kernel. Curve form and gradient mode are
 * chosen once, outside the particle loops, and passed down as template arguments. Nothing carries
 * over from earlier updates, so the same age and seed give the same values again.
 */
#include "Runtime/ParticleSystem/CustomDataModule.h"

#include "Runtime/Math/Gradient.h"
#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"

namespace
{
const ParticleSystemParticles::Presence kStreamPresence[2] = {ParticleSystemParticles::kCustomData0, ParticleSystemParticles::kCustomData1};

// Works in whole groups of four, so it can write past end: first 4 and end 6 fill slots 4 to 7.
// The arrays must reach the end of the last group.
template<ParticleCurveForm Form>
void WriteComponent(ParticleSystemParticles& p, const MinMaxCurve& curve, float* out, size_t first, size_t end, uint32_t streamConstant)
{
    for (size_t i = first; i < end; i += 4)
        four::Store(out + i, EvaluateCurveFormAt<Form>(curve, &p.lifetimePercentage[i], four::LoadInt(&p.randomSeed[i]), streamConstant));
}

// Fixed has to agree with the gradient's own mode, which callers get from IsFixed. A null gradient
// yields the fallback colour in each lane, whatever Fixed is.
template<bool Fixed>
void EvaluateGradient4(const Gradient* gradient, const ColorRGBAf& fallback, const float times[4], ColorRGBAf out[4])
{
    if (gradient == nullptr)
    {
        for (int lane = 0; lane < 4; ++lane)
            out[lane] = fallback;
    }
    else if constexpr (Fixed)
        Gradient::EvaluateFixed4(*gradient, times, out);
    else
        Gradient::EvaluateBlend4(*gradient, times, out);
}

inline ColorRGBAf Blend(const ColorRGBAf& lo, const ColorRGBAf& hi, float r)
{
    return ColorRGBAf(lo.r + r * (hi.r - lo.r), lo.g + r * (hi.g - lo.g), lo.b + r * (hi.b - lo.b), lo.a + r * (hi.a - lo.a));
}

// One member of the colour family: MinFixed and MaxFixed say whether the min and max
// gradients are evaluated as steps.
template<bool MinFixed, bool MaxFixed>
void WriteColors(ParticleSystemParticles& p, const MinMaxGradient& gradient, int stream)
{
    using namespace four;
    ParticleFloatArray* out = p.customData[stream];
    // Colour constants count down from their base and vector constants count up from the next
    // value, so the ranges never meet: stream 1 uses 0x73A7F7B9 here, while vectors begin at
    // 0x73A7F7BB.
    const uint32_t streamConstant = CustomDataModule::kColorRandomOffset - static_cast<uint32_t>(stream);
    const size_t count = p.GetCount();
    // The last group may run past the count: 7 particles write slots 0 to 7, so the arrays need
    // room up to a multiple of four.
    for (size_t i = 0; i < count; i += 4)
    {
        float times[4], random[4];
        Store(times, CurveTime4(Load(&p.lifetimePercentage[i])));
        float4 factors[1];
        DrawRandomFactors<1>(LoadInt(&p.randomSeed[i]), streamConstant, factors);
        Store(random, factors[0]);
        ColorRGBAf colors[4];
        switch (gradient.minMaxState)
        {
            case kMMGColor:
                for (int lane = 0; lane < 4; ++lane)
                    colors[lane] = gradient.maxColor;
                break;
            case kMMGGradient:
                EvaluateGradient4<MaxFixed>(gradient.maxGradient, gradient.maxColor, times, colors);
                break;
            // One random value serves all four channels, which keeps the result on the line
            // between the two colours.
            case kMMGTwoColors:
                for (int lane = 0; lane < 4; ++lane)
                    colors[lane] = Blend(gradient.minColor, gradient.maxColor, random[lane]);
                break;
            case kMMGTwoGradients:
            {
                ColorRGBAf lo[4];
                EvaluateGradient4<MinFixed>(gradient.minGradient, gradient.minColor, times, lo);
                // The max colours land in the output array and are then blended in place; each
                // lane is read before it is overwritten.
                EvaluateGradient4<MaxFixed>(gradient.maxGradient, gradient.maxColor, times, colors);
                for (int lane = 0; lane < 4; ++lane)
                    colors[lane] = Blend(lo[lane], colors[lane], random[lane]);
                break;
            }
            default:
                // The random value takes the place of time as the gradient position, so the colour
                // does not change as the particle ages.
                EvaluateGradient4<MaxFixed>(gradient.maxGradient, gradient.maxColor, random, colors);
                break;
        }
        for (int lane = 0; lane < 4; ++lane)
        {
            out[0][i + lane] = colors[lane].r;
            out[1][i + lane] = colors[lane].g;
            out[2][i + lane] = colors[lane].b;
            out[3][i + lane] = colors[lane].a;
        }
    }
}

// Null counts as not fixed, which is harmless because EvaluateGradient4 handles null before it
// looks at the mode.
bool IsFixed(const Gradient* gradient)
{
    return gradient != nullptr && gradient->m_Mode == kGradientModeFixed;
}
} // namespace

CustomDataModule::CustomDataModule(MemLabelId label)
    : ParticleSystemModule(false),
      vectors{{MinMaxCurve(label), MinMaxCurve(label), MinMaxCurve(label), MinMaxCurve(label)},
              {MinMaxCurve(label), MinMaxCurve(label), MinMaxCurve(label), MinMaxCurve(label)}},
      colors{MinMaxGradient(label), MinMaxGradient(label)}
{
    // A virtual call inside a constructor runs this class's own Reset, not an override in a
    // derived class.
    Reset();
}

void CustomDataModule::Reset()
{
    enabled = false;
    for (int stream = 0; stream < 2; ++stream)
    {
        mode[stream] = kModeDisabled;
        componentCount[stream] = 4;
        colors[stream].Reset(kMMGColor);
        for (MinMaxCurve& curve : vectors[stream])
            curve.Reset(kMMCScalar, 0.0f);
    }
}

// The step length is ignored because the values are a function of age and seed and are not
// integrated over time.
void CustomDataModule::UpdateStep(const ParticleStepContext& context, size_t first, size_t end, float) const
{
    Update(context.particles, first, end);
}

void CustomDataModule::Update(ParticleSystemParticles& particles, size_t first, size_t end) const
{
    for (int stream = 0; stream < 2; ++stream)
    {
        // The arrays exist only for streams the system asked for when it last laid out
        // its particles.
        if (mode[stream] == kModeDisabled || !particles.Has(kStreamPresence[stream]))
            continue;
        if (mode[stream] == kModeVector)
        {
            // Keeps c inside the four curves and four arrays even if the field was set out of
            // range: 0 becomes 1 and 7 becomes 4.
            const int count = componentCount[stream] < 1 ? 1 : (componentCount[stream] > 4 ? 4 : componentCount[stream]);
            for (int c = 0; c < count; ++c)
            {
                const MinMaxCurve& curve = vectors[stream][c];
                float* out = particles.customData[stream][c].data();
                // Each component of each stream gets its own constant, so their random values
                // differ: stream 1, component 2 uses the base plus 6.
                const uint32_t streamConstant = kVectorRandomOffset + 4u * static_cast<uint32_t>(stream) + static_cast<uint32_t>(c);
                WithCurveForm(curve, [&]<ParticleCurveForm Form>() { WriteComponent<Form>(particles, curve, out, first, end, streamConstant); });
            }
            continue;
        }
        // Reached by any mode other than disabled or vector, so those values are treated as
        // colour.
        const MinMaxGradient& gradient = colors[stream];
        const bool minFixed = gradient.minMaxState == kMMGTwoGradients && IsFixed(gradient.minGradient);
        // The max gradient counts just in the states that read it; a fixed gradient left behind a
        // plain colour state must not select the step variant.
        const bool maxFixed = gradient.minMaxState != kMMGColor && gradient.minMaxState != kMMGTwoColors && IsFixed(gradient.maxGradient);
        if (minFixed && maxFixed)
            WriteColors<true, true>(particles, gradient, stream);
        else if (maxFixed)
            WriteColors<false, true>(particles, gradient, stream);
        else if (minFixed)
            WriteColors<true, false>(particles, gradient, stream);
        else
            WriteColors<false, false>(particles, gradient, stream);
    }
}
