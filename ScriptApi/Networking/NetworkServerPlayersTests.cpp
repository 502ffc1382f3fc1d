// The server's players and objects on the real player loop: controller id limits, one
// live player per controller id, the initial transfer a ready client gets once, command
// authority, scene objects that are never spawnable, spawning for a connection that is
// not ready, destruction that keeps the object, and the handlers of ready, remove-player
// and not-ready.

#include "ScriptApi/Networking/NetworkServer.h"

#include <gtest/gtest.h>

#include <vector>

#include "ScriptApi/Networking/NetworkObjectTestFixture.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkWriter.h"
#include "ScriptApi/Networking/SystemMessages.h"

namespace
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::Ref;

// Supplies the messages that the tests hand straight to the server's message handlers, so a
// handler can be tried without a transport event. CommandPayload writes a body, Received pairs a
// body with the connection that counts as its sender, and the handler under test gets the result.
// The sender matters because the authority checks compare it with the target object.
class NetworkServerPlayersTest : public NetworkObjectTest
{
protected:
    // A received message of the payload on the connection.
    static Ref<NetworkMessage> Received(const Ref<NetworkConnection>& conn, const Ref<NetworkWriter>& payload)
    {
        // Just the connection and the reader are filled in; anything else in the message stays as
        // constructed. A handler that comes to depend on another field needs it set here as well.
        Ref<NetworkMessage> message = ScriptRuntime::New<NetworkMessage>();
        message->conn = conn;
        message->reader = ScriptRuntime::New<NetworkReader>(payload->ToArray());
        return message;
    }
    // Writes the packed command hash first and the object id second, the order in which
    // OnCommandMessage has to read them. The cast lets a negative hash travel as its unsigned bit
    // pattern. No arguments follow, which is enough for a command that ignores its reader.
    static Ref<NetworkWriter> CommandPayload(int32_t cmdHash, NetworkObjectId netId)
    {
        Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
        writer->WritePackedUInt32(static_cast<uint32_t>(cmdHash));
        writer->WriteObjectId(netId);
        return writer;
    }
};

// Checks both sides of the two limits without a running server or a connection, since
// CheckControllerId is given null for the latter.
TEST_F(NetworkServerPlayersTest, ControllerIdsUpTo16AreQuietUpTo32WarnAndOthersFail)
{
    struct Case
    {
        int16_t id;
        bool accepted;
        int warnings;
        int errors;
    };
    // Each row is id, accepted, warnings, errors. 16 passes quietly while 17 passes with one
    // warning; 32 still passes with a warning while 33 is refused with neither warning nor error.
    // -1 is refused too, but as an error.
    const Case cases[] = {{0, true, 0, 0}, {16, true, 0, 0}, {17, true, 1, 0}, {32, true, 1, 0}, {33, false, 0, 0}, {-1, false, 0, 1}};
    for (const Case& c : cases)
    {
        // A capture per row makes the counts start at zero; with a shared one, the warning for 17
        // would be counted again for 32.
        LogCapture log;
        EXPECT_EQ(c.accepted, NetworkServer::CheckControllerId(nullptr, c.id)) << c.id;
        EXPECT_EQ(c.warnings, log.CountOfType(kLogTypeWarning)) << c.id;
        EXPECT_EQ(c.errors, log.CountOfType(kLogTypeError)) << c.id;
        EXPECT_EQ(c.id == 33 ? 1 : 0, log.CountOfType(kLogTypeLog)) << "above 32 is a plain entry";
    }
}

// Shows that a controller id is held by a living player object rather than used up for good: the
// same call for the second player fails, then succeeds once the first object is gone.
TEST_F(NetworkServerPlayersTest, AControllerIdTakesASecondPlayerOnlyAfterTheFirstIsDestroyed)
{
    StartServer();
    // The connection starts out not ready, so the isReady check below proves that adding a player
    // also makes its connection ready.
    auto conn = Connect(1, false);
    Ref<NetworkIdentity> first = MakeNetworked("first player", 1);
    ASSERT_TRUE(NetworkServer::AddPlayerForConnection(conn, first->gameObject(), 0));
    EXPECT_TRUE(conn->isReady());
    EXPECT_FALSE(first->netId().IsEmpty()) << "spawned";
    EXPECT_EQ(1, conn->CountOfType(NetworkMessageType::Owner));
    EXPECT_EQ(conn.Get(), first->connectionToClient().Get());

    Ref<NetworkIdentity> second = MakeNetworked("second player", 1);
    EXPECT_FALSE(NetworkServer::AddPlayerForConnection(conn, second->gameObject(), 0));
    // Immediate destruction frees the id within this statement. No loop frame runs before the next
    // attempt, so a deferred destruction could leave the first player alive and the id taken.
    NuvroEngine::Object::DestroyImmediate(first->gameObject().Get());
    EXPECT_TRUE(NetworkServer::AddPlayerForConnection(conn, second->gameObject(), 0));
    Ref<OwnerMessage> owner = ScriptRuntime::New<OwnerMessage>();
    // Reads the last message sent, so the owner message has to be the final thing that adding a
    // player sends. Its id must be the second player's, not a repeat of the first one.
    owner->Deserialize(conn->PayloadReader(conn->m_Sent.size() - 1));
    EXPECT_EQ(second->netId(), owner->netId);
    EXPECT_EQ(0, owner->playerControllerId);
}

