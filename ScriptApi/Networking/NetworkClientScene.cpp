/*
 * Holds the client's view of the networked scene in class-wide state: the ready connection, local
 * players by controller id, the table of spawned objects and the inactive scene objects waiting to
 * be spawned. RegisterSystemHandlers ties message types to the handlers here, which read a
 * message, find the identity by net id and pass the work on to it. Spawn messages go through
 * ApplySpawnPayload, which starts an object at once or, while a spawn sequence is open, leaves
 * that to OnObjectSpawnFinished. An owner message may arrive before its object, so unmatched ones
 * wait in a list that CheckForOwner searches after an object has started. Going the other way,
 * Ready, AddPlayer and RemovePlayer send requests over the ready connection.
 */
#include "ScriptApi/Networking/NetworkClientScene.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkAnimator.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkLocalClient.h"
#include "ScriptApi/Networking/NetworkObjectNames.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkServer.h"
#include "ScriptApi/Networking/NetworkWriter.h"
#include "ScriptApi/Networking/SystemMessages.h"

namespace NuvroEngine::Networking
{
// The index in this list is the controller id. Ids with no player hold a blank
// NetworkPlayerController, so an entry is replaced and not erased when its player goes; erasing it
// would shift the ids above it.
Ref<NetworkClientScene::PlayerList> NetworkClientScene::s_LocalPlayers;
// Set by Ready or by an AddPlayer that brings a connection, and dropped together with s_Ready in
// HandleClientDisconnect. Several methods test it for null by itself, since handlers can run while
// no connection is ready.
Ref<NetworkConnection> NetworkClientScene::s_ReadyConnection;
bool NetworkClientScene::s_Ready;
// False from the start and again while a spawn sequence is open. In that time spawned objects get
// their state and table entry, but their OnStartClient call waits for the end of the sequence.
bool NetworkClientScene::s_IsSpawnFinished;
Ref<NetworkObjectTable> NetworkClientScene::s_Objects;
// Inactive scene objects by scene id. SpawnSceneObject takes an entry out when the object is
// spawned, and OnObjectDestroy puts it back when the object is hidden again.
Ref<NetworkClientScene::SpawnableDictionary> NetworkClientScene::s_SpawnableObjects;
// Owner messages whose object was not yet in the table, kept as net id and controller id until
// CheckForOwner can match them.
std::vector<NetworkClientScene::PendingOwner> NetworkClientScene::s_PendingOwners;
// -1 together with null peers is the cleared state. While an id is set, AddPlayer sends reconnect
// messages in place of an add message.
int32_t NetworkClientScene::s_ReconnectId = -1;
Ref<NetworkClientScene::PeerArray> NetworkClientScene::s_ReconnectPeers;
// One reusable message per type, filled by Body. Destroy and hide share the object id message, and
// the local and remote spawn handlers share the spawn messages.
Ref<SpawnSceneObjectMessage> NetworkClientScene::s_SpawnSceneMessage;
Ref<SpawnSequenceMessage> NetworkClientScene::s_SpawnSequenceMessage;
Ref<ObjectIdMessage> NetworkClientScene::s_ObjectIdMessage;
Ref<SpawnObjectMessage> NetworkClientScene::s_SpawnObjectMessage;
Ref<OwnerMessage> NetworkClientScene::s_OwnerMessage;
Ref<ClientAuthorityMessage> NetworkClientScene::s_ClientAuthorityMessage;

namespace
{
// Hide flags of objects that are never spawnable scene objects.
constexpr int32_t kHideFlagsDontSave = 8;
constexpr int32_t kHideFlagsHideAndDontSave = 61;

// Reads the message into its shared slot, creating the slot's object on first use. The result is
// the slot's own object, so the next message of that type overwrites it; a value needed after the
// handler returns must be copied out, as OnOwnerMessage does for its pending entry.
template<typename Message>
Ref<Message> Body(Ref<Message>& slot, const Ref<NetworkMessage>& netMsg)
{
    if (slot.Get() == nullptr)
        slot = ScriptRuntime::New<Message>();
    netMsg->ReadMessage(slot);
    return slot;
}

std::string Id(NetworkObjectId netId)
{
    return std::to_string(netId.m_Value);
}

// Accepts null, because Ready and RemovePlayer write their log line before they test the
// connection.
std::string ConnectionText(const Ref<NetworkConnection>& conn)
{
    return conn.Get() != nullptr ? System::String::Utf8Of(conn->ToString()) : std::string("none");
}

// Writes the extra message into a new writer; its bytes and their count.
void SerializeExtra(const Ref<NetworkMessageBase>& extraMessage, Ref<ByteArray>* bytes, int32_t* count)
{
    // With no extra message both outputs keep what the caller put in them, so the caller has to
    // initialize them first.
    if (extraMessage.Get() == nullptr)
        return;
    Ref<NetworkWriter> writer = ScriptRuntime::New<NetworkWriter>();
    extraMessage->Serialize(writer);
    *bytes = writer->ToArray();
    *count = writer->Position();
}

using HandlerFunction = void (*)(Ref<NetworkMessage>);

Ref<NetworkMessageCallback> Handler(HandlerFunction function, const char* name)
{
    return NetworkMessageCallback::Of(NetworkMessageCallback::Function(function), name);
}
} // namespace

// Made on first use, so callers here need no null test. After ResetForTests the next call makes a
// new empty list.
Ref<NetworkClientScene::PlayerList> NetworkClientScene::localPlayers()
{
    if (s_LocalPlayers.Get() == nullptr)
        s_LocalPlayers = ScriptRuntime::New<PlayerList>();
    return s_LocalPlayers;
}

Ref<NetworkObjectTable> NetworkClientScene::objectTable()
{
    if (s_Objects.Get() == nullptr)
        s_Objects = ScriptRuntime::New<NetworkObjectTable>();
    return s_Objects;
}

Ref<NetworkObjectTable::ObjectDictionary> NetworkClientScene::objects()
{
    return objectTable()->GetObjects();
}

// Also guarantees that s_SpawnableObjects is not null afterwards; SpawnSceneObject and
// OnObjectDestroy rely on that when they use the static directly in the following statement.
Ref<NetworkClientScene::SpawnableDictionary> NetworkClientScene::spawnableObjects()
{
    if (s_SpawnableObjects.Get() == nullptr)
        s_SpawnableObjects = ScriptRuntime::New<SpawnableDictionary>();
    return s_SpawnableObjects;
}

bool NetworkClientScene::FindIdentity(NetworkObjectId netId, Ref<NetworkIdentity>* identity)
{
    return objectTable()->TryGetIdentity(netId, identity);
}

bool NetworkClientScene::AddPlayer(int16_t playerControllerId)
{
    return AddPlayer(nullptr, playerControllerId, nullptr);
}

bool NetworkClientScene::AddPlayer(Ref<NetworkConnection> readyConn, int16_t playerControllerId)
{
    return AddPlayer(std::move(readyConn), playerControllerId, nullptr);
}

// Asks the server for a player; the local entry is filled later, when an owner message leads to
// InternalAddPlayer. A true result on the plain add path means that the request was handed to
// Send, whose own result is not examined. The id must lie in 0 to kMaxControllerId, and ids above
// kQuietControllerIds draw a warning but are accepted.
bool NetworkClientScene::AddPlayer(Ref<NetworkConnection> readyConn, int16_t playerControllerId, Ref<NetworkMessageBase> extraMessage)
{
    if (playerControllerId < 0)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("AddPlayer: controller id " + std::to_string(playerControllerId) + " is negative");
        return false;
    }
    if (playerControllerId > kMaxControllerId)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("AddPlayer: controller id " + std::to_string(playerControllerId) + " is above the limit of " + std::to_string(kMaxControllerId));
        return false;
    }
    if (playerControllerId > kQuietControllerIds && LogFilter::isWarningEnabled())
        NetworkLog::Warning("AddPlayer: controller id " + std::to_string(playerControllerId) + " is high");
    Ref<PlayerList> players = localPlayers();
    // Grows the list until the id is a valid index. With an empty list and id 2 the loop runs for
    // counts 0, 1 and 2 and leaves three blank entries, 0 to 2. This happens before the ready
    // test, so a call refused below still leaves the list grown.
    while (playerControllerId >= players->Count())
        players->Add(ScriptRuntime::New<NetworkPlayerController>());
    // A connection given here becomes the ready connection at once, replacing an earlier one, and
    // stays so even if the call is refused further down. Without one, an earlier Ready or
    // AddPlayer must have supplied it.
    if (readyConn.Get() != nullptr)
    {
        s_Ready = true;
        s_ReadyConnection = readyConn;
    }
    else if (!s_Ready)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("AddPlayer: the client must be ready before it adds a player");
        return false;
    }
    Ref<NetworkPlayerController> existing;
    // A controller id counts as taken if the connection knows it, the record is valid and its game
    // object is still alive. Once the object has been destroyed, the same id can be requested
    // again.
    if (s_ReadyConnection->GetPlayerController(playerControllerId, &existing) && existing->IsValid() && IsAlive(existing->gameObject.Get()))
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("AddPlayer: controller id " + std::to_string(playerControllerId) + " already has a player");
        return false;
    }
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("AddPlayer: controller id " + std::to_string(playerControllerId) + " on " + ConnectionText(s_ReadyConnection));
    // From here the requested controller id plays no further part: the reconnect messages carry
    // the ids recorded in the peer list.
    if (hasReconnectId())
        return SendReconnectMessage(extraMessage);
    Ref<AddPlayerMessage> message = ScriptRuntime::New<AddPlayerMessage>();
    message->playerControllerId = playerControllerId;
    SerializeExtra(extraMessage, &message->msgData, &message->msgSize);
    s_ReadyConnection->Send(NetworkMessageType::AddPlayer, message);
    return true;
}

