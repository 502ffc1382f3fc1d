/*
 * Checks which messages a physics step sends, to whom and in what order. Listeners on the test
 * objects append what they receive to file-level vectors, and each test compares these with an
 * exact sequence. Most tests build boxes and bodies and run real steps of 0.02 s; one fills
 * collision records by hand and calls SendStepMessages directly, and the last plants a lost
 * trigger pair before stepping. The vectors are emptied in SetUp and again inside tests that look
 * at several phases.
 */
#include "Runtime/Dynamics/CollisionCallbacks.h"

#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Dynamics/Joint.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Dynamics/PrimitiveColliders.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
// One message a listener received: the message, the game object it reached, and for
// trigger messages the other collider's game object, for collision messages the side.
struct Received
{
    std::string message;
    std::string receiver;
    std::string detail;
    // Compares all three fields, so comparing two vectors checks message, receiver, detail and
    // order at once.
    bool operator==(const Received&) const = default;
};
// Lets the test framework print readable entries when a comparison fails.
std::ostream& operator<<(std::ostream& stream, const Received& received)
{
    return stream << received.message << " -> " << received.receiver << " (" << received.detail << ")";
}

// At file level because the handlers are lambdas without captures and cannot reach the fixture.
std::vector<Received> s_Received;
// Collision records as the side receiving them saw them.
std::vector<CollisionRecord> s_Collisions;
// The execution restrictions in force inside each joint-break handler.
std::vector<uint32_t> s_JointBreakRestrictions;
// Run by the first collision-enter handler, once.
void (*s_OnCollisionEnter)() = nullptr;

// The cast requires the receiver to be a component, which holds because the handlers are
// registered for PhysicsListener.
const char* NameOf(const Object* receiver)
{
    const GameObject* gameObject = static_cast<const Nuvro::Component*>(receiver)->GetGameObject();
    return gameObject != nullptr ? gameObject->GetName() : "";
}

class StepMessagesTest : public PhysicsTest
{
protected:
    void RegisterHandlers() override
    {
        // The base fixture's handlers are registered first; the ones below are added to them.
        PhysicsTest::RegisterHandlers();
        MessageDispatchTable& table = GetMessageDispatchTable();
        for (const EngineMessage* message : {&g_TriggerEnterMessage, &g_TriggerExitMessage, &g_TriggerStayMessage})
            table.RegisterHandler(
                PhysicsListener::GetTypeStatic(), *message,
                [](Object* receiver, int32_t index, const void* data) {
                    // The argument is the collider on the opposite side, so the detail names what
                    // was touched and not the receiver.
                    const Collider* other = static_cast<const Collider*>(data);
                    s_Received.push_back({MessageDispatchTable::GetMessage(index)->name, NameOf(receiver), other->GetGameObject()->GetName()});
                },
                Collider::GetTypeStatic());
        for (const EngineMessage* message : {&g_CollisionEnterMessage, &g_CollisionExitMessage, &g_CollisionStayMessage})
            table.RegisterHandler(
                PhysicsListener::GetTypeStatic(), *message,
                [](Object* receiver, int32_t index, const void* data) {
                    const CollisionRecord& record = *static_cast<const CollisionRecord*>(data);
                    const std::string name = MessageDispatchTable::GetMessage(index)->name;
                    s_Received.push_back({name, NameOf(receiver), "side " + std::to_string(record.flipped)});
                    // A copy is needed: the dispatch reuses one record for both sides and rewrites
                    // flipped between the sends.
                    s_Collisions.push_back(record);
                    // The exchange empties the hook before calling it, so side 1's message or a
                    // nested enter does not run it again.
                    if (name == "OnCollisionEnter" && s_OnCollisionEnter != nullptr)
                        std::exchange(s_OnCollisionEnter, nullptr)();
                },
                GetCoreValueType("Collision"));
        table.RegisterHandler(
            PhysicsListener::GetTypeStatic(), g_JointBreakMessage,
            [](Object* receiver, int32_t, const void*) {
                s_Received.push_back({"OnJointBreak", NameOf(receiver), ""});
                s_JointBreakRestrictions.push_back(GetExecutionRestrictions());
            },
            GetCoreValueType("float"));
    }
    void SetUp() override
    {
        // The fixture's own setup comes first; the vectors outlive a test, so leftovers of the
        // previous one are dropped here.
        PhysicsTest::SetUp();
        s_Received.clear();
        s_Collisions.clear();
        s_JointBreakRestrictions.clear();
        s_OnCollisionEnter = nullptr;
    }

