// The render loops join the engine once graphics are up: cameras then render through
// them, the render manager's walk culls and renders each camera, and the player loop's
// "PostLateUpdate/UpdateAllRenderers" brings renderers up to date. They leave with
// the objects at shut-down, taking the sky's buffers with them.

#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/RenderLoops/ForwardRenderLoopPasses.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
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
    GetGlobalCallbacks().didInitialiseEngineGraphics.Register(&InstallRenderLoopsAfterGraphics);
    GetGlobalCallbacks().afterCleanupObjects.Register(&UninstallRenderLoopsAfterObjects);
}

ModuleDeclaration s_CameraRenderLoopsModule("CameraRenderLoops", &RegisterCameraRenderLoopsModule);
} // namespace
