// The district HUD's slide on its animator (a table of the animator's states for each
// direction), the panels put to rest as it goes, the tracker's contents hidden after the
// slide's clip, the count of the online session's pending items with its words, and the
// start's lists held while a title transition runs.

#include "Game/Map/GameEvents.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/SceneState/TestTitleTransitionManager.h"
#include "Game/Map/MapTestSupport.h"
#include "Game/Online/TestOnlineSession.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Map::GameEvents;
using ScriptRuntime::Ref;

class GameEventsHudTest : public Game::Map::MapSceneTest
{
protected:
    void SetUp() override
    {
        MapSceneTest::SetUp();
        m_Host.AddTable("EN", "Common",
                        "<texts><entry key='map_badge_none'>No games</entry><entry key='map_session_none'>Nobody waits</entry>"
                        "<entry key='map_session_one'>Player waits</entry><entry key='map_session_many'>Players wait</entry></texts>");
        m_Host.Install();
    }
    // A hub with its HUD animator in the state, its badge shown, the mission count, the
    // tracker's description and two slot groups shown.
    Ref<GameEvents> MakeHub(const std::string& hudState)
    {
        Ref<NuvroEngine::GameObject> screen = Make("Map Screen");
        screen->SetActive(false);
        Ref<GameEvents> hub = screen->AddComponent<GameEvents>();
        hub->BadgeText = Make("Match Badge", screen)->AddComponent<RichText::RecordingRichText>();
        hub->BadgeLabel = Make("Match Label", screen)->AddComponent<RichText::RecordingRichText>();
        hub->ClockDial = Make("Dial", screen)->transform();
        hub->HudAnimator = AnimatorIn(hudState);
        hub->Badge = Make("Badge", screen)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        hub->BadgeFrame = Make("Badge Frame", screen)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        hub->MissionCountValue = Make("Count Value", screen)->AddComponent<RichText::RecordingRichText>();
        hub->TrackerDescription = Make("Tracker Description", screen)->AddComponent<RichText::RecordingRichText>();
        hub->TrackerSlotGroups = ScriptRuntime::NewArray<Ref<NuvroEngine::GameObject>>(2);
        (*hub->TrackerSlotGroups)[0] = Make("One Slot", screen);
        (*hub->TrackerSlotGroups)[1] = Make("Two Slots", screen);
        hub->SessionCountValue = Make("Session Count", screen)->AddComponent<RichText::RecordingRichText>();
        hub->SessionCountLabel = Make("Session Label", screen)->AddComponent<RichText::RecordingRichText>();
        hub->MissionScroll = Make("Missions Scroll", screen)->AddComponent<Sprite2DToolkit::ScrollAreaComponent>();
        hub->MissionScroll->m_VisibleLength = 200.0f;
        screen->SetActive(true);
        return hub;
    }
    static bool Shown(const Ref<NuvroEngine::Component>& part) { return part->gameObject()->activeSelf(); }
    static std::string Text(const Ref<RichText::RichTextBase>& label) { return System::String::Utf8Of(label->text()); }

    Game::Online::TestMatchSession m_Session;
};

