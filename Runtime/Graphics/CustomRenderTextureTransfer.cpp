// The stored form of CustomRenderTexture, after the RenderTexture fields.

#include "Runtime/Graphics/CustomRenderTexture.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Serialization/FieldTransfer.h"

// One template body walks the stored fields in a fixed order, and the Fields argument decides what
// happens to each of them. The names, the order and the Align calls together make up the stored
// layout, so changing any of them changes how existing data is read.
TypeRecord CustomRenderTexture::s_Type;

template<typename Fields>
void CustomRenderTexture::TransferFields(Fields& fields)
{
    fields.Reference("m_Material", m_Material, "Material");
    fields.Basic("m_InitSource", m_InitSource);
    fields.Reference("m_InitMaterial", m_InitMaterial, "Material");
    fields.Value("m_InitColor", m_InitColor);
    fields.Reference("m_InitTexture", m_InitTexture);
    fields.Basic("m_UpdateMode", m_UpdateMode);
    fields.Basic("m_InitializationMode", m_InitializationMode);
    fields.Basic("m_UpdateZoneSpace", m_UpdateZoneSpace);
    fields.Basic("m_CurrentUpdateZoneSpace", m_CurrentUpdateZoneSpace);
    fields.Array("m_UpdateZones", m_UpdateZones, [&](UpdateZoneInfo& zone) {
        fields.Record("data", "UpdateZoneInfo", &zone, [&] {
            fields.Value("updateZoneCenter", zone.updateZoneCenter);
            fields.Value("updateZoneSize", zone.updateZoneSize);
            fields.Basic("rotation", zone.rotation);
            fields.Basic("passIndex", zone.passIndex);
            fields.Basic("needSwap", zone.needSwap);
            // Ends the zone record on an aligned position, inside the array's element callback, so
            // that it applies once per zone.
            fields.Align();
        });
    });
    fields.Align();
    fields.Basic("m_UpdatePeriod", m_UpdatePeriod);
    fields.Align();
    fields.Basic("m_ShaderPass", m_ShaderPass);
    fields.Basic("m_CubemapFaceMask", m_CubemapFaceMask);
    fields.Basic("m_DoubleBuffered", m_DoubleBuffered);
    fields.Align();
    fields.Basic("m_WrapUpdateZones", m_WrapUpdateZones);
    fields.Align();
    // Reading may just have replaced the zones, so they are flagged dirty. Instantiations that do
    // not read contain no assignment and leave the flag alone.
    if constexpr (Fields::kReading)
        m_ZonesDirty = true;
}

NUVRO_DEFINE_FIELD_TRANSFERS(CustomRenderTexture)
