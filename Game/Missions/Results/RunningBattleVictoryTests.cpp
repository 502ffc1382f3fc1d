// The victory screen's answers with nothing installed and no battle running: those of a
// battle without a set-up (no kind, XP or keys, no coin counter), the settings' coins (the
// settings' default without settings), and the home scene after a plain battle and the
// lobby after a session battle.

#include <gtest/gtest.h>

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/Tuning/TestBattleTuning.h"
#include "Game/Missions/Results/VictoryBattle.h"

namespace
{
using Game::Missions::VictoryBattle;

TEST(RunningBattleVictoryTest, WithoutABattleTheAnswersAreThoseOfABattleWithoutASetUp)
{
    ASSERT_EQ(nullptr, Game::Battle::BattleManager::Instance());
    VictoryBattle* battle = VictoryBattle::Current();
    ASSERT_NE(nullptr, battle) << "the running battle answers when nothing is installed";
    EXPECT_EQ(VictoryBattle::kNoSetup, battle->Kind());
    EXPECT_EQ(0, battle->XpReward());
    EXPECT_EQ("", battle->OpponentKey());
    EXPECT_EQ("", battle->ProgressKey());
    EXPECT_EQ(nullptr, battle->CoinCounter());
    EXPECT_EQ(0, battle->CoinsInFlight());
    ASSERT_EQ(nullptr, Game::Battle::BattleTuning::Installed());
    EXPECT_EQ(Game::Battle::BattleTuning::kDefaultVictoryCoins, battle->CoinReward()) << "no settings: their default";
    {
        Game::Battle::TestBattleTuning tuning;
        tuning.m_VictoryCoins = 120;
        EXPECT_EQ(120, battle->CoinReward()) << "the settings' coins";
    }
    EXPECT_EQ("Map", battle->NextScene(0));
    EXPECT_EQ("Lobby", battle->NextScene(3));
}
} // namespace
