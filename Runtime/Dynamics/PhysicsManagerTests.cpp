/*
 * Checks the physics settings in three ways: through the manager's fields and setters, by reading
 * small hand-built stored objects into it, and by stepping a scene and watching what the kit and
 * the log report. The tests work on the fixture's m_Manager, so a value left by one statement is
 * still there for the next one in the same test. Several tests therefore set a field to the
 * opposite value first, to prove that the following read or update changed it.
 */
#include "Runtime/Dynamics/PhysicsManager.h"

#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
class PhysicsManagerTest : public PhysicsTest
{
protected:
    // Reads a stored type tree of one field (of the type given, under the name given) at
    // a version into the manager.
    template<typename T>
    bool ReadStoredField(const char* name, int version, T value)
    {
        TypeTree tree;
        {
            // The builder and its field helper live only in this block, so they are destroyed
            // before the finished tree is used for the read.
            TypeTreeTransfer build(tree, 0);
            build.BeginField("Base", "PhysicsManager", nullptr, 0);
            // The version is set while Base is the open node, since the conversions go by the
            // version of the manager and not by that of the single field.
            build.SetVersion(version);
            TypeTreeFields fields(build);
            T stored = value;
            fields.Basic(name, stored);
            build.EndField();
        }
        // The bytes hold the bare value, to match a tree of one field. The base class part and the
        // other settings are absent from both, so the read has to cope with fields it does not
        // find.
        StreamWriteTransfer writer;
        writer.Write<T>(value);
        dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
        return ReadObjectChecked(*m_Manager, tree, bytes);
    }
};

TEST_F(PhysicsManagerTest, DefaultsAndTheDefaultKitMaterial)
{
    // Exact float comparison works here because the expected literals are the same constants that
    // the fields start from.
    EXPECT_EQ(m_Manager->m_Gravity.y, -9.81f);
    EXPECT_EQ(m_Manager->m_BounceThreshold, 2.0f);
    EXPECT_EQ(m_Manager->m_SleepThreshold, 0.005f);
    EXPECT_EQ(m_Manager->m_DefaultContactOffset, 0.01f);
    EXPECT_EQ(m_Manager->m_DefaultSolverIterations, 6);
    EXPECT_EQ(m_Manager->m_DefaultSolverVelocityIterations, 1);
    EXPECT_TRUE(m_Manager->m_QueriesHitTriggers);
    EXPECT_EQ(m_Manager->m_ContactsGeneration, 1);
    EXPECT_TRUE(m_Manager->m_AutoSimulation);
    EXPECT_FALSE(m_Manager->m_AutoSyncTransforms);
    EXPECT_EQ(m_Manager->m_WorldBoundsExtent.x, 250.0f);
    EXPECT_EQ(m_Manager->m_WorldSubdivisions, 8);
    EXPECT_TRUE(m_Manager->m_EnableUnifiedHeightmaps);
    // One word per layer, one bit per other layer: all bits set means that no pair of layers is
    // ignored. The size is asserted because the loop would also pass on an empty matrix.
    ASSERT_EQ(m_Manager->m_LayerCollisionMatrix.size(), 32u);
    for (uint32_t word : m_Manager->m_LayerCollisionMatrix)
        EXPECT_EQ(word, 0xFFFFFFFFu);

    // A restitution of 0.5 is planted first, so the 0 expected below can only come from
    // UpdateDefaultMaterial and not from an untouched material.
    PhysicsKit::Material* kitDefault = PhysicsManager::GetDefaultKitMaterial();
    ASSERT_NE(kitDefault, nullptr);
    kitDefault->setRestitution(0.5f);
    m_Manager->UpdateDefaultMaterial();
    EXPECT_EQ(kitDefault->getDynamicFriction(), 0.6f);
    EXPECT_EQ(kitDefault->getStaticFriction(), 0.6f);
    EXPECT_EQ(kitDefault->getRestitution(), 0.0f) << "without a default material the kit's first one is reset";
}

