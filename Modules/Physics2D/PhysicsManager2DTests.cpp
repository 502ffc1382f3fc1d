/*
 * Runs the manager against real Box2D worlds: first scene handles, refused steps, settings,
 * gravity, world replacement and particle forces, each in a small test. The second part builds
 * stacks of boxes and circles, steps them and feeds the bits of each step's bodies, Transforms and
 * contacts to a digest, which is compared with a recorded one. SteppedStackCase describes a stack,
 * SteppedStackTest builds and reads it, and BitDigest gathers the values. The helpers that make
 * objects and step the default scene come from the shared fixture.
 */
#include "Modules/Physics2D/Public/PhysicsManager2D.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "Modules/Physics2D/Physics2DTestFixture.h"
#include "Modules/Physics2D/Public/PhysicsContacts2D.h"
#include "Modules/Physics2D/Public/PrimitiveColliders2D.h"
#include "Platform/TestSupport/ByteDigest.h"
#include "Runtime/Misc/GlobalCallbacks.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"

namespace
{
// Adds nothing to the fixture; it gives these tests a suite name of their own.
class PhysicsManager2DTest : public Physics2DTest
{
};

TEST_F(PhysicsManager2DTest, DefaultSceneIsHandleZeroAndLocalScenesCountOnButAreNeverStepped)
{
    EXPECT_EQ(GetPhysicsManager2D(), &Manager());
    EXPECT_EQ(Manager().GetDefaultPhysicsSceneHandle(), 0);
    EXPECT_TRUE(Manager().IsDefaultPhysicsScene(0));
    const int32_t local = Manager().CreatePhysicsScene();
    EXPECT_EQ(local, 1);
    EXPECT_FALSE(Manager().IsDefaultPhysicsScene(local));

    PhysicsScene2DData* scene = Manager().GetPhysicsScene(local);
    ASSERT_NE(scene, nullptr);
    b2BodyDef definition;
    definition.type = b2_dynamicBody;
    // Made directly in Box2D and dynamic, so that it would fall if this world were stepped.
    b2Body* body = scene->GetWorld()->CreateBody(&definition);
    // Goes into the default scene, whose world would otherwise be empty and make Simulate return
    // early.
    MakeBody("Falling");
    Manager().FixedUpdate();
    EXPECT_EQ(body->GetPosition().y, 0.0f) << "only the default scene is stepped";
    // Box2D puts a new body at the head of its list, so this reads the falling body and not the
    // ground body.
    EXPECT_LT(DefaultScene().GetWorld()->GetBodyList()->GetLinearVelocity().y, 0.0f);

    Manager().DestroyPhysicsScene(local);
    EXPECT_EQ(Manager().GetPhysicsScene(local), nullptr);
}

TEST_F(PhysicsManager2DTest, SimulateRefusesNegativeTimeAndReentryButAnEmptyWorldAlwaysSucceeds)
{
    LogCapture log;
    // Simulate tests for an empty world before it looks at the time, so not even a warning is
    // logged.
    EXPECT_TRUE(Manager().Simulate(DefaultScene(), -0.01f)) << "the ground body alone is an empty world";
    EXPECT_TRUE(log.Records().empty());

    Rigidbody2D* body = MakeBody("Body", Vector3f(1, 2, 0));
    EXPECT_FALSE(Manager().Simulate(DefaultScene(), -0.01f));
    EXPECT_EQ(log.Count("2D Physics Simulate(...) was called with a negative time.  This is not supported therefore the simulation was not run."), 1);
    // Gravity would have given the body a downward speed if the refused step had run.
    EXPECT_EQ(body->GetVelocity().y, 0.0f);

    // Setting the flag by hand puts the scene in the state it has while a callback runs.
    DefaultScene().simulating = true;
    EXPECT_FALSE(Step());
    EXPECT_EQ(log.Count("2D Physics Simulate(...) was called from a physics callback."), 1);
    DefaultScene().simulating = false;
    EXPECT_TRUE(Step());
    EXPECT_FALSE(DefaultScene().simulating);
    // The two refused calls and the empty one are not counted, only the single step that ran.
    EXPECT_EQ(DefaultScene().contactStepCount, 1);
}

TEST_F(PhysicsManager2DTest, SimulateRefusesANonFiniteStepAndLeavesTheWorldUntouched)
{
    LogCapture log;
    Rigidbody2D* body = MakeBody("Body", Vector3f(1, 2, 0));
    // One real step first gives the body a speed and the scene a step length, so that a refused
    // call which changed or reset them would show.
    ASSERT_TRUE(Step());
    const b2Vec2 position = body->GetBody()->GetPosition();
    const b2Vec2 velocity = body->GetBody()->GetLinearVelocity();
    const float stepLength = DefaultScene().lastStepLength;
    const double simulationTime = DefaultScene().lastSimulationTime;

    // Negative infinity would also fail a plain sign test; positive infinity and NaN are caught
    // only because Simulate asks for a finite time.
    const float steps[] = {std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN()};
    for (const float step : steps)
    {
        SCOPED_TRACE(step);
        EXPECT_FALSE(Manager().Simulate(DefaultScene(), step));
        // Compared exactly, not within a tolerance: a refused step may not touch the values at
        // all.
        EXPECT_EQ(body->GetBody()->GetPosition(), position);
        EXPECT_EQ(body->GetBody()->GetLinearVelocity(), velocity);
        EXPECT_EQ(DefaultScene().lastStepLength, stepLength);
        EXPECT_EQ(DefaultScene().lastSimulationTime, simulationTime);
        EXPECT_FALSE(DefaultScene().simulating);
    }
    // One warning for each of the three refused steps; the good step before them logs none.
    EXPECT_EQ(log.Count("2D Physics Simulate(...) was called with a negative time.  This is not supported therefore the simulation was not run."), 3);

    ASSERT_TRUE(Step());
    EXPECT_TRUE(std::isfinite(body->GetBody()->GetPosition().y));
    // The world is still usable: the body goes on falling from where the first step left it.
    EXPECT_LT(body->GetBody()->GetPosition().y, position.y);
}

TEST_F(PhysicsManager2DTest, StepsWithJobWorkersAndNoInterpolatedBodyLogNothing)
{
    for (const int workers : {0, 1, 4})
    {
        SCOPED_TRACE(workers);
        // Set before InitJobSystem, so that the job system starts with this many workers.
        SetJobWorkerCountOverride(workers);
        InitJobSystem();
        MakeBody("Body", Vector3f(1, 2, 0));
        // Created after the setup, so that only messages from the two steps count.
        LogCapture log;
        // An EXPECT and not an ASSERT, which would leave the test on failure with the job system
        // still running.
        EXPECT_TRUE(Step());
        EXPECT_TRUE(Step());
        EXPECT_TRUE(log.Records().empty()) << (log.Records().empty() ? std::string() : log.Records()[0].message);
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
        // Each pass then steps only the body it made itself.
        DestroyCreatedGameObjects();
    }
}

TEST_F(PhysicsManager2DTest, FixedUpdateStepsOnlyWithAutomaticSimulation)
{
    Rigidbody2D* body = MakeBody("Body", Vector3f(0, 10, 0));
    // Only the automatic step is turned off here; Simulate itself does not look at this setting.
    m_Settings->m_AutoSimulation = false;
    Manager().FixedUpdate();
    EXPECT_EQ(body->GetPosition().y, 10.0f);
    m_Settings->m_AutoSimulation = true;
    Manager().FixedUpdate();
    EXPECT_LT(body->GetPosition().y, 10.0f);
    // The step moves the Box2D body; the Transform follows only through the write-back at the end
    // of Simulate.
    EXPECT_LT(TransformOf(body->GetGameObject())->GetPosition().y, 10.0f) << "written back";
}

TEST_F(PhysicsManager2DTest, LoadedGravityWakesDynamicBodiesThatFeelIt)
{
    Rigidbody2D* feels = MakeBody("Feels");
    Rigidbody2D* floats = MakeBody("Floats");
    // Gravity has no effect at scale 0, so no change of gravity is a reason to wake this body.
    floats->SetGravityScale(0);
    feels->GetBody()->SetAwake(false);
    floats->GetBody()->SetAwake(false);

    // Loading zero gravity goes through SetGravity as well, but leaves both bodies asleep.
    m_Settings->m_Gravity = Vector2f(0, 0);
    m_Settings->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_FALSE(feels->GetBody()->IsAwake());

    m_Settings->m_Gravity = Vector2f(0, -20);
    m_Settings->OnLoaded(kDefaultAwakeFromLoad);
    EXPECT_TRUE(feels->GetBody()->IsAwake());
    EXPECT_FALSE(floats->GetBody()->IsAwake());
    EXPECT_EQ(DefaultScene().GetWorld()->GetGravity().y, -20.0f);
}

TEST_F(PhysicsManager2DTest, EmptyWorldsAreReplacedAfterASceneUnloadAndPopulatedOnesKept)
{
    const int32_t local = Manager().CreatePhysicsScene();
    // The default definition is a static body. It never moves, yet together with the ground body
    // it makes the world count as populated.
    b2BodyDef definition;
    Manager().GetPhysicsScene(local)->GetWorld()->CreateBody(&definition);
    b2World* populated = Manager().GetPhysicsScene(local)->GetWorld();
    // A value that differs from the settings marks the world: it survives in a kept world and is
    // lost in a replaced one.
    populated->SetGravity(b2Vec2(5, 5));
    // A fresh world takes the settings' gravity again.
    DefaultScene().GetWorld()->SetGravity(b2Vec2(5, 5));
    GetGlobalCallbacks().didUnloadSceneObjects.Invoke();
    ASSERT_NE(DefaultScene().GetWorld(), nullptr);
    EXPECT_TRUE(DefaultScene().IsWorldEmpty());
    // Gravity tells the new world from the old one. Comparing pointers would not do, since a new
    // world may be allocated at the old address.
    EXPECT_EQ(DefaultScene().GetWorld()->GetGravity().y, -9.81f);
    EXPECT_EQ(Manager().GetPhysicsScene(local)->GetWorld(), populated);
    EXPECT_EQ(populated->GetGravity().y, 5.0f);
}

TEST_F(PhysicsManager2DTest, AutomaticSyncFollowsTheSettings)
{
    Manager().SetAutoSyncTransforms(true);
    EXPECT_TRUE(m_Settings->m_AutoSyncTransforms);
    EXPECT_TRUE(Manager().GetAutoSyncTransforms());
    Rigidbody2D* body = MakeBody("Body");
    TransformOf(body->GetGameObject())->SetPosition(Vector3f(4, 5, 0));
    EXPECT_EQ(body->GetPosition().x, 4.0f) << "the getter syncs first";
    Manager().SetAutoSyncTransforms(false);
    TransformOf(body->GetGameObject())->SetPosition(Vector3f(6, 5, 0));
    // The Transform is at 6 by now, but with automatic sync off the getter still reports what the
    // body last took over.
    EXPECT_EQ(body->GetPosition().x, 4.0f);
}

TEST_F(PhysicsManager2DTest, ParticleForcesWakeAndPushOnlyDynamicBodies)
{
    IPhysics2D& physics = *GetPhysicsManager2D();
    EXPECT_EQ(physics.GetManager2D(), &Manager());
    Rigidbody2D* dynamic = MakeBody("Dynamic", Vector3f(0, 0, 0));
    Rigidbody2D* kinematic = MakeBody("Kinematic", Vector3f(5, 0, 0), nullptr, kRigidbodyKinematic);
    // With gravity gone, any speed after the step comes from the particle forces.
    DefaultScene().GetWorld()->SetGravity(b2Vec2(0, 0));
    dynamic->GetBody()->SetAwake(false);
    // To the right, above the centre of mass: the body moves right and turns clockwise.
    const ParticleForceRecord2D forces[] = {
        {Vector3f(50, 0, 0), Vector3f(0, 1, 0), dynamic},
        {Vector3f(50, 0, 0), Vector3f(5, 1, 0), kinematic},
        {Vector3f(50, 0, 0), Vector3f(0, 0, 0), nullptr},
    };
    physics.ApplyParticleForces(forces, 3);
    EXPECT_TRUE(dynamic->GetBody()->IsAwake());
    ASSERT_TRUE(Step());
    EXPECT_GT(physics.GetRigidbodyVelocity(*dynamic).x, 0.0f);
    // The moment about the centre is x * Fy - y * Fx = 0 * 0 - 1 * 50 = -50, and a negative turn
    // is clockwise.
    EXPECT_LT(dynamic->GetBody()->GetAngularVelocity(), 0.0f);
    EXPECT_EQ(physics.GetRigidbodyVelocity(*kinematic).x, 0.0f);
    EXPECT_FALSE(physics.IsRigidbodyKinematic(*dynamic));
    EXPECT_TRUE(physics.IsRigidbodyKinematic(*kinematic));
}

// A digest of the bits of the values fed to it, so that a result that changes in its last
// bit, or from 0 to -0, changes the digest.
class BitDigest
{
public:
    void Add(float value) { m_Digest.Add(&value, sizeof(value)); }
    void Add(const Vector2f& value) { Add(value.x), Add(value.y); }
    // Callers cast counts and flags to uint32_t themselves: a size_t or a bool converts equally
    // well to float, and the call would be ambiguous.
    void Add(uint32_t bits) { m_Digest.Add(&bits, sizeof(bits)); }
    uint64_t Get() const { return m_Digest.value; }

private:
    ByteDigest m_Digest;
};

// Filled by position in kSteppedStacks, so a new field or a new order here has to be matched in
// each row there.
struct SteppedStackCase
{
    const char* name;
    // Columns stand 2 apart and boxes are 1 wide, which leaves a gap of 1 between upright
    // neighbours.
    int columns;
    int rows;
    // Each row is shifted by this much against the one below, so that taller stacks lean,
    // turn and topple into their neighbours.
    float rowShift;
    // Every box starts turned by this many degrees about Z.
    float turnDegrees;
    int32_t interpolation;
    // Every second box of a row is a circle of diameter 1 instead.
    bool circles;
    // Each step lasts 1/60 s, so 120 steps cover two seconds.
    int steps;
    // Recorded with the physics library this build installs: a new version of the library
    // may step differently, and then the digests are taken again from the engine as it is.
    uint64_t expectedDigest;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside the struct.
// Without it, a failure would print the struct's raw bytes.
void PrintTo(const SteppedStackCase& stack, std::ostream* out)
{
    *out << stack.name;
}

// Does nothing on purpose: that a handler is registered is what matters, not what it does.
void IgnoreCollisionMessage(Object*, int32_t, const void*)
{
}

class SteppedStackTest : public Physics2DTest, public ::testing::WithParamInterface<SteppedStackCase>
{
protected:
    // The step keeps its contacts' points, velocities and impulses only while some class
    // handles a collision message: every Transform does here, so that each record holds
    // what its messages would report.
    void RegisterHandlers() override
    {
        for (const EngineMessage* message : {&GetCollisionEnter2DMessage(), &GetCollisionStay2DMessage(), &GetCollisionExit2DMessage()})
            GetMessageDispatchTable().RegisterHandler(Transform::GetTypeStatic(), *message, &IgnoreCollisionMessage, message->parameterType);
    }
    void MakeBox(const Vector3f& position, float turnDegrees, const Vector2f& size, int32_t bodyType, int32_t interpolation, bool circle = false)
    {
        GameObject* gameObject = MakeGameObject("Box");
        TransformOf(gameObject)->SetPosition(position);
        // The angle comes in degrees and is turned into radians: 20 degrees are about 0.349.
        TransformOf(gameObject)->SetRotation(AxisAngleToQuaternion(Vector3f(0, 0, 1), turnDegrees * 3.14159265f / 180.0f));
        Rigidbody2D* body = Add<Rigidbody2D>(gameObject);
        // The defaults come first, since they would overwrite the type and interpolation set next.
        // Both are in place before the object is activated.
        body->ResetToDefaults();
        body->m_BodyType = bodyType;
        body->m_Interpolate = interpolation;
        gameObject->Activate();
        Collider2D* collider = nullptr;
        if (circle)
        {
            CircleCollider2D* round = AddCollider<CircleCollider2D>(gameObject);
            // A circle takes its diameter from the width alone: size.x = 1 gives a radius of 0.5.
            round->m_Radius = size.x * 0.5f;
            collider = round;
        }
        else
        {
            BoxCollider2D* box = AddCollider<BoxCollider2D>(gameObject);
            box->m_Size = size;
            collider = box;
        }
        // The size was set after the collider had been added, so the shapes are built again from
        // it.
        collider->RecreateShapes(nullptr);
        // On failure this leaves only MakeBox, not the test that called it.
        ASSERT_EQ(collider->GetFixtures().size(), 1u);
        m_Transforms.push_back(TransformOf(gameObject));
    }

