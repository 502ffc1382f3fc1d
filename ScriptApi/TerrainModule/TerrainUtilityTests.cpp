// Automatic neighbour connection over the engine's terrains: side-by-side tiles, an
// occupied tile, groups, terrains that do not auto-connect, rounding of tile indexes and
// terrains of different sizes.

#include "Runtime/Scripting/EngineScriptManagerTestSupport.h"
#include "ScriptApi/TerrainModule/TerrainUtility.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "Modules/Terrain/Bindings/TerrainBindings.h"
#include "Modules/Terrain/Public/TerrainCullRecords.h"
#include "Modules/Terrain/Public/TerrainManager.h"
#include "Modules/Terrain/TerrainTestFixture.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Logging/LogCapture.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Nova/GameObjectBindings.h"
#include "Runtime/Nova/TransformScriptCalls.h"
#include "Runtime/ScriptBindings/FeatureModuleScriptClasses.h"
#include "Runtime/Scripting/NovaManager.h"
#include "Runtime/Scripting/ScriptingLogBindings.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
namespace Script = NuvroEngine;
using Script::Experimental::TerrainAPI::TerrainUtility;
using TileMap = TerrainUtility::TerrainTileMap;

// Runs the script-side terrain code against native terrains. Place puts them on a grid measured in
// tiles, and ScriptOf gives the script object to compare with what a tile map holds.
class TerrainUtilityTest : public TerrainTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        TerrainTest::RegisterMoreTestClasses();
        RegisterNovaManagerClass();
    }
    // The runtime domain exists before the internal calls are registered and the script manager is
    // made. TearDown goes the other way: manager, runtime, hooks, then the base fixture.
    void SetUp() override
    {
        TerrainTest::SetUp();
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Terrain auto-connection tests");
        RegisterTerrainInternalCalls();
        RegisterGameObjectInternalCalls();
        RegisterTransformInternalCalls();
        RegisterScriptLogInternalCalls();
        m_Scripts = NewEngineScriptManager({"NuvroEngine.dll", "NuvroEngine.CoreModule.dll", "NuvroEngine.TerrainModule.dll"});
        m_Data = MakeTerrainData();
        // Place multiplies tile coordinates by this size, so whole numbers put terrains made from
        // m_Data edge to edge.
        m_Size = m_Data->GetHeightmap().GetSize();
    }
    void TearDown() override
    {
        ::Object::DestroyPersistentAware(m_Scripts);
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
        TerrainTest::TearDown();
    }
    // An auto-connecting terrain of the group at (x, z) tiles of the default size.
    Terrain* Place(float tileX, float tileZ, int32_t group = 0, bool autoConnect = true, TerrainData* data = nullptr)
    {
        Terrain* terrain = MakeTerrain(data != nullptr ? data : m_Data);
        terrain->SetGroupingID(group);
        terrain->SetAllowAutoConnect(autoConnect);
        TransformOf(terrain->GetGameObject())->SetPosition(Vector3f(tileX * m_Size.x, 0, tileZ * m_Size.z));
        return terrain;
    }
    // Tile maps refer to script objects while the tests create native terrains, so the wrapper is
    // needed for a comparison by pointer.
    static Script::Terrain* ScriptOf(Terrain* terrain) { return static_cast<Script::Terrain*>(Scripting::GetScriptingWrapper(terrain)); }

    NovaManager* m_Scripts = nullptr;
    TerrainData* m_Data = nullptr;
    Vector3f m_Size;
};

