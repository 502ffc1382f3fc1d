/*
 * Keeps client scene state in static members, so every NetworkClient in the process reads and
 * changes the same players, objects and ready flag. RegisterSystemHandlers fills one client's
 * table with the local or the remote set of handlers, and messages then reach the static On
 * methods through that table. Adding a player without naming a connection needs a ready connection
 * first; naming one makes it the ready connection. An owner notice that comes before its object
 * waits in a list until the spawn applies it. While a reconnect id is set, adding a player sends
 * reconnect messages instead of an add request, and the id is then cleared.
 */
#pragma once
// The client's view of the networked world, class-wide for the process: the local players
// by controller id, readiness, the objects the server announced (made from prefabs, spawn
// callbacks or inactive scene objects), and the handlers of the server's spawn, destroy,
// hide, state, call, ownership and authority messages. A spawn sequence (message 12 state
// 0, the spawns, message 12 state 1) postpones the objects' client start to its end.

#include <cstdint>
#include <vector>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/Networking/NetworkIds.h"
#include "ScriptApi/Networking/NetworkObjectTable.h"

namespace NuvroEngine::Networking
{
class NetworkClient;
class NetworkConnection;
class NetworkIdentity;
class NetworkLocalClient;
class NetworkMessage;
class NetworkMessageBase;
class NetworkPlayerController;
class ClientAuthorityMessage;
class ObjectIdMessage;
class OwnerMessage;
class PeerInfoMessage;
class SpawnObjectMessage;
class SpawnSceneObjectMessage;
class SpawnSequenceMessage;

class NetworkClientScene : public ScriptRuntime::Object
{
public:
    using PlayerList = System::Collections::Generic::List<Ref<NetworkPlayerController>>;
    using SpawnableDictionary = System::Collections::Generic::Dictionary<NetworkSceneObjectId, Ref<NetworkIdentity>>;
    using PeerArray = ScriptRuntime::Array<Ref<PeerInfoMessage>>;
    // An owner notice whose object has not spawned yet. A notice for net id 9 and controller 0
    // stays in the list until object 9 spawns; that object then becomes the local player of
    // controller 0 and the entry goes.
    struct PendingOwner
    {
        NetworkObjectId netId;
        int16_t playerControllerId;
    };
    // Controller ids above this are refused; above kQuietControllerIds they warn.
    static constexpr int16_t kMaxControllerId = 32;
    static constexpr int16_t kQuietControllerIds = 16;

    static Ref<PlayerList> localPlayers();
    static bool ready() { return s_Ready; }
    static Ref<NetworkConnection> readyConnection() { return s_ReadyConnection; }
    static bool isSpawnFinished() { return s_IsSpawnFinished; }
    static Ref<NetworkObjectTable::ObjectDictionary> objects();
    static Ref<NetworkObjectTable> objectTable();
    // An entry leaves when its scene object is spawned and comes back when the server destroys
    // that object, so one scene id can be spawned again under a new net id.
    static Ref<SpawnableDictionary> spawnableObjects();
    // Returns the live list, not a copy: handling an owner or spawn message while iterating over
    // it can invalidate the iterators.
    static const std::vector<PendingOwner>& pendingOwners() { return s_PendingOwners; }
    static int32_t reconnectId() { return s_ReconnectId; }
    // Only -1 means that no reconnection is pending; 0 counts as a real id.
    static bool hasReconnectId() { return s_ReconnectId != -1; }

    // Clears the flag alone: s_ReadyConnection keeps its value, so readyConnection() may still
    // return a connection while ready() is false.
    static void SetNotReady() { s_Ready = false; }
    static bool AddPlayer(int16_t playerControllerId);
    static bool AddPlayer(Ref<NetworkConnection> readyConn, int16_t playerControllerId);
    static bool AddPlayer(Ref<NetworkConnection> readyConn, int16_t playerControllerId, Ref<NetworkMessageBase> extraMessage);
    static bool RemovePlayer(int16_t playerControllerId);
    // True only on the change to ready: a second call with the same connection returns false and
    // sends no second Ready message.
    static bool Ready(Ref<NetworkConnection> conn);
    static void ClearLocalPlayers();
    static void HandleClientDisconnect(Ref<NetworkConnection> conn);
    static void InternalAddPlayer(Ref<NetworkIdentity> view, int16_t playerControllerId);
    static Ref<NetworkLocalClient> ConnectLocalServer();
    static Ref<NetworkLocalClient> ConnectLocalServerWithoutConnectMessage();