// Covers the filter and the once-only rule of the initial transfer, then the way back to not
// ready.
TEST_F(NetworkServerPlayersTest, AClientThatIsReadyTwiceGetsOneTransferOfTheVisibleActiveObjects)
{
    StartServer();
    // The three objects are spawned before the connection exists, so what it records later comes
    // from the transfer and not from the spawns.
    Ref<NetworkIdentity> shown = MakeNetworked("shown", 1);
    Ref<NetworkIdentity> refused = MakeNetworked("refused", 1);
    Ref<NetworkIdentity> inactive = MakeNetworked("inactive", 1);
    for (const Ref<NetworkIdentity>& identity : {shown, refused, inactive})
        NetworkServer::Spawn(identity->gameObject());
    // Both changes come after Spawn. The objects have been handed to the server by then, and it is
    // the transfer that has to leave out the one refusing observers and the inactive one.
    Behaviour(refused, 0)->m_AcceptsObservers = false;
    inactive->gameObject()->SetActive(false);
    auto conn = Connect(1, false);

    // The ready message has an empty body; the connection it carries is what counts. The same
    // message is delivered twice, and the second delivery must add nothing to the recorded types.
    Ref<NetworkMessage> ready = Received(conn, ScriptRuntime::New<NetworkWriter>());
    NetworkServer::OnClientReadyMessage(ready);
    NetworkServer::OnClientReadyMessage(ready);
    // SpawnFinished brackets the transfer: the first one carries state 0 and opens it, the last
    // carries state 1 and closes it. One object spawn in between means that two of the three
    // objects were left out.
    EXPECT_EQ((std::vector<int16_t>{NetworkMessageType::SpawnFinished, NetworkMessageType::ObjectSpawn, NetworkMessageType::SpawnFinished}), conn->Types());
    Ref<SpawnSequenceMessage> sequence = ScriptRuntime::New<SpawnSequenceMessage>();
    sequence->Deserialize(conn->PayloadReader(0));
    EXPECT_EQ(0u, sequence->state);
    sequence->Deserialize(conn->PayloadReader(2));
    EXPECT_EQ(1u, sequence->state);
    Ref<SpawnObjectMessage> spawn = ScriptRuntime::New<SpawnObjectMessage>();
    spawn->Deserialize(conn->PayloadReader(1));
    EXPECT_EQ(shown->netId(), spawn->netId);
    ASSERT_NE(nullptr, spawn->payload.Get());
    EXPECT_EQ((std::vector<uint8_t>{0x11}), ByteArrayContents(spawn->payload.Get())) << "the initial state";

    NetworkServer::SetClientNotReady(conn);
    EXPECT_FALSE(conn->isReady());
    EXPECT_EQ(NetworkMessageType::NotReady, conn->Types().back());
    EXPECT_TRUE(shown->observers()->Count() == 0) << "a connection that is not ready observes nothing";
}

