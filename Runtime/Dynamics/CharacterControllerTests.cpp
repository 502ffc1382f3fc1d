/*
 * Drives character controllers through small box scenes on a fake clock, then checks the kit
 * controller, the transform, the log and the hit messages. The fixture puts a time manager and a
 * ground box in place before a test body runs. Hits come back by two routes: RecordHit stores the
 * records it is handed, while a message handler counts messages and can run one callback in the
 * middle of a move. Both write to file-level variables that outlive a single test, so SetUp clears
 * them.
 */
#include "Runtime/Dynamics/CharacterController.h"

#include <string>
#include <vector>

#include "Runtime/BaseClasses/RootMotionData.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Input/FakeClock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
// The hits the script side was asked to make, and what the listeners' handler did.
std::vector<ControllerHitRecord> s_MadeHits;
int s_HitMessages = 0;
// Runs at most once for each time a test sets it, and only while s_Moving is set too.
void (*s_OnHit)(CharacterController&) = nullptr;
CharacterController* s_Moving = nullptr;

// Returns a null object for each hit. The handler below ignores its arguments, so the messages can
// still be counted without a script object.
ScriptingObjectPtr RecordHit(CharacterController&, const ControllerHitRecord& hit)
{
    s_MadeHits.push_back(hit);
    return nullptr;
}

class CharacterControllerTest : public PhysicsTest
{
protected:
    void RegisterMoreTestClasses() override
    {
        PhysicsTest::RegisterMoreTestClasses();
        RegisterTimeManagerClass();
    }
    void RegisterHandlers() override
    {
        PhysicsTest::RegisterHandlers();
        // The handler is a captureless lambda, which is why its counter and callback live at file
        // level and not in the fixture.
        GetMessageDispatchTable().RegisterHandler(
            PhysicsListener::GetTypeStatic(), g_ControllerColliderHitMessage,
            [](Object*, int32_t, const void*) {
                ++s_HitMessages;
                // std::exchange clears s_OnHit before the old callback runs, so a hit raised from
                // inside the callback cannot enter it again.
                if (s_OnHit != nullptr && s_Moving != nullptr)
                    std::exchange(s_OnHit, nullptr)(*s_Moving);
            },
            GetCoreValueType("NovaObject"));
    }
    void SetUp() override
    {
        PhysicsTest::SetUp();
        m_Time = NewObject<TimeManager>();
        SetManagerInContext(kTimeManager, m_Time);
        m_Time->SetClock(&m_Clock);
        // Three frames of 0.05 s pass before any controller exists, so the first move of a test
        // does not fall on the time manager's first frame.
        FrameStepper(m_Clock, *m_Time).StepFrames(3, 0.05);
        s_MadeHits.clear();
        s_HitMessages = 0;
        s_OnHit = nullptr;
        s_Moving = nullptr;
        SetControllerHitMaker(&RecordHit);
        // The ground: the top face at y = 0.
        MakeBox("Ground", Vector3f(0, -1, 0), Vector3f(100, 2, 100));
    }
    void TearDown() override
    {
        SetControllerHitMaker(nullptr);
        // The manager leaves the context before it is destroyed, so a lookup cannot return a dead
        // object. The base teardown goes last because the base was set up first.
        SetManagerInContext(kTimeManager, nullptr);
        Object::DestroyPersistentAware(m_Time);
        PhysicsTest::TearDown();
    }
    // The size is the full edge length around the position: a box at x = 4 with size 0.2 has its
    // faces at 3.9 and 4.1. Defaults and size are set before Activate, so the object goes live
    // with its final values.
    BoxCollider* MakeBox(const char* name, const Vector3f& position, const Vector3f& size, Transform* parent = nullptr)
    {
        GameObject* gameObject = MakeGameObject(name, parent);
        TransformOf(gameObject)->SetPosition(position);
        BoxCollider* box = Add<BoxCollider>(gameObject);
        box->ResetToDefaults();
        box->SetSize(size);
        gameObject->Activate();
        return box;
    }
    // An active controller at its defaults standing on the ground (pivot at its feet
    // when the centre is raised by 1).
    CharacterController* MakeController(const char* name, const Vector3f& position, const Vector3f& center = Vector3f(0, 1.1f, 0))
    {
        GameObject* gameObject = MakeGameObject(name);
        TransformOf(gameObject)->SetPosition(position);
        CharacterController* controller = Add<CharacterController>(gameObject);
        controller->ResetToDefaults();
        controller->SetCenter(center);
        gameObject->Activate();
        controller->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return controller;
    }
    // The default step equals the one SetUp uses, which keeps the delta time at 0.05 unless a test
    // asks for another.
    void Frame(double seconds = 0.05) { FrameStepper(m_Clock, *m_Time).Step(seconds); }

