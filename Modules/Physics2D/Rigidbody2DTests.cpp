/*
 * Checks how a Rigidbody2D drives its Box2D body: creation on activation, clamped setters, mass
 * and inertia, MoveRotation, constraints, and repair of loaded values. The tests write component
 * fields directly or call setters, then compare both the component's getters and the b2Body behind
 * GetBody. Direct field writes reach the body only through a later call such as OnLoaded,
 * RecreateShapes or Activate, so the order of those lines matters. The last fixture also fills a
 * global integration group table, to vary whether bodies or colliders wake first.
 */
#include "Modules/Physics2D/Public/Rigidbody2D.h"

#include <cmath>
#include <limits>

#include "Modules/Physics2D/Physics2DTestFixture.h"
#include "Modules/Physics2D/Public/CompositeCollider2D.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"
#include "Runtime/Serialization/LoadIntegrationQueue.h"

namespace
{
// Ordered comparisons with NaN are false, so a plain range test can let it through; the mass,
// force, velocity and load tests pass it in for that reason.
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Adds nothing to the base fixture; it gives the tests a suite name of their own.
class Rigidbody2DTest : public Physics2DTest
{
};

TEST_F(Rigidbody2DTest, BodyIsCreatedOnActivationAtTheTransformPose)
{
    // The object starts inactive, which leaves room to set the pose before the body exists.
    GameObject* gameObject = MakeGameObject("Body");
    TransformOf(gameObject)->SetPosition(Vector3f(2, 3, 4));
    TransformOf(gameObject)->SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), 0.5f));
    Rigidbody2D* body = Add<Rigidbody2D>(gameObject);
    body->ResetToDefaults();
    // The component alone has no b2Body; activation creates it from the transform's x, y and
    // rotation about z, in radians.
    EXPECT_EQ(body->GetBody(), nullptr);
    gameObject->Activate();
    ASSERT_NE(body->GetBody(), nullptr);
    EXPECT_FLOAT_EQ(body->GetBody()->GetPosition().x, 2.0f);
    EXPECT_NEAR(body->GetBody()->GetAngle(), 0.5f, 1e-6f);
    EXPECT_EQ(body->GetBody()->GetType(), b2_dynamicBody);
    EXPECT_EQ(body->GetScene(), &DefaultScene());

    gameObject->Deactivate(kDefaultDeactivate);
    // Deactivation destroys the body again, and the scene's world must end up with nothing in it.
    EXPECT_EQ(body->GetBody(), nullptr);
    EXPECT_TRUE(DefaultScene().IsWorldEmpty());
}

TEST_F(Rigidbody2DTest, MassIsClampedAndRefusedUnderAutoMass)
{
    LogCapture log;
    Rigidbody2D* body = MakeBody("Body");
    struct MassCase
    {
        // For example 0 and NaN are both stored as 0.0001, 5e7 is cut to 1000000, and 3 passes
        // unchanged.
        float set, stored;
    };
    for (MassCase c : {MassCase{0, 0.0001f}, MassCase{kNaN, 0.0001f}, MassCase{5e7f, 1000000.0f}, MassCase{3, 3}})
    {
        body->SetMass(c.set);
        EXPECT_EQ(body->GetMass(), c.stored) << c.set;
        // The clamped value must reach the b2Body too, not just the component's field.
        EXPECT_FLOAT_EQ(body->GetBody()->GetMass(), c.stored) << c.set;
    }
    // Clamping is silent; a log entry is expected only for the refusal under auto mass below.
    EXPECT_TRUE(log.Records().empty());

    // Auto mass: the box's area times its density.
    BoxCollider2D* box = AddCollider<BoxCollider2D>(body->GetGameObject());
    // Density and the auto-mass flag are written straight to the fields, so OnLoaded is needed to
    // make the body weigh itself again. The expected 2 is a box of area 1 times density 2.
    box->m_Density = 2;
    body->m_UseAutoMass = true;
    body->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_NEAR(body->GetMass(), 2.0f, 1e-4f);
    body->SetMass(7);
    EXPECT_EQ(log.Count("Mass cannot be set on the rigid-body when it is using auto-mass."), 1);
    // The refused value 7 leaves the computed mass in place.
    EXPECT_NEAR(body->GetMass(), 2.0f, 1e-4f);
}