TEST_F(PhysicsManagerTest, IgnoringLayersClearsBothBitsAndRefiltersOnlyOnAChange)
{
    PhysicsScene& scene = DefaultScene();
    AddKitFloor(scene, 5);
    PhysicsKit::RigidDynamic* body = AddKitBody(scene, 3);
    Simulate(scene.handle, 0.02f);
    // Floor and body form a single pair, so the first step asks the filter once. Later counts are
    // taken relative to this one.
    const uint64_t decided = scene.kitScene->getFilterShaderCallCount();
    EXPECT_EQ(decided, 1u);

    m_Manager->IgnoreLayerCollision(3, 5, true);
    // Word 3 loses bit 5 (0xFFFFFFDF) and word 5 loses bit 3 (0xFFFFFFF7). Keeping the matrix
    // symmetric is what lets the query below pass the layers in the other order.
    EXPECT_EQ(m_Manager->m_LayerCollisionMatrix[3], ~(1u << 5));
    EXPECT_EQ(m_Manager->m_LayerCollisionMatrix[5], ~(1u << 3));
    EXPECT_TRUE(m_Manager->GetIgnoreLayerCollision(5, 3));
    Simulate(scene.handle, 0.02f);
    EXPECT_EQ(scene.kitScene->getFilterShaderCallCount(), decided + 1) << "the pair was filtered again";

    m_Manager->IgnoreLayerCollision(3, 5, true);
    Simulate(scene.handle, 0.02f);
    EXPECT_EQ(scene.kitScene->getFilterShaderCallCount(), decided + 1) << "an unchanged matrix re-filters nothing";
    // Forty steps of 0.02 s make 0.8 s, in which a body falling from rest drops about 3.1 m under
    // the default gravity, unless the floor still stops it.
    for (int i = 0; i < 40; ++i)
        Simulate(scene.handle, 0.02f);
    EXPECT_LT(body->getGlobalPose().p.y, 0.0f) << "the ignored layers pass through each other";

    // The layers are swapped compared with the call that ignored them; both bits must come back
    // all the same.
    m_Manager->IgnoreLayerCollision(5, 3, false);
    EXPECT_EQ(m_Manager->m_LayerCollisionMatrix[3], 0xFFFFFFFFu);
    EXPECT_EQ(m_Manager->m_LayerCollisionMatrix[5], 0xFFFFFFFFu);
    body->release();
}

TEST_F(PhysicsManagerTest, LayersOutsideTheMatrixAreRefused)
{
    // Each argument is tried just past both ends while the other stays valid. Layer 32 would need
    // a 33rd word and a shift by the full width of the word.
    const std::pair<int, int> cases[] = {{32, 0}, {-1, 0}, {0, 32}, {0, -1}};
    for (const auto& [layer1, layer2] : cases)
    {
        LogCapture log;
        m_Manager->IgnoreLayerCollision(layer1, layer2, true);
        EXPECT_FALSE(m_Manager->GetIgnoreLayerCollision(layer1, layer2));
        // One message comes from the setter and one from the getter. The capture is new in each
        // round, so the count does not add up over the cases.
        EXPECT_EQ(log.Count("layer numbers must be between 0 and 31"), 2);
    }
    for (uint32_t word : m_Manager->m_LayerCollisionMatrix)
        EXPECT_EQ(word, 0xFFFFFFFFu);
}

TEST_F(PhysicsManagerTest, StoredValuesGoThroughTheirChecks)
{
    struct Case
    {
        const char* name;
        int32_t stored;
        int32_t expected;
    };
    // Iteration counts are clamped to 1 to 255 on reading: 0 and -4 become 1, 1000 and 300 become
    // 255.
    const Case iterationCases[] = {
        {"m_DefaultSolverIterations", 0, 1},
        {"m_DefaultSolverIterations", 1000, 255},
        {"m_DefaultSolverVelocityIterations", -4, 1},
        {"m_DefaultSolverVelocityIterations", 300, 255},
    };
    for (const Case& entry : iterationCases)
    {
        ASSERT_TRUE(ReadStoredField<int32_t>(entry.name, PhysicsManager::kVersion, entry.stored));
        const int32_t value = std::string(entry.name) == "m_DefaultSolverIterations" ? m_Manager->m_DefaultSolverIterations
                                                                                     : m_Manager->m_DefaultSolverVelocityIterations;
        EXPECT_EQ(value, entry.expected) << entry.name << " " << entry.stored;
    }

    LogCapture log;
    // Zero is the edge of the refused range: the offset must be strictly positive, so the field
    // ends at 0.01 and one message is logged.
    ASSERT_TRUE(ReadStoredField<float>("m_DefaultContactOffset", PhysicsManager::kVersion, 0.0f));
    EXPECT_EQ(m_Manager->m_DefaultContactOffset, 0.01f);
    EXPECT_EQ(log.Count("The default contact offset must be greater than zero"), 1);
    m_Manager->SetDefaultContactOffset(0.05f);
    EXPECT_EQ(m_Manager->m_DefaultContactOffset, 0.05f);
}

