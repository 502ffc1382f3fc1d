/*
 * Carries a game over from a lost host to a new one, driven by messages, host-loss calls and an
 * immediate-mode panel. While the game runs, the server side builds peer lists and OnPeerList and
 * OnPeerAuthority keep the client's copy in m_Peers current. On host loss, the objects named in
 * m_Peers are parked in m_ParkedObjects under their owner's old connection id. TakeOverAsHost or a
 * reconnect then follows, and OnReconnect matches arriving messages with parked objects before
 * calling the re-attach hooks. The old connection id links all these steps, so it must be used
 * before Reset sets it back to -1.
 */
#include "ScriptApi/Networking/NetworkMigrationManager.h"

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/IMGUIModule/GUI.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkHandlerTable.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkManager.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkServer.h"
#include "ScriptApi/Networking/SystemMessages.h"
#include "ScriptApi/NetworkingModule/MatchRecords.h"

namespace NuvroEngine::Networking
{
namespace
{
// Platform value on which both host-loss handlers give up with an error and both panels show a
// notice instead of their buttons.
constexpr int32_t kRestrictedPlatform = 17;
// The host's messages to its clients: the peer list and a change of client authority.
constexpr int16_t kPeerListType = 11;
constexpr int16_t kPeerAuthorityType = 18;
// Shared by the labels and the full-width buttons, so the panel lines up as one column.
constexpr float kLabelWidth = 200.0f;
constexpr float kLabelHeight = 40.0f;
constexpr float kButtonHeight = 20.0f;

// Asks the engine's own object conversion instead of comparing the pointer with null. Callers use
// it before they dereference a game object or an identity.
bool Present(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

bool OnRestrictedPlatform()
{
    return static_cast<int32_t>(NuvroEngine::Application::platform()) == kRestrictedPlatform;
}

Ref<System::String> Text(const std::string& text)
{
    return System::String::New(text);
}

// Tests the log level here so that callers need not. The text is built by the caller in any case,
// even when errors are switched off.
void Error(const std::string& text)
{
    if (LogFilter::isErrorEnabled())
        NetworkLog::Error(text);
}
} // namespace

void NetworkMigrationManager::ctor()
{
    m_MigrationEnabled = true;
    m_ShowPanel = true;
    m_PanelLeft = 10;
    m_PanelTop = 300;
    // -1 means that no peer list has told this peer its connection id. HandleHostLossAsClient and
    // OnGUI both test for it.
    m_ConnectionIdOnOldHost = -1;
    m_ChosenPeer = ScriptRuntime::New<PeerInfoMessage>();
    // Allocated once and handed to ReadMessage for each arriving list, so OnPeerList never has to
    // create a message.
    m_PeerListBuffer = ScriptRuntime::New<PeerListMessage>();
    m_ParkedObjects = ScriptRuntime::New<ParkedDictionary>();
}

Ref<NetworkClient> NetworkMigrationManager::client() const
{
    return m_Client;
}

Ref<Match::MatchConnectionInfo> NetworkMigrationManager::matchInfo() const
{
    return m_MatchInfo;
}

Ref<NetworkMigrationManager::PeerArray> NetworkMigrationManager::peers() const
{
    return m_Peers;
}

// Ties this manager to a client and must run before that client can receive peer lists. newClient
// must not be null, because handlers are registered on it at once; newMatchInfo may be null, which
// TakeOverAsHost allows for.
void NetworkMigrationManager::Initialize(Ref<NetworkClient> newClient, Ref<Match::MatchConnectionInfo> newMatchInfo)
{
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("NetworkMigrationManager initialised");
    m_Client = newClient;
    m_MatchInfo = std::move(newMatchInfo);
    newClient->RegisterSystemHandler(kPeerListType,
                                     NetworkMessageCallback::Of(this, &NetworkMigrationManager::OnPeerList, "OnPeerList"));
    newClient->RegisterSystemHandler(kPeerAuthorityType,
                                     NetworkMessageCallback::Of(this, &NetworkMigrationManager::OnPeerAuthority, "OnPeerAuthority"));
    // Makes authority changes reach SendAuthorityChange, which passes them on to the clients.
    // Without it their peer lists would go stale between two full broadcasts.
    NetworkIdentity::set_clientAuthorityCallback(NetworkIdentity::AuthorityCallback(this, &NetworkMigrationManager::SendAuthorityChange));
}

// Called back by NetworkIdentity. Both conn and identity are dereferenced without a test, so they
// must be set. The message names the owner by connection id, which the receivers look up in their
// own m_Peers.
void NetworkMigrationManager::SendAuthorityChange(Ref<NetworkConnection> conn, Ref<NetworkIdentity> identity, bool authorityState)
{
    Ref<PeerAuthorityMessage> msg = ScriptRuntime::New<PeerAuthorityMessage>();
    msg->connectionId = conn->connectionId();
    msg->netId = identity->netId();
    msg->authorityState = authorityState;
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("sending the authority of object " + std::to_string(msg->netId.m_Value));
    // The connection list can hold empty slots, hence the null test for each entry.
    for (const Ref<NetworkConnection>& each : *NetworkServer::connections().Get())
        if (each.Get() != nullptr)
            each->Send(kPeerAuthorityType, msg);
}

// Builds one entry for each live server connection, with its address and the objects it owns, then
// sends the whole list to every one of them. The work is done in two passes because the list must
// be complete before the first send. Does nothing when migration is disabled.
void NetworkMigrationManager::BroadcastPeerList()
{
    if (!m_MigrationEnabled)
        return;
    std::vector<Ref<PeerInfoMessage>> infos;
    Ref<NetworkServer::ConnectionList> connections = NetworkServer::connections();
    for (int32_t i = 0; i < connections->Count(); ++i)
    {
        Ref<NetworkConnection> conn = (*connections.Get())[i];
        if (conn.Get() == nullptr)
            continue;
        Ref<PeerInfoMessage> peer = ScriptRuntime::New<PeerInfoMessage>();
        Ref<System::String> address;
        int32_t port = 0;
        MatchNetworkId network{};
        MatchNodeId node{};
        uint8_t error = 0;
        NetworkManager::ActiveTransport()->GetConnectionInfo(NetworkServer::serverHostId(), conn->connectionId(), &address, &port, &network, &node, &error);
        peer->connectionId = conn->connectionId();
        // Slot 0 of the list stands for the host's own client. It gets the listening port and the
        // fixed host address instead of what the transport reported. The test is on the slot, not
        // on the connection id.
        if (i == 0)
        {
            peer->port = NetworkServer::listenPort();
            peer->isHost = true;
            peer->address = Text(kHostAddress);
        }
        else
        {
            peer->port = port;
            peer->isHost = false;
            peer->address = address;
        }
        // Collects players first and then other owned objects, so that both end up in the one
        // playerIds array.
        std::vector<PeerInfoPlayer> players;
        if (Ref<NetworkConnection::PlayerControllerList> controllers = conn->playerControllers(); controllers.Get() != nullptr)
            for (const Ref<NetworkPlayerController>& player : *controllers.Get())
                if (player.Get() != nullptr && Present(player->identity.Get()))
                    players.push_back(PeerInfoPlayer{player->identity->netId(), player->identity->playerControllerId()});
        if (Ref<NetworkConnection::ObjectIdList> owned = conn->clientOwnedObjects(); owned.Get() != nullptr)
            for (NetworkObjectId netId : *owned.Get())
            {
                Ref<NuvroEngine::GameObject> obj = NetworkServer::FindLocalObject(netId);
                if (!Present(obj.Get()))
                    continue;
                Ref<NetworkIdentity> identity = obj->GetComponent<NetworkIdentity>();
                // Owned objects with a real controller id are players and were added by the loop
                // above. Taking only those with -1 keeps an object from being listed twice.
                if (Present(identity.Get()) && identity->playerControllerId() == -1)
                    players.push_back(PeerInfoPlayer{netId, -1});
            }
        // A peer that owns nothing keeps playerIds unset instead of getting an empty array, so
        // readers of the list test it for null.
        if (!players.empty())
        {
            peer->playerIds = ScriptRuntime::NewArray<PeerInfoPlayer>(static_cast<int32_t>(players.size()));
            for (size_t p = 0; p < players.size(); ++p)
                (*peer->playerIds.Get())[static_cast<int32_t>(p)] = players[p];
        }
        infos.push_back(peer);
    }
    Ref<PeerArray> array = ScriptRuntime::NewArray<Ref<PeerInfoMessage>>(static_cast<int32_t>(infos.size()));
    for (size_t i = 0; i < infos.size(); ++i)
        (*array.Get())[static_cast<int32_t>(i)] = infos[i];
    Ref<PeerListMessage> list = ScriptRuntime::New<PeerListMessage>();
    list->peers = array;
    for (int32_t i = 0; i < connections->Count(); ++i)
    {
        Ref<NetworkConnection> conn = (*connections.Get())[i];
        if (conn.Get() == nullptr)
            continue;
        // The same list object goes to every client, and only this field differs. It tells each
        // receiver which entry is its own, so it must be set just before that client's Send.
        list->oldServerConnectionId = conn->connectionId();
        conn->Send(kPeerListType, list);
    }
}

// Replaces the stored peer list with the one received and remembers this peer's own connection id.
// m_Peers refers to the array held by m_PeerListBuffer, so the marks set below show in both.
void NetworkMigrationManager::OnPeerList(Ref<NetworkMessage> netMsg)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("peer list received");
    netMsg->ReadMessage(m_PeerListBuffer);
    m_Peers = m_PeerListBuffer->peers;
    m_ConnectionIdOnOldHost = m_PeerListBuffer->oldServerConnectionId;
    if (m_Peers.Get() != nullptr)
        for (const Ref<PeerInfoMessage>& peer : *m_Peers.Get())
        {
            if (LogFilter::isDebugEnabled())
                NetworkLog::Log("peer " + std::to_string(peer->connectionId) + ", this peer was " + std::to_string(m_ConnectionIdOnOldHost));
            // Marks this peer's own entry, which ChooseNewHost later relies on. With an
            // oldServerConnectionId of 3, the entry whose connectionId is 3 becomes isYou.
            if (peer->connectionId == m_ConnectionIdOnOldHost)
                peer->isYou = true;
        }
    OnPeerListReceived(m_PeerListBuffer);
}

// Applies a single ownership change to the stored list, so that parking after a host loss covers
// objects gained or lost since the last full list. A change that arrives before any list is
// dropped.
void NetworkMigrationManager::OnPeerAuthority(Ref<NetworkMessage> netMsg)
{
    Ref<PeerAuthorityMessage> msg = netMsg->ReadMessage<PeerAuthorityMessage>();
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("authority of object " + std::to_string(msg->netId.m_Value) + " changed");
    if (m_Peers.Get() == nullptr)
        return;
    for (const Ref<PeerInfoMessage>& peer : *m_Peers.Get())
    {
        if (peer->connectionId != msg->connectionId)
            continue;
        // The sender leaves playerIds unset for a peer without objects. An empty array lets the
        // copy below work in that case too.
        if (peer->playerIds.Get() == nullptr)
            peer->playerIds = ScriptRuntime::NewArray<PeerInfoPlayer>(0);
        // Runtime arrays have a fixed length, so the entries are edited in a vector and written
        // back as a new array. Removing object 9 from the objects 5 and 9 gives a new array of
        // length 1 that holds only 5.
        std::vector<PeerInfoPlayer> players(peer->playerIds->begin(), peer->playerIds->end());
        if (msg->authorityState)
        {
            // An object that is listed already ends the whole method, so the array stays as it is
            // and OnPeerAuthorityChanged is not called.
            for (const PeerInfoPlayer& player : players)
                if (player.netId == msg->netId)
                    return;
            // The authority message sets no controller id, so the object is recorded with -1, as
            // an owned object that is not a player.
            players.push_back(PeerInfoPlayer{msg->netId, -1});
        }
        else
        {
            for (size_t i = 0; i < players.size(); ++i)
                if (players[i].netId == msg->netId)
                {
                    players.erase(players.begin() + static_cast<std::ptrdiff_t>(i));
                    break;
                }
        }
        peer->playerIds = ScriptRuntime::NewArray<PeerInfoPlayer>(static_cast<int32_t>(players.size()));
        for (size_t i = 0; i < players.size(); ++i)
            (*peer->playerIds.Get())[static_cast<int32_t>(i)] = players[i];
    }
    // Reached even when no peer matched the connection id. The object may not exist locally, so an
    // override has to cope with an absent one, as the default hook does.
    OnPeerAuthorityChanged(NetworkClientScene::FindLocalObject(msg->netId), msg->connectionId, msg->authorityState);
}

// Prepares this client for migration and returns true only if the old connection id is known and
// the OnHostLost hook leaves the scene action at 0. The three early refusals change no state:
// nothing is parked and m_HostLost stays as it was.
bool NetworkMigrationManager::HandleHostLossAsClient(Ref<NetworkConnection> conn)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("the client lost its host");
    if (OnRestrictedPlatform())
    {
        Error("host migration is not available on this platform");
        return false;
    }
    if (m_Client.Get() == nullptr)
    {
        Error("host migration has no client");
        return false;
    }
    if (!m_MigrationEnabled)
    {
        Error("host migration is not enabled");
        return false;
    }
    m_HostLost = true;
    // Parking needs m_Peers and the local objects still in place, so it comes before the
    // connection is closed.
    ParkPeerObjects();
    uint8_t error = 0;
    if (Ref<NetworkConnection> own = m_Client->connection(); own.Get() != nullptr)
        NetworkManager::ActiveTransport()->Disconnect(m_Client->hostId(), own->connectionId(), &error);
    // No peer list ever arrived, so this peer has no old id to reconnect under. The hook is
    // skipped, and OnGUI shows no client panel either, although m_HostLost is set.
    if (m_ConnectionIdOnOldHost == -1)
        return false;
    // Starts at 0, so a hook that leaves the value alone has the same effect as the default one.
    // Any other value makes this method return false.
    int32_t sceneAction = 0;
    OnHostLost(conn, &sceneAction);
    return sceneAction == 0;
}

