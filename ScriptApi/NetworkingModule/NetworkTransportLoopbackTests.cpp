// The transport's script face over the real transport on loopback: two hosts connect and
// exchange a message, a removed host's receive leaves its outputs alone, broadcast
// discovery reaches a listening host through 127.255.255.255, and the port probe before a
// web-socket host finds a TCP listener the test opens.

#include "ScriptApi/NetworkingModule/NetworkTransport.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Networking/NNETManager.h"
#include "Runtime/Networking/NetworkTransportBindings.h"
#include "Runtime/Networking/Sockets/Sockets.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"

namespace NetworkTransportLoopbackTests
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::New;
using ScriptRuntime::Ref;

// Runs the real transport inside one process: script-facing calls go in, packets cross loopback
// sockets, and events are polled back out. The fixture starts the script runtime and the transport
// for a test and stops both afterwards. Nothing moves between hosts unless TurnUntil turns the
// reactor, so a test first makes its request, then turns one host until the expected event shows
// up. LoopbackSocket supplies the ports, either just released or held by a listener. Results come
// back through caller variables, often preset to odd values so that a written output can be told
// from an untouched one.
constexpr int kTurnBudget = 2000;

int LoopbackBroadcastOnly(uint32_t* addresses, int capacity)
{
    // With no room for an address the answer is a count of 0 and the array is not written.
    if (capacity < 1)
        return 0;
    addresses[0] = htonl(0x7FFFFFFFu);
    return 1;
}

// A socket of the kind on 127.0.0.1 with a port the system picks; listening for TCP.
class LoopbackSocket
{
public:
    explicit LoopbackSocket(int type)
    {
        // The port in the zeroed address stays 0, which makes bind pick a free one; getsockname
        // then reads back which one it was.
        m_Descriptor = ::socket(AF_INET, type, 0);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_Descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        // The kernel completes incoming connections up to the backlog without an accept. The
        // web-socket test connects three times (two IsPortOpen calls and one AddWsHost), which
        // fits in 4.
        if (type == SOCK_STREAM)
            ::listen(m_Descriptor, 4);
        socklen_t length = sizeof(address);
        ::getsockname(m_Descriptor, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
    }
    ~LoopbackSocket() { Close(); }
    void Close()
    {
        if (m_Descriptor >= 0)
            ::close(m_Descriptor);
        // Resetting to -1 lets Close run twice: the web-socket test closes its listener by hand
        // and the destructor comes later, when the old descriptor number may belong to something
        // else.
        m_Descriptor = -1;
    }
    int32_t Port() const { return m_Port; }

private:
    int m_Descriptor = -1;
    int32_t m_Port = 0;
};

// A port nobody uses at the moment of the call.
int32_t FreeUdpPort()
{
    // The temporary lives to the end of this statement, so the port is read first and the socket
    // is closed before the caller binds the same port.
    return LoopbackSocket(SOCK_DGRAM).Port();
}

class NetworkTransportLoopbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Network transport loopback tests");
        RegisterNetworkTransportInternalCalls();
        // The record calls must be registered before InitializeClassWithConfig below, which builds
        // the configuration's mirror through them.
        RegisterTransportRecordInternalCalls();
        // No reactor thread: the test turns the reactor itself.
        Ref<GlobalConfig> config = New<GlobalConfig>();
        config->m_ReactorModel = ReactorModel(2);
        NetworkTransport::InitializeClassWithConfig(config);
    }
    void TearDown() override
    {
        // Clears the source that the broadcast test installs, so its loopback-only address does
        // not carry over into the next test. The transport then goes down while the script runtime
        // is still up, the reverse of SetUp.
        SetBroadcastAddressSource(nullptr);
        NNETManager::Shutdown();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
    }
    static Ref<HostTopology> OneChannelTopology(QosKind kind)
    {
        Ref<ConnectionConfig> config = New<ConnectionConfig>();
        config->AddChannel(kind);
        // The 2 is the topology's maximum of default connections. The single channel added above
        // is channel 0, the one the tests send on.
        return New<HostTopology>(config, 2);
    }
    // Turns the reactor until the host reports an event of the kind (others are skipped).
    TransportEventKind TurnUntil(int32_t host, TransportEventKind wanted, int32_t* connection, Ref<ByteArray> buffer, int32_t* received)
    {
        // The budget turns a missing event into a failed assertion instead of a hang: 2000 empty
        // polls at 200 microseconds each give up after at least 0.4 seconds.
        for (int turn = 0; turn < kTurnBudget; ++turn)
        {
            NNETManager::Get().RunReactorTurn();
            NNETManager::NNetUpdate();
            int32_t channel = 0;
            uint8_t error = 0;
            // Takes one event per turn. A skipped event is gone and has already written to
            // connection, received and the buffer, so these describe the wanted event only when
            // the wanted kind is returned.
            const TransportEventKind kind = NetworkTransport::ReceiveFromHost(host, connection, &channel, buffer, buffer->Length(), received, &error);
            if (kind == wanted)
                return kind;
            // Sleeps only when the poll found nothing; after an unwanted event the next poll
            // follows at once.
            if (kind == TransportEventKind::Nothing)
                ::usleep(200);
        }
        return TransportEventKind::Nothing;
    }
};