TEST_F(PhysicsManagerTest, OlderDataConvertsTheContactsGenerationAndTransformSync)
{
    ASSERT_TRUE(ReadStoredField<bool>("m_EnablePCM", 3, true));
    EXPECT_EQ(m_Manager->m_ContactsGeneration, 1);
    ASSERT_TRUE(ReadStoredField<bool>("m_EnablePCM", 3, false));
    EXPECT_EQ(m_Manager->m_ContactsGeneration, 0);
    // Set to 1 so that the 0 expected next must come from the read. The stored object has no
    // m_EnablePCM at all; its version alone decides.
    m_Manager->m_ContactsGeneration = 1;
    ASSERT_TRUE(ReadStoredField<bool>("m_QueriesHitBackfaces", 3, false));
    EXPECT_EQ(m_Manager->m_ContactsGeneration, 0) << "version 3 data without the flag had legacy contacts";

    // The backfaces field is only a carrier here; what matters is the version, which turns
    // transform sync on.
    ASSERT_TRUE(ReadStoredField<bool>("m_QueriesHitBackfaces", 7, false));
    EXPECT_TRUE(m_Manager->m_AutoSyncTransforms) << "data of version 7 kept transforms synchronised";
    // Cleared again, since the version 7 read left it true and the version 10 read is expected to
    // leave it alone.
    m_Manager->m_AutoSyncTransforms = false;
    ASSERT_TRUE(ReadStoredField<bool>("m_QueriesHitBackfaces", 10, false));
    EXPECT_FALSE(m_Manager->m_AutoSyncTransforms);

    ASSERT_TRUE(ReadStoredField<bool>("m_RaycastsHitTriggers", 1, false));
    EXPECT_FALSE(m_Manager->m_QueriesHitTriggers) << "version 1 named the trigger option after raycasts";
}

TEST_F(PhysicsManagerTest, TheStreamFormRoundTrips)
{
    // The values differ from the defaults, so a field that is skipped on either side shows up as a
    // default in the copy.
    m_Manager->m_Gravity = Vector3f(1, 2, 3);
    m_Manager->m_BounceThreshold = 4;
    m_Manager->m_DefaultSolverIterations = 9;
    m_Manager->m_ContactsGeneration = 0;
    // Written straight into the matrix, without the mirrored bits that IgnoreLayerCollision keeps,
    // because only the transfer is tested.
    m_Manager->m_LayerCollisionMatrix[7] = 0x1234u;
    m_Manager->m_ClothInterCollisionSettingsToggle = true;
    m_Manager->m_WorldBoundsCenter = Vector3f(5, 6, 7);
    m_Manager->m_FrictionType = 2;
    m_Manager->m_EnableUnifiedHeightmaps = false;
    StreamWriteTransfer writer;
    m_Manager->WriteToStream(writer);

    PhysicsManager* copy = NewObject<PhysicsManager>();
    StreamReadTransfer reader(writer.GetData().data(), writer.GetData().size());
    copy->ReadFromStream(reader);
    EXPECT_EQ(copy->m_Gravity.z, 3.0f);
    EXPECT_EQ(copy->m_BounceThreshold, 4.0f);
    EXPECT_EQ(copy->m_DefaultSolverIterations, 9);
    EXPECT_EQ(copy->m_ContactsGeneration, 0);
    EXPECT_EQ(copy->m_LayerCollisionMatrix[7], 0x1234u);
    EXPECT_TRUE(copy->m_ClothInterCollisionSettingsToggle);
    EXPECT_EQ(copy->m_WorldBoundsCenter.y, 6.0f);
    EXPECT_EQ(copy->m_FrictionType, 2);
    EXPECT_FALSE(copy->m_EnableUnifiedHeightmaps);
    EXPECT_EQ(reader.GetPosition(), writer.GetData().size()) << "everything written is read";
}

TEST_F(PhysicsManagerTest, DeferredMessagesAreLoggedAtTheNextStep)
{
    // Deferred messages are logged once per text, so the memory of earlier ones is emptied to keep
    // another test from silencing these.
    ClearLogMessageOnceSet();
    DeferredColliderMessage plain;
    plain.text = "The collider has no shape.";
    plain.colliderInstanceID = 42;
    plain.warning = true;
    DeferredColliderMessage mesh;
    mesh.text = "The mesh cannot be read.";
    mesh.colliderInstanceID = 43;
    mesh.hierarchyPath = "Root/Rock";
    mesh.isMeshCollider = true;
    mesh.meshName = "Rock";
    // The list links the node inside each message and copies nothing, so both locals must stay
    // alive until the step has flushed them.
    m_Manager->AddDeferredMessage(plain);
    m_Manager->AddDeferredMessage(mesh);
    LogCapture log;
    Simulate(GetDefaultPhysicsSceneHandle(), 0.02f);
    ASSERT_EQ(log.Records().size(), 2u);
    EXPECT_EQ(log.Records()[0].message, "The collider has no shape.");
    // The type follows the warning flag: set for the first message, left at its default of false
    // for the second, which becomes an error.
    EXPECT_EQ(log.Records()[0].type, kLogTypeWarning);
    EXPECT_EQ(log.Records()[0].instanceID, 42);
    EXPECT_EQ(log.Records()[1].message, "The mesh cannot be read. Scene hierarchy path \"Root/Rock\", Mesh asset path \"\" Mesh name \"Rock\"");
    EXPECT_EQ(log.Records()[1].type, kLogTypeError);
    // Flushing must unlink the nodes, or the manager's list would point at locals that end with
    // this test.
    EXPECT_FALSE(plain.node.IsInList());
    EXPECT_FALSE(mesh.node.IsInList());
}
} // namespace
