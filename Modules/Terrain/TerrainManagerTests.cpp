/*
 * Tests the terrain manager through both its own class and the ITerrainManager interface, on
 * terrains and terrain data made by the TerrainTest fixture. They cover the active list and its
 * dirty flag, starting and stopping, lightmap index shifts and scale-offsets, GI and patch meshes,
 * bounds, collider queries, interpolated heights and the neighbour connection during culls. Many
 * of them also pass an ID or object of the wrong kind and expect a plain refusal. Expected numbers
 * follow from the sample count and the scale: 33 samples a side make 32 cells, so a scale of 2
 * gives 64 units.
 */
#include "Modules/Terrain/Public/TerrainManager.h"

#include <gtest/gtest.h>

#include "Modules/Terrain/Public/TerrainCullRecords.h"
#include "Modules/Terrain/Public/TerrainRenderer.h"
#include "Modules/Terrain/TerrainTestFixture.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/GI/EnlightenSceneMapping.h"
#include "Runtime/Math/AABB.h"

namespace
{
class TerrainManagerTest : public TerrainTest
{
};
} // namespace

// The list follows the terrains' enabled state: making, activating and disabling them changes it
// without a direct call to the manager.
TEST_F(TerrainManagerTest, EnabledTerrainsAreListedOnceInEnableOrder)
{
    TerrainManager* manager = GetTerrainManager();
    ASSERT_EQ(GetITerrainManager(), manager);
    TerrainData* data = MakeTerrainData();
    Terrain* first = MakeTerrain(data);
    // Made with its game object inactive, so it is not listed until Activate is called below.
    Terrain* second = MakeTerrain(data, false);
    EXPECT_EQ(manager->GetActiveTerrains().size(), 1u);
    second->GetGameObject()->Activate();
    ASSERT_EQ(manager->GetActiveTerrains().size(), 2u);
    EXPECT_EQ(manager->GetActiveTerrains()[0], first);

    // Listing a listed terrain again changes nothing.
    manager->AddTerrain(first);
    first->SetEnabled(false);
    // Shows that the repeated AddTerrain left no second entry. Removal takes out one match, so a
    // double listing of the first terrain would leave two terrains here.
    EXPECT_EQ(manager->GetActiveTerrains().size(), 1u);
    EXPECT_EQ(manager->GetActiveTerrains()[0], second);
    EXPECT_TRUE(manager->IsDirty());
}

// Walks through start, second start, stop, second stop and new start, checking that the class
// pointer and the published interface change together.
TEST_F(TerrainManagerTest, StartingTwiceKeepsOneManagerAndStoppingPublishesNone)
{
    TerrainManager* manager = GetTerrainManager();
    ASSERT_NE(manager, nullptr);
    CreateTerrainManager();
    EXPECT_EQ(GetTerrainManager(), manager);
    EXPECT_EQ(GetITerrainManager(), manager);
    DestroyTerrainManager();
    EXPECT_EQ(GetTerrainManager(), nullptr);
    EXPECT_EQ(GetITerrainManager(), nullptr);
    // With no manager left this must return early instead of deleting again.
    DestroyTerrainManager();
    CreateTerrainManager();
    EXPECT_NE(GetITerrainManager(), nullptr);
}

// The cases lie around the borders of the remap. Indices 0 and 1 are below the first index and
// stay; 2 is the first to move, to 2 + 5 = 7. 0xFFFD + 5 is 0x10002, which wraps to 0x0002 in 16
// bits. 0xFFFE and 0xFFFF stay although they are above the first index.
TEST_F(TerrainManagerTest, LightmapShiftsLeaveTheNoLightmapValuesAlone)
{
    struct Case
    {
        uint16_t index;
        uint16_t shifted;
    };
    // First index 2, offset 5.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 7}, {100, 105}, {0xFFFD, 0x0002}, {0xFFFE, 0xFFFE}, {0xFFFF, 0xFFFF}};
    TerrainData* data = MakeTerrainData();
    for (const Case& c : cases)
    {
        Terrain* terrain = MakeTerrain(data);
        // Both slots get the same value, so a shift applied to the wrong half of the packed pair
        // would be seen.
        terrain->SetLightmapIndex(c.index, 0);
        terrain->SetLightmapIndex(c.index, 1);
        const int32_t id = terrain->GetInstanceID();
        // The first word is for the static index and the second for the dynamic one. The zero
        // second word must leave the dynamic index alone even though the first word makes the
        // shift run.
        GetTerrainManager()->RemapLightmapIndices(&id, 1, MakeLightmapRemapWord(2, 5), MakeLightmapRemapWord(0, 0));
        EXPECT_EQ(terrain->GetLightmapIndex(0), c.shifted) << c.index;
        EXPECT_EQ(terrain->GetLightmapIndex(1), c.index) << c.index;
    }
}

