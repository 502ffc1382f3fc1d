/*
 * Declares the lobby manager, its settings, its run-time state and the hooks a game overrides. The
 * base manager's server and client events come in through the overrides, which do the lobby work
 * and then call the matching OnLobby hook at a fixed point. Slots, pending players and settings
 * belong to the instance, while the reusable messages are static and so shared by all instances.
 */
#pragma once
// A network manager with a lobby in front of the game: connected players get a lobby
// player in a numbered slot of the lobby scene; once every connection has declared its
// players ready the server changes to the play scene, and as each client reports that
// scene loaded its lobby player is replaced by a game player. Lobby messages: 43 ready
// state (slot, flag), 44 scene loaded (controller id), 45 add player failed (to the
// client), 46 return to the lobby (to the server).

#include <cstdint>
#include <vector>

#include "ScriptApi/Networking/NetworkManager.h"

namespace NuvroEngine::Networking
{
// Declared only, to keep their headers out of this one. The accessors that handle
// NetworkLobbyPlayer references have their bodies in the source file, where the full type is
// included.
class IntegerMessage;
class LobbyReadyMessage;
class NetworkLobbyPlayer;

class NetworkLobbyManager : public NetworkManager
{
public:
    using SlotArray = ScriptRuntime::Array<Ref<NetworkLobbyPlayer>>;
    static constexpr int16_t kReadyStateType = 43;
    static constexpr int16_t kSceneLoadedType = 44;
    static constexpr int16_t kAddPlayerFailedType = 45;
    static constexpr int16_t kReturnToLobbyType = 46;
    // FindSlot's answer when every slot is taken.
    static constexpr uint8_t kNoSlot = 255;

    void ctor();

    bool showLobbyGUI() const { return m_ShowLobbyGUI; }
    void set_showLobbyGUI(bool value) { m_ShowLobbyGUI = value; }
    int32_t maxPlayers() const { return m_MaxPlayers; }
    // Stored as given; ranges are enforced in OnValidate, and a slot array that already has
    // entries keeps its length.
    void set_maxPlayers(int32_t value) { m_MaxPlayers = value; }
    int32_t maxPlayersPerConnection() const { return m_MaxPlayersPerConnection; }
    void set_maxPlayersPerConnection(int32_t value) { m_MaxPlayersPerConnection = value; }
    int32_t minPlayers() const { return m_MinPlayers; }
    void set_minPlayers(int32_t value) { m_MinPlayers = value; }
    Ref<NetworkLobbyPlayer> lobbyPlayerPrefab() const;
    void set_lobbyPlayerPrefab(Ref<NetworkLobbyPlayer> value);
    Ref<NuvroEngine::GameObject> gamePlayerPrefab() const { return m_GamePlayerPrefab; }
    void set_gamePlayerPrefab(Ref<NuvroEngine::GameObject> value) { m_GamePlayerPrefab = std::move(value); }
    Ref<System::String> lobbyScene() const { return m_LobbyScene; }
    // Also sets the offline scene of the base manager.
    void set_lobbyScene(Ref<System::String> value);
    Ref<System::String> playScene() const { return m_PlayScene; }
    void set_playScene(Ref<System::String> value) { m_PlayScene = std::move(value); }
    Ref<SlotArray> lobbySlots() const;
    void set_lobbySlots(Ref<SlotArray> value);
    // The first loaded scene is the lobby scene.
    bool InLobbyScene();

    void OnValidate();
    void OnGUI();

    void OnHostStarted() override { OnLobbyStartHost(); }
    void OnHostStopped() override { OnLobbyStopHost(); }
    void OnServerStarted() override;
    void OnServerConnected(Ref<NetworkConnection> conn) override;
    void OnServerDisconnected(Ref<NetworkConnection> conn) override;
    void OnServerAddPlayer(Ref<NetworkConnection> conn, int16_t playerControllerId) override;
    void OnServerRemovePlayer(Ref<NetworkConnection> conn, Ref<NetworkPlayerController> player) override;
    void ChangeServerScene(Ref<System::String> sceneName) override;
    void OnServerSceneChanged(Ref<System::String> sceneName) override;
    void OnClientStarted(Ref<NetworkClient> lobbyClient) override;
    void OnClientConnected(Ref<NetworkConnection> conn) override;
    void OnClientDisconnected(Ref<NetworkConnection> conn) override;
    void OnClientStopped() override;
    void OnClientSceneChanged(Ref<NetworkConnection> conn) override;

    // Safe to call before the server has left the lobby scene; the pair is then kept for
    // OnServerSceneChanged.
    void SceneLoadedForPlayer(Ref<NetworkConnection> conn, Ref<NuvroEngine::GameObject> lobbyPlayerGameObject);
    int32_t CountReadyPlayers(Ref<NetworkConnection> conn);
    void CheckAllReady();
    uint8_t FindSlot();
    void TryToAddPlayer();
    void ReturnToLobbyOnServer();
    bool SendReturnToLobby();
    void CallOnClientEnterLobby();
    void CallOnClientLeaveLobby();

