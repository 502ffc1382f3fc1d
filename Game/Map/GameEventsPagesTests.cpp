// The district HUD's pages: the countdown's text, the page buttons' cycle with the extra
// page locked and unlocked, the locked buttons that only stop the avatar, and the unlock
// that returns to the page shown before the countdown; the switches' rest of the panels
// and the badge over an open panel, the task page with a running task, the letters
// page's sound, the buttons' sound and sprites, the badge's click and the extra panel
// with its closing events.

#include "Game/Map/GameEvents.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Core/Services/RecordingSoundPlayer.h"
#include "Game/Figures/PlayerData.h"
#include "Game/FrontEnd/Popups/AnimatedPanel.h"
#include "Game/Map/MapTestSupport.h"
#include "Game/Missions/TimedEventDefinition.h"
#include "Platform/Sprite2D/SpriteCollection.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Map::GameEvents;
using Game::Map::TestGameEvents;
using ScriptRuntime::Ref;

Sprite2D::SpriteCollection MakePageSprites()
{
    Sprite2D::SpriteCollection sprites("hud", {"atlas0"});
    for (const char* name : {"none", GameEvents::kTaskBadgeSprite, GameEvents::kLetterBadgeSprite, GameEvents::kMissionsBadgeSprite,
                             GameEvents::kExtraBadgeSprite, GameEvents::kExtraFrameSprite, GameEvents::kFirstButtonDownSprite,
                             GameEvents::kFirstButtonUpSprite, GameEvents::kSecondButtonDownSprite, GameEvents::kSecondButtonUpSprite})
    {
        Sprite2D::SpriteDefinition definition;
        definition.name = name;
        sprites.Add(definition);
    }
    return sprites;
}

class GameEventsPagesTest : public Game::Map::MapSceneTest
{
protected:
    Ref<TestGameEvents> MakeHub()
    {
        Ref<NuvroEngine::GameObject> screen = Make("Map Screen");
        screen->SetActive(false);
        Ref<TestGameEvents> hub = screen->AddComponent<TestGameEvents>();
        hub->TaskPage = Make("Task Page", screen);
        hub->MessagePage = Make("Message Page", screen);
        hub->MissionPage = Make("Mission Page", screen);
        hub->ExtraPage = Make("Extra Page", screen);
        hub->TimerLabel = Make("Timer", Make("Timer Page", screen))->AddComponent<RichText::RecordingRichText>();
        hub->Badge = Make("Badge", screen)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        hub->BadgeFrame = Make("Badge Frame", screen)->AddComponent<Sprite2DToolkit::SpriteComponent>();
        hub->TaskPanel = Make("Task Panel", screen);
        for (const Ref<Sprite2DToolkit::SpriteComponent>& sprite : {hub->Badge, hub->BadgeFrame})
            sprite->m_Sprite = Sprite2D::Sprite(&m_Sprites, 0);
        screen->SetActive(true);
        hub->ShowTaskPage();
        return hub;
    }
    static bool Shown(const Ref<Sprite2DToolkit::SpriteComponent>& sprite) { return sprite->gameObject()->activeSelf(); }
    static std::string SpriteOf(const Ref<Sprite2DToolkit::SpriteComponent>& sprite) { return sprite->Sprite().CurrentDefinition()->name; }
    std::vector<std::string> Sounds() const
    {
        std::vector<std::string> names;
        for (const Game::Core::SoundPlayRequest& request : m_Sounds.m_Requests)
            names.push_back(request.name);
        return names;
    }

    // The HUD's sprites: a placeholder first, then those the pages and badge show.
    Sprite2D::SpriteCollection m_Sprites = MakePageSprites();
    Game::Core::RecordingSoundPlayer m_Sounds;
    // The shown page's number by its object, -1 for none, -2 for several.
    static int32_t Shown(const Ref<TestGameEvents>& hub)
    {
        const Ref<NuvroEngine::GameObject> pages[] = {hub->TaskPage, hub->MessagePage, hub->MissionPage, hub->TimerLabel->transform()->parent()->gameObject(),
                                                      hub->ExtraPage};
        int32_t shown = -1;
        for (int32_t i = 0; i < 5; ++i)
            if (pages[i]->activeSelf())
                shown = shown == -1 ? i : -2;
        return shown;
    }
};

