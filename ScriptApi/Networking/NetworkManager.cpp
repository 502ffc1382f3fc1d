/*
 * Runs a networking session from one component: it starts and stops a server, a client, or both as
 * a host, and connects them to matchmaking. The shorter start overloads and the match callbacks
 * all lead to the longest StartServer and StartClient. Settings are applied before listening or
 * connecting, and stopping calls its hook first, then shuts down, ends matchmaking and returns to
 * the offline scene. One manager at a time is the singleton, while the transport, scene name,
 * start positions and last address are static and outlive it.
 */
#include "ScriptApi/Networking/NetworkManager.h"

#include <string>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Application.h"
#include "ScriptApi/CoreModule/EngineCallbacks.h"
#include "ScriptApi/CoreModule/Resources.h"
#include "ScriptApi/CoreModule/SceneManagerScript.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkLocalClient.h"
#include "ScriptApi/Networking/NetworkMigrationManager.h"
#include "ScriptApi/Networking/NetworkObjectNames.h"
#include "ScriptApi/Networking/NetworkServer.h"
#include "ScriptApi/Networking/SystemMessages.h"
#include "ScriptApi/NetworkingModule/MatchmakerClient.h"

namespace NuvroEngine::Networking
{
// Stays null until ActiveTransport() is first called, which then creates the default one.
Ref<NetworkTransportLayer> NetworkManager::s_ActiveTransport;
Ref<NetworkManager> NetworkManager::s_Singleton;
Ref<System::String> NetworkManager::s_NetworkSceneName;
Ref<NetworkManager::TransformList> NetworkManager::s_StartPositions;
// Belongs to s_StartPositions; ShutdownManager() resets it together with clearing the list, so it
// can't point past the end of an emptied list.
int32_t NetworkManager::s_StartPositionIndex;
Ref<AddPlayerMessage> NetworkManager::s_AddPlayerMessage;
Ref<RemovePlayerMessage> NetworkManager::s_RemovePlayerMessage;
Ref<ErrorCodeMessage> NetworkManager::s_ErrorCodeMessage;
// Held by a C++ shared pointer rather than a script reference, and not among the static fields
// registered for scripts at the end of this file.
std::shared_ptr<NetworkSceneLoad> NetworkManager::s_SceneLoad;
Ref<NetworkConnection> NetworkManager::s_ClientReadyConnection;
// The last address a manager used. Being static, it lets a later manager with an empty address
// carry on with it; see ClaimSingleton().
Ref<System::String> NetworkManager::s_Address;

namespace
{
constexpr char kLocalHostAddress[] = "127.0.0.1";
constexpr char kLocalHostName[] = "localhost";
constexpr char kDefaultMatchHost[] = "matchmaking.nuvro.example";
constexpr char kDefaultMatchName[] = "default";
constexpr char kSecureScheme[] = "https://";
constexpr char kPlainScheme[] = "http://";
constexpr char kPortSeparator[] = ":";
// All bits set, not zero, stands for no network.
constexpr MatchNetworkId kInvalidNetworkId = static_cast<MatchNetworkId>(~0ull);

// Null and "" count as the same, since the string fields start as empty strings while the static
// ones start as null.
bool IsEmpty(const Ref<System::String>& text)
{
    return text.Get() == nullptr || text->Length() == 0;
}

// The comparison is exact, so "Lobby" and "lobby" are different scenes.
bool SameText(const Ref<System::String>& a, const std::string& b)
{
    return System::String::Utf8Of(a) == b;
}

// The engine's scene manager.
class EngineSceneLoad final : public NetworkSceneLoad
{
public:
    explicit EngineSceneLoad(Ref<NuvroEngine::AsyncOperation> operation) : m_Operation(std::move(operation)) {}
    bool isDone() override { return m_Operation->isDone(); }
    void AllowSceneActivation() override { m_Operation->set_allowSceneActivation(true); }

private:
    Ref<NuvroEngine::AsyncOperation> m_Operation;
};

// The default source of scenes, used whenever no replacement has been set through
// NetworkScenes::SetActive().
class EngineScenes final : public NetworkScenes
{
public:
    std::string FirstLoadedSceneName() override
    {
        // Index 0 doesn't exist when no scene is loaded. The empty name differs from any named
        // online scene, so StartServer() then goes on to load it.
        if (SceneManagement::SceneManager::sceneCount() == 0)
            return "";
        return System::String::Utf8Of(SceneManagement::SceneManager::GetSceneAt(0).name());
    }
    std::shared_ptr<NetworkSceneLoad> LoadSceneAsync(const std::string& sceneName) override
    {
        Ref<NuvroEngine::AsyncOperation> operation = SceneManagement::SceneManager::LoadSceneAsync(System::String::New(sceneName));
        // Null tells the caller that no load began. A wrapper around a null operation would fail
        // later, at its first isDone().
        if (operation.Get() == nullptr)
            return nullptr;
        return std::make_shared<EngineSceneLoad>(std::move(operation));
    }
};

// Not owned: whoever sets it must keep the object alive until it is replaced or set back to null,
// which selects the engine's scenes.
NetworkScenes* g_ActiveScenes = nullptr;

// The last step of both StopServer() and StopClient(), after the change to the offline scene has
// been asked for.
void MarkEveryIdentityForReset()
{
    Ref<ScriptRuntime::Array<Ref<NetworkIdentity>>> found = NuvroEngine::Resources::FindObjectsOfTypeAll<NetworkIdentity>();
    if (found.Get() == nullptr)
        return;
    for (const Ref<NetworkIdentity>& identity : *found.Get())
        if (identity.Get() != nullptr)
            identity->MarkForReset();
}

// A match counts only with a record, a network id that isn't the invalid one and a node id that
// isn't the default. The null test comes first because the other two read the record.
bool HasValidMatch(const Ref<Match::MatchConnectionInfo>& info)
{
    return info.Get() != nullptr && info->networkId() != kInvalidNetworkId && info->nodeId() != MatchNodeId{};
}
} // namespace

// The engine's version is built on first use, so this doesn't depend on the order in which static
// objects are initialised.
NetworkScenes& NetworkScenes::Active()
{
    static EngineScenes engine;
    return g_ActiveScenes != nullptr ? *g_ActiveScenes : engine;
}

void NetworkScenes::SetActive(NetworkScenes* scenes)
{
    g_ActiveScenes = scenes;
}

void NetworkManager::ctor()
{
    m_NetworkPort = kDefaultNetworkPort;
    m_ServerBindAddress = System::String::Empty();
    // Loopback makes an unconfigured client look for a server on its own machine. As it isn't
    // empty, it also takes precedence over s_Address until it is cleared.
    m_NetworkAddress = System::String::New(kLocalHostAddress);
    m_DontDestroyOnLoad = true;
    m_RunInBackground = true;
    m_ScriptChannelCheck = true;
    m_MaxDelay = 0.01f;
    m_LogLevel = LogFilter::Info;
    m_AutoCreatePlayer = true;
    m_OfflineScene = System::String::Empty();
    m_OnlineScene = System::String::Empty();
    m_SpawnPrefabs = ScriptRuntime::New<GameObjectList>();
    m_MaxConnections = 4;
    // RebuildChannels() walks this list without a null check, so it has to exist even when it is
    // empty.
    m_Channels = ScriptRuntime::New<ChannelKindList>();
    m_SimulatedLatency = 1;
    m_MaxBufferedPackets = 16;
    m_AllowFragmentation = true;
    m_MatchHost = System::String::New(kDefaultMatchHost);
    // This port also decides the scheme: StartMatchmaker() asks for a secure address only while
    // the port has this value.
    m_MatchPort = kDefaultMatchPort;
    m_MatchName = System::String::New(kDefaultMatchName);
    m_MatchSize = 4;
}

// The getter may create the transport, so calling it before set_ActiveTransport() builds a default
// one that is then replaced.
Ref<NetworkTransportLayer> NetworkManager::ActiveTransport()
{
    if (s_ActiveTransport.Get() == nullptr)
        s_ActiveTransport = NewDefaultTransport();
    return s_ActiveTransport;
}

// Refuses to swap a started transport and refuses null. The started check comes first, so passing
// null while running raises the invalid operation error, not the argument one.
void NetworkManager::set_ActiveTransport(Ref<NetworkTransportLayer> transport)
{
    if (s_ActiveTransport.Get() != nullptr && s_ActiveTransport->IsStarted())
        ScriptRuntime::RaiseCorlibException("System", "InvalidOperationException", "Cannot change the transport while it is started.");
    if (transport.Get() == nullptr)
        ScriptRuntime::Raise(ScriptRuntime::CreateArgumentNullException("value").Get());
    s_ActiveTransport = std::move(transport);
}

Ref<NetworkTransportLayer> NetworkManager::NewDefaultTransport()
{
    return ScriptRuntime::New<NetworkDefaultTransport>();
}

Ref<System::String> NetworkManager::networkSceneName()
{
    if (s_NetworkSceneName.Get() == nullptr)
        s_NetworkSceneName = System::String::Empty();
    return s_NetworkSceneName;
}

// Returns the live list, not a copy, and never null; ShutdownManager() clears the positions
// through it.
Ref<NetworkManager::TransformList> NetworkManager::startPositions()
{
    if (s_StartPositions.Get() == nullptr)
        s_StartPositions = ScriptRuntime::New<TransformList>();
    return s_StartPositions;
}

Ref<NetworkClient> NetworkManager::client() const
{
    return m_Client;
}

Ref<NetworkManager::MatchRecord> NetworkManager::matchInfo() const
{
    return m_MatchInfo;
}

Ref<Match::MatchmakerClient> NetworkManager::matchMaker() const
{
    return m_MatchMaker;
}

Ref<NetworkManager::MatchList> NetworkManager::matches() const
{
    return m_Matches;
}

// The value is stored in every case, but -1 leaves the shared filter alone. Setting 3 and then -1
// leaves the filter at 3 while logLevel() reports -1.
void NetworkManager::set_logLevel(int32_t value)
{
    m_LogLevel = value;
    if (value != -1)
        LogFilter::set_currentLogLevel(value);
}

// Creating the object isn't enough to have it used: the start methods also need m_CustomConfig,
// and an explicit config argument beats both.
Ref<ConnectionConfig> NetworkManager::connectionConfig()
{
    if (m_ConnectionConfig.Get() == nullptr)
        m_ConnectionConfig = ScriptRuntime::New<ConnectionConfig>();
    return m_ConnectionConfig;
}

// Reading this has a lasting effect. Once the object exists, StartServer() and StartClient() see a
// non-null field and initialise the transport with it.
Ref<GlobalConfig> NetworkManager::globalConfig()
{
    if (m_GlobalConfig.Get() == nullptr)
        m_GlobalConfig = ScriptRuntime::New<GlobalConfig>();
    return m_GlobalConfig;
}

void NetworkManager::Awake()
{
    ClaimSingleton();
}

// Makes this manager the singleton, or gives way to an existing one. Awake(), StartServer() and
// StartClient() all call it, so it returns at once when the claim already holds.
void NetworkManager::ClaimSingleton()
{
    if (s_Singleton.Get() == this)
        return;
    if (m_LogLevel != -1)
        LogFilter::set_currentLogLevel(m_LogLevel);
    // With the flag set, the first manager wins and a later one destroys its own game object.
    // Without it, the newcomer simply takes the place of the old one.
    if (m_DontDestroyOnLoad)
    {
        if (s_Singleton.Get() != nullptr)
        {
            if (LogFilter::isDeveloperEnabled())
                NetworkLog::Log("another network manager exists: this one destroys itself");
            NuvroEngine::Object::Destroy(gameObject().Get());
            // Leaving here keeps the losing manager from publishing its address in s_Address.
            return;
        }
        if (LogFilter::isDeveloperEnabled())
            NetworkLog::Log("the network manager is the singleton and survives scene loads");
        s_Singleton = Ref<NetworkManager>(this);
        // The object is only marked to survive scene loads while the application is playing.
        if (Application::isPlaying())
            NuvroEngine::Object::DontDestroyOnLoad(gameObject().Get());
    }
    else
    {
        if (LogFilter::isDeveloperEnabled())
            NetworkLog::Log("the network manager is the singleton");
        s_Singleton = Ref<NetworkManager>(this);
    }
    // The address moves one way or the other: a manager that has one publishes it, and one without
    // takes the last published. With neither, both stay empty.
    if (!IsEmpty(m_NetworkAddress))
        s_Address = m_NetworkAddress;
    else if (!IsEmpty(s_Address))
        m_NetworkAddress = s_Address;
}

// Brings edited values back into range. A latency of 0 becomes 1, -3 connections become 1, and
// values above a limit drop to that limit.
void NetworkManager::OnValidate()
{
    if (m_SimulatedLatency < 1)
        m_SimulatedLatency = 1;
    if (m_SimulatedLatency > kMaxSimulatedLatency)
        m_SimulatedLatency = kMaxSimulatedLatency;
    if (m_PacketLossPercentage < 0.0f)
        m_PacketLossPercentage = 0.0f;
    if (m_PacketLossPercentage > kMaxPacketLossPercentage)
        m_PacketLossPercentage = kMaxPacketLossPercentage;
    if (m_MaxConnections <= 0)
        m_MaxConnections = 1;
    if (m_MaxConnections > kMaxConnectionsLimit)
        m_MaxConnections = kMaxConnectionsLimit;
    // Zero is allowed here, unlike for connections, so -5 becomes 0 rather than 1.
    if (m_MaxBufferedPackets <= 0)
        m_MaxBufferedPackets = 0;
    if (m_MaxBufferedPackets > kMaxBufferedPacketsLimit)
    {
        m_MaxBufferedPackets = kMaxBufferedPacketsLimit;
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("maxBufferedPackets is at most " + std::to_string(kMaxBufferedPacketsLimit));
    }
    // A player prefab without an identity is dropped from the field rather than kept, so later
    // code sees either a usable prefab or none.
    if (m_PlayerPrefab != nullptr && m_PlayerPrefab->GetComponent<NetworkIdentity>() == nullptr)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("the player prefab needs a NetworkIdentity");
        m_PlayerPrefab = nullptr;
    }
    // Tests the field, not connectionConfig(), because the getter would create a config just by
    // being asked. The global config below is handled the same way.
    if (m_ConnectionConfig.Get() != nullptr && m_ConnectionConfig->MinUpdateTimeout() == 0)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("the minimum update timeout must be above 0; set to 1");
        m_ConnectionConfig->set_MinUpdateTimeout(1);
    }
    if (m_GlobalConfig.Get() != nullptr && m_GlobalConfig->ThreadAwakeTimeout() == 0)
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("the thread wake-up timeout must be above 0; set to 1");
        m_GlobalConfig->set_ThreadAwakeTimeout(1);
    }
}

