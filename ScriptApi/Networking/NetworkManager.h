/*
 * Ties the settings and references of one manager to statics shared by every manager in the
 * process. The inline setters only store, so callers set values first and then call a start
 * method; something already running is not told of a later change. Control comes back to
 * subclasses through the virtual hooks, which pair up by name with the private handlers that take
 * a NetworkMessage. Scene loads go through the replaceable NetworkScenes and traffic through the
 * replaceable transport. Several getters can return null, and NetworkManagerHUD reads that null as
 * state, such as matchmaking that has not been started.
 */
#pragma once
// The component through which an application runs the networking layer: the settings of
// a networked game, the start and stop of a server, a client or both in one process (a
// host), the handlers that keep scenes and players in step, the start positions players
// are placed at, and the hooks subclasses override. One manager is the application-wide
// singleton. Class-wide state (the transport every operation goes through, the scene the
// server named, the start positions, the remembered address) outlives the managers.

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/Networking/NetworkMigrationManager.h"
#include "ScriptApi/Networking/NetworkTransportLayer.h"

namespace NuvroEngine
{
class Transform;
}

namespace NuvroEngine::Networking
{
namespace Match
{
// Forward declarations are enough here because these types appear only inside Ref and in
// signatures. Code that calls into one must include its own header, as NetworkManagerHUD.cpp does
// for the matchmaker client and the network client.
class MatchConnectionInfo;
class MatchmakerClient;
class MatchSnapshot;
} // namespace Match

class AddPlayerMessage;
class ErrorCodeMessage;
class NetworkClient;
class NetworkConnection;
class NetworkMessage;
class NetworkMigrationManager;
class NetworkPlayerController;
class NetworkReader;
class RemovePlayerMessage;

// A scene load the manager waits for.
class NetworkSceneLoad
{
public:
    virtual ~NetworkSceneLoad() = default;
    // Kept apart from activation, so a caller can poll a load without letting the new scene in.
    virtual bool isDone() = 0;
    virtual void AllowSceneActivation() = 0;
};

// How the manager reaches scenes: the engine's scene manager unless a test sets another.
class NetworkScenes
{
public:
    // A NetworkScenes may be replaced and destroyed through a base pointer, which needs this
    // destructor to be virtual.
    virtual ~NetworkScenes() = default;
    // The name of the first loaded scene, "" without one.
    virtual std::string FirstLoadedSceneName() = 0;
    // None when the load could not start.
    virtual std::shared_ptr<NetworkSceneLoad> LoadSceneAsync(const std::string& sceneName) = 0;

    // Returns a reference, so some object must be active at each call. An object given to
    // SetActive has to stay alive until another one, or null, takes its place.
    static NetworkScenes& Active();
    // Null puts the engine's back.
    static void SetActive(NetworkScenes* scenes);
};

// The data members are public and carry no initialisers. Outside code does write them directly:
// the HUD clears m_Matches that way, since that field has no setter.
class NetworkManager : public NuvroEngine::NovaBehaviour
{
public:
    using MatchRecord = Match::MatchConnectionInfo;
    using GameObjectList = System::Collections::Generic::List<Ref<NuvroEngine::GameObject>>;
    using ChannelKindList = System::Collections::Generic::List<int32_t>;
    using TransformList = System::Collections::Generic::List<Ref<NuvroEngine::Transform>>;
    using MatchList = System::Collections::Generic::List<Ref<Match::MatchSnapshot>>;
    static constexpr int32_t kDefaultNetworkPort = 7777;
    // The HUD pairs this same port with its secure matchmaking hosts and uses another port for the
    // local, insecure one.
    static constexpr int32_t kDefaultMatchPort = 443;
    static constexpr int32_t kMaxBufferedPacketsLimit = 512;
    static constexpr int32_t kMaxConnectionsLimit = 32000;
    static constexpr int32_t kMaxSimulatedLatency = 500;
    // In percent, not as a fraction: at 99.0f about one packet in a hundred still gets through,
    // while 0.5f would mean half a percent.
    static constexpr float kMaxPacketLossPercentage = 99.0f;
    // The platform whose configurations may ask for platform-specific protocols.
    static constexpr int32_t kPlatformWithPlatformProtocols = 25;

    // Start values for the settings have to come from here, because the fields declare none
    // themselves.
    void ctor();