TEST_F(GameEventsPagesTest, TheCountdownShowsPaddedMinutesAndWholeSeconds)
{
    const std::pair<float, const char*> cases[] = {{5.0f, "00:05"},  {65.0f, "01:05"},   {59.9f, "00:59"}, {600.0f, "10:00"},
                                                   {599.0f, "09:59"}, {610.5f, "10:10"}, {0.0f, "00:00"},  {-3.0f, "00:00"}};
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(text, GameEvents::CountdownText(seconds)) << seconds;

    Ref<TestGameEvents> hub = MakeHub();
    hub->StartChallengeTimer(65.0f);
    EXPECT_EQ(GameEvents::kTimerPage, hub->Page);
    EXPECT_EQ(GameEvents::kTimerPage, Shown(hub));
    EXPECT_EQ("01:05", System::String::Utf8Of(hub->TimerLabel->text()));
    hub->AddChallengeTime(10.0f);
    EXPECT_EQ(75.0f, hub->ChallengeTime);
    EXPECT_EQ("01:05", System::String::Utf8Of(hub->TimerLabel->text())) << "until the page shows it again";
}

// The buttons cycle task, messages, missions (and the extra page once unlocked); the extra
// page locked, next from missions goes to the task page and previous from the task page
// to missions.
TEST_F(GameEventsPagesTest, ThePageButtonsCycleWithTheExtraPageOnlyOnceUnlocked)
{
    Ref<TestGameEvents> hub = MakeHub();
    struct Step
    {
        bool next;
        int32_t shown;
    };
    const Step locked[] = {{true, 1}, {true, 2}, {true, 0}, {false, 2}, {false, 1}, {false, 0}};
    for (const Step& step : locked)
    {
        step.next ? hub->GoToNextPage() : hub->GoToPreviousPage();
        EXPECT_EQ(step.shown, Shown(hub));
        EXPECT_EQ(step.shown, hub->Page);
    }
    Game::Figures::PlayerData::Instance()->AddUnlock(GameEvents::kExtraPageKey);
    const Step unlocked[] = {{false, 4}, {false, 2}, {true, 4}, {true, 0}};
    for (const Step& step : unlocked)
    {
        step.next ? hub->GoToNextPage() : hub->GoToPreviousPage();
        EXPECT_EQ(step.shown, Shown(hub));
    }
}

// While the ticket hunt locks the pages a press only stops the avatar; the unlock shows
// again the page shown before the countdown.
TEST_F(GameEventsPagesTest, LockedPagesOnlyStopTheAvatarAndTheUnlockReturnsToThePageBefore)
{
    Ref<Game::Map::GameContext> context = MakeContext();
    Ref<Game::Map::TestMapPathfinderBase> walker = Make("Avatar")->AddComponent<Game::Map::TestMapPathfinderBase>();
    context->PathFinder = walker;
    for (int32_t before : {GameEvents::kTaskPage, GameEvents::kMessagePage, GameEvents::kMissionPage})
    {
        Ref<TestGameEvents> hub = MakeHub();
        if (before == GameEvents::kMessagePage)
            hub->ShowMessagePage();
        if (before == GameEvents::kMissionPage)
            hub->ShowMissionPage();
        hub->LockPages();
        hub->StartChallengeTimer(30.0f);
        walker->stops.clear();
        hub->GoToNextPage();
        hub->GoToPreviousPage();
        EXPECT_EQ(GameEvents::kTimerPage, Shown(hub)) << before;
        EXPECT_EQ(2u, walker->stops.size()) << "each press stops the avatar";
        hub->UnlockPages();
        EXPECT_FALSE(hub->PagesLocked);
        EXPECT_EQ(before, Shown(hub));
        EXPECT_EQ(before, hub->Page);
        NuvroEngine::Object::DestroyImmediate(hub->gameObject().Get());
    }
}
// Every switch puts the open panels to rest; the badge and its frame go while the
// letters panel or the missions panel is open, shown from the pages that refresh nothing.
TEST_F(GameEventsPagesTest, EverySwitchPutsThePanelsToRestAndHidesTheBadgeOverAnOpenPanel)
{
    struct Case
    {
        const char* name;
        int32_t page;
        const char* lettersState;
        const char* missionsState;
        bool badgeShown;
    };
    const Case cases[] = {
        {"extra, nothing open", GameEvents::kExtraPage, "LettersHidden", "MissionsHidden", true},
        {"extra, letters opening", GameEvents::kExtraPage, GameEvents::kLettersOpenState, "MissionsHidden", false},
        {"extra, letters shown", GameEvents::kExtraPage, GameEvents::kLettersShownState, "MissionsHidden", false},
        {"extra, missions shown", GameEvents::kExtraPage, "LettersHidden", GameEvents::kMissionsShownState, false},
        {"countdown, missions opening", GameEvents::kTimerPage, "LettersHidden", GameEvents::kMissionsOpenState, false},
        {"countdown, letters closing", GameEvents::kTimerPage, GameEvents::kLettersClosingState, "MissionsHidden", true},
    };
    for (const Case& c : cases)
    {
        Ref<TestGameEvents> hub = MakeHub();
        hub->LettersPanelAnimator = AnimatorIn(c.lettersState);
        hub->MissionsPanelAnimator = AnimatorIn(c.missionsState);
        hub->Badge->gameObject()->SetActive(true);
        hub->BadgeFrame->gameObject()->SetActive(true);
        c.page == GameEvents::kExtraPage ? hub->ShowExtraPage() : hub->ShowTimerPage(10.0f);
        EXPECT_EQ(c.badgeShown, Shown(hub->Badge)) << c.name;
        EXPECT_EQ(c.badgeShown, Shown(hub->BadgeFrame)) << c.name;
        const bool missionsOpen = std::string(c.missionsState) != "MissionsHidden";
        EXPECT_EQ(missionsOpen ? 1u : 0u, PlaysOf(hub->MissionsPanelAnimator).size()) << c.name << ": its closing state";
        NuvroEngine::Object::DestroyImmediate(hub->gameObject().Get());
    }
}

