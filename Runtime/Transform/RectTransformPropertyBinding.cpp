/*
 * Carries float curves of the animation system to the getters and setters of a rect transform. The
 * constructor fills a table that pairs each attribute name with two plain functions.
 * GenerateBinding and GetBoundValue resolve a name to an index in that table, and GetFloatValue
 * and SetFloatValue use the index in the record to call the function on the record's target. The
 * binding keeps no state per target, so one instance, held in s_Binding between registration and
 * withdrawal, serves all rect transforms.
 */
#include "Runtime/Transform/RectTransformPropertyBinding.h"

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Transform/RectTransform.h"

using UI::RectTransform;

namespace
{
// Owned here, while the animation system is handed the bare pointer. Null also tells the register
// function that it may create one.
RectTransformPropertyBinding* s_Binding = nullptr;

// Unchecked cast: GetFloatValue and SetFloatValue test the target with IsRectTransform before they
// call a getter or setter.
RectTransform& AsRect(Object* target) { return *static_cast<RectTransform*>(target); }

// A setter that changed its field asks the layout components to drive it again.
void AfterSetter(RectTransform& transform, bool changed)
{
    // The setters return false for a value within their tolerance, so a curve that holds one value
    // asks once and not in every frame.
    if (changed)
        transform.SendReapplyDrivenProperties();
}

float GetLocalZ(Object* target) { return AsRect(target).GetLocalPosition().z; }
void SetLocalZ(Object* target, float value)
{
    RectTransform& t = AsRect(target);
    const Vector3f local = t.GetLocalPosition();
    // An exact comparison, unlike the tolerance of the rectangle setters, so even the smallest
    // change of z is written.
    if (local.z == value)
        return;
    // x and y go back as read, because they follow from the anchors. OnLoaded comes second so that
    // it runs with the new z in place. AfterSetter is not used here: the test of this property
    // expects exactly one re-apply request per changed z.
    t.SetLocalPositionWithSystems(Vector3f(local.x, local.y, value), 0);
    t.OnLoaded(16);
}

float GetAnchoredX(Object* target) { return AsRect(target).GetAnchoredPosition().x; }
float GetAnchoredY(Object* target) { return AsRect(target).GetAnchoredPosition().y; }
void SetAnchoredX(Object* target, float value)
{
    RectTransform& t = AsRect(target);
    // The setter stores both components, so y is read through the getter, which first folds in a
    // pending direct move. With centred anchors in a parent spanning 0 to 100, a local y moved to
    // 30 is kept as 30 - 50 = -20.
    AfterSetter(t, t.SetAnchoredPosition(Vector2f(value, t.GetAnchoredPosition().y)));
}
void SetAnchoredY(Object* target, float value)
{
    RectTransform& t = AsRect(target);
    AfterSetter(t, t.SetAnchoredPosition(Vector2f(t.GetAnchoredPosition().x, value)));
}

// The fields read without applying pending moves, each written through its setter.
#define NUVRO_RECT_FIELD_PROPERTIES(Field)                                                      \
    float Get##Field##X(Object* target) { return AsRect(target).Get##Field().x; }                \
    float Get##Field##Y(Object* target) { return AsRect(target).Get##Field().y; }                \
    void Set##Field##X(Object* target, float value)                                              \
    {                                                                                            \
        RectTransform& t = AsRect(target);                                                       \
        AfterSetter(t, t.Set##Field(Vector2f(value, t.Get##Field().y)));                        \
    }                                                                                            \
    void Set##Field##Y(Object* target, float value)                                              \
    {                                                                                            \
        RectTransform& t = AsRect(target);                                                       \
        AfterSetter(t, t.Set##Field(Vector2f(t.Get##Field().x, value)));                        \
    }

// Each line expands to four functions, such as GetPivotX, GetPivotY, SetPivotX and SetPivotY, and
// needs a matching getter and setter on RectTransform. Writing 40 to the y of a size delta (100,
// 100) stores (100, 40).
NUVRO_RECT_FIELD_PROPERTIES(AnchorMin)
NUVRO_RECT_FIELD_PROPERTIES(AnchorMax)
NUVRO_RECT_FIELD_PROPERTIES(SizeDelta)
NUVRO_RECT_FIELD_PROPERTIES(Pivot)
#undef NUVRO_RECT_FIELD_PROPERTIES
} // namespace

RectTransformPropertyBinding::RectTransformPropertyBinding()
    : m_Properties(NuvroNew<GenericPropertyBindingT<16>>(kMemAnimation))
{
    const TypeRecord* floatType = GetCoreValueType("float");
    GenericPropertyBindingT<16>& table = *m_Properties;
    // The order of these calls gives the property indices, from 0 here to 10 for m_Pivot.y, and
    // the tests pin it. Curves find a property by its string, so a renamed one no longer matches
    // curves bound to the old name.
    table.RegisterProperty("m_LocalPosition.z", floatType, &GetLocalZ, &SetLocalZ, 0);
    table.RegisterProperty("m_AnchoredPosition.x", floatType, &GetAnchoredX, &SetAnchoredX, 0);
    table.RegisterProperty("m_AnchoredPosition.y", floatType, &GetAnchoredY, &SetAnchoredY, 0);
    table.RegisterProperty("m_AnchorMin.x", floatType, &GetAnchorMinX, &SetAnchorMinX, 0);
    table.RegisterProperty("m_AnchorMin.y", floatType, &GetAnchorMinY, &SetAnchorMinY, 0);
    table.RegisterProperty("m_AnchorMax.x", floatType, &GetAnchorMaxX, &SetAnchorMaxX, 0);
    table.RegisterProperty("m_AnchorMax.y", floatType, &GetAnchorMaxY, &SetAnchorMaxY, 0);
    table.RegisterProperty("m_SizeDelta.x", floatType, &GetSizeDeltaX, &SetSizeDeltaX, 0);
    table.RegisterProperty("m_SizeDelta.y", floatType, &GetSizeDeltaY, &SetSizeDeltaY, 0);
    table.RegisterProperty("m_Pivot.x", floatType, &GetPivotX, &SetPivotX, 0);
    table.RegisterProperty("m_Pivot.y", floatType, &GetPivotY, &SetPivotY, 0);
}

RectTransformPropertyBinding::~RectTransformPropertyBinding()
{
    NuvroDelete(m_Properties, kMemAnimation);
}

float RectTransformPropertyBinding::GetFloatValue(const KolvexAnimation::BoundCurveRecord& record) const
{
    const GenericPropertyBindingT<16>::Property* property = m_Properties->GetProperty(record.propertyIndex);
    // An unresolved index, a missing target or an object of another type reads as 0, which a
    // caller cannot tell from a real 0.
    if (property == nullptr || record.target == nullptr || !IsRectTransform(record.target))
        return 0.0f;
    return property->getter(record.target);
}

void RectTransformPropertyBinding::SetFloatValue(const KolvexAnimation::BoundCurveRecord& record, float value) const
{
    const GenericPropertyBindingT<16>::Property* property = m_Properties->GetProperty(record.propertyIndex);
    // Same conditions as in GetFloatValue; here the write is dropped silently.
    if (property == nullptr || record.target == nullptr || !IsRectTransform(record.target))
        return;
    property->setter(record.target, value);
}

void RectTransformPropertyBinding::SetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord&, int32_t) const {}

int32_t RectTransformPropertyBinding::GetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord&) const
{
    return 0;
}