    // Engine messages.
    void Awake();
    void OnValidate();
    void OnDestroy();

    // None of the server starts is virtual, so a subclass can react to a start through the hooks
    // but cannot replace it.
    bool StartServer();
    bool StartServer(Ref<MatchRecord> info);
    bool StartServer(Ref<ConnectionConfig> config, int32_t maxConnections);
    // Overridable, so that a component that starts clients can be tested without one.
    virtual Ref<NetworkClient> StartClient();
    // Unlike the start without arguments, the two starts that take a match are not virtual. A test
    // that overrides StartClient() does not catch calls made through them.
    Ref<NetworkClient> StartClient(Ref<MatchRecord> info);
    Ref<NetworkClient> StartClient(Ref<MatchRecord> info, Ref<ConnectionConfig> config);
    // All three host starts share one name. A subclass that overrides only one of them hides the
    // other two from calls made on the subclass type, unless it adds a using declaration.
    virtual Ref<NetworkClient> StartHost(Ref<ConnectionConfig> config, int32_t maxConnections);
    virtual Ref<NetworkClient> StartHost(Ref<MatchRecord> info);
    virtual Ref<NetworkClient> StartHost();
    // The HUD's stop button calls this whether a host, a server alone or a client alone is
    // running, so it has to cope with either half being absent.
    void StopHost();
    void StopServer();
    // Also the way to give up a join that has not completed: the HUD calls it from its Cancel
    // button while the client is not yet connected.
    void StopClient();
    void AttachClient(Ref<NetworkClient> client);
    bool IsClientConnected() const;
    void StartMatchmaker();
    // The secure flag travels beside the port and is not implied by it in this signature, so the
    // two must be chosen together, for example 443 with true or 1337 with false.
    void SetMatchmakerHost(Ref<System::String> newHost, int32_t port, bool secure);
    void StopMatchmaker();

    // Scenes and players.
    virtual void ChangeServerScene(Ref<System::String> newSceneName);
    void ChangeClientScene(Ref<System::String> newSceneName, bool forceReload);
    void FinishSceneLoad();
    void RegisterServerHandlers();
    void RegisterClientHandlers(Ref<NetworkClient> client);
    Ref<NuvroEngine::Transform> PickStartPosition();
    void SpawnPlayerForConnection(Ref<NetworkConnection> conn, int16_t playerControllerId);

    // The hooks, in slot order after the three host starts and the scene change.
    virtual void OnServerConnected(Ref<NetworkConnection> conn);
    virtual void OnServerDisconnected(Ref<NetworkConnection> conn);
    virtual void OnServerClientReady(Ref<NetworkConnection> conn);
    // The two forms are separate virtual slots. An override of one does not replace the other, and
    // a subclass that handles both kinds of request has to override both.
    virtual void OnServerAddPlayer(Ref<NetworkConnection> conn, int16_t playerControllerId, Ref<NetworkReader> extraMessageReader);
    virtual void OnServerAddPlayer(Ref<NetworkConnection> conn, int16_t playerControllerId);
    virtual void OnServerRemovePlayer(Ref<NetworkConnection> conn, Ref<NetworkPlayerController> player);
    virtual void OnServerError(Ref<NetworkConnection> conn, int32_t errorCode);
    virtual void OnServerSceneChanged(Ref<System::String> sceneName);
    virtual void OnClientConnected(Ref<NetworkConnection> conn);
    virtual void OnClientDisconnected(Ref<NetworkConnection> conn);
    virtual void OnClientError(Ref<NetworkConnection> conn, int32_t errorCode);
    virtual void OnClientNotReady(Ref<NetworkConnection> conn);
    virtual void OnClientSceneChanged(Ref<NetworkConnection> conn);
    // The hooks with an empty body here do nothing by default, so an override need not call the
    // base. The hooks only declared here are defined elsewhere, and an override that leaves out
    // the base call also leaves out whatever that default does.
    virtual void OnHostStarted() {}
    virtual void OnServerStarted() {}
    virtual void OnClientStarted(Ref<NetworkClient> client);
    virtual void OnServerStopped() {}
    virtual void OnClientStopped() {}
    virtual void OnHostStopped() {}
    // The HUD hands this hook to the matchmaker as the callback for creating a match. The call
    // through the member pointer is virtual, so a subclass override runs, and the parameters must
    // keep fitting the callback type.
    virtual void OnMatchCreated(bool success, Ref<System::String> extendedInfo, Ref<MatchRecord> matchInfo);
    // Also a matchmaker callback, given with the HUD's search for matches.
    virtual void OnMatchListReceived(bool success, Ref<System::String> extendedInfo, Ref<MatchList> matchList);
    virtual void OnMatchJoined(bool success, Ref<System::String> extendedInfo, Ref<MatchRecord> matchInfo);
    virtual void OnMatchDestroyed(bool success, Ref<System::String> extendedInfo);
    virtual void OnConnectionDropped(bool success, Ref<System::String> extendedInfo);
    virtual void OnMatchAttributesSet(bool success, Ref<System::String> extendedInfo);

