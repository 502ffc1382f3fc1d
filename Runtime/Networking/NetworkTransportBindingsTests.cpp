/*
 * Drives the transport's script calls the way script does: it looks them up by registered name,
 * passes script objects and arrays, and checks results, error bytes, outputs, log text and raised
 * exceptions. The fixture registers both call sets for every test and shuts the transport down
 * afterwards. Tests that need a running transport call StartWithHost, which starts one without a
 * reactor thread and adds a loopback host. Script objects handed to the calls are kept in
 * m_Records, because the helpers return plain pointers.
 */
#include "Runtime/Networking/NetworkTransportBindings.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/InternalCallTestSupport.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Networking/NNETManager.h"
#include "Runtime/Scripting/ScriptHostTestFixture.h"
#include "Runtime/Scripting/Scripting.h"

namespace NetworkTransportBindingsTestClasses
{
// Stands for the script side's record classes: the first field is the native record.
class TestTransportRecord : public NNET::TransportRecordObject
{
};
} // namespace NetworkTransportBindingsTestClasses

using NetworkTransportBindingsTestClasses::TestTransportRecord;

// TestTransportRecord adds no field of its own, so m_Ptr stays the first one after the object
// header, which is the layout the record calls rely on.
NUVRO_SCRIPT_CLASS(TestTransportRecord, ScriptRuntime::Object, "NuvroEngine.dll", "NuvroEngine.Networking", "TestTransportRecord") {}

namespace
{
using ScriptRuntime::ExpectInternalCall;
using ScriptRuntime::Ref;
using TransportBytes = ScriptRuntime::Array<uint8_t>;

// Calls are looked up by name, and the name says nothing about parameters, so these signatures
// have to be kept equal to the bindings by hand.
typedef bool IsStartedCall();
typedef void InitializeWithConfigCall(ScriptingObjectPtr);
typedef int32_t MaxPacketSizeCall();
typedef int32_t AddHostCall(ScriptingObjectPtr, Ref<System::String>, int32_t, int32_t, int32_t);
typedef bool SendCall(int32_t, int32_t, int32_t, ScriptingArrayPtr, int32_t, uint8_t*);
typedef int32_t PopCall(int32_t, int32_t*, int32_t*, ScriptingArrayPtr, int32_t, int32_t*, uint8_t*);
typedef Ref<System::String> ConnectionInfoCall(int32_t, int32_t, int32_t*, uint64_t*, uint16_t*, uint8_t*);
typedef Ref<System::String> BroadcastInfoCall(int32_t, int32_t*, uint8_t*);
typedef int32_t SimulatorCall(int32_t, Ref<System::String>, int32_t, int32_t, uint8_t*, ScriptingObjectPtr);
typedef int32_t EndPointCall(int32_t, ScriptingArrayPtr, int32_t, int32_t, uint8_t*);
typedef void BroadcastMessageCall(int32_t, ScriptingArrayPtr, int32_t, int32_t*, uint8_t*);

// "SendWrapper" becomes "NuvroEngine.Networking.NetworkTransport::SendWrapper". The joined string
// is a temporary that lasts until the lookup has returned.
template<typename F>
F* TransportCall(const char* method)
{
    return ExpectInternalCall<F>((std::string("NuvroEngine.Networking.NetworkTransport::") + method).c_str());
}

class NetworkTransportBindingsTest : public ScriptHostTest
{
protected:
    void SetUp() override
    {
        // The base fixture goes first so that the script host is there before calls are registered
        // with it.
        ScriptHostTest::SetUp();
        RegisterNetworkTransportInternalCalls();
        RegisterTransportRecordInternalCalls();
    }
    void TearDown() override
    {
        // Takes things down in reverse: the transport, then the references to script objects, then
        // the script host they belong to. It also runs after tests that never started a transport.
        NNETManager::Shutdown();
        m_Records.clear();
        ScriptHostTest::TearDown();
    }
    // A record class's script object for the native record (none for null).
    ScriptingObjectPtr RecordObject(void* native)
    {
        // The native record is borrowed, not owned: callers pass addresses of locals, of a fixture
        // member or of a record they destroy themselves. A null argument makes an object whose
        // record is missing, which is not the same case as a null object.
        Ref<TestTransportRecord> record = ScriptRuntime::New<TestTransportRecord>();
        record.Get()->m_Ptr = native;
        // The local reference ends with this function; the one stored here keeps the returned
        // plain pointer valid.
        m_Records.push_back(Ref<ScriptRuntime::Object>(record.Get()));
        return record.Get();
    }
    // A script byte array, alive until the test ends.
    ScriptingArrayPtr ScriptBytes(int32_t length)
    {
        // The length is the array's real size. Tests pass a different length to the call when they
        // want an overstated one.
        Ref<TransportBytes> bytes = ScriptRuntime::NewArray<uint8_t>(length);
        m_Records.push_back(Ref<ScriptRuntime::Object>(bytes.Get()));
        return bytes.Get();
    }
    std::vector<Ref<ScriptRuntime::Object>> m_Records;
    // A started transport that the test turns by hand, with one host on loopback.
    int32_t StartWithHost()
    {
        // The record object made for this local outlives it in m_Records, so it must not be passed
        // to another call once this function has returned.
        NNET::GlobalConfig config;
        // Without a reactor thread nothing works on the host between two calls, so the tests can
        // expect exact states.
        config.m_ReactorModel = 2;
        TransportCall<InitializeWithConfigCall>("InitializeClassWithConfig")(RecordObject(&config));
        NNET::ConnectionConfig connection;
        // The single channel has index 0, the one the send test names.
        connection.AddChannel(NNET::kQosReliable);
        // Two default connections are enough for the socket address test, whose two valid
        // addresses take one each.
        m_Topology = NNET::HostTopology(connection, 2);
        // Port 0 leaves the choice of a free port to the system, so the test does not depend on a
        // fixed one. The result is the host id.
        return TransportCall<AddHostCall>("AddHostInternal")(RecordObject(&m_Topology), System::String::New("127.0.0.1"), 0, 0, 0);
    }
    // A placeholder until StartWithHost replaces it; as a member, the topology lives as long as
    // the test that added a host with it.
    NNET::HostTopology m_Topology{NNET::ConnectionConfig(), 1};
};
} // namespace