    // Every body's pose and velocities, every Transform's pose and every contact record's
    // shape contacts as the step left them.
    void AddStepResults(BitDigest& digest)
    {
        for (const b2Body* body = DefaultScene().GetWorld()->GetBodyList(); body != nullptr; body = body->GetNext())
        {
            digest.Add(Vector2f(body->GetPosition().x, body->GetPosition().y));
            digest.Add(body->GetAngle());
            digest.Add(Vector2f(body->GetLinearVelocity().x, body->GetLinearVelocity().y));
            digest.Add(body->GetAngularVelocity());
            // Falling asleep a step earlier or later can leave the pose unchanged, so the flag is
            // recorded too.
            digest.Add(uint32_t(body->IsAwake()));
        }
        // Read apart from the bodies, because with interpolation or a faulty write-back the
        // Transforms could differ while the bodies agree.
        for (Transform* transform : m_Transforms)
        {
            const Vector3f position = transform->GetPosition();
            const Quaternionf rotation = transform->GetRotation();
            for (float value : {position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w})
                digest.Add(value);
        }
        const PhysicsContacts2D& contacts = *DefaultScene().contacts;
        // Counts go in ahead of their entries, so that the same values split differently among
        // records do not feed the same bytes.
        digest.Add(uint32_t(contacts.GetRecordCount()));
        for (size_t r = 0; r < contacts.GetRecordCount(); ++r)
        {
            const ContactPairRecord2D& record = *contacts.GetRecord(r);
            digest.Add(uint32_t(record.shapeContactCount));
            for (int32_t c = 0; c < record.shapeContactCount; ++c)
            {
                const ShapeContactRecord2D& shape = record.shapeContacts[c];
                digest.Add(uint32_t(shape.pointCount));
                digest.Add(shape.normal);
                for (int32_t k = 0; k < shape.pointCount; ++k)
                {
                    digest.Add(shape.points[k]);
                    digest.Add(shape.relativeVelocities[k]);
                    digest.Add(shape.separations[k]);
                    digest.Add(shape.normalImpulses[k]);
                    digest.Add(shape.tangentImpulses[k]);
                }
            }
        }
    }

