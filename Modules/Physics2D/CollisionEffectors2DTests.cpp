/*
 * Drives the two effectors through real simulation steps, without gravity, and checks where bodies
 * end up or how fast they move. MakeSlab builds a static box 4 wide and 0.2 high with a configured
 * effector, MakeMover sends a half-unit box at it, and the tests step the world before reading the
 * body or its contacts. Tests that loop over cases destroy their objects at the end of each round,
 * so that one case's slab cannot touch the next case's body. The last test calls CheckConsistency
 * directly and needs no steps.
 */
#include "Modules/Physics2D/Public/CollisionEffectors2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <box2d/b2_body.h>

#include "Modules/Physics2D/Physics2DTestFixture.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
class CollisionEffectors2DTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        Physics2DTest::SetUp();
        // Without gravity a mover keeps the velocity it was given until a contact or an effector
        // changes it, so the distances in the tests follow from speed times time.
        m_Settings->m_Gravity = Vector2f(0, 0);
        Manager().SetGravity(Vector2f(0, 0));
    }

    // A static slab at the origin whose solid box is used by the effector.
    template<typename T>
    T* MakeSlab(const std::function<void(T&)>& configure = nullptr, const Quaternionf& rotation = Quaternionf(0, 0, 0, 1),
                const Vector3f& scale = Vector3f(1, 1, 1))
    {
        GameObject* slab = MakeGameObject("Slab");
        TransformOf(slab)->SetRotation(rotation);
        TransformOf(slab)->SetLocalScale(scale);
        slab->Activate();
        // The effector is configured before the box is added, so the box's first contacts already
        // meet the final settings. ResetToDefaults has to come before configure, or it would
        // overwrite the test's values.
        T* effector = static_cast<T*>(AddComponentInternal(*slab, T::GetTypeStatic(), nullptr, nullptr));
        effector->ResetToDefaults();
        if (configure)
            configure(*effector);
        AddUsedBox(slab, Vector2f(0, 0));
        return effector;
    }
    BoxCollider2D* AddUsedBox(GameObject* slab, const Vector2f& offset)
    {
        BoxCollider2D* box = AddCollider<BoxCollider2D>(slab);
        box->SetUsedByEffector(true);
        box->m_Size = Vector2f(4, 0.2f);
        box->m_Offset = offset;
        // The size and offset are written straight to the fields, so the shapes have to be rebuilt
        // to take them on.
        box->RecreateShapes(nullptr);
        return box;
    }
    Rigidbody2D* MakeMover(const Vector3f& position, const Vector2f& velocity)
    {
        Rigidbody2D* body = MakeBody("Mover", position);
        BoxCollider2D* box = AddCollider<BoxCollider2D>(body->GetGameObject());
        box->m_Size = Vector2f(0.5f, 0.5f);
        box->RecreateShapes(nullptr);
        body->GetBody()->SetLinearVelocity(b2Vec2(velocity.x, velocity.y));
        return body;
    }
    // Where the mover ends after a second of steps.
    float FinalHeight(Rigidbody2D* body)
    {
        for (int i = 0; i < 50; ++i)
            Step();
        return body->GetBody()->GetPosition().y;
    }
};

