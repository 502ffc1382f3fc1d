#pragma once
// What the package needs of the network manager so far: the class-wide transport every
// operation goes through (a default transport until one is set), the manager in use, and
// the address, port, client and client start that the discovery's manager mode reads and
// drives. The manager's own behaviour builds on this class.

#include <cstdint>

#include "ScriptApi/CoreModule/NovaBehaviour.h"
#include "ScriptApi/Networking/NetworkTransportLayer.h"

namespace NuvroEngine::Networking
{
class NetworkManager : public NuvroEngine::NovaBehaviour
{
public:
    // Made as a default transport on first use.
    static Ref<NetworkTransportLayer> ActiveTransport();
    // Null puts the default transport back at the next use.
    static void set_ActiveTransport(Ref<NetworkTransportLayer> transport);
    static Ref<NetworkManager> singleton() { return s_Singleton; }
    static void set_singleton(Ref<NetworkManager> manager) { s_Singleton = std::move(manager); }

    Ref<System::String> networkAddress() const { return m_NetworkAddress; }
    void set_networkAddress(Ref<System::String> value) { m_NetworkAddress = std::move(value); }
    int32_t networkPort() const { return m_NetworkPort; }
    void set_networkPort(int32_t value) { m_NetworkPort = value; }
    // The manager's client; none until one is started.
    Ref<ScriptRuntime::Object> client() const { return m_Client; }
    virtual Ref<ScriptRuntime::Object> StartClient() { return m_Client; }

    static void ResetForTests();

    Ref<System::String> m_NetworkAddress;
    int32_t m_NetworkPort;
    Ref<ScriptRuntime::Object> m_Client;

    static Ref<NetworkTransportLayer> s_ActiveTransport;
    static Ref<NetworkManager> s_Singleton;
};
} // namespace NuvroEngine::Networking
