// The heightmap's serialized form, one field list for every visitor; the reading
// visitors check the stored arrays against the stored sizes before anything uses them.

#include <type_traits>

#include "Modules/Terrain/Public/Heightmap.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

// The order of these calls is the stored layout: moving, adding or dropping one changes what is
// written and what a reader expects.
template<typename Fields>
void Heightmap::TransferFields(Fields& fields)
{
    fields.Version(3);
    fields.Array("m_Heights", m_Heights, [&](int16_t& sample) { fields.Basic("data", sample); });
    // Samples take two bytes, so an odd count ends off a four-byte boundary; the padding goes
    // here, before the float arrays.
    fields.Align();
    fields.Array("m_PrecomputedError", m_PrecomputedError, [&](float& error) { fields.Basic("data", error); });
    fields.Array("m_MinMaxPatchHeights", m_MinMaxPatchHeights, [&](float& height) { fields.Basic("data", height); });
    fields.Basic("m_Width", m_Width);
    fields.Basic("m_Height", m_Height);
    fields.Basic("m_Thickness", m_Thickness);
    fields.Basic("m_Levels", m_Levels);
    fields.Value("m_Scale", m_Scale);
    // Runs last because it needs the sizes, which are stored after the arrays. The checked reader
    // passes on how old the stored version is; the stream reader passes false twice, so its data
    // counts as the current version.
    if constexpr (std::is_same_v<Fields, CheckedReadFields>)
        FinishRead(fields.GetTransfer().IsStoredVersionAtMost(2), fields.GetTransfer().IsStoredVersionAtMost(1));
    else if constexpr (std::is_same_v<Fields, StreamReadFields>)
        FinishRead(false, false);
}

// The template's body is in this source file, so a visitor used elsewhere links only if it is
// instantiated here.
template void Heightmap::TransferFields<TypeTreeFields>(TypeTreeFields&);
template void Heightmap::TransferFields<StreamWriteFields>(StreamWriteFields&);
template void Heightmap::TransferFields<StreamReadFields>(StreamReadFields&);
template void Heightmap::TransferFields<CheckedReadFields>(CheckedReadFields&);
