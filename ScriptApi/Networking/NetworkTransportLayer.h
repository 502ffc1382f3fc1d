/*
 * Declares the set of calls a transport must answer and a default class that answers each of them.
 * Code that holds the abstract type can be given a different transport without change. An id from
 * one of the calls that add a host is then passed to the connecting, sending, receiving and
 * removing calls. Incoming traffic is polled through the receive calls, as the interface has no
 * callbacks, and failures are reported through an error byte that the caller supplies.
 */
#pragma once
// The one interface through which the package reaches the transport, and the default
// implementation, each operation one call of the transport's script face. Host and
// connection ids are the transport's; error bytes are 0 for success and 4 when the
// transport has no room now. ReceiveFromHost gives 0 data, 1 connect, 2 disconnect,
// 3 nothing left, 4 broadcast.

#include <cstdint>

#include "ScriptApi/NetworkingModule/NetworkTransport.h"
#include "ScriptApi/NetworkingModule/TransportConfig.h"

namespace NuvroEngine::Networking
{
using Match::MatchNetworkId;
using Match::MatchNodeId;
using Match::MatchSourceId;

// Has no fields and only pure virtual operations. Adding one here makes each implementation
// abstract until it overrides the new call too.
class NetworkTransportLayer : public ScriptRuntime::Object
{
public:
    // The two Init overloads differ only in whether a configuration is given, and an
    // implementation has to provide both.
    virtual void Init() = 0;
    virtual void Init(Ref<GlobalConfig> config) = 0;
    virtual bool IsStarted() = 0;
    // The returned host id is the first argument of the calls that act on one host.
    virtual int32_t AddHost(Ref<HostTopology> topology, int32_t port, Ref<System::String> ip) = 0;
    virtual int32_t AddWebsocketHost(Ref<HostTopology> topology, int32_t port, Ref<System::String> ip) = 0;
    // The result is a connection id, and the error byte tells whether it can be used. The
    // simulator settings follow error, so this call can't be written by adding an argument before
    // error in Connect.
    virtual int32_t ConnectWithSimulator(int32_t hostId, Ref<System::String> address, int32_t port, int32_t exceptionConnectionId, uint8_t* error,
                                         Ref<ConnectionSimulatorConfig> simulator) = 0;
    virtual int32_t Connect(int32_t hostId, Ref<System::String> address, int32_t port, int32_t exceptionConnectionId, uint8_t* error) = 0;
    // Returns nothing, so the caller has no connection id to keep and must look at error.
    virtual void ConnectAsNetworkHost(int32_t hostId, Ref<System::String> address, int32_t port, MatchNetworkId network, MatchSourceId source,
                                      MatchNodeId node, uint8_t* error) = 0;
    // Adds a relay slot and the three match identities to the arguments of Connect, keeping error
    // last.
    virtual int32_t ConnectToNetworkPeer(int32_t hostId, Ref<System::String> address, int32_t port, int32_t exceptionConnectionId, int32_t relaySlotId,
                                         MatchNetworkId network, MatchSourceId source, MatchNodeId node, uint8_t* error) = 0;
    // An end point object takes the place of the address and port pair; the remaining arguments
    // are those of Connect.
    virtual int32_t ConnectEndPoint(int32_t hostId, Ref<TransportEndPoint> endPoint, int32_t exceptionConnectionId, uint8_t* error) = 0;
    virtual bool DoesEndPointUsePlatformProtocols(Ref<TransportEndPoint> endPoint) = 0;
    virtual int32_t AddHostWithSimulator(Ref<HostTopology> topology, int32_t minTimeout, int32_t maxTimeout, int32_t port) = 0;
    virtual bool RemoveHost(int32_t hostId) = 0;
    // Both the return value and the error byte report on the send. An error of 4 means no room
    // now, so the same packet may be tried again later.
    virtual bool Send(int32_t hostId, int32_t connectionId, int32_t channelId, Ref<ByteArray> buffer, int32_t size, uint8_t* error) = 0;
    // Hands out one event a call. A caller drains a host by calling again until the answer is 3,
    // and after a 0 takes receivedSize bytes from the buffer, not bufferSize, which is the room it
    // offered.
    virtual TransportEventKind ReceiveFromHost(int32_t hostId, int32_t* connectionId, int32_t* channelId, Ref<ByteArray> buffer, int32_t bufferSize,
                                               int32_t* receivedSize, uint8_t* error) = 0;
    // Gives only a kind and an error, with no connection, channel or data outputs.
    virtual TransportEventKind ReceiveRelayEventFromHost(int32_t hostId, uint8_t* error) = 0;
    virtual void GetConnectionInfo(int32_t hostId, int32_t connectionId, Ref<System::String>* address, int32_t* port, MatchNetworkId* network,
                                   MatchNodeId* dstNode, uint8_t* error) = 0;
    virtual bool Disconnect(int32_t hostId, int32_t connectionId, uint8_t* error) = 0;
    virtual void SetBroadcastCredentials(int32_t hostId, int32_t key, int32_t version, int32_t subversion, uint8_t* error) = 0;
    // Buffer and size are the message to announce. Key, version and subversion come in the same
    // order as in SetBroadcastCredentials.
    virtual bool StartBroadcastDiscovery(int32_t hostId, int32_t broadcastPort, int32_t key, int32_t version, int32_t subversion, Ref<ByteArray> buffer,
                                         int32_t size, int32_t timeout, uint8_t* error) = 0;
    // Goes with the broadcast event, 4: this call gives the sender's address and port, the next
    // one the message bytes.
    virtual void GetBroadcastConnectionInfo(int32_t hostId, Ref<System::String>* address, int32_t* port, uint8_t* error) = 0;
    virtual void GetBroadcastConnectionMessage(int32_t hostId, Ref<ByteArray> buffer, int32_t bufferSize, int32_t* receivedSize, uint8_t* error) = 0;
    virtual void StopBroadcastDiscovery() = 0;
};

// Overrides the full interface, so it can be instantiated. The override keyword makes the compiler
// reject a signature that no longer matches its base, which matters with so many int32_t arguments
// in a row.
class NetworkDefaultTransport : public NetworkTransportLayer
{
public:
    // Both overloads are declared again. With just one of them the class would stay abstract, and
    // that one would hide the other from callers that hold this type.
    void Init() override;
    void Init(Ref<GlobalConfig> config) override;
    bool IsStarted() override;
    int32_t AddHost(Ref<HostTopology> topology, int32_t port, Ref<System::String> ip) override;
    int32_t AddWebsocketHost(Ref<HostTopology> topology, int32_t port, Ref<System::String> ip) override;
    int32_t ConnectWithSimulator(int32_t hostId, Ref<System::String> address, int32_t port, int32_t exceptionConnectionId, uint8_t* error,
                                 Ref<ConnectionSimulatorConfig> simulator) override;
    int32_t Connect(int32_t hostId, Ref<System::String> address, int32_t port, int32_t exceptionConnectionId, uint8_t* error) override;
    void ConnectAsNetworkHost(int32_t hostId, Ref<System::String> address, int32_t port, MatchNetworkId network, MatchSourceId source, MatchNodeId node,
                              uint8_t* error) override;
    int32_t ConnectToNetworkPeer(int32_t hostId, Ref<System::String> address, int32_t port, int32_t exceptionConnectionId, int32_t relaySlotId,
                                 MatchNetworkId network, MatchSourceId source, MatchNodeId node, uint8_t* error) override;
    int32_t ConnectEndPoint(int32_t hostId, Ref<TransportEndPoint> endPoint, int32_t exceptionConnectionId, uint8_t* error) override;
    bool DoesEndPointUsePlatformProtocols(Ref<TransportEndPoint> endPoint) override;
    int32_t AddHostWithSimulator(Ref<HostTopology> topology, int32_t minTimeout, int32_t maxTimeout, int32_t port) override;
    bool RemoveHost(int32_t hostId) override;
    bool Send(int32_t hostId, int32_t connectionId, int32_t channelId, Ref<ByteArray> buffer, int32_t size, uint8_t* error) override;
    TransportEventKind ReceiveFromHost(int32_t hostId, int32_t* connectionId, int32_t* channelId, Ref<ByteArray> buffer, int32_t bufferSize,
                                       int32_t* receivedSize, uint8_t* error) override;
    TransportEventKind ReceiveRelayEventFromHost(int32_t hostId, uint8_t* error) override;
    void GetConnectionInfo(int32_t hostId, int32_t connectionId, Ref<System::String>* address, int32_t* port, MatchNetworkId* network, MatchNodeId* dstNode,
                           uint8_t* error) override;
    bool Disconnect(int32_t hostId, int32_t connectionId, uint8_t* error) override;
    void SetBroadcastCredentials(int32_t hostId, int32_t key, int32_t version, int32_t subversion, uint8_t* error) override;
    bool StartBroadcastDiscovery(int32_t hostId, int32_t broadcastPort, int32_t key, int32_t version, int32_t subversion, Ref<ByteArray> buffer,
                                 int32_t size, int32_t timeout, uint8_t* error) override;
    void GetBroadcastConnectionInfo(int32_t hostId, Ref<System::String>* address, int32_t* port, uint8_t* error) override;
    void GetBroadcastConnectionMessage(int32_t hostId, Ref<ByteArray> buffer, int32_t bufferSize, int32_t* receivedSize, uint8_t* error) override;
    void StopBroadcastDiscovery() override;
};
} // namespace NuvroEngine::Networking
