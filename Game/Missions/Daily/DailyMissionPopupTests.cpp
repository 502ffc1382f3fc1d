// The daily mission's button and pop-up: the stars by difficulty, the reward line's order
// (coins, then the second currency, then a figure or an item, else nothing), the kind
// picture of districts 0 and 2, the countdown before and after midnight, the accept
// button only without an entry and a finished mission's look, the buttons inert while
// the daily reward panel is open, the map's taps off while the pop-up shows, and the
// badge only for a fresh mission.

#include "Game/Missions/Daily/DailyMissionPopup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Core/Localization/TestLocalizationHost.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/PendingReward.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Map/TestMapScene.h"
#include "Game/Missions/Daily/DailyMissionManager.h"
#include "Game/Missions/Model/MissionScreenTestFixture.h"
#include "Game/Toolkits/Sprite2D/Sprite2DHost.h"
#include "Runtime/Logging/LogCapture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::Missions::DailyMission;
using Game::Missions::Daily::DailyMissionButton;
using Game::Missions::Daily::DailyMissionPopup;
using ScriptRuntime::Ref;

// Holds one pop-up on an inactive root, with only the fields wired that these tests read or click;
// the sprites and labels left null are part of the set-up, so Refresh has to cope with them. Most
// tests switch m_Root on themselves and call Refresh; the map test goes through the pool instead.
class DailyMissionPopupTest : public Game::Missions::MissionScreenTestFixture
{
protected:
    void SetUp() override
    {
        // The expected reward and countdown strings come from these entries: a reward of 75 put
        // into "{0} coins" reads "75 coins", and "Left" is the label before the time.
        SetUpScreenScripts("<texts><entry key=\"DAILY_REWARD_COINS\">{0} coins</entry><entry key=\"DAILY_REWARD_GEMS\">{0} gems</entry>"
                           "<entry key=\"DAILY_REWARD_ITEM\">A {0}</entry><entry key=\"DAILY_TIME_LEFT\">Left</entry></texts>");
        Game::Core::ObjectPool::ResetStatics();
        Sprite2DToolkit::Sprite2DHost::Install();
        m_Root = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("DailyMissionPopup"));
        // The root stays inactive while the parts are added and wired, so the pop-up is first
        // enabled by a test, when its fields are already set.
        m_Root->SetActive(false);
        m_Popup = m_Root->AddComponent<DailyMissionPopup>();
        m_Popup->kindSprite = Part("Kind")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Popup->starA = Part("StarA")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Popup->starB = Part("StarB")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Popup->starC = Part("StarC")->AddComponent<Sprite2DToolkit::SpriteComponent>();
        m_Popup->descriptionLabel = Part("Description")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        m_Popup->rewardLabel = Part("Reward")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        m_Popup->countdownLabel = Part("Countdown")->AddComponent<Sprite2DToolkit::TextMeshComponent>();
        m_Popup->finishedMarker = Part("Finished");
        m_Popup->acceptButton = Part("Accept")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Popup->closeButton = Part("Close")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        m_Popup->rewardPanelButton = Part("RewardPanel")->AddComponent<Sprite2DToolkit::UIItemComponent>();
        // Registers the root under the last part of kPrefabPath, with an empty list beside it, so
        // that Spawn in the map test finds an object for that path.
        Game::Core::ObjectPool::Instance()->m_Pools.push_back(Game::Core::ObjectPool::Pool{"DailyMissionPopup", m_Root, {}});
    }
    void TearDown() override
    {
        // The fixture lets go of the component before its object is destroyed.
        m_Popup = nullptr;
        NuvroEngine::Object::DestroyImmediate(m_Root.Get());
        // The pool's object is destroyed while Instance() can still be asked for it; the statics
        // are reset only afterwards. The manager below follows the same order.
        if (Ref<Game::Core::ObjectPool> pool = Game::Core::ObjectPool::Instance(); pool != nullptr)
            NuvroEngine::Object::DestroyImmediate(pool->gameObject().Get());
        Game::Core::ObjectPool::ResetStatics();
        if (Ref<Game::Missions::Daily::DailyMissionManager> manager = Game::Missions::Daily::DailyMissionManager::Instance(); manager != nullptr)
            NuvroEngine::Object::DestroyImmediate(manager->gameObject().Get());
        Game::Missions::Daily::DailyMissionManager::ResetStatics();
        m_Figures.Clear();
        DestroyCreatedGameObjects();
        Sprite2DToolkit::Sprite2DHost::Reset();
        PlayerDataTestFixture::TearDown();
    }
    // Makes a new mission the player's current one and returns that same object, so a test can
    // still change its reward or end time afterwards. The id is the same on each call, so an entry
    // started for one of these missions also counts for the next, and only the object's address
    // tells two of them apart.
    Ref<DailyMission> Today(int32_t difficulty)
    {
        Ref<DailyMission> mission = ScriptRuntime::New<DailyMission>();
        mission->Id = DailyMission::kFirstId + 1;
        mission->Kind = 2;
        mission->Difficulty = difficulty;
        mission->CoinReward = 75;
        m_Data->SetCurrentDailyMission(mission);
        return mission;
    }
    // Reads each star's own active flag in the order A, B, C, so a difficulty of 2 is expected as
    // true, true, false.
    std::vector<bool> Stars() const
    {
        return {m_Popup->starA->gameObject()->activeSelf(), m_Popup->starB->gameObject()->activeSelf(), m_Popup->starC->gameObject()->activeSelf()};
    }

    Ref<DailyMissionPopup> m_Popup;
};

