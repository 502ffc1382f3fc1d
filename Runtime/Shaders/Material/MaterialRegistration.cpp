// The material and shader variant collection classes join the engine with the core
// module. The module installs the material access renderers fill their nodes through and
// the material answers camera rendering asks for, and moves materials off a destroyed
// shader onto the error shader.

#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Material/EngineCameraMaterialQueries.h"
#include "Runtime/Shaders/Material/EngineMaterialAccess.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Material/ShaderVariantCollection.h"

namespace
{
void ForgetMaterialsAtCleanup()
{
    Material::ForgetBuiltinMaterials();
}

void RegisterMaterialClasses(ModuleCallbackRegistry&)
{
    RegisterMaterialClass();
    RegisterShaderVariantCollectionClass();
    SetMaterialAccess(&GetEngineMaterialAccess());
    SetCameraMaterialQueries(&GetEngineCameraMaterialQueries());
    Shader::SetShaderGoneCallback(&Material::ReplaceDestroyedShader);
    GetGlobalCallbacks().cleanupObjects.Register(&ForgetMaterialsAtCleanup);
}

ModuleDeclaration s_MaterialModule("Materials", &RegisterMaterialClasses);
} // namespace