// Boxes small or far from the body origin: the library, weighing them itself in float,
// would round the inertia about the centre to 0 or below and assert.
TEST_F(Rigidbody2DTest, SmallAndFarBoxesGiveTheBodyAPositiveInertia)
{
    // With density 1, the 0.01 box at 50 weighs 0.0001. Its own inertia is about 1.7e-9, while
    // mass times distance squared is 0.25, where neighbouring floats lie about 3e-8 apart. The
    // box's own share is therefore lost in the sum, and subtracting the distance term again can
    // leave 0 or less. The 1.0 box at 5000 is alike: 0.17 against 25000000, where floats are 2
    // apart.
    const struct
    {
        float size;
        Vector2f offset;
        bool autoMass;
    } cases[] = {
        {0.01f, Vector2f(50, 0), false},
        {0.01f, Vector2f(50, 0), true},
        {1.0f, Vector2f(5000, 0), false},
        {1.0f, Vector2f(0, -5000), true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.size << " at " << c.offset.x << ", " << c.offset.y << (c.autoMass ? " with auto mass" : ""));
        Rigidbody2D* body = MakeBody("Body");
        body->m_UseAutoMass = c.autoMass;
        BoxCollider2D* box = AddCollider<BoxCollider2D>(body->GetGameObject());
        box->m_Size = Vector2f(c.size, c.size);
        box->m_Offset = c.offset;
        // Size and offset were written to the fields, so the shapes have to be rebuilt before the
        // body can weigh them.
        box->RecreateShapes(nullptr);
        ASSERT_EQ(box->GetFixtures().size(), 1u);
        EXPECT_GT(body->GetBody()->GetInertia(), 0.0f);
        // The centre of mass has to sit at the box's offset, not at the body's origin.
        EXPECT_NEAR(body->GetBody()->GetLocalCenter().x, c.offset.x, 1e-3f);
        EXPECT_NEAR(body->GetBody()->GetLocalCenter().y, c.offset.y, 1e-3f);
        if (c.autoMass)
        {
            // Density is 1 here, so the mass equals the area, for example 0.0001 for the 0.01 box;
            // the tolerance scales with it.
            EXPECT_NEAR(body->GetMass(), c.size * c.size, c.size * c.size * 1e-3f);
        }
        // Type and rotation changes and a second box go through the library's mass pass.
        body->SetBodyType(kRigidbodyKinematic, false);
        body->SetBodyType(kRigidbodyDynamic, false);
        BoxCollider2D* second = AddCollider<BoxCollider2D>(body->GetGameObject());
        second->m_Size = box->m_Size;
        // Centres two sizes apart leave a gap of one size between the boxes.
        second->m_Offset = c.offset + Vector2f(c.size * 2, 0);
        second->RecreateShapes(nullptr);
        EXPECT_GT(body->GetBody()->GetInertia(), 0.0f);
        EXPECT_TRUE(Step());
        // Disabling the second box takes its share out, so the inertia is worked out once more
        // from the first box alone.
        second->SetEnabled(false);
        EXPECT_GT(body->GetBody()->GetInertia(), 0.0f);
        // A zero or negative inertia could spread through the solver as an infinite or NaN pose.
        EXPECT_TRUE(std::isfinite(body->GetBody()->GetPosition().x));
        // Removes the body so that the next case starts without its shapes in the scene.
        DestroyGameObject(body->GetGameObject());
    }
}