// Host-side counterpart of HandleHostLossAsClient. It parks nothing and only decides whether OnGUI
// offers the host panel.
void NetworkMigrationManager::HandleHostStopAsHost()
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("the host stopped");
    if (OnRestrictedPlatform())
    {
        Error("host migration is not available on this platform");
        return;
    }
    // Runs before the peer list is examined, so the hook is called even when there is no list.
    OnHostStopping();
    if (m_Peers.Get() == nullptr)
    {
        Error("the host stopped without a peer list");
        return;
    }
    // A list with a single entry leaves nobody to migrate to, so the flag stays unset and no host
    // panel appears.
    if (m_Peers->Length() != 1)
        m_HostStopped = true;
}

// Walks every object of every listed peer, this peer's own included, because whichever client
// becomes host needs the objects of all the others. Objects that cannot be found locally are
// skipped with a warning and do not stop the rest.
void NetworkMigrationManager::ParkPeerObjects()
{
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("parking the peers' objects");
    if (m_Peers.Get() == nullptr)
        return;
    for (const Ref<PeerInfoMessage>& peer : *m_Peers.Get())
    {
        if (peer->playerIds.Get() == nullptr)
            continue;
        for (const PeerInfoPlayer& player : *peer->playerIds.Get())
        {
            if (LogFilter::isDeveloperEnabled())
                NetworkLog::Log("parking object " + std::to_string(player.netId.m_Value) + " controller " + std::to_string(player.playerControllerId) +
                                " of " + System::String::Utf8Of(peer->address.Get()));
            Ref<NuvroEngine::GameObject> obj = NetworkClientScene::FindLocalObject(player.netId);
            if (!Present(obj.Get()))
            {
                if (LogFilter::isWarningEnabled())
                    NetworkLog::Warning("no object " + std::to_string(player.netId.m_Value) + " of peer " + std::to_string(peer->connectionId) + " to park");
                continue;
            }
            // The inactive state doubles as a marker: OnReconnect takes an active object to be
            // re-attached already and refuses it.
            obj->SetActive(false);
            ParkObject(obj, peer->connectionId, player.netId, player.playerControllerId);
        }
    }
}

