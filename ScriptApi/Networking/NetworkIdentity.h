#pragma once
// The component that makes a game object networked: its network-wide id, the prefab or
// scene id it was made from, the roles it took on this device, its authority and the
// connections it belongs to, its networked behaviours, the connections that observe it
// on the server and the sending of their changed state. Received remote calls go through
// it to the behaviour that declared their handler.

#include <cstdint>
#include <unordered_set>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptDelegate.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/Networking/NetworkBehaviour.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkIds.h"

namespace NuvroEngine::Networking
{
class NetworkMessage;
class NetworkReader;
class NetworkWriter;

class NetworkIdentity : public NuvroEngine::NovaBehaviour
{
public:
    using BehaviourArray = ScriptRuntime::Array<Ref<NetworkBehaviour>>;
    using ConnectionList = System::Collections::Generic::List<Ref<NetworkConnection>>;
    using AuthorityCallback = ScriptRuntime::Delegate<void(Ref<NetworkConnection>, Ref<NetworkIdentity>, bool)>;

    void ctor() { m_PlayerControllerId = -1; }

    NetworkSceneObjectId sceneId() const { return m_SceneId; }
    NetworkAssetId assetId() const { return m_AssetId; }
    bool serverOnly() const { return m_ServerOnly; }
    void set_serverOnly(bool value) { m_ServerOnly = value; }
    bool localPlayerAuthority() const { return m_LocalPlayerAuthority; }
    void set_localPlayerAuthority(bool value) { m_LocalPlayerAuthority = value; }
    bool isClient() const { return m_IsClient; }
    // The server flag, and only while the server is active.
    bool isServer() const;
    bool hasAuthority() const { return m_HasAuthority; }
    NetworkObjectId netId() const { return m_NetId; }
    bool isLocalPlayer() const { return m_IsLocalPlayer; }
    Ref<NetworkConnection> connectionToServer() const { return m_ConnectionToServer; }
    void set_connectionToServer(Ref<NetworkConnection> conn) { m_ConnectionToServer = std::move(conn); }
    Ref<NetworkConnection> connectionToClient() const { return m_ConnectionToClient; }
    int16_t playerControllerId() const { return m_PlayerControllerId; }
    Ref<NetworkConnection> clientAuthorityOwner() const { return m_ClientAuthorityOwner; }
    // None before the object started on the server.
    Ref<ConnectionList> observers() const { return m_Observers; }
    bool markedForReset() const { return m_Reset; }

    static NetworkObjectId GetNextNetworkId();
    static void AddNetworkId(NetworkObjectId id);
    void SetNetworkInstanceId(NetworkObjectId id);
    void ForceSceneId(int32_t newSceneId) { m_SceneId = NetworkSceneObjectId::Of(static_cast<uint32_t>(newSceneId)); }
    // A valid id that differs is kept, with a warning.
    void SetDynamicAssetId(NetworkAssetId newAssetId);

    void OnStartServer(bool allowNonZeroNetId);
    void OnStartClient();
    void UpdateClientServer(bool isClientFlag, bool isServerFlag);
    void OnNetworkDestroy();
    void MarkForReset() { m_Reset = true; }
    void Reset();
    // The engine's destruction message: a spawned object leaves the network with it.
    void OnDestroy();

    void SetLocalPlayer(int16_t localPlayerControllerId);
    void SetNotLocalPlayer();
    void SetConnectionToClient(Ref<NetworkConnection> conn, int16_t newPlayerControllerId);

    void ForceAuthority(bool authority);
    void HandleClientAuthority(bool authority);
    void SetClientOwner(Ref<NetworkConnection> conn);
    void ClearClientOwner() { m_ClientAuthorityOwner = nullptr; }
    bool AssignClientAuthority(Ref<NetworkConnection> conn);
    bool RemoveClientAuthority(Ref<NetworkConnection> conn);
    static void set_clientAuthorityCallback(AuthorityCallback callback);

    void HandleCommand(int32_t cmdHash, Ref<NetworkReader> reader);
    void HandleRPC(int32_t cmdHash, Ref<NetworkReader> reader);
    void HandleSyncEvent(int32_t cmdHash, Ref<NetworkReader> reader);
    void HandleSyncList(int32_t cmdHash, Ref<NetworkReader> reader);
    bool GetInvokeComponent(int32_t cmdHash, ScriptRuntime::Class* invokeClass, Ref<NetworkBehaviour>* invokeComponent);

    // Observers and replication.
    void AddObserver(Ref<NetworkConnection> conn);
    void RemoveObserver(Ref<NetworkConnection> conn);
    void RemoveObserverInternal(Ref<NetworkConnection> conn);
    void ClearObservers();
    bool OnCheckObserver(Ref<NetworkConnection> conn);
    void OnSetLocalVisibility(bool visible);
    void RebuildObservers(bool initialize);
    void UpdateState();
    void SerializeInitialState(Ref<NetworkWriter> writer);
    void OnUpdateVars(Ref<NetworkReader> reader, bool initialState, Ref<NetworkMessage> message);
    Ref<BehaviourArray> GetBehavioursForChannel(int32_t channelId, bool initialState);
    // The cached behaviours, looked up on first need.
    Ref<BehaviourArray> GetBehaviours();

    // The per-frame entry of the whole package, called by the transport module.
    static void NNetStaticUpdate();

    static void ResetForTests();
    // Writes a failure caught around a call into a behaviour, whatever the log level.
    static void LogCaughtFailure(const ScriptRuntime::ScriptException& failure);

    NetworkSceneObjectId m_SceneId;
    NetworkAssetId m_AssetId;
    bool m_ServerOnly;
    bool m_LocalPlayerAuthority;
    bool m_IsClient;
    bool m_IsServer;
    bool m_HasAuthority;
    NetworkObjectId m_NetId;
    bool m_IsLocalPlayer;
    Ref<NetworkConnection> m_ConnectionToServer;
    Ref<NetworkConnection> m_ConnectionToClient;
    int16_t m_PlayerControllerId;
    Ref<BehaviourArray> m_NetworkBehaviours;
    std::unordered_set<int32_t> m_ObserverConnections;
    Ref<ConnectionList> m_Observers;
    Ref<NetworkConnection> m_ClientAuthorityOwner;
    bool m_Reset;

    static uint32_t s_NextNetworkId;
    static Ref<NetworkWriter> s_UpdateWriter;
    static AuthorityCallback s_ClientAuthorityCallback;

private:
    void CacheBehaviours();
    void HandleRemoteCall(int32_t cmdHash, NetworkInvokeKind kind, Ref<NetworkReader> reader);
    void ReplaceObservers(Ref<ConnectionList> connections);
};
} // namespace NuvroEngine::Networking