TEST_F(TerrainManagerTest, TheRealtimeLightmapScaleOffsetIsTheTerrainsDynamicOffsetInItsUVRectangle)
{
    Terrain* terrain = MakeTerrain(MakeTerrainData());
    terrain->SetLightmapTilingOffset(Vector4f(0.5f, 0.25f, 0.125f, 0.75f), 1);
    // Values in the baked slot that cannot be mistaken for the expected result, should the wrong
    // slot be read.
    terrain->SetLightmapTilingOffset(Vector4f(9, 9, 9, 9), 0);
    terrain->SetDynamicUVST(Vector4f(0.5f, 0.5f, 0.25f, 0.5f));
    float st[4] = {};
    ASSERT_TRUE(GetTerrainManager()->GetRealtimeLightmapScaleOffset(terrain->GetInstanceID(), st));
    // The UV rectangle is applied first and the tiling and offset after it. The scales multiply:
    // 0.5 * 0.5 = 0.25 and 0.5 * 0.25 = 0.125. The rectangle's offset is scaled and then added:
    // 0.25 * 0.5 + 0.125 = 0.25 and 0.5 * 0.25 + 0.75 = 0.875.
    EXPECT_EQ(Vector4f(st[0], st[1], st[2], st[3]), Vector4f(0.25f, 0.125f, 0.25f, 0.875f));
    EXPECT_FALSE(GetTerrainManager()->GetRealtimeLightmapScaleOffset(terrain->GetGameObject()->GetInstanceID(), st)) << "a game object is no terrain";
    EXPECT_FALSE(GetTerrainManager()->GetRealtimeLightmapScaleOffset(0, st));
}

