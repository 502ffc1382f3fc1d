#pragma once
// Property sheets: per-kind lists of values for the exposed properties of an effect. The
// component's sheet (VFXPropertySheetSerializedBase) names each value and says whether it
// overrides the asset's default; the asset's own sheet (VFXAssetPropertySheet) gives the
// default of each op-1 expression by expression index.
//
// Stored form: eleven "VFXField" records in kind order (m_Float, m_Vector2f, m_Vector3f,
// m_Vector4f, m_Uint, m_Int, m_Matrix4x4f, m_AnimationCurve, m_Gradient, m_NamedObject,
// m_Bool), each holding m_Array, a vector of entries, then padding to 4. A component entry
// is m_Value (padding to 4), m_Name (string), m_Overridden (bool, padding to 4); an asset
// entry is m_ExpressionIndex (unsigned int), m_Value, padding to 4.

#include <cstdint>

#include "Modules/VFX/Public/VFXValues.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"

// The kinds, in stored order.
enum VFXPropertyKind : int32_t
{
    kVFXKindFloat,
    kVFXKindVector2f,
    kVFXKindVector3f,
    kVFXKindVector4f,
    kVFXKindUint,
    kVFXKindInt,
    kVFXKindMatrix4x4f,
    kVFXKindAnimationCurve,
    kVFXKindGradient,
    kVFXKindNamedObject,
    kVFXKindBool,
    kVFXKindCount,
};

// The kind that holds values of a type; -1 for a type without one.
int32_t GetVFXPropertyKind(int32_t valueType);

template<typename T>
struct VFXEntryExposed
{
    T m_Value{};
    int32_t m_Name = -1;
    bool m_Overridden = false;
};

template<typename T>
struct VFXEntryExpressionValue
{
    T m_Value{};
    uint32_t m_ExpressionIndex = 0;
};

template<template<typename> class Entry>
struct VFXPropertySheet
{
    dynamic_array<Entry<float>> m_Float{kMemVFX};
    dynamic_array<Entry<Vector2f>> m_Vector2f{kMemVFX};
    dynamic_array<Entry<Vector3f>> m_Vector3f{kMemVFX};
    dynamic_array<Entry<Vector4f>> m_Vector4f{kMemVFX};
    dynamic_array<Entry<Matrix4x4f>> m_Matrix4x4f{kMemVFX};
    dynamic_array<Entry<uint32_t>> m_Uint{kMemVFX};
    dynamic_array<Entry<int32_t>> m_Int{kMemVFX};
    dynamic_array<Entry<AnimationCurve>> m_AnimationCurve{kMemVFX};
    dynamic_array<Entry<Gradient>> m_Gradient{kMemVFX};
    dynamic_array<Entry<PPtr<NamedObject>>> m_NamedObject{kMemVFX};
    dynamic_array<Entry<bool>> m_Bool{kMemVFX};

    // Calls visit(kind, array) for each kind in stored order.
    template<typename Visit>
    void ForEachKind(Visit&& visit)
    {
        visit(kVFXKindFloat, m_Float);
        visit(kVFXKindVector2f, m_Vector2f);
        visit(kVFXKindVector3f, m_Vector3f);
        visit(kVFXKindVector4f, m_Vector4f);
        visit(kVFXKindUint, m_Uint);
        visit(kVFXKindInt, m_Int);
        visit(kVFXKindMatrix4x4f, m_Matrix4x4f);
        visit(kVFXKindAnimationCurve, m_AnimationCurve);
        visit(kVFXKindGradient, m_Gradient);
        visit(kVFXKindNamedObject, m_NamedObject);
        visit(kVFXKindBool, m_Bool);
    }
    template<typename Visit>
    void ForEachKind(Visit&& visit) const
    {
        const_cast<VFXPropertySheet*>(this)->ForEachKind([&](int32_t kind, const auto& array) { visit(kind, array); });
    }

    void Clear()
    {
        ForEachKind([](int32_t, auto& array) { array.clear(); });
    }

    template<typename Fields>
    void TransferFields(Fields& fields);
};

class VisualEffectAsset;
class VFXExposedPropertyTable;
class TypeTreeFields;
class StreamWriteFields;
class StreamReadFields;
class CheckedReadFields;
class RemapFields;

class VFXPropertySheetSerializedBase : public VFXPropertySheet<VFXEntryExposed>
{
public:
    // Rebuilds the sheet so that it lists exactly the asset's exposed properties: a
    // property that keeps its name and kind keeps its value and override, the others
    // start from the asset's default without override. Nothing changes when the asset
    // does not resolve.
    void SyncWithAsset(int32_t assetInstanceID);
    // Takes the override flags, and the current values of overridden properties, from the
    // effect's run-time table.
    void ReadBackOverrides(const VFXExposedPropertyTable& table);
};

// Stored forms of the component's and the asset's sheets.
extern template void VFXPropertySheet<VFXEntryExposed>::TransferFields(TypeTreeFields&);
extern template void VFXPropertySheet<VFXEntryExposed>::TransferFields(StreamWriteFields&);
extern template void VFXPropertySheet<VFXEntryExposed>::TransferFields(StreamReadFields&);
extern template void VFXPropertySheet<VFXEntryExposed>::TransferFields(CheckedReadFields&);
extern template void VFXPropertySheet<VFXEntryExposed>::TransferFields(RemapFields&);
extern template void VFXPropertySheet<VFXEntryExpressionValue>::TransferFields(TypeTreeFields&);
extern template void VFXPropertySheet<VFXEntryExpressionValue>::TransferFields(StreamWriteFields&);
extern template void VFXPropertySheet<VFXEntryExpressionValue>::TransferFields(StreamReadFields&);
extern template void VFXPropertySheet<VFXEntryExpressionValue>::TransferFields(CheckedReadFields&);
extern template void VFXPropertySheet<VFXEntryExpressionValue>::TransferFields(RemapFields&);
