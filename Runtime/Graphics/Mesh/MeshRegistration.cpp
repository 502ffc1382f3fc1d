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
