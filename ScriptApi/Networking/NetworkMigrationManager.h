#pragma once
// Lets a peer-hosted game survive the loss of its host. While the game runs the host
// sends every client the list of peers and the objects each owns (type 11) and every
// change of client authority (type 18). When the host is lost each client deactivates
// and parks those objects; one client becomes the new host over the objects it knows and
// the others reconnect to it, announcing their old players (type 47), which the new host
// reactivates and re-attaches. A reconnect is taken only from the address the peer list
// recorded for its old connection, and each old connection is claimed by one new
// connection only.

#include <cstdint>
#include <unordered_map>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/Networking/NetworkIds.h"

namespace NuvroEngine::Networking
{
namespace Match
{
class MatchConnectionInfo;
}
class NetworkClient;
class NetworkConnection;
class NetworkIdentity;
class NetworkMessage;
class NetworkReader;
class PeerInfoMessage;
class PeerListMessage;

// One object kept for re-attachment; controller id -1 for an owned object that is not a
// player.
class ParkedObjectEntry : public ScriptRuntime::Object
{
public:
    NetworkObjectId netId;
    int16_t playerControllerId;
    Ref<NuvroEngine::GameObject> obj;
};

class ParkedObjectList : public ScriptRuntime::Object
{
public:
    void ctor() { entries = ScriptRuntime::New<System::Collections::Generic::List<Ref<ParkedObjectEntry>>>(); }
    Ref<System::Collections::Generic::List<Ref<ParkedObjectEntry>>> entries;
};

class NetworkMigrationManager : public NuvroEngine::NovaBehaviour
{
public:
    using PeerArray = ScriptRuntime::Array<Ref<PeerInfoMessage>>;
    using ParkedDictionary = System::Collections::Generic::Dictionary<int32_t, Ref<ParkedObjectList>>;
    // Connection ids at or above this are never chosen as the new host.
    static constexpr int32_t kNoChosenPeer = 50000;
    // The address the host lists for its own in-process client.
    static constexpr const char* kHostAddress = "host";

    void ctor();

    bool migrationEnabled() const { return m_MigrationEnabled; }
    void set_migrationEnabled(bool value) { m_MigrationEnabled = value; }
    bool showPanel() const { return m_ShowPanel; }
    void set_showPanel(bool value) { m_ShowPanel = value; }
    int32_t panelLeft() const { return m_PanelLeft; }
    void set_panelLeft(int32_t value) { m_PanelLeft = value; }
    int32_t panelTop() const { return m_PanelTop; }
    void set_panelTop(int32_t value) { m_PanelTop = value; }
    Ref<NetworkClient> client() const;
    bool chosenAsNewHost() const { return m_ChosenAsNewHost; }
    void set_chosenAsNewHost(bool value) { m_ChosenAsNewHost = value; }
    bool awaitingReconnect() const { return m_AwaitingReconnect; }
    void set_awaitingReconnect(bool value) { m_AwaitingReconnect = value; }
    bool hostLost() const { return m_HostLost; }
    bool hostStopped() const { return m_HostStopped; }
    Ref<Match::MatchConnectionInfo> matchInfo() const;
    int32_t connectionIdOnOldHost() const { return m_ConnectionIdOnOldHost; }
    Ref<System::String> chosenHostAddress() const { return m_ChosenHostAddress; }
    void set_chosenHostAddress(Ref<System::String> value) { m_ChosenHostAddress = std::move(value); }
    Ref<PeerArray> peers() const;
    Ref<ParkedDictionary> parkedObjects() const { return m_ParkedObjects; }

    void Initialize(Ref<NetworkClient> newClient, Ref<Match::MatchConnectionInfo> newMatchInfo);
    void BroadcastPeerList();
    bool HandleHostLossAsClient(Ref<NetworkConnection> conn);
    void HandleHostStopAsHost();
    bool TakeOverAsHost(int32_t port);
    void Reset(int32_t reconnectId);
    void Reset() { Reset(-1); }

    void ParkObject(Ref<NuvroEngine::GameObject> obj, int32_t connectionId, NetworkObjectId netId, int16_t playerControllerId);
    Ref<NuvroEngine::GameObject> FindParkedObject(int32_t connectionId, NetworkObjectId netId, int16_t playerControllerId);
    void DropParkedObjects(int32_t connectionId);
    void ParkPeerObjects();
    bool ReattachObject(Ref<NetworkConnection> newConnection, Ref<NuvroEngine::GameObject> oldObject, int32_t oldConnectionId);
    bool ReattachPlayer(Ref<NetworkConnection> newConnection, Ref<NuvroEngine::GameObject> oldPlayer, int32_t oldConnectionId,
                                      int16_t playerControllerId);

    // Hooks, in slot order.
    virtual void OnHostLost(Ref<NetworkConnection> conn, int32_t* sceneAction);
    virtual void OnHostStopping() {}
    virtual void OnReattachPlayer(Ref<NetworkConnection> newConnection, Ref<NuvroEngine::GameObject> oldPlayer, int32_t oldConnectionId,
                                         int16_t playerControllerId);
    virtual void OnReattachPlayer(Ref<NetworkConnection> newConnection, Ref<NuvroEngine::GameObject> oldPlayer, int32_t oldConnectionId,
                                         int16_t playerControllerId, Ref<NetworkReader> extraMessageReader);
    virtual void OnReattachObject(Ref<NetworkConnection> newConnection, Ref<NuvroEngine::GameObject> oldObject, int32_t oldConnectionId);
    virtual void OnPeerListReceived(Ref<PeerListMessage> list);
    virtual void OnPeerAuthorityChanged(Ref<NuvroEngine::GameObject> go, int32_t connectionId, bool authorityState);
    virtual bool ChooseNewHost(Ref<PeerInfoMessage>* chosen, bool* isThisPeer);

    void OnGUI();
    // The panel's controls; tests record them.
    virtual void DrawLabel(Rect position, Ref<System::String> text);
    virtual bool DrawButton(Rect position, Ref<System::String> text);
    virtual Ref<System::String> DrawTextField(Rect position, Ref<System::String> text);

    bool m_MigrationEnabled;
    bool m_ShowPanel;
    int32_t m_PanelLeft;
    int32_t m_PanelTop;
    Ref<NetworkClient> m_Client;
    bool m_ChosenAsNewHost;
    bool m_AwaitingReconnect;
    bool m_HostLost;
    bool m_HostStopped;
    Ref<Match::MatchConnectionInfo> m_MatchInfo;
    int32_t m_ConnectionIdOnOldHost;
    Ref<System::String> m_ChosenHostAddress;
    Ref<PeerInfoMessage> m_ChosenPeer;
    Ref<PeerListMessage> m_PeerListBuffer;
    Ref<PeerArray> m_Peers;
    Ref<ParkedDictionary> m_ParkedObjects;
    // Old connection id -> the id of the new connection that reconnected for it.
    std::unordered_map<int32_t, int32_t> m_ReconnectedBy;

private:
    void OnPeerList(Ref<NetworkMessage> netMsg);
    void OnPeerAuthority(Ref<NetworkMessage> netMsg);
    void OnReconnect(Ref<NetworkMessage> netMsg);
    void SendAuthorityChange(Ref<NetworkConnection> conn, Ref<NetworkIdentity> identity, bool authorityState);
    bool ReconnectAllowed(const Ref<NetworkConnection>& conn, int32_t oldConnectionId);
    bool CheckReattach(int32_t oldConnectionId, const char* what);
    void HostPanel();
    void ClientPanel();
    void LastButton(Rect position);
};
} // namespace NuvroEngine::Networking
