// The camera module's classes join the engine with the core module: the camera and the
// graphics settings, whose class initialisation creates the render manager, and the
// skybox; render-texture code learns of cameras here.

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterCameraModuleClasses(ModuleCallbackRegistry&)
{
    RegisterCameraClass();
    RegisterGraphicsSettingsClass();
    RegisterSkyboxClass();
    InstallCameraRenderTargetFunctions();
}

ModuleDeclaration s_CameraModule("Camera", &RegisterCameraModuleClasses);
}
