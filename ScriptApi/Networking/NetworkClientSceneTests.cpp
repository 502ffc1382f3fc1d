// The client scene on the real player loop: controller id limits of AddPlayer, readiness,
// the handler tables of a local and a remote client, an ownership notice kept until its
// object spawns, a scene object destroyed and brought back, hiding on a local client, and
// a reconnection that sends one message per pending player.

#include "ScriptApi/Networking/NetworkClientScene.h"

#include <gtest/gtest.h>

#include <vector>

#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkObjectTestFixture.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkWriter.h"
#include "ScriptApi/Networking/SystemMessages.h"

namespace
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::Ref;

NetworkObjectId Id(uint32_t value)
{
    return NetworkObjectId::Of(value);
}

// Sets just the last byte, so ids made from different values differ, and a nonzero value keeps
// clear of the all-zero id that the spawn handler refuses.
NetworkAssetId Asset(uint8_t last)
{
    NetworkAssetId id{};
    id.m_Bytes[15] = last;
    return id;
}

// Hands message bodies straight to the scene's handlers and reads what the client sends from the
// recording connection, so no server or transport takes part.
class NetworkClientSceneTest : public NetworkObjectTest
{
protected:
    void SetUp() override
    {
        NetworkObjectTest::SetUp();
        m_Conn = RecordingNetworkConnection::Make(1, false);
    }
    void TearDown() override
    {
        // The references go before the base fixture is torn down. s_Made is static and would
        // otherwise keep one test's object referenced into the next.
        m_Conn = nullptr;
        s_Made = nullptr;
        NetworkObjectTest::TearDown();
    }
    // The body as the server would send it, handed to the handler on the connection.
    void Deliver(void (*handler)(Ref<NetworkMessage>), int16_t msgType, const Ref<NetworkMessageBase>& body)
    {
        Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
        body->Serialize(writer);
        Deliver(handler, msgType, writer);
    }
    // Calls the handler directly, without a handler table, so a test need not register anything
    // first. Each call makes its own reader, which starts at the beginning of the payload.
    void Deliver(void (*handler)(Ref<NetworkMessage>), int16_t msgType, const Ref<NetworkWriter>& payload)
    {
        Ref<NetworkMessage> message = ScriptRuntime::New<NetworkMessage>();
        message->msgType = msgType;
        message->conn = m_Conn;
        message->reader = ScriptRuntime::New<NetworkReader>(payload->ToArray());
        handler(message);
    }
    // State 0 opens the sequence and 1 closes it; both go through the same handler.
    void SpawnSequence(uint32_t state)
    {
        Ref<SpawnSequenceMessage> sequence = ScriptRuntime::New<SpawnSequenceMessage>();
        sequence->state = state;
        Deliver(&NetworkClientScene::OnObjectSpawnFinished, NetworkMessageType::SpawnFinished, sequence);
    }
    static Ref<ObjectIdMessage> ObjectId(uint32_t netId)
    {
        Ref<ObjectIdMessage> message = ScriptRuntime::New<ObjectIdMessage>();
        message->netId = Id(netId);
        return message;
    }
    static Ref<SpawnSceneObjectMessage> SceneSpawn(uint32_t netId, uint32_t sceneId)
    {
        Ref<SpawnSceneObjectMessage> message = ScriptRuntime::New<SpawnSceneObjectMessage>();
        message->netId = Id(netId);
        message->sceneId = NetworkSceneObjectId::Of(sceneId);
        message->position = NuvroEngine::Vector3{1, 2, 3};
        return message;
    }
    // Ignores the position and asset id it is given. A static function has no fixture to read
    // from, so the test leaves the object to return in s_Made beforehand.
    static Ref<NuvroEngine::GameObject> MadeBySpawnHandler(NuvroEngine::Vector3, NetworkAssetId) { return s_Made; }

    Ref<RecordingNetworkConnection> m_Conn;
    static Ref<NuvroEngine::GameObject> s_Made;
};

Ref<NuvroEngine::GameObject> NetworkClientSceneTest::s_Made;