    // A listener on the game object that handles the messages given (the contact reports
    // and stay pairs follow the mask).
    void Listen(GameObject& gameObject, std::initializer_list<const EngineMessage*> messages = {})
    {
        // An existing listener is reused, so a second call on the same object replaces its mask
        // and does not record messages twice.
        PhysicsListener* listener = gameObject.QueryComponent<PhysicsListener>();
        if (listener == nullptr)
            listener = Add<PhysicsListener>(&gameObject);
        // With no messages given the mask stays 0. The listener still records what is sent to its
        // object, but does not by itself ask for stays or contact reports.
        listener->mask = 0;
        for (const EngineMessage* message : messages)
            listener->mask |= SupportedMessageBit(*message);
        // The dispatch reads the game object's combined mask, so it has to be refreshed after the
        // listener's mask changes.
        gameObject.UpdateSupportedMessages();
    }
    BoxCollider* MakeBox(const char* name, const Vector3f& position, const Vector3f& size, Transform* parent = nullptr, bool trigger = false)
    {
        GameObject* gameObject = MakeGameObject(name, parent);
        TransformOf(gameObject)->SetPosition(position);
        BoxCollider* box = Add<BoxCollider>(gameObject);
        box->ResetToDefaults();
        box->SetSize(size);
        box->SetIsTrigger(trigger);
        // Activated only once position, size and trigger flag are set, so the first step sees the
        // finished box.
        gameObject->Activate();
        return box;
    }
    Rigidbody* MakeFloatingBody(const char* name, const Vector3f& position)
    {
        Rigidbody* body = MakeBody(name, position);
        // Without gravity the body stays where the test puts it, and any touch or exit comes from
        // the test's own moves.
        body->SetUseGravity(false);
        return body;
    }
    // A floating unit box on a body at the origin.
    BoxCollider* MakeCrate()
    {
        BoxCollider* crate = MakeBox("Crate", Vector3f(0, 0, 0), Vector3f(1, 1, 1));
        // The body is added after the box is active, so it gets its defaults and its gravity
        // setting before OnLoaded is called by hand.
        Rigidbody* body = Add<Rigidbody>(crate->GetGameObject());
        body->ResetToDefaults();
        body->SetUseGravity(false);
        body->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        return crate;
    }
    // What a stay-listening zone receives in the two steps after a crate comes into it.
    static std::vector<Received> CrateEntersTheZone()
    {
        // Two steps give three messages: the first sends the enter and a stay, the second only a
        // stay.
        return {{"OnTriggerEnter", "Zone", "Crate"}, {"OnTriggerStay", "Zone", "Crate"}, {"OnTriggerStay", "Zone", "Crate"}};
    }
    static void Step() { Simulate(DefaultScene().handle, 0.02f); }
};

