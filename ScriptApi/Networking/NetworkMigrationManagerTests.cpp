// The host migration manager: the choice of the new host, a host stopping alone or with
// peers, a client losing its host before any peer list, parking and finding objects, the
// peer list and authority messages, the host's broadcast, the reconnect handler with its
// refusals (an active object, a connection from another address, an old connection
// claimed twice) and the server's start as the new host.

#include "ScriptApi/Networking/NetworkMigrationManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkHandlerTable.h"
#include "ScriptApi/Networking/NetworkLocalClient.h"
#include "ScriptApi/Networking/NetworkObjectTestFixture.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkWriter.h"
#include "ScriptApi/Networking/SystemMessages.h"

namespace NuvroEngine::Networking
{
// A migration manager whose panel controls are recorded; a button whose text is pressed
// answers true.
class RecordingMigrationManager : public NetworkMigrationManager
{
public:
    void DrawLabel(Rect position, Ref<System::String> text) override { m_Drawn.push_back("label " + Place(position) + " " + System::String::Utf8Of(text)); }
    // The button is recorded before its text is compared, so m_Drawn holds the pressed button too
    // and shows whether the panel went on drawing after the press.
    bool DrawButton(Rect position, Ref<System::String> text) override
    {
        const std::string label = System::String::Utf8Of(text);
        m_Drawn.push_back("button " + Place(position) + " " + label);
        return label == m_Pressed;
    }
    // Returns the text it was given, as if nobody typed; the field's current text is not recorded,
    // only its place.
    Ref<System::String> DrawTextField(Rect position, Ref<System::String> text) override
    {
        m_Drawn.push_back("field " + Place(position));
        return text;
    }
    // The casts to int cut off fractions, so the expected texts can be written with whole numbers:
    // a Rect at 10, 300 of size 200 by 40 becomes "10,300 200x40".
    static std::string Place(Rect r)
    {
        return std::to_string(static_cast<int>(r.x)) + "," + std::to_string(static_cast<int>(r.y)) + " " + std::to_string(static_cast<int>(r.width)) + "x" +
               std::to_string(static_cast<int>(r.height));
    }

    // In draw order. Nothing here clears it between OnGUI calls, so a test that draws twice
    // compares the controls of both passes.
    std::vector<std::string> m_Drawn;
    std::string m_Pressed;
};
} // namespace NuvroEngine::Networking

NUVRO_SCRIPT_CLASS(NuvroEngine::Networking::RecordingMigrationManager, NuvroEngine::Networking::NetworkMigrationManager, "ScriptLoop.Tests.dll",
                   "NuvroEngine.Networking.Tests", "RecordingMigrationManager")
{
}

namespace
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::Ref;

class NetworkMigrationManagerTest : public NetworkObjectTest
{
protected:
    // The manager is created last, once the base fixture and the fakes for the engine calls are in
    // place.
    void SetUp() override
    {
        m_MoreImages.push_back("NuvroEngine.NetworkingModule.dll");
        NetworkObjectTest::SetUp();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        // The lambda reads m_Platform at each call, so a test may change the value after set-up
        // and the next call sees it.
        m_Fakes->Add<int32_t()>("NuvroEngine.Application::get_platform()", [this] { return m_Platform; });
        m_Fakes->Add<bool()>("NuvroEngine.Application::get_isPlaying()", [] { return true; });
        m_Fakes->Add<void(bool)>("NuvroEngine.Application::set_runInBackground(System.Boolean)", [](bool) {});
        m_Manager = AddSceneScript<RecordingMigrationManager>("migration");
    }
    // s_Active is static and one test sets it by hand, so it is put back here or the next test
    // would start with an active client. The fakes go last: engine calls made while the manager
    // and the base fixture shut down still find them.
    void TearDown() override
    {
        NetworkClient::s_Active = false;
        m_Manager = nullptr;
        NetworkManager::ShutdownManager();
        NetworkObjectTest::TearDown();
        m_Fakes.reset();
    }

