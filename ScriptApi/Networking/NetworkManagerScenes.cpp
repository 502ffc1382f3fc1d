// The manager's half that keeps every peer's scene in step with the server's and makes
// and removes players: the handlers it registers for the system messages 32 to 39, the
// server's and the client's scene change, the end of a scene load (checked once a frame),
// the start positions with their two choices, and the default bodies of the hooks.

#include <string>

#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkManager.h"
#include "ScriptApi/Networking/NetworkMigrationManager.h"
#include "ScriptApi/Networking/NetworkObjectNames.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkServer.h"
#include "ScriptApi/Networking/SystemMessages.h"
#include "ScriptApi/NetworkingModule/MatchmakerClient.h"

namespace NuvroEngine::Networking
{
namespace
{
// All bits set marks a match that has no network id; OnClientDisconnectInternal then skips the
// call to the matchmaker.
constexpr MatchNetworkId kInvalidNetworkId = static_cast<MatchNetworkId>(~0ull);

// Scene names are compared through this conversion, so two string objects with the same content
// count as the same scene.
std::string Text(const Ref<System::String>& text)
{
    return System::String::Utf8Of(text);
}

// Null and zero length count alike as "no scene set". The null test has to come first, because
// Length is called on the object.
bool IsEmpty(const Ref<System::String>& text)
{
    return text.Get() == nullptr || text->Length() == 0;
}

// One message object per slot is made on first use and filled again for each later message. The
// returned reference is that same object, so a handler must take what it needs before the next
// message of the type is read.
template<typename Message>
Ref<Message> ReadInto(Ref<Message>& slot, const Ref<NetworkMessage>& netMsg)
{
    if (slot.Get() == nullptr)
        slot = ScriptRuntime::New<Message>();
    netMsg->ReadMessage(slot);
    return slot;
}
} // namespace

// Each handler unpacks its message and ends in the matching OnServer hook. Scene has no handler
// here, because scene changes travel from the server to the clients.
void NetworkManager::RegisterServerHandlers()
{
    NetworkServer::RegisterHandler(NetworkMessageType::Connect,
                                   NetworkMessageCallback::Of(this, &NetworkManager::OnServerConnectInternal, "OnServerConnectInternal"));
    NetworkServer::RegisterHandler(NetworkMessageType::Disconnect,
                                   NetworkMessageCallback::Of(this, &NetworkManager::OnServerDisconnectInternal, "OnServerDisconnectInternal"));
    NetworkServer::RegisterHandler(NetworkMessageType::Ready,
                                   NetworkMessageCallback::Of(this, &NetworkManager::OnServerReadyMessageInternal, "OnServerReadyMessageInternal"));
    NetworkServer::RegisterHandler(NetworkMessageType::AddPlayer,
                                   NetworkMessageCallback::Of(this, &NetworkManager::OnServerAddPlayerMessageInternal, "OnServerAddPlayerMessageInternal"));
    NetworkServer::RegisterHandler(NetworkMessageType::RemovePlayer,
                                   NetworkMessageCallback::Of(this, &NetworkManager::OnServerRemovePlayerMessageInternal, "OnServerRemovePlayerMessageInternal"));
    NetworkServer::RegisterHandler(NetworkMessageType::Error, NetworkMessageCallback::Of(this, &NetworkManager::OnServerErrorInternal, "OnServerErrorInternal"));
}

// This runs again from FinishSceneLoad after a scene change on a connected client, so registering
// the same handler or prefab repeatedly has to stay harmless.
void NetworkManager::RegisterClientHandlers(Ref<NetworkClient> target)
{
    target->RegisterHandler(NetworkMessageType::Connect, NetworkMessageCallback::Of(this, &NetworkManager::OnClientConnectInternal, "OnClientConnectInternal"));
    target->RegisterHandler(NetworkMessageType::Disconnect,
                            NetworkMessageCallback::Of(this, &NetworkManager::OnClientDisconnectInternal, "OnClientDisconnectInternal"));
    target->RegisterHandler(NetworkMessageType::NotReady,
                            NetworkMessageCallback::Of(this, &NetworkManager::OnClientNotReadyMessageInternal, "OnClientNotReadyMessageInternal"));
    target->RegisterHandler(NetworkMessageType::Error, NetworkMessageCallback::Of(this, &NetworkManager::OnClientErrorInternal, "OnClientErrorInternal"));
    target->RegisterHandler(NetworkMessageType::Scene, NetworkMessageCallback::Of(this, &NetworkManager::OnClientSceneInternal, "OnClientSceneInternal"));
    // The player prefab is registered apart from the spawn list, so it need not be listed there.
    // Empty entries in the list are skipped.
    if (m_PlayerPrefab != nullptr)
        NetworkClientScene::RegisterPrefab(m_PlayerPrefab);
    for (const Ref<NuvroEngine::GameObject>& prefab : *m_SpawnPrefabs.Get())
        if (prefab != nullptr)
            NetworkClientScene::RegisterPrefab(prefab);
}

void NetworkManager::OnServerConnectInternal(Ref<NetworkMessage> netMsg)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("manager: server connect");
    Ref<NetworkConnection> conn = netMsg->conn;
    // The delay and the channel options are set before the first message goes out on this
    // connection.
    conn->SetMaxDelay(m_MaxDelay);
    // The options are set per channel, so each one needs a pass over all channels. At the limit
    // value no call is made.
    if (m_MaxBufferedPackets != kMaxBufferedPacketsLimit)
        for (int32_t channel = 0; channel < NetworkServer::channelCount(); ++channel)
            conn->SetChannelOption(channel, ChannelOption::MaxPendingBuffers, m_MaxBufferedPackets);
    if (!m_AllowFragmentation)
        for (int32_t channel = 0; channel < NetworkServer::channelCount(); ++channel)
            conn->SetChannelOption(channel, ChannelOption::AllowFragmentation, 0);
    // A late joiner is told which scene the server is in. With the offline scene "Menu" and the
    // current scene "Arena" it gets "Arena"; while the server is still in "Menu" nothing is sent.
    if (!IsEmpty(networkSceneName()) && Text(networkSceneName()) != Text(m_OfflineScene))
        conn->Send(NetworkMessageType::Scene, ScriptRuntime::New<StringMessage>(networkSceneName()));
    if (m_MigrationManager.Get() != nullptr)
        m_MigrationManager->BroadcastPeerList();
    OnServerConnected(conn);
}

