// What this folder adds to the engine: while the module runs, every camera culls through
// the lighting culling driver.

#include "Runtime/Graphics/RenderScene/Culling/SceneCullingDriver.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void StartSceneCullingModule() { SetCameraCullingDriver(&GetLightingCullingDriver()); }

void StopSceneCullingModule()
{
    if (GetCameraCullingDriver() == &GetLightingCullingDriver())
        SetCameraCullingDriver(nullptr);
}

void RegisterSceneCullingModule(ModuleCallbackRegistry& registry)
{
    registry.moduleInitialize.Register(&StartSceneCullingModule);
    registry.moduleCleanup.Register(&StopSceneCullingModule);
}

ModuleDeclaration s_SceneCullingModule("SceneCulling", &RegisterSceneCullingModule);
} // namespace
