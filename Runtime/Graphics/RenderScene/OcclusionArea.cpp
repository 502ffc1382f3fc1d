/*
 * Defines a component that stores a box as size and centre plus a view volume flag, with its
 * serialized fields, defaults and class registration.
 */
#include "Runtime/Graphics/RenderScene/OcclusionArea.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

TypeRecord OcclusionArea::s_Type;

template<typename Fields>
void OcclusionArea::TransferFields(Fields& fields)
{
    fields.Version(2);
    // The quoted names identify the fields in serialized data, so renaming one affects existing
    // data.
    fields.Value("m_Size", m_Size);
    fields.Value("m_Center", m_Center);
    fields.Basic("m_IsViewVolume", m_IsViewVolume);
    // Pads after the single bool.
    fields.Align();
}

NUVRO_DEFINE_FIELD_TRANSFERS(OcclusionArea)

void OcclusionArea::ResetToDefaults()
{
    Nuvro::Component::ResetToDefaults();
    m_Size = Vector3f(1, 1, 1);
    m_Center = Vector3f(0, 0, 0);
    m_IsViewVolume = true;
}

void RegisterOcclusionAreaClass()
{
    RegisterObjectClass({&OcclusionArea::s_Type, Nuvro::Component::GetTypeStatic(), "OcclusionArea", "", "Core", 192, sizeof(OcclusionArea),
                         &ProduceObjectOfType<OcclusionArea>});
}
