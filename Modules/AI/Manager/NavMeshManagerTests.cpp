/*
 * Puts the navigation mesh manager through its calls and checks the surfaces, tile references,
 * connections, registries and scene records it reports afterwards. Most tests build an asset in
 * memory from one-unit grid tiles, load it, and compare the surface instance with both the mesh
 * and the asset's own bytes. The mesh comes into being with the first load or the first registered
 * obstacle, so a test that has to prepare it creates it by hand beforehand. Where a call is meant
 * to log, a LogCapture is opened before it and its records are counted.
 */
#include "Modules/AI/Manager/NavMeshManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "Modules/AI/Carving/NavMeshCarving.h"
#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/Manager/HeightMeshQuery.h"
#include "Modules/AI/Manager/NavMeshComponentsTestSupport.h"
#include "Modules/AI/Manager/NavMeshData.h"
#include "Modules/AI/Manager/NavMeshObstacle.h"
#include "Modules/AI/Manager/NavMeshProjectSettings.h"
#include "Modules/AI/Manager/NavMeshSettings.h"
#include "Modules/AI/Manager/OffMeshLink.h"
#include "Modules/AI/NavMesh/NavMesh.h"
#include "Modules/AI/NavMesh/NavMeshTestSupport.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/TypeTree.h"

namespace
{
class NavMeshManagerTest : public NavMeshComponentsTest
{
protected:

    // One quad filling grid cell (x, 0) at the given height: CellTile(2) covers 2 to 3 along x and
    // 0 to 1 along the other ground axis.
    static std::vector<uint8_t> CellTile(int32_t x, float height = 0.0f)
    {
        NavMeshTileBuilder builder = CellTileBuilder(x, 0);
        builder.AddQuad(float(x), 0, float(x) + 1, 1, height);
        return builder.Build();
    }
    // An asset of one tile per entry: the tile in grid cell i along +x, or none for an
    // entry that is false.
    NavMeshData* MakeData(const std::vector<bool>& tiles)
    {
        NavMeshData* data = NewObject<NavMeshData>();
        // The fixture keeps the pointer, so a test that destroys the asset itself has to call
        // Forget for it.
        m_Made.push_back(data);
        data->m_NavMeshBuildSettings = UnitGridSettings();
        // The index serves both as the entry's place in the asset and as its cell along x. {true,
        // false, true} gives tiles in cells 0 and 2 with an entry of no bytes between them.
        for (size_t i = 0; i < tiles.size(); ++i)
            data->m_NavMeshTiles.push_back(NavMeshTileData{tiles[i] ? CellTile(int32_t(i)) : std::vector<uint8_t>(), Hash128()});
        return data;
    }
    // The capacity also covers free slots, so a slot counts only when its header is set. Without a
    // mesh the loop ends at once and the count is 0.
    size_t LiveTileCount() const
    {
        const NavMesh* mesh = GetNavMeshManager()->GetNavMesh();
        size_t count = 0;
        for (uint32_t i = 0; mesh != nullptr && i < mesh->GetTileCapacity(); ++i)
            if (mesh->GetTile(i)->header != nullptr)
                ++count;
        return count;
    }
    // Forgets an asset the test destroyed itself.
    void Forget(Object* object) { m_Made.erase(std::remove(m_Made.begin(), m_Made.end(), object), m_Made.end()); }

};
} // namespace

