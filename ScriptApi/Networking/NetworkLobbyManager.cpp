/*
 * Runs a lobby ahead of a networked game, with server and client halves in one class. On the
 * server a player takes a slot, its ready flag is set and sent out by message, and enough ready
 * players trigger the change to the play scene. Scene-loaded reports then swap lobby players for
 * game players; reports that arrive before the server has left the lobby scene wait in
 * m_PendingPlayers until OnServerSceneChanged. The client half registers prefabs, mirrors ready
 * flags into the same slot array and tells lobby players when the lobby is entered or left.
 * Handlers are registered when a server or client starts, so that step comes before any lobby
 * message.
 */
#include "ScriptApi/Networking/NetworkLobbyManager.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/IMGUIModule/GUI.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkHandlerTable.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkLobbyPlayer.h"
#include "ScriptApi/Networking/NetworkServer.h"
#include "ScriptApi/Networking/SystemMessages.h"
#include "ScriptApi/NetworkingModule/MatchmakerClient.h"

namespace NuvroEngine::Networking
{
Ref<LobbyReadyMessage> NetworkLobbyManager::s_ServerReadyMessage;
Ref<IntegerMessage> NetworkLobbyManager::s_SceneLoadedMessage;
Ref<LobbyReadyMessage> NetworkLobbyManager::s_ClientReadyMessage;

namespace
{
// Asks the engine object's own conversion to bool instead of comparing the pointer. Prefabs,
// components and game objects are tested this way here, while connections and player controllers
// get a plain null test.
bool Present(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

std::string Utf8(const Ref<System::String>& text)
{
    return System::String::Utf8Of(text.Get());
}

bool IsEmpty(const Ref<System::String>& text)
{
    return text.Get() == nullptr || text->Length() == 0;
}

// Creates the message object on first use and hands out that same object afterwards. Each use
// overwrites the last contents, so a caller must take what it needs before the slot is used again.
template<typename T>
Ref<T> Reusable(Ref<T>& slot)
{
    if (slot.Get() == nullptr)
        slot = ScriptRuntime::New<T>();
    return slot;
}

// Folds every failure into a real null: no object, no component, or a component the engine does
// not count as present. Callers can therefore test the result with Get() alone.
Ref<NetworkLobbyPlayer> LobbyPlayerOf(const Ref<NuvroEngine::GameObject>& go)
{
    if (!Present(go.Get()))
        return nullptr;
    Ref<NetworkLobbyPlayer> player = go->GetComponent<NetworkLobbyPlayer>();
    return Present(player.Get()) ? player : nullptr;
}

// The connection's player controller of the id, none when it has none.
Ref<NetworkPlayerController> ControllerOf(const Ref<NetworkConnection>& conn, int16_t playerControllerId)
{
    // Stays null unless the lookup succeeds; the result is returned only after GetPlayerController
    // has answered true.
    Ref<NetworkPlayerController> controller;
    if (conn.Get() == nullptr || !conn->GetPlayerController(playerControllerId, &controller))
        return nullptr;
    return controller;
}
} // namespace

// The limits of 4 players and 1 per connection already satisfy the ranges OnValidate enforces.
void NetworkLobbyManager::ctor()
{
    NetworkManager::ctor();
    m_ShowLobbyGUI = true;
    m_MaxPlayers = 4;
    m_MaxPlayersPerConnection = 1;
    m_LobbyScene = System::String::Empty();
    m_PlayScene = System::String::Empty();
}

Ref<NetworkLobbyPlayer> NetworkLobbyManager::lobbyPlayerPrefab() const
{
    return m_LobbyPlayerPrefab;
}

void NetworkLobbyManager::set_lobbyPlayerPrefab(Ref<NetworkLobbyPlayer> value)
{
    m_LobbyPlayerPrefab = std::move(value);
}

// The lobby scene doubles as the offline scene of the base manager. The field is assigned first
// because the second statement moves value away.
void NetworkLobbyManager::set_lobbyScene(Ref<System::String> value)
{
    m_LobbyScene = value;
    set_offlineScene(std::move(value));
}

Ref<NetworkLobbyManager::SlotArray> NetworkLobbyManager::lobbySlots() const
{
    return m_LobbySlots;
}

void NetworkLobbyManager::set_lobbySlots(Ref<SlotArray> value)
{
    m_LobbySlots = std::move(value);
}

// Compares exact UTF-8 text, so case matters, and looks at the first loaded scene only. Most
// server steps use this as the test for whether the lobby phase is on.
bool NetworkLobbyManager::InLobbyScene()
{
    return NetworkScenes::Active().FirstLoadedSceneName() == Utf8(m_LobbyScene);
}

// Keeps an array that already has entries, so a host that starts both server and client works on
// one table, and a later change of m_MaxPlayers does not resize it. A negative maximum gives an
// empty array instead of a negative length.
void NetworkLobbyManager::MakeSlotsWhenNeeded()
{
    if (m_LobbySlots.Get() == nullptr || m_LobbySlots->Length() == 0)
        m_LobbySlots = ScriptRuntime::NewArray<Ref<NetworkLobbyPlayer>>(m_MaxPlayers > 0 ? m_MaxPlayers : 0);
}

// Brings the limits into 1 <= per connection <= maximum and 0 <= minimum <= maximum. The maximum
// is settled first because the others are cut down to it: maximum 0, per connection 3 and minimum
// 5 become 1, 1 and 1.
void NetworkLobbyManager::OnValidate()
{
    if (m_MaxPlayers <= 0)
        m_MaxPlayers = 1;
    if (m_MaxPlayersPerConnection <= 0)
        m_MaxPlayersPerConnection = 1;
    if (m_MaxPlayersPerConnection > m_MaxPlayers)
        m_MaxPlayersPerConnection = m_MaxPlayers;
    if (m_MinPlayers < 0)
        m_MinPlayers = 0;
    if (m_MinPlayers > m_MaxPlayers)
        m_MinPlayers = m_MaxPlayers;
    // A prefab without a NetworkIdentity is dropped here instead of failing later, when
    // SceneLoadedForPlayer or ChangeServerScene reads the identity of an instance.
    if (Present(m_LobbyPlayerPrefab.Get()) && !Present(m_LobbyPlayerPrefab->GetComponent<NetworkIdentity>().Get()))
    {
        m_LobbyPlayerPrefab = nullptr;
        NuvroEngine::Debug::LogWarning(System::String::New("the lobby player prefab needs a NetworkIdentity"));
    }
    if (Present(m_GamePlayerPrefab.Get()) && !Present(m_GamePlayerPrefab->GetComponent<NetworkIdentity>().Get()))
    {
        m_GamePlayerPrefab = nullptr;
        NuvroEngine::Debug::LogWarning(System::String::New("the game player prefab needs a NetworkIdentity"));
    }
}

// Without both scene names the method returns before any handler is registered, so this manager
// answers no lobby messages and OnLobbyStartServer does not run.
void NetworkLobbyManager::OnServerStarted()
{
    if (IsEmpty(m_LobbyScene) || IsEmpty(m_PlayScene))
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("NetworkLobbyManager needs both a lobby scene and a play scene");
        return;
    }
    // The slots must exist before players can be added, since FindSlot finds no place without an
    // array.
    MakeSlotsWhenNeeded();
    NetworkServer::RegisterHandler(kReadyStateType,
                                   NetworkMessageCallback::Of(this, &NetworkLobbyManager::OnServerReadyStateMessage, "OnServerReadyStateMessage"));
    NetworkServer::RegisterHandler(kSceneLoadedType,
                                   NetworkMessageCallback::Of(this, &NetworkLobbyManager::OnServerSceneLoadedMessage, "OnServerSceneLoadedMessage"));
    NetworkServer::RegisterHandler(kReturnToLobbyType,
                                   NetworkMessageCallback::Of(this, &NetworkLobbyManager::OnServerReturnToLobbyMessage, "OnServerReturnToLobbyMessage"));
    OnLobbyStartServer();
}

void NetworkLobbyManager::OnServerConnected(Ref<NetworkConnection> conn)
{
    // Stays null when the connection is admitted. The player count is tested before the scene, so
    // a connection refused on both grounds is logged as meeting a full lobby.
    const char* refusal = nullptr;
    if (PlayerCount() > m_MaxPlayers)
        refusal = "the lobby is full";
    else if (!InLobbyScene())
        refusal = "the lobby is not open";
    if (refusal != nullptr)
    {
        if (LogFilter::isWarningEnabled())
            NetworkLog::Warning("lobby refuses " + Utf8(conn->ToString()) + ": " + refusal);
        conn->Disconnect();
        return;
    }
    if (m_LobbySlots.Get() != nullptr)
        for (const Ref<NetworkLobbyPlayer>& player : *m_LobbySlots.Get())
            if (Present(player.Get()))
                player->SetDirtyBit(1);
    OnLobbyServerConnect(conn);
}

// Frees each slot whose player belongs to the closing connection, which may hold several when more
// than one player per connection is allowed. The base handling runs first, so an entry may no
// longer be present by the time the loop reaches it.
void NetworkLobbyManager::OnServerDisconnected(Ref<NetworkConnection> conn)
{
    NetworkManager::OnServerDisconnected(conn);
    if (m_LobbySlots.Get() != nullptr)
        for (int32_t i = 0; i < m_LobbySlots->Length(); ++i)
        {
            // A copy, not a reference into the array: the entry is cleared next, and the player is
            // still needed to find the object to destroy.
            Ref<NetworkLobbyPlayer> player = (*m_LobbySlots.Get())[i];
            if (!Present(player.Get()) || player->connectionToClient().Get() != conn.Get())
                continue;
            (*m_LobbySlots.Get())[i] = nullptr;
            NetworkServer::Destroy(player->gameObject());
        }
    OnLobbyServerDisconnect(conn);
}

// Returns the lowest free index. With 4 slots and players in 0 and 2 the answer is 1. The search
// ends at the smallest of m_MaxPlayers, the array length and 255, so a found index is at most 254,
// fits the return type and cannot be mistaken for kNoSlot.
uint8_t NetworkLobbyManager::FindSlot()
{
    for (int32_t i = 0; i < m_MaxPlayers && m_LobbySlots.Get() != nullptr && i < m_LobbySlots->Length() && i < kNoSlot; ++i)
        if (!Present((*m_LobbySlots.Get())[i].Get()))
            return static_cast<uint8_t>(i);
    return kNoSlot;
}

// Places a new lobby player in a free slot and hands it to the server for this connection. Outside
// the lobby scene the request is dropped without a reply; a full connection or full lobby is
// answered with the add-player-failed message.
void NetworkLobbyManager::OnServerAddPlayer(Ref<NetworkConnection> conn, int16_t playerControllerId)
{
    if (!InLobbyScene())
        return;
    // Only valid controllers count against the limit, so an entry left in the list without a live
    // player does not use up a place.
    int32_t valid = 0;
    for (const Ref<NetworkPlayerController>& controller : *conn->playerControllers().Get())
        if (controller.Get() != nullptr && controller->IsValid())
            ++valid;
    // A connection at its limit skips the slot search and shares the refusal path. With a limit of
    // 1 and one valid controller, 1 >= 1 gives kNoSlot even if the lobby has room; the warning
    // repeats the test to name the right cause.
    const uint8_t slot = valid >= m_MaxPlayersPerConnection ? kNoSlot : FindSlot();
    if (slot == kNoSlot)
    {
        if (LogFilter::isWarningEnabled())
            NetworkLog::Warning(valid >= m_MaxPlayersPerConnection ? "lobby: no more players on this connection" : "lobby: no free slot");
        conn->Send(kAddPlayerFailedType, ScriptRuntime::New<EmptyMessage>());
        return;
    }
    // The hook gets the first chance to build the object; a result that is not present falls back
    // to an instance of the prefab at the origin.
    Ref<NuvroEngine::GameObject> lobbyPlayer = OnLobbyServerCreateLobbyPlayer(conn, playerControllerId);
    if (!Present(lobbyPlayer.Get()))
        lobbyPlayer = CastTo<NuvroEngine::GameObject>(
            NuvroEngine::Object::Instantiate(m_LobbyPlayerPrefab->gameObject().Get(), Vector3::zero(), Quaternion::identity()).Get());
    Ref<NetworkLobbyPlayer> player = LobbyPlayerOf(lobbyPlayer);
    // Slot number and table entry are set before the object goes to AddPlayerForConnection, so the
    // player already knows its slot when the server takes it on.
    player->set_slot(slot);
    (*m_LobbySlots.Get())[slot] = player;
    NetworkServer::AddPlayerForConnection(conn, lobbyPlayer, playerControllerId);
}

// Takes the player out of its slot, lets the base remove it, then withdraws the ready flag of
// everyone left, so the remaining players must declare themselves ready again.
void NetworkLobbyManager::OnServerRemovePlayer(Ref<NetworkConnection> conn, Ref<NetworkPlayerController> player)
{
    // Read before the base call, because the hook at the end still needs the id after the player
    // has been removed. A null player is reported to the hook as -1.
    const int16_t playerControllerId = player.Get() != nullptr ? player->playerControllerId : -1;
    // The slot is emptied before the base call, while the lobby player can still be looked up
    // through its controller. It also keeps the leaving player out of the loop that follows.
    if (player.Get() != nullptr)
        if (Ref<NetworkLobbyPlayer> lobbyPlayer = LobbyPlayerOf(player->gameObject); lobbyPlayer.Get() != nullptr && m_LobbySlots.Get() != nullptr &&
                                                                                   lobbyPlayer->slot() < m_LobbySlots->Length())
            (*m_LobbySlots.Get())[lobbyPlayer->slot()] = nullptr;
    NetworkManager::OnServerRemovePlayer(conn, player);
    if (m_LobbySlots.Get() != nullptr)
        for (const Ref<NetworkLobbyPlayer>& remaining : *m_LobbySlots.Get())
            if (Present(remaining.Get()))
            {
                remaining->set_isReady(false);
                BroadcastReadyState(remaining->slot(), false);
            }
    OnLobbyServerPlayerRemoved(conn, playerControllerId);
}

// Fills the same message object that OnClientReadyStateMessage reads into. Both fields are written
// on every call, so nothing from an earlier message is sent along.
void NetworkLobbyManager::BroadcastReadyState(uint8_t slotId, bool readyState)
{
    Ref<LobbyReadyMessage> msg = Reusable(s_ClientReadyMessage);
    msg->slotId = slotId;
    msg->readyState = readyState;
    NetworkServer::SendToReady(nullptr, kReadyStateType, msg);
}

// On the way back to the lobby scene, gives each connection its lobby player again before the base
// class starts the change. Any other target scene goes straight to the base.
void NetworkLobbyManager::ChangeServerScene(Ref<System::String> sceneName)
{
    if (Utf8(sceneName) == Utf8(m_LobbyScene) && m_LobbySlots.Get() != nullptr)
        for (const Ref<NetworkLobbyPlayer>& player : *m_LobbySlots.Get())
        {
            if (!Present(player.Get()))
                continue;
            // Connection and controller id come from the lobby player's own identity, because
            // after the game began the controller may refer to the game player instead.
            Ref<NetworkIdentity> identity = player->GetComponent<NetworkIdentity>();
            Ref<NetworkConnection> conn = identity->connectionToClient();
            const int16_t playerControllerId = identity->playerControllerId();
            // Destroys the object the controller currently holds before ReplacePlayer puts the
            // lobby player back under the same id. The order matters, since after the replacement
            // the controller would no longer lead to the old object.
            if (Ref<NetworkPlayerController> controller = ControllerOf(conn, playerControllerId); controller.Get() != nullptr)
                NetworkServer::Destroy(controller->gameObject);
            if (NetworkServer::active())
            {
                player->set_isReady(false);
                NetworkServer::ReplacePlayer(conn, player->gameObject(), playerControllerId);
            }
        }
    NetworkManager::ChangeServerScene(std::move(sceneName));
}

// Handles the scene-loaded reports that came in too early. They are processed only when the new
// scene is not the lobby; a change to the lobby scene leaves the list as it is.
void NetworkLobbyManager::OnServerSceneChanged(Ref<System::String> sceneName)
{
    if (Utf8(sceneName) != Utf8(m_LobbyScene))
    {
        // Iterates over a copy because SceneLoadedForPlayer appends to m_PendingPlayers while the
        // lobby scene is still active, which could invalidate iterators of the list itself. The
        // clear afterwards also drops anything appended during the loop.
        const std::vector<PendingPlayer> pending = m_PendingPlayers;
        for (const PendingPlayer& entry : pending)
            SceneLoadedForPlayer(entry.conn, entry.lobbyPlayer);
        m_PendingPlayers.clear();
    }
    OnLobbyServerSceneChanged(std::move(sceneName));
}

// Replaces one connection's lobby player with a game player, reached either from the scene-loaded
// message or from the pending list. An object without a NetworkLobbyPlayer is ignored, so a
// repeated report that arrives once the controller holds such a game player changes nothing.
void NetworkLobbyManager::SceneLoadedForPlayer(Ref<NetworkConnection> conn, Ref<NuvroEngine::GameObject> lobbyPlayerGameObject)
{
    if (LobbyPlayerOf(lobbyPlayerGameObject).Get() == nullptr)
        return;
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("lobby: scene " + NetworkScenes::Active().FirstLoadedSceneName() + " loaded for " + Utf8(conn->ToString()));
    // A client can finish loading before the server does. The pair is kept until
    // OnServerSceneChanged, since a game player made now would be created in the lobby scene.
    if (InLobbyScene())
    {
        m_PendingPlayers.push_back(PendingPlayer{conn, lobbyPlayerGameObject});
        return;
    }
    const int16_t playerControllerId = lobbyPlayerGameObject->GetComponent<NetworkIdentity>()->playerControllerId();
    // As with lobby players, the hook comes first. Otherwise the prefab is placed at a start
    // position, or at the origin without rotation when there is none.
    Ref<NuvroEngine::GameObject> gamePlayer = OnLobbyServerCreateGamePlayer(conn, playerControllerId);
    if (!Present(gamePlayer.Get()))
    {
        Ref<NuvroEngine::Transform> start = PickStartPosition();
        const Vector3 position = Present(start.Get()) ? start->position() : Vector3::zero();
        const Quaternion rotation = Present(start.Get()) ? start->rotation() : Quaternion::identity();
        gamePlayer = CastTo<NuvroEngine::GameObject>(NuvroEngine::Object::Instantiate(m_GamePlayerPrefab.Get(), position, rotation).Get());
    }
    // The game player already exists when this hook is asked, so an override can carry data over
    // from the lobby player. Returning false skips the replacement, and the connection keeps its
    // lobby player.
    if (!OnLobbyServerSceneLoadedForPlayer(lobbyPlayerGameObject, gamePlayer))
        return;
    // The game player takes over the controller id of the lobby player, so the client's player
    // keeps its number across the change.
    NetworkServer::ReplacePlayer(conn, gamePlayer, playerControllerId);
}

// Counts players, not connections: a connection with two ready lobby players adds 2. Controllers
// that now hold something other than a lobby player are passed over.
int32_t NetworkLobbyManager::CountReadyPlayers(Ref<NetworkConnection> conn)
{
    int32_t ready = 0;
    for (const Ref<NetworkPlayerController>& controller : *conn->playerControllers().Get())
        if (controller.Get() != nullptr && controller->IsValid())
            if (Ref<NetworkLobbyPlayer> player = LobbyPlayerOf(controller->gameObject); player.Get() != nullptr && player->isReady())
                ++ready;
    return ready;
}

// Called after each ready message and acts only in the lobby scene, so a late message during the
// game cannot start it again.
void NetworkLobbyManager::CheckAllReady()
{
    if (!InLobbyScene())
        return;
    int32_t connections = 0;
    int32_t ready = 0;
    // Null entries in the connection list are skipped and do not raise the number of ready players
    // required.
    for (const Ref<NetworkConnection>& conn : *NetworkServer::connections().Get())
        if (conn.Get() != nullptr)
        {
            ++connections;
            ready += CountReadyPlayers(conn);
        }
    // Both limits must be met. With 3 connections, 3 ready players and a minimum of 4 the first
    // test passes and the second stops the start; a minimum of 0 switches the second test off.
    if (ready < connections || (m_MinPlayers > 0 && ready < m_MinPlayers))
        return;
    // Reports left from an earlier round must not be applied to the new one, so the list is
    // emptied before the hook starts the scene change.
    m_PendingPlayers.clear();
    OnLobbyServerPlayersReady();
}

// Client side of adding a player: picks a free controller id on the first client's connection and
// asks for a player under it.
void NetworkLobbyManager::TryToAddPlayer()
{
    if (!NetworkClient::active())
    {
        if (LogFilter::isDebugEnabled())
            NetworkLog::Log("lobby: no client to add a player");
        return;
    }
    Ref<NetworkConnection> conn = (*NetworkClient::allClients().Get())[0]->connection();
    Ref<NetworkConnection::PlayerControllerList> controllers = conn->playerControllers();
    const int32_t count = controllers->Count();
    const int32_t most = m_MaxPlayersPerConnection;
    // Holds -1 until an id is found. While the list is shorter than the limit its length is the
    // next id: 1 entry with a limit of 2 gives 1. With a full list the first invalid entry is
    // reused, so 2 entries with entry 0 invalid give 0. The loop stays inside the list because it
    // runs only when count >= most.
    int16_t id = -1;
    if (count < most)
        id = static_cast<int16_t>(count);
    else if (most > 0)
        for (int32_t i = 0; i < most; ++i)
            if (!(*controllers.Get())[i]->IsValid())
            {
                id = static_cast<int16_t>(i);
                break;
            }
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("lobby: adding player " + std::to_string(id) + (NetworkClientScene::ready() ? ", ready" : ", not ready"));
    if (id == -1)
    {
        if (LogFilter::isDebugEnabled())
            NetworkLog::Log("lobby: no free player id");
        return;
    }
    // A client that is not ready yet uses the overload that also takes the connection.
    if (NetworkClientScene::ready())
        NetworkClientScene::AddPlayer(id);
    else
        NetworkClientScene::AddPlayer(conn, id);
}

// Works only where the server runs; ChangeServerScene then restores the lobby players. A client
// asks for the same thing through SendReturnToLobby.
void NetworkLobbyManager::ReturnToLobbyOnServer()
{
    if (NetworkServer::active())
        ChangeServerScene(m_LobbyScene);
    else
        NetworkLog::Log("lobby: no server to return to the lobby");
}

// True means the request was sent, not that the server has gone back. Without a connected client
// nothing is sent and the result is false.
bool NetworkLobbyManager::SendReturnToLobby()
{
    if (client().Get() == nullptr || !client()->isConnected())
        return false;
    client()->Send(kReturnToLobbyType, ScriptRuntime::New<EmptyMessage>());
    return true;
}

// Runs the manager's hook first and then notifies the players. Ready flags are cleared on this
// side too, so each entry into the lobby starts with nobody ready.
void NetworkLobbyManager::CallOnClientEnterLobby()
{
    OnLobbyClientEnter();
    if (m_LobbySlots.Get() != nullptr)
        for (const Ref<NetworkLobbyPlayer>& player : *m_LobbySlots.Get())
            if (Present(player.Get()))
            {
                player->set_isReady(false);
                player->OnEnteredLobby();
            }
}

void NetworkLobbyManager::CallOnClientLeaveLobby()
{
    OnLobbyClientLeave();
    if (m_LobbySlots.Get() != nullptr)
        for (const Ref<NetworkLobbyPlayer>& player : *m_LobbySlots.Get())
            if (Present(player.Get()))
                player->OnLeftLobby();
}

// Prepares this side for the objects and messages the server will send. A missing prefab is logged
// but does not stop the start: the handlers are still registered and the hook still runs.
void NetworkLobbyManager::OnClientStarted(Ref<NetworkClient> lobbyClient)
{
    MakeSlotsWhenNeeded();
    if (!Present(m_LobbyPlayerPrefab.Get()) || !Present(m_LobbyPlayerPrefab->gameObject().Get()))
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("NetworkLobbyManager has no lobby player prefab");
    }
    else
    {
        NetworkClientScene::RegisterPrefab(m_LobbyPlayerPrefab->gameObject());
    }
    if (!Present(m_GamePlayerPrefab.Get()))
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("NetworkLobbyManager has no game player prefab");
    }
    else
    {
        NetworkClientScene::RegisterPrefab(m_GamePlayerPrefab);
    }
    lobbyClient->RegisterHandler(kReadyStateType, NetworkMessageCallback::Of(this, &NetworkLobbyManager::OnClientReadyStateMessage, "OnClientReadyStateMessage"));
    lobbyClient->RegisterHandler(kAddPlayerFailedType,
                                 NetworkMessageCallback::Of(this, &NetworkLobbyManager::OnClientAddPlayerFailedMessage, "OnClientAddPlayerFailedMessage"));
    OnLobbyStartClient(lobbyClient);
}

