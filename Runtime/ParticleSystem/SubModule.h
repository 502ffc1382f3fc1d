#pragma once
// Sub-emitters: other particle systems that emit when a particle of this one is born,
// collides, dies or is triggered.

#include <cstdint>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Utilities/dynamic_array.h"

class ParticleSystem;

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
    explicit SubModule(MemLabelId label = kMemParticles);
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);
    // One step of length step over the particles [first, end) of an update.
    void UpdateStep(const ParticleStepContext& context, size_t first, size_t end, float step) const;
    // Main thread: the elements an update uses, sorted by type and then by the emitter's
    // instance ID, one per (type, emitter): those whose emitter is a live system on an
    // active game object. None while the module is disabled.
    size_t GetUsableSubEmitters(dynamic_array<const SubEmitterEntry*>& out) const;

    dynamic_array<SubEmitterEntry> subEmitters;
};
