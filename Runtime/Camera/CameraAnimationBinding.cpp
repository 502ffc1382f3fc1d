#include "Runtime/Camera/CameraAnimationBinding.h"

#include <cmath>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
CameraAnimationBinding* s_CameraBinding = nullptr;

Camera& AsCamera(Object* target) { return *static_cast<Camera*>(target); }

float GetFieldOfView(Object* target)
{
    Camera& camera = AsCamera(target);
    if (camera.IsPhysicalCamera())
        return std::atan(camera.GetSensorSize().y * 0.5f / camera.GetFocalLength()) * 114.59156f;
    return camera.GetFov();
}

void SetFieldOfView(Object* target, float value)
{
    Camera& camera = AsCamera(target);
    if (!camera.IsPhysicalCamera())
        camera.SetFov(value);
}

float GetFocalLength(Object* target) { return AsCamera(target).GetFocalLength(); }
void SetFocalLength(Object* target, float value) { AsCamera(target).SetFocalLength(value); }
} // namespace

CameraAnimationBinding::CameraAnimationBinding() : m_Properties(NuvroNew<GenericPropertyBindingT<16>>(kMemAnimation))
{
    const TypeRecord* floatType = GetCoreValueType("float");
    m_Properties->RegisterProperty("field of view", floatType, &GetFieldOfView, &SetFieldOfView, 0);
    m_Properties->RegisterProperty("m_FocalLength", floatType, &GetFocalLength, &SetFocalLength, 0);
}

CameraAnimationBinding::~CameraAnimationBinding()
{
    NuvroDelete(m_Properties, kMemAnimation);
}

float CameraAnimationBinding::GetFloatValue(const KolvexAnimation::BoundCurveRecord& record) const
{
    const GenericPropertyBindingT<16>::Property* property = m_Properties->GetProperty(record.propertyIndex);
    if (property == nullptr || record.target == nullptr || !record.target->IsDerivedFrom(Camera::GetTypeStatic()))
        return 0.0f;
    return property->getter(record.target);
}

void CameraAnimationBinding::SetFloatValue(const KolvexAnimation::BoundCurveRecord& record, float value) const
{
    const GenericPropertyBindingT<16>::Property* property = m_Properties->GetProperty(record.propertyIndex);
    if (property == nullptr || record.target == nullptr || !record.target->IsDerivedFrom(Camera::GetTypeStatic()))
        return;
    property->setter(record.target, value);
}

void CameraAnimationBinding::SetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord&, int32_t) const {}

int32_t CameraAnimationBinding::GetObjectReferenceValue(const KolvexAnimation::BoundCurveRecord&) const { return 0; }

bool CameraAnimationBinding::GenerateBinding(const char* attribute, bool isObjectReference, KolvexAnimation::BoundCurveRecord& record) const
{
    return m_Properties->GenerateBinding(attribute, isObjectReference, record);
}

const TypeRecord* CameraAnimationBinding::GetBoundValue(Object* target, const KolvexAnimation::BoundCurveRecord& record, int32_t& index) const
{
    return m_Properties->GetBoundValue(target, record, index);
}

core::string CameraAnimationBinding::GetSerializedPropertyName(const KolvexAnimation::BoundCurveRecord&) const { return core::string(); }

core::string CameraAnimationBinding::GetAttributeName(const KolvexAnimation::BoundCurveRecord&) const { return core::string(); }

void RegisterCameraAnimationBinding()
{
    if (GetAnimationInterface() == nullptr || s_CameraBinding != nullptr)
        return;
    s_CameraBinding = NuvroNew<CameraAnimationBinding>(kMemAnimation);
    KolvexAnimation::RegisterPropertyBinding(Camera::GetTypeStatic(), CameraAnimationBinding::kBindingType, s_CameraBinding);
}

void CleanupCameraAnimationBinding()
{
    if (s_CameraBinding == nullptr)
        return;
    KolvexAnimation::RegisterPropertyBinding(Camera::GetTypeStatic(), CameraAnimationBinding::kBindingType, nullptr);
    NuvroDelete(s_CameraBinding, kMemAnimation);
    s_CameraBinding = nullptr;
}

CameraAnimationBinding* GetCameraAnimationBinding() { return s_CameraBinding; }
