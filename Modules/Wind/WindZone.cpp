/*
 * Holds a zone's wind settings and links the zone into the wind manager's list through a node that
 * is a member of the zone. Registering and unregistering only move that node; the manager later
 * reads the settings and the world matrix through the IWindZone interface. The serialization
 * methods each run the Behaviour part first and then, where the zone has data for them, the single
 * field list in TransferFields.
 */
#include "Modules/Wind/WindZone.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Transform/Transform.h"

TypeRecord WindZone::s_Type;

WindZone::WindZone(MemLabelId label, int creationMode) : Behaviour(label, creationMode), m_ZoneNode(this) {}

WindZone::~WindZone()
{
    // The node is part of this object, so leaving it linked would leave the list pointing into
    // freed memory.
    m_ZoneNode.RemoveFromList();
}

// These values repeat the member initialisers in the header; the two sets have to be changed
// together.
void WindZone::ResetToDefaults()
{
    Behaviour::ResetToDefaults();
    m_Mode = kWindZoneDirectional;
    m_Radius = 20.0f;
    m_WindMain = 1.0f;
    m_WindTurbulence = 1.0f;
    m_WindPulseMagnitude = 0.5f;
    m_WindPulseFrequency = 0.01f;
}

void WindZone::RegisterWithManager()
{
    // Re-registering moves the zone to the tail: list order is activation order.
    m_ZoneNode.RemoveFromList();
    // Without a manager the zone stays unlisted until it is registered again.
    if (IWind* manager = GetWindManager())
        manager->GetWindZoneList().push_back(m_ZoneNode);
}

void WindZone::UnregisterFromManager()
{
    m_ZoneNode.RemoveFromList();
}

// Looks at the game object only: a disabled zone on an active object still answers true.
bool WindZone::IsActive() const
{
    GameObject* gameObject = GetGameObject();
    return gameObject != nullptr && gameObject->IsActiveInHierarchy();
}

uint32_t WindZone::GetLayerMask() const
{
    GameObject* gameObject = GetGameObject();
    // The mask keeps the shift within 0 to 31, as shifting a 32-bit value further is undefined.
    // Layer 5 gives 32; without a game object layer 0 gives 1.
    return 1u << ((gameObject != nullptr ? gameObject->GetLayer() : 0) & 31);
}

Matrix4x4f WindZone::GetLocalToWorldMatrix() const
{
    GameObject* gameObject = GetGameObject();
    Transform* transform = gameObject != nullptr ? gameObject->QueryComponent<Transform>() : nullptr;
    // Without a transform the zone acts as if it stood at the origin facing +z.
    return transform != nullptr ? transform->GetLocalToWorldMatrix() : Matrix4x4f::identity;
}

// Reading, writing and the type tree share this one list, so they cannot drift apart. The order of
// the calls is the order of the data in the stream, so moving a line changes the format.
template<typename Fields>
void WindZone::TransferFields(Fields& fields)
{
    fields.Version(1);
    fields.Basic("m_Mode", m_Mode);
    fields.Basic("m_Radius", m_Radius);
    fields.Basic("m_WindMain", m_WindMain);
    fields.Basic("m_WindTurbulence", m_WindTurbulence);
    fields.Basic("m_WindPulseMagnitude", m_WindPulseMagnitude);
    fields.Basic("m_WindPulseFrequency", m_WindPulseFrequency);
}

void WindZone::WriteToStream(StreamWriteTransfer& transfer)
{
    Behaviour::WriteToStream(transfer);
    StreamWriteFields fields(transfer);
    TransferFields(fields);
}

void WindZone::ReadFromStream(StreamReadTransfer& transfer)
{
    Behaviour::ReadFromStream(transfer);
    StreamReadFields fields(transfer);
    TransferFields(fields);
}

void WindZone::BuildTypeTree(TypeTreeTransfer& transfer)
{
    Behaviour::BuildTypeTree(transfer);
    TypeTreeFields fields(transfer);
    TransferFields(fields);
}

void WindZone::ReadWithTypeTree(CheckedReadTransfer& transfer)
{
    Behaviour::ReadWithTypeTree(transfer);
    CheckedReadFields fields(transfer);
    TransferFields(fields);
}

// The zone's own fields are plain numbers without object references, so only the base has anything
// to remap.
void WindZone::RemapReferences(RemapTransfer& transfer)
{
    Behaviour::RemapReferences(transfer);
}

void RegisterWindZoneClass()
{
    RegisterObjectClass({&WindZone::s_Type, Behaviour::GetTypeStatic(), "WindZone", "", "Wind", 182, sizeof(WindZone), &ProduceObjectOfType<WindZone>});
}
