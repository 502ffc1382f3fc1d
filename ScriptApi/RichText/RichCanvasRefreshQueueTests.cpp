// The canvas refresh queue: each element once per queue with false for a second
// registration, the layout stage before the graphic stage, elements queued during a pass
// rebuilt in it, removal from both queues, the canvases' will-render event running the
// pass, and a first removal making the queue.

#include "ScriptApi/RichText/RichCanvasRefreshQueue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptApi/RichText/RichAssetTestSupport.h"
#include "ScriptApi/RichText/TestRichTextComponent.h"
#include "ScriptApi/UIModule/Canvas.h"

namespace RichText
{
namespace
{
class RichCanvasRefreshQueueTest : public RichAssetTest
{
protected:
    void SetUp() override
    {
        RichAssetTest::SetUp();
        a = Text("A");
        b = Text("B");
    }
    void TearDown() override
    {
        a = nullptr;
        b = nullptr;
        NuvroEngine::Canvas::ResetWillRenderCanvases();
        RichAssetTest::TearDown();
    }
    ScriptRuntime::Ref<TestRichTextComponent> Text(const char* name)
    {
        ScriptRuntime::Ref<TestRichTextComponent> text = World().Make<TestRichTextComponent>(name);
        text->name = name;
        return text;
    }
    // Both elements' rebuilds in the order they ran, the pass run by the canvases' event.
    std::vector<std::string> Pass()
    {
        a->hooks.clear();
        b->hooks.clear();
        NuvroEngine::Canvas::SendWillRenderCanvases();
        std::vector<std::string> all = a->hooks;
        all.insert(all.end(), b->hooks.begin(), b->hooks.end());
        return all;
    }

    ScriptRuntime::Ref<TestRichTextComponent> a;
    ScriptRuntime::Ref<TestRichTextComponent> b;
};

TEST_F(RichCanvasRefreshQueueTest, EachQueueTakesAnElementOnceAndTheLayoutStageGoesFirst)
{
    EXPECT_TRUE(RichCanvasRefreshQueue::QueueGraphicRebuild(a.Get()));
    EXPECT_TRUE(RichCanvasRefreshQueue::QueueLayoutRebuild(a.Get()));
    EXPECT_FALSE(RichCanvasRefreshQueue::QueueLayoutRebuild(a.Get()));
    EXPECT_FALSE(RichCanvasRefreshQueue::QueueGraphicRebuild(a.Get()));
    EXPECT_TRUE(RichCanvasRefreshQueue::QueueLayoutRebuild(b.Get()));
    EXPECT_EQ((std::vector<std::string>{"Rebuild 0 A", "Rebuild 3 A", "Rebuild 0 B"}), Pass());
    EXPECT_EQ(std::vector<std::string>{}, Pass()) << "a pass empties both queues";
    EXPECT_TRUE(RichCanvasRefreshQueue::QueueLayoutRebuild(a.Get()));
}

TEST_F(RichCanvasRefreshQueueTest, RemovalTakesAnElementOutOfBothQueues)
{
    RichCanvasRefreshQueue::QueueLayoutRebuild(a.Get());
    RichCanvasRefreshQueue::QueueGraphicRebuild(a.Get());
    RichCanvasRefreshQueue::QueueGraphicRebuild(b.Get());
    RichCanvasRefreshQueue::RemoveFromAll(a.Get());
    RichCanvasRefreshQueue::RemoveFromAll(a.Get());
    EXPECT_EQ((std::vector<std::string>{"Rebuild 3 B"}), Pass());
    EXPECT_TRUE(RichCanvasRefreshQueue::QueueGraphicRebuild(a.Get())) << "its id left the set too";
}

TEST_F(RichCanvasRefreshQueueTest, AFirstRemovalMakesTheQueueAndHooksTheCanvases)
{
    ASSERT_FALSE(RichCanvasRefreshQueue::exists());
    RichCanvasRefreshQueue::RemoveFromAll(a.Get());
    EXPECT_TRUE(RichCanvasRefreshQueue::exists());
    RichCanvasRefreshQueue::instance()->m_LayoutList->Add(ScriptRuntime::Ref<NuvroEngine::Object>(b.Get()));
    RichCanvasRefreshQueue::instance()->m_LayoutIds->Add(b->GetInstanceID(), b->GetInstanceID());
    EXPECT_EQ((std::vector<std::string>{"Rebuild 0 B"}), Pass()) << "the canvases' event runs the pass";
}
} // namespace
} // namespace RichText