// Works on the static RewardText alone, so the root stays inactive. The cases change one mission
// step by step, and each step relies on the values left by the one before.
TEST_F(DailyMissionPopupTest, TheRewardLineTakesCoinsThenTheSecondCurrencyThenAFigureOrAnItem)
{
    // The figure reward further down carries only the definition id 5; its name is found through
    // this definition in the sources.
    Ref<Game::Figures::FigureDefinition> figure = m_Figures.Definition(5);
    figure->Name = System::String::New("Spark");
    m_Sources.figures = {figure};
    Ref<DailyMission> mission = ScriptRuntime::New<DailyMission>();
    // Coins are zero while both the second currency and an item are set, so the expected "40 gems"
    // proves the order between those two and not merely that gems can be shown.
    mission->CoinReward = 0;
    mission->SecondCurrencyReward = 40;
    mission->RewardItemId = 3;
    EXPECT_EQ("40 gems", DailyMissionPopup::RewardText(*mission.Get())) << "the second currency before the item";
    mission->CoinReward = 75;
    EXPECT_EQ("75 coins", DailyMissionPopup::RewardText(*mission.Get()));
    mission->CoinReward = mission->SecondCurrencyReward = 0;
    // An item id of -1 stands for no item. With both currencies at zero and no figure reward, the
    // line is empty.
    mission->RewardItemId = -1;
    EXPECT_EQ("", DailyMissionPopup::RewardText(*mission.Get())) << "nothing at all";
    // The figure is the last source left to name: currencies are zero and the item is -1. Its
    // definition's name goes into "A {0}", giving "A Spark".
    Ref<Game::Figures::PendingReward> reward = ScriptRuntime::New<Game::Figures::PendingReward>();
    reward->Figure = ScriptRuntime::New<Game::Figures::FigureSaveData>();
    reward->Figure->DefinitionId = 5;
    mission->FigureRewards->Add(Ref<ScriptRuntime::Object>(reward.Get()));
    EXPECT_EQ("A Spark", DailyMissionPopup::RewardText(*mission.Get()));
    // Drops the sources' reference to the definition before TearDown clears m_Figures.
    m_Sources.figures.clear();
}

// Checks the static helpers, which need no enabled pop-up: sprite names by kind and district, and
// the text for a given number of ticks.
TEST_F(DailyMissionPopupTest, TheKindPictureAndTheCountdown)
{
    EXPECT_EQ("DailyKindBattle", DailyMissionPopup::KindSprite(1, 0)) << "district 0 adds nothing";
    EXPECT_EQ("DailyKindCollect_District2", DailyMissionPopup::KindSprite(2, 2));
    // District 7 lies outside 0 to 2 and has to give the first district's frame. One side is a
    // std::string so that the characters are compared and not two pointers.
    EXPECT_EQ(std::string(DailyMissionPopup::SpriteOf(DailyMissionPopup::kFrameTable, 0)), DailyMissionPopup::SpriteOf(DailyMissionPopup::kFrameTable, 7));
    constexpr int64_t kSecond = System::DateTime::kTicksPerSecond;
    struct Case
    {
        int64_t ticks;
        const char* shown;
    };
    // 3605 seconds are 1 hour, 0 minutes and 5 seconds, shown with padded minutes and seconds as
    // 1:00:05. 26 * 3600 + 61 seconds give 26:01:01: the hours do not wrap at 24 and the extra
    // half second is dropped. Zero and a negative rest both show zeros, so a countdown that has
    // run out does not go below 0:00:00.
    for (const Case& row : {Case{(3600 + 5) * kSecond, "Left 1:00:05"}, Case{(26 * 3600 + 61) * kSecond + kSecond / 2, "Left 26:01:01"}, Case{0, "Left 0:00:00"},
                            Case{-5 * kSecond, "Left 0:00:00"}})
        EXPECT_EQ(row.shown, DailyMissionPopup::CountdownText(row.ticks)) << row.ticks;
}