// The lobby hooks and the entry into the lobby come before the base handling, so lobby code has
// run by the time the base reacts to the connection.
void NetworkLobbyManager::OnClientConnected(Ref<NetworkConnection> conn)
{
    OnLobbyClientConnect(conn);
    CallOnClientEnterLobby();
    NetworkManager::OnClientConnected(conn);
}

void NetworkLobbyManager::OnClientDisconnected(Ref<NetworkConnection> conn)
{
    OnLobbyClientDisconnect(conn);
    NetworkManager::OnClientDisconnected(conn);
}

void NetworkLobbyManager::OnClientStopped()
{
    OnLobbyStopClient();
    CallOnClientLeaveLobby();
}

// Entering the lobby scene counts only while connected, which keeps a return to it after a lost
// connection from looking like a new lobby. Any other scene counts as leaving the lobby.
void NetworkLobbyManager::OnClientSceneChanged(Ref<NetworkConnection> conn)
{
    if (InLobbyScene())
    {
        if (IsClientConnected())
            CallOnClientEnterLobby();
    }
    else
    {
        CallOnClientLeaveLobby();
    }
    NetworkManager::OnClientSceneChanged(conn);
    OnLobbyClientSceneChanged(conn);
}

// Applies a client's ready flag, passes it on to the clients and checks whether the game can
// start. The flag must be set before CheckAllReady, which counts it.
void NetworkLobbyManager::OnServerReadyStateMessage(Ref<NetworkMessage> netMsg)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("lobby: ready state received");
    Ref<LobbyReadyMessage> msg = Reusable(s_ServerReadyMessage);
    netMsg->ReadMessage(msg);
    // In this direction slotId carries a controller id, looked up on the sender's own connection,
    // so a message reaches only players of the connection it came from. The broadcast carries the
    // lobby slot instead: a player with controller id 0 sitting in slot 2 arrives as 0 and goes
    // out as 2.
    Ref<NetworkPlayerController> controller = ControllerOf(netMsg->conn, static_cast<int16_t>(msg->slotId));
    Ref<NetworkLobbyPlayer> player = controller.Get() != nullptr ? LobbyPlayerOf(controller->gameObject) : nullptr;
    if (player.Get() == nullptr)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("lobby: ready state for unknown player " + std::to_string(msg->slotId));
        return;
    }
    player->set_isReady(msg->readyState);
    BroadcastReadyState(player->slot(), msg->readyState);
    CheckAllReady();
}