// What the realtime GI draws a terrain with: a grid over its heightmap whose lightmap UVs
// span the terrain, made once and again after the heights change; its baked
// scale-offset; nothing for what is no terrain.
TEST_F(TerrainManagerTest, TheGIMeshIsAGridOverTheHeightmapWithLightmapUVsOverTheTerrain)
{
    TerrainData* data = MakeTerrainData(33);
    // With 32 cells a side the terrain measures 64 by 96 units. The two differ so that swapped
    // axes would show in the last vertex.
    data->GetHeightmap().SetScale(Vector3f(2, 10, 3));
    Terrain* terrain = MakeTerrain(data);
    terrain->SetLightmapTilingOffset(Vector4f(0.5f, 0.25f, 0.125f, 0.75f), 0);
    Mesh* mesh = GetTerrainManager()->GetTerrainGIMesh(terrain->GetInstanceID());
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh, GetTerrainManager()->GetTerrainGIMesh(terrain->GetInstanceID())) << "made once";
    ASSERT_EQ(mesh->GetVertexCount(), 33u * 33u);
    ASSERT_EQ(mesh->GetSubMeshCount(), 1u);
    // A grid of 32 by 32 cells with two triangles, so six indices, for each cell.
    EXPECT_EQ(mesh->GetSharedMeshData().subMeshes[0].indexCount, 32u * 32u * 6u);
    const VertexData& vertices = mesh->GetSharedMeshData().m_VertexData;
    // The vertex at the far corner. Rows run along x, so index 33 in the loop below is the first
    // vertex of the second row, with u = 0 and v = 1/32.
    const uint32_t last = 33u * 33u - 1u;
    EXPECT_EQ(*vertices.GetChannelIterator(kShaderChannelVertex).As<Vector3f>(last), Vector3f(64, 0, 96));
    for (int channel : {kShaderChannelTexCoord0, kShaderChannelTexCoord1, kShaderChannelTexCoord2})
    {
        EXPECT_EQ(*vertices.GetChannelIterator(channel).As<Vector2f>(last), Vector2f(1, 1)) << channel;
        EXPECT_EQ(*vertices.GetChannelIterator(channel).As<Vector2f>(33), Vector2f(0, 1.0f / 32.0f)) << channel;
    }
    // Changed heights make it again from the new heightmap.
    data->GetHeightmap().SetSample(32, 32, 16383);
    // The sample was written straight to the heightmap, so the terrain has to be told of the
    // change before it makes the mesh again.
    terrain->OnTerrainChanged(kTerrainChangedHeightmap);
    // Fetched anew, because the earlier pointer may belong to a mesh that has been replaced.
    mesh = GetTerrainManager()->GetTerrainGIMesh(terrain->GetInstanceID());
    ASSERT_NE(mesh, nullptr);
    // 16383 is half of 32766, the sample value of full height, so with a height scale of 10 the
    // corner rises to about 5.
    EXPECT_GT(mesh->GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelVertex).As<Vector3f>(last)->y, 4.0f);
    float st[4] = {};
    ASSERT_TRUE(GetTerrainManager()->GetBakedLightmapScaleOffset(terrain->GetInstanceID(), st));
    EXPECT_EQ(Vector4f(st[0], st[1], st[2], st[3]), Vector4f(0.5f, 0.25f, 0.125f, 0.75f));

    const int32_t notTerrain = terrain->GetGameObject()->GetInstanceID();
    EXPECT_EQ(GetTerrainManager()->GetTerrainGIMesh(notTerrain), nullptr);
    EXPECT_EQ(GetTerrainManager()->GetTerrainMaterial(notTerrain), nullptr);
    EXPECT_FALSE(GetTerrainManager()->GetBakedLightmapScaleOffset(notTerrain, st));
    // The ID names a real terrain here, but without terrain data there is no heightmap to build a
    // grid from.
    Terrain* withoutData = MakeTerrain(nullptr);
    EXPECT_EQ(GetTerrainManager()->GetTerrainGIMesh(withoutData->GetInstanceID()), nullptr);
}

TEST_F(TerrainManagerTest, TerrainBoundsAreTheHeightmapsAroundTheTerrainPosition)
{
    TerrainData* data = MakeTerrainData(33);
    data->GetHeightmap().SetScale(Vector3f(2, 10, 3));
    data->GetHeightmap().SetSample(0, 0, 16383);
    // Brings the patch data up to date after the direct sample write, before bounds are asked for.
    data->GetHeightmap().UpdatePatchData(0, 0, 33, 33);
    Terrain* terrain = MakeTerrain(data);
    // Moves the terrain so that local and world bounds differ: the local centre stays at x = 64 /
    // 2 = 32, while the world centre is at 100 + 32 = 132.
    TransformOf(terrain->GetGameObject())->SetPosition(Vector3f(100, 0, 0));
    AABB bounds;
    ASSERT_TRUE(GetTerrainManager()->GetTerrainBounds(terrain->GetGameObject()->GetInstanceID(), bounds));
    EXPECT_FLOAT_EQ(bounds.m_Center.x, 32.0f);
    EXPECT_FLOAT_EQ(bounds.m_Center.z, 48.0f);
    EXPECT_FLOAT_EQ(bounds.m_Extent.x, 32.0f);
    AABB world;
    ASSERT_TRUE(terrain->GetWorldBounds(world));
    EXPECT_FLOAT_EQ(world.m_Center.x, 132.0f);
    GameObject* plain = MakeGameObject("Plain");
    EXPECT_FALSE(GetTerrainManager()->GetTerrainBounds(plain->GetInstanceID(), bounds));
}

