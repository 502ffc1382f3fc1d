// What this folder adds to the engine: the sprite atlas class, whose class initialisation
// creates the sprite atlas manager and hands it the early update's atlas requests.

#include "Runtime/2D/SpriteAtlas/SpriteAtlas.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
void RegisterSpriteAtlasModule(ModuleCallbackRegistry&)
{
    RegisterSpriteAtlasClass();
}

ModuleDeclaration s_SpriteAtlasModule("SpriteAtlas", &RegisterSpriteAtlasModule);
} // namespace
