/*
 * Counts how many particles a step creates and leaves creating them to the caller. EmitOverTime
 * integrates the rate over time, adds the bursts that EmitBursts finds due, and takes whole
 * particles from the rate part; EmitOverDistance does the same for emitter movement. Both rates
 * share one ParticleSystemEmissionState, so their fractions add up in a single carry. Random draws
 * come from that state too, so adding, dropping or moving a draw changes later results for the
 * same seed.
 */
#include "Runtime/ParticleSystem/EmissionModule.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kMinSpacingCount = 1e-4f;
constexpr float kWrapEndSlack = 1e-4f;

// Truncation toward zero into [0, 2^31 - 1]; negative and NaN counts are no particles.
int32_t CountFromFloat(float value)
{
    if (!(value > 0.0f))
        return 0;
    // The limit is the largest float below 2^31, so the cast stays defined and the + 1 in
    // GetBurstCount still fits an int32_t.
    if (value >= 2147483520.0f)
        return 2147483520;
    return static_cast<int32_t>(value);
}

uint32_t TakeWholeParticles(ParticleSystemEmissionState& state, float counted)
{
    // With 0.7 carried and 1.6 counted the sum is 2.3: 2 is returned, 0.3 stays, and the spacing
    // becomes 1 / 1.6 = 0.625.
    state.carriedFraction += counted;
    if (!(state.carriedFraction >= 0.0f))
        state.carriedFraction = 0.0f;
    const float whole = std::floor(std::fmin(state.carriedFraction, 4294967040.0f));
    const uint32_t n = static_cast<uint32_t>(whole);
    state.carriedFraction -= whole;
    // Spacing follows the counted amount, not the whole number taken, so 0.5 counted gives 2 even
    // when no particle comes out.
    state.emissionSpacing = counted >= kMinSpacingCount ? 1.0f / counted : 1.0f;
    return n;
}
}

ParticleSystemEmissionBurst::ParticleSystemEmissionBurst(MemLabelId label) : countCurve(label)
{
    Reset();
}

void ParticleSystemEmissionBurst::Reset()
{
    time = 0.0f;
    countCurve.Reset(kMMCScalar, 30.0f);
    cycleCount = 1;
    repeatInterval = 0.01f;
    probability = 1.0f;
}

void ParticleSystemEmissionBurst::SetEmpty()
{
    time = 0.0f;
    countCurve.Reset(kMMCScalar, 1.0f);
    // 0 cycles alone would repeat for ever in EmitBursts; the zero probability below keeps the
    // slot silent.
    cycleCount = 0;
    repeatInterval = 0.0f;
    probability = 0.0f;
}

// The burst list has one entry per slot to hand each its label, so it must change together with
// kMaxBursts.
ParticleSystemEmissionData::ParticleSystemEmissionData(MemLabelId label)
    : rateOverTime(label), rateOverDistance(label), burstCount(0),
      bursts{ParticleSystemEmissionBurst(label), ParticleSystemEmissionBurst(label), ParticleSystemEmissionBurst(label),
             ParticleSystemEmissionBurst(label), ParticleSystemEmissionBurst(label), ParticleSystemEmissionBurst(label),
             ParticleSystemEmissionBurst(label), ParticleSystemEmissionBurst(label)}
{
    Reset();
}

void ParticleSystemEmissionData::Reset()
{
    rateOverTime.Reset(kMMCScalar, 10.0f);
    rateOverDistance.Reset(kMMCScalar, 0.0f);
    burstCount = 0;
    for (ParticleSystemEmissionBurst& burst : bursts)
        burst.Reset();
}

void ParticleSystemEmissionState::Reset(uint32_t seed)
{
    emissionSpacing = 0.0f;
    carriedFraction = 0.0f;
    random.SetSeed(seed);
}

EmissionModule::EmissionModule(MemLabelId label) : ParticleSystemModule(true), m_Data(label)
{
    Reset();
}

void EmissionModule::Reset()
{
    enabled = true;
    m_Data.Reset();
}

EmissionCounts EmissionModule::EmitOverTime(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data, float from,
                                            float to, float duration)
{
    // Drawn even when the rate is 0, so that the burst draws after it do not shift with the rate.
    const float r = state.random.GetFloat();
    const float g = std::fmax(to, 0.0f);
    const float f = std::fmax(from, 0.0f);
    const float c = duration;
    float h = 0.0f;
    const MinMaxCurve& rate = data.rateOverTime;
    if (rate.scalar > 0.0f)
    {
        // A wrapped step sums two parts, each its length times the rate at its end: 4.95 to 0.05
        // of 5 at rate 10 gives 0.5 + 0.5 = 1.
        if (g < f)
            h = g * std::fmax(rate.Evaluate(g / c, r), 0.0f) + (c - f) * std::fmax(rate.Evaluate(1.0f, r), 0.0f);
        else
            h = (g - f) * std::fmax(rate.Evaluate(g / c, r), 0.0f);
    }
    uint32_t repeated = 0, bursts = 0;
    if (g < f)
    {
        repeated = EmitBursts(state, data, true, c, 0.0f, g);
        // The half-open test would miss a burst at exactly the duration, where
        // CheckBurstConsistency clamps late ones; the slack lets it fire.
        bursts = EmitBursts(state, data, false, c, f, c + kWrapEndSlack);
    }
    else
    {
        bursts = EmitBursts(state, data, true, c, f, g);
    }
    const uint32_t n = TakeWholeParticles(state, h);
    return EmissionCounts{n, n + repeated + bursts};
}