// Goes through the interface with IDs alone. One terrain data with two prototypes and one tree
// serves all the queries, and the end repeats them with IDs that do not fit.
TEST_F(TerrainManagerTest, ColliderQueriesReadTheNamedTerrainData)
{
    TerrainData* data = MakeTerrainData(33);
    data->GetHeightmap().SetScale(Vector3f(2, 10, 3));
    GameObject* prefab = MakeGameObject("Tree");
    TreeDatabase& trees = data->GetTreeDatabase();
    // Two prototypes of which just the first gets a prefab, so the second tests the entry for a
    // missing one.
    trees.GetTreePrototypes().resize(2);
    trees.GetTreePrototypes()[0].prefab = PPtr<GameObject>(prefab);
    TreeInstance tree;
    tree.position = Vector3f(0.25f, 0.5f, 0.75f);
    tree.widthScale = 2.0f;
    tree.heightScale = 3.0f;
    tree.index = 1;
    trees.GetTreeInstances().push_back(tree);
    ITerrainManager* manager = GetITerrainManager();

    Vector3f scale;
    Vector3f size;
    ASSERT_TRUE(manager->GetHeightmapScaleAndSize(data->GetInstanceID(), scale, size));
    EXPECT_EQ(scale, Vector3f(2, 10, 3));
    // The size is the cell count times the scale along x and z, 32 * 2 = 64 and 32 * 3 = 96, while
    // its height is the height scale itself.
    EXPECT_EQ(size, Vector3f(64, 10, 96));

    // A prototype without a prefab keeps its place with a zero ID.
    dynamic_array<int32_t> prefabs(kMemTempAlloc);
    // An old entry that the query has to clear, or the comparison below would find three.
    prefabs.push_back(7);
    manager->GetTreePrototypePrefabs(data->GetInstanceID(), prefabs);
    EXPECT_EQ(prefabs, (dynamic_array<int32_t>{prefab->GetInstanceID(), 0}));
    dynamic_array<TerrainTreePlacement> placements(kMemTempAlloc);
    manager->GetTreeInstances(data->GetInstanceID(), placements);
    ASSERT_EQ(placements.size(), 1u);
    EXPECT_FLOAT_EQ(placements[0].z, 0.75f);
    EXPECT_FLOAT_EQ(placements[0].widthScale, 2.0f);
    EXPECT_FLOAT_EQ(placements[0].heightScale, 3.0f);
    EXPECT_EQ(placements[0].prototypeIndex, 1);

    // The layer option belongs to the terrain and is asked for by its game object's ID, unlike the
    // queries above, which take the terrain data's ID.
    Terrain* terrain = MakeTerrain(data);
    const int32_t gameObjectID = terrain->GetGameObject()->GetInstanceID();
    EXPECT_FALSE(manager->KeepsTreePrototypeLayers(gameObjectID));
    terrain->m_PreserveTreePrototypeLayers = true;
    EXPECT_TRUE(manager->KeepsTreePrototypeLayers(gameObjectID));

    // IDs of no terrain data (here a game object's) answer empty, and without a physics
    // module there is no height field to make.
    EXPECT_FALSE(manager->GetHeightmapScaleAndSize(gameObjectID, scale, size));
    // The list still holds the tree from the successful query, so an empty result shows that a
    // failed one clears it as well.
    manager->GetTreeInstances(gameObjectID, placements);
    EXPECT_TRUE(placements.empty());
    manager->GetTreePrototypePrefabs(0, prefabs);
    EXPECT_TRUE(prefabs.empty());
    EXPECT_EQ(manager->GetPhysicsHeightField(data->GetInstanceID()), nullptr);
    // A game object that exists but carries no terrain.
    EXPECT_FALSE(manager->KeepsTreePrototypeLayers(prefab->GetInstanceID()));
}