    // Class-wide.
    // Made as a default transport on first use.
    static Ref<NetworkTransportLayer> ActiveTransport();
    // Refused while the current transport is started, and for none.
    static void set_ActiveTransport(Ref<NetworkTransportLayer> transport);
    static Ref<NetworkTransportLayer> NewDefaultTransport();
    // Null when no manager has been placed or the last one was cleared, so callers have to check
    // it.
    static Ref<NetworkManager> singleton() { return s_Singleton; }
    // Tests place a manager that never wakes.
    static void set_singleton(Ref<NetworkManager> manager) { s_Singleton = std::move(manager); }
    static Ref<System::String> networkSceneName();
    // The list belongs to the class, not to one manager, so positions added while one manager is
    // in charge are seen by the next.
    static Ref<TransformList> startPositions();
    static void AddStartPosition(Ref<NuvroEngine::Transform> start);
    static void RemoveStartPosition(Ref<NuvroEngine::Transform> start);
    static int32_t PlayerCount();
    static void UpdateSceneLoad();
    static void ShutdownManager();

    // Settings.
    int32_t networkPort() const { return m_NetworkPort; }
    // Takes effect at the next start at the earliest, since nothing running is notified.
    void set_networkPort(int32_t value) { m_NetworkPort = value; }
    // The host-migration component the manager tells about peers and its client.
    Ref<NetworkMigrationManager> migrationManager() const;
    void set_migrationManager(Ref<NetworkMigrationManager> value);
    bool serverBindToIP() const { return m_ServerBindToIP; }
    void set_serverBindToIP(bool value) { m_ServerBindToIP = value; }
    Ref<System::String> serverBindAddress() const { return m_ServerBindAddress; }
    void set_serverBindAddress(Ref<System::String> value) { m_ServerBindAddress = std::move(value); }
    Ref<System::String> networkAddress() const { return m_NetworkAddress; }
    // The HUD stores its text field here on every drawing pass while idle, even when the text is
    // unchanged. The setter must therefore stay cheap and free of side effects.
    void set_networkAddress(Ref<System::String> value) { m_NetworkAddress = std::move(value); }
    bool dontDestroyOnLoad() const { return m_DontDestroyOnLoad; }
    void set_dontDestroyOnLoad(bool value) { m_DontDestroyOnLoad = value; }
    bool runInBackground() const { return m_RunInBackground; }
    void set_runInBackground(bool value) { m_RunInBackground = value; }
    bool scriptChannelCheck() const { return m_ScriptChannelCheck; }
    void set_scriptChannelCheck(bool value) { m_ScriptChannelCheck = value; }
    float maxDelay() const { return m_MaxDelay; }
    void set_maxDelay(float value) { m_MaxDelay = value; }
    int32_t logLevel() const { return m_LogLevel; }
    // Also sets the log gate's level at once.
    void set_logLevel(int32_t value);
    Ref<NuvroEngine::GameObject> playerPrefab() const { return m_PlayerPrefab; }
    void set_playerPrefab(Ref<NuvroEngine::GameObject> value) { m_PlayerPrefab = std::move(value); }
    bool autoCreatePlayer() const { return m_AutoCreatePlayer; }
    void set_autoCreatePlayer(bool value) { m_AutoCreatePlayer = value; }
    int32_t playerSpawnMethod() const { return m_PlayerSpawnMethod; }
    void set_playerSpawnMethod(int32_t value) { m_PlayerSpawnMethod = value; }
    Ref<System::String> offlineScene() const { return m_OfflineScene; }
    void set_offlineScene(Ref<System::String> value) { m_OfflineScene = std::move(value); }
    Ref<System::String> onlineScene() const { return m_OnlineScene; }
    void set_onlineScene(Ref<System::String> value) { m_OnlineScene = std::move(value); }
    // There is no setter, so prefabs are added or removed through the returned list. The same
    // holds for channels().
    Ref<GameObjectList> spawnPrefabs() const { return m_SpawnPrefabs; }
    bool customConfig() const { return m_CustomConfig; }
    void set_customConfig(bool value) { m_CustomConfig = value; }
    int32_t maxConnections() const { return m_MaxConnections; }
    void set_maxConnections(int32_t value) { m_MaxConnections = value; }
    // Made on first read.
    Ref<ConnectionConfig> connectionConfig();
    Ref<GlobalConfig> globalConfig();
    Ref<ChannelKindList> channels() const { return m_Channels; }
    bool useWebSockets() const { return m_UseWebSockets; }
    void set_useWebSockets(bool value) { m_UseWebSockets = value; }
    bool useSimulator() const { return m_UseSimulator; }
    void set_useSimulator(bool value) { m_UseSimulator = value; }
    int32_t simulatedLatency() const { return m_SimulatedLatency; }
    void set_simulatedLatency(int32_t value) { m_SimulatedLatency = value; }
    float packetLossPercentage() const { return m_PacketLossPercentage; }
    // Stored as given, like the other inline setters: kMaxPacketLossPercentage and the other
    // limits are not applied at this point.
    void set_packetLossPercentage(float value) { m_PacketLossPercentage = value; }
    int32_t maxBufferedPackets() const { return m_MaxBufferedPackets; }
    void set_maxBufferedPackets(int32_t value) { m_MaxBufferedPackets = value; }
    bool allowFragmentation() const { return m_AllowFragmentation; }
    void set_allowFragmentation(bool value) { m_AllowFragmentation = value; }
    Ref<System::String> matchHost() const { return m_MatchHost; }
    void set_matchHost(Ref<System::String> value) { m_MatchHost = std::move(value); }
    int32_t matchPort() const { return m_MatchPort; }
    void set_matchPort(int32_t value) { m_MatchPort = value; }
    Ref<System::String> matchName() const { return m_MatchName; }
    void set_matchName(Ref<System::String> value) { m_MatchName = std::move(value); }
    uint32_t matchSize() const { return m_MatchSize; }
    void set_matchSize(uint32_t value) { m_MatchSize = value; }
    Ref<TransportEndPoint> tunnelEndPoint() const { return m_TunnelEndPoint; }
    void set_tunnelEndPoint(Ref<TransportEndPoint> value) { m_TunnelEndPoint = std::move(value); }

