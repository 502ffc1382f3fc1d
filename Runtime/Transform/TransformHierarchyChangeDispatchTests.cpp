/*
 * Checks which systems hear a structural change, about which nodes and in what order. Every system
 * is registered with an instance of Record, which appends its number and the slots it was given to
 * s_Calls; the tests notify on a small tree and compare that list. SetUp and TearDown empty it,
 * and tests that notify repeatedly clear it in between.
 */
#include <gtest/gtest.h>

#include <vector>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Transform/TransformTestSupport.h"

namespace
{
struct Call
{
    int system;
    std::vector<uint32_t> slots;
};
// Kept outside the fixture because the callback type is a plain function pointer and cannot carry
// an object.
std::vector<Call> s_Calls;

// The template number gives each system a function of its own, which tells the calls apart; the
// test picks it, and it need not equal the handle. Slots are copied because the entries may be
// overwritten after the call.
template<int System>
void Record(const TransformAccess* accesses, uint32_t count)
{
    Call call{System, {}};
    for (uint32_t i = 0; i < count; ++i)
        call.slots.push_back(accesses[i].index);
    s_Calls.push_back(call);
}

class TransformHierarchyChangeDispatchTest : public ::testing::Test
{
protected:
    void SetUp() override { s_Calls.clear(); }
    // Runs before the fixture's members are destroyed, so the tree goes while m_Dispatches still
    // exists.
    void TearDown() override
    {
        TransformHierarchy::Destroy(m_Tree);
        s_Calls.clear();
    }
    TransformHierarchyChangeDispatch& Dispatch() { return m_Dispatches.Hierarchy(); }

