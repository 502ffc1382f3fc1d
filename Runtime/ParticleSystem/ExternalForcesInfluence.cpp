// The list of force fields named for a particle system, in every transfer form.

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/ParticleSystem/ExternalForcesModule.h"
#include "Runtime/ParticleSystem/ParticleSystemForceField.h"
#include "Runtime/Serialization/FieldTransfer.h"

template<typename Fields>
void ExternalForcesModule::TransferInfluenceList(Fields& fields, dynamic_array<int32_t>& list)
{
    fields.Array("influenceList", list, [&](int32_t& instanceID) {
        PPtr<ParticleSystemForceField> reference(instanceID);
        fields.Reference("data", reference, "ParticleSystemForceField");
        // The transfer works on a temporary reference, so its ID is copied back; without this, a
        // reference changed by the call above would never reach the list.
        instanceID = reference.GetInstanceID();
    });
    fields.Align();
}

// The template body is defined here and only declared in the header, so a Fields type used from
// another source file needs its own line in this list.
template void ExternalForcesModule::TransferInfluenceList(TypeTreeFields&, dynamic_array<int32_t>&);
template void ExternalForcesModule::TransferInfluenceList(StreamWriteFields&, dynamic_array<int32_t>&);
template void ExternalForcesModule::TransferInfluenceList(StreamReadFields&, dynamic_array<int32_t>&);
template void ExternalForcesModule::TransferInfluenceList(CheckedReadFields&, dynamic_array<int32_t>&);
template void ExternalForcesModule::TransferInfluenceList(RemapFields&, dynamic_array<int32_t>&);
