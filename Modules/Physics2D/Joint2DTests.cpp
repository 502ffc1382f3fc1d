/*
 * Checks the joint components against the Box2D joints they produce, from creation and anchor
 * set-up through breaking to the reading of older stored data. AddJoint takes a component through
 * the same sequence as an addition from code, and the tests then compare its fields with the
 * solver joint behind it. Break messages arrive in one free function, which counts them in a
 * static and forwards the joint to a callback that a test may install. Gravity starts at zero, so
 * tests that need a load on the joint turn it on themselves.
 */
#include "Modules/Physics2D/Public/Joint2D.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include <box2d/b2_distance_joint.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_motor_joint.h>
#include <box2d/b2_mouse_joint.h>
#include <box2d/b2_prismatic_joint.h>
#include <box2d/b2_revolute_joint.h>
#include <box2d/b2_weld_joint.h>
#include <box2d/b2_wheel_joint.h>

#include "Modules/Physics2D/Physics2DTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kPi = 3.14159265f;

// What the test's receiver of the break message does, and the joints it was told of.
std::function<void(Joint2D&)> s_OnBreak;
// Static because the message handler is a plain function and cannot capture test state. SetUp
// resets it, as it would otherwise carry over from one test to the next.
int s_BreakMessages = 0;

void JointBreakReceiver(Object*, int32_t, const void* data)
{
    // Counted before the callback runs, so the count is right even if the callback destroys
    // joints.
    ++s_BreakMessages;
    if (s_OnBreak)
        s_OnBreak(*static_cast<Joint2D*>(const_cast<void*>(data)));
}

class Joint2DTest : public Physics2DTest
{
protected:
    void RegisterHandlers() override
    {
        // The Rigidbody2D beside the joint hears the message, as any component would.
        GetMessageDispatchTable().RegisterHandler(Rigidbody2D::GetTypeStatic(), GetJointBreak2DMessage(), &JointBreakReceiver, Joint2D::GetTypeStatic());
    }
    void SetUp() override
    {
        Physics2DTest::SetUp();
        s_OnBreak = nullptr;
        s_BreakMessages = 0;
        m_Settings->m_Gravity = Vector2f(0, 0);
        // Both the settings object and the running manager get the value, so they agree whichever
        // one is read.
        Manager().SetGravity(Vector2f(0, 0));
    }
    void TearDown() override
    {
        // Callbacks capture test locals by reference, and those are gone by now. Dropping the
        // callback before the base tear-down means that a late message cannot reach them.
        s_OnBreak = nullptr;
        Physics2DTest::TearDown();
    }

    // A joint added as code adds it: defaults, Reset, then the creation notification.
    template<typename T>
    T* AddJoint(GameObject* gameObject, const std::function<void(T&)>& configure = nullptr)
    {
        T* joint = Add<T>(gameObject);
        joint->ResetToDefaults();
        joint->Reset();
        // Runs after the defaults and Reset so that the test's values win, and before OnLoaded,
        // which builds the solver joint from them.
        if (configure)
            configure(*joint);
        joint->CheckConsistency();
        joint->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return joint;
    }
};

// ---------------------------------------------------------------------------------------
// Creation

TEST_F(Joint2DTest, EachRefusedCreationWarnsLeavesNoSolverJointAndTriesAgainNextTime)
{
    struct Case
    {
        const char* name;
        const char* warning;
    };
    const Case cases[] = {
        {"no body", "Cannot create 2D joint on 'Joint' because somehow the Joint2D is on a GameObject with no Rigidbody2D.\n"},
        {"itself", "Cannot create the 2D joint on 'Joint' because it connects to itself.\n"},
    };
    // The case name also selects the set-up: "itself" adds a Rigidbody2D to the joint's own object
    // and connects the joint to it, while the other case has no body at all and leaves the
    // reference null.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* gameObject = MakeGameObject("Joint");
        gameObject->Activate();
        Rigidbody2D* other = nullptr;
        if (std::string(c.name) == "itself")
            other = Add<Rigidbody2D>(gameObject);
        if (other != nullptr)
        {
            other->ResetToDefaults();
            other->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        }
        LogCapture capture;
        HingeJoint2D* joint = AddJoint<HingeJoint2D>(gameObject, [&](HingeJoint2D& j) { j.m_ConnectedRigidBody = other; });
        EXPECT_EQ(joint->GetSolverJoint(), nullptr);
        // At least one, not exactly one, because each attempt to create the joint logs its own
        // warning. The loop below then requires the same mode, instance ID and empty file name of
        // each record captured.
        ASSERT_GE(capture.Count(c.warning), 1);
        for (const CapturedLog& record : capture.Records())
        {
            EXPECT_EQ(record.mode, kLogModeWarning);
            EXPECT_EQ(record.instanceID, joint->GetInstanceID());
            EXPECT_EQ(record.file, "");
        }
        EXPECT_NE(joint->GetScene(), nullptr) << "the joint stays registered";
        if (other == nullptr)
        {
            // A body added later: the next re-creation succeeds.
            Rigidbody2D* body = Add<Rigidbody2D>(gameObject);
            body->ResetToDefaults();
            body->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
            // Adding the body does not build the joint here; the test asks for it. The refusal
            // left no state behind that would stop this second attempt.
            joint->ReCreate(false);
            EXPECT_NE(joint->GetSolverJoint(), nullptr);
        }
    }
}