TEST_F(NetworkClientSceneTest, AddPlayerTakesControllerIdsUpTo32AndWarnsAbove16)
{
    struct Case
    {
        int16_t id;
        bool accepted;
        int warnings;
        int errors;
    };
    // The values sit on the limits: 17 is the first to warn, 32 the last accepted, 33 the first
    // refused. A refused id logs one error, no warning, and sends nothing.
    for (const Case& c : {Case{0, true, 0, 0}, Case{17, true, 1, 0}, Case{32, true, 1, 0}, Case{33, false, 0, 1}, Case{-1, false, 0, 1}})
    {
        // The connection is shared by all the cases, so the record is emptied to let each one
        // count its own messages.
        m_Conn->m_Sent.clear();
        LogCapture log;
        EXPECT_EQ(c.accepted, NetworkClientScene::AddPlayer(m_Conn, c.id)) << c.id;
        EXPECT_EQ(c.warnings, log.CountOfType(kLogTypeWarning)) << c.id;
        EXPECT_EQ(c.errors, log.CountOfType(kLogTypeError)) << c.id;
        EXPECT_EQ(c.accepted ? 1 : 0, m_Conn->CountOfType(NetworkMessageType::AddPlayer)) << c.id;
    }
    // The list is indexed by controller id and grows to fit: accepting 32 gives slots 0 to 32, 33
    // in all, though only 0, 17 and 32 were added. The refused 33 did not enlarge it.
    EXPECT_EQ(33, NetworkClientScene::localPlayers()->Count());
    // Ready was not called here; passing a connection to AddPlayer was enough.
    EXPECT_TRUE(NetworkClientScene::ready());
    EXPECT_EQ(m_Conn.Get(), NetworkClientScene::readyConnection().Get());
}

TEST_F(NetworkClientSceneTest, AddPlayerWithoutAConnectionNeedsReadyFirst)
{
    LogCapture log;
    EXPECT_FALSE(NetworkClientScene::AddPlayer(int16_t{0}));
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));

    ASSERT_TRUE(NetworkClientScene::Ready(m_Conn));
    EXPECT_TRUE(m_Conn->isReady());
    EXPECT_FALSE(NetworkClientScene::Ready(m_Conn)) << "ready once";
    EXPECT_TRUE(NetworkClientScene::AddPlayer(int16_t{0}));
    // The whole record is compared: neither the refused AddPlayer nor the second Ready call put
    // anything on the connection.
    EXPECT_EQ((std::vector<int16_t>{NetworkMessageType::Ready, NetworkMessageType::AddPlayer}), m_Conn->Types());

    NetworkClientScene::HandleClientDisconnect(m_Conn);
    // Both the flag and the connection are reset, which lets the same connection become ready
    // again below.
    EXPECT_FALSE(NetworkClientScene::ready());
    EXPECT_EQ(nullptr, NetworkClientScene::readyConnection().Get());

    // A disconnect of the ready connection itself makes the client not ready.
    ASSERT_TRUE(NetworkClientScene::Ready(m_Conn));
    // Disconnecting a connection that is not the ready one must leave the client ready; otherwise
    // closing any connection would stop the player traffic.
    RecordingNetworkConnection::Make(2, false)->Disconnect();
    EXPECT_TRUE(NetworkClientScene::ready()) << "another connection changes nothing";
    m_Conn->Disconnect();
    EXPECT_FALSE(NetworkClientScene::ready());
    EXPECT_FALSE(m_Conn->isReady());
}

TEST_F(NetworkClientSceneTest, AddPlayerCarriesTheExtraMessagesBytes)
{
    Ref<IntegerMessage> extra = ScriptRuntime::New<IntegerMessage>(0x01020304);
    ASSERT_TRUE(NetworkClientScene::AddPlayer(m_Conn, 2, extra));
    Ref<AddPlayerMessage> sent = ScriptRuntime::New<AddPlayerMessage>();
    // Payload 0 is already the AddPlayer message, because AddPlayer with a connection makes the
    // client ready without sending a Ready message.
    sent->Deserialize(m_Conn->PayloadReader(0));
    Ref<NetworkWriter> expected = ScriptRuntime::New<NetworkWriter>();
    extra->Serialize(expected);
    EXPECT_EQ(2, sent->playerControllerId);
    // msgSize is the byte count of the serialized extra message, which equals the position of a
    // writer that holds nothing else.
    EXPECT_EQ(expected->Position(), sent->msgSize);
    EXPECT_EQ(ByteArrayContents(expected->ToArray().Get()), ByteArrayContents(sent->msgData.Get()));
}

