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

    void* colliderLists[3] = {nullptr, nullptr, nullptr};
};
