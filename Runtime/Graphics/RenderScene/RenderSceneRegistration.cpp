// What this folder adds to the engine: the occlusion portal and area classes, and the
// renderer scene, made when the modules start and freed when they stop; leaving play mode
// drops the renderers added after culling.

#include "Runtime/Graphics/RenderScene/EngineRendererScene.h"
#include "Runtime/Graphics/RenderScene/OcclusionArea.h"
#include "Runtime/Graphics/RenderScene/OcclusionPortal.h"
#include "Runtime/Misc/EngineInitialization.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void StartRendererScene() { GetEngineRendererScene(); }
void StopRendererScene() { DestroyEngineRendererScene(); }
void ClearIntermediateRenderers()
{
    if (EngineRendererScene* scene = FindEngineRendererScene())
        scene->ClearIntermediateRenderers();
}

void RegisterRenderSceneModule(ModuleCallbackRegistry& registry)
{
    RegisterOcclusionPortalClass();
    RegisterOcclusionAreaClass();
    registry.moduleInitialize.Register(&StartRendererScene);
    registry.moduleCleanup.Register(&StopRendererScene);
    SetEngineLifecycleStep(kExitPlayModeClearIntermediateRenderers, &ClearIntermediateRenderers);
}

ModuleDeclaration s_RenderSceneModule("RenderScene", &RegisterRenderSceneModule);
} // namespace
