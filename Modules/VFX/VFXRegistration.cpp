// The "VFX" module: its classes and its descriptor with the initialised flag.

#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
ModuleDescriptor s_VFXModule = {"VFX", false};

void RegisterVFXHook() {}

void RegisterVFX(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_VFXModule, &RegisterVFXHook);
    RegisterVisualEffectAssetClass();
}

ModuleDeclaration s_VFXDeclaration("VFX", &RegisterVFX);
} // namespace