TEST_F(NavMeshManagerTest, ALoadedAssetBecomesASurfaceWithOneReferencePerTile)
{
    NavMeshData* data = MakeData({true, false, true});
    // This has to be read before the load, because the load is what makes the mesh.
    EXPECT_EQ(Manager().GetNavMesh(), nullptr);
    const int32_t id = Manager().AddNavMeshData(*data, data->m_Position, data->m_Rotation);
    ASSERT_NE(id, 0);
    ASSERT_NE(Manager().GetNavMesh(), nullptr);
    EXPECT_NE(Manager().GetCrowd(), nullptr);
    EXPECT_NE(Manager().GetCarving(), nullptr);
    EXPECT_NE(Manager().GetNavMeshQuery(), nullptr);
    const NavMeshManager::NavMeshSurfaceInstance* instance = Manager().GetSurfaceInstance(id);
    ASSERT_NE(instance, nullptr);
    // Three references for two loaded tiles: a reference sits at the index of its asset tile, and
    // 0 marks an entry without a mesh tile. Skipping the empty entry would shift tile 2 to index
    // 1.
    ASSERT_EQ(instance->tileRefs.size(), 3u);
    EXPECT_NE(instance->tileRefs[0], 0u);
    EXPECT_EQ(instance->tileRefs[1], 0u);
    EXPECT_NE(instance->tileRefs[2], 0u);
    // The pointers are compared, not the bytes. The mesh tile reads straight from the asset's
    // buffer, so that buffer must neither move nor be freed while the surface is loaded.
    EXPECT_EQ(Manager().GetNavMesh()->GetTileByRef(instance->tileRefs[2])->data, data->m_NavMeshTiles[2].m_MeshData.data());
    EXPECT_EQ(Manager().GetSurfaceCount(), 1);
    EXPECT_EQ(Manager().GetLinkQueryExtents(-1), Vector3f(0.5f, 0.4f, 0.5f));

    Manager().RemoveSurface(id);
    EXPECT_EQ(Manager().GetSurfaceCount(), 0);
    EXPECT_EQ(LiveTileCount(), 0u);
    // The mesh stays once made.
    EXPECT_NE(Manager().GetNavMesh(), nullptr);
}

// The bad tile is at index 1 in each case of the table, so tile 0 is already in the mesh when the
// load fails and has to be taken out again. Left there, it would still point into the asset's
// bytes.
TEST_F(NavMeshManagerTest, ATileThatFailsToLoadLeavesNoSurfaceAndNothingPointingIntoTheAsset)
{
    std::vector<uint8_t> wrongMagic = CellTile(1);
    // Flipping the bits of the first byte makes sure that it differs from the right value, while
    // the length stays correct.
    wrongMagic[0] ^= 0xff;
    std::vector<uint8_t> wrongSize = CellTile(1);
    // The front of the tile stays intact and only the length is off by 4. The expected message
    // therefore comes from adding tile 1, not from the format check.
    wrongSize.resize(wrongSize.size() + 4);
    const struct
    {
        std::vector<uint8_t> second;
        // 0 means that the case sets no limit. With a limit of 1 the first tile takes the whole
        // pool, and a second tile that is valid in itself fails.
        uint32_t tilePoolLimit;
        const char* message;
    } cases[] = {
        {wrongMagic, 0, "Loading NavMesh failed - wrong format. Please rebake the NavMesh."},
        {wrongSize, 0, "Loading NavMesh tile #1 failed. Error code: 80000000"},
        {CellTile(1), 1, "Loading NavMesh failed - out of memory."},
    };
    for (const auto& c : cases)
    {
        NavMeshData* data = MakeData({true, true, true});
        data->m_NavMeshTiles[1].m_MeshData = c.second;
        // Creating the mesh first allows the pool limit to be set before the load. It also means
        // the mesh outlives the failed load, so its tiles and surfaces can be counted below.
        Manager().CreateNavMesh();
        if (c.tilePoolLimit != 0)
            Manager().GetNavMesh()->SetTilePoolLimitForTests(c.tilePoolLimit);
        LogCapture log;
        EXPECT_EQ(Manager().AddNavMeshData(*data, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)), 0);
        EXPECT_EQ(log.Count(c.message), 1) << c.message;
        EXPECT_EQ(Manager().GetSurfaceCount(), 0);
        // The first tile and the surface went again.
        EXPECT_EQ(LiveTileCount(), 0u);
        EXPECT_TRUE(Manager().GetNavMesh()->GetSurfaces().empty());
        // Each pass has to begin without an old mesh, and the last check of this test needs none
        // to exist when its load starts.
        Manager().CleanupNavMesh();
    }
    // A mesh made for a load that failed goes again.
    NavMeshData* bad = MakeData({true});
    bad->m_NavMeshTiles[0].m_MeshData = wrongMagic;
    LogCapture log;
    EXPECT_EQ(Manager().AddNavMeshData(*bad, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)), 0);
    EXPECT_EQ(Manager().GetNavMesh(), nullptr);
}

