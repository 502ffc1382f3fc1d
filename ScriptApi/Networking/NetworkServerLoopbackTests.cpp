// The server over the real transport on loopback: a client host connects, declares
// itself ready with a type-35 frame, and receives the initial transfer of an empty
// server (spawn sequence 0 then 1) in the server's next flush.

#include "ScriptApi/Networking/NetworkServer.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Networking/NNETManager.h"
#include "Runtime/Networking/NetworkTransportBindings.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkClient.h"
#include "ScriptApi/Networking/NetworkClientScene.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkingTestSupport.h"
#include "ScriptApi/NetworkingModule/NetworkTransport.h"

namespace
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

// Bounds the polling loops, so that a lost packet ends in a failed assertion and not in a test
// that hangs.
constexpr int kTurnBudget = 20000;

// Binds a socket to let the system pick a port, reads the choice back and closes the socket so
// that the server can bind it. The port is known to be free only at that moment; nothing reserves
// it afterwards.
int32_t FreeUdpPort()
{
    const int descriptor = ::socket(AF_INET, SOCK_DGRAM, 0);
    // Zeroing the structure leaves the port at 0, which asks the system to choose one during bind.
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(descriptor);
    // The port is stored in network byte order. Port 50000 lies in memory as C3 50, which a
    // little-endian machine would read as 20675; ntohs turns it back into 50000.
    return ntohs(address.sin_port);
}

// A global, because the handler is a plain function with no fixture to refer to. SetUp puts it
// back to 0, so that one test's connect is not counted in the next.
int g_ServerConnects = 0;
void CountServerConnect(Ref<NetworkMessage>) { ++g_ServerConnects; }

// Runs client and server in one thread over a real socket. Time stands still unless a test moves
// m_Realtime, and packets move only when a test turns the reactor, so the tests decide the order
// of events.
class NetworkServerLoopbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Server loopback tests");
        RegisterNetworkTransportInternalCalls();
        RegisterTransportRecordInternalCalls();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        NuvroEngine::AddFakeLogCall(*m_Fakes, &m_Log);
        // Both clock fakes read the same member at each call, so a change to m_Realtime shows in
        // both at once. They capture the fixture, so they must be gone before it is; TearDown
        // resets m_Fakes.
        m_Fakes->Add<float()>("NuvroEngine.Time::get_realtimeSinceStartup()", [this] { return m_Realtime; });
        m_Fakes->Add<float()>("NuvroEngine.Time::get_time()", [this] { return m_Realtime; });
        // The server keeps its instance and active flag in statics that outlast a test, so they
        // are cleared both here and in TearDown.
        ResetNetworkingStatics();
        // No reactor thread: the test turns the reactor itself.
        Ref<GlobalConfig> config = New<GlobalConfig>();
        config->m_ReactorModel = ReactorModel(2);
        NetworkTransport::InitializeClassWithConfig(config);
        g_ServerConnects = 0;
    }
    void TearDown() override
    {
        // The networking statics hold script objects, so they are released first, while the script
        // runtime and the fakes still exist. The runtime then shuts down before its hooks are
        // removed, the reverse of SetUp.
        ResetNetworkingStatics();
        NNETManager::Shutdown();
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
    }

    // Turns the reactor and the server until the client host has an event other than
    // nothing; false when the budget runs out.
    bool NextClientEvent(int32_t clientHost, TransportEventKind* kind, std::vector<uint8_t>* bytes)
    {
        Ref<ByteArray> buffer = ScriptRuntime::NewArray<uint8_t>(1500);
        for (int turn = 0; turn < kTurnBudget; ++turn)
        {
            // One turn moves packets, lets the server handle them and flush its replies, and then
            // polls the client host. A reply may need several turns to arrive, hence the loop.
            NNETManager::Get().RunReactorTurn();
            // Each turn adds 0.2 seconds to the faked clocks, so work that waits for time to pass
            // comes due without real waiting. The whole budget amounts to 4000 faked seconds.
            m_Realtime += 0.2f;
            NetworkServer::Update();
            int32_t connectionId = 0, channelId = 0, received = 0;
            uint8_t error = 0;
            *kind = NetworkTransport::ReceiveFromHost(clientHost, &connectionId, &channelId, buffer, buffer->Length(), &received, &error);
            if (*kind != TransportEventKind::Nothing)
            {
                *bytes = ByteArrayContents(buffer.Get(), received);
                return true;
            }
        }
        return false;
    }

    float m_Realtime = 1.0f;
    std::vector<std::string> m_Log;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
};

