/*
 * Runs small scenes through the manager's step, update and sync calls and compares the solver
 * bodies, Transforms and fixtures afterwards. Moves are made on one side, Transform or solver
 * body, and looked for on the other, so a passing value must have travelled through the sync or
 * the write-back. Several tests first sync once to use up the changes that building the scene
 * caused, and only then make the change they are about. Others watch the bookkeeping behind this:
 * interest on hierarchy nodes, kept components, list indices and cached answers about colliders.
 * Table-driven tests build fresh objects in each round and name the case in the failure trace.
 */
#include "Modules/Physics2D/Public/PhysicsManager2D.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

#include <box2d/b2_circle_shape.h>
#include <box2d/b2_contact.h>
#include <box2d/b2_joint.h>
#include <box2d/b2_polygon_shape.h>
#include <box2d/b2_world.h>

#include "Modules/Physics2D/Box2D/Box2DAdapter.h"
#include "Modules/Physics2D/Physics2DTestFixture.h"
#include "Modules/Physics2D/Public/PolygonCollider2D.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
// Adds lookups for the manager's change systems, so that tests can ask the dispatch itself whether
// a node is still watched.
class PhysicsTransformSync2DTest : public Physics2DTest
{
protected:
    static float ZAngle(const Quaternionf& q) { return BodyAngleOfRotation(q); }

    // The manager's systems, found by the names it registers them with; -1 when missing.
    static TransformChangeSystemHandle ChangeSystemNamed(const char* name)
    {
        const TransformChangeDispatch& changes = *GetTransformChangeDispatch();
        // The allocation bit is tested first, so a name is requested only for a handle that is in
        // use.
        for (TransformChangeSystemHandle s = 0; s < TransformChangeDispatch::kMaxSystems; ++s)
            if ((changes.GetAllocatedSystems() & (uint64_t(1) << s)) != 0 && std::strcmp(changes.GetSystemName(s), name) == 0)
                return s;
        return -1;
    }
    static TransformHierarchyChangeSystemHandle HierarchySystemNamed(const char* name)
    {
        const TransformHierarchyChangeDispatch& hierarchies = *GetTransformHierarchyChangeDispatch();
        // This dispatch keeps its allocated systems in a mask tested with a 32-bit shift, unlike
        // the 64-bit one above.
        for (TransformHierarchyChangeSystemHandle s = 0; s < TransformHierarchyChangeDispatch::kMaxSystems; ++s)
            if ((hierarchies.GetAllocatedSystems() & (1u << s)) != 0 && std::strcmp(hierarchies.GetSystemName(s), name) == 0)
                return s;
        return -1;
    }

    // A weightless body at the origin with a box and the constraints given.
    Rigidbody2D* MakeConstrainedBox(int32_t constraints)
    {
        Rigidbody2D* body = MakeBody("Body");
        body->SetGravityScale(0);
        AddCollider<BoxCollider2D>(body->GetGameObject());
        body->SetConstraints(constraints);
        return body;
    }
};

// The step begins with a sync, so the body first jumps to (5, 6) and then travels 1 unit a second
// for 0.5 seconds, which ends at x = 5.5. The velocity has to survive the jump for that sum to
// come out.
TEST_F(PhysicsTransformSync2DTest, TransformMovesReachTheBodyAtTheNextStepKeepingItsVelocity)
{
    Rigidbody2D* body = MakeBody("Body");
    body->SetGravityScale(0);
    body->SetVelocity(Vector2f(1, 0));
    TransformOf(body->GetGameObject())->SetPosition(Vector3f(5, 6, 0));
    EXPECT_EQ(body->GetBody()->GetPosition().x, 0.0f) << "nothing syncs before the step";
    ASSERT_TRUE(Step(0.5f));
    EXPECT_FLOAT_EQ(body->GetBody()->GetPosition().x, 5.5f);
    EXPECT_FLOAT_EQ(body->GetBody()->GetPosition().y, 6.0f);
    EXPECT_FLOAT_EQ(body->GetVelocity().x, 1.0f);
}

// The solver knows only an angle about z, so the write-back must add its turn to a rotation that
// also leans out of the plane, without flattening it.
TEST_F(PhysicsTransformSync2DTest, WriteBackKeepsTheTiltAndTurnsAboutZ)
{
    Rigidbody2D* body = MakeBody("Tilted");
    Transform* transform = TransformOf(body->GetGameObject());
    // 30 degrees in radians, about 0.524, about the x axis; the body's own angle stays 0 under it.
    const Quaternionf tilt = AxisAngleToQuaternion(Vector3f(1, 0, 0), 30.0f * 0.017453292f);
    transform->SetRotation(tilt);
    // Uses up the rotation change now. Left pending, it would be synced at the step and replace
    // the angle set on the body below with the Transform's.
    Manager().SyncTransformChanges();
    body->SetGravityScale(0);
    // SetRotation takes degrees: 0.5 radians are about 28.65 degrees.
    body->SetRotation(0.5f * 57.29578f);
    ASSERT_TRUE(Step());
    const Quaternionf written = transform->GetRotation();
    EXPECT_NEAR(ZAngle(written), 0.5f, 1e-5f);
    // Undoing the turn about Z leaves the 30-degree tilt about X.
    const Quaternionf untwisted = AxisAngleToQuaternion(Vector3f(0, 0, 1), -0.5f) * written;
    // Magnitudes are compared because a quaternion and its negative describe the same rotation.
    EXPECT_NEAR(std::fabs(untwisted.x), std::fabs(tilt.x), 1e-5f);
    EXPECT_NEAR(std::fabs(untwisted.w), std::fabs(tilt.w), 1e-5f);
}

// Both bodies move 0.2 a step, at 10 units a second and steps of 0.02, so the expected offsets
// between steps can be worked out by hand.
TEST_F(PhysicsTransformSync2DTest, InterpolationClampsToTheCurrentPoseAndExtrapolationRunsOn)
{
    Rigidbody2D* smooth = MakeBody("Interpolated");
    Rigidbody2D* ahead = MakeBody("Extrapolated", Vector3f(0, 5, 0));
    for (Rigidbody2D* body : {smooth, ahead})
    {
        body->m_Interpolate = body == smooth ? kInterpolate : kExtrapolate;
        body->SetGravityScale(0);
        body->SetVelocity(Vector2f(10, 0));
    }
    // 2 radians a second, given in degrees; over the 0.01 seconds used below that is a turn of
    // 0.02 radians.
    ahead->SetAngularVelocity(2.0f * 57.29578f);
    ASSERT_TRUE(Step()); // builds the interpolation list
    ASSERT_TRUE(Step()); // stores the poses
    ASSERT_EQ(DefaultScene().interpolationList.size(), 2u);
    const float currentX = smooth->GetBody()->GetPosition().x;

    // One and a half steps after the last fixed time would blend to 1.5, past the current pose;
    // the interpolated body has to stop at it.
    m_Time.currentTime = m_Time.fixedTime + 1.5 * 0.02;
    Manager().Update();
    EXPECT_FLOAT_EQ(TransformOf(smooth->GetGameObject())->GetPosition().x, currentX) << "t clamps to 1";

    // Half a step: the extrapolated body runs 10 * 0.01 = 0.1 ahead of its solved position, while
    // the interpolated one lies 0.1 behind its own, midway between two poses 0.2 apart.
    m_Time.currentTime = m_Time.fixedTime + 0.01;
    Manager().Update();
    EXPECT_NEAR(TransformOf(ahead->GetGameObject())->GetPosition().x, ahead->GetBody()->GetPosition().x + 0.1f, 1e-4f);
    EXPECT_NEAR(ZAngle(TransformOf(ahead->GetGameObject())->GetRotation()) - ahead->GetBody()->GetAngle(),
                ahead->GetBody()->GetAngularVelocity() * 0.01f, 1e-6f) << "about 0.02 radians";
    EXPECT_NEAR(TransformOf(smooth->GetGameObject())->GetPosition().x, currentX - 0.1f, 1e-4f) << "halfway from the previous pose";

    // The smoothing writes never reach the bodies.
    ASSERT_TRUE(Step());
    // Exactly one step of 0.2 from the solved position. Had the smoothed Transform been synced
    // back, the body would have started from 0.1 further behind.
    EXPECT_NEAR(smooth->GetBody()->GetPosition().x, currentX + 0.2f, 1e-4f);
}