TEST_F(Joint2DTest, ABodyOfAnotherPhysicsSceneIsRefusedWithAWarning)
{
    Rigidbody2D* own = MakeBody("Joint");
    // A scene of its own 2D world: the other body's game object is one of its roots.
    RuntimeScene* apartScene = NuvroNew<RuntimeScene>(kMemSceneManager, kMemSceneManager);
    apartScene->CreatePhysicsScenes(1);
    // Checks the premise of the test: if both scenes shared one world, the joint would be created
    // and nothing below would be tested.
    ASSERT_NE(apartScene->GetPhysicsScene2D(), Manager().GetDefaultPhysicsSceneHandle());
    GameObject* apart = MakeGameObject("Apart");
    apartScene->AddRoot(*TransformOf(apart));
    Rigidbody2D* other = Add<Rigidbody2D>(apart);
    other->ResetToDefaults();
    // The object became a root of the other scene before it is activated, so that its body is
    // created in that scene's world.
    apart->Activate();

    LogCapture capture;
    HingeJoint2D* joint = AddJoint<HingeJoint2D>(own->GetGameObject(), [&](HingeJoint2D& j) { j.m_ConnectedRigidBody = other; });
    ASSERT_NE(other->GetBody(), nullptr);
    EXPECT_NE(other->GetBody()->GetWorld(), DefaultScene().GetWorld()) << "the other body lives in its scene's own world";
    EXPECT_EQ(joint->GetSolverJoint(), nullptr);
    EXPECT_GE(capture.Count("Cannot create the 2D joint on 'Joint' because it connects to a Rigidbody2D in a different physics scene. This is not supported.\n"), 1);
    // Counts the world's joints directly, so a solver joint that was made but not stored in the
    // component would show up as well.
    EXPECT_EQ(DefaultScene().GetWorld()->GetJointCount(), 0);
    EXPECT_NE(joint->GetScene(), nullptr) << "the joint stays registered";

    // The object goes first, since its body lives in the world of the scene that is released next.
    DestroyGameObject(apart);
    apartScene->Release();
}

TEST_F(Joint2DTest, AnInactiveConnectedGameObjectGivesNoJointAndNoMessage)
{
    Rigidbody2D* own = MakeBody("Joint");
    Rigidbody2D* other = MakeBody("Other", Vector3f(1, 0, 0));
    // The connected body stays referenced but its object is inactive, which MayCreate treats as a
    // reason to wait and not as a mistake. That is why no warning is expected, in contrast to the
    // refusals above.
    other->GetGameObject()->Deactivate(kDefaultDeactivate);
    LogCapture capture;
    HingeJoint2D* joint = AddJoint<HingeJoint2D>(own->GetGameObject(), [&](HingeJoint2D& j) { j.m_ConnectedRigidBody = other; });
    EXPECT_EQ(joint->GetSolverJoint(), nullptr);
    EXPECT_TRUE(capture.Records().empty());
    other->GetGameObject()->Activate();
    EXPECT_EQ(joint->GetSolverJoint(), nullptr) << "only the joint's own next re-creation makes it";
    joint->ReCreate(false);
    EXPECT_NE(joint->GetSolverJoint(), nullptr);
}

TEST_F(Joint2DTest, WithoutAConnectedBodyTheJointTiesToTheGroundAndConfiguresTheAnchorThere)
{
    Rigidbody2D* own = MakeBody("Joint", Vector3f(3, 4, 0));
    // The own anchor (1, 0) on a body at (3, 4) lies at (4, 4) in the world. The ground has no
    // offset or scale, so the connected anchor takes that point unchanged.
    HingeJoint2D* joint = AddJoint<HingeJoint2D>(own->GetGameObject(), [](HingeJoint2D& j) { j.m_Anchor = Vector2f(1, 0); });
    ASSERT_NE(joint->GetSolverJoint(), nullptr);
    EXPECT_EQ(joint->GetSolverJoint()->GetBodyB(), DefaultScene().GetGroundBody());
    EXPECT_EQ(joint->GetSolverJoint()->GetBodyA(), own->GetBody());
    EXPECT_FLOAT_EQ(joint->m_ConnectedAnchor.x, 4);
    EXPECT_FLOAT_EQ(joint->m_ConnectedAnchor.y, 4);
}

TEST_F(Joint2DTest, ANonUniformScaleScalesTheAnchorAndDividesTheConfiguredConnectedAnchor)
{
    Rigidbody2D* own = MakeBody("Joint");
    TransformOf(own->GetGameObject())->SetLocalScale(Vector3f(2, 3, 1));
    Rigidbody2D* other = MakeBody("Other", Vector3f(0, 0, 0));
    TransformOf(other->GetGameObject())->SetLocalScale(Vector3f(4, 2, 1));
    HingeJoint2D* joint = AddJoint<HingeJoint2D>(own->GetGameObject(), [&](HingeJoint2D& j) {
        j.m_Anchor = Vector2f(1, 1);
        j.m_ConnectedRigidBody = other;
    });
    // Both bodies sit unrotated at the origin, so the scaled own anchor (2, 3) is also the point
    // in the other body's frame. The component's field holds that point divided by the other
    // object's scale of (4, 2).
    b2RevoluteJoint* solver = static_cast<b2RevoluteJoint*>(joint->GetSolverJoint());
    ASSERT_NE(solver, nullptr);
    EXPECT_FLOAT_EQ(solver->GetLocalAnchorA().x, 2);
    EXPECT_FLOAT_EQ(solver->GetLocalAnchorA().y, 3);
    EXPECT_FLOAT_EQ(solver->GetLocalAnchorB().x, 2);
    EXPECT_FLOAT_EQ(solver->GetLocalAnchorB().y, 3);
    EXPECT_FLOAT_EQ(joint->m_ConnectedAnchor.x, 0.5f);
    EXPECT_FLOAT_EQ(joint->m_ConnectedAnchor.y, 1.5f);
}

