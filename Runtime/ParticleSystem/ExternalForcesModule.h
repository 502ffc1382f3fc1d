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
    // One step of length step over the particles [first, end) of an update.
    void UpdateStep(const ParticleStepContext& context, size_t first, size_t end, float step) const;

    // "influenceList": the force fields named for the system, one instance ID each (0 for
    // none), stored as a vector of "PPtr<ParticleSystemForceField>". A read leaves exactly
    // the stored elements; a count the stored bytes cannot hold fails the read.
    template<typename Fields>
    static void TransferInfluenceList(Fields& fields, dynamic_array<int32_t>& list);

    dynamic_array<int32_t> influenceList; // instance IDs of the force fields taken into account
};
