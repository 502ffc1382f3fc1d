/*
 * Lets animation curves read and write a renderer's material slots, shader property values, shadow
 * flag and sorting order. Binding takes two steps: GenerateBinding turns the attribute text into
 * record.attributeHash, then GetBoundValue turns that into the index which the caller keeps in
 * record.propertyIndex. The value accessors read just propertyIndex and target, so both steps must
 * come first. A target that is missing or no renderer makes a read give 0 and a write do nothing.
 * RegisterRendererAnimationBindings creates the three shared objects, and the clean-up withdraws
 * them before it frees them.
 */
#include "Runtime/Graphics/AnimationBindings/RendererAnimationBindings.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GenericPropertyBinding.h"
#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
const char kMaterialSlotPrefix[] = "m_Materials.Array.data[";
const char kMaterialPropertyPrefix[] = "material.";
// Lightmap indices above it (0xFFFE, 0xFFFF) mark renderers outside global illumination.
constexpr uint16_t kHighestGILightmapIndex = 0xFFFD;

// The three pointers are set together and cleared together, so a test of this one tells the state
// of all three.
RendererAnimationBinding* s_MaterialReferences = nullptr;
RendererMaterialAnimationBinding* s_MaterialProperties = nullptr;
RendererPropertyBinding* s_RendererProperties = nullptr;

// The type check must come before the cast, because a record can hold any Object. Callers need to
// handle nullptr, which stands for both an empty target and one of another class.
Renderer* TargetRenderer(const KolvexAnimation::BoundCurveRecord& record)
{
    Object* target = record.target;
    return target != nullptr && target->IsDerivedFrom(Renderer::GetTypeStatic()) ? static_cast<Renderer*>(target) : nullptr;
}

// Decimal as the C library reads it: leading blanks, one sign, digits up to the first
// other character (none give 0); values beyond 32 bits saturate.
int32_t ParseSlotIndex(const char* text)
{
    while (*text == ' ' || *text == '\t' || *text == '\n' || *text == '\v' || *text == '\f' || *text == '\r')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-')
        negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
    {
        // Clamping at 2147483648 after each digit keeps the next multiplication far inside 64
        // bits, however long the number. That limit is one above the largest int32_t so that
        // -2147483648 can still be reached; a positive value is cut once more below.
        value = value * 10 + (*text - '0');
        if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1)
            value = int64_t(std::numeric_limits<int32_t>::max()) + 1;
    }
    if (negative)
        value = -value;
    if (value > std::numeric_limits<int32_t>::max())
        value = std::numeric_limits<int32_t>::max();
    return int32_t(value);
}

// The slot of a bound material reference; false for one outside the renderer's slots.
bool MaterialSlot(const Renderer& renderer, int32_t index, uint32_t& slot)
{
    // The sign is tested first, since a negative index cast to unsigned would become a huge
    // number. The count is read at each access, so a slot that was in range when bound may fall
    // outside later, and the other way round.
    if (index < 0 || uint32_t(index) >= renderer.GetMaterialCount())
        return false;
    slot = uint32_t(index);
    return true;
}

// The cast is unchecked here and in the three functions below. They rely on
// RendererPropertyBinding, which calls them with a target that has passed TargetRenderer.
float ReceiveShadowsGet(Object* target)
{
    return static_cast<Renderer*>(target)->GetReceiveShadows() ? 1.0f : 0.0f;
}

void ReceiveShadowsSet(Object* target, float value)
{
    // The comparison is strict and ignores the sign: 0.001f gives false and -0.002f gives true.
    // NaN compares false and so turns shadows off.
    static_cast<Renderer*>(target)->SetReceiveShadows(std::fabs(value) > 0.001f);
}

float SortingOrderGet(Object* target)
{
    return float(static_cast<Renderer*>(target)->GetSortingOrder());
}

