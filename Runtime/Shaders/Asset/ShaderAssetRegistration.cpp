// The shader asset classes of this folder join the engine with the core module, with the
// global shader property sheet, which lives while the engine's graphics run.

#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Shaders/Asset/ComputeShader.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/ShaderPassContext.h"

namespace
{
// Whether the engine made the global context; one a test or tool made stays theirs.
bool s_EngineMadeGlobalPassContext = false;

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

void RegisterShaderAssetClasses(ModuleCallbackRegistry&)
{
    RegisterShaderClasses();
    RegisterComputeShaderClass();
    RegisterScriptMapperClass();
    SetEngineLifecycleStep(kEngineGraphicsStartShaderRuntime, &CreateGlobalPassContextWithGraphics);
    SetEngineLifecycleStep(kCleanupGlobalPropertySheet, &DestroyGlobalPassContextWithGraphics);
}

ModuleDeclaration s_ShaderAssetModule("ShaderAssets", &RegisterShaderAssetClasses);
} // namespace
