// The stored renderer fields, shared by every renderer class ahead of its own fields.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr uint32_t kNotEditableFlags = 0x1;
constexpr uint32_t kHiddenInEditorFlags = 0x100;
// Includes the 0x1 of kNotEditableFlags. The sorting layer ID is stored with these flags as well.
constexpr uint32_t kLightmapFieldFlags = 0x800001;

// One bit field of the flags word through a byte: the byte starts as the current bits, so
// an absent stored field keeps them, and whatever was read is cut to the field's width.
template<typename Fields>
void TransferFlagBits(Fields& fields, const char* name, uint32_t& flags, int shift, int width, uint32_t metaFlags)
{
    // With shift 15 and width 3 the mask is 7, covering bits 15 to 17. A stored 9 is cut to 1
    // before it goes back, so it cannot spill into bit 18, the occludee flag. The width may be at
    // most 8, the size of the byte.
    const uint32_t mask = (1u << width) - 1;
    uint8_t value = static_cast<uint8_t>((flags >> shift) & mask);
    fields.Basic(name, value, metaFlags);
    flags = (flags & ~(mask << shift)) | ((static_cast<uint32_t>(value) & mask) << shift);
}

template<typename Fields>
void TransferTilingOffset(Fields& fields, const char* name, float (&values)[4])
{
    // The four floats travel as one vector that starts from the current values, so they survive
    // when the field is absent.
    Vector4f value(values[0], values[1], values[2], values[3]);
    fields.Value(name, value, kLightmapFieldFlags);
    values[0] = value.x;
    values[1] = value.y;
    values[2] = value.z;
    values[3] = value.w;
}
} // namespace

// One function serves reading, writing and building the type tree. The order of the calls is the
// stored order, so moving one changes the layout of the stream.
template<typename Fields>
void Renderer::TransferFields(Fields& fields)
{
    RendererData& data = m_RendererData;
    fields.Basic("m_Enabled", m_Enabled, kNotEditableFlags, "bool");
    // A read may bring in any byte value; every nonzero one becomes 1.
    if constexpr (Fields::kReading)
        m_Enabled = m_Enabled != 0 ? 1 : 0;
    // The fields follow the stored order and not the order of their bits in the word, so the
    // shifts jump about.
    TransferFlagBits(fields, "m_CastShadows", data.flags, 6, 2, 0);
    TransferFlagBits(fields, "m_ReceiveShadows", data.flags, 8, 1, kHiddenInEditorFlags);
    TransferFlagBits(fields, "m_DynamicOccludee", data.flags, 18, 1, kHiddenInEditorFlags);
    TransferFlagBits(fields, "m_MotionVectors", data.flags, 10, 2, 0);
    TransferFlagBits(fields, "m_LightProbeUsage", data.flags, 15, 3, 0);
    TransferFlagBits(fields, "m_ReflectionProbeUsage", data.flags, 13, 2, 0);
    fields.Align();

    fields.Basic("m_RenderingLayerMask", data.renderingLayerMask);
    fields.Basic("m_RendererPriority", data.rendererPriority);
    fields.Basic("m_LightmapIndex", data.lightmapIndex, kLightmapFieldFlags);
    fields.Basic("m_LightmapIndexDynamic", data.lightmapIndexDynamic, kLightmapFieldFlags);
    TransferTilingOffset(fields, "m_LightmapTilingOffset", data.lightmapTilingOffset);
    TransferTilingOffset(fields, "m_LightmapTilingOffsetDynamic", data.lightmapTilingOffsetDynamic);

    // The list holds bare instance IDs. Each passes through a temporary reference to be stored as
    // one, and the ID is copied back so that a read takes effect.
    fields.Array("m_Materials", m_Materials, [&](int32_t& material) {
        PPtr<Object> reference(material);
        fields.Reference("data", reference, "Material");
        material = reference.GetInstanceID();
    });
    fields.Align();

    fields.Record("m_StaticBatchInfo", "StaticBatchInfo", &data.staticBatchFirstSubMesh, [&] {
        fields.Basic("firstSubMesh", data.staticBatchFirstSubMesh);
        fields.Basic("subMeshCount", data.staticBatchSubMeshCount);
    }, kNotEditableFlags);
    fields.Reference("m_StaticBatchRoot", m_StaticBatchRoot, kNotEditableFlags);
    // The anchor in memory before a load is what the probe code compares with after it.
    if constexpr (Fields::kReading)
        m_PreviousProbeAnchor = m_ProbeAnchor;
    // The copy above has to come before this line, which overwrites the anchor on a read: an
    // anchor of 7 that loads 40 leaves 7 as the previous one.
    fields.Reference("m_ProbeAnchor", m_ProbeAnchor);
    fields.Reference("m_LightProbeVolumeOverride", m_LightProbeVolumeOverride);
    fields.Align();

    // The ID, layer and order are stored separately; the packed sortKey is not part of the stored
    // fields.
    fields.Basic("m_SortingLayerID", m_SortingLayerID, kLightmapFieldFlags);
    fields.Basic("m_SortingLayer", m_SortingLayer, kNotEditableFlags);
    fields.Basic("m_SortingOrder", m_SortingOrder, kNotEditableFlags);
    fields.Align();
}

NUVRO_DEFINE_FIELD_TRANSFERS(Renderer)
