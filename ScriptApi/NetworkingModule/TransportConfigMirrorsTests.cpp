// The configurations' native mirrors: the order and widths of the values they hand over,
// the thread pool rule, single release, and, over the transport's own record calls, what
// reaches the native records (truncated codes, path limits, the channel limit).

#include "ScriptApi/NetworkingModule/TransportConfigMirrors.h"

#include <gtest/gtest.h>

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

namespace TransportMirrorTests
{
using namespace NuvroEngine::Networking;
using ScriptRuntime::New;
using ScriptRuntime::Ref;
using ScriptRuntime::ScriptExceptionRaisedBy;
using Texts = std::vector<std::string>;

constexpr char kConnection[] = "NuvroEngine.Networking.ConnectionConfigInternal::";
constexpr char kGlobal[] = "NuvroEngine.Networking.GlobalConfigInternal::";
constexpr char kTopology[] = "NuvroEngine.Networking.HostTopologyInternal::";
constexpr char kSimulator[] = "NuvroEngine.Networking.ConnectionSimulatorConfigInternal::";

std::string Name(const char* prefix, const char* method)
{
    return std::string(prefix) + method;
}

// Every record call as a fake that hands out numbered handles and counts releases.
class MirrorFakeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ScriptRuntime::InitializeDomain("Transport mirror tests");
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        NuvroEngine::AddFakeLogCall(*m_Fakes, &m_Log);
        for (const char* prefix : {kConnection, kGlobal})
            m_Fakes->Add<System::IntPtr()>(Name(prefix, "InternalCreate").c_str(), [this] { return System::IntPtr{reinterpret_cast<void*>(++m_Handles)}; });
        for (const char* prefix : {kConnection, kGlobal, kTopology, kSimulator})
            m_Fakes->Add<void(System::IntPtr)>(Name(prefix, "InternalDestroy").c_str(),
                                               [this](System::IntPtr handle) { m_Released.push_back(reinterpret_cast<intptr_t>(handle.m_value)); });
        m_Fakes->Add<System::IntPtr(ScriptRuntime::Object*, int32_t)>(Name(kTopology, "InternalCreate").c_str(),
                                                                      [this](ScriptRuntime::Object*, int32_t) { return System::IntPtr{reinterpret_cast<void*>(++m_Handles)}; });
        m_Fakes->Add<System::IntPtr(int32_t, int32_t, int32_t, int32_t, float)>(Name(kSimulator, "InternalCreate").c_str(),
                                                                                 [this](int32_t, int32_t, int32_t, int32_t, float) { return System::IntPtr{reinterpret_cast<void*>(++m_Handles)}; });
        m_Fakes->Add<bool(ScriptRuntime::Object*, uint16_t)>(Name(kConnection, "SetPacketSize").c_str(), [](ScriptRuntime::Object*, uint16_t size) { return size >= 38; });
        m_Fakes->Add<uint8_t(ScriptRuntime::Object*, int32_t)>(Name(kConnection, "AddChannel").c_str(), [](ScriptRuntime::Object*, int32_t) { return uint8_t(0); });
        for (const char* setter : {"set_FragmentSize", "set_MaxCombinedReliableMessageSize", "set_MaxCombinedReliableMessageCount", "set_MaxSentMessageQueueSize",
                                   "set_WebSocketReceiveBufferMaxSize"})
            m_Fakes->Add<void(ScriptRuntime::Object*, uint16_t)>(Name(kConnection, setter).c_str());
        for (const char* setter : {"set_ResendTimeout", "set_DisconnectTimeout", "set_ConnectTimeout", "set_MinUpdateTimeout", "set_PingTimeout",
                                   "set_ReducedPingTimeout", "set_AllCostTimeout", "set_AckDelay", "set_SendDelay", "set_InitialBandwidth",
                                   "set_UdpSocketReceiveBufferMaxSize"})
            m_Fakes->Add<void(ScriptRuntime::Object*, uint32_t)>(Name(kConnection, setter).c_str());
        for (const char* setter : {"set_NetworkDropThreshold", "set_OverflowDropThreshold", "set_MaxConnectionAttempt", "set_AcksType"})
            m_Fakes->Add<void(ScriptRuntime::Object*, uint8_t)>(Name(kConnection, setter).c_str());
        m_Fakes->Add<void(ScriptRuntime::Object*, bool)>(Name(kConnection, "set_UsePlatformSpecificProtocols").c_str());
        m_Fakes->Add<void(ScriptRuntime::Object*, float)>(Name(kConnection, "set_BandwidthPeakFactor").c_str());
        m_Fakes->Add<bool(ScriptRuntime::Object*, ScriptRuntime::Object*)>(Name(kConnection, "MakeChannelsSharedOrder").c_str());
        for (const char* setter : {"set_ThreadAwakeTimeout", "set_MinTimerTimeout", "set_MaxTimerTimeout", "set_MinNetSimulatorTimeout", "set_MaxNetSimulatorTimeout"})
            m_Fakes->Add<void(ScriptRuntime::Object*, uint32_t)>(Name(kGlobal, setter).c_str());
        for (const char* setter : {"set_ReactorMaximumReceivedMessages", "set_ReactorMaximumSentMessages", "set_MaxPacketSize", "set_MaxHosts"})
            m_Fakes->Add<void(ScriptRuntime::Object*, uint16_t)>(Name(kGlobal, setter).c_str());
        for (const char* setter : {"set_ReactorModel", "set_ThreadPoolSize"})
            m_Fakes->Add<void(ScriptRuntime::Object*, uint8_t)>(Name(kGlobal, setter).c_str());
        m_Fakes->Add<uint16_t(ScriptRuntime::Object*, ScriptRuntime::Object*)>(Name(kTopology, "AddSpecialConnectionConfig").c_str());
        for (const char* setter : {"set_ReceivedMessagePoolSize", "set_SentMessagePoolSize"})
            m_Fakes->Add<void(ScriptRuntime::Object*, uint16_t)>(Name(kTopology, setter).c_str());
        m_Fakes->Add<void(ScriptRuntime::Object*, float)>(Name(kTopology, "set_MessagePoolSizeGrowthFactor").c_str());
    }
    void TearDown() override
    {
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
    }
    // The record calls since the last look, without the class prefix.
    Texts Calls()
    {
        Texts texts;
        for (const ScriptRuntime::FakeCallRecord& call : m_Fakes->Calls())
        {
            std::string text = call.Text();
            if (!text.starts_with("NuvroEngine.Networking."))
                continue;
            texts.push_back(text.substr(text.find("::") + 2));
        }
        m_Fakes->ClearCalls();
        return texts;
    }
    Texts CallsNamed(const std::string& method)
    {
        Texts named;
        for (const std::string& text : Calls())
            if (text.starts_with(method))
                named.push_back(text);
        return named;
    }

    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
    std::vector<std::string> m_Log;
    intptr_t m_Handles = 0;
    std::vector<intptr_t> m_Released;
};