TEST_F(Joint2DTest, ConsistencyClampsEachJointsValues)
{
    GameObject* gameObject = MakeGameObject("Unused");
    HingeJoint2D* hinge = Add<HingeJoint2D>(gameObject);
    hinge->ResetToDefaults();
    // A negative number and NaN take the same route through the negated comparison and both end as
    // 0. The anchor with one NaN loses its valid coordinate as well.
    hinge->m_BreakForce = -5;
    hinge->m_BreakTorque = std::nanf("");
    hinge->m_Anchor = Vector2f(std::nanf(""), 1);
    hinge->m_ConnectedAnchor = Vector2f(1, 2);
    hinge->m_AngleLimits = JointAngleLimits2D{90, -90};
    hinge->CheckConsistency();
    EXPECT_EQ(hinge->m_BreakForce, 0);
    EXPECT_EQ(hinge->m_BreakTorque, 0);
    EXPECT_EQ(hinge->m_Anchor, Vector2f(0, 0));
    EXPECT_EQ(hinge->m_ConnectedAnchor, Vector2f(1, 2)) << "each anchor on its own";
    EXPECT_EQ(hinge->m_AngleLimits.m_LowerAngle, 90) << "the hinge keeps its limits' order";
    EXPECT_EQ(hinge->m_AngleLimits.m_UpperAngle, -90);

    SliderJoint2D* slider = Add<SliderJoint2D>(gameObject);
    slider->ResetToDefaults();
    // The lower limit of 5 lies above the upper limit of 2. The upper one is raised to meet it,
    // unlike the hinge above, whose limits stay in the order given.
    slider->m_TranslationLimits = JointTranslationLimits2D{5, 2};
    slider->CheckConsistency();
    EXPECT_EQ(slider->m_TranslationLimits.m_UpperTranslation, 5);

    const struct
    {
        // Distances are held between 0.005 and 1000000: 0.001 is raised, 2000000 is lowered and 3
        // passes unchanged.
        float in, out;
    } distances[] = {{0.001f, 0.005f}, {2000000, 1000000}, {3, 3}};
    for (const auto& d : distances)
    {
        DistanceJoint2D* distance = Add<DistanceJoint2D>(gameObject);
        distance->ResetToDefaults();
        distance->m_Distance = d.in;
        distance->CheckConsistency();
        EXPECT_EQ(distance->m_Distance, d.out) << d.in;
    }

    RelativeJoint2D* relative = Add<RelativeJoint2D>(gameObject);
    relative->ResetToDefaults();
    // The correction scale has an upper bound of 1, and an offset with an infinite coordinate goes
    // back to (0, 0) as a whole.
    relative->m_CorrectionScale = 1.5f;
    relative->m_LinearOffset = Vector2f(kInf, 0);
    relative->CheckConsistency();
    EXPECT_EQ(relative->m_CorrectionScale, 1);
    EXPECT_EQ(relative->m_LinearOffset, Vector2f(0, 0));

    TargetJoint2D* target = Add<TargetJoint2D>(gameObject);
    target->ResetToDefaults();
    target->m_ConnectedRigidBody = PPtr<Rigidbody2D>(static_cast<Rigidbody2D*>(nullptr));
    // A target joint does not accept collision being switched off; the consistency check turns it
    // on again.
    target->m_EnableCollision = false;
    target->CheckConsistency();
    EXPECT_TRUE(target->m_EnableCollision);
}

// ---------------------------------------------------------------------------------------
// Breaking

TEST_F(Joint2DTest, BothThresholdsInfiniteNeverEnterTheBreakableList)
{
    Rigidbody2D* own = MakeBody("Joint");
    HingeJoint2D* joint = AddJoint<HingeJoint2D>(own->GetGameObject());
    ASSERT_NE(joint->GetSolverJoint(), nullptr);
    EXPECT_FALSE(joint->IsBreakable());
    // The list is checked as well as the joint, since BreakJoints2D returns at once when it is
    // empty and joints like this one then cost nothing.
    EXPECT_TRUE(DefaultScene().breakableJoints.empty());
}

