// What the Vuforia provider adds to the engine: its device definition, registered with
// the VR device registry's built-in providers.

#include "Runtime/Modules/ModuleRegistration.h"
#include "Modules/XR/VR/VRDeviceRegistry.h"
#include "Modules/XR/VR/Vuforia/VRVuforia.h"

namespace
{
void RegisterVuforiaDefinition()
{
    RegisterVuforiaDevice();
}

void RegisterVuforiaModule(ModuleCallbackRegistry&)
{
    AddVRBuiltinDeviceRegistration(&RegisterVuforiaDefinition);
}

ModuleDeclaration s_VuforiaDeclaration("VRVuforia", &RegisterVuforiaModule);
} // namespace
