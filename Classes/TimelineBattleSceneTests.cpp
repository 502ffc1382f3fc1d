// The battle scene of the default bundle as a player's seeded input timeline drives it, in
// the player loop on the engine's clock: the scene's default teams come onto the field,
// the intro camera's cues run the intro to its hand-over while the timeline's taps land,
// the log says the battle started with both teams' figures by name, both sides are
// enabled, and the computer opponent on side two decides and uses an ability, which
// pauses and resumes the battle. Every wait has a frame budget.

#include <gtest/gtest.h>

#include "Classes/TimelineMapSceneTestFixture.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Battle/Players/BattlePlayer.h"
#include "Game/Battle/TokenSpawner.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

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
    }
    void TearDown() override
    {
        NuvroEngine::Time::set_timeScale(1.0f);
        TimelineMapSceneTest::TearDown();
    }
};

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
} // namespace
