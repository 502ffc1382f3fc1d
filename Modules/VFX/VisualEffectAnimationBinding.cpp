/*
 * Lets animation curves read and write an effect's enabled state and the floats of its exposed
 * properties through one packed 32-bit word. A curve starts as attribute text, which
 * GenerateBinding reduces to a hash; GetBoundValue then matches that hash against the effect's
 * properties and yields the word, which the caller keeps in the record's propertyIndex. The float
 * getter and setter and the two record-naming methods decode that word afresh on every call, so
 * GetBoundValue has to run before them. One binding object, created on registration and destroyed
 * on clean-up, does this work and keeps no per-effect state.
 */
#include "Modules/VFX/VisualEffectAnimationBinding.h"

#include <cstdio>
#include <cstring>

#include "Modules/VFX/Public/VisualEffect.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/CRC32.h"

namespace
{
// Owned here: registration allocates it, clean-up frees it, and null means no binding is
// registered.
VisualEffectAnimationBinding* s_Binding = nullptr;
// Zero means the constructor has not computed the hash yet.
uint32_t s_EnabledHash = 0;

// Indexed by the component number in the word's top four bits, so the order is fixed.
constexpr const char* kSuffixes[4] = {".x", ".y", ".z", ".w"};
// Entry k, kKindNames[k] and case k of WithKind describe the same type and must stay in step,
// because the index of the matching prefix selects the array.
constexpr const char* kPrefixes[4] = {
    "m_PropertySheet.m_Float.m_Array.Array.data[",
    "m_PropertySheet.m_Vector2f.m_Array.Array.data[",
    "m_PropertySheet.m_Vector3f.m_Array.Array.data[",
    "m_PropertySheet.m_Vector4f.m_Array.Array.data[",
};
constexpr const char* kKindNames[4] = {"m_Float", "m_Vector2f", "m_Vector3f", "m_Vector4f"};

VisualEffect* EffectOf(Object* target)
{
    return target != nullptr && target->Is<VisualEffect>() ? static_cast<VisualEffect*>(target) : nullptr;
}

// Both pieces feed one running checksum, so "Velocity" with ".y" hashes the same as "Velocity.y"
// without building the joined string.
uint32_t Hash(const char* text, const char* suffix = "")
{
    uint32_t running = CRC32::Update(CRC32::Start(), text, std::strlen(text));
    return CRC32::Finish(CRC32::Update(running, suffix, std::strlen(suffix)));
}

const char* NameOf(int32_t nameId)
{
    // Callers take the length of the result or build a string from it, so a negative or nameless
    // id becomes empty text instead of null.
    const char* name = nameId >= 0 ? FastPropertyName::GetName(nameId) : nullptr;
    return name != nullptr ? name : "";
}

bool IsFloatKind(int32_t type)
{
    return type >= VFXValueType::kFloat && type <= VFXValueType::kVector4f;
}

// The first table property whose name id carries the word's 27 name bits, or -1.
int32_t FindProperty(const VFXExposedPropertyTable& table, uint32_t word)
{
    // Undoes the packing of MakeWord. Name id 5 with component 2 is stored as 0x2000000A; the
    // shift gives 0x10000005 and the mask drops the component bits, leaving 5.
    const uint32_t nameBits = (word >> 1) & 0x7FFFFFFu;
    for (size_t i = 0; i < table.GetCount(); ++i)
        if ((uint32_t(table.GetNameId(i)) & 0x7FFFFFFu) == nameBits)
            return int32_t(i);
    return -1;
}

// The float word a property component lives at; null when the word names no float
// component of a Float or vector property.
float* BoundFloat(Object* target, uint32_t word)
{
    VisualEffect* effect = EffectOf(target);
    if (effect == nullptr)
        return nullptr;
    VFXExposedPropertyTable& table = effect->GetExposedProperties();
    const int32_t property = FindProperty(table, word);
    if (property < 0 || !IsFloatKind(table.GetValueType(size_t(property))))
        return nullptr;
    const uint32_t component = word >> 28;
    // Refuses a component beyond the type's width: a Float has one word, so component 1 fails
    // because 1 >= 1.
    if (component >= VFXValueType::GetWordCountQuiet(table.GetValueType(size_t(property))))
        return nullptr;
    // Asking for component + 1 words makes the range reach the wanted one. The words hold raw
    // float bits, hence the cast.
    uint32_t* words = table.GetValues().GetWords(table.GetValueIndex(size_t(property)), component + 1);
    return words != nullptr ? reinterpret_cast<float*>(words + component) : nullptr;
}

// The entry count of the sheet's Float or vector array of kind k (0-3).
template<typename Sheet, typename Visit>
auto WithKind(Sheet& sheet, int k, Visit&& visit)
{
    // Passes the chosen array to visit and returns its result. The return type is deduced from all
    // four branches, so visit must return the same type for each array. Any k outside 0-2 lands on
    // m_Vector4f.
    switch (k)
    {
        case 0: return visit(sheet.m_Float);
        case 1: return visit(sheet.m_Vector2f);
        case 2: return visit(sheet.m_Vector3f);
        default: return visit(sheet.m_Vector4f);
    }
}

// A stored index: leading decimal digits after an optional sign, up to a closing ']'.
// Without the ']' the index is refused.
bool ReadIndex(const char* text, int64_t& index)
{
    const char* close = std::strchr(text, ']');
    if (close == nullptr)
        return false;
    const char* p = text;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    int64_t value = 0;
    // Digits stop counting once the value reaches 2^40, so a very long number stays huge without
    // overflowing int64_t and still fails the caller's bounds check. Reading ends at the first
    // non-digit; no digits at all give 0.
    for (; p < close && *p >= '0' && *p <= '9'; ++p)
        value = value < (int64_t(1) << 40) ? value * 10 + (*p - '0') : value;
    index = negative ? -value : value;
    return true;
}
} // namespace

