// What this folder adds to the engine: the sprite renderer class, whose class
// initialisation registers its transform update, its render-node steps, the mask stencil
// states' creation and its animation binding.

#include "Runtime/2D/SpriteRenderer/SpriteRenderer.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterSpriteRendererModule(ModuleCallbackRegistry&)
{
    RegisterSpriteRendererClass();
}

ModuleDeclaration s_SpriteRendererModule("SpriteRenderer", &RegisterSpriteRendererModule);
} // namespace