// Sends one ReconnectPlayer message for each player recorded under the old connection id. With old
// id 3 and a peer entry for connection 3 that lists two players, two messages go out; entries for
// other connections are skipped. The id is cleared both on success and when no peers are known, so
// the next AddPlayer sends an ordinary add message.
bool NetworkClientScene::SendReconnectMessage(Ref<NetworkMessageBase> extraMessage)
{
    if (!hasReconnectId())
        return false;
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("reconnecting with old connection id " + std::to_string(s_ReconnectId));
    if (s_ReconnectPeers.Get() == nullptr)
    {
        // Cleared here as well, otherwise each later AddPlayer would take the reconnect path again
        // and fail in the same way.
        SetReconnectId(-1, nullptr);
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("reconnect: no peers are known");
        return false;
    }
    Ref<ByteArray> extraBytes;
    int32_t extraCount = 0;
    // Serialized once before the loop; the messages all refer to the same byte array, so it must
    // not be changed between sends.
    SerializeExtra(extraMessage, &extraBytes, &extraCount);
    for (const Ref<PeerInfoMessage>& peer : *s_ReconnectPeers.Get())
    {
        // Null entries, peers of other connections and peers without a player list have nothing to
        // reconnect.
        if (peer.Get() == nullptr || peer->connectionId != s_ReconnectId || peer->playerIds.Get() == nullptr)
            continue;
        for (const PeerInfoPlayer& player : *peer->playerIds.Get())
        {
            Ref<ReconnectMessage> message = ScriptRuntime::New<ReconnectMessage>();
            message->oldConnectionId = s_ReconnectId;
            message->netId = player.netId;
            message->playerControllerId = player.playerControllerId;
            message->msgData = extraBytes;
            message->msgSize = extraCount;
            s_ReadyConnection->Send(NetworkMessageType::ReconnectPlayer, message);
        }
    }
    // Has to follow the loop, because it drops the peer array being walked and changes the id that
    // the entries are compared with.
    SetReconnectId(-1, nullptr);
    return true;
}