// Runs the same 21 bodies without a job system, with one that has no workers and with one that has
// two. The results must agree, since the ranges may run at the wait or on other threads.
TEST_F(PhysicsTransformSync2DTest, PosePassesInJobsSmoothEveryBodyWithAnyWorkerCount)
{
    // Three records a job: the 21 bodies make seven ranges.
    m_Settings->m_JobOptions.m_InterpolationPosesPerJob = 3;
    std::vector<Rigidbody2D*> bodies;
    for (int i = 0; i < 21; ++i)
    {
        Rigidbody2D* body = MakeBody("Smoothed", Vector3f(0, float(i) * 3, 0));
        // Even bodies interpolate and odd ones extrapolate, so ranges of three records hold both
        // modes.
        body->m_Interpolate = i % 2 == 0 ? kInterpolate : kExtrapolate;
        body->SetGravityScale(0);
        body->SetVelocity(Vector2f(10, 0));
        bodies.push_back(body);
    }
    for (int workers : {-2, 0, 2})
    {
        // -2 runs without a job system.
        if (workers >= 0)
        {
            SetJobWorkerCountOverride(workers);
            InitJobSystem();
        }
        // The round before ended with this body not smoothing, so it is switched on again.
        bodies[0]->m_Interpolate = kInterpolate;
        // Two steps are needed: the write-back of the first one can build the list, and the store
        // of the second then finds the bodies in it and marks their poses valid.
        ASSERT_TRUE(Step());
        ASSERT_TRUE(Step());
        ASSERT_EQ(DefaultScene().interpolationList.size(), 21u);
        // A body that stopped smoothing after it was listed loses its pose history at the
        // next store and is left where the write-back put it.
        bodies[0]->m_Interpolate = kInterpolateNone;
        ASSERT_TRUE(Step());
        m_Time.currentTime = m_Time.fixedTime + 0.01;
        Manager().Update();
        for (size_t i = 0; i < bodies.size(); ++i)
        {
            const float bodyX = bodies[i]->GetBody()->GetPosition().x;
            // Half a step at 10 units a second is 0.1: behind the body for interpolation, ahead of
            // it for extrapolation, and no offset for body 0, which no longer smooths.
            const float expected = i == 0 ? bodyX : i % 2 == 0 ? bodyX - 0.1f : bodyX + 0.1f;
            EXPECT_NEAR(TransformOf(bodies[i]->GetGameObject())->GetPosition().x, expected, 1e-4f) << "body " << i << ", " << workers << " workers";
        }
        if (workers >= 0)
        {
            // Taken down at the end of the round, so that the next one starts a job system with
            // its own worker count.
            ShutdownJobSystem();
            CleanupJobSystem();
        }
    }
    // The override outlives the loop and would otherwise reach the tests that run after this one.
    SetJobWorkerCountOverride(-1);
}

// A body that the rebuilt list leaves out (it stopped smoothing) holds no index into it, so
// that destroying it later leaves the entry of the body now listed at its old place.
TEST_F(PhysicsTransformSync2DTest, ABodyLeftOutOfTheRebuiltListHoldsNoIndexIntoIt)
{
    // Made first, so that it gets entry 0 and the mover entry 1.
    Rigidbody2D* stopped = MakeBody("Stopped");
    Rigidbody2D* mover = MakeBody("Mover", Vector3f(0, 5, 0));
    for (Rigidbody2D* body : {stopped, mover})
    {
        body->m_Interpolate = kInterpolate;
        body->SetGravityScale(0);
    }
    mover->SetVelocity(Vector2f(10, 0));
    ASSERT_TRUE(Step());
    ASSERT_EQ(DefaultScene().interpolationList.size(), 2u);
    ASSERT_EQ(DefaultScene().interpolationList[0], stopped);

    // Changing the mode alone does not mark the order as changed; the body added next does, and
    // the step then rebuilds the list.
    stopped->m_Interpolate = kInterpolateNone;
    MakeBody("Newcomer", Vector3f(0, 10, 0)); // changes the order: the list is rebuilt
    ASSERT_TRUE(Step());
    // The stopped body is left out and the mover slides from entry 1 to entry 0, the place the
    // stopped body had before.
    ASSERT_EQ(DefaultScene().interpolationList.size(), 1u);
    ASSERT_EQ(DefaultScene().interpolationList[0], mover);
    EXPECT_EQ(stopped->GetInterpolationRecord().index, -1);
    EXPECT_EQ(mover->GetInterpolationRecord().index, 0);

    // Destroying a body clears the entry its index names. With the old index 0 that would be the
    // mover's entry; with -1 the list is not touched.
    DestroyGameObject(stopped->GetGameObject());
    EXPECT_EQ(DefaultScene().interpolationList[0], mover);
}

// The tolerance for small differences applies to interpolation alone, because only there is the
// Transform expected to lag behind the body between steps.
TEST_F(PhysicsTransformSync2DTest, SettingAnInterpolatedPoseBackIsNoTeleportButAnExtrapolatedOneIs)
{
    Rigidbody2D* smooth = MakeBody("Interpolated");
    Rigidbody2D* ahead = MakeBody("Extrapolated", Vector3f(0, 5, 0));
    smooth->m_Interpolate = kInterpolate;
    ahead->m_Interpolate = kExtrapolate;
    for (Rigidbody2D* body : {smooth, ahead})
    {
        body->SetGravityScale(0);
        body->SetVelocity(Vector2f(10, 0));
    }
    ASSERT_TRUE(Step());
    ASSERT_TRUE(Step());
    // Half a step on, so both Transforms stand away from their solved positions: one 0.1 behind,
    // the other 0.1 ahead.
    m_Time.currentTime = m_Time.fixedTime + 0.01;
    Manager().Update();
    for (Rigidbody2D* body : {smooth, ahead})
    {
        Transform* transform = TransformOf(body->GetGameObject());
        // 0.00005 is half the teleport distance of 0.0001: the interpolated body takes it for its
        // own smoothed pose, while the extrapolated one has no such test and is moved.
        transform->SetPosition(transform->GetPosition() + Vector3f(0.00005f, 0, 0));
    }
    const float smoothX = smooth->GetBody()->GetPosition().x;
    const float aheadTarget = TransformOf(ahead->GetGameObject())->GetPosition().x;
    Manager().SyncTransformChanges();
    // Exact equality, because the solver body must not have been set at all. A teleport would have
    // put it about 0.1 further back, where the Transform is.
    EXPECT_EQ(smooth->GetBody()->GetPosition().x, smoothX);
    EXPECT_FLOAT_EQ(ahead->GetBody()->GetPosition().x, aheadTarget);
}

// Neither body has a parent body; what tells them apart is depth 0 against depth 1, under a holder
// without a Rigidbody2D.
TEST_F(PhysicsTransformSync2DTest, RootStaticBodiesNeverWriteBackAndStaticChildrenDo)
{
    Rigidbody2D* root = MakeBody("RootStatic", Vector3f(1, 1, 0), nullptr, kRigidbodyStatic);
    GameObject* holder = MakeGameObject("Holder");
    holder->Activate();
    Rigidbody2D* child = MakeBody("ChildStatic", Vector3f(2, 2, 0), TransformOf(holder), kRigidbodyStatic);
    // Moves the solver bodies directly, past their Transforms, so that only the write-back could
    // carry the new places over.
    SetBodyTransformChecked(*root->GetBody(), b2Vec2(7, 7), 0);
    SetBodyTransformChecked(*child->GetBody(), b2Vec2(8, 8), 0);
    ASSERT_TRUE(Step());
    EXPECT_EQ(TransformOf(root->GetGameObject())->GetPosition().x, 1.0f);
    EXPECT_FLOAT_EQ(TransformOf(child->GetGameObject())->GetPosition().x, 8.0f);
}

// The child's Transform moves only because its parent's does, so the child's body can keep up only
// if the write-back handles the parent first.
TEST_F(PhysicsTransformSync2DTest, KinematicChildOfAMovingBodyFollowsItsTransform)
{
    Rigidbody2D* parent = MakeBody("Parent");
    parent->SetGravityScale(0);
    parent->SetVelocity(Vector2f(5, 0));
    Rigidbody2D* child = MakeBody("Child", Vector3f(0, 1, 0), TransformOf(parent->GetGameObject()), kRigidbodyKinematic);
    ASSERT_EQ(child->GetParentRigidbody(), parent);
    // Two steps of 0.02 at 5 units a second take the parent to about 0.2, above the 0.1 asked for
    // below.
    ASSERT_TRUE(Step());
    ASSERT_TRUE(Step());
    // The parent is written back first and moves the child's Transform; the child's body
    // follows that Transform in the same step.
    EXPECT_GT(parent->GetBody()->GetPosition().x, 0.1f);
    EXPECT_FLOAT_EQ(child->GetBody()->GetPosition().x, parent->GetBody()->GetPosition().x);
    // The child started 1 above the parent and is carried along x only.
    EXPECT_FLOAT_EQ(child->GetBody()->GetPosition().y, 1.0f);
}

