// The map's paged pop-up panel: the pages turned by the next button and by each page's own
// button with the started and finished callbacks, the panel without pages that confirms,
// the close button's single Dismissed, the open list from Open to Close, the closing
// sequence that deactivates the panel, and the presses ignored while it closes.

#include "Game/Map/Hud/PagedPanel.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Game/FrontEnd/Input/SwipeDetector.h"
#include "Game/Map/MapPopupGate.h"
#include "Game/Map/MapTestSupport.h"
#include "Game/Toolkits/Sprite2D/ToolkitComponents.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/FakeEngineObjects.h"

namespace
{
using Game::Map::GameEvents;
using Game::Map::PagedPanel;
using Game::Map::PagedPanelPage;
using ScriptRuntime::Ref;

// A panel that notes the clips it plays instead of reaching the sound player.
class RecordingPagedPanel : public PagedPanel
{
public:
    std::vector<NuvroEngine::AudioClip*> played;

protected:
    void PlaySound(const Ref<NuvroEngine::AudioClip>& clip) override
    {
        if (clip != nullptr)
            played.push_back(clip.Get());
    }
};

// The callbacks' calls in order: 's' started, 'f' finished, 'c' confirmed, 'd' dismissed.
class PanelListener : public ScriptRuntime::Object
{
public:
    void Started() { calls += 's'; }
    void Finished() { calls += 'f'; }
    void Confirmed() { calls += 'c'; }
    void Dismissed() { calls += 'd'; }
    std::string calls;
};

class PagedPanelTest : public Game::Map::MapSceneTest
{
protected:
    void SetUp() override
    {
        MapSceneTest::SetUp();
        PagedPanel::ResetStatics();
        m_Listener = ScriptRuntime::New<PanelListener>();
    }
    void TearDown() override
    {
        PagedPanel::ResetStatics();
        Game::FrontEnd::SwipeDetector::ResetStatics();
        m_Listener = nullptr;
        MapSceneTest::TearDown();
    }
    Ref<Sprite2DToolkit::UIItemComponent> Button(const std::string& name, const Ref<NuvroEngine::GameObject>& parent)
    {
        return Make(name, parent)->AddComponent<Sprite2DToolkit::UIItemComponent>();
    }
    // A panel of `pageCount` pages (each with its button), awake, with its closing animator
    // at the state's start.
    Ref<RecordingPagedPanel> MakePanel(int32_t pageCount)
    {
        Ref<NuvroEngine::GameObject> root = Make("Panel");
        root->SetActive(false);
        Ref<RecordingPagedPanel> panel = root->AddComponent<RecordingPagedPanel>();
        panel->pageHost = Make("Page Host", root);
        panel->animator = AnimatorIn(PagedPanel::kClosingState, 0.0f);
        panel->nextButton = Button("Next", root);
        panel->closeButton = Button("Close", root);
        panel->pageSound = NuvroEngine::NewFakeEngineObject<NuvroEngine::AudioClip>();
        panel->confirmSound = NuvroEngine::NewFakeEngineObject<NuvroEngine::AudioClip>();
        panel->pages = ScriptRuntime::NewArray<Ref<PagedPanelPage>>(pageCount);
        for (int32_t i = 0; i < pageCount; ++i)
        {
            Ref<PagedPanelPage> page = ScriptRuntime::New<PagedPanelPage>();
            page->pageObject = Make("Page " + std::to_string(i), root);
            page->pageButton = Button("Page Button " + std::to_string(i), page->pageObject);
            (*panel->pages)[i] = page;
        }
        root->SetActive(true);
        EXPECT_FALSE(root->activeSelf()) << "the panel puts itself away on waking";
        return panel;
    }
    void Open(const Ref<RecordingPagedPanel>& panel, bool paged)
    {
        panel->Open(PagedPanel::Handler(m_Listener.Get(), &PanelListener::Finished), PagedPanel::Handler(m_Listener.Get(), &PanelListener::Started), paged,
                    PagedPanel::Handler(m_Listener.Get(), &PanelListener::Confirmed));
    }
    static void Press(const Ref<Sprite2DToolkit::UIItemComponent>& button) { button->Item().OnClick.Raise(); }
    // The index of the one page shown, -1 for none, -2 for several.
    static int32_t ShownPage(const Ref<RecordingPagedPanel>& panel)
    {
        int32_t shown = -1;
        for (int32_t i = 0; i < panel->pages->Length(); ++i)
            if ((*panel->pages)[i]->pageObject->activeSelf())
                shown = shown == -1 ? i : -2;
        return shown;
    }

