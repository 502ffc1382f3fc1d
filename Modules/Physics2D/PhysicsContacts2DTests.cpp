/*
 * Google Test cases that build small 2D physics scenes, advance them and compare the enter, stay
 * and exit messages delivered to GameObjects with what the scene should produce. A handler
 * registered in the message dispatch table appends what it receives to a file-wide list, and may
 * then run a reaction that a test installed to interfere in the middle of a delivery. Most tests
 * place boxes, call Step() and take the collected messages as sorted lines; tests about delivery
 * order or contact data read the raw list instead. Where the messages do not tell enough, the
 * tests look into the contact records, the separate kinematic contacts and Box2D's own contact
 * list. The list and the reaction outlive a single test, so the fixture resets them around each
 * one, and loops over cases destroy their GameObjects before the next case begins.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include <box2d/b2_collision.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_fixture.h>
#include <box2d/b2_world.h>

#include "Modules/Physics2D/Physics2DTestFixture.h"
#include "Modules/Physics2D/Public/ConstantForce2D.h"
#include "Modules/Physics2D/Public/Joint2D.h"
#include "Modules/Physics2D/Public/PhysicsContacts2D.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Logging/LogCapture.h"

namespace
{
// One message a GameObject received: its name, the message and what came with it (the
// other collider's GameObject for a trigger; the touched collider's GameObject and the
// number of contact points for a collision).
struct ReceivedContactMessage
{
    std::string receiver;
    std::string message;
    std::string argument;
    // Stays -1 for a trigger message, because the recorder writes it only for a collision. That
    // keeps a trigger apart from a collision that really came with 0 points, as an exit does.
    int points = -1;
    std::vector<ContactPoint2DView> contacts;  // a collision's contact points
};

// Holds the messages in the order they were delivered. It is at file scope because the dispatch
// table calls a plain function that has no test object to store them in.
std::vector<ReceivedContactMessage> s_ReceivedContactMessages;
// Runs inside the delivery, right after the message was recorded, so it can destroy, disable or
// step while the update is still under way. The lambdas put here capture a test's locals by
// reference and must not be called once the test body has returned.
std::function<void(const ReceivedContactMessage&)> s_ContactMessageReaction;

// Gives "(none)" for ID 0, for an ID that no longer finds an object, for an object that is not a
// component and for a component without a GameObject. Tests search for that text to detect a
// message that carried a collider already gone.
std::string GameObjectNameOf(int32_t instanceID)
{
    Object* object = instanceID != 0 ? Object::IDToPointer(instanceID) : nullptr;
    Nuvro::Component* component = object != nullptr && object->Is<Nuvro::Component>() ? static_cast<Nuvro::Component*>(object) : nullptr;
    return component != nullptr && component->GetGameObject() != nullptr ? component->GetGameObject()->GetName() : std::string("(none)");
}

// The message's parameter type decides how to read the untyped data: a Collider2D for the trigger
// messages, which may be null, and a ContactPairSnapshot2D for the collision messages. The wrong
// cast would read one type's memory as the other's, so the handler must be registered with the
// message's own parameter type.
void RecordContactMessage(Object* receiver, int32_t messageIndex, const void* data)
{
    ReceivedContactMessage received;
    received.receiver = static_cast<Nuvro::Component*>(receiver)->GetGameObject()->GetName();
    const EngineMessage* message = MessageDispatchTable::GetMessage(messageIndex);
    received.message = message->name;
    if (message->parameterType == Collider2D::GetTypeStatic())
        received.argument = data != nullptr ? GameObjectNameOf(static_cast<const Collider2D*>(data)->GetInstanceID()) : "(null)";
    else
    {
        // The view is built from the receiver's side, so its collider is the one that was touched
        // and not the receiver's own. The points are copied into the message because the temporary
        // array ends with this block, while tests read the contacts after the step.
        Collision2DView view;
        dynamic_array<ContactPoint2DView> points(kMemTempAlloc);
        BuildCollision2DView(*static_cast<const ContactPairSnapshot2D*>(data), view, points);
        received.argument = GameObjectNameOf(view.collider);
        received.points = view.contactCount;
        received.contacts.assign(points.begin(), points.end());
    }
    // The message is stored before the reaction runs, so messages that the reaction itself causes
    // come after it in the list. The reaction gets the local copy, which stays valid even if the
    // list grows or is cleared meanwhile.
    s_ReceivedContactMessages.push_back(received);
    if (s_ContactMessageReaction)
        s_ContactMessageReaction(received);
}

class PhysicsContacts2DTest : public Physics2DTest
{
protected:
    // Registers the recorder for every contact message on the given class.
    static void RegisterContactHandlers(const TypeRecord* type)
    {
        // Both kinds of message go to the same recorder, which tells them apart by the parameter
        // type passed along here.
        for (const EngineMessage* message : {&GetCollisionEnter2DMessage(), &GetCollisionExit2DMessage(), &GetCollisionStay2DMessage(),
                                             &GetTriggerEnter2DMessage(), &GetTriggerExit2DMessage(), &GetTriggerStay2DMessage()})
            GetMessageDispatchTable().RegisterHandler(type, *message, &RecordContactMessage, message->parameterType);
    }
    // The GameObjects of these tests have a Transform, so handlers on that class make each of them
    // a receiver, whether it holds a collider, a body or both. Derived fixtures override this to
    // narrow down who listens.
    void RegisterHandlers() override { RegisterContactHandlers(Transform::GetTypeStatic()); }
    void SetUp() override
    {
        Physics2DTest::SetUp();
        s_ReceivedContactMessages.clear();
        s_ContactMessageReaction = nullptr;
        // Without gravity a body moves only through the velocity a test gives it or the push of a
        // contact, so the positions in the tests can be reckoned by hand. The value is set in the
        // settings and in the manager alike; tests that need gravity do so again for themselves.
        m_Settings->m_Gravity = Vector2f(0, 0);
        Manager().SetGravity(Vector2f(0, 0));
    }
    void TearDown() override
    {
        // Cleared ahead of the base teardown, so that a message sent while the scene is taken down
        // cannot call a lambda whose captured locals are gone.
        s_ContactMessageReaction = nullptr;
        Physics2DTest::TearDown();
    }

    // A box on a new GameObject with a body of the given type, or without a body.
    BoxCollider2D* MakeBox(const char* name, const Vector3f& position, int32_t bodyType, bool trigger = false, bool withBody = true)
    {
        GameObject* gameObject = nullptr;
        if (withBody)
            gameObject = MakeBody(name, position, nullptr, bodyType)->GetGameObject();
        else
        {
            // On this path the body type is not used: the collider stands on a GameObject without
            // a Rigidbody2D. Callers pass kRigidbodyStatic here to show how the collider behaves.
            gameObject = MakeGameObject(name);
            TransformOf(gameObject)->SetPosition(position);
            gameObject->Activate();
        }
        BoxCollider2D* box = AddCollider<BoxCollider2D>(gameObject);
        if (trigger)
        {
            // The flag is written straight into the field after the collider was added, so the
            // shapes are made again to take it over.
            box->m_IsTrigger = true;
            box->RecreateShapes(nullptr);
        }
        return box;
    }
    // A static ground of 40 edge segments of 0.2 along y = 0, from x = -4 to 4.
    EdgeCollider2D* MakeEdgeChainGround()
    {
        GameObject* ground = MakeGameObject("Ground");
        ground->Activate();
        EdgeCollider2D* edge = AddCollider<EdgeCollider2D>(ground);
        std::vector<Vector2f> points;
        // The bound is inclusive because 40 segments need 41 points: i = 0 gives x = -4 and i = 40
        // gives -4 + 0.2 * 40 = 4.
        for (int i = 0; i <= 40; ++i)
            points.push_back(Vector2f(-4.0f + 0.2f * float(i), 0));
        edge->SetPoints(points.data(), points.size());
        return edge;
    }
    // Looks on the collider's own GameObject, so it suits colliders that share it with their body.
    // For a collider on a child of the body, as in the parent tests, the Rigidbody2D is kept in a
    // variable instead.
    static Rigidbody2D* BodyOf(Collider2D* collider) { return collider->GetGameObject()->QueryComponent<Rigidbody2D>(); }
    static PhysicsContacts2D& Contacts() { return *DefaultScene().contacts; }

    // The messages received since the last call, as "receiver message argument" lines,
    // sorted: which collider of a pair comes first follows their instance IDs.
    static std::vector<std::string> TakeMessages()
    {
        // Messages of several steps run together if nothing was taken between them. Sorting loses
        // the delivery order, so a test about order has to read the raw list before calling this.
        // A call whose result is dropped serves to discard what came so far.
        std::vector<std::string> lines;
        for (const ReceivedContactMessage& received : s_ReceivedContactMessages)
            lines.push_back(received.receiver + " " + received.message + " " + received.argument);
        s_ReceivedContactMessages.clear();
        std::sort(lines.begin(), lines.end());
        return lines;
    }
    using Lines = std::vector<std::string>;
};

// Two triggers 0.5 apart overlap without pushing each other, so the mover rests where it was put
// and can fall asleep. The test follows the pair through its whole life: one enter, stays while
// the mover is awake, silence during sleep, and one exit.
TEST_F(PhysicsContacts2DTest, TwoTriggersEnterStayWhileAwakeAndExit)
{
    BoxCollider2D* mover = MakeBox("Mover", Vector3f(0, 0, 0), kRigidbodyDynamic, true);
    MakeBox("Zone", Vector3f(0.5f, 0, 0), kRigidbodyStatic, true, false);

    ASSERT_TRUE(Step());
    EXPECT_EQ(TakeMessages(), (Lines{"Mover OnTriggerEnter2D Zone", "Zone OnTriggerEnter2D Mover"}));
    ASSERT_TRUE(Step());
    EXPECT_EQ(TakeMessages(), (Lines{"Mover OnTriggerStay2D Zone", "Zone OnTriggerStay2D Mover"}));

    // A resting body falls asleep; its staying pair is silent from then on.
    for (int i = 0; i < 60; ++i)
        Step();
    ASSERT_FALSE(BodyOf(mover)->GetBody()->IsAwake());
    // Throws away the stays sent before the body fell asleep, so that the next step is judged
    // alone.
    TakeMessages();
    Step();
    EXPECT_TRUE(TakeMessages().empty());

    // Ten units away the boxes are far from overlapping. The step after this must report the exit
    // although the pair had been silent, and one more step shows that the exit is not repeated and
    // that the record is gone.
    BodyOf(mover)->SetPosition(Vector2f(10, 0));
    ASSERT_TRUE(Step());
    EXPECT_EQ(TakeMessages(), (Lines{"Mover OnTriggerExit2D Zone", "Zone OnTriggerExit2D Mover"}));
    Step();
    EXPECT_TRUE(TakeMessages().empty());
    EXPECT_EQ(Contacts().GetRecordCount(), 0u);
}

TEST_F(PhysicsContacts2DTest, ATriggerEnteredDuringTheSolveIsReportedInThatStep)
{
    // The gap closes during the first step's solve: the library has already collided its
    // contacts by then, so only the refresh after solving sees the overlap in this step.
    BoxCollider2D* mover = MakeBox("Mover", Vector3f(-1.05f, 0, 0), kRigidbodyDynamic, true);
    // Unit boxes touch at a distance of 1, so the gap here is 0.05. At a speed of 5 it closes
    // within 0.01 seconds, well inside the first step.
    MakeBox("Zone", Vector3f(0, 0, 0), kRigidbodyStatic, false, false);
    BodyOf(mover)->SetVelocity(Vector2f(5, 0));
    ASSERT_TRUE(Step());
    EXPECT_EQ(TakeMessages(), (Lines{"Mover OnTriggerEnter2D Zone", "Zone OnTriggerEnter2D Mover"}));
}

// A collider crossing a trigger zone: after every step the pair's touching state is the
// library's own overlap test at the bodies' poses, and enter, stay and exit follow it in
// the same step, whether the mover lies deep inside, straddles a side or skims along one.
TEST_F(PhysicsContacts2DTest, ATriggerPairTouchesAfterEveryStepExactlyWhenItsShapesOverlap)
{
    // The zone is 10 wide, or has a radius of 5, and stands at the origin. The mover has its
    // default size, a unit box or a circle, and starts at the given place with a constant
    // velocity. The turn is in radians about the z axis.
    struct Case
    {
        const char* name;
        bool circleMover;
        bool circleZone;
        float zoneTurn;
        Vector2f start;
        Vector2f velocity;
    };
    // The numbers make each mover cross the zone's border at a certain place. The skimming box,
    // for example, has its centre at y = 5.49 and its lower side at 4.99, so it overlaps the
    // zone's top side at y = 5 by just 0.01 while it slides past.
    const Case cases[] = {
        {"box from deep inside a box zone out through its side", false, false, 0, {0, 0.3f}, {10, 0}},
        {"box from outside into a box zone", false, false, 0, {9, -0.2f}, {-10, 0}},
        {"box skimming along a box zone's top side", false, false, 0, {-9, 5.49f}, {10, 0}},
        {"box out of a zone turned by 45 degrees", false, false, 0.785398f, {0, 0}, {7, 7}},
        {"circle out of a box zone", true, false, 0, {1, 1}, {10, 0}},
        {"box out of a circle zone", false, true, 0, {0, 0}, {0, 10}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        GameObject* zoneObject = MakeGameObject("Zone");
        // A turn about z by an angle has the quaternion (0, 0, sin(angle / 2), cos(angle / 2)). A
        // turn of 0 gives the identity (0, 0, 0, 1), so the unturned cases need no branch of their
        // own.
        TransformOf(zoneObject)->SetRotation(Quaternionf(0, 0, std::sin(test.zoneTurn / 2), std::cos(test.zoneTurn / 2)));
        zoneObject->Activate();
        Collider2D* zone = nullptr;
        if (test.circleZone)
        {
            CircleCollider2D* circle = AddCollider<CircleCollider2D>(zoneObject);
            circle->m_Radius = 5;
            zone = circle;
        }
        else
        {
            BoxCollider2D* box = AddCollider<BoxCollider2D>(zoneObject);
            box->m_Size = Vector2f(10, 10);
            zone = box;
        }
        // The size or radius above and the trigger flag are plain field writes, and one rebuild of
        // the shapes takes up both.
        zone->m_IsTrigger = true;
        zone->RecreateShapes(nullptr);
        Rigidbody2D* body = MakeBody("Mover", Vector3f(test.start.x, test.start.y, 0));
        if (test.circleMover)
            AddCollider<CircleCollider2D>(body->GetGameObject());
        else
            AddCollider<BoxCollider2D>(body->GetGameObject());
        body->SetVelocity(test.velocity);

        bool touched = false;
        int enters = 0, exits = 0;
        for (int step = 0; step < 100; ++step)
        {
            ASSERT_TRUE(Step());
            const b2Fixture* moverFixture = body->GetBody()->GetFixtureList();
            const b2Fixture* zoneFixture = zone->GetFixtures().empty() ? nullptr : zone->GetFixtures()[0];
            ASSERT_NE(moverFixture, nullptr);
            ASSERT_NE(zoneFixture, nullptr);
            // The two zeros are child indices; a box or a circle has a single child. The
            // transforms are read after the step, so this asks about the poses the step ended
            // with.
            const bool overlap = b2TestOverlap(moverFixture->GetShape(), 0, zoneFixture->GetShape(), 0, moverFixture->GetBody()->GetTransform(),
                                               zoneFixture->GetBody()->GetTransform());
            // Remains false when the broad phase holds no contact for the pair, which is the right
            // answer for shapes far apart. Either fixture of a contact may be the zone's, so both
            // are compared.
            bool touching = false;
            for (b2ContactEdge* edge = body->GetBody()->GetContactList(); edge != nullptr; edge = edge->next)
                if (edge->contact->GetFixtureA() == zoneFixture || edge->contact->GetFixtureB() == zoneFixture)
                    touching = edge->contact->IsTouching();
            ASSERT_EQ(touching, overlap) << "step " << step;
            // The state before and after the step selects the expected lines: false to true is an
            // enter, true to true a stay, true to false an exit, and false to false silence.
            const Lines messages = TakeMessages();
            if (touching && !touched)
                EXPECT_EQ(messages, (Lines{"Mover OnTriggerEnter2D Zone", "Zone OnTriggerEnter2D Mover"})) << "step " << step;
            else if (touching)
                EXPECT_EQ(messages, (Lines{"Mover OnTriggerStay2D Zone", "Zone OnTriggerStay2D Mover"})) << "step " << step;
            else if (touched)
                EXPECT_EQ(messages, (Lines{"Mover OnTriggerExit2D Zone", "Zone OnTriggerExit2D Mover"})) << "step " << step;
            else
                EXPECT_TRUE(messages.empty()) << "step " << step;
            // These counts keep a case from passing without showing anything. A mover that missed
            // the zone, or did not leave it within the 100 steps, would agree with the overlap
            // test at each step and still fail here.
            enters += touching && !touched ? 1 : 0;
            exits += touched && !touching ? 1 : 0;
            touched = touching;
        }
        EXPECT_EQ(enters, 1);
        EXPECT_EQ(exits, 1);
        // Removing the objects may end a pair and send messages of its own, so the list is emptied
        // afterwards for the next case.
        DestroyCreatedGameObjects();
        TakeMessages();
    }
}

TEST_F(PhysicsContacts2DTest, EnterAndLeaveWithinOneStepSendsEnterWithPointsThenExitWithNone)
{
    BoxCollider2D* mover = MakeBox("Mover", Vector3f(0, 0.99f, 0), kRigidbodyDynamic);
    MakeBox("Floor", Vector3f(0, 0, 0), kRigidbodyStatic, false, false);
    // Two world steps before one update: the pair begins in the first and ends in the
    // second, where the mover's boxes no longer overlap.
    b2World& world = *DefaultScene().GetWorld();
    // Stepping the Box2D world directly goes around the scene's own Step(), which would bring the
    // records up to date after each one. The begin and the end of the contact thus wait together
    // for the single update below.
    world.Step(0.02f, 8, 3);
    BodyOf(mover)->GetBody()->SetTransform(b2Vec2(0, 20), 0);
    world.Step(0.02f, 8, 3);
    Contacts().UpdateRecords(nullptr, true);
    ASSERT_EQ(s_ReceivedContactMessages.size(), 4u);
    for (int i = 0; i < 2; ++i)
    {
        // Both enters come before both exits, so i runs over the enters and i + 2 over the exits.
        // An enter still carries the two points of the box lying on the floor, though the contact
        // had ended before the message went out; an exit carries none.
        EXPECT_EQ(s_ReceivedContactMessages[i].message, "OnCollisionEnter2D");
        EXPECT_EQ(s_ReceivedContactMessages[i].points, 2);
        EXPECT_EQ(s_ReceivedContactMessages[i + 2].message, "OnCollisionExit2D");
        EXPECT_EQ(s_ReceivedContactMessages[i + 2].points, 0);
    }
    EXPECT_EQ(Contacts().GetRecordCount(), 0u);
}

// The child's collider belongs to the parent's body, so a contact reaches both Child and Parent,
// while Floor is told once and names the collider's GameObject, Child. Crate and Pad hold collider
// and body on one GameObject and get a single message each. The two groups are 3 apart and do not
// meet.
TEST_F(PhysicsContacts2DTest, ColliderAndBodyOnOneGameObjectReceiveOnceAndAParentBodyToo)
{
    Rigidbody2D* parent = MakeBody("Parent", Vector3f(0, 0.99f, 0));
    GameObject* child = MakeGameObject("Child", TransformOf(parent->GetGameObject()));
    child->Activate();
    AddCollider<BoxCollider2D>(child);
    MakeBox("Floor", Vector3f(0, 0, 0), kRigidbodyStatic, false, false);
    MakeBox("Crate", Vector3f(3, 0, 0), kRigidbodyDynamic, true);
    MakeBox("Pad", Vector3f(3.5f, 0, 0), kRigidbodyDynamic);
    ASSERT_TRUE(Step());
    EXPECT_EQ(TakeMessages(), (Lines{"Child OnCollisionEnter2D Floor", "Crate OnTriggerEnter2D Pad", "Floor OnCollisionEnter2D Child",
                               "Pad OnTriggerEnter2D Crate", "Parent OnCollisionEnter2D Floor"}));
}

// Box2D destroys a body's contacts when its type changes and finds the pair again in a later step.
// The record has to last through that gap: the messages after the change are stays, and there is
// still one record.
TEST_F(PhysicsContacts2DTest, ABodyTypeChangeWhileTouchingSendsNeitherExitNorEnter)
{
    BoxCollider2D* first = MakeBox("First", Vector3f(0, 0, 0), kRigidbodyDynamic);
    MakeBox("Second", Vector3f(0.9f, 0, 0), kRigidbodyDynamic);
    ASSERT_TRUE(Step());
    EXPECT_EQ(TakeMessages().size(), 2u);
    BodyOf(first)->SetBodyType(kRigidbodyKinematic);
    // The push of the overlapping boxes may have given the body a velocity, and a kinematic body
    // would keep moving with it. At zero it stays beside the second box for the three steps.
    BodyOf(first)->SetVelocity(Vector2f(0, 0));
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(Step());
        for (const std::string& line : TakeMessages())
            EXPECT_NE(line.find("OnCollisionStay2D"), std::string::npos) << line;
    }
    EXPECT_EQ(Contacts().GetRecordCount(), 1u);
}

// Asks the filter directly, without a step, so the result does not depend on whether the shapes
// touch. Full kinematic contacts are set on the first body alone, so the kinematic pair with that
// flag also shows that one side is enough.
TEST_F(PhysicsContacts2DTest, TheFilterLetsPairsWithoutADynamicBodyTouchOnlyWithFullKinematicContactsOrATrigger)
{
    struct Case
    {
        int32_t firstType;
        bool fullKinematic;
        bool trigger;
        int32_t secondType;
        bool collides;
    } cases[] = {
        {kRigidbodyKinematic, false, false, kRigidbodyStatic, false}, {kRigidbodyKinematic, true, false, kRigidbodyStatic, true},
        {kRigidbodyKinematic, false, true, kRigidbodyStatic, true},   {kRigidbodyKinematic, false, false, kRigidbodyKinematic, false},
        {kRigidbodyKinematic, true, false, kRigidbodyKinematic, true}, {kRigidbodyDynamic, false, false, kRigidbodyStatic, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.firstType << " full " << c.fullKinematic << " trigger " << c.trigger << " with " << c.secondType);
        BoxCollider2D* first = MakeBox("First", Vector3f(0, 0, 0), c.firstType, c.trigger);
        BodyOf(first)->m_UseFullKinematicContacts = c.fullKinematic;
        BoxCollider2D* second = MakeBox("Second", Vector3f(0.5f, 0, 0), c.secondType);
        EXPECT_EQ(Contacts().ShouldCollide(*first->GetFixtures()[0], *second->GetFixtures()[0]), c.collides);
        // The order in which the two fixtures are passed must not change the answer.
        EXPECT_EQ(Contacts().ShouldCollide(*second->GetFixtures()[0], *first->GetFixtures()[0]), c.collides);
        DestroyCreatedGameObjects();
    }
}

TEST_F(PhysicsContacts2DTest, TheFilterFollowsTheLayerMatrixAndTheIgnoredPairs)
{
    BoxCollider2D* first = MakeBox("First", Vector3f(0, 0, 0), kRigidbodyDynamic);
    BoxCollider2D* second = MakeBox("Second", Vector3f(0.5f, 0, 0), kRigidbodyDynamic);
    b2Fixture& a = *first->GetFixtures()[0];
    b2Fixture& b = *second->GetFixtures()[0];
    EXPECT_TRUE(Contacts().ShouldCollide(a, b));
    second->GetGameObject()->SetLayer(5);
    // The matrix holds one row of bits for each layer, and a pair of layers appears in it twice:
    // bit 5 in row 0 and bit 0 in row 5. Both are changed together to keep it symmetric.
    m_Settings->m_LayerCollisionMatrix[0] &= ~(1u << 5);
    m_Settings->m_LayerCollisionMatrix[5] &= ~1u;
    EXPECT_FALSE(Contacts().ShouldCollide(a, b));
    m_Settings->m_LayerCollisionMatrix[0] |= 1u << 5;
    m_Settings->m_LayerCollisionMatrix[5] |= 1u;
    EXPECT_TRUE(Contacts().ShouldCollide(a, b));
    const int32_t idA = first->GetInstanceID(), idB = second->GetInstanceID();
    // The pair is stored with the lower instance ID first, so IDs 12 and 7 become (7, 12)
    // whichever collider is named first. The two checks below confirm that the filter finds it in
    // both orders.
    DefaultScene().ignoredColliderPairs.insert(idA < idB ? std::make_pair(idA, idB) : std::make_pair(idB, idA));
    EXPECT_FALSE(Contacts().ShouldCollide(a, b));
    EXPECT_FALSE(Contacts().ShouldCollide(b, a));
}

// Each pass disables a touching collider and looks for the exit at two moments, right after the
// call and after the next step. It must come at exactly one of them: the first with the callbacks
// on, the second with them off. In both cases the record is gone in the end.
TEST_F(PhysicsContacts2DTest, DisablingAColliderReportsItsExitAtOnceOnlyWithCallbacksOnDisable)
{
    for (const bool callbacks : {true, false})
    {
        SCOPED_TRACE(callbacks);
        m_Settings->m_CallbacksOnDisable = callbacks;
        BoxCollider2D* mover = MakeBox("Mover", Vector3f(0, 0, 0), kRigidbodyDynamic);
        MakeBox("Other", Vector3f(0.9f, 0, 0), kRigidbodyStatic, false, false);
        ASSERT_TRUE(Step());
        TakeMessages();
        mover->SetEnabled(false);
        const Lines exit{"Mover OnCollisionExit2D Other", "Other OnCollisionExit2D Mover"};
        EXPECT_EQ(TakeMessages(), callbacks ? exit : Lines{});
        // Without the callbacks the ended pair waits for the step's own update.
        Step();
        EXPECT_EQ(TakeMessages(), callbacks ? Lines{} : exit);
        EXPECT_EQ(Contacts().GetRecordCount(), 0u);
        DestroyCreatedGameObjects();
    }
}

// From inside a delivery the handler tries a whole step, which is refused with one log line and
// returns false, and then disables the collider, which starts a nested update. That update removes
// the record but sends no exit, while the delivery already running still hands out the remaining
// enter.
TEST_F(PhysicsContacts2DTest, AnUpdateStartedByAHandlerChangesRecordsButDeliversNothing)
{
    BoxCollider2D* mover = MakeBox("Mover", Vector3f(0, 0, 0), kRigidbodyDynamic);
    MakeBox("Other", Vector3f(0.9f, 0, 0), kRigidbodyStatic, false, false);
    LogCapture log;
    bool simulated = true;
    s_ContactMessageReaction = [&](const ReceivedContactMessage& received) {
        // Lets the reaction act on a single message. Without this check the other receiver's
        // message would try a step too, and the log line would be counted twice.
        if (received.message != "OnCollisionEnter2D" || received.receiver != "Mover")
            return;
        simulated = Step();
        // Disabling reports the end of the collider's contacts through an update of its own.
        mover->SetEnabled(false);
    };
    ASSERT_TRUE(Step());
    EXPECT_FALSE(simulated);
    EXPECT_EQ(log.Count("2D Physics Simulate(...) was called from a physics callback.  This is not supported as it can cause many side effects "
                        "therefore the simulation was not run."),
              1);
    EXPECT_EQ(TakeMessages(), (Lines{"Mover OnCollisionEnter2D Other", "Other OnCollisionEnter2D Mover"}));
    EXPECT_EQ(Contacts().GetRecordCount(), 0u) << "the nested update removed the record";
    // The exit that was not delivered is not made up for later: its record is gone, so the next
    // step has nothing to report.
    Step();
    EXPECT_TRUE(TakeMessages().empty());
}

// No class handles a contact message until the test registers the handlers.
class PhysicsLateContactHandlers2DTest : public PhysicsContacts2DTest
{
protected:
    void RegisterHandlers() override {}
};

// Steps while no class handles a collision message keep no points, velocities or impulses;
// a class that starts handling them gets the next step's, as the library has them after the
// step, with nothing of the silent steps left in them or added up into them.
TEST_F(PhysicsLateContactHandlers2DTest, HandlersRegisteredAfterSilentStepsGetTheStepsContacts)
{
    m_Settings->m_Gravity = Vector2f(0, -10);
    Manager().SetGravity(Vector2f(0, -10));
    struct Case
    {
        const char* name;
        int silentSteps;
    };
    // The silent case runs first: once registered, the handlers stay for the test.
    const Case cases[] = {{"after three silent steps", 3}, {"from the start", 0}};
    bool registered = false;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        BoxCollider2D* mover = MakeBox("Mover", Vector3f(0, 0.99f, 0), kRigidbodyDynamic);
        MakeBox("Floor", Vector3f(0, 0, 0), kRigidbodyStatic, false, false);
        BodyOf(mover)->SetVelocity(Vector2f(0.5f, -1));
        std::vector<ContactPoint2DView> seen;
        // With silentSteps = 3, steps 0 to 2 run unheard and the handlers are added just before
        // step 3. With 0, each of the four steps is heard, and the handlers are still there from
        // the case before, so they are not registered again.
        for (int step = 0; step <= 3; ++step)
        {
            if (step == c.silentSteps && !registered)
            {
                RegisterContactHandlers(Transform::GetTypeStatic());
                // The table is built again after the new registrations, so that the step just
                // below already finds the handlers.
                GetMessageDispatchTable().Build();
                registered = true;
            }
            // Cleared before each step, so that after the loop the kept contacts are those of the
            // last step and can be compared with the library's state at that moment.
            s_ReceivedContactMessages.clear();
            ASSERT_TRUE(Step());
            for (const ReceivedContactMessage& received : s_ReceivedContactMessages)
                if (received.receiver == "Mover")
                    seen = received.contacts;
            EXPECT_EQ(seen.empty(), step < c.silentSteps);
        }
        const b2ContactEdge* edge = BodyOf(mover)->GetBody()->GetContactList();
        ASSERT_NE(edge, nullptr);
        b2Contact& contact = *edge->contact;
        b2WorldManifold world;
        // Box2D works out the world points, normal and separations from the bodies' present poses,
        // that is, those after the step. The comparisons below are exact, so the reported values
        // must come from the same poses and not from those before the solve.
        contact.GetWorldManifold(&world);
        const b2Manifold& manifold = *contact.GetManifold();
        ASSERT_EQ(manifold.pointCount, 2);
        ASSERT_EQ(seen.size(), 2u);
        for (int i = 0; i < 2; ++i)
        {
            SCOPED_TRACE(i);
            const ContactPoint2DView& point = seen[size_t(i)];
            EXPECT_EQ(point.point, Vector2f(world.points[i].x, world.points[i].y));
            // The sign of the normal depends on whether the mover is the first or the second
            // collider of the pair, so only its size is compared.
            EXPECT_EQ(std::fabs(point.normal.y), std::fabs(world.normal.y));
            EXPECT_EQ(point.separation, world.separations[i]);
            EXPECT_EQ(point.normalImpulse, manifold.points[i].normalImpulse);
            EXPECT_EQ(point.tangentImpulse, manifold.points[i].tangentImpulse);
            EXPECT_GT(point.normalImpulse, 0.0f) << "the resting box pushes on the floor";
            EXPECT_NE(point.relativeVelocity, Vector2f(0, 0)) << "the box slides";
        }
        DestroyCreatedGameObjects();
    }
}

// Bodies that sleep when the step brings its contacts up to date, and are woken during the
// solve by an awake body that touches or is joined to one of them, have their contacts
// solved without a pre-solve. What those contacts report is still that step's impulses, as
// the library holds them after the step, and the velocity the bodies had as the step began
// (none: they slept), never what the step before their sleep left in the record.
TEST_F(PhysicsContacts2DTest, ContactsOfBodiesWokenDuringTheSolveReportThatStepsImpulsesAndVelocities)
{
    m_Settings->m_Gravity = Vector2f(0, -10);
    Manager().SetGravity(Vector2f(0, -10));
    struct Case
    {
        const char* name;
        bool joined;
        Lines pairs;  // every collision message of the waking step, as "receiver argument"
    };
    // Each touching pair gives two lines, one for each receiver. The resting waker adds a third
    // contact, which makes 6 lines; the joined one touches nothing and leaves 4. The lines are
    // written in sorted order because the collected ones are sorted before the comparison.
    const Case cases[] = {
        {"woken by a box resting on the stack", false, {"Floor Lower", "Lower Floor", "Lower Upper", "Upper Lower", "Upper Waker", "Waker Upper"}},
        {"woken by a body joined to the stack", true, {"Floor Lower", "Lower Floor", "Lower Upper", "Upper Lower"}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::map<std::string, Collider2D*> colliders;
        // Unit boxes piled up exactly: the floor's top is at y = 0, and the others have their
        // centres at 0.5, 1.5 and, for the resting waker, 2.5. The joined waker stands at x = 3,
        // clear of the stack.
        colliders["Floor"] = MakeBox("Floor", Vector3f(0, -0.5f, 0), kRigidbodyStatic, false, false);
        colliders["Lower"] = MakeBox("Lower", Vector3f(0, 0.5f, 0), kRigidbodyDynamic);
        colliders["Upper"] = MakeBox("Upper", Vector3f(0, 1.5f, 0), kRigidbodyDynamic);
        colliders["Waker"] = MakeBox("Waker", c.joined ? Vector3f(3, 1.5f, 0) : Vector3f(0, 2.5f, 0), kRigidbodyDynamic);
        Rigidbody2D* waker = BodyOf(colliders["Waker"]);
        if (c.joined)
        {
            // A weightless body held beside the stack by a hinge to the upper box.
            waker->SetGravityScale(0);
            // The hinge is put together by hand. The connected body is set before OnLoaded, and
            // the check after it makes sure that a solver joint really exists, since without one
            // nothing would link the waker to the stack.
            HingeJoint2D* hinge = Add<HingeJoint2D>(waker->GetGameObject());
            hinge->ResetToDefaults();
            hinge->Reset();
            hinge->m_ConnectedRigidBody = BodyOf(colliders["Upper"]);
            hinge->CheckConsistency();
            hinge->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
            ASSERT_NE(hinge->GetSolverJoint(), nullptr);
        }
        for (int step = 0; step < 10; ++step)
            ASSERT_TRUE(Step());
        // The upper box slides in the last step before the sleep, so that the records hold a
        // relative velocity and impulses of that step.
        BodyOf(colliders["Upper"])->SetVelocity(Vector2f(1, 0));
        ASSERT_TRUE(Step());
        // Putting a Box2D body to sleep also sets its velocity to zero. The bodies are therefore
        // at rest when the waking step begins, although the step before left a sliding velocity
        // and impulses in the records.
        for (const char* name : {"Lower", "Upper", "Waker"})
            BodyOf(colliders[name])->GetBody()->SetAwake(false);
        // A step with the whole stack asleep. It proves that nothing but the waker will rouse the
        // boxes, so Lower and Upper are still sleeping when the next step updates its contacts.
        ASSERT_TRUE(Step());
        ASSERT_FALSE(BodyOf(colliders["Lower"])->GetBody()->IsAwake());
        ASSERT_FALSE(BodyOf(colliders["Upper"])->GetBody()->IsAwake());

        waker->WakeUp();
        s_ReceivedContactMessages.clear();
        ASSERT_TRUE(Step());
        ASSERT_TRUE(BodyOf(colliders["Lower"])->GetBody()->IsAwake()) << "the solve woke the stack";
        Lines pairs;
        for (const ReceivedContactMessage& received : s_ReceivedContactMessages)
        {
            SCOPED_TRACE(received.receiver + " touching " + received.argument);
            // Sleep does not end a pair, so each message of the waking step has to be a stay. An
            // enter here would mean that the record was lost in between.
            ASSERT_EQ(received.message, "OnCollisionStay2D");
            pairs.push_back(received.receiver + " " + received.argument);
            const b2Fixture* own = colliders[received.receiver]->GetFixtures()[0];
            const b2Fixture* other = colliders[received.argument]->GetFixtures()[0];
            const b2Contact* contact = nullptr;
            // Searches the world's contact list for the two fixtures in either order, since the
            // message does not say which of them the library put first.
            for (const b2Contact* candidate = DefaultScene().GetWorld()->GetContactList(); candidate != nullptr; candidate = candidate->GetNext())
                if ((candidate->GetFixtureA() == own && candidate->GetFixtureB() == other) ||
                    (candidate->GetFixtureA() == other && candidate->GetFixtureB() == own))
                    contact = candidate;
            ASSERT_NE(contact, nullptr);
            const b2Manifold& manifold = *contact->GetManifold();
            ASSERT_EQ(received.contacts.size(), size_t(manifold.pointCount));
            for (int i = 0; i < manifold.pointCount; ++i)
            {
                SCOPED_TRACE(i);
                const ContactPoint2DView& point = received.contacts[size_t(i)];
                EXPECT_EQ(point.normalImpulse, manifold.points[i].normalImpulse);
                EXPECT_EQ(point.tangentImpulse, manifold.points[i].tangentImpulse);
                EXPECT_EQ(point.relativeVelocity.x, 0.0f);
                EXPECT_EQ(point.relativeVelocity.y, 0.0f);
            }
            // Only the contacts among Floor, Lower and Upper must show a positive impulse, because
            // gravity presses those boxes onto what lies beneath them. A contact with the waker is
            // merely compared with the library's values.
            if (received.argument != "Waker" && received.receiver != "Waker")
            {
                EXPECT_GT(received.contacts[0].normalImpulse, 0.0f) << "the stack weighs on the pair";
            }
        }
        s_ReceivedContactMessages.clear();
        std::sort(pairs.begin(), pairs.end());
        EXPECT_EQ(pairs, c.pairs);
        DestroyCreatedGameObjects();
    }
}

// Only GameObjects with a ConstantForce2D (left at no force) handle the contact messages
// here, so that some pairs have a receiver and others none.
class PhysicsContactListeners2DTest : public PhysicsContacts2DTest
{
protected:
    void RegisterHandlers() override { RegisterContactHandlers(ConstantForce2D::GetTypeStatic()); }
    // Makes a GameObject a receiver by giving it the one class that has handlers here. This works
    // at any time, even from within a handler, as one of the tests below does.
    void Listen(GameObject* gameObject)
    {
        ConstantForce2D* force = Add<ConstantForce2D>(gameObject);
        force->ResetToDefaults();
        force->OnLoaded(kDidLoadFromActivation);
    }
    // Switches between handling the records one after another and handling them in ranges with the
    // job options' multithreading. Tests turn it off again before they end a pass.
    void UseRanges(bool ranges) { m_Settings->m_JobOptions.useMultithreading = ranges; }
};

// The first step's enters are discarded and the stays of the second are compared, together with
// the number of records. A pair without a listener must send nothing and still count as a record,
// as in the second scene: one line, two records.
TEST_F(PhysicsContactListeners2DTest, OnlyGameObjectsWithAHandlerReceiveAndPairsWithoutOneAreStillTracked)
{
    // Each scene: a listening pair beside a silent one; the second step's messages.
    struct Case
    {
        const char* name;
        std::function<void()> build;
        Lines expected;
        size_t records;
    };
    const Case cases[] = {
        {"no listener anywhere",
         [this] {
             MakeBox("Mover", Vector3f(0, 0.9f, 0), kRigidbodyDynamic);
             MakeBox("Floor", Vector3f(0, 0, 0), kRigidbodyStatic, false, false);
         },
         {},
         1},
        {"a listening collider among silent pairs",
         [this] {
             MakeBox("Quiet", Vector3f(5, 0.9f, 0), kRigidbodyDynamic);
             MakeBox("Ground", Vector3f(5, 0, 0), kRigidbodyStatic, false, false);
             Listen(MakeBox("Mover", Vector3f(0, 0.9f, 0), kRigidbodyDynamic)->GetGameObject());
             MakeBox("Floor", Vector3f(0, 0, 0), kRigidbodyStatic, false, false);
         },
         {"Mover OnCollisionStay2D Floor"},
         2},
        {"a listening parent body of a trigger child",
         [this] {
             Rigidbody2D* parent = MakeBody("Parent", Vector3f(0, 0, 0));
             Listen(parent->GetGameObject());
             GameObject* child = MakeGameObject("Child", TransformOf(parent->GetGameObject()));
             child->Activate();
             BoxCollider2D* box = AddCollider<BoxCollider2D>(child);
             box->m_IsTrigger = true;
             box->RecreateShapes(nullptr);
             // Neither the child's collider nor the zone has a handler. The one expected line goes
             // to the parent, which holds the body, and it names the zone.
             MakeBox("Zone", Vector3f(0.5f, 0, 0), kRigidbodyStatic, false, false);
         },
         {"Parent OnTriggerStay2D Zone"},
         1},
    };
    // Each scene runs serially and in ranges, and both ways have to give the same lines and the
    // same number of records.
    for (bool ranges : {false, true})
        for (const Case& test : cases)
        {
            SCOPED_TRACE(std::string(test.name) + (ranges ? " in ranges" : " serially"));
            UseRanges(ranges);
            test.build();
            ASSERT_TRUE(Step());
            TakeMessages();
            ASSERT_TRUE(Step());
            EXPECT_EQ(TakeMessages(), test.expected);
            EXPECT_EQ(Contacts().GetRecordCount(), test.records);
            DestroyCreatedGameObjects();
            UseRanges(false);
        }
}

TEST_F(PhysicsContactListeners2DTest, AListenerAddedByAHandlerHearsTheLaterMessagesOfTheSameUpdate)
{
    for (bool ranges : {false, true})
    {
        SCOPED_TRACE(ranges ? "in ranges" : "serially");
        UseRanges(ranges);
        BoxCollider2D* mover = MakeBox("Mover", Vector3f(0, 0.9f, 0), kRigidbodyDynamic);
        Listen(mover->GetGameObject());
        MakeBox("Floor", Vector3f(0, 0, 0), kRigidbodyStatic, false, false);
        ASSERT_TRUE(Step());
        EXPECT_EQ(TakeMessages(), (Lines{"Mover OnCollisionEnter2D Floor"}));
        // The later pair's record follows the mover's: its enter is queued behind the
        // mover's stay, whose handler gives the late box a listener.
        BoxCollider2D* late = MakeBox("Late", Vector3f(5, 0.9f, 0), kRigidbodyDynamic);
        MakeBox("Ground", Vector3f(5, 0, 0), kRigidbodyStatic, false, false);
        s_ContactMessageReaction = [&](const ReceivedContactMessage& received) {
            // Adds the listener once, at the mover's first message. The check for an existing
            // component keeps a second one from being added, which would make the late box hear
            // its message twice.
            if (received.receiver == "Mover" && late->GetGameObject()->QueryComponent<ConstantForce2D>() == nullptr)
                Listen(late->GetGameObject());
        };
        ASSERT_TRUE(Step());
        // Late had no handler when this update began and still gets its enter. Whether a
        // GameObject listens must therefore be decided when its message is delivered; leaving a
        // pair out beforehand for want of a receiver would lose this line.
        EXPECT_EQ(TakeMessages(), (Lines{"Late OnCollisionEnter2D Ground", "Mover OnCollisionStay2D Floor"}));
        s_ContactMessageReaction = nullptr;
        DestroyCreatedGameObjects();
        UseRanges(false);
    }
}

// Three boxes in a row, 0.9 apart, make two pairs that share Mover; Other and Third are 1.8 apart
// and do not touch. Destroying Other in the middle of the delivery must silence its remaining
// messages and drop its record, while the pair of Mover and Third goes on.
TEST_F(PhysicsContacts2DTest, AHandlerThatDestroysTheOtherColliderLeavesNoDanglingRecord)
{
    MakeBox("Mover", Vector3f(0, 0, 0), kRigidbodyDynamic);
    BoxCollider2D* other = MakeBox("Other", Vector3f(0.9f, 0, 0), kRigidbodyDynamic);
    MakeBox("Third", Vector3f(-0.9f, 0, 0), kRigidbodyDynamic);
    GameObject* doomed = other->GetGameObject();
    std::vector<std::string> afterDestruction;
    s_ContactMessageReaction = [&](const ReceivedContactMessage& received) {
        // Once the object is destroyed, the reaction only notes what still arrives. Until then it
        // waits for a message whose receiver is not Other, so that a handler never destroys the
        // object it is running on.
        if (doomed == nullptr)
            afterDestruction.push_back(received.receiver + " " + received.argument);
        else if (received.receiver != "Other")
        {
            DestroyGameObject(doomed);
            doomed = nullptr;
        }
    };
    ASSERT_TRUE(Step());
    // Makes sure that the destruction took place; otherwise the loop below would have nothing to
    // check.
    ASSERT_EQ(doomed, nullptr);
    for (const std::string& line : afterDestruction)
        EXPECT_EQ(line.find("Other"), std::string::npos) << line;
    TakeMessages();
    EXPECT_EQ(Contacts().GetRecordCount(), 1u) << "only Mover and Third still touch";
    Step();
    EXPECT_EQ(TakeMessages(), (Lines{"Mover OnCollisionStay2D Third", "Third OnCollisionStay2D Mover"}));
}

TEST_F(PhysicsContacts2DTest, AHandlerThatDestroysATriggerVisitorStopsEveryLaterMessageToOrAboutIt)
{
    BoxCollider2D* zone = MakeBox("Zone", Vector3f(0, 0, 0), kRigidbodyStatic, true, false);
    // A zone 10 wide reaches from -5 to 5 and contains all three visitors at -3, 0 and 3. They are
    // too far apart to touch each other, so there are exactly three pairs.
    zone->m_Size = Vector2f(10, 10);
    zone->RecreateShapes(nullptr);
    MakeBox("First", Vector3f(-3, 0, 0), kRigidbodyDynamic);
    BoxCollider2D* second = MakeBox("Second", Vector3f(0, 0, 0), kRigidbodyDynamic);
    MakeBox("Third", Vector3f(3, 0, 0), kRigidbodyDynamic);
    ASSERT_TRUE(Step());
    TakeMessages();

    // The first stay message of the step destroys Second, whichever pair it belongs to.
    GameObject* doomed = second->GetGameObject();
    std::vector<std::string> afterDestruction;
    // Three staying pairs send 6 messages, 2 of them to or about Second. Whichever comes first, at
    // least 3 of the 4 about First and Third are still to come, which is why the list of later
    // messages must not be empty.
    s_ContactMessageReaction = [&](const ReceivedContactMessage& received) {
        if (doomed == nullptr)
            afterDestruction.push_back(received.receiver + " " + received.message + " " + received.argument);
        else
        {
            DestroyGameObject(doomed);
            doomed = nullptr;
        }
    };
    ASSERT_TRUE(Step());
    ASSERT_EQ(doomed, nullptr);
    EXPECT_FALSE(afterDestruction.empty());
    // Neither sent to it nor carrying it, not even as a collider that is no longer there.
    for (const std::string& line : afterDestruction)
    {
        EXPECT_EQ(line.find("Second"), std::string::npos) << line;
        EXPECT_EQ(line.find("(none)"), std::string::npos) << line;
    }
    s_ContactMessageReaction = nullptr;
    TakeMessages();
    Step();
    EXPECT_EQ(TakeMessages(), (Lines{"First OnTriggerStay2D Zone", "Third OnTriggerStay2D Zone", "Zone OnTriggerStay2D First", "Zone OnTriggerStay2D Third"}));
}

TEST_F(PhysicsContacts2DTest, APairWithMoreThanThirtyTwoShapePairsTracksTheFirstThirtyTwoAndLogsOnce)
{
    // A long box lying on an edge chain of 40 segments touches many of its edges.
    MakeEdgeChainGround();
    // The plank is 7.8 wide once resized and reaches from -3.9 to 3.9, over some part of all 40
    // segments. Its lower side is at 0.49 - 0.5 = -0.01, just below the ground line, so it touches
    // more edges than a record can hold.
    BoxCollider2D* plank = MakeBox("Plank", Vector3f(0, 0.49f, 0), kRigidbodyDynamic);
    plank->SetSize(Vector2f(7.8f, 1));
    LogCapture log;
    ASSERT_TRUE(Step());
    // There is one record for the two colliders, however many of their shapes touch. The shape
    // contacts beyond the limit are only counted, in untrackedCount.
    ASSERT_EQ(Contacts().GetRecordCount(), 1u);
    const ContactPairRecord2D& record = *Contacts().GetRecord(0);
    EXPECT_EQ(record.shapeContactCount, kMaxShapeContactsPerPair2D);
    EXPECT_GT(record.untrackedCount, 0);
    EXPECT_EQ(log.Count("touches with more than 32 shape pairs"), 1);
    // The pair is still over the limit in the next step, yet the log must not repeat itself.
    Step();
    EXPECT_EQ(log.Count("touches with more than 32 shape pairs"), 1);
    EXPECT_EQ(Contacts().GetRecord(0)->shapeContactCount, kMaxShapeContactsPerPair2D);
}

TEST_F(PhysicsContacts2DTest, TheLowerInstanceIDOfAPairIsSentFirstThenItsBodyThenTheOther)
{
    Rigidbody2D* parent = MakeBody("Parent", Vector3f(0, 0.99f, 0));
    GameObject* child = MakeGameObject("Child", TransformOf(parent->GetGameObject()));
    child->Activate();
    BoxCollider2D* box = AddCollider<BoxCollider2D>(child);
    BoxCollider2D* floor = MakeBox("Floor", Vector3f(0, 0, 0), kRigidbodyStatic, false, false);
    ASSERT_TRUE(Step());
    std::vector<std::string> order;
    // Reads the raw list because TakeMessages() sorts. A collider's GameObject comes first, and
    // its body's follows directly if it is another one; Floor has no body and appears once. Which
    // side starts depends on the instance IDs, so both orders are prepared.
    for (const ReceivedContactMessage& received : s_ReceivedContactMessages)
        order.push_back(received.receiver);
    const std::vector<std::string> childFirst{"Child", "Parent", "Floor"};
    const std::vector<std::string> floorFirst{"Floor", "Child", "Parent"};
    EXPECT_EQ(order, box->GetInstanceID() < floor->GetInstanceID() ? childFirst : floorFirst);
}

// Fills a snapshot by hand and builds the view for each receiver, with no scene or step involved.
// What has a direction, the normal and the relative velocities, changes sign for the second
// collider; positions, separations and impulses stay as they are.
TEST_F(PhysicsContacts2DTest, TheSecondCollidersViewIsTheFirstsMirrored)
{
    ContactPairSnapshot2D snapshot;
    snapshot.firstColliderID = 10;
    snapshot.secondColliderID = 20;
    snapshot.firstRigidbodyID = 11;
    snapshot.secondRigidbodyID = 0;
    snapshot.enabled = true;
    ShapeContactRecord2D& shape = snapshot.shapeContacts.emplace_back();
    shape.pointCount = 2;
    shape.normal = Vector2f(0, 1);
    shape.points[0] = Vector2f(1, 2);
    shape.points[1] = Vector2f(3, 4);
    shape.relativeVelocities[0] = Vector2f(0, -2);
    shape.relativeVelocities[1] = Vector2f(1, -2);
    shape.separations[0] = -0.01f;
    shape.normalImpulses[1] = 5;

    struct Case
    {
        int32_t receiver;
        int32_t collider, otherCollider, rigidbody, otherRigidbody;
        // The IDs are seen from the receiver: "collider" is the one it touched and "otherCollider"
        // its own, and the bodies follow suit. For receiver 20 the sign is -1, so the normal (0,
        // 1) becomes (0, -1) and the second point's velocity (1, -2) becomes (-1, 2).
        float sign;
    } cases[] = {{10, 20, 10, 0, 11, 1.0f}, {20, 10, 20, 11, 0, -1.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.receiver);
        snapshot.receivingColliderID = c.receiver;
        Collision2DView view;
        dynamic_array<ContactPoint2DView> points(kMemTempAlloc);
        BuildCollision2DView(snapshot, view, points);
        EXPECT_EQ(view.collider, c.collider);
        EXPECT_EQ(view.otherCollider, c.otherCollider);
        EXPECT_EQ(view.rigidbody, c.rigidbody);
        EXPECT_EQ(view.otherRigidbody, c.otherRigidbody);
        // The view's own relative velocity is that of the first contact point, (0, -2) before any
        // change of sign, and not a mean of both points.
        EXPECT_EQ(view.relativeVelocity, Vector2f(0, -2 * c.sign));
        EXPECT_EQ(view.contactCount, 2);
        ASSERT_EQ(points.size(), 2u);
        EXPECT_EQ(points[1].point, Vector2f(3, 4)) << "points stay where they are";
        EXPECT_EQ(points[1].normal, Vector2f(0, c.sign));
        EXPECT_EQ(points[1].relativeVelocity, Vector2f(c.sign, -2 * c.sign));
        EXPECT_EQ(points[1].normalImpulse, 5.0f);
        EXPECT_EQ(points[0].separation, -0.01f);
        EXPECT_EQ(points[0].collider, c.collider);
        EXPECT_EQ(points[0].enabled, 1);
    }
}

TEST_F(PhysicsContacts2DTest, TheUpdateInRangesSendsTheSerialMessagesRangeByRange)
{
    // Fixes the number of workers before the job system starts, so the test does not depend on how
    // many cores the machine has. The override is taken back with -1 after the shutdown.
    SetJobWorkerCountOverride(4);
    InitJobSystem();
    // Trigger pairs and touching pairs, far enough apart that no two pairs meet.
    std::map<std::string, std::pair<Collider2D*, Collider2D*>> pairs;
    for (int i = 0; i < 300; ++i)
    {
        const float x = 4.0f * float(i);
        const std::string trigger = "T" + std::to_string(i);
        const std::string touching = "C" + std::to_string(i);
        Collider2D* a = MakeBox((trigger + "a").c_str(), Vector3f(x, 0, 0), kRigidbodyDynamic, true);
        Collider2D* b = MakeBox((trigger + "b").c_str(), Vector3f(x + 0.5f, 0, 0), kRigidbodyStatic, false, false);
        Collider2D* c = MakeBox((touching + "a").c_str(), Vector3f(x, 5, 0), kRigidbodyDynamic);
        Collider2D* d = MakeBox((touching + "b").c_str(), Vector3f(x + 0.99f, 5, 0), kRigidbodyDynamic);
        // Both names of a pair lead to the same two colliders, so the receiver's name alone is
        // enough to find the record later. The 300 trigger pairs and 300 touching pairs make the
        // 600 records expected below.
        pairs[trigger + "a"] = pairs[trigger + "b"] = {a, b};
        pairs[touching + "a"] = pairs[touching + "b"] = {c, d};
    }
    ASSERT_TRUE(Step());
    ASSERT_EQ(Contacts().GetRecordCount(), 600u);
    s_ReceivedContactMessages.clear();

    // The messages of a step with, for each, the index of its record and whether it is a
    // collision message.
    struct Sent
    {
        std::string line;
        int32_t record;
        bool collision;
    };
    auto stepAndCollect = [&]() {
        // An EXPECT and not an ASSERT, because a failing ASSERT returns without a value, which
        // does not compile in a lambda that returns one.
        EXPECT_TRUE(Step());
        std::vector<Sent> sent;
        for (const ReceivedContactMessage& received : s_ReceivedContactMessages)
        {
            const auto& pair = pairs.at(received.receiver);
            // The record is looked up after the step and its index stored at once, since the next
            // step may move records. A pair without a record gets -1.
            const ContactPairRecord2D* record = Contacts().FindRecord(*pair.first, *pair.second);
            sent.push_back({received.receiver + " " + received.message + " " + received.argument, record != nullptr ? record->index : -1,
                            received.message.find("Collision") != std::string::npos});
        }
        s_ReceivedContactMessages.clear();
        return sent;
    };
    const std::vector<Sent> serial = stepAndCollect();
    m_Settings->m_JobOptions.useMultithreading = true;
    const std::vector<Sent> parallel = stepAndCollect();
    m_Settings->m_JobOptions.useMultithreading = false;
    // The job system is shut down before the results are judged, so a failing assertion below
    // cannot return early and leave it running for later tests.
    ShutdownJobSystem();
    CleanupJobSystem();
    SetJobWorkerCountOverride(-1);

    ASSERT_EQ(serial.size(), 1200u);
    auto linesOf = [](std::vector<Sent> sent) {
        std::vector<std::string> lines;
        for (const Sent& one : sent)
            lines.push_back(one.line);
        std::sort(lines.begin(), lines.end());
        return lines;
    };
    EXPECT_EQ(linesOf(serial), linesOf(parallel)) << "the same messages";
    // Serial: every trigger message, then every collision message, in record order.
    // In ranges of 100 records: each range's trigger messages, then its collision messages.
    auto ordered = [](const std::vector<Sent>& sent, int rangeSize) {
        for (size_t i = 1; i < sent.size(); ++i)
        {
            // Tuples compare from left to right: first the range, then trigger before collision
            // because false is less than true, then the record. With ranges of 100, a trigger of
            // record 299 (2, false, 299) precedes a collision of record 201 (2, true, 201), and a
            // trigger of record 300 comes after both.
            const auto key = [&](const Sent& one) { return std::make_tuple(one.record / rangeSize, one.collision, one.record); };
            // Equal keys are allowed, since the two messages of one pair share their record and
            // kind.
            if (key(sent[i - 1]) > key(sent[i]))
                return false;
        }
        return true;
    };
    // 100000 is larger than any index here, so all records fall into one range and the key asks
    // for the serial order: triggers first, then collisions.
    EXPECT_TRUE(ordered(serial, 100000));
    EXPECT_FALSE(ordered(parallel, 100000)) << "ranges change the order";
    EXPECT_TRUE(ordered(parallel, 100));
}

// Box2D makes no contact between two bodies of which neither is dynamic, so these pairs come from
// the scene's separate kinematic contacts. A null message name marks the case in which nothing may
// be reported at all.
TEST_F(PhysicsContacts2DTest, KinematicBodiesMeetTriggersAndWithFullKinematicContactsStaticColliders)
{
    struct Case
    {
        const char* what;
        bool trigger;
        bool fullKinematic;
        bool otherKinematic;
        const char* enter;
    } cases[] = {
        {"a kinematic trigger and a static collider", true, false, false, "OnTriggerEnter2D"},
        {"full kinematic contacts with a static collider", false, true, false, "OnCollisionEnter2D"},
        {"full kinematic contacts with a kinematic body", false, true, true, "OnCollisionEnter2D"},
        {"neither", false, false, false, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BoxCollider2D* mover = MakeBox("Mover", Vector3f(-1.5f, 0, 0), kRigidbodyKinematic, c.trigger);
        BodyOf(mover)->m_UseFullKinematicContacts = c.fullKinematic;
        if (c.otherKinematic)
            MakeBox("Other", Vector3f(0, 0, 0), kRigidbodyKinematic);
        else
            MakeBox("Other", Vector3f(0, 0, 0), kRigidbodyStatic, false, false);
        // The boxes start 1.5 apart, a gap of 0.5, which a speed of 10 closes in 0.05 seconds,
        // within the three steps. The body then needs to travel 2.5 in all to come out on the far
        // side, which the 20 further steps allow.
        BodyOf(mover)->SetVelocity(Vector2f(10, 0));
        for (int i = 0; i < 3; ++i)
            ASSERT_TRUE(Step());
        const std::string enter = c.enter != nullptr ? c.enter : "";
        const Lines entered = c.enter != nullptr ? Lines{"Mover " + enter + " Other", "Other " + enter + " Mover"} : Lines{};
        Lines messages = TakeMessages();
        // How many stays follow the enter within these steps is of no interest here, so they are
        // removed before the comparison.
        messages.erase(std::remove_if(messages.begin(), messages.end(), [](const std::string& line) { return line.find("Stay") != std::string::npos; }),
                       messages.end());
        EXPECT_EQ(messages, entered);
        // Moving on through and out: the pair ends.
        for (int i = 0; i < 20; ++i)
            ASSERT_TRUE(Step());
        messages = TakeMessages();
        const bool exited = std::any_of(messages.begin(), messages.end(), [](const std::string& line) { return line.find("Exit2D") != std::string::npos; });
        EXPECT_EQ(exited, c.enter != nullptr);
        // A finished pair must be gone from both places, the records and the kinematic contacts.
        EXPECT_EQ(Contacts().GetRecordCount(), 0u);
        EXPECT_EQ(DefaultScene().kinematicContacts->GetContactCount(), 0u);
        DestroyCreatedGameObjects();
    }
}

TEST_F(PhysicsContacts2DTest, TheWorldsFirstKinematicBodyFindsItsPairWithAStaticColliderWhetherTurnedOrReadSo)
{
    // Each row runs in a world of its own (the one before is emptied and made anew). The
    // mover is a trigger, so that its pair with the static box is the side channel's once its
    // body is kinematic.
    enum Way
    {
        kTurnedFromDynamic,
        // The scene-load mode makes the body with its type and does not set the type again.
        kReadWithAScene,
    };
    const struct
    {
        const char* name;
        Way way;
    } cases[] = {
        {"a dynamic body turned kinematic", kTurnedFromDynamic},
        {"a kinematic body read with a scene", kReadWithAScene},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        BoxCollider2D* mover = MakeBox("Mover", Vector3f(0.5f, 0, 0), kRigidbodyDynamic, true);
        Rigidbody2D* body = BodyOf(mover);
        if (c.way == kReadWithAScene)
        {
            // The body is made anew as a scene read brings its components: the Rigidbody2D
            // first, then its collider, both with the scene-load mode.
            body->DestroyBody(kDefaultDeactivate);
            body->m_BodyType = kRigidbodyKinematic;
            body->OnLoaded(kActivateAwakeFromLoad);
            mover->OnLoaded(kActivateAwakeFromLoad);
        }
        BoxCollider2D* other = MakeBox("Other", Vector3f(0, 0, 0), kRigidbodyStatic, false, false);
        // The turn happens when the static box is already there and before any step, so the pair
        // has to be found for a body that changed its type beside a collider standing still.
        if (c.way == kTurnedFromDynamic)
            body->SetBodyType(kRigidbodyKinematic);
        ASSERT_NE(body->GetBody(), nullptr);
        ASSERT_EQ(body->GetBody()->GetType(), b2_kinematicBody);
        // A very slow motion leaves the boxes, 0.5 apart, overlapping throughout the step.
        body->SetVelocity(Vector2f(0.01f, 0));
        TakeMessages();
        ASSERT_TRUE(Step());
        EXPECT_EQ(DefaultScene().kinematicContacts->GetContactCount(), 1u);
        EXPECT_EQ(TakeMessages(), (Lines{"Mover OnTriggerEnter2D Other", "Other OnTriggerEnter2D Mover"}));

        // Destroyed at once, so that the world is empty when it is recreated; the check below
        // confirms that first. The next row then meets a world that has not yet had a kinematic
        // body.
        DestroyObjectImmediate(body->GetGameObject());
        DestroyObjectImmediate(other->GetGameObject());
        ASSERT_TRUE(DefaultScene().IsWorldEmpty());
        Manager().RecreateEmptyWorlds();
        TakeMessages();
    }
}

TEST_F(PhysicsContacts2DTest, AKinematicPairEndsCleanlyWhenAFixtureOrABodyGoesOrTheBodyTurnsDynamic)
{
    // Ways: the kinematic collider disabled, the other destroyed, the kinematic GameObject
    // deactivated (body and fixtures go), the kinematic body turned dynamic.
    for (int way = 0; way < 4; ++way)
    {
        SCOPED_TRACE(way);
        BoxCollider2D* mover = MakeBox("Mover", Vector3f(0.5f, 0, 0), kRigidbodyKinematic, true);
        BoxCollider2D* other = MakeBox("Other", Vector3f(0, 0, 0), kRigidbodyStatic, false, false);
        BodyOf(mover)->SetVelocity(Vector2f(0.01f, 0));
        ASSERT_TRUE(Step());
        ASSERT_EQ(TakeMessages().size(), 2u);
        ASSERT_EQ(DefaultScene().kinematicContacts->GetContactCount(), 1u);
        if (way == 0)
            mover->SetEnabled(false);
        else if (way == 1)
            DestroyGameObject(other->GetGameObject());
        else if (way == 2)
            mover->GetGameObject()->Deactivate(kDefaultDeactivate);
        else
            BodyOf(mover)->SetBodyType(kRigidbodyDynamic);
        // Checked before any step: each of the four ways has to remove the kinematic contact by
        // itself, because the step that follows would otherwise work with a fixture or body that
        // has gone or changed.
        EXPECT_EQ(DefaultScene().kinematicContacts->GetContactCount(), 0u);
        ASSERT_TRUE(Step());
        ASSERT_TRUE(Step());
        EXPECT_EQ(DefaultScene().kinematicContacts->GetContactCount(), 0u) << "a dynamic body's pairs are the library's";
        for (const std::string& line : TakeMessages())
        {
            EXPECT_EQ(line.find("Enter"), std::string::npos) << line;
            // The first three ways really end the pair, so an exit is allowed there but no enter.
            // Turned dynamic, the body still touches the other box: the pair passes to the
            // library's contacts under the same record, and the messages remain stays.
            if (way == 3)
            {
                EXPECT_NE(line.find("Stay"), std::string::npos) << "the type change keeps the pair: " << line;
            }
        }
        DestroyCreatedGameObjects();
    }
}

TEST_F(PhysicsContacts2DTest, ANewContactInAFreedContactsMemoryStartsWithoutTheOldOnesMarks)
{
    // A contact marked for a persistent disable goes, then a new pair's contact takes its
    // memory: the marks are kept by the contact's address, so any left behind would start
    // the new contact disabled or tied to the old one's record. The old contact touched and
    // went touching, or never touched (a mark asked for while only its bounds overlapped),
    // or touched and ended before it went.
    enum Touch { kTouching, kNeverTouched, kEndedFirst };
    enum Way { kColliderDisabled, kGameObjectDeactivated, kMovedApart };
    // A fixture's user data holds its Collider2D, and the collider looked for may be on either
    // side of the contact. These boxes have one shape each, so the first match is the pair's only
    // contact; null means that the library has none.
    auto contactBetween = [](Collider2D* a, Collider2D* b) -> b2Contact* {
        for (b2ContactEdge* edge = BodyOf(a)->GetBody()->GetContactList(); edge != nullptr; edge = edge->next)
            for (b2Fixture* fixture : {edge->contact->GetFixtureA(), edge->contact->GetFixtureB()})
                if (reinterpret_cast<Collider2D*>(fixture->GetUserData().pointer) == b)
                    return edge->contact;
        return nullptr;
    };
    for (const Touch touch : {kTouching, kNeverTouched, kEndedFirst})
        for (const Way way : {kColliderDisabled, kGameObjectDeactivated, kMovedApart})
        {
            SCOPED_TRACE(testing::Message() << "touch " << int(touch) << ", way " << int(way));
            BoxCollider2D* mover = MakeBox("Mover", Vector3f(0, 0, 0), kRigidbodyDynamic);
            // 1.05 apart the boxes' bounds overlap but their shapes do not touch.
            BoxCollider2D* wall = MakeBox("Wall", Vector3f(touch == kNeverTouched ? 1.05f : 0.9f, 0, 0), kRigidbodyStatic, false, false);
            // The new pair waits apart, its bodies made before the old contact goes.
            BoxCollider2D* newcomer = MakeBox("Newcomer", Vector3f(20, 0, 0), kRigidbodyDynamic);
            // Box2D's block allocator hands out the block of a given size that was freed last.
            // With the new pair's bodies and fixtures made beforehand, the old contact's block is
            // still the next one free when the new contact is created, which the test checks by
            // comparing addresses.
            BoxCollider2D* post = MakeBox("Post", Vector3f(30, 0, 0), kRigidbodyStatic, false, false);
            ASSERT_TRUE(Step());
            b2Contact* old = contactBetween(mover, wall);
            ASSERT_NE(old, nullptr);
            ASSERT_EQ(old->IsTouching(), touch != kNeverTouched);
            Contacts().SetPersistentDisable(*old, true);
            // A mark is kept only for a touching contact: asking for it while just the bounds
            // overlap leaves nothing behind.
            EXPECT_EQ(Contacts().HasPersistentDisable(*old), touch != kNeverTouched);
            if (touch == kEndedFirst)
            {
                // The wall is at 0.9, so this makes the distance 0.9 + 0.15 = 1.05. The shapes
                // part while the bounds still overlap, hence the same contact lives on without
                // touching, and the end of the touch has to take the mark away.
                BodyOf(mover)->SetPosition(Vector2f(-0.15f, 0));
                ASSERT_TRUE(Step());
                ASSERT_EQ(contactBetween(mover, wall), old);
                ASSERT_FALSE(old->IsTouching());
                EXPECT_FALSE(Contacts().HasPersistentDisable(*old));
            }
            if (way == kColliderDisabled)
                mover->SetEnabled(false);
            else if (way == kGameObjectDeactivated)
                mover->GetGameObject()->Deactivate(kDefaultDeactivate);
            else
                BodyOf(mover)->SetPosition(Vector2f(-10, 0));
            ASSERT_TRUE(Step());
            ASSERT_EQ(Contacts().FindRecord(*mover, *wall), nullptr);
            TakeMessages();

            // Places the newcomer 0.9 from the post at 30, so that the two touch in the next step
            // and a contact is created for them.
            BodyOf(newcomer)->SetPosition(Vector2f(29.1f, 0));
            ASSERT_TRUE(Step());
            b2Contact* fresh = contactBetween(newcomer, post);
            ASSERT_EQ(fresh, old) << "the new contact takes the freed contact's memory";
            EXPECT_FALSE(Contacts().HasPersistentDisable(*fresh));
            EXPECT_TRUE(fresh->IsEnabled());
            // The record has to be the new pair's own: enabled, with one shape contact that points
            // to the contact now living at the old address. A leftover link to the former record
            // would show in these values or in the messages below.
            const ContactPairRecord2D* record = Contacts().FindRecord(*newcomer, *post);
            ASSERT_NE(record, nullptr);
            EXPECT_TRUE(record->enabled);
            EXPECT_EQ(record->touchingCount, 1);
            ASSERT_EQ(record->shapeContactCount, 1);
            EXPECT_EQ(record->shapeContacts[0].contact, fresh);
            EXPECT_EQ(TakeMessages(), (Lines{"Newcomer OnCollisionEnter2D Post", "Post OnCollisionEnter2D Newcomer"}));
            // The new pair ends as any other: its end finds its own record.
            BodyOf(newcomer)->SetPosition(Vector2f(20, 0));
            // The end is looked up by the same address again, so an exit for Newcomer and Post
            // shows that the address now leads to their record.
            ASSERT_TRUE(Step());
            EXPECT_EQ(TakeMessages(), (Lines{"Newcomer OnCollisionExit2D Post", "Post OnCollisionExit2D Newcomer"}));
            EXPECT_EQ(Contacts().GetRecordCount(), 0u);
            DestroyCreatedGameObjects();
        }
}

TEST_F(PhysicsContacts2DTest, AShapeContactMovedIntoAnEndedOnesPlaceIsTheOneItsOwnEndRemoves)
{
    // A box slides along an edge chain of short segments: while the pair stays, its shape
    // contacts end and begin, an ended one's place taken by the last, and new contacts take
    // the ended ones' memory. After every step the record holds exactly the touching ones.
    Manager().SetGravity(Vector2f(0, -9.81f));
    EdgeCollider2D* edge = MakeEdgeChainGround();
    BoxCollider2D* box = MakeBox("Box", Vector3f(-2, 0.49f, 0), kRigidbodyDynamic);
    // Collects the addresses of the contacts that Box2D itself reports as touching. They are
    // sorted, as the recorded ones are, because the record fills the place of an ended contact
    // with its last one and so keeps no fixed order.
    auto touchingContacts = [&] {
        std::vector<const b2Contact*> found;
        for (b2ContactEdge* contactEdge = BodyOf(box)->GetBody()->GetContactList(); contactEdge != nullptr; contactEdge = contactEdge->next)
            if (contactEdge->contact->IsTouching())
                found.push_back(contactEdge->contact);
        std::sort(found.begin(), found.end());
        return found;
    };
    int stepsWithSeveral = 0;
    for (int step = 0; step < 30; ++step)
    {
        SCOPED_TRACE(step);
        // Each step shifts the box by 0.13, less than a segment's 0.2, so some edges go on
        // touching while others end or begin. The height is left to the simulation. At step 29 the
        // centre is at -2 + 3.77 = 1.77, still well inside the chain.
        if (step > 0)
            BodyOf(box)->SetPosition(Vector2f(-2.0f + 0.13f * float(step), BodyOf(box)->GetBody()->GetPosition().y));
        ASSERT_TRUE(Step());
        const ContactPairRecord2D* record = Contacts().FindRecord(*box, *edge);
        ASSERT_NE(record, nullptr);
        std::vector<const b2Contact*> recorded;
        for (int32_t i = 0; i < record->shapeContactCount; ++i)
            recorded.push_back(record->shapeContacts[i].contact);
        std::sort(recorded.begin(), recorded.end());
        ASSERT_EQ(recorded, touchingContacts());
        // Equal counts mean that every touching shape pair is tracked. A box 1 wide covers about
        // five segments of 0.2, far below the limit of 32.
        ASSERT_EQ(record->touchingCount, record->shapeContactCount);
        stepsWithSeveral += record->shapeContactCount > 1 ? 1 : 0;
    }
    // Confirms that the slide really exercised the replacement of places: with a single shape
    // contact in the record there would be no last one to move.
    EXPECT_EQ(stepsWithSeveral, 30) << "every step holds several shape contacts";
    // Lifted to y = 5, the box leaves all edges in the same step, and the record has to go with
    // the last of its shape contacts.
    BodyOf(box)->SetPosition(Vector2f(0, 5));
    ASSERT_TRUE(Step());
    EXPECT_EQ(Contacts().FindRecord(*box, *edge), nullptr);
}
} // namespace
