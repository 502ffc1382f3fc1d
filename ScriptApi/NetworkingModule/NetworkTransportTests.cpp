// The transport's script face over fakes of the transport's calls (the configurations'
// mirrors over the transport's real record calls): what is checked before the transport
// is reached, which call each form reaches, and the end-point forms.

#include "ScriptApi/NetworkingModule/NetworkTransport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Networking/NNETConfiguration.h"
#include "Runtime/Networking/NetworkTransportBindings.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"

namespace NetworkTransportTests
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::New;
using ScriptRuntime::Object;
using ScriptRuntime::Ref;
using ScriptRuntime::ScriptExceptionRaisedBy;
using Texts = std::vector<std::string>;

// Replaces the transport's internal calls with fakes that record their arguments, so a test can
// see whether a script-side check stopped a call or which internal call it became. The mirrors are
// still built by the real record calls, and the fakes read values out of them into the fixture's
// fields. A test makes its calls, then asks Reached for what arrived, which also empties the
// record for the next step. Error cases are checked by exception class through
// ScriptExceptionRaisedBy and by text through MessageOf.
constexpr char kOutOfRange[] = "System.ArgumentOutOfRangeException";

// Builds the full name under which a fake is registered; Reached cuts the same prefix off again.
std::string Transport(const char* method)
{
    return std::string("NuvroEngine.Networking.NetworkTransport::") + method;
}

std::string MessageOf(const std::function<void()>& body)
{
    // Only script exceptions are caught; anything else passes through and fails the test. The
    // empty string stands for a body that raised nothing.
    try
    {
        body();
    }
    catch (const ScriptRuntime::ScriptException& exception)
    {
        return System::String::Utf8Of(static_cast<const System::Exception*>(exception.GetException())->m_Message.Get());
    }
    return "";
}

Ref<ByteArray> Bytes(std::initializer_list<uint8_t> values)
{
    Ref<ByteArray> bytes = ScriptRuntime::NewArray<uint8_t>(int32_t(values.size()));
    int32_t i = 0;
    for (uint8_t value : values)
        (*bytes.Get())[i++] = value;
    return bytes;
}

class NetworkTransportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Network transport script tests");
        // Real record calls, not fakes: the AddHostInternal and InitializeClassWithConfig fakes
        // below read the native structures these build.
        RegisterTransportRecordInternalCalls();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        NuvroEngine::AddFakeLogCall(*m_Fakes, &m_Log);
        // The global maximum that the packet size checks in these tests run against.
        m_Fakes->Add<int32_t()>(Transport("GetMaxPacketSize").c_str(), [] { return 2000; });
        m_Fakes->Add<int32_t(Object*, Ref<System::String>, int32_t, int32_t, int32_t)>(
            Transport("AddHostInternal").c_str(), [this](Object* topology, Ref<System::String> address, int32_t, int32_t, int32_t) {
                // A missing address is stored as the text "null", so a test can tell it from an
                // empty one.
                m_HostAddress = address.Get() != nullptr ? address->ToUtf8() : "null";
                // The mirror is built for the call, so the value is copied out here instead of
                // keeping the pointer.
                const auto* native = static_cast<const NNET::HostTopology*>(NNET::NativeRecordOf(topology));
                m_HostConnections = native->maxDefaultConnections;
                // An arbitrary host id; seeing 4 in a test shows that the internal call's result
                // was handed back.
                return 4;
            });
        m_Fakes->Add<int32_t(Object*, Ref<System::String>, int32_t)>(Transport("AddWsHostInternal").c_str(), [](Object*, Ref<System::String>, int32_t) { return -1; });
        m_Fakes->Add<bool(int32_t, int32_t, int32_t, int32_t, int32_t, Object*, int32_t, int32_t, uint8_t*)>(
            Transport("StartBroadcastDiscoveryWithData").c_str(), [](int32_t, int32_t, int32_t, int32_t, int32_t, Object*, int32_t, int32_t, uint8_t*) { return true; });
        m_Fakes->Add<bool(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t*)>(
            Transport("StartBroadcastDiscoveryWithoutData").c_str(), [](int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t*) { return true; });
        // Registered without a body: the call is recorded, and the test that uses it looks at the
        // arguments only.
        m_Fakes->Add<bool(int32_t, int32_t, int32_t, Object*, int32_t, uint8_t*)>(Transport("SendWrapper").c_str());
        m_Fakes->Add<int32_t(int32_t, Object*, int32_t, int32_t, uint8_t*)>(
            Transport("Internal_ConnectEndPoint").c_str(), [this](int32_t, Object* address, int32_t length, int32_t, uint8_t*) {
                auto* bytes = static_cast<ByteArray*>(address);
                // Copies exactly the length passed in, so one comparison later covers both the
                // bytes and the length.
                m_EndPointBytes.assign(bytes->begin(), bytes->begin() + length);
                return 7;
            });
        m_Fakes->Add<void(ScriptRuntime::Delegate<void(int32_t)>)>(Transport("SetNetworkEventAvailableCallback").c_str());
        m_Fakes->Add<void(ScriptRuntime::Delegate<void(int32_t, int32_t)>)>(Transport("SetConnectionReadyForSendCallback").c_str());
        m_Fakes->Add<void(Object*)>(Transport("InitializeClassWithConfig").c_str(), [this](Object* config) {
            m_AwakeTimeout = static_cast<const NNET::GlobalConfig*>(NNET::NativeRecordOf(config))->m_ThreadAwakeTimeout;
        });
        // The network and node ids travel as plain 64-bit and 16-bit integers here; the script
        // face gives them back as its own id types.
        m_Fakes->Add<Ref<System::String>(int32_t, int32_t, int32_t*, uint64_t*, uint16_t*, uint8_t*)>(
            Transport("GetConnectionInfo").c_str(), [](int32_t, int32_t, int32_t* port, uint64_t* network, uint16_t* node, uint8_t* error) {
                *port = 7777;
                *network = 0x1122334455667788ull;
                *node = 9;
                *error = 0;
                return System::String::New("10.1.2.3");
            });
    }
    void TearDown() override
    {
        // The fakes go first, while the runtime they are registered with and the m_Log they write
        // to still exist.
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
    }
    // The names of the transport calls made since the last look.
    Texts Reached()
    {
        Texts names;
        // Other recorded calls, such as logging, are left out of the result. An entry keeps its
        // arguments after the name, for example "AddHostInternal value 0 0 0".
        for (const ScriptRuntime::FakeCallRecord& call : m_Fakes->Calls())
            if (call.name.starts_with("NuvroEngine.Networking.NetworkTransport::"))
                names.push_back(call.Text().substr(std::string("NuvroEngine.Networking.NetworkTransport::").size()));
        // Drops the whole record, including the calls filtered out above, so successive looks do
        // not overlap.
        m_Fakes->ClearCalls();
        return names;
    }
    static Ref<HostTopology> Topology(uint16_t packetSize, std::initializer_list<uint16_t> specialSizes = {})
    {
        Ref<ConnectionConfig> config = New<ConnectionConfig>();
        config->m_PacketSize = packetSize;
        config->AddChannel(QosKind::Reliable);
        Ref<HostTopology> topology = New<HostTopology>(config, 3);
        for (uint16_t size : specialSizes)
        {
            // A special configuration gets a packet size and no channel; only the default one
            // above has a channel.
            Ref<ConnectionConfig> special = New<ConnectionConfig>();
            special->m_PacketSize = size;
            topology->SpecialConnectionConfigs()->Add(special);
        }
        return topology;
    }

    // Held by pointer because the fakes are created after the runtime domain is up and destroyed
    // before it shuts down.
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<std::string> m_Log;
    // This and the fields below are filled by the fakes and hold what the latest call carried.
    int m_HostConnections = 0;
    std::string m_HostAddress;
    uint32_t m_AwakeTimeout = 0;
    std::vector<uint8_t> m_EndPointBytes;
};

