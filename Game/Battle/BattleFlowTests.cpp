// Whole battles over the code-built scene, each from its start on a timeline of the
// intro camera's cues and of the player's and the peer's doings on the engine's clock: a
// local battle won, a session battle lost, a battle quit from the pause menu, and an online
// battle won. Each checks the result, the messages, the scene loaded and the time scale at
// the end.

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "Game/Battle/BattleStartTestSupport.h"
#include "Game/Core/Services/TypeKeyedRegistry.h"
#include "Game/FrontEnd/SceneLoading/RecordingSceneLoader.h"
#include "Game/Online/TestOnlineSession.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace BattleFlowTests
{
// Tests compare this whole list, not just its last entry, so a battle that published its end twice
// would fail as surely as one that never did.
std::vector<std::pair<bool, int>> s_Ended;  // (has set-up, 1 won / 0 lost / -1 no result)
void RecordEnded(ScriptRuntime::Ref<Game::Battle::BattleEndedMessage> message)
{
    // The missing result is tested before Won() is asked, so a battle without an outcome records
    // -1 instead of calling through null.
    s_Ended.emplace_back(message->Setup() != nullptr, message->Result() == nullptr ? -1 : (message->Result()->Won() ? 1 : 0));
}
} // namespace BattleFlowTests

namespace
{
using Game::Battle::BattleManager;
using Game::Battle::BattleSetup;
using ScriptRuntime::Ref;

// Fixture for whole battles. It adds to the base scene a record of each published battle end, and
// helpers that build the knock-out part of a timeline and play it.
class BattleFlowTest : public BattleStartTest
{
protected:
    void SetUp() override
    {
        BattleStartTest::SetUp();
        // The list outlives a single test, so it is emptied before the handler is registered and
        // again after it is removed.
        BattleFlowTests::s_Ended.clear();
        Game::Core::TypeKeyedRegistry::Instance()->TryGet<Game::Battle::BattleEndedMessage>(
            Game::Core::GameAction<Game::Battle::BattleEndedMessage>(&BattleFlowTests::RecordEnded));
    }
    void TearDown() override
    {
        // The handler goes before the base tears the scene down, so nothing published during that
        // teardown reaches the list.
        Game::Core::TypeKeyedRegistry::Instance()->TryRemove<Game::Battle::BattleEndedMessage>(
            Game::Core::GameAction<Game::Battle::BattleEndedMessage>(&BattleFlowTests::RecordEnded));
        BattleFlowTests::s_Ended.clear();
        BattleStartTest::TearDown();
    }