void NetworkManager::OnServerDisconnectInternal(Ref<NetworkMessage> netMsg)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("manager: server disconnect");
    // The peer list goes out before the hook, whose default body destroys the players of the lost
    // connection.
    if (m_MigrationManager.Get() != nullptr)
        m_MigrationManager->BroadcastPeerList();
    OnServerDisconnected(netMsg->conn);
}

void NetworkManager::OnServerReadyMessageInternal(Ref<NetworkMessage> netMsg)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("manager: client ready");
    OnServerClientReady(netMsg->conn);
}

void NetworkManager::OnServerAddPlayerMessageInternal(Ref<NetworkMessage> netMsg)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("manager: add player");
    Ref<AddPlayerMessage> msg = ReadInto(s_AddPlayerMessage, netMsg);
    // Extra data counts when both the size and the array are there; otherwise the overload without
    // a reader is called. A class that overrides one of the two hooks does not see the other's
    // calls.
    if (msg->msgSize != 0 && msg->msgData.Get() != nullptr)
        OnServerAddPlayer(netMsg->conn, msg->playerControllerId, ScriptRuntime::New<NetworkReader>(msg->msgData));
    else
        OnServerAddPlayer(netMsg->conn, msg->playerControllerId);
    // The broadcast follows the hook, so it is made after the new player has been added.
    if (m_MigrationManager.Get() != nullptr)
        m_MigrationManager->BroadcastPeerList();
}

