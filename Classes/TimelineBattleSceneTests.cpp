// The battle scene of the default bundle as a player's seeded input timeline drives it, in
// the player loop on the engine's clock: the scene's default teams come onto the field,
// the intro camera's cues run the intro to its hand-over while the timeline's taps land,
// the log says the battle started with both teams' figures by name, both sides are
// enabled, and the computer opponent on side two decides and uses an ability, which
// pauses and resumes the battle; and the whole battle to its end, which the log tells line
// by line. Every wait has a frame budget.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "Classes/TimelineMapSceneTestFixture.h"
#include "Game/Abilities/AbilityBar.h"
#include "Game/Battle/AccessoryGauge.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BatteryPickup.h"
#include "Game/Battle/BoostPickup.h"
#include "Game/Battle/CoinPickup.h"
#include "Game/Battle/DropSpawner.h"
#include "Game/Battle/Drops/DropCapsule.h"
#include "Game/Battle/Drops/DropReward.h"
#include "Game/Battle/Drops/DropToken.h"
#include "Game/Battle/HealItemButton.h"
#include "Game/Battle/HealPickup.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/RosterCard.h"
#include "Game/Battle/ScreenFader.h"
#include "Game/Battle/TeamRoster.h"
#include "Game/Battle/Players/BattlePlayer.h"
#include "Game/Battle/TokenSpawner.h"
#include "Game/Core/Services/PauseButton.h"
#include "Game/Figures/CurrencyDisplay.h"
#include "Game/Figures/PlayerData.h"
#include "Game/FrontEnd/PauseMenu/PauseMenu.h"
#include "Game/Items/AccessoryInfoPanel.h"
#include "Game/FrontEnd/FrontEndContext.h"
#include "Game/Missions/Results/LevelUpDisplay.h"
#include "Game/Missions/Results/VictoryScreenBehaviour.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/RichText/RichTextBase.h"

namespace
{
using Game::Battle::BattleManager;
using ScriptRuntime::Ref;
using namespace TimelineMapScene;

class TimelineBattleSceneTest : public TimelineMapSceneTest
{
protected:
    void ResetGameStatics() override
    {
        TimelineMapSceneTest::ResetGameStatics();
        BattleManager::ResetStatics();
        Game::Battle::TokenSpawner::ResetStatics();
        Game::Battle::DropSpawner::ResetStatics();
    }
    void TearDown() override
    {
        NuvroEngine::Time::set_timeScale(1.0f);
        TimelineMapSceneTest::TearDown();
    }

    // Loads the battle scene on a local set-up with the scene's default teams, seeded, and
    // plays the timeline until the battle is over or the frames run out; the log's lines
    // of the fight (its start, every action and knock-out, its end) in order.
    std::vector<std::string> BattleToItsEnd(const LogCapture& log, int32_t seed, const std::string& timeline)
    {
        Ref<BattleManager> battle = LoadBattle(seed);
        if (battle == nullptr)
            return {};
        Play(timeline);
        return RunToTheEnd(log, battle);
    }
    // The same with a timeline made once the intro has handed over, when side one's items
    // have their places.
    std::vector<std::string> BattleToItsEnd(const LogCapture& log, int32_t seed, const std::function<std::string(const Ref<BattleManager>&)>& timeline)
    {
        Ref<BattleManager> battle = LoadBattle(seed);
        if (battle == nullptr)
            return {};
        EXPECT_TRUE(FramesUntil([&] { return battle->IsStarted(); })) << "the intro ends at its hand-over";
        Play(timeline(battle));
        return RunToTheEnd(log, battle);
    }
    Ref<BattleManager> LoadBattle(int32_t seed, int32_t firstAccessory = -1)
    {
        NuvroEngine::Random::InitState(seed);
        Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>(0);
        setup->m_FirstAccessory = firstAccessory;
        BattleManager::SetCurrentSetup(setup);
        // A battle before this one keeps its manager until its scene goes.
        Ref<BattleManager> before = BattleManager::Instance();
        NuvroEngine::SceneManagement::SceneManager::LoadScene(System::String::New(BattleManager::kBattleSceneName));
        EXPECT_TRUE(FramesUntil([&] { return BattleManager::Instance() != nullptr && BattleManager::Instance().Get() != before.Get(); }))
            << "the scene's manager wakes";
        return BattleManager::Instance();
    }
    std::vector<std::string> RunToTheEnd(const LogCapture& log, const Ref<BattleManager>& battle)
    {
        for (int frame = 0; frame < kBattleFrameBudget && !battle->IsOver(); ++frame)
            Frame();
        EXPECT_TRUE(battle->IsOver()) << "the battle ends within " << kBattleFrameBudget << " frames";
        std::vector<std::string> lines;
        for (const CapturedLog& record : log.Records())
            for (const char* start : {BattleManager::kStartedLogText, "Action: ", "Figure defeated: ", "Battle ended: "})
                if (record.message.rfind(start, 0) == 0)
                    lines.push_back(record.message);
        return lines;
    }