TEST_F(NetworkTransportTest, PacketSizesAboveTheGlobalMaximumNeverReachTheTransport)
{
    struct Case
    {
        const char* what;
        uint16_t defaultSize;
        std::initializer_list<uint16_t> special;
        // Empty when the case is accepted; otherwise the class of the exception expected.
        const char* raised;
        std::vector<const char*> named;
    };
    // The limit itself passes, so 2000 is accepted and 2001 refused. In the last row the sizes
    // 1000, 2001 and 3000 have indexes 0, 1 and 2: the message names "config 1:", the first one
    // too large, counted from zero.
    const Case cases[] = {
        {"the default 1440", 1440, {}, "", {}},
        {"equal to the maximum", 2000, {2000}, "", {}},
        {"one byte more", 2001, {}, kOutOfRange, {"2000"}},
        {"the second special", 1440, {1000, 2001, 3000}, kOutOfRange, {"config 1:", "2000"}},
    };
    for (const Case& c : cases)
    {
        Ref<HostTopology> topology = Topology(c.defaultSize, c.special);
        // The call is made twice per case, once for the message here and once for the exception
        // class below, which doubles the number of recorded calls.
        const std::string message = MessageOf([&] { NetworkTransport::AddHost(topology, 0, nullptr); });
        EXPECT_EQ(c.raised, ScriptExceptionRaisedBy([&] { NetworkTransport::AddHost(topology, 0, nullptr); })) << c.what;
        for (const char* expected : c.named)
            EXPECT_NE(std::string::npos, message.find(expected)) << c.what << ": " << message;
        if (*c.raised != '\0')
        {
            EXPECT_TRUE(message.ends_with("2000")) << message;
        }
        const Texts reached = Reached();
        // Two runs of an accepted case record GetMaxPacketSize and AddHostInternal twice, 4 calls.
        // A refused case stops after asking for the maximum, so it records 2.
        EXPECT_EQ(*c.raised == '\0' ? 4u : 2u, reached.size()) << c.what << " " << testing::PrintToString(reached);
    }
    EXPECT_EQ("System.NullReferenceException", ScriptExceptionRaisedBy([] { NetworkTransport::AddHost(nullptr, 0, nullptr); }));
    EXPECT_EQ("System.NullReferenceException", ScriptExceptionRaisedBy([] { NetworkTransport::AddHost(New<HostTopology>(), 0, nullptr); }));
    // One entry for the two calls above: a null topology fails before the maximum is asked for, an
    // empty one after it.
    EXPECT_EQ(Texts{"GetMaxPacketSize"}, Reached()) << "an empty topology fails at its default configuration";
}

TEST_F(NetworkTransportTest, TheShortHostFormsAreTheLongOnesWithZeros)
{
    Ref<HostTopology> topology = Topology(1440);
    EXPECT_EQ(4, NetworkTransport::AddHost(topology, 0, nullptr));
    const Texts shortForm = Reached();
    EXPECT_EQ(4, NetworkTransport::AddHostWithSimulator(topology, 0, 0, 0, nullptr));
    // Equal texts show that AddHost reaches the same internal call with the same arguments as the
    // simulator form with zero timeouts.
    EXPECT_EQ(shortForm, Reached());
    EXPECT_EQ((Texts{"GetMaxPacketSize", "AddHostInternal value 0 0 0"}), shortForm);
    EXPECT_EQ("null", m_HostAddress);
    EXPECT_EQ(3, m_HostConnections) << "the mirror carries the topology";
    // The script form takes the timeouts before the port, the internal call takes the port first,
    // so 5, 9, 1234 arrives as 1234 5 9.
    NetworkTransport::AddHostWithSimulator(topology, 5, 9, 1234);
    EXPECT_EQ((Texts{"GetMaxPacketSize", "AddHostInternal value 1234 5 9"}), Reached()) << "port, then the two timeouts";
    EXPECT_EQ("null", m_HostAddress);
    NetworkTransport::AddHost(topology, 0, System::String::New("127.0.0.1"));
    EXPECT_EQ("127.0.0.1", m_HostAddress);
    // Throws away the record of the call above, so the next look holds the web-socket call alone.
    Reached();

    // Port 0 needs no probe: the call reaches the transport, which has no web sockets.
    EXPECT_EQ(-1, NetworkTransport::AddWsHost(topology, 0, nullptr));
    EXPECT_EQ((Texts{"GetMaxPacketSize", "AddWsHostInternal value 0"}), Reached());
}