TEST_F(StepMessagesTest, TriggerMessagesReachTheTriggerTheOtherAndTheirBodiesGameObjects)
{
    struct Case
    {
        const char* name;
        bool childIsTrigger;
        std::vector<Received> expected;
    };
    // A body with a child collider overlapping a static box ("Wall"), the child or the wall the trigger.
    const Case cases[] = {
        {"trigger child of a body",
         true,
         {{"OnTriggerEnter", "Child", "Wall"}, {"OnTriggerEnter", "Wall", "Child"}, {"OnTriggerEnter", "Body", "Wall"}}},
        {"solid child in a trigger", false, {{"OnTriggerEnter", "Wall", "Child"}, {"OnTriggerEnter", "Body", "Wall"}}},
    };
    // Both cases reuse the same names and positions, so each one builds its own objects and
    // destroys them at the end.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        s_Received.clear();
        Rigidbody* body = MakeFloatingBody("Body", Vector3f(0, 0, 0));
        Transform* bodyTransform = TransformOf(body->GetGameObject());
        BoxCollider* child = MakeBox("Child", Vector3f(0, 0, 0), Vector3f(1, 1, 1), bodyTransform, c.childIsTrigger);
        // Centres 0.5 apart with unit sizes overlap by half a unit along x. Exactly one of the two
        // boxes is a trigger.
        BoxCollider* wall = MakeBox("Wall", Vector3f(0.5f, 0, 0), Vector3f(1, 1, 1), nullptr, !c.childIsTrigger);
        // The masks stay 0, so the pairs land in otherPairs and no stay messages mix into the
        // expected lists.
        for (GameObject* gameObject : {body->GetGameObject(), child->GetGameObject(), wall->GetGameObject()})
            Listen(*gameObject);
        Step();
        EXPECT_EQ(s_Received, c.expected);

        s_Received.clear();
        // Ten units up is far outside the wall, so the touch must end within the next two steps.
        TransformOf(body->GetGameObject())->SetPosition(Vector3f(0, 10, 0));
        Step();
        Step();
        ASSERT_FALSE(s_Received.empty());
        EXPECT_EQ(s_Received[0].message, "OnTriggerExit");
        EXPECT_EQ(s_Received.size(), c.expected.size()) << "the exit reaches the same game objects";
        DestroyObjectImmediate(wall->GetGameObject(), true);
        DestroyObjectImmediate(body->GetGameObject(), true);
    }
}

TEST_F(StepMessagesTest, StaysComeEveryStepFromTheEnterOnAndADisabledColliderLeavesWithoutAnExit)
{
    BoxCollider* zone = MakeBox("Zone", Vector3f(0, 0, 0), Vector3f(4, 4, 4), nullptr, true);
    // Only the zone listens. Its stay bit alone is enough to put the pair into stayPairs, and
    // nothing sent to the crate is recorded.
    Listen(*zone->GetGameObject(), {&g_TriggerStayMessage});
    BoxCollider* crate = MakeCrate();
    Step();
    Step();
    EXPECT_EQ(s_Received, CrateEntersTheZone()) << "the pair entered in a step has its stay in the same step";

    s_Received.clear();
    // Disabling takes the crate's shape away, so a lost touch reported for it would be dropped
    // before any exit is sent.
    crate->SetEnabled(false);
    Step();
    Step();
    EXPECT_TRUE(s_Received.empty()) << "no exit and no stay for a disabled collider";
    // The missing exit must not leave the pair behind: both sets have to be empty after the steps.
    EXPECT_TRUE(DefaultScene().stayPairs.pairs.empty());
    EXPECT_TRUE(DefaultScene().otherPairs.pairs.empty());
}

