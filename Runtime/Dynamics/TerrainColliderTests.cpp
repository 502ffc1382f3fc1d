/*
 * Checks the terrain collider against the kit's own view of its shapes and actors, with a test
 * terrain manager standing in for the terrain module. The fixture makes one flat 3 × 3 height
 * field and files it under a made-up terrain data ID; activating a game object with that ID set
 * lets the collider find the field through the global manager and build its ground shape, and with
 * prototypes and trees on the same record its tree actors too. Since creation reads the record at
 * that moment, tests fill in trees and prefabs before making the terrain, or call Create again
 * after a change. The later tests cover change notices, data stored under an old field name, and
 * height field handles that outlive a stop of the physics module.
 */
#include "Runtime/Dynamics/TerrainCollider.h"

#include <limits>
#include <vector>

#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Graphics/RenderScene/TestTerrainManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
// Serves purely as the key of a record in the test manager; no terrain data object is made for it.
// The tests use 0 for no data and 12345 for an ID without a record.
constexpr int32_t kTerrainData = 900001;
// The terrain's change notice as the terrain module defines it.
EngineMessage g_TerrainColliderTestChangedMessage{"OnTerrainChanged", EngineMessage::kSendToScripts, nullptr, "TerrainChangedFlags"};

// Owns the test manager and the height field handle. The colliders reach both through the global
// manager pointer, so both have to be in place before a terrain is activated.
class TerrainColliderTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        SetITerrainManager(&m_Terrains);
        // 3 × 3 samples at a quarter of the full height, on a 10 × 20 × 10 heightmap scale.
        std::vector<uint32_t> samples(9, 32766u / 4);
        // The sample buffer is local to SetUp while the tests cast rays against the field later,
        // so the field must hold its own samples once it is made. The stride of 4 is the byte size
        // of one uint32_t sample.
        HeightFieldDescription description;
        description.rows = 3;
        description.columns = 3;
        description.sampleStride = 4;
        description.samples = samples.data();
        m_HeightField = CreateKitHeightField(description);
        ASSERT_NE(m_HeightField, nullptr);
        TestTerrainManager::TerrainDataRecord& data = m_Terrains.Data(kTerrainData);
        data.heightField = m_HeightField;
        // Three samples span two steps, so the terrain is 2 × 10 = 20 wide and deep, and its full
        // height is 20. The sample value is 32766 / 4 = 8191 in whole numbers, which puts the
        // ground at 8191 × 20 / 32766, about 4.9997.
        data.scale = Vector3f(10, 20, 10);
        data.width = 3;
        data.height = 3;
    }
    // The manager stays installed until the base teardown is over, so a collider cleaned up there
    // can still reach it. It must be removed in the end, because the global pointer would
    // otherwise outlive the fixture member it points to.
    void TearDown() override
    {
        m_HeightField->Release();
        PhysicsTest::TearDown();
        SetITerrainManager(nullptr);
    }

    // Position, layer and terrain data are set before Activate because activation creates the
    // shape from them. Layer 3 differs from the tree prefab's 7, so the filter checks can tell
    // whose layer a tree shape took.
    TerrainCollider* MakeTerrain(const Vector3f& position = Vector3f(0, 0, 0), int32_t terrainData = kTerrainData)
    {
        GameObject* gameObject = MakeGameObject("Terrain");
        TransformOf(gameObject)->SetPosition(position);
        gameObject->SetLayer(3);
        TerrainCollider* terrain = Add<TerrainCollider>(gameObject);
        terrain->ResetToDefaults();
        terrain->SetTerrainData(terrainData);
        gameObject->Activate();
        return terrain;
    }
    // A tree prototype whose prefab carries a box of size 1 lifted by half its height.
    GameObject* MakeBoxTree(uint32_t layer = 7)
    {
        GameObject* prefab = MakeGameObject("Tree");
        prefab->SetLayer(layer);
        BoxCollider* box = Add<BoxCollider>(prefab);
        box->ResetToDefaults();
        box->SetCenter(Vector3f(0, 0.5f, 0));
        prefab->Activate();
        // The place in this list is the prototype index a tree placement refers to, so the first
        // prefab made is prototype 0. The prefab is active and keeps a static actor of its own in
        // the scene, which the actor counts below have to include.
        m_Terrains.Data(kTerrainData).prototypePrefabs.push_back(prefab->GetInstanceID());
        return prefab;
    }
    // A placement holds the position as fractions of the terrain size, then the width scale, the
    // height scale and the prototype index. The default 0.1 on X and Z stands at 2 units on the
    // 20-unit terrain, inside the first cell of every grid tested here.
    void AddTrees(size_t count, const TerrainTreePlacement& tree = TerrainTreePlacement{0.1f, 0.0f, 0.1f, 1.0f, 1.0f, 0})
    {
        m_Terrains.Data(kTerrainData).trees.insert(m_Terrains.Data(kTerrainData).trees.end(), count, tree);
    }
    // Cells without trees are null entries, so the size of the actor list gives the grid size and
    // this gives the number of cells in use.
    static size_t LiveCells(const TerrainCollider& terrain)
    {
        size_t live = 0;
        for (PhysicsKit::RigidStatic* actor : terrain.GetTreeActors())
            live += actor != nullptr;
        return live;
    }

    TestTerrainManager m_Terrains;
    PhysicsHeightField* m_HeightField = nullptr;
};

