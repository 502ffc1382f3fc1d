// The victory screen's answers with nothing installed and no battle running: those of a
// battle without a set-up (no kind, XP or keys, no coin counter), the settings' coins (the
// settings' default without settings), and the home scene after a plain battle and the
// lobby after a session battle, or the lobby when its flags ask for it; and the match
// session's win of each session kind (the run, points and streak, the experience with the
// host's bonus, the host's rating), which a plain battle's kind leaves alone.

#include <gtest/gtest.h>

#include "Game/Battle/BattleManager.h"
#include "Game/Battle/Tuning/TestBattleTuning.h"
#include "Game/Figures/PlayerDataTestFixture.h"
#include "Game/Missions/Results/LobbySceneFlags.h"
#include "Game/Missions/Results/VictoryBattle.h"
#include "Game/Online/TestOnlineSession.h"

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

// With the lobby's first flag set and its second clear, a won battle of any kind goes back
// to the lobby and sets the third flag; otherwise the flags stay and the kind decides.
TEST(RunningBattleVictoryTest, TheLobbysFlagsSendAWonBattleBackToTheLobby)
{
    using Game::Missions::LobbySceneFlags;
    struct Case
    {
        bool first;
        bool second;
        int32_t kind;
        const char* scene;
        bool third;
    } cases[] = {
        {true, false, 0, "Lobby", true},
        {true, false, 3, "Lobby", true},
        {true, true, 0, "Map", false},
        {false, false, 0, "Map", false},
        {false, true, 4, "Lobby", false},
    };
    for (const Case& c : cases)
    {
        LobbySceneFlags::Current() = LobbySceneFlags{c.first, c.second, false};
        EXPECT_EQ(c.scene, VictoryBattle::Current()->NextScene(c.kind)) << c.first << c.second << c.kind;
        EXPECT_EQ(c.first, LobbySceneFlags::Current().first);
        EXPECT_EQ(c.second, LobbySceneFlags::Current().second);
        EXPECT_EQ(c.third, LobbySceneFlags::Current().third) << c.first << c.second << c.kind;
    }
    LobbySceneFlags::Current() = LobbySceneFlags{};
}

class RunningBattleSessionWinTest : public Game::Figures::PlayerDataTestFixture
{
protected:
    void SetUp() override
    {
        PlayerDataTestFixture::SetUp();
        m_Sources.versus = ScriptRuntime::New<Game::Figures::VersusSettings>();
    }
    void TearDown() override
    {
        m_Sources.versus = nullptr;
        m_Sources.levels = nullptr;
        PlayerDataTestFixture::TearDown();
    }
};

TEST_F(RunningBattleSessionWinTest, ASessionKindsWinAddsToTheRunAndStreakAndGivesItsExperience)
{
    m_Sources.versus->StreakXpPerWin = 10;
    m_Sources.versus->StreakCap = 5;
    m_Sources.versus->MinRating = 0;
    m_Sources.versus->MaxRating = 3000;
    m_Sources.versus->WinValue = 7;
    m_Sources.versus->WinPoints = 30;
    m_Sources.versus->HostWinBonus = 20;
    m_Sources.versus->RatingGain = 15;
    m_Sources.levels = ScriptRuntime::New<Game::Figures::VersusLevelTable>();
    m_Sources.levels->Rows->Add(ScriptRuntime::New<Game::Figures::VersusLevelRow>(1000));
    struct Case
    {
        int32_t kind;
        bool counts;
        int32_t bonusXp;
        int32_t rating;
    } cases[] = {
        {3, true, 20, 2515},  // the host: its bonus and the rating gain
        {4, true, 0, 2500},
        {5, true, 0, 2500},
        {0, false, 0, 2500},  // a plain battle is no session's
        {2, false, 0, 2500},
    };
    Game::Online::MatchSession* session = m_Data->get_Session();
    ASSERT_EQ(session, Game::Online::MatchSession::Current()) << "the player's session is the online one";
    for (const Case& c : cases)
    {
        ScriptRuntime::New<Game::Figures::MatchSessionRecord>()->ApplyTo(*session);
        session->RunCount = 2;
        session->BattlePoints = 100;
        session->RunEnded = true;
        session->WinStreak = 1;

        VictoryBattle::Current()->RecordSessionWin(c.kind);

        EXPECT_EQ(c.counts ? 3 : 2, session->RunCount) << c.kind;
        EXPECT_EQ(c.counts ? 107 : 100, session->BattlePoints) << c.kind;
        EXPECT_EQ(!c.counts, session->RunEnded) << c.kind;
        EXPECT_EQ(c.counts ? 2 : 1, session->WinStreak) << c.kind;
        EXPECT_EQ(c.counts ? 30 : 0, session->TotalBaseXp) << c.kind;
        EXPECT_EQ(c.bonusXp, session->TotalBonusXp) << c.kind;
        // The streak this win made (2) already brings its bonus.
        EXPECT_EQ(c.counts ? 20 : 0, session->TotalStreakXp) << c.kind;
        EXPECT_EQ(c.counts ? 50 + c.bonusXp : 0, session->LevelXp) << c.kind;
        EXPECT_EQ(c.rating, session->Rating) << c.kind;
        EXPECT_EQ(2500, session->PresentedRating) << c.kind << ": the gain is not committed";
    }
}

TEST_F(RunningBattleSessionWinTest, WithoutVersusSettingsOnlyTheRunAndTheStreakGrow)
{
    m_Sources.versus = nullptr;
    Game::Online::MatchSession* session = m_Data->get_Session();
    session->WinStreak = 4;
    VictoryBattle::Current()->RecordSessionWin(3);
    EXPECT_EQ(5, session->WinStreak);
    EXPECT_EQ(1, session->RunCount);
    EXPECT_EQ(0, session->BattlePoints);
    EXPECT_EQ(0, session->TotalBaseXp);
    EXPECT_EQ(2500, session->Rating);
}
} // namespace