TEST_F(NetworkTransportBindingsTest, TheStartQueryNeedsNoTransportWhileOtherCallsRaiseWithout)
{
    EXPECT_FALSE(TransportCall<IsStartedCall>("IsStartedInternal")());
    // GetMaxPacketSize takes no argument that could be at fault, so this exception can only come
    // from the missing transport.
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([] { TransportCall<MaxPacketSizeCall>("GetMaxPacketSize")(); }), "System.NullReferenceException");
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([] {
                  TransportCall<AddHostCall>("AddHostInternal")(nullptr, Ref<System::String>(), 0, 0, 0);
              }),
              "System.NullReferenceException");
    StartWithHost();
    EXPECT_TRUE(TransportCall<IsStartedCall>("IsStartedInternal")());
    // StartWithHost changes nothing but the reactor model, so this is the packet size of a default
    // configuration.
    EXPECT_EQ(TransportCall<MaxPacketSizeCall>("GetMaxPacketSize")(), 2000);
    // The same call raises the same exception type as before the start, but now the transport
    // exists and the null topology is the cause.
    EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([] {
                  TransportCall<AddHostCall>("AddHostInternal")(nullptr, Ref<System::String>(), 0, 0, 0);
              }),
              "System.NullReferenceException");
}

TEST_F(NetworkTransportBindingsTest, SendWrapperChecksTheLengthBeforeTheHost)
{
    const int32_t host = StartWithHost();
    ASSERT_GE(host, 0);
    // Array length and claimed length are separate so that one check can be singled out. With
    // 65528 bytes in the array only the size limit can refuse 65528, and 65527 passes it and gets
    // as far as the host id.
    struct Case
    {
        int32_t host, length, arrayLength;
        uint8_t error;
        const char* message;
    };
    // Host 99 does not exist: a case that reaches the host logs its id check.
    const Case cases[] = {
        {99, 65528, 65528, kNetworkErrorMessageTooLong, "Max message size cannot be greater than 65527"},
        {99, 0, 4, kNetworkErrorBadMessage, "Cannot send message of 0 bytes length"},
        {99, 10, 9, kNetworkErrorBadMessage, nullptr},
        {99, -1, 9, kNetworkErrorBadMessage, nullptr},
        {99, 65527, 65527, kNetworkErrorWrongHost, "host id out of bound"},
        // Connection 1 is not connected: the connection judges it.
        {host, 65527, 65527, kNetworkErrorWrongConnection, nullptr},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        // Starts at a value other than Ok, so a call that leaves the byte alone does not look like
        // a success.
        uint8_t error = 255;
        EXPECT_FALSE(TransportCall<SendCall>("SendWrapper")(c.host, 1, 0, ScriptBytes(c.arrayLength), c.length, &error)) << c.length;
        EXPECT_EQ(error, c.error) << c.length;
        if (c.message != nullptr)
        {
            EXPECT_TRUE(log.Contains(c.message)) << c.message;
        }
        // A missing host id message shows that the argument was refused before the host was looked
        // up, although most cases name a host that does not exist.
        if (c.error != kNetworkErrorWrongHost)
        {
            EXPECT_FALSE(log.Contains("host id")) << c.length;
        }
    }
}

