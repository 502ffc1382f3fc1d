#pragma once
// The server side of the package: one process-wide server over a host (whose events it
// takes through a nested adapter), the handlers of its clients' messages, sending to all
// clients or to the observers of an object, the table of the objects it has spawned with
// their per-frame state updates, and players, readiness, spawning and destruction. Every
// entry point is class-wide and acts on the one instance, made on first use.

#include <cstdint>
#include <unordered_set>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/Networking/NetworkHostServer.h"
#include "ScriptApi/Networking/NetworkIds.h"
#include "ScriptApi/Networking/NetworkObjectTable.h"

namespace NuvroEngine::Networking
{
namespace Match
{
class MatchConnectionInfo;
}
class NetworkClient;
class NetworkConnection;
class NetworkIdentity;
class NetworkLocalClient;
class NetworkLocalClientConnection;
class NetworkLocalServerConnection;
class NetworkMessage;
class NetworkMessageBase;
class NetworkPlayerController;
class PeerInfoMessage;
class NetworkServer;
class NetworkWriter;
class RemovePlayerMessage;

class NetworkServer : public ScriptRuntime::Object
{
public:
    using ConnectionList = System::Collections::Generic::List<Ref<NetworkConnection>>;
    // Every this many object updates, entries whose object is gone leave the table.
    static constexpr int32_t kSweepInterval = 100;
    // The largest writer SendWriterToReadyObservers sends.
    static constexpr int32_t kMaxWriterBytes = 32767;
    // Player controller ids above this are refused; above kQuietControllerIds they warn.
    static constexpr int16_t kMaxControllerId = 32;
    static constexpr int16_t kQuietControllerIds = 16;
    // Hide flags of objects that are never spawnable scene objects.
    static constexpr int32_t kHideFlagsDontSave = 8;
    static constexpr int32_t kHideFlagsHideAndDontSave = 61;

    // The host whose hooks call back into its server.
    class NetworkServerHostAdapter : public NetworkHostServer
    {
    public:
        void ctor(Ref<NetworkServer> owner);
        void OnConnectError(int32_t connectionId, uint8_t error) override;
        void OnDataError(Ref<NetworkConnection> conn, uint8_t error) override;
        void OnDisconnectError(Ref<NetworkConnection> conn, uint8_t error) override;
        void OnConnected(Ref<NetworkConnection> conn) override;
        void OnDisconnected(Ref<NetworkConnection> conn) override;
        void OnData(Ref<NetworkConnection> conn, int32_t receivedSize, int32_t channelId) override;

        // Not counted: the server owns its adapter.
        NetworkServer* m_Owner;
    };

    void ctor();

    static Ref<NetworkServer> instance();
    static void Shutdown();
    static void Update();
    static bool active() { return s_Active; }
    static bool localClientActive();
    static Ref<ConnectionList> localConnections();
    static Ref<NetworkObjectTable::ObjectDictionary> objects();
    static Ref<ConnectionList> connections();
    static Ref<NetworkHandlerTable::HandlerDictionary> handlers();
    static Ref<HostTopology> hostTopology();
    static int32_t listenPort();
    static int32_t serverHostId();
    static void set_useWebSockets(bool value);
    static int32_t channelCount();
    // Set from the topology's packet size when the handlers are registered.
    static uint16_t maxPacketSize() { return s_MaxPacketSize; }

    static bool Configure(Ref<ConnectionConfig> config, int32_t maxConnections);
    static bool Configure(Ref<HostTopology> topology);
    static bool Listen(int32_t port);
    static bool Listen(Ref<System::String> ipAddress, int32_t port);
    static void ListenRelay(Ref<System::String> relayIp, int32_t relayPort, MatchNetworkId networkId, MatchSourceId sourceId, MatchNodeId nodeId);
    static void RegisterHandler(int16_t msgType, Ref<NetworkMessageCallback> handler);
    static Ref<NetworkConnection> FindConnection(int32_t connectionId);

    // Sending; each is true when every send succeeded unless its comment says otherwise.
    static bool SendToAll(int16_t msgType, Ref<NetworkMessageBase> msg);
    // With no object: every ready connection, and true whatever the sends gave.
    static bool SendToReady(Ref<NuvroEngine::GameObject> contextObj, int16_t msgType, Ref<NetworkMessageBase> msg);
    static bool SendToAllObservers(Ref<NuvroEngine::GameObject> contextObj, int16_t msgType, Ref<NetworkMessageBase> msg);
    // A writer of more than 32767 bytes raises.
    static void SendWriterToReadyObservers(Ref<NuvroEngine::GameObject> contextObj, Ref<NetworkWriter> writer, int32_t channelId);
    static void SendBytesToReadyObservers(Ref<NuvroEngine::GameObject> contextObj, Ref<ByteArray> bytes, int32_t numBytes, int32_t channelId);
    // The same for an identity in hand, as its own state pass sends.
    static void SendWriterToReadyObserversOf(NetworkIdentity* identity, Ref<NetworkWriter> writer, int32_t channelId);
    static bool SendScriptChannels(Ref<NetworkConnection> conn);

    // Host migration: a client whose host was lost serves the objects its client scene
    // knows and joins as the in-process client; none when a server runs already or no
    // client is active.
    static Ref<NetworkClient> StartAsNewHost(Ref<NetworkClient> oldClient, int32_t port, Ref<Match::MatchConnectionInfo> match, int32_t oldConnectionId,
                                             Ref<ScriptRuntime::Array<Ref<PeerInfoMessage>>> peers);