TEST_F(MirrorFakeTest, AConnectionIsHandedOverValueByValueInOrder)
{
    Ref<ConnectionConfig> config = New<ConnectionConfig>();
    config->m_AcksType = AcksKind(257);
    config->m_SSLCertFilePath = System::String::New("cert.pem");
    config->AddChannel(QosKind::ReliableSequenced);
    config->AddChannel(QosKind::Unreliable);
    Ref<ConnectionConfig::ChannelIdList> group = New<ConnectionConfig::ChannelIdList>();
    group->Add(1);
    group->Add(0);
    config->m_SharedOrderChannels->Add(group);
    m_Fakes->Add<int32_t(ScriptRuntime::Object*, Ref<System::String>)>(Name(kConnection, "SetSSLCertFilePath").c_str());

    Ref<ConnectionConfigInternal> mirror = New<ConnectionConfigInternal>(config);
    const Texts expected = {"InternalCreate",
                            "SetPacketSize 1440",
                            "set_FragmentSize 500",
                            "set_ResendTimeout 1200",
                            "set_DisconnectTimeout 2000",
                            "set_ConnectTimeout 2000",
                            "set_MinUpdateTimeout 10",
                            "set_PingTimeout 500",
                            "set_ReducedPingTimeout 100",
                            "set_AllCostTimeout 20",
                            "set_NetworkDropThreshold 5",
                            "set_OverflowDropThreshold 5",
                            "set_MaxConnectionAttempt 10",
                            "set_AckDelay 33",
                            "set_SendDelay 10",
                            "set_MaxCombinedReliableMessageSize 100",
                            "set_MaxCombinedReliableMessageCount 10",
                            "set_MaxSentMessageQueueSize 512",
                            "set_AcksType 1",
                            "set_UsePlatformSpecificProtocols false",
                            "set_InitialBandwidth 0",
                            "set_BandwidthPeakFactor 2",
                            "set_WebSocketReceiveBufferMaxSize 0",
                            "set_UdpSocketReceiveBufferMaxSize 0",
                            "SetSSLCertFilePath value",
                            "AddChannel 5",
                            "AddChannel 0",
                            "MakeChannelsSharedOrder System.Byte[]"};
    EXPECT_EQ(expected, Calls());
    EXPECT_EQ(reinterpret_cast<void*>(1), mirror->m_Ptr.m_value);

    // No channels and no paths: nothing of either is handed over.
    New<ConnectionConfigInternal>(New<ConnectionConfig>());
    EXPECT_EQ(Texts{}, CallsNamed("AddChannel"));
    EXPECT_EQ("System.NullReferenceException", ScriptExceptionRaisedBy([] { New<ConnectionConfigInternal>(Ref<ConnectionConfig>()); }));

    // A size the transport refuses stops the mirror before any other value.
    Ref<ConnectionConfig> tiny = New<ConnectionConfig>();
    tiny->m_PacketSize = 37;
    EXPECT_EQ("System.ArgumentOutOfRangeException", ScriptExceptionRaisedBy([&] { New<ConnectionConfigInternal>(tiny); }));
    EXPECT_EQ((Texts{"InternalCreate", "SetPacketSize 37", "InternalDestroy value"}), Calls()) << "the half-built mirror releases its record";
    EXPECT_EQ((std::vector<intptr_t>{2, 3}), m_Released);
}