TEST_F(NetworkClientSceneTest, HandlerTablesOfALocalAndARemoteClient)
{
    struct Case
    {
        bool local;
        std::vector<int16_t> types;
        const char* handlerOf13;
    };
    // The vectors are compared in order, so registering the same types in another sequence fails
    // too. The remote table has the eight local types and also 12, 8, 4, 9, 40 and 41.
    for (const Case& c : {Case{true, {1, 13, 3, 10, 15, 2, 7, 42}, "OnLocalClientObjectHide"},
                          Case{false, {3, 10, 12, 1, 13, 8, 4, 9, 40, 41, 15, 2, 7, 42}, "OnObjectDestroy"}})
    {
        Ref<NetworkClient> client = ScriptRuntime::New<NetworkClient>();
        NetworkClientScene::RegisterSystemHandlers(client, c.local);
        std::vector<int16_t> types;
        for (const auto& entry : client->handlers()->Entries())
            types.push_back(entry.key);
        EXPECT_EQ(c.types, types) << c.local;
        // Type 13 is in both tables but under different handlers: a local client only hides the
        // object, while a remote one treats the message as a destroy.
        EXPECT_EQ(c.handlerOf13, client->handlerTable()->GetHandler(13)->MethodName());
    }
}

TEST_F(NetworkClientSceneTest, AnOwnerNoticeBeforeItsSpawnIsKeptAndAppliedWhenTheObjectSpawns)
{
    ASSERT_TRUE(NetworkClientScene::Ready(m_Conn));
    // An empty sequence is opened and closed first, so the spawn below falls outside any sequence
    // and its client start is not postponed.
    SpawnSequence(0);
    SpawnSequence(1);
    ASSERT_TRUE(NetworkClientScene::isSpawnFinished());

    Ref<OwnerMessage> owner = ScriptRuntime::New<OwnerMessage>();
    owner->netId = Id(9);
    owner->playerControllerId = 0;
    Deliver(&NetworkClientScene::OnOwnerMessage, NetworkMessageType::Owner, owner);
    // Net id 9 is not known yet, so the notice is stored instead of being dropped.
    ASSERT_EQ(1u, NetworkClientScene::pendingOwners().size());

    Ref<NetworkIdentity> made = MakeNetworked("made", 1, false);
    s_Made = made->gameObject();
    // The handler is registered under the same asset id that the spawn message carries; that match
    // is what leads the spawn to s_Made.
    NetworkObjectTable::spawnHandlers()[Asset(4)] = NetworkSpawnHandler(&MadeBySpawnHandler);
    Ref<SpawnObjectMessage> spawn = ScriptRuntime::New<SpawnObjectMessage>();
    spawn->netId = Id(9);
    spawn->assetId = Asset(4);
    spawn->position = NuvroEngine::Vector3{4, 5, 6};
    Deliver(&NetworkClientScene::OnObjectSpawn, NetworkMessageType::ObjectSpawn, spawn);

    EXPECT_TRUE(made->gameObject()->activeSelf());
    EXPECT_EQ(9u, made->netId().m_Value);
    EXPECT_TRUE(made->isClient());
    EXPECT_TRUE(made->isLocalPlayer());
    EXPECT_EQ(m_Conn.Get(), made->connectionToServer().Get());
    // The notice is used up by the spawn, so it cannot be applied a second time.
    EXPECT_TRUE(NetworkClientScene::pendingOwners().empty());
    ASSERT_EQ(1, NetworkClientScene::localPlayers()->Count());
    EXPECT_EQ(made.Get(), (*NetworkClientScene::localPlayers().Get())[0]->identity.Get());
    Ref<NetworkPlayerController> controller;
    // The player is entered twice, in the scene's list and in the connection's own controllers,
    // and both must agree on controller 0.
    EXPECT_TRUE(m_Conn->GetPlayerController(0, &controller));
    // Exactly one start, although the object was both spawned and made the local player.
    EXPECT_EQ(1, Behaviour(made, 0)->m_StartClients);
}

TEST_F(NetworkClientSceneTest, ObjectsSpawnedDuringTheSequenceStartAtItsEnd)
{
    Ref<NetworkIdentity> made = MakeNetworked("made", 1, false);
    s_Made = made->gameObject();
    NetworkObjectTable::spawnHandlers()[Asset(4)] = NetworkSpawnHandler(&MadeBySpawnHandler);
    SpawnSequence(0);
    Ref<SpawnObjectMessage> spawn = ScriptRuntime::New<SpawnObjectMessage>();
    spawn->netId = Id(3);
    spawn->assetId = Asset(4);
    Deliver(&NetworkClientScene::OnObjectSpawn, NetworkMessageType::ObjectSpawn, spawn);
    // The object is spawned but the sequence is still open, so its client start is held back until
    // state 1 arrives.
    EXPECT_EQ(0, Behaviour(made, 0)->m_StartClients);
    SpawnSequence(1);
    EXPECT_EQ(1, Behaviour(made, 0)->m_StartClients);

    // The capture begins after the valid spawn, so the single error belongs to the message below.
    LogCapture log;
    spawn->assetId = NetworkAssetId{};
    Deliver(&NetworkClientScene::OnObjectSpawn, NetworkMessageType::ObjectSpawn, spawn);
    EXPECT_EQ(1, log.CountOfType(kLogTypeError)) << "an all-zero asset id";
}