// Sends the same command from different connections to different objects. It must run when the
// target is the sender's own player or an object the sender has authority over, and must otherwise
// be dropped with a warning.
TEST_F(NetworkServerPlayersTest, ACommandRunsOnlyForThePlayerOrOwnerThatSentIt)
{
    // The command is a lambda without captures turned into a plain function pointer, so the
    // counter has to be static. Resetting it keeps a repeated run in the same process from
    // starting at the old total.
    static int s_Calls = 0;
    s_Calls = 0;
    using Function = ScriptRuntime::Delegate<void(Ref<NetworkBehaviour>, Ref<NetworkReader>)>;
    // The hash 77 given here has to match the one in the payloads below, or no command would be
    // found even for a permitted sender.
    NetworkBehaviour::RegisterCommandDelegate(ScriptRuntime::ClassOf<TestNetworkBehaviour>(), 77,
                                              NetworkInvokeDelegate{Function(+[](Ref<NetworkBehaviour>, Ref<NetworkReader>) { ++s_Calls; }), "CallCommandAct"});
    StartServer();
    auto playerConn = Connect(1, false);
    // The owner connection is ready from the start because SpawnOwnedBy refuses one that is not.
    // The player connection can start not ready, since adding its player makes it ready.
    auto ownerConn = Connect(2, true);
    Ref<NetworkIdentity> player = MakeNetworked("player", 1);
    ASSERT_TRUE(NetworkServer::AddPlayerForConnection(playerConn, player->gameObject(), 0));
    Ref<NetworkIdentity> owned = MakeNetworked("owned", 1);
    owned->set_localPlayerAuthority(true);
    ASSERT_TRUE(NetworkServer::SpawnOwnedBy(owned->gameObject(), ownerConn));

    {
        // One capture spans both refused commands, so the warnings add up: one after the first,
        // two after the second.
        LogCapture log;
        NetworkServer::OnCommandMessage(Received(ownerConn, CommandPayload(77, player->netId())));
        EXPECT_EQ(0, s_Calls) << "another player's object, owned by nobody";
        EXPECT_EQ(1, log.CountOfType(kLogTypeWarning));
        NetworkServer::OnCommandMessage(Received(ownerConn, CommandPayload(77, NetworkObjectId::Of(999))));
        EXPECT_EQ(2, log.CountOfType(kLogTypeWarning)) << "an unknown object";
    }
    // The counter goes from 0 to 1 here and to 2 below, so neither refused command ran late or was
    // counted.
    NetworkServer::OnCommandMessage(Received(ownerConn, CommandPayload(77, owned->netId())));
    EXPECT_EQ(1, s_Calls) << "the sender owns it through client authority";
    NetworkServer::OnCommandMessage(Received(playerConn, CommandPayload(77, player->netId())));
    EXPECT_EQ(2, s_Calls) << "the sender's own player";
}

// Tries the hide flags and the scene id separately, so a wrong answer points to one of the two
// conditions.
TEST_F(NetworkServerPlayersTest, OnlySceneObjectsWithoutHiddenUnsavedFlagsAreSpawnable)
{
    struct Case
    {
        int32_t hideFlags;
        int32_t sceneId;
        bool spawnable;
    };
    // Each row is hide flags, scene id, spawnable. With scene id 4, flags 61 and 8 rule an object
    // out while 1 does not, so a nonzero flag alone is no obstacle. The last row has no flags and
    // is refused for its scene id of 0.
    const Case cases[] = {{0, 4, true}, {61, 4, false}, {8, 4, false}, {1, 4, true}, {0, 0, false}};
    for (const Case& c : cases)
    {
        Ref<NetworkIdentity> identity = MakeNetworked("scene object");
        identity->ForceSceneId(c.sceneId);
        identity->gameObject()->set_hideFlags(c.hideFlags);
        EXPECT_EQ(c.spawnable, NetworkServer::IsSpawnableSceneObject(identity)) << c.hideFlags << " " << c.sceneId;
        // Clears the flags once the row is checked, so no object is left behind with hide flags
        // set.
        identity->gameObject()->set_hideFlags(0);
    }
}

// The refusal must report itself and leave no trace of the object on the server.
TEST_F(NetworkServerPlayersTest, SpawningOwnedByAConnectionThatIsNotReadyIsRefusedWhateverTheLogLevel)
{
    StartServer();
    auto conn = Connect(1, false);
    Ref<NetworkIdentity> identity = MakeNetworked("unspawned", 1);
    // Authority is set as in the tests where SpawnOwnedBy succeeds, which leaves the connection's
    // state as the reason for the refusal.
    identity->set_localPlayerAuthority(true);
    // The level is set before the call, and the one error must be logged in spite of it.
    LogFilter::set_currentLogLevel(5);
    LogCapture log;
    EXPECT_FALSE(NetworkServer::SpawnOwnedBy(identity->gameObject(), conn));
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    EXPECT_TRUE(identity->netId().IsEmpty());
    EXPECT_EQ(0, NetworkServer::objects()->Count());
}

// Follows an object that leaves the network but stays alive: clients are told to destroy it, while
// the server copy is detached and marked for reset.
TEST_F(NetworkServerPlayersTest, DestroyingWithoutTheServerObjectAnnouncesItAndKeepsItForReuse)
{
    StartServer();
    auto conn = Connect(1, true);
    Ref<NetworkIdentity> identity = MakeNetworked("kept", 1);
    NetworkServer::Spawn(identity->gameObject());
    // Copied before the destruction, so the later checks do not depend on what the identity still
    // holds by then.
    const NetworkObjectId id = identity->netId();
    ASSERT_EQ(1, conn->CountOfType(NetworkMessageType::ObjectSpawn));

    NetworkServer::DestroyObject(identity, false);
    // A deferred destruction would take effect during this frame. Without it, the check that the
    // object is alive could pass too early.
    m_Loop.Frame(0.1);
    EXPECT_FALSE(NetworkServer::objects()->ContainsKey(id));
    ASSERT_EQ(NetworkMessageType::ObjectDestroy, conn->Types().back());
    Ref<ObjectIdMessage> destroyed = ScriptRuntime::New<ObjectIdMessage>();
    destroyed->Deserialize(conn->PayloadReader(conn->m_Sent.size() - 1));
    EXPECT_EQ(id, destroyed->netId);
    EXPECT_TRUE(NuvroEngine::Object::op_Implicit(identity->gameObject().Get()));
    EXPECT_TRUE(identity->markedForReset());
    // The observer link has two ends, the identity's list and the connection's visible set, and
    // both must be cleared.
    EXPECT_EQ(0, identity->observers()->Count());
    EXPECT_FALSE(conn->visibleObjects()->Contains(identity));
}