// The asset is good and is used again in each pass, so a result of 0 can only come from the
// creation step that was told to fail.
TEST_F(NavMeshManagerTest, ACreationStepThatFailsIsNamedAndLeavesNoMesh)
{
    const struct
    {
        NavMeshManager::CreationStep step;
        const char* reason;
    } cases[] = {
        {NavMeshManager::kCreateMesh, "Creating NavMesh failed: 'Out of memory'"},
        {NavMeshManager::kCreateQuery, "Creating NavMesh failed: 'Query allocation'"},
        {NavMeshManager::kCreateHeightQuery, "Creating NavMesh failed: 'Height query allocation'"},
        {NavMeshManager::kCreateCrowd, "Creating NavMesh failed: 'Crowd initialization'"},
    };
    NavMeshData* data = MakeData({true});
    for (const auto& c : cases)
    {
        Manager().SetCreationFailureForTests(c.step);
        LogCapture log;
        EXPECT_EQ(Manager().AddNavMeshData(*data, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)), 0);
        EXPECT_EQ(log.Count(c.reason), 1) << c.reason;
        // What the other steps made has to go too: a failure at the crowd step must still leave no
        // mesh and neither of the two queries.
        EXPECT_EQ(Manager().GetNavMesh(), nullptr);
        EXPECT_EQ(Manager().GetNavMeshQuery(), nullptr);
        EXPECT_EQ(Manager().GetHeightMeshQuery(), nullptr);
    }
    // The load that succeeds here shows that four failed attempts left nothing behind that blocks
    // a later one.
    Manager().SetCreationFailureForTests(NavMeshManager::kCreateNothingFails);
    EXPECT_NE(Manager().AddNavMeshData(*data, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1)), 0);
}

TEST_F(NavMeshManagerTest, GeneratedLinksBecomeConnectionsUntilOneIsRefused)
{
    NavMeshData* data = MakeData({true, true, true});
    data->m_AgentTypeID = 0;
    const uint8_t areas[5] = {0, 3, 40, 4, 5};  // the third names an area beyond the 32
    // The five links differ in their area alone. Their ends at x = 0.5 and x = 2.5 lie on the
    // tiles of cells 0 and 2.
    for (uint8_t area : areas)
        data->m_OffMeshLinks.push_back(AutoOffMeshLinkData{Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), 0.1f, 1, area, 1});
    LogCapture log;
    const int32_t id = Manager().AddNavMeshData(*data, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    ASSERT_NE(id, 0);
    // Loading stops at the first refused link instead of skipping it. Areas 0 and 3 are accepted
    // and 40 is refused, and then 4 and 5 are not tried although they are in range, which gives 2
    // out of 5 and a single warning.
    EXPECT_EQ(log.Count("Only 2 autogenerated OffMeshLinks have been loaded out of a total of 5."), 1);
    EXPECT_EQ(log.CountOfType(kLogTypeWarning), 1);
    const NavMeshManager::NavMeshSurfaceInstance* instance = Manager().GetSurfaceInstance(id);
    ASSERT_EQ(instance->linkRefs.size(), 2u);
    const OffMeshConnection* second = Manager().GetNavMesh()->GetOffMeshConnection(instance->linkRefs[1]);
    ASSERT_NE(second, nullptr);
    // The flags hold one bit chosen by the area, so area 3 gives 1 << 3 = 8.
    EXPECT_EQ(second->flags, 1u << 3);
    EXPECT_EQ(second->area, 3);
    EXPECT_EQ(second->linkType, 1);
    EXPECT_EQ(second->costModifier, -1.0f);
    // The connections go with the surface.
    Manager().RemoveSurface(id);
    EXPECT_EQ(Manager().GetNavMesh()->GetFirstOffMeshConnection(), nullptr);
}

TEST_F(NavMeshManagerTest, ScenesSharingAnAssetShareOneSurfaceUntilTheLastIsUnloaded)
{
    NavMeshData* data = MakeData({true, true});
    // A scene without an asset leaves no record, so there is nothing to unload for it later.
    Manager().LoadSceneNavMeshData(1, nullptr);
    EXPECT_TRUE(Manager().GetSceneData().empty());
    Manager().LoadSceneNavMeshData(1, data);
    Manager().LoadSceneNavMeshData(2, data);
    EXPECT_EQ(Manager().GetSurfaceCount(), 1);
    ASSERT_EQ(Manager().GetSceneData().size(), 2u);
    // Two records with one surface ID: the second scene finds the asset already loaded and shares
    // its surface.
    EXPECT_EQ(Manager().GetSceneData()[0].surfaceID, Manager().GetSceneData()[1].surfaceID);
    // Scene 2 still names the surface, so it has to survive this unload.
    Manager().UnloadSceneNavMeshData(1);
    EXPECT_EQ(Manager().GetSurfaceCount(), 1);
    // The merge hands the record of scene 2 to scene 7. Unloading 2 then finds no record and
    // changes nothing, and unloading 7 releases the last use of the surface.
    Manager().OnScenesMerged(2, 7);
    Manager().UnloadSceneNavMeshData(2);
    EXPECT_EQ(Manager().GetSurfaceCount(), 1);
    Manager().UnloadSceneNavMeshData(7);
    EXPECT_EQ(Manager().GetSurfaceCount(), 0);
    EXPECT_TRUE(Manager().GetSceneData().empty());
}

