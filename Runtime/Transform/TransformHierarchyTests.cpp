/*
 * Checks a transform storage at the level of its slots: the free list, the chain of used nodes,
 * subtree counts, scale types, subtree copies and change marks. Trees are given as parent lists,
 * so {-1, 0, 1} is a line of three nodes and -1 means no parent. Used slots are chained depth
 * first through next and prev, and deepChildCount counts a node together with its descendants. The
 * tests read and write these arrays directly, and each one destroys the storages it creates.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Transform/TransformTestSupport.h"

namespace
{
// A new storage has no nodes: its four slots form the free list in index order, ended by -1. The
// systems are registered before Create because the new storage is expected to carry their bits at
// once; no system asks for rotation, so that mask is 0.
TEST(TransformHierarchy, CreateLeavesEverySlotOnTheFreeList)
{
    ScopedTransformDispatches dispatches;
    TransformChangeSystemHandle position = dispatches.Changes().RegisterSystem("position", 1u << kTransformChangePosition);
    TransformChangeSystemHandle local = dispatches.Changes().RegisterSystem("local", 1u << kTransformChangeLocalPose);

    TransformHierarchy* h = TransformHierarchy::Create(4, kMemTransform);
    EXPECT_EQ(4u, h->capacity);
    EXPECT_EQ(0, h->firstFree);
    EXPECT_EQ(-1, h->queueIndex);
    EXPECT_EQ(0u, h->changedUnion);
    EXPECT_EQ(0u, h->interestUnion);
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), WalkNext(*h, 0));
    EXPECT_EQ(-1, h->prev[0]);
    EXPECT_EQ(2, h->prev[3]);
    EXPECT_EQ(uint64_t(1) << position, h->positionMask);
    EXPECT_EQ(uint64_t(1) << local, h->localChangeMask);
    EXPECT_EQ(0u, h->rotationMask);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(h->localTRS) % 16);
    TransformHierarchy::Destroy(h);
    TransformHierarchy::Destroy(nullptr);
}

// The root takes the one slot, which leaves the free list empty (-1). Its count of 1 is the node
// itself.
TEST(TransformHierarchy, SingleRootUsesTheOnlySlot)
{
    TransformHierarchy* h = CreateTestHierarchy({-1});
    EXPECT_EQ(1u, h->capacity);
    EXPECT_EQ(-1, h->parentIndex[0]);
    EXPECT_EQ(1, h->deepChildCount[0]);
    EXPECT_EQ(-1, h->next[0]);
    EXPECT_EQ(-1, h->firstFree);
    TransformHierarchy::Destroy(h);
}

// The results are bit sets: 0 for a scale of one, 1 for equal components, 2 for unequal ones, plus
// 4 for an odd number of negatives. The 4 comes together with 2 even when the magnitudes agree, so
// (-2, -2, -2) gives 6 and not 5.
TEST(TransformHierarchy, ScaleClassification)
{
    const float kNaN = std::numeric_limits<float>::quiet_NaN();
    struct Case
    {
        float scale[3];
        int32_t expected;
    } cases[] = {
        {{2, 2, 2}, 1},
        {{1, 1, 1}, 0},
        {{1.00005f, 1, 1}, 0},  // within the threshold
        {{1, 2, 1}, 2},
        {{-1, 1, 1}, 6},
        {{-1, -1, 1}, 2},       // even number of negatives: non-uniform only
        {{-2, -2, -2}, 6},
        {{-0.0f, 1, 1}, 6},     // the sign bit counts, also on zero
        {{0.5f, 0.5f, 1}, 2},
        {{1, 1, 2}, 2},
        {{3, 3, 1.00005f}, 2},
        {{kNaN, kNaN, kNaN}, 0}, // comparisons with NaN are false
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, TransformHierarchy::ComputeTransformType(c.scale)) << c.scale[0] << " " << c.scale[1] << " " << c.scale[2];
}

TEST(TransformHierarchy, AccumulatedClassificationAlongTheChain)
{
    struct Case
    {
        float parent[3];
        float child[3];
        int32_t expected;
    } cases[] = {
        {{-1, 1, 1}, {-1, 1, 1}, 2},  // the negatives cancel, non-uniform stays
        {{-1, 1, 1}, {1, 1, 1}, 6},
        {{2, 2, 2}, {1, 1, 1}, 1},
        {{2, 2, 2}, {1, 2, 1}, 2},    // non-uniform clears uniform
        {{1, 1, 1}, {1, 1, 1}, 0},
    };
    for (const Case& c : cases)
    {
        TransformHierarchy* h = CreateTestHierarchy({-1, 0, 1});
        const float position[3] = {0, 0, 0};
        const float rotation[4] = {0, 0, 0, 1};
        // Slot 1 keeps the scale it was created with. The last case expects 0 for the whole chain,
        // so that scale must count as one.
        TransformHierarchy::SetLocalTRS(*h, 0, position, rotation, c.parent);
        TransformHierarchy::SetLocalTRS(*h, 2, position, rotation, c.child);
        EXPECT_EQ(c.expected, TransformHierarchy::GetAccumulatedTransformType(*h, 2));
        TransformHierarchy::Destroy(h);
    }
}

// Unlinking, freeing and correcting the counts are separate steps, and the caller makes all three.
// The two calls with -2 are what takes the root's count from 6 to 2.
TEST(TransformHierarchy, FreedRangesAreReusedLastFreedFirst)
{
    // 0 -> {1 -> {2}, 3, 4 -> {5}}
    TransformHierarchy* h = CreateTestHierarchy({-1, 0, 1, 0, 0, 4}, 8);
    EXPECT_EQ(6, h->firstFree);

    // Remove the subtree of 1 (slots 1, 2), then the subtree of 4 (slots 4, 5).
    TransformHierarchy::UnlinkRange(*h, 1, 2);
    TransformHierarchy::FreeRange(*h, 1, 2);
    TransformHierarchy::AddToDeepChildCounts(*h, 0, -2);
    TransformHierarchy::UnlinkRange(*h, 4, 5);
    TransformHierarchy::FreeRange(*h, 4, 5);
    TransformHierarchy::AddToDeepChildCounts(*h, 0, -2);
    EXPECT_EQ((std::vector<int>{0, 3}), WalkNext(*h, 0));
    EXPECT_EQ(2, h->deepChildCount[0]);
    // A freed range goes to the front of the free list as a block and keeps its inner order: 6, 7
    // becomes 1, 2, 6, 7 and then 4, 5, 1, 2, 6, 7.
    EXPECT_EQ((std::vector<int>{4, 5, 1, 2, 6, 7}), WalkNext(*h, h->firstFree));
    EXPECT_EQ(-1, h->prev[h->firstFree]);

    // Move a three-node chain in under slot 3.
    TransformHierarchy* source = CreateTestHierarchy({-1, 0, 1});
    TransformHierarchy::SlotRange range = TransformHierarchy::CopySubtreeInto(*source, 0, *h, 0, 0, 0, false);
    // A range is a run of links, not of indices. The copy takes 4, 5, 1 from the front of the free
    // list, so its last slot has a smaller index than its first.
    EXPECT_EQ(4, range.first);
    EXPECT_EQ(1, range.last);
    EXPECT_EQ((std::vector<int>{4, 5, 1}), WalkNext(*h, range.first));
    EXPECT_EQ(2, h->firstFree);
    EXPECT_EQ(-1, h->prev[2]);
    TransformHierarchy::LinkRangeAfter(*h, 3, range.first, range.last);
    h->parentIndex[4] = 3;
    h->parentIndex[5] = 4;
    h->parentIndex[1] = 5;
    // Adds 3 to slot 3 and to its ancestors: slot 3 goes from 1 to 4 and the root from 2 to 5. The
    // 3 in slot 4 came with the copy.
    TransformHierarchy::AddToDeepChildCounts(*h, 3, 3);
    EXPECT_EQ((std::vector<int>{0, 3, 4, 5, 1}), WalkNext(*h, 0));
    EXPECT_EQ(5, h->deepChildCount[0]);
    EXPECT_EQ(4, h->deepChildCount[3]);
    EXPECT_EQ(3, h->deepChildCount[4]);
    EXPECT_EQ(5, h->prev[1]);
    TransformHierarchy::Destroy(source);
    TransformHierarchy::Destroy(h);
}

TEST(TransformHierarchy, CompactCopyPutsTheTreeInDepthFirstSlots)
{
    // Slots out of order: 0 -> {2 -> {1}}, linked 0, 2, 1.
    TransformHierarchy* h = CreateTestHierarchy({-1, 0, 1});
    const float position[3] = {0, 0, 0};
    const float rotation[4] = {0, 0, 0, 1};
    const float scales[3][3] = {{1, 1, 1}, {3, 3, 3}, {1, 2, 1}};
    // The helper chained the slots as 0, 1, 2. They are relinked by hand so that index order and
    // depth-first order differ.
    h->next[0] = 2;
    h->next[2] = 1;
    h->next[1] = -1;
    h->parentIndex[2] = 0;
    h->parentIndex[1] = 2;
    h->deepChildCount[2] = 2;
    h->deepChildCount[1] = 1;
    for (int i = 0; i < 3; ++i)
        TransformHierarchy::SetLocalTRS(*h, i, position, rotation, scales[i]);
    h->interested[1] = 0b11;
    h->changed[1] = 0b01;
    h->hierarchyInterested[1] = 0b101;

    TransformHierarchy* compact = TransformHierarchy::Create(6, kMemTransform);
    TransformHierarchy::SlotRange range = TransformHierarchy::CopySubtreeCompact(*h, 0, *compact, 0, 0, 0, false);
    EXPECT_EQ(0, range.first);
    EXPECT_EQ(2, range.last);
    EXPECT_EQ((std::vector<int>{0, 1, 2}), WalkNext(*compact, 0));
    EXPECT_EQ((std::vector<int>{3, 4, 5}), WalkNext(*compact, compact->firstFree));
    EXPECT_EQ(3, compact->deepChildCount[0]);
    EXPECT_EQ(2, compact->deepChildCount[1]);
    // Slot 1 now holds source slot 2 with scale (1, 2, 1), and slot 2 holds source slot 1 with (3,
    // 3, 3), hence the uniform type 1.
    EXPECT_EQ(2.0f, compact->localTRS[1].scale[1]);
    EXPECT_EQ(1, compact->transformType[2]);
    EXPECT_EQ(0b11u, compact->interested[2]);
    EXPECT_EQ(0b01u, compact->changed[2]);
    EXPECT_EQ(0b101u, compact->hierarchyInterested[2]);
    EXPECT_EQ(0b01u, compact->changedUnion);
    EXPECT_EQ(0b11u, compact->interestUnion);
    TransformHierarchy::Destroy(compact);

    // With the filter only the kept interests survive; extra changes apply where interested.
    TransformHierarchy* filtered = TransformHierarchy::Create(3, kMemTransform);
    // For source slot 1 the filter leaves 0b11 & 0b10 = 0b10 of the interests and 0b101 & 0b100 =
    // 0b100 of the hierarchy interests. Its old change 0b01 goes with the dropped interest, and
    // the extra 0b10 is added. Slot 0 has no interests and so gets no change.
    TransformHierarchy::CopySubtreeCompact(*h, 0, *filtered, 0b10, 0b10, 0b100, true);
    EXPECT_EQ(-1, filtered->firstFree);
    EXPECT_EQ(0b10u, filtered->interested[2]);
    EXPECT_EQ(0b10u, filtered->changed[2]);
    EXPECT_EQ(0b100u, filtered->hierarchyInterested[2]);
    EXPECT_EQ(0u, filtered->changed[0]);
    TransformHierarchy::Destroy(filtered);
    TransformHierarchy::Destroy(h);
}

TEST(TransformHierarchy, PoseWritesFlagOnlyInterestedNodesAndOnlyRealChanges)
{
    ScopedTransformDispatches dispatches;
    TransformChangeDispatch& changes = dispatches.Changes();
    TransformChangeSystemHandle position = changes.RegisterSystem("position", 1u << kTransformChangePosition);
    TransformChangeSystemHandle rotation = changes.RegisterSystem("rotation", 1u << kTransformChangeRotation);
    TransformChangeSystemHandle local = changes.RegisterSystem("local", 1u << kTransformChangeLocalPose);
    const uint64_t positionBit = uint64_t(1) << position, rotationBit = uint64_t(1) << rotation, localBit = uint64_t(1) << local;

    // 0 -> {1 -> {2}}, 3 outside the subtree of 1.
    TransformHierarchy* h = CreateTestHierarchy({-1, 0, 1, 0});
    for (int node = 0; node < 4; ++node)
        for (TransformChangeSystemHandle system : {position, rotation, local})
            changes.SetSystemInterested(*h, node, system, true);
    changes.SetSystemInterested(*h, 2, rotation, false);

    const float moved[3] = {1, 2, 3};
    EXPECT_TRUE(TransformHierarchy::WriteLocalPosition(*h, 1, moved));
    // The written node changes both its world position and its local pose. Node 2 is carried
    // along, so it gets the position bit but not the local one, although it is interested in both.
    EXPECT_EQ(positionBit | localBit, h->changed[1]);
    EXPECT_EQ(positionBit, h->changed[2]);
    EXPECT_EQ(0u, h->changed[0] | h->changed[3]);
    EXPECT_EQ(positionBit | localBit, h->changedUnion);

    for (int node = 0; node < 4; ++node)
        h->changed[node] = 0;
    h->changedUnion = 0;
    // The bits were cleared first, so a mark made by this repeated write would show.
    EXPECT_FALSE(TransformHierarchy::WriteLocalPosition(*h, 1, moved));
    EXPECT_EQ(0u, h->changed[1] | h->changed[2] | h->changedUnion);

    // A rotation moves the children too; node 2 is not interested in rotations.
    const float turned[4] = {0, 0.6f, 0, 0.8f};
    EXPECT_TRUE(TransformHierarchy::WriteLocalRotation(*h, 1, turned));
    EXPECT_EQ(rotationBit | localBit, h->changed[1]);
    EXPECT_EQ(positionBit, h->changed[2]);

    // NaN never compares equal, so writing it again still counts.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float nanPosition[3] = {nan, 0, 0};
    EXPECT_TRUE(TransformHierarchy::WriteLocalPosition(*h, 3, nanPosition));
    EXPECT_TRUE(TransformHierarchy::WriteLocalPosition(*h, 3, nanPosition));

    const float flipped[3] = {-1, 1, 1};
    EXPECT_TRUE(TransformHierarchy::WriteLocalScale(*h, 2, flipped));
    EXPECT_EQ(6, h->transformType[2]);

    // Passing false clears the given bits and keeps the others; the local bit is left over from
    // the rotation write.
    TransformHierarchy::SetChangedBits(*h, 1, rotationBit, false);
    EXPECT_EQ(localBit, h->changed[1]);
    TransformHierarchy::Destroy(h);
}

// A subtree count longer than the chain of used nodes marks the chain, reports the
// broken storage and reads nothing past the chain's end.
TEST(TransformHierarchy, MarkingStopsAtTheEndOfABrokenChain)
{
    ScopedTransformDispatches dispatches;
    TransformChangeDispatch& changes = dispatches.Changes();
    TransformChangeSystemHandle position = changes.RegisterSystem("position", 1u << kTransformChangePosition);
    TransformHierarchy* h = CreateTestHierarchy({-1, 0, 1});
    for (int node = 0; node < 3; ++node)
        changes.SetSystemInterested(*h, node, position, true);
    // The chain has three nodes, so a walk that went by the count of 5 would use the closing -1 as
    // a slot index.
    h->deepChildCount[0] = 5;

    LogCapture log;
    // Every bit is offered, yet each node takes just the position bit, because marks are limited
    // to a node's interests.
    TransformHierarchy::MarkChanged(*h, 0, ~uint64_t(0), ~uint64_t(0));
    EXPECT_TRUE(log.Contains("Transform subtree count exceeds its chain of nodes"));
    for (int node = 0; node < 3; ++node)
        EXPECT_EQ(uint64_t(1) << position, h->changed[node]) << node;
    h->deepChildCount[0] = 3;
    TransformHierarchy::Destroy(h);
}
} // namespace
