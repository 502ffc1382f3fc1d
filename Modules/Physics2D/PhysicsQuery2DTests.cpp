/*
 * Checks the 2D queries against small scenes of static boxes whose faces and depths give results
 * that can be worked out by hand. The fixture builds the boxes and turns hits and collider lists
 * into object names, so expectations read as names in result order. The cases cover distances and
 * fractions, start-inside hits, array capacity, filters, depth order, scene handles, Transform
 * syncing and the lookup of a hit's GameObject. Several of them change the shared settings or move
 * a box between queries, so the steps within a test depend on their order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "Modules/Physics2D/Physics2DTestFixture.h"
#include "Modules/Physics2D/Public/PhysicsQuery2D.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Runtime/Geometry/Ray.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();

class PhysicsQuery2DTest : public Physics2DTest
{
protected:
    // A static box (on the ground body) with its Transform at the position given.
    BoxCollider2D* MakeStaticBox(const char* name, const Vector3f& position, const Vector2f& size = Vector2f(1, 1), bool trigger = false)
    {
        GameObject* gameObject = MakeGameObject(name);
        TransformOf(gameObject)->SetPosition(position);
        gameObject->Activate();
        BoxCollider2D* box = AddCollider<BoxCollider2D>(gameObject);
        box->SetSize(size);
        if (trigger)
        {
            box->m_IsTrigger = true;
            // The query filter reads the sensor flag of the fixture and not this field, so the
            // shapes are built again after the field changes.
            box->RecreateShapes(nullptr);
        }
        return box;
    }
    static int32_t Scene() { return Manager().GetDefaultPhysicsSceneHandle(); }
    static std::string NameOfHit(const RaycastHit2D& hit)
    {
        Object* object = Object::IDToPointer(hit.collider);
        // An ID that finds no object yields a readable name, so a missed hit fails the comparison
        // instead of dereferencing null. The cast assumes that any object found is a collider.
        return object != nullptr ? static_cast<Collider2D*>(object)->GetGameObject()->GetName() : std::string("(none)");
    }
    // Keeps the order of the list, which lets a comparison check sorting as well as content.
    static std::vector<std::string> Names(const dynamic_array<Collider2D*>& colliders)
    {
        std::vector<std::string> names;
        for (Collider2D* collider : colliders)
            names.push_back(collider->GetGameObject()->GetName());
        return names;
    }
};

TEST_F(PhysicsQuery2DTest, AnUnboundedRaycastReportsTheDistanceAlongTheUnitDirection)
{
    // A unit box centred at 12.5 has its left face at x 12, the distance expected below.
    MakeStaticBox("Wall", Vector3f(12.5f, 0, 0));
    // The direction has length 3 on purpose of the check: it is normalized first, so the distance
    // is 12 and not 4.
    const RaycastHit2D hit = PhysicsQuery2D::Raycast_Binding(Scene(), Vector2f(0, 0), Vector2f(3, 0), kInfinity, ContactFilter2D());
    EXPECT_EQ(NameOfHit(hit), "Wall");
    EXPECT_NEAR(hit.fraction, 12.0f, 1e-3f);
    EXPECT_NEAR(hit.distance, 12.0f, 1e-4f);
    EXPECT_EQ(hit.normal, Vector2f(-1, 0));

    // The same wall over a finite distance of 24 gives 12 / 24 = 0.5.
    const RaycastHit2D bounded = PhysicsQuery2D::Raycast_Binding(Scene(), Vector2f(0, 0), Vector2f(1, 0), 24, ContactFilter2D());
    EXPECT_NEAR(bounded.fraction, 0.5f, 1e-6f);
    // A ray of length 5 ends before the face at 12, so the hit keeps its default values.
    const RaycastHit2D shortRay = PhysicsQuery2D::Raycast_Binding(Scene(), Vector2f(0, 0), Vector2f(1, 0), 5, ContactFilter2D());
    EXPECT_EQ(shortRay.collider, 0);
    EXPECT_EQ(shortRay.fraction, 0.0f);
}

TEST_F(PhysicsQuery2DTest, ARaycastStartingInsideABoxReportsItFirstOnlyWhenQueriesStartInColliders)
{
    // This box spans -1 to 1 and contains the ray's origin. The other one has its left face at
    // 4.5.
    MakeStaticBox("Inside", Vector3f(0, 0, 0), Vector2f(2, 2));
    MakeStaticBox("Beyond", Vector3f(5, 0, 0));
    for (const bool startInColliders : {true, false})
    {
        SCOPED_TRACE(startInColliders);
        m_Settings->m_QueriesStartInColliders = startInColliders;
        RaycastHit2D hits[4];
        const int32_t count = PhysicsQuery2D::RaycastNonAlloc_Binding(Scene(), Vector2f(0, 0), Vector2f(1, 0), 10, ContactFilter2D(), hits, 4);
        // Without the start check the surrounding box is absent altogether, because Box2D reports
        // no hit for a ray that begins inside a polygon.
        ASSERT_EQ(count, startInColliders ? 2 : 1);
        if (!startInColliders)
        {
            EXPECT_EQ(NameOfHit(hits[0]), "Beyond");
            continue;
        }
        EXPECT_EQ(NameOfHit(hits[0]), "Inside");
        EXPECT_EQ(hits[0].fraction, 0.0f);
        EXPECT_EQ(hits[0].distance, 0.0f);
        EXPECT_EQ(hits[0].point, Vector2f(0, 0));
        EXPECT_EQ(hits[0].normal, Vector2f(-1, 0)) << "back along the ray";
        EXPECT_EQ(NameOfHit(hits[1]), "Beyond");
    }
}

TEST_F(PhysicsQuery2DTest, NonAllocCallsKeepTheNearestHitsAndNeverWritePastTheArray)
{
    for (int i = 0; i < 5; ++i)
        MakeStaticBox(("Box" + std::to_string(i)).c_str(), Vector3f(float(10 - 2 * i), 0, 0));
    // A distance whose end point is not finite (NaN) casts the unbounded length instead.
    const struct
    {
        float distance;
        int32_t capacity;
        int32_t expected;
    } cases[] = {{100, 2, 2}, {kInfinity, 2, 2}, {100, 0, 0}, {100, 8, 5}, {-100, 2, 0}, {std::numeric_limits<float>::quiet_NaN(), 2, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.distance << " into " << c.capacity);
        RaycastHit2D hits[10];
        // A marker in the element just past the usable part. The largest capacity is 8, so it
        // stays inside the array of 10.
        hits[c.capacity].collider = -7;
        const int32_t count = PhysicsQuery2D::RaycastNonAlloc_Binding(Scene(), Vector2f(-1, 0), Vector2f(1, 0), c.distance, ContactFilter2D(), hits, c.capacity);
        EXPECT_EQ(count, c.expected);
        EXPECT_EQ(hits[c.capacity].collider, -7) << "the element past the array is untouched";
        if (c.expected >= 2)
        {
            EXPECT_EQ(NameOfHit(hits[0]), "Box4");
            EXPECT_EQ(NameOfHit(hits[1]), "Box3");
        }
    }
    RaycastHit2D untouched;
    untouched.collider = -7;
    EXPECT_EQ(PhysicsQuery2D::RaycastNonAlloc_Binding(Scene(), Vector2f(-1, 0), Vector2f(1, 0), 100, ContactFilter2D(), nullptr, 3), 0);
    // This ray would meet Box4, which covers x 1.5 to 2.5, so the 0 comes from the capacity and
    // not from a miss.
    EXPECT_EQ(PhysicsQuery2D::GetRayIntersectionNonAlloc_Binding(Scene(), Vector3f(2, 0, -10), Vector3f(0, 0, 1), 100, -1, &untouched, 0), 0);
    EXPECT_EQ(untouched.collider, -7);
}

TEST_F(PhysicsQuery2DTest, FilterRulesForTriggersDepthsAndNormalAngles)
{
    MakeStaticBox("Near", Vector3f(2, 0, -8));
    MakeStaticBox("Middle", Vector3f(4, 0, 0));
    MakeStaticBox("Far", Vector3f(6, 0, 8));
    MakeStaticBox("Trigger", Vector3f(8, 0, 0), Vector2f(1, 1), true);
    // Joins the hit names with spaces in the order returned, so one string checks both the
    // selection and the order along the ray.
    auto cast = [&](const ContactFilter2D& filter) {
        RaycastHit2D hits[8];
        const int32_t count = PhysicsQuery2D::RaycastNonAlloc_Binding(Scene(), Vector2f(0, 0), Vector2f(1, 0), 20, filter, hits, 8);
        std::string names;
        for (int32_t i = 0; i < count; ++i)
            names += (i > 0 ? " " : "") + NameOfHit(hits[i]);
        return names;
    };
    ContactFilter2D filter;
    // A default filter leaves triggers out, although the setting still allows them here.
    EXPECT_EQ(cast(filter), "Near Middle Far");
    filter.m_UseTriggers = true;
    EXPECT_EQ(cast(filter), "Near Middle Far Trigger");
    m_Settings->m_QueriesHitTriggers = false;
    EXPECT_EQ(cast(filter), "Near Middle Far") << "both the filter and the setting must allow triggers";
    m_Settings->m_QueriesHitTriggers = true;
    // Off again for the depth cases: the trigger box lies at depth 0 and would otherwise show up
    // beside Middle.
    filter.m_UseTriggers = false;

    filter.m_UseDepth = true;
    filter.m_MinDepth = 5;
    filter.m_MaxDepth = -5;
    EXPECT_EQ(cast(filter), "Middle") << "[5, -5] acts as [-5, 5]";
    filter.m_UseOutsideDepth = true;
    EXPECT_EQ(cast(filter), "Near Far");
    // The infinite bound becomes the lowest float, giving a range up to and including 0. Middle
    // lies exactly on that bound and still passes.
    filter.m_MinDepth = -kInfinity;
    filter.m_MaxDepth = 0;
    filter.m_UseOutsideDepth = false;
    EXPECT_EQ(cast(filter), "Near Middle");

    // The ray meets the boxes' left faces, whose normals point along -x: 180 degrees.
    ContactFilter2D angles;
    angles.m_UseNormalAngle = true;
    angles.m_MinNormalAngle = 170;
    angles.m_MaxNormalAngle = 190;
    // atan2(0, -1) gives 180. Were y a negative zero, the result -180 would wrap to 179.9999 and
    // pass as well.
    EXPECT_EQ(cast(angles), "Near Middle Far");
    angles.m_UseOutsideNormalAngle = true;
    // The same range with the outside flag rejects all three boxes, since their normals lie within
    // it.
    EXPECT_EQ(cast(angles), "");
}

TEST_F(PhysicsQuery2DTest, ANormalAngleFilterPassesAFloorAndWrapsANegativeAngle)
{
    // The floor's top face is at y -0.5 and its bottom face at -1.5. The ray from above meets a
    // normal of 90 degrees, the middle of the range 80 to 100.
    MakeStaticBox("Floor", Vector3f(0, -1, 0), Vector2f(10, 1));
    ContactFilter2D filter;
    filter.m_UseNormalAngle = true;
    filter.m_MinNormalAngle = 80;
    filter.m_MaxNormalAngle = 100;
    EXPECT_EQ(NameOfHit(PhysicsQuery2D::Raycast_Binding(Scene(), Vector2f(0, 5), Vector2f(0, -1), 20, filter)), "Floor");
    // From below the face normal points down: -90 degrees wraps to about 270.
    EXPECT_EQ(PhysicsQuery2D::Raycast_Binding(Scene(), Vector2f(0, -5), Vector2f(0, 1), 20, filter).collider, 0);
    // The same upward ray now passes, because the wrapped angle of 269.9999 falls between 260 and
    // 280.
    filter.m_MinNormalAngle = 260;
    filter.m_MaxNormalAngle = 280;
    EXPECT_EQ(NameOfHit(PhysicsQuery2D::Raycast_Binding(Scene(), Vector2f(0, -5), Vector2f(0, 1), 20, filter)), "Floor");
}

TEST_F(PhysicsQuery2DTest, RayIntersectionMeetsTheFlatCollidersInDepthOrder)
{
    // The farther box is created first, so the expected order has to come from the depth sort.
    MakeStaticBox("Back", Vector3f(0, 0, 5), Vector2f(2, 2));
    MakeStaticBox("Front", Vector3f(0, 0, 0), Vector2f(2, 2));
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    // The ray runs straight along z, so its 2D segment has no length and both boxes are found by
    // the check at its start point.
    PhysicsQuery2D::GetRayIntersectionAll_Binding(Scene(), Vector3f(0.2f, 0.1f, -10), Vector3f(0, 0, 1), kInfinity, -1, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(NameOfHit(hits[0]), "Front");
    EXPECT_EQ(hits[0].distance, 10.0f);
    // For an infinite distance the fraction equals the distance: from z -10 to z 0 is 10, and to z
    // 5 is 15.
    EXPECT_EQ(hits[0].fraction, 10.0f);
    EXPECT_EQ(hits[0].point, Vector2f(0.2f, 0.1f));
    EXPECT_EQ(NameOfHit(hits[1]), "Back");
    EXPECT_EQ(hits[1].distance, 15.0f);

    // The query appends to the array, so it is emptied before the next call.
    hits.clear();
    // Starting at z 20 and going down, the box at depth 5 is met after 15 units, before the one at
    // 0 after 20. Over a distance of 100 that first hit has fraction 0.15.
    PhysicsQuery2D::GetRayIntersectionAll_Binding(Scene(), Vector3f(0, 0, 20), Vector3f(0, 0, -1), 100, -1, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(NameOfHit(hits[0]), "Back") << "coming from behind";
    EXPECT_NEAR(hits[0].fraction, 0.15f, 1e-6f);

    hits.clear();
    PhysicsQuery2D::GetRayIntersectionAll_Binding(Scene(), Vector3f(-5, 0, 0), Vector3f(1, 0, 0), 100, -1, hits);
    EXPECT_TRUE(hits.empty()) << "a ray without depth change meets nothing";
    PhysicsQuery2D::GetRayIntersectionAll_Binding(Scene(), Vector3f(0, 0, -10), Vector3f(0, 0, 1), 100, 0, hits);
    EXPECT_TRUE(hits.empty()) << "no layer in the mask";
}

TEST_F(PhysicsQuery2DTest, OverlapsSortByDepthAndATinyCircleIsAPoint)
{
    MakeStaticBox("Upper", Vector3f(0, 0, 1));
    MakeStaticBox("Lower", Vector3f(0, 0, -1));
    // Its left face is at x 0.7, out of reach of the point cases but within a circle of radius
    // 0.75. Its depth of 0 places it between the other two.
    MakeStaticBox("Aside", Vector3f(1.2f, 0, 0));
    EXPECT_EQ(std::string(PhysicsQuery2D::OverlapPoint_Binding(Scene(), Vector2f(0, 0), ContactFilter2D())->GetGameObject()->GetName()), "Lower");

    const struct
    {
        float radius;
        std::vector<std::string> names;
    } cases[] = {{0, {"Lower", "Upper"}}, {0.000009f, {"Lower", "Upper"}}, {0.75f, {"Lower", "Aside", "Upper"}}, {-1, {"Lower", "Upper"}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.radius);
        dynamic_array<Collider2D*> colliders(kMemTempAlloc);
        PhysicsQuery2D::OverlapCircleAll_Binding(Scene(), Vector2f(0, 0), c.radius, ContactFilter2D(), colliders);
        EXPECT_EQ(Names(colliders), c.names);
    }
    dynamic_array<Collider2D*> colliders(kMemTempAlloc);
    PhysicsQuery2D::OverlapPointAll_Binding(Scene(), Vector2f(5, 5), ContactFilter2D(), colliders);
    EXPECT_TRUE(colliders.empty());
}

TEST_F(PhysicsQuery2DTest, AnUnknownHandleOrAnEmptyWorldFindsNothing)
{
    // Has to run before a box exists; afterwards the world is no longer empty.
    EXPECT_EQ(PhysicsQuery2D::OverlapPoint_Binding(Scene(), Vector2f(0, 0), ContactFilter2D()), nullptr) << "empty world";
    MakeStaticBox("Box", Vector3f(0, 0, 0));
    // Shows that the same point does find the box through the default handle, so the null results
    // that follow come from the unknown handle.
    EXPECT_NE(PhysicsQuery2D::OverlapPoint_Binding(Scene(), Vector2f(0, 0), ContactFilter2D()), nullptr);
    EXPECT_EQ(PhysicsQuery2D::OverlapPoint_Binding(12345, Vector2f(0, 0), ContactFilter2D()), nullptr);
    EXPECT_EQ(PhysicsQuery2D::Raycast_Binding(12345, Vector2f(-5, 0), Vector2f(1, 0), 10, ContactFilter2D()).collider, 0);
    dynamic_array<RaycastHit2D> hits(kMemTempAlloc);
    PhysicsQuery2D::GetRayIntersectionAll_Binding(12345, Vector3f(0, 0, -10), Vector3f(0, 0, 1), 100, -1, hits);
    EXPECT_TRUE(hits.empty());
}

TEST_F(PhysicsQuery2DTest, QueriesSeeTransformMovesWhenAutoSyncIsOn)
{
    BoxCollider2D* box = MakeStaticBox("Box", Vector3f(0, 0, 0));
    // The case without syncing must come first. It expects the box still at the origin in the
    // physics world, which holds just until a synced query has moved it.
    for (const bool sync : {false, true})
    {
        SCOPED_TRACE(sync);
        m_Settings->m_AutoSyncTransforms = sync;
        // Moves the box to x 5 unsynced, where the query still finds it at the origin, then to x
        // 10 with syncing on, where the origin is clear.
        TransformOf(box->GetGameObject())->SetPosition(Vector3f(sync ? 10.0f : 5.0f, 0, 0));
        Collider2D* found = PhysicsQuery2D::OverlapPoint_Binding(Scene(), Vector2f(0, 0), ContactFilter2D());
        EXPECT_EQ(found != nullptr, !sync);
    }
}

TEST_F(PhysicsQuery2DTest, ACameraRayFindsTheNearestColliderOrItsBody)
{
    MakeStaticBox("Back", Vector3f(0, 0, 5), Vector2f(2, 2));
    Rigidbody2D* body = MakeBody("Body", Vector3f(0, 0, 0));
    GameObject* child = MakeGameObject("Child", TransformOf(body->GetGameObject()));
    child->Activate();
    // The collider sits on the child, so a result naming the body's GameObject shows that the
    // lookup went through the attached body.
    AddCollider<BoxCollider2D>(child);
    GameObject* camera = MakeGameObject("Camera");
    // The camera object selects the scene; the position and direction come from this ray alone.
    const Ray ray(Vector3f(0.1f, 0.1f, -10), Vector3f(0, 0, 1));
    EXPECT_EQ(Manager().RaycastClosest(*camera, ray, kInfinity, 0xFFFFFFFFu), body->GetGameObject()) << "the collider's body's GameObject";
    RaycastHit2D hit;
    // The origin at z 2 is already past the body at depth 0, so the depth range leaves it out and
    // Back at depth 5 is the first hit.
    EXPECT_TRUE(Manager().GetRayIntersection(Scene(), Vector3f(0.1f, 0.1f, 2), Vector3f(0, 0, 1), -1, hit, kInfinity));
    EXPECT_EQ(NameOfHit(hit), "Back") << "past the nearer collider";
    EXPECT_EQ(std::string(PhysicsManager2D::GetHitGameObject(hit)->GetName()), "Back");
    // Uses the hit that still holds Back. The call resets it before searching, which is why the
    // collider ID is 0 afterwards.
    EXPECT_FALSE(Manager().GetRayIntersection(Scene(), Vector3f(10, 10, -10), Vector3f(0, 0, 1), -1, hit, kInfinity));
    EXPECT_EQ(hit.collider, 0);
    EXPECT_EQ(PhysicsManager2D::GetHitGameObject(hit), nullptr);
    EXPECT_EQ(Manager().RaycastClosest(*camera, ray, kInfinity, 0u), nullptr) << "no layer in the mask";
}
} // namespace