// Files the object under its owner's id on the old host, creating that owner's list on first use.
// Repeated calls for the same object add further entries, and FindParkedObject returns the first
// match.
void NetworkMigrationManager::ParkObject(Ref<NuvroEngine::GameObject> obj, int32_t connectionId, NetworkObjectId netId, int16_t playerControllerId)
{
    Ref<ParkedObjectList> list;
    if (!m_ParkedObjects->TryGetValue(connectionId, &list))
    {
        list = ScriptRuntime::New<ParkedObjectList>();
        m_ParkedObjects->Set(connectionId, list);
    }
    Ref<ParkedObjectEntry> entry = ScriptRuntime::New<ParkedObjectEntry>();
    entry->netId = netId;
    entry->playerControllerId = playerControllerId;
    entry->obj = std::move(obj);
    list->entries->Add(entry);
}

// Looks first by old connection id, then for an entry where both the network id and the controller
// id agree. Returns null when either step fails; the entry stays in its list after a hit.
Ref<NuvroEngine::GameObject> NetworkMigrationManager::FindParkedObject(int32_t connectionId, NetworkObjectId netId, int16_t playerControllerId)
{
    Ref<ParkedObjectList> list;
    if (!m_ParkedObjects->TryGetValue(connectionId, &list))
        return nullptr;
    for (const Ref<ParkedObjectEntry>& entry : *list->entries.Get())
        if (entry->netId == netId && entry->playerControllerId == playerControllerId)
            return entry->obj;
    return nullptr;
}