TEST_F(Joint2DTest, ABreakForceOfZeroBreaksAtTheFirstStepTellsTheJointAndDestroysIt)
{
    // Gravity is what loads the joint. With a threshold of 0 a non-zero reaction is needed, and a
    // body at rest without gravity would give none.
    m_Settings->m_Gravity = Vector2f(0, -9.81f);
    Manager().SetGravity(Vector2f(0, -9.81f));
    Rigidbody2D* own = MakeBody("Joint");
    HingeJoint2D* joint = AddJoint<HingeJoint2D>(own->GetGameObject(), [](HingeJoint2D& j) { j.m_BreakForce = 0; });
    // The ID is kept because the joint is destroyed during the step. Looking it up afterwards is
    // valid, while using the pointer would not be.
    const int32_t id = joint->GetInstanceID();
    Joint2D* told = nullptr;
    s_OnBreak = [&](Joint2D& broken) { told = &broken; };
    ASSERT_TRUE(joint->IsBreakable());
    Step();
    EXPECT_EQ(s_BreakMessages, 1);
    EXPECT_EQ(told, static_cast<Joint2D*>(joint)) << "the joint is the message's parameter";
    EXPECT_EQ(Object::IDToPointer(id), nullptr) << "destroyed right after the message";
    EXPECT_TRUE(DefaultScene().breakableJoints.empty());
}

TEST_F(Joint2DTest, AStepShorterThanTheBreakMinimumNeverBreaks)
{
    m_Settings->m_Gravity = Vector2f(0, -9.81f);
    Manager().SetGravity(Vector2f(0, -9.81f));
    Rigidbody2D* own = MakeBody("Joint");
    HingeJoint2D* joint = AddJoint<HingeJoint2D>(own->GetGameObject(), [](HingeJoint2D& j) { j.m_BreakForce = 0; });
    const int32_t id = joint->GetInstanceID();
    // Just under the shortest step of 0.0001, for which the reaction queries return zero. Zero is
    // not greater than the threshold of 0, so gravity cannot break the joint here.
    Step(0.00009f);
    EXPECT_EQ(s_BreakMessages, 0);
    EXPECT_NE(Object::IDToPointer(id), nullptr);
}

TEST_F(Joint2DTest, TheTorqueTestBreaksOnEitherSenseOfTwist)
{
    // A hinge motor driving a body against a locked limit gives a reaction torque whose sign
    // follows the motor's sense.
    for (float speed : {-500.0f, 500.0f})
    {
        SCOPED_TRACE(speed);
        // Both directions run inside one test, so SetUp does not clear the count between them.
        s_BreakMessages = 0;
        Rigidbody2D* own = MakeBody("Joint");
        // Without a connected body the fixed joint holds its object to the ground, so it has to
        // stop the spin given below. The torque for that is far above the threshold of 1.
        FixedJoint2D* joint = AddJoint<FixedJoint2D>(own->GetGameObject(), [](FixedJoint2D& j) { j.m_BreakTorque = 1; });
        // The loop value is in radians per second, and 57.29578 converts it to the degrees this
        // setter takes. The negative and the positive spin give reaction torques of opposite sign,
        // so the comparison has to use the magnitude.
        own->SetAngularVelocity(speed * 57.29578f);
        const int32_t id = joint->GetInstanceID();
        Step();
        EXPECT_EQ(s_BreakMessages, 1);
        EXPECT_EQ(Object::IDToPointer(id), nullptr);
    }
}

TEST_F(Joint2DTest, AThresholdMadeFiniteTakesEffectAtTheNextStep)
{
    m_Settings->m_Gravity = Vector2f(0, -9.81f);
    Manager().SetGravity(Vector2f(0, -9.81f));
    Rigidbody2D* own = MakeBody("Joint");
    HingeJoint2D* joint = AddJoint<HingeJoint2D>(own->GetGameObject());
    const int32_t id = joint->GetInstanceID();
    // With both thresholds infinite the joint holds its load through this step. It shows that the
    // break below comes from the new threshold and not from gravity alone.
    Step();
    EXPECT_EQ(s_BreakMessages, 0);
    // The joint is already live, so the setter itself has to enter it into the breakable list; no
    // re-creation follows that could do it.
    joint->SetBreakForce(0);
    Step();
    EXPECT_EQ(s_BreakMessages, 1);
    EXPECT_EQ(Object::IDToPointer(id), nullptr);
}

TEST_F(Joint2DTest, ImmediateDestructionInsideTheMessageIsRefusedAndDeferredEndsTheSame)
{
    m_Settings->m_Gravity = Vector2f(0, -9.81f);
    Manager().SetGravity(Vector2f(0, -9.81f));
    Rigidbody2D* own = MakeBody("Joint");
    HingeJoint2D* joint = AddJoint<HingeJoint2D>(own->GetGameObject(), [](HingeJoint2D& j) { j.m_BreakForce = 0; });
    const int32_t id = joint->GetInstanceID();
    // Starts as true so that the later check fails if the callback does not run at all.
    bool destroyed = true;
    s_OnBreak = [&](Joint2D& broken) {
        destroyed = DestroyObjectImmediate(&broken);
        // Disabling the joint does not rescue it. The break pass looks the object up by ID after
        // the message and destroys it whether or not it is still enabled.
        broken.SetEnabled(false);
    };
    LogCapture capture;
    Step();
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(capture.Count("Destroying components immediately is not permitted during physics trigger/contact, animation event callbacks or "
                            "OnValidate. You must use Destroy instead."),
              1);
    EXPECT_EQ(Object::IDToPointer(id), nullptr) << "still destroyed right after the message";
    // The restriction bits were zero before the step, and the break pass has to put them back when
    // the message is over.
    EXPECT_EQ(GetExecutionRestrictions(), 0u);
}

