// What the built-in splash adds to the engine: it becomes the splash of every VR device
// that brings no splash of its own.

#include "Runtime/Modules/ModuleRegistration.h"
#include "Modules/XR/VR/Splash/BuiltinVRSplashScreen.h"

namespace
{
void RegisterVRSplash(ModuleCallbackRegistry&)
{
    InstallBuiltinVRSplashScreen();
}

ModuleDeclaration s_VRSplashDeclaration("VRSplash", &RegisterVRSplash);
} // namespace