// Forgets one peer's entries without touching the game objects, which keep the active state they
// had.
void NetworkMigrationManager::DropParkedObjects(int32_t connectionId)
{
    m_ParkedObjects->Remove(connectionId);
}

// Turns this client into the server, using the peer list and the old connection id gathered while
// the old host was alive. Returns false if the new host cannot be started; the migration flags are
// then unchanged, so the client panel still offers the button.
bool NetworkMigrationManager::TakeOverAsHost(int32_t port)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log(std::string("taking over as host") + (m_MatchInfo.Get() != nullptr ? " over the match" : ""));
    // Registered ahead of the start, so the handler is in place when the first peers reconnect.
    NetworkServer::RegisterHandler(NetworkMessageType::ReconnectPlayer,
                                   NetworkMessageCallback::Of(this, &NetworkMigrationManager::OnReconnect, "OnReconnect"));
    Ref<NetworkClient> newClient = NetworkServer::StartAsNewHost(m_Client, port, m_MatchInfo, m_ConnectionIdOnOldHost, m_Peers);
    if (newClient.Get() == nullptr)
    {
        Error("taking over as host failed");
        return false;
    }
    if (Ref<NetworkManager> manager = NetworkManager::singleton(); manager.Get() != nullptr)
    {
        manager->RegisterServerHandlers();
        manager->AttachClient(newClient);
    }
    else
    {
        NuvroEngine::Debug::LogWarning(Text("taking over as host without a NetworkManager"));
    }
    // Handlers belong to a client object, and this is a new one, so the peer-list handler has to
    // be registered again.
    newClient->RegisterSystemHandler(kPeerListType, NetworkMessageCallback::Of(this, &NetworkMigrationManager::OnPeerList, "OnPeerList"));
    // This peer will not send itself a reconnect, so its own parked entries are dropped. This must
    // come before Reset, which sets m_ConnectionIdOnOldHost to -1 and would leave the wrong key to
    // remove.
    DropParkedObjects(m_ConnectionIdOnOldHost);
    Reset(-1);
    BroadcastPeerList();
    return true;
}