bool RectTransformPropertyBinding::GenerateBinding(const char* attribute, bool isObjectReference, KolvexAnimation::BoundCurveRecord& record) const
{
    // False for an unknown name or an object-reference curve, since the table holds floats only.
    return m_Properties->GenerateBinding(attribute, isObjectReference, record);
}

const TypeRecord* RectTransformPropertyBinding::GetBoundValue(Object* target, const KolvexAnimation::BoundCurveRecord& record, int32_t& index) const
{
    return m_Properties->GetBoundValue(target, record, index);
}

core::string RectTransformPropertyBinding::GetSerializedPropertyName(const KolvexAnimation::BoundCurveRecord&) const
{
    return core::string();
}

core::string RectTransformPropertyBinding::GetAttributeName(const KolvexAnimation::BoundCurveRecord&) const
{
    return core::string();
}

void RegisterRectTransformPropertyBinding()
{
    // Without the animation module there is nobody to register with; with a binding already in
    // place the first one stays.
    if (GetAnimationInterface() == nullptr || s_Binding != nullptr)
        return;
    s_Binding = NuvroNew<RectTransformPropertyBinding>(kMemAnimation);
    KolvexAnimation::RegisterPropertyBinding(RectTransform::GetTypeStatic(), RectTransformPropertyBinding::kBindingType, s_Binding);
}

void UnregisterRectTransformPropertyBinding()
{
    if (s_Binding == nullptr)
        return;
    // The animation system must not keep a binding that is about to be destroyed.
    KolvexAnimation::RegisterPropertyBinding(RectTransform::GetTypeStatic(), RectTransformPropertyBinding::kBindingType, nullptr);
    NuvroDelete(s_Binding, kMemAnimation);
    // Lets a later registration create a new binding and makes a second withdrawal do nothing.
    s_Binding = nullptr;
}

RectTransformPropertyBinding* GetRectTransformPropertyBinding() { return s_Binding; }