TEST_F(NetworkTransportBindingsTest, PopDataFromHostLeavesItsOutputsForAnUnknownHostOrAnOverstatedBuffer)
{
    const int32_t host = StartWithHost();
    struct Case
    {
        int32_t host, size, arrayLength;
        uint8_t error;
    };
    // One host has been added, so host + 5 is unknown; 17 is one byte more than the array holds;
    // the last case is valid but finds no event waiting.
    const Case cases[] = {
        {host + 5, 16, 16, kNetworkErrorWrongHost},
        {host, 17, 16, kNetworkErrorBadMessage},
        {host, 16, 16, kNetworkErrorOk},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        // Three different marker values, so an output that is overwritten or swapped with another
        // shows up. Even the valid case must leave them, since outputs are written only with an
        // event.
        int32_t connection = 7, channel = 8, received = 9;
        uint8_t error = 255;
        EXPECT_EQ(TransportCall<PopCall>("PopDataFromHost")(c.host, &connection, &channel, ScriptBytes(c.arrayLength), c.size, &received, &error),
                  NNET::kNetworkEventNothing);
        EXPECT_EQ(error, c.error) << c.size;
        EXPECT_EQ(connection, 7);
        EXPECT_EQ(channel, 8);
        EXPECT_EQ(received, 9);
    }
}

TEST_F(NetworkTransportBindingsTest, TheWebSocketHostAndTheSimulator)
{
    StartWithHost();
    LogCapture log;
    int32_t port = 0;
    uint64_t network = 0;
    uint16_t node = 0;
    uint8_t error = 0;
    EXPECT_EQ(TransportCall<ConnectionInfoCall>("GetConnectionInfo")(NNET::kWebSocketHostId, 1, &port, &network, &node, &error)->ToUtf8(), "");
    EXPECT_EQ(error, kNetworkErrorWrongOperation);
    // GetConnectionInfo turns the web socket id away before the host check that would log. The
    // broadcast query below has its own check, which does log and reports a different error.
    EXPECT_TRUE(log.Records().empty());
    EXPECT_EQ(TransportCall<BroadcastInfoCall>("GetBroadcastConnectionInfo")(NNET::kWebSocketHostId, &port, &error)->ToUtf8(), "");
    EXPECT_EQ(error, kNetworkErrorWrongHost);
    EXPECT_TRUE(log.Contains("web socket host doesn't exist"));

    log.Clear();
    // A marker value: the simulator call is expected to return 0 without touching the error byte.
    error = 77;
    EXPECT_EQ(TransportCall<SimulatorCall>("ConnectWithSimulatorInternal")(0, System::String::New("127.0.0.1"), 4000, 0, &error, nullptr),
              0);
    EXPECT_EQ(error, 77);
    EXPECT_TRUE(log.Contains("network simulation allowed only for editor or developer build or in debug mode only"));
    // The first connection slot is still free, so the refused call did not begin a connection. The
    // host added by StartWithHost is taken to be in slot 0.
    EXPECT_EQ(NNETManager::Get().Hosts().Slot(0).host->connections->Slot(1).state.load(), NNET::kConnectionFree);
}

