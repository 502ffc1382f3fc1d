// The material and shader variant collection classes join the engine with the core
// module. The module installs the material access renderers fill their nodes through and
// the material answers camera rendering asks for, moves materials off a destroyed shader
// onto the error shader, and makes the fallback material once the engine's graphics are up.

#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Material/EngineCameraMaterialQueries.h"
#include "Runtime/Shaders/Material/EngineMaterialAccess.h"
#include "Runtime/Shaders/Material/Material.h"
#include "Runtime/Shaders/Material/ShaderVariantCollection.h"
#include "Runtime/Shaders/SharedMaterialData.h"

namespace
{
void ForgetMaterialsAtCleanup()
{
    Material::ForgetBuiltinMaterials();
    SharedMaterialData::FreePooledRecords();
}

void RegisterMaterialClasses(ModuleCallbackRegistry&)
{
    RegisterMaterialClass();
    RegisterShaderVariantCollectionClass();
    SetMaterialAccess(&GetEngineMaterialAccess());
    SetCameraMaterialQueries(&GetEngineCameraMaterialQueries());
    Shader::SetShaderGoneCallback(&Material::ReplaceDestroyedShader);
    // A restarted engine registers its modules again; each callback stays listed once.
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.cleanupObjects.Unregister(&ForgetMaterialsAtCleanup);
    callbacks.cleanupObjects.RegisterOnce(&ForgetMaterialsAtCleanup);
    callbacks.didInitialiseEngineGraphics.Unregister(&Material::CreateFallbackMaterial);
    callbacks.didInitialiseEngineGraphics.RegisterOnce(&Material::CreateFallbackMaterial);
}

ModuleDeclaration s_MaterialModule("Materials", &RegisterMaterialClasses);
} // namespace