void NetworkManager::OnDestroy()
{
    if (LogFilter::isDeveloperEnabled())
        NetworkLog::Log("network manager destroyed");
}

// Clearing first keeps repeated starts from piling up channels: with two kinds, a second start
// would otherwise leave four. Channels added to the config by other means are lost, and the order
// of m_Channels is kept. Callers must have checked that m_ConnectionConfig isn't null.
void NetworkManager::RebuildChannels()
{
    m_ConnectionConfig->Channels()->Clear();
    for (int32_t kind : *m_Channels.Get())
        m_ConnectionConfig->AddChannel(static_cast<QosKind>(kind));
}

// Raises an exception rather than returning a result. StartClient() calls it before Configure(),
// so an unsupported config never reaches the client.
void NetworkManager::CheckPlatformProtocols(const Ref<ConnectionConfig>& config)
{
    if (config->UsePlatformSpecificProtocols() && static_cast<int32_t>(Application::platform()) != kPlatformWithPlatformProtocols)
        ScriptRuntime::RaiseCorlibException("System", "ArgumentOutOfRangeException", "Platform specific protocols are not supported on this platform");
}

bool NetworkManager::StartServer()
{
    // The -1 is only a filler: maxConnections is read only when a config is passed with it.
    return StartServer(nullptr, nullptr, -1);
}