TEST_F(StepMessagesTest, ABodyLandingOnTheFloorTellsEachSideWithItsOwnView)
{
    // The floor's top face lies at y = 0, and the body starts at 0.6 so that it has to fall before
    // it touches.
    BoxCollider* floor = MakeBox("Floor", Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20));
    Rigidbody* body = MakeBody("Crate", Vector3f(0, 0.6f, 0));
    Add<BoxCollider>(body->GetGameObject())->ResetToDefaults();
    body->GetGameObject()->QueryComponent<BoxCollider>()->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Listen(*floor->GetGameObject(), {&g_CollisionEnterMessage});
    Listen(*body->GetGameObject(), {&g_CollisionEnterMessage});
    // Stops at the first step that delivers anything, so the record and the velocity read below
    // belong to the same step. Twenty steps, 0.4 s, are the limit.
    for (int i = 0; i < 20 && s_Received.empty(); ++i)
        Step();
    const std::vector<Received> expected = {{"OnCollisionEnter", "Floor", "side 0"}, {"OnCollisionEnter", "Crate", "side 1"}};
    ASSERT_EQ(s_Received, expected) << "the floor's actor was made first";
    const CollisionRecord& record = s_Collisions[0];
    // The floor has no Rigidbody, so its message went to the collider's own game object.
    EXPECT_EQ(record.body0, nullptr);
    EXPECT_EQ(record.body1, body);
    EXPECT_EQ(record.collider0, floor);
    const Vector3f velocity = body->GetVelocity();
    // Zero minus the body's velocity flips the sign: a body moving at y = -1 gives a relative
    // velocity of +1.
    EXPECT_NEAR(record.relativeVelocity.y, -velocity.y, 1e-6f) << "the floor's velocity (none) minus the body's";
    EXPECT_NEAR(record.relativeVelocity.x, -velocity.x, 1e-6f);
    ASSERT_FALSE(record.contacts.empty());
    EXPECT_NEAR(record.contacts[0].normal.y, -1.0f, 1e-3f) << "the normal points towards side 0";
    // The impulse follows the normal's direction, down towards the floor on side 0.
    EXPECT_LT(record.impulse.y, 0.0f);
    EXPECT_EQ(record.contacts[0].collider1, body->GetGameObject()->QueryComponent<BoxCollider>());
}

TEST_F(StepMessagesTest, IgnoredLayersAndUnlistenedPairsMakeNoRecords)
{
    BoxCollider* floor = MakeBox("Floor", Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20));
    // Low enough to touch the floor from the first step, so silence cannot come from a body still
    // falling.
    Rigidbody* body = MakeBody("Crate", Vector3f(0, 0.49f, 0));
    BoxCollider* box = Add<BoxCollider>(body->GetGameObject());
    box->ResetToDefaults();
    box->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Step();
    EXPECT_TRUE(s_Received.empty()) << "nobody handles collision messages: no reports";

    body->GetGameObject()->SetLayer(9);
    // The body is now on layer 9, and the pair of layers 0 and 9 is switched off.
    m_Manager->IgnoreLayerCollision(0, 9, true);
    // Both sides ask for enter and stay, so only the layer matrix can keep the list empty.
    Listen(*floor->GetGameObject(), {&g_CollisionEnterMessage, &g_CollisionStayMessage});
    Listen(*body->GetGameObject(), {&g_CollisionEnterMessage, &g_CollisionStayMessage});
    for (int i = 0; i < 20; ++i)
        Step();
    EXPECT_TRUE(s_Received.empty()) << "a pair the layer matrix ignores gives no record";
    // The height shows that the pair does not collide at all, which an empty message list alone
    // would not prove.
    EXPECT_LT(TransformOf(body->GetGameObject())->GetPosition().y, 0.0f) << "and falls through";
}

// Records built by hand, as the kit would report them: the order of the messages of one
// record and the drop of records whose colliders lost their shapes.
TEST_F(StepMessagesTest, ARecordThatFoundAndLostTouchDeliversEnterToBothSidesThenExit)
{
    // The boxes stand at least 4 units apart and no step is run, so the only records are the two
    // made below.
    BoxCollider* a = MakeBox("A", Vector3f(0, 0, 0), Vector3f(1, 1, 1));
    BoxCollider* b = MakeBox("B", Vector3f(5, 0, 0), Vector3f(1, 1, 1));
    BoxCollider* c = MakeBox("C", Vector3f(9, 0, 0), Vector3f(1, 1, 1));
    for (BoxCollider* box : {a, b, c})
        Listen(*box->GetGameObject());
    PhysicsScene& scene = DefaultScene();
    // Filled in completely before the next emplace_back, which may move the records and invalidate
    // this reference.
    CollisionRecord& both = scene.collisionRecords.emplace_back();
    both.events = kPairEventTouchFound | kPairEventTouchLost;
    both.collider0 = a;
    both.collider1 = b;
    CollisionRecord& gone = scene.collisionRecords.emplace_back();
    gone.events = kPairEventTouchFound;
    gone.collider0 = a;
    gone.collider1 = c;
    // Takes C's shape away after its record was made. The whole record is then dropped, so A hears
    // nothing about C either.
    c->SetEnabled(false);
    SendStepMessages(scene);
    const std::vector<Received> expected = {
        {"OnCollisionEnter", "A", "side 0"}, {"OnCollisionEnter", "B", "side 1"}, {"OnCollisionExit", "A", "side 0"}, {"OnCollisionExit", "B", "side 1"}};
    EXPECT_EQ(s_Received, expected);
    EXPECT_TRUE(scene.collisionRecords.empty());
}

