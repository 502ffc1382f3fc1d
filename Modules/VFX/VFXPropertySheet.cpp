/*
 * Keeps the exposed property values of a visual effect in one array per value kind, and rebuilds,
 * reads back and serializes them. GetVFXPropertyKind maps a value type to its array, and both
 * syncing and reading back rest on that mapping. A sync rebuilds the arrays from an asset's
 * exposed list, carrying old entries over by name and kind and taking the others from the asset's
 * defaults. Reading back copies override flags and live values from a property table into entries
 * that already exist. TransferFields puts one field layout through all the transfer types, so
 * reading and writing cannot drift apart.
 */
#include "Modules/VFX/Public/VFXPropertySheet.h"

#include "Modules/VFX/Public/VFXExposedPropertyTable.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Modules/VFX/VFXSheetValueAccess.h"
#include "Modules/VFX/VFXTransferHelpers.h"
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

// Types that no array holds give -1, so callers test for a negative result before they use it as a
// kind. Object types share one array: kTexture2D has no case of its own and reaches
// kVFXKindNamedObject through IsObject.
int32_t GetVFXPropertyKind(int32_t valueType)
{
    using namespace VFXValueType;
    switch (valueType)
    {
        case kFloat: return kVFXKindFloat;
        case kVector2f: return kVFXKindVector2f;
        case kVector3f: return kVFXKindVector3f;
        case kVector4f: return kVFXKindVector4f;
        case kInt: return kVFXKindInt;
        case kUint: return kVFXKindUint;
        case kMatrix4x4f: return kVFXKindMatrix4x4f;
        case kAnimationCurve: return kVFXKindAnimationCurve;
        case kGradient: return kVFXKindGradient;
        case kBool: return kVFXKindBool;
        default: return IsObject(valueType) ? kVFXKindNamedObject : -1;
    }
}

namespace
{
// Indexed by kind number, so the order has to follow the kVFXKind constants: m_Uint stands before
// m_Int here, unlike in the switch above. The strings are also the field names of the stored data,
// so a rename changes the layout.
const char* const kSheetKindNames[kVFXKindCount] = {"m_Float", "m_Vector2f", "m_Vector3f", "m_Vector4f", "m_Uint", "m_Int",
                                                    "m_Matrix4x4f", "m_AnimationCurve", "m_Gradient", "m_NamedObject", "m_Bool"};

// The call is chosen at compile time, so only the branch that fits T is instantiated. Float, int,
// uint and bool values match no named case and end in Basic.
template<typename Fields, typename T>
void TransferSheetValue(Fields& fields, T& value)
{
    if constexpr (std::is_same_v<T, AnimationCurve> || std::is_same_v<T, Gradient>)
        TransferMemberValue(fields, "m_Value", value);
    else if constexpr (std::is_same_v<T, PPtr<NamedObject>>)
        fields.Reference("m_Value", value, "NamedObject");
    else if constexpr (std::is_same_v<T, Vector2f> || std::is_same_v<T, Vector3f>)
        fields.Value("m_Value", value, kFlowStyleMetaFlag);
    else if constexpr (std::is_same_v<T, Vector4f> || std::is_same_v<T, Matrix4x4f>)
        fields.Value("m_Value", value);
    else
        fields.Basic("m_Value", value);
}

// The order of the calls is the stored order. A bool value takes one byte, so the first align adds
// three bytes of padding to start the name on a four-byte boundary; the second does the same after
// the override flag.
template<typename Fields, typename T>
void TransferEntry(Fields& fields, VFXEntryExposed<T>& entry)
{
    fields.Record("data", "VFXEntryExposed", &entry, [&] {
        TransferSheetValue(fields, entry.m_Value);
        fields.Align();
        TransferPropertyNameID(fields, "m_Name", entry.m_Name);
        fields.Basic("m_Overridden", entry.m_Overridden);
        fields.Align();
    });
}

// No name or override flag is stored here, because these entries are looked up by expression
// index.
template<typename Fields, typename T>
void TransferEntry(Fields& fields, VFXEntryExpressionValue<T>& entry)
{
    fields.Record("data", "VFXEntryExpressionValue", &entry, [&] {
        fields.Basic("m_ExpressionIndex", entry.m_ExpressionIndex);
        TransferSheetValue(fields, entry.m_Value);
        fields.Align();
    });
}
} // namespace

template<template<typename> class Entry>
template<typename Fields>
void VFXPropertySheet<Entry>::TransferFields(Fields& fields)
{
    ForEachKind([&](int32_t kind, auto& array) {
        fields.Record(kSheetKindNames[kind], "VFXField", &array, [&] {
            fields.Array("m_Array", array, [&](auto& entry) { TransferEntry(fields, entry); });
            fields.Align();
        });
    });
}

