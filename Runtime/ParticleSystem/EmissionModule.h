#pragma once
// How many particles a system creates: continuously per second of system time, per unit
// of distance its emitter moves, and in up to eight bursts within the duration, each
// optionally repeated and subject to a probability. The module only counts; fractions of
// a particle carry over from step to step so that low rates emit at the right average.

#include <cstdint>

#include "Runtime/Math/Random.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/ParticleSystem/MinMaxCurve.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class ParticleSystemEmissionBurst : public IParticleSystemProperties
{
public:
    explicit ParticleSystemEmissionBurst(MemLabelId label = kMemParticles);
    // time 0, count 30, one cycle, repeat interval 0.01, probability 1.
    void Reset() override;
    // The slot state of a burst beyond the stored count: count 1, no cycles, never fires.
    void SetEmpty();
    // Serialized element (version 2): "time", "countCurve", "cycleCount",
    // "repeatInterval", "probability", each clamped into its range after the field.
    template<typename Fields>
    void TransferFields(Fields& fields);

    float time;
    MinMaxCurve countCurve;
    int32_t cycleCount; // 0 repeats for ever
    float repeatInterval;
    float probability;
};

class ParticleSystemEmissionData : public IParticleSystemProperties
{
public:
    static constexpr int kMaxBursts = 8;

    explicit ParticleSystemEmissionData(MemLabelId label = kMemParticles);
    // Rate over time 10, over distance 0, no bursts.
    void Reset() override;

    MinMaxCurve rateOverTime;
    MinMaxCurve rateOverDistance;
    int32_t burstCount; // 0 to 8
    ParticleSystemEmissionBurst bursts[kMaxBursts];
};

// The counting state of one system, reset with the system's seed when it restarts.
struct ParticleSystemEmissionState
{
    float emissionSpacing = 0.0f; // 1 / particles of the last rate emission, 1 below 1e-4
    float carriedFraction = 0.0f;
    RandomGenerator random;

    void Reset(uint32_t seed);
};

struct EmissionCounts
{
    uint32_t rateCount;
    uint32_t totalCount;
};

class EmissionModule : public ParticleSystemModule
{
public:
    explicit EmissionModule(MemLabelId label = kMemParticles);
    void Reset() override;

    // Rate over time and bursts from `from` to `to` seconds within one cycle of `duration`;
    // `to` below `from` means the cycle wrapped.
    static EmissionCounts EmitOverTime(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data, float from,
                                       float to, float duration);
    static uint32_t EmitOverDistance(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data,
                                     const Vector3f& emitterVelocity, float time, float step, float duration);
    static uint32_t EmitBursts(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& data, bool allowRepeats,
                               float duration, float from, float to);
    static uint32_t GetBurstCount(ParticleSystemEmissionState& state, const ParticleSystemEmissionBurst& burst,
                                  float normalizedTime);
    // Adds counted particles to the state's carried fraction and takes the whole ones.
    static uint32_t CarryWholeParticles(ParticleSystemEmissionState& state, float counted);
    // Burst times into [0, duration], repeat intervals at least 0.01.
    static void CheckBurstConsistency(ParticleSystemEmissionBurst* bursts, float duration);

    // Serialized form (version 4): "enabled", the two rates, "m_BurstCount" and the
    // "m_Bursts" vector of the bursts in use, with the conversions of older data.
    template<typename Fields>
    void TransferFields(Fields& fields);

    ParticleSystemEmissionData& GetData() { return m_Data; }
    const ParticleSystemEmissionData& GetData() const { return m_Data; }

private:
    ParticleSystemEmissionData m_Data;
};