// The task page shows the running task's badge and panel and turns a closing panel round
// once it is past 0.7; with no task it shows the letter badge while a letter is unread.
TEST_F(GameEventsPagesTest, TheTaskPageShowsTheRunningTaskOrTheLetterBadge)
{
    Ref<TestGameEvents> hub = MakeHub();
    hub->ShowMessagePage();
    hub->TaskPanel->SetActive(false);
    hub->RunningTask = ScriptRuntime::New<Game::Missions::TimedEventDefinition>();
    for (const auto& [played, turned] : {std::pair{0.5f, false}, std::pair{0.8f, true}})
    {
        hub->TaskPanelAnimator = AnimatorIn(GameEvents::kTaskPanelClosingState, played);
        hub->ShowTaskPage();
        EXPECT_TRUE(Shown(hub->Badge));
        EXPECT_EQ(GameEvents::kTaskBadgeSprite, SpriteOf(hub->Badge));
        EXPECT_TRUE(hub->TaskPanel->activeSelf());
        ASSERT_EQ(turned ? 1u : 0u, PlaysOf(hub->TaskPanelAnimator).size()) << played;
        if (turned)
        {
            EXPECT_EQ(GameEvents::kTaskPanelOpenState, PlaysOf(hub->TaskPanelAnimator)[0].stateName);
        }
    }

    hub->RunningTask = nullptr;
    hub->ShowTaskPage();
    EXPECT_FALSE(Shown(hub->Badge)) << "no task and no letter";
    hub->UnreadMessages->Add(7);
    hub->ShowTaskPage();
    EXPECT_TRUE(Shown(hub->Badge));
    EXPECT_EQ(GameEvents::kLetterBadgeSprite, SpriteOf(hub->Badge));
}

