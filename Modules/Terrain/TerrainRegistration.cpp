// The "Terrain" module: the terrain, terrain data, terrain layer and tree wind asset
// classes, and the module's descriptor. The terrain manager and the local wind manager
// come from the static initialisers below, so that they exist before the first terrain
// or wind asset loads.

#include "Modules/Terrain/Public/DetailRenderer.h"
#include "Modules/Terrain/Public/QuadTreeBatchedNodeRenderer.h"
#include "Modules/Terrain/Public/QuadTreeNodeRenderer.h"
#include "Modules/Terrain/Public/SpeedTreeLocalWind.h"
#include "Modules/Terrain/Public/SpeedTreeWindAsset.h"
#include "Modules/Terrain/Public/Terrain.h"
#include "Modules/Terrain/Public/TerrainData.h"
#include "Modules/Terrain/Public/TerrainLayer.h"
#include "Modules/Terrain/Public/TerrainManager.h"
#include "Modules/Terrain/Public/TerrainShaderProperties.h"
#include "Modules/Terrain/Public/Tree.h"
#include "Runtime/Modules/ModuleRegistration.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
ModuleDescriptor s_TerrainModule = {"Terrain", false};

void RegisterTerrainModule(ModuleCallbackRegistry& registry)
{
    RegisterModuleCallbacks(registry, s_TerrainModule);
    RegisterTerrainDataClass();
    RegisterTerrainLayerClass();
    RegisterTerrainClass();
    RegisterSpeedTreeWindAssetClass();
    RegisterTreeClass();
}

ModuleDeclaration s_TerrainDeclaration("Terrain", &RegisterTerrainModule);

void InitializeTerrainManager(void*)
{
    CreateTerrainManager();
    CreateQuadTreeNodeRendererPool();
    CreateQuadTreeBatchedNodeRendererPool();
    CreateDetailPatchNodePool();
    InitializeTreeClass();
}
void CleanupTerrainManager(void*)
{
    DestroyTerrainManager();
    DestroyQuadTreeNodeRendererPool();
    DestroyQuadTreeBatchedNodeRendererPool();
    DestroyDetailPatchNodePool();
    DestroyTerrainShaderProperties();
    CleanupTreeClass();
}

struct TerrainManagerStaticInit
{
    TerrainManagerStaticInit() { StaticInitNode::Register(&node, &InitializeTerrainManager, &CleanupTerrainManager, 0, nullptr); }
    StaticInitNode node;
};
TerrainManagerStaticInit s_TerrainManagerStaticInit;

void InitializeLocalWindManager(void*) { CreateSpeedTreeLocalWindManager(); }
void CleanupLocalWindManager(void*) { DestroySpeedTreeLocalWindManager(); }

struct LocalWindManagerStaticInit
{
    LocalWindManagerStaticInit() { StaticInitNode::Register(&node, &InitializeLocalWindManager, &CleanupLocalWindManager, 1, nullptr); }
    StaticInitNode node;
};
LocalWindManagerStaticInit s_LocalWindManagerStaticInit;
} // namespace