// Decides whether conn may act for an old connection: the old id must be in m_Peers and not be the
// host's, the addresses must agree, and no other connection may have claimed the id. Success
// records the claim, so the call has a side effect and belongs after every other check.
bool NetworkMigrationManager::ReconnectAllowed(const Ref<NetworkConnection>& conn, int32_t oldConnectionId)
{
    Ref<PeerInfoMessage> recorded;
    if (m_Peers.Get() != nullptr)
        for (const Ref<PeerInfoMessage>& peer : *m_Peers.Get())
            if (peer->connectionId == oldConnectionId && !peer->isHost)
            {
                recorded = peer;
                break;
            }
    if (recorded.Get() == nullptr)
    {
        Error("reconnect for old connection " + std::to_string(oldConnectionId) + " refused: no such peer");
        return false;
    }
    const std::string expected = System::String::Utf8Of(recorded->address.Get());
    const std::string arriving = System::String::Utf8Of(conn->address().Get());
    // An entry without a recorded address is refused even if the arriving address is empty too.
    // Only addresses are compared; ports play no part.
    if (expected.empty() || expected != arriving)
    {
        Error("reconnect for old connection " + std::to_string(oldConnectionId) + " refused: it came from " + arriving + ", not from " + expected);
        return false;
    }
    // A peer sends one message for each object, so the connection that holds the claim must pass
    // again. If connection 7 claimed old id 3, further messages for 3 from 7 are accepted, while
    // one from connection 8 is refused.
    auto claimed = m_ReconnectedBy.find(oldConnectionId);
    if (claimed != m_ReconnectedBy.end() && claimed->second != conn->connectionId())
    {
        Error("reconnect for old connection " + std::to_string(oldConnectionId) + " refused: connection " + std::to_string(claimed->second) +
              " reconnected for it already");
        return false;
    }
    m_ReconnectedBy[oldConnectionId] = conn->connectionId();
    return true;
}

// Handles one reconnect message for one parked object. The message supplies the old connection id,
// controller id and network id, and all three must match a parked entry before anything is
// re-attached.
void NetworkMigrationManager::OnReconnect(Ref<NetworkMessage> netMsg)
{
    Ref<ReconnectMessage> msg = netMsg->ReadMessage<ReconnectMessage>();
    const std::string values = "old connection " + std::to_string(msg->oldConnectionId) + ", controller " + std::to_string(msg->playerControllerId) +
                               ", object " + std::to_string(msg->netId.m_Value);
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("reconnect: " + values);
    Ref<NuvroEngine::GameObject> parked = FindParkedObject(msg->oldConnectionId, msg->netId, msg->playerControllerId);
    if (!Present(parked.Get()))
    {
        Error("reconnect: nothing parked for " + values);
        return;
    }
    // An active object has been re-attached by an earlier message, so a repeat must not spawn it a
    // second time.
    if (parked->activeSelf())
    {
        Error("reconnect: the object of old connection " + std::to_string(msg->oldConnectionId) + " is active already");
        return;
    }
    // Comes last among the checks because it records a claim. A message that names nothing parked,
    // or an object already active, therefore leaves m_ReconnectedBy alone.
    if (!ReconnectAllowed(netMsg->conn, msg->oldConnectionId))
        return;
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("reconnect: reattaching " + System::String::Utf8Of(parked->name().Get()));
    // Stays null unless the message carries a payload. That decides which of the two
    // OnReattachPlayer overloads is called below.
    Ref<NetworkReader> extra;
    if (msg->msgSize != 0 && msg->msgData.Get() != nullptr)
        extra = ScriptRuntime::New<NetworkReader>(msg->msgData);
    // Controller id -1 marks an owned object that is not a player. It takes the object hook, which
    // receives no reader even if a payload came along.
    if (msg->playerControllerId == -1)
        OnReattachObject(netMsg->conn, parked, msg->oldConnectionId);
    else if (extra.Get() != nullptr)
        OnReattachPlayer(netMsg->conn, parked, msg->oldConnectionId, msg->playerControllerId, extra);
    else
        OnReattachPlayer(netMsg->conn, parked, msg->oldConnectionId, msg->playerControllerId);
}

// Common precondition of both re-attach methods: an active server and something parked under the
// old id. It does not check that the object passed in is the parked one. The what argument only
// labels the log lines.
bool NetworkMigrationManager::CheckReattach(int32_t oldConnectionId, const char* what)
{
    if (!NetworkServer::active())
    {
        Error(std::string(what) + ": the server is not active");
        return false;
    }
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log(std::string(what) + " of old connection " + std::to_string(oldConnectionId));
    if (!m_ParkedObjects->ContainsKey(oldConnectionId))
    {
        Error(std::string(what) + ": nothing is parked for old connection " + std::to_string(oldConnectionId));
        return false;
    }
    return true;
}

// Brings back an owned object that is not a player and spawns it with the new connection as owner.
// oldObject must carry a NetworkIdentity, since the component is used without a test.
bool NetworkMigrationManager::ReattachObject(Ref<NetworkConnection> newConnection, Ref<NuvroEngine::GameObject> oldObject, int32_t oldConnectionId)
{
    if (!CheckReattach(oldConnectionId, "ReattachObject"))
        return false;
    oldObject->SetActive(true);
    // Clears the id given by the old host before the object is spawned on this server. The lookup
    // by that old id has already happened in OnReconnect.
    oldObject->GetComponent<NetworkIdentity>()->SetNetworkInstanceId(NetworkObjectId::Zero());
    if (NetworkServer::SpawnOwnedBy(oldObject, newConnection))
        return true;
    Error("ReattachObject for old connection " + std::to_string(oldConnectionId) + " failed");
    return false;
}

