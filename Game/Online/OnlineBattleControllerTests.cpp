// The online battle controller on the room server: the session's start, the battle state
// entered once both syncs are locked in, the heartbeat sent at most once per interval in
// battle and applied by the other client, and the opponent lost before or during the battle.

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "Game/Online/OnlineBattleController.h"
#include "Game/Online/RecordingBattleOperations.h"
#include "Game/Online/TestOnlineRoom.h"
#include "Game/Online/TestOnlineSession.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Online::BattleMessage;
using Game::Online::OnlineBattleController;
using Game::Online::OnlineConnectionManager;
using Game::Online::OnlinePlayerSync;
using Game::Online::PendingAction;
using Game::Online::TestOnlinePlayer;
using Game::Online::TestOnlineRoom;
using ScriptRuntime::Ref;

// A global rather than a fixture member, so the clock lambda given to SetClock needs no capture;
// time moves only when a test writes it.
float s_Now = 0.0f;

class OnlineBattleControllerTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        // Statics outlive a test, so the log lines, the manager and the controller of an earlier
        // one are dropped before anything new is built.
        OnlineConnectionManager::ResetStatics();
        OnlineBattleController::ResetStatics();
        s_Now = 0.0f;
        OnlineBattleController::SetClock([] { return s_Now; });
        m_Room = std::make_unique<TestOnlineRoom>();
        m_Room->OpenRoom();
        // From here on, code that asks for the installed manager acts as the first player's
        // client; the second player's manager is never the installed one.
        OnlineConnectionManager::Install(&A().manager);
        m_Flow = std::make_unique<Game::Online::RecordingSceneFlow>();
        // The other client has no controller: it keeps the messages that reach it.
        B().client->RegisterRemoteCall(OnlineBattleController::kReceiveCall, [this](const Realtime::RemoteCallInfo& info) {
            std::string error;
            received.push_back(BattleMessage::FromBytes(*info.arguments, error));
            receivedViews.push_back(info.viewId);
        });
        m_Controller = OnlineBattleController::get_Instance();
        ASSERT_NE(m_Controller, nullptr);
    }
    // Lets go of the script objects first, while the script runtime still stands, and uninstalls
    // the first player's manager before the room that owns it is destroyed. The base fixture goes
    // down last.
    void TearDown() override
    {
        received.clear();
        m_Controller = nullptr;
        OnlineBattleController::ResetStatics();
        m_Flow.reset();
        OnlineConnectionManager::Install(nullptr);
        m_Room.reset();
        OnlineConnectionManager::ResetStatics();
        ScriptLoopTest::TearDown();
    }

    TestOnlinePlayer& A() { return m_Room->first; }
    TestOnlinePlayer& B() { return m_Room->second; }
    OnlinePlayerSync* Own() { return A().manager.GetSharedState(); }
    OnlinePlayerSync* Opponent() { return A().manager.GetOpponentState(); }
    // Runs exactly one update at the given time, however long the jump, then settles the network
    // so that whatever the update sent has arrived before the test looks.
    void At(float seconds)
    {
        s_Now = seconds;
        m_Controller->Update();
        m_Room->net.Settle();
    }
    // Sets both flags straight on the first client's copies of the syncs, so no lock-in has to
    // travel over the network. The single update at 0.5 seconds is enough to reach the battle
    // state.
    void StartBattle()
    {
        Own()->IsLockedIn = true;
        Opponent()->IsLockedIn = true;
        m_Controller->BeginSession();
        At(0.5f);
        ASSERT_EQ(System::String::Utf8Of(m_Controller->State), OnlineBattleController::kBattle);
    }
    // The assertion makes sure that the first client already sees a room of one, so the updates
    // that follow work with the opponent's absence and not with a notification still on its way.
    void OpponentLeaves()
    {
        B().client->LeaveRoom(false);
        m_Room->net.Settle();
        ASSERT_EQ(A().client->CurrentRoom()->PlayerCount(), 1);
    }
    // Matches any part of a line. SetUp empties the log, so a match comes from the current test.
    static bool Logged(const std::string& text)
    {
        const std::vector<std::string>& lines = OnlineConnectionManager::LogLines();
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    std::unique_ptr<TestOnlineRoom> m_Room;
    std::unique_ptr<Game::Online::RecordingSceneFlow> m_Flow;
    Ref<OnlineBattleController> m_Controller;
    std::vector<Ref<BattleMessage>> received;
    std::vector<int32_t> receivedViews;
};

// The other player is already in the room, yet HasOpponent is false: it turns true only once a
// session has begun. State is empty at this point, not "Waiting".
TEST_F(OnlineBattleControllerTest, OneControllerOnRoomView333)
{
    EXPECT_TRUE(OnlineBattleController::get_Exists());
    EXPECT_EQ(OnlineBattleController::get_Instance(), m_Controller);
    EXPECT_EQ(m_Controller->get_ViewId(), 333);
    EXPECT_FALSE(OnlineBattleController::get_IsRunning());
    EXPECT_FALSE(OnlineBattleController::HasOpponent());
    EXPECT_EQ(System::String::Utf8Of(m_Controller->State), "");
}

