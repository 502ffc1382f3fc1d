/*
 * Registers WorldAnchor as an object class with Component's type as its parent; its transfer
 * writes or reads version 2 and no fields of its own.
 */
#include "Runtime/VR/HoloLens/WorldAnchor.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Serialization/FieldTransfer.h"

TypeRecord WorldAnchor::s_Type;

template<typename Fields>
void WorldAnchor::TransferFields(Fields& fields)
{
    fields.Version(2);
}

NUVRO_DEFINE_FIELD_TRANSFERS(WorldAnchor)

void RegisterWorldAnchorClass()
{
    RegisterObjectClass({&WorldAnchor::s_Type, Nuvro::Component::GetTypeStatic(), "WorldAnchor", "", "VR", kWorldAnchorPersistentTypeID, sizeof(WorldAnchor),
                         &ProduceObjectOfType<WorldAnchor>});
}