// Brings back a player object in three steps: activate, spawn, then bind it to the connection
// under its former controller id. Returns false if a precondition or the binding fails.
bool NetworkMigrationManager::ReattachPlayer(Ref<NetworkConnection> newConnection, Ref<NuvroEngine::GameObject> oldPlayer, int32_t oldConnectionId,
                                             int16_t playerControllerId)
{
    if (!CheckReattach(oldConnectionId, "ReattachPlayer"))
        return false;
    oldPlayer->SetActive(true);
    NetworkServer::Spawn(oldPlayer);
    if (!NetworkServer::AddPlayerForConnection(newConnection, oldPlayer, playerControllerId))
    {
        Error("ReattachPlayer for old connection " + std::to_string(oldConnectionId) + " failed");
        return false;
    }
    // The peers' ownership has changed, so a new list goes out; a later loss of this host then
    // finds the player listed. Without a local client no list is sent from here.
    if (NetworkServer::localClientActive())
        BroadcastPeerList();
    return true;
}

// Ends a migration round by clearing the flags and the old connection id, which also hides both
// panels. The peer list, the parked objects and the chosen address survive: later reconnects are
// matched against the parked objects, and ClientPanel still uses the address after this call.
void NetworkMigrationManager::Reset(int32_t reconnectId)
{
    m_ConnectionIdOnOldHost = -1;
    m_ChosenAsNewHost = false;
    m_AwaitingReconnect = false;
    m_HostLost = false;
    m_HostStopped = false;
    // Hands the client scene the id to reconnect under, together with the peer list. The callers
    // pass -1 when this peer is not about to reconnect.
    NetworkClientScene::SetReconnectId(reconnectId, m_Peers);
    if (Ref<NetworkManager> manager = NetworkManager::singleton(); manager.Get() != nullptr)
        manager->set_migrationManager(Ref<NetworkMigrationManager>(this));
}

void NetworkMigrationManager::OnHostLost(Ref<NetworkConnection> conn, int32_t* sceneAction)
{
    (void)conn;
    *sceneAction = 0;
}

void NetworkMigrationManager::OnReattachPlayer(Ref<NetworkConnection> newConnection, Ref<NuvroEngine::GameObject> oldPlayer, int32_t oldConnectionId,
                                               int16_t playerControllerId)
{
    ReattachPlayer(std::move(newConnection), std::move(oldPlayer), oldConnectionId, playerControllerId);
}

// The default ignores the extra data and re-attaches as the other overload does. An override that
// needs the payload reads it from extraMessageReader.
void NetworkMigrationManager::OnReattachPlayer(Ref<NetworkConnection> newConnection, Ref<NuvroEngine::GameObject> oldPlayer, int32_t oldConnectionId,
                                               int16_t playerControllerId, Ref<NetworkReader> extraMessageReader)
{
    (void)extraMessageReader;
    ReattachPlayer(std::move(newConnection), std::move(oldPlayer), oldConnectionId, playerControllerId);
}

void NetworkMigrationManager::OnReattachObject(Ref<NetworkConnection> newConnection, Ref<NuvroEngine::GameObject> oldObject, int32_t oldConnectionId)
{
    ReattachObject(std::move(newConnection), std::move(oldObject), oldConnectionId);
}

void NetworkMigrationManager::OnPeerListReceived(Ref<PeerListMessage> list)
{
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("peers: " + std::to_string(list->peers.Get() != nullptr ? list->peers->Length() : 0));
}

void NetworkMigrationManager::OnPeerAuthorityChanged(Ref<NuvroEngine::GameObject> go, int32_t connectionId, bool authorityState)
{
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("authority of " + (Present(go.Get()) ? System::String::Utf8Of(go->name().Get()) : std::string("(none)")) + " for connection " +
                        std::to_string(connectionId) + ": " + (authorityState ? "True" : "False"));
}

// Picks the peer with the lowest connection id, leaving out id 0 and the host's entry. Peers that
// hold the same list reach the same choice without exchanging messages. With the host at 0 and
// peers 3 and 2, where 3 is this peer, the choice is 2 and isThisPeer is false.
bool NetworkMigrationManager::ChooseNewHost(Ref<PeerInfoMessage>* chosen, bool* isThisPeer)
{
    if (m_Peers.Get() == nullptr)
    {
        Error("no peer list to choose a new host from");
        *chosen = nullptr;
        *isThisPeer = false;
        return false;
    }
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("choosing a new host");
    // Placeholder whose id is the upper limit, so the first eligible peer below it replaces it. It
    // also gives chosen a non-null value when no peer qualifies.
    Ref<PeerInfoMessage> best = ScriptRuntime::New<PeerInfoMessage>();
    best->connectionId = kNoChosenPeer;
    best->address = System::String::Empty();
    best->port = 0;
    *chosen = best;
    *isThisPeer = false;
    // Stays -1 when this peer's own entry is missing or was skipped as the host, so isThisPeer
    // then comes out false.
    int32_t you = -1;
    for (const Ref<PeerInfoMessage>& peer : *m_Peers.Get())
    {
        if (peer->connectionId == 0 || peer->isHost)
            continue;
        if (peer->isYou)
            you = peer->connectionId;
        if (peer->connectionId < (*chosen)->connectionId)
            *chosen = peer;
    }
    // The placeholder was never replaced, so there is no candidate. Callers must use the result
    // only when this method returns true.
    if ((*chosen)->connectionId == kNoChosenPeer)
        return false;
    *isThisPeer = you == (*chosen)->connectionId;
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("the new host is " + System::String::Utf8Of((*chosen)->address.Get()));
    return true;
}