    // Run-time state.
    bool clientLoadedScene() const { return m_ClientLoadedScene; }
    void set_clientLoadedScene(bool value) { m_ClientLoadedScene = value; }
    // Read-only from outside by design of the accessors: there is no matching setter, so the state
    // follows the start and stop methods.
    bool isNetworkActive() const { return m_IsNetworkActive; }
    Ref<NetworkClient> client() const;
    // While this is null and a matchmaker exists, the HUD offers to create, find and join matches;
    // once it is set, those controls disappear.
    Ref<MatchRecord> matchInfo() const;
    // Null means matchmaking is off. The HUD then offers to start it, and a matchmaker that exists
    // also disables the HUD's keys for starting a server, host or client.
    Ref<Match::MatchmakerClient> matchMaker() const;
    Ref<MatchList> matches() const;

    // Statics live as long as the process, so one test's transport, singleton or start positions
    // would otherwise reach the next. A new static belongs in this reset too.
    static void ResetForTests();

    int32_t m_NetworkPort;
    bool m_ServerBindToIP;
    Ref<System::String> m_ServerBindAddress;
    Ref<System::String> m_NetworkAddress;
    bool m_DontDestroyOnLoad;
    bool m_RunInBackground;
    bool m_ScriptChannelCheck;
    float m_MaxDelay;
    int32_t m_LogLevel;
    Ref<NuvroEngine::GameObject> m_PlayerPrefab;
    bool m_AutoCreatePlayer;
    int32_t m_PlayerSpawnMethod;
    Ref<System::String> m_OfflineScene;
    Ref<System::String> m_OnlineScene;
    Ref<GameObjectList> m_SpawnPrefabs;
    bool m_CustomConfig;
    int32_t m_MaxConnections;
    Ref<ConnectionConfig> m_ConnectionConfig;
    Ref<GlobalConfig> m_GlobalConfig;
    Ref<ChannelKindList> m_Channels;
    bool m_UseWebSockets;
    bool m_UseSimulator;
    int32_t m_SimulatedLatency;
    float m_PacketLossPercentage;
    int32_t m_MaxBufferedPackets;
    bool m_AllowFragmentation;
    Ref<System::String> m_MatchHost;
    int32_t m_MatchPort;
    Ref<System::String> m_MatchName;
    uint32_t m_MatchSize;
    Ref<TransportEndPoint> m_TunnelEndPoint;
    bool m_ClientLoadedScene;
    bool m_IsNetworkActive;
    Ref<NetworkClient> m_Client;
    Ref<MatchRecord> m_MatchInfo;
    Ref<NetworkMigrationManager> m_MigrationManager;
    Ref<Match::MatchmakerClient> m_MatchMaker;
    // Null and empty differ. With null the HUD shows the controls for creating and finding
    // matches; with an empty list it shows only the button that leads back to them.
    Ref<MatchList> m_Matches;