    // Knocks out the side's active figure, and ends its knock-out presentation a second later.
    std::vector<Moment> KnockOut(double at, bool firstSide)
    {
        // Each lambda looks the active figure up when its moment comes, not when the timeline is
        // built. KnockOut(8.0, false) thus empties the second side's health at 8.0 and switches
        // its animator's object off at 9.0.
        return {{at, [this, firstSide] { Active(firstSide)->Stats()->SetHealth(0); }},
                {at + 1.0, [this, firstSide] { Active(firstSide)->m_Animator->gameObject()->SetActive(false); }}};
    }
    Ref<Game::Battle::BattleFigure> Active(bool firstSide) { return firstSide ? m_Battle->FirstFigure() : m_Battle->SecondFigure(); }
    // Plays the whole timeline up to the end time.
    void Play(std::vector<Moment> timeline, double end)
    {
        // Counted before the move: the two arguments of the comparison below have no fixed order
        // of evaluation, so size() there could read a vector already moved from.
        const size_t moments = timeline.size();
        // An end time too early for the last moment shows up here, and not only as a puzzling
        // failure in the checks that follow.
        EXPECT_EQ(moments, PlayTimeline(std::move(timeline), end)) << "every moment of the timeline came";
    }
};

// Side two is knocked out at 8.0 and its presentation ends at 9.0, which leaves three seconds of
// the twelve for the battle to finish and show its victory screen.
TEST_F(BattleFlowTest, ALocalBattleFromItsStartToAVictory)
{
    Build(1, 1);
    UseSetup(0);
    // Has to exist before the battle is played, or a scene load during it would go unrecorded.
    Game::FrontEnd::RecordingSceneLoader loads;
    Play(Join(Intro(), KnockOut(8.0, false)), 12.0);

    ASSERT_TRUE(BattleManager::LastResult() != nullptr);
    EXPECT_TRUE(BattleManager::LastResult()->Won());
    EXPECT_TRUE(m_Battle->IsOver());
    EXPECT_EQ((std::vector<std::pair<bool, int>>{{true, 1}}), BattleFlowTests::s_Ended);
    EXPECT_EQ(nullptr, BattleManager::CurrentSetup().Get()) << "a win lets the set-up go";
    EXPECT_TRUE(m_Battle->m_VictoryScreen->gameObject()->activeSelf());
    EXPECT_EQ(0u, loads.Count()) << "the victory screen leaves the scene";
    EXPECT_EQ(1.0f, NuvroEngine::Time::timeScale());
}

// The mirror of the win: the first side's figure is knocked out, so the message carries result 0,
// the set-up is kept, and the lobby is loaded exactly once.
TEST_F(BattleFlowTest, ASessionBattleLostReturnsToTheLobby)
{
    Build(1, 1);
    UseSetup(3);
    Game::Online::TestMatchSession session;
    Game::FrontEnd::RecordingSceneLoader loads;
    Play(Join(Intro(), KnockOut(8.0, true)), 12.0);

    ASSERT_TRUE(BattleManager::LastResult() != nullptr);
    EXPECT_FALSE(BattleManager::LastResult()->Won());
    EXPECT_EQ((std::vector<std::pair<bool, int>>{{true, 0}}), BattleFlowTests::s_Ended);
    EXPECT_NE(nullptr, BattleManager::CurrentSetup().Get()) << "after a loss the set-up stays";
    // An ASSERT, because Last() on the next line needs at least one recorded load.
    ASSERT_EQ(1u, loads.Count());
    EXPECT_EQ(BattleManager::kLobbyScene, loads.Last().sceneName);
    EXPECT_FALSE(session.OnlineBattleInProgress);
    EXPECT_TRUE(session.RunEnded);
    EXPECT_EQ(1.0f, NuvroEngine::Time::timeScale());
}

// The quit at 7.0 ends the battle with nobody knocked out. The message still carries the set-up,
// although the current set-up is gone by the end.
TEST_F(BattleFlowTest, ABattleQuitFromThePauseMenu)
{
    Build(2, 1);
    UseSetup(0);
    Game::FrontEnd::RecordingSceneLoader loads;
    Play(Join(Intro(), {{7.0, [this] { m_PauseMenu->RequestQuit(); }}}), 8.0);

    EXPECT_TRUE(m_Battle->IsOver());
    EXPECT_EQ(nullptr, BattleManager::LastResult().Get());
    EXPECT_EQ((std::vector<std::pair<bool, int>>{{true, -1}}), BattleFlowTests::s_Ended) << "published without a result";
    EXPECT_EQ(nullptr, BattleManager::CurrentSetup().Get());
    EXPECT_EQ(0u, loads.Count()) << "the pause menu changes the scene itself";
    EXPECT_EQ(1.0f, NuvroEngine::Time::timeScale());
}

TEST_F(BattleFlowTest, AnOnlineBattleWaitsForThePeerThenIsWon)
{
    Build(1, 1);
    UseSetup(3, 2);
    Game::Online::TestMatchSession session;
    Game::Online::TestOnlineConnectionManager connection;
    Game::Online::TestPlayerSync local;
    Game::Online::TestPlayerSync peer;
    // The local side is ready from the start, so the peer's readiness is the one thing the battle
    // still waits for.
    local.ready = true;
    peer.owner = "Peer";
    connection.localSync = &local;
    connection.opponentSync = &peer;
    Game::FrontEnd::RecordingSceneLoader loads;
    // The peer is ready a second in: the intro and its timeline start then.
    std::vector<Moment> timeline{{1.0, [&peer] { peer.ready = true; }}};
    for (Moment moment : Join(Intro(), KnockOut(8.0, false)))
    {
        // The loop variable is a copy, so it can be shifted freely. The knock-out built for 8.0
        // comes at 9.0 and its end at 10.0, and the battle plays to 13.0 where the local one stops
        // at 12.0.
        moment.at += 1.0;
        timeline.push_back(moment);
    }
    Play(timeline, 13.0);

    EXPECT_EQ(std::vector<int32_t>{1}, connection.startNotices);
    using States = std::vector<std::pair<int32_t, int32_t>>;
    // Limits the range to what was recorded: with fewer than two states the comparison fails
    // cleanly instead of reading past the end. States notified after the second are not compared.
    const size_t introStates = std::min<size_t>(2, connection.notifiedStates.size());
    EXPECT_EQ((States{{1, 0}, {0, 5}}), States(connection.notifiedStates.begin(), connection.notifiedStates.begin() + introStates))
        << "the intro's two steps";
    EXPECT_EQ(std::vector<int32_t>{2}, BattleStartTestSupport::SidePlayerModes()) << "the peer plays side two";
    ASSERT_TRUE(BattleManager::LastResult() != nullptr);
    EXPECT_TRUE(BattleManager::LastResult()->Won());
    EXPECT_EQ((std::vector<std::pair<bool, int>>{{true, 1}}), BattleFlowTests::s_Ended);
    EXPECT_FALSE(session.OnlineBattleInProgress);
    EXPECT_EQ(0u, loads.Count());
    EXPECT_EQ(1.0f, NuvroEngine::Time::timeScale());
}
} // namespace
