// The "Video" module: its classes and the module's descriptor with its initialised flag.

#include "Modules/Video/VideoClip.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
ModuleDescriptor s_VideoModule = {"Video", false};

void RegisterVideo(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_VideoModule);
    RegisterVideoClipClass();
}

ModuleDeclaration s_VideoDeclaration("Video", &RegisterVideo);
} // namespace