TEST_F(NetworkTransportLoopbackTest, TwoHostsConnectAndAMessageArrives)
{
    ASSERT_TRUE(NetworkTransport::IsStarted());
    EXPECT_EQ(2000, NetworkTransport::GetMaxPacketSize());
    // The server needs a port known in advance because the client passes it to Connect; the client
    // itself can take port 0.
    const int32_t serverPort = FreeUdpPort();
    const int32_t server = NetworkTransport::AddHost(OneChannelTopology(QosKind::Reliable), serverPort, System::String::New("127.0.0.1"));
    const int32_t client = NetworkTransport::AddHost(OneChannelTopology(QosKind::Reliable), 0, System::String::New("127.0.0.1"));
    ASSERT_GE(server, 0);
    ASSERT_GE(client, 0);
    uint8_t error = 0xFF;
    const int32_t connection = NetworkTransport::Connect(client, System::String::New("127.0.0.1"), serverPort, 0, &error);
    // 0 is the result of a failed Connect, so a usable connection id is nonzero.
    ASSERT_NE(0, connection);
    EXPECT_EQ(0, error);

    Ref<ByteArray> buffer = ScriptRuntime::NewArray<uint8_t>(64);
    int32_t serverSide = 0, clientSide = 0, received = 0;
    // Only the server is polled here, but the turns serve both hosts. The client's own connect
    // event is read by the next call.
    ASSERT_EQ(TransportEventKind::ConnectEvent, TurnUntil(server, TransportEventKind::ConnectEvent, &serverSide, buffer, &received));
    ASSERT_EQ(TransportEventKind::ConnectEvent, TurnUntil(client, TransportEventKind::ConnectEvent, &clientSide, buffer, &received));
    // The client's event carries the id Connect returned. The server has its own id for the same
    // link, which is why the data event below is compared with serverSide.
    EXPECT_EQ(connection, clientSide);

    Ref<ByteArray> message = ScriptRuntime::NewArray<uint8_t>(5);
    const std::string hello = "hello";
    for (int32_t i = 0; i < 5; ++i)
        (*message.Get())[i] = uint8_t(hello[size_t(i)]);
    ASSERT_TRUE(NetworkTransport::Send(client, connection, 0, message, 5, &error)) << int(error);
    int32_t from = 0;
    ASSERT_EQ(TransportEventKind::DataEvent, TurnUntil(server, TransportEventKind::DataEvent, &from, buffer, &received));
    EXPECT_EQ(serverSide, from);
    ASSERT_EQ(5, received);
    EXPECT_EQ(hello, std::string(reinterpret_cast<const char*>(buffer->begin()), 5));

    // The transport's own size checks answer through the error byte.
    EXPECT_FALSE(NetworkTransport::Send(client, connection, 0, message, 0, &error));
    EXPECT_EQ(kNetworkErrorBadMessage, error);
    // Both sizes tried below fit this array, so the refusal comes from the transport's limit:
    // 65527 bytes is the largest accepted size and 65528 the first refused.
    Ref<ByteArray> largest = ScriptRuntime::NewArray<uint8_t>(65528);
    // Host 99 does not exist: a message that passes the size check meets the host check.
    EXPECT_FALSE(NetworkTransport::Send(99, connection, 0, largest, 65527, &error));
    EXPECT_EQ(kNetworkErrorWrongHost, error) << "65527 passes the size check";
    EXPECT_FALSE(NetworkTransport::Send(client, connection, 0, largest, 65528, &error));
    EXPECT_EQ(kNetworkErrorMessageTooLong, error);

    // A removed host: nothing, error 1, the outputs as they were.
    ASSERT_TRUE(NetworkTransport::RemoveHost(server));
    // Three different values, so that a write to any output, or a swap between them, would show.
    int32_t connectionOut = 41, channelOut = 42, receivedOut = 43;
    error = 0xFF;
    EXPECT_EQ(TransportEventKind::Nothing, NetworkTransport::ReceiveFromHost(server, &connectionOut, &channelOut, buffer, 64, &receivedOut, &error));
    EXPECT_EQ(kNetworkErrorWrongHost, error);
    EXPECT_EQ(41, connectionOut);
    EXPECT_EQ(42, channelOut);
    EXPECT_EQ(43, receivedOut);
}