TEST_F(PhysicsTransformSync2DTest, BodiesDeeperThanTheListsShareTheLast)
{
    Transform* parent = nullptr;
    // Builds a chain of 70 links at depths 0 to 69, so a body under the last one is at depth 70
    // and has to be clamped.
    for (int depth = 0; depth < 70; ++depth)
    {
        GameObject* link = MakeGameObject("Link", parent);
        link->Activate();
        parent = TransformOf(link);
    }
    Rigidbody2D* deep = MakeBody("Deep", Vector3f(0, 0, 0), parent);
    // Under link 62 a body is at depth 63, the last list's own depth.
    Rigidbody2D* exact = MakeBody("Exact", Vector3f(0, 0, 0), TransformOf(m_Created[62]));
    List<Rigidbody2D>& last = DefaultScene().depthLists[PhysicsScene2DData::kDepthListCount - 1];
    ASSERT_EQ(last.size(), 2u);
    // The body at depth 70 comes before the one at depth 63, since the shared list keeps the order
    // of insertion and does not sort by depth.
    EXPECT_EQ(last.first()->GetData(), deep) << "insertion order";
    EXPECT_EQ(last.first()->GetNext()->GetData(), exact);
}

// Only x is lost, yet y has to return to 0 as well and the velocity of (1, 1) has to go, because
// the reset covers the whole body.
TEST_F(PhysicsTransformSync2DTest, ABodyThatLostItsPoseIsResetToTheOrigin)
{
    Rigidbody2D* body = MakeBody("Lost", Vector3f(3, 3, 0));
    body->SetVelocity(Vector2f(1, 1));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    body->GetBody()->SetTransform(b2Vec2(nan, 0), 0);
    ASSERT_TRUE(Step());
    // The values are exactly 0, for the reset happens in the write-back, after the solver has
    // applied gravity for this step.
    EXPECT_EQ(TransformOf(body->GetGameObject())->GetPosition().x, 0.0f);
    EXPECT_EQ(TransformOf(body->GetGameObject())->GetPosition().y, 0.0f);
    EXPECT_EQ(body->GetBody()->GetLinearVelocity().x, 0.0f);
}

// The body sync reads a moved node's Rigidbody2D from the node's storage. However the
// component leaves the node, the sync must never reach it again (the address sanitizer
// sees a read of a freed one), and a component that takes its place, or the same one on a
// node in another storage, is the one the move reaches.
TEST_F(PhysicsTransformSync2DTest, TheSyncReachesOnlyTheBodyOnTheMovedTransformNow)
{
    // The ways a component can leave its node or the node can change. The first two and the
    // deactivation leave nobody to follow the Transform; the others name a follower.
    enum Change
    {
        kDestroyed,
        kRemovedThenDestroyed,
        kReplaced,
        kDeactivated,
        kMovedIntoAnotherTree,
        kBecameARoot,
    };
    const struct
    {
        const char* name;
        Change change;
    } cases[] = {
        {"destroyed", kDestroyed},
        {"taken off its game object without deactivation, then destroyed", kRemovedThenDestroyed},
        {"destroyed, and another added in its place", kReplaced},
        {"its game object deactivated", kDeactivated},
        {"its transform moved into another tree", kMovedIntoAnotherTree},
        {"its transform taken out of its tree", kBecameARoot},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* root = MakeGameObject("Root");
        root->Activate();
        Rigidbody2D* body = MakeBody("Body", Vector3f(1, 2, 0), TransformOf(root), kRigidbodyKinematic);
        GameObject* gameObject = body->GetGameObject();
        Transform* transform = TransformOf(gameObject);
        // Starts from a synced state, and the check after it makes sure that the node did keep the
        // body before the change.
        Manager().SyncTransformChanges();
        ASSERT_EQ(TransformChangeDispatch::GetKeptComponent(transform->GetTransformAccess()), body);

        // The component the node should keep after the change, or null. The same variable drives
        // the check of the kept pointer and the one of the position.
        Rigidbody2D* follower = nullptr;
        switch (c.change)
        {
            case kDestroyed:
                DestroyObjectImmediate(body);
                break;
            case kRemovedThenDestroyed:
                // Removal bypasses deactivation, so the node must let go of the component without
                // the body being taken down first.
                gameObject->RemoveComponentAt(size_t(gameObject->GetComponentIndex(body)));
                DestroyObjectImmediate(body);
                break;
            case kReplaced:
                DestroyObjectImmediate(body);
                // The new component is made after the old one was destroyed and may even get its
                // memory; loading it creates its body and registers it on the same node.
                follower = Add<Rigidbody2D>(gameObject);
                follower->ResetToDefaults();
                follower->m_BodyType = kRigidbodyKinematic;
                follower->OnLoaded(kDidLoadFromActivation);
                break;
            case kDeactivated:
                gameObject->Deactivate(kDefaultDeactivate);
                break;
            case kMovedIntoAnotherTree:
            {
                GameObject* other = MakeGameObject("Other");
                other->Activate();
                // Joining another tree gives the Transform a node in that tree's storage, so the
                // kept body has to be set there again.
                transform->SetParent(TransformOf(other));
                follower = body;
                break;
            }
            case kBecameARoot:
                transform->SetParent(nullptr);
                follower = body;
                break;
        }
        ASSERT_NE(transform->GetTransformAccess().hierarchy, nullptr);
        // The move gives the sync a reason to visit the node; without it a stale pointer would
        // never be read.
        transform->SetPosition(Vector3f(7, 3, 0));
        // Checked before the sync, which would otherwise read a freed component.
        ASSERT_EQ(TransformChangeDispatch::GetKeptComponent(transform->GetTransformAccess()), follower);
        Manager().SyncTransformChanges();
        // Without a follower the sync itself is the test: it has to pass over the moved node
        // without touching a component.
        if (follower != nullptr)
        {
            ASSERT_NE(follower->GetBody(), nullptr);
            EXPECT_FLOAT_EQ(follower->GetBody()->GetPosition().x, 7.0f);
            EXPECT_FLOAT_EQ(follower->GetBody()->GetPosition().y, 3.0f);
        }
    }
}