// Follows one open pop-up from an offered mission through an accepted one to a finished one,
// calling Refresh after each change of the player data. The order matters, since the later checks
// use the mission of the last row, with difficulty 3.
TEST_F(DailyMissionPopupTest, TheStarsFollowTheDifficultyAndAFinishedMissionHidesItsOffer)
{
    struct Case
    {
        int32_t difficulty;
        std::vector<bool> stars;
    };
    m_Root->SetActive(true);
    // Difficulty 1 shows only the first star, and each further step adds one. The finished state
    // at the end then has to turn off all three, which are on after the last row.
    for (const Case& row : {Case{1, {true, false, false}}, Case{2, {true, true, false}}, Case{3, {true, true, true}}})
    {
        Today(row.difficulty);
        m_Popup->Refresh();
        EXPECT_EQ(row.stars, Stars()) << "difficulty " << row.difficulty;
    }
    EXPECT_TRUE(m_Popup->acceptButton->gameObject()->activeSelf()) << "no entry yet";
    EXPECT_EQ("75 coins", m_Popup->rewardLabel->Text().Text());
    EXPECT_FALSE(m_Popup->finishedMarker->activeSelf());

    Ref<DailyMission> mission = m_Popup->get_Mission();
    // Starting the mission creates the player's entry for it, and the entry alone takes the accept
    // button away; the mission is not finished yet.
    m_Data->StartMission(mission->Id, Game::Figures::PlayerData::MissionStart::Daily);
    m_Popup->Refresh();
    EXPECT_FALSE(m_Popup->acceptButton->gameObject()->activeSelf()) << "accepted already";
    m_Data->CompleteEntry(mission->Id, true);
    // Asserted, because the checks below describe the finished look and would mean nothing if the
    // manager did not count the mission as finished.
    ASSERT_TRUE(Game::Missions::Daily::DailyMissionManager::IsDailyMissionFinished());
    m_Popup->Refresh();
    EXPECT_TRUE(m_Popup->finishedMarker->activeSelf());
    EXPECT_EQ((std::vector<bool>{false, false, false}), Stars());
    EXPECT_FALSE(m_Popup->kindSprite->gameObject()->activeSelf());
    EXPECT_EQ("", m_Popup->rewardLabel->Text().Text());
}

// The hold is tested by its effects: the same simulated clicks do nothing while it is on and work
// again once it is off.
TEST_F(DailyMissionPopupTest, WithTheRewardPanelOpenCloseAndAcceptDoNotReact)
{
    Today(1);
    m_Root->SetActive(true);
    m_Popup->Refresh();
    // Without a reward panel to open, the call must not start the hold, or no panel would ever
    // close to end it.
    m_Popup->OpenRewardPanel();
    EXPECT_TRUE(m_Popup->rewardPanelButton->gameObject()->activeSelf()) << "no reward panel in the scene: nothing is held";
    // Sets the hold directly, standing in for an open reward panel, which this scene does not
    // have.
    m_Popup->HoldForRewardPanel(true);
    EXPECT_FALSE(m_Popup->rewardPanelButton->gameObject()->activeSelf());
    // Both clicks must have no effect: a working close would deactivate the root, and a working
    // accept would create an entry in the player data.
    m_Popup->acceptButton->Item().SimulateClick();
    m_Popup->closeButton->Item().SimulateClick();
    EXPECT_TRUE(m_Root->activeSelf()) << "still open";
    EXPECT_EQ(nullptr, m_Data->FindEntry(m_Popup->get_Mission()->Id).Get()) << "not accepted";
    // The panel's closing ends the hold, so the next click on accept goes through and creates the
    // entry under the id that Today gives.
    m_Popup->OnRewardPanelClosed();
    m_Popup->acceptButton->Item().SimulateClick();
    EXPECT_NE(nullptr, m_Data->FindEntry(DailyMission::kFirstId + 1).Get()) << "accepted once the panel closed";
}

