// The renderer classes of this folder join the engine with the core module.

#include "Runtime/Graphics/Renderer.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterGraphicsRendererClasses(ModuleCallbackRegistry&)
{
    RegisterRendererClass();
}

ModuleDeclaration s_GraphicsRendererModule("GraphicsRenderers", &RegisterGraphicsRendererClasses);
}