// The half is added in double because in float the largest value below 0.5 would round up to 1 in
// the sum and give order 1 instead of 0.
void SortingOrderSet(Object* target, float value)
{
    // Nearest integer, half up; the order keeps 16 bits. NaN orders as 0, and values
    // beyond 32 bits saturate before the truncation.
    const double rounded = std::floor(double(value) + 0.5);
    int32_t whole = 0;
    // Only NaN differs from itself, so it keeps the 0 set above. The limits are tested before the
    // cast, as converting an out-of-range double to int32_t is undefined.
    if (rounded == rounded)
        whole = rounded >= 2147483647.0 ? std::numeric_limits<int32_t>::max() : rounded <= -2147483648.0 ? std::numeric_limits<int32_t>::min() : int32_t(rounded);
    // Keeping the low 16 bits wraps large orders: 40000 becomes 40000 - 65536 = -25536, and a
    // saturated 2147483647 becomes -1.
    static_cast<Renderer*>(target)->SetSortingOrder(int32_t(int16_t(whole)));
}
} // namespace

// ---- Material references ---------------------------------------------------------------

bool RendererAnimationBinding::GenerateBinding(const char* attribute, bool isObjectReference, KolvexAnimation::BoundCurveRecord& record) const
{
    const size_t prefixLength = sizeof(kMaterialSlotPrefix) - 1;
    // The closing bracket may stand anywhere after the prefix; it need not follow the digits. So
    // "data[3x]" binds slot 3 and "data[]" slot 0, while "data[1" is refused.
    if (!isObjectReference || attribute == nullptr || std::strncmp(attribute, kMaterialSlotPrefix, prefixLength) != 0 ||
        std::strchr(attribute + prefixLength, ']') == nullptr)
        return false;
    const int32_t index = ParseSlotIndex(attribute + prefixLength);
    // Only -1 is refused here. Another negative number, such as -2, goes through the unsigned hash
    // and back unchanged, and MaterialSlot then turns it down at each access.
    if (index == -1)
        return false;
    record.attributeHash = uint32_t(index);
    record.isObjectReference = 1;
    return true;
}

// The slot number itself is the bound index. The target is not consulted, so a slot it does not
// have still binds, and a null target works too.
const TypeRecord* RendererAnimationBinding::GetBoundValue(Object*, const KolvexAnimation::BoundCurveRecord& record, int32_t& index) const
{
    index = int32_t(record.attributeHash);
    return Material::GetTypeStatic();
}

void RendererAnimationBinding::SetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord& record, int32_t instanceID) const
{
    Renderer* renderer = TargetRenderer(record);
    uint32_t slot = 0;
    if (renderer != nullptr && MaterialSlot(*renderer, record.propertyIndex, slot))
        renderer->SetMaterialID(instanceID, slot);
}

int32_t RendererAnimationBinding::GetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord& record) const
{
    const Renderer* renderer = TargetRenderer(record);
    uint32_t slot = 0;
    return renderer != nullptr && MaterialSlot(*renderer, record.propertyIndex, slot) ? renderer->GetMaterialID(slot) : 0;
}

// A slot holds a reference, not a number, so the float half of the interface reads 0 and ignores
// writes.
float RendererAnimationBinding::GetFloatValue(const KolvexAnimation::BoundCurveRecord&) const { return 0.0f; }
void RendererAnimationBinding::SetFloatValue(const KolvexAnimation::BoundCurveRecord&, float) const {}
core::string RendererAnimationBinding::GetSerializedPropertyName(const KolvexAnimation::BoundCurveRecord&) const { return core::string(); }
core::string RendererAnimationBinding::GetAttributeName(const KolvexAnimation::BoundCurveRecord&) const { return core::string(); }

// ---- Material property values ----------------------------------------------------------