TEST_F(Joint2DTest, AReceiverThatDestroysTheNextBreakableJointLeavesTheWalkSound)
{
    m_Settings->m_Gravity = Vector2f(0, -9.81f);
    Manager().SetGravity(Vector2f(0, -9.81f));
    Rigidbody2D* first = MakeBody("First");
    Rigidbody2D* second = MakeBody("Second", Vector3f(5, 0, 0));
    // Both joints have a threshold of 0 and would break in the same step. This one was created
    // first, so it comes first in the list and its receiver gets to destroy the other.
    HingeJoint2D* breaking = AddJoint<HingeJoint2D>(first->GetGameObject(), [](HingeJoint2D& j) { j.m_BreakForce = 0; });
    HingeJoint2D* next = AddJoint<HingeJoint2D>(second->GetGameObject(), [](HingeJoint2D& j) { j.m_BreakForce = 0; });
    const int32_t nextID = next->GetInstanceID();
    (void)breaking;
    s_OnBreak = [&](Joint2D&) {
        if (Object* other = Object::IDToPointer(nextID))
        {
            // Immediate destruction is refused inside the message, so the callback lifts the
            // restriction for this one call and sets the bit again afterwards. This creates the
            // case the snapshot of IDs is for: the second ID was collected, but its object no
            // longer exists when the walk reaches it.
            SetExecutionRestrictions(0);
            DestroyObjectImmediate(other, true);
            SetExecutionRestrictions(1);
        }
    };
    Step();
    EXPECT_EQ(s_BreakMessages, 1) << "the destroyed successor is skipped";
    EXPECT_TRUE(DefaultScene().breakableJoints.empty());
}

TEST_F(Joint2DTest, DestroyingAConnectedBodyTakesTheSolverJointFirst)
{
    Rigidbody2D* own = MakeBody("Joint");
    Rigidbody2D* other = MakeBody("Other", Vector3f(1, 0, 0));
    HingeJoint2D* joint = AddJoint<HingeJoint2D>(own->GetGameObject(), [&](HingeJoint2D& j) { j.m_ConnectedRigidBody = other; });
    ASSERT_NE(joint->GetSolverJoint(), nullptr);
    // Box2D frees the joints attached to a body along with it, so the component has to give up its
    // solver joint before the body goes. The step that follows runs the world once without the
    // joint.
    DestroyObjectImmediate(other);
    EXPECT_EQ(joint->GetSolverJoint(), nullptr);
    Step();
    // The reference to the destroyed body now resolves to null, which the joint treats as having
    // no connected body.
    joint->ReCreate(false);
    EXPECT_NE(joint->GetSolverJoint(), nullptr) << "tied to the ground now that the body is gone";
}

// ---------------------------------------------------------------------------------------
// The joint types

TEST_F(Joint2DTest, EachTypeBuildsItsSolverJointFromItsFields)
{
    Rigidbody2D* own = MakeBody("Joint");
    Rigidbody2D* other = MakeBody("Other", Vector3f(0, 2, 0));

    HingeJoint2D* hinge = AddJoint<HingeJoint2D>(own->GetGameObject(), [](HingeJoint2D& j) {
        j.m_UseLimits = true;
        // The limits are given in the wrong order. The solver receives them sorted and in radians,
        // from -pi / 2 to pi / 2, while the component keeps the order the user wrote.
        j.m_AngleLimits = JointAngleLimits2D{90, -90};
    });
    b2RevoluteJoint* revolute = static_cast<b2RevoluteJoint*>(hinge->GetSolverJoint());
    ASSERT_NE(revolute, nullptr);
    EXPECT_NEAR(revolute->GetLowerLimit(), -kPi / 2, 1e-6);
    EXPECT_NEAR(revolute->GetUpperLimit(), kPi / 2, 1e-6);
    EXPECT_EQ(hinge->m_AngleLimits.m_LowerAngle, 90);

    WheelJoint2D* wheel = AddJoint<WheelJoint2D>(own->GetGameObject(), [&](WheelJoint2D& j) { j.m_ConnectedRigidBody = other; });
    b2WheelJoint* wheelJoint = static_cast<b2WheelJoint*>(wheel->GetSolverJoint());
    ASSERT_NE(wheelJoint, nullptr);
    // The suspension axis of a wheel with default values points straight up in the frame of its
    // own body.
    EXPECT_NEAR(wheelJoint->GetLocalAxisA().x, 0, 1e-6);
    EXPECT_NEAR(wheelJoint->GetLocalAxisA().y, 1, 1e-6);
    WheelJoint2D* lonely = AddJoint<WheelJoint2D>(own->GetGameObject());
    EXPECT_EQ(lonely->GetSolverJoint(), nullptr) << "a wheel without a connected body makes nothing";

    for (bool spring : {false, true})
    {
        SCOPED_TRACE(spring);
        float distance = 0;
        b2Joint* solver = nullptr;
        if (spring)
        {
            SpringJoint2D* joint = AddJoint<SpringJoint2D>(own->GetGameObject(), [&](SpringJoint2D& j) {
                j.m_ConnectedRigidBody = other;
                // With auto-configuration the connected anchor lands exactly on the own anchor,
                // although the bodies are 2 units apart. The measured distance is then 0, which
                // shows the lower bound at work in both the spring and the distance joint.
                j.m_AutoConfigureConnectedAnchor = true;
            });
            distance = joint->m_Distance;
            solver = joint->GetSolverJoint();
        }
        else
        {
            DistanceJoint2D* joint = AddJoint<DistanceJoint2D>(own->GetGameObject(), [&](DistanceJoint2D& j) {
                j.m_ConnectedRigidBody = other;
                j.m_AutoConfigureConnectedAnchor = true;
            });
            distance = joint->m_Distance;
            solver = joint->GetSolverJoint();
        }
        ASSERT_NE(solver, nullptr);
        EXPECT_FLOAT_EQ(distance, 0.005f) << "coinciding anchors measure 0, raised to the shortest distance";
        EXPECT_NEAR((solver->GetAnchorA() - solver->GetAnchorB()).Length(), 0, 1e-5);
    }
}

