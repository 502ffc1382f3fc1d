// The client over the recording transport and the scripted name resolver: the port
// checks, the simulator's delays, which addresses skip the look-up, the look-up's result
// taken on the main thread, the connect, disconnect and error messages, the per-frame
// event limit, and a connect the transport refuses at once.

#include "ScriptApi/Networking/NetworkClient.h"

#include <gtest/gtest.h>

#include <thread>

#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkConnection.h"
#include "ScriptApi/Networking/NetworkManager.h"
#include "ScriptApi/Networking/NetworkReader.h"
#include "ScriptApi/Networking/NetworkingTestSupport.h"
#include "ScriptApi/Networking/RecordingTransportLayer.h"
#include "ScriptApi/Networking/SystemMessages.h"
#include "ScriptApi/Networking/TestNameResolver.h"

namespace
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::Ref;

// Stays below 256 because the event-limit test writes it as the low byte of a frame header, {0, 0,
// 100, 0}: a body of size 0, then type 100 with the low byte first.
constexpr int16_t kDataType = 100;

// The tally of what the handlers below saw. They are plain functions with no fixture to reach, so
// it lives in a global that SetUp resets, as do the loops that count messages per row.
struct Received
{
    int connects = 0;
    int disconnects = 0;
    int data = 0;
    std::vector<int32_t> errors;
};
Received g_Received;

void OnConnect(Ref<NetworkMessage>) { ++g_Received.connects; }
void OnDisconnect(Ref<NetworkMessage>) { ++g_Received.disconnects; }
void OnData(Ref<NetworkMessage>) { ++g_Received.data; }
// Keeps the codes in order of arrival instead of counting them, so one comparison checks the value
// and that it came exactly once.
void OnError(Ref<NetworkMessage> netMsg) { g_Received.errors.push_back(netMsg->ReadMessage<ErrorCodeMessage>()->errorCode); }

class NetworkClientTest : public NetworkingScriptTest
{
protected:
    // The base set-up has to run first, since the fakes are added to right after it. The resolver
    // and the transport are in place before the client is made, so its look-ups and sends go to
    // the test doubles.
    void SetUp() override
    {
        NetworkingScriptTest::SetUp();
        m_Fakes->Add<int32_t()>("NuvroEngine.Application::get_platform()", [] { return 8; });
        NetworkNameResolver::SetActive(&m_Resolver);
        m_Transport = ScriptRuntime::New<RecordingTransportLayer>();
        NetworkManager::set_ActiveTransport(m_Transport);
        g_Received = Received{};
        m_Client = ScriptRuntime::New<NetworkClient>();
        m_Client->RegisterHandler(NetworkMessageType::Connect, Callback(&OnConnect, "OnConnect"));
        m_Client->RegisterHandler(NetworkMessageType::Disconnect, Callback(&OnDisconnect, "OnDisconnect"));
        m_Client->RegisterHandler(NetworkMessageType::Error, Callback(&OnError, "OnError"));
        m_Client->RegisterHandler(kDataType, Callback(&OnData, "OnData"));
    }
    // Drops the client before the transport, and both before the base class undoes its part: the
    // reverse of the order in SetUp.
    void TearDown() override
    {
        m_Client = nullptr;
        m_Transport = nullptr;
        NetworkingScriptTest::TearDown();
    }
    static Ref<NetworkMessageCallback> Callback(void (*function)(Ref<NetworkMessage>), const char* name)
    {
        return NetworkMessageCallback::Of(NetworkMessageCallback::Function(function), name);
    }
    // Connected to 127.0.0.1:7777 through the transport's connect event.
    void ConnectClient()
    {
        // Takes two updates: the first turns the resolved address into a transport Connect, the
        // second takes the queued event. A failed ASSERT here leaves this helper only; the calling
        // test runs on.
        m_Client->Connect(System::String::New("127.0.0.1"), 7777);
        m_Client->Update();
        m_Transport->QueueEvent(TransportEventKind::ConnectEvent, 1);
        m_Client->Update();
        ASSERT_EQ(ConnectState::Connected, m_Client->connectState());
    }
    // Returns the first recorded call that begins with the prefix, or an empty text. The trailing
    // space in "Connect " matters: without it the prefix would match "ConnectWithSimulator" too.
    std::string CallStartingWith(const std::string& prefix) const
    {
        for (const std::string& call : m_Transport->m_Calls)
            if (call.rfind(prefix, 0) == 0)
                return call;
        return "";
    }

    TestNameResolver m_Resolver;
    Ref<RecordingTransportLayer> m_Transport;
    Ref<NetworkClient> m_Client;
};