    ScopedTransformDispatches m_Dispatches;
    // 0 -> {1 -> {2, 3}, 4}
    TransformHierarchy* m_Tree = CreateTestHierarchy({-1, 0, 1, 1, 0});
};

TEST_F(TransformHierarchyChangeDispatchTest, RegistrationTakesTheFirstSlotWithoutKinds)
{
    TransformHierarchyChangeSystemHandle empty = Dispatch().RegisterSystem("nothing", 0, &Record<0>);
    EXPECT_EQ(0, empty);
    // The registration without kinds left slot 0 open, so this one gets it too. With 1 to 30
    // filled below, all 31 slots are taken.
    EXPECT_EQ(0, Dispatch().RegisterSystem("first", kHierarchyChangeStorage, &Record<0>));
    for (int i = 1; i < 31; ++i)
        EXPECT_EQ(i, Dispatch().RegisterSystem("more", kHierarchyChangeParent, &Record<1>));
    {
        LogCapture capture;
        EXPECT_EQ(-1, Dispatch().RegisterSystem("one too many", kHierarchyChangeParent, &Record<1>));
        ASSERT_EQ(1u, capture.Records().size());
        EXPECT_EQ("TransformHierarchyChangeDispatch only supports up to 31 systems", capture.Records()[0].message);
    }

    TransformHierarchyChangeSystemHandle seven = 7;
    Dispatch().SetSystemInterested(*m_Tree, 2, seven, true);
    Dispatch().UnregisterSystem(seven);
    EXPECT_EQ(-1, seven);
    TransformHierarchyChangeSystemHandle none = -1;
    Dispatch().UnregisterSystem(none);
    // Slot 7 is the only free one, so the new system must land there.
    EXPECT_EQ(7, Dispatch().RegisterSystem("again", kHierarchyChangeDestroyed, &Record<7>));
    EXPECT_STREQ("again", Dispatch().GetSystemName(7));
    // The old interest bit is still in the node and now belongs to the new system.
    Dispatch().NotifySubtree(*m_Tree, 0, kHierarchyChangeDestroyed);
    ASSERT_EQ(1u, s_Calls.size());
    EXPECT_EQ(7, s_Calls[0].system);
    EXPECT_EQ((std::vector<uint32_t>{2}), s_Calls[0].slots);
}

// Numbered systems: one per kind, named with the kind's number, all let go at once; the
// handles read -1 afterwards, also when the dispatch is already gone.
TEST_F(TransformHierarchyChangeDispatchTest, NumberedSystemsAreNamedByKindAndLetGoTogether)
{
    TransformHierarchyChangeSystemHandle handles[2] = {-1, -1};
    TransformHierarchyChangeDispatch::RegisterNumberedSystems("replacement%d", 2, kHierarchyChangeReplaced, &Record<0>, handles);
    ASSERT_EQ(0, handles[0]);
    ASSERT_EQ(1, handles[1]);
    EXPECT_STREQ("replacement0", Dispatch().GetSystemName(handles[0]));
    EXPECT_STREQ("replacement1", Dispatch().GetSystemName(handles[1]));
    TransformHierarchyChangeDispatch::UnregisterSystems(handles, 2);
    EXPECT_EQ(-1, handles[0]);
    EXPECT_EQ(-1, handles[1]);
    EXPECT_EQ(0u, Dispatch().GetAllocatedSystems());

    TransformHierarchyChangeSystemHandle stale[1] = {3};
    TransformHierarchyChangeDispatch::CleanupClass();
    // There is no dispatch left to look the 3 up in, yet the handle must still be reset.
    TransformHierarchyChangeDispatch::UnregisterSystems(stale, 1);
    EXPECT_EQ(-1, stale[0]);
    // Puts a dispatch back for the fixture, which is torn down after the test body.
    TransformHierarchyChangeDispatch::InitializeClass();
}

TEST_F(TransformHierarchyChangeDispatchTest, SystemsHearOnlyTheirKindsAndTheirNodes)
{
    TransformHierarchyChangeSystemHandle storage = Dispatch().RegisterSystem("storage", kHierarchyChangeStorage, &Record<0>);
    TransformHierarchyChangeSystemHandle parent = Dispatch().RegisterSystem("parent", kHierarchyChangeParent, &Record<1>);
    TransformHierarchyChangeSystemHandle children = Dispatch().RegisterSystem("children", kHierarchyChangeChildren, &Record<2>);
    // All five nodes want storage changes and all but node 3 want parent changes; that gap shows
    // the filtering per node.
    for (uint32_t slot = 0; slot < 5; ++slot)
    {
        Dispatch().SetSystemInterested(*m_Tree, slot, storage, true);
        Dispatch().SetSystemInterested(*m_Tree, slot, parent, slot != 3);
    }
    Dispatch().SetSystemInterested(*m_Tree, 0, children, true);
    EXPECT_TRUE(Dispatch().IsSystemInterested(*m_Tree, 0, children));
    EXPECT_FALSE(Dispatch().IsSystemInterested(*m_Tree, 3, parent));

    // Within one tree: parent changed only, one call with the moved subtree's interested nodes.
    Dispatch().NotifySubtree(*m_Tree, 1, kHierarchyChangeParent);
    ASSERT_EQ(1u, s_Calls.size());
    EXPECT_EQ(1, s_Calls[0].system);
    // The subtree of 1 is 1, 2 and 3, and 3 lacks the parent bit. The storage system has bits on
    // all three but did not register for this kind.
    EXPECT_EQ((std::vector<uint32_t>{1, 2}), s_Calls[0].slots);

    // Across storages both hear it, in slot order.
    s_Calls.clear();
    Dispatch().NotifySubtree(*m_Tree, 1, kHierarchyChangeParent | kHierarchyChangeStorage);
    ASSERT_EQ(2u, s_Calls.size());
    EXPECT_EQ(0, s_Calls[0].system);
    EXPECT_EQ((std::vector<uint32_t>{1, 2, 3}), s_Calls[0].slots);
    EXPECT_EQ(1, s_Calls[1].system);

    // A system interested only in the root hears children changes anywhere below it.
    s_Calls.clear();
    Dispatch().NotifyNodeAndAncestors(*m_Tree, 3, kHierarchyChangeChildren);
    ASSERT_EQ(1u, s_Calls.size());
    EXPECT_EQ((std::vector<uint32_t>{0}), s_Calls[0].slots);
    s_Calls.clear();
    Dispatch().NotifyNodeAndAncestors(*m_Tree, 3, kHierarchyChangeStorage);
    ASSERT_EQ(1u, s_Calls.size());
    // The order is that of the walk from the node up to the root, not ascending slots.
    EXPECT_EQ((std::vector<uint32_t>{3, 1, 0}), s_Calls[0].slots);

    s_Calls.clear();
    // Slot -1 is turned away at once, and node 3 has no interest in parent changes, so neither
    // line makes a call.
    Dispatch().NotifyNodeAndAncestors(*m_Tree, -1, kHierarchyChangeChildren);
    Dispatch().NotifyNode(*m_Tree, 3, kHierarchyChangeParent);
    EXPECT_TRUE(s_Calls.empty());
    // No system listens for the replaced kind; one shared kind is enough for a call.
    Dispatch().NotifyNode(*m_Tree, 4, kHierarchyChangeParent | kHierarchyChangeReplaced);
    ASSERT_EQ(1u, s_Calls.size());
    EXPECT_EQ((std::vector<uint32_t>{4}), s_Calls[0].slots);
}

TEST_F(TransformHierarchyChangeDispatchTest, LargeNotificationsArriveInOneCall)
{
    TransformHierarchyChangeSystemHandle destroyed = Dispatch().RegisterSystem("destroyed", kHierarchyChangeDestroyed, &Record<0>);
    TransformHierarchyChangeSystemHandle also = Dispatch().RegisterSystem("also", kHierarchyChangeDestroyed, &Record<1>);
    // 124 equals kStackEntries and still fits the stack array, 125 is the first size that
    // allocates, and 300 lies well beyond.
    for (uint32_t count : {124u, 125u, 300u})
    {
        std::vector<int> parents(count, 0);
        parents[0] = -1;
        TransformHierarchy* big = CreateTestHierarchy(parents);
        for (uint32_t slot = 0; slot < count; ++slot)
        {
            Dispatch().SetSystemInterested(*big, slot, destroyed, true);
            Dispatch().SetSystemInterested(*big, slot, also, slot % 2 == 0);
        }
        s_Calls.clear();
        Dispatch().NotifySubtree(*big, 0, kHierarchyChangeDestroyed);
        ASSERT_EQ(2u, s_Calls.size());
        ASSERT_EQ(count, s_Calls[0].slots.size());
        EXPECT_EQ(count - 1, s_Calls[0].slots.back());
        // Only even slots count: 124 nodes give 62, 125 give 63 and 300 give 150. The shorter
        // second list also shows that the array shared by both systems is filled anew for each.
        EXPECT_EQ((count + 1) / 2, s_Calls[1].slots.size());
        TransformHierarchy::Destroy(big);
    }
}
} // namespace