bool NetworkManager::StartServer(Ref<MatchRecord> info)
{
    return StartServer(std::move(info), nullptr, -1);
}

bool NetworkManager::StartServer(Ref<ConnectionConfig> config, int32_t maxConnections)
{
    return StartServer(nullptr, std::move(config), maxConnections);
}

// Returns false when listening on the port or bind address fails. In that case no handlers have
// been registered, m_IsNetworkActive isn't set and no scene is touched.
bool NetworkManager::StartServer(Ref<MatchRecord> info, Ref<ConnectionConfig> config, int32_t maxConnections)
{
    ClaimSingleton();
    // The hook runs before any setting is read, so an override can still change them. It has also
    // run when listening then fails.
    OnServerStarted();
    if (m_RunInBackground)
        Application::set_runInBackground(true);
    NetworkScriptRegistry::set_enabled(m_ScriptChannelCheck);
    NetworkServer::set_useWebSockets(m_UseWebSockets);
    if (m_GlobalConfig.Get() != nullptr)
        ActiveTransport()->Init(m_GlobalConfig);
    // A config passed in wins and brings its own connection limit. Otherwise the manager's config
    // is used if custom configuration is on, and with neither the server keeps the configuration
    // it has.
    if (config.Get() != nullptr)
    {
        NetworkServer::Configure(config, maxConnections);
    }
    else if (m_CustomConfig && m_ConnectionConfig.Get() != nullptr)
    {
        RebuildChannels();
        NetworkServer::Configure(m_ConnectionConfig, m_MaxConnections);
    }
    // A match with the relay flag listens through the relay. A match without it listens on the
    // port alone and ignores the bind address, which counts only with no match, the bind flag set
    // and a non-empty address.
    if (info.Get() != nullptr && info->relayFlag())
    {
        NetworkServer::ListenRelay(info->address(), info->port(), info->networkId(), Match::MatchUtility::GetSourceId(), info->nodeId());
    }
    else if (info.Get() != nullptr || !m_ServerBindToIP || IsEmpty(m_ServerBindAddress))
    {
        if (!NetworkServer::Listen(m_NetworkPort))
        {
            if (LogFilter::isErrorEnabled())
                NetworkLog::Error("StartServer: listening on port " + std::to_string(m_NetworkPort) + " failed");
            return false;
        }
    }
    else if (!NetworkServer::Listen(m_ServerBindAddress, m_NetworkPort))
    {
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("StartServer: listening on " + System::String::Utf8Of(m_ServerBindAddress) + ":" + std::to_string(m_NetworkPort) + " failed");
        return false;
    }
    RegisterServerHandlers();
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("server started on port " + std::to_string(m_NetworkPort));
    m_IsNetworkActive = true;
    // Objects are spawned at once when there is no online scene, when it is already loaded, or
    // when it equals the offline scene. With online "Game" and offline "Menu", a server started in
    // "Menu" changes scene, and one started in "Game" spawns.
    const std::string loaded = NetworkScenes::Active().FirstLoadedSceneName();
    if (IsEmpty(m_OnlineScene) || SameText(m_OnlineScene, loaded) || System::String::Utf8Of(m_OnlineScene) == System::String::Utf8Of(m_OfflineScene))
        NetworkServer::SpawnObjects();
    else
        ChangeServerScene(m_OnlineScene);
    return true;
}

