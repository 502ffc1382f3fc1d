#include "Runtime/Animation/Constraints/ConstraintBindings.h"

#include <cctype>
#include <cstring>

#include "Runtime/Animation/Constraints/Constraints.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Transform/Transform.h"

namespace
{
constexpr float kConstraintBoolThreshold = 0.001f;
constexpr const char* kSourcesPrefix = "m_Sources.Array.data[";

bool AsBool(float value) { return value < -kConstraintBoolThreshold || value > kConstraintBoolThreshold; }
float AsFloat(bool value) { return value ? 1.0f : 0.0f; }

ConstraintAxisMask WithAxis(ConstraintAxisMask mask, int axis, bool on) { return on ? (mask | (1u << axis)) : (mask & ~(1u << axis)); }

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

// The index in brackets, -1 when the path has no closing bracket or does not begin with
// the name matched.
int32_t ReadPathIndex(const char* path, const char* matchedName)
{
    const char* open = std::strchr(path, '[');
    const char* close = std::strchr(path, ']');
    if (close == nullptr || open == nullptr || !StartsWith(path, matchedName))
        return -1;
    const char* p = open + 1;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    int64_t value = 0;
    while (std::isdigit(static_cast<unsigned char>(*p)) && value < INT32_MAX)
        value = value * 10 + (*p++ - '0');
    if (value > INT32_MAX)
        value = INT32_MAX;
    return int32_t(negative ? -value : value);
}

// Rest, offset and flags of the three single-vector classes, in their table order.
#define NUVRO_VECTOR_CONSTRAINT_NAMES(rest, offset, affect)                                                                         \
    {rest ".x", rest ".y", rest ".z", "m_Weight", offset ".x", offset ".y", offset ".z", affect "X", affect "Y", affect "Z", "m_Active", \
     "sourceTransform", "weight"}

const char* const kPositionNames[] = NUVRO_VECTOR_CONSTRAINT_NAMES("m_RestTranslation", "m_TranslationOffset", "m_AffectTranslation");
const char* const kRotationNames[] = NUVRO_VECTOR_CONSTRAINT_NAMES("m_RestRotation", "m_RotationOffset", "m_AffectRotation");
const char* const kScaleNames[] = NUVRO_VECTOR_CONSTRAINT_NAMES("m_ScaleAtRest", "m_ScalingOffset", "m_AffectScaling");
#undef NUVRO_VECTOR_CONSTRAINT_NAMES
const ConstraintPropertyKind kVectorKinds[] = {
    kConstraintPropertyFloat, kConstraintPropertyFloat, kConstraintPropertyFloat, kConstraintPropertyFloat, kConstraintPropertyFloat,
    kConstraintPropertyFloat, kConstraintPropertyFloat, kConstraintPropertyBool,  kConstraintPropertyBool,  kConstraintPropertyBool,
    kConstraintPropertyBool,  kConstraintPropertyReference, kConstraintPropertyFloat};

const char* const kAimNames[] = {"m_Weight",      "m_AffectRotationX", "m_AffectRotationY", "m_AffectRotationZ",
                                 "m_Active",      "m_WorldUpObject",   "sourceTransform",   "weight"};
const ConstraintPropertyKind kAimKinds[] = {kConstraintPropertyFloat, kConstraintPropertyBool,      kConstraintPropertyBool,      kConstraintPropertyBool,
                                            kConstraintPropertyBool,  kConstraintPropertyReference, kConstraintPropertyReference, kConstraintPropertyFloat};

const char* const kLookAtNames[] = {"m_Weight", "m_Active", "m_WorldUpObject", "sourceTransform", "weight", "m_Roll"};
const ConstraintPropertyKind kLookAtKinds[] = {kConstraintPropertyFloat,     kConstraintPropertyFloatFlag, kConstraintPropertyReference,
                                               kConstraintPropertyReference, kConstraintPropertyFloat,     kConstraintPropertyFloat};

const char* const kParentNames[] = {"m_Weight",
                                    "m_AffectTranslationX",
                                    "m_AffectTranslationY",
                                    "m_AffectTranslationZ",
                                    "m_AffectRotationX",
                                    "m_AffectRotationY",
                                    "m_AffectRotationZ",
                                    "m_Active",
                                    "m_TranslationOffsets.Array.data[",
                                    "m_TranslationOffsets.Array.data[",
                                    "m_TranslationOffsets.Array.data[",
                                    "m_RotationOffsets.Array.data[",
                                    "m_RotationOffsets.Array.data[",
                                    "m_RotationOffsets.Array.data[",
                                    "sourceTransform",
                                    "weight"};
const ConstraintPropertyKind kParentKinds[] = {
    kConstraintPropertyFloat, kConstraintPropertyBool,  kConstraintPropertyBool,  kConstraintPropertyBool,  kConstraintPropertyBool,  kConstraintPropertyBool,
    kConstraintPropertyBool,  kConstraintPropertyBool,  kConstraintPropertyFloat, kConstraintPropertyFloat, kConstraintPropertyFloat, kConstraintPropertyFloat,
    kConstraintPropertyFloat, kConstraintPropertyFloat, kConstraintPropertyReference, kConstraintPropertyFloat};

const ConstraintPropertyTable kPositionTable{kPositionNames, kVectorKinds, 13, 11, 12, false};
const ConstraintPropertyTable kRotationTable{kRotationNames, kVectorKinds, 13, 11, 12, false};
const ConstraintPropertyTable kScaleTable{kScaleNames, kVectorKinds, 13, 11, 12, false};
const ConstraintPropertyTable kAimTable{kAimNames, kAimKinds, 8, 6, 7, false};
const ConstraintPropertyTable kLookAtTable{kLookAtNames, kLookAtKinds, 6, 3, 4, false};
const ConstraintPropertyTable kParentTable{kParentNames, kParentKinds, 16, 14, 15, true};

bool InSources(const IConstraint& constraint, uint32_t index) { return index < constraint.GetSources().size(); }

float GetSourceWeight(IConstraint& constraint, uint32_t index) { return InSources(constraint, index) ? constraint.GetSources()[index].weight : 0.0f; }
void SetSourceWeight(IConstraint& constraint, uint32_t index, float value)
{
    if (ConstraintSource* source = constraint.GetSource(InSources(constraint, index) ? int32_t(index) : -1))
        source->weight = value;
}

float& VectorComponent(Vector3f& v, int axis) { return (&v.x)[axis]; }

// The three classes that share the thirteen-entry layout.
template<typename Constraint, typename Access>
class VectorConstraintBinding : public ConstraintAnimationBinding
{
public:
    explicit VectorConstraintBinding(const ConstraintPropertyTable& table) : ConstraintAnimationBinding(table) {}

protected:
    const TypeRecord* ConstraintType() const override { return Constraint::GetTypeStatic(); }
    float GetProperty(IConstraint& base, int32_t id, uint32_t index) const override
    {
        Constraint& c = static_cast<Constraint&>(base);
        if (id <= 2)
            return VectorComponent(Access::Rest(c), id);
        if (id == 3)
            return c.GetWeight();
        if (id <= 6)
            return VectorComponent(Access::Offset(c), id - 4);
        if (id <= 9)
            return AsFloat((Access::Axes(c) >> (id - 7)) & 1u);
        if (id == 10)
            return AsFloat(c.GetActive());
        if (id == 12)
            return GetSourceWeight(c, index);
        return 0.0f;
    }
    void SetProperty(IConstraint& base, int32_t id, uint32_t index, float value) const override
    {
        Constraint& c = static_cast<Constraint&>(base);
        if (id <= 2)
            VectorComponent(Access::Rest(c), id) = value;
        else if (id == 3)
            c.SetWeight(value);
        else if (id <= 6)
            VectorComponent(Access::Offset(c), id - 4) = value;
        else if (id <= 9)
            Access::SetAxes(c, WithAxis(Access::Axes(c), id - 7, AsBool(value)));
        else if (id == 10)
            c.SetActive(AsBool(value));
        else if (id == 12)
            SetSourceWeight(c, index, value);
    }
};

struct PositionAccess
{
    static Vector3f& Rest(PositionConstraint& c) { return c.m_TranslationAtRest; }
    static Vector3f& Offset(PositionConstraint& c) { return c.m_TranslationOffset; }
    static ConstraintAxisMask Axes(const PositionConstraint& c) { return c.GetTranslationAxes(); }
    static void SetAxes(PositionConstraint& c, ConstraintAxisMask mask) { c.SetTranslationAxes(mask); }
};
struct RotationAccess
{
    static Vector3f& Rest(RotationConstraint& c) { return c.m_RotationAtRest; }
    static Vector3f& Offset(RotationConstraint& c) { return c.m_RotationOffset; }
    static ConstraintAxisMask Axes(const RotationConstraint& c) { return c.GetRotationAxes(); }
    static void SetAxes(RotationConstraint& c, ConstraintAxisMask mask) { c.SetRotationAxes(mask); }
};
struct ScaleAccess
{
    static Vector3f& Rest(ScaleConstraint& c) { return c.m_ScaleAtRest; }
    static Vector3f& Offset(ScaleConstraint& c) { return c.m_ScaleOffset; }
    static ConstraintAxisMask Axes(const ScaleConstraint& c) { return c.GetScaleAxes(); }
    static void SetAxes(ScaleConstraint& c, ConstraintAxisMask mask) { c.SetScaleAxes(mask); }
};
} // namespace

