// The connection manager over two players on the loopback room server: the one instance
// and the quit, the short log, connecting, the service's notifications as the manager's
// events, the match made when the room fills (on the master and on the other client), the
// registry of sync objects, the battle's start time from the room's properties, the clocks
// across the server clock's wrap, and the pending battle-sync requests.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Game/Online/OnlineProperties.h"
#include "Game/Online/TestOnlineRoom.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"

namespace
{
using Game::Online::OnlineConnectionManager;
using Game::Online::OnlinePlayerSync;
using Game::Online::TestOnlineRoom;
using Game::Online::TestViewSync;

// The manager's events take plain functions here, so the handlers record into these file-level
// variables and a test reads them afterwards. One ordered list shows which events came, in what
// order, and that no others did.
std::vector<std::string> s_ManagerEvents;
OnlinePlayerSync* s_ManagerMatchedWith = nullptr;
// Only the size is kept, not the table, because the handler is handed a pointer and the tests need
// no more than the count.
size_t s_ManagerRoomTableSize = 0;

void OnManagerMatchReady(OnlinePlayerSync* opponent)
{
    s_ManagerEvents.push_back("MatchReady");
    s_ManagerMatchedWith = opponent;
}
void OnManagerPlayerEntered(ScriptRuntime::Ref<ScriptRuntime::Object> player)
{
    // The event hands the player over as a plain Object and the cast is unchecked, so whatever
    // raises it must pass a RoomPlayer. Putting the nickname in the entry lets one comparison
    // check both the event and the player it is about.
    s_ManagerEvents.push_back("PlayerEntered " + static_cast<Game::Online::RoomPlayer*>(player.Get())->NickName->ToUtf8());
}
void OnManagerRoomPropertiesChanged(const Realtime::PropertyTable* table)
{
    s_ManagerEvents.push_back("RoomPropertiesChanged");
    s_ManagerRoomTableSize = table->Count();
}
void OnManagerConnectionLost()
{
    s_ManagerEvents.push_back("Disconnected");
}
void OnManagerConnectedToMaster()
{
    s_ManagerEvents.push_back("ConnectedToMaster");
}
void OnManagerJoinRandomFailed()
{
    s_ManagerEvents.push_back("JoinRandomFailed");
}
void OnManagerPlayerLeft(ScriptRuntime::Ref<ScriptRuntime::Object> player)
{
    s_ManagerEvents.push_back("PlayerLeft " + static_cast<Game::Online::RoomPlayer*>(player.Get())->NickName->ToUtf8());
}
OnlinePlayerSync* s_ManagerPropertiesOf = nullptr;
void OnManagerPlayerPropertiesChanged(OnlinePlayerSync* sync)
{
    s_ManagerEvents.push_back("PlayerPropertiesChanged");
    s_ManagerPropertiesOf = sync;
}

class OnlineConnectionManagerTest : public ScriptLoopTest
{
protected:
    void SetUp() override
    {
        ScriptLoopTest::SetUp();
        // The instance, the quit and the log are static and outlive a test. Without this reset, a
        // test that quits the application would leave later tests with no instance, and old lines
        // would count in their logs.
        OnlineConnectionManager::ResetStatics();
        s_ManagerEvents.clear();
        s_ManagerMatchedWith = nullptr;
    }
    void TearDown() override
    {
        // The room goes first, so its managers are destroyed while the script loop of the base
        // fixture still stands.
        m_Room.reset();
        OnlineConnectionManager::ResetStatics();
        ScriptLoopTest::TearDown();
    }
    // Makes the room on the first call, so that the tests of the instance, the log and the pending
    // requests run without any players.
    TestOnlineRoom& Room()
    {
        if (m_Room == nullptr)
            m_Room = std::make_unique<TestOnlineRoom>();
        return *m_Room;
    }
    // Subscribes every handler to one manager. All managers listened to write to the same list, so
    // a test picks the side it observes by the manager it passes and starts listening only after
    // the steps it does not want recorded.
    static void Listen(OnlineConnectionManager& manager)
    {
        manager.MatchReady.Add(&OnManagerMatchReady);
        manager.PlayerEntered.Add(&OnManagerPlayerEntered);
        manager.RoomPropertiesChanged.Add(&OnManagerRoomPropertiesChanged);
        manager.Disconnected().Add(&OnManagerConnectionLost);
        manager.ConnectedToMaster.Add(&OnManagerConnectedToMaster);
        manager.JoinRandomFailed.Add(&OnManagerJoinRandomFailed);
        manager.PlayerLeft.Add(&OnManagerPlayerLeft);
        manager.PlayerPropertiesChanged.Add(&OnManagerPlayerPropertiesChanged);
    }