TEST_F(NetworkClientSceneTest, ASceneObjectDestroyedByTheServerIsDeactivatedAndCanBeSpawnedAgain)
{
    Ref<NetworkIdentity> sceneObject = MakeNetworked("scene object", 1, false);
    // The scene id must be set before state 0 is delivered, since that is when the spawnable scene
    // objects are collected.
    sceneObject->ForceSceneId(5);
    SpawnSequence(0);
    ASSERT_TRUE(NetworkClientScene::spawnableObjects()->ContainsKey(NetworkSceneObjectId::Of(5)));
    Deliver(&NetworkClientScene::OnObjectSpawnScene, NetworkMessageType::ObjectSpawnScene, SceneSpawn(20, 5));
    SpawnSequence(1);
    ASSERT_TRUE(sceneObject->gameObject()->activeSelf());
    EXPECT_EQ(sceneObject->gameObject().Get(), NetworkClientScene::FindLocalObject(Id(20)).Get());

    // Net id 20 is released, but the object itself survives, inactive, and scene id 5 becomes
    // spawnable again.
    Deliver(&NetworkClientScene::OnObjectDestroy, NetworkMessageType::ObjectDestroy, ObjectId(20));
    EXPECT_FALSE(sceneObject->gameObject()->activeSelf());
    EXPECT_EQ(nullptr, NetworkClientScene::FindLocalObject(Id(20)).Get());
    EXPECT_TRUE(NetworkClientScene::spawnableObjects()->ContainsKey(NetworkSceneObjectId::Of(5)));
    EXPECT_EQ(1, Behaviour(sceneObject, 0)->m_NetworkDestroys);

    // The same scene id comes back with net id 21, this time outside a sequence. The object is
    // reused, and its entry leaves the spawnables once more.
    Deliver(&NetworkClientScene::OnObjectSpawnScene, NetworkMessageType::ObjectSpawnScene, SceneSpawn(21, 5));
    EXPECT_TRUE(sceneObject->gameObject()->activeSelf());
    EXPECT_EQ(sceneObject->gameObject().Get(), NetworkClientScene::FindLocalObject(Id(21)).Get());
    EXPECT_FALSE(NetworkClientScene::spawnableObjects()->ContainsKey(NetworkSceneObjectId::Of(5)));

    LogCapture log;
    // Scene id 6 was never given to an object, so the lookup fails with one error.
    Deliver(&NetworkClientScene::OnObjectSpawnScene, NetworkMessageType::ObjectSpawnScene, SceneSpawn(22, 6));
    EXPECT_EQ(1, log.CountOfType(kLogTypeError)) << "no scene object with that id";
}

TEST_F(NetworkClientSceneTest, HideKeepsTheObjectOnALocalClientAndDestroysItOnARemoteOne)
{
    Ref<NetworkIdentity> shared = MakeNetworked("shared", 1);
    // Puts the object into the table directly, without a spawn message, so only the hide handling
    // is under test.
    NetworkClientScene::SetLocalObject(Id(7), shared->gameObject());
    Ref<NetworkClient> local = ScriptRuntime::New<NetworkClient>();
    NetworkClientScene::RegisterSystemHandlers(local, true);
    Ref<NetworkMessage> message = ScriptRuntime::New<NetworkMessage>();
    message->msgType = NetworkMessageType::ObjectHide;
    message->conn = m_Conn;
    Ref<NetworkWriter> payload = ScriptRuntime::New<NetworkWriter>();
    ObjectId(7)->Serialize(payload);
    message->reader = ScriptRuntime::New<NetworkReader>(payload->ToArray());
    local->handlerTable()->GetHandler(NetworkMessageType::ObjectHide)->Invoke(message);
    // One entry, false: the behaviour was told once that it is no longer visible, and the object
    // stays in the table.
    EXPECT_EQ(std::vector<bool>{false}, Behaviour(shared, 0)->m_LocalVisibility);
    EXPECT_EQ(shared->gameObject().Get(), NetworkClientScene::FindLocalObject(Id(7)).Get());

    Ref<NetworkClient> remote = ScriptRuntime::New<NetworkClient>();
    NetworkClientScene::RegisterSystemHandlers(remote, false);
    // The first handler has read the old reader through, so the second needs a new one over the
    // same bytes.
    message->reader = ScriptRuntime::New<NetworkReader>(payload->ToArray());
    remote->handlerTable()->GetHandler(NetworkMessageType::ObjectHide)->Invoke(message);
    EXPECT_EQ(nullptr, NetworkClientScene::FindLocalObject(Id(7)).Get());
    EXPECT_EQ(1, Behaviour(shared, 0)->m_NetworkDestroys);
}