Ref<NetworkClient> NetworkManager::StartClient()
{
    return StartClient(nullptr, nullptr, 0);
}

Ref<NetworkClient> NetworkManager::StartClient(Ref<MatchRecord> info)
{
    return StartClient(std::move(info), nullptr, 0);
}

Ref<NetworkClient> NetworkManager::StartClient(Ref<MatchRecord> info, Ref<ConnectionConfig> config)
{
    return StartClient(std::move(info), std::move(config), 0);
}

// Picks one target in a fixed order: the match, then m_TunnelEndPoint, then the address and port.
// Returns null if it gets to the address and finds it empty.
Ref<NetworkClient> NetworkManager::StartClient(Ref<MatchRecord> info, Ref<ConnectionConfig> config, int32_t hostPort)
{
    ClaimSingleton();
    // Stored even when null, so a plain start forgets an earlier match and StopMatchmaker() won't
    // try to drop it.
    m_MatchInfo = info;
    if (m_RunInBackground)
        Application::set_runInBackground(true);
    m_IsNetworkActive = true;
    if (m_GlobalConfig.Get() != nullptr)
        ActiveTransport()->Init(m_GlobalConfig);
    m_Client = ScriptRuntime::New<NetworkClient>();
    m_Client->set_hostPort(hostPort);
    if (config.Get() != nullptr)
    {
        CheckPlatformProtocols(config);
        m_Client->Configure(config, 1);
    }
    else if (m_CustomConfig && m_ConnectionConfig.Get() != nullptr)
    {
        RebuildChannels();
        CheckPlatformProtocols(m_ConnectionConfig);
        m_Client->Configure(m_ConnectionConfig, m_MaxConnections);
    }
    // Handlers go in before any of the connect calls below, so that a message arriving early finds
    // them.
    RegisterClientHandlers(m_Client);
    if (m_MigrationManager.Get() != nullptr)
        m_MigrationManager->Initialize(m_Client, m_MatchInfo);
    if (info.Get() != nullptr)
    {
        if (LogFilter::isDebugEnabled())
            NetworkLog::Log("client connects to the match at " + System::String::Utf8Of(info->address()) + ":" + std::to_string(info->port()));
        m_Client->Connect(info->address(), info->port(), info->networkId(), info->nodeId());
    }
    else if (m_TunnelEndPoint.Get() != nullptr)
    {
        if (LogFilter::isDebugEnabled())
            NetworkLog::Log("client connects through its end point");
        m_Client->Connect(m_TunnelEndPoint);
    }
    else
    {
        // Checked only on this path, since a match or an end point brings its own destination.
        if (IsEmpty(m_NetworkAddress))
        {
            if (LogFilter::isErrorEnabled())
                NetworkLog::Error("StartClient: the network address is empty");
            return nullptr;
        }
        if (LogFilter::isDebugEnabled())
            NetworkLog::Log("client connects to " + System::String::Utf8Of(m_NetworkAddress) + ":" + std::to_string(m_NetworkPort));
        // The simulated latency and packet loss apply only when connecting by address.
        if (m_UseSimulator)
            m_Client->ConnectWithSimulator(m_NetworkAddress, m_NetworkPort, m_SimulatedLatency, m_PacketLossPercentage);
        else
            m_Client->Connect(m_NetworkAddress, m_NetworkPort);
    }
    // This follows the connect call and doesn't wait for a connection; IsClientConnected() tells
    // whether there is one.
    OnClientStarted(m_Client);
    s_Address = m_NetworkAddress;
    return m_Client;
}

