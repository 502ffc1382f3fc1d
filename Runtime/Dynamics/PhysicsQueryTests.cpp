// The query layer in front of the scene-query engine: the trigger interactions, the
// unlimited distance, unknown scenes and the caller's capacity.

#include "Runtime/Dynamics/PhysicsQuery.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Dynamics/TestPhysicsQueryEngine.h"

namespace
{
// Puts a recording engine behind the manager's own query object, so tests can check both the
// answers and what reached the engine, through lastMaxDistance and queryCount.
class PhysicsQueryTest : public PhysicsTest
{
protected:
    void SetUp() override
    {
        PhysicsTest::SetUp();
        // The query only borrows the engine, which as a fixture member lasts for the whole test
        // body.
        m_Manager->GetPhysicsQuery().SetEngine(&m_Engine);
    }
    // A unit box at the position given, on layer 0.
    BoxCollider* MakeBox(const char* name, const Vector3f& position, bool trigger = false)
    {
        GameObject* gameObject = MakeGameObject(name);
        TransformOf(gameObject)->SetPosition(position);
        BoxCollider* box = Add<BoxCollider>(gameObject);
        box->ResetToDefaults();
        gameObject->Activate();
        box->SetIsTrigger(trigger);
        // Brings the physics side up to date with the position just set, so that a query made
        // right after sees the box there.
        SyncTransforms();
        return box;
    }
    PhysicsQuery& Query() { return m_Manager->GetPhysicsQuery(); }
    int32_t Scene() const { return GetDefaultPhysicsSceneHandle(); }