class PositionConstraintAnimationBinding : public VectorConstraintBinding<PositionConstraint, PositionAccess>
{
public:
    PositionConstraintAnimationBinding() : VectorConstraintBinding(kPositionTable) {}
};

class RotationConstraintAnimationBinding : public VectorConstraintBinding<RotationConstraint, RotationAccess>
{
public:
    RotationConstraintAnimationBinding() : VectorConstraintBinding(kRotationTable) {}
};

class ScaleConstraintAnimationBinding : public VectorConstraintBinding<ScaleConstraint, ScaleAccess>
{
public:
    ScaleConstraintAnimationBinding() : VectorConstraintBinding(kScaleTable) {}
};

class AimConstraintAnimationBinding : public ConstraintAnimationBinding
{
public:
    AimConstraintAnimationBinding() : ConstraintAnimationBinding(kAimTable) {}

protected:
    const TypeRecord* ConstraintType() const override { return AimConstraint::GetTypeStatic(); }
    float GetProperty(IConstraint& base, int32_t id, uint32_t index) const override
    {
        AimConstraint& c = static_cast<AimConstraint&>(base);
        if (id == 0)
            return c.GetWeight();
        if (id <= 3)
            return AsFloat((c.GetRotationAxes() >> (id - 1)) & 1u);
        if (id == 4)
            return AsFloat(c.GetActive());
        if (id == 7)
            return GetSourceWeight(c, index);
        return 0.0f;
    }
    void SetProperty(IConstraint& base, int32_t id, uint32_t index, float value) const override
    {
        AimConstraint& c = static_cast<AimConstraint&>(base);
        if (id == 0)
            c.SetWeight(value);
        else if (id <= 3)
            c.SetRotationAxes(WithAxis(c.GetRotationAxes(), id - 1, AsBool(value)));
        else if (id == 4)
            c.SetActive(AsBool(value));
        else if (id == 7)
            SetSourceWeight(c, index, value);
    }
    int32_t GetReference(IConstraint& base, int32_t id, uint32_t index) const override
    {
        return id == 5 ? static_cast<AimConstraint&>(base).m_WorldUpObject.GetInstanceID() : ConstraintAnimationBinding::GetReference(base, id, index);
    }
    void SetReference(IConstraint& base, int32_t id, uint32_t index, int32_t instanceID) const override
    {
        if (id == 5)
            static_cast<AimConstraint&>(base).m_WorldUpObject.SetInstanceID(instanceID);
        else
            ConstraintAnimationBinding::SetReference(base, id, index, instanceID);
    }
};