void NetworkManager::OnServerRemovePlayerMessageInternal(Ref<NetworkMessage> netMsg)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("manager: remove player");
    Ref<RemovePlayerMessage> msg = ReadInto(s_RemovePlayerMessage, netMsg);
    Ref<NetworkPlayerController> player;
    // The lookup's result is not tested here; the default hook accepts a null player and does
    // nothing with it.
    netMsg->conn->GetPlayerController(msg->playerControllerId, &player);
    OnServerRemovePlayer(netMsg->conn, player);
    // The controller is taken off the connection after the hook, so the hook still finds it in
    // place.
    netMsg->conn->RemovePlayerController(msg->playerControllerId);
}

void NetworkManager::OnServerErrorInternal(Ref<NetworkMessage> netMsg)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("manager: server error");
    Ref<ErrorCodeMessage> msg = ReadInto(s_ErrorCodeMessage, netMsg);
    OnServerError(netMsg->conn, msg->errorCode);
}

void NetworkManager::OnClientConnectInternal(Ref<NetworkMessage> netMsg)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("manager: client connect");
    netMsg->conn->SetMaxDelay(m_MaxDelay);
    const std::string loaded = NetworkScenes::Active().FirstLoadedSceneName();
    // Nothing has to be loaded when there is no online scene, when it equals the offline scene, or
    // when it is loaded already. With "Arena" online and "Menu" loaded, the connection is parked
    // instead, and FinishSceneLoad picks it up.
    if (IsEmpty(m_OnlineScene) || Text(m_OnlineScene) == Text(m_OfflineScene) || Text(m_OnlineScene) == loaded)
    {
        // OnClientConnected returns early while this flag is set, so it is cleared to let the
        // client become ready right away.
        m_ClientLoadedScene = false;
        OnClientConnected(netMsg->conn);
    }
    else
    {
        // Connected once the online scene has loaded.
        s_ClientReadyConnection = netMsg->conn;
    }
}

void NetworkManager::OnClientDisconnectInternal(Ref<NetworkMessage> netMsg)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("manager: client disconnect");
    // When the migration manager takes over the lost host, the scene, the match and the client are
    // left as they are.
    if (m_MigrationManager.Get() != nullptr && m_MigrationManager->HandleHostLossAsClient(netMsg->conn))
        return;
    if (!IsEmpty(m_OfflineScene))
        ChangeClientScene(m_OfflineScene, false);
    // The matchmaker is told to drop the connection when a match was really joined: the network id
    // is not the invalid one and the node id is not zero.
    if (m_MatchMaker != nullptr && m_MatchInfo.Get() != nullptr && m_MatchInfo->networkId() != kInvalidNetworkId && m_MatchInfo->nodeId() != MatchNodeId{})
        m_MatchMaker->DropConnection(m_MatchInfo->networkId(), m_MatchInfo->nodeId(), m_MatchInfo->domain(),
                                     Match::MatchBasicCallback(this, &NetworkManager::OnConnectionDropped));
    // The hook comes last because its default body stops the client.
    OnClientDisconnected(netMsg->conn);
}

void NetworkManager::OnClientNotReadyMessageInternal(Ref<NetworkMessage> netMsg)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("manager: client not ready");
    // The client scene is marked not ready before the hook, so an override already sees the new
    // state.
    NetworkClientScene::SetNotReady();
    OnClientNotReady(netMsg->conn);
}

void NetworkManager::OnClientErrorInternal(Ref<NetworkMessage> netMsg)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("manager: client error");
    Ref<ErrorCodeMessage> msg = ReadInto(s_ErrorCodeMessage, netMsg);
    OnClientError(netMsg->conn, msg->errorCode);
}

