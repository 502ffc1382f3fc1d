// What this folder adds to the engine: the sprite class.

#include "Runtime/2D/Sprite/Sprite.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterSpriteModule(ModuleCallbackRegistry&)
{
    RegisterSpriteClass();
}

ModuleDeclaration s_SpriteModule("Sprite", &RegisterSpriteModule);
} // namespace