// Tells the server first, then clears the connection's record and the local entry, and destroys
// the game object last. Returns false and changes nothing if there is no ready connection or it
// has no record for the id.
bool NetworkClientScene::RemovePlayer(int16_t playerControllerId)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("RemovePlayer: controller id " + std::to_string(playerControllerId) + " on " + ConnectionText(s_ReadyConnection));
    Ref<NetworkPlayerController> player;
    if (s_ReadyConnection.Get() != nullptr && s_ReadyConnection->GetPlayerController(playerControllerId, &player))
    {
        Ref<RemovePlayerMessage> message = ScriptRuntime::New<RemovePlayerMessage>();
        message->playerControllerId = playerControllerId;
        s_ReadyConnection->Send(NetworkMessageType::RemovePlayer, message);
        s_ReadyConnection->RemovePlayerController(playerControllerId);
        // The entry gets a blank controller so that the other players keep their index. The bound
        // is tested because the connection may know an id that this list does not reach.
        Ref<PlayerList> players = localPlayers();
        if (playerControllerId < players->Count())
            (*players.Get())[playerControllerId] = ScriptRuntime::New<NetworkPlayerController>();
        // The local reference still holds the controller after it has left the connection and the
        // list, which is what makes its game object reachable here.
        NuvroEngine::Object::Destroy(player->gameObject.Get());
        return true;
    }
    if (LogFilter::isErrorEnabled())
        NetworkLog::Error("RemovePlayer: no player for controller id " + std::to_string(playerControllerId));
    return false;
}

// Announces the client as ready on the connection and makes it the one used for player requests.
// It succeeds once; a second call is refused until the ready state has been cleared, for instance
// by HandleClientDisconnect. A null connection is refused before any state changes.
bool NetworkClientScene::Ready(Ref<NetworkConnection> conn)
{
    if (s_Ready)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("Ready: the client is ready already");
        return false;
    }
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("Ready on " + ConnectionText(conn));
    if (conn.Get() == nullptr)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("Ready: no connection");
        return false;
    }
    conn->Send(NetworkMessageType::Ready, ScriptRuntime::New<ReadyMessage>());
    s_Ready = true;
    s_ReadyConnection = conn;
    conn->set_isReady(true);
    return true;
}

void NetworkClientScene::ClearLocalPlayers()
{
    localPlayers()->Clear();
}

// Acts only if the lost connection is the ready one, so the end of another client's connection
// leaves this state alone. Local players, spawned objects and pending owners are not touched.
void NetworkClientScene::HandleClientDisconnect(Ref<NetworkConnection> conn)
{
    if (s_ReadyConnection.Get() == conn.Get() && s_Ready)
    {
        s_Ready = false;
        s_ReadyConnection = nullptr;
    }
}

// Records an identity as the local player for a controller id, in the list and on the ready
// connection. Reached from OnOwnerMessage when the object is known and from CheckForOwner when it
// arrived after its owner message. A previous entry for the id is replaced.
void NetworkClientScene::InternalAddPlayer(Ref<NetworkIdentity> view, int16_t playerControllerId)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Warning("local player added for controller id " + std::to_string(playerControllerId));
    Ref<PlayerList> players = localPlayers();
    if (playerControllerId >= players->Count())
    {
        if (LogFilter::isWarningEnabled())
            NetworkLog::Warning("local player controller id " + std::to_string(playerControllerId) + " is beyond the list");
        // An owner message can name an id that no AddPlayer call has made room for, so the list is
        // filled with blanks up to it. The assignment by index below depends on this.
        while (playerControllerId >= players->Count())
            players->Add(ScriptRuntime::New<NetworkPlayerController>());
    }
    Ref<NetworkPlayerController> controller = ScriptRuntime::New<NetworkPlayerController>();
    controller->gameObject = view->gameObject();
    controller->playerControllerId = playerControllerId;
    controller->identity = view;
    (*players.Get())[playerControllerId] = controller;
    if (s_ReadyConnection.Get() != nullptr)
        s_ReadyConnection->SetPlayerController(controller);
    else if (LogFilter::isWarningEnabled())
        NetworkLog::Warning("local player added with no ready connection");
}

// The server's in-process side is activated before the client connects to it. The flag is passed
// through and is the sole difference between the two public variants.
Ref<NetworkLocalClient> NetworkClientScene::MakeLocalClient(bool generateConnectMsg)
{
    Ref<NetworkLocalClient> client = ScriptRuntime::New<NetworkLocalClient>();
    NetworkServer::ActivateInProcessClient();
    client->InternalConnectLocalServer(generateConnectMsg);
    return client;
}

Ref<NetworkLocalClient> NetworkClientScene::ConnectLocalServer()
{
    return MakeLocalClient(true);
}

Ref<NetworkLocalClient> NetworkClientScene::ConnectLocalServerWithoutConnectMessage()
{
    return MakeLocalClient(false);
}