    // Borrowed pointers in the order the boxes were made, which fixes the order in which they
    // enter the digest.
    std::vector<Transform*> m_Transforms;
};

// The digests were taken from the step as it stood before its bookkeeping was made faster:
// any change to a body, a Transform or a reported contact in any step is a fault.
TEST_P(SteppedStackTest, EveryStepLeavesTheSameBitsAsBefore)
{
    const SteppedStackCase& stack = GetParam();
    // The floor's top lies at y = 0 and reaches past the outer columns: 3 columns stand at x = 0,
    // 2 and 4 on a floor 10 wide centred at 3, from -2 to 8.
    MakeBox(Vector3f(float(stack.columns), -0.5f, 0), 0, Vector2f(float(stack.columns) * 2 + 4, 1), kRigidbodyStatic, kInterpolateNone);
    // Rows rest on each other without a gap. With a shift of 0.3, the box in row 2, column 1
    // starts at x = 2 + 0.6 = 2.6 and y = 2.5. Circles take the places where row + column is odd,
    // as on a chessboard.
    for (int row = 0; row < stack.rows; ++row)
        for (int column = 0; column < stack.columns; ++column)
            MakeBox(Vector3f(float(column) * 2.0f + float(row) * stack.rowShift, 0.5f + float(row), 0), stack.turnDegrees, Vector2f(1, 1),
                    kRigidbodyDynamic, stack.interpolation, stack.circles && (row + column) % 2 == 1);
    BitDigest digest;
    size_t shapeContacts = 0;
    for (int step = 0; step < stack.steps; ++step)
    {
        // The length is passed in, so the digests do not depend on the fixed step of the time
        // manager.
        ASSERT_TRUE(Step(1.0f / 60.0f));
        AddStepResults(digest);
        for (size_t r = 0; r < DefaultScene().contacts->GetRecordCount(); ++r)
            shapeContacts += size_t(DefaultScene().contacts->GetRecord(r)->shapeContactCount);
    }
    // A sum over the whole run, so it asks for more than one shape contact per step on average. It
    // guards against a digest that covers hardly any contacts.
    EXPECT_GT(shapeContacts, size_t(stack.steps)) << "the boxes touch in every step";
    // A mismatch prints the new digest in hexadecimal, the form used in the table.
    EXPECT_EQ(digest.Get(), stack.expectedDigest) << std::hex << "0x" << digest.Get();
}

// The shift adds up with height: in the second case the top row stands 7 * 0.3 = 2.1 off the
// bottom one, further than the next column. A negative shift leans to the left.
const SteppedStackCase kSteppedStacks[] = {
    {"UprightColumns", 3, 8, 0.0f, 0.0f, kInterpolateNone, false, 120, 0x646616dd00b2d657ull},
    {"LeaningColumnsTopple", 3, 8, 0.3f, 0.0f, kInterpolateNone, false, 180, 0x476441f00d4c63dcull},
    {"TurnedBoxesSettle", 4, 3, 0.0f, 20.0f, kInterpolateNone, false, 150, 0x201e4d0141ca3f73ull},
    {"InterpolatedLeaningColumns", 2, 6, -0.25f, 5.0f, kInterpolate, false, 120, 0x0be96d170cd1ec3aull},
    {"CirclesAmongBoxesRollOff", 3, 6, 0.1f, 0.0f, kInterpolateNone, true, 180, 0x92cea86ea9ca8f51ull},
};
// The name becomes part of the test's name, so each has to be unique and made of letters, digits
// and underscores only.
INSTANTIATE_TEST_SUITE_P(Stacks, SteppedStackTest, ::testing::ValuesIn(kSteppedStacks),
                         [](const ::testing::TestParamInfo<SteppedStackCase>& info) { return std::string(info.param.name); });
} // namespace