class LookAtConstraintAnimationBinding : public ConstraintAnimationBinding
{
public:
    LookAtConstraintAnimationBinding() : ConstraintAnimationBinding(kLookAtTable) {}

protected:
    const TypeRecord* ConstraintType() const override { return LookAtConstraint::GetTypeStatic(); }
    float GetProperty(IConstraint& base, int32_t id, uint32_t index) const override
    {
        LookAtConstraint& c = static_cast<LookAtConstraint&>(base);
        switch (id)
        {
            case 0:
                return c.GetWeight();
            case 1:
                return AsFloat(c.GetActive());
            case 4:
                return GetSourceWeight(c, index);
            case 5:
                return c.m_Roll;
            default:
                return 0.0f;
        }
    }
    void SetProperty(IConstraint& base, int32_t id, uint32_t index, float value) const override
    {
        LookAtConstraint& c = static_cast<LookAtConstraint&>(base);
        switch (id)
        {
            case 0:
                c.SetWeight(value);
                break;
            case 1:
                c.SetActive(AsBool(value));
                break;
            case 4:
                SetSourceWeight(c, index, value);
                break;
            case 5:
                c.SetRoll(value);
                break;
            default:
                break;
        }
    }
    int32_t GetReference(IConstraint& base, int32_t id, uint32_t index) const override
    {
        return id == 2 ? static_cast<LookAtConstraint&>(base).m_WorldUpObject.GetInstanceID() : ConstraintAnimationBinding::GetReference(base, id, index);
    }
    void SetReference(IConstraint& base, int32_t id, uint32_t index, int32_t instanceID) const override
    {
        if (id == 2)
            static_cast<LookAtConstraint&>(base).m_WorldUpObject.SetInstanceID(instanceID);
        else
            ConstraintAnimationBinding::SetReference(base, id, index, instanceID);
    }
};