// The two ports that raise come after 65535 on purpose: the last check then shows that a rejected
// port leaves the stored one as it was.
TEST_F(NetworkClientTest, HostPortTakesZeroTo65535AndRaisesOutside)
{
    struct Case
    {
        int32_t port;
        bool raises;
    };
    for (const Case& c : {Case{0, false}, Case{65535, false}, Case{65536, true}, Case{-1, true}})
    {
        bool raised = false;
        try
        {
            m_Client->set_hostPort(c.port);
        }
        catch (const ScriptRuntime::ScriptException&)
        {
            raised = true;
        }
        EXPECT_EQ(c.raises, raised) << c.port;
        if (!c.raises)
        {
            EXPECT_EQ(c.port, m_Client->hostPort());
        }
    }
    EXPECT_EQ(65535, m_Client->hostPort());
}

// In these rows the host's upper delay is three times the latency, and the connect's delays run
// from a third of it, rounded down but at least 1, up to the latency itself. Latency 8 gives 24
// and 2 to 8; latency 2 gives 6 and 1 to 2.
TEST_F(NetworkClientTest, SimulatorDelaysOfTheHostAndTheConnection)
{
    struct Case
    {
        int32_t latency;
        const char* hostCall;
        const char* connectValues;
    };
    for (const Case& c : {Case{8, "AddHostWithSimulator port 0 delays 1 24", "simulator 2 8 2 8 0.250000"},
                          Case{2, "AddHostWithSimulator port 0 delays 1 6", "simulator 1 2 1 2 0.250000"},
                          Case{30, "AddHostWithSimulator port 0 delays 9 90", "simulator 10 30 10 30 0.250000"}})
    {
        // CallStartingWith returns the first match, so without this clearing the second row would
        // be compared with the first row's calls.
        m_Transport->m_Calls.clear();
        Ref<NetworkClient> client = ScriptRuntime::New<NetworkClient>();
        client->ConnectWithSimulator(System::String::New("127.0.0.1"), 7777, c.latency, 0.25f);
        // Checked before the update: the host is added within the connect call itself, while the
        // transport's connect waits for Update.
        EXPECT_EQ(c.hostCall, CallStartingWith("AddHostWithSimulator")) << c.latency;
        client->Update();
        const std::string connect = CallStartingWith("ConnectWithSimulator");
        EXPECT_NE(std::string::npos, connect.find(c.connectValues)) << connect;
        EXPECT_NE(std::string::npos, connect.find("address 127.0.0.1")) << connect;
    }
}

TEST_F(NetworkClientTest, WhichAddressesSkipTheLookUp)
{
    struct Case
    {
        const char* address;
        bool looksUp;
        const char* used;
    };
    for (const Case& c : {Case{"127.0.0.1", false, "127.0.0.1"}, Case{"localhost", false, "127.0.0.1"}, Case{"fe80::1a2B", false, "fe80::1a2B"},
                          Case{"::ffff:192.168.0.1", true, ""}, Case{"server.example", true, ""}, Case{"1234", true, ""}})
    {
        Ref<NetworkClient> client = ScriptRuntime::New<NetworkClient>();
        // The rows share one resolver whose list keeps growing, so a look-up shows as growth over
        // this count.
        const size_t before = m_Resolver.Lookups().size();
        client->Connect(System::String::New(c.address), 7777);
        const bool lookedUp = m_Resolver.Lookups().size() > before;
        EXPECT_EQ(c.looksUp, lookedUp) << c.address;
        if (c.looksUp)
        {
            EXPECT_EQ(ConnectState::Resolving, client->connectState()) << c.address;
            EXPECT_EQ(c.address, System::String::Utf8Of(client->requestedServerHost()));
            EXPECT_EQ(c.address, m_Resolver.RequestedHosts().back());
        }
        else
        {
            EXPECT_EQ(ConnectState::Resolved, client->connectState()) << c.address;
            EXPECT_EQ(c.used, System::String::Utf8Of(client->serverIp())) << c.address;
        }
    }
}

// Failure takes two updates: the first takes the empty answer, logs the host name and moves to
// Failed, the second sends error 11 and ends in Disconnected. The answer must be set before
// Connect, and the transport is not asked to connect.
TEST_F(NetworkClientTest, ALookUpWithNoAddressFailsAndReportsError11OnTheNextUpdate)
{
    m_Resolver.AnswerWith(TestNameResolver::Answer::NoAddress);
    m_Client->Connect(System::String::New("nowhere.example"), 7777);
    m_Client->Update();
    EXPECT_EQ(ConnectState::Failed, m_Client->connectState());
    EXPECT_TRUE(g_Received.errors.empty());
    EXPECT_TRUE(LogHas(0, "nowhere.example")) << LogText();

    m_Client->Update();
    EXPECT_EQ(std::vector<int32_t>{11}, g_Received.errors);
    EXPECT_EQ(ConnectState::Disconnected, m_Client->connectState());
    EXPECT_EQ(0, m_Transport->CountCalls("Connect "));
}