void NetworkMigrationManager::DrawLabel(Rect position, Ref<System::String> text)
{
    NuvroEngine::GUI::Label(position, std::move(text));
}

bool NetworkMigrationManager::DrawButton(Rect position, Ref<System::String> text)
{
    return NuvroEngine::GUI::Button(position, std::move(text));
}

Ref<System::String> NetworkMigrationManager::DrawTextField(Rect position, Ref<System::String> text)
{
    return NuvroEngine::GUI::TextField(position, std::move(text));
}

// Shows at most one panel, chosen from the flags set by the host-loss handlers. The stopped-host
// flag is tested first and wins if both are set. A client without a known old id gets no panel, as
// it could not reconnect under one.
void NetworkMigrationManager::OnGUI()
{
    if (!m_ShowPanel)
        return;
    if (m_HostStopped)
        HostPanel();
    else if (m_HostLost && m_ConnectionIdOnOldHost != -1)
        ClientPanel();
}

// Draws the Leave button that ends both panels and, when it is pressed, stops the network and
// abandons the migration. The position comes from the caller, because the rows above it vary.
void NetworkMigrationManager::LastButton(Rect position)
{
    if (!DrawButton(position, Text("Leave")))
        return;
    if (Ref<NetworkManager> manager = NetworkManager::singleton(); manager.Get() != nullptr)
    {
        // The manager has no migration manager while StopHost runs; the Reset call below attaches
        // this one again.
        manager->set_migrationManager(nullptr);
        manager->StopHost();
    }
    else
    {
        NuvroEngine::Debug::LogWarning(Text("no NetworkManager to stop"));
    }
    Reset(-1);
}

// Panel of a host that has stopped: it first picks a new host, then offers to join as a client.
// m_AwaitingReconnect moves it from the first step to the second.
void NetworkMigrationManager::HostPanel()
{
    const float x = static_cast<float>(m_PanelLeft);
    const float y = static_cast<float>(m_PanelTop);
    DrawLabel(Rect{x, y, kLabelWidth, kLabelHeight}, Text("Host stopped (connection " + std::to_string(m_ConnectionIdOnOldHost) + ")"));
    if (OnRestrictedPlatform())
    {
        DrawLabel(Rect{x, y + 25.0f, kLabelWidth, kLabelHeight}, Text("Migration is not available here"));
        return;
    }
    if (m_AwaitingReconnect)
    {
        if (DrawButton(Rect{x, y + 25.0f, kLabelWidth, kButtonHeight}, Text("Reconnect as a client")))
        {
            // A former host reconnects under id 0, where a client passes the id it had on the old
            // host. Reset also clears the flags, so the panel is gone on the next draw.
            Reset(0);
            if (Ref<NetworkManager> manager = NetworkManager::singleton(); manager.Get() != nullptr)
            {
                manager->set_networkAddress(DrawTextField(Rect{x + 100.0f, y + 25.0f, 95.0f, kButtonHeight}, manager->networkAddress()));
                manager->StartClient();
            }
            else
            {
                NuvroEngine::Debug::LogWarning(Text("no NetworkManager to reconnect with"));
            }
        }
    }
    else if (DrawButton(Rect{x, y + 25.0f, kLabelWidth, kButtonHeight}, Text("Choose a new host")))
    {
        bool isThisPeer = false;
        if (ChooseNewHost(&m_ChosenPeer, &isThisPeer))
        {
            m_ChosenHostAddress = m_ChosenPeer->address;
            // This machine has just stopped hosting, so the only way on is as a client of another
            // peer. Unlike ClientPanel, this branch never sets m_ChosenAsNewHost.
            if (isThisPeer)
                NuvroEngine::Debug::LogWarning(Text("a stopped host cannot become the new host"));
            else
                m_AwaitingReconnect = true;
        }
    }
    LastButton(Rect{x, y + 50.0f, kLabelWidth, kButtonHeight});
}