TEST_F(OnlineBattleControllerTest, ASessionBeginsOnlyWithBothSyncs)
{
    OnlinePlayerSync* opponent = Opponent();
    // This only takes the sync off the manager's list; the object lives on in the room, which is
    // why the same pointer can be registered again below.
    ASSERT_TRUE(A().manager.UnregisterPlayerSync(opponent));
    OnlineBattleController::BeginSessionStatic();
    EXPECT_FALSE(m_Controller->Active);
    EXPECT_TRUE(Logged("No opponent sync"));

    A().manager.RegisterPlayerSync(opponent);
    OnlineBattleController::BeginSessionStatic();
    EXPECT_TRUE(m_Controller->Active);
    EXPECT_EQ(m_Controller->LocalSync, Own());
    EXPECT_EQ(m_Controller->OpponentSync, opponent);
    EXPECT_TRUE(OnlineBattleController::HasOpponent());
}

TEST_F(OnlineBattleControllerTest, BothSyncsLockedInOnTheFirstActiveFrameEnterTheBattleInOneUpdate)
{
    // Moves the server clock by 2500 ms while the game clock will read 1.0, so the expected start
    // of 2.5 seconds can only come from server time.
    m_Room->AdvanceClocks(2500);
    m_Room->net.Settle();
    Own()->IsLockedIn = true;
    Opponent()->IsLockedIn = true;
    m_Controller->BeginSession();
    s_Now = 1.0f;
    m_Controller->Update();
    EXPECT_EQ(System::String::Utf8Of(m_Controller->State), OnlineBattleController::kBattle);
    EXPECT_TRUE(m_Controller->BattleStarted);
    EXPECT_TRUE(OnlineBattleController::get_IsRunning());
    EXPECT_DOUBLE_EQ(m_Controller->BattleStartServerTime, 2.5);
    const std::vector<std::string>& lines = OnlineConnectionManager::LogLines();
    const auto waiting = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("Waiting") != std::string::npos; });
    const auto battle = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("battle starts") != std::string::npos; });
    // A missing "Waiting" line would give the end iterator, which is not less than any position,
    // so this also proves that the line exists. A missing battle line could still pass here, hence
    // the next check.
    EXPECT_LT(waiting, battle);
    EXPECT_NE(battle, lines.end());
}

// While the state is "Waiting", neither the three updates nor the direct SendHeartbeat call sends
// anything. The battle entered at 10.0 sends its first heartbeat in the same update. With the
// interval of 3 seconds, 13.0 is exactly 3.0 later and still sends nothing; 13.5 is 3.5 later and
// sends the second.
TEST_F(OnlineBattleControllerTest, HeartbeatsGoAtMostOncePerIntervalAndOnlyInBattle)
{
    A().battle.localMeter = 0.4f;
    m_Controller->BeginSession();
    for (float t : {1.0f, 4.0f, 8.0f})
        At(t);
    EXPECT_EQ(System::String::Utf8Of(m_Controller->State), OnlineBattleController::kWaiting);
    m_Controller->SendHeartbeat();
    m_Room->net.Settle();
    EXPECT_TRUE(received.empty());

    Own()->IsLockedIn = true;
    Opponent()->IsLockedIn = true;
    At(10.0f);
    ASSERT_EQ(received.size(), 1u);
    for (float t : {11.0f, 12.0f, 13.0f})
        At(t);
    EXPECT_EQ(received.size(), 1u);
    At(13.5f);
    ASSERT_EQ(received.size(), 2u);
    for (const Ref<BattleMessage>& message : received)
    {
        ASSERT_NE(message, nullptr);
        // Both heartbeats carry sequence 0: they are not numbered.
        EXPECT_EQ(message->sequence, 0);
        EXPECT_EQ(System::String::Utf8Of(message->kind), "Heartbeat");
        EXPECT_EQ(message->get_Payload()->LocalSyncId, A().client->LocalActor());
        EXPECT_EQ(message->get_Payload()->OpponentSyncId, B().client->LocalActor());
        EXPECT_EQ(message->get_Payload()->MeterLevel, 0.4f);
    }
    EXPECT_EQ(receivedViews, (std::vector<int32_t>{333, 333}));
}