void NetworkLobbyManager::OnServerSceneLoadedMessage(Ref<NetworkMessage> netMsg)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("lobby: scene loaded received");
    Ref<IntegerMessage> msg = Reusable(s_SceneLoadedMessage);
    netMsg->ReadMessage(msg);
    // The range is tested before narrowing, because a value such as 65536 would otherwise become 0
    // and match another player. Out of range values take the same path as unknown ids.
    Ref<NetworkPlayerController> controller =
        msg->value >= INT16_MIN && msg->value <= INT16_MAX ? ControllerOf(netMsg->conn, static_cast<int16_t>(msg->value)) : nullptr;
    if (controller.Get() == nullptr)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("lobby: scene loaded for unknown player " + std::to_string(msg->value));
        return;
    }
    SceneLoadedForPlayer(netMsg->conn, controller->gameObject);
}

void NetworkLobbyManager::OnServerReturnToLobbyMessage(Ref<NetworkMessage> netMsg)
{
    (void)netMsg;
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("lobby: return to the lobby received");
    ReturnToLobbyOnServer();
}

// Here slotId is an index into the slot array. With 4 slots, 0 to 3 are looked up and 4 is
// rejected before the array is touched.
void NetworkLobbyManager::OnClientReadyStateMessage(Ref<NetworkMessage> netMsg)
{
    Ref<LobbyReadyMessage> msg = Reusable(s_ClientReadyMessage);
    netMsg->ReadMessage(msg);
    if (m_LobbySlots.Get() == nullptr || msg->slotId >= m_LobbySlots->Length())
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("lobby: ready state for slot " + std::to_string(msg->slotId) + " beyond the slots");
        return;
    }
    Ref<NetworkLobbyPlayer> player = (*m_LobbySlots.Get())[msg->slotId];
    if (!Present(player.Get()) || !Present(player->gameObject().Get()))
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("lobby: ready state for empty slot " + std::to_string(msg->slotId));
        return;
    }
    // The flag is stored before the callback, so code in OnReadyStateChanged that reads isReady
    // sees the new value.
    player->set_isReady(msg->readyState);
    player->OnReadyStateChanged(msg->readyState);
}