class ParentConstraintAnimationBinding : public ConstraintAnimationBinding
{
public:
    ParentConstraintAnimationBinding() : ConstraintAnimationBinding(kParentTable) {}

protected:
    const TypeRecord* ConstraintType() const override { return ParentConstraint::GetTypeStatic(); }
    // The offset of source `index`, null outside the sources or past a loaded
    // constraint's shorter offset array.
    static Vector3f* Offset(ParentConstraint& c, int32_t id, uint32_t index)
    {
        if (!InSources(c, index))
            return nullptr;
        dynamic_array<Vector3f>& offsets = id <= 10 ? c.m_TranslationOffsets : c.m_RotationOffsets;
        return index < offsets.size() ? &offsets[index] : nullptr;
    }
    float GetProperty(IConstraint& base, int32_t id, uint32_t index) const override
    {
        ParentConstraint& c = static_cast<ParentConstraint&>(base);
        if (id == 0)
            return c.GetWeight();
        if (id <= 3)
            return AsFloat((c.GetTranslationAxes() >> (id - 1)) & 1u);
        if (id <= 6)
            return AsFloat((c.GetRotationAxes() >> (id - 4)) & 1u);
        if (id == 7)
            return AsFloat(c.GetActive());
        if (id <= 13)
        {
            const Vector3f* offset = Offset(c, id, index);
            return offset != nullptr ? (&offset->x)[(id - 8) % 3] : 0.0f;
        }
        if (id == 15)
            return GetSourceWeight(c, index);
        return 0.0f;
    }
    void SetProperty(IConstraint& base, int32_t id, uint32_t index, float value) const override
    {
        ParentConstraint& c = static_cast<ParentConstraint&>(base);
        if (id == 0)
            c.SetWeight(value);
        else if (id <= 3)
            c.SetTranslationAxes(WithAxis(c.GetTranslationAxes(), id - 1, AsBool(value)));
        else if (id <= 6)
            c.SetRotationAxes(WithAxis(c.GetRotationAxes(), id - 4, AsBool(value)));
        else if (id == 7)
            c.SetActive(AsBool(value));
        else if (id <= 13)
        {
            if (Vector3f* offset = Offset(c, id, index))
                (&offset->x)[(id - 8) % 3] = value;
        }
        else if (id == 15)
            SetSourceWeight(c, index, value);
    }
};

// ---- ConstraintAnimationBinding ----

IConstraint* ConstraintAnimationBinding::TargetOf(const KolvexAnimation::BoundCurveRecord& record) const
{
    if (record.target == nullptr || !record.target->IsDerivedFrom(ConstraintType()))
        return nullptr;
    return static_cast<IConstraint*>(record.target);
}