TEST_F(NetworkClientSceneTest, AReconnectionSendsOneMessagePerPendingPlayerAndClearsTheId)
{
    auto peer = [](int32_t connectionId, std::vector<PeerInfoPlayer> players) {
        Ref<PeerInfoMessage> info = ScriptRuntime::New<PeerInfoMessage>();
        info->connectionId = connectionId;
        info->playerIds = ScriptRuntime::NewArray<PeerInfoPlayer>(static_cast<int32_t>(players.size()));
        for (size_t i = 0; i < players.size(); ++i)
            (*info->playerIds.Get())[static_cast<int32_t>(i)] = players[i];
        return info;
    };
    Ref<NetworkClientScene::PeerArray> peers = ScriptRuntime::NewArray<Ref<PeerInfoMessage>>(2);
    (*peers.Get())[0] = peer(5, {PeerInfoPlayer{Id(40), 0}});
    (*peers.Get())[1] = peer(4, {PeerInfoPlayer{Id(30), 0}, PeerInfoPlayer{Id(31), 1}});
    // Id 4 selects the second peer. The first, connection 5 with net id 40, is there to show that
    // its player is not sent.
    NetworkClientScene::SetReconnectId(4, peers);
    ASSERT_TRUE(NetworkClientScene::hasReconnectId());

    // One call for controller 0 sends a message for both players of the old connection: net id 30
    // with controller 0, then 31 with controller 1.
    ASSERT_TRUE(NetworkClientScene::AddPlayer(m_Conn, 0));
    ASSERT_EQ((std::vector<int16_t>{NetworkMessageType::ReconnectPlayer, NetworkMessageType::ReconnectPlayer}), m_Conn->Types());
    for (size_t i = 0; i < 2; ++i)
    {
        Ref<ReconnectMessage> sent = ScriptRuntime::New<ReconnectMessage>();
        sent->Deserialize(m_Conn->PayloadReader(i));
        EXPECT_EQ(4, sent->oldConnectionId);
        EXPECT_EQ(30u + i, sent->netId.m_Value);
        EXPECT_EQ(static_cast<int16_t>(i), sent->playerControllerId);
    }
    EXPECT_FALSE(NetworkClientScene::hasReconnectId());
    // With the id cleared, the next call sends an ordinary AddPlayer message again.
    EXPECT_TRUE(NetworkClientScene::AddPlayer(m_Conn, 1));
    EXPECT_EQ(1, m_Conn->CountOfType(NetworkMessageType::AddPlayer));
}

TEST_F(NetworkClientSceneTest, ACommandGoesOnTheReadyConnectionAndNowhereElse)
{
    Ref<NetworkIdentity> identity = MakeNetworked("commander", 1);
    identity->SetLocalPlayer(0);
    Ref<TestNetworkBehaviour> behaviour = Behaviour(identity, 0);
    // Builds a new writer on every call, so the refused attempt leaves nothing behind in the one
    // that is sent. The 77 is read back at the end to show that the payload arrives.
    auto command = [&] {
        Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
        writer->StartMessage(NetworkMessageType::Command);
        writer->WritePackedUInt32(77);
        behaviour->SendCommandInternal(writer, 0, System::String::New("CmdGo"));
    };
    {
        LogCapture log;
        command();
        EXPECT_EQ(1, log.CountOfType(kLogTypeError)) << "not ready: nowhere to send";
    }
    EXPECT_TRUE(m_Conn->m_Sent.empty());
    ASSERT_TRUE(NetworkClientScene::Ready(m_Conn));
    command();
    ASSERT_EQ(1, m_Conn->CountOfType(NetworkMessageType::Command));
    // Index 1, because the Ready message took index 0 on this connection.
    EXPECT_EQ(77u, m_Conn->PayloadReader(1)->ReadPackedUInt32());
}
} // namespace