void NetworkLobbyManager::OnClientAddPlayerFailedMessage(Ref<NetworkMessage> netMsg)
{
    (void)netMsg;
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("lobby: adding a player failed");
    OnLobbyClientAddPlayerFailed();
}

// The null default sends OnServerAddPlayer to the lobby player prefab.
Ref<NuvroEngine::GameObject> NetworkLobbyManager::OnLobbyServerCreateLobbyPlayer(Ref<NetworkConnection> conn, int16_t playerControllerId)
{
    (void)conn;
    (void)playerControllerId;
    return nullptr;
}

// The null default sends SceneLoadedForPlayer to the game player prefab and a start position.
Ref<NuvroEngine::GameObject> NetworkLobbyManager::OnLobbyServerCreateGamePlayer(Ref<NetworkConnection> conn, int16_t playerControllerId)
{
    (void)conn;
    (void)playerControllerId;
    return nullptr;
}

void NetworkLobbyManager::OnLobbyServerPlayerRemoved(Ref<NetworkConnection> conn, int16_t playerControllerId)
{
    (void)conn;
    (void)playerControllerId;
}

bool NetworkLobbyManager::OnLobbyServerSceneLoadedForPlayer(Ref<NuvroEngine::GameObject> lobbyPlayer, Ref<NuvroEngine::GameObject> gamePlayer)
{
    (void)lobbyPlayer;
    (void)gamePlayer;
    return true;
}