TEST_F(TerrainColliderTest, TheHeightFieldSitsAtTheTerrainsPositionUnrotatedAndJoinsTheDataUsers)
{
    TerrainCollider* terrain = MakeTerrain(Vector3f(5, 1, 5));
    // The turn comes after the shape exists, so it is SyncTransforms that carries the new
    // transform to the actor, and the pose must come out of it with the identity rotation.
    TransformOf(terrain->GetGameObject())->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.0f));
    SyncTransforms();
    ASSERT_NE(terrain->GetShape(), nullptr);
    PhysicsKit::Actor* actor = terrain->GetShape()->getActor();
    EXPECT_EQ(actor->getScene(), DefaultScene().kitScene);
    const PhysicsKit::Pose pose = actor->getGlobalPose();
    EXPECT_EQ(pose.q.w, 1.0f) << "a terrain never turns";
    EXPECT_EQ(FromKit(pose.p), Vector3f(5, 1, 5));
    EXPECT_EQ(terrain->GetShape()->getSimulationFilterData().word2, Collider::kStaticActorBit | Collider::kMeshGeometryBit);
    // One over the terrain size of 20 on each axis.
    EXPECT_EQ(terrain->GetInverseTerrainSize(), Vector3f(0.05f, 0.05f, 0.05f));
    const PhysicsKit::Geometry& geometry = terrain->GetShape()->getGeometry();
    EXPECT_FLOAT_EQ(geometry.heightScale, 20.0f / 32766.0f);
    EXPECT_EQ(geometry.rowScale, 10.0f);

    // Samples at a quarter height on a 20-unit heightmap: the ground is 5 above the terrain.
    ColliderRaycastHit hit;
    // The ground covers X and Z from 5 to 25. The ray at X 20 lands on it at 1 + 4.9997, within
    // the tolerance of 6, while the one at X 4 passes one unit outside the edge.
    ASSERT_TRUE(terrain->Raycast(Vector3f(20, 50, 20), Vector3f(0, -1, 0), hit, 100.0f));
    EXPECT_NEAR(hit.point.y, 6.0f, 1e-3f);
    EXPECT_FALSE(terrain->Raycast(Vector3f(4, 50, 20), Vector3f(0, -1, 0), hit, 100.0f)) << "the first sample is at the terrain's position";
    // While it has a shape the collider is on the terrain data's user list, once, as a pair of
    // data ID and collider ID; deactivation below has to take it off again.
    ASSERT_EQ(m_Terrains.users.size(), 1u);
    EXPECT_EQ(m_Terrains.users[0], std::make_pair(kTerrainData, terrain->GetInstanceID()));

    // The bounds of 3 × 3 samples 10 apart, flat at 5 above the first sample, unturned
    // like the shape, at the terrain's place or at another transform's.
    const float ground = 8191.0f * (20.0f / 32766.0f);
    // The centre is the terrain's position plus half the size, 5 + 10 = 15 on X and Z. The Y
    // extent is zero because all samples are equal.
    const ColliderBounds bounds = terrain->GetBounds();
    EXPECT_NEAR(bounds.center.x, 15.0f, 1e-4f);
    EXPECT_NEAR(bounds.center.y, 1.0f + ground, 1e-4f);
    EXPECT_NEAR(bounds.center.z, 15.0f, 1e-4f);
    EXPECT_NEAR(bounds.extents.x, 10.0f, 1e-4f);
    EXPECT_NEAR(bounds.extents.y, 0.0f, 1e-4f);
    EXPECT_NEAR(bounds.extents.z, 10.0f, 1e-4f);
    GameObject* elsewhere = MakeGameObject("Elsewhere");
    TransformOf(elsewhere)->SetPosition(Vector3f(-10, 0, 0));
    // Uses the other transform's position with the existing shape: -10 + 10 = 0 on X, and the
    // ground height without the terrain's own lift of 1.
    const ColliderBounds moved = terrain->GetBoundsForTransform(*TransformOf(elsewhere));
    EXPECT_NEAR(moved.center.x, 0.0f, 1e-4f);
    EXPECT_NEAR(moved.center.y, ground, 1e-4f);
    EXPECT_NEAR(moved.center.z, 10.0f, 1e-4f);
    EXPECT_NEAR(moved.extents.x, 10.0f, 1e-4f);

    terrain->GetGameObject()->Deactivate(kDefaultDeactivate);
    const ColliderBounds none = terrain->GetBoundsForTransform(*TransformOf(elsewhere));
    EXPECT_EQ(none.center, Vector3f(-10, 0, 0)) << "without a shape: the transform's place";
    EXPECT_EQ(none.extents, Vector3f(0, 0, 0));
    EXPECT_EQ(terrain->GetShape(), nullptr);
    EXPECT_TRUE(m_Terrains.users.empty());
    EXPECT_EQ(DefaultScene().kitScene->getNbActors(PhysicsKit::kActorRigidStatic), 0u);
}