TEST_F(NetworkTransportTest, BroadcastPayloadsAreCheckedAgainstTheirArray)
{
    uint8_t error = 0;
    // The size 11 is ignored when there is no array: the recorded call carries the timeout of 1000
    // but no size.
    EXPECT_TRUE(NetworkTransport::StartBroadcastDiscovery(0, 47777, 5, 1, 1, nullptr, 11, 1000, &error));
    EXPECT_EQ((Texts{"StartBroadcastDiscoveryWithoutData 0 47777 5 1 1 1000 &"}), Reached()) << "no array, no data";

    Ref<ByteArray> payload = ScriptRuntime::NewArray<uint8_t>(10);
    // One more than the array holds. The message gives the requested 11 and ends with the array's
    // length, 10.
    const std::string tooLong = MessageOf([&] { NetworkTransport::StartBroadcastDiscovery(0, 47777, 5, 1, 1, payload, 11, 1000, &error); });
    EXPECT_NE(std::string::npos, tooLong.find("11")) << tooLong;
    EXPECT_TRUE(tooLong.ends_with("10")) << tooLong;
    // A size of 0 with an array is refused as well, while the full length of 10 goes through
    // below.
    EXPECT_EQ(kOutOfRange, ScriptExceptionRaisedBy([&] { NetworkTransport::StartBroadcastDiscovery(0, 47777, 5, 1, 1, payload, 0, 1000, &error); }));
    // Neither refused size reached either of the two broadcast calls.
    EXPECT_EQ(Texts{}, Reached());
    EXPECT_TRUE(NetworkTransport::StartBroadcastDiscovery(0, 47777, 5, 1, 1, payload, 10, 1000, &error));
    EXPECT_EQ((Texts{"StartBroadcastDiscoveryWithData 0 47777 5 1 1 System.Byte[] 10 1000 &"}), Reached());
}

TEST_F(NetworkTransportTest, ANullSendBufferFailsBeforeTheTransport)
{
    uint8_t error = 0;
    EXPECT_EQ("System.NullReferenceException", ScriptExceptionRaisedBy([&] { NetworkTransport::Send(1, 1, 0, nullptr, 4, &error); }));
    EXPECT_EQ(Texts{}, Reached());
    // The size is not checked against the array here: the transport judges it.
    NetworkTransport::Send(1, 1, 0, ScriptRuntime::NewArray<uint8_t>(2), 4, &error);
    EXPECT_EQ((Texts{"SendWrapper 1 1 0 System.Byte[] 4 &"}), Reached());
}

TEST_F(NetworkTransportTest, TheConfiguredStartInstallsTheCallbacksBeforeItsMirror)
{
    Ref<GlobalConfig> config = New<GlobalConfig>();
    // 25 is read back below from the native mirror, which shows that the setting made it into the
    // structure the transport receives.
    config->set_ThreadAwakeTimeout(25);
    NetworkTransport::InitializeClassWithConfig(config);
    EXPECT_EQ(Texts{"InitializeClassWithConfig"}, Reached()) << "no callbacks set, none handed over";
    EXPECT_EQ(25u, m_AwakeTimeout);

    config->m_NetworkEventAvailable = GlobalConfig::EventAvailableCallback([](int32_t) {});
    config->m_ConnectionReadyForSend = GlobalConfig::ReadyForSendCallback([](int32_t, int32_t) {});
    // A pool size of 0 is refused while the mirror is built. By then both callbacks have been
    // handed over, so exactly two calls are recorded and InitializeClassWithConfig is not among
    // them.
    config->m_ThreadPoolSize = 0;
    EXPECT_EQ(kOutOfRange, ScriptExceptionRaisedBy([&] { NetworkTransport::InitializeClassWithConfig(config); }));
    const Texts reached = Reached();
    ASSERT_EQ(2u, reached.size()) << testing::PrintToString(reached);
    // Compares only the start, because the text of the delegate argument follows the name.
    EXPECT_TRUE(reached[0].starts_with("SetNetworkEventAvailableCallback")) << reached[0];
    EXPECT_TRUE(reached[1].starts_with("SetConnectionReadyForSendCallback")) << reached[1];
    EXPECT_EQ("System.NullReferenceException", ScriptExceptionRaisedBy([] { NetworkTransport::InitializeClassWithConfig(nullptr); }));
}

TEST_F(NetworkTransportTest, ConnectionDetailsComeBackThroughTheCallersVariables)
{
    Ref<System::String> address;
    int32_t port = 0;
    NuvroEngine::Networking::Match::MatchNetworkId network{};
    NuvroEngine::Networking::Match::MatchNodeId node{};
    // Starts at 3 so that the 0 expected below must have come from the call.
    uint8_t error = 3;
    NetworkTransport::GetConnectionInfo(2, 5, &address, &port, &network, &node, &error);
    EXPECT_EQ("10.1.2.3", System::String::Utf8Of(address.Get()));
    EXPECT_EQ(7777, port);
    // The eight bytes of this id all differ, so a cut to 32 bits or a change of byte order would
    // show.
    EXPECT_EQ(0x1122334455667788ull, uint64_t(network));
    EXPECT_EQ(9, uint16_t(node));
    EXPECT_EQ(0, error);
}