float ConstraintAnimationBinding::GetFloatValue(const KolvexAnimation::BoundCurveRecord& record) const
{
    IConstraint* constraint = TargetOf(record);
    const int32_t id = PropertyId(record.attributeHash);
    if (constraint == nullptr || id >= m_Table.count || m_Table.kinds[id] == kConstraintPropertyReference)
        return 0.0f;
    return GetProperty(*constraint, id, PropertyIndex(record.attributeHash));
}

void ConstraintAnimationBinding::SetFloatValue(const KolvexAnimation::BoundCurveRecord& record, float value) const
{
    IConstraint* constraint = TargetOf(record);
    const int32_t id = PropertyId(record.attributeHash);
    if (constraint == nullptr || id >= m_Table.count || m_Table.kinds[id] == kConstraintPropertyReference)
        return;
    SetProperty(*constraint, id, PropertyIndex(record.attributeHash), value);
}

int32_t ConstraintAnimationBinding::GetReference(IConstraint& constraint, int32_t id, uint32_t index) const
{
    if (id != m_Table.sourceTransformId || !InSources(constraint, index))
        return 0;
    return constraint.GetSources()[index].sourceTransform.GetInstanceID();
}

void ConstraintAnimationBinding::SetReference(IConstraint& constraint, int32_t id, uint32_t index, int32_t instanceID) const
{
    if (id != m_Table.sourceTransformId || !InSources(constraint, index))
        return;
    constraint.GetSource(int32_t(index))->sourceTransform.SetInstanceID(instanceID);
}

void ConstraintAnimationBinding::SetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord& record, int32_t instanceID) const
{
    if (IConstraint* constraint = TargetOf(record))
        SetReference(*constraint, PropertyId(record.attributeHash), PropertyIndex(record.attributeHash), instanceID);
}

int32_t ConstraintAnimationBinding::GetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord& record) const
{
    IConstraint* constraint = TargetOf(record);
    return constraint != nullptr ? GetReference(*constraint, PropertyId(record.attributeHash), PropertyIndex(record.attributeHash)) : 0;
}

bool ConstraintAnimationBinding::ParsePath(const char* path, bool isObjectReference, uint32_t& attribute) const
{
    int32_t id = 0;
    int32_t index = -1;
    bool found = false;
    for (int32_t k = 0; k < m_Table.count; ++k)
    {
        if (std::strstr(path, m_Table.names[k]) != nullptr)
        {
            id = k;
            found = true;
            index = ReadPathIndex(path, m_Table.names[k]);
            break;
        }
    }
    if (std::strstr(path, kSourcesPrefix) != nullptr)
    {
        index = ReadPathIndex(path, kSourcesPrefix);
        if (std::strstr(path, m_Table.names[m_Table.sourceTransformId]) != nullptr)
        {
            id = m_Table.sourceTransformId;
            found = true;
        }
        else if (std::strstr(path, m_Table.names[m_Table.sourceWeightId]) != nullptr)
        {
            id = m_Table.sourceWeightId;
            found = true;
        }
    }
    const size_t length = std::strlen(path);
    if (m_Table.componentFromLastLetter && length > 0)
        id += path[length - 1] == 'z' ? 2 : (path[length - 1] == 'y' ? 1 : 0);
    if (!found || id >= m_Table.count)
        return false;
    if ((m_Table.kinds[id] == kConstraintPropertyReference) != isObjectReference)
        return false;
    attribute = (uint32_t(index) << 4) | uint32_t(id);
    return true;
}

bool ConstraintAnimationBinding::GenerateBinding(const char* attribute, bool isObjectReference, KolvexAnimation::BoundCurveRecord& record) const
{
    uint32_t value = 0;
    if (attribute == nullptr || !ParsePath(attribute, isObjectReference, value))
        return false;
    record.attributeHash = value;
    return true;
}