// PhysX does not simulate height fields on dynamic bodies that are not kinematic, so the shape
// must drop its simulation flag there and stay visible to queries.
TEST_F(TerrainColliderTest, OnADynamicBodyTheHeightFieldAnswersQueriesOnly)
{
    TerrainCollider* terrain = MakeTerrain();
    Rigidbody* body = Add<Rigidbody>(terrain->GetGameObject());
    body->ResetToDefaults();
    body->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    ASSERT_NE(terrain->GetShape(), nullptr);
    ASSERT_EQ(terrain->GetAttachedRigidbody(), body);
    const uint32_t flags = PhysicsKit::kShapeSimulation | PhysicsKit::kShapeSceneQuery;
    EXPECT_EQ(terrain->GetShape()->getFlags() & flags, uint32_t(PhysicsKit::kShapeSceneQuery));
    EXPECT_EQ(terrain->GetShape()->getSimulationFilterData().word2, Collider::kDynamicBodyBit | Collider::kMeshGeometryBit);
    body->SetIsKinematic(true);
    // The flags are chosen when the shape is made, so the shape is rebuilt after the switch and
    // fetched anew from the collider rather than through an old pointer.
    terrain->Recreate();
    EXPECT_EQ(terrain->GetShape()->getFlags() & flags, flags) << "a kinematic body's height field simulates";
    // Expects nothing beyond the step completing with the height field simulating on the kinematic
    // body.
    Simulate(DefaultScene().handle, 0.02f);
}