TEST_F(Rigidbody2DTest, StaticBodiesRefuseMotionWithWarningsAndBodilessOnesStaySilent)
{
    LogCapture log;
    Rigidbody2D* fixed = MakeBody("Static", Vector3f(0, 0, 0), nullptr, kRigidbodyStatic);
    fixed->SetVelocity(Vector2f(1, 0));
    fixed->SetAngularVelocity(10);
    fixed->MoveRotation(10);
    // The messages name the property or method used, so each refused call can be told apart.
    EXPECT_EQ(log.Count("Cannot use 'velocity' on a static body."), 1);
    EXPECT_EQ(log.Count("Cannot use 'angularVelocity' on a static body."), 1);
    EXPECT_EQ(log.Count("Cannot use 'MoveRotation' on a static body."), 1);
    // Three calls, three warnings: no call warns twice or under another text.
    EXPECT_EQ(log.CountOfType(kLogTypeWarning), 3);
    EXPECT_EQ(fixed->GetBody()->GetLinearVelocity().x, 0.0f);

    log.Clear();
    GameObject* inactive = MakeGameObject("Inactive");
    // This object is never activated, so there is no b2Body. The setters must then do nothing,
    // without a warning, and the velocity reads as zero.
    Rigidbody2D* bodiless = Add<Rigidbody2D>(inactive);
    bodiless->ResetToDefaults();
    bodiless->SetVelocity(Vector2f(1, 0));
    bodiless->AddForce(Vector2f(1, 0), kForceMode2DForce);
    EXPECT_TRUE(log.Records().empty());
    EXPECT_EQ(bodiless->GetVelocity().x, 0.0f);
}

TEST_F(Rigidbody2DTest, MoveRotationTakesTheShortWayWithinOneStep)
{
    Rigidbody2D* body = MakeBody("Turner");
    body->SetGravityScale(0);
    // From 170 to -170 degrees is either 340 degrees back or 20 forward across the 180 mark; the
    // body must take the 20.
    body->SetRotation(170);
    body->MoveRotation(-170);
    // 20 degrees within a step of 0.02 s is 1000 degrees per second, about 17.45 radians per
    // second, the unit Box2D uses.
    EXPECT_NEAR(body->GetBody()->GetAngularVelocity(), 20.0f * 0.017453292f / 0.02f, 1e-3f);
    const float before = body->GetBody()->GetAngle();
    ASSERT_TRUE(Step());
    // 57.29578 turns radians into degrees; the angle is compared as a difference, so it may run
    // past 180.
    EXPECT_NEAR((body->GetBody()->GetAngle() - before) * 57.29578f, 20.0f, 1e-3f);
    EXPECT_EQ(body->GetBody()->GetAngularVelocity(), 0.0f) << "the saved velocity comes back after the step";
    // The damping must read its normal 0.05 once the step is over, like the velocity.
    EXPECT_FLOAT_EQ(body->GetBody()->GetAngularDamping(), 0.05f);
}

TEST_F(Rigidbody2DTest, AngularVelocitySetDuringMoveRotationAppliesAfterTheStep)
{
    Rigidbody2D* body = MakeBody("Turner");
    body->SetGravityScale(0);
    body->MoveRotation(30);
    body->SetAngularVelocity(90);
    // While the move is pending, the getter reports the 90 just set, not the 1500 degrees per
    // second that drive a turn of 30 degrees in 0.02 s.
    EXPECT_FLOAT_EQ(body->GetAngularVelocity(), 90.0f);
    ASSERT_TRUE(Step());
    // After the step the requested 90 takes over from the driving velocity.
    EXPECT_NEAR(body->GetAngularVelocity(), 90.0f, 1e-3f);
}

