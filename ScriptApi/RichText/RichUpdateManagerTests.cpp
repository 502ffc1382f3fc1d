// The update manager's queues: each text once per queue, every pass updates the
// registered texts again, the layout stage before the graphic stage, and the two render
// events that run the pass.

#include "ScriptApi/RichText/RichUpdateManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/RichText/RichAssetTestSupport.h"
#include "ScriptApi/RichText/TestRichTextComponent.h"

namespace RichText
{
namespace
{
class RichUpdateManagerTest : public RichAssetTest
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
        RichAssetTest::TearDown();
    }
    ScriptRuntime::Ref<TestRichTextComponent> Text(const char* name)
    {
        ScriptRuntime::Ref<TestRichTextComponent> text = World().Make<TestRichTextComponent>(name);
        text->name = name;
        return text;
    }
    // Both texts' hooks in the order they ran.
    std::vector<std::string> Pass()
    {
        a->hooks.clear();
        b->hooks.clear();
        RichUpdateManager::instance()->DoRebuilds();
        std::vector<std::string> all = a->hooks;
        all.insert(all.end(), b->hooks.begin(), b->hooks.end());
        return all;
    }

    ScriptRuntime::Ref<TestRichTextComponent> a;
    ScriptRuntime::Ref<TestRichTextComponent> b;
};

TEST_F(RichUpdateManagerTest, EachQueueTakesATextOnce)
{
    EXPECT_TRUE(RichUpdateManager::QueueLayoutRebuild(a.Get()));
    EXPECT_FALSE(RichUpdateManager::QueueLayoutRebuild(a.Get()));
    EXPECT_TRUE(RichUpdateManager::QueueGraphicRebuild(a.Get()));
    EXPECT_FALSE(RichUpdateManager::QueueGraphicRebuild(a.Get()));
    RichUpdateManager::QueueTextUpdate(b.Get());
    RichUpdateManager::QueueTextUpdate(b.Get());
    // One text's own hooks run in order: layout, then graphics.
    EXPECT_EQ((std::vector<std::string>{"Rebuild 0 A", "Rebuild 3 A", "InternalUpdate B"}), Pass());
    // A second pass finds the rebuild queues empty but updates the registered text again.
    EXPECT_EQ((std::vector<std::string>{"InternalUpdate B"}), Pass());
    EXPECT_TRUE(RichUpdateManager::QueueLayoutRebuild(a.Get()));
}

TEST_F(RichUpdateManagerTest, DequeuingTakesATextOutOfEveryQueue)
{
    RichUpdateManager::QueueLayoutRebuild(a.Get());
    RichUpdateManager::QueueGraphicRebuild(a.Get());
    RichUpdateManager::QueueTextUpdate(a.Get());
    RichUpdateManager::QueueTextUpdate(b.Get());
    RichUpdateManager::DequeueRebuilds(a.Get());
    EXPECT_EQ((std::vector<std::string>{"InternalUpdate B"}), Pass());
    RichUpdateManager::DequeueTextUpdate(b.Get());
    EXPECT_EQ(std::vector<std::string>{}, Pass());
    EXPECT_TRUE(RichUpdateManager::QueueGraphicRebuild(a.Get()));
}

TEST_F(RichUpdateManagerTest, ATextTakingItselfOutDuringItsUpdateLeavesThePassGoingOn)
{
    ScriptRuntime::Ref<TestRichTextComponent> leaving = Text("Leaving");
    leaving->dequeueOnUpdate = true;
    RichUpdateManager::QueueTextUpdate(leaving.Get());
    RichUpdateManager::QueueTextUpdate(b.Get());
    RichUpdateManager::QueueTextUpdate(a.Get());
    // The queue holds the only reference the pass has: the text records its hook after
    // dequeuing itself.
    EXPECT_EQ((std::vector<std::string>{"InternalUpdate A"}), Pass());
    EXPECT_EQ((std::vector<std::string>{"InternalUpdate Leaving"}), leaving->hooks);
    // The list closed up under the pass, so the text after the leaving one was passed
    // over this time; the next pass updates both that remain.
    EXPECT_EQ((std::vector<std::string>{"InternalUpdate A", "InternalUpdate B"}), Pass());
    leaving->hooks.clear();
    Pass();
    EXPECT_TRUE(leaving->hooks.empty());
}

TEST_F(RichUpdateManagerTest, ACameraAboutToCullRunsThePass)
{
    RichUpdateManager::instance();
    RichUpdateManager::QueueLayoutRebuild(b.Get());
    NuvroEngine::Camera::FireOnPreCull(nullptr);
    EXPECT_EQ(std::vector<std::string>{"Rebuild 0 B"}, b->hooks);
}
} // namespace
} // namespace RichText