void NetworkManager::OnClientSceneInternal(Ref<NetworkMessage> netMsg)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("manager: scene message");
    Ref<System::String> sceneName = netMsg->reader->ReadString();
    // A host has loaded the scene as the server, so its own client ignores the message. The forced
    // reload lets a server restart the scene the clients are already in.
    if (IsClientConnected() && !NetworkServer::active())
        ChangeClientScene(sceneName, true);
}

void NetworkManager::LoadScene(const Ref<System::String>& sceneName)
{
    // There is one slot for a running load, so a second call replaces the first. UpdateSceneLoad
    // polls whatever the slot holds.
    s_SceneLoad = NetworkScenes::Active().LoadSceneAsync(Text(sceneName));
}

void NetworkManager::ChangeServerScene(Ref<System::String> newSceneName)
{
    if (IsEmpty(newSceneName))
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("ChangeServerScene: an empty scene name");
        return;
    }
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("server changes the scene to " + Text(newSceneName));
    // Clients are marked not ready before the scene starts to change. They become ready again
    // through OnClientSceneChanged, once their own load has finished.
    NetworkServer::SetAllClientsNotReady();
    // From here on a client that connects during the load is sent the new name by
    // OnServerConnectInternal.
    s_NetworkSceneName = newSceneName;
    LoadScene(newSceneName);
    NetworkServer::SendToAll(NetworkMessageType::Scene, ScriptRuntime::New<StringMessage>(newSceneName));
    // The old scene's positions are dropped and the round starts over, so the first pick uses the
    // first position the new scene adds.
    s_StartPositionIndex = 0;
    startPositions()->Clear();
}

void NetworkManager::ChangeClientScene(Ref<System::String> newSceneName, bool forceReload)
{
    if (IsEmpty(newSceneName))
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("ChangeClientScene: an empty scene name");
        return;
    }
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("client changes the scene to " + Text(newSceneName) + " from " + Text(networkSceneName()));
    // For a scene that is already current, the load is skipped unless a reload is forced, and it
    // is skipped even then with a migration manager. From "Arena" to "Arena" with forceReload true
    // and no manager, the scene loads again. The finish still runs, because a parked connection
    // may be waiting for it.
    if (Text(newSceneName) == Text(networkSceneName()) && (m_MigrationManager.Get() != nullptr || !forceReload))
    {
        FinishSceneLoad();
        return;
    }
    LoadScene(newSceneName);
    s_NetworkSceneName = newSceneName;
}

// Completes a scene change for whichever roles this process has. A host passes through both the
// server and the client part, with the server's objects spawned before its client reports ready.
void NetworkManager::FinishSceneLoad()
{
    if (m_Client.Get() != nullptr)
    {
        if (Ref<NetworkConnection> waiting = s_ClientReadyConnection; waiting.Get() != nullptr)
        {
            // With the flag set, the default OnClientConnected does nothing. Ready and the player
            // request come from OnClientSceneChanged below, so they are not made twice.
            m_ClientLoadedScene = true;
            // The slot is emptied before the hook, so a hook that leads back here cannot handle
            // the same connection again.
            s_ClientReadyConnection = nullptr;
            OnClientConnected(waiting);
        }
    }
    else if (LogFilter::isDeveloperEnabled())
    {
        NetworkLog::Log("scene loaded with no client");
    }
    if (NetworkServer::active())
    {
        NetworkServer::SpawnObjects();
        OnServerSceneChanged(networkSceneName());
    }
    if (IsClientConnected())
    {
        RegisterClientHandlers(m_Client);
        OnClientSceneChanged(m_Client->connection());
    }
}

void NetworkManager::UpdateSceneLoad()
{
    Ref<NetworkManager> manager = s_Singleton;
    // A local reference keeps this load alive and lets it be compared later, since a hook called
    // by the finish may put another load into s_SceneLoad.
    std::shared_ptr<NetworkSceneLoad> load = s_SceneLoad;
    if (manager.Get() == nullptr || load == nullptr || !load->isDone())
        return;
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("scene load done; waiting connection " +
                        (s_ClientReadyConnection.Get() != nullptr ? Text(s_ClientReadyConnection->ToString()) : std::string("none")));
    // If a hook calls ChangeServerScene in here, s_SceneLoad holds the new load afterwards. The
    // comparison below then fails and the new load is polled from the next frame on.
    manager->FinishSceneLoad();
    load->AllowSceneActivation();
    // A load the finish started itself stays.
    if (s_SceneLoad == load)
        s_SceneLoad = nullptr;
}

