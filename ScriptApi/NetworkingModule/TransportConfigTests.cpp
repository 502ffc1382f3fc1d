// The transport's script-side configurations: validation bounds, the copy's derived
// bandwidth and shared groups, channel ids and refusals, topology bounds and numbering,
// the guarded setters, and the callback getters as scripts call them.

#include "ScriptApi/NetworkingModule/TransportConfig.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace TransportConfigTests
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using ScriptRuntime::ScriptExceptionRaisedBy;

constexpr char kOutOfRange[] = "System.ArgumentOutOfRangeException";

std::string MessageOf(const std::function<void()>& body)
{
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

class TransportConfigTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Transport configuration tests");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        m_Fakes->Add<int32_t()>("NuvroEngine.Application::get_platform()", [this] { return m_Platform; });
    }
    void TearDown() override
    {
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }

    int32_t m_Platform = 8;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
};

TEST_F(TransportConfigTest, ValidateBoundsThePacketAndFragmentSizes)
{
    struct Case
    {
        int packetSize, fragmentSize;
        const char* raised;
        const char* messageEnd;
    };
    const Case cases[] = {
        {1440, 500, "", ""},      // the defaults
        {129, 0, "", ""},
        {128, 0, kOutOfRange, "128"},  // step 2: nothing is left for a fragment
        {127, 0, kOutOfRange, "128"},  // step 1
        {0, 0, kOutOfRange, "128"},
        {1000, 872, kOutOfRange, "128"},  // fragment equal to the packet less 128
        {1000, 871, "", ""},
        {65535, 65407, kOutOfRange, "128"},
    };
    for (const Case& c : cases)
    {
        Ref<ConnectionConfig> config = New<ConnectionConfig>();
        config->m_PacketSize = uint16_t(c.packetSize);
        config->m_FragmentSize = uint16_t(c.fragmentSize);
        const std::string message = MessageOf([&] { ConnectionConfig::Validate(config); });
        EXPECT_EQ(c.raised, ScriptExceptionRaisedBy([&] { ConnectionConfig::Validate(config); })) << c.packetSize << " " << c.fragmentSize;
        EXPECT_TRUE(message.ends_with(c.messageEnd)) << message;
    }
    EXPECT_EQ("System.NullReferenceException", ScriptExceptionRaisedBy([] { ConnectionConfig::Validate(nullptr); }));
}

TEST_F(TransportConfigTest, ACopyDerivesAMissingBandwidthAndSharesTheGroups)
{
    struct Case
    {
        uint32_t bandwidth, minUpdateTimeout;
        uint16_t packetSize;
        uint32_t copied;
    };
    const Case cases[] = {
        {0, 10, 1440, 144000},
        {5000, 10, 1440, 5000},
        {0, 7, 1000, 142857},
        {0, 0, 1440, 0},  // refused by the setter, reachable only through the field
    };
    for (const Case& c : cases)
    {
        Ref<ConnectionConfig> source = New<ConnectionConfig>();
        source->m_InitialBandwidth = c.bandwidth;
        source->m_MinUpdateTimeout = c.minUpdateTimeout;
        source->m_PacketSize = c.packetSize;
        EXPECT_EQ(c.copied, New<ConnectionConfig>(source)->m_InitialBandwidth) << c.bandwidth << " " << c.minUpdateTimeout;
        EXPECT_EQ(c.bandwidth, source->m_InitialBandwidth) << "the source keeps its own";
    }

    Ref<ConnectionConfig> source = New<ConnectionConfig>();
    source->AddChannel(QosKind::ReliableSequenced);
    source->AddChannel(QosKind::Unreliable);
    source->m_SSLCAFilePath = System::String::New("/certs/ca.pem");
    source->m_AcksType = AcksKind::Acks96;
    Ref<ConnectionConfig::ChannelIdList> group = New<ConnectionConfig::ChannelIdList>();
    group->Add(0);
    group->Add(1);
    source->m_SharedOrderChannels->Add(group);

    Ref<ConnectionConfig> copy = New<ConnectionConfig>(source);
    ASSERT_EQ(2, copy->ChannelCount());
    for (int32_t i = 0; i < 2; ++i)
    {
        EXPECT_NE((*source->m_Channels)[i].Get(), (*copy->m_Channels)[i].Get()) << "channels are new objects";
        EXPECT_EQ(source->GetChannel(uint8_t(i)), copy->GetChannel(uint8_t(i)));
    }
    EXPECT_NE(source->m_Channels.Get(), copy->m_Channels.Get());
    ASSERT_EQ(1, copy->SharedOrderChannelCount());
    EXPECT_EQ(group.Get(), (*copy->m_SharedOrderChannels)[0].Get()) << "the group is the source's very list";
    EXPECT_NE(source->m_SharedOrderChannels.Get(), copy->m_SharedOrderChannels.Get());
    EXPECT_EQ("/certs/ca.pem", System::String::Utf8Of(copy->m_SSLCAFilePath.Get()));
    EXPECT_EQ(AcksKind::Acks96, copy->m_AcksType);

    EXPECT_EQ("System.NullReferenceException", ScriptExceptionRaisedBy([] { New<ConnectionConfig>(Ref<ConnectionConfig>()); }));
    EXPECT_EQ("System.NullReferenceException", ScriptExceptionRaisedBy([] { New<ChannelConfig>(Ref<ChannelConfig>()); }));
    // A channel list that a caller filled with a missing channel cannot be copied.
    source->Channels()->Add(nullptr);
    EXPECT_EQ("System.NullReferenceException", ScriptExceptionRaisedBy([&] { New<ConnectionConfig>(source); }));
}