TEST_F(MirrorFakeTest, TheThreadPoolIsAlwaysOneWorkerAndZeroOr255Fail)
{
    struct Case
    {
        uint8_t poolSize;
        const char* raised;
        size_t warnings;
    };
    const Case cases[] = {{1, "", 0}, {4, "", 1}, {254, "", 1}, {0, "System.ArgumentOutOfRangeException", 0}, {255, "System.ArgumentOutOfRangeException", 0}};
    for (const Case& c : cases)
    {
        m_Log.clear();
        Ref<GlobalConfig> config = New<GlobalConfig>();
        config->m_ThreadPoolSize = c.poolSize;
        config->m_ReactorModel = ReactorModel(258);
        EXPECT_EQ(c.raised, ScriptExceptionRaisedBy([&] { New<GlobalConfigInternal>(config); })) << int(c.poolSize);
        const Texts calls = Calls();
        const Texts firstSix = {"InternalCreate", "set_ThreadAwakeTimeout 1", "set_ReactorModel 2", "set_ReactorMaximumReceivedMessages 1024",
                                "set_ReactorMaximumSentMessages 1024", "set_MaxPacketSize 2000", "set_MaxHosts 16"};
        ASSERT_GE(calls.size(), firstSix.size());
        EXPECT_EQ(firstSix, Texts(calls.begin(), calls.begin() + 7)) << "set before the pool size is judged";
        if (*c.raised == '\0')
            EXPECT_EQ((Texts{"set_ThreadPoolSize 1", "set_MinTimerTimeout 1", "set_MaxTimerTimeout 12000", "set_MinNetSimulatorTimeout 1",
                             "set_MaxNetSimulatorTimeout 12000", "InternalDestroy value"}),
                      Texts(calls.begin() + 7, calls.end()));
        else
            EXPECT_EQ((Texts{"InternalDestroy value"}), Texts(calls.begin() + 7, calls.end())) << "only the release follows";
        EXPECT_EQ(c.warnings, m_Log.size());
        if (!m_Log.empty())
        {
            EXPECT_TRUE(m_Log[0].starts_with("2: ")) << m_Log[0];
        }
    }
}