// Shown only from the hidden or notify state, hidden only from the shown or notify state;
// at once the state starts at its end, else it plays from where the animator takes it.
// Showing refreshes the mission count; hiding hides the badge and its frame. Any other
// state changes nothing (showing a shown HUD does not refresh the count).
TEST_F(GameEventsHudTest, TheSlidePlaysOnlyFromItsStatesAtOnceOrPlayingAndRefreshesOrHides)
{
    const struct
    {
        const char* state;
        bool shown;
        bool immediately;
        const char* played;  // nullptr: nothing played
    } cases[] = {
        {GameEvents::kHudHiddenState, true, false, GameEvents::kHudShownState},
        {GameEvents::kHudNotifyState, true, true, GameEvents::kHudShownState},
        {GameEvents::kHudShownState, true, false, nullptr},
        {"HudElsewhere", true, false, nullptr},
        {GameEvents::kHudShownState, false, false, GameEvents::kHudHiddenState},
        {GameEvents::kHudNotifyState, false, true, GameEvents::kHudHiddenState},
        {GameEvents::kHudHiddenState, false, false, nullptr},
        {"HudElsewhere", false, true, nullptr},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.state) + (c.shown ? " shown" : " hidden") + (c.immediately ? " at once" : " playing"));
        Ref<GameEvents> hub = MakeHub(c.state);
        hub->MissionCountValue->set_text(System::String::New("untouched"));
        hub->SetHudShown(c.shown, c.immediately);
        const auto& plays = PlaysOf(hub->HudAnimator);
        if (c.played == nullptr)
        {
            EXPECT_TRUE(plays.empty());
            EXPECT_EQ("untouched", Text(hub->MissionCountValue));
            EXPECT_TRUE(Shown(hub->Badge));
            EXPECT_TRUE(Shown(hub->BadgeFrame));
            continue;
        }
        ASSERT_EQ(1u, plays.size());
        EXPECT_EQ(c.played, plays[0].stateName);
        if (c.immediately)
            EXPECT_EQ(1.0f, plays[0].normalizedTime);
        else
            EXPECT_FALSE(plays[0].normalizedTime >= 0.0f) << plays[0].normalizedTime;
        EXPECT_EQ(c.shown ? "0" : "untouched", Text(hub->MissionCountValue)) << "the count refreshed only as the HUD shows";
        if (!c.shown)
        {
            EXPECT_FALSE(Shown(hub->Badge));
            EXPECT_FALSE(Shown(hub->BadgeFrame));
        }
    }
}

// Hiding puts the open panels to rest (missions, task and letters panels to their closing
// states, the tracker to idle, the extra panel quietly closed) and lets the camera pan;
// closed ones are left alone. A frame later (the fake animator has no clip) the tracker's
// description and slot groups are hidden.
TEST_F(GameEventsHudTest, HidingPutsTheOpenPanelsToRestAndHidesTheTrackersContentsAfterTheClip)
{
    Ref<GameEvents> hub = MakeHub(GameEvents::kHudShownState);
    hub->MissionsPanelAnimator = AnimatorIn(GameEvents::kMissionsOpenState);
    hub->TrackerAnimator = AnimatorIn(GameEvents::kTrackerFillState);
    hub->TaskPanelAnimator = AnimatorIn(GameEvents::kTaskPanelClosingState);
    hub->LettersPanelAnimator = AnimatorIn(GameEvents::kLettersOpenState);
    hub->ExtraPanel = Make("Extra Panel", hub->gameObject())->AddComponent<Game::FrontEnd::AnimatedPanel>();
    hub->SetHudShown(false, false);
    EXPECT_EQ(GameEvents::kMissionsClosingState, PlaysOf(hub->MissionsPanelAnimator).back().stateName);
    EXPECT_EQ(GameEvents::kTrackerIdleState, PlaysOf(hub->TrackerAnimator).back().stateName);
    EXPECT_TRUE(PlaysOf(hub->TaskPanelAnimator).empty()) << "already closing";
    EXPECT_EQ(GameEvents::kLettersClosingState, PlaysOf(hub->LettersPanelAnimator).back().stateName);
    EXPECT_FALSE(hub->ExtraPanel->gameObject()->activeSelf()) << "an extra panel without its animator goes at once";
    EXPECT_TRUE(Shown(hub->TrackerDescription)) << "until the slide's clip has played";

    m_Loop.Frame(0.1);
    EXPECT_FALSE(Shown(hub->TrackerDescription));
    EXPECT_FALSE((*hub->TrackerSlotGroups)[0]->activeSelf());
    EXPECT_FALSE((*hub->TrackerSlotGroups)[1]->activeSelf());
}

