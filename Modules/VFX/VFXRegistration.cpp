// The "VFX" module: its classes, its descriptor with the initialised flag, and the engine
// hooks of the VFX manager (the frame update, camera processing, graphics start and
// clean-up).

#include "Modules/VFX/Public/VFXManager.h"
#include "Modules/VFX/Public/VFXRenderer.h"
#include "Modules/VFX/Public/VisualEffect.h"
#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Runtime/GfxDevice/PluginInterface.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
ModuleDescriptor s_VFXModule = {"VFX", false};

// The manager is looked up on each call, as in the other hooks, so a hook that fires while there
// is none does nothing.
void VFXUpdate()
{
    if (VFXManager* manager = GetVFXManager())
        manager->Update();
}

void VFXReleaseGraphicsResources()
{
    if (VFXManager* manager = GetVFXManager())
        manager->ReleaseGraphicsResources();
}

// Other device events are ignored; only a destroyed device makes the manager give up its graphics
// resources.
void VFXGraphicsDeviceEvent(int eventType)
{
    if (eventType == kGfxDeviceEventDestroyed)
        VFXReleaseGraphicsResources();
}

void VFXGraphicsInitialized()
{
    if (VFXManager* manager = GetVFXManager())
        manager->OnGraphicsInitialized();
}

// The callback slot carries an untyped pointer, so whoever raises it must pass a Camera.
void VFXCameraWillRender(void* camera)
{
    if (VFXManager* manager = GetVFXManager())
        manager->ProcessCamera(static_cast<Camera*>(camera));
}

// RemoveVFXHooks must undo each entry made here, or a callback would stay registered after the
// manager class is gone.
void InstallVFXHooks()
{
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateVFXUpdate, &VFXUpdate);
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.cleanupObjects.RegisterOnce(&VFXReleaseGraphicsResources);
    callbacks.graphicsDeviceEvent.RegisterOnce(&VFXGraphicsDeviceEvent);
    callbacks.didInitialiseEngineGraphics.RegisterOnce(&VFXGraphicsInitialized);
    callbacks.cameraWillRender.RegisterOnce(&VFXCameraWillRender);
}

void RemoveVFXHooks()
{
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateVFXUpdate, nullptr);
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.cleanupObjects.Unregister(&VFXReleaseGraphicsResources);
    callbacks.graphicsDeviceEvent.Unregister(&VFXGraphicsDeviceEvent);
    callbacks.didInitialiseEngineGraphics.Unregister(&VFXGraphicsInitialized);
    callbacks.cameraWillRender.Unregister(&VFXCameraWillRender);
}

// The hooks are not installed here: they are handed to the manager's class registration, which
// ties them to that class.
void RegisterVFX(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_VFXModule);
    RegisterVisualEffectAssetClass();
    RegisterVisualEffectClass();
    RegisterVFXRendererClass();
    RegisterVFXManagerClass(&InstallVFXHooks, &RemoveVFXHooks);
}

// The constructor of this static object announces the module during static initialisation, so
// nothing has to call RegisterVFX by name.
ModuleDeclaration s_VFXDeclaration("VFX", &RegisterVFX);
} // namespace