bool RendererMaterialAnimationBinding::GenerateBinding(const char* attribute, bool isObjectReference, KolvexAnimation::BoundCurveRecord& record) const
{
    const size_t prefixLength = sizeof(kMaterialPropertyPrefix) - 1;
    if (isObjectReference || attribute == nullptr || std::strncmp(attribute, kMaterialPropertyPrefix, prefixLength) != 0)
        return false;
    const char* part = attribute + prefixLength;
    // The first dot after the prefix ends the property name, so a name that itself contains a dot
    // cannot be bound.
    const char* dot = std::strchr(part, '.');
    int32_t unused = -1;
    if (dot == nullptr)
    {
        // The call is made for its effect on the name table; the ID is dropped. GetBoundValue
        // later finds the name there by its CRC.
        FastPropertyName::Init(unused, part);
        record.attributeHash = MaterialPropertyBindingWord::Make(ComputePropertyNameCRC(part), 0, kMaterialBindingFloat);
        return true;
    }
    // Exactly one character must follow the dot. Testing dot[1] first keeps dot[2] from being read
    // past the terminator in "_Color.".
    if (dot[1] == '\0' || dot[2] != '\0')
        return false;
    static const char kColorLetters[] = "rgba";
    static const char kVectorLetters[] = "xyzw";
    uint32_t kind = 0;
    int component = -1;
    // The position of the letter is the component, and its set decides the kind. The two sets
    // share no letter, so at most one test matches: 'a' gives colour 3, 'z' gives vector 2.
    for (int i = 0; i < 4; ++i)
    {
        if (dot[1] == kColorLetters[i])
        {
            kind = kMaterialBindingColor;
            component = i;
        }
        else if (dot[1] == kVectorLetters[i])
        {
            kind = kMaterialBindingVector;
            component = i;
        }
    }
    if (component < 0)
        return false;
    const core::string name(part, size_t(dot - part));
    FastPropertyName::Init(unused, name.c_str());
    // For "_Color.a" the component 3 and the colour kind 1 put 0x70000000 above the 28-bit key.
    record.attributeHash = MaterialPropertyBindingWord::Make(ComputePropertyNameCRC(name.c_str()), uint32_t(component), kind);
    return true;
}

// Rebuilds the word with the property name ID in place of the CRC key and leaves component and
// kind as they were. An unknown key still returns the float type, so binding succeeds, but reads
// then give 0 and writes do nothing.
const TypeRecord* RendererMaterialAnimationBinding::GetBoundValue(Object*, const KolvexAnimation::BoundCurveRecord& record, int32_t& index) const
{
    const uint32_t word = record.attributeHash;
    const int32_t name = FastPropertyName::FindByCRC(MaterialPropertyBindingWord::Key(word));
    // A key that no registered name has binds to nothing.
    const uint32_t kind = name >= 0 ? MaterialPropertyBindingWord::Kind(word) : kMaterialBindingNone;
    // Name ID 12 with colour component 3 gives 0x7000000C. Kinds 2 and 3 set the top bit and make
    // the index negative, which is why the accessors cast it back to uint32_t before decoding.
    index = int32_t(MaterialPropertyBindingWord::Make(name >= 0 ? uint32_t(name) : 0u, uint32_t(MaterialPropertyBindingWord::Component(word)), kind));
    return GetCoreValueType("float");
}

// The renderer's own sheet answers first, as it holds what SetFloatValue wrote. Failing that, the
// first material in slot order that has the property gives the value.
float RendererMaterialAnimationBinding::GetFloatValue(const KolvexAnimation::BoundCurveRecord& record) const
{
    Renderer* renderer = TargetRenderer(record);
    const uint32_t word = uint32_t(record.propertyIndex);
    const uint32_t kind = MaterialPropertyBindingWord::Kind(word);
    if (renderer == nullptr || kind == kMaterialBindingNone)
        return 0.0f;
    const int32_t name = int32_t(MaterialPropertyBindingWord::Key(word));
    const int component = MaterialPropertyBindingWord::Component(word);
    if (const ShaderPropertySheet* sheet = renderer->GetPropertySheet())
    {
        const int index = sheet->FindPropertyIndex(name, kind == kMaterialBindingFloat ? kShaderPropFloat : kShaderPropVector);
        if (index >= 0)
        {
            if (kind == kMaterialBindingFloat)
                return sheet->GetFloat(index);
            const Vector4f value = sheet->GetVector(index);
            // Component indexing from the first member needs the four floats to lie next to each
            // other in x, y, z, w order. The two-bit component cannot exceed 3. The colour read
            // below relies on r, g, b, a in the same way.
            return (&value.x)[component];
        }
    }
    for (uint32_t slot = 0; slot < renderer->GetMaterialCount(); ++slot)
    {
        Material* material = PPtr<Material>(renderer->GetMaterialID(slot)).Get();
        if (material == nullptr || !material->HasProperty(name))
            continue;
        if (kind == kMaterialBindingFloat)
            return material->GetFloat(name);
        const ColorRGBAf color = material->GetColor(name);
        return (&color.r)[component];
    }
    return 0.0f;
}

