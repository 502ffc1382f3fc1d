// The opening skip button: its Start makes the button's click a skip, which logs and runs
// the installed steps in their order (the story, the six starter figures, the request on a
// save that never finished the opening, the two missions); with none installed a skip only
// logs; a behaviour destroyed before its button hears no more clicks.

#include "Game/Missions/OpeningSkipButton.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Missions/TestOpeningSkipSteps.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Platform/Sprite2D/UIItem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using Game::Missions::OpeningSkipButton;
using Game::Missions::OpeningSkipSteps;
using Game::Missions::TestOpeningSkipSteps;
using ScriptRuntime::Ref;

class OpeningSkipButtonTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        m_MoreImages.push_back("Game.Missions.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        ScriptLoopTest::SetUp();
        OpeningSkipButton::ResetStatics();
    }
    void TearDown() override
    {
        m_Button = nullptr;
        m_Skip = nullptr;
        DestroyCreatedGameObjects();
        OpeningSkipButton::ResetStatics();
        Sprite2DToolkit::Sprite2DHost::Reset();
        ScriptLoopTest::TearDown();
    }
    // A skip button on its own object, started by the loop's first frame.
    void MakeButton()
    {
        GameObject* holder = MakeGameObject("skip");
        m_Button = AddScriptOn<Sprite2DToolkit::UIItemComponent>(holder);
        m_Skip = AddScriptOn<OpeningSkipButton>(holder);
        m_Skip->button = m_Button;
        holder->Activate();
        m_Loop.Frame();
    }
    void Click() { m_Button->Item().OnClick.Raise(); }

    Ref<Sprite2DToolkit::UIItemComponent> m_Button;
    Ref<OpeningSkipButton> m_Skip;
};

TEST_F(OpeningSkipButtonTest, AClickRunsTheStepsInOrderAndRequestsTheSkipOnlyBeforeTheOpeningIsDone)
{
    const std::vector<std::string> steps = {"conversations", "tutorial", "figure 0",  "figure 85",  "figure 78", "figure 8",
                                            "figure 90",     "figure 26", "opening?", "finish 4",   "open 101"};
    struct Case
    {
        bool openingCompleted;
        bool requested;
    };
    for (const Case& c : {Case{false, true}, Case{true, false}})
    {
        SCOPED_TRACE(c.openingCompleted ? "the opening completed" : "the opening not completed");
        TestOpeningSkipSteps recorded;
        recorded.openingCompleted = c.openingCompleted;
        OpeningSkipButton::ResetStatics();
        MakeButton();
        EXPECT_TRUE(recorded.calls.empty()) << "nothing before a click";
        LogCapture log;
        Click();
        EXPECT_EQ(1, log.Count(OpeningSkipButton::kSkipLog));
        EXPECT_EQ(steps, recorded.calls);
        EXPECT_EQ(c.requested, OpeningSkipButton::get_skipRequested());
        DestroyCreatedGameObjects();
    }
}

TEST_F(OpeningSkipButtonTest, WithoutStepsASkipOnlyLogsAndADestroyedBehaviourHearsNoClick)
{
    OpeningSkipSteps* installed = OpeningSkipSteps::Installed();
    OpeningSkipSteps::Install(nullptr);
    MakeButton();
    {
        LogCapture log;
        Click();
        EXPECT_EQ(1, log.Count(OpeningSkipButton::kSkipLog));
    }
    EXPECT_FALSE(OpeningSkipButton::get_skipRequested());
    OpeningSkipSteps::Install(installed);

    TestOpeningSkipSteps recorded;
    NuvroEngine::Object::DestroyImmediate(m_Skip.Get());
    Click();
    EXPECT_TRUE(recorded.calls.empty());
}
} // namespace