TEST_F(CollisionEffectors2DTest, AOneWayPlatformIsSolidOnlyWithinItsSurfaceArc)
{
    // The sine and cosine of 45 degrees, which as z and w of a quaternion make a quarter turn
    // about z.
    const float half = 0.70710678f;
    const struct
    {
        const char* name;
        float arc;
        Quaternionf rotation;
        Vector3f scale;
        // Start and speed have opposite signs, so each mover heads for the slab. One that passes
        // from -1 at speed 5 ends near 4 after a second, and 4 * 5 is well above 1; one that is
        // held keeps the sign of its start. The quarter-turned slab reaches down to -2, hence the
        // start at -3.
        float start, speed;
        bool passes;
    } cases[] = {
        {"from below", 180, Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1), -1, 5, true},
        {"from above", 180, Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1), 1, -5, false},
        {"arc 0 from above", 0, Quaternionf(0, 0, 0, 1), Vector3f(1, 1, 1), 1, -5, true},
        {"turned over, from below", 180, Quaternionf(0, 0, 1, 0), Vector3f(1, 1, 1), -1, 5, false},
        {"turned over, from above", 180, Quaternionf(0, 0, 1, 0), Vector3f(1, 1, 1), 1, -5, true},
        {"flipped by scale, from below", 180, Quaternionf(0, 0, 0, 1), Vector3f(1, -1, 1), -1, 5, false},
        // Its up direction is sideways: a body meeting its end has d = 0 = cos(90°), on the arc's edge.
        {"quarter turn, end-on from below", 180, Quaternionf(0, 0, half, half), Vector3f(1, 1, 1), -3, 5, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MakeSlab<PlatformEffector2D>([&](PlatformEffector2D& p) { p.m_SurfaceArc = c.arc; }, c.rotation, c.scale);
        Rigidbody2D* body = MakeMover(Vector3f(0, c.start, 0), Vector2f(0, c.speed));
        const float end = FinalHeight(body);
        if (c.passes)
            EXPECT_GT(end * c.speed, 1.0f) << "it went through to the other side, and on";
        else
            EXPECT_GT(end * c.start, 0.0f) << "it stayed on its own side";
        DestroyCreatedGameObjects();
    }
}

TEST_F(CollisionEffectors2DTest, ABodyPassingFromBelowKeepsPassingWhileInContact)
{
    MakeSlab<PlatformEffector2D>();
    // The mover's top edge is at -0.05, already above the slab's underside at -0.1, so the two
    // overlap from the start. Two steps at speed 1 lift it to about -0.26; a second of free travel
    // downwards then ends near -1.26.
    Rigidbody2D* body = MakeMover(Vector3f(0, -0.3f, 0), Vector2f(0, 1));
    // Touching from below; then it comes back down onto the platform while still touching.
    Step();
    Step();
    body->GetBody()->SetLinearVelocity(b2Vec2(0, -1));
    EXPECT_LT(FinalHeight(body), -0.3f) << "the contact passes for its whole life";
}

TEST_F(CollisionEffectors2DTest, GroupingLetsABodyThroughEveryOverlappingColliderOfThePlatform)
{
    for (bool grouping : {true, false})
    {
        SCOPED_TRACE(grouping);
        // A thick collider, and a second one overlapping its right end. A body passing the
        // first from below then meets the second's side, which alone would stop it.
        PlatformEffector2D* effector = MakeSlab<PlatformEffector2D>([&](PlatformEffector2D& p) { p.m_UseOneWayGrouping = grouping; });
        GameObject* slab = effector->GetGameObject();
        // Fetched while the slab still has a single box, so the query can mean no other.
        BoxCollider2D* first = slab->QueryComponent<BoxCollider2D>();
        first->m_Size = Vector2f(4, 2);
        first->RecreateShapes(nullptr);
        // Spans x from 1.9 to 3.1, while the first box ends at 2. The mover rises at x = 1.5 with
        // its right edge at 1.75, so it does not touch this box until it is sent sideways.
        BoxCollider2D* second = AddUsedBox(slab, Vector2f(2.5f, 0));
        second->m_Size = Vector2f(1.2f, 2);
        second->RecreateShapes(nullptr);
        Rigidbody2D* body = MakeMover(Vector3f(1.5f, -1.5f, 0), Vector2f(0, 5));
        for (int i = 0; i < 15; ++i)
            Step();
        ASSERT_GT(body->GetBody()->GetPosition().y, -0.5f) << "inside the first collider";
        // Half a minute's worth of distance is not needed: 30 steps at speed 5 cover 3 units,
        // enough to pass 3.1 from 1.5. Without grouping the second box's side has d = 0, on the
        // edge of the default arc, and stops the mover near 1.65.
        body->GetBody()->SetLinearVelocity(b2Vec2(5, 0));
        for (int i = 0; i < 30; ++i)
            Step();
        if (grouping)
            EXPECT_GT(body->GetBody()->GetPosition().x, 3.1f);
        else
            EXPECT_LT(body->GetBody()->GetPosition().x, 1.9f);
        DestroyCreatedGameObjects();
    }
}