RendererMaterialAnimationBinding::RendererMaterialAnimationBinding()
{
    // Looked up once here, so that each write compares two integers instead of strings.
    FastPropertyName::Init(m_EmissionColorName, "_EmissionColor");
}

void RendererMaterialAnimationBinding::SetFloatValue(const KolvexAnimation::BoundCurveRecord& record, float value) const
{
    Renderer* renderer = TargetRenderer(record);
    const uint32_t word = uint32_t(record.propertyIndex);
    const uint32_t kind = MaterialPropertyBindingWord::Kind(word);
    if (renderer == nullptr || kind == kMaterialBindingNone)
        return;
    const int32_t name = int32_t(MaterialPropertyBindingWord::Key(word));
    const int component = MaterialPropertyBindingWord::Component(word);
    ShaderPropertySheet& sheet = renderer->GetWritablePropertySheet();
    // A vector or colour not yet in the sheet starts from the zero default, not from the
    // material's value: writing 0.6 to alpha first gives (0, 0, 0, 0.6). Components without a
    // curve therefore read 0 from then on.
    if (kind == kMaterialBindingFloat)
        sheet.SetFloat(name, value);
    else
        sheet.SetVectorComponent(name, component, Vector4f(0, 0, 0, 0), kind == kMaterialBindingColor ? kShaderPropertyGammaColor : 0, value);
    sheet.ComputeHash();

    IEnlighten* gi = GetIEnlighten();
    // Component 2 is blue, and also z, since the kind is not tested. A float property has
    // component 0 and never passes.
    if (gi == nullptr || component != 2 || name != m_EmissionColorName || renderer->GetLightmapIndex(0) > kHighestGILightmapIndex)
        return;
    const int index = sheet.FindVectorIndex(name);
    if (index < 0)
        return;
    // The whole colour is read back from the sheet, so red and green go along with the values they
    // have now. If they change after blue, they are passed on only at the next blue write.
    const Vector4f colour = sheet.GetVector(index);
    gi->UpdateRendererEmissiveColor(*renderer, ColorRGBAf(colour.x, colour.y, colour.z, colour.w));
}

void RendererMaterialAnimationBinding::SetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord&, int32_t) const {}
int32_t RendererMaterialAnimationBinding::GetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord&) const { return 0; }
core::string RendererMaterialAnimationBinding::GetSerializedPropertyName(const KolvexAnimation::BoundCurveRecord&) const { return core::string(); }
core::string RendererMaterialAnimationBinding::GetAttributeName(const KolvexAnimation::BoundCurveRecord&) const { return core::string(); }

// ---- Receive-shadows and sorting order -------------------------------------------------

RendererPropertyBinding::RendererPropertyBinding() : m_Properties(NuvroNew<GenericPropertyBindingT<2>>(kMemAnimation))
{
    // A further property needs a larger template argument here, in the header's field and in both
    // float accessors.
    m_Properties->RegisterProperty("m_ReceiveShadows", GetCoreValueType("bool"), &ReceiveShadowsGet, &ReceiveShadowsSet, 0);
    m_Properties->RegisterProperty("m_SortingOrder", GetCoreValueType("int"), &SortingOrderGet, &SortingOrderSet, 0);
}

RendererPropertyBinding::~RendererPropertyBinding()
{
    // This object owns the property table, which is why the header deletes copying: two copies
    // would free the same table.
    NuvroDelete(m_Properties, kMemAnimation);
}

float RendererPropertyBinding::GetFloatValue(const KolvexAnimation::BoundCurveRecord& record) const
{
    // The index comes from GetBoundValue of the same table. Property and renderer are both checked
    // before the call, because the getter casts its target unchecked.
    const GenericPropertyBindingT<2>::Property* property = m_Properties->GetProperty(record.propertyIndex);
    Renderer* renderer = TargetRenderer(record);
    return property != nullptr && renderer != nullptr ? property->getter(renderer) : 0.0f;
}