// A patch covers 16 cells a side, so it has 17 * 17 = 289 vertices and 16 * 16 * 6 = 1536 indices,
// and 64 cells make 4 patches a side. Meshes are made for all patches; geometry is collected for
// those the box meets.
TEST_F(TerrainManagerTest, FinestPatchesComeAsNamedMeshesAndAsGeometryInsideABox)
{
    TerrainData* data = MakeTerrainData(65); // 4 × 4 finest patches
    data->SetName("Hills");
    Heightmap& heightmap = data->GetHeightmap();
    heightmap.SetScale(Vector3f(2, 10, 2));
    // Heights rise along x alone, so a vertex's height tells its column. The largest sample, 64 *
    // 100 = 6400, fits int16_t.
    for (int z = 0; z < 65; ++z)
        for (int x = 0; x < 65; ++x)
            heightmap.SetSample(x, z, int16_t(x * 100));
    heightmap.UpdatePatchData(0, 0, 65, 65);
    TerrainManager& manager = *GetTerrainManager();

    dynamic_array<Mesh*> meshes(kMemTempAlloc);
    EXPECT_FALSE(manager.CreatePatchMeshes(m_StandardShader, Vector3f(0, 0, 0), meshes)) << "only a terrain data has patches";
    ASSERT_TRUE(manager.CreatePatchMeshes(data, Vector3f(500, 0, 0), meshes));
    ASSERT_EQ(meshes.size(), 16u);
    for (Mesh* mesh : meshes)
        Keep(mesh);
    // Patches come row by row, the index being z * 4 + x, while the name puts x before z: patch x
    // = 3, z = 1 is number 7 and is called [3][1].
    const Mesh& mesh = *meshes[1 * 4 + 3];
    EXPECT_STREQ(mesh.GetName(), "Hills[3][1]");
    EXPECT_EQ(mesh.GetHideFlags(), 61u);
    EXPECT_EQ(mesh.GetVertexCount(), 289u);
    ASSERT_EQ(mesh.GetSubMeshCount(), 1u);
    EXPECT_EQ(mesh.GetSubMesh(0).indexCount, 1536u) << "the full-resolution list";
    // Vertices in the terrain's space: patch (3, 1) starts at sample (48, 16).
    const Vector3f first = *mesh.GetSharedMeshData().m_VertexData.GetChannelIterator(kShaderChannelVertex).As<Vector3f>(0);
    // Sample 48 times the scale of 2 is 96. The terrain's x position of 500 is not in it, although
    // it was passed in.
    EXPECT_FLOAT_EQ(first.x, 96.0f);
    EXPECT_FLOAT_EQ(first.z, 32.0f);
    // Column 48 holds the sample 4800; divided by the full value 32766 and multiplied by the
    // height scale 10 this is about 1.46.
    EXPECT_FLOAT_EQ(first.y, 4800.0f * 10.0f / 32766.0f);
    // The patch is 16 cells * 2 = 32 units wide, so its centre lies 16 beyond its first vertex.
    EXPECT_FLOAT_EQ(mesh.GetLocalAABB().m_Center.x, 96.0f + 16.0f);

    // The box meets patch (0, 0) of the terrain placed at x = 500 alone.
    std::vector<TerrainPatchGeometry> geometry;
    // The box reaches from 504 to 506 in x and from 4 to 6 in z. Taken relative to the terrain
    // this is 4 to 6 on both axes, inside the first patch, which covers 0 to 32.
    ASSERT_TRUE(manager.CollectPatchGeometry(data, Vector3f(500, 0, 0), geometry, AABB(Vector3f(505, 0, 5), Vector3f(1, 100, 1))));
    ASSERT_EQ(geometry.size(), 1u);
    EXPECT_EQ(geometry[0].vertices.size(), 289u);
    EXPECT_EQ(geometry[0].indexCount, 1536u);
    // The last of the 289 vertices is the patch's far corner, sample (16, 16): 16 * 2 = 32 on both
    // axes, with the sample value 1600.
    EXPECT_EQ(geometry[0].vertices[288].position, Vector3f(32, 1600.0f * 10.0f / 32766.0f, 32));
    geometry.clear();
    // The same box with the terrain at the origin: the terrain ends at 64 * 2 = 128, far short of
    // 504, so no patch is met.
    manager.CollectPatchGeometry(data, Vector3f(0, 0, 0), geometry, AABB(Vector3f(505, 0, 5), Vector3f(1, 100, 1)));
    EXPECT_TRUE(geometry.empty());
}