TEST_F(NetworkClientTest, ALateLookUpCompletedOnAnotherThreadIsTakenByTheMainThreadUpdate)
{
    m_Client->Connect(System::String::New("server.example"), 7777);
    // Without an answer the client stays in Resolving, however many frames go by; three stand in
    // for a slow look-up.
    for (int frame = 0; frame < 3; ++frame)
    {
        m_Client->Update();
        EXPECT_EQ(ConnectState::Resolving, m_Client->connectState());
    }
    std::shared_ptr<NetworkNameLookup> lookup = m_Resolver.Lookups().at(0);
    // The lambda holds its own shared pointer to the look-up. Joining before the next check makes
    // the result certain to be there, so a state that is still Resolving is due to the client and
    // not to timing.
    std::thread worker([lookup] { lookup->Complete({"10.1.2.3", "10.1.2.4"}); });
    worker.join();
    // Nothing of the client changes until its own update takes the result.
    EXPECT_EQ(ConnectState::Resolving, m_Client->connectState());
    m_Client->Update();
    EXPECT_EQ(ConnectState::Resolved, m_Client->connectState());
    // Of the two addresses given, the first is used.
    EXPECT_EQ("10.1.2.3", System::String::Utf8Of(m_Client->serverIp()));
    m_Client->Update();
    EXPECT_EQ(ConnectState::Connecting, m_Client->connectState());
    EXPECT_EQ("Connect host 0 port 7777 address 10.1.2.3", CallStartingWith("Connect "));
}

// Here the look-up itself fails instead of ending with no address. One update takes the client to
// Failed, and the log must carry the resolver's code, -3.
TEST_F(NetworkClientTest, ALookUpSocketErrorFailsTheConnect)
{
    m_Client->Connect(System::String::New("server.example"), 7777);
    m_Resolver.Lookups().at(0)->Fail(-3, "temporary failure");
    m_Client->Update();
    EXPECT_EQ(ConnectState::Failed, m_Client->connectState());
    EXPECT_TRUE(LogHas(0, "-3")) << LogText();
}

// A disconnect event gives one disconnect message whatever its error. Errors 0 and 6 add no error
// message, while 5 is reported with its own code.
TEST_F(NetworkClientTest, ConnectAndDisconnectEventsGiveMessages32And33)
{
    ConnectClient();
    EXPECT_EQ(1, g_Received.connects);
    ASSERT_NE(nullptr, m_Client->connection().Get());
    EXPECT_EQ(1, m_Client->connection()->connectionId());

    struct Case
    {
        uint8_t error;
        std::vector<int32_t> errors;
    };
    for (const Case& c : {Case{6, {}}, Case{0, {}}, Case{5, {5}}})
    {
        g_Received = Received{};
        // The row before left the client Disconnected, so the state is set back by hand instead of
        // connecting again.
        m_Client->m_ConnectState = ConnectState::Connected;
        m_Transport->QueueEvent(TransportEventKind::DisconnectEvent, 1, 0, {}, c.error);
        m_Client->Update();
        EXPECT_EQ(ConnectState::Disconnected, m_Client->connectState()) << int(c.error);
        EXPECT_EQ(1, g_Received.disconnects) << int(c.error);
        EXPECT_EQ(c.errors, g_Received.errors) << int(c.error);
    }
}

// An error on the connect event replaces the connect message: the handler for errors gets 9, and
// the connect count stays at 0.
TEST_F(NetworkClientTest, AConnectEventWithAnErrorReportsItAndStaysUnconnected)
{
    m_Client->Connect(System::String::New("127.0.0.1"), 7777);
    m_Client->Update();
    m_Transport->QueueEvent(TransportEventKind::ConnectEvent, 1, 0, {}, 9);
    m_Client->Update();
    EXPECT_EQ(std::vector<int32_t>{9}, g_Received.errors);
    EXPECT_EQ(0, g_Received.connects);
    EXPECT_FALSE(m_Client->isConnected());
}

