// The camera module's classes join the engine with the core module: the camera and the
// graphics settings, whose class initialisation creates the render manager.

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
}

ModuleDeclaration s_CameraModule("Camera", &RegisterCameraModuleClasses);
}
