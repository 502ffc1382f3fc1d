// The render loops join the engine once graphics are up: cameras then render through
// them, and the render manager's walk culls and renders each camera. They leave with
// the objects at shut-down, taking the sky's buffers with them.

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void InstallRenderLoopsAfterGraphics() { InstallCameraRenderLoops(); }

void UninstallRenderLoopsAfterObjects()
{
    UninstallCameraRenderLoops();
    ReleaseSkyboxBuffers();
}

void RegisterCameraRenderLoopsModule(ModuleCallbackRegistry&)
{
    GetGlobalCallbacks().didInitialiseEngineGraphics.Register(&InstallRenderLoopsAfterGraphics);
    GetGlobalCallbacks().afterCleanupObjects.Register(&UninstallRenderLoopsAfterObjects);
}

ModuleDeclaration s_CameraRenderLoopsModule("CameraRenderLoops", &RegisterCameraRenderLoopsModule);
} // namespace