// The flag must be set by real changes of the list alone, as each dirty state costs a neighbour
// connection at a later cull.
TEST_F(TerrainManagerTest, ListingAListedTerrainAgainLeavesTheManagerClean)
{
    TerrainManager* manager = GetTerrainManager();
    Terrain* terrain = MakeTerrain(MakeTerrainData());
    ASSERT_TRUE(manager->IsDirty());
    ASSERT_EQ(manager->GetActiveTerrains().size(), 1u);
    // As after a cull's automatic connection.
    manager->ClearDirty();
    manager->AddTerrain(terrain);
    EXPECT_FALSE(manager->IsDirty()) << "already listed";
    // Made inactive, so it exists without having been listed, and removing it must change nothing.
    Terrain* other = MakeTerrain(MakeTerrainData(), false);
    manager->RemoveTerrain(other);
    EXPECT_FALSE(manager->IsDirty()) << "never listed";
    manager->RemoveTerrain(terrain);
    EXPECT_TRUE(manager->IsDirty());
}

// Positions are tried on the edges and just beyond them, where the limits of 0 and 1 decide, and
// then with objects that have no height to give.
TEST_F(TerrainManagerTest, InterpolatedHeightsAnswerOverTheTerrainEdgesIncluded)
{
    TerrainManager* manager = GetTerrainManager();
    TerrainData* data = MakeTerrainData(33);
    Heightmap& heightmap = data->GetHeightmap();
    heightmap.SetScale(Vector3f(2, 100, 4)); // 64 × 128 units
    const int last = heightmap.GetWidth() - 1;
    // Raises one corner to the full sample value, giving 100 units. With the origin's height of 5
    // the expected answer there is 105, which also shows that u follows x and v follows z.
    heightmap.SetSample(last, 0, 32766);
    const Vector3f origin(10, 5, 20);
    struct Case
    {
        Vector3f position;
        bool answers;
        float height;
    };
    // The far edges are at 10 + 64 = 74 in x and 20 + 128 = 148 in z. At 74.01 u is just above 1
    // and at 9.99 just below 0, so both are refused, and a NaN fails both comparisons.
    const Case cases[] = {
        {Vector3f(10, 0, 20), true, 5.0f},            // u = 0, v = 0
        {Vector3f(74, 0, 20), true, 105.0f},          // u = 1 reads the raised corner
        {Vector3f(74, 0, 148), true, 5.0f},           // u = v = 1
        {Vector3f(74.01f, 0, 20), false, 0.0f},       // past the far edge
        {Vector3f(9.99f, 0, 20), false, 0.0f},        // before the near edge
        {Vector3f(30, 0, 148.01f), false, 0.0f},      // past the far row
        {Vector3f(std::nanf(""), 0, 20), false, 0.0f}, // no position
    };
    for (const Case& c : cases)
    {
        // A value that no case expects as a height, so a write during a refusal would be noticed.
        float height = -1.0f;
        EXPECT_EQ(manager->GetInterpolatedHeight(data, origin, c.position, height), c.answers) << c.position.x << " " << c.position.z;
        if (c.answers)
            EXPECT_NEAR(height, c.height, 1e-3f) << c.position.x;
        else
            EXPECT_EQ(height, -1.0f) << "untouched";
    }
    float height = -1.0f;
    EXPECT_FALSE(manager->GetInterpolatedHeight(nullptr, origin, origin, height));
    // An existing object of another class must be refused by the type check before the cast.
    EXPECT_FALSE(manager->GetInterpolatedHeight(m_Mapper, origin, origin, height)) << "not a terrain data";
    // A heightmap spanning nothing, or without samples, has no height.
    heightmap.SetScale(Vector3f(0, 100, 4));
    EXPECT_FALSE(manager->GetInterpolatedHeight(data, origin, origin, height));
    // New terrain data has a heightmap without samples, which is refused by its width before any
    // sample is read.
    TerrainData* empty = Keep(NewObject<TerrainData>());
    ASSERT_EQ(empty->GetHeightmap().GetWidth(), 0);
    EXPECT_FALSE(manager->GetInterpolatedHeight(empty, origin, origin, height));
    EXPECT_EQ(height, -1.0f);
}