TEST_F(Joint2DTest, DistanceJointsAreRodsRopesOrSpringsOnTheSolversOneDistanceJoint)
{
    Rigidbody2D* own = MakeBody("Joint");
    Rigidbody2D* other = MakeBody("Other", Vector3f(3, 0, 0));
    // The bodies are 3 units apart and no distance is given, so the expected length of 3 is the
    // one measured when the joint was created.
    DistanceJoint2D* rod = AddJoint<DistanceJoint2D>(own->GetGameObject(), [&](DistanceJoint2D& j) { j.m_ConnectedRigidBody = other; });
    DistanceJoint2D* rope = AddJoint<DistanceJoint2D>(own->GetGameObject(), [&](DistanceJoint2D& j) {
        j.m_ConnectedRigidBody = other;
        j.m_MaxDistanceOnly = true;
    });
    SpringJoint2D* rigidSpring = AddJoint<SpringJoint2D>(own->GetGameObject(), [&](SpringJoint2D& j) {
        j.m_ConnectedRigidBody = other;
        j.m_Frequency = 0;
    });
    SpringJoint2D* spring = AddJoint<SpringJoint2D>(own->GetGameObject(), [&](SpringJoint2D& j) {
        j.m_ConnectedRigidBody = other;
        j.m_Frequency = 2;
        j.m_DampingRatio = 0.5f;
    });
    // The cast is valid because the distance and the spring component both build a
    // b2DistanceJoint. The solver joint is fetched anew on each call, so a re-creation in between
    // would not leave an old pointer in use.
    auto solverOf = [](Joint2D* joint) { return static_cast<b2DistanceJoint*>(joint->GetSolverJoint()); };
    for (Joint2D* joint : {static_cast<Joint2D*>(rod), static_cast<Joint2D*>(rope), static_cast<Joint2D*>(rigidSpring), static_cast<Joint2D*>(spring)})
        ASSERT_NE(solverOf(joint), nullptr);
    EXPECT_FLOAT_EQ(solverOf(rod)->GetMinLength(), 3);
    EXPECT_FLOAT_EQ(solverOf(rod)->GetMaxLength(), 3);
    // A rope limits just the greatest distance. Its lower bound is the solver's small tolerance
    // and it has no stiffness, so the bodies may move closer without resistance.
    EXPECT_FLOAT_EQ(solverOf(rope)->GetMinLength(), b2_linearSlop);
    EXPECT_FLOAT_EQ(solverOf(rope)->GetMaxLength(), 3);
    EXPECT_EQ(solverOf(rope)->GetStiffness(), 0);
    EXPECT_FLOAT_EQ(solverOf(rigidSpring)->GetMinLength(), solverOf(rigidSpring)->GetMaxLength()) << "frequency 0 is rigid";
    // Two unit masses: the spring moves half a unit; ω = 4π.
    const float omega = 4 * kPi;
    // Stiffness is the reduced mass times omega squared. Two masses of 1 give 1 * 1 / (1 + 1) =
    // 0.5 and a stiffness of about 79; the damping is 2 * 0.5 * 0.5 * omega, about 6.28.
    EXPECT_NEAR(solverOf(spring)->GetStiffness(), 0.5f * omega * omega, 1e-3);
    EXPECT_NEAR(solverOf(spring)->GetDamping(), 2 * 0.5f * 0.5f * omega, 1e-4);
    // The stiffness follows the mass before every step.
    other->SetMass(3);
    Step();
    EXPECT_NEAR(solverOf(spring)->GetStiffness(), 0.75f * omega * omega, 1e-3);

    // An animated distance reaches the live joint of either kind.
    rope->m_Distance = 2;
    rope->OnLoaded(0x10);
    EXPECT_FLOAT_EQ(solverOf(rope)->GetMaxLength(), 2);
    // Below the shortest distance. The test does not call CheckConsistency, so the load itself has
    // to raise the value to 0.005, in the field as well as in the solver joint.
    rod->m_Distance = 0.001f;
    rod->OnLoaded(0x10);
    EXPECT_FLOAT_EQ(rod->m_Distance, 0.005f);
    EXPECT_FLOAT_EQ(solverOf(rod)->GetMaxLength(), 0.005f);
}

