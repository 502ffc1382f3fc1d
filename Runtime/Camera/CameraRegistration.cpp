// The camera module's classes join the engine with the core module: the camera and the
// graphics settings, whose class initialisation creates the render manager, the skybox
// and the projector; render-texture code and the renderers' per-type callbacks learn of
// cameras here, the scene's LOD groups take culling's first LOD slot, and the time step
// of the player loop keeps the motion vectors' previous frame. The reflection probe
// manager starts and stops with the modules.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraStackRenderingState.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Projector.h"
#include "Runtime/Camera/ReflectionProbe.h"
#include "Runtime/Camera/ReflectionProbeUpdates.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/SceneLODManager.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Graphics/RenderScene/BaseRenderer.h"
#include "Runtime/Misc/CorePlayerLoopCallbacks.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterCameraModuleClasses(ModuleCallbackRegistry& registry)
{
    RegisterCameraClass();
    RegisterGraphicsSettingsClass();
    RegisterSkyboxClass();
    RegisterProjectorClass();
    RegisterReflectionProbeClass();
    InstallCameraRenderTargetFunctions();
    InstallCameraStackHooks();
    SetCurrentCameraDataFunction(&GetRenderingCameraData);
    InstallSceneLODManager();
    SetPlayerUpdateTimeHook(&UpdateMotionVectorFrame);
    registry.moduleInitialize.Register(&InstallReflectionProbeUpdates);
    registry.moduleCleanup.Register(&UninstallReflectionProbeUpdates);
}

ModuleDeclaration s_CameraModule("Camera", &RegisterCameraModuleClasses);
}
