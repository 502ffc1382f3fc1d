/*
 * Forwards each operation of the default transport to a function of NetworkTransport and registers
 * the two transport types with the script runtime. The methods work on their arguments alone and
 * keep nothing in the object, so a host id or an error byte a caller sees comes straight from the
 * transport. Handles taken by value are moved on, while numbers and output pointers pass through
 * as given. The registration block names the script-visible methods once, on the abstract type,
 * and the default transport names that type as its base.
 */
#include "ScriptApi/Networking/NetworkTransportLayer.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine::Networking
{
void NetworkDefaultTransport::Init()
{
    // Starts the transport without a configuration; the overload below is the way to supply one.
    NetworkTransport::InitializeClass();
}

void NetworkDefaultTransport::Init(Ref<GlobalConfig> config)
{
    // The parameter is this call's own handle and isn't used again, so it is moved on instead of
    // copied, as are the handles in the methods below.
    NetworkTransport::InitializeClassWithConfig(std::move(config));
}

bool NetworkDefaultTransport::IsStarted()
{
    return NetworkTransport::IsStarted();
}

int32_t NetworkDefaultTransport::AddHost(Ref<HostTopology> topology, int32_t port, Ref<System::String> ip)
{
    return NetworkTransport::AddHost(std::move(topology), port, std::move(ip));
}

int32_t NetworkDefaultTransport::AddWebsocketHost(Ref<HostTopology> topology, int32_t port, Ref<System::String> ip)
{
    // The transport spells this call AddWsHost; the arguments keep their order.
    return NetworkTransport::AddWsHost(std::move(topology), port, std::move(ip));
}

int32_t NetworkDefaultTransport::ConnectWithSimulator(int32_t hostId, Ref<System::String> address, int32_t port, int32_t exceptionConnectionId,
                                                      uint8_t* error, Ref<ConnectionSimulatorConfig> simulator)
{
    // Here error comes before simulator, while the other calls that report an error take it as
    // their last argument.
    return NetworkTransport::ConnectWithSimulator(hostId, std::move(address), port, exceptionConnectionId, error, std::move(simulator));
}

int32_t NetworkDefaultTransport::Connect(int32_t hostId, Ref<System::String> address, int32_t port, int32_t exceptionConnectionId, uint8_t* error)
{
    return NetworkTransport::Connect(hostId, std::move(address), port, exceptionConnectionId, error);
}

void NetworkDefaultTransport::ConnectAsNetworkHost(int32_t hostId, Ref<System::String> address, int32_t port, MatchNetworkId network, MatchSourceId source,
                                                   MatchNodeId node, uint8_t* error)
{
    // Neither function returns a connection id, so the error byte is the one direct result a
    // caller gets.
    NetworkTransport::ConnectAsNetworkHost(hostId, std::move(address), port, network, source, node, error);
}

int32_t NetworkDefaultTransport::ConnectToNetworkPeer(int32_t hostId, Ref<System::String> address, int32_t port, int32_t exceptionConnectionId,
                                                      int32_t relaySlotId, MatchNetworkId network, MatchSourceId source, MatchNodeId node, uint8_t* error)
{
    // The transport takes two more arguments than the interface offers. They are fixed at 0 and
    // 0.0f here, between node and error, so a caller that goes through the layer can't choose
    // them.
    return NetworkTransport::ConnectToNetworkPeer(hostId, std::move(address), port, exceptionConnectionId, relaySlotId, network, source, node, 0, 0.0f,
                                                  error);
}

int32_t NetworkDefaultTransport::ConnectEndPoint(int32_t hostId, Ref<TransportEndPoint> endPoint, int32_t exceptionConnectionId, uint8_t* error)
{
    return NetworkTransport::ConnectEndPoint(hostId, std::move(endPoint), exceptionConnectionId, error);
}

bool NetworkDefaultTransport::DoesEndPointUsePlatformProtocols(Ref<TransportEndPoint> endPoint)
{
    return NetworkTransport::EndPointUsesPlatformProtocols(std::move(endPoint));
}

int32_t NetworkDefaultTransport::AddHostWithSimulator(Ref<HostTopology> topology, int32_t minTimeout, int32_t maxTimeout, int32_t port)
{
    // Unlike the two other ways to add a host, this one takes no ip, and port moves to the end
    // after the two timeouts.
    return NetworkTransport::AddHostWithSimulator(std::move(topology), minTimeout, maxTimeout, port);
}

bool NetworkDefaultTransport::RemoveHost(int32_t hostId)
{
    return NetworkTransport::RemoveHost(hostId);
}

bool NetworkDefaultTransport::Send(int32_t hostId, int32_t connectionId, int32_t channelId, Ref<ByteArray> buffer, int32_t size, uint8_t* error)
{
    // The size is passed as the caller gave it and is not derived from the array's length, so the
    // two must agree before the call.
    return NetworkTransport::Send(hostId, connectionId, channelId, std::move(buffer), size, error);
}

TransportEventKind NetworkDefaultTransport::ReceiveFromHost(int32_t hostId, int32_t* connectionId, int32_t* channelId, Ref<ByteArray> buffer,
                                                            int32_t bufferSize, int32_t* receivedSize, uint8_t* error)
{
    // The received bytes go into the caller's array. Moving the handle gives up only this method's
    // hold on it, and the caller reads the data through its own handle.
    return NetworkTransport::ReceiveFromHost(hostId, connectionId, channelId, std::move(buffer), bufferSize, receivedSize, error);
}

TransportEventKind NetworkDefaultTransport::ReceiveRelayEventFromHost(int32_t hostId, uint8_t* error)
{
    return NetworkTransport::ReceiveRelayEventFromHost(hostId, error);
}

void NetworkDefaultTransport::GetConnectionInfo(int32_t hostId, int32_t connectionId, Ref<System::String>* address, int32_t* port, MatchNetworkId* network,
                                                MatchNodeId* dstNode, uint8_t* error)
{
    // The address comes back through a pointer to a handle, so the transport can put a string
    // there; the other outputs are plain values.
    NetworkTransport::GetConnectionInfo(hostId, connectionId, address, port, network, dstNode, error);
}

bool NetworkDefaultTransport::Disconnect(int32_t hostId, int32_t connectionId, uint8_t* error)
{
    return NetworkTransport::Disconnect(hostId, connectionId, error);
}

void NetworkDefaultTransport::SetBroadcastCredentials(int32_t hostId, int32_t key, int32_t version, int32_t subversion, uint8_t* error)
{
    // Key, version and subversion are neighbours of the same type, so a swapped pair would still
    // compile. Keep their order the same here and in StartBroadcastDiscovery.
    NetworkTransport::SetBroadcastCredentials(hostId, key, version, subversion, error);
}

bool NetworkDefaultTransport::StartBroadcastDiscovery(int32_t hostId, int32_t broadcastPort, int32_t key, int32_t version, int32_t subversion,
                                                      Ref<ByteArray> buffer, int32_t size, int32_t timeout, uint8_t* error)
{
    return NetworkTransport::StartBroadcastDiscovery(hostId, broadcastPort, key, version, subversion, std::move(buffer), size, timeout, error);
}

void NetworkDefaultTransport::GetBroadcastConnectionInfo(int32_t hostId, Ref<System::String>* address, int32_t* port, uint8_t* error)
{
    NetworkTransport::GetBroadcastConnectionInfo(hostId, address, port, error);
}

void NetworkDefaultTransport::GetBroadcastConnectionMessage(int32_t hostId, Ref<ByteArray> buffer, int32_t bufferSize, int32_t* receivedSize,
                                                            uint8_t* error)
{
    NetworkTransport::GetBroadcastConnectionMessage(hostId, std::move(buffer), bufferSize, receivedSize, error);
}

void NetworkDefaultTransport::StopBroadcastDiscovery()
{
    // No host id is passed, although starting a broadcast names one.
    NetworkTransport::StopBroadcastDiscovery();
}
} // namespace NuvroEngine::Networking

