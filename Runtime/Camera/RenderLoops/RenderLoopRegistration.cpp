// The render loops join the engine once graphics are up: cameras then render through
// them, the render manager's walk culls and renders each camera, and the player loop's
// "PostLateUpdate/UpdateAllRenderers" brings renderers up to date. They leave with
// the objects at shut-down, taking the sky's buffers with them. The graphics settings'
// built-in shaders (halo, lens flare, screen-space shadows, motion vectors) get their
// hidden materials through the material classes.

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoopPasses.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Shaders/Asset/RuntimeShader.h"
#include "Runtime/Shaders/Asset/Shader.h"
#include "Runtime/Shaders/Material/Material.h"

namespace
{
constexpr uint32_t kBuiltinShaderMaterialHideFlags = 61;

template<typename T>
T* Resolve(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
}

int ActiveSubShaderPassCount(int32_t shaderID)
{
    const Shader* shader = Resolve<Shader>(shaderID);
    const RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return -1;
    const int subShader = shader->GetActiveSubShaderIndex();
    return subShader >= 0 && subShader < runtime->GetSubShaderCount() ? runtime->GetSubShader(subShader).GetPassCount() : -1;
}

int32_t CreateBuiltinShaderMaterial(int32_t shaderID)
{
    Shader* shader = Resolve<Shader>(shaderID);
    Material* material = shader != nullptr ? Material::CreateMaterial(shader, kBuiltinShaderMaterialHideFlags) : nullptr;
    return material != nullptr ? material->GetInstanceID() : 0;
}

int32_t MaterialShaderID(int32_t materialID)
{
    const Material* material = Resolve<Material>(materialID);
    const Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    return shader != nullptr ? shader->GetInstanceID() : 0;
}

void SetMaterialShaderID(int32_t materialID, int32_t shaderID)
{
    if (Material* material = Resolve<Material>(materialID))
        material->SetShader(Resolve<Shader>(shaderID));
}

void InstallRenderLoopsAfterGraphics()
{
    InstallCameraRenderLoops();
    SetRenderLoopPasses(&GetForwardRenderLoopPasses());
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateUpdateAllRenderers, &UpdateAllRenderers);
}

void UninstallRenderLoopsAfterObjects()
{
    SetPlayerLoopCallback(kPlayerLoopPostLateUpdateUpdateAllRenderers, nullptr);
    if (GetRenderLoopPasses() == &GetForwardRenderLoopPasses())
        SetRenderLoopPasses(nullptr);
    UninstallCameraRenderLoops();
    ReleaseSkyboxBuffers();
}

void RegisterCameraRenderLoopsModule(ModuleCallbackRegistry&)
{
    BuiltinShaderMaterialServices services;
    services.getActivePassCount = &ActiveSubShaderPassCount;
    services.createMaterial = &CreateBuiltinShaderMaterial;
    services.getMaterialShader = &MaterialShaderID;
    services.setMaterialShader = &SetMaterialShaderID;
    SetBuiltinShaderMaterialServices(services);
    GetGlobalCallbacks().didInitialiseEngineGraphics.RegisterOnce(&InstallRenderLoopsAfterGraphics);
    GetGlobalCallbacks().afterCleanupObjects.RegisterOnce(&UninstallRenderLoopsAfterObjects);
}

ModuleDeclaration s_CameraRenderLoopsModule("CameraRenderLoops", &RegisterCameraRenderLoopsModule);
} // namespace
