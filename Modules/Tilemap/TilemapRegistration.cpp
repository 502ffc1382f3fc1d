// The "Tilemap" module: the tilemap class and the module's descriptor with its
// initialised flag.

#include "Modules/Tilemap/Tilemap.h"
#include "Modules/Tilemap/TilemapChunks.h"
#include "Modules/Tilemap/TilemapCollider2D.h"
#include "Modules/Tilemap/TilemapRenderer.h"
#include "Runtime/Modules/ModuleRegistration.h"

namespace
{
ModuleDescriptor s_TilemapModule = {"Tilemap", false};

void RegisterTilemap(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_TilemapModule);
    RegisterTilemapClass();
    RegisterTilemapRendererClass();
    RegisterTilemapCollider2DClass();
    InstallTilemapSpriteResolver();
}

ModuleDeclaration s_TilemapDeclaration("Tilemap", &RegisterTilemap);
} // namespace