TEST_F(NavMeshManagerTest, AFailedFirstSceneLetsTheNextSceneLoadTheAssetOnce)
{
    NavMeshData* data = MakeData({true});
    // A copy of the good bytes, so that the same asset can be broken for the first scene and
    // repaired for the next.
    std::vector<uint8_t> good = data->m_NavMeshTiles[0].m_MeshData;
    data->m_NavMeshTiles[0].m_MeshData[0] ^= 0xff;
    {
        LogCapture log;
        Manager().LoadSceneNavMeshData(1, data);
    }
    // The failed scene keeps its record with surface ID 0. The next scene must not take that 0 for
    // a surface to share; it has to load the asset itself, and the third scene then shares the
    // result.
    ASSERT_EQ(Manager().GetSceneData().size(), 1u);
    EXPECT_EQ(Manager().GetSceneData()[0].surfaceID, 0);
    data->m_NavMeshTiles[0].m_MeshData = good;
    Manager().LoadSceneNavMeshData(2, data);
    Manager().LoadSceneNavMeshData(3, data);
    EXPECT_EQ(Manager().GetSurfaceCount(), 1);
    EXPECT_TRUE(Manager().GetNavMesh()->GetSurfaces().size() == 1u);
    EXPECT_EQ(LiveTileCount(), 1u);
    // Unloading the scene that failed leaves the surface of the others.
    Manager().UnloadSceneNavMeshData(1);
    EXPECT_EQ(Manager().GetSurfaceCount(), 1);
}

TEST_F(NavMeshManagerTest, ASceneUsesItsOwnSettingsInTheLoadModesThatBringThem)
{
    NavMeshData* own = MakeData({true});
    NavMeshData* table = MakeData({true, true});
    NavMeshSettings* loaded = NewObject<NavMeshSettings>();
    // The loaded settings name one asset and the settings in the manager context name another, so
    // the asset in the newest record tells which settings were used.
    loaded->SetNavMeshData(own);
    NavMeshSettings* inTable = NewObject<NavMeshSettings>();
    inTable->SetNavMeshData(table);
    SetManagerInContext(kNavMeshSettings, inTable);
    const int32_t ids[] = {loaded->GetInstanceID()};
    // In these modes the settings among the loaded object IDs win over those in the context. The
    // scene handles become 11, 15 and 16, clear of the 30 and 40 used below.
    for (int mode : {1, 5, 6})
    {
        Manager().OnSceneLoaded(10 + mode, ids, 1, mode);
        EXPECT_EQ(Manager().GetSceneData().back().data, own) << mode;
    }
    // Mode 0 ignores the ID list, although it is the same list as before, and takes the settings
    // from the context.
    Manager().OnSceneLoaded(30, ids, 1, 0);
    EXPECT_EQ(Manager().GetSceneData().back().data, table);
    EXPECT_TRUE(inTable->HasContent());
    NavMeshSettings* empty = NewObject<NavMeshSettings>();
    EXPECT_FALSE(empty->HasContent());
    // The count is taken before the load because settings without content must add no record at
    // all, not a record with a null asset.
    const size_t records = Manager().GetSceneData().size();
    const int32_t emptyIDs[] = {empty->GetInstanceID()};
    Manager().OnSceneLoaded(40, emptyIDs, 1, 1);
    EXPECT_EQ(Manager().GetSceneData().size(), records);
    // A destroyed asset takes its surfaces and scene records with it.
    Forget(own);
    Object::DestroyPersistentAware(own);
    // The three scenes with the destroyed asset shared one surface. The one left belongs to the
    // asset loaded for scene 30.
    EXPECT_EQ(Manager().GetSurfaceCount(), 1);
    for (const NavMeshManager::SceneNavMeshData& record : Manager().GetSceneData())
        EXPECT_EQ(record.data, table);
    // The context slot is emptied before the object it names is destroyed, so that no later lookup
    // returns a dangling pointer.
    SetManagerInContext(kNavMeshSettings, nullptr);
    for (Object* o : std::initializer_list<Object*>{loaded, inTable, empty})
        Object::DestroyPersistentAware(o);
}

