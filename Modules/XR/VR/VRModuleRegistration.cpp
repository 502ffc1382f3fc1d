// What the VR module adds to the engine: the WorldAnchor class, and the VR device
// registry between the module's initialise and clean-up.

#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Modules/XR/VR/HoloLens/WorldAnchor.h"
#include "Modules/XR/VR/VRDeviceRegistry.h"
#include "Modules/XR/VR/VRModule.h"

namespace
{
ModuleDescriptor s_VRModule = {"VR", false};
bool s_RegistryCreated = false;

void RegisterVR(ModuleCallbackRegistry& registry)
{
    RegisterWorldAnchorClass();
    RegisterModuleCallbacks(registry, s_VRModule);
    registry.moduleInitialize.Register(&InitializeVRModule);
    registry.moduleCleanup.Register(&CleanupVRModule);
}

ModuleDeclaration s_VRDeclaration("VR", &RegisterVR);
} // namespace

void InitializeVRModule()
{
    if (s_RegistryCreated)
        return;
    s_RegistryCreated = true;
    CreateVRDeviceRegistry();
}

void CleanupVRModule()
{
    if (!s_RegistryCreated)
        return;
    s_RegistryCreated = false;
    DestroyVRDeviceRegistry();
}