// Either sign of refusal is enough. Connection id 0 without an error reports kRefusedConnectError,
// id 0 with error 4 reports 4, and error 8 refuses even with the usable id 3. Connecting, failing
// and reporting all fit in a single update.
TEST_F(NetworkClientTest, AConnectTheTransportRefusesAtOnceEndsDisconnectedWithAnError)
{
    struct Case
    {
        int32_t connectionId;
        uint8_t error;
        int32_t reported;
    };
    for (const Case& c : {Case{0, 0, NetworkClient::kRefusedConnectError}, Case{0, 4, 4}, Case{3, 8, 8}})
    {
        g_Received = Received{};
        m_Transport->m_ConnectResult = c.connectionId;
        m_Transport->m_ConnectError = c.error;
        Ref<NetworkClient> client = ScriptRuntime::New<NetworkClient>();
        // Handlers belong to one client, so those SetUp registered on m_Client would not hear this
        // one.
        client->RegisterHandler(NetworkMessageType::Error, Callback(&OnError, "OnError"));
        client->ConnectWithSimulator(System::String::New("127.0.0.1"), 7777, 10, 0.0f);
        client->Update();
        EXPECT_EQ(ConnectState::Disconnected, client->connectState()) << c.connectionId << " " << int(c.error);
        EXPECT_EQ(std::vector<int32_t>{c.reported}, g_Received.errors);
    }
}

TEST_F(NetworkClientTest, AtMost500EventsAreTakenAFrame)
{
    ConnectClient();
    // The level is lowered so that the message about reaching the limit gets into the log, where
    // it is looked for below.
    LogFilter::set_currentLogLevel(LogFilter::Debug);
    for (int i = 0; i < 600; ++i)
        m_Transport->QueueEvent(TransportEventKind::DataEvent, 1, {0, 0, kDataType, 0});
    m_Client->Update();
    EXPECT_EQ(500, g_Received.data);
    EXPECT_TRUE(LogHas(3, "500")) << LogText();
    // Events over the limit are kept, not dropped: the second update takes the remaining 100 of
    // the 600.
    m_Client->Update();
    EXPECT_EQ(600, g_Received.data);
}

// Send is refused without a connection and again while the connect is still under way, with one
// log entry for each refusal, hence the count of 2. The same message goes out once the connect
// event has been taken.
TEST_F(NetworkClientTest, SendNeedsAConnectedConnection)
{
    Ref<EmptyMessage> message = ScriptRuntime::New<EmptyMessage>();
    EXPECT_FALSE(m_Client->Send(kDataType, message));
    m_Client->Connect(System::String::New("127.0.0.1"), 7777);
    m_Client->Update();
    EXPECT_FALSE(m_Client->Send(kDataType, message));
    EXPECT_EQ(2, CountLog("0: "));
    m_Transport->QueueEvent(TransportEventKind::ConnectEvent, 1);
    m_Client->Update();
    EXPECT_TRUE(m_Client->Send(kDataType, message));
}

// The first client is stopped during its look-up, before a connection exists, so it keeps host 0.
// The second has had its update and owns a connection, so Disconnect removes host 1 and clears
// both. Both stay listed until Shutdown.
TEST_F(NetworkClientTest, DisconnectRemovesTheHostOnlyWithAConnectionAndShutdownLeavesTheList)
{
    m_Client->Connect(System::String::New("server.example"), 7777);
    m_Client->Disconnect();
    EXPECT_EQ(ConnectState::Disconnected, m_Client->connectState());
    EXPECT_EQ(0, m_Transport->CountCalls("RemoveHost"));
    EXPECT_EQ(0, m_Client->hostId());

    Ref<NetworkClient> other = ScriptRuntime::New<NetworkClient>();
    other->Connect(System::String::New("127.0.0.1"), 7777);
    other->Update();
    other->Disconnect();
    EXPECT_EQ(1, m_Transport->CountCalls("RemoveHost 1"));
    EXPECT_EQ(-1, other->hostId());
    EXPECT_EQ(nullptr, other->connection().Get());

    ASSERT_EQ(2, NetworkClient::allClients()->Count());
    EXPECT_TRUE(NetworkClient::active());
    m_Client->Shutdown();
    other->Shutdown();
    EXPECT_EQ(0, NetworkClient::allClients()->Count());
    EXPECT_FALSE(NetworkClient::active());
}
} // namespace

namespace
{
using NuvroEngine::Networking::NetworkNameLookup;
using NuvroEngine::Networking::SystemNameResolver;

// Uses the machine's real resolver on the calling thread, without the fixture. Whether IPv4 or
// IPv6 comes first depends on the machine, so an address starting with 127. and ::1 are both
// accepted.
TEST(SystemNameResolverTest, LocalhostResolvesToALoopbackAddress)
{
    NetworkNameLookup lookup("localhost");
    SystemNameResolver::ResolveNow(lookup);
    NetworkNameLookup::Result result;
    ASSERT_TRUE(lookup.Take(&result));
    ASSERT_EQ(NetworkNameLookup::Outcome::Addresses, result.outcome);
    const std::string& first = result.addresses.front();
    EXPECT_TRUE(first.rfind("127.", 0) == 0 || first == "::1") << first;
    EXPECT_FALSE(lookup.Take(&result)) << "a result is taken once";
}
} // namespace