VisualEffectAnimationBinding::VisualEffectAnimationBinding()
{
    if (s_EnabledHash == 0)
        s_EnabledHash = Hash("m_Enabled");
}

bool VisualEffectAnimationBinding::GenerateBinding(const char* attribute, bool, KolvexAnimation::BoundCurveRecord& record) const
{
    // Nothing is looked up here, so unknown names succeed too; GetBoundValue is where they are
    // turned down. Null text hashes as empty text.
    record.attributeHash = Hash(attribute != nullptr ? attribute : "");
    return true;
}

const TypeRecord* VisualEffectAnimationBinding::GetBoundValue(Object* target, const KolvexAnimation::BoundCurveRecord& record, int32_t& word) const
{
    VisualEffect* effect = EffectOf(target);
    if (effect == nullptr || record.isObjectReference)
        return nullptr;
    // Tested before the property loop, so this name refers to the effect's own state even if a
    // property shares it.
    if (record.attributeHash == s_EnabledHash)
    {
        word = int32_t(kEnabledWord);
        return GetCoreValueType("bool");
    }
    VFXExposedPropertyTable& table = effect->GetExposedProperties();
    for (size_t i = 0; i < table.GetCount(); ++i)
    {
        const int32_t type = table.GetValueType(i);
        // Textures and meshes are never animated.
        if ((type >= VFXValueType::kTexture2D && type <= VFXValueType::kCubemapArray) || type == VFXValueType::kMesh)
            continue;
        const char* name = NameOf(table.GetNameId(i));
        for (uint32_t component = 0; component < 5; ++component)
        {
            // Pass 0 tries the bare name and passes 1 to 4 add ".x" to ".w". "Velocity.y" matches
            // on pass 2 and is stored as component 1; bare "Velocity" is stored as component 0,
            // the same as "Velocity.x".
            const uint32_t hash = component == 0 ? Hash(name) : Hash(name, kSuffixes[component - 1]);
            if (hash != record.attributeHash)
                continue;
            // The type is not narrowed to floats here: an Int property is bound and marked too,
            // but BoundFloat later refuses it, so its reads give 0 and its writes are dropped.
            table.SetOverridden(i, true);
            word = int32_t(MakeWord(table.GetNameId(i), component == 0 ? 0 : component - 1));
            return GetCoreValueType("float");
        }
    }
    return nullptr;
}

float VisualEffectAnimationBinding::GetFloatValue(const KolvexAnimation::BoundCurveRecord& record) const
{
    const uint32_t word = uint32_t(record.propertyIndex);
    // MakeWord shifts the name left by one, so bit 0 is clear in every property word and set in
    // kEnabledWord.
    if ((word & 1u) != 0)
    {
        VisualEffect* effect = EffectOf(record.target);
        return effect != nullptr && effect->GetEnabled() ? 1.0f : 0.0f;
    }
    const float* value = BoundFloat(record.target, word);
    return value != nullptr ? *value : 0.0f;
}

void VisualEffectAnimationBinding::SetFloatValue(const KolvexAnimation::BoundCurveRecord& record, float value) const
{
    const uint32_t word = uint32_t(record.propertyIndex);
    if ((word & 1u) != 0)
    {
        // Any non-zero value enables, so 0.5 and -1 both do.
        if (VisualEffect* effect = EffectOf(record.target))
            effect->SetEnabled(value != 0.0f);
        return;
    }
    if (float* bound = BoundFloat(record.target, word))
        *bound = value;
}