// This overload alone has OnServerConnected() called for the host's own connection; the other two
// pass false.
Ref<NetworkClient> NetworkManager::StartHost(Ref<ConnectionConfig> config, int32_t maxConnections)
{
    OnHostStarted();
    return StartHostWith(nullptr, std::move(config), maxConnections, true);
}

Ref<NetworkClient> NetworkManager::StartHost(Ref<MatchRecord> info)
{
    OnHostStarted();
    // StartServer() doesn't keep the match, so it is stored here for the migration manager and for
    // StopMatchmaker().
    m_MatchInfo = info;
    return StartHostWith(std::move(info), nullptr, -1, false);
}

Ref<NetworkClient> NetworkManager::StartHost()
{
    OnHostStarted();
    return StartHostWith(nullptr, nullptr, -1, false);
}

// The hooks run in the order host started, server started, server connected if announced, client
// started. If the server can't listen, null is returned and no local client is made.
Ref<NetworkClient> NetworkManager::StartHostWith(Ref<MatchRecord> info, Ref<ConnectionConfig> config, int32_t maxConnections, bool announceConnection)
{
    if (!StartServer(std::move(info), std::move(config), maxConnections))
        return nullptr;
    Ref<NetworkClient> local = StartLocalClient();
    if (announceConnection)
        OnServerConnected(local->connection());
    OnClientStarted(local);
    return local;
}

Ref<NetworkClient> NetworkManager::StartLocalClient()
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("local client for the server on port " + std::to_string(m_NetworkPort));
    // Overwrites the configured address, as the host's client is on this machine. s_Address isn't
    // changed here.
    m_NetworkAddress = System::String::New(kLocalHostAddress);
    m_Client = NetworkClientScene::ConnectLocalServer();
    // Registering after the connect still works: the local client's connect message is queued
    // until its next Update().
    RegisterClientHandlers(m_Client);
    if (m_MigrationManager.Get() != nullptr)
        m_MigrationManager->Initialize(m_Client, m_MatchInfo);
    return m_Client;
}

// Takes over a client made elsewhere, or with null lets go of the current one.
void NetworkManager::AttachClient(Ref<NetworkClient> attached)
{
    if (m_RunInBackground)
        Application::set_runInBackground(true);
    if (attached.Get() != nullptr)
    {
        m_Client = attached;
        m_IsNetworkActive = true;
        RegisterClientHandlers(attached);
        OnClientStarted(attached);
    }
    else
    {
        OnClientStopped();
        NetworkClientScene::DestroyAllClientObjects();
        // The connection is read from m_Client, so the field is cleared only after this.
        // OnClientStopped() above also still sees the client.
        if (m_Client.Get() != nullptr)
            NetworkClientScene::HandleClientDisconnect(m_Client->connection());
        m_Client = nullptr;
        if (!IsEmpty(m_OfflineScene))
            ChangeClientScene(m_OfflineScene, false);
    }
    s_Address = m_NetworkAddress;
}

bool NetworkManager::IsClientConnected() const
{
    return m_Client.Get() != nullptr && m_Client->isConnected();
}

void NetworkManager::StopServer()
{
    // Lets StopHost() and callers without a server use this freely: neither the hook nor the scene
    // change happens then.
    if (!NetworkServer::active())
        return;
    // Called while the server is still up, so an override can still reach its connections.
    OnServerStopped();
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("server stops");
    m_IsNetworkActive = false;
    NetworkServer::Shutdown();
    StopMatchmaker();
    if (!IsEmpty(m_OfflineScene))
        ChangeServerScene(m_OfflineScene);
    MarkEveryIdentityForReset();
}