TEST_F(Rigidbody2DTest, FreezeXHoldsTheBodyOnItsLineAndLetsItFall)
{
    Rigidbody2D* body = MakeBody("Frozen", Vector3f(3, 10, 0));
    body->SetConstraints(kFreezePositionX);
    // Freezing X alone uses the joint in slot 0; slot 1 stays empty.
    ASSERT_NE(body->GetConstraintJoint(0), nullptr);
    EXPECT_EQ(body->GetConstraintJoint(1), nullptr);
    for (int i = 0; i < 20; ++i)
    {
        // Box2D clears forces after a step by default, so the sideways push is repeated to keep
        // loading the joint.
        body->AddForce(Vector2f(50, 0), kForceMode2DForce);
        ASSERT_TRUE(Step());
    }
    EXPECT_NEAR(body->GetBody()->GetPosition().x, 3.0f, 1e-3f);
    // Twenty steps of 0.02 s make 0.4 s; with a gravity near 9.81 that is a fall of about 0.8 from
    // y = 10, well past 9.5.
    EXPECT_LT(body->GetBody()->GetPosition().y, 9.5f) << "falls freely along Y";

    body->SetConstraints(0);
    EXPECT_EQ(body->GetConstraintJoint(0), nullptr);
    // The joint ties the body to the scene's ground body, so lifting the constraint must leave no
    // joint listed there.
    EXPECT_EQ(DefaultScene().GetGroundBody()->GetJointList(), nullptr);
}

TEST_F(Rigidbody2DTest, ForcesActOnDynamicBodiesOnly)
{
    Rigidbody2D* kinematic = MakeBody("Kinematic", Vector3f(0, 0, 0), nullptr, kRigidbodyKinematic);
    // Unlike velocity on a static body, a force on a kinematic one is checked here just for having
    // no effect.
    kinematic->AddForce(Vector2f(0, 100), kForceMode2DImpulse);
    kinematic->AddTorque(5, kForceMode2DImpulse);
    EXPECT_EQ(kinematic->GetVelocity().y, 0.0f);
    EXPECT_EQ(kinematic->GetAngularVelocity(), 0.0f);

    Rigidbody2D* dynamic = MakeBody("Dynamic");
    dynamic->SetMass(2);
    // Puts the body to sleep first, to show that an impulse wakes it.
    dynamic->GetBody()->SetAwake(false);
    dynamic->AddForce(Vector2f(4, 0), kForceMode2DImpulse);
    EXPECT_TRUE(dynamic->GetBody()->IsAwake());
    // An impulse of 4 on a mass of 2 changes the velocity by 2.
    EXPECT_FLOAT_EQ(dynamic->GetVelocity().x, 2.0f);
    dynamic->AddForce(Vector2f(kNaN, 0), kForceMode2DImpulse);
    dynamic->SetVelocity(Vector2f(0, kNaN));
    dynamic->SetAngularVelocity(kNaN);
    dynamic->AddTorque(kNaN, kForceMode2DForce);
    EXPECT_FLOAT_EQ(dynamic->GetVelocity().x, 2.0f) << "NaN does not reach the body";
    EXPECT_EQ(dynamic->GetVelocity().y, 0.0f);
    EXPECT_EQ(dynamic->GetAngularVelocity(), 0.0f);
}

TEST_F(Rigidbody2DTest, ParentRigidbodyIsTheNearestAboveExceptForStaticBodies)
{
    Rigidbody2D* root = MakeBody("Root");
    // The object between has no Rigidbody2D, so the search has to climb past it to reach the root.
    GameObject* middle = MakeGameObject("Middle", TransformOf(root->GetGameObject()));
    middle->Activate();
    Rigidbody2D* child = MakeBody("Child", Vector3f(0, 0, 0), TransformOf(middle));
    Rigidbody2D* fixed = MakeBody("Static", Vector3f(0, 0, 0), TransformOf(middle), kRigidbodyStatic);
    EXPECT_EQ(child->GetParentRigidbody(), root);
    // A static body reports no parent even though it hangs under the same object as the child.
    EXPECT_EQ(fixed->GetParentRigidbody(), nullptr);
    EXPECT_EQ(root->GetParentRigidbody(), nullptr);
}