    Ref<PanelListener> m_Listener;
};

// Three pages: each press (the next button or the shown page's own) turns one page, the
// first calls started and shows page 0 with the host hidden, the fourth calls finished and
// closes; a press after that is ignored. Every press plays the page sound.
TEST_F(PagedPanelTest, APagedPanelTurnsAPageAPressAndFinishesPastTheLast)
{
    Ref<RecordingPagedPanel> panel = MakePanel(3);
    Open(panel, true);
    EXPECT_TRUE(panel->gameObject()->activeSelf());
    EXPECT_TRUE(panel->pageHost->activeSelf());
    EXPECT_EQ(-1, ShownPage(panel));
    EXPECT_EQ(-1, panel->pageIndex);

    struct Step
    {
        int32_t button; // -1 the next button, else the page's own
        int32_t shown;
        const char* calls;
    };
    const Step steps[] = {{-1, 0, "s"}, {0, 1, "s"}, {-1, 2, "s"}, {2, 2, "sf"}};
    for (const Step& step : steps)
    {
        Press(step.button < 0 ? panel->nextButton : (*panel->pages)[step.button]->pageButton);
        EXPECT_EQ(step.calls, m_Listener->calls);
        if (std::string(step.calls) == "s")
        {
            EXPECT_EQ(step.shown, ShownPage(panel));
            EXPECT_FALSE(panel->pageHost->activeSelf());
        }
    }
    EXPECT_TRUE(panel->closing);
    EXPECT_FALSE(PagedPanel::get_AnyOpen());
    EXPECT_EQ(4u, panel->played.size());
    EXPECT_EQ(panel->pageSound.Get(), panel->played[0]);

    // An earlier page's button no longer turns pages, nor does anything while closing.
    Press((*panel->pages)[0]->pageButton);
    Press(panel->nextButton);
    EXPECT_EQ("sf", m_Listener->calls);
    EXPECT_EQ(4u, panel->played.size());
}

TEST_F(PagedPanelTest, APagedPanelWithoutPagesStartsAndFinishesOnTheFirstPress)
{
    Ref<RecordingPagedPanel> panel = MakePanel(0);
    Open(panel, true);
    Press(panel->nextButton);
    EXPECT_EQ("sf", m_Listener->calls);
    EXPECT_TRUE(panel->closing);
    EXPECT_FALSE(PagedPanel::get_AnyOpen());
}

TEST_F(PagedPanelTest, APlainPanelConfirmsClosesAndPlaysTheConfirmSound)
{
    Ref<RecordingPagedPanel> panel = MakePanel(2);
    Open(panel, false);
    Press(panel->nextButton);
    Press(panel->nextButton);
    EXPECT_EQ("c", m_Listener->calls) << "never started nor finished, confirmed once";
    EXPECT_TRUE(panel->closing);
    EXPECT_EQ((std::vector<NuvroEngine::AudioClip*>{panel->confirmSound.Get()}), panel->played);
    EXPECT_EQ(-1, ShownPage(panel));
}

// The close button raises Dismissed once and closes; the close clears Dismissed's handlers.
TEST_F(PagedPanelTest, PressingCloseTwiceDismissesOnce)
{
    Ref<RecordingPagedPanel> panel = MakePanel(1);
    Open(panel, true);
    panel->add_Dismissed(PagedPanel::Handler(m_Listener.Get(), &PanelListener::Dismissed));
    Press(panel->closeButton);
    Press(panel->closeButton);
    EXPECT_EQ("d", m_Listener->calls);
    EXPECT_TRUE(panel->m_Dismissed.IsEmpty());
}

// Open puts the map's swipe input and the district HUD away and the open list holds the
// panel (the HUD's clock stands still) until Close, not until the closing state ends. The
// closing sequence plays the closing state from its start and deactivates the panel once
// it is at 0.99, from the frame after the close on.
TEST_F(PagedPanelTest, ThePanelIsOpenFromOpenToCloseAndPutAwayWhenItsClosingStateEnds)
{
    Ref<Game::FrontEnd::SwipeDetector> swipe = Make("Swipe")->AddComponent<Game::FrontEnd::SwipeDetector>();
    Game::FrontEnd::SwipeDetector::set_Instance(swipe);
    Ref<Game::Map::TestGameEvents> hub = Make("Hub")->AddComponent<Game::Map::TestGameEvents>();
    Ref<RecordingPagedPanel> panel = MakePanel(1);
    Ref<RecordingPagedPanel> other = MakePanel(0);

    EXPECT_FALSE(PagedPanel::get_AnyOpen());
    Open(panel, true);
    Open(other, true);
    EXPECT_TRUE(PagedPanel::get_AnyOpen());
    EXPECT_TRUE(Game::Map::MapPopupGate::PagedPanelOpen());
    EXPECT_FALSE(swipe->enabled());
    ASSERT_FALSE(hub->hudShows.empty());
    EXPECT_EQ(std::make_pair(false, true), hub->hudShows.back());

    other->Close();
    EXPECT_TRUE(PagedPanel::get_AnyOpen()) << "one is still open";
    panel->Close();
    EXPECT_FALSE(PagedPanel::get_AnyOpen());
    EXPECT_FALSE(Game::Map::MapPopupGate::PagedPanelOpen());
    EXPECT_TRUE(swipe->enabled());
    EXPECT_EQ(std::make_pair(true, true), hub->hudShows.back());
    // The detector would read touches in the frames below.
    NuvroEngine::Object::DestroyImmediate(swipe->gameObject().Get());
    const auto& plays = PlaysOf(panel->animator);
    ASSERT_FALSE(plays.empty());
    EXPECT_EQ(0, plays.back().layer);
    EXPECT_EQ(0.0f, plays.back().normalizedTime);

    m_Animators->SetCurrent(panel->animator.Get(), PagedPanel::kClosingState, 0.5f);
    for (int frame = 0; frame < 3; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_TRUE(panel->gameObject()->activeSelf()) << "the closing state still plays";
    m_Animators->SetCurrent(panel->animator.Get(), PagedPanel::kClosingState, 0.99f);
    m_Loop.Frame(0.1);
    m_Loop.Frame(0.1);
    EXPECT_FALSE(panel->gameObject()->activeSelf());
}

// Opened again after its closing sequence put it away, the panel takes presses; opened
// again while that sequence still runs (it stays active, so it is not enabled anew), it
// keeps ignoring them.
TEST_F(PagedPanelTest, AReopenedPanelTakesPressesOnlyOnceItsClosingEnded)
{
    Ref<RecordingPagedPanel> panel = MakePanel(0);
    Open(panel, false);
    Press(panel->nextButton);
    EXPECT_EQ("c", m_Listener->calls);

    Open(panel, false);
    Press(panel->nextButton);
    EXPECT_EQ("c", m_Listener->calls) << "reopened while closing";
    EXPECT_TRUE(PagedPanel::get_AnyOpen()) << "open all the same";
    panel->Close();

    m_Animators->SetCurrent(panel->animator.Get(), PagedPanel::kClosingState, 1.0f);
    m_Loop.Frame(0.1);
    m_Loop.Frame(0.1);
    ASSERT_FALSE(panel->gameObject()->activeSelf());
    Open(panel, false);
    Press(panel->nextButton);
    EXPECT_EQ("cc", m_Listener->calls);
}
} // namespace

NUVRO_SCRIPT_CLASS(RecordingPagedPanel, Game::Map::PagedPanel, "ScriptLoop.Tests.dll", "Game.Map.Tests", "RecordingPagedPanel") {}

NUVRO_SCRIPT_CLASS(PanelListener, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Map.Tests", "PanelListener")
{
    c.Method("Started", &PanelListener::Started);
    c.Method("Finished", &PanelListener::Finished);
    c.Method("Confirmed", &PanelListener::Confirmed);
    c.Method("Dismissed", &PanelListener::Dismissed);
}
