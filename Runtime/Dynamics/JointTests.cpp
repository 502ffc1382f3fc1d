/*
 * Checks how the joint components build, update and drop the PhysicsKit joints behind them. Most
 * tests make bodies, add a joint through AddJoint, change it by setters or by writing its fields,
 * and then read the result from the kit joint. Setters are expected to reach the kit at once,
 * whereas a field written directly is either cleaned by CheckConsistency or carried over by a
 * later setter. Angles are degrees on the component and radians in the kit, with the sign turned
 * for hinges. Break messages are gathered in a file-scope list, which has to be cleared before it
 * is counted.
 */
#include "Runtime/Dynamics/HingeJoint.h"
#include "Runtime/Dynamics/Joint.h"

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"

namespace
{
constexpr float kInfinity = std::numeric_limits<float>::infinity();
// Degrees to radians: 90 times this is about 1.5708.
constexpr float kRadians = 2.0f * 3.14159265358979323846f / 360.0f;

// The forces of the break messages the listeners received.
std::vector<float> s_JointBreakForces;

// Adds to the physics fixture a listener for break messages and a shortcut that makes a joint
// ready for use.
class JointTest : public PhysicsTest
{
protected:
    void RegisterHandlers() override
    {
        // The handlers of the base fixture are still needed; this one is added to them.
        PhysicsTest::RegisterHandlers();
        // The handler captures nothing, so it records through the file-scope list. The message
        // data is read as a single float, matching the value type registered with it.
        GetMessageDispatchTable().RegisterHandler(
            PhysicsListener::GetTypeStatic(), g_JointBreakMessage,
            [](Object*, int32_t, const void* data) { s_JointBreakForces.push_back(*static_cast<const float*>(data)); },
            GetCoreValueType("float"));
    }
    // A joint on the body's (active) game object, at its defaults, connected as given.
    template<typename T>
    T* AddJoint(Rigidbody& body, Rigidbody* connected = nullptr)
    {
        T* joint = Add<T>(body.GetGameObject());
        joint->ResetToDefaults();
        // Set after the defaults, which could otherwise replace it, and before OnLoaded, so that
        // the kit joint is made with the connection in place. Writing the field skips the checks
        // of SetConnectedBody.
        joint->m_ConnectedBody = PPtr<Rigidbody>(connected);
        // From here on GetKitJoint returns a joint, provided the game object is active and has a
        // body.
        joint->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return joint;
    }
    static void ExpectNear(const PhysicsKit::Vec3& actual, const Vector3f& expected)
    {
        EXPECT_NEAR(actual.x, expected.x, 1e-5f);
        EXPECT_NEAR(actual.y, expected.y, 1e-5f);
        EXPECT_NEAR(actual.z, expected.z, 1e-5f);
    }
};

TEST_F(JointTest, AFixedJointTiesItsBodyToTheConnectedOneWhereTheyAre)
{
    Rigidbody* own = MakeBody("Own", Vector3f(0, 2, 0));
    Rigidbody* other = MakeBody("Other", Vector3f(3, 2, 0));
    FixedJoint* joint = AddJoint<FixedJoint>(*own, other);
    PhysicsKit::Joint* kit = joint->GetKitJoint();
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->getKind(), PhysicsKit::kJointFixed);
    // The kit joint points back at its component.
    EXPECT_EQ(kit->userData, joint);
    PhysicsKit::Actor* actor0 = nullptr;
    PhysicsKit::Actor* actor1 = nullptr;
    kit->getActors(actor0, actor1);
    EXPECT_EQ(actor0, own->GetActor());
    EXPECT_EQ(actor1, other->GetActor());
    // Unbreakable reaches the kit as the largest float; collision off, preprocessing on.
    float force = 0, torque = 0;
    kit->getBreakForce(force, torque);
    EXPECT_EQ(force, 3.4028235e38f);
    EXPECT_EQ(torque, 3.4028235e38f);
    // The flags are compared as a whole, so any additional flag, such as one for collision, would
    // fail here.
    EXPECT_EQ(kit->getConstraintFlags(), uint32_t(PhysicsKit::kConstraintVisualization | PhysicsKit::kConstraintDriveLimitsAreForces));
    EXPECT_EQ(kit->getInvMassScale0(), 1.0f);
    // The own anchor (its origin) seen from the connected body, which is 3 along X.
    ExpectNear(kit->getLocalPose(0).p, Vector3f(0, 0, 0));
    // Own origin minus the other's: (0, 2, 0) - (3, 2, 0) = (-3, 0, 0).
    ExpectNear(kit->getLocalPose(1).p, Vector3f(-3, 0, 0));
    EXPECT_EQ(joint->GetConnectedAnchor(), Vector3f(-3, 0, 0)) << "the automatic connected anchor is kept";

