// What this folder adds to the engine: the sprite class and the 9-slice and tiled
// geometry the sprite renderers draw in their sliced and tiled modes, and the draw
// routine of sprite nodes.

#include "Runtime/2D/Sprite/Sprite.h"
#include "Runtime/2D/Sprite/SpriteDrawing.h"
#include "Runtime/2D/Sprite/SpriteTilingGeometry.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterSpriteModule(ModuleCallbackRegistry&)
{
    RegisterSpriteClass();
    InstallSpriteTilingGeometry();
    InstallSpriteDrawing();
}

ModuleDeclaration s_SpriteModule("Sprite", &RegisterSpriteModule);
} // namespace
