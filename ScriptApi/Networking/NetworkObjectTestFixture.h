#pragma once
// The object model's test fixture: the package's classes on the real player loop (game
// objects with identities and test behaviours, the engine's clock stepped frame by
// frame), the transport replaced by a recording one, and the package's class-wide state
// put back around each test.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/Logging/LogCapture.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/Networking/LogFilter.h"
#include "ScriptApi/Networking/NetworkIdentity.h"
#include "ScriptApi/Networking/NetworkManager.h"
#include "ScriptApi/Networking/NetworkServer.h"
#include "ScriptApi/Networking/NetworkingTestSupport.h"
#include "ScriptApi/Networking/RecordingNetworkConnection.h"
#include "ScriptApi/Networking/RecordingTransportLayer.h"
#include "ScriptApi/Networking/TestNetworkBehaviours.h"

class NetworkObjectTest : public ScriptLoopTest
{
protected:
    using NetworkIdentity = NuvroEngine::Networking::NetworkIdentity;
    using TestNetworkBehaviour = NuvroEngine::Networking::TestNetworkBehaviour;

    void SetUp() override
    {
        m_MoreImages.push_back("NuvroEngine.Networking.dll");
        ScriptLoopTest::SetUp();
        NuvroEngine::Networking::ResetNetworkingStatics();
        m_Transport = ScriptRuntime::New<NuvroEngine::Networking::RecordingTransportLayer>();
        NuvroEngine::Networking::NetworkManager::set_ActiveTransport(m_Transport);
    }
    void TearDown() override
    {
        NuvroEngine::Networking::ResetNetworkingStatics();
        m_Transport = nullptr;
        ScriptLoopTest::TearDown();
    }

    // A game object with an identity and, when asked, test behaviours after it; active
    // unless asked otherwise.
    ScriptRuntime::Ref<NetworkIdentity> MakeNetworked(const char* name, int behaviours = 0, bool activate = true)
    {
        ::GameObject* holder = MakeGameObject(name);
        ScriptRuntime::Ref<NetworkIdentity> identity = AddScriptOn<NetworkIdentity>(holder);
        for (int i = 0; i < behaviours; ++i)
            AddScriptOn<TestNetworkBehaviour>(holder);
        if (activate)
            holder->Activate();
        return identity;
    }
    static ScriptRuntime::Ref<TestNetworkBehaviour> Behaviour(const ScriptRuntime::Ref<NetworkIdentity>& identity, int index)
    {
        return ScriptRuntime::Ref<TestNetworkBehaviour>(static_cast<TestNetworkBehaviour*>((*identity->GetBehaviours().Get())[index].Get()));
    }
    // The server listening through the recording transport.
    void StartServer(int32_t channels = 2)
    {
        using namespace NuvroEngine::Networking;
        Ref<ConnectionConfig> config = ScriptRuntime::New<ConnectionConfig>();
        for (int32_t i = 0; i < channels; ++i)
            config->AddChannel(i == 0 ? QosKind::ReliableSequenced : QosKind::Unreliable);
        NetworkServer::Configure(config, 8);
        ASSERT_TRUE(NetworkServer::Listen(7777));
    }
    // A recording connection in the server's list under its id.
    ScriptRuntime::Ref<NuvroEngine::Networking::RecordingNetworkConnection> Connect(int32_t connectionId, bool ready)
    {
        auto conn = NuvroEngine::Networking::RecordingNetworkConnection::Make(connectionId, ready);
        EXPECT_TRUE(NuvroEngine::Networking::NetworkServer::instance()->host()->SetConnectionAtIndex(conn));
        return conn;
    }

    ScriptRuntime::Ref<NuvroEngine::Networking::RecordingTransportLayer> m_Transport;
};
