// Two discovery components over the real transport on loopback: the broadcaster's text
// reaches the listener through 127.255.255.255 on a port of this test's own, with the
// sender's address as the transport reports it.

#include "ScriptApi/Networking/NetworkDiscovery.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/FakeInternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Networking/NNETManager.h"
#include "Runtime/Networking/NetworkTransportBindings.h"
#include "Runtime/Networking/Sockets/Sockets.h"
#include "Runtime/Scripting/ScriptingRuntimeHooks.h"
#include "ScriptApi/CoreModule/FakeCoreCalls.h"
#include "ScriptApi/Networking/NetworkingTestSupport.h"
#include "ScriptApi/NetworkingModule/NetworkTransport.h"

namespace NetworkDiscoveryLoopbackTests
{
using namespace NuvroEngine::Networking;

class HearingDiscovery : public NetworkDiscovery
{
public:
    void OnReceivedBroadcast(Ref<System::String> fromAddress, Ref<System::String> data) override
    {
        m_Heard.push_back({System::String::Utf8Of(fromAddress), std::u16string(data->View())});
    }
    std::vector<std::pair<std::string, std::u16string>> m_Heard;
};
} // namespace NetworkDiscoveryLoopbackTests

NUVRO_SCRIPT_CLASS(NetworkDiscoveryLoopbackTests::HearingDiscovery, NuvroEngine::Networking::NetworkDiscovery, "Tests.dll", "Tests", "HearingDiscovery")
{
}

namespace NetworkDiscoveryLoopbackTests
{
using ScriptRuntime::New;
using ScriptRuntime::Ref;

constexpr int kTurnBudget = 2000;

int LoopbackBroadcastOnly(uint32_t* addresses, int capacity)
{
    if (capacity < 1)
        return 0;
    addresses[0] = htonl(0x7FFFFFFFu);
    return 1;
}

int32_t FreeUdpPort()
{
    const int descriptor = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof(address));
    socklen_t length = sizeof(address);
    ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(descriptor);
    return ntohs(address.sin_port);
}

class NetworkDiscoveryLoopbackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Scripting::InstallRuntimeHooks();
        ScriptRuntime::InitializeDomain("Discovery loopback tests");
        RegisterNetworkTransportInternalCalls();
        RegisterTransportRecordInternalCalls();
        m_Fakes = std::make_unique<ScriptRuntime::FakeInternalCalls>();
        NuvroEngine::AddFakeLogCall(*m_Fakes, &m_Log);
        m_Fakes->Add<Ref<ScriptRuntime::Object>(ScriptRuntime::Object*)>("NuvroEngine.Component::get_gameObject()",
                                                                          [](ScriptRuntime::Object*) { return Ref<ScriptRuntime::Object>(); });
        m_Fakes->Add<void(ScriptRuntime::Object*)>("NuvroEngine.Object::DontDestroyOnLoad(NuvroEngine.Object)").Static();
        ResetNetworkingStatics();
        // No reactor thread: the test turns the reactor itself.
        Ref<GlobalConfig> config = New<GlobalConfig>();
        config->m_ReactorModel = ReactorModel(2);
        NetworkTransport::InitializeClassWithConfig(config);
        SetBroadcastAddressSource(&LoopbackBroadcastOnly);
    }
    void TearDown() override
    {
        ResetNetworkingStatics();
        SetBroadcastAddressSource(nullptr);
        NNETManager::Shutdown();
        m_Fakes.reset();
        ScriptRuntime::Shutdown();
        Scripting::RemoveRuntimeHooks();
    }

    int m_Native = 0;
    std::vector<std::string> m_Log;
    std::unique_ptr<ScriptRuntime::FakeInternalCalls> m_Fakes;
};

TEST_F(NetworkDiscoveryLoopbackTest, TheBroadcastTextReachesTheListener)
{
    const int32_t port = FreeUdpPort();
    Ref<NetworkDiscovery> broadcaster = New<NetworkDiscovery>();
    broadcaster->m_CachedPtr = &m_Native;
    broadcaster->set_broadcastPort(port);
    broadcaster->set_broadcastInterval(10);
    broadcaster->set_broadcastData(System::String::New("{\"offer\":1}"));
    Ref<HearingDiscovery> listener = New<HearingDiscovery>();
    listener->m_CachedPtr = &m_Native;
    listener->set_broadcastPort(port);
    ASSERT_TRUE(listener->Initialize());
    ASSERT_TRUE(listener->StartAsClient());
    ASSERT_TRUE(broadcaster->Initialize());
    ASSERT_TRUE(broadcaster->StartAsServer());

    for (int turn = 0; turn < kTurnBudget && listener->m_Heard.empty(); ++turn)
    {
        NNETManager::Get().RunReactorTurn();
        NNETManager::NNetUpdate();
        listener->Update();
        if (listener->m_Heard.empty())
            ::usleep(200);
    }
    ASSERT_FALSE(listener->m_Heard.empty()) << "no broadcast within the turn budget";
    EXPECT_EQ("::ffff:127.0.0.1", listener->m_Heard[0].first);
    EXPECT_TRUE(listener->m_Heard[0].second.substr(0, 11) == u"{\"offer\":1}");
    EXPECT_EQ(512u, listener->m_Heard[0].second.size());
    Ref<ReceivedBroadcast> entry;
    ASSERT_TRUE(listener->broadcastsReceived()->TryGetValue(System::String::New("::ffff:127.0.0.1"), &entry));
    EXPECT_EQ(22, entry->data->Length());

    broadcaster->StopBroadcast();
    listener->StopBroadcast();
    EXPECT_EQ(-1, broadcaster->hostId());
    EXPECT_EQ(-1, listener->hostId());
}
} // namespace NetworkDiscoveryLoopbackTests