// The solver body stays alive while the node under its component changes, so nothing runs the
// usual registration that comes with making a body.
TEST_F(PhysicsTransformSync2DTest, ALivingBodyOnANewNodeIsReachedByItsMovesAndTheOldNodeLetsItGo)
{
    enum Change
    {
        kMovedToAnotherGameObject,
        kStorageRebuilt,
    };
    const struct
    {
        const char* name;
        Change change;
    } cases[] = {
        {"taken off its game object and added to another, keeping its body", kMovedToAnotherGameObject},
        {"its tree's storage dropped and built anew", kStorageRebuilt},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rigidbody2D* body = MakeBody("Body", Vector3f(1, 2, 0), nullptr, kRigidbodyKinematic);
        GameObject* gameObject = body->GetGameObject();
        Transform* oldTransform = TransformOf(gameObject);
        Manager().SyncTransformChanges();
        // Remembered to prove below that the body was not simply made anew, which would register
        // it in the normal way and hide what is tested.
        const b2Body* const solverBody = body->GetBody();
        ASSERT_NE(solverBody, nullptr);

        Transform* transform = oldTransform;
        switch (c.change)
        {
            case kMovedToAnotherGameObject:
            {
                // Taken off and appended by hand, without destroying or deactivating the component
                // in between.
                gameObject->RemoveComponentAt(size_t(gameObject->GetComponentIndex(body)));
                GameObject* other = MakeGameObject("Other");
                other->Activate();
                other->AppendComponent(body);
                transform = TransformOf(other);
                break;
            }
            case kStorageRebuilt:
                // Dropping the storage loses what its nodes kept. Rebuilding gives the same
                // Transform a new node that has to learn of the body again.
                oldTransform->GetRoot()->ClearHierarchy();
                oldTransform->RebuildHierarchy();
                break;
        }
        ASSERT_EQ(body->GetBody(), solverBody) << "the body lives on";
        ASSERT_NE(transform->GetTransformAccess().hierarchy, nullptr);
        EXPECT_EQ(TransformChangeDispatch::GetKeptComponent(transform->GetTransformAccess()), body);
        if (transform != oldTransform)
        {
            EXPECT_EQ(TransformChangeDispatch::GetKeptComponent(oldTransform->GetTransformAccess()), nullptr);
            // Moves the abandoned node as well. If the sync still linked it to the body, (-4, -5)
            // could end up there instead of (7, 3).
            oldTransform->SetPosition(Vector3f(-4, -5, 0));
        }
        transform->SetPosition(Vector3f(7, 3, 0));
        // Holds half the angle: sine and cosine of 0.25 make a turn of 0.5 radians about z, the
        // value expected below.
        transform->SetRotation(Quaternionf(0, 0, std::sin(0.25f), std::cos(0.25f)));
        Manager().SyncTransformChanges();
        EXPECT_FLOAT_EQ(body->GetBody()->GetPosition().x, 7.0f);
        EXPECT_FLOAT_EQ(body->GetBody()->GetPosition().y, 3.0f);
        EXPECT_NEAR(body->GetBody()->GetAngle(), 0.5f, 1e-5f);
        if (transform != oldTransform)
        {
            // The sync that met the old node's move found no body there and let its interest go.
            const TransformAccess old = oldTransform->GetTransformAccess();
            // Letting go has to cover the whole group at once, these four change systems and the
            // hierarchy system after them.
            for (const char* name : {"m_RigidbodyTransformChangeSystemHandle_T", "m_RigidbodyTransformChangeSystemHandle_R",
                                     "m_RigidbodyTransformChangeSystemHandle_S", "m_RigidbodyTransformChangeSystemHandle_Anim"})
            {
                const TransformChangeSystemHandle system = ChangeSystemNamed(name);
                ASSERT_NE(system, -1) << name;
                EXPECT_FALSE(GetTransformChangeDispatch()->IsSystemInterested(*old.hierarchy, old.index, system)) << name;
            }
            const TransformHierarchyChangeSystemHandle parentSystem = HierarchySystemNamed("m_RigidbodyTransformChangeParentHierarchy");
            ASSERT_NE(parentSystem, -1);
            EXPECT_FALSE(GetTransformHierarchyChangeDispatch()->IsSystemInterested(*old.hierarchy, old.index, parentSystem));
            // The counter-check: the node that carries the body now must still be watched.
            EXPECT_TRUE(GetTransformChangeDispatch()->IsSystemInterested(*transform->GetTransformAccess().hierarchy, transform->GetTransformAccess().index,
                                                                         ChangeSystemNamed("m_RigidbodyTransformChangeSystemHandle_T")));
        }
    }
}

// Each round rebuilds the storage under a registered collider, makes one change and compares the
// resulting box with numbers worked out in its body's space.
TEST_F(PhysicsTransformSync2DTest, ACollidersNodeInARebuiltStorageStillMovesItsShapesAndLetsGoWhenTheColliderIsDestroyed)
{
    // Where the body is in relation to the collider: nowhere, on the parent GameObject or on the
    // same one.
    enum Holder
    {
        kNoBody,
        kBodyOnParent,
        kBodyOnOwnNode,
    };
    enum Change
    {
        kMoved,
        kScaled,
        kPutUnderABody,
    };
    // The centre and half height are the box's after the change, in its body's space (the
    // world's for a static collider).
    const struct
    {
        const char* name;
        Holder holder;
        Change change;
        Vector2f centre;
        float halfHeight;
    } cases[] = {
        {"a static collider, moved", kNoBody, kMoved, Vector2f(5, -1), 0.5f},
        {"a static collider, scaled", kNoBody, kScaled, Vector2f(0, 0), 1.0f},
        {"a static collider, put under a body", kNoBody, kPutUnderABody, Vector2f(0, 0), 0.5f},
        {"a collider on a child of a body, moved", kBodyOnParent, kMoved, Vector2f(4, -3), 0.5f},
        {"a collider on a child of a body, scaled", kBodyOnParent, kScaled, Vector2f(0, 0), 1.0f},
        {"a collider on a body's own node, scaled", kBodyOnOwnNode, kScaled, Vector2f(0, 0), 1.0f},
    };
    TransformChangeDispatch& changes = *GetTransformChangeDispatch();
    TransformHierarchyChangeDispatch& hierarchies = *GetTransformHierarchyChangeDispatch();
    const TransformChangeSystemHandle shapeSystem = ChangeSystemNamed("m_ColliderTransformChangeSystemHandle_TRS");
    const TransformHierarchyChangeSystemHandle parentSystem = HierarchySystemNamed("m_ColliderTransformChangeParentHierarchy");
    ASSERT_NE(shapeSystem, -1);
    ASSERT_NE(parentSystem, -1);

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rigidbody2D* body = c.holder == kNoBody ? nullptr : MakeBody("Body", Vector3f(1, 2, 0), nullptr, kRigidbodyKinematic);
        // Uses the body's own GameObject when the case asks for it; otherwise null, and a separate
        // GameObject is made below, under the body if there is one.
        GameObject* gameObject = body != nullptr && c.holder == kBodyOnOwnNode ? body->GetGameObject() : nullptr;
        if (gameObject == nullptr)
        {
            gameObject = MakeGameObject("Collider", body != nullptr ? TransformOf(body->GetGameObject()) : nullptr);
            // Puts the collider at its parent's origin, so a box that is only scaled keeps its
            // centre at (0, 0) in the body's space.
            TransformOf(gameObject)->SetLocalPosition(Vector3f(0, 0, 0));
            gameObject->Activate();
        }
        Transform* transform = TransformOf(gameObject);
        BoxCollider2D* box = AddCollider<BoxCollider2D>(gameObject);
        Manager().SyncTransformChanges();
        ASSERT_EQ(box->GetFixtures().size(), 1u);

        // Rebuilt twice: a node registered again stays registered once.
        for (int rebuild = 0; rebuild < 2; ++rebuild)
        {
            transform->GetRoot()->ClearHierarchy();
            transform->RebuildHierarchy();
        }
        ASSERT_NE(transform->GetTransformAccess().hierarchy, nullptr);
        // The count must stay at 1 through both rebuilds. Counted again, the collider would leave
        // a registration and a watched node behind when it is destroyed.
        EXPECT_EQ(Manager().GetRegisteredColliderCount(gameObject->GetInstanceID()), 1);

        // A collider without a Rigidbody2D has its fixtures on the scene's ground body, whose
        // space is the world's.
        const b2Body* expectedBody = body != nullptr ? body->GetBody() : DefaultScene().GetGroundBody();
        switch (c.change)
        {
            case kMoved:
            {
                // The centre is in the space of the body, which stands at (1, 2).
                const Vector3f bodyPosition = body != nullptr ? Vector3f(1, 2, 0) : Vector3f(0, 0, 0);
                // For the child of a body the centre (4, -3) plus the body's (1, 2) is the world
                // position (5, -1), and the sync has to turn it back into (4, -3).
                transform->SetPosition(Vector3f(c.centre.x, c.centre.y, 0) + bodyPosition);
                break;
            }
            case kScaled:
                // Twice the height makes the box's half height 1 instead of 0.5 and leaves its
                // centre where it is.
                transform->SetLocalScale(Vector3f(1, 2, 1));
                break;
            case kPutUnderABody:
            {
                // The new parent stands at the origin, as the collider does, so the expected
                // centre stays (0, 0) and only the body changes.
                Rigidbody2D* holder = MakeBody("Holder", Vector3f(0, 0, 0), nullptr, kRigidbodyKinematic);
                transform->SetParent(TransformOf(holder->GetGameObject()));
                expectedBody = holder->GetBody();
                // The collider finds its new body as it is reparented, before any sync.
                ASSERT_EQ(box->GetFixtures().size(), 1u);
                EXPECT_EQ(box->GetFixtures()[0]->GetBody(), expectedBody);
                break;
            }
        }
        Manager().SyncTransformChanges();

        ASSERT_EQ(box->GetFixtures().size(), 1u);
        EXPECT_EQ(box->GetFixtures()[0]->GetBody(), expectedBody);
        const b2PolygonShape& shape = *static_cast<const b2PolygonShape*>(box->GetFixtures()[0]->GetShape());
        float top = 0;
        // The largest vertical distance of a corner from the centre, which for this upright box is
        // its half height.
        for (int32_t v = 0; v < shape.m_count; ++v)
            top = std::max(top, std::fabs(shape.m_vertices[v].y - shape.m_centroid.y));
        EXPECT_NEAR(shape.m_centroid.x, c.centre.x, 1e-4f);
        EXPECT_NEAR(shape.m_centroid.y, c.centre.y, 1e-4f);
        EXPECT_NEAR(top, c.halfHeight, 1e-4f);

        // A destroyed collider leaves no registration and no interest on its node.
        DestroyObjectImmediate(box);
        const TransformAccess access = transform->GetTransformAccess();
        EXPECT_EQ(Manager().GetRegisteredColliderCount(gameObject->GetInstanceID()), 0);
        EXPECT_FALSE(changes.IsSystemInterested(*access.hierarchy, access.index, shapeSystem));
        EXPECT_FALSE(hierarchies.IsSystemInterested(*access.hierarchy, access.index, parentSystem));
        // One more move and sync after the collider is gone, so a leftover link to it would be
        // followed here.
        transform->SetPosition(Vector3f(9, 9, 0));
        Manager().SyncTransformChanges();
    }
}

