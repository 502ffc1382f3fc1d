// Layout nodes: freeing the native node once and never a null one, and the measure and
// baseline answers written for the layout engine, or refused without a callback; the
// engine's questions to a native node reach its script node's callbacks.

#include "ScriptApi/UIElementsModule/LayoutNode.h"

#include <gtest/gtest.h>

#include <memory>

#include "Modules/UIElements/Bindings/UIElementsBindings.h"
#include "Modules/UIElements/LayoutNode.h"
#include "Modules/UIElements/LayoutNodeQuestions.h"
#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/ScriptObjectHandle.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Memory/MemoryTestSupport.h"

namespace
{
using namespace NuvroEngine::Yoga;
using ScriptRuntime::Ref;

constexpr const char* kFree = "NuvroEngine.Yoga.Native::YGNodeFreeInternal(System.IntPtr)";

// Mixes nearly all its arguments into the result, so a dropped or swapped one shows. With m_Ptr 2,
// width 10, Exactly, height 20 and AtMost it gives 10 * 0.5 + 2 = 7 and 20 + (1 * 10 + 2) = 32.
LayoutSize MeasureText(Ref<LayoutNode> node, float width, MeasureMode widthMode, float height, MeasureMode heightMode)
{
    return LayoutSize{width * 0.5f + float(node->m_Ptr), height + float(int32_t(widthMode) * 10 + int32_t(heightMode))};
}
// A height of 20 gives 15; the factor is exact in binary, so the tests can compare with EXPECT_EQ.
float BaselineAtThreeQuarters(Ref<LayoutNode>, float, float height)
{
    return height * 0.75f;
}

class LayoutNodeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Layout node tests");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<void(intptr_t)>(kFree);
    }
    void TearDown() override
    {
        // Collect while the fakes are still in place: a node finalised here makes the free call,
        // which has to land in the fake.
        ScriptRuntime::CollectGarbage();
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
};
} // namespace

TEST_F(LayoutNodeTest, ANodeFreesItsNativeNodeOnceAndANullOneIsNoCall)
{
    Native::YGNodeFree(0);
    Ref<LayoutNode> empty = ScriptRuntime::New<LayoutNode>();
    // Dropping the last reference finalises the node at once; the next check relies on that, with
    // no collection in between.
    empty = nullptr;
    EXPECT_TRUE(m_Fakes->CallTexts().empty());
    Ref<LayoutNode> node = ScriptRuntime::New<LayoutNode>();
    node->m_Ptr = 0x40;
    node = nullptr;
    // 0x40 is recorded as decimal 64. A single entry also shows that neither earlier null pointer
    // made a call.
    EXPECT_EQ((std::vector<std::string>{std::string(kFree) + " 64"}), m_Fakes->CallTexts());
}

TEST_F(LayoutNodeTest, QuestionsAreAnsweredThroughTheCallbacksAtTheResultAddress)
{
    Ref<LayoutNode> node = ScriptRuntime::New<LayoutNode>();
    node->m_Ptr = 2;
    // Starts at -1, which no answer below produces, so an unwanted write can be seen.
    float answer[2] = {-1.0f, -1.0f};
    EXPECT_EQ("System.InvalidOperationException", ScriptRuntime::ScriptExceptionRaisedBy([&] {
        LayoutNode::MeasureInternal(node, 10.0f, MeasureMode::Exactly, 20.0f, MeasureMode::AtMost, System::IntPtr{answer});
    }));
    EXPECT_EQ("System.InvalidOperationException",
              ScriptRuntime::ScriptExceptionRaisedBy([&] { LayoutNode::BaselineInternal(node, 10.0f, 20.0f, System::IntPtr{answer}); }));
    EXPECT_EQ(-1.0f, answer[0]);
    EXPECT_EQ(-1.0f, answer[1]);

    node->m_Measure = &MeasureText;
    node->m_Baseline = &BaselineAtThreeQuarters;
    LayoutNode::MeasureInternal(node, 10.0f, MeasureMode::Exactly, 20.0f, MeasureMode::AtMost, System::IntPtr{answer});
    EXPECT_EQ(7.0f, answer[0]);
    EXPECT_EQ(32.0f, answer[1]);
    LayoutNode::BaselineInternal(node, 10.0f, 20.0f, System::IntPtr{answer});
    EXPECT_EQ(15.0f, answer[0]);
    // 2 was never a native node, so it is cleared before the finaliser can pass it to the free
    // call.
    node->m_Ptr = 0;
}

// Runs against the real internal calls instead of fakes and follows the engine's instance count
// down to where it began.
TEST(LayoutNodeEngineCalls, FreeingANodeDetachesItAndReturnsItsMemory)
{
    InitializedMemoryManager();
    ScriptRuntime::InitializeDomain("Layout node engine call tests");
    RegisterUIElementsInternalCalls();
    const int32_t before = YGNodeGetInstanceCount();
    YGNodeRef parent = NewLayoutNode();
    YGNodeRef node = NewLayoutNode();
    YGNodeRef child = NewLayoutNode();
    ASSERT_TRUE(YGNodeInsertChild(parent, node, 0));
    ASSERT_TRUE(YGNodeInsertChild(node, child, 0));
    EXPECT_EQ(before + 3, YGNodeGetInstanceCount());

    // Frees the middle of a parent, node, child chain. The parent loses its child and the child
    // its parent, but only the one instance goes: before + 3 becomes before + 2.
    Native::YGNodeFree(reinterpret_cast<intptr_t>(node));
    EXPECT_EQ(0u, YGNodeGetChildCount(parent));
    EXPECT_EQ(nullptr, YGNodeGetParent(child));
    EXPECT_EQ(before + 2, YGNodeGetInstanceCount());

    // A script node gives its native node back when it dies; a null one is no call.
    Ref<LayoutNode> script = ScriptRuntime::New<LayoutNode>();
    script->m_Ptr = reinterpret_cast<intptr_t>(child);
    script = nullptr;
    EXPECT_EQ(before + 1, YGNodeGetInstanceCount());
    Native::YGNodeFree(0);
    Native::YGNodeFree(reinterpret_cast<intptr_t>(parent));
    EXPECT_EQ(before, YGNodeGetInstanceCount());
    ScriptRuntime::Shutdown();
}