TEST_F(Rigidbody2DTest, BodyTypeChangeKeepsTheFixturesAndStopsAStaticBody)
{
    Rigidbody2D* body = MakeBody("Body");
    CircleCollider2D* circle = AddCollider<CircleCollider2D>(body->GetGameObject());
    body->SetVelocity(Vector2f(3, 0));
    body->SetBodyType(kRigidbodyStatic);
    EXPECT_EQ(body->GetBody()->GetType(), b2_staticBody);
    // The earlier velocity of 3 must not survive the change to static.
    EXPECT_EQ(body->GetBody()->GetLinearVelocity().x, 0.0f);
    ASSERT_EQ(circle->GetFixtures().size(), 1u);
    // The fixture has to sit on whatever body GetBody returns after the change.
    EXPECT_EQ(circle->GetFixtures()[0]->GetBody(), body->GetBody());
    body->SetBodyType(kRigidbodyKinematic);
    EXPECT_EQ(body->GetBody()->GetType(), b2_kinematicBody);
}

TEST_F(Rigidbody2DTest, LoadCorrectsEnumerationsAndLimits)
{
    Rigidbody2D* body = MakeBody("Body");
    // The fields are set past the setters, as loaded data would be, and CheckConsistency is then
    // called by itself.
    body->m_Mass = -1;
    body->m_LinearDrag = kNaN;
    body->m_GravityScale = -5e7f;
    body->m_Interpolate = 3;
    body->m_SleepingMode = 7;
    body->m_CollisionDetection = 2;
    body->m_BodyType = 4;
    body->CheckConsistency();
    EXPECT_EQ(body->m_Mass, 0.0001f);
    EXPECT_EQ(body->m_LinearDrag, 0.0f);
    EXPECT_EQ(body->m_GravityScale, -1000000.0f);
    // Out-of-range enumerations go back to one fixed value, not to the nearest: 3 becomes 0 here,
    // while the sleeping mode 7 becomes 1.
    EXPECT_EQ(body->m_Interpolate, 0);
    EXPECT_EQ(body->m_SleepingMode, 1);
    EXPECT_EQ(body->m_CollisionDetection, 0);
    EXPECT_EQ(body->m_BodyType, 0);
}