// Has no early return like StopServer(): the hook, the cleanup and the offline scene change happen
// even when there is no client.
void NetworkManager::StopClient()
{
    OnClientStopped();
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("client stops");
    m_IsNetworkActive = false;
    // The local reference keeps the client alive through both calls, even if something they
    // trigger replaces m_Client.
    if (Ref<NetworkClient> stopping = m_Client; stopping.Get() != nullptr)
    {
        stopping->Disconnect();
        stopping->Shutdown();
        m_Client = nullptr;
    }
    // When a host stops, StopServer() has already done this, and the second call finds nothing
    // left to do.
    StopMatchmaker();
    NetworkClientScene::DestroyAllClientObjects();
    if (!IsEmpty(m_OfflineScene))
        ChangeClientScene(m_OfflineScene, false);
    MarkEveryIdentityForReset();
}

Ref<NetworkMigrationManager> NetworkManager::migrationManager() const
{
    return m_MigrationManager;
}

void NetworkManager::set_migrationManager(Ref<NetworkMigrationManager> value)
{
    m_MigrationManager = std::move(value);
}

void NetworkManager::StopHost()
{
    // Read before stopping, because after StopServer() it could no longer tell whether there had
    // been a server to hand over.
    const bool serverWasActive = NetworkServer::active();
    OnHostStopped();
    StopServer();
    StopClient();
    if (m_MigrationManager.Get() != nullptr && serverWasActive)
        m_MigrationManager->HandleHostStopAsHost();
}

// Ends the session of whichever manager is the singleton and forgets it. The transport, the scene
// name and the last address are kept.
void NetworkManager::ShutdownManager()
{
    Ref<NetworkManager> manager = s_Singleton;
    if (manager.Get() == nullptr)
        return;
    startPositions()->Clear();
    s_StartPositionIndex = 0;
    s_ClientReadyConnection = nullptr;
    manager->StopHost();
    // Cleared last, so that hooks called during StopHost() can still find the manager.
    s_Singleton = nullptr;
}

void NetworkManager::StartMatchmaker()
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("matchmaker starts");
    // The scheme follows from the port: the default one gives a secure address, any other a plain
    // one.
    SetMatchmakerHost(m_MatchHost, m_MatchPort, m_MatchPort == kDefaultMatchPort);
}

// Builds the address from scheme, host and port. A host written with the secure prefix, with port
// 9000 and secure false, becomes the plain prefix, the bare host, a colon and 9000.
void NetworkManager::SetMatchmakerHost(Ref<System::String> newHost, int32_t port, bool secure)
{
    // The component is added once and reused, so changing the host later only changes its address.
    if (m_MatchMaker == nullptr)
        m_MatchMaker = gameObject()->AddComponent<Match::MatchmakerClient>();
    std::string host = System::String::Utf8Of(newHost);
    // Matches the bare name only, since a scheme would still be in front at this point.
    if (host == kLocalHostName)
        host = kLocalHostAddress;
    // Finding the scheme at position 0 is a starts-with test. Left in place, it would appear twice
    // in the address built below.
    for (const std::string& scheme : {std::string(kSecureScheme), std::string(kPlainScheme)})
        if (host.rfind(scheme, 0) == 0)
            host.erase(0, scheme.size());
    // Stored without a scheme, so a later StartMatchmaker() can combine the host with whichever
    // one it chooses. Both fields keep the new values even if the address is refused below.
    m_MatchHost = System::String::New(host);
    m_MatchPort = port;
    const std::string address = std::string(secure ? kSecureScheme : kPlainScheme) + host + kPortSeparator + std::to_string(port);
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("matchmaker address " + address);
    // A refused address ends in a log entry instead of an exception for the caller, and the
    // component stays.
    try
    {
        m_MatchMaker->set_baseUri(System::String::New(address));
    }
    catch (const ScriptRuntime::ScriptException&)
    {
        // The matchmaking client takes secure addresses only.
        if (LogFilter::isErrorEnabled())
            NetworkLog::Error("the matchmaking client refused the address " + address);
    }
}

void NetworkManager::StopMatchmaker()
{
    // The drop request needs both the component and the match, so it goes out before either is let
    // go. Without a valid match there is nothing to drop and this is skipped.
    if (m_MatchMaker != nullptr && HasValidMatch(m_MatchInfo))
        m_MatchMaker->DropConnection(m_MatchInfo->networkId(), m_MatchInfo->nodeId(), m_MatchInfo->domain(),
                                     Match::MatchBasicCallback(this, &NetworkManager::OnConnectionDropped));
    if (m_MatchMaker != nullptr)
        NuvroEngine::Object::Destroy(m_MatchMaker.Get());
    // With these three cleared, a second call does nothing.
    m_MatchMaker = nullptr;
    m_MatchInfo = nullptr;
    m_Matches = nullptr;
}

// Counts players on the whole server, not connections: an empty slot, a connection with one valid
// player and one with two give 3.
int32_t NetworkManager::PlayerCount()
{
    int32_t count = 0;
    for (const Ref<NetworkConnection>& conn : *NetworkServer::connections().Get())
    {
        // The list can hold null entries, which are skipped.
        if (conn.Get() == nullptr)
            continue;
        for (const Ref<NetworkPlayerController>& controller : *conn->playerControllers().Get())
            if (controller.Get() != nullptr && controller->IsValid())
                ++count;
    }
    return count;
}

// Does nothing by default. StartClient(), StartHostWith() and AttachClient() call it with the
// client they have just set up.
void NetworkManager::OnClientStarted(Ref<NetworkClient> started)
{
    (void)started;
}