// The default step from lobby to game. The virtual ChangeServerScene sees a target other than the
// lobby and leaves the work to the base class.
void NetworkLobbyManager::OnLobbyServerPlayersReady()
{
    ChangeServerScene(m_PlayScene);
}

void NetworkLobbyManager::DrawBox(Rect position, Ref<System::String> text)
{
    NuvroEngine::GUI::Box(position, std::move(text));
}

bool NetworkLobbyManager::DrawButton(Rect position, Ref<System::String> text)
{
    return NuvroEngine::GUI::Button(position, std::move(text));
}

// Draws the panel only in the lobby scene. The button lies inside the box, x 100 to 220 within 90
// to 590 and y 300 to 320 within 180 to 330, and is drawn only while a client is active.
void NetworkLobbyManager::OnGUI()
{
    if (!m_ShowLobbyGUI || !InLobbyScene())
        return;
    DrawBox(Rect{90.0f, 180.0f, 500.0f, 150.0f}, System::String::New("Players"));
    if (NetworkClient::active() && DrawButton(Rect{100.0f, 300.0f, 120.0f, 20.0f}, System::String::New("Add a player")))
        TryToAddPlayer();
}

// Drops the shared message objects; Reusable makes new ones at the next use.
void NetworkLobbyManager::ResetForTests()
{
    s_ServerReadyMessage = nullptr;
    s_SceneLoadedMessage = nullptr;
    s_ClientReadyMessage = nullptr;
}

