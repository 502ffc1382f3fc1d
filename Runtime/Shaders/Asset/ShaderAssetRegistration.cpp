// The shader asset classes of this folder join the engine with the core module, with the
// keyword registry and the shader services of the device layer, set up when the module
// starts, and the global shader property sheet, which lives while the engine's graphics run.

#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Shaders/Asset/ComputeShader.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/ShaderGfxDeviceServices.h"
#include "Runtime/Shaders/ShaderKeywords.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// Whether the engine made the global context; one a test or tool made stays theirs.
bool s_EngineMadeGlobalPassContext = false;
// Likewise for the keyword registry.
bool s_ModuleMadeKeywordRegistry = false;

// Before any shader loads: shaders turn their keyword names into indices as they load.
void CreateKeywordRegistryWithModule()
{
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
