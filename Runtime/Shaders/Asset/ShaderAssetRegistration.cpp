// The shader asset classes of this folder join the engine with the core module.

#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Shaders/Asset/ComputeShader.h"
#include "Runtime/Shaders/Asset/ScriptMapper.h"
#include "Runtime/Shaders/Asset/Shader.h"

namespace
{
void RegisterShaderAssetClasses(ModuleCallbackRegistry&)
{
    RegisterShaderClasses();
    RegisterComputeShaderClass();
    RegisterScriptMapperClass();
}

ModuleDeclaration s_ShaderAssetModule("ShaderAssets", &RegisterShaderAssetClasses);
} // namespace