    // Hooks, in slot order.
    virtual void OnLobbyStartHost() {}
    virtual void OnLobbyStopHost() {}
    virtual void OnLobbyStartServer() {}
    virtual void OnLobbyServerConnect(Ref<NetworkConnection> conn) { (void)conn; }
    // Runs after the connection's slots have been freed and their players destroyed.
    virtual void OnLobbyServerDisconnect(Ref<NetworkConnection> conn) { (void)conn; }
    virtual void OnLobbyServerSceneChanged(Ref<System::String> sceneName) { (void)sceneName; }
    // Return null to have the lobby player prefab instantiated. An object returned here must carry
    // a NetworkLobbyPlayer component, which receives the slot number.
    virtual Ref<NuvroEngine::GameObject> OnLobbyServerCreateLobbyPlayer(Ref<NetworkConnection> conn, int16_t playerControllerId);
    // Return null to have the game player prefab placed at a start position.
    virtual Ref<NuvroEngine::GameObject> OnLobbyServerCreateGamePlayer(Ref<NetworkConnection> conn, int16_t playerControllerId);
    // The id is -1 when the removal came without a player controller. The other players' ready
    // flags have already been cleared.
    virtual void OnLobbyServerPlayerRemoved(Ref<NetworkConnection> conn, int16_t playerControllerId);
    // The place to copy lobby choices to the game player. False leaves the lobby player in charge
    // of the connection, and what becomes of gamePlayer is then up to the override.
    virtual bool OnLobbyServerSceneLoadedForPlayer(Ref<NuvroEngine::GameObject> lobbyPlayer, Ref<NuvroEngine::GameObject> gamePlayer);
    // The default changes to the play scene. An override that does not call it, for example to run
    // a countdown, has to start the change itself.
    virtual void OnLobbyServerPlayersReady();
    virtual void OnLobbyClientEnter() {}
    virtual void OnLobbyClientLeave() {}
    virtual void OnLobbyClientConnect(Ref<NetworkConnection> conn) { (void)conn; }
    virtual void OnLobbyClientDisconnect(Ref<NetworkConnection> conn) { (void)conn; }
    // Runs after the client's lobby handlers are registered, even when a prefab is missing.
    virtual void OnLobbyStartClient(Ref<NetworkClient> lobbyClient) { (void)lobbyClient; }
    virtual void OnLobbyStopClient() {}
    virtual void OnLobbyClientSceneChanged(Ref<NetworkConnection> conn) { (void)conn; }
    virtual void OnLobbyClientAddPlayerFailed() {}

    // The default panel's controls; tests record them.
    virtual void DrawBox(Rect position, Ref<System::String> text);
    virtual bool DrawButton(Rect position, Ref<System::String> text);

    static void ResetForTests();
    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);

    // A client's report that it loaded the play scene, kept because the server was still in the
    // lobby scene.
    struct PendingPlayer
    {
        Ref<NetworkConnection> conn;
        Ref<NuvroEngine::GameObject> lobbyPlayer;
    };

    bool m_ShowLobbyGUI;
    int32_t m_MaxPlayers;
    int32_t m_MaxPlayersPerConnection;
    // At 0 there is no minimum, and only the number of connections decides how many ready players
    // are needed.
    int32_t m_MinPlayers;
    Ref<NetworkLobbyPlayer> m_LobbyPlayerPrefab;
    Ref<NuvroEngine::GameObject> m_GamePlayerPrefab;
    Ref<System::String> m_LobbyScene;
    Ref<System::String> m_PlayScene;
    // Emptied when a round starts and again once its entries are processed after the change to a
    // non-lobby scene. The references in it are reported by Traverse.
    std::vector<PendingPlayer> m_PendingPlayers;
    // Indexed by lobby slot, with an absent entry marking a free one. Server and client code use
    // the same array, so on a host both see the same players.
    Ref<SlotArray> m_LobbySlots;

    // Separate from the client message so that handling a ready state on the server and
    // broadcasting it do not share one object.
    static Ref<LobbyReadyMessage> s_ServerReadyMessage;
    static Ref<IntegerMessage> s_SceneLoadedMessage;
    static Ref<LobbyReadyMessage> s_ClientReadyMessage;

private:
    void MakeSlotsWhenNeeded();
    void OnServerReadyStateMessage(Ref<NetworkMessage> netMsg);
    void OnServerSceneLoadedMessage(Ref<NetworkMessage> netMsg);
    void OnServerReturnToLobbyMessage(Ref<NetworkMessage> netMsg);
    void OnClientReadyStateMessage(Ref<NetworkMessage> netMsg);
    void OnClientAddPlayerFailedMessage(Ref<NetworkMessage> netMsg);
    void BroadcastReadyState(uint8_t slotId, bool readyState);
};
} // namespace NuvroEngine::Networking
