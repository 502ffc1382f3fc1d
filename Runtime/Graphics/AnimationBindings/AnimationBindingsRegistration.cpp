// The renderer animation bindings join the engine once it has started (the animation
// system installs its interface while modules register) and leave it at clean-up.

#include "Runtime/Graphics/AnimationBindings/RendererAnimationBindings.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterRendererBindingCallbacks(ModuleCallbackRegistry&)
{
    GetGlobalCallbacks().didInitialiseEngine.RegisterOnce(&RegisterRendererAnimationBindings);
    GetGlobalCallbacks().afterCleanupObjects.RegisterOnce(&CleanupRendererAnimationBindings);
}

ModuleDeclaration s_RendererAnimationBindingsModule("RendererAnimationBindings", &RegisterRendererBindingCallbacks);
} // namespace