// The other group's terrain stands right beside east, and the manual one right beside west.
// Position alone would connect both; the grouping ID and the auto-connect flag keep them apart.
TEST_F(TerrainUtilityTest, SideBySideTerrainsOfAGroupBecomeNeighboursAndOtherGroupsStayApart)
{
    Terrain* west = Place(0, 0);
    Terrain* east = Place(1, 0);
    Terrain* north = Place(0, 1);
    Terrain* otherGroup = Place(2, 0, 7);
    Terrain* manual = Place(-1, 0, 0, false);
    manual->SetNeighbors(west, nullptr, nullptr, nullptr);

    TerrainUtility::AutoConnect();
    EXPECT_EQ(west->GetRightNeighbor(), east);
    EXPECT_EQ(east->GetLeftNeighbor(), west);
    EXPECT_EQ(west->GetTopNeighbor(), north);
    EXPECT_EQ(north->GetBottomNeighbor(), west);
    EXPECT_EQ(west->GetLeftNeighbor(), nullptr) << "the terrain that does not auto-connect is no neighbour";
    EXPECT_EQ(west->GetBottomNeighbor(), nullptr);
    EXPECT_EQ(east->GetRightNeighbor(), nullptr) << "another group's terrain is no neighbour";
    EXPECT_EQ(otherGroup->GetLeftNeighbor(), nullptr);
    EXPECT_EQ(manual->GetRightNeighbor(), nullptr) << "its neighbours were cleared first";

    const TerrainUtility::TerrainGroupTable groups = TerrainUtility::CollectTerrainGroups();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].first, 0);
    // West, east and north; the manual terrain shares grouping ID 0 but is filtered out by the
    // default argument.
    EXPECT_EQ(groups[0].second->m_Tiles.size(), 3u);
    EXPECT_EQ(groups[0].second->m_Errors, 0);
    EXPECT_EQ(groups[1].first, 7);
    // Each group's grid starts at its own first terrain, so the one placed at 2 tiles in the world
    // is tile (0, 0) here.
    EXPECT_EQ(groups[1].second->GetTerrainAt(0, 0).Get(), ScriptOf(otherGroup));
}

// Conflicts are reported in m_Errors, yet the terrains that did get a tile are still connected.
TEST_F(TerrainUtilityTest, TheFirstTerrainHoldsAnOccupiedTileAndDifferentSizesAreFlaggedButConnected)
{
    Terrain* first = Place(0, 0);
    Terrain* second = Place(0, 0);
    TerrainData* bigger = MakeTerrainData(65);
    Terrain* big = Place(1, 0, 0, true, bigger);

    TerrainUtility::AutoConnect();
    // AutoConnect's maps are gone when it returns, so a map is built afresh to read the error
    // bits. The default arguments filter by the origin's grouping ID and validate.
    std::unique_ptr<TileMap> map = TileMap::BuildFromTerrain(ScriptOf(first));
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetTerrainAt(0, 0).Get(), ScriptOf(first));
    EXPECT_NE(map->m_Errors & TileMap::TileOccupied, 0);
    EXPECT_NE(map->m_Errors & TileMap::SizeDiffers, 0);
    EXPECT_EQ(first->GetRightNeighbor(), big);
    EXPECT_EQ(big->GetLeftNeighbor(), first);
    EXPECT_EQ(second->GetRightNeighbor(), nullptr) << "the terrain that lost the tile is in no map";
}

// Ties AutoConnect to the manager's dirty flag: a cull connects only while the flag is set, and
// clears it.
TEST_F(TerrainUtilityTest, TheFirstCullAfterAChangeConnectsTheTerrains)
{
    Terrain* west = Place(0, 0);
    Terrain* east = Place(1, 0);
    for (Terrain* terrain : {west, east})
        terrain->m_DrawTreesAndFoliage = false;
    TerrainManager* manager = GetTerrainManager();
    // The cull records are released at once, since the test looks only at the neighbours and the
    // dirty flag.
    auto cull = [&] {
        CullingParameters parameters;
        parameters.lodParameters.cameraPixelHeight = 600;
        manager->ReleaseCullRecords(manager->ConnectNeighbors(m_Data->GetInstanceID(), parameters));
    };
    ASSERT_TRUE(manager->IsDirty());
    cull();
    EXPECT_FALSE(manager->IsDirty());
    EXPECT_EQ(west->GetRightNeighbor(), east);
    EXPECT_EQ(east->GetLeftNeighbor(), west);

    // Nothing changed: the next cull leaves the neighbours as they are.
    west->SetNeighbors(nullptr, nullptr, nullptr, nullptr);
    // A null neighbour afterwards shows that no connecting ran, as it would have put east back.
    cull();
    EXPECT_EQ(west->GetRightNeighbor(), nullptr);
    // A terrain that stops connecting by itself makes the next cull connect again.
    east->SetAllowAutoConnect(false);
    ASSERT_TRUE(manager->IsDirty());
    cull();
    EXPECT_EQ(west->GetRightNeighbor(), nullptr);
    // Switching the flag back also counts as a change, so the following cull restores the link.
    east->SetAllowAutoConnect(true);
    cull();
    EXPECT_EQ(west->GetRightNeighbor(), east);
}

