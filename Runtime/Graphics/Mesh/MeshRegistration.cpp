// The mesh classes of this folder join the engine with the core module.

#include "Runtime/Graphics/Mesh/Mesh.h"
#include "Runtime/Graphics/Mesh/MeshFilter.h"
#include "Runtime/Graphics/Mesh/MeshRenderNodeDraw.h"
#include "Runtime/Graphics/Mesh/MeshRenderer.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterGraphicsMeshClasses(ModuleCallbackRegistry&)
{
    InstallSharedMeshDataReleaser();
    InstallMeshRenderNodeDrawing();
    RegisterMeshClass();
    RegisterMeshFilterClass();
    RegisterMeshRendererClass();
}

ModuleDeclaration s_GraphicsMeshModule("GraphicsMeshes", &RegisterGraphicsMeshClasses);
}
