// The physics manager's queries answered by the kit's scene queries, through the colliders
// of a scene: the filter the query layer gives, rays and sweeps that start inside, the
// caller's capacity and the largest overlap.

#include "Runtime/Dynamics/KitPhysicsQueryEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>

#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Interfaces/ModuleInterfaces.h"

namespace
{
// Each test places boxes with MakeBox and asks through the manager's PhysicsQuery by scene handle,
// so the mask and trigger handling of the query layer is tested together with the engine behind
// it.
class KitPhysicsQueryTest : public PhysicsTest
{
protected:
    // A unit box at the position given.
    BoxCollider* MakeBox(const char* name, const Vector3f& position, uint32_t layer = 0, bool trigger = false, Transform* parent = nullptr)
    {
        GameObject* gameObject = MakeGameObject(name, parent);
        gameObject->SetLayer(layer);
        TransformOf(gameObject)->SetPosition(position);
        BoxCollider* box = Add<BoxCollider>(gameObject);
        box->ResetToDefaults();
        gameObject->Activate();
        box->SetIsTrigger(trigger);
        // Hands the position to the kit at once, so a test's queries find the box whatever the
        // auto sync setting.
        SyncTransforms();
        return box;
    }
    PhysicsQuery& Query() { return m_Manager->GetPhysicsQuery(); }
    int32_t Scene() const { return GetDefaultPhysicsSceneHandle(); }
    dynamic_array<PhysicsQueryHit> RaycastAll(const Ray& ray, float maxDistance, int32_t layerMask, int32_t interaction)
    {
        dynamic_array<PhysicsQueryHit> hits(kMemTempAlloc);
        Query().RaycastAll(Scene(), ray, maxDistance, layerMask, interaction, hits);
        // No order is taken for granted in what the query returns. Sorted by distance, the hits
        // can be compared with a list from near to far, and back() is the farthest.
        std::sort(hits.begin(), hits.end(), [](const PhysicsQueryHit& a, const PhysicsQueryHit& b) { return a.distance < b.distance; });
        return hits;
    }
};

// The ray starts at y 10 and points down, so a hit's distance is 10 minus the height hit: a unit
// box at y 3 has its top at 3.5 and is hit at 6.5.
const Ray kKitDown(Vector3f(0, 10, 0), Vector3f(0, -1, 0));
constexpr float kKitUnlimited = std::numeric_limits<float>::infinity();

// The three boxes stand in the ray's path with tops at 6.5, 3.5 and 0.5, so an unfiltered ray
// gives trigger, layer 3, ground in that order.
TEST_F(KitPhysicsQueryTest, TheManagersQueriesReachTheKitThroughTheLayerAndTriggerFilter)
{
    BoxCollider* trigger = MakeBox("Trigger", Vector3f(0, 6, 0), 0, true);
    BoxCollider* onLayer3 = MakeBox("Layer3", Vector3f(0, 3, 0), 3);
    BoxCollider* ground = MakeBox("Ground", Vector3f(0, 0, 0));
    struct Case
    {
        bool globalHitsTriggers;
        int32_t layerMask;
        int32_t interaction;
        std::vector<int32_t> colliders;
    };
    const int32_t t = trigger->GetInstanceID(), l = onLayer3->GetInstanceID(), g = ground->GetInstanceID();
    // The global flag decides only under kQueryTriggerUseGlobal; Collide and Ignore override it,
    // as the third and fourth rows show. A mask of -1 has every layer's bit set, ~(1 << 3) drops
    // layer 3 alone, and 0 leaves nothing to hit even with triggers allowed.
    const Case cases[] = {
        {true, -1, kQueryTriggerUseGlobal, {t, l, g}},
        {false, -1, kQueryTriggerUseGlobal, {l, g}},
        {false, -1, kQueryTriggerCollide, {t, l, g}},
        {true, -1, kQueryTriggerIgnore, {l, g}},
        {true, ~(1 << 3), kQueryTriggerUseGlobal, {t, g}},
        {true, 1 << 3, kQueryTriggerUseGlobal, {l}},
        {true, 0, kQueryTriggerCollide, {}},
    };
    for (const Case& c : cases)
    {
        m_Manager->m_QueriesHitTriggers = c.globalHitsTriggers;
        std::vector<int32_t> found;
        for (const PhysicsQueryHit& hit : RaycastAll(kKitDown, kKitUnlimited, c.layerMask, c.interaction))
            found.push_back(hit.colliderInstanceID);
        EXPECT_EQ(found, c.colliders) << "mask " << c.layerMask << ", interaction " << c.interaction << ", global " << c.globalHitsTriggers;
    }
    m_Manager->m_QueriesHitTriggers = true;
    PhysicsQueryHit hit;
    ASSERT_TRUE(Query().Raycast(Scene(), kKitDown, kKitUnlimited, hit, -1, kQueryTriggerIgnore));
    EXPECT_EQ(hit.colliderInstanceID, l);
    EXPECT_NEAR(hit.distance, 6.5f, 1e-3f);
    EXPECT_NEAR(hit.point.y, 3.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.0f, 1e-4f);
    EXPECT_EQ(hit.faceIndex, -1);

    dynamic_array<Collider*> overlapping(kMemTempAlloc);
    // The sphere reaches from y 0.3 to 2.7: into the ground box, whose top is at 0.5, and the
    // layer 3 box, whose bottom is at 2.5. The trigger begins at 5.5, out of reach whatever the
    // global flag says.
    Query().OverlapSphere(Scene(), Vector3f(0, 1.5f, 0), 1.2f, -1, kQueryTriggerUseGlobal, overlapping);
    EXPECT_EQ(overlapping.size(), 2u);
    Collider* boxes[3] = {};
    // The query box spans y -0.2 to 6.2 and touches all three colliders, and the array has room
    // for them, so it is the mask that brings the count to 1.
    EXPECT_EQ(Query().OverlapBoxNonAlloc(Scene(), Vector3f(0, 3, 0), Vector3f(0.5f, 3.2f, 0.5f), boxes, 3, Quaternionf::identity(), 1 << 3,
                                         kQueryTriggerCollide),
              1);
    EXPECT_EQ(boxes[0], onLayer3) << "the box sees only the masked layer";
}

TEST_F(KitPhysicsQueryTest, RaysFromInsideMissAndSweepsFromInsideHitAtTheStart)
{
    BoxCollider* box = MakeBox("Box", Vector3f(0, 0, 0));
    // The box spans -0.5 to 0.5 and the ray starts at its centre; leaving through the top face
    // counts as no hit.
    EXPECT_FALSE(Query().RaycastTest(Scene(), Ray(Vector3f(0, 0, 0), Vector3f(0, 1, 0)), kKitUnlimited, -1, 0));
    EXPECT_TRUE(Query().RaycastTest(Scene(), Ray(Vector3f(0, 2, 0), Vector3f(0, -1, 0)), kKitUnlimited, -1, 0));

    dynamic_array<PhysicsQueryHit> swept(kMemTempAlloc);
    // The sphere overlaps the box before it moves. The sweep reports that with distance 0, the
    // point (0, 0, 0) and the sweep direction reversed as the normal.
    Query().SphereCastAll(Scene(), Vector3f(0, 0.2f, 0), 0.5f, Vector3f(0, 1, 0), 10.0f, -1, 0, swept);
    ASSERT_EQ(swept.size(), 1u);
    EXPECT_EQ(swept[0].colliderInstanceID, box->GetInstanceID());
    EXPECT_EQ(swept[0].distance, 0.0f);
    EXPECT_EQ(swept[0].point, Vector3f(0, 0, 0));
    EXPECT_EQ(swept[0].normal, Vector3f(0, -1, 0));
}

TEST_F(KitPhysicsQueryTest, NonAllocatingRaysStopAtTheCapacityAndChildCollidersAreHitAsThemselves)
{
    Rigidbody* body = MakeBody("Body", Vector3f(0, -20, 0));
    BoxCollider* child = MakeBox("Child", Vector3f(0, -20, 0), 0, false, TransformOf(body->GetGameObject()));
    // Puts boxes at y -5, -3, -1, 1 and 3, all below the ray's start, with the body's child at -20
    // behind them.
    for (int i = 0; i < 5; ++i)
        MakeBox("Box", Vector3f(0, float(i) * 2.0f - 5.0f, 0));
    PhysicsQueryHit hits[3];
    // A marker in the slot just past the capacity of 2 passed below; it must survive the call.
    hits[2].colliderInstanceID = 77;
    EXPECT_EQ(Query().RaycastNonAlloc(Scene(), kKitDown, hits, 2, kKitUnlimited, -1, 0), 2);
    EXPECT_EQ(hits[2].colliderInstanceID, 77) << "nothing past the capacity is written";
    // Five boxes and the child make six, so the two hits above were cut off by the capacity and
    // not for want of colliders.
    EXPECT_EQ(RaycastAll(kKitDown, kKitUnlimited, -1, 0).size(), 6u);
    EXPECT_EQ(RaycastAll(kKitDown, kKitUnlimited, -1, 0).back().colliderInstanceID, child->GetInstanceID());
}

// The unit box's corner is 0.1732 from (0.6, 0.6, 0.6) and 0.2078 from (0.62, 0.62, 0.62);
// a box of 0.2 whose lowest corner is 0.11 below those points overlaps the corner by 0.01
// or misses it by as much.
TEST_F(KitPhysicsQueryTest, OverlapsReachTheBoxCornerAsItIs)
{
    BoxCollider* box = MakeBox("Box", Vector3f(0, 0, 0));
    const struct
    {
        float at;
        size_t count;
    } cases[] = {{0.6f, 1}, {0.62f, 0}};
    for (const auto& c : cases)
    {
        dynamic_array<Collider*> colliders(kMemTempAlloc);
        // A test against the sphere's bounds alone would find the box at 0.62 too, since 0.62 -
        // 0.2 = 0.42 lies inside it on every axis. The expected 0 needs the real distance to the
        // corner.
        Query().OverlapSphere(Scene(), Vector3f(c.at, c.at, c.at), 0.2f, -1, 0, colliders);
        ASSERT_EQ(colliders.size(), c.count) << c.at;
        Collider* found[2] = {};
        EXPECT_EQ(Query().OverlapBoxNonAlloc(Scene(), Vector3f(c.at - 0.11f + 0.1f, c.at - 0.11f + 0.1f, c.at - 0.11f + 0.1f), Vector3f(0.1f, 0.1f, 0.1f), found, 2,
                                             Quaternionf::identity(), -1, 0),
                  int32_t(c.count))
            << c.at;
        if (c.count == 1)
        {
            EXPECT_EQ(colliders[0], box);
            EXPECT_EQ(found[0], box);
        }
    }
}

TEST_F(KitPhysicsQueryTest, AnOverlapRadiusPastTheLargestIsTakenAsIt)
{
    MakeBox("Near", Vector3f(0, 0, 0));
    MakeBox("Far", Vector3f(1e6f, 0, 0));
    // Both boxes lie within the first radius, about 1.58e16, the farther one being a million units
    // away. The other two radii are larger still and must find the same two.
    for (float radius : {KitPhysicsQueryEngine::kMaxOverlapRadius, 1e30f, std::numeric_limits<float>::max()})
    {
        dynamic_array<Collider*> colliders(kMemTempAlloc);
        Query().OverlapSphere(Scene(), Vector3f(0, 0, 0), radius, -1, 0, colliders);
        EXPECT_EQ(colliders.size(), 2u) << radius;
    }
}
} // namespace