TEST_F(MirrorFakeTest, ATopologyMirrorsEachConfigurationInNumberOrder)
{
    Ref<ConnectionConfig> defaults = New<ConnectionConfig>();
    Ref<HostTopology> topology = New<HostTopology>(defaults, 3);
    Ref<ConnectionConfig> special = New<ConnectionConfig>();
    special->m_PacketSize = 600;
    topology->SpecialConnectionConfigs()->Add(special);
    Ref<ConnectionConfig> second = New<ConnectionConfig>();
    second->m_PacketSize = 700;
    topology->SpecialConnectionConfigs()->Add(second);

    Ref<HostTopologyInternal> mirror = New<HostTopologyInternal>(topology);
    const Texts calls = Calls();
    Texts outline;
    for (const std::string& call : calls)
        if (!call.starts_with("set_"))
            outline.push_back(call);
    EXPECT_EQ((Texts{"InternalCreate", "SetPacketSize 1440", "InternalCreate 3", "InternalDestroy value", "InternalCreate",
                     "SetPacketSize 600", "AddSpecialConnectionConfig NuvroEngine.Networking.ConnectionConfigInternal", "InternalDestroy value", "InternalCreate",
                     "SetPacketSize 700", "AddSpecialConnectionConfig NuvroEngine.Networking.ConnectionConfigInternal", "InternalDestroy value"}),
              outline);
    EXPECT_EQ((std::vector<intptr_t>{1, 3, 4}), m_Released) << "each configuration's mirror goes once its record is copied";
    EXPECT_EQ((Texts{"set_ReceivedMessagePoolSize 1024", "set_SentMessagePoolSize 1024", "set_MessagePoolSizeGrowthFactor 0.75"}),
              Texts(calls.end() - 3, calls.end()));
    EXPECT_EQ("System.NullReferenceException", ScriptExceptionRaisedBy([] { New<HostTopologyInternal>(Ref<HostTopology>()); }));
    EXPECT_EQ("System.NullReferenceException", ScriptExceptionRaisedBy([] { New<HostTopologyInternal>(New<HostTopology>()); }));
}

TEST_F(MirrorFakeTest, AMirrorReleasesItsRecordOnce)
{
    Ref<ConnectionSimulatorConfigInternal> simulator = New<ConnectionSimulatorConfigInternal>(New<ConnectionSimulatorConfig>(3, 10, 4, 11, 0.5f));
    Ref<GlobalConfigInternal> global = New<GlobalConfigInternal>(New<GlobalConfig>());
    EXPECT_EQ(Texts{"InternalCreate 3 10 4 11 0.5"}, CallsNamed("InternalCreate 3"));
    simulator->Dispose();
    simulator->Dispose();
    global->Dispose();
    global->Dispose();
    simulator = nullptr;
    global = nullptr;
    EXPECT_EQ((std::vector<intptr_t>{1, 2}), m_Released) << "once each, also when a disposed mirror dies";

    Ref<ConnectionConfigInternal> forgotten = New<ConnectionConfigInternal>(New<ConnectionConfig>());
    forgotten = nullptr;
    EXPECT_EQ((std::vector<intptr_t>{1, 2, 3}), m_Released) << "an undisposed mirror is released when it dies";

    // The second release operation, called by name as scripts call it, releases the same
    // way whatever its argument, and only once with Dispose.
    for (bool disposing : {true, false})
    {
        Ref<ConnectionSimulatorConfigInternal> mirror = New<ConnectionSimulatorConfigInternal>(New<ConnectionSimulatorConfig>(1, 2, 3, 4, 0.0f));
        const intptr_t handle = reinterpret_cast<intptr_t>(mirror->m_Ptr.m_value);
        const ScriptRuntime::Method* release = ScriptRuntime::FindMethod(ScriptRuntime::ClassOf<ConnectionSimulatorConfigInternal>(), "Dispose", 1);
        ASSERT_NE(nullptr, release);
        void* arguments[] = {&disposing};
        ScriptRuntime::Object* exception = nullptr;
        ScriptRuntime::Invoke(release, mirror.Get(), arguments, &exception);
        EXPECT_EQ(nullptr, exception);
        EXPECT_EQ(handle, m_Released.back()) << disposing;
        const size_t released = m_Released.size();
        mirror->Dispose();
        mirror = nullptr;
        EXPECT_EQ(released, m_Released.size()) << disposing;
    }
    EXPECT_EQ("System.NullReferenceException", ScriptExceptionRaisedBy([] { New<ConnectionSimulatorConfigInternal>(Ref<ConnectionSimulatorConfig>()); }));
}

// Over the transport's own record calls.
class MirrorTransportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Transport mirror record tests");
        RegisterTransportRecordInternalCalls();
    }
    void TearDown() override
    {
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
    }
    static const NNET::ConnectionConfig& Native(const Ref<ConnectionConfigInternal>& mirror)
    {
        return *static_cast<const NNET::ConnectionConfig*>(mirror->m_Ptr.m_value);
    }
};