TEST_F(TerrainColliderTest, NoShapeAndNoMessageWithoutAManagerDataOrAnEnabledCollider)
{
    struct Case
    {
        const char* name;
        bool manager;
        int32_t terrainData;
        bool enabled;
    };
    const Case cases[] = {
        {"terrain manager gone", false, kTerrainData, true},
        {"no terrain data", true, 0, true},
        {"unknown terrain data", true, 12345, true},
        {"disabled", true, kTerrainData, false},
    };
    for (const Case& c : cases)
    {
        // Starts before the terrain is made, so that messages from activation count as well as
        // those from the direct Create call.
        LogCapture log;
        SetITerrainManager(c.manager ? &m_Terrains : nullptr);
        TerrainCollider* terrain = MakeTerrain(Vector3f(0, 0, 0), c.terrainData);
        // By now activation has run with the collider enabled, so in the last case a ground shape
        // had its chance to exist. It has to be gone after this, and Create must not bring it
        // back.
        terrain->SetEnabled(c.enabled);
        terrain->Create(nullptr);
        EXPECT_EQ(terrain->GetShape(), nullptr) << c.name;
        EXPECT_TRUE(log.Records().empty()) << c.name;
        // In the first case this cleans up with no manager installed, which has to work for a
        // collider that never got a shape.
        terrain->GetGameObject()->Deactivate(kDefaultDeactivate);
    }
    SetITerrainManager(&m_Terrains);
}

TEST_F(TerrainColliderTest, ATerrainColliderIsNeverATrigger)
{
    TerrainCollider* terrain = MakeTerrain();
    LogCapture log;
    terrain->SetIsTrigger(true);
    EXPECT_EQ(log.Count("TerrainColliders can no longer act as triggers since Nuvro 5.0"), 1);
    EXPECT_FALSE(terrain->GetIsTrigger());
    EXPECT_FALSE(terrain->SupportsTrigger());
    EXPECT_EQ(terrain->GetShape()->getFlags() & PhysicsKit::kShapeTrigger, 0u);
    log.Clear();
    // Clearing the flag asks for nothing a terrain lacks, so it has to stay silent.
    terrain->SetIsTrigger(false);
    EXPECT_TRUE(log.Records().empty());
}

TEST_F(TerrainColliderTest, TreesFillASquareGridOfAboutSixtyFourTreesACell)
{
    MakeBoxTree();
    // Pairs of tree count and expected cells. They fit a grid side of the square root of trees /
    // 64, rounded up: 64 trees give side 1, 65 give 1.008 and so side 2 with 4 cells, and 257 give
    // 2.004 and so side 3 with 9 cells.
    const std::pair<size_t, size_t> cases[] = {{1, 1}, {64, 1}, {65, 4}, {256, 4}, {257, 9}};
    for (const auto& [trees, cells] : cases)
    {
        m_Terrains.Data(kTerrainData).trees.clear();
        AddTrees(trees);
        TerrainCollider* terrain = MakeTerrain();
        EXPECT_EQ(terrain->GetTreeActors().size(), cells) << trees << " trees";
        ASSERT_EQ(LiveCells(*terrain), 1u) << "every tree stands in the first cell";
        EXPECT_EQ(terrain->GetTreeActors()[0]->getNbShapes(), trees);
        terrain->GetGameObject()->Deactivate(kDefaultDeactivate);
    }
}

TEST_F(TerrainColliderTest, OnlyTheWholeCellIndexIsClamped)
{
    MakeBoxTree();
    AddTrees(63);
    AddTrees(1, TerrainTreePlacement{1.0f, 0.0f, 0.2f, 1.0f, 1.0f, 0}); // the far X edge: first cell of the next row
    AddTrees(1, TerrainTreePlacement{0.2f, 0.0f, 1.0f, 1.0f, 1.0f, 0}); // the far Z edge: past the grid, the last cell
    TerrainCollider* terrain = MakeTerrain();
    const std::vector<PhysicsKit::RigidStatic*>& actors = terrain->GetTreeActors();
    ASSERT_EQ(actors.size(), 4u);
    EXPECT_NE(actors[0], nullptr);
    EXPECT_EQ(actors[1], nullptr);
    ASSERT_NE(actors[2], nullptr);
    EXPECT_EQ(actors[2]->getNbShapes(), 1u);
    ASSERT_NE(actors[3], nullptr);
    EXPECT_EQ(actors[3]->getNbShapes(), 1u);
}

