#pragma once
// The script face of the transport (NuvroEngine.Networking.NetworkTransport): starting it,
// hosts, connections, messages and broadcast discovery. Most members forward to one
// internal call; the script side checks the arguments first, checks a topology's packet
// sizes against the global maximum, builds the configurations' mirrors for the call,
// probes the port of a web-socket host, and decodes the two platform end-point forms.
// Error bytes: 0 success, 1 an unknown or removed host, the others the transport's.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/NetworkingModule/MatchRecords.h"
#include "ScriptApi/NetworkingModule/TransportConfig.h"

namespace NuvroEngine::Networking
{
using ByteArray = ScriptRuntime::Array<uint8_t>;

enum class TransportEventKind : int32_t
{
    DataEvent = 0,
    ConnectEvent = 1,
    DisconnectEvent = 2,
    Nothing = 3,
    BroadcastEvent = 4,
};

// An end point of the platform's socket layer. Two forms are known by their class: a
// serialized socket address (a length byte, a family byte, then the address), and a
// platform handle form whose bytes name a socket address record of the platform layer.
class TransportEndPoint : public ScriptRuntime::Object
{
public:
    // The address family code of the class library (2 IPv4, 23 IPv6).
    int32_t addressFamily() const { return m_AddressFamily; }
    // The serialized address; a copy.
    Ref<ByteArray> Serialize();

    int32_t m_AddressFamily;
    Ref<ByteArray> m_Address;
};

class SocketAddressEndPoint final : public TransportEndPoint
{
public:
    void ctor(Ref<ByteArray> address);
};

class PlatformHandleEndPoint final : public TransportEndPoint
{
public:
    void ctor(Ref<ByteArray> address);
};

inline constexpr char kSocketAddressEndPointClass[] = "NuvroEngine.Networking.SocketAddressEndPoint";
inline constexpr char kPlatformHandleEndPointClass[] = "NuvroEngine.Networking.PlatformHandleEndPoint";
// Bytes 2 to 5 of a platform handle end point.
inline constexpr uint8_t kPlatformHandleSignature[4] = {'N', 'V', 'R', 'O'};
// The wait of the port probe before a web-socket host, in milliseconds.
inline constexpr int kPortProbeTimeoutMilliseconds = 500;

class NetworkTransport : public ScriptRuntime::Object
{
public:
    static void InitializeClass();
    static void InitializeClassWithConfig(Ref<GlobalConfig> config);
    static bool IsStarted();
    static int32_t GetMaxPacketSize();

    static int32_t AddHost(Ref<HostTopology> topology, int32_t port, Ref<System::String> ip);
    static int32_t AddHost(Ref<HostTopology> topology, int32_t port) { return AddHost(std::move(topology), port, nullptr); }
    static int32_t AddHost(Ref<HostTopology> topology) { return AddHost(std::move(topology), 0, nullptr); }
    static int32_t AddHostWithSimulator(Ref<HostTopology> topology, int32_t minTimeout, int32_t maxTimeout, int32_t port);
    static int32_t AddHostWithSimulator(Ref<HostTopology> topology, int32_t minTimeout, int32_t maxTimeout, int32_t port, Ref<System::String> ip);
    static int32_t AddWsHost(Ref<HostTopology> topology, int32_t port, Ref<System::String> ip);
    static int32_t AddWsHost(Ref<HostTopology> topology, int32_t port) { return AddWsHost(std::move(topology), port, nullptr); }
    static bool RemoveHost(int32_t hostId);

    static int32_t Connect(int32_t hostId, Ref<System::String> address, int32_t port, int32_t exceptionConnectionId, uint8_t* error);
    static int32_t ConnectWithSimulator(int32_t hostId, Ref<System::String> address, int32_t port, int32_t exceptionConnectionId, uint8_t* error,
                                        Ref<ConnectionSimulatorConfig> conf);
    static int32_t ConnectEndPoint(int32_t hostId, Ref<TransportEndPoint> endPoint, int32_t exceptionConnectionId, uint8_t* error);
    static bool EndPointUsesPlatformProtocols(Ref<TransportEndPoint> endPoint);
    static void ConnectAsNetworkHost(int32_t hostId, Ref<System::String> address, int32_t port, Match::MatchNetworkId network, Match::MatchSourceId source,
                                     Match::MatchNodeId node, uint8_t* error);
    static int32_t ConnectToNetworkPeer(int32_t hostId, Ref<System::String> address, int32_t port, int32_t exceptionConnectionId, int32_t relaySlotId,
                                        Match::MatchNetworkId network, Match::MatchSourceId source, Match::MatchNodeId node, int32_t bytesPerSecond,
                                        float bucketSizeFactor, uint8_t* error);
    static int32_t ConnectToNetworkPeer(int32_t hostId, Ref<System::String> address, int32_t port, int32_t exceptionConnectionId, int32_t relaySlotId,
                                        Match::MatchNetworkId network, Match::MatchSourceId source, Match::MatchNodeId node, uint8_t* error);
    static TransportEventKind ReceiveRelayEventFromHost(int32_t hostId, uint8_t* error);
    static bool Disconnect(int32_t hostId, int32_t connectionId, uint8_t* error);
    static void GetConnectionInfo(int32_t hostId, int32_t connectionId, Ref<System::String>* address, int32_t* port, Match::MatchNetworkId* network,
                                  Match::MatchNodeId* dstNode, uint8_t* error);

    // The buffer is borrowed for the call: a send takes no counted reference of its own.
    static bool Send(int32_t hostId, int32_t connectionId, int32_t channelId, const Ref<ByteArray>& buffer, int32_t size, uint8_t* error);
    static TransportEventKind ReceiveFromHost(int32_t hostId, int32_t* connectionId, int32_t* channelId, Ref<ByteArray> buffer, int32_t bufferSize,
                                              int32_t* receivedSize, uint8_t* error);

    static bool StartBroadcastDiscovery(int32_t hostId, int32_t broadcastPort, int32_t key, int32_t version, int32_t subversion, Ref<ByteArray> buffer,
                                        int32_t size, int32_t timeout, uint8_t* error);
    static void StopBroadcastDiscovery();
    static void SetBroadcastCredentials(int32_t hostId, int32_t key, int32_t version, int32_t subversion, uint8_t* error);
    static void GetBroadcastConnectionInfo(int32_t hostId, Ref<System::String>* address, int32_t* port, uint8_t* error);
    static void GetBroadcastConnectionMessage(int32_t hostId, Ref<ByteArray> buffer, int32_t bufferSize, int32_t* receivedSize, uint8_t* error);

    // Raises when the default or a special configuration's packet exceeds the global maximum.
    static void CheckTopology(Ref<HostTopology> topology);
    // Whether something accepts TCP connections on the port (a null address is the local one).
    static bool IsPortOpen(Ref<System::String> ip, int32_t port);
};
} // namespace NuvroEngine::Networking
