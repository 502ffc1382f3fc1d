#pragma once
// The splash a VR device shows in the headset while the first scene loads. The device
// makes it (through its splash factory when one is set, else the built-in splash), updates
// it once a frame from the registry's update and deletes it as soon as an update answers
// false, or at shutdown.

#include <cstdint>

#include "Runtime/Math/Color.h"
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

// How a splash shows: the built-in defaults, which a device's own factory may change.
struct VRSplashScreenParameters
{
    // 1: the splash lazily follows the head; 0: it stays where it first showed.
    int32_t followMode = 1;
    bool loadAsynchronously = true;
    // Seconds from the start to the end of the fade.
    float duration = 4.5f;
    ColorRGBAf backgroundColor = ColorRGBAf(0.3019608f, 0.3019608f, 0.3019608f, 1.0f);
    // Metres in front of the camera.
    float distance = 1.0f;
    Vector3f cameraPosition = Vector3f(0.0f, 0.0f, 0.0f);
    // Seconds of the fade at the end of the duration.
    float fadeDuration = 0.0f;
    bool quitOnEscape = false;
};

// The built-in splash over the engine's scene objects. The library that builds it installs
// the maker when it registers; without it a device without a factory shows no splash.
typedef VRSplashScreen* (*VRBuiltinSplashScreenMaker)(const VRSplashScreenParameters& parameters);
void SetBuiltinVRSplashScreenMaker(VRBuiltinSplashScreenMaker maker);
VRBuiltinSplashScreenMaker GetBuiltinVRSplashScreenMaker();
// The built-in splash with these parameters; null without a maker.
VRSplashScreen* MakeBuiltinVRSplashScreen(const VRSplashScreenParameters& parameters);
