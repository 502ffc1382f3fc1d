// The mesh classes of this folder join the engine with the core module, with the interned
// vertex formats, which live while the engine's graphics run: their cached declarations
// belong to the device of that run. New primitives get their built-in meshes here.

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodeDraw.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Graphics/Mesh/MeshVertexFormat.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/TransientDynamicVBO.h"
#include "Runtime/Graphics/TextureStreamingManager.h"
#include "Runtime/Misc/BuiltinResourceRegistry.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void InternVertexFormatsWithGraphics() { GetMeshVertexFormatManager(); }
void ForgetVertexFormatsWithGraphics() { GetMeshVertexFormatManager().Clear(); }

// A missing resource leaves the filter empty (the registry has said why).
void SetPrimitiveMesh(GameObject& primitive, const char* meshResourceName)
{
    if (MeshFilter* filter = primitive.QueryComponent<MeshFilter>())
        filter->SetMesh(GetBuiltinResourceRegistry().GetResource<Mesh>(core::string(meshResourceName)));
}

// The mesh whose UV sets and density the mip streaming weighs a renderer's textures by:
// the mesh filter's shared mesh, else the skinned mesh renderer's.
bool QueryStreamingRendererMesh(Renderer& renderer, StreamingRendererMesh& out)
{
    GameObject* gameObject = renderer.GetGameObject();
    const MeshFilter* filter = gameObject != nullptr ? gameObject->QueryComponent<MeshFilter>() : nullptr;
    Mesh* mesh = filter != nullptr ? filter->GetSharedMesh().Get() : nullptr;
    if (mesh == nullptr && gameObject != nullptr)
        if (const SkinnedMeshRenderer* skinned = gameObject->QueryComponent<SkinnedMeshRenderer>())
            mesh = skinned->GetMesh();
    if (mesh == nullptr)
        return false;
    const uint32_t channels = mesh->GetAvailableChannels();
    out.hasUV0 = (channels & (1u << kShaderChannelTexCoord0)) != 0;
    out.hasUV1 = (channels & (1u << kShaderChannelTexCoord1)) != 0;
    out.metric[0] = mesh->GetMeshMetric(0);
    out.metric[1] = mesh->GetMeshMetric(1);
    return true;
}

void RegisterGraphicsMeshClasses(ModuleCallbackRegistry&)
{
    SetStreamingRendererMeshQuery(&QueryStreamingRendererMesh);
    SetEngineLifecycleStep(kEngineGraphicsInternVertexFormats, &InternVertexFormatsWithGraphics);
    SetEngineLifecycleStep(kCleanupVertexFormats, &ForgetVertexFormatsWithGraphics);
    InstallSharedMeshDataReleaser();
    InstallMeshRenderNodeDrawing();
    TransientDynamicVBO::InstallFactory();
    RegisterMeshClass();
    RegisterMeshFilterClass();
    RegisterMeshRendererClass();
    RegisterSkinnedMeshRendererClass();
    GetPrimitiveHooks().setMesh = &SetPrimitiveMesh;
}

ModuleDeclaration s_GraphicsMeshModule("GraphicsMeshes", &RegisterGraphicsMeshClasses);
}