    TestPhysicsQueryEngine m_Engine;
};

// Runs down the Y axis from height 10, so it crosses every box centred on that axis below its
// start.
const Ray kDownFromAbove(Vector3f(0, 10, 0), Vector3f(0, -1, 0));
constexpr float kUnlimited = std::numeric_limits<float>::infinity();

TEST_F(PhysicsQueryTest, TriggerInteractionFollowsTheGlobalSettingOrTheCallersChoice)
{
    MakeBox("Trigger", Vector3f(0, 5, 0), true);
    MakeBox("Solid", Vector3f(0, 0, 0));
    struct Case
    {
        bool globalHitsTriggers;
        int32_t interaction;
        size_t hits;
    };
    // Both global settings against all three interactions. The ray crosses one trigger and one
    // solid box, so 2 means triggers were taken in and 1 that they were left out. The global
    // setting changes the count only in the first two rows.
    const Case cases[] = {
        {true, kQueryTriggerUseGlobal, 2}, {false, kQueryTriggerUseGlobal, 1}, {true, kQueryTriggerIgnore, 1},
        {false, kQueryTriggerIgnore, 1},   {true, kQueryTriggerCollide, 2},    {false, kQueryTriggerCollide, 2},
    };
    for (const Case& c : cases)
    {
        m_Manager->m_QueriesHitTriggers = c.globalHitsTriggers;
        dynamic_array<PhysicsQueryHit> hits(kMemTempAlloc);
        Query().RaycastAll(Scene(), kDownFromAbove, kUnlimited, -1, c.interaction, hits);
        EXPECT_EQ(hits.size(), c.hits) << "global " << c.globalHitsTriggers << ", interaction " << c.interaction;
    }
}

TEST_F(PhysicsQueryTest, AnUnlimitedDistanceReachesTheEngineAsTheLargestFiniteFloatAndHitsFarAway)
{
    BoxCollider* far = MakeBox("Far", Vector3f(0, -1e6f, 0));
    PhysicsQueryHit hit;
    ASSERT_TRUE(Query().Raycast(Scene(), kDownFromAbove, kUnlimited, hit, -1, kQueryTriggerUseGlobal));
    EXPECT_EQ(m_Engine.lastMaxDistance, std::numeric_limits<float>::max());
    EXPECT_EQ(hit.colliderInstanceID, far->GetInstanceID());
    EXPECT_EQ(hit.faceIndex, -1);
    // The ray starts at 10 and meets the top face at -1e6 + 0.5, about 1000009.5 away. Floats of
    // that size are 0.0625 apart, so the tolerance has to be far wider than for nearby hits.
    EXPECT_NEAR(hit.distance, 1e6f + 10.0f - 0.5f, 1.0f);
    EXPECT_TRUE(Query().RaycastTest(Scene(), kDownFromAbove, kUnlimited, -1, kQueryTriggerUseGlobal));
    // A finite distance is kept as it is, and short of the box misses it.
    EXPECT_FALSE(Query().RaycastTest(Scene(), kDownFromAbove, 1000.0f, -1, kQueryTriggerUseGlobal));
    EXPECT_EQ(m_Engine.lastMaxDistance, 1000.0f);
}

// The box lies on the ray in the default scene, so a query that fell back to that scene would find
// it and fail the test.
TEST_F(PhysicsQueryTest, AnUnknownSceneOrNoRoomAnswersNothingWithoutAskingTheEngine)
{
    MakeBox("Box", Vector3f(0, 0, 0));
    const int32_t unknown = Scene() + 1000;
    PhysicsQueryHit hits[2];
    dynamic_array<PhysicsQueryHit> all(kMemTempAlloc);
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    Collider* boxes[2] = {};
    EXPECT_FALSE(Query().RaycastTest(unknown, kDownFromAbove, kUnlimited, -1, 0));
    EXPECT_FALSE(Query().Raycast(unknown, kDownFromAbove, kUnlimited, hits[0], -1, 0));
    EXPECT_EQ(Query().RaycastNonAlloc(unknown, kDownFromAbove, hits, 2, kUnlimited, -1, 0), 0);
    Query().RaycastAll(unknown, kDownFromAbove, kUnlimited, -1, 0, all);
    Query().SphereCastAll(unknown, Vector3f(0, 10, 0), 1.0f, Vector3f(0, -1, 0), kUnlimited, -1, 0, all);
    Query().OverlapSphere(unknown, Vector3f(0, 0, 0), 5.0f, -1, 0, colliders);
    EXPECT_EQ(Query().OverlapBoxNonAlloc(unknown, Vector3f(0, 0, 0), Vector3f(1, 1, 1), boxes, 2, Quaternionf::identity(), -1, 0), 0);
    // Here the scene is known and only the room is missing.
    EXPECT_EQ(Query().RaycastNonAlloc(Scene(), kDownFromAbove, hits, 0, kUnlimited, -1, 0), 0);
    EXPECT_TRUE(all.empty());
    EXPECT_TRUE(colliders.empty());
    // Empty answers alone could also come from an engine that was asked and found nothing; the
    // count shows it was never called.
    EXPECT_EQ(m_Engine.queryCount, 0);
}

TEST_F(PhysicsQueryTest, NonAllocatingFormsStopAtTheCapacityAndTheNullEngineHitsNothing)
{
    for (int i = 0; i < 3; ++i)
        MakeBox("Box", Vector3f(0, float(i) * 2.0f, 0));
    PhysicsQueryHit hits[3];
    // A marker in the second slot: three boxes lie on the ray, so a copy that ignored the capacity
    // of 1 would overwrite it.
    hits[1].colliderInstanceID = 77;
    EXPECT_EQ(Query().RaycastNonAlloc(Scene(), kDownFromAbove, hits, 1, kUnlimited, -1, 0), 1);
    EXPECT_EQ(hits[1].colliderInstanceID, 77) << "nothing past the capacity is written";
    EXPECT_EQ(Query().RaycastNonAlloc(Scene(), kDownFromAbove, hits, 3, kUnlimited, -1, 0), 3);
    Collider* boxes[2] = {};
    // The box spans Y from 2 - 3 = -1 to 2 + 3 = 5 and so holds all three boxes, at heights 0, 2
    // and 4. The answer of 2 comes from the capacity.
    EXPECT_EQ(Query().OverlapBoxNonAlloc(Scene(), Vector3f(0, 2, 0), Vector3f(1, 3, 1), boxes, 2, Quaternionf::identity(), -1, 0), 2);

    Query().SetEngine(nullptr);
    EXPECT_FALSE(Query().RaycastTest(Scene(), kDownFromAbove, kUnlimited, -1, 0));
    EXPECT_EQ(Query().RaycastNonAlloc(Scene(), kDownFromAbove, hits, 3, kUnlimited, -1, 0), 0);
}

TEST_F(PhysicsQueryTest, ARayThroughMoreShapesThanTheQueryGathersInPlaceStillAnswersEveryHit)
{
    // The non-allocating cast gathers on the stack and grows past it for a crowded ray.
    constexpr int kBoxes = 40;
    // Centres run from 8 down to 8 - 39 * 2 = -70. The first top face, at 8.5, is below the ray's
    // start, and the spacing of 2 keeps the unit boxes apart.
    for (int i = 0; i < kBoxes; ++i)
        MakeBox("Box", Vector3f(0, 8.0f - float(i) * 2.0f, 0));
    // One slot more than there are boxes, marked to show that nothing is written past the last
    // hit.
    PhysicsQueryHit hits[kBoxes + 1];
    hits[kBoxes].colliderInstanceID = 77;
    EXPECT_EQ(Query().RaycastNonAlloc(Scene(), kDownFromAbove, hits, kBoxes + 1, kUnlimited, -1, 0), kBoxes);
    EXPECT_EQ(hits[kBoxes].colliderInstanceID, 77);
    // Hits come in no set order, so the IDs are gathered in a set. A hit lost or doubled while the
    // array outgrew its 16 stack slots would make the set smaller than 40.
    std::set<int32_t> colliders;
    for (int i = 0; i < kBoxes; ++i)
        colliders.insert(hits[i].colliderInstanceID);
    EXPECT_EQ(colliders.size(), size_t(kBoxes)) << "every box once";
    // Growth and cut-off together: all 40 hits are gathered, but only 5 are copied out.
    EXPECT_EQ(Query().RaycastNonAlloc(Scene(), kDownFromAbove, hits, 5, kUnlimited, -1, 0), 5);
}
} // namespace