void NetworkManager::OnMatchCreated(bool success, Ref<System::String> extendedInfo, Ref<MatchRecord> info)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("match created: " + std::string(success ? "True" : "False") + " " + System::String::Utf8Of(extendedInfo) + " " +
                        (info.Get() != nullptr ? System::String::Utf8Of(info->ToString()) : std::string("none")));
    // The creator of a match becomes its host. On failure nothing starts, and info may be null,
    // which the log line above allows for.
    if (success)
        StartHost(info);
}

void NetworkManager::OnMatchListReceived(bool success, Ref<System::String> extendedInfo, Ref<MatchList> matchList)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("match list: " + std::string(success ? "True" : "False") + " " + System::String::Utf8Of(extendedInfo) + " " +
                        std::to_string(matchList.Get() != nullptr ? matchList->Count() : 0));
    // Replaced whatever success says, so after a failed request matches() returns what came with
    // the failure, possibly null.
    m_Matches = matchList;
}

void NetworkManager::OnMatchJoined(bool success, Ref<System::String> extendedInfo, Ref<MatchRecord> info)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("match joined: " + std::string(success ? "True" : "False") + " " + System::String::Utf8Of(extendedInfo) + " " +
                        (info.Get() != nullptr ? System::String::Utf8Of(info->ToString()) : std::string("none")));
    // Joining starts a plain client, which also records the match in m_MatchInfo.
    if (success)
        StartClient(info);
}

void NetworkManager::OnMatchDestroyed(bool success, Ref<System::String> extendedInfo)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("match destroyed: " + std::string(success ? "True" : "False") + " " + System::String::Utf8Of(extendedInfo));
}

// The callback StopMatchmaker() passes with its drop request. It only logs, as that method clears
// the match itself without waiting for the answer.
void NetworkManager::OnConnectionDropped(bool success, Ref<System::String> extendedInfo)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("connection dropped: " + std::string(success ? "True" : "False") + " " + System::String::Utf8Of(extendedInfo));
}

void NetworkManager::OnMatchAttributesSet(bool success, Ref<System::String> extendedInfo)
{
    if (LogFilter::isDebugEnabled())
        NetworkLog::Log("match attributes set: " + std::string(success ? "True" : "False") + " " + System::String::Utf8Of(extendedInfo));
}