    static void SetLocalObject(NetworkObjectId netId, Ref<NuvroEngine::GameObject> obj);
    static Ref<NuvroEngine::GameObject> FindLocalObject(NetworkObjectId netId);
    static void DestroyAllClientObjects();
    static void RegisterPrefab(Ref<NuvroEngine::GameObject> prefab);
    static void PrepareSpawnObjects();
    static Ref<NetworkIdentity> SpawnSceneObject(NetworkSceneObjectId sceneId);

    // The players to reclaim come from the entry of peers whose connection id equals
    // newReconnectId; other entries are passed over.
    static void SetReconnectId(int32_t newReconnectId, Ref<PeerArray> peers);
    static bool SendReconnectMessage(Ref<NetworkMessageBase> extraMessage);

    static void RegisterSystemHandlers(Ref<NetworkClient> client, bool localClient);

    // The handlers.
    static void OnObjectSpawn(Ref<NetworkMessage> netMsg);
    static void OnObjectSpawnScene(Ref<NetworkMessage> netMsg);
    // Takes both ends of the sequence in spite of its name; the state in the message tells them
    // apart.
    static void OnObjectSpawnFinished(Ref<NetworkMessage> netMsg);
    // Also serves the hide message on a remote client. A scene object is deactivated and made
    // spawnable again.
    static void OnObjectDestroy(Ref<NetworkMessage> netMsg);
    static void OnLocalClientObjectDestroy(Ref<NetworkMessage> netMsg);
    static void OnLocalClientObjectHide(Ref<NetworkMessage> netMsg);
    static void OnLocalClientObjectSpawn(Ref<NetworkMessage> netMsg);
    static void OnLocalClientObjectSpawnScene(Ref<NetworkMessage> netMsg);
    static void OnUpdateVarsMessage(Ref<NetworkMessage> netMsg);
    static void OnRPCMessage(Ref<NetworkMessage> netMsg);
    static void OnSyncEventMessage(Ref<NetworkMessage> netMsg);
    static void OnSyncListMessage(Ref<NetworkMessage> netMsg);
    static void OnClientAuthority(Ref<NetworkMessage> netMsg);
    static void OnOwnerMessage(Ref<NetworkMessage> netMsg);
    // The animator's client handlers take their messages and do nothing more until that
    // component exists.
    static void OnAnimationClientMessage(Ref<NetworkMessage> netMsg);
    static void OnAnimationParametersClientMessage(Ref<NetworkMessage> netMsg);
    static void OnAnimationTriggerClientMessage(Ref<NetworkMessage> netMsg);

    static void ResetForTests();

    static Ref<PlayerList> s_LocalPlayers;
    static Ref<NetworkConnection> s_ReadyConnection;
    static bool s_Ready;
    static bool s_IsSpawnFinished;
    static Ref<NetworkObjectTable> s_Objects;
    static Ref<SpawnableDictionary> s_SpawnableObjects;
    static std::vector<PendingOwner> s_PendingOwners;
    static int32_t s_ReconnectId;
    static Ref<PeerArray> s_ReconnectPeers;
    // One body of each kind, read into by every handler of its message.
    static Ref<SpawnSceneObjectMessage> s_SpawnSceneMessage;
    static Ref<SpawnSequenceMessage> s_SpawnSequenceMessage;
    // The next message of the same kind overwrites the body, so copy out any value needed after
    // the handler returns.
    static Ref<ObjectIdMessage> s_ObjectIdMessage;
    static Ref<SpawnObjectMessage> s_SpawnObjectMessage;
    static Ref<OwnerMessage> s_OwnerMessage;
    static Ref<ClientAuthorityMessage> s_ClientAuthorityMessage;

private:
    static void ApplySpawnPayload(Ref<NetworkIdentity> identity, Vector3 position, Ref<ScriptRuntime::Array<uint8_t>> payload, NetworkObjectId netId,
                                  Ref<NuvroEngine::GameObject> newGameObject, Ref<NetworkMessage> msg);
    static void CheckForOwner(Ref<NetworkIdentity> identity);
    static bool FindIdentity(NetworkObjectId netId, Ref<NetworkIdentity>* identity);
    static Ref<NetworkLocalClient> MakeLocalClient(bool generateConnectMsg);
};
} // namespace NuvroEngine::Networking