TEST_F(NetworkTransportBindingsTest, ScriptSocketAddressesKeepTheBsdLayoutAndAreConverted)
{
    const int32_t host = StartWithHost();
    NNET::ConnectionTable& connections = *NNETManager::Get().Hosts().Slot(host).host->connections;
    // IPv4: length 16, family 2, port 4000, 127.0.0.1.
    const uint8_t ipv4[16] = {16, 2, 0x0F, 0xA0, 127, 0, 0, 1};
    // IPv6: length 28, family 30, port 4001, ::1.
    uint8_t ipv6[28] = {28, 30, 0x0F, 0xA1};
    // The address starts at offset 8, after the length, family, two port bytes and four flow
    // bytes, so offset 23 is its last byte and setting it to 1 gives ::1.
    ipv6[8 + 15] = 1;
    // A family of 0 marks a case that must be refused; otherwise it is the native family expected
    // in the stored address.
    struct Case
    {
        const uint8_t* bytes;
        int32_t length, arrayLength;
        uint8_t error;
        int family;
    };
    uint8_t wrongFamily[16] = {16, 5};
    const Case cases[] = {
        {ipv4, 16, 16, kNetworkErrorOk, AF_INET},
        {ipv6, 28, 28, kNetworkErrorOk, AF_INET6},
        {wrongFamily, 16, 16, kNetworkErrorWrongOperation, 0},
        {ipv4, 16, 8, kNetworkErrorBadMessage, 0},
    };
    for (const Case& c : cases)
    {
        LogCapture log;
        ScriptingArrayPtr array = ScriptBytes(c.arrayLength);
        // Copies no more than the script array holds: the last case claims 16 bytes but has an
        // array of 8.
        std::memcpy(Scripting::GetArrayElementAddress(array, 0, 1), c.bytes, size_t(std::min(c.length, c.arrayLength)));
        uint8_t error = 255;
        const int32_t id = TransportCall<EndPointCall>("Internal_ConnectEndPoint")(host, array, c.length, 0, &error);
        EXPECT_EQ(error, c.error) << c.length << " " << c.arrayLength;
        if (c.family == 0)
        {
            EXPECT_EQ(id, 0);
            if (c.error == kNetworkErrorWrongOperation)
            {
                EXPECT_TRUE(log.Contains("Invalid sockaddr object"));
            }
            // A refused address has no connection, so there is no slot to inspect.
            continue;
        }
        // Asserted rather than expected, because the id is used as a slot index next.
        ASSERT_NE(id, 0);
        const NNET::Connection& connection = connections.Slot(uint16_t(id));
        sa_family_t family = 0;
        std::memcpy(&family, connection.peerAddress, sizeof(family));
        EXPECT_EQ(family, c.family);
        EXPECT_EQ(connection.peerAddressLength, c.length);
        // The first two bytes differ on purpose, as the length and family bytes became a 16-bit
        // family. From offset 2 on, port and address must be unchanged, which is 14 bytes for IPv4
        // and 26 for IPv6.
        EXPECT_EQ(std::memcmp(connection.peerAddress + 2, c.bytes + 2, size_t(c.length - 2)), 0);
    }
}

TEST_F(NetworkTransportBindingsTest, BroadcastMessageSizesAreCheckedAgainstTheScriptArray)
{
    const int32_t host = StartWithHost();
    int32_t received = 5;
    uint8_t error = 0;
    // Claims 8 bytes for an array of 4. The size is refused before the broadcast object is asked,
    // so received keeps its 5.
    TransportCall<BroadcastMessageCall>("GetBroadcastConnectionMessageInternal")(host, ScriptBytes(4), 8, &received, &error);
    EXPECT_EQ(error, kNetworkErrorBadMessage);
    EXPECT_EQ(received, 5);
    typedef bool StartCall(int32_t, int32_t, int32_t, int32_t, int32_t, ScriptingArrayPtr, int32_t, int32_t, uint8_t*);
    EXPECT_FALSE(TransportCall<StartCall>("StartBroadcastDiscoveryWithData")(host, 47795, 1, 1, 1, ScriptBytes(4), 5, 1000, &error));
    EXPECT_EQ(error, kNetworkErrorBadMessage);
}

