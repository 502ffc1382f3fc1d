// The network manager on the real player loop with the recording transport and the fake
// scenes: its defaults, the singleton rule, the log level it imposes, the remembered
// address, failed and successful starts of a server, a client and a host, the field
// checks, the matchmaking address, the transport slot, and the scene and player half:
// spawning at start, waiting for the online scene, a host ignoring the scene message,
// scene changes without a load, start positions, one live player per controller id and
// the channels' pending-buffer limit; and a host with a remote client from start to stop.

#include "ScriptApi/Networking/NetworkManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "ScriptApi/CoreModule/Transform.h"
#include "ScriptApi/Networking/FakeNetworkScenes.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkLocalClient.h"
#include "ScriptApi/Networking/NetworkLocalConnections.h"
#include "ScriptApi/Networking/NetworkObjectTestFixture.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkStartPosition.h"
#include "ScriptApi/Networking/NetworkWriter.h"
#include "ScriptApi/Networking/SystemMessages.h"
#include "ScriptApi/NetworkingModule/MatchmakerClient.h"

namespace NetworkManagerTests
{
using namespace NuvroEngine::Networking;

// A manager that counts the hooks it is given.
class CountingManager : public NetworkManager
{
public:
    // Counts first and then forwards to the base, so the manager's own connect handling still runs
    // and a test sees real behaviour along with the count.
    void OnServerConnected(Ref<NetworkConnection> conn) override
    {
        ++m_ServerConnects;
        NetworkManager::OnServerConnected(conn);
    }
    void OnClientConnected(Ref<NetworkConnection> conn) override
    {
        ++m_ClientConnects;
        // Read before the base call, so the test sees the flag as the hook found it, whatever the
        // base does with it afterwards.
        m_LoadedSceneAtConnect = clientLoadedScene();
        NetworkManager::OnClientConnected(conn);
    }
    void OnClientSceneChanged(Ref<NetworkConnection> conn) override
    {
        ++m_ClientSceneChanges;
        NetworkManager::OnClientSceneChanged(conn);
    }
    int m_ServerConnects = 0;
    int m_ClientConnects = 0;
    int m_ClientSceneChanges = 0;
    // Holds the flag from the latest client connect; it stays false while the hook has not run, so
    // check m_ClientConnects along with it.
    bool m_LoadedSceneAtConnect = false;
};
} // namespace NetworkManagerTests

// Stands at global scope with qualified names, which is why the test namespace is closed above and
// reopened below. The body is empty because the hooks are plain C++ overrides and nothing more is
// registered.
NUVRO_SCRIPT_CLASS(NetworkManagerTests::CountingManager, NuvroEngine::Networking::NetworkManager, "Tests.dll", "Tests", "CountingNetworkManager")
{
}

namespace NetworkManagerTests
{
using ScriptRuntime::Ref;

// Sets byte 15 and leaves the other bytes zero, so ids made from different arguments differ:
// Asset(7) is zeros followed by a final 7.
NetworkAssetId Asset(uint8_t last)
{
    NetworkAssetId id{};
    id.m_Bytes[15] = last;
    return id;
}

class NetworkManagerTest : public NetworkObjectTest
{
protected:
    void SetUp() override
    {
        // Added ahead of the base SetUp, so the extra image is already on the list when the base
        // fixture starts.
        m_MoreImages.push_back("NuvroEngine.NetworkingModule.dll");
        NetworkObjectTest::SetUp();
        // The fixture keeps ownership of the fake scenes; the scene layer gets just a pointer to
        // the member.
        NetworkScenes::SetActive(&m_Scenes);
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<bool()>("NuvroEngine.Application::get_isPlaying()", [] { return true; });
        m_Fakes->Add<int32_t()>("NuvroEngine.Application::get_platform()", [] { return 8; });
        // The lambda captures the fixture and writes its member, so the fake must not be called
        // once the fixture is gone.
        m_Fakes->Add<void(bool)>("NuvroEngine.Application::set_runInBackground(System.Boolean)", [this](bool value) { m_RunInBackground = value; });
        // Returns the lower bound, which makes a random choice repeatable from run to run.
        m_Fakes->Add<int32_t(int32_t, int32_t)>("NuvroEngine.Random::RandomRangeInt", [](int32_t min, int32_t) { return min; });
    }
    void TearDown() override
    {
        // The singleton role is static and would leak into the next test, so it is given up first,
        // while the runtime is still up. The fakes are released last, so internal calls made
        // during the base teardown still find them.
        NetworkManager::ShutdownManager();
        NetworkObjectTest::TearDown();
        m_Fakes.reset();
    }
    // A manager on its own object; awake when active.
    template<typename Manager = NetworkManager>
    Ref<Manager> MakeManager(const char* name = "manager", bool activate = true)
    {
        // Passing false for activate leaves the object inactive, so a test can set fields before
        // awake reads them and then start the manager with SetActive(true).
        return AddSceneScript<Manager>(name, activate);
    }
    static Ref<System::String> Text(const char* text) { return System::String::New(text); }
    // A server connection with channels, in the server's list, handed the connect message.
    Ref<RecordingNetworkConnection> ConnectToServer(int32_t connectionId)
    {
        Ref<RecordingNetworkConnection> conn = Connect(connectionId, false);
        // Runs the registered handler directly, so no transport event or frame is needed and its
        // replies can be checked as soon as this returns.
        conn->InvokeHandlerNoData(NetworkMessageType::Connect);
        return conn;
    }