TEST_F(MirrorTransportTest, TheNativeRecordGetsTruncatedCodesChannelsAndGroups)
{
    Ref<ConnectionConfig> config = New<ConnectionConfig>();
    config->m_AcksType = AcksKind(257);
    config->m_MaxCombinedReliableMessageCount = 12;
    Ref<ConnectionConfigInternal> empty = New<ConnectionConfigInternal>(config);
    EXPECT_EQ(1, Native(empty).m_ProtocolRequired.m_AcksType);
    EXPECT_EQ(12, Native(empty).m_ProtocolOptional.m_MaxCombinedReliableMessageAmount);
    EXPECT_EQ(1440, Native(empty).m_ProtocolRequired.PacketSize);
    EXPECT_TRUE(Native(empty).channels.empty());

    config->AddChannel(QosKind::ReliableSequenced);
    config->AddChannel(QosKind::Unreliable);
    config->AddChannel(QosKind::Reliable);
    Ref<ConnectionConfig::ChannelIdList> group = New<ConnectionConfig::ChannelIdList>();
    group->Add(1);
    group->Add(2);
    config->m_SharedOrderChannels->Add(group);
    Ref<ConnectionConfigInternal> mirror = New<ConnectionConfigInternal>(config);
    ASSERT_EQ(3u, Native(mirror).channels.size());
    EXPECT_EQ(5, Native(mirror).channels[0].qos);
    EXPECT_EQ(0, Native(mirror).channels[1].qos);
    ASSERT_EQ(1u, Native(mirror).sharedOrderGroups.size());
    EXPECT_EQ((std::vector<uint8_t>{1, 2}), Native(mirror).sharedOrderGroups[0]);
    mirror->Dispose();
    EXPECT_EQ(nullptr, mirror->m_Ptr.m_value);
}

TEST_F(MirrorTransportTest, PathsUpTo1023BytesPassAndLongerOnesNameTheLimit)
{
    struct Case
    {
        size_t length;
        const char* raised;
    };
    const Case cases[] = {{0, ""}, {1023, ""}, {1024, "System.ArgumentOutOfRangeException"}};
    for (const Case& c : cases)
        for (int which = 0; which < 3; ++which)
        {
            Ref<ConnectionConfig> config = New<ConnectionConfig>();
            Ref<System::String> path = System::String::New(std::string(c.length, 'p'));
            (which == 0 ? config->m_SSLCertFilePath : which == 1 ? config->m_SSLPrivateKeyFilePath : config->m_SSLCAFilePath) = path;
            std::string message;
            try
            {
                Ref<ConnectionConfigInternal> mirror = New<ConnectionConfigInternal>(config);
                const NNET::ConnectionConfig& native = Native(mirror);
                const char* stored = which == 0 ? native.certificatePath : which == 1 ? native.privateKeyPath : native.certificateAuthorityPath;
                EXPECT_EQ(c.length, std::string(stored).size()) << which;
            }
            catch (const ScriptRuntime::ScriptException& exception)
            {
                message = System::String::Utf8Of(static_cast<const System::Exception*>(exception.GetException())->m_Message.Get());
                EXPECT_EQ(c.raised, ScriptRuntime::GetObjectClass(exception.GetException())->FullName());
            }
            EXPECT_EQ(*c.raised != '\0', message.ends_with("1024")) << c.length << " " << which << " " << message;
        }
}

TEST_F(MirrorTransportTest, TheTransportsChannelLimitIsReportedNotDropped)
{
    struct Case
    {
        int32_t channels;
        const char* raised;
    };
    // The transport holds 254 channels; the 255th is its refusal.
    const Case cases[] = {{254, ""}, {255, "System.ArgumentOutOfRangeException"}, {256, "System.ArgumentOutOfRangeException"}};
    for (const Case& c : cases)
    {
        Ref<ConnectionConfig> config = New<ConnectionConfig>();
        for (int32_t i = 0; i < c.channels; ++i)
            config->AddChannel(QosKind::Unreliable);
        Ref<ConnectionConfigInternal> mirror;
        EXPECT_EQ(c.raised, ScriptExceptionRaisedBy([&] { mirror = New<ConnectionConfigInternal>(config); })) << c.channels;
        if (mirror.Get() != nullptr)
        {
            EXPECT_EQ(254u, Native(mirror).channels.size());
        }
    }
}
} // namespace TransportMirrorTests