    std::unique_ptr<TestOnlineRoom> m_Room;
};

TEST_F(OnlineConnectionManagerTest, OneManagerIsMadeOnFirstUseAndNoneOnceTheApplicationQuits)
{
    // After the quit both accessors give null, including get_Instance, which otherwise makes a
    // manager when there is none.
    OnlineConnectionManager::OnApplicationQuit();
    EXPECT_EQ(nullptr, OnlineConnectionManager::get_Instance());
    EXPECT_EQ(nullptr, OnlineConnectionManager::Instance());

    OnlineConnectionManager::ResetStatics();
    OnlineConnectionManager* made = OnlineConnectionManager::get_Instance();
    ASSERT_NE(nullptr, made);
    EXPECT_EQ(made, OnlineConnectionManager::get_Instance());
    // A second manager is refused in Awake: it returns false and marks itself as stood down, and
    // the first one stays the instance.
    OnlineConnectionManager second;
    EXPECT_FALSE(second.Awake());
    EXPECT_TRUE(second.IsStoodDown());
    EXPECT_EQ(made, OnlineConnectionManager::Instance());
}

TEST_F(OnlineConnectionManagerTest, TheLogKeepsTheLastFourLinesWithLineBreaksBlanked)
{
    for (int i = 1; i <= 6; ++i)
        OnlineConnectionManager::Log("line\n" + std::to_string(i));
    EXPECT_EQ(6, OnlineConnectionManager::LogCount());
    EXPECT_EQ((std::vector<std::string>{"line 3", "line 4", "line 5", "line 6"}), OnlineConnectionManager::LogLines());
}

TEST_F(OnlineConnectionManagerTest, ConnectingTakesTheUserIdAndOnlyLogsInTheWrongState)
{
    TestOnlineRoom& room = Room();
    OnlineConnectionManager& manager = room.first.manager;
    // The room hands over its players already connected, so this test starts from the connected
    // state and disconnects later.
    EXPECT_TRUE(manager.get_IsConnectedAndReady());
    EXPECT_TRUE(manager.get_IsOnMasterServer());
    EXPECT_EQ("FIRSTPLAYER2", room.first.client->UserId());
    EXPECT_EQ("default", manager.get_CloudRegion());

    // Connecting twice is harmless: the call only adds a log line, as does the second Disconnect
    // below.
    manager.Connect();
    EXPECT_EQ("Already connected", OnlineConnectionManager::LogLines().back());
    Listen(manager);
    manager.Disconnect();
    room.net.Settle();
    EXPECT_FALSE(manager.get_IsConnected());
    // The region is empty while there is no connection. It reads "default" when none was asked for
    // and repeats the one named in ConnectWithUserId, here "eu".
    EXPECT_EQ("", manager.get_CloudRegion());
    EXPECT_EQ((std::vector<std::string>{"Disconnected"}), s_ManagerEvents);
    manager.Disconnect();
    EXPECT_EQ("Not connected", OnlineConnectionManager::LogLines().back());

    manager.ConnectWithUserId("FIRSTPLAYER2", "eu");
    room.net.Settle();
    EXPECT_EQ("eu", manager.get_CloudRegion());
}

TEST_F(OnlineConnectionManagerTest, AFullRoomMakesTheMatchOnTheMasterAndEndsTheOthersSearch)
{
    TestOnlineRoom& room = Room();
    Listen(room.first.manager);
    // Set by hand, without a search, to show that the match itself clears the flag on the client
    // that is not the master.
    room.second.manager.IsSearching = true;
    room.OpenRoom();

    // Only the first manager is listened to, so these are the master's events: the entering player
    // is told before the match.
    EXPECT_EQ((std::vector<std::string>{"PlayerEntered SECONDPLAYER", "MatchReady"}), s_ManagerEvents);
    ASSERT_NE(nullptr, s_ManagerMatchedWith);
    EXPECT_EQ(room.first.manager.GetOpponentState(), s_ManagerMatchedWith);
    EXPECT_EQ(room.second.client->LocalActor(), s_ManagerMatchedWith->get_Id());
    EXPECT_FALSE(room.second.manager.IsSearching);

    // Each side tells its own sync from the other's, and the master's.
    OnlinePlayerSync* firstOwn = room.first.manager.GetSharedState();
    ASSERT_NE(nullptr, firstOwn);
    EXPECT_EQ(room.first.client->LocalActor(), firstOwn->get_Id());
    EXPECT_EQ(firstOwn->get_Id(), room.second.manager.GetMasterState()->get_Id());
    EXPECT_TRUE(room.second.manager.IsOwnerMaster(*room.second.manager.GetOpponentState()));
    EXPECT_FALSE(room.second.manager.IsMasterClient());
    EXPECT_EQ(room.second.client->LocalActor(), room.second.manager.FindPlayerSync(room.second.client->LocalActor())->get_Id());
}

TEST_F(OnlineConnectionManagerTest, APlayerEnteringAFullRoomOfAnotherMasterRaisesOnlyPlayerEntered)
{
    TestOnlineRoom& room = Room();
    // The third player uses the room's network, so it must be gone before the room. As a local it
    // is destroyed when the test body ends, ahead of TearDown.
    Game::Online::TestOnlinePlayer third(room.net, "THIRDPLAYER1");
    third.manager.ConnectWithUserId(third.userId, "");
    // All three managers take the new size before the room opens, so that two players do not yet
    // fill it and the third can come in.
    for (Game::Online::TestOnlinePlayer* player : {&room.first, &room.second, &third})
        player->manager.PlayersPerRoom = 3;
    room.OpenRoom();
    // Listening starts once the first two are inside, which leaves only the third player's arrival
    // to record. The second player is not the master, so the filled room raises no MatchReady
    // there.
    Listen(room.second.manager);
    third.manager.JoinRoom("test-room");
    room.net.Settle();
    ASSERT_TRUE(third.manager.get_InRoom());
    EXPECT_EQ((std::vector<std::string>{"PlayerEntered THIRDPLAYER1"}), s_ManagerEvents);
}

TEST_F(OnlineConnectionManagerTest, TheServicesNotificationsBecomeTheManagersEvents)
{
    TestOnlineRoom& room = Room();
    OnlineConnectionManager& second = room.second.manager;
    Listen(second);
    second.Disconnect();
    room.net.Settle();
    second.ConnectWithUserId(room.second.userId, "");
    room.net.Settle();
    // A room that is not there raises nothing.
    second.JoinRoom("nowhere");
    room.net.Settle();
    EXPECT_EQ((std::vector<std::string>{"Disconnected", "ConnectedToMaster"}), s_ManagerEvents);

    room.OpenRoom();
    s_ManagerEvents.clear();
    // The first player's properties come with the sync of the first player's view.
    Realtime::PropertyTable level;
    level.Set(Game::Online::PlayerProperties::kLevel, int32_t(7));
    // The change is made by the first player and observed by the second, so it has to travel
    // through the server before Settle returns.
    room.first.client->SetLocalPlayerProperties(level);
    room.net.Settle();
    EXPECT_EQ((std::vector<std::string>{"PlayerPropertiesChanged"}), s_ManagerEvents);
    EXPECT_EQ(second.GetOpponentState(), s_ManagerPropertiesOf);

    // The master leaves: the other player is told, and is the master now.
    s_ManagerEvents.clear();
    room.first.manager.LeaveRoom();
    room.net.Settle();
    EXPECT_EQ((std::vector<std::string>{"PlayerLeft FIRSTPLAYER2"}), s_ManagerEvents);
    EXPECT_TRUE(second.IsMasterClient());
    const std::vector<std::string>& lines = OnlineConnectionManager::LogLines();
    // Searched for among all kept lines, since other lines may be logged after the change of
    // master.
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "This client is now the master client: true"));

    // A random join that finds no room while not searching: the event, and no retry.
    s_ManagerEvents.clear();
    Listen(room.first.manager);
    // Sent through the client and not through StartMatchmaking, so IsSearching stays false and the
    // failure must not start the retry routine.
    room.first.client->JoinRandomRoom({OnlineConnectionManager::kMatchLobby, Realtime::kSqlLobbyType}, 2, 0, "");
    room.net.Settle();
    EXPECT_EQ((std::vector<std::string>{"JoinRandomFailed"}), s_ManagerEvents);
    EXPECT_EQ(OnlineConnectionManager::Routine::None, room.first.manager.RunningRoutine());
}