// The session's count: none hides the number and shows the empty text, one the singular
// word, more the plural; each change of the invites or the friend requests refreshes it
// while the hub is enabled.
TEST_F(GameEventsHudTest, TheSessionCountShowsThePendingItemsWithTheirWordAndFollowsTheSession)
{
    m_Session.pendingCount = 2;
    Ref<GameEvents> hub = MakeHub(GameEvents::kHudShownState);
    EXPECT_EQ("2", Text(hub->SessionCountValue)) << "counted as the hub is enabled";
    EXPECT_EQ("Players wait", Text(hub->SessionCountLabel));

    const struct
    {
        int32_t pending;
        bool invites;
        bool numberShown;
        const char* number;
        const char* word;
    } cases[] = {
        {0, true, false, "2", "Nobody waits"},
        {1, false, true, "1", "Player waits"},
        {5, true, true, "5", "Players wait"},
        {-1, false, false, "5", "Nobody waits"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.pending);
        m_Session.pendingCount = c.pending;
        c.invites ? m_Session.InvitesChanged.Invoke() : m_Session.FriendRequestsChanged.Invoke();
        EXPECT_EQ(c.numberShown, Shown(hub->SessionCountValue));
        EXPECT_EQ(c.number, Text(hub->SessionCountValue));
        EXPECT_EQ(c.word, Text(hub->SessionCountLabel));
    }
    hub->gameObject()->SetActive(false);
    m_Session.pendingCount = 3;
    m_Session.InvitesChanged.Invoke();
    EXPECT_EQ("Nobody waits", Text(hub->SessionCountLabel)) << "a disabled hub no longer listens";
}

// A title transition running as the map starts holds the start's lists until it has
// finished; then they are built (for every district). The start also follows the
// language, until the hub goes.
TEST_F(GameEventsHudTest, AStartDuringATitleTransitionBuildsTheListsOnceItHasFinished)
{
    Game::FrontEnd::TestTitleTransitionManager titles;
    titles.SetTransitioning(true);
    Ref<GameEvents> hub = MakeHub(GameEvents::kHudShownState);
    for (int frame = 0; frame < 3; ++frame)
        m_Loop.Frame(0.1);
    EXPECT_EQ(1u, titles.LanguageChangedHandlerCount());
    EXPECT_EQ(0.0f, hub->MissionScroll->ContentLength()) << "no list while the transition runs";
    titles.SetTransitioning(false);
    m_Loop.Frame(0.1);
    EXPECT_EQ(GameEvents::kEmptyListLength, hub->MissionScroll->ContentLength());
    NuvroEngine::Object::DestroyImmediate(hub->gameObject().Get());
    EXPECT_EQ(0u, titles.LanguageChangedHandlerCount());
}
// With a scene context the start hears the head-up display's figure panel: its opening
// slides the HUD out, its closing back in; once the hub has gone the panel reaches it no
// more.
TEST_F(GameEventsHudTest, TheFigurePanelSlidesTheHudOutWhileItShowsUntilTheHubGoes)
{
    MakeContext();
    Ref<Game::Map::GameHud> hud = Make("Head-up Display")->AddComponent<Game::Map::GameHud>();
    hud->figurePanel = Make("Figure Panel")->AddComponent<Game::Collection::FigurePanel>();
    Ref<GameEvents> hub = MakeHub(GameEvents::kHudShownState);
    m_Loop.Frame(0.1);
    hud->figurePanel->Open();
    ASSERT_EQ(1u, PlaysOf(hub->HudAnimator).size());
    EXPECT_EQ(GameEvents::kHudHiddenState, PlaysOf(hub->HudAnimator)[0].stateName);
    m_Animators->SetCurrent(hub->HudAnimator.Get(), GameEvents::kHudHiddenState, 1.0f);
    hud->figurePanel->Close();
    ASSERT_EQ(2u, PlaysOf(hub->HudAnimator).size());
    EXPECT_EQ(GameEvents::kHudShownState, PlaysOf(hub->HudAnimator)[1].stateName);

    const Ref<NuvroEngine::Animator> animator = hub->HudAnimator;
    NuvroEngine::Object::DestroyImmediate(hub->gameObject().Get());
    hud->figurePanel->Open();
    EXPECT_EQ(2u, PlaysOf(animator).size());
}
} // namespace