namespace
{
TEST_F(KitPhysicsQueryTest, TheEngineRaycastAnswersTheClosestCollidersGameObjectInTheAskersScene)
{
    IRaycast* raycast = GetRaycastInterface();
    ASSERT_NE(raycast, nullptr);
    // Near's top is at 3.5, which is 6.5 from the ray's start; Far's is at 0.5, which is 9.5 away.
    // The limit of 100 takes in both.
    BoxCollider* near = MakeBox("Near", Vector3f(0, 3, 0), 5);
    BoxCollider* far = MakeBox("Far", Vector3f(0, 0, 0));
    GameObject* asker = MakeGameObject("Camera");
    EXPECT_EQ(raycast->RaycastClosest(*asker, kKitDown, 100.0f, 0xFFFFFFFFu), near->GetGameObject());
    EXPECT_EQ(raycast->RaycastClosest(*asker, kKitDown, 100.0f, ~(1u << 5)), far->GetGameObject());
    // After 5 units the ray ends at y 5, above Near's top at 3.5, and the answer is null.
    EXPECT_EQ(raycast->RaycastClosest(*asker, kKitDown, 5.0f, 0xFFFFFFFFu), nullptr);
    // A collider of a body answers for the body's game object.
    Rigidbody* body = MakeBody("Body", Vector3f(0, 6, 0));
    // MakeBox sets a world position, so the part sits on its parent at y 6. Its top at 6.5 is now
    // the closest surface on the ray.
    MakeBox("Part", Vector3f(0, 6, 0), 0, false, TransformOf(body->GetGameObject()));
    EXPECT_EQ(raycast->RaycastClosest(*asker, kKitDown, 100.0f, 0xFFFFFFFFu), body->GetGameObject());
}

TEST_F(KitPhysicsQueryTest, BodiesThatDetectNoCollisionsAreLeftOutAndPendingMovesFollowTheAutoSyncSetting)
{
    Rigidbody* body = MakeBody("Body", Vector3f(0, 0, 0));
    BoxCollider* box = MakeBox("Part", Vector3f(0, 0, 0), 0, false, TransformOf(body->GetGameObject()));
    EXPECT_TRUE(Query().RaycastTest(Scene(), kKitDown, kKitUnlimited, -1, 0));
    body->SetDetectCollisions(false);
    EXPECT_FALSE(Query().RaycastTest(Scene(), kKitDown, kKitUnlimited, -1, 0));
    body->SetDetectCollisions(true);

    // The body moves out of the ray's way; the kit hears of it before a query only when the
    // manager syncs transforms automatically.
    TransformOf(body->GetGameObject())->SetPosition(Vector3f(5, 0, 0));
    m_Manager->m_AutoSyncTransforms = false;
    // The kit still holds the box at x 0, so the ray finds it where it was. With the setting on,
    // the move arrives before the query and the box spans x 4.5 to 5.5, clear of the ray.
    EXPECT_TRUE(Query().RaycastTest(Scene(), kKitDown, kKitUnlimited, -1, 0));
    m_Manager->m_AutoSyncTransforms = true;
    EXPECT_FALSE(Query().RaycastTest(Scene(), kKitDown, kKitUnlimited, -1, 0));
    dynamic_array<Collider*> colliders(kMemTempAlloc);
    Query().OverlapSphere(Scene(), Vector3f(5, 0, 0), 0.2f, -1, 0, colliders);
    ASSERT_EQ(colliders.size(), 1u);
    EXPECT_EQ(colliders[0], box);
}
} // namespace