void RendererPropertyBinding::SetFloatValue(const KolvexAnimation::BoundCurveRecord& record, float value) const
{
    const GenericPropertyBindingT<2>::Property* property = m_Properties->GetProperty(record.propertyIndex);
    Renderer* renderer = TargetRenderer(record);
    if (property != nullptr && renderer != nullptr)
        property->setter(renderer, value);
}

void RendererPropertyBinding::SetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord&, int32_t) const {}
int32_t RendererPropertyBinding::GetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord&) const { return 0; }

bool RendererPropertyBinding::GenerateBinding(const char* attribute, bool isObjectReference, KolvexAnimation::BoundCurveRecord& record) const
{
    // A null attribute is refused before it reaches the property table.
    return attribute != nullptr && m_Properties->GenerateBinding(attribute, isObjectReference, record);
}

const TypeRecord* RendererPropertyBinding::GetBoundValue(Object* target, const KolvexAnimation::BoundCurveRecord& record, int32_t& index) const
{
    return m_Properties->GetBoundValue(target, record, index);
}

core::string RendererPropertyBinding::GetSerializedPropertyName(const KolvexAnimation::BoundCurveRecord&) const { return core::string(); }
core::string RendererPropertyBinding::GetAttributeName(const KolvexAnimation::BoundCurveRecord&) const { return core::string(); }

// ---- Registration ----------------------------------------------------------------------

void RegisterRendererAnimationBindings()
{
    // Without an animation system nothing is created, and a second call changes nothing, so the
    // objects registered first stay in place.
    if (GetAnimationInterface() == nullptr || s_MaterialReferences != nullptr)
        return;
    s_MaterialReferences = NuvroNew<RendererAnimationBinding>(kMemAnimation);
    s_MaterialProperties = NuvroNew<RendererMaterialAnimationBinding>(kMemAnimation);
    s_RendererProperties = NuvroNew<RendererPropertyBinding>(kMemAnimation);
    const TypeRecord* renderer = Renderer::GetTypeStatic();
    KolvexAnimation::RegisterPropertyBinding(renderer, kRendererMaterialReferenceBinding, s_MaterialReferences);
    KolvexAnimation::RegisterPropertyBinding(renderer, kRendererMaterialPropertyBinding, s_MaterialProperties);
    KolvexAnimation::RegisterPropertyBinding(renderer, kRendererPropertyBinding, s_RendererProperties);
}

void CleanupRendererAnimationBindings()
{
    // Covers a clean-up without a registration before it, and a repeated one.
    if (s_MaterialReferences == nullptr)
        return;
    // The animation system must not keep bindings that are about to be destroyed.
    const TypeRecord* renderer = Renderer::GetTypeStatic();
    KolvexAnimation::RegisterPropertyBinding(renderer, kRendererMaterialReferenceBinding, nullptr);
    KolvexAnimation::RegisterPropertyBinding(renderer, kRendererMaterialPropertyBinding, nullptr);
    KolvexAnimation::RegisterPropertyBinding(renderer, kRendererPropertyBinding, nullptr);
    NuvroDelete(s_MaterialReferences, kMemAnimation);
    NuvroDelete(s_MaterialProperties, kMemAnimation);
    NuvroDelete(s_RendererProperties, kMemAnimation);
    // Clearing the pointers lets a later registration create new objects and keeps the getters
    // below from returning freed ones.
    s_MaterialReferences = nullptr;
    s_MaterialProperties = nullptr;
    s_RendererProperties = nullptr;
}

// This getter and the two after it return nullptr before registration and after clean-up.
RendererAnimationBinding* GetRendererAnimationBinding() { return s_MaterialReferences; }
RendererMaterialAnimationBinding* GetRendererMaterialAnimationBinding() { return s_MaterialProperties; }
RendererPropertyBinding* GetRendererPropertyBinding() { return s_RendererProperties; }
