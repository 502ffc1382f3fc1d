// The "Umbra" module: the occlusion classes, and while the module runs the kit glue and
// the renderer scene's source of baked occlusion data.

#include "Runtime/Camera/OcclusionCullingSettings.h"
#include "Runtime/Camera/OcclusionKitGlue.h"
#include "Runtime/Graphics/RenderScene/EngineRendererScene.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void StartOcclusionModule()
{
    InitializeUmbraModule();
    GetEngineRendererScene().SetStaticOcclusionSource(&GetOcclusionCullingSource());
}

void StopOcclusionModule()
{
    if (EngineRendererScene* scene = FindEngineRendererScene())
    {
        scene->ClearStaticScene();
        scene->SetStaticOcclusionSource(nullptr);
    }
    CleanupUmbraModule();
}

void RegisterOcclusionModule(ModuleCallbackRegistry& registry)
{
    RegisterOcclusionCullingClasses();
    registry.moduleInitialize.Register(&StartOcclusionModule);
    registry.moduleCleanup.Register(&StopOcclusionModule);
}

ModuleDeclaration s_UmbraModuleDeclaration("Umbra", &RegisterOcclusionModule);
} // namespace
