/*
 * Checks how the configurable and character joints turn stored fields into the settings of a kit
 * D6 joint. The fixture adds a joint with default fields, a test changes some of them, and
 * OnLoaded then builds the kit joint that is read back through GetKitJoint. The tests of clamping
 * alone need no kit joint: they call the shared limit functions or CheckConsistency and look at
 * the stored values. Later changes go either through setters, which update the live kit joint, or
 * straight into the fields followed by an explicit CreateKitJoint or CheckConsistency.
 */
#include "Runtime/Dynamics/ConfigurableJoint.h"

#include <cmath>
#include <limits>

#include "Runtime/Dynamics/PhysicsTestFixture.h"

namespace
{
// Radians in one degree, about 0.0174533. Joint fields hold degrees while the kit's limits hold
// radians, so a stored 30 is expected back as about 0.5236.
constexpr float kDegrees = 2.0f * 3.14159265358979323846f / 360.0f;

class D6JointTest : public PhysicsTest
{
protected:
    // Stops short of OnLoaded on purpose: the caller can still write fields, and they are all in
    // place when the kit joint is first built. A null connected body ties the joint to the world.
    template<typename T>
    T* AddD6Joint(Rigidbody& body, Rigidbody* connected = nullptr)
    {
        T* joint = Add<T>(body.GetGameObject());
        joint->ResetToDefaults();
        joint->m_ConnectedBody = PPtr<Rigidbody>(connected);
        return joint;
    }
};

// Covers the clamping functions by value, with no joint object involved.
TEST_F(D6JointTest, TheSharedLimitRulesClampAsStored)
{
    struct Case
    {
        float given, linear, swing;
    };
    // Zero must survive exactly, because a limit of 0 means a locked axis. Anything else below the
    // minimum, negatives included, rises to it: 0.001 for a linear limit, 3 degrees for a swing. A
    // swing stops at 177 degrees, and a linear limit stops one float below the largest finite one.
    const Case cases[] = {
        {0.0f, 0.0f, 0.0f}, {0.0005f, 0.001f, 3.0f}, {-1.0f, 0.001f, 3.0f}, {1.0f, 1.0f, 3.0f}, {200.0f, 200.0f, 177.0f}, {3.4028235e38f, 3.4028233e38f, 177.0f},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(ClampLinearLimit(SoftJointLimit{c.given, 2.0f, -1.0f}).limit, c.linear) << c.given;
        EXPECT_EQ(ClampSwingLimit(SoftJointLimit{c.given, 0.5f, 0.0f}).limit, c.swing) << c.given;
    }
    // A bounciness of 2 comes down to 1 and a negative contact distance comes up to 0, while the
    // limit itself is already in range.
    const SoftJointLimit clamped = ClampLinearLimit(SoftJointLimit{1.0f, 2.0f, -1.0f});
    EXPECT_EQ(clamped.bounciness, 1.0f);
    EXPECT_EQ(clamped.contactDistance, 0.0f);

    // A low limit above the high one ends with both at the high value, within ±177.
    const SoftJointLimit low{30.0f, 0.5f, 0.0f}, high{-10.0f, 0.2f, 0.0f};
    // The last argument picks the end that is returned: 0 gives the low limit, 1 the high one.
    // Here low 30 is above high -10, so the low end drops to -10.
    const SoftJointLimit newLow = ClampAngularLimitPair(low, high, 0);
    EXPECT_EQ(newLow.limit, -10.0f);
    EXPECT_EQ(newLow.bounciness, 0.5f) << "the low limit keeps its own fields";
    EXPECT_EQ(ClampAngularLimitPair(newLow, high, 1).limit, -10.0f);
    EXPECT_EQ(ClampAngularLimitPair(SoftJointLimit{-300.0f}, SoftJointLimit{300.0f}, 1).limit, 177.0f);
    EXPECT_EQ(ClampAngularLimitPair(SoftJointLimit{-300.0f}, SoftJointLimit{300.0f}, 0).limit, -177.0f);

    EXPECT_EQ(LimitContactDistance(0, 0, 1e-5f, 1.0f), 1e-5f);
    EXPECT_EQ(LimitContactDistance(2, 0.5f, 0, 1.0f), 0.5f);
    // With no other value given, the distance is 0.49 of the range but at most 0.1. A range of 0.1
    // gives 0.049; a range of 1 would give 0.49 and is cut to 0.1.
    EXPECT_EQ(LimitContactDistance(0, 0, 0, 0.1f), 0.1f * 0.49f);
    EXPECT_EQ(LimitContactDistance(0, 0, 0, 1.0f), 0.1f);
}

// Sets every kind of motion once, so that an axis sent to the wrong kit slot shows up: Y arrives
// as swing 1, Z as swing 2 and X as the twist.
TEST_F(D6JointTest, AConfigurableJointMapsItsAxesLimitsAndDrivesOntoTheKit)
{
    Rigidbody* body = MakeBody("Body");
    ConfigurableJoint* joint = AddD6Joint<ConfigurableJoint>(*body);
    joint->m_XMotion = 1;  // limited with a limit of 0: locked
    joint->m_YMotion = 2;
    joint->m_AngularXMotion = 1;
    joint->m_AngularYMotion = 1;  // limit 0: locked, the cone keeps π/2
    joint->m_AngularZMotion = 1;
    joint->m_AngularZLimit.limit = 30.0f;
    joint->m_LowAngularXLimit.limit = -10.0f;
    joint->m_HighAngularXLimit.limit = 40.0f;
    joint->m_ProjectionMode = 2;
    // Mode 1 selects the slerp drive. The X drive below is filled in as well, so the test can tell
    // that its stiffness of 7 stays out of the kit until the mode returns to 0.
    joint->m_RotationDriveMode = 1;
    joint->m_SlerpDrive = JointDrive{5.0f, 1.0f, 100.0f};
    joint->m_AngularXDrive = JointDrive{7.0f, 0.0f, 9.0f};
    joint->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    PhysicsKit::Joint* kit = joint->GetKitJoint();
    // Asserts rather than expects, since the lines below dereference the pointer.
    ASSERT_NE(kit, nullptr);
    ASSERT_EQ(kit->getKind(), PhysicsKit::kJointD6);
    EXPECT_EQ(kit->getMotion(PhysicsKit::kD6X), PhysicsKit::kD6Locked);
    EXPECT_EQ(kit->getMotion(PhysicsKit::kD6Y), PhysicsKit::kD6Free);
    EXPECT_EQ(kit->getMotion(PhysicsKit::kD6Swing1), PhysicsKit::kD6Locked);
    EXPECT_EQ(kit->getMotion(PhysicsKit::kD6Swing2), PhysicsKit::kD6Limited);
    EXPECT_EQ(kit->getMotion(PhysicsKit::kD6Twist), PhysicsKit::kD6Limited);
    EXPECT_NEAR(kit->getSwingLimit().yAngle, 1.5707964f, 1e-6f);
    EXPECT_NEAR(kit->getSwingLimit().zAngle, 30 * kDegrees, 1e-6f);
    // The twist keeps its sign and order on the way to the kit: the low limit of -10 degrees is
    // the lower end and the high limit of 40 the upper one.
    EXPECT_NEAR(kit->getTwistLimit().lower, -10 * kDegrees, 1e-6f);
    EXPECT_NEAR(kit->getTwistLimit().upper, 40 * kDegrees, 1e-6f);
    EXPECT_EQ(kit->getTwistLimit().bounceThreshold, 0.5f);
    EXPECT_EQ(kit->getConstraintFlags() & PhysicsKit::kConstraintProjection, 0u) << "only mode 1 projects";
    // Mode 1: only the slerp drive; the twist drive keeps the kit's own.
    EXPECT_EQ(kit->getDrive(PhysicsKit::kD6DriveSlerp).stiffness, 5.0f);
    EXPECT_EQ(kit->getDrive(PhysicsKit::kD6DriveSlerp).forceLimit, 100.0f);
    EXPECT_EQ(kit->getDrive(PhysicsKit::kD6DriveTwist).stiffness, 0.0f);
    EXPECT_NEAR(kit->getProjectionAngularTolerance(), 3.14159265f, 1e-6f);

    // Equal twist limits lock the twist; mode 0 sets the twist drive.
    joint->m_HighAngularXLimit.limit = -10.0f;
    joint->m_RotationDriveMode = 0;
    // The fields were written directly, so nothing has reached the kit yet; this call sends them.
    joint->CreateKitJoint();
    EXPECT_EQ(kit, joint->GetKitJoint()) << "an intact kit joint is configured again";
    EXPECT_EQ(kit->getMotion(PhysicsKit::kD6Twist), PhysicsKit::kD6Locked);
    EXPECT_EQ(kit->getDrive(PhysicsKit::kD6DriveTwist).stiffness, 7.0f);
}

// Unswapped, the joint's own body has slot 0 and the connected body or the world slot 1. Swapping
// must move the frames along with the actors, or each anchor would be applied to the wrong body.
TEST_F(D6JointTest, SwappedBodiesPutTheOwnBodyInTheSecondSlotWithItsFrame)
{
    Rigidbody* own = MakeBody("Own", Vector3f(0, 0, 0));
    Rigidbody* other = MakeBody("Other", Vector3f(2, 0, 0));
    ConfigurableJoint* joint = AddD6Joint<ConfigurableJoint>(*own, other);
    joint->m_SwapBodies = true;
    joint->m_Anchor = Vector3f(0, 1, 0);
    joint->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    PhysicsKit::Actor* actor0 = nullptr;
    PhysicsKit::Actor* actor1 = nullptr;
    joint->GetKitJoint()->getActors(actor0, actor1);
    EXPECT_EQ(actor0, other->GetActor());
    EXPECT_EQ(actor1, own->GetActor());
    const PhysicsKit::Vec3 ownFrame = joint->GetKitJoint()->getLocalPose(1).p;
    const PhysicsKit::Vec3 otherFrame = joint->GetKitJoint()->getLocalPose(0).p;
    EXPECT_EQ(Vector3f(ownFrame.x, ownFrame.y, ownFrame.z), Vector3f(0, 1, 0));
    // The anchor is at (0, 1, 0) in the world. Seen from the other body at (2, 0, 0) that is (0 -
    // 2, 1 - 0, 0), so the connected anchor was derived from the body positions.
    EXPECT_EQ(Vector3f(otherFrame.x, otherFrame.y, otherFrame.z), Vector3f(-2, 1, 0));
}

// Puts one bad value in each field and calls CheckConsistency alone. No kit joint is built, so
// only the stored fields are compared.
TEST_F(D6JointTest, StoredConfigurableValuesAreClamped)
{
    Rigidbody* body = MakeBody("Body");
    ConfigurableJoint* joint = AddD6Joint<ConfigurableJoint>(*body);
    joint->m_LowAngularXLimit.limit = 30.0f;
    joint->m_HighAngularXLimit.limit = -10.0f;
    joint->m_AngularYLimit.limit = 1.0f;
    joint->m_AngularZLimit.limit = 200.0f;
    joint->m_LinearLimit.limit = 0.0005f;
    joint->m_ProjectionAngle = 500.0f;
    // Each component is repaired by itself: the NaN ends at the largest allowed value, negative
    // infinity at its negative, and the ordinary 1 is left as it is.
    joint->m_TargetPosition = Vector3f(std::nanf(""), -std::numeric_limits<float>::infinity(), 1.0f);
    // The infinite component has to end at 0, which leaves the identity rotation.
    joint->m_TargetRotation = Quaternionf(0, std::numeric_limits<float>::infinity(), 0, 1);
    joint->m_XDrive.maximumForce = -1.0f;
    joint->CheckConsistency();
    EXPECT_EQ(joint->m_LowAngularXLimit.limit, -10.0f);
    EXPECT_EQ(joint->m_HighAngularXLimit.limit, -10.0f);
    EXPECT_EQ(joint->m_AngularYLimit.limit, 3.0f);
    EXPECT_EQ(joint->m_AngularZLimit.limit, 177.0f);
    EXPECT_EQ(joint->m_LinearLimit.limit, 0.001f);
    EXPECT_EQ(joint->m_ProjectionAngle, 180.0f);
    EXPECT_EQ(joint->m_TargetPosition, Vector3f(3.4028233e38f, -3.4028233e38f, 1.0f));
    EXPECT_EQ(joint->m_TargetRotation, Quaternionf(0, 0, 0, 1));
    EXPECT_EQ(joint->m_XDrive.maximumForce, 0.0f);
}

// First reads the defaults back from the kit, then drives the same live joint through its setters.
// The kit pointer taken at the start is used throughout, so the setters must update that joint and
// not replace it.
TEST_F(D6JointTest, ACharacterJointStartsAsARagdollLimbAndClampsItsLimits)
{
    Rigidbody* body = MakeBody("Body");
    CharacterJoint* joint = AddD6Joint<CharacterJoint>(*body);
    joint->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    PhysicsKit::Joint* kit = joint->GetKitJoint();
    ASSERT_NE(kit, nullptr);
    for (PhysicsKit::D6Axis axis : {PhysicsKit::kD6X, PhysicsKit::kD6Y, PhysicsKit::kD6Z})
        EXPECT_EQ(kit->getMotion(axis), PhysicsKit::kD6Locked);
    EXPECT_NEAR(kit->getTwistLimit().lower, -20 * kDegrees, 1e-6f);
    EXPECT_NEAR(kit->getTwistLimit().upper, 70 * kDegrees, 1e-6f);
    EXPECT_NEAR(kit->getSwingLimit().yAngle, 40 * kDegrees, 1e-6f);
    EXPECT_NEAR(kit->getSwingLimit().zAngle, 40 * kDegrees, 1e-6f);
    EXPECT_EQ(kit->getConstraintFlags() & PhysicsKit::kConstraintProjection, 0u);
    EXPECT_EQ(kit->getProjectionLinearTolerance(), 0.1f);
    EXPECT_NEAR(kit->getProjectionAngularTolerance(), 3.14159265f, 1e-6f);
    // The default twist range of 90 degrees is about 1.571 radians, and 0.49 of it is far above
    // the cap, so 0.1 is used. The swing of 40 degrees reaches the cap too.
    EXPECT_NEAR(kit->getTwistLimit().contactDistance, 0.1f, 1e-6f);
    EXPECT_NEAR(kit->getSwingLimit().contactDistance, 0.1f, 1e-6f);

    // Twist beyond ±177 is held there; a low limit above the high one ends at the low
    // value the smaller of the two, the high one untouched.
    joint->SetHighTwistLimit(SoftJointLimit{300.0f});
    EXPECT_EQ(joint->m_HighTwistLimit.limit, 177.0f);
    // 250 is first held at 177, which is also where the high limit now stands. The range is then
    // empty, so the twist locks.
    joint->SetLowTwistLimit(SoftJointLimit{250.0f});
    EXPECT_EQ(joint->m_LowTwistLimit.limit, 177.0f);
    EXPECT_EQ(kit->getMotion(PhysicsKit::kD6Twist), PhysicsKit::kD6Locked) << "equal twist limits lock";
    // Written straight into the fields, because the setters would clamp each value before the pair
    // could get out of order.
    joint->m_LowTwistLimit.limit = 50.0f;
    joint->m_HighTwistLimit.limit = 20.0f;
    joint->CheckConsistency();
    EXPECT_EQ(joint->m_LowTwistLimit.limit, 20.0f);
    EXPECT_EQ(joint->m_HighTwistLimit.limit, 20.0f);

    // A swing of 0 locks its axis with π/2 in the cone; 1 becomes 3; bounciness 1e-5.
    joint->SetSwing1Limit(SoftJointLimit{0.0f});
    EXPECT_EQ(kit->getMotion(PhysicsKit::kD6Swing1), PhysicsKit::kD6Locked);
    EXPECT_NEAR(kit->getSwingLimit().yAngle, 1.5707964f, 1e-6f);
    joint->SetSwing2Limit(SoftJointLimit{1.0f, 0.5f, 0.0f});
    EXPECT_EQ(joint->m_Swing2Limit.limit, 3.0f);
    EXPECT_NEAR(kit->getSwingLimit().zAngle, 3 * kDegrees, 1e-6f);
    EXPECT_EQ(kit->getSwingLimit().contactDistance, 1e-5f);
    EXPECT_EQ(kit->getSwingLimit().restitution, 0.5f);
}

// The axis changes after the kit joint exists, so the setter has to recompute the frames of a live
// joint.
TEST_F(D6JointTest, TheSwingAxisTurnsTheFramesAndLeavesTheAnchors)
{
    Rigidbody* body = MakeBody("Body");
    CharacterJoint* joint = AddD6Joint<CharacterJoint>(*body);
    joint->m_Anchor = Vector3f(0, 0.5f, 0);
    joint->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    const PhysicsKit::Pose before = joint->GetKitJoint()->getLocalPose(0);
    joint->SetSwingAxis(Vector3f(0, 0, 1));
    const PhysicsKit::Pose after = joint->GetKitJoint()->getLocalPose(0);
    EXPECT_EQ(after.p.y, before.p.y);
    // X stays the twist axis; Y turns onto Z: a quarter turn about X.
    EXPECT_NEAR(std::fabs(after.q.x), std::sqrt(0.5f), 1e-5f);
    EXPECT_NEAR(std::fabs(after.q.w), std::sqrt(0.5f), 1e-5f);
}

TEST_F(D6JointTest, AxesConfiguredInWorldSpaceIgnoreTheBodysRotation)
{
    // The body is turned a quarter about Z: its own X points along world Y.
    const Quaternionf quarter = AxisAngleToQuaternion(Vector3f(0, 0, 1), 1.5707964f);
    struct Case
    {
        bool worldSpace;
        Vector3f worldAxis;
    };
    // The joint's axis is X. Taken in body space it follows the quarter turn and points along
    // world Y; taken in world space it stays world X.
    const Case cases[] = {{false, Vector3f(0, 1, 0)}, {true, Vector3f(1, 0, 0)}};
    for (const Case& c : cases)
    {
        Rigidbody* body = MakeBody(c.worldSpace ? "World" : "Local");
        TransformOf(body->GetGameObject())->SetRotation(quarter);
        ConfigurableJoint* joint = AddD6Joint<ConfigurableJoint>(*body);
        joint->m_ConfiguredInWorldSpace = c.worldSpace;
        // Frames are computed in full at the next set-up after a release.
        joint->ReleaseKitJoint();
        joint->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        // The world frame (no connected body) carries the joint's axis as X.
        const PhysicsKit::Quat q = joint->GetKitJoint()->getLocalPose(1).q;
        // Turning the unit X vector by the frame's rotation gives the direction of the frame's own
        // X axis in the world.
        const Vector3f axis = RotateVectorByQuat(Quaternionf(q.x, q.y, q.z, q.w), Vector3f(1, 0, 0));
        EXPECT_NEAR(Magnitude(axis - c.worldAxis), 0.0f, 1e-5f) << c.worldSpace;
    }
}
} // namespace
