/*
 * These tests drive rigid bodies through a shared physics fixture and read the results back from
 * three places: the body itself, its kit actor and its transform. A typical test makes a body,
 * changes it, runs Simulate for one step and then compares those views. The interpolation tests
 * add PhysicsUpdate after the step, which puts transforms between the step's start and its end
 * without moving the bodies, so the order of the two calls matters. The root motion tests add a
 * time manager on a fake clock, because displacements per frame become velocities there.
 */
#include "Runtime/Dynamics/Rigidbody.h"

#include <vector>

#include "Runtime/BaseClasses/RootMotionData.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Dynamics/PhysicsKitConversions.h"
#include "Runtime/Dynamics/PhysicsTestFixture.h"
#include "Runtime/Input/FakeClock.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Serialization/CheckedReadTestSupport.h"
#include "Runtime/Serialization/FieldTransfer.h"

namespace
{
using RigidbodyTest = PhysicsTest;

// Compares axis by axis, so a failure names the component that is off. The default tolerance
// covers rounding; callers whose expected values come out of a division by the frame time pass a
// wider one.
void ExpectVector(const Vector3f& actual, const Vector3f& expected, float tolerance = 1e-5f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The body has no parent, so its depth is 0 and its list node heads depthLists[0]. The actor's
// userData must point back to the body.
TEST_F(RigidbodyTest, AnActiveBodyJoinsItsSceneAtItsTransformsPose)
{
    Rigidbody* body = MakeBody("Body", Vector3f(1, 2, 3));
    ASSERT_NE(body->GetActor(), nullptr);
    EXPECT_TRUE(body->IsInScene());
    EXPECT_EQ(body->GetPhysicsScene(), &DefaultScene());
    EXPECT_EQ(body->GetActor()->getScene(), DefaultScene().kitScene);
    EXPECT_EQ(body->GetActor()->userData, body);
    ExpectVector(body->GetPosition(), Vector3f(1, 2, 3));
    uint32_t position = 0, velocity = 0;
    body->GetActor()->getSolverIterationCounts(position, velocity);
    EXPECT_EQ(position, 6u) << "new bodies take the manager's iteration counts";
    EXPECT_EQ(velocity, 1u);
    EXPECT_TRUE(DefaultScene().depthLists[0].first() == &body->GetSceneListNode());

    // Deactivation takes the actor out of its kit scene and the body out of its depth list, but
    // the actor itself lives on. That is why the pointer is asserted again before it is used.
    body->GetGameObject()->Deactivate(kDefaultDeactivate);
    ASSERT_NE(body->GetActor(), nullptr) << "an inactive body keeps an actor outside every scene";
    EXPECT_FALSE(body->IsInScene());
    EXPECT_EQ(body->GetActor()->getScene(), nullptr);
    EXPECT_FALSE(body->GetSceneListNode().IsInList());
}

TEST_F(RigidbodyTest, MassIterationsAndVelocitiesAreClampedAndConstrained)
{
    Rigidbody* body = MakeBody("Body");
    // Pairs of the mass given and the mass stored. Zero and -3 rise to the lower bound 1e-7, 5e9
    // drops to the upper bound 1e9, and 2 passes unchanged, so exact comparison works.
    const std::pair<float, float> masses[] = {{0.0f, 1e-7f}, {-3.0f, 1e-7f}, {5e9f, 1e9f}, {2.0f, 2.0f}};
    for (const auto& [given, stored] : masses)
    {
        body->SetMass(given);
        EXPECT_EQ(body->m_Mass, stored);
        EXPECT_EQ(body->GetMass(), stored);
    }
    // Position iteration counts are held to 1 through 255: 0 becomes 1 and 1000 becomes 255.
    const std::pair<int32_t, int32_t> counts[] = {{0, 1}, {1000, 255}, {9, 9}};
    for (const auto& [given, stored] : counts)
    {
        body->SetSolverIterations(given);
        int32_t position = 0, velocity = 0;
        body->GetSolverIterations(position, velocity);
        EXPECT_EQ(position, stored);
        EXPECT_EQ(velocity, 1) << "the other count of the pair stays";
    }

    // A frozen axis reads back as zero while the others keep their values, so (1, 2, 3) with Y
    // frozen gives (1, 0, 3).
    body->SetConstraints(Rigidbody::kFreezePositionY);
    body->SetVelocity(Vector3f(1, 2, 3));
    ExpectVector(body->GetVelocity(), Vector3f(1, 0, 3));
    // With rotation about X and Z frozen, only the spin about Y is left of (1, 2, 3).
    body->SetConstraints(Rigidbody::kFreezeRotationX | Rigidbody::kFreezeRotationZ);
    body->SetAngularVelocity(Vector3f(1, 2, 3));
    ExpectVector(body->GetAngularVelocity(), Vector3f(0, 2, 0));
    // Clearing the flag leaves the whole constraint mask at 0, and setting it leaves exactly the
    // three rotation bits.
    body->SetFreezeRotation(false);
    EXPECT_EQ(body->m_Constraints, 0);
    body->SetFreezeRotation(true);
    EXPECT_EQ(body->m_Constraints, Rigidbody::kFreezeRotation);
}

// A mass of 2 tells the modes apart: with a mass of 1, a force and an acceleration, or an impulse
// and a velocity change, would give the same numbers.
TEST_F(RigidbodyTest, ForceModesReachTheKitScaledByMass)
{
    Rigidbody* body = MakeBody("Body");
    body->SetMass(2.0f);
    // Gravity would add velocity in the steps between the cases and blur what each mode
    // contributes.
    body->SetUseGravity(false);
    PhysicsKit::RigidDynamic& actor = *body->GetActor();
    // One force mode with the accumulated force and the velocity expected right after the call,
    // before a step runs. Forces wait in the accumulator for the next step, while impulses change
    // the velocity at once.
    struct Case
    {
        int32_t mode;
        Vector3f force;
        Vector3f velocity;
    };
    const Case cases[] = {
        {0, Vector3f(1, 0, 0), Vector3f(0, 0, 0)},
        {5, Vector3f(2, 0, 0), Vector3f(0, 0, 0)}, // acceleration: a force of mass × vector
        {1, Vector3f(0, 0, 0), Vector3f(0.5f, 0, 0)}, // impulse: Δv = vector / mass
        {2, Vector3f(0, 0, 0), Vector3f(1, 0, 0)}, // velocity change: an impulse of mass × vector
        {7, Vector3f(1, 0, 0), Vector3f(0, 0, 0)}, // outside the table: force
    };
    for (const Case& entry : cases)
    {
        SCOPED_TRACE(entry.mode);
        body->SetVelocity(Vector3f(0, 0, 0));
        // The step uses up the force left by the previous case. Without it, the 1 of mode 0 would
        // still be there when mode 5 adds its 2, and the sum would read 3.
        Simulate(DefaultScene().handle, 0.02f);
        // The step has turned the leftover force into velocity, so the velocity is zeroed a second
        // time before the measured call.
        body->SetVelocity(Vector3f(0, 0, 0));
        body->AddForce(Vector3f(1, 0, 0), entry.mode);
        ExpectVector(FromKit(actor.getAccumulatedForce()), entry.force);
        ExpectVector(body->GetVelocity(), entry.velocity);
    }
    // Clears the force of the last case so that only the torque below is pending.
    Simulate(DefaultScene().handle, 0.02f);
    body->AddTorque(Vector3f(0, 3, 0), 5);
    // Torques keep their mode: with unit inertia the angular acceleration is the torque.
    ExpectVector(FromKit(actor.getAccumulatedTorque()), Vector3f(0, 3, 0));
}

TEST_F(RigidbodyTest, ForcesDoNothingForZeroVectorsKinematicOrInactiveBodies)
{
    Rigidbody* body = MakeBody("Body");
    Rigidbody* kinematic = MakeBody("Kinematic");
    kinematic->SetIsKinematic(true);
    Rigidbody* inactive = MakeBody("Inactive");
    inactive->GetGameObject()->Deactivate(kDefaultDeactivate);
    // Capturing starts after the bodies are set up, so the check for an empty log covers the force
    // calls alone.
    LogCapture log;
    body->AddForce(Vector3f(0, 0, 0), 0);
    body->AddRelativeTorque(Vector3f(0, 0, 0), 0);
    for (Rigidbody* other : {kinematic, inactive})
    {
        other->AddForce(Vector3f(1, 0, 0), 0);
        other->AddForceAtPosition(Vector3f(1, 0, 0), Vector3f(0, 1, 0), 0);
        other->AddRelativeForce(Vector3f(1, 0, 0), 0);
        other->AddTorque(Vector3f(1, 0, 0), 0);
        // The inactive body can be asked too, because its actor still exists outside the scene.
        ExpectVector(FromKit(other->GetActor()->getAccumulatedForce()), Vector3f(0, 0, 0));
    }
    ExpectVector(FromKit(body->GetActor()->getAccumulatedForce()), Vector3f(0, 0, 0));
    EXPECT_TRUE(log.Records().empty()) << "ignored without a message";
}

// A quarter turn about Y carries the body's Z axis onto the world's X axis, so a relative force of
// (0, 0, 1) must arrive as (1, 0, 0). Zero torque shows that it acts through the centre of mass.
TEST_F(RigidbodyTest, ARelativeForceActsAtTheCentreOfMassInBodySpace)
{
    Rigidbody* body = MakeBody("Body");
    TransformOf(body->GetGameObject())->SetRotation(AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f));
    // Both steps run before the force is added, since a step would use up the accumulated force
    // that the expectations read.
    Simulate(DefaultScene().handle, 0.02f);
    body->GetActor()->setLinearVelocity(PhysicsKit::Vec3{}, false);
    Simulate(DefaultScene().handle, 0.02f);
    body->AddRelativeForce(Vector3f(0, 0, 1), 0);
    ExpectVector(FromKit(body->GetActor()->getAccumulatedForce()), Vector3f(1, 0, 0));
    ExpectVector(FromKit(body->GetActor()->getAccumulatedTorque()), Vector3f(0, 0, 0));
}

// The tensor follows mass and shapes until SetInertiaTensor is called. Even a refused call ends
// that, as the second mass change shows.
TEST_F(RigidbodyTest, AnExplicitInertiaTensorStopsTheRecomputation)
{
    Rigidbody* body = MakeBody("Body");
    AddKitShape(*body, PhysicsKit::Vec3{1, 1, 1});
    body->SetMass(12.0f);
    // The box has half extents of 1, so its sides are 2 long, and the moment about X is mass / 12
    // × (2² + 2²) = 12 / 12 × 8 = 8.
    EXPECT_NEAR(body->GetInertiaTensor().x, 8.0f, 1e-3f) << "an implicit tensor follows the shapes";

    LogCapture log;
    // The zero on Y makes the tensor invalid: one error is logged under the body's instance ID and
    // the values stay at 8.
    body->SetInertiaTensor(Vector3f(1, 0, 1));
    EXPECT_EQ(log.Count("Inertia tensor must be larger then zero in all coordinates."), 1);
    EXPECT_EQ(log.Records()[0].instanceID, body->GetInstanceID());
    EXPECT_NEAR(body->GetInertiaTensor().x, 8.0f, 1e-3f) << "the tensor is not changed";
    // Recomputing for twice the mass would give 16, so a value that stays at 8 proves that the
    // automatic update has stopped.
    body->SetMass(24.0f);
    EXPECT_NEAR(body->GetInertiaTensor().x, 8.0f, 1e-3f) << "no longer recomputed";
}

TEST_F(RigidbodyTest, ABodyOfTriggerShapesOnlyHasUnitInertiaAtItsOrigin)
{
    Rigidbody* body = MakeBody("Body");
    PhysicsKit::Shape* trigger = AddKitShape(*body, PhysicsKit::Vec3{1, 1, 1}, PhysicsKit::kShapeTrigger);
    // The trigger sits three units off the origin. If it counted towards the mass properties, the
    // centre of mass would move away from zero.
    trigger->setLocalPose(PhysicsKit::Pose{PhysicsKit::Quat{}, PhysicsKit::Vec3{3, 0, 0}});
    body->SetMass(5.0f);
    ExpectVector(body->GetInertiaTensor(), Vector3f(1, 1, 1));
    ExpectVector(body->GetCenterOfMass(), Vector3f(0, 0, 0));
    EXPECT_EQ(body->GetMass(), 5.0f);
}

// Two paths lead to speculative detection, and they differ in what they store. Making a body
// kinematic changes only the actor's flags and keeps the chosen mode, whereas choosing an
// unsupported mode on a kinematic body replaces the stored mode.
TEST_F(RigidbodyTest, KinematicBodiesUseSpeculativeContinuousDetection)
{
    Rigidbody* body = MakeBody("Body");
    body->SetCollisionDetectionMode(Rigidbody::kCollisionDetectionContinuous);
    EXPECT_NE(body->GetActor()->getRigidBodyFlags() & PhysicsKit::kBodyContinuous, 0u);
    {
        LogCapture log;
        body->SetIsKinematic(true);
        EXPECT_EQ(log.Count("Kinematic body only supports Speculative Continuous collision detection"), 1);
        EXPECT_EQ(body->m_CollisionDetection, Rigidbody::kCollisionDetectionContinuous) << "the stored mode stays";
        const uint32_t flags = body->GetActor()->getRigidBodyFlags();
        EXPECT_EQ(flags & PhysicsKit::kBodyContinuous, 0u);
        EXPECT_NE(flags & PhysicsKit::kBodySpeculativeContinuous, 0u);
        // Setting the same value again must not repeat the warning, so the count stays at one.
        body->SetIsKinematic(true);
        EXPECT_EQ(log.Count("Kinematic body only supports"), 1) << "once";
    }
    LogCapture log;
    // The body is still kinematic from the block above, so this request is turned into the
    // speculative mode and stored as such.
    body->SetCollisionDetectionMode(Rigidbody::kCollisionDetectionContinuousDynamic);
    EXPECT_EQ(log.Count("Kinematic body only supports Speculative Continuous collision detection"), 1);
    EXPECT_EQ(body->m_CollisionDetection, Rigidbody::kCollisionDetectionContinuousSpeculative);
}

TEST_F(RigidbodyTest, RotationsMustBeUnitLength)
{
    Rigidbody* body = MakeBody("Body");
    // A quaternion of length 2, one of length 0, and one with a NaN. The NaN needs its own case
    // because it fails every ordered comparison, so a check that only looks for lengths too far
    // from one would let it pass.
    const Quaternionf cases[] = {Quaternionf(0, 0, 0, 2), Quaternionf(0, 0, 0, 0), Quaternionf(std::numeric_limits<float>::quiet_NaN(), 0, 0, 1)};
    for (const Quaternionf& rotation : cases)
    {
        LogCapture log;
        body->MoveRotation(rotation);
        body->SetRotation(rotation);
        // Two messages for each rotation: one from MoveRotation and one from SetRotation.
        EXPECT_EQ(log.Count("Rotation quaternions must be unit length."), 2);
    }
    // Small drift is tolerated: a length of 1.005 still counts as unit length.
    EXPECT_TRUE(Rigidbody::IsValidRotation(Quaternionf(0, 0, 0, 1.005f)));
}

TEST_F(RigidbodyTest, VersionOneDataFreezesRotationFromItsFlag)
{
    Rigidbody* body = MakeBody("Body");
    for (const bool frozen : {true, false})
    {
        // Describes version 1 of the data, in which a single bool takes the place of the
        // constraint mask. The bytes written below hold just that bool and have to match this
        // tree.
        TypeTree tree;
        {
            TypeTreeTransfer build(tree, 0);
            build.BeginField("Base", "Rigidbody", nullptr, 0);
            build.SetVersion(1);
            TypeTreeFields fields(build);
            bool stored = frozen;
            fields.Basic("m_FreezeRotation", stored);
            build.EndField();
        }
        StreamWriteTransfer writer;
        writer.Write<bool>(frozen);
        dynamic_array<uint8_t> bytes(writer.GetData().begin(), writer.GetData().end());
        // The starting mask shares no bit with 0x70, so the result shows whether reading replaces
        // it. A merge would give 0x7E for the frozen case and 0x0E for the other.
        body->m_Constraints = 0x0E;
        ASSERT_TRUE(ReadObjectChecked(*body, tree, bytes));
        EXPECT_EQ(body->m_Constraints, frozen ? 0x70 : 0);
    }
}

// The order of writing back matters because moving a parent's transform carries its children
// along. A child written before its parent would be dragged off its own pose.
TEST_F(RigidbodyTest, StepsWriteBodiesBackParentsFirstAndDeepBodiesLast)
{
    Rigidbody* body = MakeBody("Body", Vector3f(0, 10, 0));
    Simulate(DefaultScene().handle, 0.1f);
    Transform* transform = TransformOf(body->GetGameObject());
    EXPECT_LT(transform->GetPosition().y, 10.0f) << "the transform follows the fallen body";
    EXPECT_FLOAT_EQ(transform->GetPosition().y, body->GetPosition().y);

    // A falling body with a chain of 69 game objects below it and a body at the bottom:
    // the deep body shares the deepest list, and is written after the root moved it.
    Rigidbody* root = MakeBody("Root", Vector3f(0, 20, 0));
    Transform* parent = TransformOf(root->GetGameObject());
    for (int depth = 1; depth < 70; ++depth)
    {
        parent = TransformOf(MakeGameObject("Link", parent));
        // An inactive link would make the body at the bottom inactive in the hierarchy, and it
        // would not join the scene.
        parent->GetGameObject()->Activate();
    }
    Rigidbody* deep = MakeBody("Deep", Vector3f(0, 5, 0), parent);
    ASSERT_EQ(TransformOf(deep->GetGameObject())->GetDepth(), 70);
    // The last list is number 63 and takes the deeper bodies as well, so depth 70 is found there.
    EXPECT_EQ(DefaultScene().depthLists[63].first(), &deep->GetSceneListNode());
    Simulate(DefaultScene().handle, 0.1f);
    EXPECT_LT(TransformOf(root->GetGameObject())->GetPosition().y, 20.0f);
    EXPECT_LT(TransformOf(deep->GetGameObject())->GetPosition().y, 5.0f);
    EXPECT_FLOAT_EQ(TransformOf(deep->GetGameObject())->GetPosition().y, deep->GetPosition().y) << "not dragged by the root after its own write";
}

using WriteBackTest = PhysicsTest;

// Two bodies with listeners go through the same step, and only the awake one is reported. The
// velocity passed on is the one after the step, so it points down and equals what the body
// returns.
TEST_F(WriteBackTest, ListeningGameObjectsHearTheVelocityOfEachWrittenBodyStep)
{
    Rigidbody* falling = MakeBody("Falling", Vector3f(0, 10, 0));
    PhysicsListener* listener = Add<PhysicsListener>(falling->GetGameObject());
    Rigidbody* sleeping = MakeBody("Sleeping", Vector3f(5, 10, 0));
    PhysicsListener* sleeper = Add<PhysicsListener>(sleeping->GetGameObject());
    sleeping->GetActor()->putToSleep();
    Simulate(DefaultScene().handle, 0.1f);
    ASSERT_EQ(listener->velocities.size(), 1u);
    EXPECT_LT(listener->velocities[0].y, 0.0f);
    EXPECT_FLOAT_EQ(listener->velocities[0].y, falling->GetVelocity().y);
    EXPECT_TRUE(sleeper->velocities.empty()) << "a sleeping body is not written back";
}

// The same transform change reaches the two kinds of body differently: the dynamic actor is placed
// at the new position directly, while the kinematic one gets a target that the next step carries
// it to.
TEST_F(RigidbodyTest, TransformMovesReachTheActorAtTheNextSync)
{
    Rigidbody* dynamic = MakeBody("Dynamic");
    Rigidbody* kinematic = MakeBody("Kinematic");
    kinematic->SetIsKinematic(true);
    TransformOf(dynamic->GetGameObject())->SetPosition(Vector3f(4, 0, 0));
    TransformOf(kinematic->GetGameObject())->SetPosition(Vector3f(0, 0, 4));
    SyncTransforms();
    ExpectVector(FromKit(dynamic->GetActor()->getGlobalPose().p), Vector3f(4, 0, 0));
    PhysicsKit::Pose target;
    ASSERT_TRUE(kinematic->GetActor()->getKinematicTarget(target)) << "a kinematic body moves to its transform as a target";
    ExpectVector(FromKit(target.p), Vector3f(0, 0, 4));
    // The target came from the transform, so the body counts as driven by it. A target set by root
    // motion leaves this false.
    EXPECT_TRUE(kinematic->IsTransformDriven());
    Simulate(DefaultScene().handle, 0.02f);
    ExpectVector(TransformOf(kinematic->GetGameObject())->GetPosition(), Vector3f(0, 0, 4));
}

// The record's moved flag decides whether PhysicsUpdate may place the transform. It is 0 after an
// ordinary step, and SetPosition sets it to 1 so that the body does not slide between its old pose
// and its new one.
TEST_F(RigidbodyTest, InterpolationStartsFromThePreviousPoseUnlessTheBodyWasPlaced)
{
    Rigidbody* body = MakeBody("Body", Vector3f(0, 10, 0));
    body->SetInterpolation(Rigidbody::kInterpolate);
    ASSERT_NE(body->GetInterpolationRecord(), nullptr);
    ASSERT_TRUE(m_Manager->IsInterpolationActive());
    Simulate(DefaultScene().handle, 0.1f);
    EXPECT_EQ(body->GetInterpolationRecord()->moved, 0);
    // No time has passed since the step began: the transform goes back to the step's start.
    PhysicsUpdate();
    EXPECT_FLOAT_EQ(TransformOf(body->GetGameObject())->GetPosition().y, 10.0f);

    Simulate(DefaultScene().handle, 0.1f);
    body->SetPosition(Vector3f(0, 20, 0));
    EXPECT_EQ(body->GetInterpolationRecord()->moved, 1);
    // Read after SetPosition and before the update, so the exact comparison shows that
    // PhysicsUpdate left the transform alone.
    const float written = TransformOf(body->GetGameObject())->GetPosition().y;
    PhysicsUpdate();
    EXPECT_EQ(TransformOf(body->GetGameObject())->GetPosition().y, written) << "a placed body is not interpolated until the next step";

    Simulate(DefaultScene().handle, 0.1f);
    body->MovePosition(Vector3f(0, 30, 0));
    EXPECT_EQ(body->GetInterpolationRecord()->moved, 0) << "MovePosition keeps interpolation running";

    // Switching interpolation off drops the record and takes the body out of the scene's list.
    body->SetInterpolation(Rigidbody::kInterpolateNone);
    EXPECT_EQ(body->GetInterpolationRecord(), nullptr);
    EXPECT_TRUE(DefaultScene().interpolatedBodies.empty());
}

// Enough interpolated bodies for their step-start poses to be kept by several jobs at once;
// each body still goes back to its own pose, step after step, with workers or without.
TEST_F(RigidbodyTest, ManyInterpolatedBodiesGoBackToTheirOwnStepStartWithAndWithoutJobWorkers)
{
    // No workers and three workers must give the same poses.
    for (const int workers : {0, 3})
    {
        SCOPED_TRACE(workers);
        CreateJobSystem("Job", "Worker", workers);
        std::vector<Rigidbody*> bodies;
        for (int i = 0; i < 600; ++i)
        {
            // The bodies stand in a grid of 30 by 20, and heights rise by an eighth from one to
            // the next: number 599 starts at x 29, z 19 and height 84.875. Distinct heights reveal
            // a body that was given another's pose.
            bodies.push_back(MakeBody("Body", Vector3f(float(i % 30), 10.0f + float(i) / 8, float(i / 30))));
            bodies.back()->SetInterpolation(Rigidbody::kInterpolate);
        }
        for (int step = 0; step < 3; ++step)
        {
            SCOPED_TRACE(step);
            // Read from the bodies and not from their transforms, because the transforms go back
            // to the step's start while the bodies keep their new poses. Each step therefore needs
            // fresh values.
            std::vector<float> start;
            for (Rigidbody* body : bodies)
                start.push_back(body->GetPosition().y);
            Simulate(DefaultScene().handle, 0.1f);
            // No time has passed since the step began: every body goes back to where it started.
            PhysicsUpdate();
            // Mismatches are counted so that a failure is reported once per step and not up to 600
            // times.
            int wrong = 0;
            for (size_t i = 0; i < bodies.size(); ++i)
                wrong += TransformOf(bodies[i]->GetGameObject())->GetPosition().y != start[i];
            EXPECT_EQ(wrong, 0);
            // Without this, bodies that had not moved at all would pass the comparison above.
            EXPECT_LT(bodies.back()->GetPosition().y, start.back()) << "the step moved the bodies";
        }
        // The bodies go while the job system they were stepped with still exists, and the next
        // round builds both anew.
        for (Rigidbody* body : bodies)
            DestroyGameObject(body->GetGameObject());
        DestroyJobSystem();
    }
}

// Interpolation places parents before their children, in whichever order the bodies took
// up interpolation: a parent placed after its child would drag the child off its pose.
TEST_F(RigidbodyTest, InterpolationPlacesAParentBodyBeforeItsChildInEitherListOrder)
{
    for (const bool childFirst : {true, false})
    {
        SCOPED_TRACE(childFirst);
        Rigidbody* parent = MakeBody("Parent", Vector3f(0, 10, 0));
        Rigidbody* child = MakeBody("Child", Vector3f(0, 12, 0), TransformOf(parent->GetGameObject()));
        ASSERT_EQ(child->GetParentBody(), parent);
        // Without gravity the child's own pose stays at 12, so any other height in its transform
        // comes from the parent.
        child->SetUseGravity(false);
        for (Rigidbody* body : childFirst ? std::vector<Rigidbody*>{child, parent} : std::vector<Rigidbody*>{parent, child})
            body->SetInterpolation(Rigidbody::kInterpolate);
        Simulate(DefaultScene().handle, 0.1f);
        ASSERT_LT(TransformOf(parent->GetGameObject())->GetPosition().y, 10.0f) << "the parent fell";
        // No time has passed since the step began: both go back to where the step started.
        PhysicsUpdate();
        EXPECT_FLOAT_EQ(TransformOf(parent->GetGameObject())->GetPosition().y, 10.0f);
        // If the child were placed first, raising the parent by the distance d it fell would lift
        // the child to 12 + d.
        EXPECT_FLOAT_EQ(TransformOf(child->GetGameObject())->GetPosition().y, 12.0f);
        DestroyGameObject(parent->GetGameObject());
    }
}

TEST_F(RigidbodyTest, OnlyTheDefaultScenesBodiesAreInterpolated)
{
    RuntimeScene* own = NuvroNew<RuntimeScene>(kMemSceneManager, kMemSceneManager);
    own->CreatePhysicsScenes(2);
    PhysicsScene* apartScene = GetPhysicsScene(own->GetPhysicsScene3D());
    ASSERT_NE(apartScene, nullptr);
    GameObject* apart = MakeGameObject("Apart");
    TransformOf(apart)->SetPosition(Vector3f(0, 10, 0));
    // The object joins the separate scene before it gets its body and becomes active, so the body
    // enters that scene's physics.
    own->AddRoot(*TransformOf(apart));
    Rigidbody* apartBody = Add<Rigidbody>(apart);
    apartBody->ResetToDefaults();
    apart->Activate();
    ASSERT_EQ(apartBody->GetPhysicsScene(), apartScene);
    Rigidbody* home = MakeBody("Home", Vector3f(0, 10, 0));
    for (Rigidbody* body : {apartBody, home})
        body->SetInterpolation(Rigidbody::kInterpolate);
    // The body is listed for interpolation in its own scene, so being absent from a list is not
    // what keeps it from being moved back.
    EXPECT_FALSE(apartScene->interpolatedBodies.empty());

    Simulate(apartScene->handle, 0.1f);
    Simulate(DefaultScene().handle, 0.1f);
    const float written = TransformOf(apart)->GetPosition().y;
    EXPECT_LT(written, 10.0f) << "written back at its own scene's step";
    // No time has passed since the steps began: only the default scene's body goes back.
    PhysicsUpdate();
    EXPECT_FLOAT_EQ(TransformOf(home->GetGameObject())->GetPosition().y, 10.0f);
    // Compared exactly, because PhysicsUpdate must not write this transform at all.
    EXPECT_EQ(TransformOf(apart)->GetPosition().y, written);

    // The object with its body is destroyed before the scene that holds it is released.
    DestroyGameObject(apart);
    own->Release();
}

// Changing the parent has to update both the cached parent body and the depth list. A stale list
// would break the order in which parents are written before children.
TEST_F(RigidbodyTest, AReparentedBodyTakesItsNewParentBodyAndDepth)
{
    Rigidbody* parent = MakeBody("Parent", Vector3f(0, 10, 0));
    Rigidbody* child = MakeBody("Child", Vector3f(0, 12, 0), TransformOf(parent->GetGameObject()));
    ASSERT_EQ(child->GetParentBody(), parent);
    EXPECT_TRUE(DefaultScene().depthLists[1].first() == &child->GetSceneListNode());
    TransformOf(child->GetGameObject())->SetParent(nullptr);
    EXPECT_EQ(child->GetParentBody(), nullptr);
    EXPECT_FALSE(DefaultScene().depthLists[1].first() == &child->GetSceneListNode());
    TransformOf(child->GetGameObject())->SetParent(TransformOf(parent->GetGameObject()));
    EXPECT_EQ(child->GetParentBody(), parent);
    EXPECT_TRUE(DefaultScene().depthLists[1].first() == &child->GetSceneListNode());
}

// A sleeping body is normally left out of the write-back. This is the exception: its actor did not
// move, but its transform did, through the parent.
TEST_F(RigidbodyTest, ASleepingChildUnderAMovingParentIsStillWrittenBack)
{
    Rigidbody* parent = MakeBody("Parent", Vector3f(0, 10, 0));
    Rigidbody* child = MakeBody("Child", Vector3f(0, 12, 0), TransformOf(parent->GetGameObject()));
    EXPECT_EQ(child->GetParentBody(), parent);
    child->SetUseGravity(false);
    child->GetActor()->putToSleep();
    Transform* childTransform = TransformOf(child->GetGameObject());
    Simulate(DefaultScene().handle, 0.1f);
    // The parent fell and dragged the child's transform; the sleeping child's actor stayed,
    // and its pose is written back over the dragged transform.
    EXPECT_FLOAT_EQ(childTransform->GetPosition().y, 12.0f);
}

// Bodies moved by an animator's root motion, over frames of 0.05 s.
class RootMotionTest : public PhysicsTest
{
protected:
    // Adds the time manager's type to the ones of the base fixture, since SetUp creates an object
    // of that type.
    void RegisterMoreTestClasses() override
    {
        PhysicsTest::RegisterMoreTestClasses();
        RegisterTimeManagerClass();
    }
    void SetUp() override
    {
        PhysicsTest::SetUp();
        m_Time = NewObject<TimeManager>();
        SetManagerInContext(kTimeManager, m_Time);
        m_Time->SetClock(&m_Clock);
        // The frames after a reset advance nothing, then a fixed step; the third is measured.
        FrameStepper(m_Clock, *m_Time).StepFrames(3, 0.05);
        // Root motion turns a displacement per frame into a velocity by this factor: 1 / 0.05 =
        // 20.
        ASSERT_FLOAT_EQ(m_Time->GetActiveTime().invDeltaTime, 20.0f);
    }
    // The context entry is cleared before the manager is destroyed, so that no lookup can return a
    // dangling pointer. The base fixture goes last, in the reverse order of SetUp.
    void TearDown() override
    {
        SetManagerInContext(kTimeManager, nullptr);
        Object::DestroyPersistentAware(m_Time);
        PhysicsTest::TearDown();
    }
    // The motion is passed by address, so the receiver's didApply is visible to the test and
    // carries over into a second call.
    static void Move(Rigidbody& body, RootMotionData& motion) { body.GetGameObject()->SendMessageToComponents(GetAnimatorMoveBuiltinMessage(), &motion); }