// With a tile size of 2, the x positions 0, 3 and 1 give 0, 1.5 and 0.5. Rounding halves up would
// send 0.5 to tile 1 and make three tiles; rounding to even sends it to the occupied tile 0 and
// leaves two.
TEST_F(TerrainUtilityTest, TileIndexesRoundHalvesToEven)
{
    Terrain* origin = MakeTerrain(m_Data);
    Terrain* three = MakeTerrain(m_Data);
    Terrain* one = MakeTerrain(m_Data);
    TransformOf(three->GetGameObject())->SetPosition(Vector3f(3, 0, 0));
    TransformOf(one->GetGameObject())->SetPosition(Vector3f(1, 0, 0));
    // Validation is off, so m_Errors holds just what adding the terrains found.
    std::unique_ptr<TileMap> map = TileMap::BuildFromPlacement(Script::Vector2{0, 0}, Script::Vector2{2, 2}, nullptr, false);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->GetTerrainAt(0, 0).Get(), ScriptOf(origin));
    EXPECT_EQ(map->GetTerrainAt(2, 0).Get(), ScriptOf(three)) << "1.5 rounds to 2";
    EXPECT_NE(map->m_Errors & TileMap::TileOccupied, 0) << "0.5 rounds to 0, the origin's tile";
    EXPECT_EQ(map->m_Tiles.size(), 2u);
}

// Covers both ways to a tile index that is not finite: a tile size of zero and an infinite
// position.
TEST_F(TerrainUtilityTest, ATerrainThatGivesNoTileIsLeftOutWithAWarning)
{
    // Repeats the text from TerrainUtility.cpp, where it is local to the file; the two must stay
    // the same for the counts to work.
    const char* warning = "Terrain left out of the tile map: its position and the tile size give no tile.";
    Terrain* origin = MakeTerrain(m_Data);
    Terrain* far = MakeTerrain(m_Data);
    TransformOf(far->GetGameObject())->SetPosition(Vector3f(4, 0, 0));
    {
        LogCapture log;
        // A width of 0 makes the reciprocal infinite. Both terrains drop out, and a map without
        // tiles is returned as null.
        EXPECT_EQ(TileMap::BuildFromPlacement(Script::Vector2{0, 0}, Script::Vector2{0, 2}, nullptr, false), nullptr);
        EXPECT_EQ(log.Count(warning), 2) << "0 x infinity and 4 x infinity give no tile";
    }

    Terrain* lost = MakeTerrain(m_Data);
    TransformOf(lost->GetGameObject())->SetPosition(Vector3f(std::numeric_limits<float>::infinity(), 0, 0));
    // A new capture, so the two warnings from the block above are not counted again.
    LogCapture log;
    std::unique_ptr<TileMap> map = TileMap::BuildFromPlacement(Script::Vector2{0, 0}, Script::Vector2{2, 2}, nullptr, false);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(log.Count(warning), 1);
    EXPECT_EQ(map->m_Tiles.size(), 2u);
    EXPECT_EQ(map->GetTerrainAt(0, 0).Get(), ScriptOf(origin));
    // 4 divided by the tile size of 2 is tile 2.
    EXPECT_EQ(map->GetTerrainAt(2, 0).Get(), ScriptOf(far));
    EXPECT_EQ(map->m_Errors, 0) << "the left-out terrain occupies no tile";
}

// The cached classes and methods are looked up by name, so a renamed method shows up here as a
// null entry or a logged message.
TEST_F(TerrainUtilityTest, TheClassCacheFindsEveryClassAndMethodItNames)
{
    LogCapture log;
    // The cache is dropped first so that the lookups run again while the log is captured.
    DestroyTerrainScriptingClasses();
    BuildTerrainScriptingClasses();
    EXPECT_EQ(0, log.Count("[NuvroEngine.TerrainModule.dll]"));
    const TerrainScriptingClasses& classes = GetTerrainScriptingClasses();
    EXPECT_NE(nullptr, classes.terrainUtility_AutoConnect);
    EXPECT_NE(nullptr, classes.terrainData_GetAlphamapResolutionInternal);
    EXPECT_EQ(ScriptRuntime::ClassOf<Script::Terrain>(), classes.terrain);
}
} // namespace