TEST_F(Rigidbody2DTest, OldStoredFormsBecomeBodyTypeAndConstraints)
{
    Rigidbody2D* body = MakeBody("Body");
    TypeTree tree;
    {
        // Builds the layout of version 1, in which two booleans stood where the body type and
        // constraints are now. Only names, types and order matter, so one variable serves both
        // fields.
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", "Rigidbody2D", nullptr, 0);
        build.SetVersion(1);
        TypeTreeFields fields(build);
        bool flag = false;
        fields.Basic("m_FixedAngle", flag);
        fields.Basic("m_IsKinematic", flag);
        build.EndField();
    }
    StreamWriteTransfer writer;
    // One byte per boolean, in the order of the tree: m_FixedAngle, then m_IsKinematic, both true.
    writer.Write<uint8_t>(1);
    writer.Write<uint8_t>(1);
    dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    ASSERT_TRUE(ReadObjectChecked(*body, tree, bytes));
    EXPECT_EQ(body->m_BodyType, kRigidbodyKinematic);
    // Only the rotation bit is examined, so other constraint bits do not affect this check.
    EXPECT_EQ(body->m_Constraints & kFreezeRotation, kFreezeRotation);
}
} // namespace
namespace
{
// The order in which an activation wakes classes comes from the integration group table,
// which these tests fill and empty again.
class Rigidbody2DActivationOrderTest : public Physics2DTest
{
protected:
    void SetUp() override
    {
        Physics2DTest::SetUp();
        // The table is created before groups are registered in it, and it is destroyed ahead of
        // the base teardown.
        CreateIntegrationGroupTable();
        RegisterIntegrationGroups();
    }
    void TearDown() override
    {
        DestroyIntegrationGroupTable();
        Physics2DTest::TearDown();
    }
};

// Colliders have the group after the bodies'; a Rigidbody2D moved behind them wakes last.
TEST_F(Rigidbody2DActivationOrderTest, CollidersEndOnTheirOwnBodyWhicheverWakesFirst)
{
    struct Case
    {
        const char* name;
        bool bodyFirst;
        bool colliderOnChild;
        bool feedsComposite;
    };
    const Case cases[] = {
        {"body first, one object", true, false, false},
        {"body first, collider on a child", true, true, false},
        {"body first, a child's box feeding the body's composite", true, true, true},
        {"colliders first, one object", false, false, false},
        {"colliders first, collider on a child", false, true, false},
        {"colliders first, a child's box feeding the body's composite", false, true, true},
    };
    float x = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Group 11 lets bodies wake before the colliders, 14 after them.
        SetClassIntegrationGroup(Rigidbody2D::GetTypeStatic(), c.bodyFirst ? 11 : 14, 0);
        // Earlier roots stay active, so each case gets its own place, 10 units further along.
        x += 10;
        GameObject* root = MakeGameObject("Body");
        TransformOf(root)->SetPosition(Vector3f(x, 0, 0));
        Rigidbody2D* body = Add<Rigidbody2D>(root);
        body->ResetToDefaults();
        body->m_BodyType = kRigidbodyKinematic;
        GameObject* holder = root;
        if (c.colliderOnChild)
        {
            holder = MakeGameObject("Child", TransformOf(root));
            TransformOf(holder)->SetLocalPosition(Vector3f(1, 2, 0));
            // The child becomes active in itself, but it wakes only together with the still
            // inactive root.
            holder->Activate();
        }
        // The collider whose fixtures are checked: the box, or the composite it feeds.
        Collider2D* shapes = c.feedsComposite ? static_cast<Collider2D*>(AddCollider<CompositeCollider2D>(root)) : nullptr;
        BoxCollider2D* box = Add<BoxCollider2D>(holder);
        box->ResetToDefaults();
        box->m_UsedByComposite = c.feedsComposite;
        box->OnLoaded(kDefaultAwakeFromLoad);
        if (shapes == nullptr)
            shapes = box;
        // A box on the child is expected one unit right and two up: in the second case x is 20, so
        // its centre is (21, 2).
        const float centreX = x + (c.colliderOnChild ? 1.0f : 0.0f);
        const float centreY = c.colliderOnChild ? 2.0f : 0.0f;
        for (const char* step : {"first activation", "activated again"})
        {
            SCOPED_TRACE(step);
            // Skipped on the first pass, as the root has not been activated yet; the second pass
            // destroys and rebuilds the body and shapes.
            if (root->IsActiveInHierarchy())
                root->Deactivate(kDefaultDeactivate);
            root->Activate();
            ASSERT_NE(body->GetBody(), nullptr);
            ASSERT_FALSE(shapes->GetFixtures().empty());
            // The composite may own several fixtures, so their boxes are joined before the centre
            // is compared.
            b2AABB bounds = shapes->GetFixtures()[0]->GetAABB(0);
            for (const b2Fixture* fixture : shapes->GetFixtures())
            {
                EXPECT_EQ(fixture->GetBody(), body->GetBody());
                bounds.Combine(fixture->GetAABB(0));
            }
            EXPECT_NEAR((bounds.lowerBound.x + bounds.upperBound.x) / 2, centreX, 1e-4f);
            EXPECT_NEAR((bounds.lowerBound.y + bounds.upperBound.y) / 2, centreY, 1e-4f);
            // No fixture may be left on the scene's ground body, even where the collider woke
            // before its own body existed.
            EXPECT_EQ(DefaultScene().GetGroundBody()->GetFixtureList(), nullptr);
        }
    }
}
} // namespace
