#pragma once
// Test support: networked behaviours whose answers the tests set (channel, send interval,
// what OnSerialize returns and writes, whom OnRebuildObservers chooses, whether
// OnCheckObserver accepts, whether a start notice fails) and which count the notices the
// identity gives them.

#include <cstdint>
#include <vector>

#include "ScriptApi/Networking/NetworkBehaviour.h"
#include "ScriptApi/Networking/NetworkConnection.h"

namespace NuvroEngine::Networking
{
class TestNetworkBehaviour : public NetworkBehaviour
{
public:
    bool OnSerialize(Ref<NetworkWriter> writer, bool initialState) override;
    void OnDeserialize(Ref<NetworkReader> reader, bool initialState) override;
    void PreStartClient() override { ++m_PreStartClients; }
    void OnStartServer() override;
    void OnStartClient() override { ++m_StartClients; }
    void OnStartLocalPlayer() override { ++m_StartLocalPlayers; }
    void OnStartAuthority() override { ++m_StartAuthorities; }
    void OnStopAuthority() override { ++m_StopAuthorities; }
    void OnNetworkDestroy() override { ++m_NetworkDestroys; }
    bool OnRebuildObservers(Ref<System::Collections::Generic::List<Ref<NetworkConnection>>> observers, bool initialize) override;
    void OnSetLocalVisibility(bool visible) override { m_LocalVisibility.push_back(visible); }
    bool OnCheckObserver(Ref<NetworkConnection> conn) override;
    int32_t GetNetworkChannel() override { return m_Channel; }
    float GetNetworkSendInterval() override { return m_SendInterval; }

    int32_t m_Channel = 0;
    float m_SendInterval = kDefaultSendInterval;
    // OnSerialize of an update writes this byte and returns m_SerializeResult.
    bool m_SerializeResult = true;
    uint8_t m_StateByte = 0x5A;
    bool m_FailOnStartServer = false;
    bool m_ChoosesObservers = false;
    bool m_AcceptsObservers = true;
    std::vector<Ref<NetworkConnection>> m_Chosen;
    std::vector<bool> m_LocalVisibility;
    std::vector<bool> m_Deserialized;
    int32_t m_StartServers = 0;
    int32_t m_PreStartClients = 0;
    int32_t m_StartClients = 0;
    int32_t m_StartLocalPlayers = 0;
    int32_t m_StartAuthorities = 0;
    int32_t m_StopAuthorities = 0;
    int32_t m_NetworkDestroys = 0;
    int32_t m_Commands = 0;

    static void Traverse(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor);
};

class DerivedTestNetworkBehaviour : public TestNetworkBehaviour
{
};

class OtherTestNetworkBehaviour : public NetworkBehaviour
{
};
} // namespace NuvroEngine::Networking
