#include "ScriptApi/Networking/NetworkManager.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine::Networking
{
Ref<NetworkTransportLayer> NetworkManager::s_ActiveTransport;
Ref<NetworkManager> NetworkManager::s_Singleton;

Ref<NetworkTransportLayer> NetworkManager::ActiveTransport()
{
    if (s_ActiveTransport.Get() == nullptr)
        s_ActiveTransport = ScriptRuntime::New<NetworkDefaultTransport>();
    return s_ActiveTransport;
}

void NetworkManager::set_ActiveTransport(Ref<NetworkTransportLayer> transport)
{
    s_ActiveTransport = std::move(transport);
}

void NetworkManager::ResetForTests()
{
    s_ActiveTransport = nullptr;
    s_Singleton = nullptr;
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

NUVRO_SCRIPT_CLASS(NetworkManager, NuvroEngine::NovaBehaviour, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkManager")
{
    c.Field("m_NetworkAddress", &NetworkManager::m_NetworkAddress, ScriptRuntime::kFieldPrivate);
    c.Field("m_NetworkPort", &NetworkManager::m_NetworkPort, ScriptRuntime::kFieldPrivate);
    c.Field("m_Client", &NetworkManager::m_Client, ScriptRuntime::kFieldPrivate);
    c.StaticField("s_ActiveTransport", &NetworkManager::s_ActiveTransport, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldStatic);
    c.StaticField("s_Singleton", &NetworkManager::s_Singleton, ScriptRuntime::kFieldPrivate | ScriptRuntime::kFieldStatic);
    c.Method("get_ActiveTransport", &NetworkManager::ActiveTransport);
    c.Method("set_ActiveTransport", &NetworkManager::set_ActiveTransport);
    c.Method("get_singleton", &NetworkManager::singleton);
    c.Method("get_networkAddress", &NetworkManager::networkAddress);
    c.Method("set_networkAddress", &NetworkManager::set_networkAddress);
    c.Method("get_networkPort", &NetworkManager::networkPort);
    c.Method("set_networkPort", &NetworkManager::set_networkPort);
    c.Method("get_client", &NetworkManager::client);
    c.Method("StartClient", &NetworkManager::StartClient).Virtual();
}