    // The host's in-process client: one local connection at most, with connection id 0.
    static int32_t AddLocalClient(Ref<NetworkLocalClient> localClient);
    static void RemoveLocalClient(Ref<NetworkConnection> localClientConnection);
    // A frame from the in-process client, dispatched at once on the server's connection
    // object for that client; false without a handler or a local connection.
    static bool InvokeBytes(Ref<NetworkLocalServerConnection> conn, Ref<ByteArray> bytes, int32_t numBytes, int32_t channelId);
    static bool InvokeHandlerOnServer(Ref<NetworkLocalServerConnection> conn, int16_t msgType, Ref<NetworkMessageBase> msg, int32_t channelId);
    // The in-process client starts every object the server already has.
    static void ActivateInProcessClient();
    static Ref<NetworkLocalClientConnection> localConnection();

    // Players, readiness, spawning.
    static bool TryGetObjectIdentity(Ref<NuvroEngine::GameObject> go, Ref<NetworkIdentity>* identity);
    static Ref<NuvroEngine::GameObject> FindLocalObject(NetworkObjectId netId);
    static void RecordServerObject(NetworkObjectId netId, Ref<NuvroEngine::GameObject> obj);
    static bool CheckControllerId(Ref<NetworkConnection> conn, int16_t playerControllerId);
    static bool AddPlayerForConnection(Ref<NetworkConnection> conn, Ref<NuvroEngine::GameObject> player, int16_t playerControllerId);
    static bool ReplacePlayer(Ref<NetworkConnection> conn, Ref<NuvroEngine::GameObject> player, int16_t playerControllerId);
    static void SetClientReady(Ref<NetworkConnection> conn);
    static void SetClientNotReady(Ref<NetworkConnection> conn);
    static void SetAllClientsNotReady();
    static void Spawn(Ref<NuvroEngine::GameObject> obj);
    static bool SpawnOwnedBy(Ref<NuvroEngine::GameObject> obj, Ref<NetworkConnection> conn);
    static bool SpawnObjects();
    static bool IsSpawnableSceneObject(Ref<NetworkIdentity> identity);
    static void SendSpawn(Ref<NetworkIdentity> identity, Ref<NetworkConnection> conn);
    static void ShowTo(Ref<NetworkIdentity> identity, Ref<NetworkConnection> conn);
    static void HideFrom(Ref<NetworkIdentity> identity, Ref<NetworkConnection> conn);
    static void Destroy(Ref<NuvroEngine::GameObject> obj);
    static void DestroyObject(Ref<NetworkIdentity> identity, bool destroyServerObject);
    static void DestroyPlayersForConnection(Ref<NetworkConnection> conn);

    // Host hooks, called by the adapter.
    void OnConnected(Ref<NetworkConnection> conn);
    void OnDisconnected(Ref<NetworkConnection> conn);
    void OnData(Ref<NetworkConnection> conn, int32_t receivedSize, int32_t channelId);
    void OnConnectError(uint8_t error);
    void OnDataError(Ref<NetworkConnection> conn, uint8_t error);
    void OnDisconnectError(Ref<NetworkConnection> conn, uint8_t error);

    // The handlers of the nine message types the server registers when it starts
    // listening; the transform and animator ones hand their messages to those components.
    static void OnClientReadyMessage(Ref<NetworkMessage> netMsg);
    static void OnCommandMessage(Ref<NetworkMessage> netMsg);
    static void OnRemovePlayerMessage(Ref<NetworkMessage> netMsg);
    static void OnClientTransformMessage(Ref<NetworkMessage> netMsg);
    static void OnClientChildTransformMessage(Ref<NetworkMessage> netMsg);
    static void OnAnimationServerMessage(Ref<NetworkMessage> netMsg);
    static void OnAnimationParametersServerMessage(Ref<NetworkMessage> netMsg);
    static void OnAnimationTriggerServerMessage(Ref<NetworkMessage> netMsg);
    static void OnFragmentMessage(Ref<NetworkMessage> netMsg);

    int32_t updateCount() const { return m_UpdateCount; }
    Ref<NetworkServerHostAdapter> host() const { return m_Host; }
    Ref<NetworkObjectTable> objectTable() const { return m_Objects; }

    static void ResetForTests();

    bool m_LocalClientActive;
    Ref<NetworkLocalClientConnection> m_LocalConnection;
    Ref<ConnectionList> m_LocalConnections;
    Ref<NetworkObjectTable> m_Objects;
    Ref<NetworkServerHostAdapter> m_Host;
    float m_MaxDelay;
    std::unordered_set<NetworkObjectId> m_RemoveIds;
    int32_t m_UpdateCount;

    static Ref<NetworkServer> s_Instance;
    static bool s_Active;
    static uint16_t s_MaxPacketSize;
    static Ref<RemovePlayerMessage> s_RemovePlayerMessage;

private:
    static bool OpenHost(Ref<System::String> ipAddress, int32_t port);
    static void RegisterBuiltInHandlers();
    static void SendBytesToObserversOf(NetworkIdentity* identity, NuvroEngine::Object* contextObj, const Ref<ByteArray>& bytes, int32_t numBytes,
                                       int32_t channelId);
    void DispatchError(Ref<NetworkConnection> conn, uint8_t error);
    void UpdateObjects();
    static void FinishPlayer(Ref<NetworkConnection> conn, Ref<NetworkIdentity> identity, Ref<NuvroEngine::GameObject> player,
                             Ref<NetworkPlayerController> controller);
    static bool SetupInProcessPlayer(Ref<NetworkConnection> conn, Ref<NetworkIdentity> identity, Ref<NetworkPlayerController> controller);
    static void AnnouncePlayer(Ref<NetworkConnection> conn, Ref<NetworkIdentity> identity, Ref<NuvroEngine::GameObject> player);
};
} // namespace NuvroEngine::Networking