// Panel of a client that lost its host, in one of three states: nothing chosen, this peer chosen,
// or another peer chosen. The choice sets one of two flags, and Reset clears both again.
void NetworkMigrationManager::ClientPanel()
{
    const float x = static_cast<float>(m_PanelLeft);
    const float y = static_cast<float>(m_PanelTop);
    DrawLabel(Rect{x, y, kLabelWidth, kLabelHeight}, Text("Host lost (connection " + std::to_string(m_ConnectionIdOnOldHost) + ")"));
    if (OnRestrictedPlatform())
    {
        DrawLabel(Rect{x, y + 25.0f, kLabelWidth, kLabelHeight}, Text("Migration is not available here"));
        return;
    }
    // Row of the Leave button, moved down when a state needs an extra row. With the panel top at
    // 300, the choosing state puts Leave at 350; the other two have a label at 325 and a button at
    // 350, so Leave goes to 375.
    float last = y + 50.0f;
    if (m_ChosenAsNewHost)
    {
        DrawLabel(Rect{x, y + 25.0f, kLabelWidth, kLabelHeight}, Text("This peer is the new host"));
        if (DrawButton(Rect{x, y + 50.0f, kLabelWidth, kButtonHeight}, Text("Take over as host")))
        {
            if (Ref<NetworkManager> manager = NetworkManager::singleton(); manager.Get() != nullptr)
                TakeOverAsHost(manager->networkPort());
            else
                NuvroEngine::Debug::LogWarning(Text("no NetworkManager to take over with"));
        }
        last = y + 75.0f;
    }
    else if (m_AwaitingReconnect)
    {
        DrawLabel(Rect{x, y + 25.0f, kLabelWidth, kLabelHeight}, Text("New host: " + System::String::Utf8Of(m_ChosenHostAddress.Get())));
        if (DrawButton(Rect{x, y + 50.0f, kLabelWidth, kButtonHeight}, Text("Reconnect to the new host")))
        {
            // The old id is passed by value, so it reaches the client scene although Reset sets
            // the field itself to -1. Calling Reset after the reconnect would put this bookkeeping
            // behind the connection attempt.
            Reset(m_ConnectionIdOnOldHost);
            if (Ref<NetworkManager> manager = NetworkManager::singleton(); manager.Get() != nullptr)
            {
                manager->set_networkAddress(m_ChosenHostAddress);
                manager->client()->ReconnectToNewHost(m_ChosenHostAddress, manager->networkPort());
            }
            else
            {
                NuvroEngine::Debug::LogWarning(Text("no NetworkManager to reconnect with"));
            }
        }
        last = y + 75.0f;
    }
    else if (DrawButton(Rect{x, y + 25.0f, kLabelWidth, kButtonHeight}, Text("Choose a new host")))
    {
        bool isThisPeer = false;
        if (ChooseNewHost(&m_ChosenPeer, &isThisPeer))
        {
            // Kept apart from m_ChosenPeer because the label and the reconnect read this field,
            // which can also be set from outside through set_chosenHostAddress.
            m_ChosenHostAddress = m_ChosenPeer->address;
            if (isThisPeer)
                m_ChosenAsNewHost = true;
            else
                m_AwaitingReconnect = true;
        }
    }
    LastButton(Rect{x, last, kLabelWidth, kButtonHeight});
}

} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

// Makes the entry's fields known to the script runtime. The slash in the name is the .NET notation
// for a nested type, although the C++ class stands at namespace level.
NUVRO_SCRIPT_CLASS(ParkedObjectEntry, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkMigrationManager/ParkedObjectEntry")
{
    c.Field("netId", &ParkedObjectEntry::netId);
    c.Field("playerControllerId", &ParkedObjectEntry::playerControllerId);
    c.Field("obj", &ParkedObjectEntry::obj);
}

NUVRO_SCRIPT_CLASS(ParkedObjectList, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkMigrationManager/ParkedObjectList")
{
    c.Field("entries", &ParkedObjectList::entries);
    // The constructor must be registered along with the field, because it creates the entries list
    // that ParkObject adds to without a null test.
    c.Method(".ctor", &ParkedObjectList::ctor);
}

// Publishes the manager's state and its two runtime entry points, the constructor and OnGUI.
// m_ReconnectedBy is a plain C++ map and is the one instance field not listed here.
NUVRO_SCRIPT_CLASS(NetworkMigrationManager, NuvroEngine::NovaBehaviour, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkMigrationManager")
{
    // For the settings: private to scripts but still serialized, so the panel position and the two
    // switches can be stored with the component.
    constexpr uint32_t kept = ScriptRuntime::kFieldPrivate;
    // For state that only has meaning during a session, such as connections, flags and peer data.
    // It is excluded from serialization, so none of it is stored with the component.
    constexpr uint32_t live = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldNotSerialized;
    c.Field("m_MigrationEnabled", &NetworkMigrationManager::m_MigrationEnabled, kept);
    c.Field("m_ShowPanel", &NetworkMigrationManager::m_ShowPanel, kept);
    c.Field("m_PanelLeft", &NetworkMigrationManager::m_PanelLeft, kept);
    c.Field("m_PanelTop", &NetworkMigrationManager::m_PanelTop, kept);
    c.Field("m_Client", &NetworkMigrationManager::m_Client, live);
    c.Field("m_ChosenAsNewHost", &NetworkMigrationManager::m_ChosenAsNewHost, live);
    c.Field("m_AwaitingReconnect", &NetworkMigrationManager::m_AwaitingReconnect, live);
    c.Field("m_HostLost", &NetworkMigrationManager::m_HostLost, live);
    c.Field("m_HostStopped", &NetworkMigrationManager::m_HostStopped, live);
    c.Field("m_MatchInfo", &NetworkMigrationManager::m_MatchInfo, live);
    c.Field("m_ConnectionIdOnOldHost", &NetworkMigrationManager::m_ConnectionIdOnOldHost, live);
    c.Field("m_ChosenHostAddress", &NetworkMigrationManager::m_ChosenHostAddress, live);
    c.Field("m_ChosenPeer", &NetworkMigrationManager::m_ChosenPeer, live);
    c.Field("m_PeerListBuffer", &NetworkMigrationManager::m_PeerListBuffer, live);
    c.Field("m_Peers", &NetworkMigrationManager::m_Peers, live);
    c.Field("m_ParkedObjects", &NetworkMigrationManager::m_ParkedObjects, live);
    c.Method(".ctor", &NetworkMigrationManager::ctor);
    c.Method("OnGUI", &NetworkMigrationManager::OnGUI);
}