    // Records requested loads in m_Loads and completes one when FinishLastLoad is called, so a
    // test can look at the state while a load is still pending.
    FakeNetworkScenes m_Scenes;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    bool m_RunInBackground = false;
};

// The manager is active, so these are the values after awake has run, not just the field
// initialisers.
TEST_F(NetworkManagerTest, Defaults)
{
    Ref<NetworkManager> manager = MakeManager();
    EXPECT_EQ(7777, manager->networkPort());
    EXPECT_EQ(4, manager->maxConnections());
    EXPECT_EQ(443, manager->matchPort());
    EXPECT_EQ(16, manager->maxBufferedPackets());
    EXPECT_EQ(1, manager->simulatedLatency());
    EXPECT_EQ(2, manager->logLevel());
    EXPECT_EQ(4u, manager->matchSize());
    EXPECT_TRUE(manager->dontDestroyOnLoad());
    EXPECT_TRUE(manager->autoCreatePlayer());
    EXPECT_TRUE(manager->allowFragmentation());
    EXPECT_EQ("127.0.0.1", System::String::Utf8Of(manager->networkAddress()));
    EXPECT_FALSE(manager->isNetworkActive());
    EXPECT_EQ(manager.Get(), NetworkManager::singleton().Get()) << "awake claims the role";
}

TEST_F(NetworkManagerTest, ASecondManagerThatSurvivesLoadsDestroysItselfAndLeavesTheFirst)
{
    Ref<NetworkManager> first = MakeManager("first");
    Ref<NetworkManager> second = MakeManager("second");
    EXPECT_EQ(first.Get(), NetworkManager::singleton().Get());
    // The duplicate is destroyed with the frame, so the singleton is checked before it and the
    // destruction after it.
    m_Loop.Frame(0.02);
    // The variable is not reassigned after MakeManager; the comparison with null is what reports
    // the destroyed object.
    EXPECT_TRUE(second == nullptr) << "it is gone with its object";
    EXPECT_NE(nullptr, first->gameObject());

    // Without the flag a later manager takes the role.
    Ref<NetworkManager> third = MakeManager("third", false);
    // Has to be cleared while the object is inactive, because awake applies the singleton rule as
    // soon as SetActive runs.
    third->set_dontDestroyOnLoad(false);
    third->gameObject()->SetActive(true);
    EXPECT_EQ(third.Get(), NetworkManager::singleton().Get());
}

TEST_F(NetworkManagerTest, TheLogLevelIsImposedUnlessItIsMinusOne)
{
    struct Case
    {
        int32_t managerLevel;
        int32_t expected;
    };
    for (const Case& c : {Case{-1, 3}, Case{0, 0}, Case{4, 4}})
    {
        // Frees the singleton role from the previous round; otherwise the new manager would count
        // as a duplicate of one that survives loads.
        NetworkManager::ShutdownManager();
        // A known starting level shows whether awake changed it: -1 leaves the 3, while 0 and 4
        // replace it.
        LogFilter::set_currentLogLevel(3);
        Ref<NetworkManager> manager = MakeManager("manager", false);
        manager->m_LogLevel = c.managerLevel;
        manager->gameObject()->SetActive(true);
        EXPECT_EQ(c.expected, LogFilter::currentLogLevel()) << c.managerLevel;
        // Of the resulting levels 3, 0 and 4, just 0 enables developer messages.
        EXPECT_EQ(c.managerLevel == 0, LogFilter::isDeveloperEnabled());
    }
}

TEST_F(NetworkManagerTest, AManagerWithNoAddressTakesTheRememberedOne)
{
    Ref<NetworkManager> first = MakeManager("first", false);
    first->set_networkAddress(Text("10.1.1.1"));
    // Waking with an address is what makes it remembered. The value is held outside the manager,
    // as it outlives both the shutdown and the destruction of the object below.
    first->gameObject()->SetActive(true);
    NetworkManager::ShutdownManager();
    NuvroEngine::Object::DestroyImmediate(first->gameObject().Get());

    Ref<NetworkManager> second = MakeManager("second", false);
    second->set_networkAddress(Text(""));
    // Awake fills in the remembered address, so the field had to be set before this activation.
    second->gameObject()->SetActive(true);
    EXPECT_EQ("10.1.1.1", System::String::Utf8Of(second->networkAddress()));
}

TEST_F(NetworkManagerTest, AServerOnATakenPortIsNotActiveAndAHostThenMakesNoClient)
{
    Ref<NetworkManager> manager = MakeManager();
    // Makes the transport refuse to open a host, as it would for a port already in use.
    m_Transport->m_AddHostFails = true;
    LogCapture log;
    EXPECT_FALSE(manager->StartServer());
    EXPECT_FALSE(manager->isNetworkActive());
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    // The host form starts the server first and gives up when that fails, so neither a return
    // value nor a stored client is left behind.
    EXPECT_EQ(nullptr, manager->StartHost().Get());
    EXPECT_EQ(nullptr, manager->client().Get());
    EXPECT_FALSE(manager->isNetworkActive());
}

TEST_F(NetworkManagerTest, OnlyTheConfigurationFormOfStartHostAnnouncesTheLocalConnectionItself)
{
    // Form 0 passes a configuration and a connection limit and expects two server connects; form 1
    // is the plain call and expects one.
    struct Case
    {
        int form;
        int serverConnects;
    };
    // Every form hears the local connection's connect message once; the configuration
    // form calls the hook once more itself.
    for (const Case& c : {Case{0, 2}, Case{1, 1}})
    {
        NetworkManager::ShutdownManager();
        // The server is static as well, so it is shut down along with the manager to keep one
        // case's connections out of the next.
        NetworkServer::Shutdown();
        Ref<CountingManager> manager = MakeManager<CountingManager>("host");
        Ref<ConnectionConfig> config = ScriptRuntime::New<ConnectionConfig>();
        config->AddChannel(QosKind::ReliableSequenced);
        Ref<NetworkClient> client = c.form == 0 ? manager->StartHost(config, 4) : manager->StartHost();
        ASSERT_NE(nullptr, client.Get());
        EXPECT_NE(nullptr, dynamic_cast<NetworkLocalClient*>(client.Get()));
        // Checked without running a frame, so the local connection's connect message is handled
        // inside StartHost itself.
        EXPECT_EQ(c.serverConnects, manager->m_ServerConnects) << c.form;
        EXPECT_TRUE(manager->isNetworkActive());
        EXPECT_TRUE(NetworkServer::localClientActive());
        manager->StopHost();
        EXPECT_FALSE(manager->isNetworkActive());
    }
}

TEST_F(NetworkManagerTest, AClientStartWithoutAnAddressReturnsNoneAndKeepsItsState)
{
    Ref<NetworkManager> manager = MakeManager();
    manager->set_networkAddress(Text(""));
    LogCapture log;
    EXPECT_EQ(nullptr, manager->StartClient().Get());
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    // A null return does not mean that nothing happened: the client has been created and the
    // manager marked active before the address is checked. Callers that retry have to allow for
    // this state.
    EXPECT_NE(nullptr, manager->client().Get());
    EXPECT_TRUE(manager->isNetworkActive());
    // The address check comes before the transport is used, so no connection attempt is made.
    EXPECT_EQ(0, m_Transport->CountCalls("Connect"));
}

TEST_F(NetworkManagerTest, OnValidateKeepsTheFieldsInTheirRanges)
{
    Ref<NetworkManager> manager = MakeManager();
    struct Case
    {
        int32_t buffered, latency, connections;
        float loss;
        int32_t expectBuffered, expectLatency, expectConnections;
        float expectLoss;
        int errors;
    };
    // The first case exceeds the upper limits and the second goes below the lower ones, except
    // that latency is swapped: 0 becomes 1 in the first and 900 becomes 500 in the second. The
    // third sits on or inside the limits and has to come through unchanged.
    for (const Case& c : {Case{600, 0, 40000, 120.0f, 512, 1, 32000, 99.0f, 1}, Case{-3, 900, 0, -1.0f, 0, 500, 1, 0.0f, 0},
                          Case{512, 250, 32000, 5.0f, 512, 250, 32000, 5.0f, 0}})
    {
        manager->set_maxBufferedPackets(c.buffered);
        manager->set_simulatedLatency(c.latency);
        manager->set_maxConnections(c.connections);
        manager->set_packetLossPercentage(c.loss);
        // Created inside the loop so that the error count starts from zero for each case. The
        // first case logs one error in total although four fields are corrected.
        LogCapture log;
        manager->OnValidate();
        EXPECT_EQ(c.expectBuffered, manager->maxBufferedPackets()) << c.buffered;
        EXPECT_EQ(c.expectLatency, manager->simulatedLatency()) << c.latency;
        EXPECT_EQ(c.expectConnections, manager->maxConnections()) << c.connections;
        EXPECT_EQ(c.expectLoss, manager->packetLossPercentage()) << c.loss;
        EXPECT_EQ(c.errors, log.CountOfType(kLogTypeError));
    }
    Ref<TestNetworkBehaviour> bare = AddSceneScript<TestNetworkBehaviour>("no identity");
    // A player prefab has to carry a NetworkIdentity; validation clears one that does not and logs
    // an error instead of keeping a prefab that cannot be spawned.
    manager->set_playerPrefab(bare->gameObject());
    LogCapture log;
    manager->OnValidate();
    EXPECT_EQ(nullptr, manager->playerPrefab());
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
}

TEST_F(NetworkManagerTest, TheMatchmakerHostIsStoredWithoutItsScheme)
{
    Ref<NetworkManager> manager = MakeManager();
    manager->SetMatchmakerHost(Text("https://match.example"), 443, true);
    EXPECT_EQ("match.example", System::String::Utf8Of(manager->matchHost()));
    EXPECT_EQ(443, manager->matchPort());
    ASSERT_NE(nullptr, manager->matchMaker());
    // The scheme is put back from the secure flag and the port is appended, so the stored host has
    // to be bare or the scheme would appear twice.
    EXPECT_EQ("https://match.example:443", System::String::Utf8Of(manager->matchMaker()->baseUri()));
    // The name localhost is stored as the loopback address, and the second call replaces the host
    // set by the first.
    manager->SetMatchmakerHost(Text("localhost"), 8443, true);
    EXPECT_EQ("127.0.0.1", System::String::Utf8Of(manager->matchHost()));
    manager->StopMatchmaker();
    EXPECT_EQ(nullptr, manager->matchMaker());
}

TEST_F(NetworkManagerTest, TheTransportCannotBeReplacedWhileStartedNorByNone)
{
    // Turns the script exception into a bool, so accepted and refused replacements can be checked
    // in the same way.
    auto raises = [](const Ref<NetworkTransportLayer>& transport) {
        try
        {
            NetworkManager::set_ActiveTransport(transport);
        }
        catch (const ScriptRuntime::ScriptException&)
        {
            return true;
        }
        return false;
    };
    Ref<RecordingTransportLayer> other = ScriptRuntime::New<RecordingTransportLayer>();
    EXPECT_TRUE(raises(nullptr));
    EXPECT_FALSE(raises(other)) << "the recording transport has not started";
    // Starting the new transport locks the slot, so putting the old one back raises and leaves
    // this one active.
    other->Init();
    EXPECT_TRUE(raises(m_Transport));
    EXPECT_EQ(other.Get(), NetworkManager::ActiveTransport().Get());
    // Two calls give two objects, so a caller that needs the same default transport again has to
    // keep the reference.
    EXPECT_NE(NetworkManager::NewDefaultTransport().Get(), NetworkManager::NewDefaultTransport().Get());
}

TEST_F(NetworkManagerTest, AServerInItsOnlineSceneSpawnsAtOnceAndNamesNoScene)
{
    Ref<NetworkIdentity> sceneObject = MakeNetworked("scene object", 0, false);
    // A scene id marks the inactive object as part of the scene; starting the server has to
    // activate it and give it a network id.
    sceneObject->ForceSceneId(3);
    Ref<NetworkManager> manager = MakeManager();
    // Boot is the scene the fake reports as current, so there is nothing to load and spawning need
    // not wait.
    manager->set_onlineScene(Text("Boot"));
    ASSERT_TRUE(manager->StartServer());
    EXPECT_TRUE(sceneObject->gameObject()->activeSelf());
    EXPECT_FALSE(sceneObject->netId().IsEmpty());
    EXPECT_TRUE(m_Scenes.m_Loads.empty());
    Ref<RecordingNetworkConnection> conn = ConnectToServer(1);
    EXPECT_EQ(0, conn->CountOfType(NetworkMessageType::Scene));

    // Another online scene is loaded and named to every client that connects.
    manager->StopServer();
    manager->set_onlineScene(Text("Arena"));
    ASSERT_TRUE(manager->StartServer());
    ASSERT_EQ(1u, m_Scenes.m_Loads.size());
    EXPECT_EQ("Arena", m_Scenes.m_Loads[0]->m_SceneName);
    // The Arena load has not been finished here, yet a client that connects now is still told
    // which scene to load.
    Ref<RecordingNetworkConnection> later = ConnectToServer(2);
    EXPECT_EQ(1, later->CountOfType(NetworkMessageType::Scene));
}

TEST_F(NetworkManagerTest, AClientWithAnotherOnlineSceneConnectsOnlyAfterTheSceneLoaded)
{
    Ref<CountingManager> manager = MakeManager<CountingManager>();
    manager->set_onlineScene(Text("Arena"));
    Ref<NetworkClient> client = manager->StartClient();
    ASSERT_NE(nullptr, client.Get());
    client->Update();
    m_Transport->QueueEvent(TransportEventKind::ConnectEvent, 1);
    client->Update();
    ASSERT_TRUE(client->isConnected());
    // The transport connection is up, but the hook is held back because the client is not yet in
    // the online scene.
    EXPECT_EQ(0, manager->m_ClientConnects);

    // Builds the message as the bytes a remote server would send, header included, because it
    // enters through a transport data event and not through a handler call.
    Ref<NetworkWriter> scene = ScriptRuntime::New<NetworkWriter>();
    scene->StartMessage(NetworkMessageType::Scene);
    scene->WriteString(Text("Arena"));
    scene->FinishMessage();
    m_Transport->QueueEvent(TransportEventKind::DataEvent, 1, ByteArrayContents(scene->ToArray().Get()));
    client->Update();
    ASSERT_EQ(1u, m_Scenes.m_Loads.size());
    // Polling a pending load must change nothing; the connect hook has to wait for completion.
    NetworkManager::UpdateSceneLoad();
    EXPECT_EQ(0, manager->m_ClientConnects) << "the load is not done yet";

    m_Scenes.FinishLastLoad();
    NetworkManager::UpdateSceneLoad();
    EXPECT_EQ(1, manager->m_ClientConnects);
    // The flag tells the connect hook that a scene load came first, which leaves it to the scene
    // change hook to ready the client.
    EXPECT_TRUE(manager->m_LoadedSceneAtConnect);
    EXPECT_TRUE(m_Scenes.m_Loads[0]->m_Activated);
    EXPECT_EQ(1, manager->m_ClientSceneChanges);
    EXPECT_TRUE(NetworkClientScene::ready()) << "readied once, by the scene change";
}

TEST_F(NetworkManagerTest, OnAHostTheSceneMessageDoesNotReloadTheLocalClient)
{
    Ref<NetworkManager> manager = MakeManager();
    Ref<NetworkClient> client = manager->StartHost();
    ASSERT_NE(nullptr, client.Get());
    client->Update();
    Ref<StringMessage> scene = ScriptRuntime::New<StringMessage>(Text("Arena"));
    // Sending on the server's local connection queues the message for the in-process client, so it
    // is handled in the Update that follows.
    NetworkServer::localConnection()->Send(NetworkMessageType::Scene, scene);
    client->Update();
    EXPECT_TRUE(m_Scenes.m_Loads.empty());
}

TEST_F(NetworkManagerTest, ChangingTheClientSceneToTheCurrentOneWithoutForceFinishesAtOnce)
{
    Ref<CountingManager> manager = MakeManager<CountingManager>();
    // Forcing starts a load even for a new name, and the network scene name changes at once,
    // before the load finishes. The later unforced call compares against that name.
    manager->ChangeClientScene(Text("Arena"), true);
    ASSERT_EQ(1u, m_Scenes.m_Loads.size());
    EXPECT_EQ("Arena", System::String::Utf8Of(NetworkManager::networkSceneName()));
    // Sets up by hand what a real connect would leave behind: a client, and a connection waiting
    // for its scene.
    manager->m_Client = ScriptRuntime::New<NetworkClient>();
    NetworkManager::s_ClientReadyConnection = RecordingNetworkConnection::Make(1, false);
    manager->ChangeClientScene(Text("Arena"), false);
    EXPECT_EQ(1u, m_Scenes.m_Loads.size()) << "no second load";
    EXPECT_EQ(1, manager->m_ClientConnects) << "the waiting connection was finished";
    // Force skips the comparison with the current name, so the same scene is loaded a second time.
    manager->ChangeClientScene(Text("Arena"), true);
    EXPECT_EQ(2u, m_Scenes.m_Loads.size());
    LogCapture log;
    manager->ChangeClientScene(Text(""), true);
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
}

TEST_F(NetworkManagerTest, StartPositionsAreListedInWakingOrderAndLeaveWhenDestroyed)
{
    Ref<NetworkStartPosition> first = AddSceneScript<NetworkStartPosition>("start 1");
    Ref<NetworkStartPosition> second = AddSceneScript<NetworkStartPosition>("start 2");
    // This is the live list and not a snapshot: the same reference counts 2 here and 1 after the
    // destruction.
    Ref<NetworkManager::TransformList> positions = NetworkManager::startPositions();
    ASSERT_EQ(2, positions->Count());
    EXPECT_EQ(first->transform().Get(), (*positions.Get())[0].Get());
    EXPECT_EQ(second->transform().Get(), (*positions.Get())[1].Get());
    // Taken before the destruction so that the survivor can be recognised once it has moved from
    // index 1 to index 0.
    Ref<NuvroEngine::Transform> kept = second->transform();
    NuvroEngine::Object::DestroyImmediate(first->gameObject().Get());
    ASSERT_EQ(1, positions->Count());
    EXPECT_EQ(kept.Get(), (*positions.Get())[0].Get());
}

TEST_F(NetworkManagerTest, RoundRobinGoesInOrderAndDropsADestroyedPosition)
{
    Ref<NetworkManager> manager = MakeManager();
    manager->set_playerSpawnMethod(1);
    std::vector<Ref<NuvroEngine::Transform>> transforms;
    for (const char* name : {"p0", "p1", "p2"})
    {
        transforms.push_back(MakeNetworked(name)->transform());
        // Listed by hand on plain networked objects, with no NetworkStartPosition to unlist them,
        // so a destroyed entry has to be dropped by the manager.
        NetworkManager::AddStartPosition(transforms.back());
    }
    std::vector<NuvroEngine::Transform*> picked;
    // Four picks over three positions give p0, p1, p2 and p0 again, which leaves p1 next in turn.
    for (int i = 0; i < 4; ++i)
        picked.push_back(manager->PickStartPosition().Get());
    EXPECT_EQ((std::vector<NuvroEngine::Transform*>{transforms[0].Get(), transforms[1].Get(), transforms[2].Get(), transforms[0].Get()}), picked);

    NuvroEngine::Object::DestroyImmediate(transforms[1]->gameObject().Get());
    // With p1 gone the list is p0, p2. The next index is still 1, which now means p2, and the pick
    // after that wraps round to p0.
    EXPECT_EQ(transforms[2].Get(), manager->PickStartPosition().Get());
    EXPECT_EQ(2, NetworkManager::startPositions()->Count());
    EXPECT_EQ(transforms[0].Get(), manager->PickStartPosition().Get());

    // Method 0 picks at random; either survivor is accepted, so the check does not depend on what
    // the random fake returns.
    manager->set_playerSpawnMethod(0);
    NuvroEngine::Transform* random = manager->PickStartPosition().Get();
    EXPECT_TRUE(random == transforms[0].Get() || random == transforms[2].Get());
    NetworkManager::startPositions()->Clear();
    EXPECT_EQ(nullptr, manager->PickStartPosition().Get());
}

TEST_F(NetworkManagerTest, AddingAPlayerForALiveControllerIdLogsAndMakesNothing)
{
    Ref<NetworkManager> manager = MakeManager();
    // The fixture's own server start, not the manager's, so the add-player hook is tested without
    // the manager's start sequence.
    StartServer();
    Ref<NetworkIdentity> prefab = MakeNetworked("player prefab", 0, false);
    manager->set_playerPrefab(prefab->gameObject());
    Ref<RecordingNetworkConnection> conn = Connect(1, true);
    manager->OnServerAddPlayer(conn, 0);
    ASSERT_EQ(1, conn->playerControllers()->Count());
    Ref<NuvroEngine::GameObject> player = (*conn->playerControllers().Get())[0]->gameObject;
    ASSERT_NE(nullptr, player);
    EXPECT_NE(prefab->gameObject().Get(), player.Get()) << "a copy";
    // Counted after the first player was spawned, so an unchanged count proves that the second
    // request added no network object.
    const int32_t objects = NetworkServer::objects()->Count();

    LogCapture log;
    manager->OnServerAddPlayer(conn, 0);
    EXPECT_EQ(1, log.CountOfType(kLogTypeError));
    EXPECT_EQ(objects, NetworkServer::objects()->Count());
    EXPECT_EQ(player.Get(), (*conn->playerControllers().Get())[0]->gameObject.Get());
    EXPECT_EQ(1, NetworkManager::PlayerCount());
}

TEST_F(NetworkManagerTest, BufferedPacketsOf512LeaveTheChannelsLimits)
{
    Ref<NetworkManager> manager = MakeManager();
    ASSERT_TRUE(manager->StartServer());
    struct Case
    {
        int32_t buffered;
        bool changed;
    };
    // The baseline comes from a connection that was not handed to the server, so the manager has
    // not touched its channel limit.
    const int32_t own = RecordingNetworkConnection::Make(9, false)->channels()->operator[](0)->maxPendingPacketCount();
    for (const Case& c : {Case{512, false}, Case{16, true}, Case{3, true}})
    {
        manager->set_maxBufferedPackets(c.buffered);
        // The buffer size doubles as the connection id, which keeps the ids distinct: 512, 16 and
        // 3. The limit is applied when a client connects, so a changed setting takes effect
        // without restarting the server.
        Ref<RecordingNetworkConnection> conn = ConnectToServer(c.buffered);
        const int32_t limit = (*conn->channels().Get())[0]->maxPendingPacketCount();
        // 512 means leaving the channel's own limit alone; 16 and 3 are written to the channel as
        // they are.
        EXPECT_EQ(c.changed ? c.buffered : own, limit) << c.buffered;
    }
}

// A host with its in-process client and one remote client (the server's recording
// connection), frame by frame: players at round-robin start positions, a scene change
// and the stop, with the messages the remote client got and the objects on both sides.
TEST_F(NetworkManagerTest, AHostAndARemoteClientPlayChangeSceneAndStop)
{
    // One step of the whole game: scripts and scene loads first, then the static network update.
    auto frame = [this] {
        m_Loop.Frame(0.02);
        NetworkIdentity::NNetStaticUpdate();
    };
    std::vector<Ref<NetworkStartPosition>> starts;
    for (const char* name : {"start 0", "start 1", "start 2"})
        starts.push_back(AddSceneScript<NetworkStartPosition>(name));
    // Puts the starts at x 0, 10 and 20, so a player's x tells which start it was given.
    for (size_t i = 0; i < starts.size(); ++i)
        starts[i]->transform()->set_position(NuvroEngine::Vector3{static_cast<float>(i) * 10.0f, 0, 0});
    Ref<NetworkIdentity> prefab = MakeNetworked("player", 1);
    prefab->SetDynamicAssetId(Asset(7));

    Ref<CountingManager> manager = MakeManager<CountingManager>("host");
    manager->set_playerSpawnMethod(1);
    manager->set_playerPrefab(prefab->gameObject());
    Ref<NetworkClient> local = manager->StartHost();
    ASSERT_NE(nullptr, local.Get());
    // The host's own connect and add-player exchange travels as messages even in process, so it is
    // given two frames to settle.
    frame();
    frame();

    // The host's own player, at the first position, is the local player of its client.
    ASSERT_EQ(1, NetworkClientScene::localPlayers()->Count());
    Ref<NetworkIdentity> hostPlayer = (*NetworkClientScene::localPlayers().Get())[0]->identity;
    ASSERT_NE(nullptr, hostPlayer.Get());
    EXPECT_TRUE(hostPlayer->isLocalPlayer());
    EXPECT_TRUE(hostPlayer->isServer());
    EXPECT_TRUE(hostPlayer->isClient());
    EXPECT_EQ(0.0f, hostPlayer->transform()->position().x);
    // The start-client hook must run once, although the object is seen from both the server and
    // the client side.
    EXPECT_EQ(1, Behaviour(hostPlayer, 0)->m_StartClients);

    // A remote client connects, becomes ready and asks for its player.
    Ref<RecordingNetworkConnection> remote = ConnectToServer(1);
    // Serialises just the body and calls the server-side handler directly, so no message header is
    // written here, unlike bytes that pass through the transport.
    auto deliver = [&](int16_t msgType, const Ref<NetworkMessageBase>& body) {
        Ref<NetworkWriter> payload = ScriptRuntime::New<NetworkWriter>();
        body->Serialize(payload);
        remote->InvokeHandler(msgType, ScriptRuntime::New<NetworkReader>(payload->ToArray()), 0);
    };
    // Ready goes first because a connection is sent spawned objects once it is ready, and its own
    // player's spawn is among them.
    deliver(NetworkMessageType::Ready, ScriptRuntime::New<ReadyMessage>());
    Ref<AddPlayerMessage> add = ScriptRuntime::New<AddPlayerMessage>();
    add->playerControllerId = 0;
    deliver(NetworkMessageType::AddPlayer, add);
    frame();
    ASSERT_EQ(1, remote->playerControllers()->Count());
    Ref<NuvroEngine::GameObject> remotePlayer = (*remote->playerControllers().Get())[0]->gameObject;
    EXPECT_EQ(10.0f, remotePlayer->transform()->position().x) << "the second position";
    EXPECT_EQ(2, NetworkManager::PlayerCount());
    const std::vector<int16_t> joined = remote->Types();
    // The first three types answer Ready: the host's player, bracketed by the start and end of the
    // spawn list. The last two answer AddPlayer: the new player's spawn, then the message that
    // gives ownership of it.
    EXPECT_EQ((std::vector<int16_t>{NetworkMessageType::SpawnFinished, NetworkMessageType::ObjectSpawn, NetworkMessageType::SpawnFinished,
                                    NetworkMessageType::ObjectSpawn, NetworkMessageType::Owner}),
              joined);
    // The host's client sees the remote player as a client object, not its own.
    Ref<NuvroEngine::GameObject> seen = NetworkClientScene::FindLocalObject(remotePlayer->GetComponent<NetworkIdentity>()->netId());
    // On a host the client side refers to the server's own object, not a copy, so the pointers are
    // equal.
    EXPECT_EQ(remotePlayer.Get(), seen.Get());
    EXPECT_FALSE(remotePlayer->GetComponent<NetworkIdentity>()->isLocalPlayer());

    // The server changes the scene: clients are told to load it and are not ready until
    // it has loaded.
    remote->m_Sent.clear();
    manager->ChangeServerScene(Text("Arena"));
    // NotReady precedes Scene, so the client stops being sent object updates before it starts
    // loading. Both go out at once, without a frame.
    EXPECT_EQ((std::vector<int16_t>{NetworkMessageType::NotReady, NetworkMessageType::Scene}), remote->Types());
    EXPECT_FALSE(remote->isReady());
    // The old scene's positions are dropped as soon as the change begins, so a player cannot be
    // placed at one that is about to be unloaded.
    EXPECT_EQ(0, NetworkManager::startPositions()->Count());
    ASSERT_EQ(1u, m_Scenes.m_Loads.size()) << "the host's client does not load again";
    // With the load still pending, a frame must not ready the host's client early.
    frame();
    EXPECT_FALSE(NetworkClientScene::ready());
    m_Scenes.FinishLastLoad();
    frame();
    EXPECT_TRUE(NetworkClientScene::ready()) << "the host's client readied itself in the new scene";
    EXPECT_EQ(1, manager->m_ClientSceneChanges);
    EXPECT_EQ(1u, m_Scenes.m_Loads.size());
    EXPECT_EQ(1, NetworkClientScene::localPlayers()->Count()) << "its player lives on";

    // Stopping the host ends both halves, so the checks below cover the server, the client and the
    // client's object table.
    manager->StopHost();
    EXPECT_FALSE(manager->isNetworkActive());
    EXPECT_FALSE(NetworkServer::active());
    EXPECT_EQ(nullptr, manager->client().Get());
    EXPECT_FALSE(NetworkClient::active());
    EXPECT_EQ(0, NetworkClientScene::objects()->Count());
}
} // namespace NetworkManagerTests