TEST_F(Joint2DTest, AnAnimatedMotorUpdatesTheValuesButLeavesADisabledMotorOff)
{
    Rigidbody2D* own = MakeBody("Joint");
    HingeJoint2D* hinge = AddJoint<HingeJoint2D>(own->GetGameObject());
    b2RevoluteJoint* solver = static_cast<b2RevoluteJoint*>(hinge->GetSolverJoint());
    ASSERT_NE(solver, nullptr);
    hinge->m_Motor = JointMotor2D{180, 50};
    // The solver pointer fetched before this call is read again after it, so the load has to
    // change the live joint in place and must not rebuild it.
    hinge->OnLoaded(0x10);
    EXPECT_FALSE(hinge->m_UseMotor);
    EXPECT_FALSE(solver->IsMotorEnabled());
    // The component's speed is in degrees per second, so 180 reaches the solver as pi. The values
    // arrive although the motor is off, which makes them ready for when it is switched on.
    EXPECT_NEAR(solver->GetMotorSpeed(), kPi, 1e-5);
    EXPECT_FLOAT_EQ(solver->GetMaxMotorTorque(), 50);
}

TEST_F(Joint2DTest, AFixedJointKeepsItsFirstRelativeAngleUntilAReset)
{
    Rigidbody2D* own = MakeBody("Joint");
    FixedJoint2D* joint = AddJoint<FixedJoint2D>(own->GetGameObject());
    ASSERT_NE(joint->GetSolverJoint(), nullptr);
    EXPECT_FLOAT_EQ(static_cast<b2WeldJoint*>(joint->GetSolverJoint())->GetReferenceAngle(), 0);
    own->GetGameObject()->Deactivate(kDefaultDeactivate);
    // A quarter turn while the object is inactive. A joint that measured its angle again on
    // activation would see the new rotation; this one has to keep the 0 it measured first.
    TransformOf(own->GetGameObject())->SetRotation(Quaternionf(0, 0, std::sin(kPi / 4), std::cos(kPi / 4)));
    own->GetGameObject()->Activate();
    ASSERT_NE(joint->GetSolverJoint(), nullptr);
    EXPECT_FLOAT_EQ(static_cast<b2WeldJoint*>(joint->GetSolverJoint())->GetReferenceAngle(), 0) << "re-created without reset";
    joint->ReCreate(true);
    // The reference angle is the angle of body B minus that of body A. The ground is at 0 and the
    // body at pi / 2, which gives -pi / 2 once the reset makes the joint measure again.
    EXPECT_NEAR(static_cast<b2WeldJoint*>(joint->GetSolverJoint())->GetReferenceAngle(), -kPi / 2, 1e-5);
}

