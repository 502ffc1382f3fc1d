// The click wait: it ends on the button's click (also one raised before its first poll),
// stops listening once it has ended, and ends when the button is destroyed.

#include "Game/Toolkits/Sprite2D/ClickWait.h"

#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using ScriptRuntime::Ref;
using Sprite2DToolkit::ClickWait;
using Sprite2DToolkit::UIItemComponent;

// Gives each test a live button on the script loop, with the toolkit installed.
class ClickWaitTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Toolkits.dll");
        ScriptLoopTest::SetUp();
        Sprite2DToolkit::Sprite2DHost::Install();
        m_Button = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("button"))->AddComponent<UIItemComponent>();
    }
    void TearDown() override
    {
        // The button and its game object go before Reset, since items made on the UI manager must
        // be gone when it is dropped.
        m_Button = nullptr;
        DestroyCreatedGameObjects();
        Sprite2DToolkit::Sprite2DHost::Reset();
        ScriptLoopTest::TearDown();
    }

    Ref<UIItemComponent> m_Button;
};

TEST_F(ClickWaitTest, EndsOnTheButtonsClickAndThenStopsListening)
{
    struct Case
    {
        const char* name;
        bool clickBeforeFirstPoll;
    };
    // Both cases use the same button, so a handler left over from the first would show in the
    // second.
    for (const Case& test : {Case{"click while polled", false}, Case{"click before the first poll", true}})
    {
        SCOPED_TRACE(test.name);
        Ref<ClickWait> wait = ScriptRuntime::New<ClickWait>(m_Button);
        if (test.clickBeforeFirstPoll)
            m_Button->Item().SimulateClick();
        else
        {
            EXPECT_TRUE(wait->keepWaiting());
            // A second poll without a click shows that polling alone does not end the wait.
            EXPECT_TRUE(wait->keepWaiting());
            m_Button->Item().SimulateClick();
        }
        EXPECT_FALSE(wait->keepWaiting());
        EXPECT_TRUE(m_Button->Item().OnClick.Empty()) << "the handler goes once the wait has ended";
        // The flag stays set after the click, so an ended wait remains ended however often it is
        // polled.
        EXPECT_FALSE(wait->keepWaiting());
    }
}

TEST_F(ClickWaitTest, ADestroyedButtonEndsTheWait)
{
    Ref<ClickWait> wait = ScriptRuntime::New<ClickWait>(m_Button);
    EXPECT_TRUE(wait->keepWaiting());
    // Destroys at once, not at the end of the frame, so the very next poll finds the alive token
    // cleared.
    NuvroEngine::Object::DestroyImmediate(m_Button->gameObject().Get());
    EXPECT_FALSE(wait->keepWaiting());

    EXPECT_FALSE(ScriptRuntime::New<ClickWait>(Ref<UIItemComponent>())->keepWaiting()) << "no button";
}
} // namespace