    FakeClock m_Clock{10.0};
    TimeManager* m_Time = nullptr;
};

TEST_F(CharacterControllerTest, RefusedDescriptionsSayWhyInOrder)
{
    struct Case
    {
        const char* name;
        void (*change)(CharacterController&);
        std::vector<std::string> messages;
    };
    // Each case must end without a controller. The negative slope message speaks of clamping, so
    // that case adds a negative step offset to be refused for. NaN compares false with every
    // number, so it can pass a range test such as "zero or less"; its case expects a different
    // message.
    const Case cases[] = {
        {"skin width zero", [](CharacterController& c) { c.SetSkinWidth(0.0f); }, {"Skin Width must be positive."}},
        {"negative step offset", [](CharacterController& c) { c.SetStepOffset(-0.1f); }, {"Step Offset must be positive."}},
        {"step offset above the capsule",
         [](CharacterController& c) { c.SetStepOffset(2.5f); },
         {"Step Offset must be less or equal to <scaled Height> + <scaled Radius> * 2"}},
        {"steep slope and no skin",
         [](CharacterController& c) {
             c.SetSlopeLimit(100.0f);
             c.SetSkinWidth(0.0f);
         },
         {"Slope Limit must be smaller than 90 degrees.", "Skin Width must be positive."}},
        {"negative slope, negative step",
         [](CharacterController& c) {
             c.SetSlopeLimit(-5.0f);
             c.SetStepOffset(-1.0f);
         },
         {"Slope Limit should be positive or zero, clamping to zero.", "Step Offset must be positive."}},
        {"skin width not a number", [](CharacterController& c) { c.SetSkinWidth(std::numeric_limits<float>::quiet_NaN()); }, {"Uncaught error"}},
    };
    for (const Case& c : cases)
    {
        CharacterController* controller = MakeController(c.name, Vector3f(0, 0, 0));
        // Shows that the untouched defaults are accepted, so a null controller later is due to the
        // change alone.
        ASSERT_NE(controller->GetController(), nullptr) << c.name;
        // Capturing starts after the controller is made, which leaves only messages caused by the
        // change.
        LogCapture log;
        c.change(*controller);
        Nuvro::Component* component = controller;
        std::vector<std::string> messages;
        for (const CapturedLog& record : log.Records())
            messages.push_back(record.message);
        // A change may rebuild more than once; the last attempt's messages are the case's.
        const std::vector<std::string> last(messages.end() - std::min(messages.size(), c.messages.size()), messages.end());
        // With two messages expected, a log of slope, slope, skin is cut to slope, skin. If fewer
        // were logged than expected, std::min keeps the start inside the vector and the comparison
        // fails normally.
        EXPECT_EQ(last, c.messages) << c.name;
        EXPECT_EQ(controller->GetController(), nullptr) << c.name;
        EXPECT_EQ(controller->Move(Vector3f(1, 0, 0)), 0u) << "no controller, no move: " << c.name;
        (void)component;
    }
}

