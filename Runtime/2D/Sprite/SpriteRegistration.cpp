// What this folder adds to the engine: the sprite class and the 9-slice and tiled
// geometry the sprite renderers draw in their sliced and tiled modes.

#include "Runtime/2D/Sprite/Sprite.h"
#include "Runtime/2D/Sprite/SpriteTilingGeometry.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterSpriteModule(ModuleCallbackRegistry&)
{
    RegisterSpriteClass();
    InstallSpriteTilingGeometry();
}

ModuleDeclaration s_SpriteModule("Sprite", &RegisterSpriteModule);
} // namespace