// The current value of s_IsSpawnFinished goes along, so the table is told whether the object
// arrives inside or outside a spawn sequence.
void NetworkClientScene::SetLocalObject(NetworkObjectId netId, Ref<NuvroEngine::GameObject> obj)
{
    objectTable()->SetLocalObject(netId, std::move(obj), s_IsSpawnFinished, false);
}

Ref<NuvroEngine::GameObject> NetworkClientScene::FindLocalObject(NetworkObjectId netId)
{
    return objectTable()->FindLocalObject(netId);
}

void NetworkClientScene::DestroyAllClientObjects()
{
    objectTable()->DestroyAllClientObjects();
}

void NetworkClientScene::RegisterPrefab(Ref<NuvroEngine::GameObject> prefab)
{
    NetworkObjectTable::RegisterPrefab(std::move(prefab));
}

// Rebuilds the scene id lookup from scratch, dropping the old entries. OnObjectSpawnFinished calls
// it when a sequence opens, before the scene spawn messages that need it. An object qualifies if
// it is inactive, has neither of the two excluded hide flag values and carries a scene id.
void NetworkClientScene::PrepareSpawnObjects()
{
    s_SpawnableObjects = ScriptRuntime::New<SpawnableDictionary>();
    Ref<ScriptRuntime::Array<Ref<NetworkIdentity>>> found = NuvroEngine::Resources::FindObjectsOfTypeAll<NetworkIdentity>();
    if (found.Get() == nullptr)
        return;
    for (const Ref<NetworkIdentity>& identity : *found.Get())
    {
        Ref<NuvroEngine::GameObject> gameObject = identity->gameObject();
        // Active objects are passed over: an entry stands for a scene object still waiting for its
        // spawn message.
        if (gameObject->activeSelf())
            continue;
        const int32_t hideFlags = gameObject->hideFlags();
        if (hideFlags == kHideFlagsDontSave || hideFlags == kHideFlagsHideAndDontSave || identity->sceneId().IsEmpty())
            continue;
        // A later identity with the same scene id takes the entry.
        s_SpawnableObjects->Remove(identity->sceneId());
        s_SpawnableObjects->Add(identity->sceneId(), identity);
        if (LogFilter::isDebugEnabled())
            NetworkLog::Log("spawnable scene object " + std::to_string(identity->sceneId().m_Value));
    }
}

// Hands out a scene object once: the entry is removed with the lookup, so a second call with the
// same id gives null until the object is put back or the lookup is rebuilt.
Ref<NetworkIdentity> NetworkClientScene::SpawnSceneObject(NetworkSceneObjectId sceneId)
{
    Ref<NetworkIdentity> identity;
    if (!spawnableObjects()->TryGetValue(sceneId, &identity))
        return nullptr;
    s_SpawnableObjects->Remove(sceneId);
    return identity;
}

void NetworkClientScene::SetReconnectId(int32_t newReconnectId, Ref<PeerArray> peers)
{
    s_ReconnectId = newReconnectId;
    s_ReconnectPeers = std::move(peers);
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("reconnect id " + std::to_string(newReconnectId));
}

// The shared last stage of the spawn handlers. It activates and places the object and applies its
// initial state, then, if newGameObject is given, assigns the net id and enters it in the table.
// State comes before OnStartClient so that the callback finds the values in place. With
// newGameObject null the object is already known and gets just the position and state.
void NetworkClientScene::ApplySpawnPayload(Ref<NetworkIdentity> identity, Vector3 position, Ref<ByteArray> payload, NetworkObjectId netId,
                                           Ref<NuvroEngine::GameObject> newGameObject, Ref<NetworkMessage> msg)
{
    Ref<NuvroEngine::GameObject> gameObject = identity->gameObject();
    if (!gameObject->activeSelf())
        gameObject->SetActive(true);
    gameObject->transform()->set_position(position);
    // The payload gets a reader of its own, starting at its first byte. The true argument marks
    // the state as initial; OnUpdateVarsMessage passes false for later changes. A null or empty
    // payload leaves the object's values as they are.
    if (payload.Get() != nullptr && payload->Length() > 0)
        identity->OnUpdateVars(ScriptRuntime::New<NetworkReader>(payload), true, msg);
    if (newGameObject == nullptr)
        return;
    newGameObject->SetActive(true);
    // The id must be set before CheckForOwner, which compares it with the pending owners.
    identity->SetNetworkInstanceId(netId);
    SetLocalObject(netId, newGameObject);
    // Inside a spawn sequence this step is left to OnObjectSpawnFinished, so that objects start
    // after the whole batch has been entered in the table.
    if (s_IsSpawnFinished)
    {
        identity->OnStartClient();
        CheckForOwner(identity);
    }
}

