// The "Terrain" module: the terrain, terrain data and terrain layer classes, and the
// module's descriptor. The terrain manager comes from the static initialisers below, so
// that it exists before the first terrain registers.

#include "Modules/Terrain/Public/Terrain.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TerrainLayer.h"
#include "Modules/Terrain/Public/TerrainManager.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
ModuleDescriptor s_TerrainModule = {"Terrain", false};

void RegisterTerrainHook() {}

void RegisterTerrainModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_TerrainModule, &RegisterTerrainHook);
    RegisterTerrainDataClass();
    RegisterTerrainLayerClass();
    RegisterTerrainClass();
}

ModuleDeclaration s_TerrainDeclaration("Terrain", &RegisterTerrainModule);

void InitializeTerrainManager(void*) { CreateTerrainManager(); }
void CleanupTerrainManager(void*) { DestroyTerrainManager(); }

struct TerrainManagerStaticInit
{
    TerrainManagerStaticInit() { StaticInitNode::Register(&node, &InitializeTerrainManager, &CleanupTerrainManager, 0, nullptr); }
    StaticInitNode node;
};
TerrainManagerStaticInit s_TerrainManagerStaticInit;
} // namespace
