// The layout glue: node memory under the engine's "Yoga" label once the module loads,
// the script handle a node carries and frees on release, and the enumerations of a
// script-side layout node without children.

#include "Modules/UIElements/LayoutNode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Modules/UIElements/LayoutNodeMemory.h"
#include "Modules/UIElements/UIElementsRegistration.h"
#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/MemoryTestSupport.h"

namespace
{
// The fake backend's lambdas capture nothing, so they record the freed handles in this shared
// list.
std::vector<ScriptingGCHandle>& FreedHandles()
{
    static std::vector<ScriptingGCHandle> freed;
    return freed;
}

TEST(LayoutNodeGlue, TheModulesLoadRoutesNodeMemoryThroughTheYogaLabelOnce)
{
    MemoryManager& manager = InitializedMemoryManager();
    ModuleCallbackRegistry registry;
    RegisterUIElementsModule(registry);
    ASSERT_EQ(1u, registry.modules.size());
    EXPECT_STREQ("UIElements", registry.modules[0]->name);
    registry.moduleInitialize.Invoke();
    EXPECT_TRUE(registry.modules[0]->initialized);
    EXPECT_TRUE(AreLayoutMemoryFunctionsInstalled());

    // Made after the initialize callback has run, because nodes take their memory from whichever
    // functions are installed at the time.
    YGNodeRef parent = NewLayoutNode();
    YGNodeRef child = NewLayoutNode();
    ASSERT_TRUE(YGNodeInsertChild(parent, child, 0));
    // The node comes from the layout library and the handle from the engine's own allocation, yet
    // both must lie in the allocator of the same label.
    for (const void* block : {static_cast<const void*>(parent), static_cast<const void*>(GetLayoutNodeScriptHandle(parent))})
    {
        EXPECT_TRUE(IsAligned(block, 16));
        EXPECT_EQ(manager.GetAllocatorForLabel(kMemYoga), manager.FindAllocatorContaining(block));
    }
    registry.moduleCleanup.Invoke();
    EXPECT_FALSE(registry.modules[0]->initialized);
    // Unloading leaves the functions in force: nodes made before still go back the same way.
    EXPECT_TRUE(AreLayoutMemoryFunctionsInstalled());
    FreeLayoutNode(child);
    FreeLayoutNode(parent);
}

TEST(LayoutNodeGlue, ReleasingANodeFreesItsScriptHandleFirst)
{
    // The backend is global, so it is put back at the end for the tests that follow.
    const ScriptHandleBackend saved = g_ScriptHandleBackend;
    // Strong and weak handles get different numbers, so the 42 expected below also shows that the
    // strong kind was taken.
    g_ScriptHandleBackend.newStrong = [](ScriptingObjectPtr) -> ScriptingGCHandle { return 42; };
    g_ScriptHandleBackend.newWeak = [](ScriptingObjectPtr) -> ScriptingGCHandle { return 43; };
    g_ScriptHandleBackend.free = [](ScriptingGCHandle handle) { FreedHandles().push_back(handle); };
    FreedHandles().clear();

    YGNodeRef empty = NewLayoutNode();
    ASSERT_NE(nullptr, GetLayoutNodeScriptHandle(empty));
    EXPECT_FALSE(GetLayoutNodeScriptHandle(empty)->HasTarget());
    FreeLayoutNode(empty);
    EXPECT_TRUE(FreedHandles().empty());

    YGNodeRef held = NewLayoutNode();
    // The fake backend ignores the object it is given, so a made-up address serves here.
    ScriptObjectHandle::AcquireStrong(*GetLayoutNodeScriptHandle(held), reinterpret_cast<ScriptingObjectPtr>(uintptr_t(0x4000)));
    // Counted while the node is alive, so releasing it must lower the count by exactly one.
    const int32_t nodes = YGNodeGetInstanceCount();
    FreeLayoutNode(held);
    EXPECT_EQ((std::vector<ScriptingGCHandle>{42}), FreedHandles());
    EXPECT_EQ(nodes - 1, YGNodeGetInstanceCount());
    FreeLayoutNode(nullptr);
    g_ScriptHandleBackend = saved;
}

TEST(LayoutNodeGlue, ANodeWithoutAChildListEnumeratesNothingBothWays)
{
    const ScriptLayoutNode bare;
    EXPECT_TRUE(bare.GetEnumerator().empty());
    EXPECT_TRUE(bare.GetChildEnumerator().empty());

    ScriptLayoutNode first, second;
    ScriptLayoutNode::Children children = {&first, &second};
    ScriptLayoutNode parent;
    parent.SetChildList(&children);
    // Compares the child pointers in order, so the enumeration must give both children as they
    // were listed.
    EXPECT_EQ(children, parent.GetEnumerator());
    EXPECT_EQ(children, parent.GetChildEnumerator());
}
} // namespace