    // Side two's computer needs some two and a half minutes of game time to knock out side
    // one's team of two, which takes no action of its own.
    static constexpr int kBattleFrameBudget = 6000;
};

// The timeline's taps: the banner during the intro, then the screen's middle now and then.
std::string BattleTimeline()
{
    return MapTimelineOf({{1.0, 562, 1218}, {5.7, 562, 1218}, {20.0, 562, 1218}, {60.0, 300, 2000}, {120.0, 562, 1218}});
}

// Every line of the fight but the end names side two's action or side one's knock-out; the
// end's line counts the actions.
void ExpectSideTwoWon(const std::vector<std::string>& lines)
{
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ("Battle started: Spark, Moss against Drift, Solo", lines.front());
    int actions = 0;
    int damage = 0;
    std::vector<std::string> defeated;
    for (size_t i = 1; i + 1 < lines.size(); ++i)
    {
        const std::string& line = lines[i];
        if (line.rfind("Figure defeated: ", 0) == 0)
        {
            defeated.push_back(line);
            continue;
        }
        ++actions;
        EXPECT_EQ(0u, line.rfind("Action: side 2, ", 0)) << line;
        const size_t amount = line.rfind("damage ");
        ASSERT_NE(std::string::npos, amount) << line;
        damage += std::stoi(line.substr(amount + 7));
    }
    EXPECT_EQ((std::vector<std::string>{"Figure defeated: side 1, Spark", "Figure defeated: side 1, Moss"}), defeated);
    EXPECT_EQ(120 + 140, damage) << "the actions' damage took both figures' health";
    EXPECT_EQ("Battle ended: side 2 won after " + std::to_string(actions) + " actions", lines.back());
}

TEST_F(TimelineBattleSceneTest, TheBattleStartsFromTheSceneAndTheComputerPlaysSideTwo)
{
    LogCapture log;
    // A local battle's set-up without teams, as the game makes one before it loads the
    // scene: the scene's default teams fight, the computer on side two.
    Ref<Game::Battle::BattleSetup> setup = ScriptRuntime::New<Game::Battle::BattleSetup>(0);
    BattleManager::SetCurrentSetup(setup);
    NuvroEngine::SceneManagement::SceneManager::LoadScene(System::String::New(BattleManager::kBattleSceneName));
    ASSERT_TRUE(FramesUntil([] { return BattleManager::Instance() != nullptr; })) << "the scene's manager wakes";
    Ref<BattleManager> battle = BattleManager::Instance();
    // Taps in the screen's middle during the intro and after the fight's start.
    Play(MapTimelineOf({{1.0, 562, 1218}, {4.0, 562, 1218}, {7.5, 300, 2000}}));

    ASSERT_TRUE(FramesUntil([&] { return battle->IsStarted(); })) << "the intro ends at its hand-over";
    EXPECT_EQ(1, log.Count("Battle started: Spark, Moss against Drift, Solo"));
    EXPECT_FALSE(battle->FirstSideActions()->IsDisabled());
    EXPECT_FALSE(battle->SecondSideActions()->IsDisabled());
    EXPECT_EQ(nullptr, battle->FirstSideActions()->gameObject()->GetComponent<Game::Battle::BattlePlayer>()) << "side one is the player's";
    Ref<Game::Battle::BattlePlayer> computer = battle->SecondSideActions()->gameObject()->GetComponent<Game::Battle::BattlePlayer>();
    ASSERT_NE(nullptr, computer) << "side two is the computer's";
    EXPECT_TRUE(computer->DecisionsEnabled());

    // The computer fills its meter, decides and uses an ability: the battle pauses for it
    // and resumes.
    ASSERT_TRUE(FramesUntil([&] { return log.Count(BattleManager::kResumeLogText) > 0; })) << "side two acts";
    EXPECT_LE(log.Count(BattleManager::kResumeLogText), log.Count(BattleManager::kPauseLogText));
    EXPECT_TRUE(battle->IsInProgress());
    EXPECT_EQ(0, log.Count("BattleManager: side"));
    ASSERT_TRUE(FramesUntilTime(8.0)) << "the timeline's last tap";
    EXPECT_TRUE(battle->IsInProgress());
}

TEST_F(TimelineBattleSceneTest, TheComputerKnocksOutSideOneAndTheBattleEndsOnTheDefeatScreen)
{
    LogCapture log;
    const std::vector<std::string> lines = BattleToItsEnd(log, kMapTimelineSeed, BattleTimeline());
    ExpectSideTwoWon(lines);
    Ref<BattleManager> battle = BattleManager::Instance();
    ASSERT_NE(nullptr, battle);
    ASSERT_NE(nullptr, BattleManager::LastResult());
    EXPECT_FALSE(BattleManager::LastResult()->Won());
    EXPECT_TRUE(battle->m_DefeatScreen->gameObject()->activeSelf()) << "the defeat screen shows";
    EXPECT_FALSE(battle->m_VictoryScreen->gameObject()->activeSelf());
    for (const CapturedLog& record : log.Records())
        EXPECT_TRUE(record.type != kLogTypeError && record.type != kLogTypeException) << record.message;
    // The end's shot and slide-out run on without a fault.
    ASSERT_TRUE(FramesUntil([&] { return !battle->SecondSideActions()->gameObject()->activeSelf(); })) << "the HUD slides out";
    EXPECT_EQ(0, log.CountOfType(kLogTypeException));

}

// The middle of an item's touch area in the timeline's points: the screen's pixels are
// three to a point, and the timeline counts from the top.
MapTap TapOn(const Sprite2D::UIItem& item, double time)
{
    const Sprite2D::Rect area = item.HitRect();
    const float x = area.x + 0.5f * area.width;
    const float y = area.y + 0.5f * area.height;
    return MapTap{time, static_cast<int>(std::lround(x / 3.0f)), static_cast<int>(std::lround((float(kMapScreenPixelsHigh) - y) / 3.0f))};
}

// A finger that presses the item's middle, flicks up the points given over four frames of
// 30 a second and lifts there.
std::string FlickUpTimeline(const Sprite2D::UIItem& item, double time, int points)
{
    const MapTap start = TapOn(item, time);
    std::string text = "{\"events\": [\n";
    auto entry = [&](double at, const char* phase, int y, bool last) {
        text += "  {\"time\": " + std::to_string(at) + ", \"type\": \"touch\", \"phase\": \"" + phase + "\", \"finger\": 0, \"x\": " +
                std::to_string(start.x) + ", \"y\": " + std::to_string(y) + "}" + (last ? "\n" : ",\n");
    };
    constexpr int kSteps = 4;
    entry(time, "began", start.y, false);
    for (int step = 1; step <= kSteps; ++step)
        entry(time + step / 30.0, "moved", start.y - points * step / kSteps, false);
    entry(time + (kSteps + 1) / 30.0, "ended", start.y - points, true);
    return text + "]}\n";
}

// The touch items of side one's shown markers.
std::vector<const Sprite2D::UIItem*> ShownMarkers(const Ref<BattleManager>& battle)
{
    std::vector<const Sprite2D::UIItem*> markers;
    for (const Ref<Game::Abilities::AbilityBar>& marker : *battle->FirstSideActions()->m_Markers.Get())
        if (marker->gameObject()->activeInHierarchy())
            markers.push_back(&marker->m_TouchItem->Item());
    return markers;
}

// Taps on the markers in turn, twice a second from the time on, as a person keeps tapping
// the abilities that may be ready (the refusals of those that are not cost nothing).
std::vector<MapTap> MarkerTaps(const std::vector<const Sprite2D::UIItem*>& markers, double from, int count)
{
    std::vector<MapTap> taps;
    for (int i = 0; i < count && !markers.empty(); ++i)
        taps.push_back(TapOn(*markers[i % markers.size()], from + 0.5 * i));
    return taps;
}

// The timeline in which side one taps its shown markers, one every half second from half a
// second on, until it has won.
std::string SideOneTapsItsMarkers(const Ref<BattleManager>& battle)
{
    return MapTimelineOf(MarkerTaps(ShownMarkers(battle), 0.5, 480));
}

// Side one acts: the lines name its actions beside side two's, both of side two's figures
// fall (side two's special figure leaves the field whole and may come back), and the end
// counts every action.
void ExpectSideOneWon(const std::vector<std::string>& lines)
{
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ("Battle started: Spark, Moss against Drift, Solo", lines.front());
    int actions = 0;
    int firstSideActions = 0;
    std::set<std::string> defeated;
    for (size_t i = 1; i + 1 < lines.size(); ++i)
    {
        const std::string& line = lines[i];
        if (line.rfind("Figure defeated: ", 0) == 0)
        {
            defeated.insert(line);
            continue;
        }
        ++actions;
        firstSideActions += line.rfind("Action: side 1, ", 0) == 0 ? 1 : 0;
    }
    EXPECT_GT(firstSideActions, 0);
    EXPECT_EQ(1u, defeated.count("Figure defeated: side 2, Drift"));
    EXPECT_EQ(1u, defeated.count("Figure defeated: side 2, Solo"));
    EXPECT_EQ("Battle ended: side 1 won after " + std::to_string(actions) + " actions", lines.back());
}

TEST_F(TimelineBattleSceneTest, SideOneTapsItsMarkersAndWinsOnTheVictoryScreen)
{
    LogCapture log;
    std::vector<std::string> lines = BattleToItsEnd(log, kMapTimelineSeed, SideOneTapsItsMarkers);
    ExpectSideOneWon(lines);
    Ref<BattleManager> battle = BattleManager::Instance();
    ASSERT_NE(nullptr, battle);
    ASSERT_NE(nullptr, BattleManager::LastResult());
    EXPECT_TRUE(BattleManager::LastResult()->Won());
    EXPECT_TRUE(battle->m_VictoryScreen->gameObject()->activeSelf()) << "the victory screen shows";
    EXPECT_FALSE(battle->m_DefeatScreen->gameObject()->activeSelf());
    for (const CapturedLog& record : log.Records())
        EXPECT_TRUE(record.type != kLogTypeError && record.type != kLogTypeException) << record.message;
    EXPECT_EQ(1.0f, NuvroEngine::Time::timeScale());
}

// After the win the victory screen's look arms one tap: the timeline's taps before it do
// nothing, the first after it sends the victory's coins to the player once (a new set-up's
// 50), later taps add none, and once the coins are in and the outro has played the screen
// saves and loads the home scene.
TEST_F(TimelineBattleSceneTest, TheFirstTapAfterTheVictoryIsArmedCreditsItsCoinsOnceAndGoesHome)
{
    LogCapture log;
    std::vector<std::string> lines = BattleToItsEnd(log, kMapTimelineSeed, SideOneTapsItsMarkers);
    ExpectSideOneWon(lines);
    Ref<BattleManager> battle = BattleManager::Instance();
    ASSERT_NE(nullptr, battle);
    Ref<Game::Missions::VictoryScreenBehaviour> screen = NuvroEngine::CastTo<Game::Missions::VictoryScreenBehaviour>(battle->m_VictoryScreen.Get());
    ASSERT_NE(nullptr, screen) << "the scene carries the victory screen";
    const Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    const int32_t coinsAtTheEnd = player->get_Coins();
    const double armedFrom = GetTimeManager().GetUnscaledTime();

    ASSERT_TRUE(FramesUntil([&] { return screen->readyForTap; })) << "the look's clip arms the tap";
    EXPECT_GT(GetTimeManager().GetUnscaledTime() - armedFrom, 1.0) << "taps of the timeline landed before the arming";
    EXPECT_EQ(coinsAtTheEnd, player->get_Coins()) << "no tap before the arming collects";
    ASSERT_TRUE(FramesUntil([&] { return !screen->readyForTap; })) << "the timeline's next tap is taken";
    ASSERT_TRUE(FramesUntil([&] { return player->get_Coins() != coinsAtTheEnd; })) << "the coins arrive";
    EXPECT_EQ(coinsAtTheEnd + 50, player->get_Coins());

    const auto activeScene = [] { return System::String::Utf8Of(NuvroEngine::SceneManagement::SceneManager::GetActiveScene().name()); };
    const std::string home = Game::FrontEnd::IFrontEndContext::Current().HomeSceneName();
    ASSERT_TRUE(FramesUntil([&] { return activeScene() == home; })) << "the screen loads the home scene through the loading scene, at " << activeScene();
    EXPECT_EQ(coinsAtTheEnd + 50, player->get_Coins()) << "the taps after the first add nothing";
    for (const CapturedLog& record : log.Records())
        EXPECT_TRUE(record.type != kLogTypeError && record.type != kLogTypeException) << record.message;
}

// A battle fought by the player's own team for a set-up with its rewards and opponent:
// the win records the opponent among the player's defeated ones, the victory's cards give
// each team figure its share of the set-up's XP (all of it for a figure that came onto the
// field, three quarters for one that did not) and the tap pays the set-up's coins through
// the battle's coin counter, which rises and shows them; the home scene follows with the
// player data showing all three.
TEST_F(TimelineBattleSceneTest, AWonBattleGivesTheSetUpsXpAndCoinsAndRecordsItsOpponent)
{
    LogCapture log;
    constexpr int32_t kXpReward = 40;
    constexpr int32_t kCoinReward = 75;
    const Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    std::vector<std::pair<Ref<Game::Figures::FigureInstance>, int32_t>> team;
    std::vector<std::string> lines = BattleToItsEnd(log, kMapTimelineSeed, [&](const Ref<BattleManager>& battle) {
        Ref<Game::Battle::BattleSetup> setup = BattleManager::CurrentSetup();
        setup->m_ValueA = kXpReward;
        setup->m_ValueB = kCoinReward;
        setup->m_OpponentName = System::String::New("Rook");
        // The scene's side-one figures are the player's team, as a player's own team fights.
        for (const Ref<Game::Figures::FigureInstance>& figure : *battle->FirstTeam().Get())
        {
            player->Figures->Add(figure);
            player->AddToTeam(figure);
            team.emplace_back(figure, figure->Xp);
        }
        return SideOneTapsItsMarkers(battle);
    });
    ExpectSideOneWon(lines);
    Ref<BattleManager> battle = BattleManager::Instance();
    ASSERT_NE(nullptr, battle);
    ASSERT_EQ(2u, team.size());
    EXPECT_TRUE(player->IsKeyMarked("Rook")) << "the opponent is recorded as defeated";
    std::vector<int32_t> shares;
    for (const auto& [figure, xp] : team)
        shares.push_back(battle->TookPart(figure) ? kXpReward : 30);
    EXPECT_EQ(kXpReward, shares[0]) << "the first figure fought";
    const int32_t coinsAtTheEnd = player->get_Coins();
    Ref<Game::Figures::CurrencyDisplay> counter = battle->m_CoinCounter;
    ASSERT_NE(nullptr, counter) << "the battle's HUD carries its coin counter";
    EXPECT_FALSE(counter->IsShown());
    const float restingHeight = counter->transform()->localPosition().y;
    ASSERT_TRUE(FramesUntil([&] { return player->get_Coins() != coinsAtTheEnd; })) << "the coins arrive";
    EXPECT_EQ(coinsAtTheEnd + kCoinReward, player->get_Coins());
    EXPECT_TRUE(counter->IsShown()) << "the counter shows as the coins come in";
    EXPECT_EQ(std::to_string(coinsAtTheEnd + kCoinReward), System::String::Utf8Of(counter->label->text())) << "and shows the coins it credited";
    EXPECT_FLOAT_EQ(restingHeight + 100.0f, counter->transform()->localPosition().y);

    const auto activeScene = [] { return System::String::Utf8Of(NuvroEngine::SceneManagement::SceneManager::GetActiveScene().name()); };
    const std::string home = Game::FrontEnd::IFrontEndContext::Current().HomeSceneName();
    ASSERT_TRUE(FramesUntil([&] { return activeScene() == home; })) << "the screen loads the home scene, at " << activeScene();
    EXPECT_EQ(coinsAtTheEnd + kCoinReward, player->get_Coins());
    for (size_t i = 0; i < team.size(); ++i)
        EXPECT_EQ(team[i].second + shares[i], team[i].first->Xp) << System::String::Utf8Of(team[i].first->Definition->Name);
    EXPECT_TRUE(player->IsKeyMarked("Rook"));
    for (const CapturedLog& record : log.Records())
        EXPECT_TRUE(record.type != kLogTypeError && record.type != kLogTypeException) << record.message;
}

// A victory whose XP takes the team's figures past their first level: once the coins are
// in, the battle's level-up display shows each figure that rose in turn and deals its
// rank-up cards; a tap on a card takes its upgrade, and after the last figure's choice the
// display hides and the home scene follows.
TEST_F(TimelineBattleSceneTest, AVictoryThatRaisesTheTeamsLevelsLetsThePlayerTakeAnUpgradeForEach)
{
    LogCapture log;
    const Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    std::vector<Ref<Game::Figures::FigureInstance>> team;
    std::vector<std::string> lines = BattleToItsEnd(log, kMapTimelineSeed, [&](const Ref<BattleManager>& battle) {
        BattleManager::CurrentSetup()->m_ValueA = 150;
        for (const Ref<Game::Figures::FigureInstance>& figure : *battle->FirstTeam().Get())
        {
            player->Figures->Add(figure);
            player->AddToTeam(figure);
            team.push_back(figure);
        }
        return SideOneTapsItsMarkers(battle);
    });
    ExpectSideOneWon(lines);
    Ref<BattleManager> battle = BattleManager::Instance();
    ASSERT_NE(nullptr, battle);
    Ref<Game::Missions::VictoryScreenBehaviour> screen = NuvroEngine::CastTo<Game::Missions::VictoryScreenBehaviour>(battle->m_VictoryScreen.Get());
    ASSERT_NE(nullptr, screen);
    Ref<Game::Missions::LevelUpDisplay> display = Game::Missions::LevelUpDisplay::Current();
    ASSERT_NE(nullptr, display) << "the battle holds its level-up display";
    EXPECT_FALSE(display->gameObject()->activeSelf());
    ASSERT_EQ(2u, team.size());
    for (const Ref<Game::Figures::FigureInstance>& figure : team)
        ASSERT_EQ(1, figure->ValueA());

    ASSERT_TRUE(FramesUntil([&] { return screen->readyForTap; })) << "the look's clip arms the tap";
    Play(MapTimelineOf({{0.1, 562, 1218}}));
    ASSERT_TRUE(FramesUntil([&] { return display->gameObject()->activeSelf(); })) << "the display shows the first figure that rose";
    // One choice for each level a figure's rank lags behind, the figures in the team's order.
    std::vector<const Game::Figures::FigureInstance*> chosenFor;
    const auto dealt = [&] {
        return display->cards->Count() > 0 && !(*display->cards)[0]->get_Chosen() && (*display->cards)[display->cards->Count() - 1]->button->Item().Enabled();
    };
    while (display->gameObject()->activeSelf() && chosenFor.size() < 8)
    {
        ASSERT_TRUE(FramesUntil([&] { return !display->gameObject()->activeSelf() || dealt(); })) << "the next cards are dealt and take touches";
        if (!display->gameObject()->activeSelf())
            break;
        const Ref<Game::Missions::LevelUpCard> card = (*display->cards)[0];
        Play(MapTimelineOf({TapOn(card->button->Item(), 0.1)}));
        ASSERT_TRUE(FramesUntil([&] { return card->get_Chosen(); })) << "the tapped card is taken, choice " << chosenFor.size();
        chosenFor.push_back(card->get_Figure().Get());
    }
    ASSERT_EQ(2u, chosenFor.size()) << "one choice for each figure's new level";
    EXPECT_EQ((std::vector<const Game::Figures::FigureInstance*>{team[0].Get(), team[1].Get()}), chosenFor);
    ASSERT_TRUE(FramesUntil([&] { return !display->gameObject()->activeSelf(); })) << "the display hides after the last choice";
    EXPECT_EQ(2, log.Count(Game::Missions::LevelUpDisplay::kChosenText));
    for (const Ref<Game::Figures::FigureInstance>& figure : team)
    {
        EXPECT_EQ(2, figure->ValueA()) << System::String::Utf8Of(figure->Definition->Name);
        EXPECT_EQ(2, figure->UpgradeCounter) << "the rank follows the level";
    }

    const auto activeScene = [] { return System::String::Utf8Of(NuvroEngine::SceneManagement::SceneManager::GetActiveScene().name()); };
    const std::string home = Game::FrontEnd::IFrontEndContext::Current().HomeSceneName();
    ASSERT_TRUE(FramesUntil([&] { return activeScene() == home; })) << "the home scene follows, at " << activeScene();
    for (const CapturedLog& record : log.Records())
        EXPECT_TRUE(record.type != kLogTypeError && record.type != kLogTypeException) << record.message;
}

// A press and release on side one's roster expands it and stops the battle's time; a tap
// on the other figure's card brings that figure in and gives the time back.
TEST_F(TimelineBattleSceneTest, SideOneSwapsThroughItsRosterCards)
{
    LogCapture log;
    BattleManager::SetCurrentSetup(ScriptRuntime::New<Game::Battle::BattleSetup>(0));
    NuvroEngine::SceneManagement::SceneManager::LoadScene(System::String::New(BattleManager::kBattleSceneName));
    ASSERT_TRUE(FramesUntil([] { return BattleManager::Instance() != nullptr; })) << "the scene's manager wakes";
    Ref<BattleManager> battle = BattleManager::Instance();
    ASSERT_TRUE(FramesUntil([&] { return battle->IsStarted(); })) << "the intro ends at its hand-over";
    Ref<Game::Battle::TeamRoster> roster = battle->m_FirstRoster;
    ASSERT_EQ("Spark", System::String::Utf8Of(battle->FirstFigure()->Stats()->Definition->Name));
    Play(MapTimelineOf({TapOn(roster->m_TouchItem->Item(), 0.5)}));
    ASSERT_TRUE(FramesUntil([&] { return roster->IsExpanded(); })) << "the roster expands on its release";
    EXPECT_EQ(0.0f, NuvroEngine::Time::timeScale()) << "the battle stands while the roster is open";
    // The cards settle in their column on unscaled time.
    ASSERT_TRUE(FramesUntilTime(1.5));
    Ref<Game::Battle::RosterCard> moss;
    for (int32_t i = 0; i < roster->CardCount() && moss == nullptr; ++i)
        if (Ref<Game::Battle::RosterCard> card = roster->CardAt(i);
            card->gameObject()->activeInHierarchy() && System::String::Utf8Of(card->Figure()->Definition->Name) == "Moss")
            moss = card;
    ASSERT_NE(nullptr, moss) << "Moss's card shows";
    Play(MapTimelineOf({TapOn(moss->m_TouchItem->Item(), 0.2)}));
    ASSERT_TRUE(FramesUntil([&] { return !roster->IsExpanded(); })) << "the card's tap collapses the roster";
    EXPECT_EQ(1.0f, NuvroEngine::Time::timeScale());
    ASSERT_TRUE(FramesUntil([&] {
        return battle->FirstFigure() != nullptr && System::String::Utf8Of(battle->FirstFigure()->Stats()->Definition->Name) == "Moss";
    })) << "Moss comes in";
    for (const CapturedLog& record : log.Records())
        EXPECT_TRUE(record.type != kLogTypeError && record.type != kLogTypeException) << record.message;
}

// A press on side one's roster, a flick up and the release: the scene's swipe detector
// hands the swipe to the pressed roster, which picks the neighbouring card (the other of
// a team of two, either way) without expanding; that figure comes in and the time scale
// is 1 again. A flick too short for a swipe expands the roster as a tap does.
TEST_F(TimelineBattleSceneTest, AFlickOverSideOnesRosterSwapsInTheNeighbourWithoutExpanding)
{
    LogCapture log;
    BattleManager::SetCurrentSetup(ScriptRuntime::New<Game::Battle::BattleSetup>(0));
    NuvroEngine::SceneManagement::SceneManager::LoadScene(System::String::New(BattleManager::kBattleSceneName));
    ASSERT_TRUE(FramesUntil([] { return BattleManager::Instance() != nullptr; })) << "the scene's manager wakes";
    Ref<BattleManager> battle = BattleManager::Instance();
    ASSERT_TRUE(FramesUntil([&] { return battle->IsStarted(); })) << "the intro ends at its hand-over";
    Ref<Game::Battle::TeamRoster> roster = battle->m_FirstRoster;
    ASSERT_EQ("Spark", System::String::Utf8Of(battle->FirstFigure()->Stats()->Definition->Name));
    // 100 points is about a third of an inch more than the detector asks for on the device.
    Play(FlickUpTimeline(roster->m_TouchItem->Item(), 0.5, 100));
    bool expanded = false;
    ASSERT_TRUE(FramesUntil([&] {
        expanded = expanded || roster->IsExpanded();
        return battle->FirstFigure() != nullptr && System::String::Utf8Of(battle->FirstFigure()->Stats()->Definition->Name) == "Moss";
    })) << "Moss comes in";
    EXPECT_FALSE(expanded) << "a swipe commits without the column";
    EXPECT_EQ(1.0f, NuvroEngine::Time::timeScale());
    for (const CapturedLog& record : log.Records())
        EXPECT_TRUE(record.type != kLogTypeError && record.type != kLogTypeException) << record.message;

    // A flick of a few points is no swipe: the release expands the roster (once the swap's
    // presentation hands the roster its input back).
    ASSERT_TRUE(FramesUntil([&] { return roster->AcceptsInput() && !battle->IsPaused(); })) << "the swap ends";
    Play(FlickUpTimeline(roster->m_TouchItem->Item(), 0.5, 4));
    ASSERT_TRUE(FramesUntil([&] { return roster->IsExpanded(); })) << "the short flick's release expands the roster";
    EXPECT_EQ("Moss", System::String::Utf8Of(battle->FirstFigure()->Stats()->Definition->Name));
}

// The bundle's accessory (its item catalogue's one accessory).
constexpr int32_t kLanternAccessory = 40;

// The active pickups of a kind the battle's spawner lists.
template<typename Pickup>
std::vector<Ref<Pickup>> SpawnedPickups()
{
    std::vector<Ref<Pickup>> pickups;
    Ref<Game::Battle::TokenSpawner> spawner = Game::Battle::TokenSpawner::Instance();
    if (spawner == nullptr)
        return pickups;
    for (const Ref<NuvroEngine::GameObject>& spawned : spawner->m_Spawned)
        if (spawned != nullptr && spawned->activeInHierarchy())
            if (Ref<Pickup> pickup = spawned->GetComponent<Pickup>())
                pickups.push_back(pickup);
    return pickups;
}

// With an accessory on side one's gauge, the computer's knock-out of side one's first
// figure brings out three of side one's batteries about it; a tap on one collects it: the
// log tells of it, the battery goes back to the pool and the gauge gains the battery's
// charge. The others wait for their taps and go when their time is over.
TEST_F(TimelineBattleSceneTest, AKnockOutBringsOutSideOnesBatteriesAndATapCollectsOne)
{
    LogCapture log;
    Ref<BattleManager> battle = LoadBattle(kMapTimelineSeed, kLanternAccessory);
    ASSERT_NE(nullptr, battle);
    ASSERT_TRUE(FramesUntil([&] { return battle->IsStarted(); })) << "the intro ends at its hand-over";
    Ref<Game::Battle::AccessoryGauge> gauge = battle->m_FirstGauge;
    ASSERT_TRUE(gauge->IsSetUp());
    for (int frame = 0; frame < kBattleFrameBudget && log.Count("Figure defeated: side 1, Spark") == 0; ++frame)
        Frame();
    ASSERT_EQ(1, log.Count("Figure defeated: side 1, Spark"));
    std::vector<Ref<Game::Battle::BatteryPickup>> batteries = SpawnedPickups<Game::Battle::BatteryPickup>();
    ASSERT_EQ(3u, batteries.size()) << "the game's settings give three batteries a knock-out";
    for (const Ref<Game::Battle::BatteryPickup>& battery : batteries)
        EXPECT_TRUE(battery->IsFirstSide()) << "the knocked-out side's batteries";
    // A frame for the batteries' areas to follow them in the HUD's world.
    Frame();
    // The gauge stands empty before the tap (its passive charge may have filled it).
    gauge->SetCharge(0.0f);
    Ref<Game::Battle::BatteryPickup> tapped = batteries[1];
    Play(MapTimelineOf({TapOn(tapped->gameObject()->GetComponent<Sprite2DToolkit::UIItemComponent>()->Item(), 0.1)}));
    ASSERT_TRUE(FramesUntil([&] { return log.Count("Pickup collected: side 1, battery") > 0; })) << "the tapped battery is collected";
    EXPECT_EQ(1, log.Count("Pickup collected: side 1, battery")) << "only the tapped one";
    EXPECT_FALSE(tapped->gameObject()->activeSelf()) << "back in the pool";
    EXPECT_GE(gauge->Charge(), 0.2f * float(gauge->MaxCharge())) << "a battery adds a fifth of the gauge";
    EXPECT_LT(gauge->Charge(), 0.3f * float(gauge->MaxCharge()));
    EXPECT_EQ(2u, SpawnedPickups<Game::Battle::BatteryPickup>().size());
    // The untouched batteries' lives end.
    ASSERT_TRUE(FramesUntilTime(7.0));
    EXPECT_EQ(0u, SpawnedPickups<Game::Battle::BatteryPickup>().size());
    EXPECT_EQ(1, log.Count("Pickup collected: side 1, battery"));
    for (const CapturedLog& record : log.Records())
        EXPECT_TRUE(record.type != kLogTypeError && record.type != kLogTypeException) << record.message;
}

// The active pickups of a kind the scene's drop spawner lists.
template<typename Pickup>
std::vector<Ref<Pickup>> DroppedPickups()
{
    std::vector<Ref<Pickup>> pickups;
    Ref<Game::Battle::DropSpawner> spawner = Game::Battle::DropSpawner::Existing();
    if (spawner == nullptr)
        return pickups;
    for (const Ref<NuvroEngine::GameObject>& spawned : *spawner->Pickups.Get())
        if (spawned != nullptr && spawned->activeInHierarchy())
            if (Ref<Pickup> pickup = spawned->GetComponent<Pickup>())
                pickups.push_back(pickup);
    return pickups;
}

// The bundle's find, Spark's third ability.
constexpr int32_t kFindAbility = 68;

// Side one taps its find; Spark's find throws side one a heal or a boost pickup by
// Spark, drawn in its colour in the HUD. A tap on it collects it: the log tells of it by
// its kind, it flies to its target, plays its kind's sound as it grants its reward and
// goes back to the pool; the battle goes on to side one's win.
TEST_F(TimelineBattleSceneTest, SparksFindThrowsAHealOrABoostPickupThatATapCollects)
{
    LogCapture log;
    Ref<BattleManager> battle = LoadBattle(kMapTimelineSeed);
    ASSERT_NE(nullptr, battle);
    ASSERT_TRUE(FramesUntil([&] { return battle->IsStarted(); })) << "the intro ends at its hand-over";
    ASSERT_NE(nullptr, Game::Battle::DropSpawner::Existing()) << "the scene holds its drop spawner";
    // The find's marker, tapped twice a second (the taps before its meter is full cost
    // nothing).
    const Sprite2D::UIItem* find = nullptr;
    for (const Ref<Game::Abilities::AbilityBar>& marker : *battle->FirstSideActions()->m_Markers.Get())
        if (marker->gameObject()->activeInHierarchy() && marker->Definition() != nullptr && marker->Definition()->Id() == kFindAbility)
            find = &marker->m_TouchItem->Item();
    ASSERT_NE(nullptr, find) << "Spark's markers show the find";
    Play(MapTimelineOf(MarkerTaps({find}, 0.5, 60)));
    Ref<Game::Battle::BattlePickup> pickup;
    for (int frame = 0; frame < kBattleFrameBudget && pickup == nullptr && !battle->IsOver(); ++frame)
    {
        Frame();
        std::vector<Ref<Game::Battle::BattlePickup>> pickups = DroppedPickups<Game::Battle::BattlePickup>();
        if (!pickups.empty())
            pickup = pickups.front();
    }
    ASSERT_NE(nullptr, pickup) << "the find throws a pickup before the battle ends";
    EXPECT_EQ(1, log.Count("Field pickup of choice 2")) << "one find so far";
    const bool heal = pickup->gameObject()->GetComponent<Game::Battle::HealPickup>() != nullptr;
    ASSERT_TRUE(heal || pickup->gameObject()->GetComponent<Game::Battle::BoostPickup>() != nullptr) << "a heal or a boost";
    EXPECT_TRUE(pickup->IsFirstSide()) << "side one's find, side one's to tap";
    ASSERT_NE(nullptr, pickup->Body);
    EXPECT_TRUE(pickup->Body->enabled()) << "its body shows";
    // A frame for its touch area to follow it in the HUD's world.
    Frame();
    m_Sounds.m_Requests.clear();
    const std::string collected = std::string("Pickup collected: side 1, ") + (heal ? "heal" : "boost");
    Play(MapTimelineOf({TapOn(pickup->gameObject()->GetComponent<Sprite2DToolkit::UIItemComponent>()->Item(), 0.1)}));
    ASSERT_TRUE(FramesUntil([&] { return log.Count(collected) > 0; })) << "the tapped pickup is collected: " << collected;
    EXPECT_FALSE(pickup->gameObject()->activeSelf()) << "back in the pool";
    bool heard = false;
    for (const Game::Core::SoundPlayRequest& request : m_Sounds.m_Requests)
        heard = heard || request.name == (heal ? Game::Battle::HealItemButton::kHealSound : Game::Battle::BoostPickup::kBoostSound);
    EXPECT_TRUE(heard) << "the reward's sound";

    Play(SideOneTapsItsMarkers(battle));
    for (int frame = 0; frame < kBattleFrameBudget && !battle->IsOver(); ++frame)
        Frame();
    ASSERT_NE(nullptr, BattleManager::LastResult());
    EXPECT_TRUE(BattleManager::LastResult()->Won());
    for (const CapturedLog& record : log.Records())
        EXPECT_TRUE(record.type != kLogTypeError && record.type != kLogTypeException) << record.message;
}

// Side one, with an accessory on its gauge, taps its markers; its hits' drop rolls throw
// coins and extras (batteries) out of the scene's pool, which never lacks one. A tap on a
// coin collects it: it flies to the coin counter and credits its worth to the player,
// which the counter shows; the battle goes on to side one's win.
TEST_F(TimelineBattleSceneTest, SideOnesHitsThrowCoinsAndBatteriesFromThePoolAndATappedCoinCreditsItsWorth)
{
    LogCapture log;
    Ref<BattleManager> battle = LoadBattle(kMapTimelineSeed, kLanternAccessory);
    ASSERT_NE(nullptr, battle);
    ASSERT_TRUE(FramesUntil([&] { return battle->IsStarted(); })) << "the intro ends at its hand-over";
    const std::vector<const Sprite2D::UIItem*> markers = ShownMarkers(battle);
    ASSERT_FALSE(markers.empty());
    Play(MapTimelineOf(MarkerTaps({markers.front()}, 0.5, 120)));
    Ref<Game::Battle::CoinPickup> coin;
    bool batteries = false;
    for (int frame = 0; frame < kBattleFrameBudget && coin == nullptr && !battle->IsOver(); ++frame)
    {
        Frame();
        batteries = batteries || !DroppedPickups<Game::Battle::BatteryPickup>().empty();
        std::vector<Ref<Game::Battle::CoinPickup>> coins = DroppedPickups<Game::Battle::CoinPickup>();
        if (!coins.empty())
            coin = coins.front();
    }
    ASSERT_NE(nullptr, coin) << "a hit's roll throws a coin before the battle ends";
    ASSERT_NE(nullptr, coin->Body);
    EXPECT_TRUE(coin->Body->enabled()) << "its body shows";
    EXPECT_GT(coin->coinValue, 0);
    // A frame for its touch area to take the HUD's world.
    Frame();
    Ref<Game::Figures::PlayerData> player = Game::Figures::PlayerData::Instance();
    Ref<Game::Figures::CurrencyDisplay> counter = battle->m_CoinCounter;
    ASSERT_NE(nullptr, counter);
    const int32_t coins = player->get_Coins();
    const int32_t shown = counter->shownAmount;
    Play(MapTimelineOf({TapOn(coin->gameObject()->GetComponent<Sprite2DToolkit::UIItemComponent>()->Item(), 0.1)}));
    ASSERT_TRUE(FramesUntil([&] { return log.Count("Pickup collected: side 1, coin") > 0; })) << "the tapped coin is collected";
    EXPECT_EQ(1, log.Count("Pickup collected: side 1, coin")) << "only the tapped one";
    EXPECT_FALSE(coin->gameObject()->activeSelf()) << "back in the pool";
    EXPECT_EQ(coins + coin->coinValue, player->get_Coins()) << "the player has its worth";
    EXPECT_EQ(shown + coin->coinValue, counter->shownAmount) << "and the counter shows it";

    Play(SideOneTapsItsMarkers(battle));
    for (int frame = 0; frame < kBattleFrameBudget && !battle->IsOver(); ++frame)
    {
        Frame();
        batteries = batteries || !DroppedPickups<Game::Battle::BatteryPickup>().empty();
    }
    ASSERT_NE(nullptr, BattleManager::LastResult());
    EXPECT_TRUE(BattleManager::LastResult()->Won());
    EXPECT_TRUE(batteries) << "the rolls' extras are batteries";
    EXPECT_EQ(0, log.Count(Game::Battle::DropSpawner::kNoPickupText)) << "the pool has every pickup a roll throws";
    for (const CapturedLog& record : log.Records())
        EXPECT_TRUE(record.type != kLogTypeError && record.type != kLogTypeException) << record.message;
}

// Side one taps its quick tap; its hits' drop rolls throw their bonus as side one's drop
// token, drawn in the HUD. A tap on it collects it: it flies to side one's roster and turns
// into a drop capsule by side one's figure, whose roulette runs and settles by itself; a
// tap on the settled capsule in the field opens it and gives its drop's reward.
TEST_F(TimelineBattleSceneTest, ABonusOfSideOnesHitsIsADropTokenThatATapTurnsIntoACapsule)
{
    LogCapture log;
    Ref<BattleManager> battle = LoadBattle(kMapTimelineSeed);
    ASSERT_NE(nullptr, battle);
    ASSERT_TRUE(FramesUntil([&] { return battle->IsStarted(); })) << "the intro ends at its hand-over";
    const std::vector<const Sprite2D::UIItem*> markers = ShownMarkers(battle);
    ASSERT_FALSE(markers.empty());
    Play(MapTimelineOf(MarkerTaps({markers.front()}, 0.5, 120)));
    Ref<Game::Battle::DropToken> token;
    for (int frame = 0; frame < kBattleFrameBudget && token == nullptr && !battle->IsOver(); ++frame)
    {
        Frame();
        for (const Ref<Game::Battle::DropToken>& spawned : SpawnedPickups<Game::Battle::DropToken>())
            if (spawned->IsPlayerSide())
                token = spawned;
    }
    ASSERT_NE(nullptr, token) << "a hit's roll throws side one a token";
    ASSERT_NE(nullptr, token->tokenRenderer);
    EXPECT_TRUE(token->tokenRenderer->enabled()) << "its body shows";
    Ref<Game::Battle::DropSpawner> drops = Game::Battle::DropSpawner::Existing();
    ASSERT_NE(nullptr, drops);
    EXPECT_TRUE(drops->Pickups->Contains(token->gameObject())) << "the roll lists its bonus";
    Frame();
    Play(MapTimelineOf({TapOn(token->gameObject()->GetComponent<Sprite2DToolkit::UIItemComponent>()->Item(), 0.1)}));
    ASSERT_TRUE(FramesUntil([&] { return token->IsCollected(); })) << "the tap collects the token";
    ASSERT_TRUE(FramesUntil([&] { return !token->gameObject()->activeSelf(); })) << "it arrives and goes back to the pool";
    EXPECT_FALSE(drops->Pickups->Contains(token->gameObject())) << "and leaves the roll's list";
    Ref<Game::Battle::DropCapsule> capsule;
    ASSERT_TRUE(FramesUntil([&] {
        std::vector<Ref<Game::Battle::DropCapsule>> capsules = SpawnedPickups<Game::Battle::DropCapsule>();
        capsule = capsules.empty() ? nullptr : capsules.front();
        return capsule != nullptr;
    })) << "the token turns into a capsule";
    ASSERT_TRUE(FramesUntil([&] { return !capsule->IsRolling(); })) << "the roulette settles by itself";
    EXPECT_FALSE(capsule->IsCollected()) << "the capsule waits for its tap";
    // The capsule floats in side one's view beside its figure, drawn on a layer the view
    // draws, with a collider the size of its drawn icon.
    Ref<NuvroEngine::Camera> view = battle->m_FirstCamera->m_ViewCamera;
    ASSERT_NE(nullptr, capsule->typeIcon);
    Ref<NuvroEngine::MeshRenderer> icon = capsule->typeIcon->gameObject()->GetComponent<NuvroEngine::MeshRenderer>();
    ASSERT_NE(nullptr, icon) << "the type icon is drawn";
    EXPECT_TRUE(icon->enabled());
    EXPECT_NE(0, view->cullingMask() & (1 << capsule->typeIcon->gameObject()->layer())) << "on a layer side one's view draws";
    const NuvroEngine::Vector3 pixel = view->WorldToScreenPoint(capsule->typeIcon->transform()->position());
    const NuvroEngine::Vector3 feet = view->WorldToScreenPoint(battle->FirstFigure()->transform()->position());
    ASSERT_GT(pixel.z, 0.0f) << "before the view";
    EXPECT_TRUE(pixel.x > 0.0f && pixel.x < float(kMapScreenPixelsWide) && pixel.y > 0.0f && pixel.y < float(kMapScreenPixelsHigh)) << "on the screen";
    EXPECT_GT(std::hypot(pixel.x - feet.x, pixel.y - feet.y), 100.0f) << "beside the figure, not in its body";
    Ref<NuvroEngine::BoxCollider> box = capsule->gameObject()->GetComponentInChildren<NuvroEngine::BoxCollider>();
    ASSERT_NE(nullptr, box);
    Ref<NuvroEngine::MeshFilter> shape = capsule->typeIcon->gameObject()->GetComponent<NuvroEngine::MeshFilter>();
    ASSERT_TRUE(shape != nullptr && shape->sharedMesh() != nullptr) << "the icon's sprite mesh";
    const NuvroEngine::Vector3 hit = box->transform()->lossyScale();
    const NuvroEngine::Vector3 mesh = shape->sharedMesh()->bounds().size();
    const NuvroEngine::Vector3 iconScale = capsule->typeIcon->transform()->lossyScale();
    EXPECT_NEAR(mesh.x * iconScale.x, hit.x, 0.05f * hit.x) << "the collider is as wide as the drawn icon";
    EXPECT_NEAR(mesh.y * iconScale.y, hit.y, 0.05f * hit.y) << "and as high";
    EXPECT_GT(hit.x, 0.2f) << "a body a finger can tap in the field";

    // Tapped while side one is free to act, it opens and gives its type's reward: the
    // reward's sound, the reward's object gone at the end of its frame, and the capsule
    // back in the pool after its second.
    ASSERT_TRUE(FramesUntil([&] { return !capsule->IsLocked(); })) << "the side is free to act";
    const int32_t type = capsule->CurrentType();
    ASSERT_TRUE(type >= 0 && type < 10);
    const int32_t opposingStatuses = battle->SecondSideActions()->StatusEffects()->Count();
    m_Sounds.m_Requests.clear();
    Play(MapTimelineOf({MapTap{0.1, static_cast<int>(std::lround(pixel.x / 3.0f)), static_cast<int>(std::lround((float(kMapScreenPixelsHigh) - pixel.y) / 3.0f))}}));
    ASSERT_TRUE(FramesUntil([&] { return capsule->IsCollected(); })) << "the tap opens the capsule";
    const double opened = NuvroEngine::Time::time();
    EXPECT_TRUE(battle->KeepTimeScale()) << "the opening keeps the battle's time scale";
    Frame();
    const std::string reward = std::string(Game::Battle::DropReward::kObjectPrefix) + System::String::Utf8Of(battle->FirstFigure()->Stats()->Definition->Name);
    EXPECT_EQ(nullptr, NuvroEngine::GameObject::Find(System::String::New(reward))) << "the reward is given and its object destroyed";
    const char* sound = Game::Battle::DropReward::kTypeSounds[type];
    if (sound[0] != '\0' && type != 3)
    {
        bool heard = false;
        for (const Game::Core::SoundPlayRequest& request : m_Sounds.m_Requests)
            heard = heard || request.name == sound;
        EXPECT_TRUE(heard) << "the sound of drop type " << type;
    }
    // The shatter places its status on side two, the lock as many as the settings say.
    if (type == 8 || type == 9)
    {
        const Ref<Game::Battle::DropSettings> settings = Game::Battle::DropSettings::Current();
        ASSERT_NE(nullptr, settings);
        EXPECT_EQ(opposingStatuses + (type == 9 ? settings->typeNineCount : 1), battle->SecondSideActions()->StatusEffects()->Count())
            << "drop type " << type << " holds side two";
    }
    ASSERT_TRUE(FramesUntil([&] { return !capsule->gameObject()->activeSelf(); })) << "the opened capsule goes back to the pool";
    EXPECT_NEAR(Game::Battle::DropCapsule::kReleaseDelay, NuvroEngine::Time::time() - opened, 0.1) << "a second after it opened";
    for (const CapturedLog& record : log.Records())
        EXPECT_TRUE(record.type != kLogTypeError && record.type != kLogTypeException) << record.message;
}

// A finger that presses the item's middle at the time and lifts after the seconds held.
std::string HoldTimeline(const Sprite2D::UIItem& item, double time, double held)
{
    const MapTap at = TapOn(item, time);
    const std::string point = "\"x\": " + std::to_string(at.x) + ", \"y\": " + std::to_string(at.y);
    return "{\"events\": [\n  {\"time\": " + std::to_string(time) + ", \"type\": \"touch\", \"phase\": \"began\", \"finger\": 0, " + point +
           "},\n  {\"time\": " + std::to_string(time + held) + ", \"type\": \"touch\", \"phase\": \"ended\", \"finger\": 0}\n]}\n";
}

// The screen's middle in the timeline's points, where no item of the HUD but the fader lies.
constexpr MapTap kMiddleTap{0.2, int(kMapScreenPixelsWide / 6), int(kMapScreenPixelsHigh / 6)};

// A finger held on side one's accessory gauge past the long-press time opens the
// accessory's information pause: the fader dims the screen, the battle's clock stands,
// the gauge stands in front of the fader and the accessory's detail panel beside it; its
// release starts nothing. A tap anywhere on the dimmed screen closes the pause, gives the
// clock and the gauge's place back and returns the panel to the pool.
TEST_F(TimelineBattleSceneTest, HoldingSideOnesGaugeOpensTheAccessoryPauseAndATapOnTheFaderClosesIt)
{
    LogCapture log;
    Ref<BattleManager> battle = LoadBattle(kMapTimelineSeed, kLanternAccessory);
    ASSERT_NE(nullptr, battle);
    ASSERT_TRUE(FramesUntil([&] { return battle->IsStarted(); })) << "the intro ends at its hand-over";
    Ref<Game::Battle::AccessoryGauge> gauge = battle->m_FirstGauge;
    ASSERT_TRUE(FramesUntil([&] { return gauge->ShowFinished() && !battle->IsPaused(); })) << "the gauge slides in";
    const NuvroEngine::Vector3 place = gauge->transform()->position();
    Play(HoldTimeline(gauge->m_Button->Item(), 0.2, 1.2));
    ASSERT_TRUE(FramesUntil([&] { return battle->IsInfoOpen(); })) << "the long press opens the pause";
    EXPECT_EQ(0.0f, NuvroEngine::Time::timeScale());
    EXPECT_TRUE(battle->m_PauseFader->gameObject()->activeSelf());
    EXPECT_LT(gauge->transform()->position().z, battle->m_PauseFader->transform()->position().z) << "the gauge before the fader";
    Ref<Game::Items::AccessoryInfoPanel> panel = battle->m_AccessoryInfoPanel;
    ASSERT_NE(nullptr, panel) << "the accessory's detail panel comes from the pool";
    EXPECT_EQ(gauge->transform().Get(), panel->transform()->parent().Get()) << "the panel shows beside the held gauge";
    EXPECT_EQ(gauge->Item().Get(), panel->ShownItem().Get());
    ASSERT_NE(nullptr, panel->m_NameLabel);
    EXPECT_EQ("Lantern", System::String::Utf8Of(panel->m_NameLabel->text())) << "the panel names the accessory";
    ASSERT_TRUE(FramesUntilTime(1.6)) << "the finger lifts";
    EXPECT_TRUE(battle->IsInfoOpen()) << "the release leaves the pause open";
    EXPECT_FALSE(gauge->IsActive()) << "a long press is no tap";
    EXPECT_NEAR(0.6f, battle->m_PauseFader->m_Sprite->Sprite().Alpha(), 0.01f);

    Play(MapTimelineOf({kMiddleTap}));
    ASSERT_TRUE(FramesUntil([&] { return !battle->IsInfoOpen(); })) << "a tap on the fader closes the pause";
    EXPECT_EQ(1, log.Count(BattleManager::kInfoClosedText));
    EXPECT_EQ(1.0f, NuvroEngine::Time::timeScale());
    EXPECT_EQ(place.z, gauge->transform()->position().z);
    EXPECT_EQ(nullptr, battle->m_AccessoryInfoPanel);
    ASSERT_TRUE(FramesUntil([&] { return !panel->gameObject()->activeSelf(); })) << "the panel goes back to the pool";
    ASSERT_TRUE(FramesUntil([&] { return !battle->m_PauseFader->gameObject()->activeSelf(); })) << "the fader clears and switches off";
    for (const CapturedLog& record : log.Records())
        EXPECT_TRUE(record.type != kLogTypeError && record.type != kLogTypeException) << record.message;
}

// The pause button at the HUD's upper right corner pauses the game: the pause menu shows
// over the battle, whose clock stands, and the button hides; the menu's backdrop takes a
// tap beside its buttons (side one's roster beneath it does not open); its resume button
// closes the menu and gives the battle its clock and the button back.
TEST_F(TimelineBattleSceneTest, ThePauseButtonOpensThePauseMenuAndItsResumeButtonClosesIt)
{
    LogCapture log;
    Ref<BattleManager> battle = LoadBattle(kMapTimelineSeed);
    ASSERT_NE(nullptr, battle);
    ASSERT_TRUE(FramesUntil([&] { return battle->IsStarted() && !battle->IsPaused(); })) << "the intro ends at its hand-over";
    Ref<Game::Core::PauseButton> button = NuvroEngine::Object::FindObjectOfType<Game::Core::PauseButton>();
    Ref<Game::FrontEnd::PauseMenu> menu = battle->m_PauseMenu;
    ASSERT_NE(nullptr, button);
    ASSERT_NE(nullptr, button->m_UIItem);
    ASSERT_NE(nullptr, menu);
    EXPECT_FALSE(menu->gameObject()->activeSelf());

    Play(MapTimelineOf({TapOn(*button->m_UIItem, 0.2)}));
    ASSERT_TRUE(FramesUntil([&] { return menu->gameObject()->activeSelf(); })) << "the button's tap opens the menu";
    EXPECT_TRUE(Game::Core::PersistentAppManager::Instance()->IsPaused());
    EXPECT_EQ(0.0f, NuvroEngine::Time::timeScale());
    EXPECT_FALSE(button->gameObject()->activeSelf()) << "the button hides while paused";
    ASSERT_TRUE(FramesUntilTime(0.6));
    const float frozen = NuvroEngine::Time::time();
    Ref<Game::Battle::TeamRoster> roster = battle->m_FirstRoster;
    Play(MapTimelineOf({TapOn(roster->m_TouchItem->Item(), 0.2)}));
    ASSERT_TRUE(FramesUntilTime(0.8));
    EXPECT_FALSE(roster->IsExpanded()) << "the backdrop takes the tap";
    EXPECT_FALSE(roster->IsPressed());
    EXPECT_TRUE(menu->gameObject()->activeSelf());
    EXPECT_EQ(frozen, NuvroEngine::Time::time()) << "the battle's clock stands";

    Play(MapTimelineOf({TapOn(menu->resumeButton->Item(), 0.2)}));
    ASSERT_TRUE(FramesUntil([&] { return !menu->gameObject()->activeSelf(); })) << "resume closes the menu";
    EXPECT_FALSE(Game::Core::PersistentAppManager::Instance()->IsPaused());
    EXPECT_EQ(1.0f, NuvroEngine::Time::timeScale());
    EXPECT_TRUE(button->gameObject()->activeSelf()) << "the button shows again";
    ASSERT_TRUE(FramesUntilTime(0.6));
    EXPECT_GT(NuvroEngine::Time::time(), frozen) << "the battle's clock runs again";
    EXPECT_FALSE(battle->IsOver());
    for (const CapturedLog& record : log.Records())
        EXPECT_TRUE(record.type != kLogTypeError && record.type != kLogTypeException) << record.message;
}

// While side one's roster stands expanded, a release on the fader beside the cards
// collapses it on the centred card, the selected figure, and gives the battle its time
// back.
TEST_F(TimelineBattleSceneTest, AReleaseOnTheFaderCollapsesTheExpandedRosterWithoutASwap)
{
    LogCapture log;
    Ref<BattleManager> battle = LoadBattle(kMapTimelineSeed);
    ASSERT_NE(nullptr, battle);
    ASSERT_TRUE(FramesUntil([&] { return battle->IsStarted() && !battle->IsPaused(); })) << "the intro ends at its hand-over";
    Ref<Game::Battle::TeamRoster> roster = battle->m_FirstRoster;
    Play(MapTimelineOf({TapOn(roster->m_TouchItem->Item(), 0.2)}));
    ASSERT_TRUE(FramesUntil([&] { return roster->IsExpanded(); })) << "the roster expands on its release";
    EXPECT_EQ(0.0f, NuvroEngine::Time::timeScale());
    EXPECT_TRUE(battle->m_PauseFader->gameObject()->activeSelf()) << "the fader dims behind the cards";
    ASSERT_TRUE(FramesUntilTime(1.0)) << "the cards settle";
    ASSERT_EQ(roster->SelectedFigure().Get(), roster->CardAt(roster->CenterIndex())->Figure().Get()) << "the open column centres the selection";

    Play(MapTimelineOf({kMiddleTap}));
    ASSERT_TRUE(FramesUntil([&] { return !roster->IsExpanded(); })) << "the fader's release collapses the roster";
    EXPECT_EQ(1.0f, NuvroEngine::Time::timeScale());
    ASSERT_TRUE(FramesUntilTime(1.5));
    EXPECT_EQ("Spark", System::String::Utf8Of(battle->FirstFigure()->Stats()->Definition->Name)) << "no swap";
    EXPECT_FALSE(battle->IsPaused());
    EXPECT_FALSE(battle->m_PauseFader->gameObject()->activeSelf()) << "the fader clears";
    for (const CapturedLog& record : log.Records())
        EXPECT_TRUE(record.type != kLogTypeError && record.type != kLogTypeException) << record.message;
}

// A second battle in the same run, on the same seed and taps, starts from the same random
// state and is fought as the first was, line for line: nothing the first leaves behind (its
// result, the time scale, the tweens of its end, the pools of its scene, the figures'
// records, the computer's counters) changes the second. The frames step by a time the
// engine's clock adds without rounding: on a step of a thirtieth of a second, timed waits
// ending on the clock minutes later may end a frame apart from the same waits at the start.
TEST_F(TimelineBattleSceneTest, ASecondBattleOfTheRunIsWonAsTheFirst)
{
    LogCapture log;
    m_FrameSeconds = 1.0 / 32.0;
    NuvroEngine::Random::State started[2];
    int battle = 0;
    auto taps = [&](const Ref<BattleManager>& manager) {
        started[battle++] = NuvroEngine::Random::state();
        return SideOneTapsItsMarkers(manager);
    };
    const std::vector<std::string> firstLines = BattleToItsEnd(log, kMapTimelineSeed, taps);
    ExpectSideOneWon(firstLines);
    // The first battle's end plays on for two seconds, as the game shows it before going on.
    for (int frame = 0; frame < 60; ++frame)
        Frame();
    log.Clear();
    const std::vector<std::string> secondLines = BattleToItsEnd(log, kMapTimelineSeed, taps);
    ExpectSideOneWon(secondLines);
    EXPECT_EQ(firstLines, secondLines) << "the second battle is fought as the first";
    ASSERT_EQ(2, battle);
    EXPECT_EQ(0, std::memcmp(&started[0], &started[1], sizeof(started[0]))) << "both fights start on one random state";
    Ref<BattleManager> second = BattleManager::Instance();
    ASSERT_NE(nullptr, BattleManager::LastResult());
    EXPECT_TRUE(BattleManager::LastResult()->Won());
    EXPECT_TRUE(second->m_VictoryScreen->gameObject()->activeSelf());
    for (const CapturedLog& record : log.Records())
        EXPECT_TRUE(record.type != kLogTypeError && record.type != kLogTypeException) << record.message;
}
} // namespace