using namespace NuvroEngine::Networking;

// The table is built from pointers to pure virtual members. A call through such a pointer
// dispatches on the object, so it runs the override of whichever transport is behind it.
NUVRO_SCRIPT_CLASS(NetworkTransportLayer, ScriptRuntime::Object, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkTransportLayer")
{
    // The get_ prefix is how a script property's getter is named, so scripts see IsStarted as a
    // property and not as a method call.
    c.Method("get_IsStarted", &NetworkTransportLayer::IsStarted);
    c.Method("AddHost", &NetworkTransportLayer::AddHost);
    c.Method("RemoveHost", &NetworkTransportLayer::RemoveHost);
    c.Method("Send", &NetworkTransportLayer::Send);
    c.Method("ReceiveFromHost", &NetworkTransportLayer::ReceiveFromHost);
    c.Method("Disconnect", &NetworkTransportLayer::Disconnect);
    c.Method("StartBroadcastDiscovery", &NetworkTransportLayer::StartBroadcastDiscovery);
    c.Method("StopBroadcastDiscovery", &NetworkTransportLayer::StopBroadcastDiscovery);
}

// The body is empty because the default transport adds no operations: the methods registered on
// its base already reach its overrides.
NUVRO_SCRIPT_CLASS(NetworkDefaultTransport, NetworkTransportLayer, "NuvroEngine.Networking.dll", "NuvroEngine.Networking", "NetworkDefaultTransport") {}
