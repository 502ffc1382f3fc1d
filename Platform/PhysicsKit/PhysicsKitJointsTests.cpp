/*
 * Drives the kit's joints through real scenes and checks what the bodies do: where they hang, how
 * they spin, when a joint lets go. The fixture builds a foundation, a physics object, one material
 * and one scene for a test; its helpers make bodies and joints and remember them, so that TearDown
 * can give them back in a fixed order. Steps advances the world and fetches each result at once,
 * so a test can read poses and velocities straight after it. Gravity is 10 downwards and bodies
 * have a mass of 1, which makes expected forces and falls easy to work out by hand.
 */
#include "Platform/PhysicsKit/PhysicsKitJoints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "Platform/PhysicsKit/KitTestCallbacks.h"

using namespace PhysicsKit;

namespace
{
class KitJointTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Foundation = CreateFoundation(kFoundationVersion, m_Allocator, m_Errors);
        ASSERT_NE(m_Foundation, nullptr);
        m_Physics = CreatePhysics(kPhysicsVersion, *m_Foundation, TolerancesScale());
        m_Material = m_Physics->createMaterial(0.6f, 0.6f, 0.0f);
        SceneDesc desc(m_Physics->getTolerancesScale());
        desc.gravity = Vec3{0, -10, 0};
        desc.cpuDispatcher = &m_Dispatcher;
        desc.filterShader = &KitTestFilterShader;
        m_Scene = m_Physics->createScene(desc);
    }
    void TearDown() override
    {
        // Joints go first, while the actors they name still exist, then the scene, then the
        // bodies. The joint count is read before the physics object goes, so a joint that outlived
        // its release shows up here.
        for (Joint* joint : m_Joints)
            joint->release();
        m_Scene->release();
        for (Actor* actor : m_Bodies)
            actor->release();
        EXPECT_EQ(GetNbJoints(), 0u);
        m_Physics->release();
        m_Foundation->release();
    }

    RigidDynamic* Body(float x, float y, float z, bool inScene = true)
    {
        RigidDynamic* body = m_Physics->createRigidDynamic(Pose{Quat{}, Vec3{x, y, z}});
        Shape* shape = m_Physics->createShape(Geometry::Box(Vec3{0.25f, 0.25f, 0.25f}), &m_Material, 1, true, kShapeSimulation);
        body->attachShape(*shape);
        // The mass is set by hand, so under a gravity of 10 the body weighs 10 N whatever its
        // shape's volume. A body kept out of the scene is still remembered for release.
        SetMassAndUpdateInertia(*body, 1.0f);
        if (inScene)
            m_Scene->addActor(*body);
        m_Bodies.push_back(body);
        return body;
    }
    Joint* Make(JointKind kind, Actor* actor0, const Pose& frame0, Actor* actor1, const Pose& frame1)
    {
        Joint* joint = CreateJoint(*m_Physics, kind, actor0, frame0, actor1, frame1);
        // A refused joint is null and must stay out of the list, since TearDown calls release on
        // each entry.
        if (joint != nullptr)
            m_Joints.push_back(joint);
        return joint;
    }
    void Steps(int count, float seconds = 0.02f)
    {
        for (int i = 0; i < count; ++i)
        {
            ASSERT_TRUE(m_Scene->simulate(seconds));
            ASSERT_TRUE(m_Scene->fetchResults(true));
        }
    }

    KitTestAllocator m_Allocator;
    KitTestErrors m_Errors;
    KitInlineDispatcher m_Dispatcher;
    Foundation* m_Foundation = nullptr;
    Physics* m_Physics = nullptr;
    Material* m_Material = nullptr;
    Scene* m_Scene = nullptr;
    std::vector<Actor*> m_Bodies;
    std::vector<Joint*> m_Joints;
};

Pose JointAt(float x, float y, float z)
{
    return Pose{Quat{}, Vec3{x, y, z}};
}

TEST_F(KitJointTest, CreationRefusesWhatCannotBeAJoint)
{
    RigidDynamic* body = Body(0, 0, 0);
    EXPECT_EQ(CreateJoint(*m_Physics, kJointFixed, nullptr, Pose{}, nullptr, Pose{}), nullptr) << "two worlds";
    EXPECT_EQ(CreateJoint(*m_Physics, kJointFixed, body, Pose{}, body, Pose{}), nullptr) << "one actor twice";
    EXPECT_EQ(CreateJoint(*m_Physics, JointKind(7), body, Pose{}, nullptr, Pose{}), nullptr) << "no such kind";
    EXPECT_EQ(CreateJoint(*m_Physics, kJointFixed, body, Pose{Quat{0, 0, 0, 2}, Vec3{}}, nullptr, Pose{}), nullptr) << "not a rotation";
    // The four refusals above must add up to four messages, so none of them may fail silently.
    EXPECT_EQ(m_Errors.messages.size(), 4u);
    EXPECT_EQ(GetNbJoints(), 0u);

    Joint* fixed = Make(kJointFixed, body, Pose{}, nullptr, Pose{});
    m_Errors.messages.clear();
    fixed->setMotion(kD6X, kD6Free);
    fixed->setStiffness(1.0f);
    EXPECT_EQ(m_Errors.messages.size(), 2u) << "settings of another kind are reported";
    fixed->setConstraintFlag(kConstraintBroken, true);
    EXPECT_EQ(fixed->getConstraintFlags() & kConstraintBroken, 0u) << "only the kit breaks a joint";
}

