#pragma once
// The animation binding of UI::RectTransform: eleven float properties that curves
// drive through the rect-transform setters, so the rectangle, the local position and
// the notifications stay consistent (binding type 28).

#include "Runtime/BaseClasses/GenericAnimationBinding.h"
#include "Runtime/BaseClasses/GenericPropertyBinding.h"

class RectTransformPropertyBinding final : public KolvexAnimation::IGenericBinding
{
public:
    static constexpr int kBindingType = 28;

    RectTransformPropertyBinding();
    ~RectTransformPropertyBinding();
    RectTransformPropertyBinding(const RectTransformPropertyBinding&) = delete;
    RectTransformPropertyBinding& operator=(const RectTransformPropertyBinding&) = delete;

    float GetFloatValue(const KolvexAnimation::BoundCurveRecord& record) const override;
    void SetFloatValue(const KolvexAnimation::BoundCurveRecord& record, float value) const override;
    void SetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord& record, int32_t instanceID) const override;
    int32_t GetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord& record) const override;
    bool GenerateBinding(const char* attribute, bool isObjectReference, KolvexAnimation::BoundCurveRecord& record) const override;
    const TypeRecord* GetBoundValue(Object* target, const KolvexAnimation::BoundCurveRecord& record, int32_t& index) const override;
    core::string GetSerializedPropertyName(const KolvexAnimation::BoundCurveRecord& record) const override;
    core::string GetAttributeName(const KolvexAnimation::BoundCurveRecord& record) const override;

    const GenericPropertyBindingT<16>& GetProperties() const { return *m_Properties; }

private:
    GenericPropertyBindingT<16>* m_Properties;
};

// Creates the binding and registers it with the animation system, only when the
// animation module is present; Unregister withdraws and destroys it.
void RegisterRectTransformPropertyBinding();
void UnregisterRectTransformPropertyBinding();
// The registered binding, or null.
RectTransformPropertyBinding* GetRectTransformPropertyBinding();