namespace
{
struct RecordingOverlapReceiver final : PhysicsOverlapReceiver
{
    void OnOverlap(Collider& collider) override { colliders.push_back(&collider); }
    std::vector<Collider*> colliders;
};

TEST_F(KitPhysicsQueryTest, TheModuleInterfacesBoxOverlapHandsEachMaskedColliderToTheReceiver)
{
    IPhysics* physics = GetPhysicsModuleInterface();
    ASSERT_NE(physics, nullptr);
    BoxCollider* onLayer3 = MakeBox("Layer3", Vector3f(0, 3, 0), 3);
    MakeBox("Ground", Vector3f(0, 0, 0));
    MakeBox("Trigger", Vector3f(0, 1.5f, 0), 3, true);
    struct Case
    {
        int32_t sceneHandle;
        int32_t layerMask;
        int32_t interaction;
        size_t count;
    };
    // The query box spans y -0.5 to 3.5 and touches all three colliders. Layer 3 holds two of
    // them, one a trigger, hence 1 or 2 by the interaction. For the handle Scene() + 1000 the call
    // returns false and hands over nothing.
    const Case cases[] = {
        {Scene(), -1, kQueryTriggerCollide, 3}, {Scene(), 1 << 3, kQueryTriggerIgnore, 1}, {Scene(), 1 << 3, kQueryTriggerCollide, 2},
        {Scene(), 1 << 7, kQueryTriggerCollide, 0}, {Scene() + 1000, -1, kQueryTriggerCollide, 0},
    };
    for (const Case& c : cases)
    {
        RecordingOverlapReceiver receiver;
        EXPECT_EQ(physics->OverlapBoxCallback(c.sceneHandle, Vector3f(0, 1.5f, 0), Vector3f(0.5f, 2.0f, 0.5f), Quaternionf::identity(), c.layerMask,
                                              c.interaction, receiver),
                  c.count > 0);
        EXPECT_EQ(receiver.colliders.size(), c.count) << "scene " << c.sceneHandle << ", mask " << c.layerMask << ", interaction " << c.interaction;
        if (c.count == 1)
        {
            EXPECT_EQ(receiver.colliders[0], onLayer3);
        }
    }
}
} // namespace