TEST_F(KitJointTest, AFixedJointHoldsABodyAgainstGravityUntilItsBreakForceIsPassed)
{
    RigidDynamic* body = Body(0, 5, 0);
    // The world frame sits where the body is: the body hangs in place.
    Joint* joint = Make(kJointFixed, body, Pose{}, nullptr, JointAt(0, 5, 0));
    ASSERT_NE(joint, nullptr);
    EXPECT_TRUE(joint->isSimulated());
    Steps(30);
    EXPECT_NEAR(body->getGlobalPose().p.y, 5.0f, 0.01f);
    Vec3 force, torque;
    joint->getConstraintForce(force, torque);
    EXPECT_NEAR(force.y, 10.0f, 0.5f) << "the joint carries the body's weight";
    EXPECT_EQ(joint->getConstraintFlags() & kConstraintBroken, 0u);

    // The weight (10 N) is more than the joint takes now.
    joint->setBreakForce(5.0f, kJointMaxFloat);
    Steps(1);
    EXPECT_NE(joint->getConstraintFlags() & kConstraintBroken, 0u);
    EXPECT_FALSE(joint->isSimulated());
    // Twenty steps are 0.4 s, a free fall of about 0.8 m from 5, so the body ends near 4.2, under
    // the bound of 4.5.
    Steps(20);
    EXPECT_LT(body->getGlobalPose().p.y, 4.5f) << "a broken joint holds nothing";
}

TEST_F(KitJointTest, JointsFollowTheirActorsInAndOutOfTheScene)
{
    RigidDynamic* a = Body(0, 5, 0, false);
    RigidDynamic* b = Body(1, 5, 0);
    // Both frames name the same world point: a's own origin at (0, 5, 0), and a point 1 to the
    // left of b, at 1 - 1 = 0. The joint therefore has nothing to pull together when it starts.
    Joint* joint = Make(kJointFixed, a, Pose{}, b, JointAt(-1, 0, 0));
    EXPECT_FALSE(joint->isSimulated()) << "an actor out of the scene: nothing to constrain yet";
    m_Scene->addActor(*a);
    EXPECT_TRUE(joint->isSimulated());
    m_Scene->removeActor(*b);
    EXPECT_FALSE(joint->isSimulated());
    m_Scene->addActor(*b);
    EXPECT_TRUE(joint->isSimulated());
    // A released actor leaves the joint on the world alone.
    b->release();
    // b was made last, so it is the last entry; left in the list, it would be released a second
    // time in TearDown.
    m_Bodies.pop_back();
    Actor* first = nullptr;
    Actor* second = nullptr;
    joint->getActors(first, second);
    EXPECT_EQ(first, a);
    EXPECT_EQ(second, nullptr);
    Steps(1);
}

TEST_F(KitJointTest, ARevoluteMotorTurnsTheBodyAboutTheFramesXAxisWithinItsForce)
{
    RigidDynamic* body = Body(0, 0, 0);
    m_Scene->setGravity(Vec3{0, 0, 0});
    Joint* joint = Make(kJointRevolute, body, Pose{}, nullptr, Pose{});
    joint->setDriveVelocity(2.0f);
    joint->setDriveForceLimit(1000.0f);
    joint->setRevoluteJointFlag(kRevoluteDriveEnabled, true);
    Steps(20);
    const Vec3 spin = body->getAngularVelocity();
    // The size of the spin is checked without its sign, so the test does not fix which way a
    // positive drive velocity turns the first actor.
    EXPECT_NEAR(std::fabs(spin.x), 2.0f, 0.1f);
    EXPECT_NEAR(spin.y, 0.0f, 1e-3f);
    EXPECT_NEAR(spin.z, 0.0f, 1e-3f);

    // Without force the motor moves nothing.
    RigidDynamic* idle = Body(3, 0, 0);
    Joint* weak = Make(kJointRevolute, idle, Pose{}, nullptr, JointAt(3, 0, 0));
    weak->setDriveVelocity(2.0f);
    weak->setDriveForceLimit(0.0f);
    weak->setRevoluteJointFlag(kRevoluteDriveEnabled, true);
    Steps(20);
    EXPECT_NEAR(idle->getAngularVelocity().x, 0.0f, 1e-4f);
}

