// The XR module's registration: at initialisation the manager is made, the kinds'
// prototypes handed to it, the engine events it answers registered and the frame
// callback lists installed in the player loop. Before the graphics device is created
// every kind publishes its plug-in interface and the manifests are read; after the
// engine's clean-up the manager goes; when the engine drops its run-time data the
// subsystems go and the script side's descriptors are made anew.

#include "Modules/XR/Subsystems/Camera/XRCameraSubsystem.h"
#include "Modules/XR/Subsystems/Depth/XRDepthSubsystem.h"
#include "Modules/XR/Subsystems/Example/XRExampleSubsystem.h"
#include "Modules/XR/Subsystems/Input/XRInputSubsystem.h"
#include "Modules/XR/Subsystems/Meshing/XRMeshSubsystem.h"
#include "Modules/XR/Subsystems/Planes/XRPlaneSubsystem.h"
#include "Modules/XR/Subsystems/Raycast/XRRaycastSubsystem.h"
#include "Modules/XR/Subsystems/ReferencePoints/XRReferencePointSubsystem.h"
#include "Modules/XR/Subsystems/Session/XRSessionSubsystem.h"
#include "Modules/XR/XRFrameCallbacks.h"
#include "Modules/XR/XRSubsystemManager.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
ModuleDescriptor s_XRModule = {"XR", false};
bool s_XRModuleInitialized = false;

void PrepareXRPlugins()
{
    XRSubsystemManager& manager = GetXRSubsystemManager();
    manager.RegisterProviderInterfaces();
    manager.LoadManifests();
}

void ReleaseXRManager()
{
    DestroyXRSubsystemManager();
}

// The engine drops its cached run-time data (the script side's classes among it): the
// subsystems go, and the script side gets its descriptor objects anew.
void RebuildAfterRuntimeDataRelease()
{
    if (XRSubsystemManager* manager = GetXRSubsystemManagerPtr())
    {
        manager->DestroyAllSubsystems();
        manager->CreateManagedDescriptors();
    }
}

void InitializeXRModule()
{
    if (s_XRModuleInitialized)
        return;
    s_XRModuleInitialized = true;
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    if (!callbacks.beforeCreateGraphicsDevice.Contains(&PrepareXRPlugins))
        callbacks.beforeCreateGraphicsDevice.RegisterOnce(&PrepareXRPlugins);
    if (!callbacks.afterCleanupObjects.Contains(&ReleaseXRManager))
        callbacks.afterCleanupObjects.RegisterOnce(&ReleaseXRManager);
    if (!callbacks.releaseRuntimeData.Contains(&RebuildAfterRuntimeDataRelease))
        callbacks.releaseRuntimeData.RegisterOnce(&RebuildAfterRuntimeDataRelease);
    // The kinds in the order their lists are read from every manifest.
    XRSubsystemManager& manager = GetXRSubsystemManager();
    manager.AddPrototype(std::make_unique<XRExampleSubsystemDescriptor>());
    manager.AddPrototype(std::make_unique<XRCameraSubsystemDescriptor>());
    manager.AddPrototype(std::make_unique<XRDepthSubsystemDescriptor>());
    manager.AddPrototype(std::make_unique<xr::MeshSubsystemDescriptor>());
    manager.AddPrototype(std::make_unique<XRInputSubsystemDescriptor>());
    manager.AddPrototype(std::make_unique<XRPlaneSubsystemDescriptor>());
    manager.AddPrototype(std::make_unique<XRRaycastSubsystemDescriptor>());
    manager.AddPrototype(std::make_unique<XRReferencePointSubsystemDescriptor>());
    manager.AddPrototype(std::make_unique<XRSessionSubsystemDescriptor>());
    InstallXRFrameCallbacks();
}

void CleanupXRModule()
{
    s_XRModuleInitialized = false;
    UninstallXRFrameCallbacks();
    DestroyXRSubsystemManager();
}

void RegisterXR(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_XRModule);
    registry.moduleInitialize.Register(&InitializeXRModule);
    registry.moduleCleanup.Register(&CleanupXRModule);
}

ModuleDeclaration s_XRDeclaration("XR", &RegisterXR);
} // namespace