TEST_F(CharacterControllerTest, ACharacterControllerIsNeverATrigger)
{
    CharacterController* controller = MakeController("Controller", Vector3f(0, 0, 0));
    LogCapture log;
    controller->SetIsTrigger(true);
    EXPECT_EQ(log.Count("A Character Controller cannot be a trigger."), 1);
    EXPECT_FALSE(controller->GetIsTrigger());
    EXPECT_EQ(controller->GetShape()->getFlags() & PhysicsKit::kShapeTrigger, 0u);
    controller->SetIsTrigger(false);
    // The count is still 1 from the first call: switching the trigger off is no error and logs
    // nothing.
    EXPECT_EQ(log.Count("A Character Controller cannot be a trigger."), 1);
}

TEST_F(CharacterControllerTest, TheFirstMovePassesNoElapsedTimeAndLaterOnesTheTimeSinceTheLast)
{
    CharacterController* controller = MakeController("Controller", Vector3f(0, 0, 0));
    controller->Move(Vector3f(0.1f, -0.1f, 0));
    EXPECT_EQ(controller->GetController()->getLastElapsedTime(), 0.0f);
    // Two frames of 0.05 s separate the moves, so the second move must pass 0.1 s.
    Frame(0.05);
    Frame(0.05);
    controller->Move(Vector3f(0.1f, -0.1f, 0));
    EXPECT_NEAR(controller->GetController()->getLastElapsedTime(), 0.1f, 1e-5f);
    EXPECT_TRUE(controller->IsGrounded());
    // Velocity uses the current frame's delta, not the 0.1 s since the last move: 0.1 / 0.05 gives
    // 2.
    EXPECT_NEAR(controller->GetVelocity().x, 0.1f / 0.05f, 1e-3f) << "the move over the frame's delta time";
    EXPECT_NEAR(TransformOf(controller->GetGameObject())->GetPosition().x, 0.2f, 1e-4f) << "the transform follows the capsule";
}

TEST_F(CharacterControllerTest, RootMotionGravityStartsAgainFromRestOnLanding)
{
    CharacterController* controller = MakeController("Controller", Vector3f(0, 0.5f, 0));
    RootMotionData motion;
    motion.gravityWeight = 1.0f;
    controller->GetGameObject()->SendMessageToComponents(GetAnimatorMoveBuiltinMessage(), &motion);
    EXPECT_TRUE(motion.didApply);
    EXPECT_LT(controller->GetVerticalSpeed(), 0.0f) << "falling after one frame of gravity";
    // The limit of 30 lets a controller that does not land fail the assertion below instead of
    // looping forever. No frame is stepped between messages, so the clock stands still throughout.
    for (int i = 0; i < 30 && !controller->IsGrounded(); ++i)
        controller->GetGameObject()->SendMessageToComponents(GetAnimatorMoveBuiltinMessage(), &motion);
    ASSERT_TRUE(controller->IsGrounded());
    controller->GetGameObject()->SendMessageToComponents(GetAnimatorMoveBuiltinMessage(), &motion);
    EXPECT_EQ(controller->GetVerticalSpeed(), 0.0f) << "landing set it to rest";
}

TEST_F(CharacterControllerTest, OwnAndChildCollidersNeverBlock)
{
    CharacterController* controller = MakeController("Controller", Vector3f(0, 0, 0));
    Transform* own = TransformOf(controller->GetGameObject());
    MakeBox("Shield", Vector3f(1, 1, 0), Vector3f(0.2f, 2, 2), own);
    // The sphere joins an object that is already active, so its load step is called by hand on the
    // next line.
    Add<SphereCollider>(controller->GetGameObject())->ResetToDefaults();
    controller->GetGameObject()->QueryComponent<SphereCollider>()->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    MakeBox("Wall", Vector3f(4, 1, 0), Vector3f(0.2f, 2, 2));
    const uint32_t flags = controller->Move(Vector3f(5, 0, 0));
    EXPECT_NE(flags & PhysicsKit::kControllerCollisionSides, 0u) << "the wall blocks";
    const float x = TransformOf(controller->GetGameObject())->GetPosition().x;
    // The shield stands at x = 1 and the move asks for 5, so a result above 3 means the shield did
    // not stop it.
    EXPECT_GT(x, 3.0f) << "past the child's shield";
    // The wall's near face is at 4 - 0.1 = 3.9, and the bound works out at 3.65.
    EXPECT_LT(x, 3.9f - 0.3f + 0.05f);
}

