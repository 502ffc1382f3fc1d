#pragma once
// Trigger: particles inside or outside a set of colliders.

#include "Runtime/ParticleSystem/ParticleSystemModule.h"

class TriggerModule : public ParticleSystemModule
{
public:
    explicit TriggerModule(MemLabelId label = kMemParticles);
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);
    // One step of length step over the particles [first, end) of an update.
    void UpdateStep(const ParticleStepContext& context, size_t first, size_t end, float step) const;

    void* colliderLists[3] = {nullptr, nullptr, nullptr};
};