// No server call is made to remove the object. Destroying it in the engine must itself clear the
// table entry, tell the observers and empty the visible set, all without a loop frame.
TEST_F(NetworkServerPlayersTest, AGameObjectDestroyedByTheEngineLeavesTheNetworkWithIt)
{
    StartServer();
    auto conn = Connect(1, true);
    Ref<NetworkIdentity> identity = MakeNetworked("engine destroyed", 1);
    NetworkServer::Spawn(identity->gameObject());
    const NetworkObjectId id = identity->netId();
    NuvroEngine::Object::DestroyImmediate(identity->gameObject().Get());
    EXPECT_FALSE(NetworkServer::objects()->ContainsKey(id));
    EXPECT_EQ(NetworkMessageType::ObjectDestroy, conn->Types().back());
    EXPECT_TRUE(conn->visibleObjects()->Count() == 0);
}

// Separates what belongs to a connection from what does not: its player and the object it has
// authority over go, an object spawned without an owner stays.
TEST_F(NetworkServerPlayersTest, AConnectionsPlayersGoWithTheObjectsItOwns)
{
    StartServer();
    auto conn = Connect(1, false);
    Ref<NetworkIdentity> player = MakeNetworked("leaving player", 1);
    // Comes before SpawnOwnedBy because adding the player is what makes this connection ready, and
    // ownership is refused until then.
    ASSERT_TRUE(NetworkServer::AddPlayerForConnection(conn, player->gameObject(), 0));
    Ref<NetworkIdentity> owned = MakeNetworked("owned thing", 1);
    owned->set_localPlayerAuthority(true);
    ASSERT_TRUE(NetworkServer::SpawnOwnedBy(owned->gameObject(), conn));
    Ref<NetworkIdentity> other = MakeNetworked("other thing", 1);
    NetworkServer::Spawn(other->gameObject());

    NetworkServer::DestroyPlayersForConnection(conn);
    // Lets the destruction finish before the objects are tested for being alive.
    m_Loop.Frame(0.1);
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(player.Get()));
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(owned.Get()));
    EXPECT_TRUE(NuvroEngine::Object::op_Implicit(other.Get()));
    EXPECT_EQ(0, conn->playerControllers()->Count());
    // Three objects were spawned and two removed, which leaves the unowned one.
    EXPECT_EQ(1, NetworkServer::objects()->Count());
}

// Tries a controller id without a player first, then the id in use.
TEST_F(NetworkServerPlayersTest, ARemovePlayerMessageDestroysThatPlayerOnly)
{
    StartServer();
    auto conn = Connect(1, false);
    Ref<NetworkIdentity> player = MakeNetworked("removed player", 1);
    // The player takes id 2, so that the first request, for id 1, finds nothing.
    ASSERT_TRUE(NetworkServer::AddPlayerForConnection(conn, player->gameObject(), 2));
    Ref<NetworkWriter> payload = ScriptRuntime::New<NetworkWriter>();
    Ref<RemovePlayerMessage> remove = ScriptRuntime::New<RemovePlayerMessage>();
    remove->playerControllerId = 1;
    remove->Serialize(payload);
    {
        LogCapture log;
        NetworkServer::OnRemovePlayerMessage(Received(conn, payload));
        EXPECT_EQ(1, log.CountOfType(kLogTypeError)) << "no player 1";
    }
    // A new writer is needed because serializing again into the old one would append id 2 after id
    // 1, and the handler would read 1 once more.
    payload = ScriptRuntime::New<NetworkWriter>();
    remove->playerControllerId = 2;
    remove->Serialize(payload);
    NetworkServer::OnRemovePlayerMessage(Received(conn, payload));
    m_Loop.Frame(0.1);
    EXPECT_FALSE(NuvroEngine::Object::op_Implicit(player.Get()));
    Ref<NetworkPlayerController> controller;
    // The id must be free as well as the object gone, so the lookup on the connection has to fail
    // too.
    EXPECT_FALSE(conn->GetPlayerController(2, &controller));
}
} // namespace