TEST_F(NavMeshManagerTest, LinkQueryExtentsComeFromTheAgentTypeOrFallBack)
{
    {
        LogCapture log;
        // An ID of -1 asks for no particular agent type and gets the fallback without a log entry.
        // The unknown type 7 gets the same sizes but is reported.
        EXPECT_EQ(Manager().GetLinkQueryExtents(-1), Vector3f(0.5f, 0.4f, 0.5f));
        EXPECT_TRUE(log.Records().empty());
        EXPECT_EQ(Manager().GetLinkQueryExtents(7), Vector3f(0.5f, 0.4f, 0.5f));
        EXPECT_EQ(log.Count("NavMeshBuildSettings for agent type ID: 7 wasn't found"), 1);
    }
    NavMeshProjectSettings* project = NewObject<NavMeshProjectSettings>();
    project->ResetToDefaults();
    NavMeshBuildSettings big;
    big.agentTypeID = 7;
    big.agentRadius = 2.0f;
    big.agentClimb = 1.0f;
    project->GetSettings().push_back(big);
    SetManagerInContext(kNavMeshProjectSettings, project);
    // The extents are radius, climb, radius: a radius of 2 and a climb of 1 give (2, 1, 2).
    EXPECT_EQ(Manager().GetLinkQueryExtents(7), Vector3f(2.0f, 1.0f, 2.0f));
    // Type 0 still comes from the entry that the defaults supply, so adding type 7 must not
    // disturb it.
    EXPECT_EQ(Manager().GetLinkQueryExtents(0), Vector3f(0.5f, 0.75f, 0.5f));
    // The last loaded asset's sizes are the fallback.
    NavMeshData* data = MakeData({true});
    // The sizes are changed before the load, since loading is when the manager takes them as its
    // fallback. 0.3 and 0.2 then give (0.3, 0.2, 0.3).
    data->m_NavMeshBuildSettings.agentRadius = 0.3f;
    data->m_NavMeshBuildSettings.agentClimb = 0.2f;
    Manager().AddNavMeshData(*data, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(Manager().GetLinkQueryExtents(-1), Vector3f(0.3f, 0.2f, 0.3f));
    SetManagerInContext(kNavMeshProjectSettings, nullptr);
    Object::DestroyPersistentAware(project);
}

TEST_F(NavMeshManagerTest, RegistriesMoveTheLastEntryIntoTheHoleAndKeepItsIndex)
{
    std::vector<NavMeshObstacle*> obstacles;
    for (int i = 0; i < 3; ++i)
    {
        GameObject* gameObject = MakeGameObject("Obstacle");
        obstacles.push_back(Add<NavMeshObstacle>(gameObject));
        // The component is added first and the object activated after it; activation is what
        // registers the obstacle.
        gameObject->Activate();
    }
    // Registering an obstacle makes the mesh.
    ASSERT_NE(Manager().GetNavMesh(), nullptr);
    ASSERT_EQ(Manager().GetObstacles().size(), 3u);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(obstacles[size_t(i)]->GetManagerIndex(), i);
    // Removing the middle of three moves the last entry from index 2 to index 1. The moved
    // obstacle must learn its new index, or its own removal later would use a stale one.
    obstacles[1]->GetGameObject()->Deactivate(kDefaultDeactivate);
    ASSERT_EQ(Manager().GetObstacles().size(), 2u);
    // -1 marks an obstacle that is not registered.
    EXPECT_EQ(obstacles[1]->GetManagerIndex(), -1);
    EXPECT_EQ(obstacles[2]->GetManagerIndex(), 1);
    EXPECT_EQ(Manager().GetObstacles()[1].obstacle, obstacles[2]);

    std::vector<OffMeshLink*> links;
    for (int i = 0; i < 3; ++i)
    {
        GameObject* gameObject = MakeGameObject("Link");
        links.push_back(Add<OffMeshLink>(gameObject));
        gameObject->Activate();
    }
    ASSERT_EQ(Manager().GetOffMeshLinks().size(), 3u);
    // The links follow the same rule as the obstacles: the last entry fills the hole and its
    // stored index changes with it.
    links[1]->GetGameObject()->Deactivate(kDefaultDeactivate);
    ASSERT_EQ(Manager().GetOffMeshLinks().size(), 2u);
    EXPECT_EQ(Manager().GetOffMeshLinks()[1], links[2]);
    EXPECT_EQ(links[2]->GetManagerIndex(), 1);
    EXPECT_EQ(links[1]->GetManagerIndex(), -1);
}

TEST_F(NavMeshManagerTest, ObstaclesAreAvoidedWhileMovingAndCarvedOnceStationary)
{
    NavMeshData* data = MakeData({true, true});
    Manager().AddNavMeshData(*data, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    GameObject* gameObject = MakeGameObject("Obstacle");
    NavMeshObstacle* obstacle = Add<NavMeshObstacle>(gameObject);
    obstacle->SetCarving(true);
    obstacle->SetCarveOnlyStationary(true);
    gameObject->Activate();
    Transform* transform = TransformOf(gameObject);
    Manager().UpdateObstacles(0.1f);
    // An obstacle that has not moved is carved in its first update, without waiting for the time
    // to stationary.
    EXPECT_NE(Manager().GetObstacles()[0].carveHandle, -1);
    // Moving: in the crowd, not carved.
    transform->SetPosition(Vector3f(1, 0, 0.5f));
    Manager().UpdateObstacles(0.1f);
    ASSERT_TRUE(obstacle->IsMoving());
    // The two handles have different empty values: 0 for the crowd and -1 for carving.
    EXPECT_NE(Manager().GetObstacles()[0].crowdHandle, 0u);
    EXPECT_EQ(Manager().GetObstacles()[0].carveHandle, -1);
    EXPECT_NE(Manager().GetCrowd()->GetObstacle(Manager().GetObstacles()[0].crowdHandle), nullptr);
    // Still for longer than the time to stationary: carved, out of the crowd.
    for (int frame = 0; frame < 8 && obstacle->IsMoving(); ++frame)
        Manager().UpdateObstacles(0.1f);
    // With a time to stationary of 0.5, as in the defaults, steps of 0.1 pass it after about six
    // still updates. The limit of 8 frames keeps the loop from running on if the obstacle never
    // settles.
    ASSERT_FALSE(obstacle->IsMoving());
    const uint64_t crowdHandle = Manager().GetObstacles()[0].crowdHandle;
    EXPECT_EQ(crowdHandle, 0u);
    // Both handles have switched by the time the obstacle counts as still, so it is not left in
    // the crowd and carved at once.
    EXPECT_NE(Manager().GetObstacles()[0].carveHandle, -1);
    Manager().UpdateCarving();
    Manager().Update(0.1f);  // applies the carving
    gameObject->Deactivate(kDefaultDeactivate);
    EXPECT_TRUE(Manager().GetObstacles().empty());
}

TEST_F(NavMeshManagerTest, TileOperationsKeepTheSurfaceReferencesInStepWithTheMesh)
{
    NavMeshData* data = MakeData({true, true, true, true, true});
    const int32_t id = Manager().AddNavMeshData(*data, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    // This is a copy on purpose, because the calls below change the list inside the instance.
    const std::vector<NavMeshPolyRef> before = Manager().GetSurfaceInstance(id)->tileRefs;

    // Restoring a tile that holds its own bytes changes nothing.
    Manager().RestoreTile(id, 2);
    EXPECT_EQ(Manager().GetSurfaceInstance(id)->tileRefs, before);
    // Removing and restoring it puts it back under a new reference.
    Manager().RemoveTile(id, 2);
    EXPECT_EQ(Manager().GetSurfaceInstance(id)->tileRefs[2], 0u);
    Manager().RestoreTile(id, 2);
    EXPECT_NE(Manager().GetSurfaceInstance(id)->tileRefs[2], 0u);
    // Bytes the mesh refuses are freed and leave the tile without a mesh tile.
    unsigned char* refused = static_cast<unsigned char*>(AllocateLabeled(16, kMemAI, 16, __FILE__, __LINE__));
    // Sixteen zero bytes do not make a valid tile, so the mesh has to turn them down.
    std::memset(refused, 0, 16);
    {
        LogCapture log;
        // The manager owns the buffer from this call on, even when the mesh refuses it, so the
        // test must not free it.
        Manager().ReplaceTile(id, 1, refused, 16);
    }
    EXPECT_EQ(Manager().GetSurfaceInstance(id)->tileRefs[1], 0u);
    // Tile 1 gets the asset's bytes back, so the rebuild below starts with all five tiles in the
    // mesh.
    Manager().RestoreTile(id, 1);

    // A rebuild drops tile 2 and adds one: the others keep their mesh tiles.
    const std::vector<NavMeshPolyRef> kept = Manager().GetSurfaceInstance(id)->tileRefs;
    std::vector<NavMeshTileData> added(1);
    // Cell 5 is free, as the asset's own tiles fill cells 0 to 4.
    added[0].m_MeshData = CellTile(5);
    std::vector<int32_t> addedIndices;
    // The mesh tile has to go before the asset is updated, because it points into bytes that the
    // update drops.
    Manager().RemoveTiles(id, {2});
    data->UpdateTiles({2}, added, addedIndices);
    // Without entry 2 the old entries 3 and 4 move down to 2 and 3, and the added tile lands at
    // index 4.
    ASSERT_EQ(addedIndices, std::vector<int32_t>{4});
    Manager().UpdateSurfaceTiles(id, data->m_NavMeshBuildSettings, addedIndices);
    const std::vector<NavMeshPolyRef>& after = Manager().GetSurfaceInstance(id)->tileRefs;
    ASSERT_EQ(after.size(), 5u);
    EXPECT_EQ(after[0], kept[0]);
    EXPECT_EQ(after[1], kept[1]);
    // The references shift with the asset's entries: the tile that was at 3 is now at 2 under the
    // same reference, so it was not reloaded.
    EXPECT_EQ(after[2], kept[3]);
    EXPECT_EQ(after[3], kept[4]);
    EXPECT_NE(after[4], 0u);
    EXPECT_EQ(LiveTileCount(), 5u);
    // Shifting the entries must leave each byte buffer where it was in memory, as the kept mesh
    // tiles still point into them.
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_EQ(Manager().GetNavMesh()->GetTileByRef(after[i])->data, data->m_NavMeshTiles[i].m_MeshData.data()) << i;
}

TEST_F(NavMeshManagerTest, TileBoundsAreListedBySurfaceThenTile)
{
    NavMeshData* first = MakeData({true, true, true});
    NavMeshData* second = MakeData({true, true});
    const int32_t a = Manager().AddNavMeshData(*first, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    // The offset of 5 along z sets the second surface apart without changing x, so the smallest x
    // of a tile equals its index on both surfaces.
    const int32_t b = Manager().AddNavMeshData(*second, Vector3f(0, 0, 5), Quaternionf(0, 0, 0, 1));
    // The expected list goes by rising surface ID, so it only holds if the asset loaded first has
    // the smaller ID.
    ASSERT_LT(a, b);
    dynamic_array<NavMeshTileBounds> tiles(kMemTempAlloc);
    Manager().CollectTileBounds(tiles);
    ASSERT_EQ(tiles.size(), 5u);
    const int32_t expected[5][2] = {{a, 0}, {a, 1}, {a, 2}, {b, 0}, {b, 1}};
    for (size_t i = 0; i < 5; ++i)
    {
        EXPECT_EQ(tiles[i].surfaceID, expected[i][0]);
        EXPECT_EQ(tiles[i].tileIndex, expected[i][1]);
        EXPECT_EQ(tiles[i].bounds.m_Min.x, float(expected[i][1]));
    }
    std::vector<int32_t> ids;
    Manager().FindSurfacesOfData(*second, ids);
    EXPECT_EQ(ids, std::vector<int32_t>{b});
    int32_t size = 0;
    EXPECT_EQ(Manager().GetTileData(b, 1, &size), second->m_NavMeshTiles[1].m_MeshData.data());
    // b + 5 was not handed out as a surface ID, and an unknown ID gives null instead of data.
    EXPECT_EQ(Manager().GetTileData(b + 5, 1, &size), nullptr);
    // The address itself is compared: the settings returned are the asset's own, not a copy, and
    // go when the asset goes.
    EXPECT_EQ(Manager().GetSurfaceBuildSettings(a), &first->m_NavMeshBuildSettings);
}

TEST_F(NavMeshManagerTest, ComponentConnectionsNeedAMeshAndAnAreaBelowThe32)
{
    // Nothing has been loaded yet, so there is no mesh to hold a connection and the result is 0.
    EXPECT_EQ(Manager().AddOffMeshConnection(Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), 5, true, 0, 0), 0u);
    NavMeshData* data = MakeData({true, true, true});
    Manager().AddNavMeshData(*data, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    // 32 is the first area out of range, since areas run from 0 to 31. The next call differs only
    // in its area, 4, and succeeds.
    EXPECT_EQ(Manager().AddOffMeshConnection(Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), 5, true, 32, -1), 0u);
    const uint64_t ref = Manager().AddOffMeshConnection(Vector3f(0.5f, 0, 0.5f), Vector3f(2.5f, 0, 0.5f), 5, true, 4, -1);
    ASSERT_NE(ref, 0u);
    const OffMeshConnection* c = Manager().GetNavMesh()->GetOffMeshConnection(ref);
    EXPECT_EQ(c->flags, 1u << 4);
    EXPECT_EQ(c->userID, 5);
    Manager().SetOffMeshConnectionActive(ref, false);
    // Switching a connection off clears its flags but keeps the connection and its area. Switching
    // it on again can therefore restore 1 << 4 = 16 from the area.
    EXPECT_EQ(c->flags, 0u);
    Manager().SetOffMeshConnectionActive(ref, true);
    EXPECT_EQ(c->flags, 1u << 4);
    Vector3f start, end;
    ASSERT_TRUE(Manager().GetOffMeshConnectionEnds(ref, &start, &end));
    EXPECT_EQ(start.x, 0.5f);
    Manager().RemoveOffMeshConnection(ref);
    // The reference is dead after the removal and must find nothing. The pointer c is not to be
    // read from here on either.
    EXPECT_FALSE(Manager().GetOffMeshConnectionEnds(ref, &start, &end));
}

TEST_F(NavMeshManagerTest, TheFrameUpdateGoesOnWithoutTheScriptHookAndUpdatesLinks)
{
    NavMeshData* data = MakeData({true, true, true});
    Manager().AddNavMeshData(*data, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
    GameObject* startObject = MakeGameObject("Start");
    // The two ends stand in cells 0 and 2, which both have a tile for the link to attach to.
    TransformOf(startObject)->SetPosition(Vector3f(0.5f, 0, 0.5f));
    GameObject* endObject = MakeGameObject("End");
    TransformOf(endObject)->SetPosition(Vector3f(2.5f, 0, 0.5f));
    GameObject* linkObject = MakeGameObject("Link");
    OffMeshLink* link = Add<OffMeshLink>(linkObject);
    link->SetStart(TransformOf(startObject));
    link->SetEnd(TransformOf(endObject));
    linkObject->Activate();
    {
        // No script runtime here: the hook is not found, at most once, and the rest runs.
        LogCapture log;
        Manager().Update(0.1f);
        // The second update is there to show that a missing hook is not reported again each frame.
        Manager().Update(0.1f);
        EXPECT_LE(log.Count("Unable to find method Internal_CallOnNavMeshPreUpdate"), 1);
    }
    EXPECT_NE(link->GetConnection(), 0u);
    EXPECT_NE(Manager().GetNavMesh()->GetOffMeshConnection(link->GetConnection()), nullptr);
}

TEST_F(NavMeshManagerTest, StoredReferencesAreNamedByTheClassTheyPointTo)
{
    NavMeshSettings* settings = NewObject<NavMeshSettings>();
    // The settings go on the fixture's list like the assets from MakeData.
    m_Made.push_back(settings);
    NavMeshData* data = MakeData({true});
    GameObject* linkObject = MakeGameObject("Link");
    OffMeshLink* link = Add<OffMeshLink>(linkObject);
    const struct
    {
        Object* object;
        const char* path;
        const char* type;
    } references[] = {
        {settings, "m_NavMeshData", "PPtr<NavMeshData>"},
        {link, "m_Start", "PPtr<Transform>"},
        {link, "m_End", "PPtr<Transform>"},
        {data, "m_Heightmaps.Array.data.terrainData", "PPtr<Object>"},
    };
    // The expected names are compared as text, so renaming a class or widening the type of a
    // pointer field shows up here. The heightmap path runs through the array's element node, which
    // is there although the asset has no heightmaps.
    for (const auto& r : references)
    {
        TypeTree tree;
        BuildTypeTreeForObject(*r.object, tree, 0);
        const TypeTreeIterator node = tree.Root().FindChildByPath(r.path);
        // The check stops the test at a path that is not found, before the type name is read from
        // an invalid node.
        ASSERT_TRUE(node.IsValid()) << r.path;
        EXPECT_STREQ(r.type, node.GetTypeName()) << r.path;
    }
}