// The template body is visible only in this source file, so each pair of sheet and transfer type
// used elsewhere needs its line here. A missing pair shows up as a link error.
template void VFXPropertySheet<VFXEntryExposed>::TransferFields(TypeTreeFields&);
template void VFXPropertySheet<VFXEntryExposed>::TransferFields(StreamWriteFields&);
template void VFXPropertySheet<VFXEntryExposed>::TransferFields(StreamReadFields&);
template void VFXPropertySheet<VFXEntryExposed>::TransferFields(CheckedReadFields&);
template void VFXPropertySheet<VFXEntryExposed>::TransferFields(RemapFields&);
template void VFXPropertySheet<VFXEntryExpressionValue>::TransferFields(TypeTreeFields&);
template void VFXPropertySheet<VFXEntryExpressionValue>::TransferFields(StreamWriteFields&);
template void VFXPropertySheet<VFXEntryExpressionValue>::TransferFields(StreamReadFields&);
template void VFXPropertySheet<VFXEntryExpressionValue>::TransferFields(CheckedReadFields&);
template void VFXPropertySheet<VFXEntryExpressionValue>::TransferFields(RemapFields&);

namespace
{
// With duplicates the earliest entry wins, and no match gives null. The pointer leads into the
// array, so it must not be kept once the array grows or is cleared.
template<typename Array, typename Match>
auto* FindFirstEntry(Array& array, Match&& match)
{
    for (auto& entry : array)
        if (match(entry))
            return &entry;
    return static_cast<typename std::remove_reference_t<Array>::value_type*>(nullptr);
}
} // namespace

void VFXPropertySheetSerializedBase::SyncWithAsset(int32_t assetInstanceID)
{
    // An ID of 0, or one that does not resolve to a visual effect asset, returns before anything
    // is cleared.
    const VisualEffectAsset* asset = assetInstanceID != 0 ? dynamic_cast<VisualEffectAsset*>(Object::FindOrLoad(assetInstanceID, false)) : nullptr;
    if (asset == nullptr)
        return;
    const VisualEffectInfo& infos = asset->GetInfos();
    const dynamic_array<VFXExpression>& expressions = infos.m_Expressions.m_Expressions;

    // The copy must be taken before Clear, as it is the only source of the values and flags to
    // carry over.
    VFXPropertySheetSerializedBase old(*this);
    Clear();
    for (const VFXMapping& mapping : infos.m_ExposedExpressions)
    {
        if (mapping.index < 0 || size_t(mapping.index) >= expressions.size())
            continue;
        const int32_t kind = GetVFXPropertyKind(expressions[mapping.index].GetValueType());
        if (kind < 0)
            continue;
        const uint32_t expressionIndex = static_cast<uint32_t>(mapping.index);
        // The same kind in the old sheet, the new sheet and the asset's defaults.
        ForEachKind([&](int32_t arrayKind, auto& array) {
            // This leaves the visit to one array, not the mapping: ForEachKind calls the lambda
            // once for each array.
            if (arrayKind != kind)
                return;
            auto& entry = array.emplace_back();
            entry.m_Name = mapping.nameId;
            entry.m_Overridden = false;
            bool found = false;
            old.ForEachKind([&](int32_t oldKind, auto& oldArray) {
                // The lambda is compiled for each pair of arrays, and assigning between different
                // value types would not compile, so the type test drops those pairs. The kind test
                // below then picks the wanted array at run time.
                if constexpr (std::is_same_v<std::remove_reference_t<decltype(oldArray)>, std::remove_reference_t<decltype(array)>>)
                {
                    if (oldKind != kind)
                        return;
                    if (auto* previous = FindFirstEntry(oldArray, [&](const auto& e) { return e.m_Name == mapping.nameId; }))
                    {
                        // The value is kept even when the old entry was not overridden, so such an
                        // entry does not pick up a changed default.
                        entry.m_Value = previous->m_Value;
                        entry.m_Overridden = previous->m_Overridden;
                        found = true;
                    }
                }
            });
            if (found)
                return;
            // The cast only serves the iteration; the asset's sheet is read and not changed.
            // Without a stored default the value stays as emplace_back left it.
            const_cast<VFXAssetPropertySheet&>(infos.m_PropertySheet).ForEachKind([&](int32_t defaultKind, auto& defaults) {
                if constexpr (std::is_same_v<decltype(defaults[0].m_Value), decltype(entry.m_Value)>)
                {
                    if (defaultKind != kind)
                        return;
                    if (auto* stored = FindFirstEntry(defaults, [&](const auto& e) { return e.m_ExpressionIndex == expressionIndex; }))
                        entry.m_Value = stored->m_Value;
                }
            });
        });
    }
}

void VFXPropertySheetSerializedBase::ReadBackOverrides(const VFXExposedPropertyTable& table)
{
    const VFXValueContainer& values = table.GetValues();
    ForEachKind([&](int32_t kind, auto& array) {
        for (auto& entry : array)
        {
            const int32_t property = table.Find(entry.m_Name);
            // A property the table does not know leaves its entry as it was.
            if (property < 0)
                continue;
            // The flag follows the table even when the kinds differ. The value is loaded only for
            // an overridden property of the same kind; otherwise the entry keeps the value it had.
            entry.m_Overridden = table.IsOverridden(property);
            if (entry.m_Overridden && GetVFXPropertyKind(table.GetValueType(property)) == kind)
                LoadVFXSheetValue(values, table.GetValueIndex(property), entry.m_Value);
        }
    });
}
