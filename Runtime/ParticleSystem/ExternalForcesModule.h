#pragma once
// External forces: wind zones and force fields acting on the particles.

#include <cstdint>

#include "Runtime/ParticleSystem/ParticleSystemModule.h"
#include "Runtime/Utilities/dynamic_array.h"

class ExternalForcesModule : public ParticleSystemModule
{
public:
    explicit ExternalForcesModule(MemLabelId label = kMemParticles);
    void Reset() override;
    template<typename Fields>
    void TransferFields(Fields& fields);

    dynamic_array<int32_t> influenceList; // instance IDs of the force fields taken into account
};