// A new daily mission shows at once in the open pop-up; a closed one no longer follows.
TEST_F(DailyMissionPopupTest, ANewDailyMissionRefreshesTheOpenPopupOnly)
{
    using Game::Missions::Daily::DailyMissionManager;
    Today(1);
    m_Root->SetActive(true);
    m_Popup->Refresh();
    // Replaces the current mission by another object with the same id. Today only touches the
    // player data, so the pop-up is told through the manager's Changed event, raised by hand
    // below.
    const Ref<DailyMission> redrawn = Today(3);
    redrawn->CoinReward = 200;
    DailyMissionManager::Instance()->Changed.Invoke();
    // Compares the objects themselves, as the ids are equal.
    EXPECT_EQ(redrawn.Get(), m_Popup->get_Mission().Get());
    EXPECT_EQ(std::vector<bool>({true, true, true}), Stars());

    // Closing has to end the listening: the event raised after it finds a newer mission in the
    // player data, yet the pop-up keeps the one it had.
    m_Popup->Close();
    Today(2);
    DailyMissionManager::Instance()->Changed.Invoke();
    EXPECT_EQ(redrawn.Get(), m_Popup->get_Mission().Get()) << "back in the pool";
}

#if NUVRO_DEVELOPMENT_TOOLS
// The testers' buttons: the seed switch flips the manager's switch and says which seed is
// on, the clock buttons move the daily clock on by their span and the countdown with it,
// the new-mission button has the manager draw again; once the reward panel has been
// opened they stay hidden.
TEST_F(DailyMissionPopupTest, TheDebugButtonsSwitchTheSeedMoveTheClockAndDrawAgain)
{
    using Game::Missions::Daily::DailyMissionManager;
    const auto button = [this](const char* name) { return Part(name)->AddComponent<Sprite2DToolkit::UIItemComponent>(); };
    m_Popup->seedSwitchButton = button("Seed");
    // The label hangs under the switch and is not assigned to seedSwitchLabel, because the pop-up
    // is expected to find it there by itself at its start.
    const Ref<NuvroEngine::GameObject> label = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("SeedLabel"));
    label->transform()->SetParent(m_Popup->seedSwitchButton->transform(), false);
    label->AddComponent<Sprite2DToolkit::TextMeshComponent>();
    m_Popup->newMissionButton = button("NewMission");
    m_Popup->addHourButton = button("Hour");
    m_Popup->addMinuteButton = button("Minute");
    m_Popup->addSecondButton = button("Second");
    // Five hours are left of it.
    Today(1)->EndTime = System::DateTime::UtcNow().Ticks() + 5 * 3600 * System::DateTime::kTicksPerSecond;
    m_Root->SetActive(true);
    m_Popup->Refresh();
    // Runs one frame, so that Start hooks the buttons and finds the label before the first click.
    m_Loop.Frame(1.0 / 60.0);
    ASSERT_NE(nullptr, m_Popup->seedSwitchLabel.Get()) << "found in the switch at the start";
    EXPECT_EQ(DailyMissionPopup::kDateSeedText, m_Popup->seedSwitchLabel->Text().Text());

    // Two clicks switch the tick seed on and off again, which also leaves the manager's static
    // switch as it was.
    m_Popup->seedSwitchButton->Item().SimulateClick();
    EXPECT_TRUE(DailyMissionManager::get_debugRandomSeed());
    EXPECT_EQ(DailyMissionPopup::kTickSeedText, m_Popup->seedSwitchLabel->Text().Text());
    m_Popup->seedSwitchButton->Item().SimulateClick();
    EXPECT_FALSE(DailyMissionManager::get_debugRandomSeed());
    EXPECT_EQ(DailyMissionPopup::kDateSeedText, m_Popup->seedSwitchLabel->Text().Text());

    constexpr int64_t kTicksPerSecond = System::DateTime::kTicksPerSecond;
    struct Case
    {
        const char* name;
        Ref<Sprite2DToolkit::UIItemComponent> button;
        int64_t seconds;
    } cases[] = {{"hour", m_Popup->addHourButton, 3600}, {"minute", m_Popup->addMinuteButton, 60}, {"second", m_Popup->addSecondButton, 1}};
    // The three clicks add up to 3661 seconds. Out of the five hours, 18000 seconds, about 14339
    // remain, so the countdown does not reach zero, where its text would stop changing.
    for (const Case& c : cases)
    {
        const int64_t before = DailyMissionManager::get_debugTimeOffset();
        const std::string countdown = m_Popup->countdownLabel->Text().Text();
        c.button->Item().SimulateClick();
        const int64_t moved = DailyMissionManager::get_debugTimeOffset() - before;
        // The move may exceed the button's span by less than one second: for the minute button,
        // from 60 up to but not including 61 seconds.
        EXPECT_GE(moved, c.seconds * kTicksPerSecond) << c.name;
        EXPECT_LT(moved, (c.seconds + 1) * kTicksPerSecond) << c.name;
        EXPECT_NE(countdown, m_Popup->countdownLabel->Text().Text()) << c.name << ": the countdown follows at once";
    }

    // The capture starts right before the click, so the single message counted belongs to this
    // draw.
    LogCapture log;
    m_Popup->newMissionButton->Item().SimulateClick();
    EXPECT_EQ(1, log.Count(DailyMissionManager::kForceText));

    // The hold is switched on and off again. The reward panel's button comes back with its end,
    // but the testers' buttons stay hidden.
    m_Popup->HoldForRewardPanel(true);
    m_Popup->HoldForRewardPanel(false);
    for (const Case& c : cases)
        EXPECT_FALSE(c.button->gameObject()->activeSelf()) << c.name;
    EXPECT_FALSE(m_Popup->seedSwitchButton->gameObject()->activeSelf());
    EXPECT_TRUE(m_Popup->rewardPanelButton->gameObject()->activeSelf());
}
#endif