TEST_F(OnlineConnectionManagerTest, ASyncRegisteredTwiceIsKeptOnceAndMakesTheMatchOnce)
{
    TestOnlineRoom& room = Room();
    room.OpenRoom();
    Listen(room.first.manager);
    room.first.manager.IsSearching = true;
    OnlinePlayerSync* opponent = room.first.manager.GetOpponentState();
    ASSERT_NE(nullptr, opponent);
    // Taking the opponent out leaves only the player's own sync. The result tells whether the sync
    // was listed, so the second call gives false.
    ASSERT_TRUE(room.first.manager.UnregisterPlayerSync(opponent));
    EXPECT_FALSE(room.first.manager.UnregisterPlayerSync(opponent));

    // The first call brings the list back to two syncs and so makes the match. The second finds
    // the sync already listed, and null is ignored, so neither adds an entry or another
    // MatchReady.
    room.first.manager.RegisterPlayerSync(opponent);
    room.first.manager.RegisterPlayerSync(opponent);
    room.first.manager.RegisterPlayerSync(nullptr);
    EXPECT_EQ((std::vector<std::string>{"MatchReady"}), s_ManagerEvents);
    EXPECT_EQ(2u, room.first.manager.PlayerSyncs().size());
    EXPECT_FALSE(room.first.manager.IsSearching);
}