TEST_F(CollisionEffectors2DTest, SideContactsLoseFrictionAndBounceWhileTheTopKeepsThem)
{
    MakeSlab<PlatformEffector2D>([](PlatformEffector2D& p) { p.m_UseOneWay = false; });
    // Overlaps the slab's right end by 0.05 but shares 0.35 of its height, so the shallowest way
    // out is sideways and the normal is horizontal. The upper mover sinks 0.01 into the top and
    // gets a vertical normal.
    Rigidbody2D* side = MakeMover(Vector3f(2.2f, 0, 0), Vector2f(-0.1f, 0));
    Rigidbody2D* top = MakeMover(Vector3f(0, 0.34f, 0), Vector2f(0, -0.1f));
    Step();
    Step();
    const b2ContactEdge* sideEdge = side->GetBody()->GetContactList();
    const b2ContactEdge* topEdge = top->GetBody()->GetContactList();
    ASSERT_NE(sideEdge, nullptr);
    ASSERT_NE(topEdge, nullptr);
    EXPECT_EQ(sideEdge->contact->GetFriction(), 0);
    EXPECT_EQ(sideEdge->contact->GetRestitution(), 0);
    EXPECT_GT(topEdge->contact->GetFriction(), 0);
}

TEST_F(CollisionEffectors2DTest, ASurfaceClosesItsShareOfTheSpeedGapEachStep)
{
    const struct
    {
        // Each step adds scale * (1 - speed), with 1 being the default target speed. For 0.1 that
        // is 0.1, then 0.1 + 0.09 = 0.19, then 0.19 + 0.081 = 0.271; a scale of 1 closes the gap
        // at once.
        float scale;
        float speeds[3];
    } cases[] = {{0.1f, {0.1f, 0.19f, 0.271f}}, {1, {1, 1, 1}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.scale);
        SurfaceEffector2D* effector = MakeSlab<SurfaceEffector2D>([&](SurfaceEffector2D& s) {
            // Friction against the resting slab would pull the body back and spoil the exact
            // speeds.
            s.m_UseFriction = false;
            s.m_ForceScale = c.scale;
        });
        (void)effector;
        Rigidbody2D* body = MakeMover(Vector3f(0, 0.34f, 0), Vector2f(0, 0));
        for (float speed : c.speeds)
        {
            Step();
            EXPECT_NEAR(body->GetBody()->GetLinearVelocity().x, speed, 1e-4);
        }
        const b2ContactEdge* edge = body->GetBody()->GetContactList();
        ASSERT_NE(edge, nullptr);
        EXPECT_EQ(edge->contact->GetFriction(), 0);
        DestroyCreatedGameObjects();
    }
}

TEST_F(CollisionEffectors2DTest, ASurfaceRecordWithoutManifoldPointsIsSkipped)
{
    // The default surface speed is 1, so a record that was not skipped would show up as a sideways
    // velocity.
    MakeSlab<SurfaceEffector2D>();
    Rigidbody2D* body = MakeBody("Ghost", Vector3f(0, 0, 0));
    BoxCollider2D* trigger = AddCollider<BoxCollider2D>(body->GetGameObject());
    trigger->m_IsTrigger = true;
    trigger->RecreateShapes(nullptr);
    Step();
    Step();
    EXPECT_EQ(body->GetBody()->GetLinearVelocity().x, 0) << "a trigger's contact has no normal to move along";
}

TEST_F(CollisionEffectors2DTest, ArcsAndOffsetsAreKeptInRange)
{
    GameObject* gameObject = MakeGameObject("Unused");
    PlatformEffector2D* platform = Add<PlatformEffector2D>(gameObject);
    platform->ResetToDefaults();
    platform->m_SurfaceArc = 400;
    platform->m_SideArc = -3;
    platform->m_RotationalOffset = std::nanf("");
    // Assigning the fields does no checking by itself; this call is what corrects them. The NaN
    // offset turns into 0, which the plain clamp could not do.
    platform->CheckConsistency();
    EXPECT_EQ(platform->m_SurfaceArc, 360);
    EXPECT_EQ(platform->m_SideArc, 0);
    EXPECT_EQ(platform->m_RotationalOffset, 0);
    SurfaceEffector2D* surface = Add<SurfaceEffector2D>(gameObject);
    surface->ResetToDefaults();
    surface->m_ForceScale = 2;
    surface->CheckConsistency();
    EXPECT_EQ(surface->m_ForceScale, 1);
}
} // namespace