    struct PeerEntry
    {
        int32_t connectionId;
        bool isHost;
        bool isYou;
        const char* address;
    };
    // Keeps the order of the entries, which the tests rely on when they index the array. playerIds
    // is not filled in, so readers have to check it for null.
    static Ref<NetworkMigrationManager::PeerArray> Peers(std::initializer_list<PeerEntry> entries)
    {
        Ref<NetworkMigrationManager::PeerArray> peers = ScriptRuntime::NewArray<Ref<PeerInfoMessage>>(static_cast<int32_t>(entries.size()));
        int32_t i = 0;
        for (const PeerEntry& entry : entries)
        {
            Ref<PeerInfoMessage> peer = ScriptRuntime::New<PeerInfoMessage>();
            peer->connectionId = entry.connectionId;
            peer->isHost = entry.isHost;
            peer->isYou = entry.isYou;
            peer->address = System::String::New(entry.address);
            (*peers.Get())[i++] = peer;
        }
        return peers;
    }
    // The body is written out and read back from a copy of the bytes, so the handler under test
    // has to decode it as it would a message from the wire. Only conn and reader are set on the
    // message.
    static Ref<NetworkMessage> Received(const Ref<NetworkConnection>& conn, const Ref<NetworkMessageBase>& body)
    {
        Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
        body->Serialize(writer);
        Ref<NetworkMessage> message = ScriptRuntime::New<NetworkMessage>();
        message->conn = conn;
        message->reader = ScriptRuntime::New<NetworkReader>(writer->ToArray());
        return message;
    }
    // A controller id of -1 asks for an owned object that is not a player; 0 and above name a
    // player slot. msgSize stays 0 and no data bytes are attached.
    static Ref<ReconnectMessage> Reconnect(int32_t oldConnectionId, int16_t controllerId, NetworkObjectId netId)
    {
        Ref<ReconnectMessage> msg = ScriptRuntime::New<ReconnectMessage>();
        msg->oldConnectionId = oldConnectionId;
        msg->playerControllerId = controllerId;
        msg->netId = netId;
        msg->msgSize = 0;
        return msg;
    }
    // The handler the manager registered on the server for the type.
    static Ref<NetworkMessageCallback> HandlerOf(const Ref<NetworkHandlerTable::HandlerDictionary>& handlers, int16_t msgType)
    {
        Ref<NetworkMessageCallback> handler;
        handlers->TryGetValue(msgType, &handler);
        return handler;
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    int32_t m_Platform = 8;
    Ref<RecordingMigrationManager> m_Manager;
};

// Covers two ways of failing: a list without a candidate still yields a record, with id 50000,
// while a null list yields a null record and an error.
TEST_F(NetworkMigrationManagerTest, TheLowestConnectionIdThatIsNeitherTheMarkerNorTheOldHostIsChosen)
{
    struct Case
    {
        const char* what;
        Ref<NetworkMigrationManager::PeerArray> peers;
        bool found;
        int32_t chosen;
        bool isThisPeer;
    };
    // In the first two cases 0 and the old host 3 drop out, which leaves 5 and 2, and 2 wins
    // although it stands last. The third has a 0 that is not flagged as host, so the id alone
    // excludes it. In the fourth, 50000 is this peer, yet isThisPeer must come back false: an id
    // has to be below 50000 to be chosen.
    const Case cases[] = {
        {"this peer is 2", Peers({{0, true, false, "host"}, {3, true, false, "a"}, {5, false, false, "b"}, {2, false, true, "c"}}), true, 2, true},
        {"this peer is 5", Peers({{0, true, false, "host"}, {3, true, false, "a"}, {5, false, true, "b"}, {2, false, false, "c"}}), true, 2, false},
        {"only the old host and 0", Peers({{0, false, false, "host"}, {3, true, false, "a"}}), false, 50000, false},
        {"ids of 50000 and more", Peers({{50000, false, true, "a"}, {60000, false, false, "b"}}), false, 50000, false},
    };
    for (const Case& c : cases)
    {
        m_Manager->m_Peers = c.peers;
        Ref<PeerInfoMessage> chosen;
        // Starts as true, so the cases that expect false pass only if the call writes the flag.
        bool isThisPeer = true;
        EXPECT_EQ(c.found, m_Manager->ChooseNewHost(&chosen, &isThisPeer)) << c.what;
        ASSERT_NE(nullptr, chosen.Get()) << c.what;
        EXPECT_EQ(c.chosen, chosen->connectionId) << c.what;
        EXPECT_EQ(c.isThisPeer, isThisPeer) << c.what;
    }
    m_Manager->m_Peers = nullptr;
    // Both outputs start with values other than the expected ones, which proves that the call
    // resets them even when it gives up on a null list.
    Ref<PeerInfoMessage> chosen = ScriptRuntime::New<PeerInfoMessage>();
    bool isThisPeer = true;
    LogCapture log;
    EXPECT_FALSE(m_Manager->ChooseNewHost(&chosen, &isThisPeer));
    EXPECT_EQ(nullptr, chosen.Get());
    EXPECT_FALSE(isThisPeer);
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
}

// One manager serves both halves: the first must leave no trace, because the second compares
// m_Drawn with the complete list of controls.
TEST_F(NetworkMigrationManagerTest, AHostStoppingAloneHasNothingToMigrateAndShowsNothing)
{
    m_Manager->m_Peers = Peers({{0, true, true, "host"}});
    m_Manager->HandleHostStopAsHost();
    EXPECT_FALSE(m_Manager->hostStopped());
    m_Manager->OnGUI();
    EXPECT_TRUE(m_Manager->m_Drawn.empty());

    m_Manager->m_Peers = Peers({{0, true, true, "host"}, {1, false, false, "10.0.0.2"}});
    m_Manager->HandleHostStopAsHost();
    EXPECT_TRUE(m_Manager->hostStopped());
    m_Manager->m_Pressed = "Choose a new host";
    m_Manager->OnGUI();
    // "Leave" is still drawn after the pressed button, so a press does not cut the panel short in
    // that pass.
    EXPECT_EQ((std::vector<std::string>{"label 10,300 200x40 Host stopped (connection -1)", "button 10,325 200x20 Choose a new host",
                                        "button 10,350 200x20 Leave"}),
              m_Manager->m_Drawn);
    // The choice skips peer 0, the host itself, and lands on peer 1. That is another machine, so
    // the manager waits to reconnect and takes the address from the peer's entry.
    EXPECT_TRUE(m_Manager->awaitingReconnect()) << "the stopped host reconnects to peer 1";
    EXPECT_EQ("10.0.0.2", System::String::Utf8Of(m_Manager->chosenHostAddress()));
}

// The peer list is filled before the first StopHost, so the running server is the one thing that
// differs between the two calls.
TEST_F(NetworkMigrationManagerTest, TheNetworkManagerTellsItsMigrationManagerThatItsHostStopped)
{
    Ref<NetworkManager> networkManager = AddSceneScript<NetworkManager>("manager");
    networkManager->set_migrationManager(m_Manager);
    m_Manager->m_Peers = Peers({{0, true, true, "host"}, {1, false, false, "10.0.0.2"}});
    networkManager->StopHost();
    EXPECT_FALSE(m_Manager->hostStopped()) << "no server was running";
    StartServer();
    networkManager->StopHost();
    EXPECT_TRUE(m_Manager->hostStopped());
    m_Manager->Reset();
    EXPECT_FALSE(m_Manager->hostStopped());
    // Reset clears the stopped state but does not detach the manager from its network manager.
    EXPECT_EQ(m_Manager.Get(), networkManager->migrationManager().Get());
}

TEST_F(NetworkMigrationManagerTest, LosingTheHostBeforeAnyPeerListDisconnectsAndTouchesNothing)
{
    {
        // Each capture has its own scope, so every count of errors starts from zero.
        LogCapture log;
        EXPECT_FALSE(m_Manager->HandleHostLossAsClient(nullptr)) << "no client";
        EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    }
    Ref<NetworkClient> client = ScriptRuntime::New<NetworkClient>();
    m_Manager->Initialize(client, nullptr);
    m_Manager->set_migrationEnabled(false);
    {
        LogCapture log;
        EXPECT_FALSE(m_Manager->HandleHostLossAsClient(nullptr));
        EXPECT_EQ(1, log.CountOfType(kLogTypeError)) << "migration disabled";
        EXPECT_FALSE(m_Manager->hostLost());
    }
    m_Manager->set_migrationEnabled(true);
    Ref<NetworkIdentity> figure = MakeNetworked("figure", 1);
    // Gives the client scene a live object, so that the checks below can tell "nothing was parked"
    // from "there was nothing to park".
    NetworkClientScene::SetLocalObject(NetworkObjectId::Of(3), figure->gameObject());
    // The result is false because there is no peer list to migrate with, but hostLost still turns
    // true. With migration disabled, above, the loss was not even recorded.
    EXPECT_FALSE(m_Manager->HandleHostLossAsClient(nullptr));
    EXPECT_TRUE(m_Manager->hostLost());
    EXPECT_TRUE(figure->gameObject()->activeSelf()) << "no peers, so nothing parked";
    EXPECT_EQ(0, m_Manager->parkedObjects()->Count());
}

// Two objects are parked under the same connection, net id and controller id. Neither replaces the
// other, and the one parked first is found. A lookup must match all three values.
TEST_F(NetworkMigrationManagerTest, ParkingKeepsEveryEntryAndFindingReturnsTheFirst)
{
    Ref<NetworkIdentity> first = MakeNetworked("first");
    Ref<NetworkIdentity> second = MakeNetworked("second");
    m_Manager->ParkObject(first->gameObject(), 4, NetworkObjectId::Of(9), 0);
    m_Manager->ParkObject(second->gameObject(), 4, NetworkObjectId::Of(9), 0);
    Ref<ParkedObjectList> list;
    ASSERT_TRUE(m_Manager->parkedObjects()->TryGetValue(4, &list));
    EXPECT_EQ(2, list->entries->Count());
    EXPECT_EQ(first->gameObject().Get(), m_Manager->FindParkedObject(4, NetworkObjectId::Of(9), 0).Get());
    EXPECT_EQ(nullptr, m_Manager->FindParkedObject(4, NetworkObjectId::Of(9), -1).Get()) << "another controller id";
    EXPECT_EQ(nullptr, m_Manager->FindParkedObject(5, NetworkObjectId::Of(9), 0).Get()) << "another connection";
    // Drops the whole list of connection 4, so the second entry does not move up to take the place
    // of the first.
    m_Manager->DropParkedObjects(4);
    EXPECT_EQ(nullptr, m_Manager->FindParkedObject(4, NetworkObjectId::Of(9), 0).Get());
}

TEST_F(NetworkMigrationManagerTest, APeerListNamesThisPeerAndAnAuthorityChangeUpdatesItsObjects)
{
    Ref<NetworkClient> client = ScriptRuntime::New<NetworkClient>();
    m_Manager->Initialize(client, nullptr);
    Ref<PeerListMessage> list = ScriptRuntime::New<PeerListMessage>();
    list->peers = Peers({{0, true, false, "host"}, {2, false, false, "10.0.0.2"}, {3, false, false, "10.0.0.3"}});
    // This is how a client learns its own id on the old host. The entries arrive with isYou false
    // throughout; the manager has to set it on the entry with id 3, at index 2, and on no other.
    list->oldServerConnectionId = 3;
    auto conn = RecordingNetworkConnection::Make(1, true);
    HandlerOf(client->handlers(), 11)->Invoke(Received(conn, list));
    EXPECT_EQ(3, m_Manager->connectionIdOnOldHost());
    ASSERT_EQ(3, m_Manager->peers()->Length());
    EXPECT_TRUE((*m_Manager->peers().Get())[2]->isYou);
    EXPECT_FALSE((*m_Manager->peers().Get())[1]->isYou);

    // Sends one authority message for peer 2, which sits at index 1, and returns the net ids that
    // peer then lists. The calls below build on each other: 7, then 7 again without a duplicate,
    // then 7 and 8, then 8 alone once authority over 7 is withdrawn.
    auto authority = [&](NetworkObjectId netId, bool state) {
        Ref<PeerAuthorityMessage> msg = ScriptRuntime::New<PeerAuthorityMessage>();
        msg->connectionId = 2;
        msg->netId = netId;
        msg->authorityState = state;
        HandlerOf(client->handlers(), 18)->Invoke(Received(conn, msg));
        std::vector<uint32_t> ids;
        Ref<PeerInfoMessage> peer = (*m_Manager->peers().Get())[1];
        if (peer->playerIds.Get() != nullptr)
            for (const PeerInfoPlayer& player : *peer->playerIds.Get())
                ids.push_back(player.netId.m_Value);
        return ids;
    };
    EXPECT_EQ(std::vector<uint32_t>{7}, authority(NetworkObjectId::Of(7), true));
    EXPECT_EQ(std::vector<uint32_t>{7}, authority(NetworkObjectId::Of(7), true)) << "listed once";
    EXPECT_EQ((std::vector<uint32_t>{7, 8}), authority(NetworkObjectId::Of(8), true));
    EXPECT_EQ(std::vector<uint32_t>{8}, authority(NetworkObjectId::Of(7), false));
}

TEST_F(NetworkMigrationManagerTest, TheHostTellsEveryConnectionThePeersWithItsOwnId)
{
    StartServer();
    auto a = Connect(1, true);
    auto b = Connect(2, true);
    Ref<NetworkIdentity> player = MakeNetworked("player", 1);
    ASSERT_TRUE(NetworkServer::AddPlayerForConnection(a, player->gameObject(), 0));
    Ref<NetworkIdentity> owned = MakeNetworked("owned", 1);
    owned->set_localPlayerAuthority(true);
    ASSERT_TRUE(NetworkServer::SpawnOwnedBy(owned->gameObject(), a));
    // Adding the player and spawning may have sent messages of their own. Clearing the records
    // makes the peer list the first message, which PayloadReader(0) relies on.
    a->m_Sent.clear();
    b->m_Sent.clear();
    m_Manager->BroadcastPeerList();
    // Both connections get the same two peers, but oldServerConnectionId differs: 1 for a and 2
    // for b. That is the id each client would later present when it reconnects to a new host.
    for (const auto& [conn, id] : {std::pair{a, 1}, std::pair{b, 2}})
    {
        ASSERT_EQ(1, conn->CountOfType(11)) << id;
        Ref<PeerListMessage> list = ScriptRuntime::New<PeerListMessage>();
        list->Deserialize(conn->PayloadReader(0));
        EXPECT_EQ(id, list->oldServerConnectionId);
        ASSERT_NE(nullptr, list->peers.Get());
        ASSERT_EQ(2, list->peers->Length());
        Ref<PeerInfoMessage> first = (*list->peers.Get())[0];
        EXPECT_EQ("127.0.0.1", System::String::Utf8Of(first->address));
        ASSERT_NE(nullptr, first->playerIds.Get());
        // The order and the controller ids matter: the player comes first with its slot 0, the
        // owned object follows with -1. Connection 2 owns nothing, and its playerIds is null
        // rather than an empty array.
        ASSERT_EQ(2, first->playerIds->Length()) << "the player, then the owned object";
        EXPECT_EQ(player->netId(), (*first->playerIds.Get())[0].netId);
        EXPECT_EQ(0, (*first->playerIds.Get())[0].playerControllerId);
        EXPECT_EQ(owned->netId(), (*first->playerIds.Get())[1].netId);
        EXPECT_EQ(-1, (*first->playerIds.Get())[1].playerControllerId);
        EXPECT_EQ(nullptr, (*list->peers.Get())[1]->playerIds.Get());
    }
    m_Manager->set_migrationEnabled(false);
    // Without this the peer list of the first broadcast would still be counted.
    a->m_Sent.clear();
    m_Manager->BroadcastPeerList();
    EXPECT_EQ(0, a->CountOfType(11));
}

TEST_F(NetworkMigrationManagerTest, AReconnectReturnsParkedObjectsOnlyToTheRecordedAddressAndOncePerOldConnection)
{
    StartServer();
    m_Manager->m_Peers = Peers({{0, true, false, "host"}, {4, false, false, "10.0.0.4"}, {6, false, false, "10.0.0.6"}});
    Ref<NetworkIdentity> player = MakeNetworked("player", 1);
    Ref<NetworkIdentity> owned = MakeNetworked("owned", 1);
    owned->set_localPlayerAuthority(true);
    Ref<NetworkIdentity> active = MakeNetworked("active", 1);
    // Parked objects are inactive until they are handed back, so activeSelf serves below as the
    // sign of whether a request was granted.
    player->gameObject()->SetActive(false);
    owned->gameObject()->SetActive(false);
    m_Manager->ParkObject(player->gameObject(), 4, NetworkObjectId::Of(20), 0);
    m_Manager->ParkObject(owned->gameObject(), 4, NetworkObjectId::Of(21), -1);
    m_Manager->ParkObject(active->gameObject(), 6, NetworkObjectId::Of(22), 0);
    {
        LogCapture log;
        EXPECT_FALSE(m_Manager->TakeOverAsHost(7777)) << "the server runs already; the reconnect handler is registered all the same";
    }
    Ref<NetworkMessageCallback> handler = HandlerOf(NetworkServer::handlers(), 47);
    ASSERT_NE(nullptr, handler.Get());

    auto returning = Connect(1, true);
    returning->m_Address = System::String::New("10.0.0.4");
    auto impostor = Connect(2, true);
    impostor->m_Address = System::String::New("10.0.0.9");
    auto second = Connect(3, true);
    second->m_Address = System::String::New("10.0.0.4");
    struct Case
    {
        const char* what;
        Ref<NetworkConnection> conn;
        Ref<ReconnectMessage> msg;
    };
    const Case refused[] = {
        {"nothing parked", returning, Reconnect(4, 0, NetworkObjectId::Of(99))},
        {"an active object", returning, Reconnect(6, 0, NetworkObjectId::Of(22))},
        {"another address", impostor, Reconnect(4, 0, NetworkObjectId::Of(20))},
    };
    // Every refusal must log exactly one error and leave the player parked. None of them uses up
    // old connection 4, or the valid request after the loop would fail.
    for (const Case& c : refused)
    {
        LogCapture log;
        handler->Invoke(Received(c.conn, c.msg));
        EXPECT_EQ(1, log.CountOfType(kLogTypeError)) << c.what;
        EXPECT_FALSE(player->gameObject()->activeSelf()) << c.what;
    }
    handler->Invoke(Received(returning, Reconnect(4, 0, NetworkObjectId::Of(20))));
    EXPECT_TRUE(player->gameObject()->activeSelf());
    Ref<NetworkPlayerController> controller;
    EXPECT_TRUE(returning->GetPlayerController(0, &controller)) << "the player is the new connection's again";
    {
        // This connection has the recorded address and asks for an object that is still parked, so
        // the earlier claim by connection 1 is the one ground for refusing it.
        LogCapture log;
        handler->Invoke(Received(second, Reconnect(4, -1, NetworkObjectId::Of(21))));
        EXPECT_EQ(1, log.CountOfType(kLogTypeError)) << "old connection 4 came back already";
        EXPECT_FALSE(owned->gameObject()->activeSelf());
    }
    // The claim belongs to the connection and is not spent by one request: connection 1 took the
    // player with controller id 0 and may still fetch object 21 with -1. An object returned this
    // way is entered among the connection's owned objects.
    handler->Invoke(Received(returning, Reconnect(4, -1, NetworkObjectId::Of(21))));
    EXPECT_TRUE(owned->gameObject()->activeSelf()) << "the same connection takes its owned object";
    EXPECT_TRUE(returning->clientOwnedObjects()->Contains(owned->netId()));
}

TEST_F(NetworkMigrationManagerTest, AClientStartsTheNewServerOverTheObjectsItKnows)
{
    Ref<NetworkClient> oldClient = ScriptRuntime::New<NetworkClient>();
    {
        LogCapture log;
        EXPECT_EQ(nullptr, NetworkServer::StartAsNewHost(oldClient, 7777, nullptr, 3, nullptr).Get()) << "no client is active";
        EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    }
    // Set by hand, since no client connects in this test; the call above shows that StartAsNewHost
    // refuses without it.
    NetworkClient::s_Active = true;
    Ref<NetworkIdentity> known = MakeNetworked("known", 1);
    known->SetNetworkInstanceId(NetworkObjectId::Of(40));
    // Registers the object as the old host would have made it known, under id 40. The server has
    // to adopt this same object instead of spawning a new one.
    NetworkClientScene::SetLocalObject(NetworkObjectId::Of(40), known->gameObject());
    Ref<ConnectionConfig> config = ScriptRuntime::New<ConnectionConfig>();
    config->AddChannel(QosKind::ReliableSequenced);
    config->AddChannel(QosKind::Unreliable);
    NetworkServer::Configure(config, 8);
    Ref<NetworkMigrationManager::PeerArray> peers = Peers({{0, true, false, "host"}, {3, false, true, "10.0.0.3"}});
    Ref<NetworkClient> newClient = NetworkServer::StartAsNewHost(oldClient, 7777, nullptr, 3, peers);
    ASSERT_NE(nullptr, newClient.Get());
    EXPECT_TRUE(NetworkServer::active());
    EXPECT_EQ(known->gameObject().Get(), NetworkServer::FindLocalObject(NetworkObjectId::Of(40)).Get());
    EXPECT_EQ(40u, known->netId().m_Value) << "the id is kept";
    // The id counter must move past the ids that were taken over. If it did not, a later spawn
    // could be given 40 and collide with the known object.
    EXPECT_GT(NetworkIdentity::GetNextNetworkId().m_Value, 40u);
    EXPECT_FALSE(NetworkClient::allClients()->Contains(oldClient));
    EXPECT_TRUE(NetworkClientScene::ready());
    EXPECT_EQ(newClient->connection().Get(), NetworkClientScene::readyConnection().Get());
    EXPECT_TRUE(NetworkServer::localClientActive());
    {
        LogCapture log;
        // A second start with the server already running must return null and log one error.
        EXPECT_EQ(nullptr, NetworkServer::StartAsNewHost(newClient, 7777, nullptr, 3, peers).Get()) << "already active";
        EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    }
}
} // namespace