TEST_F(TerrainColliderTest, TreeShapesCopyThePrototypeScaledAndTheTerrainsFiltering)
{
    GameObject* prefab = MakeBoxTree(7);
    // A collider type other than box, sphere or capsule on the prototype has to be reported and
    // skipped, without costing the tree its box.
    TerrainCollider* unsupported = Add<TerrainCollider>(prefab);
    unsupported->ResetToDefaults();
    AddTrees(1, TerrainTreePlacement{0.5f, 0.25f, 0.5f, 2.0f, 3.0f, 0});
    AddTrees(1, TerrainTreePlacement{0.5f, 0.0f, 0.5f, 1.0f, 1.0f, 4}); // no such prototype: no shape

    for (bool keepsLayers : {false, true})
    {
        TerrainCollider* terrain = MakeTerrain(Vector3f(1, 0, 1));
        // The setting is keyed by the terrain's game object, so it can only be given once the
        // terrain exists. The trees from activation were built without it, hence the second
        // Create, which also keeps the activation's own warning out of the log count.
        m_Terrains.SetKeepsPrototypeLayers(terrain->GetGameObject()->GetInstanceID(), keepsLayers);
        LogCapture log;
        terrain->Create(nullptr);
        EXPECT_EQ(log.Count("TerrainCollider: TerrainCollider is not supported on terrain at the moment."), 1);
        ASSERT_EQ(terrain->GetTreeActors().size(), 1u);
        PhysicsKit::RigidStatic* actor = terrain->GetTreeActors()[0];
        EXPECT_EQ(actor->getScene(), DefaultScene().kitScene);
        // The actor stands at the terrain's position and the tree offsets are in the shapes' local
        // poses, so moving the terrain needs just one new pose per cell.
        EXPECT_EQ(FromKit(actor->getGlobalPose().p), Vector3f(1, 0, 1));
        ASSERT_EQ(actor->getNbShapes(), 1u);
        PhysicsKit::Shape* shape = nullptr;
        actor->getShapes(&shape, 1);
        // Terrain size 20 × 20 × 20: the tree at (10, 5, 10), its box centre lifted 0.5 × 3.
        EXPECT_EQ(FromKit(shape->getLocalPose().p), Vector3f(10, 6.5f, 10));
        // The half size of 0.5 is scaled by width 2 on X and Z and by height 3 on Y, giving 1 and
        // 1.5.
        EXPECT_EQ(FromKit(shape->getGeometry().halfExtents), Vector3f(1, 1.5f, 1));
        // A tree shape leads back to the terrain's collider, not to the prefab's box, so whoever
        // looks a shape's collider up from a hit gets the terrain.
        EXPECT_EQ(shape->userData, terrain);
        EXPECT_EQ(shape->getFlags(), terrain->GetShape()->getFlags());
        EXPECT_EQ(shape->getContactOffset(), terrain->GetShape()->getContactOffset());
        const PhysicsKit::FilterData terrainFilter = terrain->GetShape()->getSimulationFilterData();
        const PhysicsKit::FilterData treeFilter = shape->getSimulationFilterData();
        // The low byte holds the layer: the prototype's 7 when the terrain keeps prototype layers,
        // otherwise the terrain's 3. The other filter words match the ground in both cases.
        EXPECT_EQ(treeFilter.word0 & 0xFF, keepsLayers ? 7u : 3u);
        EXPECT_EQ(treeFilter.word1, terrainFilter.word1);
        EXPECT_EQ(treeFilter.word2, terrainFilter.word2);
        EXPECT_EQ(shape->getQueryFilterData().word0 & 0xFF, keepsLayers ? 7u : 3u);

        // Trees follow the terrain only through its pose updates.
        TransformOf(terrain->GetGameObject())->SetPosition(Vector3f(2, 0, 2));
        SyncTransforms();
        // Reads the actor fetched before the move, so the trees must have been moved in place and
        // not rebuilt.
        EXPECT_EQ(FromKit(actor->getGlobalPose().p), Vector3f(2, 0, 2));
        terrain->GetGameObject()->Deactivate(kDefaultDeactivate);
    }
    EXPECT_EQ(DefaultScene().kitScene->getNbActors(PhysicsKit::kActorRigidStatic), 1u) << "only the prefab's own box is left";
}