// Looks for an owner message that came before this object. The first match makes the identity a
// local player, and its entry is erased once the player has been added. Without a match nothing
// happens.
void NetworkClientScene::CheckForOwner(Ref<NetworkIdentity> identity)
{
    for (size_t i = 0; i < s_PendingOwners.size(); ++i)
    {
        const PendingOwner owner = s_PendingOwners[i];
        if (owner.netId != identity->netId())
            continue;
        identity->set_connectionToServer(s_ReadyConnection);
        identity->SetLocalPlayer(owner.playerControllerId);
        if (LogFilter::isDeveloperEnabled())
            NetworkLog::Log("object " + ObjectNameText(identity->gameObject().Get()) + " is a local player");
        // Returning here leaves the pending entry in the list, since the erase comes after the
        // player has been added.
        if (s_ReadyConnection.Get() == nullptr || s_ReadyConnection->connectionId() < 0)
        {
            if (LogFilter::isErrorEnabled())
                NetworkLog::Error("a pending owner has no ready connection to go to");
            return;
        }
        InternalAddPlayer(identity, owner.playerControllerId);
        s_PendingOwners.erase(s_PendingOwners.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

// Creates an object for a net id not yet in the table, from a registered prefab or, failing that,
// from a spawn handler. A net id already known gets its position and state refreshed and no second
// object. Without a valid asset id, a source for the object or a NetworkIdentity on it, the
// message ends with a log entry and nothing enters the table.
void NetworkClientScene::OnObjectSpawn(Ref<NetworkMessage> netMsg)
{
    Ref<SpawnObjectMessage> msg = Body(s_SpawnObjectMessage, netMsg);
    if (!msg->assetId.IsValid())
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("spawn of netId " + Id(msg->netId) + " with no valid asset id");
        return;
    }
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("spawn netId " + Id(msg->netId) + " asset " + System::String::Utf8Of(msg->assetId.ToString()));
    Ref<NetworkIdentity> identity;
    if (FindIdentity(msg->netId, &identity))
    {
        // Null for the new object stops ApplySpawnPayload after the state, so the object keeps its
        // id and table entry and is not started again.
        ApplySpawnPayload(identity, msg->position, msg->payload, msg->netId, nullptr, netMsg);
        return;
    }
    Ref<NuvroEngine::GameObject> prefab;
    NetworkSpawnHandler spawnHandler;
    if (NetworkObjectTable::TryGetPrefab(msg->assetId, &prefab))
    {
        Ref<NuvroEngine::GameObject> copy = NuvroEngine::Object::Instantiate(prefab, msg->position, msg->rotation);
        if (LogFilter::isDebugEnabled())
            NetworkLog::Log("spawned netId " + Id(msg->netId) + " from its prefab");
        identity = copy->GetComponent<NetworkIdentity>();
        if (identity == nullptr)
        {
            if (LogFilter::isErrorEnabled())
                NetworkLog::Error("the prefab of asset " + System::String::Utf8Of(msg->assetId.ToString()) + " has no NetworkIdentity");
            return;
        }
        // Reset has to come before ApplySpawnPayload, which gives the copy its state and net id.
        identity->Reset();
        ApplySpawnPayload(identity, msg->position, msg->payload, msg->netId, copy, netMsg);
    }
    else if (NetworkObjectTable::TryGetSpawnHandler(msg->assetId, &spawnHandler))
    {
        Ref<NuvroEngine::GameObject> made = spawnHandler(msg->position, msg->assetId);
        if (made == nullptr)
        {
            if (LogFilter::isWarningEnabled())
                NetworkLog::Warning("the spawn handler of asset " + System::String::Utf8Of(msg->assetId.ToString()) + " made nothing");
            return;
        }
        identity = made->GetComponent<NetworkIdentity>();
        if (identity == nullptr)
        {
            if (LogFilter::isErrorEnabled())
                NetworkLog::Error("the object made for asset " + System::String::Utf8Of(msg->assetId.ToString()) + " has no NetworkIdentity");
            return;
        }
        identity->Reset();
        // The object did not come from a registered prefab, so the asset id is written onto it.
        // OnObjectDestroy later uses the identity's asset id to find the matching unspawn handler.
        identity->SetDynamicAssetId(msg->assetId);
        ApplySpawnPayload(identity, msg->position, msg->payload, msg->netId, made, netMsg);
    }
    else if (LogFilter::isErrorEnabled())
    {
        NetworkLog::Error("no prefab or spawn handler for asset " + System::String::Utf8Of(msg->assetId.ToString()) + " of netId " + Id(msg->netId));
    }
}

// Scene objects exist already and are woken, not instantiated: the scene id selects the waiting
// object and the message gives it a net id. The lookup must have been built by
// PrepareSpawnObjects, otherwise no object is found and the message is logged as an error.
void NetworkClientScene::OnObjectSpawnScene(Ref<NetworkMessage> netMsg)
{
    Ref<SpawnSceneObjectMessage> msg = Body(s_SpawnSceneMessage, netMsg);
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("spawn scene object netId " + Id(msg->netId) + " scene id " + std::to_string(msg->sceneId.m_Value));
    Ref<NetworkIdentity> identity;
    if (FindIdentity(msg->netId, &identity))
    {
        // Unlike the known-object case in OnObjectSpawn, the game object is passed along, so the
        // id and table entry are set again and, outside a sequence, the start step runs too.
        ApplySpawnPayload(identity, msg->position, msg->payload, msg->netId, identity->gameObject(), netMsg);
        return;
    }
    identity = SpawnSceneObject(msg->sceneId);
    if (identity.Get() == nullptr)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("no scene object with scene id " + std::to_string(msg->sceneId.m_Value));
        return;
    }
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("scene object " + ObjectNameText(identity->gameObject().Get()) + " takes netId " + Id(msg->netId));
    ApplySpawnPayload(identity, msg->position, msg->payload, msg->netId, identity->gameObject(), netMsg);
}

// State 0 opens a spawn sequence and any other state closes it. Opening rebuilds the scene lookup
// and holds back starts; closing starts the objects collected in between and then lets later
// spawns start at once.
void NetworkClientScene::OnObjectSpawnFinished(Ref<NetworkMessage> netMsg)
{
    Ref<SpawnSequenceMessage> msg = Body(s_SpawnSequenceMessage, netMsg);
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("spawn sequence state " + std::to_string(msg->state));
    if (msg->state == 0)
    {
        PrepareSpawnObjects();
        s_IsSpawnFinished = false;
        return;
    }
    // A copy: starting an object may change the table.
    std::vector<Ref<NetworkIdentity>> identities;
    for (const auto& entry : objects()->Entries())
        identities.push_back(entry.value);
    // Starting one object may destroy another that is still in the copy, hence the test for life
    // in each round. Identities that are already clients are skipped, so they are not started
    // twice.
    for (const Ref<NetworkIdentity>& identity : identities)
        if (IsAlive(identity.Get()) && !identity->isClient())
        {
            identity->OnStartClient();
            CheckForOwner(identity);
        }
    s_IsSpawnFinished = true;
}

// Takes a networked object out of the client's scene; also registered for hide messages, so a
// hidden object goes through the same steps. An unspawn handler has the first say. Otherwise an
// object without a scene id is destroyed, while a scene object is switched off and kept for
// another spawn.
void NetworkClientScene::OnObjectDestroy(Ref<NetworkMessage> netMsg)
{
    Ref<ObjectIdMessage> msg = Body(s_ObjectIdMessage, netMsg);
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("destroy netId " + Id(msg->netId));
    Ref<NetworkIdentity> identity;
    if (!FindIdentity(msg->netId, &identity))
    {
        if (LogFilter::isDebugEnabled())
            NetworkLog::Warning("destroy of unknown netId " + Id(msg->netId));
        return;
    }
    identity->OnNetworkDestroy();
    Ref<NuvroEngine::GameObject> gameObject = identity->gameObject();
    // A true result means that the handler has dealt with the object, so it is neither destroyed
    // nor switched off here.
    if (!NetworkObjectTable::RunUnspawnHandler(identity->assetId(), gameObject))
    {
        if (identity->sceneId().IsEmpty())
        {
            NuvroEngine::Object::Destroy(gameObject.Get());
        }
        else
        {
            gameObject->SetActive(false);
            // Goes back under its scene id so that a later scene spawn message can find it.
            // Removing first clears an entry that may already be there for that id.
            spawnableObjects()->Remove(identity->sceneId());
            s_SpawnableObjects->Add(identity->sceneId(), identity);
        }
    }
    // The table entry goes after the callbacks, so the object can still be found by net id while
    // they run.
    objectTable()->RemoveObject(msg->netId);
    identity->MarkForReset();
}

// The in-process client drops just its table entry. It does not destroy the game object or run
// unspawn handlers, unlike OnObjectDestroy.
void NetworkClientScene::OnLocalClientObjectDestroy(Ref<NetworkMessage> netMsg)
{
    Ref<ObjectIdMessage> msg = Body(s_ObjectIdMessage, netMsg);
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("local client: destroy netId " + Id(msg->netId));
    objectTable()->RemoveObject(msg->netId);
}

void NetworkClientScene::OnLocalClientObjectHide(Ref<NetworkMessage> netMsg)
{
    Ref<ObjectIdMessage> msg = Body(s_ObjectIdMessage, netMsg);
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("local client: hide netId " + Id(msg->netId));
    Ref<NetworkIdentity> identity;
    if (FindIdentity(msg->netId, &identity))
        identity->OnSetLocalVisibility(false);
}

// No object is created here: one already in the table is made visible, and an unknown net id is
// ignored without a log entry. Hiding is the mirror image in OnLocalClientObjectHide.
void NetworkClientScene::OnLocalClientObjectSpawn(Ref<NetworkMessage> netMsg)
{
    Ref<SpawnObjectMessage> msg = Body(s_SpawnObjectMessage, netMsg);
    Ref<NetworkIdentity> identity;
    if (FindIdentity(msg->netId, &identity))
        identity->OnSetLocalVisibility(true);
}

void NetworkClientScene::OnLocalClientObjectSpawnScene(Ref<NetworkMessage> netMsg)
{
    Ref<SpawnSceneObjectMessage> msg = Body(s_SpawnSceneMessage, netMsg);
    Ref<NetworkIdentity> identity;
    if (FindIdentity(msg->netId, &identity))
        identity->OnSetLocalVisibility(true);
}

// Reads the net id and then hands over the same reader, now standing at the first byte of the
// state. Further reads here would shift what OnUpdateVars sees.
void NetworkClientScene::OnUpdateVarsMessage(Ref<NetworkMessage> netMsg)
{
    const NetworkObjectId netId = netMsg->reader->ReadObjectId();
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("state of netId " + Id(netId) + " on channel " + std::to_string(netMsg->channelId));
    Ref<NetworkIdentity> identity;
    if (FindIdentity(netId, &identity))
        identity->OnUpdateVars(netMsg->reader, false, netMsg);
    else if (LogFilter::isWarningEnabled())
        NetworkLog::Warning("state for unknown netId " + Id(netId));
}

// On the wire the hash comes before the net id, followed by the arguments, which HandleRPC reads
// from the same reader.
void NetworkClientScene::OnRPCMessage(Ref<NetworkMessage> netMsg)
{
    // Hashes are signed in the code but travel as unsigned packed numbers. The cast restores the
    // sign, so 4294967295 is read as -1.
    const int32_t hash = static_cast<int32_t>(netMsg->reader->ReadPackedUInt32());
    const NetworkObjectId netId = netMsg->reader->ReadObjectId();
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("remote call " + std::to_string(hash) + " for netId " + Id(netId));
    Ref<NetworkIdentity> identity;
    if (FindIdentity(netId, &identity))
        identity->HandleRPC(hash, netMsg->reader);
    else if (LogFilter::isWarningEnabled())
        NetworkLog::Warning("remote call " + NetworkBehaviour::GetCmdHashHandlerName(hash) + " for unknown netId " + Id(netId));
}

void NetworkClientScene::OnSyncEventMessage(Ref<NetworkMessage> netMsg)
{
    const int32_t hash = static_cast<int32_t>(netMsg->reader->ReadPackedUInt32());
    const NetworkObjectId netId = netMsg->reader->ReadObjectId();
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("sync event " + std::to_string(hash) + " for netId " + Id(netId));
    Ref<NetworkIdentity> identity;
    if (FindIdentity(netId, &identity))
        identity->HandleSyncEvent(hash, netMsg->reader);
    else if (LogFilter::isWarningEnabled())
        NetworkLog::Warning("sync event for unknown netId " + Id(netId));
}

// Here the net id comes first and the hash second, the reverse of remote calls and sync events.
// The reads must keep this order to match the message.
void NetworkClientScene::OnSyncListMessage(Ref<NetworkMessage> netMsg)
{
    const NetworkObjectId netId = netMsg->reader->ReadObjectId();
    const int32_t hash = static_cast<int32_t>(netMsg->reader->ReadPackedUInt32());
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("sync list " + std::to_string(hash) + " for netId " + Id(netId));
    Ref<NetworkIdentity> identity;
    if (FindIdentity(netId, &identity))
        identity->HandleSyncList(hash, netMsg->reader);
    else if (LogFilter::isWarningEnabled())
        NetworkLog::Warning("sync list for unknown netId " + Id(netId));
}

void NetworkClientScene::OnClientAuthority(Ref<NetworkMessage> netMsg)
{
    Ref<ClientAuthorityMessage> msg = Body(s_ClientAuthorityMessage, netMsg);
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("authority over netId " + Id(msg->netId) + " on connection " + std::to_string(netMsg->conn->connectionId()));
    Ref<NetworkIdentity> identity;
    if (FindIdentity(msg->netId, &identity))
        identity->HandleClientAuthority(msg->authority);
}

// Makes an object the local player for a controller id, or remembers the request if the object has
// not been spawned yet.
void NetworkClientScene::OnOwnerMessage(Ref<NetworkMessage> netMsg)
{
    Ref<OwnerMessage> msg = Body(s_OwnerMessage, netMsg);
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("owner of netId " + Id(msg->netId) + " on connection " + std::to_string(netMsg->conn->connectionId()));
    Ref<NetworkPlayerController> previous;
    // The former holder gives up its role before the new one is set. If both are the same object,
    // the opposite order would leave it marked as not local.
    if (netMsg->conn->GetPlayerController(msg->playerControllerId, &previous) && previous->identity.Get() != nullptr)
        previous->identity->SetNotLocalPlayer();
    Ref<NetworkIdentity> identity;
    if (FindIdentity(msg->netId, &identity))
    {
        identity->set_connectionToServer(netMsg->conn);
        identity->SetLocalPlayer(msg->playerControllerId);
        InternalAddPlayer(identity, msg->playerControllerId);
    }
    else
    {
        // The two values are copied because the message object is reused for the next owner
        // message. CheckForOwner picks the entry up after the object has started.
        s_PendingOwners.push_back(PendingOwner{msg->netId, msg->playerControllerId});
    }
}

void NetworkClientScene::OnAnimationClientMessage(Ref<NetworkMessage> netMsg)
{
    NetworkAnimator::OnAnimationClientMessage(std::move(netMsg));
}

void NetworkClientScene::OnAnimationParametersClientMessage(Ref<NetworkMessage> netMsg)
{
    NetworkAnimator::OnAnimationParametersClientMessage(std::move(netMsg));
}

void NetworkClientScene::OnAnimationTriggerClientMessage(Ref<NetworkMessage> netMsg)
{
    NetworkAnimator::OnAnimationTriggerClientMessage(std::move(netMsg));
}

// Fills the client's handler table for one of two roles. An in-process client gets light handlers
// that change visibility or drop table entries. A remote client gets those that create, update and
// destroy objects, along with spawn sequence, owner, sync list and animation messages. Remote
// calls, sync events and animation triggers are handled alike for both.
void NetworkClientScene::RegisterSystemHandlers(Ref<NetworkClient> client, bool localClient)
{
    if (localClient)
    {
        client->RegisterSystemHandler(NetworkMessageType::ObjectDestroy, Handler(&OnLocalClientObjectDestroy, "OnLocalClientObjectDestroy"));
        client->RegisterSystemHandler(NetworkMessageType::ObjectHide, Handler(&OnLocalClientObjectHide, "OnLocalClientObjectHide"));
        client->RegisterSystemHandler(NetworkMessageType::ObjectSpawn, Handler(&OnLocalClientObjectSpawn, "OnLocalClientObjectSpawn"));
        client->RegisterSystemHandler(NetworkMessageType::ObjectSpawnScene, Handler(&OnLocalClientObjectSpawnScene, "OnLocalClientObjectSpawnScene"));
        client->RegisterSystemHandler(NetworkMessageType::LocalClientAuthority, Handler(&OnClientAuthority, "OnClientAuthority"));
    }
    else
    {
        client->RegisterSystemHandler(NetworkMessageType::ObjectSpawn, Handler(&OnObjectSpawn, "OnObjectSpawn"));
        client->RegisterSystemHandler(NetworkMessageType::ObjectSpawnScene, Handler(&OnObjectSpawnScene, "OnObjectSpawnScene"));
        client->RegisterSystemHandler(NetworkMessageType::SpawnFinished, Handler(&OnObjectSpawnFinished, "OnObjectSpawnFinished"));
        client->RegisterSystemHandler(NetworkMessageType::ObjectDestroy, Handler(&OnObjectDestroy, "OnObjectDestroy"));
        // Hiding uses the destroy handler on purpose of effect: an object hidden from a remote
        // client leaves its table and needs a new spawn message to return.
        client->RegisterSystemHandler(NetworkMessageType::ObjectHide, Handler(&OnObjectDestroy, "OnObjectDestroy"));
        client->RegisterSystemHandler(NetworkMessageType::UpdateVars, Handler(&OnUpdateVarsMessage, "OnUpdateVarsMessage"));
        client->RegisterSystemHandler(NetworkMessageType::Owner, Handler(&OnOwnerMessage, "OnOwnerMessage"));
        client->RegisterSystemHandler(NetworkMessageType::SyncList, Handler(&OnSyncListMessage, "OnSyncListMessage"));
        client->RegisterSystemHandler(NetworkMessageType::Animation, Handler(&OnAnimationClientMessage, "OnAnimationClientMessage"));
        client->RegisterSystemHandler(NetworkMessageType::AnimationParameters,
                                      Handler(&OnAnimationParametersClientMessage, "OnAnimationParametersClientMessage"));
        client->RegisterSystemHandler(NetworkMessageType::LocalClientAuthority, Handler(&OnClientAuthority, "OnClientAuthority"));
    }
    client->RegisterSystemHandler(NetworkMessageType::Rpc, Handler(&OnRPCMessage, "OnRPCMessage"));
    client->RegisterSystemHandler(NetworkMessageType::SyncEvent, Handler(&OnSyncEventMessage, "OnSyncEventMessage"));
    client->RegisterSystemHandler(NetworkMessageType::AnimationTrigger, Handler(&OnAnimationTriggerClientMessage, "OnAnimationTriggerClientMessage"));
}

// Returns the statics to their starting values. The reconnect id goes back to -1 and not to 0,
// matching its initializer; the lists, tables and message slots are made anew on their next use.
void NetworkClientScene::ResetForTests()
{
    s_LocalPlayers = nullptr;
    s_ReadyConnection = nullptr;
    s_Ready = false;
    s_IsSpawnFinished = false;
    s_Objects = nullptr;
    s_SpawnableObjects = nullptr;
    s_PendingOwners.clear();
    s_ReconnectId = -1;
    s_ReconnectPeers = nullptr;
    s_SpawnSceneMessage = nullptr;
    s_SpawnSequenceMessage = nullptr;
    s_ObjectIdMessage = nullptr;
    s_SpawnObjectMessage = nullptr;
    s_OwnerMessage = nullptr;
    s_ClientAuthorityMessage = nullptr;
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

// Publishes the class to the script runtime under its script names. Property getters are bound
// with a get_ prefix, and the state fields are marked private and static.
NUVRO_SCRIPT_CLASS(NetworkClientScene, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkClientScene")
{
    constexpr auto kept = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldStatic;
    c.StaticField("s_LocalPlayers", &NetworkClientScene::s_LocalPlayers, kept);
    c.StaticField("s_ReadyConnection", &NetworkClientScene::s_ReadyConnection, kept);
    c.StaticField("s_Ready", &NetworkClientScene::s_Ready, kept);
    c.StaticField("s_IsSpawnFinished", &NetworkClientScene::s_IsSpawnFinished, kept);
    c.StaticField("s_Objects", &NetworkClientScene::s_Objects, kept);
    c.StaticField("s_SpawnableObjects", &NetworkClientScene::s_SpawnableObjects, kept);
    c.StaticField("s_ReconnectId", &NetworkClientScene::s_ReconnectId, kept);
    c.StaticField("s_ReconnectPeers", &NetworkClientScene::s_ReconnectPeers, kept);
    c.Method("get_localPlayers", &NetworkClientScene::localPlayers);
    c.Method("get_ready", &NetworkClientScene::ready);
    c.Method("get_readyConnection", &NetworkClientScene::readyConnection);
    c.Method("get_objects", &NetworkClientScene::objects);
    c.Method("SetNotReady", &NetworkClientScene::SetNotReady);
    // AddPlayer is overloaded, so its address alone is ambiguous; each cast selects one signature.
    // A new overload needs its own line here to be visible to scripts.
    c.Method("AddPlayer", static_cast<bool (*)(int16_t)>(&NetworkClientScene::AddPlayer));
    c.Method("AddPlayer", static_cast<bool (*)(Ref<NetworkConnection>, int16_t)>(&NetworkClientScene::AddPlayer));
    c.Method("AddPlayer", static_cast<bool (*)(Ref<NetworkConnection>, int16_t, Ref<NetworkMessageBase>)>(&NetworkClientScene::AddPlayer));
    c.Method("RemovePlayer", &NetworkClientScene::RemovePlayer);
    c.Method("Ready", &NetworkClientScene::Ready);
    c.Method("ClearLocalPlayers", &NetworkClientScene::ClearLocalPlayers);
    c.Method("HandleClientDisconnect", &NetworkClientScene::HandleClientDisconnect);
    c.Method("ConnectLocalServer", &NetworkClientScene::ConnectLocalServer);
    c.Method("SetLocalObject", &NetworkClientScene::SetLocalObject);
    c.Method("FindLocalObject", &NetworkClientScene::FindLocalObject);
    c.Method("DestroyAllClientObjects", &NetworkClientScene::DestroyAllClientObjects);
    c.Method("RegisterPrefab", &NetworkClientScene::RegisterPrefab);
    c.Method("PrepareSpawnObjects", &NetworkClientScene::PrepareSpawnObjects);
    c.Method("SpawnSceneObject", &NetworkClientScene::SpawnSceneObject);
    c.Method("get_hasReconnectId", &NetworkClientScene::hasReconnectId);
    c.Method("SetReconnectId", &NetworkClientScene::SetReconnectId);
}