core::string VisualEffectAnimationBinding::GetSerializedPropertyName(const KolvexAnimation::BoundCurveRecord& record) const
{
    const uint32_t word = uint32_t(record.propertyIndex);
    if ((word & 1u) != 0)
        return core::string("m_Enabled", kMemString);
    VisualEffect* effect = EffectOf(record.target);
    if (effect == nullptr)
        return core::string(kMemString);
    const VFXExposedPropertyTable& table = effect->GetExposedProperties();
    const int32_t property = FindProperty(table, word);
    if (property < 0 || !IsFloatKind(table.GetValueType(size_t(property))))
        return core::string(kMemString);
    // Gives 0-3 because IsFloatKind has passed, which keeps the kKindNames lookup in range.
    const int kind = table.GetValueType(size_t(property)) - VFXValueType::kFloat;
    const int32_t nameId = table.GetNameId(size_t(property));
    // The path needs the entry's position in the sheet's array for this type, which differs from
    // its position in the exposed-property table, so the entry is searched again by name id.
    const int32_t index = WithKind(effect->GetPropertySheet(), kind, [&](const auto& array) {
        for (size_t j = 0; j < array.size(); ++j)
            if (array[j].m_Name == nameId)
                return int32_t(j);
        return int32_t(-1);
    });
    if (index < 0)
        return core::string(kMemString);
    const uint32_t component = word >> 28;
    const char* suffix = kind == 0 || component >= 4 ? "" : kSuffixes[component];
    char path[128];
    // The longest result is 67 characters (46 up to the bracket, 10 digits, 9 for "].m_Value", 2
    // for the suffix), well within the buffer. Velocity.y as third Vector3f gives
    // "m_PropertySheet.m_Vector3f.m_Array.Array.data[2].m_Value.y".
    std::snprintf(path, sizeof(path), "m_PropertySheet.%s.m_Array.Array.data[%i].m_Value%s", kKindNames[kind], int(index), suffix);
    return core::string(path, kMemString);
}

core::string VisualEffectAnimationBinding::GetAttributeName(const KolvexAnimation::BoundCurveRecord& record) const
{
    const uint32_t word = uint32_t(record.propertyIndex);
    if ((word & 1u) != 0)
        return core::string("m_Enabled", kMemString);
    VisualEffect* effect = EffectOf(record.target);
    const int32_t property = effect != nullptr ? FindProperty(effect->GetExposedProperties(), word) : -1;
    if (property < 0)
        return core::string(kMemString);
    const VFXExposedPropertyTable& table = effect->GetExposedProperties();
    core::string name(NameOf(table.GetNameId(size_t(property))), kMemString);
    // Vector components carry their suffix, as their stored paths do.
    const uint32_t component = word >> 28;
    const int32_t type = table.GetValueType(size_t(property));
    // A property bound as "Offset" therefore reads back as "Offset.x", while a Float on component
    // 0 keeps its bare name.
    if (component < 4 && (component > 0 || (type >= VFXValueType::kVector2f && type <= VFXValueType::kVector4f)))
        name += kSuffixes[component];
    return name;
}

core::string VisualEffectAnimationBinding::GetAttributeNameFromPath(VisualEffect& target, const char* path)
{
    if (path == nullptr)
        return core::string(kMemString);
    if (std::strcmp(path, "m_Enabled") == 0)
        return core::string("m_Enabled", kMemString);
    const size_t length = std::strlen(path);
    for (int k = 0; k < 4; ++k)
    {
        const size_t prefixLength = std::strlen(kPrefixes[k]);
        if (std::strncmp(path, kPrefixes[k], prefixLength) != 0)
            continue;
        int64_t index = 0;
        if (!ReadIndex(path + prefixLength, index))
            continue;
        const int32_t nameId = WithKind(target.GetPropertySheet(), k, [&](const auto& array) {
            // The index comes from stored text, so it is checked for sign and size before use; -1
            // leads to the empty result.
            return index >= 0 && uint64_t(index) < array.size() ? array[size_t(index)].m_Name : int32_t(-1);
        });
        if (nameId < 0)
            continue;
        core::string name(NameOf(nameId), kMemString);
        const char last = path[length - 1];
        // Characters x, y and z are consecutive and map to 0-2 by subtraction; w sorts before x,
        // so it is given 3 explicitly. A path ending in ".m_Value" gets no suffix.
        if (length > 2 && path[length - 2] == '.' && (last == 'x' || last == 'y' || last == 'z' || last == 'w'))
            name += kSuffixes[last == 'w' ? 3 : last - 'x'];
        return name;
    }
    return core::string(kMemString);
}

void RegisterVisualEffectAnimationBinding()
{
    // A repeated call keeps the existing binding instead of allocating a second one.
    if (GetAnimationInterface() == nullptr || s_Binding != nullptr)
        return;
    s_Binding = NuvroNew<VisualEffectAnimationBinding>(kMemAnimation);
    KolvexAnimation::RegisterPropertyBinding(VisualEffect::GetTypeStatic(), VisualEffectAnimationBinding::kBindingType, s_Binding);
}

void CleanupVisualEffectAnimationBinding()
{
    if (s_Binding == nullptr)
        return;
    // Unregister before deleting, so the animation side is not left with a pointer to freed
    // memory. Clearing s_Binding afterwards lets registration run again.
    KolvexAnimation::RegisterPropertyBinding(VisualEffect::GetTypeStatic(), VisualEffectAnimationBinding::kBindingType, nullptr);
    NuvroDelete(s_Binding, kMemAnimation);
    s_Binding = nullptr;
}

VisualEffectAnimationBinding* GetVisualEffectAnimationBinding()
{
    return s_Binding;
}