// Tests the overload that takes an ID, which finds the terrain data and passes the work to the one
// taking an object. The case at x = 80 gives u = 70 / 64, beyond the edge; the last two IDs name a
// game object and nothing at all.
TEST_F(TerrainManagerTest, TheEngineInterfaceAnswersHeightsOfTheTerrainDataTheIDNames)
{
    TerrainData* data = MakeTerrainData(33);
    Heightmap& heightmap = data->GetHeightmap();
    heightmap.SetScale(Vector3f(2, 100, 4));
    heightmap.SetSample(heightmap.GetWidth() - 1, 0, 32766);
    const Vector3f origin(10, 5, 20);
    Terrain* terrain = MakeTerrain(data);
    ITerrainManager* manager = GetITerrainManager();
    struct Case
    {
        int32_t instanceID;
        Vector3f position;
        bool answers;
        float height;
    };
    const Case cases[] = {
        {data->GetInstanceID(), Vector3f(74, 0, 20), true, 105.0f},    // the raised corner
        {data->GetInstanceID(), Vector3f(10, 0, 20), true, 5.0f},      // the terrain's origin
        {data->GetInstanceID(), Vector3f(80, 0, 20), false, 0.0f},     // beside the terrain
        {terrain->GetGameObject()->GetInstanceID(), origin, false, 0.0f}, // no terrain data
        {0, origin, false, 0.0f},
    };
    for (const Case& c : cases)
    {
        float height = -1.0f;
        EXPECT_EQ(manager->GetInterpolatedHeight(c.instanceID, origin, c.position, height), c.answers) << c.instanceID << " " << c.position.x;
        // On a refusal the height must still be the -1 it started with, so one comparison serves
        // both outcomes.
        EXPECT_NEAR(height, c.answers ? c.height : -1.0f, 1e-3f) << c.instanceID << " " << c.position.x;
    }
}

namespace
{
// At namespace scope because the connect function is a plain function pointer, and a lambda can
// convert to one only if it captures nothing.
int s_AutoConnectRuns = 0;
// Counts the connection runs for one test and takes the function out again.
struct CountedAutoConnect
{
    CountedAutoConnect()
    {
        // The counter outlives each test, so it starts from zero here.
        s_AutoConnectRuns = 0;
        TerrainManager::SetAutoConnectFunction([] { ++s_AutoConnectRuns; });
    }
    // Runs when the test leaves its scope, also when a failed ASSERT returns early, so the
    // counting function does not stay set for later tests.
    ~CountedAutoConnect() { TerrainManager::SetAutoConnectFunction(nullptr); }
};
} // namespace

// Follows the dirty flag over three culls: without a terrain, with a new one, and with nothing
// changed since.
TEST_F(TerrainManagerTest, CullsConnectNeighboursOnlyWhenChangedAndWithTerrains)
{
    const CountedAutoConnect counted;
    TerrainManager* manager = GetTerrainManager();
    // Runs one cull's worth of work and returns the number of records. The size is read before the
    // records are handed back, since they must not be used after their release.
    auto cull = [&] {
        CullingParameters parameters;
        TerrainCullRecords* records = manager->ConnectNeighbors(m_Mapper->GetInstanceID(), parameters);
        const size_t entries = records != nullptr ? records->entries.size() : 0u;
        manager->ReleaseCullRecords(records);
        return entries;
    };
    ASSERT_TRUE(manager->IsDirty());
    EXPECT_EQ(cull(), 0u);
    EXPECT_EQ(s_AutoConnectRuns, 0) << "no terrain to connect";
    // The flag stays set when there was nothing to connect, so the first cull that has a terrain
    // does the connecting.
    EXPECT_TRUE(manager->IsDirty());

    Terrain* terrain = MakeTerrain(MakeTerrainData());
    terrain->m_DrawTreesAndFoliage = false;
    // One terrain gives one record. This cull finds the flag set, runs the connect function once
    // and clears the flag.
    EXPECT_EQ(cull(), 1u);
    EXPECT_EQ(s_AutoConnectRuns, 1);
    EXPECT_FALSE(manager->IsDirty());
    cull();
    EXPECT_EQ(s_AutoConnectRuns, 1) << "nothing changed";
}
