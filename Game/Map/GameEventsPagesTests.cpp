// The district HUD's pages: the countdown's text, the page buttons' cycle with the extra
// page locked and unlocked, the locked buttons that only stop the avatar, and the unlock
// that returns to the page shown before the countdown.

#include "Game/Map/GameEvents.h"

#include <gtest/gtest.h>

#include <string>

#include "Game/Figures/PlayerData.h"
#include "Game/Map/MapTestSupport.h"
#include "ScriptApi/RichText/RecordingRichText.h"

namespace
{
using Game::Map::GameEvents;
using Game::Map::TestGameEvents;
using ScriptRuntime::Ref;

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
        screen->SetActive(true);
        hub->ShowTaskPage();
        return hub;
    }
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
} // namespace