// Checks that map input goes off and on with the pop-up's showing, over two rounds with the pooled
// object: one ended by Close, the other by Accept.
TEST_F(DailyMissionPopupTest, TheMapTakesNoTapsWhileThePopupShows)
{
    Ref<NuvroEngine::GameObject> scene = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Context"));
    scene->SetActive(false);
    Ref<Game::Map::TestGameContext> context = scene->AddComponent<Game::Map::TestGameContext>();
    Ref<Game::Map::TestMapPathfinderBase> avatar = scene->AddComponent<Game::Map::TestMapPathfinderBase>();
    context->PathFinder = avatar;
    // The pop-up reaches the avatar through this static instance, so it has to be set before the
    // first spawn.
    Game::Map::GameContext::SetInstance(context);
    Today(1);
    const auto spawn = [] {
        // The spawned pop-up is used from here on, not m_Popup. Open is called only on a spawn
        // that gave an object, and the caller asserts on the result.
        Ref<DailyMissionPopup> popup = Game::Core::ObjectPool::Spawn<DailyMissionPopup>(System::String::New(DailyMissionPopup::kPrefabPath), DailyMissionPopup::kPlace);
        if (popup != nullptr)
            popup->Open();
        return popup;
    };
    Ref<DailyMissionPopup> shown = spawn();
    ASSERT_NE(nullptr, shown.Get());
    EXPECT_FALSE(avatar->inputEnabled) << "shown";
    shown->Close();
    // No frame runs in this test, so the pool's late update is called by hand; the return to the
    // pool and the input are checked after it.
    Game::Core::ObjectPool::Instance()->LateUpdate();
    EXPECT_FALSE(shown->gameObject()->activeSelf());
    EXPECT_TRUE(avatar->inputEnabled) << "back in the pool";
    // The second round shows that opening turns the input off again on a pop-up that has already
    // been through a close.
    shown = spawn();
    ASSERT_NE(nullptr, shown.Get());
    EXPECT_FALSE(avatar->inputEnabled) << "shown again";
    shown->Accept();
    Game::Core::ObjectPool::Instance()->LateUpdate();
    EXPECT_TRUE(avatar->inputEnabled) << "accepted";
    // The static instance is cleared before its object is destroyed, so it does not keep pointing
    // at a destroyed context.
    Game::Map::GameContext::SetInstance(nullptr);
    NuvroEngine::Object::DestroyImmediate(scene.Get());
}

TEST_F(DailyMissionPopupTest, TheBadgeShowsOnlyForAFreshMission)
{
    Ref<NuvroEngine::GameObject> object = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("DailyButton"));
    // Inactive until the badge is wired, because enabling the button already sets the badge's
    // state.
    object->SetActive(false);
    Ref<DailyMissionButton> button = object->AddComponent<DailyMissionButton>();
    button->badge = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("Badge"));
    button->badge->transform()->SetParent(object->transform(), false);
    object->SetActive(true);
    EXPECT_FALSE(button->badge->activeSelf()) << "no daily mission";
    Ref<DailyMission> mission = Today(1);
    // Called by hand, as Today only changes the player data. The start of the mission below needs
    // no such call: it reaches the button by itself.
    button->RefreshBadge();
    EXPECT_TRUE(button->badge->activeSelf()) << "a fresh mission";
    m_Data->StartMission(mission->Id, Game::Figures::PlayerData::MissionStart::Daily);
    EXPECT_FALSE(button->badge->activeSelf()) << "its entry exists: the start refreshed the badge";
    NuvroEngine::Object::DestroyImmediate(object.Get());
}
} // namespace