void NetworkManager::AddStartPosition(Ref<NuvroEngine::Transform> start)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("start position " + ObjectNameText(start.Get()));
    // There is no check for duplicates: a transform added twice is listed twice and gets two
    // turns.
    startPositions()->Add(start);
}

void NetworkManager::RemoveStartPosition(Ref<NuvroEngine::Transform> start)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("start position removed: " + ObjectNameText(start.Get()));
    // A position destroyed after the list was let go (a scene torn down) has nothing to
    // leave; making a new list for it would keep one past the run.
    if (s_StartPositions.Get() != nullptr)
        s_StartPositions->Remove(start);
}

Ref<NuvroEngine::Transform> NetworkManager::PickStartPosition()
{
    Ref<TransformList> positions = startPositions();
    // Going from the end keeps RemoveAt from shifting entries not yet visited. In [A, null, B],
    // index 1 is removed after B was checked, and A at index 0 is still reached.
    for (int32_t i = positions->Count() - 1; i >= 0; --i)
        if ((*positions.Get())[i] == nullptr)
            positions->RemoveAt(i);
    if (positions->Count() == 0)
        return nullptr;
    // Method 0 picks at random. The result is used as an index, so this relies on Range leaving
    // out its upper bound.
    if (m_PlayerSpawnMethod == 0)
        return (*positions.Get())[Random::Range(0, positions->Count())];
    if (m_PlayerSpawnMethod == 1)
    {
        // The wrap is tested before use, because the list may have become shorter since the last
        // pick. Three positions give 0, 1, 2; the index is then 3 and goes back to 0.
        if (s_StartPositionIndex >= positions->Count())
            s_StartPositionIndex = 0;
        return (*positions.Get())[s_StartPositionIndex++];
    }
    // Other method values give no position, and the player is then placed at the origin.
    return nullptr;
}

// The prefab and the controller id are checked before anything is created, so a refused request
// leaves no stray object in the scene.
void NetworkManager::SpawnPlayerForConnection(Ref<NetworkConnection> conn, int16_t playerControllerId)
{
    if (m_PlayerPrefab == nullptr)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("no player prefab is set");
        return;
    }
    if (m_PlayerPrefab->GetComponent<NetworkIdentity>() == nullptr)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("the player prefab has no NetworkIdentity");
        return;
    }
    Ref<NetworkConnection::PlayerControllerList> controllers = conn->playerControllers();
    // The controller id doubles as the index into the list. A negative id or one past the end has
    // no entry to clash with and goes on to AddPlayerForConnection.
    if (playerControllerId >= 0 && playerControllerId < controllers->Count())
    {
        Ref<NetworkPlayerController> existing = (*controllers.Get())[playerControllerId];
        // A slot blocks the request while its player object is alive; an empty or invalid entry,
        // or one whose object was destroyed, may be filled again.
        if (existing.Get() != nullptr && existing->IsValid() && IsAlive(existing->gameObject.Get()))
        {
            if (LogFilter::isErrorEnabled())
                NetworkLog::Error("a player exists already for controller id " + std::to_string(playerControllerId));
            return;
        }
    }
    // Without a start position the player appears at the origin, unrotated.
    Vector3 position{0, 0, 0};
    Quaternion rotation = Quaternion::identity();
    if (Ref<NuvroEngine::Transform> start = PickStartPosition(); start != nullptr)
    {
        position = start->position();
        rotation = start->rotation();
    }
    Ref<NuvroEngine::GameObject> player = NuvroEngine::Object::Instantiate(m_PlayerPrefab, position, rotation);
    NetworkServer::AddPlayerForConnection(conn, player, playerControllerId);
}