// Covers two points of failure, the cell's actor and a single tree's shape. The two messages
// differ in their capitals, and the exact text shows which path was taken.
TEST_F(TerrainColliderTest, FailedTreeCreationsReleaseEveryTreeButKeepTheGround)
{
    MakeBoxTree();
    AddTrees(1, TerrainTreePlacement{0.1f, 0.0f, 0.1f, 1.0f, 1.0f, 0});
    AddTrees(1, TerrainTreePlacement{0.9f, 0.0f, 0.9f, 1.0f, 1.0f, 0});
    {
        // On a body the ground needs no actor of its own, so the first actor made is a tree's.
        TerrainCollider* terrain = MakeTerrain();
        Rigidbody* body = Add<Rigidbody>(terrain->GetGameObject());
        body->ResetToDefaults();
        body->SetIsKinematic(true);
        LogCapture log;
        // Armed just around Create, after activation has already built ground and trees, so the
        // trees from before must be gone as well as the failed ones.
        PhysicsKit::FailCreations(PhysicsKit::kCreateActor);
        terrain->Create(nullptr);
        PhysicsKit::ClearCreationFailures();
        EXPECT_EQ(log.Count("Could not create tree colliders. Maybe there are more trees than PhysX can handle?"), 1);
        EXPECT_NE(terrain->GetShape(), nullptr);
        EXPECT_TRUE(terrain->GetTreeActors().empty());
        terrain->GetGameObject()->Deactivate(kDefaultDeactivate);
    }
    {
        // A tree grown without bound gives a box the kit refuses.
        AddTrees(1, TerrainTreePlacement{0.9f, 0.0f, 0.1f, 1.0f, std::numeric_limits<float>::infinity(), 0});
        LogCapture log;
        TerrainCollider* terrain = MakeTerrain();
        EXPECT_EQ(log.Count("Could not create Tree Colliders. Maybe there are more Trees than PhysX can handle?"), 1);
        // All three trees share one cell, so the two sound ones are given up together with the
        // refused one.
        EXPECT_NE(terrain->GetShape(), nullptr);
        EXPECT_TRUE(terrain->GetTreeActors().empty());
        EXPECT_EQ(DefaultScene().kitScene->getNbActors(PhysicsKit::kActorRigidStatic), 2u) << "the ground and the prefab's own box";
    }
}

// The flags word is compared as a whole. 257 contains the 256 bit and still leaves everything in
// place, so a bit test in the handler would break this.
TEST_F(TerrainColliderTest, OnlyTheTerrainsRemovalNoticeDropsTheShapeAndTheTrees)
{
    MakeBoxTree();
    AddTrees(1);
    TerrainCollider* terrain = MakeTerrain();
    for (uint32_t flags : {255u, 257u, 1u | 256u})
    {
        terrain->GetGameObject()->SendMessageToComponents(g_TerrainColliderTestChangedMessage, &flags);
        EXPECT_NE(terrain->GetShape(), nullptr) << flags;
    }
    const uint32_t removed = 256;
    terrain->GetGameObject()->SendMessageToComponents(g_TerrainColliderTestChangedMessage, &removed);
    EXPECT_EQ(terrain->GetShape(), nullptr);
    EXPECT_TRUE(terrain->GetTreeActors().empty());
    EXPECT_TRUE(m_Terrains.users.empty());
}