TEST_F(CharacterControllerTest, HitsAreToldOnlyToListeningGameObjectsAndAMovedTransformKeepsItsCentre)
{
    CharacterController* controller = MakeController("Controller", Vector3f(0, 0, 0));
    MakeBox("Wall", Vector3f(2, 1, 0), Vector3f(0.2f, 2, 2));
    controller->Move(Vector3f(3, -0.1f, 0));
    EXPECT_TRUE(s_MadeHits.empty()) << "nobody listens: no hit records";
    EXPECT_EQ(s_HitMessages, 0);

    Add<PhysicsListener>(controller->GetGameObject());
    // Backs away from the wall so that the next move runs into it again, this time with a listener
    // present.
    controller->Move(Vector3f(-1, 0, 0));
    controller->Move(Vector3f(3, -0.1f, 0));
    ASSERT_FALSE(s_MadeHits.empty());
    EXPECT_EQ(s_HitMessages, int(s_MadeHits.size()));
    bool metWall = false;
    // The moves also press down on the ground, so the records may hold other colliders; only those
    // of the wall are checked. Its normal points back at the controller, against the direction of
    // travel.
    for (const ControllerHitRecord& hit : s_MadeHits)
        if (hit.collider != nullptr && std::string(hit.collider->GetGameObject()->GetName()) == "Wall")
        {
            metWall = true;
            EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
            EXPECT_NEAR(hit.moveDirection.x, 1.0f, 1e-3f);
        }
    EXPECT_TRUE(metWall);

    // A receiver that moves the transform: the transform stays where it was put, with the
    // capsule at its centre.
    s_Moving = controller;
    s_OnHit = [](CharacterController& moving) { TransformOf(moving.GetGameObject())->SetPosition(Vector3f(-10, 0, 0)); };
    // The downward part and the wall ahead give this move something to hit, which fires the
    // callback while the move is still running.
    controller->Move(Vector3f(1, -0.1f, 0));
    EXPECT_EQ(TransformOf(controller->GetGameObject())->GetPosition(), Vector3f(-10, 0, 0));
    const PhysicsKit::ExtendedVec3 capsule = controller->GetController()->getPosition();
    EXPECT_NEAR(capsule.x, -10.0, 1e-5);
    EXPECT_NEAR(capsule.y, 1.1, 1e-5) << "the capsule sits at the transform's centre point";
}

TEST_F(CharacterControllerTest, OldDataKeepsTheSlopeLimitAt45DegreesAtMost)
{
    // The same 50 degrees is read under both versions: version 1 brings it down to 45, version 2
    // keeps it.
    for (int version : {1, 2})
    {
        CharacterController* controller = MakeController("Controller", Vector3f(0, 0, 0));
        TypeTree tree;
        {
            // The tree describes a single field, so the bytes written below must be exactly one
            // float for the checked read to succeed.
            TypeTreeTransfer build(tree, 0);
            build.BeginField("Base", "CharacterController", nullptr, 0);
            build.SetVersion(version);
            TypeTreeFields fields(build);
            float slope = 50.0f;
            fields.Basic("m_SlopeLimit", slope);
            build.EndField();
        }
        StreamWriteTransfer writer;
        writer.Write<float>(50.0f);
        dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
        ASSERT_TRUE(ReadObjectChecked(*controller, tree, bytes));
        EXPECT_EQ(controller->GetSlopeLimit(), version == 1 ? 45.0f : 50.0f) << "version " << version;
    }
}
} // namespace