TEST_F(NetworkTransportLoopbackTest, AnUnknownHostAndTheRefusedSimulationAnswerThroughTheirResults)
{
    uint8_t error = 0xFF;
    EXPECT_FALSE(NetworkTransport::Disconnect(7, 1, &error));
    EXPECT_EQ(kNetworkErrorWrongHost, error);
    error = 0xFF;
    // For an unknown host the relay poll answers DisconnectEvent, where ReceiveFromHost answers
    // Nothing; the error byte is the same.
    EXPECT_EQ(TransportEventKind::DisconnectEvent, NetworkTransport::ReceiveRelayEventFromHost(7, &error));
    EXPECT_EQ(kNetworkErrorWrongHost, error);
    error = 0xFF;
    EXPECT_EQ(0, NetworkTransport::Connect(7, System::String::New("127.0.0.1"), 9, 0, &error));
    EXPECT_EQ(kNetworkErrorWrongHost, error);

    // This transport does not simulate links: 0, and the error byte as it was.
    error = 0x42;
    EXPECT_EQ(0, NetworkTransport::ConnectWithSimulator(0, System::String::New("127.0.0.1"), 9, 0, &error, New<ConnectionSimulatorConfig>(1, 3, 1, 3, 0.0f)));
    EXPECT_EQ(0x42, error);
    // Null simulator settings raise even though valid ones only lead to the result 0.
    EXPECT_EQ("System.NullReferenceException", ScriptRuntime::ScriptExceptionRaisedBy([&] {
                  NetworkTransport::ConnectWithSimulator(0, System::String::New("127.0.0.1"), 9, 0, &error, nullptr);
              }));
}

TEST_F(NetworkTransportLoopbackTest, ABroadcastReachesTheListeningHost)
{
    // Must be in place before StartBroadcastDiscovery; it keeps the announcement on the loopback
    // network.
    SetBroadcastAddressSource(&LoopbackBroadcastOnly);
    const int32_t broadcastPort = FreeUdpPort();
    const int32_t listener = NetworkTransport::AddHost(OneChannelTopology(QosKind::Unreliable), broadcastPort, nullptr);
    const int32_t announcer = NetworkTransport::AddHost(OneChannelTopology(QosKind::Unreliable), 0, nullptr);
    ASSERT_GE(listener, 0);
    ASSERT_GE(announcer, 0);
    uint8_t error = 0xFF;
    // Key, version and subversion are the same 2107, 1, 1 that the announcer broadcasts with
    // below.
    NetworkTransport::SetBroadcastCredentials(listener, 2107, 1, 1, &error);
    EXPECT_EQ(0, error);
    Ref<ByteArray> payload = ScriptRuntime::NewArray<uint8_t>(6);
    const std::string text = "battle";
    for (int32_t i = 0; i < 6; ++i)
        (*payload.Get())[i] = uint8_t(text[size_t(i)]);
    ASSERT_TRUE(NetworkTransport::StartBroadcastDiscovery(announcer, broadcastPort, 2107, 1, 1, payload, 6, 10, &error)) << int(error);

    Ref<ByteArray> buffer = ScriptRuntime::NewArray<uint8_t>(64);
    int32_t connection = 0, received = 0;
    ASSERT_EQ(TransportEventKind::BroadcastEvent, TurnUntil(listener, TransportEventKind::BroadcastEvent, &connection, buffer, &received));
    Ref<ByteArray> message = ScriptRuntime::NewArray<uint8_t>(64);
    int32_t messageSize = 0;
    // The event only says that a broadcast came in; its message and its sender are fetched by two
    // separate calls.
    NetworkTransport::GetBroadcastConnectionMessage(listener, message, 64, &messageSize, &error);
    ASSERT_EQ(6, messageSize);
    EXPECT_EQ(text, std::string(reinterpret_cast<const char*>(message->begin()), 6));
    Ref<System::String> address;
    int32_t port = 0;
    NetworkTransport::GetBroadcastConnectionInfo(listener, &address, &port, &error);
    // Searches for the address inside the text, so a prefix around it is accepted. The announcer's
    // port was picked by the system, so it can only be checked for being above 0.
    EXPECT_NE(std::string::npos, System::String::Utf8Of(address.Get()).find("127.0.0.1")) << System::String::Utf8Of(address.Get());
    EXPECT_GT(port, 0);
    NetworkTransport::StopBroadcastDiscovery();
}

TEST_F(NetworkTransportLoopbackTest, AWebSocketHostOnATakenPortIsRefusedBeforeTheTransport)
{
    Ref<HostTopology> topology = OneChannelTopology(QosKind::Reliable);
    LoopbackSocket listener(SOCK_STREAM);
    EXPECT_TRUE(NetworkTransport::IsPortOpen(System::String::New("127.0.0.1"), listener.Port()));
    EXPECT_TRUE(NetworkTransport::IsPortOpen(nullptr, listener.Port())) << "no address probes the local one";
    // A taken port raises from the probe, while the transport's own refusal is -1, so the two
    // results tell how far the call got.
    EXPECT_EQ("System.InvalidOperationException", ScriptRuntime::ScriptExceptionRaisedBy([&] { NetworkTransport::AddWsHost(topology, listener.Port(), nullptr); }));
    const int32_t port = listener.Port();
    listener.Close();
    EXPECT_FALSE(NetworkTransport::IsPortOpen(nullptr, port));
    // With the listener closed the probe finds nobody, and the same call now gets through to the
    // transport.
    EXPECT_EQ(-1, NetworkTransport::AddWsHost(topology, port, nullptr)) << "this platform has no web-socket hosts";
    EXPECT_EQ(-1, NetworkTransport::AddWsHost(topology, 0, nullptr));
}
} // namespace NetworkTransportLoopbackTests