    // Can be null before first use, so read it through ActiveTransport(), which makes the default
    // when needed.
    static Ref<NetworkTransportLayer> s_ActiveTransport;
    static Ref<NetworkManager> s_Singleton;
    static Ref<System::String> s_NetworkSceneName;
    static Ref<TransformList> s_StartPositions;
    // Kept apart from the list, which can shrink between two picks. With an index of 3 and two
    // positions left, using it unchecked would read past the end.
    static int32_t s_StartPositionIndex;
    // One shared object for each kind of message. If a handler fills it again, the earlier
    // contents are gone, so anything needed later must be copied out first.
    static Ref<AddPlayerMessage> s_AddPlayerMessage;
    static Ref<RemovePlayerMessage> s_RemovePlayerMessage;
    static Ref<ErrorCodeMessage> s_ErrorCodeMessage;
    // Static and shared, so a pending load stays alive even when the manager that asked for it is
    // destroyed.
    static std::shared_ptr<NetworkSceneLoad> s_SceneLoad;
    static Ref<NetworkConnection> s_ClientReadyConnection;
    static Ref<System::String> s_Address;

private:
    void ClaimSingleton();
    // Takes the parameters of the public server starts together: those give either a match or a
    // configuration with a connection limit, never both.
    bool StartServer(Ref<MatchRecord> info, Ref<ConnectionConfig> config, int32_t maxConnections);
    Ref<NetworkClient> StartClient(Ref<MatchRecord> info, Ref<ConnectionConfig> config, int32_t hostPort);
    Ref<NetworkClient> StartHostWith(Ref<MatchRecord> info, Ref<ConnectionConfig> config, int32_t maxConnections, bool announceConnection);
    Ref<NetworkClient> StartLocalClient();
    void RebuildChannels();
    void CheckPlatformProtocols(const Ref<ConnectionConfig>& config);
    void LoadScene(const Ref<System::String>& sceneName);

    // The handlers the manager registers.
    void OnServerConnectInternal(Ref<NetworkMessage> netMsg);
    // These handlers share one signature, so they can all be registered in the same way; the typed
    // arguments of the hooks have to be taken from the message.
    void OnServerDisconnectInternal(Ref<NetworkMessage> netMsg);
    void OnServerReadyMessageInternal(Ref<NetworkMessage> netMsg);
    void OnServerAddPlayerMessageInternal(Ref<NetworkMessage> netMsg);
    void OnServerRemovePlayerMessageInternal(Ref<NetworkMessage> netMsg);
    void OnServerErrorInternal(Ref<NetworkMessage> netMsg);
    void OnClientConnectInternal(Ref<NetworkMessage> netMsg);
    void OnClientDisconnectInternal(Ref<NetworkMessage> netMsg);
    void OnClientNotReadyMessageInternal(Ref<NetworkMessage> netMsg);
    void OnClientErrorInternal(Ref<NetworkMessage> netMsg);
    void OnClientSceneInternal(Ref<NetworkMessage> netMsg);
};
} // namespace NuvroEngine::Networking
