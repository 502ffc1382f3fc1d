/*
 * Runs the static initialisers and cleanups by hand and checks, through a node registered with the
 * common-string order, that the object model is up during both of that node's callbacks and gone
 * once the cleanups return.
 */
#include <gtest/gtest.h>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/TypeRegistry.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
bool s_ModelUpWhenLaterNodeRan = false;
bool s_ModelUpWhenLaterNodeCleaned = false;

TEST(ObjectModelStaticInit, TheObjectModelComesUpBeforeLaterNodesAndGoesDownAfterThem)
{
    ASSERT_FALSE(IsObjectModelInitialized());
    StaticInitNode later;
    // Lambdas passed as plain callbacks cannot capture locals, so what they see goes into the two
    // file-level flags.
    StaticInitNode::Register(
        &later, [](void*) { s_ModelUpWhenLaterNodeRan = IsObjectModelInitialized(); },
        [](void*) { s_ModelUpWhenLaterNodeCleaned = IsObjectModelInitialized(); }, kCommonStringRegistryStaticInitOrder, nullptr);

    RunStaticInitializers();
    EXPECT_TRUE(IsObjectModelInitialized());
    EXPECT_NE(nullptr, FindTypeByName("Object"));
    EXPECT_TRUE(s_ModelUpWhenLaterNodeRan);

    RunStaticCleanups();
    EXPECT_TRUE(s_ModelUpWhenLaterNodeCleaned);
    EXPECT_FALSE(IsObjectModelInitialized());
}
} // namespace
