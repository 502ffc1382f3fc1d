#pragma once
// The splash a VR device shows in the headset while the first scene loads. The device
// makes it (through its splash factory when one is set), updates it once a frame from
// the registry's update and deletes it as soon as an update answers false, or at
// shutdown.

#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"

// Told at every follow step: the head's rotation, the splash's offset from the camera
// and how fast that offset moves.
typedef void (*VRSplashTransformCallback)(const Quaternionf& headRotation, const Vector3f& offset, const Vector3f& offsetVelocity);

class VRSplashScreen
{
public:
    virtual ~VRSplashScreen() = default;
    // One frame of the splash; false once it is over and may be deleted.
    virtual bool Update(VRSplashTransformCallback transformCallback) = 0;
};

// Makes the splash that replaces the built-in one; null makes none.
typedef VRSplashScreen* (*VRSplashScreenFactory)();
