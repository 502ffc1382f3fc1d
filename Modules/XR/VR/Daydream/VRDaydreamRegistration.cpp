// What the Cardboard and Daydream provider adds to the engine: its device definition,
// registered with the VR device registry's built-in providers.

#include "Runtime/Modules/ModuleRegistration.h"
#include "Modules/XR/VR/Daydream/VRDaydream.h"
#include "Modules/XR/VR/VRDeviceRegistry.h"

namespace
{
void RegisterCardboardDefinition()
{
    RegisterCardboardDevice();
}

void RegisterDaydreamModule(ModuleCallbackRegistry&)
{
    AddVRBuiltinDeviceRegistration(&RegisterCardboardDefinition);
}

ModuleDeclaration s_DaydreamDeclaration("VRDaydream", &RegisterDaydreamModule);
} // namespace
