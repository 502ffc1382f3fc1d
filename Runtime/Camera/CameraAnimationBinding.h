#pragma once
// The animation binding of cameras: two float properties that clips drive by name,
// "field of view" and "m_FocalLength". A physical camera derives its field of view from
// the focal length and sensor, so there the field of view reads as that derived angle
// and curves written to it are ignored.

#include "Runtime/Animation/GenericAnimationBinding.h"
#include "Runtime/Graphics/GenericPropertyBinding.h"

class CameraAnimationBinding final : public KolvexAnimation::IGenericBinding
{
public:
    // The custom binding kind cameras are registered under; clips store it, so it never
    // changes once data exists.
    static constexpr int kBindingType = 30;

    CameraAnimationBinding();
    ~CameraAnimationBinding();
    CameraAnimationBinding(const CameraAnimationBinding&) = delete;
    CameraAnimationBinding& operator=(const CameraAnimationBinding&) = delete;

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

// Run by the camera class's initialisation and clean-up. Registration creates the
// binding only when the animation module is present; clean-up withdraws it from the
// animation system before destroying it.
void RegisterCameraAnimationBinding();
void CleanupCameraAnimationBinding();
// The registered binding, or null.
CameraAnimationBinding* GetCameraAnimationBinding();