// Needs no started transport: the record calls work on the native record behind the script object.
// Values are set through the calls and read back from the native structs, which shows that each
// setter reaches its field.
TEST_F(NetworkTransportBindingsTest, RecordCallsReachTheirNativeRecordAndRaiseWithoutOne)
{
    typedef System::IntPtr CreateCall();
    typedef void DestroyCall(System::IntPtr);
    typedef uint8_t AddChannelCall(ScriptingObjectPtr, int32_t);
    typedef void Set16Call(ScriptingObjectPtr, uint16_t);
    typedef void Set8Call(ScriptingObjectPtr, uint8_t);
    typedef void SetFloatCall(ScriptingObjectPtr, float);
    typedef System::IntPtr CreateTopologyCall(ScriptingObjectPtr, int32_t);
    const std::string config = "NuvroEngine.Networking.ConnectionConfigInternal::";
    const std::string topology = "NuvroEngine.Networking.HostTopologyInternal::";
    const std::string global = "NuvroEngine.Networking.GlobalConfigInternal::";

    // The record belongs to the test until it is passed to InternalDestroy below.
    const System::IntPtr created = ExpectInternalCall<CreateCall>((config + "InternalCreate").c_str())();
    ASSERT_NE(created.m_value, nullptr);
    NNET::ConnectionConfig& native = *static_cast<NNET::ConnectionConfig*>(created.m_value);
    ScriptingObjectPtr object = RecordObject(created.m_value);
    // The call returns the index of the added channel, 0 for the first.
    EXPECT_EQ(ExpectInternalCall<AddChannelCall>((config + "AddChannel").c_str())(object, NNET::kQosReliableFragmented), 0);
    ExpectInternalCall<Set16Call>((config + "set_FragmentSize").c_str())(object, 321);
    ExpectInternalCall<Set8Call>((config + "set_MaxConnectionAttempt").c_str())(object, 3);
    ExpectInternalCall<SetFloatCall>((config + "set_BandwidthPeakFactor").c_str())(object, 1.5f);
    EXPECT_EQ(native.channels.size(), 1u);
    EXPECT_EQ(native.m_ProtocolRequired.m_FragmentSize, 321);
    EXPECT_EQ(native.m_ProtocolOptional.m_MaxConnectionAttempt, 3);
    EXPECT_EQ(native.m_ProtocolOptional.m_BandwidthPeakFactor, 1.5f);

    const System::IntPtr hostTopology = ExpectInternalCall<CreateTopologyCall>((topology + "InternalCreate").c_str())(object, 7);
    ASSERT_NE(hostTopology.m_value, nullptr);
    EXPECT_EQ(static_cast<NNET::HostTopology*>(hostTopology.m_value)->maxDefaultConnections, 7);
    // The 321 set on the connection configuration shows up in the topology, so the topology was
    // built from that record and not from defaults.
    EXPECT_EQ(static_cast<NNET::HostTopology*>(hostTopology.m_value)->defaultConfig.m_ProtocolRequired.m_FragmentSize, 321);
    ExpectInternalCall<DestroyCall>((topology + "InternalDestroy").c_str())(hostTopology);
    // The script object made for this record still holds its address, so it must not be used after
    // this; the loop below works with other objects.
    ExpectInternalCall<DestroyCall>((config + "InternalDestroy").c_str())(created);

    // A null object, or one whose record is gone.
    for (ScriptingObjectPtr missing : {ScriptingObjectPtr(nullptr), RecordObject(nullptr)})
    {
        // Both cases raise the same exception here. RecordArgument, used for the topology and
        // configuration arguments, differs: it lets a null object through and raises only for a
        // missing record.
        EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { ExpectInternalCall<Set16Call>((config + "set_FragmentSize").c_str())(missing, 1); }),
                  "System.ArgumentNullException");
        EXPECT_EQ(ScriptRuntime::ScriptExceptionRaisedBy([&] { ExpectInternalCall<Set8Call>((global + "set_ReactorModel").c_str())(missing, 2); }),
                  "System.ArgumentNullException");
    }
}
