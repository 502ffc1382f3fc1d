// The texture sheet's frame kernels: one instance per time mode, layout and form of the
// two curves, four particles per step. The position in the animation is
//   X = S + m * T,   f = X - floor(X)
// with S the start frame at time 0, T the driver (frame over time at the normalized age,
// the normalized speed, or the age in seconds) and m the rate; a single-row sheet maps f
// into its row.

#include <algorithm>

#include "Runtime/ParticleSystem/CurveForms.h"
#include "Runtime/ParticleSystem/FourLane.h"
#include "Runtime/ParticleSystem/ParticleSpeed.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/ParticleSystem/UVModule.h"

namespace
{
using four::Load;
using four::LoadInt;
using four::Or;
using four::Splat;
using four::Store;
using four::Zero;
using four::float4;
using four::int4;

enum class SheetLayout
{
    kWholeSheet, // also the sprite list, which computes the same values
    kSingleRow,
};

// Bits 0x3F7FFFEF: the speed mode's rate factor, so the top speed shows the last frame
// rather than wrapping to the first.
constexpr float kSpeedRateFactor = 0.999999f;
// From here on a float has no fraction, and truncating it to an integer could overflow.
constexpr float kNoFraction = 8388608.0f;

float4 Floor4(float4 x)
{
    const float4 t = ConvertToFloat(TruncateToInt(x));
    return Select(Greater(t, x), t - Splat(1.0f), t);
}

// x - floor(x); 0 where x has no fraction (also infinite) or is NaN.
float4 Fraction4(float4 x)
{
    const float4 f = x - Floor4(x);
    const float4 whole = Or(GreaterEqual(x, Splat(kNoFraction)), LessEqual(x, Splat(-kNoFraction)));
    const float4 valid = AndNot(whole, Equal(x, x));
    return And(valid, f);
}

float Fraction(float x)
{
    float values[4] = {x, x, x, x};
    Store(values, Fraction4(Load(values)));
    return values[0];
}

float FloorScalar(float x)
{
    float values[4] = {x, x, x, x};
    Store(values, Floor4(Load(values)));
    return values[0];
}

// The start frame is the curve's value at time 0.
template<ParticleCurveForm Form>
float4 StartFrame4(const MinMaxCurve& curve, int4 seeds)
{
    float4 r[1] = {Zero()};
    if constexpr (FormNeedsRandom(Form))
        DrawRandomFactors<1>(seeds, UVModule::kStartFrameStream, r);
    return EvaluateCurveForm<Form>(curve, Zero(), r[0]);
}

// |velocity + animated velocity| through the speed range, in [0, 1].
float4 SpeedDriver4(const ParticleSystemParticles& p, size_t i, float4 scale, float4 offset)
{
    const float4 vx = Load(&p.velocity[0][i]) + Load(&p.animatedVelocity[0][i]);
    const float4 vy = Load(&p.velocity[1][i]) + Load(&p.animatedVelocity[1][i]);
    const float4 vz = Load(&p.velocity[2][i]) + Load(&p.animatedVelocity[2][i]);
    const float4 q = vx * vx + (vy * vy + vz * vz);
    const float4 speed = And(Greater(q, Zero()), q * InvSqrtRefined4(q));
    return Min(Splat(1.0f), Max(Zero(), speed * scale + offset));
}

struct SheetSettings
{
    const UVModule* module;
    float rate;
    float speedScale;
    float speedOffset;
    float rowLength;
    float fixedRowStart;
    bool randomRow;
    float tilesY;
};

template<int TimeMode, SheetLayout Layout, ParticleCurveForm OverTimeForm, ParticleCurveForm StartForm>
void SheetFrameKernel(const SheetSettings& s, const ParticleSystemParticles& p, float* out)
{
    const UVModule& uv = *s.module;
    const size_t count = p.GetCount();
    const float4 rate = Splat(s.rate);
    const float4 speedScale = Splat(s.speedScale), speedOffset = Splat(s.speedOffset);
    const float4 rowLength = Splat(s.rowLength), tilesY = Splat(s.tilesY);
    for (size_t i = 0; i < count; i += 4)
    {
        const int4 seeds = LoadInt(&p.randomSeed[i]);
        float4 driver;
        if constexpr (TimeMode == UVModule::kTimeLifetime)
            driver = EvaluateCurveFormAt<OverTimeForm>(uv.frameOverTime, &p.lifetimePercentage[i], seeds, UVModule::kFrameOverTimeStream);
        else if constexpr (TimeMode == UVModule::kTimeSpeed)
            driver = SpeedDriver4(p, i, speedScale, speedOffset);
        else
            driver = Max(CurveTime4(Load(&p.lifetimePercentage[i])) / Load(&p.inverseStartLifetime[i]), Zero());
        const float4 f = Fraction4(StartFrame4<StartForm>(uv.startFrame, seeds) + rate * driver);
        if constexpr (Layout == SheetLayout::kWholeSheet)
            Store(out + i, f);
        else
        {
            float4 rowStart = Splat(s.fixedRowStart);
            if (s.randomRow)
            {
                float4 u[1];
                DrawRandomFactors<1>(seeds, UVModule::kRandomRowStream, u);
                rowStart = rowLength * Floor4(tilesY * u[0]);
            }
            Store(out + i, rowStart + f * ((rowStart + rowLength) - rowStart));
        }
    }
}

void FillFrames(float* out, size_t count, float value)
{
    std::fill(out, out + ((count + 3) & ~size_t(3)), value);
}

template<int TimeMode, SheetLayout Layout>
void SelectSheetFrameKernel(const SheetSettings& s, const ParticleSystemParticles& p, float* out)
{
    const UVModule& uv = *s.module;
    if constexpr (TimeMode == UVModule::kTimeLifetime)
    {
        // Both curves constant: one value for every particle.
        if (GetCurveForm(uv.frameOverTime) == kCurveFormScalar && GetCurveForm(uv.startFrame) == kCurveFormScalar &&
            (Layout == SheetLayout::kWholeSheet || !s.randomRow))
        {
            const float f = Fraction(uv.startFrame.scalar + s.rate * uv.frameOverTime.scalar);
            const float value = Layout == SheetLayout::kWholeSheet ? f
                                                                   : s.fixedRowStart + f * ((s.fixedRowStart + s.rowLength) - s.fixedRowStart);
            FillFrames(out, p.GetCount(), value);
            return;
        }
        WithCurveForm(uv.frameOverTime, [&]<ParticleCurveForm OverTime>() {
            WithCurveForm(uv.startFrame, [&]<ParticleCurveForm Start>() { SheetFrameKernel<TimeMode, Layout, OverTime, Start>(s, p, out); });
        });
    }
    else
    {
        WithCurveForm(uv.startFrame,
                      [&]<ParticleCurveForm Start>() { SheetFrameKernel<TimeMode, Layout, kCurveFormScalar, Start>(s, p, out); });
    }
}

template<int TimeMode>
void UpdateFrames(const UVModule& uv, const ParticleSystemParticles& p, float* out)
{
    SheetSettings s{};
    s.module = &uv;
    if constexpr (TimeMode == UVModule::kTimeLifetime)
        s.rate = uv.cycles;
    else if constexpr (TimeMode == UVModule::kTimeSpeed)
    {
        s.rate = uv.cycles * kSpeedRateFactor;
        GetSpeedScaleOffset(uv.speedRange.x, uv.speedRange.y, s.speedScale, s.speedOffset);
    }
    else
    {
        // The tiles divide the rate in sprite-list mode too; the product wraps as 32-bit integers do.
        const int32_t tiles = static_cast<int32_t>(static_cast<uint32_t>(uv.tilesX) * static_cast<uint32_t>(uv.tilesY));
        s.rate = uv.fps / static_cast<float>(tiles);
    }
    if (uv.mode == UVModule::kModeSpriteList || uv.animationType != UVModule::kSingleRow)
    {
        SelectSheetFrameKernel<TimeMode, SheetLayout::kWholeSheet>(s, p, out);
        return;
    }
    const float tilesX = static_cast<float>(uv.tilesX);
    s.tilesY = static_cast<float>(uv.tilesY);
    s.rowLength = tilesX * (1.0f / (tilesX * s.tilesY));
    s.randomRow = uv.randomRow;
    const float row = uv.rowIndex < 0 ? 0.0f : static_cast<float>(std::min(uv.rowIndex, uv.tilesY - 1));
    s.fixedRowStart = s.rowLength * FloorScalar(s.tilesY * (s.rowLength * row));
    SelectSheetFrameKernel<TimeMode, SheetLayout::kSingleRow>(s, p, out);
}
} // namespace

void UVModule::UpdateParticles(const ParticleSystemParticles& particles, float* outputFrames) const
{
    if (particles.GetCount() == 0)
        return;
    if (timeMode == kTimeSpeed)
        UpdateFrames<kTimeSpeed>(*this, particles, outputFrames);
    else if (timeMode != kTimeLifetime)
        UpdateFrames<kTimeFPS>(*this, particles, outputFrames);
    else
        UpdateFrames<kTimeLifetime>(*this, particles, outputFrames);
}
