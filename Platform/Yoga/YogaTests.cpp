// The layout library stand-in: child lists kept in order and detached on release, and
// every allocation going through the memory functions in force.

#include "Platform/Yoga/Yoga.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
int s_Allocations = 0;
int s_Frees = 0;

void* CountingAllocate(size_t size) { return ++s_Allocations, std::malloc(size); }
void* CountingAllocateZeroed(size_t count, size_t size) { return ++s_Allocations, std::calloc(count, size); }
void* CountingReallocate(void* pointer, size_t size)
{
    if (pointer == nullptr)
        ++s_Allocations;
    return std::realloc(pointer, size);
}
void CountingFree(void* pointer)
{
    if (pointer != nullptr)
        ++s_Frees;
    std::free(pointer);
}

TEST(YogaStandIn, ChildrenStayInOrderMoveBetweenParentsAndAreDetachedOnRelease)
{
    YGNodeRef root = YGNodeNew();
    YGNodeRef other = YGNodeNew();
    YGNodeRef children[6];
    for (uint32_t i = 0; i < 6; ++i)
    {
        children[i] = YGNodeNew();
        ASSERT_TRUE(YGNodeInsertChild(root, children[i], i));
    }
    ASSERT_TRUE(YGNodeInsertChild(root, YGNodeGetChild(root, 5), 0));
    EXPECT_EQ(children[5], YGNodeGetChild(root, 0));
    EXPECT_EQ(children[4], YGNodeGetChild(root, 5));
    EXPECT_EQ(nullptr, YGNodeGetChild(root, 6));
    ASSERT_TRUE(YGNodeInsertChild(other, children[2], 99));
    EXPECT_EQ(5u, YGNodeGetChildCount(root));
    EXPECT_EQ(other, YGNodeGetParent(children[2]));
    EXPECT_FALSE(YGNodeInsertChild(root, root, 0));

    YGNodeFree(children[0]);
    EXPECT_EQ(4u, YGNodeGetChildCount(root));
    YGNodeFree(root);
    EXPECT_EQ(nullptr, YGNodeGetParent(children[1]));
    for (YGNodeRef child : {children[1], children[2], children[3], children[4], children[5]})
        YGNodeFree(child);
    YGNodeFree(other);
    EXPECT_EQ(0, YGNodeGetInstanceCount());
    YGNodeFree(nullptr);
}

TEST(YogaStandIn, NodesAndChildListsUseTheMemoryFunctionsInForce)
{
    YGSetMemoryFuncs(&CountingAllocate, &CountingAllocateZeroed, &CountingReallocate, &CountingFree);
    s_Allocations = s_Frees = 0;
    YGNodeRef parent = YGNodeNew();
    YGNodeRef child = YGNodeNew();
    YGNodeInsertChild(parent, child, 0);
    EXPECT_EQ(3, s_Allocations);
    YGNodeFree(child);
    YGNodeFree(parent);
    EXPECT_EQ(3, s_Frees);
    YGSetMemoryFuncs(nullptr, nullptr, nullptr, nullptr);
}
} // namespace
