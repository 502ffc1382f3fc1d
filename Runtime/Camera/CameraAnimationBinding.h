#pragma once
// The animation binding of cameras: two float properties that clips drive by name,
// "field of view" and "m_FocalLength". A physical camera derives its field of view from
// the focal length and sensor, so there the field of view reads as that derived angle
// and curves written to it are ignored.

#include "Runtime/BaseClasses/GenericPropertyBinding.h"

class CameraAnimationBinding final : public GenericPropertyBinding<16>
{
public:
    // The custom binding kind cameras are registered under; clips store it, so it never
    // changes once data exists.
    static constexpr int kBindingType = 30;

    CameraAnimationBinding();
};

// Run by the camera class's initialisation and clean-up. Registration creates the
// binding only when the animation module is present; clean-up withdraws it from the
// animation system before destroying it.
void RegisterCameraAnimationBinding();
void CleanupCameraAnimationBinding();
// The registered binding, or null.
CameraAnimationBinding* GetCameraAnimationBinding();