// A collider that arrives while its tree has no storage registers without a node to set
// its interest on; the node the next storage gives its transform still reaches its shapes.
TEST_F(PhysicsTransformSync2DTest, AColliderAddedWhileItsTreeHasNoStorageStillMovesItsShapesOnceTheTreeIsBuilt)
{
    // The centres are in the body's space. Both cases move the Transform to the world position (5,
    // -1), which for the body at (1, 2) is (4, -3).
    const struct
    {
        const char* name;
        bool onAChildOfABody;
        Vector2f centre;
    } cases[] = {
        {"a static collider", false, Vector2f(5, -1)},
        {"a collider on a child of a body", true, Vector2f(4, -3)},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rigidbody2D* body = c.onAChildOfABody ? MakeBody("Body", Vector3f(1, 2, 0), nullptr, kRigidbodyKinematic) : nullptr;
        GameObject* gameObject = MakeGameObject("Collider", body != nullptr ? TransformOf(body->GetGameObject()) : nullptr);
        Transform* transform = TransformOf(gameObject);
        transform->SetLocalPosition(Vector3f(0, 0, 0));
        gameObject->Activate();
        Manager().SyncTransformChanges();

        // The order is the point of the test: storage dropped, collider added, storage rebuilt.
        // The collider is counted at its registration, and the count is what makes the rebuilt
        // node watched.
        transform->GetRoot()->ClearHierarchy();
        BoxCollider2D* box = AddCollider<BoxCollider2D>(gameObject);
        EXPECT_EQ(Manager().GetRegisteredColliderCount(gameObject->GetInstanceID()), 1);
        // The shapes are made even without storage, so what remains open is whether a later move
        // reaches them.
        ASSERT_EQ(box->GetFixtures().size(), 1u);
        transform->RebuildHierarchy();

        const Vector3f bodyPosition = body != nullptr ? Vector3f(1, 2, 0) : Vector3f(0, 0, 0);
        transform->SetPosition(Vector3f(c.centre.x, c.centre.y, 0) + bodyPosition);
        // Reaches the box only if the rebuilt node was given the collider's interest; otherwise
        // the centre would stay at (0, 0).
        Manager().SyncTransformChanges();

        ASSERT_EQ(box->GetFixtures().size(), 1u);
        const b2PolygonShape& shape = *static_cast<const b2PolygonShape*>(box->GetFixtures()[0]->GetShape());
        EXPECT_NEAR(shape.m_centroid.x, c.centre.x, 1e-4f);
        EXPECT_NEAR(shape.m_centroid.y, c.centre.y, 1e-4f);
        DestroyObjectImmediate(box);
    }
}

// A collider or a body destroyed while its tree has no storage takes its interest off what
// the transform kept from the cleared storage: the node the next storage gives the
// transform is watched by none of its systems.
TEST_F(PhysicsTransformSync2DTest, AColliderOrBodyDestroyedWhileItsTreeHasNoStorageLeavesNoInterestOnTheNextNode)
{
    // Lists the systems of each component kind by name, since a body is watched by five of them
    // and a collider by two.
    const struct
    {
        const char* name;
        bool body;
        std::vector<const char*> changeSystems;
        const char* hierarchySystem;
    } cases[] = {
        {"a collider destroyed", false, {"m_ColliderTransformChangeSystemHandle_TRS"}, "m_ColliderTransformChangeParentHierarchy"},
        {"a body destroyed", true,
         {"m_RigidbodyTransformChangeSystemHandle_T", "m_RigidbodyTransformChangeSystemHandle_R", "m_RigidbodyTransformChangeSystemHandle_S",
          "m_RigidbodyTransformChangeSystemHandle_Anim"},
         "m_RigidbodyTransformChangeParentHierarchy"},
    };
    TransformChangeDispatch& changes = *GetTransformChangeDispatch();
    TransformHierarchyChangeDispatch& hierarchies = *GetTransformHierarchyChangeDispatch();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* parent = MakeGameObject("Parent");
        parent->Activate();
        // Held by its base type, so that the destruction below is the same line for a collider and
        // a body.
        Nuvro::Component* component = nullptr;
        GameObject* gameObject = nullptr;
        if (c.body)
        {
            Rigidbody2D* body = MakeBody("Body", Vector3f(1, 2, 0), TransformOf(parent));
            component = body;
            gameObject = body->GetGameObject();
        }
        else
        {
            gameObject = MakeGameObject("Collider", TransformOf(parent));
            gameObject->Activate();
            component = AddCollider<BoxCollider2D>(gameObject);
        }
        Transform* transform = TransformOf(gameObject);
        Manager().SyncTransformChanges();
        const TransformHierarchyChangeSystemHandle hierarchySystem = HierarchySystemNamed(c.hierarchySystem);
        ASSERT_NE(hierarchySystem, -1);
        const TransformAccess before = transform->GetTransformAccess();
        // Makes sure that the interest was there to begin with; without this the checks at the end
        // could pass for a node that was never watched.
        ASSERT_TRUE(hierarchies.IsSystemInterested(*before.hierarchy, before.index, hierarchySystem));

        transform->GetRoot()->ClearHierarchy();
        // Destroyed between clearing and rebuilding, when there is no node to switch off; the
        // interest the Transform remembers has to be switched off instead.
        DestroyObjectImmediate(component);
        transform->RebuildHierarchy();

        const TransformAccess after = transform->GetTransformAccess();
        ASSERT_NE(after.hierarchy, nullptr);
        for (const char* name : c.changeSystems)
        {
            const TransformChangeSystemHandle system = ChangeSystemNamed(name);
            ASSERT_NE(system, -1) << name;
            EXPECT_FALSE(changes.IsSystemInterested(*after.hierarchy, after.index, system)) << name;
        }
        EXPECT_FALSE(hierarchies.IsSystemInterested(*after.hierarchy, after.index, hierarchySystem));
        // Moves the new node once more, so that the sync would visit it if an interest had been
        // left.
        transform->SetPosition(Vector3f(9, 9, 0));
        Manager().SyncTransformChanges();
    }
}

// No step or sync runs between the reparenting and the checks, so the parent body and the depth
// have to be brought up to date by the reparenting itself.
TEST_F(PhysicsTransformSync2DTest, ReparentingUnderABodyNamesItAsParent)
{
    Rigidbody2D* parent = MakeBody("Parent");
    Rigidbody2D* child = MakeBody("Child", Vector3f(0, 2, 0));
    ASSERT_EQ(child->GetParentRigidbody(), nullptr);
    TransformOf(child->GetGameObject())->SetParent(TransformOf(parent->GetGameObject()));
    EXPECT_EQ(child->GetParentRigidbody(), parent);
    // One level further down, the body has moved from list 0 to list 1, which keeps it behind its
    // parent in the write-back.
    EXPECT_EQ(DefaultScene().depthLists[1].first()->GetData(), child);
}