TEST_F(NetworkTransportTest, EndPointFormsAreCheckedAndPlatformHandlesNeverRead)
{
    Ref<ByteArray> ipv4 = Bytes({16, 2, 0x1F, 0x90, 127, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0});
    uint8_t error = 9;
    EXPECT_EQ(7, NetworkTransport::ConnectEndPoint(1, New<SocketAddressEndPoint>(ipv4), 0, &error));
    // The fake leaves the error byte alone, so the change from 9 to 0 was made by the script face
    // before the call.
    EXPECT_EQ(0, error) << "set to 0 first";
    EXPECT_EQ(std::vector<uint8_t>(ipv4->begin(), ipv4->end()), m_EndPointBytes) << "handed over with length 16";
    EXPECT_FALSE(NetworkTransport::EndPointUsesPlatformProtocols(New<SocketAddressEndPoint>(ipv4)));
    // Here byte 9, behind the port and address, is 1 and the rest after the family is zero. The
    // address above has a nonzero port and address but zeros from byte 8 on, and gives false.
    EXPECT_TRUE(NetworkTransport::EndPointUsesPlatformProtocols(New<SocketAddressEndPoint>(Bytes({16, 2, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0}))));
    Reached();

    // A pointer that would crash if it were followed.
    Ref<ByteArray> handle = Bytes({0, 0, 'N', 'V', 'R', 'O', 0xEF, 0xBE, 0xAD, 0xDE, 0x01, 0, 0, 0});
    struct Case
    {
        const char* what;
        Ref<TransportEndPoint> endPoint;
        const char* raised;
    };
    // The first three rows each break one condition of the valid form: family byte 2, length byte
    // 16, and an array that really holds 16 bytes. A platform handle is refused with or without
    // its signature, and so is the base class, which is neither of the two known forms.
    const Case cases[] = {
        {"IPv6 family byte", New<SocketAddressEndPoint>(Bytes({16, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})), "System.ArgumentException"},
        {"wrong length byte", New<SocketAddressEndPoint>(Bytes({15, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})), "System.ArgumentException"},
        {"short address", New<SocketAddressEndPoint>(Bytes({16, 2, 0, 0})), "System.ArgumentException"},
        {"platform handle", New<PlatformHandleEndPoint>(handle), "System.ArgumentException"},
        {"handle without signature", New<PlatformHandleEndPoint>(Bytes({0, 0, 'X', 'V', 'R', 'O', 1, 0, 0, 0, 0, 0, 0, 0})), "System.ArgumentException"},
        {"another class", New<TransportEndPoint>(), "System.ArgumentException"},
        {"null", Ref<TransportEndPoint>(), "System.NullReferenceException"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.raised, ScriptExceptionRaisedBy([&] { NetworkTransport::ConnectEndPoint(1, c.endPoint, 0, &error); })) << c.what;
    EXPECT_EQ(Texts{}, Reached()) << "none reaches the transport";
    // Answered without following the pointer in the handle, which would crash the test.
    EXPECT_FALSE(NetworkTransport::EndPointUsesPlatformProtocols(New<PlatformHandleEndPoint>(handle)));
}

// Scripts reach the transport's face, its settings and the matchmaking records by name.
TEST_F(NetworkTransportTest, ScriptsFindEveryMemberByNameAndArgumentCount)
{
    using namespace NuvroEngine::Networking::Match;
    struct Case
    {
        ScriptRuntime::Class* klass;
        const char* name;
        // The argument count is part of the lookup, since it separates overloads of one name, such
        // as the forms of ConnectToNetworkPeer with 9 and 11 arguments.
        int arguments;
    };
    const Case cases[] = {
        {ScriptRuntime::ClassOf<NetworkTransport>(), "AddHostWithSimulator", 4},
        {ScriptRuntime::ClassOf<NetworkTransport>(), "AddHostWithSimulator", 5},
        {ScriptRuntime::ClassOf<NetworkTransport>(), "EndPointUsesPlatformProtocols", 1},
        {ScriptRuntime::ClassOf<NetworkTransport>(), "ConnectAsNetworkHost", 7},
        {ScriptRuntime::ClassOf<NetworkTransport>(), "ConnectToNetworkPeer", 9},
        {ScriptRuntime::ClassOf<NetworkTransport>(), "ConnectToNetworkPeer", 11},
        {ScriptRuntime::ClassOf<NetworkTransport>(), "ReceiveRelayEventFromHost", 2},
        {ScriptRuntime::ClassOf<NetworkTransport>(), "GetConnectionInfo", 7},
        {ScriptRuntime::ClassOf<ConnectionConfig>(), "get_PacketSize", 0},
        {ScriptRuntime::ClassOf<ConnectionConfig>(), "get_AcksType", 0},
        {ScriptRuntime::ClassOf<ConnectionConfig>(), "get_SSLCAFilePath", 0},
        {ScriptRuntime::ClassOf<GlobalConfig>(), "get_MaxPacketSize", 0},
        {ScriptRuntime::ClassOf<GlobalConfig>(), "get_MaxNetSimulatorTimeout", 0},
        {ScriptRuntime::ClassOf<MatchCreateRequest>(), "set_password", 1},
        {ScriptRuntime::ClassOf<MatchCreateRequest>(), "get_attributes", 0},
        {ScriptRuntime::ClassOf<MatchListRequest>(), "get_attributeFilter3", 0},
        {ScriptRuntime::ClassOf<MatchDropConnectionRequest>(), "set_nodeId", 1},
        {ScriptRuntime::ClassOf<MatchSnapshot>(), "set_directConnectEntries", 1},
        {ScriptRuntime::ClassOf<MatchSnapshotDirectConnect>(), "set_hostPriority", 1},
    };
    for (const Case& c : cases)
        EXPECT_NE(nullptr, ScriptRuntime::FindMethod(c.klass, c.name, c.arguments)) << c.klass->FullName() << "." << c.name;
    // The missing setters are checked too: adding one would let scripts change a value that is
    // meant to be read only.
    EXPECT_EQ(nullptr, ScriptRuntime::FindMethod(ScriptRuntime::ClassOf<MatchCreateRequest>(), "set_attributes", 1)) << "the attributes are read only";
    EXPECT_EQ(nullptr, ScriptRuntime::FindMethod(ScriptRuntime::ClassOf<ConnectionConfig>(), "set_PacketSize", 1)) << "set only by the constructors";

    // A getter reads its own field; the connection details come back through the slots.
    Ref<ConnectionConfig> config = New<ConnectionConfig>();
    config->m_FragmentSize = 321;
    const ScriptRuntime::Method* fragmentSize = ScriptRuntime::FindMethod(ScriptRuntime::ClassOf<ConnectionConfig>(), "get_FragmentSize", 0);
    ASSERT_NE(nullptr, fragmentSize);
    // Calls the getter the way a script does: the method itself, then the target object, then the
    // arguments, null here because there are none. The result comes back boxed.
    Ref<Object> boxed(fragmentSize->invoker(*fragmentSize, config.Get(), nullptr));
    // The unboxed pointer must be read as uint16_t, the type of the getter's value.
    EXPECT_EQ(321, *static_cast<const uint16_t*>(ScriptRuntime::Unbox(boxed.Get())));

    const ScriptRuntime::Method* details = ScriptRuntime::FindMethod(ScriptRuntime::ClassOf<NetworkTransport>(), "GetConnectionInfo", 7);
    ASSERT_NE(nullptr, details);
    int32_t host = 2, connection = 5, port = 0;
    // A plain object slot, because a call by name returns a reference through an untyped pointer;
    // it is cast to a string afterwards.
    Object* address = nullptr;
    MatchNetworkId network{};
    MatchNodeId node{};
    uint8_t error = 3;
    // One pointer per parameter, in the order GetConnectionInfo declares them. The inputs point at
    // their values and the outputs at the variables to be filled, so order and types must follow
    // the signature exactly.
    void* arguments[] = {&host, &connection, &address, &port, &network, &node, &error};
    // The target is null because the method is static.
    details->invoker(*details, nullptr, arguments);
    Ref<System::String> addressText(static_cast<System::String*>(address));
    EXPECT_EQ("10.1.2.3", System::String::Utf8Of(addressText.Get()));
    EXPECT_EQ(7777, port);
    EXPECT_EQ(0x1122334455667788ull, uint64_t(network));
    EXPECT_EQ(9, uint16_t(node));
    EXPECT_EQ(0, error);
}
} // namespace NetworkTransportTests
