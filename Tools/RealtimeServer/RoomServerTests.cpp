// The room server with real clients over loopback links: one live connection per user id,
// rooms made and found through the lobby filter, private rooms that skill searches never
// find, properties each player writes for itself, remote calls stamped by the server, the
// server's clock across its wrap, views and the master's hand-over, private messages and
// presence, and the refusal of frames no client sends.

#include "Tools/RealtimeServer/RoomServer.h"

#include <gtest/gtest.h>

#include "Tools/RealtimeServer/RealtimeTestSupport.h"

namespace
{
namespace Wire = Realtime::Wire;
using Realtime::Client;
using Realtime::ClientState;
using RealtimeServer::LoopbackRealtime;
using RealtimeServer::RecordingListener;

// Rooms made here are searched with a filter text over their lobby keys. A search through another
// lobby value, such as the default one used for the private room, is a different case.
const Realtime::Lobby kMatchLobby{"MatchLobby", Realtime::kSqlLobbyType};

// A room with two seats, so its maker and one joiner fill it. LocationId is set as a property but
// left out of lobbyKeys: members can read it, while a lobby filter cannot match on it.
Realtime::RoomOptions SkillRoom(int32_t level, int32_t rating)
{
    Realtime::RoomOptions options;
    options.maxPlayers = 2;
    options.properties.Set("LocationId", int32_t(3));
    options.properties.Set("TopFigureLevel", level);
    options.properties.Set("SkillRating", rating);
    options.lobbyKeys = {"TopFigureLevel", "SkillRating"};
    return options;
}

// Copies the characters only, with no terminating zero, so a payload compares equal to the text it
// was made from.
Realtime::Bytes Text(const std::string& text)
{
    return Realtime::Bytes(text.begin(), text.end());
}

// Every test starts with both clients added but not yet greeted by the server; the first
// net.Settle() carries the greetings through. Members are built in declaration order, so net has
// to stay above the client references taken from it, and the clients above the listeners that
// watch them.
class RoomServerTest : public ::testing::Test
{
protected:
    // Two connected clients, and the first one's own skill room.
    void OpenSkillRoom(int32_t level, int32_t rating)
    {
        // The empty name leaves the naming to the server, which calls the first such room room-1.
        // A failed ASSERT returns from this helper only, not from the test that called it.
        ASSERT_TRUE(a.CreateRoom("", SkillRoom(level, rating), &kMatchLobby, {}));
        net.Settle();
        ASSERT_TRUE(a.InRoom());
    }