TEST_F(Joint2DTest, ABodyMovedThroughItsTransformStartsItsJointsAnew)
{
    m_Settings->m_Gravity = Vector2f(0, -9.81f);
    Manager().SetGravity(Vector2f(0, -9.81f));
    struct Case
    {
        const char* name;
        std::function<void(Transform&)> move;
    };
    const Case cases[] = {
        {"moved", [](Transform& transform) { transform.SetPosition(Vector3f(2, 1, 0)); }},
        {"turned", [](Transform& transform) { transform.SetRotation(Quaternionf(0, 0, std::sin(kPi / 8), std::cos(kPi / 8))); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rigidbody2D* own = MakeBody("Joint");
        HingeJoint2D* joint = AddJoint<HingeJoint2D>(own->GetGameObject());
        ASSERT_NE(joint->GetSolverJoint(), nullptr);
        // Loads the joint first. Without an impulse in the old solver joint, the zero expected
        // after the move would prove nothing.
        Step();
        // The hinge holds the body up against gravity: its solver joint carries an impulse.
        ASSERT_GT(joint->GetSolverJoint()->GetReactionForce(50).Length(), 1.0f);
        c.move(*TransformOf(own->GetGameObject()));
        // Carries the changed transform over to the solver body. The joint has to be rebuilt here,
        // since an impulse kept from the old position would act on a body that is now somewhere
        // else.
        Manager().SyncTransformChanges();
        ASSERT_NE(joint->GetSolverJoint(), nullptr);
        EXPECT_EQ(joint->GetSolverJoint()->GetReactionForce(50).Length(), 0.0f) << "a new solver joint starts without the impulse";
        DestroyObjectImmediate(own->GetGameObject(), true);
    }
}

TEST_F(Joint2DTest, ATargetJointAddedFromCodeHoldsItsObjectWhereItIs)
{
    Rigidbody2D* own = MakeBody("Joint", Vector3f(3, 4, 0));
    TargetJoint2D* joint = AddJoint<TargetJoint2D>(own->GetGameObject());
    EXPECT_EQ(joint->m_Target, Vector2f(3, 4));
    b2MouseJoint* solver = static_cast<b2MouseJoint*>(joint->GetSolverJoint());
    ASSERT_NE(solver, nullptr);
    // The bodies are swapped compared with the hinge: Box2D's mouse joint moves its body B, so the
    // ground has to be body A.
    EXPECT_EQ(solver->GetBodyA(), DefaultScene().GetGroundBody());
    EXPECT_EQ(solver->GetBodyB(), own->GetBody());
    EXPECT_TRUE(solver->GetCollideConnected());
    joint->m_AutoConfigureTarget = false;
    joint->SetTarget(Vector2f(5, 4));
    // The joint pulls its body over gradually and does not place it, so it gets many steps to
    // settle and is then checked with a tolerance of 0.05.
    for (int i = 0; i < 100; ++i)
        Step();
    EXPECT_NEAR(own->GetBody()->GetPosition().x, 5, 0.05f);
}

TEST_F(Joint2DTest, ARelativeJointConfiguresTheOtherBodysOffsetInItsOwnFrame)
{
    Rigidbody2D* own = MakeBody("Joint");
    TransformOf(own->GetGameObject())->SetRotation(Quaternionf(0, 0, std::sin(kPi / 4), std::cos(kPi / 4)));
    Rigidbody2D* other = MakeBody("Other", Vector3f(0, 2, 0));
    // The rotation was written to the transform. It has to reach the solver body before the joint
    // is added, because the offsets are measured from the bodies.
    Manager().SyncTransformChanges();
    RelativeJoint2D* joint = AddJoint<RelativeJoint2D>(own->GetGameObject(), [&](RelativeJoint2D& j) { j.m_ConnectedRigidBody = other; });
    ASSERT_NE(joint->GetSolverJoint(), nullptr);
    // The other body lies at (0, 2) in the world. Seen from a body turned by 90 degrees that point
    // is (2, 0), and the other body's angle of 0 appears as -pi / 2.
    EXPECT_NEAR(joint->m_LinearOffset.x, 2, 1e-5);
    EXPECT_NEAR(joint->m_LinearOffset.y, 0, 1e-5);
    EXPECT_NEAR(joint->m_AngularOffset, -kPi / 2, 1e-5);
    // The offset is radians on the live path too.
    joint->m_AngularOffset = 0.25f;
    joint->OnLoaded(0x10);
    EXPECT_FLOAT_EQ(static_cast<b2MotorJoint*>(joint->GetSolverJoint())->GetAngularOffset(), 0.25f);
}
// ---------------------------------------------------------------------------------------
// Older stored forms

// Reads a stored type tree of the given class and version whose fields `write` lays out,
// with the values `values` writes.
template<typename Layout, typename Values>
bool ReadStored(Object& object, const char* className, int version, Layout&& layout, Values&& values)
{
    TypeTree tree;
    {
        TypeTreeTransfer build(tree, 0);
        build.BeginField("Base", className, nullptr, 0);
        build.SetVersion(version);
        // The layout and the values have to name the same fields in the same order and size: the
        // bytes carry no names, so the tree is the one thing that says what they mean.
        TypeTreeFields fields(build);
        layout(fields);
        build.EndField();
    }
    StreamWriteTransfer writer;
    values(writer);
    dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
    return ReadObjectChecked(object, tree, bytes);
}

TEST_F(Joint2DTest, OlderStoredFormsAreBroughtUpToDate)
{
    GameObject* gameObject = MakeGameObject("Unused");
    for (int version : {3, 4})
    {
        SCOPED_TRACE(version);
        HingeJoint2D* hinge = Add<HingeJoint2D>(gameObject);
        hinge->ResetToDefaults();
        // Gives the tree its field type. The stored value is the single byte 1 that the writer
        // below puts out.
        bool flag = false;
        ASSERT_TRUE(ReadStored(
            *hinge, "HingeJoint2D", version, [&](TypeTreeFields& fields) { fields.Basic("m_CollideConnected", flag); },
            [](StreamWriteTransfer& writer) { writer.Write<uint8_t>(1); }));
        EXPECT_TRUE(hinge->m_EnableCollision) << "the former name fills the field";
        // The stored data has no such field. At version 3 the load turns auto-configuration off,
        // while at version 4 the default of true stays.
        EXPECT_EQ(hinge->m_AutoConfigureConnectedAnchor, version > 3);
    }

    const struct
    {
        int version;
        float angle, speed;
        // The stored angle of 90 and speed of 100 are the same in each case; just the version
        // differs. Version 1 ends with an angle of 0, version 3 takes the speed as degrees and
        // gets about 1.745 with automatic angle off, and version 4 keeps both values.
        bool autoAngle;
    } sliders[] = {{1, 0, 100, true}, {3, 90, 100 * 0.017453292f, false}, {4, 90, 100, true}};
    for (const auto& s : sliders)
    {
        SCOPED_TRACE(s.version);
        SliderJoint2D* slider = Add<SliderJoint2D>(gameObject);
        slider->ResetToDefaults();
        float angle = 0;
        JointMotor2D motor;
        ASSERT_TRUE(ReadStored(
            *slider, "SliderJoint2D", s.version,
            [&](TypeTreeFields& fields) {
                fields.Basic("m_Angle", angle);
                fields.Record("m_Motor", "JointMotor2D", &motor, [&] {
                    fields.Basic("m_MotorSpeed", motor.m_MotorSpeed);
                    fields.Basic("m_MaximumMotorForce", motor.m_MaximumMotorForce);
                });
            },
            [](StreamWriteTransfer& writer) {
                // The order follows the layout above: the angle first, then the motor's speed and
                // its maximum force from the nested record.
                writer.Write<float>(90);
                writer.Write<float>(100);
                writer.Write<float>(5);
            }));
        EXPECT_FLOAT_EQ(slider->m_Angle, s.angle);
        EXPECT_FLOAT_EQ(slider->m_Motor.m_MotorSpeed, s.speed);
        EXPECT_EQ(slider->m_AutoConfigureAngle, s.autoAngle);
    }
}

} // namespace