    // The time manager keeps a pointer to this clock. TearDown destroys the manager while the
    // clock, a member of the fixture, is still alive.
    FakeClock m_Clock{10.0};
    TimeManager* m_Time = nullptr;
};

// A kinematic body takes the motion as a new target: its x of 1 plus the displacement of 0.5 gives
// 1.5. The body reports the new position at once, without a step.
TEST_F(RootMotionTest, KinematicBodiesArePlacedAndMotionIsAppliedOnce)
{
    Rigidbody* body = MakeBody("Kinematic", Vector3f(1, 0, 0));
    body->SetIsKinematic(true);
    RootMotionData motion;
    motion.deltaPosition = Vector3f(0.5f, 0.25f, 0);
    motion.targetRotation = AxisAngleToQuaternion(Vector3f(0, 1, 0), 1.5707964f);
    Move(*body, motion);
    EXPECT_TRUE(motion.didApply);
    PhysicsKit::Pose target;
    ASSERT_TRUE(body->GetActor()->getKinematicTarget(target));
    ExpectVector(FromKit(target.p), Vector3f(1.5f, 0.25f, 0));
    ExpectVector(body->GetPosition(), Vector3f(1.5f, 0.25f, 0));
    EXPECT_NEAR(body->GetRotation().y, motion.targetRotation.y, 1e-6f);
    EXPECT_FALSE(body->IsTransformDriven());
    // Motion another component applied already is left alone.
    Move(*body, motion);
    // Applying the motion a second time would have moved the body on to (2, 0.5, 0).
    ExpectVector(body->GetPosition(), Vector3f(1.5f, 0.25f, 0));
}

TEST_F(RootMotionTest, DynamicBodiesTakeTheMotionAsVelocityAndKeepTheirShareAlongTheirUpAxis)
{
    // Tipped forwards, the body's up axis is the world's Z axis.
    Rigidbody* body = MakeBody("Dynamic");
    const Quaternionf tipped = AxisAngleToQuaternion(Vector3f(1, 0, 0), 1.5707964f);
    body->SetRotation(tipped);
    body->SetVelocity(Vector3f(0, -3, 1));
    RootMotionData motion;
    motion.deltaPosition = Vector3f(0.1f, 0, 0.2f); // (2, 0, 4) per second
    motion.targetRotation = AxisAngleToQuaternion(Vector3f(0, 1, 0), 0.5f);
    // The share of the body's own motion along its up axis that survives. The rest comes from the
    // animation, and gravity is reduced to the same share.
    motion.gravityWeight = 0.25f;
    Move(*body, motion);
    EXPECT_TRUE(motion.didApply);
    // Along the up axis a quarter of the body's own 1 and three quarters of the motion's 4;
    // across it the motion's alone (the body's -3 along its Z axis is dropped).
    ExpectVector(body->GetVelocity(), Vector3f(2, 0, 3.25f), 1e-4f);
    // Three quarters of gravity are taken off again, and the body turns to the motion's rotation.
    ExpectVector(FromKit(body->GetActor()->getAccumulatedForce()), Vector3f(0, 0.75f * 9.81f, 0), 1e-4f);
    // The target rotation replaces the tipped one and is not added to it. Matching y and w is
    // enough, because for a unit quaternion they leave nothing for x and z.
    EXPECT_NEAR(body->GetRotation().y, motion.targetRotation.y, 1e-6f);
    EXPECT_NEAR(body->GetRotation().w, motion.targetRotation.w, 1e-6f);

    // Without gravity nothing is taken off.
    Rigidbody* floating = MakeBody("Floating");
    floating->SetUseGravity(false);
    RootMotionData again = motion;
    // The first Move set this flag in the motion that was copied, and a motion already applied is
    // ignored.
    again.didApply = false;
    Move(*floating, again);
    ExpectVector(FromKit(floating->GetActor()->getAccumulatedForce()), Vector3f(0, 0, 0));
    // This body starts at rest and upright, and the motion has no part along Y, so the weight has
    // no effect and the velocity is simply (0.1, 0, 0.2) × 20.
    ExpectVector(floating->GetVelocity(), Vector3f(2, 0, 4), 1e-4f);
}
} // namespace