void NetworkManager::OnServerConnected(Ref<NetworkConnection> conn)
{
    (void)conn;
}

void NetworkManager::OnServerDisconnected(Ref<NetworkConnection> conn)
{
    // The players go whatever the reason for the disconnect; the error code affects the log alone.
    NetworkServer::DestroyPlayersForConnection(conn);
    if (conn->lastError() != 0 && LogFilter::isErrorEnabled())
        NetworkLog::Error("server: a client closed with error " + std::to_string(conn->lastError()));
}

void NetworkManager::OnServerClientReady(Ref<NetworkConnection> conn)
{
    // Having no player is normal when one is added later, so it is logged and the client becomes
    // ready all the same.
    if (conn->playerControllers()->Count() == 0 && LogFilter::isDebugEnabled())
        NetworkLog::Log("a client is ready without a player");
    NetworkServer::SetClientReady(conn);
}

void NetworkManager::OnServerAddPlayer(Ref<NetworkConnection> conn, int16_t playerControllerId, Ref<NetworkReader> extraMessageReader)
{
    (void)extraMessageReader;
    // The default body ignores the extra data, so both overloads create the same player.
    SpawnPlayerForConnection(std::move(conn), playerControllerId);
}

void NetworkManager::OnServerAddPlayer(Ref<NetworkConnection> conn, int16_t playerControllerId)
{
    SpawnPlayerForConnection(std::move(conn), playerControllerId);
}

void NetworkManager::OnServerRemovePlayer(Ref<NetworkConnection> conn, Ref<NetworkPlayerController> player)
{
    (void)conn;
    // The object may be gone already, destroyed by game code. The caller removes the controller
    // entry afterwards in either case.
    if (player.Get() != nullptr && IsAlive(player->gameObject.Get()))
        NetworkServer::Destroy(player->gameObject);
}

void NetworkManager::OnServerError(Ref<NetworkConnection> conn, int32_t errorCode)
{
    (void)conn;
    (void)errorCode;
}

void NetworkManager::OnServerSceneChanged(Ref<System::String> sceneName)
{
    (void)sceneName;
}

void NetworkManager::OnClientConnected(Ref<NetworkConnection> conn)
{
    // The flag means the client came here through a scene load, where OnClientSceneChanged does
    // this work.
    if (m_ClientLoadedScene)
        return;
    NetworkClientScene::Ready(conn);
    if (m_AutoCreatePlayer)
        NetworkClientScene::AddPlayer(int16_t{0});
}

void NetworkManager::OnClientDisconnected(Ref<NetworkConnection> conn)
{
    // The client is stopped before the error is read; conn is held by the parameter, so it
    // outlives the stop.
    StopClient();
    if (conn.Get() != nullptr && conn->lastError() != 0 && LogFilter::isErrorEnabled())
        NetworkLog::Error("client: the connection closed with error " + std::to_string(conn->lastError()));
}

void NetworkManager::OnClientError(Ref<NetworkConnection> conn, int32_t errorCode)
{
    (void)conn;
    (void)errorCode;
}

void NetworkManager::OnClientNotReady(Ref<NetworkConnection> conn)
{
    (void)conn;
}

void NetworkManager::OnClientSceneChanged(Ref<NetworkConnection> conn)
{
    NetworkClientScene::Ready(conn);
    if (!m_AutoCreatePlayer)
        return;
    // A live local player is enough to skip the request, so a scene change does not ask for a
    // second one. Entries whose object was destroyed do not count.
    for (const Ref<NetworkPlayerController>& player : *NetworkClientScene::localPlayers().Get())
        if (player.Get() != nullptr && IsAlive(player->gameObject.Get()))
            return;
    NetworkClientScene::AddPlayer(int16_t{0});
}
} // namespace NuvroEngine::Networking