const TypeRecord* ConstraintAnimationBinding::GetBoundValue(Object*, const KolvexAnimation::BoundCurveRecord& record, int32_t& index) const
{
    const int32_t id = PropertyId(record.attributeHash);
    index = id;
    if (id >= m_Table.count)
        return nullptr;
    switch (m_Table.kinds[id])
    {
        case kConstraintPropertyBool:
            return GetCoreValueType("bool");
        case kConstraintPropertyReference:
            return Transform::GetTypeStatic();
        default:
            return GetCoreValueType("float");
    }
}

core::string ConstraintAnimationBinding::GetSerializedPropertyName(const KolvexAnimation::BoundCurveRecord&) const { return core::string(); }

core::string ConstraintAnimationBinding::GetAttributeName(const KolvexAnimation::BoundCurveRecord&) const { return core::string(); }

// ---- Registration ----

namespace
{
ConstraintAnimationBinding* s_ConstraintBindings[6] = {};

template<typename Binding>
void InitializeConstraintBinding(int bindingType, const TypeRecord* type)
{
    ConstraintAnimationBinding*& slot = s_ConstraintBindings[bindingType - kPositionConstraintBindingType];
    if (GetAnimationInterface() == nullptr || slot != nullptr)
        return;
    slot = NuvroNew<Binding>(kMemAnimation);
    KolvexAnimation::RegisterPropertyBinding(type, bindingType, slot);
}

void CleanupConstraintBinding(int bindingType, const TypeRecord* type)
{
    ConstraintAnimationBinding*& slot = s_ConstraintBindings[bindingType - kPositionConstraintBindingType];
    if (slot == nullptr)
        return;
    KolvexAnimation::RegisterPropertyBinding(type, bindingType, nullptr);
    NuvroDelete(slot, kMemAnimation);
    slot = nullptr;
}
} // namespace

void InitializePositionConstraintBinding()
{
    InitializeConstraintBinding<PositionConstraintAnimationBinding>(kPositionConstraintBindingType, PositionConstraint::GetTypeStatic());
}
void CleanupPositionConstraintBinding() { CleanupConstraintBinding(kPositionConstraintBindingType, PositionConstraint::GetTypeStatic()); }
void InitializeRotationConstraintBinding()
{
    InitializeConstraintBinding<RotationConstraintAnimationBinding>(kRotationConstraintBindingType, RotationConstraint::GetTypeStatic());
}
void CleanupRotationConstraintBinding() { CleanupConstraintBinding(kRotationConstraintBindingType, RotationConstraint::GetTypeStatic()); }
void InitializeScaleConstraintBinding()
{
    InitializeConstraintBinding<ScaleConstraintAnimationBinding>(kScaleConstraintBindingType, ScaleConstraint::GetTypeStatic());
}
void CleanupScaleConstraintBinding() { CleanupConstraintBinding(kScaleConstraintBindingType, ScaleConstraint::GetTypeStatic()); }
void InitializeAimConstraintBinding() { InitializeConstraintBinding<AimConstraintAnimationBinding>(kAimConstraintBindingType, AimConstraint::GetTypeStatic()); }
void CleanupAimConstraintBinding() { CleanupConstraintBinding(kAimConstraintBindingType, AimConstraint::GetTypeStatic()); }
void InitializeParentConstraintBinding()
{
    InitializeConstraintBinding<ParentConstraintAnimationBinding>(kParentConstraintBindingType, ParentConstraint::GetTypeStatic());
}
void CleanupParentConstraintBinding() { CleanupConstraintBinding(kParentConstraintBindingType, ParentConstraint::GetTypeStatic()); }
void InitializeLookAtConstraintBinding()
{
    InitializeConstraintBinding<LookAtConstraintAnimationBinding>(kLookAtConstraintBindingType, LookAtConstraint::GetTypeStatic());
}
void CleanupLookAtConstraintBinding() { CleanupConstraintBinding(kLookAtConstraintBindingType, LookAtConstraint::GetTypeStatic()); }

ConstraintAnimationBinding* GetConstraintAnimationBinding(int bindingType)
{
    if (bindingType < kPositionConstraintBindingType || bindingType > kLookAtConstraintBindingType)
        return nullptr;
    return s_ConstraintBindings[bindingType - kPositionConstraintBindingType];
}