namespace
{
// The mode defaults of -1 match none of the modes asked below, so a question that never arrived
// cannot pass for one that did.
struct MeasureQuestion
{
    LayoutNode* node = nullptr;
    float width = 0;
    int32_t widthMode = -1;
    float height = 0;
    int32_t heightMode = -1;
};
MeasureQuestion s_Asked;
// Keeps what was asked and returns a different value per axis: 100 by 50 gives 99 and 100.
LayoutSize RecordMeasure(Ref<LayoutNode> node, float width, MeasureMode widthMode, float height, MeasureMode heightMode)
{
    s_Asked = MeasureQuestion{node.Get(), width, int32_t(widthMode), height, int32_t(heightMode)};
    return LayoutSize{width - 1.0f, height * 2.0f};
}
} // namespace

TEST(LayoutNodeEngineCalls, TheLayoutEnginesQuestionsReachTheScriptNodesCallbacks)
{
    InitializedMemoryManager();
    ScriptRuntime::InitializeDomain("Layout node question tests");
    RegisterUIElementsInternalCalls();
    InstallLayoutNodeScriptHooks();
    const int32_t before = YGNodeGetInstanceCount();
    {
        // A native node with its script node, as the engine keeps them.
        YGNodeRef native = NewLayoutNode();
        Ref<LayoutNode> script = ScriptRuntime::New<LayoutNode>();
        script->m_Ptr = reinterpret_cast<intptr_t>(native);
        // The handle is weak so that the script node can still die when its last reference goes; a
        // strong one would keep it, and with it the native node, alive.
        ScriptObjectHandle::Acquire(*GetLayoutNodeScriptHandle(native), script.Get(), ScriptObjectHandle::kWeak);
        // A node without a script node has no answer and asks nobody.
        YGNodeRef orphan = NewLayoutNode();

        LayoutNodeSize size{-1.0f, -1.0f};
        float baseline = -1.0f;
        {
            LogCapture log;
            // A refused question returns false and leaves the outputs at -1, as the checks after
            // this block confirm.
            EXPECT_FALSE(MeasureLayoutNode(native, 10.0f, 1, 20.0f, 2, size));
            EXPECT_FALSE(GetLayoutNodeBaseline(native, 10.0f, 20.0f, baseline));
            EXPECT_EQ(2, log.Count("InvalidOperationException")) << "no callbacks yet: each question is refused and logged";
        }
        EXPECT_EQ(-1.0f, size.width);
        EXPECT_EQ(-1.0f, size.height);
        EXPECT_EQ(-1.0f, baseline);

        script->m_Measure = &RecordMeasure;
        script->m_Baseline = &BaselineAtThreeQuarters;
        const struct
        {
            float width;
            int32_t widthMode;
            float height;
            int32_t heightMode;
        } cases[] = {
            {100.0f, 1, 50.0f, 2},
            {0.0f, 0, 0.0f, 0},
            {8.0f, 7, 4.0f, -3},  // modes the script enumeration does not name pass through as they are
        };
        for (const auto& c : cases)
        {
            // Reset for each case, so that the values of the case before cannot satisfy the
            // checks.
            s_Asked = MeasureQuestion();
            ASSERT_TRUE(MeasureLayoutNode(native, c.width, c.widthMode, c.height, c.heightMode, size)) << c.widthMode;
            EXPECT_EQ(script.Get(), s_Asked.node);
            EXPECT_EQ(c.width, s_Asked.width);
            EXPECT_EQ(c.widthMode, s_Asked.widthMode);
            EXPECT_EQ(c.height, s_Asked.height);
            EXPECT_EQ(c.heightMode, s_Asked.heightMode);
            EXPECT_EQ(c.width - 1.0f, size.width);
            EXPECT_EQ(c.height * 2.0f, size.height);
        }
        ASSERT_TRUE(GetLayoutNodeBaseline(native, 10.0f, 20.0f, baseline));
        EXPECT_EQ(15.0f, baseline);

        s_Asked = MeasureQuestion();
        size = LayoutNodeSize{-1.0f, -1.0f};
        // Neither a node without a script node nor a null node may reach the callback, so s_Asked
        // must stay empty and size stay at -1.
        EXPECT_FALSE(MeasureLayoutNode(orphan, 1.0f, 1, 1.0f, 1, size));
        EXPECT_FALSE(MeasureLayoutNode(nullptr, 1.0f, 1, 1.0f, 1, size));
        EXPECT_EQ(nullptr, s_Asked.node);
        EXPECT_EQ(-1.0f, size.width);
        // No script node owns the orphan, so it is freed by hand; otherwise the final count would
        // be one too high.
        FreeLayoutNode(orphan);
        // The script node gives its native node back when it dies.
    }
    ScriptRuntime::CollectGarbage();
    EXPECT_EQ(before, YGNodeGetInstanceCount());
    // The hooks outlive the domain unless removed. Installing an empty set before the shutdown
    // keeps later layout work from calling into a domain that is gone.
    SetLayoutNodeScriptHooks(LayoutNodeScriptHooks());
    ScriptRuntime::Shutdown();
}
