// The animated panel on the real player loop: opening with its event, a close with and
// without the closing-started event, the panel put away with ClosingFinished only once
// its closing state has nearly played, the close of an inactive panel that does nothing,
// and a panel without an animator that hides at once.

#include "Game/FrontEnd/Popups/AnimatedPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/FrontEnd/Popups/PopupTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace
{
using Game::FrontEnd::AnimatedPanel;
using ScriptRuntime::Ref;

class AnimatedPanelEvents : public ScriptRuntime::Object
{
public:
    void Opened() { events.push_back("opened"); }
    void Started() { events.push_back("started"); }
    void Finished() { events.push_back("finished"); }
    std::vector<std::string> events;
};

class AnimatedPanelTest : public FrontEndWindowTest
{
protected:
    Ref<AnimatedPanel> MakePanel(bool withAnimator)
    {
        GameObject* host = MakeGameObject("Extra Panel");
        Ref<AnimatedPanel> panel = AddScriptOn<AnimatedPanel>(host);
        if (withAnimator)
            panel->PanelAnimator = AnimatorOn(host);
        m_Events = ScriptRuntime::New<AnimatedPanelEvents>();
        panel->add_Opened(AnimatedPanel::Handler(m_Events.Get(), &AnimatedPanelEvents::Opened));
        panel->add_ClosingStarted(AnimatedPanel::Handler(m_Events.Get(), &AnimatedPanelEvents::Started));
        panel->add_ClosingFinished(AnimatedPanel::Handler(m_Events.Get(), &AnimatedPanelEvents::Finished));
        return panel;
    }
    std::vector<std::string> PlaysOf(const Ref<AnimatedPanel>& panel)
    {
        std::vector<std::string> plays;
        for (const auto& play : m_Animators->Of(panel->PanelAnimator.Get()).plays)
            plays.push_back(play.stateName);
        return plays;
    }
    Ref<AnimatedPanelEvents> m_Events;
};

TEST_F(AnimatedPanelTest, AClosedPanelIsPutAwayOnceItsClosingStateHasNearlyPlayed)
{
    for (bool raiseEvent : {true, false})
    {
        Ref<AnimatedPanel> panel = MakePanel(true);
        panel->Open();
        EXPECT_TRUE(panel->gameObject()->activeSelf());
        EXPECT_EQ((std::vector<std::string>{AnimatedPanel::kOpenState}), PlaysOf(panel));
        EXPECT_EQ((std::vector<std::string>{"opened"}), m_Events->events);

        panel->Close(raiseEvent);
        EXPECT_EQ((std::vector<std::string>{AnimatedPanel::kOpenState, AnimatedPanel::kClosingState}), PlaysOf(panel));
        const std::vector<std::string> afterClose = raiseEvent ? std::vector<std::string>{"opened", "started"} : std::vector<std::string>{"opened"};
        EXPECT_EQ(afterClose, m_Events->events) << raiseEvent;

        // Still opening, then closing but short of its end: the panel stays.
        Frame();
        m_Animators->SetCurrent(panel->PanelAnimator.Get(), AnimatedPanel::kClosingState, 0.5f);
        EXPECT_TRUE(panel->IsClosing());
        Frame();
        EXPECT_TRUE(panel->gameObject()->activeSelf());
        m_Animators->SetCurrent(panel->PanelAnimator.Get(), AnimatedPanel::kClosingState, AnimatedPanel::kClosedFrom);
        Frame();
        EXPECT_FALSE(panel->gameObject()->activeSelf()) << raiseEvent;
        std::vector<std::string> all = afterClose;
        all.push_back("finished");
        EXPECT_EQ(all, m_Events->events) << raiseEvent;

        // Closed already: a second close plays nothing and raises nothing.
        panel->Close(true);
        EXPECT_EQ(2u, PlaysOf(panel).size());
        EXPECT_EQ(all, m_Events->events);
    }
}

TEST_F(AnimatedPanelTest, APanelWithoutAnAnimatorHidesAtOnce)
{
    Ref<AnimatedPanel> panel = MakePanel(false);
    panel->Open();
    EXPECT_FALSE(panel->IsClosing());
    panel->Close(true);
    EXPECT_FALSE(panel->gameObject()->activeSelf());
    EXPECT_EQ((std::vector<std::string>{"opened", "started", "finished"}), m_Events->events);
}
} // namespace

NUVRO_SCRIPT_CLASS(AnimatedPanelEvents, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.FrontEnd.Tests", "AnimatedPanelEvents")
{
    c.Method("Opened", &AnimatedPanelEvents::Opened);
    c.Method("Started", &AnimatedPanelEvents::Started);
    c.Method("Finished", &AnimatedPanelEvents::Finished);
}