// Clears the static state without stopping anything, so a running server or client must be stopped
// separately.
void NetworkManager::ResetForTests()
{
    // Assigned directly because set_ActiveTransport() refuses null; the next ActiveTransport()
    // call creates a fresh default.
    s_ActiveTransport = nullptr;
    s_Singleton = nullptr;
    s_NetworkSceneName = nullptr;
    s_StartPositions = nullptr;
    s_StartPositionIndex = 0;
    s_AddPlayerMessage = nullptr;
    s_RemovePlayerMessage = nullptr;
    s_ErrorCodeMessage = nullptr;
    s_SceneLoad = nullptr;
    s_ClientReadyConnection = nullptr;
    s_Address = nullptr;
    // A test's own scene source may be destroyed with the test, so the pointer to it must not stay
    // behind.
    g_ActiveScenes = nullptr;
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

// Tells the script runtime about the class. Names are text and aren't tied to the C++ identifiers,
// so renaming a member has to be carried over here by hand.
NUVRO_SCRIPT_CLASS(NetworkManager, NuvroEngine::NovaBehaviour, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkManager")
{
    constexpr auto kept = ScriptRuntime::kFieldPrivate;
    // Static fields need the extra flag and go through StaticField(), as they belong to no
    // instance.
    constexpr auto shared = ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldStatic;
    c.Field("m_NetworkPort", &NetworkManager::m_NetworkPort, kept);
    c.Field("m_ServerBindToIP", &NetworkManager::m_ServerBindToIP, kept);
    c.Field("m_ServerBindAddress", &NetworkManager::m_ServerBindAddress, kept);
    c.Field("m_NetworkAddress", &NetworkManager::m_NetworkAddress, kept);
    c.Field("m_DontDestroyOnLoad", &NetworkManager::m_DontDestroyOnLoad, kept);
    c.Field("m_RunInBackground", &NetworkManager::m_RunInBackground, kept);
    c.Field("m_ScriptChannelCheck", &NetworkManager::m_ScriptChannelCheck, kept);
    c.Field("m_MaxDelay", &NetworkManager::m_MaxDelay, kept);
    c.Field("m_LogLevel", &NetworkManager::m_LogLevel, kept);
    c.Field("m_PlayerPrefab", &NetworkManager::m_PlayerPrefab, kept);
    c.Field("m_AutoCreatePlayer", &NetworkManager::m_AutoCreatePlayer, kept);
    c.Field("m_PlayerSpawnMethod", &NetworkManager::m_PlayerSpawnMethod, kept);
    c.Field("m_OfflineScene", &NetworkManager::m_OfflineScene, kept);
    c.Field("m_OnlineScene", &NetworkManager::m_OnlineScene, kept);
    c.Field("m_SpawnPrefabs", &NetworkManager::m_SpawnPrefabs, kept);
    c.Field("m_CustomConfig", &NetworkManager::m_CustomConfig, kept);
    c.Field("m_MaxConnections", &NetworkManager::m_MaxConnections, kept);
    c.Field("m_ConnectionConfig", &NetworkManager::m_ConnectionConfig, kept);
    c.Field("m_GlobalConfig", &NetworkManager::m_GlobalConfig, kept);
    c.Field("m_Channels", &NetworkManager::m_Channels, kept);
    c.Field("m_UseWebSockets", &NetworkManager::m_UseWebSockets, kept);
    c.Field("m_UseSimulator", &NetworkManager::m_UseSimulator, kept);
    c.Field("m_SimulatedLatency", &NetworkManager::m_SimulatedLatency, kept);
    c.Field("m_PacketLossPercentage", &NetworkManager::m_PacketLossPercentage, kept);
    c.Field("m_MaxBufferedPackets", &NetworkManager::m_MaxBufferedPackets, kept);
    c.Field("m_AllowFragmentation", &NetworkManager::m_AllowFragmentation, kept);
    c.Field("m_MatchHost", &NetworkManager::m_MatchHost, kept);
    c.Field("m_MatchPort", &NetworkManager::m_MatchPort, kept);
    c.Field("m_MatchName", &NetworkManager::m_MatchName, kept);
    c.Field("m_MatchSize", &NetworkManager::m_MatchSize, kept);
    c.Field("m_TunnelEndPoint", &NetworkManager::m_TunnelEndPoint, kept);
    c.Field("m_ClientLoadedScene", &NetworkManager::m_ClientLoadedScene, kept);
    c.Field("m_IsNetworkActive", &NetworkManager::m_IsNetworkActive, kept);
    c.Field("m_Client", &NetworkManager::m_Client, kept);
    c.Field("m_MatchInfo", &NetworkManager::m_MatchInfo, kept);
    c.Field("m_MigrationManager", &NetworkManager::m_MigrationManager, kept);
    c.Field("m_MatchMaker", &NetworkManager::m_MatchMaker, kept);
    c.Field("m_Matches", &NetworkManager::m_Matches, kept);
    c.StaticField("s_ActiveTransport", &NetworkManager::s_ActiveTransport, shared);
    c.StaticField("s_Singleton", &NetworkManager::s_Singleton, shared);
    c.StaticField("s_NetworkSceneName", &NetworkManager::s_NetworkSceneName, shared);
    c.StaticField("s_StartPositions", &NetworkManager::s_StartPositions, shared);
    c.StaticField("s_StartPositionIndex", &NetworkManager::s_StartPositionIndex, shared);
    c.StaticField("s_AddPlayerMessage", &NetworkManager::s_AddPlayerMessage, shared);
    c.StaticField("s_RemovePlayerMessage", &NetworkManager::s_RemovePlayerMessage, shared);
    c.StaticField("s_ErrorCodeMessage", &NetworkManager::s_ErrorCodeMessage, shared);
    c.StaticField("s_ClientReadyConnection", &NetworkManager::s_ClientReadyConnection, shared);
    c.StaticField("s_Address", &NetworkManager::s_Address, shared);
    c.Method(".ctor", &NetworkManager::ctor);
    c.Method("Awake", &NetworkManager::Awake);
    c.Method("OnValidate", &NetworkManager::OnValidate);
    c.Method("OnDestroy", &NetworkManager::OnDestroy);
    // Properties are registered as pairs of methods with get_ and set_ prefixes; one without a
    // set_ entry, such as networkSceneName, is read-only through this table.
    c.Method("get_ActiveTransport", &NetworkManager::ActiveTransport);
    c.Method("set_ActiveTransport", &NetworkManager::set_ActiveTransport);
    c.Method("get_singleton", &NetworkManager::singleton);
    c.Method("get_networkSceneName", &NetworkManager::networkSceneName);
    c.Method("get_startPositions", &NetworkManager::startPositions);
    c.Method("get_networkAddress", &NetworkManager::networkAddress);
    c.Method("set_networkAddress", &NetworkManager::set_networkAddress);
    c.Method("get_networkPort", &NetworkManager::networkPort);
    c.Method("set_networkPort", &NetworkManager::set_networkPort);
    c.Method("get_logLevel", &NetworkManager::logLevel);
    c.Method("set_logLevel", &NetworkManager::set_logLevel);
    c.Method("get_client", &NetworkManager::client);
    c.Method("get_isNetworkActive", &NetworkManager::isNetworkActive);
    // The cast picks the overload without parameters, as the bare name would be ambiguous. The
    // longer start overloads aren't registered here.
    c.Method("StartServer", static_cast<bool (NetworkManager::*)()>(&NetworkManager::StartServer));
    c.Method("StartClient", static_cast<Ref<NetworkClient> (NetworkManager::*)()>(&NetworkManager::StartClient)).Virtual();
    c.Method("StartHost", static_cast<Ref<NetworkClient> (NetworkManager::*)()>(&NetworkManager::StartHost)).Virtual();
    c.Method("StopHost", &NetworkManager::StopHost);
    c.Method("StopServer", &NetworkManager::StopServer);
    c.Method("StopClient", &NetworkManager::StopClient);
    c.Method("IsClientConnected", &NetworkManager::IsClientConnected);
    c.Method("StartMatchmaker", &NetworkManager::StartMatchmaker);
    c.Method("SetMatchmakerHost", &NetworkManager::SetMatchmakerHost);
    c.Method("StopMatchmaker", &NetworkManager::StopMatchmaker);
    c.Method("ChangeServerScene", &NetworkManager::ChangeServerScene).Virtual();
    c.Method("PlayerCount", &NetworkManager::PlayerCount);
    c.Method("ShutdownManager", &NetworkManager::ShutdownManager);
}