TEST_F(StepMessagesTest, SimulateFromAHandlerIsRefusedAndDestructionWaitsForTheDispatch)
{
    BoxCollider* floor = MakeBox("Floor", Vector3f(0, -0.5f, 0), Vector3f(20, 1, 20));
    Rigidbody* body = MakeBody("Crate", Vector3f(0, 0.49f, 0));
    BoxCollider* box = Add<BoxCollider>(body->GetGameObject());
    box->ResetToDefaults();
    box->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    Listen(*floor->GetGameObject(), {&g_CollisionEnterMessage});
    // Static, so that the lambda without captures can write to it.
    static uint32_t s_Restrictions;
    s_OnCollisionEnter = [] {
        s_Restrictions = GetExecutionRestrictions();
        // Tries a nested step in the middle of the dispatch; it must be refused and logged, not
        // run.
        Simulate(DefaultScene().handle, 0.02f);
    };
    LogCapture log;
    const uint32_t before = DefaultScene().stepCount;
    Step();
    EXPECT_EQ(DefaultScene().stepCount, before + 1) << "the handler's step did not run";
    // Exactly one entry, because the hook clears itself before its first run.
    EXPECT_EQ(log.Count("Physics.Simulate(...) was called from a physics callback."), 1);
    EXPECT_EQ(s_Restrictions & 1u, 1u) << "immediate destruction is forbidden while the messages go out";
    EXPECT_EQ(GetExecutionRestrictions() & 1u, 0u) << "and allowed again after them";
}

TEST_F(StepMessagesTest, AJointBreakIsToldUnderTheRestrictionAndTheJointDestroyedAfterIt)
{
    Rigidbody* hanging = MakeBody("Hanging", Vector3f(0, 5, 0));
    Listen(*hanging->GetGameObject());
    FixedJoint* joint = Add<FixedJoint>(hanging->GetGameObject());
    joint->ResetToDefaults();
    joint->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    // The ID is kept because the joint pointer must not be used once the joint is destroyed;
    // looking the ID up then gives null.
    const int32_t jointID = joint->GetInstanceID();
    // Low enough for the joint to break in the single step below.
    joint->SetBreakForce(2.0f);
    Step();
    // Asserted before indexing, so a joint that did not break ends the test instead of reading an
    // empty vector.
    ASSERT_EQ(s_JointBreakRestrictions.size(), 1u);
    EXPECT_EQ(s_JointBreakRestrictions[0] & 1u, 1u) << "the handler may not destroy at once";
    EXPECT_EQ(GetExecutionRestrictions() & 1u, 0u);
    EXPECT_EQ(static_cast<FixedJoint*>(PPtr<FixedJoint>(jointID)), nullptr) << "the joint is destroyed once the restriction is lifted";
}