TEST_F(TerrainColliderTest, TheTerrainHandsItsDataToTheCollider)
{
    TerrainCollider* terrain = MakeTerrain(Vector3f(0, 0, 0), 0);
    ASSERT_EQ(terrain->GetShape(), nullptr);
    ASSERT_NE(GetITerrainPhysics(), nullptr);
    // Handing over the data has to build the shape at once, with no further Create or activation
    // by the caller.
    GetITerrainPhysics()->SetTerrainData(*terrain->GetGameObject(), kTerrainData);
    EXPECT_EQ(terrain->GetTerrainData(), kTerrainData);
    EXPECT_NE(terrain->GetShape(), nullptr);
    GameObject* bare = MakeGameObject("Bare");
    GetITerrainPhysics()->SetTerrainData(*bare, kTerrainData); // nothing to give it to
}
// Terrain collider data as older files stored it, the tree flag under its former name.
template<typename Fields>
void TransferOldTerrainCollider(Fields& fields, PPtr<Object>& material, bool& enabled, PPtr<Object>& terrainData, bool& createTrees)
{
    // The same function describes the layout and writes the bytes, so the two agree in names,
    // order and padding. A field added to one pass alone would make the reader misplace whatever
    // follows.
    fields.Reference("m_Material", material, "PhysicMaterial");
    fields.Basic("m_Enabled", enabled, 0x101u);
    fields.Align();
    fields.Reference("m_TerrainData", terrainData, "TerrainData");
    fields.Basic("m_CreateTreeColliders", createTrees);
}

TEST_F(TerrainColliderTest, OldDataCarriesTheTreeFlagUnderItsFormerName)
{
    TerrainCollider* terrain = MakeTerrain(Vector3f(0, 0, 0), 0);
    PPtr<Object> material;
    bool enabled = true;
    PPtr<Object> terrainData;
    // The opposite of the collider's default of true. If the former name were not matched on
    // reading, the flag would stay true and the last check would fail.
    bool createTrees = false;
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "TerrainCollider", nullptr, 0);
        TypeTreeFields fields(build);
        TransferOldTerrainCollider(fields, material, enabled, terrainData, createTrees);
        build.EndField();
    }
    StreamWriteTransfer writer;
    StreamWriteFields fields(writer);
    TransferOldTerrainCollider(fields, material, enabled, terrainData, createTrees);
    dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    ASSERT_TRUE(terrain->GetEnableTreeColliders());
    ASSERT_TRUE(ReadObjectChecked(*terrain, tree, bytes));
    EXPECT_FALSE(terrain->GetEnableTreeColliders());
}
// The handle belongs to the terrain and may live longer than the module, so a stop empties it but
// does not free it. Code that uses a handle must expect a null kit field.
TEST_F(TerrainColliderTest, TheModuleGivesBackTheKitFieldsOfLiveHeightFieldsWhenItStops)
{
    auto* field = dynamic_cast<KitHeightField*>(m_HeightField);
    ASSERT_NE(field, nullptr);
    ASSERT_NE(field->GetKitHeightField(), nullptr);
    CleanupPhysicsModule();
    EXPECT_EQ(field->GetKitHeightField(), nullptr) << "the kit went down without the field alive";
    ASSERT_TRUE(StartPhysicsModule());
    // The test manager's record still points at the emptied handle, so creation finds the handle,
    // gets no kit field from it and leaves the collider without a shape.
    EXPECT_EQ(MakeTerrain()->GetShape(), nullptr) << "a handle from before the stop holds no field";
    // The fixture releases the handle after the restart: only the handle goes then.
}

// Goes through the module interface and not through CreateKitHeightField, since this is the way a
// terrain asks for its field. Two by two samples make a single square of ground.
TEST_F(TerrainColliderTest, TheRunningModuleMakesTheTerrainsHeightFieldsAndScenesThroughItsInterface)
{
    IPhysics* physics = GetPhysicsModuleInterface();
    ASSERT_NE(physics, nullptr);
    std::vector<uint32_t> samples(4, 100u);
    HeightFieldDescription description;
    description.rows = 2;
    description.columns = 2;
    description.sampleStride = 4;
    description.samples = samples.data();
    PhysicsHeightField* field = physics->CreateHeightField(description);
    ASSERT_NE(field, nullptr);
    field->Release();
    const int32_t scene = physics->CreatePhysicsScene();
    EXPECT_NE(scene, physics->GetDefaultPhysicsSceneHandle());
    EXPECT_NE(GetPhysicsScene(scene), nullptr);
    physics->ReleasePhysicsScene(scene);
    // A released scene's handle must no longer resolve, so a holder of an old handle gets null and
    // not a dead scene.
    EXPECT_EQ(GetPhysicsScene(scene), nullptr);
}

} // namespace