// The letters page sounds only while a letter is unread; the buttons sound on each turn
// and show their held and released sprites, neither while the pages are locked.
TEST_F(GameEventsPagesTest, TheButtonsAndTheLettersPageSoundAndTheLockedButtonsKeepTheirSprites)
{
    Ref<TestGameEvents> hub = MakeHub();
    hub->FirstPageButtonSprite = Make("Back Button", hub->gameObject())->AddComponent<Sprite2DToolkit::SpriteComponent>();
    hub->SecondPageButtonSprite = Make("Next Button", hub->gameObject())->AddComponent<Sprite2DToolkit::SpriteComponent>();
    for (const Ref<Sprite2DToolkit::SpriteComponent>& sprite : {hub->FirstPageButtonSprite, hub->SecondPageButtonSprite})
        sprite->m_Sprite = Sprite2D::Sprite(&m_Sprites, 0);
    hub->ShowMessagePage();
    EXPECT_TRUE(Sounds().empty()) << "no letter unread";
    hub->UnreadMessages->Add(3);
    hub->ShowTaskPage();
    hub->GoToNextPage();
    EXPECT_EQ((std::vector<std::string>{GameEvents::kPageTurnSound, GameEvents::kMessagePageSound}), Sounds());

    const struct
    {
        void (GameEvents::*press)();
        Ref<Sprite2DToolkit::SpriteComponent> button;
        const char* sprite;
    } presses[] = {
        {&GameEvents::OnFirstButtonDown, hub->FirstPageButtonSprite, GameEvents::kFirstButtonDownSprite},
        {&GameEvents::OnFirstButtonUp, hub->FirstPageButtonSprite, GameEvents::kFirstButtonUpSprite},
        {&GameEvents::OnSecondButtonDown, hub->SecondPageButtonSprite, GameEvents::kSecondButtonDownSprite},
        {&GameEvents::OnSecondButtonUp, hub->SecondPageButtonSprite, GameEvents::kSecondButtonUpSprite},
    };
    hub->LockPages();
    for (const auto& press : presses)
    {
        (hub.Get()->*press.press)();
        EXPECT_EQ("none", SpriteOf(press.button)) << press.sprite << " while locked";
    }
    hub->GoToPreviousPage();
    EXPECT_EQ(2u, Sounds().size()) << "no turn while locked";
    hub->UnlockPages();
    for (const auto& press : presses)
    {
        (hub.Get()->*press.press)();
        EXPECT_EQ(press.sprite, SpriteOf(press.button));
    }
}

// The extra panel opens on its page with its badge, sound and the camera's panning off;
// the second toggle closes it with its event, which hides the badge, sounds and pans
// again. A panel put to rest by a page switch closes quietly, and a hub that has gone
// hears no more of the panel.
TEST_F(GameEventsPagesTest, TheExtraPanelTogglesWithItsBadgeAndItsClosingEventsAndAQuietRest)
{
    Ref<Game::Map::GameContext> context = MakeContext();
    context->TouchCamera = Make("Touch Camera")->AddComponent<Game::Map::TouchCameraController>();
    Ref<TestGameEvents> hub = MakeHub();
    // Beside the hub, so that it outlives it.
    hub->ExtraPanel = Make("Extra Panel")->AddComponent<Game::FrontEnd::AnimatedPanel>();
    hub->ExtraPanel->gameObject()->SetActive(false);
    m_Loop.Frame(0.1);
    hub->Badge->gameObject()->SetActive(false);
    hub->BadgeFrame->gameObject()->SetActive(false);

    hub->OpenExtraPanel();
    EXPECT_EQ(GameEvents::kExtraPage, hub->Page);
    EXPECT_TRUE(hub->ExtraPanel->gameObject()->activeSelf());
    EXPECT_TRUE(hub->get_IsExtraPanelOpen());
    EXPECT_EQ(GameEvents::kExtraBadgeSprite, SpriteOf(hub->Badge));
    EXPECT_EQ(GameEvents::kExtraFrameSprite, SpriteOf(hub->BadgeFrame));
    EXPECT_TRUE(Shown(hub->Badge) && Shown(hub->BadgeFrame));
    EXPECT_FALSE(context->TouchCamera->get_PanEnabled());
    EXPECT_EQ((std::vector<std::string>{GameEvents::kExtraOpenSound}), Sounds());

    hub->ToggleExtraPanel();
    EXPECT_FALSE(hub->ExtraPanel->gameObject()->activeSelf());
    EXPECT_FALSE(Shown(hub->Badge) || Shown(hub->BadgeFrame));
    EXPECT_TRUE(context->TouchCamera->get_PanEnabled());
    EXPECT_EQ((std::vector<std::string>{GameEvents::kExtraOpenSound, GameEvents::kExtraCloseSound}), Sounds());

    // Put to rest by a switch: closed without its event, so no closing sound.
    hub->OpenExtraPanel();
    hub->ShowTaskPage();
    EXPECT_FALSE(hub->ExtraPanel->gameObject()->activeSelf());
    EXPECT_EQ(3u, Sounds().size());

    hub->OpenExtraPanel();
    NuvroEngine::Object::DestroyImmediate(hub->gameObject().Get());
    hub->ExtraPanel->Close(true);
    EXPECT_EQ(4u, Sounds().size()) << "the hub's handlers went with it";
}
} // namespace
