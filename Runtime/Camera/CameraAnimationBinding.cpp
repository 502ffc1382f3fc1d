/*
 * Lets animation curves read and write two lens floats of a camera through plain accessor
 * functions. The constructor enters the accessors in the binding's property table. One shared
 * instance is created on registration and handed to the animation system, and the pointer kept to
 * it makes a repeated registration or clean-up do nothing.
 */
#include "Runtime/Camera/CameraAnimationBinding.h"

#include <cmath>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
CameraAnimationBinding* s_CameraBinding = nullptr;

// The cast is unchecked, so the target must already be known to be a camera.
Camera& AsCamera(Object* target) { return *static_cast<Camera*>(target); }

float GetFieldOfView(Object* target)
{
    Camera& camera = AsCamera(target);
    // The factor 114.59156 is 2 * 180 / pi: it doubles the half angle and turns it into degrees. A
    // sensor 24 high at focal length 50 gives atan(0.24) * 114.59156, about 26.99.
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

CameraAnimationBinding::CameraAnimationBinding() : GenericPropertyBinding<16>(Camera::GetTypeStatic())
{
    const TypeRecord* floatType = GetCoreValueType("float");
    Properties().RegisterProperty("field of view", floatType, &GetFieldOfView, &SetFieldOfView, 0);
    Properties().RegisterProperty("m_FocalLength", floatType, &GetFocalLength, &SetFocalLength, 0);
}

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
    // With the pointer null again, a later registration can create a fresh binding.
    s_CameraBinding = nullptr;
}

CameraAnimationBinding* GetCameraAnimationBinding() { return s_CameraBinding; }
