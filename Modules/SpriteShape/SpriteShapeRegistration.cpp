// What this module adds to the engine: the sprite shape renderer class, whose class set-up
// registers renderer type 10 with the renderer update and the render-node preparation and
// its "OnWillRenderObject" handler.

#include "Modules/SpriteShape/SpriteShapeRenderer.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterSpriteShapeModule(ModuleCallbackRegistry&) { RegisterSpriteShapeRendererClass(); }

ModuleDeclaration s_SpriteShapeModule("SpriteShape", &RegisterSpriteShapeModule);
} // namespace