uint32_t EmissionModule::CarryWholeParticles(ParticleSystemEmissionState& state, float counted)
{
    return TakeWholeParticles(state, counted);
}

uint32_t EmissionModule::EmitOverDistance(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data,
                                          const Vector3f& velocity, float time, float step, float duration)
{
    const MinMaxCurve& rate = data.rateOverDistance;
    // Returns before the draw, so a zero rate leaves the random sequence, carry and spacing
    // untouched, unlike in EmitOverTime.
    if (rate.scalar == 0.0f)
        return 0;
    const float r = state.random.GetFloat();
    const float value = rate.Evaluate(time / duration, r);
    const float speed = std::sqrt(velocity.x * velocity.x + velocity.y * velocity.y + velocity.z * velocity.z);
    return TakeWholeParticles(state, std::fmax(value, 0.0f) * step * speed);
}

uint32_t EmissionModule::EmitBursts(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data, bool allowRepeats,
                                    float duration, float from, float to)
{
    const float normalizedTime = to / duration;
    const int count = std::clamp(data.burstCount, 0, ParticleSystemEmissionData::kMaxBursts);
    uint32_t sum = 0;
    for (int i = 0; i < count; ++i)
    {
        const ParticleSystemEmissionBurst& burst = data.bursts[i];
        const float t = burst.time;
        bool fires = from <= t && t < to;
        if (!fires && allowRepeats && burst.cycleCount != 1 && t < from)
        {
            const float interval = burst.repeatInterval;
            // Times are measured in intervals since the burst. With time 1, interval 0.5 and 3
            // cycles, a step from 1.9 to 2.1 goes from 1.8 to 2.2 and fires; one starting at 2.4
            // gives 2.8, not below 2, so no cycle is left.
            const bool repeatsLeft = burst.cycleCount == 0 || (from - t) / interval < float(burst.cycleCount - 1);
            // Once per call, however many repeat boundaries the interval crosses.
            fires = repeatsLeft && std::floor((to - t) / interval) > std::floor((from - t) / interval);
        }
        if (fires)
            sum += GetBurstCount(state, burst, normalizedTime);
    }
    return sum;
}

uint32_t EmissionModule::GetBurstCount(ParticleSystemEmissionState& state, const ParticleSystemEmissionBurst& burst,
                                       float normalizedTime)
{
    const float p = burst.probability;
    if (!(p > 0.0f))
        return 0;
    if (p < 1.0f && p <= state.random.GetFloat())
        return 0;
    const MinMaxCurve& curve = burst.countCurve;
    switch (curve.minMaxState)
    {
        case kMMCTwoConstants:
        {
            const int32_t lo = CountFromFloat(std::fmin(curve.minScalar, curve.scalar));
            const int32_t hi = CountFromFloat(std::fmax(curve.minScalar, curve.scalar)) + 1;
            const uint32_t u = state.random.Get();
            // Both ends are included: 2.7 and 5.2 give lo 2 and hi 6, so u % 4 yields 2 to 5. hi
            // is at least lo + 1, so the divisor is never 0.
            return static_cast<uint32_t>(lo) + u % static_cast<uint32_t>(hi - lo);
        }
        case kMMCScalar:
            return static_cast<uint32_t>(CountFromFloat(curve.scalar));
        default:
        {
            const float r = state.random.GetFloat();
            return static_cast<uint32_t>(CountFromFloat(curve.Evaluate(normalizedTime, r)));
        }
    }
}

// Corrects all kMaxBursts slots, used or not, so the pointer must reach that many, and std::clamp
// needs a duration that is not negative. The interval floor keeps EmitBursts from dividing by 0.
void EmissionModule::CheckBurstConsistency(ParticleSystemEmissionBurst* bursts, float duration)
{
    for (int i = 0; i < ParticleSystemEmissionData::kMaxBursts; ++i)
    {
        bursts[i].time = std::clamp(bursts[i].time, 0.0f, duration);
        bursts[i].repeatInterval = std::fmax(bursts[i].repeatInterval, 0.01f);
    }
}
