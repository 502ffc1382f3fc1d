/*
 * Keeps an effect's exposed properties as parallel arrays of name, value type, value index and
 * override flag, next to a container with the values themselves. Building takes names and indices
 * from the asset; applying a property sheet then looks each entry up by name and, when its kind
 * matches, records the flag and stores an overridden value. One position means the same property
 * in all four arrays, so they have to grow and clear together.
 */
#include "Modules/VFX/Public/VFXExposedPropertyTable.h"

#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Modules/VFX/VFXSheetValueAccess.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

VFXExposedPropertyTable::VFXExposedPropertyTable() : m_NameIds(kMemVFX), m_ValueTypes(kMemVFX), m_ValueIndices(kMemVFX), m_Overridden(kMemVFX) {}

// Appends to the arrays without emptying them, so a table that is built again needs Clear first.
void VFXExposedPropertyTable::Build(const VisualEffectAsset& asset)
{
    asset.InitializeValueContainer(m_Values);
    const VisualEffectInfo& infos = asset.GetInfos();
    const dynamic_array<VFXExpression>& expressions = infos.m_Expressions.m_Expressions;
    const size_t count = infos.m_ExposedExpressions.size();
    m_NameIds.reserve(count);
    m_ValueTypes.reserve(count);
    m_ValueIndices.reserve(count);
    m_Overridden.reserve(count);
    for (const VFXMapping& mapping : infos.m_ExposedExpressions)
    {
        // A mapping with a bad index is skipped before the first push, which keeps the four arrays
        // in step. Positions in the table can therefore differ from those in the asset's list.
        if (mapping.index < 0 || size_t(mapping.index) >= expressions.size())
        {
            ErrorString(FormatString("Exposed property %s names expression %d of %zu; it is left out", FastPropertyName::GetName(mapping.nameId), mapping.index,
                                     expressions.size())
                            .c_str());
            continue;
        }
        const VFXExpression& expression = expressions[mapping.index];
        m_NameIds.push_back(mapping.nameId);
        m_ValueTypes.push_back(expression.GetValueType());
        m_ValueIndices.push_back(expression.valueIndex);
        m_Overridden.push_back(false);
    }
}

void VFXExposedPropertyTable::Clear()
{
    m_NameIds.clear();
    m_ValueTypes.clear();
    m_ValueIndices.clear();
    m_Overridden.clear();
    m_Values.Clear();
}

// A linear search; if a name occurs twice, the first position is returned.
int32_t VFXExposedPropertyTable::Find(int32_t nameId) const
{
    for (size_t i = 0; i < m_NameIds.size(); ++i)
        if (m_NameIds[i] == nameId)
            return static_cast<int32_t>(i);
    return -1;
}

void VFXExposedPropertyTable::ApplyPropertySheet(const VFXPropertySheetSerializedBase& sheet)
{
    const auto apply = [&](int32_t kind, const auto& array) {
        for (const auto& entry : array)
        {
            const int32_t property = Find(entry.m_Name);
            if (property < 0)
                continue;
            // Checked before anything is written, because the value is stored in the form of the
            // sheet array's kind. A mismatch leaves both flag and value alone.
            if (GetVFXPropertyKind(m_ValueTypes[property]) != kind)
            {
                ErrorString(FormatString("Property sheet entry %s does not hold the property's value type %d; it is ignored", FastPropertyName::GetName(entry.m_Name),
                                         m_ValueTypes[property])
                                .c_str());
                continue;
            }
            // An entry that is not overridden clears the flag but stores nothing, so the value
            // stays as it is.
            m_Overridden[property] = entry.m_Overridden;
            if (entry.m_Overridden)
                StoreVFXSheetValue(m_Values, m_ValueIndices[property], entry.m_Value);
        }
    };
    apply(kVFXKindInt, sheet.m_Int);
    apply(kVFXKindUint, sheet.m_Uint);
    apply(kVFXKindFloat, sheet.m_Float);
    apply(kVFXKindVector2f, sheet.m_Vector2f);
    apply(kVFXKindVector3f, sheet.m_Vector3f);
    apply(kVFXKindVector4f, sheet.m_Vector4f);
    apply(kVFXKindMatrix4x4f, sheet.m_Matrix4x4f);
    apply(kVFXKindAnimationCurve, sheet.m_AnimationCurve);
    apply(kVFXKindGradient, sheet.m_Gradient);
    apply(kVFXKindNamedObject, sheet.m_NamedObject);
    apply(kVFXKindBool, sheet.m_Bool);
}
