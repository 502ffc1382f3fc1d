// The shader asset classes of this folder join the engine with the core module, with the
// keyword and tag registries and the shader services of the device layer, set up when the module
// starts, and the global shader property sheet, which lives while the engine's graphics run.

#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Shaders/Asset/ComputeShader.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/ShaderGfxDeviceServices.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Runtime/Shaders/ShaderTags.h"

namespace
{
// Whether the engine made the global context; one a test or tool made stays theirs.
bool s_EngineMadeGlobalPassContext = false;
// Likewise for the keyword and the tag registry.
bool s_ModuleMadeKeywordRegistry = false;
bool s_ModuleMadeTagRegistry = false;

// Before any shader loads: shaders turn their keyword names into indices, and the tags
// of their passes (light modes, shadow filters) into tag ids, as they load.
void CreateKeywordRegistryWithModule()
{
    if (!ShaderTag::IsRegistryCreated())
    {
        ShaderTag::InitializeRegistry();
        s_ModuleMadeTagRegistry = true;
    }
    if (ShaderKeywordRegistry::IsCreated())
        return;
    ShaderKeywordRegistry::Create();
    s_ModuleMadeKeywordRegistry = true;
}

void DestroyKeywordRegistryWithModule()
{
    if (s_ModuleMadeKeywordRegistry)
        ShaderKeywordRegistry::Destroy();
    s_ModuleMadeKeywordRegistry = false;
    if (s_ModuleMadeTagRegistry)
        ShaderTag::CleanupRegistry();
    s_ModuleMadeTagRegistry = false;
}

// The device layer names program parameters through the shader property names: a device
// and programs made after the engine's start then hand the materials' values on.
void InstallShaderServicesWithModule() { InstallShaderGfxDeviceServices(); }

void CreateGlobalPassContextWithGraphics()
{
    if (GetGlobalShaderPassContext() != nullptr)
        return;
    ShaderPassContext::CreateGlobal();
    s_EngineMadeGlobalPassContext = true;
}

void DestroyGlobalPassContextWithGraphics()
{
    if (s_EngineMadeGlobalPassContext)
        ShaderPassContext::DestroyGlobal();
    s_EngineMadeGlobalPassContext = false;
}

void RegisterShaderAssetClasses(ModuleCallbackRegistry& registry)
{
    registry.moduleInitialize.Register(&CreateKeywordRegistryWithModule);
    registry.moduleInitialize.Register(&InstallShaderServicesWithModule);
    registry.moduleCleanup.Register(&DestroyKeywordRegistryWithModule);
    RegisterShaderClasses();
    RegisterComputeShaderClass();
    RegisterScriptMapperClass();
    SetEngineLifecycleStep(kEngineGraphicsStartShaderRuntime, &CreateGlobalPassContextWithGraphics);
    SetEngineLifecycleStep(kCleanupGlobalPropertySheet, &DestroyGlobalPassContextWithGraphics);
}

ModuleDeclaration s_ShaderAssetModule("ShaderAssets", &RegisterShaderAssetClasses);
} // namespace