// A collider's pairs stay in the sets, lost, until the end of the next step's messages. A
// new shape made in the meantime mostly takes the place the old one freed, so the kit
// reports its touch under the lost pair's key: the new pair must still be entered and
// have its stays.
TEST_F(StepMessagesTest, ACrateWhoseShapeTakesALostPairsPlaceHasItsStays)
{
    struct Case
    {
        const char* name;
        // Whether the crate's game object is destroyed and made again, or the crate disabled
        // and enabled again.
        bool destroyed;
    };
    // Both ways remove the crate's shape and make a new one with no step in between, so the lost
    // pair is still in the set when the new touch arrives.
    const Case cases[] = {{"destroyed and made again", true}, {"disabled and enabled again", false}};
    BoxCollider* zone = MakeBox("Zone", Vector3f(0, 0, 0), Vector3f(4, 4, 4), nullptr, true);
    Listen(*zone->GetGameObject(), {&g_TriggerStayMessage});
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BoxCollider* crate = MakeCrate();
        s_Received.clear();
        Step();
        Step();
        ASSERT_EQ(s_Received, CrateEntersTheZone());

        if (c.destroyed)
        {
            // The new crate is made right after the old one goes, which gives its shape the chance
            // to reuse the freed address.
            DestroyObjectImmediate(crate->GetGameObject(), true);
            crate = MakeCrate();
        }
        else
        {
            crate->SetEnabled(false);
            crate->SetEnabled(true);
        }
        s_Received.clear();
        Step();
        Step();
        // The same sequence as for the first crate: a new enter, then stays in both steps.
        EXPECT_EQ(s_Received, CrateEntersTheZone());
        EXPECT_EQ(DefaultScene().stayPairs.pairs.size(), 1u);
        EXPECT_EQ(DefaultScene().stayPairs.byCollider[zone].size(), 1u) << "the zone records the pair once";
        EXPECT_EQ(DefaultScene().stayPairs.byCollider[crate].size(), 1u) << "the crate records the pair, so that its going loses it";
        DestroyObjectImmediate(crate->GetGameObject(), true);
        // One more step clears the destroyed crate's pair, so the next case starts with an empty
        // set.
        Step();
    }
}

// The same, with the lost pair placed under the crate's key by hand, so that it does not
// depend on the allocator handing the freed address out again.
TEST_F(StepMessagesTest, ATouchUnderALostPairsKeyReplacesThePair)
{
    BoxCollider* zone = MakeBox("Zone", Vector3f(0, 0, 0), Vector3f(4, 4, 4), nullptr, true);
    Listen(*zone->GetGameObject(), {&g_TriggerStayMessage});
    // Twenty units away, so it never touches the zone and serves only as the lost pair's former
    // collider.
    BoxCollider* gone = MakeBox("Gone", Vector3f(20, 0, 0), Vector3f(1, 1, 1));
    BoxCollider* crate = MakeCrate();
    PhysicsScene& scene = DefaultScene();
    // Built from the crate's shape although the pair inserted under it names Gone, which imitates
    // a reused address.
    const TriggerPairKey key(zone->GetShape(), crate->GetShape());
    // As a collider's going leaves its pair: lost, queued, listed under the zone alone.
    scene.stayPairs.Insert(key, *zone, *gone);
    scene.stayPairs.Forget(*gone);

    s_Received.clear();
    // This step enters the crate under the queued key. The cleanup at its end must see that the
    // pair is no longer lost and keep it, or the second step would send no stay.
    Step();
    Step();
    EXPECT_EQ(s_Received, CrateEntersTheZone());
    ASSERT_EQ(scene.stayPairs.pairs.size(), 1u);
    EXPECT_EQ(scene.stayPairs.pairs[key].other, crate);
    EXPECT_EQ(scene.stayPairs.byCollider[zone], std::vector<TriggerPairKey>{key});
    EXPECT_EQ(scene.stayPairs.byCollider[crate], std::vector<TriggerPairKey>{key});
    // Uses count, since operator[] would create the entry whose absence is being checked.
    EXPECT_EQ(scene.stayPairs.byCollider.count(gone), 0u);

    // The replaced pair leaves with the crate.
    crate->SetEnabled(false);
    s_Received.clear();
    Step();
    EXPECT_EQ(s_Received, std::vector<Received>{});
    // The pair has to be gone after a single step, together with the zone's list, although no exit
    // was sent.
    EXPECT_TRUE(scene.stayPairs.pairs.empty());
    EXPECT_EQ(scene.stayPairs.byCollider.count(zone), 0u);
}
} // namespace