TEST_F(TransportConfigTest, ChannelsAreNumberedInOrderAndUnknownKindsAddNothing)
{
    Ref<ConnectionConfig> config = New<ConnectionConfig>();
    EXPECT_EQ(0, config->AddChannel(QosKind::ReliableSequenced));
    EXPECT_EQ(1, config->AddChannel(QosKind::Unreliable));
    EXPECT_EQ(QosKind::Unreliable, config->GetChannel(1));
    EXPECT_EQ(QosKind::ReliableSequenced, config->GetChannel(0));
    EXPECT_EQ(kOutOfRange, ScriptExceptionRaisedBy([&] { config->GetChannel(2); }));

    for (int32_t kind : {11, -1, 1000})
    {
        EXPECT_EQ(kOutOfRange, ScriptExceptionRaisedBy([&] { config->AddChannel(QosKind(kind)); })) << kind;
        EXPECT_TRUE(MessageOf([&] { config->AddChannel(QosKind(kind)); }).ends_with(std::to_string(kind)));
    }
    EXPECT_EQ(2, config->ChannelCount()) << "refused kinds add nothing";
    EXPECT_EQ(2, config->AddChannel(QosKind::ReliableFragmentedSequenced));

    // 256 channels may be added (the last id is 255), but such a configuration is not valid.
    Ref<ConnectionConfig> full = New<ConnectionConfig>();
    for (int32_t i = 0; i < 255; ++i)
        full->AddChannel(QosKind::Reliable);
    ConnectionConfig::Validate(full);
    EXPECT_EQ(255, full->AddChannel(QosKind::Reliable));
    EXPECT_EQ(kOutOfRange, ScriptExceptionRaisedBy([&] { ConnectionConfig::Validate(full); }));
    EXPECT_EQ(kOutOfRange, ScriptExceptionRaisedBy([&] { full->AddChannel(QosKind::Reliable); }));
    EXPECT_EQ(256, full->ChannelCount());

    EXPECT_EQ(kOutOfRange, ScriptExceptionRaisedBy([&] { config->GetSharedOrderChannels(0); }));
}

TEST_F(TransportConfigTest, ATopologyBoundsItsConnectionsAndKeepsItsOwnCopy)
{
    struct Case
    {
        int32_t connections;
        const char* raised;
    };
    const Case cases[] = {{1, ""}, {65534, ""}, {65535, kOutOfRange}, {0, kOutOfRange}, {-1, kOutOfRange}};
    Ref<ConnectionConfig> config = New<ConnectionConfig>();
    for (const Case& c : cases)
        EXPECT_EQ(c.raised, ScriptExceptionRaisedBy([&] { New<HostTopology>(config, c.connections); })) << c.connections;
    EXPECT_NE(MessageOf([&] { New<HostTopology>(config, 0); }), MessageOf([&] { New<HostTopology>(config, 65535); }));

    Ref<HostTopology> topology = New<HostTopology>(config, 8);
    EXPECT_NE(config.Get(), topology->DefaultConfig().Get());
    config->set_MinUpdateTimeout(50);
    EXPECT_EQ(10u, topology->DefaultConfig()->MinUpdateTimeout()) << "later changes of the caller's object do not reach it";
    EXPECT_EQ(144000u, topology->DefaultConfig()->m_InitialBandwidth);
    EXPECT_EQ(1024, topology->ReceivedMessagePoolSize());
    EXPECT_FLOAT_EQ(0.75f, topology->MessagePoolSizeGrowthFactor());

    Ref<ConnectionConfig> invalid = New<ConnectionConfig>();
    invalid->m_PacketSize = 127;
    EXPECT_EQ(kOutOfRange, ScriptExceptionRaisedBy([&] { New<HostTopology>(invalid, 8); })) << "the configuration is validated";
    EXPECT_EQ("System.NullReferenceException", ScriptExceptionRaisedBy([] { New<HostTopology>(Ref<ConnectionConfig>(), 8); }));

    Ref<HostTopology> empty = New<HostTopology>();
    EXPECT_EQ(nullptr, empty->DefaultConfig().Get());
    EXPECT_EQ(0, empty->MaxDefaultConnections());
}