// A collider's shapes sit in its body's frame: a move of the position alone leaves them as
// they are, while a rotation out of the plane or a scale, of the body or of its parent,
// reshapes them in the same sync, also when the position moves with it.
TEST_F(PhysicsTransformSync2DTest, ColliderShapesFollowTiltAndScaleButNotAMoveAlone)
{
    // Each case gives the move's target, body or parent, its rotation and scale, and the half
    // height the box then shows in the plane.
    struct Case
    {
        const char* name;
        bool onParent;
        Quaternionf rotation;
        Vector3f scale;
        float halfHeight;
    };
    const Quaternionf level(0, 0, 0, 1);
    // A box of half height 0.5 tilted by 60 degrees about x appears with 0.5 * cos(60 degrees) =
    // 0.25 in the plane.
    const Quaternionf tilt = AxisAngleToQuaternion(Vector3f(1, 0, 0), 60.0f * 0.017453292f);
    const Case cases[] = {
        {"moved only", false, level, Vector3f(1, 1, 1), 0.5f},
        {"moved and scaled", false, level, Vector3f(1, 2, 1), 1.0f},
        {"moved and tilted", false, tilt, Vector3f(1, 1, 1), 0.25f},
        {"parent tilted", true, tilt, Vector3f(1, 1, 1), 0.25f},
        {"parent scaled", true, level, Vector3f(1, 2, 1), 1.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GameObject* parent = MakeGameObject("Parent", nullptr);
        parent->Activate();
        Rigidbody2D* body = MakeBody("Body", Vector3f(0, 0, 0), TransformOf(parent));
        body->SetGravityScale(0);
        BoxCollider2D* box = AddCollider<BoxCollider2D>(body->GetGameObject());
        Manager().SyncTransformChanges();
        ASSERT_EQ(box->GetFixtures().size(), 1u);

        Transform* moved = TransformOf(c.onParent ? parent : body->GetGameObject());
        // Position, rotation and scale change before a single sync, so the position-only shortcut
        // must see that the others changed too. In the first case rotation and scale are set to
        // the values they already had.
        moved->SetPosition(Vector3f(3, 4, 0));
        moved->SetRotation(c.rotation);
        moved->SetLocalScale(c.scale);
        Manager().SyncTransformChanges();

        ASSERT_EQ(box->GetFixtures().size(), 1u);
        const b2PolygonShape& shape = *static_cast<const b2PolygonShape*>(box->GetFixtures()[0]->GetShape());
        float top = 0;
        for (int32_t v = 0; v < shape.m_count; ++v)
            top = std::max(top, std::fabs(shape.m_vertices[v].y));
        EXPECT_NEAR(top, c.halfHeight, 1e-4f);
        // The body sits at its parent's origin, so it ends at (3, 4) whichever of the two was
        // moved, tilted or scaled.
        EXPECT_FLOAT_EQ(body->GetBody()->GetPosition().x, 3.0f);
        EXPECT_FLOAT_EQ(body->GetBody()->GetPosition().y, 4.0f);
    }
}

// A body moved through its Transform rebuilds what its constraints hold at the new place:
// the joints of frozen positions anchor where the body now is, and a fixed rotation set on
// the body behind the constraints' back follows the constraints again.
TEST_F(PhysicsTransformSync2DTest, AMovedBodyRebuildsItsConstraintsWhereItNowIs)
{
    // The last flag is what the solver body must report after the move, and the two joint flags
    // say which axes must be held.
    struct Case
    {
        const char* name;
        int32_t constraints;
        bool fixedRotationSetOnBody;
        bool jointX;
        bool jointY;
        bool fixedRotation;
    };
    const Case cases[] = {
        {"free", 0, false, false, false, false},
        {"position x frozen", kFreezePositionX, false, true, false, false},
        {"position y frozen", kFreezePositionY, false, false, true, false},
        {"both positions frozen", kFreezePositionX | kFreezePositionY, false, true, true, false},
        {"rotation frozen", kFreezeRotation, false, false, false, true},
        {"free, fixed rotation set on the body", 0, true, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Rigidbody2D* body = MakeConstrainedBox(c.constraints);
        // Sets the flag on the solver body while the constraints still leave rotation free; the
        // move has to notice the mismatch and clear it.
        if (c.fixedRotationSetOnBody)
            body->GetBody()->SetFixedRotation(true);
        // Uses up the changes from the setup, so that the sync after the move handles that move
        // alone.
        Manager().SyncTransformChanges();

        TransformOf(body->GetGameObject())->SetPosition(Vector3f(3, 4, 0));
        Manager().SyncTransformChanges();

        EXPECT_EQ(body->GetBody()->IsFixedRotation(), c.fixedRotation);
        // Joint 0 holds x and joint 1 holds y, in the order of the case's flags.
        const bool expected[2] = {c.jointX, c.jointY};
        for (int axis = 0; axis < 2; ++axis)
        {
            SCOPED_TRACE(axis);
            b2Joint* joint = body->GetConstraintJoint(axis);
            // Asserted rather than expected, because the anchor is read from the joint below.
            ASSERT_EQ(joint != nullptr, expected[axis]);
            if (joint == nullptr)
                continue;
            // A joint kept from before the move would still hold the ground at (0, 0) and pull the
            // body back there.
            EXPECT_FLOAT_EQ(joint->GetAnchorA().x, 3.0f) << "the ground's anchor is where the body now is";
            EXPECT_FLOAT_EQ(joint->GetAnchorA().y, 4.0f);
        }
    }
}

// Constraints changed while the world was stepping are only stored (the joints cannot be
// touched then); the body's next move through its Transform applies them.
TEST_F(PhysicsTransformSync2DTest, ConstraintsStoredWhileTheWorldSteppedApplyAtTheNextMove)
{
    // Holds the constraints in force first, the value stored over them afterwards, and the joints
    // and fixed rotation that the stored value calls for.
    struct Case
    {
        const char* name;
        int32_t applied;
        int32_t stored;
        bool jointX;
        bool jointY;
        bool fixedRotation;
    };
    const Case cases[] = {
        {"both positions freed", kFreezePositionX | kFreezePositionY, 0, false, false, false},
        {"position x freed", kFreezePositionX | kFreezePositionY, kFreezePositionY, false, true, false},
        {"position y frozen", 0, kFreezePositionY, false, true, false},
        {"rotation freed", kFreezeRotation, 0, false, false, false},
        {"rotation frozen", 0, kFreezeRotation, false, false, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Applies the first value in full, so the joints and the rotation flag really exist before
        // the stored value contradicts them.
        Rigidbody2D* body = MakeConstrainedBox(c.applied);
        Manager().SyncTransformChanges();
        // What SetConstraints leaves when the world is locked: the value, not its joints.
        body->m_Constraints = c.stored;

        TransformOf(body->GetGameObject())->SetPosition(Vector3f(3, 4, 0));
        Manager().SyncTransformChanges();

        // The stored value decides alone: what it frees must lose its joint or flag, and what it
        // freezes must gain it.
        EXPECT_EQ(body->GetBody()->IsFixedRotation(), c.fixedRotation);
        EXPECT_EQ(body->GetConstraintJoint(0) != nullptr, c.jointX);
        EXPECT_EQ(body->GetConstraintJoint(1) != nullptr, c.jointY);
    }
}

// A sleeping body moved through its Transform wakes at the sync, whatever colliders it has:
// with one collider the collider's refresh is what wakes it.
TEST_F(PhysicsTransformSync2DTest, ASleepingBodyMovedThroughItsTransformWakes)
{
    // Varies how many colliders the refresh has to handle and where they are, since waking must
    // not depend on any of it.
    struct Case
    {
        const char* name;
        int32_t bodyType;
        int colliders;
        bool colliderOnChild;
        bool colliderDisabled;
    };
    const Case cases[] = {
        {"no collider", kRigidbodyDynamic, 0, false, false},
        {"one collider", kRigidbodyDynamic, 1, false, false},
        {"one collider, kinematic", kRigidbodyKinematic, 1, false, false},
        {"one collider on a child", kRigidbodyDynamic, 1, true, false},
        {"one collider, disabled", kRigidbodyDynamic, 1, false, true},
        {"two colliders", kRigidbodyDynamic, 2, false, false},
    };
    float x = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Each round's body gets its own place 10 units further on, clear of the bodies left by
        // earlier rounds.
        x += 10;
        Rigidbody2D* body = MakeBody("Body", Vector3f(x, 0, 0), nullptr, c.bodyType);
        body->SetGravityScale(0);
        GameObject* holder = body->GetGameObject();
        if (c.colliderOnChild)
        {
            holder = MakeGameObject("Child", TransformOf(body->GetGameObject()));
            holder->Activate();
        }
        for (int i = 0; i < c.colliders; ++i)
        {
            BoxCollider2D* collider = AddCollider<BoxCollider2D>(holder);
            if (c.colliderDisabled)
                collider->SetEnabled(false);
        }
        Manager().SyncTransformChanges();
        // Put to sleep after the setup is synced, so a wake-up seen later can only come from the
        // move below.
        body->GetBody()->SetAwake(false);
        ASSERT_FALSE(body->GetBody()->IsAwake());

        TransformOf(body->GetGameObject())->SetPosition(Vector3f(x, 4, 0));
        Manager().SyncTransformChanges();

        // The position is checked as well, to show that the sync really set the body and did not
        // merely wake it.
        EXPECT_FLOAT_EQ(body->GetBody()->GetPosition().y, 4.0f);
        EXPECT_TRUE(body->GetBody()->IsAwake());
    }
}
// Whether a body's colliders all follow it is kept between syncs: every change of a collider
// on its GameObject that can turn the answer has to be heard. Each case starts from an answer
// already given and turns it; an edge collider without points is an enabled collider with no
// shapes, so it keeps the answer false while it is enabled on the body's GameObject.
TEST_F(PhysicsTransformSync2DTest, WhetherABodysCollidersAllFollowItIsAskedAgainAfterEveryChangeThatTurnsIt)
{
    enum Change
    {
        kAddEmpty,
        kAddEmptyOnChild,
        kEnableEmpty,
        kDisableEmpty,
        kDestroyEmpty,
        kGiveEmptyPoints,
        kDeactivate,
    };
    // The answers before and after are those for the colliders on the body's own GameObject, which
    // is why an empty collider on a child leaves it true.
    struct Case
    {
        const char* name;
        bool startWithEmpty;
        bool emptyStartsDisabled;
        Change change;
        bool before;
        bool after;
    };
    const Case cases[] = {
        {"a collider without shapes added", false, false, kAddEmpty, true, false},
        {"a collider without shapes added on a child", false, false, kAddEmptyOnChild, true, true},
        {"a collider without shapes enabled", true, true, kEnableEmpty, true, false},
        {"a collider without shapes disabled", true, false, kDisableEmpty, false, true},
        {"a collider without shapes destroyed", true, false, kDestroyEmpty, false, true},
        {"a collider without shapes given its points", true, false, kGiveEmptyPoints, false, true},
        {"the GameObject deactivated", false, false, kDeactivate, true, false},
    };
    float x = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        x += 10;
        Rigidbody2D* body = MakeBody("Body", Vector3f(x, 0, 0), nullptr, kRigidbodyKinematic);
        GameObject* gameObject = body->GetGameObject();
        AddCollider<BoxCollider2D>(gameObject);
        // The points are cleared and the enabled state is set before loading, so the collider
        // comes up without ever making a shape or counting as enabled for a moment.
        auto addEmpty = [&](GameObject* holder, bool disabled) {
            EdgeCollider2D* edge = Add<EdgeCollider2D>(holder);
            edge->ResetToDefaults();
            edge->m_Points.clear();
            edge->SetEnabledInternal(!disabled);
            // Loads as part of an activation only if the holder is active.
            edge->OnLoaded(holder->IsActiveInHierarchy() ? kDidLoadFromActivation : kDefaultAwakeFromLoad);
            return edge;
        };
        EdgeCollider2D* empty = c.startWithEmpty ? addEmpty(gameObject, c.emptyStartsDisabled) : nullptr;
        if (empty != nullptr)
        {
            // Guards the premise: with shapes of its own, the edge would follow the body and could
            // not make the answer false.
            ASSERT_TRUE(empty->GetFixtures().empty());
        }
        // The answer is first given by a sync of a move by position alone, as the benchmark's
        // moves are.
        TransformOf(gameObject)->SetPosition(Vector3f(x, 1, 0));
        Manager().SyncTransformChanges();
        // Asked with the current attachment generation, as the sync does, so the kept answer is
        // used unless a collider has changed since.
        ASSERT_EQ(body->CollidersAllOnBody(Collider2D::GetAttachmentGeneration()), c.before);

        switch (c.change)
        {
            case kAddEmpty:
                addEmpty(gameObject, false);
                break;
            case kAddEmptyOnChild:
            {
                GameObject* child = MakeGameObject("Child", TransformOf(gameObject));
                child->Activate();
                addEmpty(child, false);
                break;
            }
            case kEnableEmpty:
                empty->SetEnabled(true);
                break;
            case kDisableEmpty:
                empty->SetEnabled(false);
                break;
            case kDestroyEmpty:
                DestroyObjectImmediate(empty);
                break;
            case kGiveEmptyPoints:
            {
                const Vector2f points[2] = {Vector2f(-1, 0), Vector2f(1, 0)};
                // Two points make one edge, so the collider now has a fixture on the body and the
                // answer turns true.
                ASSERT_TRUE(empty->SetPoints(points, 2));
                break;
            }
            case kDeactivate:
                gameObject->Deactivate(kDefaultDeactivate);
                break;
        }
        // Asked right after the change and before another sync, when an answer kept from before
        // would still be the old one.
        EXPECT_EQ(body->CollidersAllOnBody(Collider2D::GetAttachmentGeneration()), c.after);
        // A deactivated GameObject ends here; the others are moved again to show that a sync
        // agrees with the answer and moves the body either way.
        if (gameObject->IsActiveInHierarchy())
        {
            TransformOf(gameObject)->SetPosition(Vector3f(x, 2, 0));
            Manager().SyncTransformChanges();
            EXPECT_EQ(body->CollidersAllOnBody(Collider2D::GetAttachmentGeneration()), c.after);
            EXPECT_FLOAT_EQ(body->GetBody()->GetPosition().y, 2.0f);
        }
    }
}

// A moved body's refresh refilters the fixtures of the colliders it holds, so that their
// contacts ask the filter again at the next step. What it refilters is kept between syncs
// while no collider changes: each case first lets a move draw it, then changes the colliders,
// and a later move has to reach exactly the colliders on the body then. A trigger zone under
// everything touches every collider; its pairs are ignored without a refilter, so a contact
// that is gone after the move's step was refiltered and one that stays was not. Where the
// change frees the only fixture the body held, a bystander collider on another body is made
// after it and takes the freed fixture's memory, so that a refresh through the freed fixture
// would reach the bystander; elsewhere it is made first, since making a collider is itself a
// change that every body hears. A fixture removed on its own leaves a change that nothing
// after it counts, so its memory goes to a fixture made below the colliders instead.
TEST_F(PhysicsTransformSync2DTest, AMovedBodysRefreshReachesTheCollidersItHoldsAfterEveryChange)
{
    // The changes cover colliders that join, leave or switch bodies, and fixtures that change
    // under a collider that stays.
    enum Change
    {
        kAdd,
        kAddOnChild,
        kAddThenDestroyFirst,
        kEnableOtherThenDisableFirst,
        kMoveChildToOtherBody,
        kDestroyChild,
        kDeactivateAndActivateBody,
        kUseFirstByEffector,
        kSplitFirstShape,
        kAddFixtureToFirst,
        kRemoveFirstsFixture,
    };
    // The last two flags say whether the move must refilter the collider. False for one that still
    // exists means that its contact has to survive.
    struct Case
    {
        const char* name;
        Change change;
        bool firstOnChild;
        bool bystanderAfterChange;
        bool firstRefreshed;
        bool secondRefreshed;
    };
    const Case cases[] = {
        {"a collider added", kAdd, false, false, true, true},
        {"a collider added on a child", kAddOnChild, false, false, true, true},
        {"the collider destroyed after another was added", kAddThenDestroyFirst, false, false, false, true},
        {"the collider disabled after another was enabled", kEnableOtherThenDisableFirst, false, false, false, true},
        {"the collider's child moved under another body", kMoveChildToOtherBody, true, false, false, false},
        {"the collider's child destroyed", kDestroyChild, true, true, false, false},
        {"the body destroyed and made again", kDeactivateAndActivateBody, false, true, true, false},
        {"the collider taken up by an effector", kUseFirstByEffector, false, false, false, false},
        {"the collider's shape made of several pieces", kSplitFirstShape, false, false, true, false},
        {"a fixture added to the collider", kAddFixtureToFirst, false, false, true, false},
        {"the collider's only fixture removed", kRemoveFirstsFixture, false, false, false, false},
    };
    auto ignoreAgainst = [](const Collider2D* collider, const Collider2D* zone) {
        const int32_t a = collider->GetInstanceID(), b = zone->GetInstanceID();
        // Pairs are stored with the smaller ID first, so 12 and 7 are entered as (7, 12) whichever
        // collider is named first.
        DefaultScene().ignoredColliderPairs.insert(a < b ? std::make_pair(a, b) : std::make_pair(b, a));
    };
    // Looks through the world's contacts by the collider pointer each fixture carries, in both
    // orders, since either side can be fixture A.
    auto inContact = [](const Collider2D* collider, const Collider2D* zone) {
        for (b2Contact* contact = DefaultScene().GetWorld()->GetContactList(); contact != nullptr; contact = contact->GetNext())
        {
            const uintptr_t a = FixtureUserPointer(*contact->GetFixtureA()), b = FixtureUserPointer(*contact->GetFixtureB());
            if ((a == uintptr_t(collider) && b == uintptr_t(zone)) || (a == uintptr_t(zone) && b == uintptr_t(collider)))
                return true;
        }
        return false;
    };
    float x = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The zones are 30 wide, so at 100 apart the zone of one round never reaches the bodies of
        // another.
        x += 100;
        GameObject* zoneObject = MakeGameObject("Zone");
        TransformOf(zoneObject)->SetPosition(Vector3f(x, 0, 0));
        zoneObject->Activate();
        BoxCollider2D* zone = Add<BoxCollider2D>(zoneObject);
        zone->ResetToDefaults();
        // Reaches 15 to each side of x, which covers both the body at x and the other one at x +
        // 6.
        zone->m_Size = Vector2f(30, 4);
        zone->m_IsTrigger = true;
        zone->OnLoaded(kDidLoadFromActivation);
        auto makeBody = [&](const char* name, float offset) {
            Rigidbody2D* body = MakeBody(name, Vector3f(x + offset, 0, 0));
            body->SetGravityScale(0);
            return body;
        };
        Rigidbody2D* body = makeBody("Body", 0);
        GameObject* gameObject = body->GetGameObject();
        Rigidbody2D* other = makeBody("Other", 6);
        GameObject* child = nullptr;
        if (c.firstOnChild)
        {
            child = MakeGameObject("Child", TransformOf(gameObject));
            TransformOf(child)->SetPosition(Vector3f(x, 0, 0));
            child->Activate();
        }
        // A square's one fixture, and an L that the shape making cuts into several.
        const Vector2f square[] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        // The inner corner at (0, 0) makes this outline concave, and a Box2D polygon has to be
        // convex, so one fixture cannot hold it.
        const Vector2f ell[] = {{-1, -1}, {1, -1}, {1, 0}, {0, 0}, {0, 1}, {-1, 1}};
        PolygonCollider2D* polygon = nullptr;
        Collider2D* first = nullptr;
        if (c.change == kSplitFirstShape)
        {
            polygon = AddCollider<PolygonCollider2D>(gameObject);
            ASSERT_TRUE(polygon->SetPoints(square, std::size(square)));
            ASSERT_EQ(polygon->GetFixtures().size(), 1u);
            first = polygon;
        }
        else
            first = AddCollider<BoxCollider2D>(child != nullptr ? child : gameObject);
        BoxCollider2D* second = nullptr;
        if (c.change == kEnableOtherThenDisableFirst)
        {
            second = AddCollider<BoxCollider2D>(gameObject);
            // Exists but is disabled while the refresh list is first drawn, so enabling it later
            // is the change that has to be heard.
            second->SetEnabled(false);
        }
        // Belongs to another body, so no refresh of the moved body may reach it; its contact must
        // last in all cases.
        BoxCollider2D* bystander = c.bystanderAfterChange ? nullptr : AddCollider<BoxCollider2D>(other->GetGameObject());
        b2Fixture* stray = nullptr;
        ASSERT_TRUE(Step());
        // A small move by position alone makes the body draw up what it refilters; the cases then
        // have something stale to be caught with.
        TransformOf(gameObject)->SetPosition(Vector3f(x + 0.01f, 0, 0));
        Manager().SyncTransformChanges();
        ASSERT_TRUE(Step());

        switch (c.change)
        {
            case kAdd:
                second = AddCollider<BoxCollider2D>(gameObject);
                break;
            case kAddOnChild:
            {
                GameObject* holder = MakeGameObject("Holder", TransformOf(gameObject));
                TransformOf(holder)->SetPosition(Vector3f(x + 0.01f, 0, 0));
                holder->Activate();
                second = AddCollider<BoxCollider2D>(holder);
                break;
            }
            case kAddThenDestroyFirst:
                second = AddCollider<BoxCollider2D>(gameObject);
                // The collider the list was drawn from goes while a new one is present, so a stale
                // list would hold a freed fixture and miss a living one.
                DestroyObjectImmediate(first);
                first = nullptr;
                break;
            case kEnableOtherThenDisableFirst:
                second->SetEnabled(true);
                first->SetEnabled(false);
                first = nullptr;
                break;
            case kMoveChildToOtherBody:
                // The collider lives on with its fixture on the other body, so the first body's
                // next refresh must leave it alone.
                TransformOf(child)->SetParent(TransformOf(other->GetGameObject()));
                ASSERT_EQ(first->GetFixtures().size(), 1u);
                ASSERT_EQ(first->GetFixtures()[0]->GetBody(), other->GetBody());
                break;
            case kDestroyChild:
                DestroyGameObject(child);
                first = nullptr;
                break;
            case kDeactivateAndActivateBody:
                // Only half of the change: activation waits until the bystander has been made, so
                // that the body's freed fixture memory is taken by then.
                gameObject->Deactivate(kDefaultDeactivate);
                break;
            case kUseFirstByEffector:
                first->SetUsedByEffector(true);
                break;
            case kSplitFirstShape:
                ASSERT_TRUE(polygon->SetPoints(ell, std::size(ell)));
                ASSERT_GT(polygon->GetFixtures().size(), 1u);
                break;
            case kAddFixtureToFirst:
            {
                ColliderShapeList2D shapes;
                b2CircleShape& circle = shapes.Add<b2CircleShape>();
                circle.m_p.Set(0.5f, 0);
                circle.m_radius = 0.25f;
                // Adds a second fixture without rebuilding the first, so a list that held one
                // fixture would now be one short.
                first->AddFixtures(shapes, true);
                ASSERT_EQ(first->GetFixtures().size(), 2u);
                break;
            }
            case kRemoveFirstsFixture:
            {
                // Removes the range from 0 to 0, the only fixture, while the collider itself stays
                // on the body.
                first->RemoveFixtures(0, 0, true);
                ASSERT_TRUE(first->GetFixtures().empty());
                first = nullptr;
                // A fixture made straight on the library's body counts no change, so this
                // one takes the freed fixture's memory unheard; it passes for the
                // bystander's, so that a refilter ends its contact with the zone.
                b2PolygonShape shape;
                shape.SetAsBox(0.5f, 0.5f);
                b2FixtureDef definition;
                definition.shape = &shape;
                // Names the bystander as its collider, so the pair ignored for the bystander below
                // holds for this fixture as well.
                definition.userData.pointer = uintptr_t(bystander);
                stray = other->GetBody()->CreateFixture(&definition);
                break;
            }
        }
        if (c.bystanderAfterChange)
            bystander = AddCollider<BoxCollider2D>(other->GetGameObject());
        if (c.change == kDeactivateAndActivateBody)
            gameObject->Activate();
        // Lets the world create the contacts of fixtures made by the change; only a contact that
        // exists can show whether it was refiltered.
        ASSERT_TRUE(Step());

        // Every pair with the zone is there before it is ignored.
        const Collider2D* colliders[] = {first, second, bystander};
        for (const Collider2D* collider : colliders)
            if (collider != nullptr)
            {
                ASSERT_TRUE(inContact(collider, zone));
                // Box2D asks the filter again only for contacts that were flagged for it, so the
                // ignored pair keeps its contact until a refilter reaches one of the fixtures.
                ignoreAgainst(collider, zone);
            }
        // The move under test: a further 0.01 by position alone, which runs the body's refresh
        // with what it has kept or drawn anew.
        TransformOf(gameObject)->SetPosition(Vector3f(x + 0.02f, 0, 0));
        Manager().SyncTransformChanges();
        ASSERT_FLOAT_EQ(body->GetBody()->GetPosition().x, x + 0.02f);
        // The step is where flagged contacts are filtered again and the ignored ones among them
        // end.
        ASSERT_TRUE(Step());
        if (first != nullptr)
        {
            // A refiltered collider has lost its contact with the zone and an untouched one still
            // has it, hence the negation.
            EXPECT_EQ(inContact(first, zone), !c.firstRefreshed);
        }
        if (second != nullptr)
        {
            EXPECT_EQ(inContact(second, zone), !c.secondRefreshed);
        }
        EXPECT_TRUE(inContact(bystander, zone));
        if (stray != nullptr)
        {
            bool strayInContact = false;
            // Searches by the fixture itself, because the stray carries the bystander's pointer
            // and inContact could not tell the two apart.
            for (b2ContactEdge* edge = other->GetBody()->GetContactList(); edge != nullptr; edge = edge->next)
                strayInContact = strayInContact || (edge->contact->GetFixtureA() == stray && edge->other == zone->GetFixtures()[0]->GetBody()) ||
                                 (edge->contact->GetFixtureB() == stray && edge->other == zone->GetFixtures()[0]->GetBody());
            EXPECT_TRUE(strayInContact);
            // No collider lists the stray among its fixtures, so the test takes it off the body
            // itself.
            DestroyFixtureChecked(*other->GetBody(), stray);
        }
    }
}
} // namespace