    // The fixed joint holds the pair where they were over steps under gravity.
    for (int i = 0; i < 20; ++i)
        Simulate(DefaultScene().handle, 0.02f);
    // Both bodies fall during the 0.4 seconds simulated, so the distance between them is compared
    // and not their positions.
    const float gap = own->GetActor()->getGlobalPose().p.x - other->GetActor()->getGlobalPose().p.x;
    EXPECT_NEAR(gap, -3.0f, 0.01f);
}

// The frame's axis is the normalised joint axis, with X in place of one that is too short. The
// normal is the cross product of axis and anchor, or a perpendicular of the axis when that product
// vanishes.
TEST_F(JointTest, TheFramesAxisAndNormalComeFromTheAxisAndTheAnchor)
{
    struct Case
    {
        Vector3f axis;
        Vector3f anchor;
        Vector3f worldAxis;
        Vector3f worldNormal;
    };
    // Worked through: the axis of length 0.002 is below about 0.00316 and becomes X; (0, 0, 2)
    // becomes (0, 0, 1), whose perpendicular is (0, -1, 0); and (1, 0, 0) x (0, 0, 1) is (0, -1,
    // 0).
    const Case cases[] = {
        {{1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},         // the anchor at the origin: the perpendicular
        {{0, 0.002f, 0}, {0, 0, 0}, {1, 0, 0}, {0, 1, 0}},    // shorter than the square root of 1e-5: X
        {{0, 0, 2}, {0, 0, 0}, {0, 0, 1}, {0, -1, 0}},        // mostly Z: (0, -z, y)
        {{1, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}},        // cross(axis, anchor)
        {{1, 0, 0}, {5, 0, 0}, {1, 0, 0}, {0, 1, 0}},         // an anchor along the axis: the perpendicular
    };
    Rigidbody* body = MakeBody("Body");
    HingeJoint* joint = AddJoint<HingeJoint>(*body);
    for (const Case& c : cases)
    {
        joint->m_Axis = c.axis;
        joint->m_Anchor = c.anchor;
        Vector3f anchor, axis, normal;
        // The frame is computed from the fields as they stand, so writing them directly is enough
        // here.
        joint->GetWorldFrame(anchor, axis, normal);
        // The length of the difference covers both direction and size, so an axis left
        // unnormalised would fail too.
        EXPECT_NEAR(Magnitude(axis - c.worldAxis), 0.0f, 1e-5f) << c.axis.x << " " << c.axis.y << " " << c.axis.z;
        EXPECT_NEAR(Magnitude(normal - c.worldNormal), 0.0f, 1e-5f) << c.anchor.x << " " << c.anchor.z;
    }
}

// SetConnectedBody refuses a bad body and leaves the earlier connection and its kit joint alone.
// CheckConsistency has no earlier value to return to and clears the connection.
TEST_F(JointTest, ConnectingTheOwnBodyOrAnotherSceneKeepsTheOldConnection)
{
    Rigidbody* own = MakeBody("Own");
    Rigidbody* other = MakeBody("Other", Vector3f(1, 0, 0));
    FixedJoint* joint = AddJoint<FixedJoint>(*own, other);
    LogCapture log;
    joint->SetConnectedBody(PPtr<Rigidbody>(own));
    EXPECT_EQ(log.Count("A joint can't connect the body to itself."), 1);
    EXPECT_EQ(joint->GetConnectedBody(), other);
    ASSERT_NE(joint->GetKitJoint(), nullptr);

    // A body of another physics scene is refused with a warning naming the class.
    RuntimeScene* own2 = NuvroNew<RuntimeScene>(kMemSceneManager, kMemSceneManager);
    own2->CreatePhysicsScenes(2);
    GameObject* apart = MakeGameObject("Apart");
    // The object joins the second scene before its body is added and activated, so the body ends
    // up in that scene's physics.
    own2->AddRoot(*TransformOf(apart));
    Rigidbody* apartBody = Add<Rigidbody>(apart);
    apartBody->ResetToDefaults();
    apart->Activate();
    // Kept to show that a refused connection doesn't even rebuild the kit joint.
    PhysicsKit::Joint* kitBefore = joint->GetKitJoint();
    joint->SetConnectedBody(PPtr<Rigidbody>(apartBody));
    EXPECT_EQ(log.Count("Cannot set the connected rigidbody for the 'FixedJoint' type because it connects to a rigidbody in a different physics scene.\n"), 1);
    EXPECT_EQ(joint->GetConnectedBody(), other);
    EXPECT_EQ(joint->GetKitJoint(), kitBefore);
    // The object goes before the scene that holds it as a root is released.
    DestroyGameObject(apart);
    own2->Release();

    // Stored data naming the own body loses the connection when checked.
    joint->m_ConnectedBody = PPtr<Rigidbody>(own);
    joint->CheckConsistency();
    EXPECT_EQ(joint->GetConnectedBody(), nullptr);
}

TEST_F(JointTest, MassScalesAreKeptFiniteAndNotNegative)
{
    // What is given and what is kept: negative numbers and NaN become 0, infinity becomes the
    // largest float, and other values stay.
    const std::pair<float, float> cases[] = {
        {-1.0f, 0.0f}, {std::nanf(""), 0.0f}, {0.0f, 0.0f}, {2.5f, 2.5f}, {kInfinity, 3.4028235e38f},
    };
    Rigidbody* body = MakeBody("Body");
    FixedJoint* joint = AddJoint<FixedJoint>(*body);
    for (const auto& [given, kept] : cases)
    {
        // The fields are written directly because CheckConsistency is what cleans them.
        joint->m_MassScale = given;
        joint->m_ConnectedMassScale = given;
        joint->CheckConsistency();
        EXPECT_EQ(joint->m_MassScale, kept) << given;
        EXPECT_EQ(joint->m_ConnectedMassScale, kept) << given;
    }
    joint->SetMassScale(0.5f);
    joint->SetConnectedMassScale(4.0f);
    // One scale feeds both the inverse mass and the inverse inertia of its side: 0.5 for the own
    // body, and 4 for the connected one.
    EXPECT_EQ(joint->GetKitJoint()->getInvMassScale0(), 0.5f);
    EXPECT_EQ(joint->GetKitJoint()->getInvInertiaScale0(), 0.5f);
    EXPECT_EQ(joint->GetKitJoint()->getInvInertiaScale1(), 4.0f);
    // An infinite force means unbreakable and reaches the kit as the largest float, while a finite
    // torque passes unchanged.
    joint->SetBreakForce(kInfinity);
    joint->SetBreakTorque(12.0f);
    float force = 0, torque = 0;
    joint->GetKitJoint()->getBreakForce(force, torque);
    EXPECT_EQ(force, 3.4028235e38f);
    EXPECT_EQ(torque, 12.0f);
}

// The kit joint lives only while the joint's own game object is active. An inactive connected
// object doesn't remove it but leaves that side without an actor.
TEST_F(JointTest, AJointOfAnInactiveGameObjectHasNoKitJointUntilActivated)
{
    Rigidbody* own = MakeBody("Own");
    Rigidbody* other = MakeBody("Other", Vector3f(1, 0, 0));
    FixedJoint* joint = AddJoint<FixedJoint>(*own, other);
    own->GetGameObject()->Deactivate(kDefaultDeactivate);
    EXPECT_EQ(joint->GetKitJoint(), nullptr);
    own->GetGameObject()->Activate();
    ASSERT_NE(joint->GetKitJoint(), nullptr);

    // A connected body whose game object is inactive leaves the second slot empty.
    other->GetGameObject()->Deactivate(kDefaultDeactivate);
    // The connection is set again, to the same body, after the deactivation; the actors are read
    // after that.
    joint->SetConnectedBody(PPtr<Rigidbody>(other));
    PhysicsKit::Actor* actor0 = nullptr;
    PhysicsKit::Actor* actor1 = nullptr;
    joint->GetKitJoint()->getActors(actor0, actor1);
    EXPECT_EQ(actor0, own->GetActor());
    EXPECT_EQ(actor1, nullptr);
}

TEST_F(JointTest, AJointWithoutARigidbodyMakesNoKitJointAndSaysSoOnce)
{
    GameObject* gameObject = MakeGameObject("Lonely");
    gameObject->Activate();
    // The count covers the kit's joints as a whole, so a joint made and then lost track of would
    // show up as well.
    const uint32_t before = PhysicsKit::GetNbJoints();
    LogCapture log;
    FixedJoint* joint = Add<FixedJoint>(gameObject);
    joint->ResetToDefaults();
    joint->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // A second try by the same joint, which must not log again. With the hinge below that makes
    // three tries and two messages.
    joint->SetConnectedBody(PPtr<Rigidbody>());
    HingeJoint* hinge = Add<HingeJoint>(gameObject);
    hinge->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    EXPECT_EQ(joint->GetKitJoint(), nullptr);
    EXPECT_EQ(hinge->GetKitJoint(), nullptr);
    EXPECT_EQ(PhysicsKit::GetNbJoints(), before);
    EXPECT_EQ(log.Count("A joint needs a Rigidbody"), 2) << "once for each joint, however often it tries";
}

// The hinge turns the other way in the kit, so the ends change places as well as sign: upper is
// -min and lower is -max. Limits of -30 to 60 give an upper of 30 and a lower of -60 degrees, in
// radians.
TEST_F(JointTest, HingeLimitsReachTheKitTurnedAndInRadians)
{
    struct Case
    {
        float min, max, bounciness, contactDistance;
        float upper, lower, kitContactDistance;
    };
    // With no contact distance given, the rows fit the smaller of 0.1 and 0.49 of the range: 90
    // degrees gives 0.1, while 10 degrees gives about 0.0855. A bouncing limit gets 1e-5 instead.
    // A given distance is converted to radians and held to the range, so 200 becomes 90 degrees.
    const Case cases[] = {
        {-30, 60, 0, 0, 30 * kRadians, -60 * kRadians, 0.1f},
        {-5, 5, 0, 0, 5 * kRadians, -5 * kRadians, 10 * kRadians * 0.49f},
        {-30, 60, 0.5f, 0, 30 * kRadians, -60 * kRadians, 1e-5f},
        {-30, 60, 0, 2, 30 * kRadians, -60 * kRadians, 2 * kRadians},
        {-30, 60, 0, 200, 30 * kRadians, -60 * kRadians, 90 * kRadians},  // contact distance within the range
        {-200, 200, 0, 0, 177 * kRadians, -3.0892329f, 0.1f},              // beyond ±177 held there
        {10, 10, 0, 0, -10 * kRadians, -10 * kRadians, 0.0f},              // min = max locks
    };
    Rigidbody* body = MakeBody("Body");
    HingeJoint* hinge = AddJoint<HingeJoint>(*body);
    hinge->SetUseLimits(true);
    for (const Case& c : cases)
    {
        JointLimits limits;
        limits.min = c.min;
        limits.max = c.max;
        limits.bounciness = c.bounciness;
        limits.contactDistance = c.contactDistance;
        hinge->SetLimits(limits);
        const PhysicsKit::JointAngularLimitPair kit = hinge->GetKitJoint()->getLimit();
        EXPECT_NEAR(kit.upper, c.upper, 1e-6f) << c.min << ".." << c.max;
        EXPECT_NEAR(kit.lower, c.lower, 1e-6f) << c.min << ".." << c.max;
        EXPECT_NEAR(kit.contactDistance, c.kitContactDistance, 1e-6f) << c.min << ".." << c.max;
        EXPECT_EQ(kit.restitution, c.bounciness);
        // The loop sets no bounce threshold, so 0.2 is what the limits get without one.
        EXPECT_EQ(kit.bounceThreshold, 0.2f);
    }
    EXPECT_NE(hinge->GetKitJoint()->getRevoluteJointFlags() & PhysicsKit::kRevoluteLimitEnabled, 0u);

    // Limits given out of order are swapped.
    JointLimits reversed;
    reversed.min = 40;
    reversed.max = -20;
    // The swap happens in the setter, so the component itself reads back -20 to 40.
    hinge->SetLimits(reversed);
    EXPECT_EQ(hinge->GetLimits().min, -20.0f);
    EXPECT_EQ(hinge->GetLimits().max, 40.0f);
}

// A plain hinge or one with a motor is a revolute joint, and a spring without a motor needs a D6
// joint. Changing kind means another kit joint, so the pointer is fetched again after each switch.
TEST_F(JointTest, TheHingeKindFollowsMotorAndSpring)
{
    Rigidbody* body = MakeBody("Body");
    HingeJoint* hinge = AddJoint<HingeJoint>(*body);
    EXPECT_EQ(hinge->GetKitJoint()->getKind(), PhysicsKit::kJointRevolute);
    // Motor and spring are filled in while both are switched off; the switches below carry the
    // values to the kit.
    hinge->m_Motor.targetVelocity = 90;
    hinge->m_Motor.force = 50;
    hinge->m_Spring.spring = 20;
    hinge->m_Spring.damper = 2;
    hinge->m_Spring.targetPosition = 45;

    // The spring alone turns the hinge into a D6 joint whose twist drive is the spring.
    hinge->SetUseSpring(true);
    PhysicsKit::Joint* kit = hinge->GetKitJoint();
    ASSERT_EQ(kit->getKind(), PhysicsKit::kJointD6);
    EXPECT_EQ(kit->getDrive(PhysicsKit::kD6DriveTwist).stiffness, 20.0f);
    EXPECT_EQ(kit->getDrive(PhysicsKit::kD6DriveTwist).damping, 2.0f);
    EXPECT_EQ(kit->getDrive(PhysicsKit::kD6DriveTwist).forceLimit, 3.4028235e38f);
    // The drive target is a rotation about X, whose quaternion holds the sine of half the angle.
    // The 45 degrees are turned to -45, and 45 * pi / 360 is that half angle in radians, so x is
    // about -0.3827.
    EXPECT_NEAR(kit->getDrivePosition().q.x, std::sin(-45 * 3.14159265f / 360), 1e-6f);
    // Limits are off, so the twist is free, while the linear axis stays locked as a hinge
    // requires.
    EXPECT_EQ(kit->getMotion(PhysicsKit::kD6Twist), PhysicsKit::kD6Free);
    EXPECT_EQ(kit->getMotion(PhysicsKit::kD6X), PhysicsKit::kD6Locked);

    // With the motor as well: a revolute joint with its motor, no spring at all.
    hinge->SetUseMotor(true);
    kit = hinge->GetKitJoint();
    ASSERT_EQ(kit->getKind(), PhysicsKit::kJointRevolute);
    EXPECT_NE(kit->getRevoluteJointFlags() & PhysicsKit::kRevoluteDriveEnabled, 0u);
    // The target velocity is turned like the angles: 90 degrees a second becomes about -1.5708
    // radians.
    EXPECT_NEAR(kit->getDriveVelocity(), -90 * kRadians, 1e-6f);
    EXPECT_EQ(kit->getDriveForceLimit(), 50.0f);

    // Motor off again: back to the D6 spring; then the spring off keeps the D6 joint with
    // its twist drive zeroed.
    hinge->SetUseMotor(false);
    ASSERT_EQ(hinge->GetKitJoint()->getKind(), PhysicsKit::kJointD6);
    // The kind therefore depends on what came before: this hinge has neither spring nor motor, as
    // at the start, yet stays a D6 joint.
    hinge->SetUseSpring(false);
    kit = hinge->GetKitJoint();
    ASSERT_EQ(kit->getKind(), PhysicsKit::kJointD6);
    EXPECT_EQ(kit->getDrive(PhysicsKit::kD6DriveTwist).stiffness, 0.0f);
    EXPECT_EQ(kit->getDrive(PhysicsKit::kD6DriveTwist).damping, 0.0f);

    // A rebuild keeps the placement: the anchor moved to 1 above the body stays.
    hinge->SetAnchor(Vector3f(0, 1, 0));
    // Copied by value, because the motor switch below replaces the kit joint it came from.
    const PhysicsKit::Pose before = hinge->GetKitJoint()->getLocalPose(0);
    hinge->SetUseMotor(true);
    ExpectNear(hinge->GetKitJoint()->getLocalPose(0).p, FromKit(before.p));
}

// On a D6 hinge the limits act through the motion of the twist axis: locked when min equals max,
// limited when they differ.
TEST_F(JointTest, AD6HingeLocksItsTwistWhenTheLimitsMeet)
{
    Rigidbody* body = MakeBody("Body");
    HingeJoint* hinge = AddJoint<HingeJoint>(*body);
    // The spring comes first, since it is what makes the hinge a D6 joint.
    hinge->SetUseSpring(true);
    hinge->SetUseLimits(true);
    JointLimits limits;
    limits.min = limits.max = 15;
    hinge->SetLimits(limits);
    EXPECT_EQ(hinge->GetKitJoint()->getMotion(PhysicsKit::kD6Twist), PhysicsKit::kD6Locked);
    limits.max = 30;
    hinge->SetLimits(limits);
    EXPECT_EQ(hinge->GetKitJoint()->getMotion(PhysicsKit::kD6Twist), PhysicsKit::kD6Limited);
    // The same turn as for the revolute joint: lower is -max, here -30 degrees or about -0.5236.
    EXPECT_NEAR(hinge->GetKitJoint()->getTwistLimit().lower, -30 * kRadians, 1e-6f);
}

TEST_F(JointTest, StoredHingeAndSpringValuesAreClamped)
{
    Rigidbody* body = MakeBody("Body");
    HingeJoint* hinge = AddJoint<HingeJoint>(*body);
    hinge->m_Spring.targetPosition = 200;
    hinge->m_Spring.spring = -1;
    hinge->m_Motor.force = -5;
    hinge->m_Limits.min = 10;
    hinge->m_Limits.max = -10;
    // The target is held to 180, a negative spring or motor force becomes 0, and the limits 10 and
    // -10 change places.
    hinge->CheckConsistency();
    EXPECT_EQ(hinge->m_Spring.targetPosition, 180.0f);
    EXPECT_EQ(hinge->m_Spring.spring, 0.0f);
    EXPECT_EQ(hinge->m_Motor.force, 0.0f);
    EXPECT_EQ(hinge->m_Limits.min, -10.0f);

    Rigidbody* other = MakeBody("Other", Vector3f(0, 3, 0));
    SpringJoint* spring = AddJoint<SpringJoint>(*other);
    // These are the defaults AddJoint has just set.
    EXPECT_EQ(spring->m_Spring, 10.0f);
    EXPECT_EQ(spring->m_Damper, 0.2f);
    EXPECT_EQ(spring->m_Tolerance, 0.025f);
    spring->m_Tolerance = 0;
    spring->m_MinDistance = 1e37f;
    spring->m_MaxDistance = -2;
    // Tolerance is raised to a tiny value above zero, and distances are held between 0 and
    // 3.4028230e36. A minimum above the maximum is left as it is; the order is settled when the
    // range goes to the kit.
    spring->CheckConsistency();
    EXPECT_EQ(spring->m_Tolerance, 1e-20f);
    EXPECT_EQ(spring->m_MinDistance, 3.4028230e36f);
    EXPECT_EQ(spring->m_MaxDistance, 0.0f);
}

TEST_F(JointTest, ASpringJointGivesTheKitItsRangeInOrder)
{
    Rigidbody* body = MakeBody("Body", Vector3f(0, 3, 0));
    SpringJoint* spring = AddJoint<SpringJoint>(*body);
    // This pointer is used to the end, so the spring's setters have to change the kit joint in
    // place and not rebuild it.
    PhysicsKit::Joint* kit = spring->GetKitJoint();
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->getKind(), PhysicsKit::kJointDistance);
    EXPECT_EQ(kit->getStiffness(), 10.0f);
    EXPECT_EQ(kit->getDamping(), 0.2f);
    EXPECT_EQ(kit->getTolerance(), 0.025f);
    EXPECT_EQ(kit->getDistanceJointFlags(),
              uint32_t(PhysicsKit::kDistanceMaxEnabled | PhysicsKit::kDistanceMinEnabled | PhysicsKit::kDistanceSpringEnabled));

    spring->m_MinDistance = 2;
    // The setter sends both distances, including the minimum written just above. The pair 2 and
    // 0.5 reaches the kit as 0.5 to 2.
    spring->SetMaxDistance(0.5f);
    EXPECT_EQ(kit->getMinDistance(), 0.5f);
    EXPECT_EQ(kit->getMaxDistance(), 2.0f);
    spring->SetMaxDistance(1e38f);
    EXPECT_EQ(spring->m_MaxDistance, 3.4028230e36f);
    EXPECT_EQ(kit->getMaxDistance(), 3.4028230e36f);
    // The setter clamps too, so a negative spring arrives as 0.
    spring->SetSpring(-3);
    EXPECT_EQ(kit->getStiffness(), 0.0f);
}
// The load on the joint is about 9.81, so a break force of 50 holds and one of 2 gives way in the
// next step.
TEST_F(JointTest, AJointThatBreaksTellsItsGameObjectAndIsDestroyedAfterTheStep)
{
    Rigidbody* hanging = MakeBody("Hanging", Vector3f(0, 5, 0));
    // The message handler is registered for this component type, so the game object needs one for
    // the break to be recorded.
    Add<PhysicsListener>(hanging->GetGameObject());
    s_JointBreakForces.clear();
    FixedJoint* joint = AddJoint<FixedJoint>(*hanging);
    // The component is looked up by its ID later, because the pointer can't be used once the joint
    // is destroyed.
    const int32_t jointID = joint->GetInstanceID();
    // Strong enough for the body's weight.
    joint->SetBreakForce(50.0f);
    Simulate(DefaultScene().handle, 0.02f);
    EXPECT_TRUE(joint->IsKitJointIntact());
    EXPECT_TRUE(s_JointBreakForces.empty());

    const uint32_t before = PhysicsKit::GetNbJoints();
    joint->SetBreakForce(2.0f);
    Simulate(DefaultScene().handle, 0.02f);
    ASSERT_EQ(s_JointBreakForces.size(), 1u) << "one break message";
    EXPECT_NEAR(s_JointBreakForces[0], 9.81f, 0.5f) << "with the force that broke the joint";
    EXPECT_EQ(static_cast<FixedJoint*>(PPtr<FixedJoint>(jointID)), nullptr) << "the broken joint is destroyed";
    EXPECT_EQ(PhysicsKit::GetNbJoints(), before - 1);
    // Another step must not report the same break again.
    Simulate(DefaultScene().handle, 0.02f);
    EXPECT_EQ(s_JointBreakForces.size(), 1u);
}
} // namespace
