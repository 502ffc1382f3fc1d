#pragma once
// Sub-emitters: other particle systems that emit when a particle of this one is born,
// collides, dies or is triggered.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Utilities/dynamic_array.h"

class ParticleSystem;
class ParticleSystemEmissionData;
struct ParticleSystemEmissionState;

struct SubEmitterEntry
{
    enum Type : int32_t
    {
        kBirth = 0,
        kCollision = 1,
        kDeath = 2,
        kTrigger = 3,
        kManual = 4,
    };
    PPtr<ParticleSystem> emitter;
    int32_t type = kBirth;
    int32_t properties = 0; // inherit flags
    float emitProbability = 1.0f;
    // Set when the emitter is found not to sit below the system that spawns into it; the
    // next update reports it once and waits for the work the flag was raised with.
    bool needsParenting = false;
    JobFence parentingFence;
};

class SubModule : public ParticleSystemModule
{
public:
    // Stream of the parent's draw of a birth sub-emitter's start delay.
    static constexpr uint32_t kStartDelayStream = 0x34BFA39Au;

    // A parent's time since a birth sub-emitter's start delay, normalized by its lifetime
    // and in seconds, before and after a step; active while that time has started, is
    // below the sub-emitter's limit (its duration unless it loops) and the parent lives.
    struct BirthInterval
    {
        bool active;
        float previous;
        float now;
        float previousSeconds;
        float nowSeconds;
    };
    static BirthInterval ComputeBirthInterval(float agePercent, float inverseLifetime, float delay, float timeStep, float limit);
    // A birth sub-emitter's particles of one parent step: first those of its rate over
    // distance (the parent's speed over the step), then those of its rate over time, both
    // rates read at the parent's normalized time at the step's end. What is left of a
    // particle stays in the state's carried fraction for the parent's next step.
    struct BirthCounts
    {
        uint32_t overDistance;
        uint32_t overTime;
        float distancePerSecond; // particles a second of the two rates at the step's end
        float timePerSecond;
        float carriedAfterDistance; // the fraction between the two counts
    };
    static BirthCounts CountBirth(ParticleSystemEmissionState& state, const ParticleSystemEmissionData& emission, float parentSpeed,
                                  const BirthInterval& interval);
    // The fraction a birth sub-emitter without a per-particle store starts a step with:
    // what its constant rates leave of the parent's time since the delay at the step's start.
    static float StatelessCarriedFraction(const ParticleSystemEmissionData& emission, float parentSpeed, const BirthInterval& interval);

    explicit SubModule(MemLabelId label = kMemParticles);
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);
    // Main thread: the elements an update uses, sorted by type and then by the emitter's
    // instance ID, one per (type, emitter): those whose emitter is a live system on an
    // active game object. None while the module is disabled.
    size_t GetUsableSubEmitters(dynamic_array<const SubEmitterEntry*>& out) const;

    dynamic_array<SubEmitterEntry> subEmitters;
};