    LoopbackRealtime net;
    Client& a = net.AddClient("AAAAAAAAAAAA", "first");
    Client& b = net.AddClient("BBBBBBBBBBBB", "second");
    RecordingListener aSees{a};
    RecordingListener bSees{b};
};

// Follows one id through refusal, release and reuse: the newcomer is turned away and the
// connection already holding the id is left as it was.
TEST_F(RoomServerTest, AUserIdIsBoundToOneLiveConnection)
{
    net.Settle();
    EXPECT_EQ(ClientState::ConnectedToMasterServer, a.State());
    EXPECT_EQ("loopback", a.Region());
    Client& again = net.AddClient("AAAAAAAAAAAA");
    net.Settle();
    EXPECT_EQ(ClientState::Disconnected, again.State());
    EXPECT_EQ("The user id is already connected", again.RefusedReason());
    EXPECT_TRUE(a.IsConnectedAndReady());

    // Once the first one is gone the id is free again.
    a.Disconnect();
    // The server has to see the first connection end before the second greeting arrives, or the id
    // would still count as taken.
    net.Settle();
    net.Connect(again);
    net.Settle();
    EXPECT_TRUE(again.IsConnectedAndReady());

    // An empty user id is refused as well, so nobody can connect without a name to be bound to.
    Client& anonymous = net.AddClient("");
    net.Settle();
    EXPECT_EQ(ClientState::Disconnected, anonymous.State());
}

// The room has level 10 and rating 2500. The first filter fails because 10 is outside 11 to 13.
// The second fails although 2500 lies within 2400 to 2600, because 10 is outside 20 to 30 and both
// parts must hold. The last succeeds because 10 lies within 7 to 13.
TEST_F(RoomServerTest, ARandomJoinFindsTheRoomWhoseLobbyKeysMeetTheFilter)
{
    net.Settle();
    OpenSkillRoom(10, 2500);
    // The second client has joined nothing yet, so the count must have been sent to it by the
    // server.
    EXPECT_EQ(1, b.RoomCount());

    const struct
    {
        const char* filter;
        bool found;
    } cases[] = {
        {"TopFigureLevel BETWEEN 11 AND 13", false},
        {"SkillRating BETWEEN 2400 AND 2600 AND TopFigureLevel BETWEEN 20 AND 30", false},
        // LocationId is no lobby key.
        {"LocationId = 3", false},
        {"TopFigureLevel BETWEEN 7 AND 13", true},
    };
    // The matching filter has to stay last: once it succeeds the client sits in a room, and the
    // next search would no longer start from the lobby.
    for (const auto& c : cases)
    {
        ASSERT_TRUE(b.JoinRandomRoom(kMatchLobby, 2, 0, c.filter));
        // The state changes as soon as the request is made; the outcome is known only after the
        // links settle.
        EXPECT_EQ(ClientState::Joining, b.State());
        net.Settle();
        EXPECT_EQ(c.found, b.InRoom()) << c.filter;
    }
    EXPECT_EQ((std::vector<std::string>{"connected", "random failed 32760", "random failed 32760", "random failed 32760", "joined room-1"}), bSees.Take());
    EXPECT_EQ(2, b.CurrentRoom()->PlayerCount());
    EXPECT_FALSE(b.IsMasterClient());
    EXPECT_TRUE(a.IsMasterClient());
    EXPECT_EQ((std::vector<std::string>{"connected", "joined room-1", "entered second"}), aSees.Take());
    // Entering hands over the whole property table, including the key that the search could not
    // use.
    EXPECT_EQ(3, b.CurrentRoom()->properties.GetInt("LocationId"));

    // A full room is found by no one.
    Client& c = net.AddClient("CCCCCCCCCCCC");
    net.Settle();
    // The empty filter sets no condition on the keys, so what rules the room out is that both of
    // its seats are taken.
    c.JoinRandomRoom(kMatchLobby, 2, 0, "");
    net.Settle();
    EXPECT_FALSE(c.InRoom());
}

TEST_F(RoomServerTest, APrivateRoomIsFoundByNameOnlyAndHoldsItsSeatForTheExpectedUser)
{
    net.Settle();
    Realtime::RoomOptions options;
    options.visible = false;
    options.maxPlayers = 2;
    options.properties.Set("LocationId", int32_t(4));
    ASSERT_TRUE(a.CreateRoom("friends-room", options, nullptr, {"BBBBBBBBBBBB"}));
    Client& c = net.AddClient("CCCCCCCCCCCC");
    net.Settle();

    // One search has no filter and the other a very wide one, so neither can miss the room because
    // of a narrow range.
    c.JoinRandomRoom(Realtime::Lobby{}, 2, 0, "");
    b.JoinRandomRoom(kMatchLobby, 2, 0, "TopFigureLevel BETWEEN -100 AND 100");
    net.Settle();
    EXPECT_FALSE(b.InRoom());
    EXPECT_FALSE(c.InRoom());

    // Only one of the two seats is occupied, yet the join by name fails because the other is held
    // for the expected user. This has to run before that user joins, or the room would simply be
    // full.
    c.JoinRoom("friends-room");
    net.Settle();
    EXPECT_FALSE(c.InRoom());
    b.JoinRoom("friends-room");
    net.Settle();
    ASSERT_TRUE(b.InRoom());
    EXPECT_FALSE(b.CurrentRoom()->visible);

    b.LeaveRoom(true);
    a.LeaveRoom(true);
    net.Settle();
    // The room vanished with its last player, so its name leads nowhere and the seat that is now
    // free does not help.
    c.JoinRoom("friends-room");
    net.Settle();
    EXPECT_FALSE(c.InRoom());
    EXPECT_EQ(0, net.server.RoomCount());
}

TEST_F(RoomServerTest, PropertiesReachEveryoneAndAPlayerWritesOnlyItsOwn)
{
    net.Settle();
    OpenSkillRoom(10, 2500);
    b.JoinRandomRoom(kMatchLobby, 2, 0, "");
    net.Settle();
    // Take hands over the recorded lines and empties the list, so the later comparisons see
    // nothing of the joining.
    aSees.Take();
    bSees.Take();

    Realtime::PropertyTable start;
    start.Set("BattleStartTime", int32_t(1234));
    ASSERT_TRUE(a.SetRoomProperties(start));
    Realtime::PropertyTable mine;
    mine.Set("PlayerLevel", int32_t(12));
    ASSERT_TRUE(b.SetLocalPlayerProperties(mine));
    net.Settle();

    // Both listeners record the same two lines: whoever writes a property is told of the change
    // like everyone else.
    EXPECT_EQ((std::vector<std::string>{"room properties 1", "player properties second 1"}), aSees.Take());
    EXPECT_EQ((std::vector<std::string>{"room properties 1", "player properties second 1"}), bSees.Take());
    EXPECT_EQ(1234, b.CurrentRoom()->properties.GetInt("BattleStartTime"));
    // Looks the writer up by actor number in the other client's copy of the room, which shows the
    // value travelled and landed on the right player.
    EXPECT_EQ(12, a.CurrentRoom()->Find(b.LocalActor())->properties.GetInt("PlayerLevel"));
    EXPECT_FALSE(a.LocalPlayer()->properties.Contains("PlayerLevel"));
}

TEST_F(RoomServerTest, RemoteCallsCarryTheSenderAndTimeTheServerStamps)
{
    net.Settle();
    OpenSkillRoom(10, 2500);
    b.JoinRandomRoom(kMatchLobby, 2, 0, "");
    net.Settle();
    net.SetServerClock(5000);

    std::vector<std::string> calls;
    for (Client* client : {&a, &b})
        client->RegisterRemoteCall("Signal", [&calls, client, this](const Realtime::RemoteCallInfo& info) {
            // Each line names the client that ran the call, then the sender's actor number, the
            // time stamp and the argument text. The room's maker is actor 1 and the joiner actor
            // 2.
            calls.push_back(std::string(client == &a ? "a" : "b") + " from " + std::to_string(info.sender) + " at " + std::to_string(info.sentServerTime) +
                            " " + std::string(info.arguments->begin(), info.arguments->end()));
        });
    const int32_t view = a.Instantiate("Player", 0);
    net.Settle();
    ASSERT_TRUE(b.FindView(view) != nullptr);
    EXPECT_TRUE(a.IsMine(view));
    EXPECT_FALSE(b.IsMine(view));

    a.RemoteCall(view, "Signal", Wire::Target::Others, 1, Text("x"));
    // Settling after each call fixes the order in which the lines are recorded.
    net.Settle();
    b.RemoteCall(view, "Signal", Wire::Target::AllViaServer, 1, Text("y"));
    net.Settle();
    // The own copy runs at once, at the client's reckoning of the server's clock.
    net.localMilliseconds += 7;
    a.RemoteCall(view, "Signal", Wire::Target::All, 1, Text("z"));
    // AllViaServer brings the sender's own copy back through the server, so both lines for y carry
    // 5000. With All, the sender's copy runs before anything settles and reads 5000 + 7 = 5007,
    // since only the local clock has moved.
    EXPECT_EQ((std::vector<std::string>{"b from 1 at 5000 x", "a from 2 at 5000 y", "b from 2 at 5000 y", "a from 1 at 5007 z"}), calls);
    net.Settle();
    EXPECT_EQ("b from 1 at 5000 z", calls.back());
}

// The clock is a 32-bit count of milliseconds. Starting 256 below the wrap and adding 0x180 (384)
// leaves 128, which is 0x80 as a stamp and 0.128 as seconds.
TEST_F(RoomServerTest, TheServerClockRunsOnAcrossItsWrap)
{
    net.Settle();
    net.SetServerClock(0xFFFFFF00u);
    EXPECT_EQ(static_cast<int32_t>(0xFFFFFF00u), b.ServerTimestamp());
    net.localMilliseconds += 0x180;
    EXPECT_EQ(0x80, a.ServerTimestamp());
    EXPECT_DOUBLE_EQ(0.128, a.ServerTime());
    net.SetServerClock(0xFFFFFFFFu);
    // Seconds are taken from the unsigned count: 4294967295 ms gives 4294967.295, where the signed
    // stamp would be -1.
    EXPECT_DOUBLE_EQ(4294967.295, b.ServerTime());
}

TEST_F(RoomServerTest, AMasterWhoLeavesHandsOverAndTakesItsViews)
{
    net.Settle();
    OpenSkillRoom(10, 2500);
    b.JoinRandomRoom(kMatchLobby, 2, 0, "");
    net.Settle();
    const int32_t view = a.Instantiate("Player", 0);
    // The remaining player's own view is the control: it must outlive the departure that removes
    // the other one.
    const int32_t other = b.Instantiate("Player", 0);
    net.Settle();
    bSees.Take();

    a.LeaveRoom(true);
    net.Settle();
    // The order is part of the check: the views go first, then the player, and the new master is
    // named last.
    EXPECT_EQ((std::vector<std::string>{"view gone " + std::to_string(view), "player left first", "master second"}), bSees.Take());
    EXPECT_TRUE(b.IsMasterClient());
    EXPECT_EQ(nullptr, b.FindView(view));
    EXPECT_TRUE(b.IsMine(other));
    EXPECT_TRUE(a.IsOnMasterServer());
    EXPECT_EQ("left", aSees.lines.back());
}

TEST_F(RoomServerTest, PrivateMessagesAndPresenceNameTheSenderTheServerKnows)
{
    net.Settle();
    ASSERT_TRUE(a.AddFriends({"BBBBBBBBBBBB", "ZZZZZZZZZZZZ"}));
    ASSERT_TRUE(b.SendPrivateMessage("AAAAAAAAAAAA", Text("hello")));
    net.Settle();
    // Status 2 stands for a friend with a live connection and 0 for one without, including an id
    // that never connected. The friend request was sent before the message, so its answers come
    // first.
    EXPECT_EQ((std::vector<std::string>{"connected", "status BBBBBBBBBBBB 2", "status ZZZZZZZZZZZZ 0", "message from BBBBBBBBBBBB hello"}), aSees.Take());

    b.Disconnect();
    net.Settle();
    EXPECT_EQ((std::vector<std::string>{"status BBBBBBBBBBBB 0"}), aSees.Take());
    // One id over the limit is refused by the client at once, with no settling needed.
    EXPECT_FALSE(a.AddFriends(std::vector<std::string>(Wire::kMaxFriendIds + 1, "X")));
}

// Faults add up over a connection's life: the accepted greeting between the first and the second
// does not reset them, and the third reaches kMaxFaults.
TEST_F(RoomServerTest, FramesNoClientSendsAreCountedAndRepeatsCloseTheConnection)
{
    net.Settle();
    std::shared_ptr<Realtime::Link> raw = net.AddRawLink();
    // Before the greeting, nothing but the greeting.
    raw->Send(Wire::ClientFrame(Wire::JoinRoom{"room"}));
    net.Settle();
    EXPECT_EQ(1u, net.server.FaultCount());
    EXPECT_TRUE(raw->IsOpen());

    Wire::Hello hello;
    hello.userId = "RRRRRRRRRRRR";
    raw->Send(Wire::ClientFrame(hello));
    raw->Send(Realtime::Bytes{200, 1, 2});
    net.Settle();
    EXPECT_EQ(2u, net.server.FaultCount());
    // A room message outside a room is the third.
    raw->Send(Wire::ClientFrame(Wire::SetRoomProperties{}));
    net.Settle();
    EXPECT_FALSE(raw->IsOpen());
    EXPECT_EQ(3u, net.server.FaultCount());
    // Only the two clients of the fixture are left.
    EXPECT_EQ(2u, net.server.ConnectionCount());

    // A view id of another actor and a frame cut short.
    std::shared_ptr<Realtime::Link> second = net.AddRawLink();
    // The same user id is accepted again because the first raw connection was closed.
    second->Send(Wire::ClientFrame(hello));
    second->Send(Wire::ClientFrame(Wire::CreateRoom{}));
    second->Send(Wire::ClientFrame(Wire::Instantiate{2001, "Player", 0}));
    Realtime::Bytes cut = Wire::ClientFrame(Wire::Instantiate{1001, "Player", 0});
    cut.pop_back();
    second->Send(cut);
    net.Settle();
    EXPECT_TRUE(second->IsOpen());
    // The count is the server's total, 3 + 2 = 5. This connection caused only two of them, one
    // below the limit, so it stays open.
    EXPECT_EQ(5u, net.server.FaultCount());
}

// Each case gets a connection of its own, so its single fault stays below kMaxFaults and cannot
// affect the next case.
TEST_F(RoomServerTest, EachKindOfConnectionTakesOnlyItsOwnMessages)
{
    Wire::Hello roomHello;
    roomHello.userId = "ROOM";
    Wire::ChatHello chatHello;
    chatHello.userId = "CHAT";
    struct Case
    {
        const char* what;
        bool chat;
        Realtime::Bytes frame;
    };
    const std::vector<Case> cases = {
        {"a room message on a chat connection", true, Wire::ClientFrame(Wire::CreateRoom{})},
        {"a second greeting on a chat connection", true, Wire::ClientFrame(chatHello)},
        {"a status below invisible", true, Wire::ClientFrame(Wire::SetStatus{Wire::kChatOffline, ""})},
        {"a status above playing", true, Wire::ClientFrame(Wire::SetStatus{Wire::kChatPlaying + 1, ""})},
        {"a publish to a channel not subscribed", true, Wire::ClientFrame(Wire::Publish{"general", {}})},
        {"a chat message on a room connection", false, Wire::ClientFrame(Wire::Publish{"general", {}})},
        {"a chat greeting on a room connection", false, Wire::ClientFrame(chatHello)},
        {"a status on a room connection", false, Wire::ClientFrame(Wire::SetStatus{Wire::kChatAway, ""})},
    };
    for (const Case& c : cases)
    {
        std::shared_ptr<Realtime::Link> raw = net.AddRawLink();
        raw->Send(c.chat ? Wire::ClientFrame(chatHello) : Wire::ClientFrame(roomHello));
        net.Settle();
        // Read after the greeting has settled, so the difference is due to the tested frame alone.
        const uint64_t before = net.server.FaultCount();
        raw->Send(c.frame);
        net.Settle();
        EXPECT_EQ(net.server.FaultCount(), before + 1) << c.what;
        raw->Close();
        // Lets the server drop the connection, which frees the user id that the next case greets
        // with.
        net.Settle();
    }
}

TEST_F(RoomServerTest, OnlyALoopbackPeerOfAManualClockSetsTheClock)
{
    RealtimeServer::RoomServer systemClock(RealtimeServer::RoomServer::ClockMode::System);
    systemClock.SetLog([](const std::string&) {});
    auto [peer, serverEnd] = Realtime::MakeLoopbackLinks();
    systemClock.Accept(serverEnd);
    Wire::Hello hello;
    hello.userId = "AAAAAAAAAAAA";
    // The greeting comes first so that the clock message is judged on its own. Exactly one fault
    // shows that the greeting passed and the clock message did not.
    peer->Send(Wire::ClientFrame(hello));
    peer->Send(Wire::ClientFrame(Wire::SetClock{7}));
    systemClock.Pump();
    EXPECT_EQ(1u, systemClock.FaultCount());
}
} // namespace