TEST_F(NetworkServerLoopbackTest, AReadyClientGetsTheInitialTransferOverTheTransport)
{
    const int32_t port = FreeUdpPort();
    // Registered before Listen, so that the handler is in place when the first connection arrives.
    NetworkServer::RegisterHandler(NetworkMessageType::Connect, NetworkMessageCallback::Of(NetworkMessageCallback::Function(&CountServerConnect), "CountConnect"));
    ASSERT_TRUE(NetworkServer::Listen(System::String::New("127.0.0.1"), port));

    Ref<ConnectionConfig> config = New<ConnectionConfig>();
    // The order of the calls fixes the channel numbers: the reliable sequenced channel becomes 0,
    // the one the ready frame is sent on.
    config->AddChannel(QosKind::ReliableSequenced);
    config->AddChannel(QosKind::Unreliable);
    // Port 0 lets the system choose the client's own port; the topology allows a single
    // connection.
    const int32_t clientHost = NetworkTransport::AddHost(New<HostTopology>(config, 1), 0, nullptr);
    ASSERT_GE(clientHost, 0);
    uint8_t error = 0;
    const int32_t clientConnection = NetworkTransport::Connect(clientHost, System::String::New("127.0.0.1"), port, 0, &error);
    ASSERT_EQ(0, error);

    TransportEventKind kind = TransportEventKind::Nothing;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(NextClientEvent(clientHost, &kind, &bytes));
    ASSERT_EQ(TransportEventKind::ConnectEvent, kind);
    // The client can learn of the connection before the server's handler has run, so the server
    // gets more turns here. The client host is not polled in this loop, so none of its events are
    // taken and lost.
    for (int turn = 0; turn < kTurnBudget && g_ServerConnects == 0; ++turn)
    {
        NNETManager::Get().RunReactorTurn();
        NetworkServer::Update();
    }
    ASSERT_EQ(1, g_ServerConnects);

    // A bare frame header: payload length 0, then type 35 with the low byte first. The ready
    // message has no payload, so these four bytes are all of it.
    Ref<ByteArray> ready = NewByteArray({0, 0, 35, 0});
    ASSERT_TRUE(NetworkTransport::Send(clientHost, clientConnection, 0, ready, 4, &error));
    ASSERT_TRUE(NextClientEvent(clientHost, &kind, &bytes));
    ASSERT_EQ(TransportEventKind::DataEvent, kind);
    // The ten bytes are two frames of five: length 1, type 12, then the state byte, 0 in the first
    // and 1 in the second. No spawn frame stands between them because the server has no objects.
    EXPECT_EQ((std::vector<uint8_t>{1, 0, 12, 0, 0, 1, 0, 12, 0, 1}), bytes) << "spawn sequence 0, then 1, in one packet";

    int32_t readyCount = 0;
    // The list can hold empty slots, so each entry is tested before it is asked whether it is
    // ready.
    for (const Ref<NetworkConnection>& conn : *NetworkServer::connections().Get())
        if (conn.Get() != nullptr && conn->isReady())
            ++readyCount;
    EXPECT_EQ(1, readyCount);
    NetworkTransport::RemoveHost(clientHost);
}

TEST_F(NetworkServerLoopbackTest, AClientConnectsReadiesAndFinishesTheSpawnSequenceOverTheTransport)
{
    m_Fakes->Add<int32_t()>("NuvroEngine.Application::get_platform()", [] { return 8; });
    // No scene here: the client finds no scene objects to claim.
    m_Fakes->Add<Ref<ScriptRuntime::Object>(ScriptRuntime::Object*)>("NuvroEngine.Resources::FindObjectsOfTypeAll",
                                                                     [](ScriptRuntime::Object*) { return Ref<ScriptRuntime::Object>(); });
    const int32_t port = FreeUdpPort();
    NetworkServer::RegisterHandler(NetworkMessageType::Connect, NetworkMessageCallback::Of(NetworkMessageCallback::Function(&CountServerConnect), "CountConnect"));
    ASSERT_TRUE(NetworkServer::Listen(System::String::New("127.0.0.1"), port));

    Ref<NetworkClient> client = New<NetworkClient>();
    client->Connect(System::String::New("localhost"), port);
    // Runs turns until the condition holds. It is tested before each turn and once more after the
    // loop, so success on the very last turn still counts.
    auto turnUntil = [&](const auto& done) {
        for (int turn = 0; turn < kTurnBudget && !done(); ++turn)
        {
            NNETManager::Get().RunReactorTurn();
            m_Realtime += 0.2f;
            // Stands in for the direct NetworkServer::Update call of the other test, since here
            // the client object needs its updates as well as the server.
            NetworkIdentity::NNetStaticUpdate();
        }
        return done();
    };
    ASSERT_TRUE(turnUntil([&] { return client->isConnected() && g_ServerConnects == 1; }));
    EXPECT_EQ("127.0.0.1", System::String::Utf8Of(client->serverIp()));

    ASSERT_TRUE(NetworkClientScene::Ready(client->connection()));
    // Ready only starts the exchange. The sequence cannot be finished before the server's answer
    // with state 1 has arrived, and no turn has run since the call.
    EXPECT_FALSE(NetworkClientScene::isSpawnFinished());
    ASSERT_TRUE(turnUntil([] { return NetworkClientScene::isSpawnFinished(); })) << "spawn sequence 0 and 1 reached the client scene";
    int32_t readyCount = 0;
    for (const Ref<NetworkConnection>& conn : *NetworkServer::connections().Get())
        if (conn.Get() != nullptr && conn->isReady())
            ++readyCount;
    EXPECT_EQ(1, readyCount);

    client->Disconnect();
    EXPECT_EQ(ConnectState::Disconnected, client->connectState());
    client->Shutdown();
}
} // namespace