TEST_F(TransportConfigTest, SpecialConfigurationsAreNumberedFromOne)
{
    Ref<HostTopology> topology = New<HostTopology>(New<ConnectionConfig>(), 4);
    Ref<ConnectionConfig> first = New<ConnectionConfig>();
    Ref<ConnectionConfig> second = New<ConnectionConfig>();
    EXPECT_EQ("System.ArgumentException", ScriptExceptionRaisedBy([&] { topology->GetSpecialConnectionConfig(0); }));
    topology->SpecialConnectionConfigs()->Add(first);
    topology->SpecialConnectionConfigs()->Add(second);
    EXPECT_EQ(2, topology->SpecialConnectionConfigsCount());
    EXPECT_EQ("System.ArgumentException", ScriptExceptionRaisedBy([&] { topology->GetSpecialConnectionConfig(0); })) << "0 is the default";
    EXPECT_EQ(first.Get(), topology->GetSpecialConnectionConfig(1).Get());
    EXPECT_EQ(second.Get(), topology->GetSpecialConnectionConfig(2).Get());
    EXPECT_EQ("System.ArgumentException", ScriptExceptionRaisedBy([&] { topology->GetSpecialConnectionConfig(3); }));
    EXPECT_EQ(kOutOfRange, ScriptExceptionRaisedBy([&] { topology->GetSpecialConnectionConfig(-1); }));
}

TEST_F(TransportConfigTest, GuardedSettersRefuseAndKeepTheirValue)
{
    Ref<ConnectionConfig> connection = New<ConnectionConfig>();
    Ref<GlobalConfig> global = New<GlobalConfig>();
    const struct
    {
        const char* what;
        std::function<void()> set;
        const char* raised;
    } cases[] = {
        {"update timeout 0", [&] { connection->set_MinUpdateTimeout(0); }, kOutOfRange},
        {"update timeout 1", [&] { connection->set_MinUpdateTimeout(1); }, ""},
        {"awake timeout 0", [&] { global->set_ThreadAwakeTimeout(0); }, kOutOfRange},
        {"awake timeout 7", [&] { global->set_ThreadAwakeTimeout(7); }, ""},
        {"platform protocols off", [&] { connection->set_UsePlatformSpecificProtocols(false); }, ""},
        {"platform protocols on", [&] { connection->set_UsePlatformSpecificProtocols(true); }, kOutOfRange},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.raised, ScriptExceptionRaisedBy(c.set)) << c.what;
    EXPECT_EQ(1u, connection->MinUpdateTimeout());
    EXPECT_EQ(7u, global->ThreadAwakeTimeout());
    EXPECT_FALSE(connection->UsePlatformSpecificProtocols());

    m_Platform = kPlatformWithSpecificProtocols;
    connection->set_UsePlatformSpecificProtocols(true);
    EXPECT_TRUE(connection->UsePlatformSpecificProtocols());
    connection->set_UsePlatformSpecificProtocols(false);
    EXPECT_FALSE(connection->UsePlatformSpecificProtocols());
}
TEST_F(TransportConfigTest, TheCallbackGettersHandOutTheCallbacksAsDelegateObjects)
{
    Ref<GlobalConfig> config = New<GlobalConfig>();
    const ScriptRuntime::Class* klass = ScriptRuntime::ClassOf<GlobalConfig>();
    auto get = [&](const char* name) {
        const ScriptRuntime::Method* getter = ScriptRuntime::FindMethod(klass, name, 0);
        EXPECT_NE(nullptr, getter) << name;
        ScriptRuntime::Object* exception = nullptr;
        Ref<ScriptRuntime::Object> result(ScriptRuntime::Invoke(getter, config.Get(), nullptr, &exception));
        EXPECT_EQ(nullptr, exception) << name;
        return result;
    };
    EXPECT_EQ(nullptr, get("get_ConnectionReadyForSend").Get()) << "no callback is null";
    EXPECT_EQ(nullptr, get("get_NetworkEventAvailable").Get());
    EXPECT_EQ("Action`2", ScriptRuntime::FindMethod(klass, "get_ConnectionReadyForSend", 0)->returnType.klass->name);
    EXPECT_EQ("Action`1", ScriptRuntime::FindMethod(klass, "get_NetworkEventAvailable", 0)->returnType.klass->name);

    static std::vector<int32_t> s_Heard;
    s_Heard.clear();
    config->m_ConnectionReadyForSend = GlobalConfig::ReadyForSendCallback([](int32_t host, int32_t connection) { s_Heard.push_back(host * 10 + connection); });
    config->m_NetworkEventAvailable = GlobalConfig::EventAvailableCallback([](int32_t host) { s_Heard.push_back(host); });
    Ref<ScriptRuntime::Object> ready = get("get_ConnectionReadyForSend");
    Ref<ScriptRuntime::Object> event = get("get_NetworkEventAvailable");
    ScriptRuntime::DelegateOfObject<void(int32_t, int32_t)>(ready.Get())(4, 2);
    ScriptRuntime::DelegateOfObject<void(int32_t)>(event.Get())(3);
    EXPECT_EQ((std::vector<int32_t>{42, 3}), s_Heard);
}
} // namespace TransportConfigTests