// Shows the runtime the references held in m_PendingPlayers, a std::vector that the field
// registration does not cover. A reference added to PendingPlayer has to be visited here as well.
void NetworkLobbyManager::Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    for (PendingPlayer& entry : static_cast<NetworkLobbyManager*>(object)->m_PendingPlayers)
    {
        // Passes the address of the reference itself, which is why the loop takes entries by
        // non-const reference. The cast relies on Ref being laid out as a single object pointer.
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&entry.conn));
        visitor.Visit(reinterpret_cast<ScriptRuntime::Object**>(&entry.lobbyPlayer));
    }
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

// Makes the class known to the script runtime: its base class, fields, callable methods and
// traversal function. Object references kept outside these fields need Traverse, as the pending
// list does.
NUVRO_SCRIPT_CLASS(NetworkLobbyManager, NetworkManager, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkLobbyManager")
{
    constexpr uint32_t kept = ScriptRuntime::kFieldPrivate;
    constexpr uint32_t shared = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldStatic;
    c.Field("m_ShowLobbyGUI", &NetworkLobbyManager::m_ShowLobbyGUI, kept);
    c.Field("m_MaxPlayers", &NetworkLobbyManager::m_MaxPlayers, kept);
    c.Field("m_MaxPlayersPerConnection", &NetworkLobbyManager::m_MaxPlayersPerConnection, kept);
    c.Field("m_MinPlayers", &NetworkLobbyManager::m_MinPlayers, kept);
    c.Field("m_LobbyPlayerPrefab", &NetworkLobbyManager::m_LobbyPlayerPrefab, kept);
    c.Field("m_GamePlayerPrefab", &NetworkLobbyManager::m_GamePlayerPrefab, kept);
    c.Field("m_LobbyScene", &NetworkLobbyManager::m_LobbyScene, kept);
    c.Field("m_PlayScene", &NetworkLobbyManager::m_PlayScene, kept);
    // Registered as lobbySlots, without the m_ prefix of its neighbours, and kept out of
    // serialization because the slots are filled at run time.
    c.Field("lobbySlots", &NetworkLobbyManager::m_LobbySlots, ScriptRuntime::kFieldNotSerialized);
    // The shared messages are registered as static fields, so the runtime knows of these
    // references although no instance holds them.
    c.StaticField("s_ServerReadyMessage", &NetworkLobbyManager::s_ServerReadyMessage, shared);
    c.StaticField("s_SceneLoadedMessage", &NetworkLobbyManager::s_SceneLoadedMessage, shared);
    c.StaticField("s_ClientReadyMessage", &NetworkLobbyManager::s_ClientReadyMessage, shared);
    c.Method(".ctor", &NetworkLobbyManager::ctor);
    c.Method("OnValidate", &NetworkLobbyManager::OnValidate);
    c.Method("OnGUI", &NetworkLobbyManager::OnGUI);
    c.Method("get_lobbyScene", &NetworkLobbyManager::lobbyScene);
    c.Method("set_lobbyScene", &NetworkLobbyManager::set_lobbyScene);
    c.Method("TryToAddPlayer", &NetworkLobbyManager::TryToAddPlayer);
    c.Method("ReturnToLobbyOnServer", &NetworkLobbyManager::ReturnToLobbyOnServer);
    c.Method("SendReturnToLobby", &NetworkLobbyManager::SendReturnToLobby);
    c.Traverse(&NetworkLobbyManager::Traverse);
}