// No session is begun here, so what decides whether the meter is applied is whether a battle
// exists. The messages go out through the other client's raw remote call, which lets the test send
// bytes no controller would produce.
TEST_F(OnlineBattleControllerTest, AReceivedHeartbeatSetsTheOpponentMeterOnlyInABattleAndBadBytesAreRefused)
{
    Ref<BattleMessage> heartbeat = ScriptRuntime::New<BattleMessage>();
    heartbeat->kind = System::String::New(BattleMessage::kHeartbeat);
    heartbeat->get_Payload()->MeterLevel = 0.6f;
    const auto send = [&](Realtime::Bytes bytes) {
        B().client->RemoteCall(OnlineBattleController::kViewId, OnlineBattleController::kReceiveCall, Realtime::Wire::Target::Others, 1, std::move(bytes));
        m_Room->net.Settle();
    };
    A().battle.hasBattle = false;
    send(heartbeat->ToBytes());
    EXPECT_EQ(A().battle.opponentMeter, 0.0f);

    A().battle.hasBattle = true;
    Realtime::Bytes cut = heartbeat->ToBytes();
    // One byte short is enough for the whole message to be refused. The same bytes uncut are
    // accepted below, so the cut is the reason.
    cut.pop_back();
    send(cut);
    EXPECT_EQ(A().battle.opponentMeter, 0.0f);
    EXPECT_TRUE(Logged("Refused a battle message"));

    send(heartbeat->ToBytes());
    EXPECT_EQ(A().battle.opponentMeter, 0.6f);

    // A level that is no number is refused.
    for (float level : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    {
        heartbeat->get_Payload()->MeterLevel = level;
        send(heartbeat->ToBytes());
        EXPECT_EQ(A().battle.opponentMeter, 0.6f);
    }
}

TEST_F(OnlineBattleControllerTest, AnOpponentLeavingDuringTheBattleLeavesItsSideToTheComputer)
{
    StartBattle();
    OpponentLeaves();
    // Requested after the opponent has gone, so no answer can come from the other client. Handing
    // the side over must settle it as accepted, or the local player would wait for ever.
    Ref<PendingAction> waiting = Own()->RequestActionRoll(1, 2);
    At(1.0f);
    EXPECT_EQ(A().battle.opponentMode, 0);
    EXPECT_FALSE(waiting->waiting);
    EXPECT_TRUE(waiting->accepted);
    EXPECT_EQ(System::String::Utf8Of(m_Controller->State), "");
    EXPECT_FALSE(A().client->InRoom());
    // No heartbeat goes once the state is left.
    At(20.0f);
    // The battle goes on against the computer, so the player is not sent back.
    EXPECT_EQ(m_Flow->returnLoads, 0);
}

TEST_F(OnlineBattleControllerTest, ADisconnectionInBattleLeavesTheSideToTheComputerWithoutLeavingTheRoom)
{
    // Before a battle the event changes nothing: the mode is still 1.
    A().manager.Disconnected().Invoke();
    EXPECT_EQ(A().battle.opponentMode, 1);
    StartBattle();
    A().manager.Disconnected().Invoke();
    EXPECT_EQ(A().battle.opponentMode, 0);
    EXPECT_EQ(System::String::Utf8Of(m_Controller->State), "");
    // Invoking the event does not touch the client's connection, so still being in the room shows
    // that the controller did not leave it by itself.
    EXPECT_TRUE(A().client->InRoom());
}

TEST_F(OnlineBattleControllerTest, AnOpponentLostBeforeTheBattleSendsThePlayerBackOnce)
{
    Game::Online::TestFriendsChat chat;
    m_Controller->BeginSession();
    At(1.0f);
    OpponentLeaves();
    m_Flow->loading = true;
    // The updates at 4.5 and 9.0 come 3.5 and 4.5 seconds after the ones before them, so a
    // presence check is due at each. At 4.5 the busy scene loader puts the return off and the
    // session stays active; at 9.0 it goes through.
    At(4.5f);
    EXPECT_TRUE(m_Controller->Active);
    m_Flow->loading = false;
    At(9.0f);
    EXPECT_FALSE(m_Controller->Active);
    EXPECT_TRUE(m_Controller->Stopped);
    EXPECT_EQ(m_Flow->returnLoads, 1);
    EXPECT_FALSE(A().client->InRoom());
    EXPECT_EQ(chat.presences, (std::vector<int32_t>{2}));
    // The session has ended, so a later update must not load the return scene again.
    At(20.0f);
    EXPECT_EQ(m_Flow->returnLoads, 1);
}

// The reset clears the fields of the existing controller, so the test can go on reading them
// through the same reference.
TEST_F(OnlineBattleControllerTest, ResetStateForgetsTheSession)
{
    StartBattle();
    OnlineBattleController::ResetState();
    EXPECT_EQ(System::String::Utf8Of(m_Controller->State), "");
    EXPECT_FALSE(m_Controller->BattleStarted);
    EXPECT_FALSE(m_Controller->Active);
    EXPECT_EQ(m_Controller->LocalSync, nullptr);
    EXPECT_EQ(m_Controller->OpponentSync, nullptr);
    EXPECT_EQ(m_Controller->BattleStartServerTime, 0.0);
}
} // namespace