TEST_F(OnlineConnectionManagerTest, TheBattleStartTimeSetsTheStartAndTheSeedAndEveryChangeIsTold)
{
    TestOnlineRoom& room = Room();
    room.OpenRoom();
    Listen(room.second.manager);
    OnlineConnectionManager& manager = room.second.manager;
    // Two different values that the room never sends, so that a countdown change overwriting
    // either the start or the seed would show.
    manager.BattleStartTime = 5;
    manager.SharedSeedValue = 6;

    Realtime::PropertyTable countdown;
    countdown.Set(Game::Online::RoomProperties::kCountdownStartTime, 12.5f);
    room.first.client->SetRoomProperties(countdown);
    room.net.Settle();
    EXPECT_EQ(5, manager.BattleStartTime);
    EXPECT_EQ(6, manager.get_SharedSeed());
    EXPECT_EQ((std::vector<std::string>{"RoomPropertiesChanged"}), s_ManagerEvents);
    // The full table: the location and the countdown.
    EXPECT_EQ(2u, s_ManagerRoomTableSize);

    Realtime::PropertyTable start;
    // A start time may be negative, as the server's clock is read as a signed number. The same
    // value becomes the shared seed, which gives both clients one seed without sending it
    // separately.
    start.Set(Game::Online::RoomProperties::kBattleStartTime, int32_t(-77));
    room.first.client->SetRoomProperties(start);
    room.net.Settle();
    EXPECT_EQ(-77, manager.BattleStartTime);
    EXPECT_EQ(-77, manager.get_SharedSeed());
    // The one new key joins the two already there: the event carries the whole table, not just the
    // change.
    EXPECT_EQ(3u, s_ManagerRoomTableSize);
}

TEST_F(OnlineConnectionManagerTest, TheClocksRunOnAcrossTheServerClocksWrap)
{
    TestOnlineRoom& room = Room();
    OnlineConnectionManager& manager = room.first.manager;
    // As a signed number this clock reads -256, and the battle start below reads -512. Moving on
    // by 0x150 (336 ms) carries the clock past zero to 80. The differences stay right: 80 + 256 =
    // 336 since the last frame and 80 + 512 = 592 (0x250) since the start.
    room.net.SetServerClock(0xFFFFFF00u);
    // Stores the server time the deltas are measured from. It is not called again after the clock
    // moves, so the whole step shows up as the delta.
    manager.LateUpdate();
    EXPECT_EQ(static_cast<int32_t>(0xFFFFFF00u), manager.LastFrameServerTime());
    manager.BattleStartTime = static_cast<int32_t>(0xFFFFFE00u);
    room.net.localMilliseconds += 0x150;
    EXPECT_EQ(0x150, manager.get_ServerDeltaMs());
    EXPECT_FLOAT_EQ(0.336f, manager.get_ServerDeltaSeconds());
    EXPECT_EQ(0x250, manager.get_MsSinceBattleStart());
    EXPECT_EQ(manager.get_ServerDeltaMs(), manager.SyncedDeltaTime());
}

TEST_F(OnlineConnectionManagerTest, APairPendsOnceAndAClearedRequestStaysListed)
{
    OnlineConnectionManager manager;
    manager.AddPendingRequest(1, 2);
    manager.AddPendingRequest(3, 2);
    // Adding a pair again does not double it but moves it to the end, which is why (3, 2) is now
    // first and (1, 2) second.
    manager.AddPendingRequest(1, 2);
    ASSERT_EQ(2u, manager.PendingRequests().size());
    EXPECT_EQ(3, manager.PendingRequests()[0].first);
    EXPECT_EQ(1, manager.PendingRequests()[1].first);

    // Clearing only switches the entry off. The list keeps its size, and FindPendingRequest still
    // returns the entry, so callers have to look at its active flag.
    manager.ClearPendingRequest(1, 2);
    ASSERT_EQ(2u, manager.PendingRequests().size());
    EXPECT_FALSE(manager.FindPendingRequest(1, 2)->active);
    EXPECT_TRUE(manager.FindPendingRequest(3, 2)->active);

    // This manager has no syncs registered, so resolving logs that none was found, yet the request
    // is still switched off.
    manager.ResolvePendingRequest(3, 2);
    const std::vector<std::string>& lines = OnlineConnectionManager::LogLines();
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), "No sync for the resolved request"));
    EXPECT_FALSE(manager.FindPendingRequest(3, 2)->active);
    // A pair that was never added gives null, unlike a cleared one.
    EXPECT_EQ(nullptr, manager.FindPendingRequest(9, 9));
}
} // namespace