TEST_F(KitJointTest, ADistanceJointKeepsTheFramesWithinItsMaximum)
{
    RigidDynamic* body = Body(0, 5, 0);
    Joint* joint = Make(kJointDistance, body, Pose{}, nullptr, JointAt(0, 7, 0));
    joint->setMaxDistance(3.0f);
    joint->setTolerance(0.0f);
    joint->setDistanceJointFlags(kDistanceMaxEnabled);
    // With the anchor at 7 and a reach of 3, the body comes to rest at 7 - 3 = 4; a hundred steps
    // give it two seconds to settle there.
    Steps(100);
    // The body fell from 2 below the anchor to the end of its 3 m rope.
    EXPECT_NEAR(body->getGlobalPose().p.y, 4.0f, 0.05f);
    joint->setDistanceJointFlags(0);
    Steps(20);
    EXPECT_LT(body->getGlobalPose().p.y, 3.5f) << "without the maximum the body falls on";
}

TEST_F(KitJointTest, AD6JointWithEveryAxisLockedHoldsLikeAFixedOneAndAFreeAxisLetsGo)
{
    RigidDynamic* body = Body(0, 5, 0);
    Joint* joint = Make(kJointD6, body, Pose{}, nullptr, JointAt(0, 5, 0));
    Steps(30);
    EXPECT_NEAR(body->getGlobalPose().p.y, 5.0f, 0.01f);
    joint->setMotion(kD6Y, kD6Free);
    Steps(20);
    EXPECT_LT(body->getGlobalPose().p.y, 4.5f);
    EXPECT_NEAR(body->getGlobalPose().p.x, 0.0f, 0.01f) << "X stays locked";
}
} // namespace

namespace
{
// The twist angle of a body about X from its start, in radians.
float TwistAngle(const Pose& pose)
{
    // Holds for a pose turned about X alone, where q.x is the sine and q.w the cosine of half the
    // angle: a turn of 0.8 gives 2 * atan2(sin 0.4, cos 0.4) = 0.8. The sign follows the direction
    // of the turn.
    return 2.0f * std::atan2(pose.q.x, pose.q.w);
}

TEST_F(KitJointTest, ALimitedTwistOnlyJointStopsAtEitherEndOfItsRange)
{
    m_Scene->setGravity(Vec3{0, 0, 0});
    struct Case
    {
        float spin, expected;
        D6Motion swing;
    };
    // The range is off-centre, so each end is reached from its own side; limited swings
    // run on the cone-twist constraint, free ones on the six-axis one.
    const Case cases[] = {{4.0f, 0.8f, kD6Limited}, {-4.0f, -0.2f, kD6Limited}, {4.0f, 0.8f, kD6Free}, {-4.0f, -0.2f, kD6Free}};
    float x = 0.0f;
    for (const Case& c : cases)
    {
        RigidDynamic* body = Body(x, 0, 0);
        // The twist is the second actor's turn against the first: the world comes first.
        Joint* joint = Make(kJointD6, nullptr, JointAt(x, 0, 0), body, Pose{});
        // Each case leaves its body in the scene, so the next one goes 3 m along, clear of boxes
        // 0.5 m wide.
        x += 3.0f;
        JointAngularLimitPair twist;
        twist.lower = -0.2f;
        twist.upper = 0.8f;
        joint->setTwistLimit(twist);
        JointLimitCone cone;
        cone.yAngle = cone.zAngle = 0.5f;
        joint->setSwingLimit(cone);
        joint->setMotion(kD6Twist, kD6Limited);
        joint->setMotion(kD6Swing1, c.swing);
        joint->setMotion(kD6Swing2, c.swing);
        body->setAngularVelocity(Vec3{c.spin, 0, 0});
        // The furthest the body turns in the spin's direction.
        float furthest = 0.0f;
        for (int step = 0; step < 60; ++step)
        {
            Steps(1);
            const float angle = TwistAngle(body->getGlobalPose());
            // The extreme is kept rather than the last angle, because a body may turn back after
            // meeting its limit. At 4 rad/s the upper end, 0.8, is reached after 0.2 s, ten of the
            // sixty steps.
            furthest = c.spin > 0 ? std::max(furthest, angle) : std::min(furthest, angle);
        }
        EXPECT_NEAR(furthest, c.expected, 0.1f) << c.spin << " swing " << c.swing;
    }
}
} // namespace
