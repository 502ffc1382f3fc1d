/*
 * Builds small scenes of constrained game objects and checks the manager at three depths: the
 * order values alone, the batches cut from them, and the transforms after an update. Expected
 * positions are worked out by hand from source positions and weights. The numbers are chosen so
 * that a wrong solving order, a stale result or a mixed-up target shows. The tests share the
 * manager that GetConstraintManager returns, so a constraint left registered would reach into the
 * next test.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/Animation/Constraints/ConstraintTestSupport.h"
#include "Runtime/Concurrency/ConcurrencyTestSupport.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Math/RotationOrder.h"
#include "Runtime/Misc/PlayerLoopCallbackSlots.h"

namespace
{
class ConstraintManagerTest : public ConstraintTest
{
protected:
    void TearDown() override
    {
        ConstraintTest::TearDown();
        // Checked after the base teardown, so a constraint that outlives its scene is reported by
        // the test that left it behind.
        EXPECT_TRUE(GetConstraintManager().IsEmpty());
    }

    // The argument order stands for the list order, which decides who comes later among
    // constraints on one object. The zeros are placeholders, and the result lines up with the
    // arguments.
    static std::vector<int32_t> OrderValues(std::initializer_list<IConstraint*> constraints)
    {
        std::vector<ConstraintOrderEntry> entries;
        for (IConstraint* c : constraints)
            entries.push_back({0, c});
        ConstraintManager::ComputeOrderValues(entries);
        std::vector<int32_t> values;
        for (const ConstraintOrderEntry& e : entries)
            values.push_back(e.order);
        return values;
    }

    // A smaller index is solved earlier. A constraint found in no batch yields batches.size(),
    // which compares as later than every real batch.
    static size_t BatchOf(const std::vector<std::vector<IConstraint*>>& batches, IConstraint* constraint)
    {
        for (size_t b = 0; b < batches.size(); ++b)
            for (IConstraint* c : batches[b])
                if (c == constraint)
                    return b;
        return batches.size();
    }

    static Vector3f LocalPosition(GameObject* object) { return TransformOf(object)->GetLocalPosition(); }
};

void ExpectManagedVector(const Vector3f& expected, const Vector3f& actual, float tolerance = 1e-4f)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}
} // namespace

TEST_F(ConstraintManagerTest, TheManagerRunsInItsPlayerLoopSystem)
{
    GetConstraintManager();
    EXPECT_STREQ("PreLateUpdate/ConstraintManagerUpdate", kPlayerLoopSystemNames[kPlayerLoopPreLateUpdateConstraintManagerUpdate]);
    PlayerLoopCallback callback = GetPlayerLoopCallbackSlots().callbacks[kPlayerLoopPreLateUpdateConstraintManagerUpdate];
    ASSERT_NE(nullptr, callback);

    GameObject* source = MakeObject("Source", Vector3f(3, 0, 0));
    GameObject* target = MakeObject("Target");
    AddActiveConstraint<PositionConstraint>(target, {{source, 1}});
    // Going through the slot instead of calling Update shows that the slot leads to the manager:
    // the target ends on the source at x = 3.
    callback();
    ExpectManagedVector(Vector3f(3, 0, 0), LocalPosition(target));
}

TEST_F(ConstraintManagerTest, OrderValuesPutWhatOthersDependOnFirst)
{
    GameObject* external = MakeObject("External");
    {
        // Two on one object: the later one is solved last.
        GameObject* object = MakeObject("Both");
        IConstraint* first = AddActiveConstraint<PositionConstraint>(object, {{external, 1}});
        IConstraint* second = AddActiveConstraint<RotationConstraint>(object, {{external, 1}});
        // The first has one constraint after it on its object, so 1 + 1 = 2; the second has none
        // and stays at 1.
        EXPECT_EQ((std::vector<int32_t>{2, 1}), OrderValues({first, second}));
    }
    {
        // A parent's constraint counts its child's.
        GameObject* parent = MakeObject("Parent");
        GameObject* child = MakeObject("Child", Vector3f(0, 0, 0), TransformOf(parent));
        IConstraint* onChild = AddActiveConstraint<PositionConstraint>(child, {{external, 1}});
        IConstraint* onParent = AddActiveConstraint<PositionConstraint>(parent, {{external, 1}});
        // The child's constraint has nothing below it: 1. The parent's adds the one on its
        // descendant: 1 + 1 = 2, although it comes later in the list.
        EXPECT_EQ((std::vector<int32_t>{1, 2}), OrderValues({onChild, onParent}));
    }
    struct Case
    {
        const char* name;
        // Per constraint on objects 0, 1, 2: the objects its sources name (-1 an
        // object without constraints).
        std::vector<std::vector<int>> sources;
        std::vector<int32_t> expected;
    };
    // All bases are 1 here. In the chain, 0 is followed by 1 and through it by 2: 1 + 1 + 1 = 3.
    // In the diamond, 2 is reached directly and through 1 but counts once, so 0 again gets 3. In
    // the loop, 0 reaches 1 and then itself, so its own base counts a second time: 3, and the same
    // holds for 1.
    const Case cases[] = {
        {"a chain: 2 follows 1 follows 0", {{-1}, {0}, {1}}, {3, 2, 1}},
        {"a diamond: 2 follows 0 and 1, 1 follows 0", {{-1}, {0}, {0, 1}}, {3, 2, 1}},
        {"a loop: 0 and 1 follow each other", {{1}, {0}, {-1}}, {3, 3, 1}},
        {"independent constraints share a value", {{-1}, {-1}, {-1}}, {1, 1, 1}},
    };
    for (const Case& c : cases)
    {
        // All three objects exist before a source is added, because a case may name a later
        // object, as the loop's constraint 0 names object 1.
        GameObject* objects[] = {MakeObject("Zero"), MakeObject("One"), MakeObject("Two")};
        std::vector<IConstraint*> constraints;
        for (size_t i = 0; i < 3; ++i)
        {
            PositionConstraint* constraint = AddConstraint<PositionConstraint>(objects[i]);
            for (int source : c.sources[i])
                constraint->AddSource(ConstraintSource{PPtr<Transform>(TransformOf(source < 0 ? external : objects[source])), 1});
            constraint->SetActive(true);
            constraints.push_back(constraint);
        }
        EXPECT_EQ(c.expected, OrderValues({constraints[0], constraints[1], constraints[2]})) << c.name;
    }
}

TEST_F(ConstraintManagerTest, ConstraintsSeeTheSourcesSolvedBeforeThemInTheSameUpdate)
{
    GameObject* anchor = MakeObject("Anchor", Vector3f(4, 0, 0));
    GameObject* leader = MakeObject("Leader");
    GameObject* follower = MakeObject("Follower");
    GameObject* last = MakeObject("Last");
    // Added in the reverse of their dependencies, so list order alone would be wrong.
    IConstraint* lastConstraint = AddActiveConstraint<PositionConstraint>(last, {{follower, 1}});
    IConstraint* followerConstraint = AddActiveConstraint<PositionConstraint>(follower, {{leader, 1}});
    IConstraint* leaderConstraint = AddActiveConstraint<PositionConstraint>(leader, {{anchor, 1}});
    // The order values are leader 3, follower 2 and last 1, so each constraint gets a batch of its
    // own.
    const std::vector<std::vector<IConstraint*>> batches = GetConstraintManager().CollectBatches();
    EXPECT_LT(BatchOf(batches, leaderConstraint), BatchOf(batches, followerConstraint));
    EXPECT_LT(BatchOf(batches, followerConstraint), BatchOf(batches, lastConstraint));
    // One update has to carry x = 4 through the whole chain. Solved in list order, last would read
    // the follower before it had moved.
    GetConstraintManager().Update();
    ExpectManagedVector(Vector3f(4, 0, 0), LocalPosition(last));
}

TEST_F(ConstraintManagerTest, TwoConstraintsOnOneObjectAreSolvedInListOrder)
{
    GameObject* near = MakeObject("Near", Vector3f(2, 0, 0));
    GameObject* far = MakeObject("Far", Vector3f(5, 0, 0));
    GameObject* target = MakeObject("Target");
    AddActiveConstraint<PositionConstraint>(target, {{near, 1}});
    AddActiveConstraint<PositionConstraint>(target, {{far, 1}});
    const std::vector<std::vector<IConstraint*>> batches = GetConstraintManager().CollectBatches();
    // The order values 2 and 1 differ, so the two do not share a parallel job, where both would
    // produce a result for the same transform.
    EXPECT_EQ(2u, batches.size());
    GetConstraintManager().Update();
    // The constraint solved last wins with 5; a blend of the two would give 3.5.
    ExpectManagedVector(Vector3f(5, 0, 0), LocalPosition(target));
}

TEST_F(ConstraintManagerTest, OnlyActiveConstraintsWithSourcesWriteAndOnlyWhatTheySolve)
{
    GameObject* source = MakeObject("Source", Vector3f(3, 0, 0));
    GameObject* inactive = MakeObject("Inactive", Vector3f(1, 1, 1));
    GameObject* sourceless = MakeObject("Sourceless", Vector3f(1, 1, 1));
    GameObject* disabled = MakeObject("Disabled", Vector3f(1, 1, 1));
    GameObject* moved = MakeObject("Moved", Vector3f(1, 1, 1));
    AddConstraint<PositionConstraint>(inactive)->AddSource(ConstraintSource{PPtr<Transform>(TransformOf(source)), 1});
    // Active but without sources. The solver would answer such a record with rest values, so
    // staying at (1,1,1) shows that no result is applied.
    AddConstraint<PositionConstraint>(sourceless)->SetActive(true);
    AddActiveConstraint<PositionConstraint>(disabled, {{source, 1}})->SetEnabled(false);
    // The angle is in radians: y = sin(0.5), w = cos(0.5).
    const Quaternionf turned = EulerToQuaternion(Vector3f(0, 1, 0), kOrderZXY);
    TransformOf(moved)->SetLocalRotation(turned);
    TransformOf(moved)->SetLocalScale(Vector3f(2, 2, 2));
    AddActiveConstraint<PositionConstraint>(moved, {{source, 1}});
    GetConstraintManager().Update();
    for (GameObject* untouched : {inactive, sourceless, disabled})
        ExpectManagedVector(Vector3f(1, 1, 1), LocalPosition(untouched));
    ExpectManagedVector(Vector3f(3, 0, 0), LocalPosition(moved));
    const Quaternionf rotation = TransformOf(moved)->GetLocalRotation();
    // Compared exactly, because a position constraint must leave the rotation as it was, not write
    // back a recomputed one that is merely close.
    EXPECT_EQ(turned.y, rotation.y);
    EXPECT_EQ(turned.w, rotation.w);
    ExpectManagedVector(Vector3f(2, 2, 2), TransformOf(moved)->GetLocalScale(), 0);
}

TEST_F(ConstraintManagerTest, ADestroyedSourceLeavesTheWeightSum)
{
    GameObject* a = MakeObject("A", Vector3f(2, 0, 0));
    GameObject* b = MakeObject("B", Vector3f(0, 2, 0));
    GameObject* target = MakeObject("Target");
    AddActiveConstraint<PositionConstraint>(target, {{a, 0.5f}, {b, 0.5f}});
    GetConstraintManager().Update();
    ExpectManagedVector(Vector3f(1, 1, 0), LocalPosition(target));
    DestroyGameObject(b);
    GetConstraintManager().Update();
    // With one source left its weight is used as it stands, 2 * 0.5 = 1. Dividing by the remaining
    // sum of 0.5 would give 2.
    ExpectManagedVector(Vector3f(1, 0, 0), LocalPosition(target));
}

TEST_F(ConstraintManagerTest, TheLookAtWeightIsNotClampedButANaNWeightReadsAsZero)
{
    GameObject* source = MakeObject("Source", Vector3f(5, 0, 0));
    struct Case
    {
        float weight;
        bool atRest;
    };
    std::vector<Quaternionf> results;
    for (const Case& c : {Case{1.0f, false}, Case{2.0f, false}, Case{std::numeric_limits<float>::quiet_NaN(), true}})
    {
        GameObject* target = MakeObject("Target");
        LookAtConstraint* lookAt = AddActiveConstraint<LookAtConstraint>(target, {{source, 1}});
        lookAt->SetWeight(c.weight);
        // A rest of 30 degrees about y differs from the 90 degrees that look at the source, so
        // rest and look direction can be told apart. At rest the forward axis is (sin 30, 0, cos
        // 30).
        lookAt->m_RotationAtRest = Vector3f(0, 30, 0);
        GetConstraintManager().Update();
        const Quaternionf q = TransformOf(target)->GetLocalRotation();
        EXPECT_TRUE(std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w)) << c.weight;
        if (c.atRest)
            ExpectManagedVector(Vector3f(0.5f, 0, 0.8660254f), RotateVectorByQuat(q, Vector3f(0, 0, 1)), 1e-3f);
        results.push_back(q);
        lookAt->SetActive(false);
    }
    ExpectManagedVector(Vector3f(1, 0, 0), RotateVectorByQuat(results[0], Vector3f(0, 0, 1)), 2e-3f);
    // Weight 2 goes past the source direction: clamped it would equal weight 1.
    EXPECT_LT(std::fabs(Dot(results[0], results[1])), 0.999f);
}

TEST_F(ConstraintManagerTest, AParentLoadedWithShorterOffsetsReadsTheMissingOnesAsZero)
{
    GameObject* a = MakeObject("A", Vector3f(2, 0, 0));
    GameObject* b = MakeObject("B", Vector3f(0, 2, 0));
    GameObject* target = MakeObject("Target");
    ParentConstraint* parent = AddConstraint<ParentConstraint>(target);
    parent->m_Sources.push_back(ConstraintSource{PPtr<Transform>(TransformOf(a)), 0.5f});
    parent->m_Sources.push_back(ConstraintSource{PPtr<Transform>(TransformOf(b)), 0.5f});
    parent->m_TranslationOffsets.push_back(Vector3f(0, 0, 1));
    parent->m_TranslationOffsets.push_back(Vector3f(7, 8, 9));
    // Shrinking leaves the old (7,8,9) in the storage behind the vector's end, so a read past the
    // size would likely show up as (4.5, 5, 5).
    parent->m_TranslationOffsets.resize(1);
    parent->SetActive(true);
    GetConstraintManager().Update();
    ExpectManagedVector(Vector3f(1, 1, 0.5f), LocalPosition(target));
}

TEST_F(ConstraintManagerTest, OneBatchSolvesAlikeWithAnyNumberOfWorkers)
{
    GameObject* source = MakeObject("Source", Vector3f(0, 0, 0));
    std::vector<GameObject*> targets;
    for (int i = 0; i < 24; ++i)
    {
        GameObject* target = MakeObject("Target", Vector3f(float(i), 0, 0));
        PositionConstraint* constraint = AddActiveConstraint<PositionConstraint>(target, {{source, 1}});
        // A different offset per target exposes results that land on the wrong transform.
        constraint->m_TranslationOffset = Vector3f(0, float(i), 0);
        targets.push_back(target);
    }
    for (int workers : {0, 1, 4})
    {
        const JobSystemScope jobs(workers);
        // Moving the source each round keeps results of the round before from passing: with 4
        // workers the targets must go from x = 1 to x = 4.
        TransformOf(source)->SetLocalPosition(Vector3f(float(workers), 0, 0));
        // The 24 constraints do not depend on each other and share the value 1. With more batches
        // the test would no longer split a single one among the workers.
        ASSERT_EQ(1u, GetConstraintManager().CollectBatches().size());
        GetConstraintManager().Update();
        for (int i = 0; i < 24; ++i)
            ExpectManagedVector(Vector3f(float(workers), float(i), 0), LocalPosition(targets[i]));
    }
}
