// The "Video" module: its classes, the module's descriptor with its initialised flag, and
// its start and end with the engine.

#include "Modules/Video/VideoClip.h"
#include "Modules/Video/VideoManager.h"
#include "Modules/Video/VideoPlayer.h"
#include "Modules/Video/VideoTexture.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
ModuleDescriptor s_VideoModule = {"Video", false};

void RegisterVideo(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_VideoModule);
    registry.moduleInitialize.Register(&VideoModuleInitialize);
    registry.moduleCleanup.Register(&VideoModuleCleanup);
    RegisterVideoClipClass();
    RegisterVideoPlayerClass();
    RegisterVideoTextureClasses();
}

ModuleDeclaration s_VideoDeclaration("Video", &RegisterVideo);
} // namespace
