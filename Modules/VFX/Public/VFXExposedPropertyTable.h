#pragma once
// The exposed properties of one effect instance: for each of the asset's exposed names,
// the value type and value index of its expression and whether the component's sheet
// overrides it, together with the effect's value container.

#include <cstdint>

#include "Modules/VFX/Public/VFXValues.h"

class VisualEffectAsset;
class VFXPropertySheetSerializedBase;

class VFXExposedPropertyTable
{
public:
    VFXExposedPropertyTable();

    // Initialises the values from the asset and lists its exposed properties, none
    // overridden. The caller clears the table first.
    void Build(const VisualEffectAsset& asset);
    void Clear();
    // For every sheet entry (kinds Int, Uint, Float, the vectors, Matrix4x4f, curves,
    // gradients, objects, Bool), the first property of the same name takes its override
    // flag and, when set, its value. An entry whose kind does not hold the property's type
    // is refused with an error.
    void ApplyPropertySheet(const VFXPropertySheetSerializedBase& sheet);

    // The first property with the name, -1 when none.
    int32_t Find(int32_t nameId) const;
    size_t GetCount() const { return m_NameIds.size(); }
    int32_t GetNameId(size_t i) const { return m_NameIds[i]; }
    int32_t GetValueType(size_t i) const { return m_ValueTypes[i]; }
    int32_t GetValueIndex(size_t i) const { return m_ValueIndices[i]; }
    bool IsOverridden(size_t i) const { return m_Overridden[i]; }
    void SetOverridden(size_t i, bool overridden) { m_Overridden[i] = overridden; }

    VFXValueContainer& GetValues() { return m_Values; }
    const VFXValueContainer& GetValues() const { return m_Values; }

private:
    dynamic_array<int32_t> m_NameIds;
    dynamic_array<int32_t> m_ValueTypes;
    dynamic_array<int32_t> m_ValueIndices;
    dynamic_array<bool> m_Overridden;
    VFXValueContainer m_Values;
};
