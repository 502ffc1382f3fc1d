#pragma once
// The client side of one connection to a server: its own transport host, a connect by
// address (with a host-name look-up when the address is no IP text), by end point or
// through a relay, and a per-frame poll that turns transport events into the connect (32),
// disconnect (33) and error (34) messages and hands data to the connection. Every client
// of the process is kept in a class-wide list that the package's update runs once a frame.

#include <cstdint>
#include <memory>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/Networking/NetworkHandlerTable.h"
#include "ScriptApi/Networking/NetworkTransportLayer.h"
#include "ScriptApi/NetworkingModule/TransportConfig.h"

namespace NuvroEngine::Networking
{
class NetworkConnection;
class NetworkNameLookup;
class NetworkReader;
class ScriptChannelListMessage;

enum class ConnectState : int32_t
{
    None = 0,
    Resolving = 1,
    Resolved = 2,
    Connecting = 3,
    Connected = 4,
    Disconnected = 5,
    Failed = 6,
};

class NetworkClient : public ScriptRuntime::Object
{
public:
    using ClientList = System::Collections::Generic::List<Ref<NetworkClient>>;
    using ConnectionFactory = Ref<NetworkConnection> (*)();
    static constexpr int32_t kReceiveBufferSize = 65535;
    // Transport events taken per client and frame.
    static constexpr int32_t kMaxEventsPerUpdate = 500;
    // The error code of a failed look-up or end-point connect.
    static constexpr int32_t kConnectFailedError = 11;
    // The error code of a connect the transport refused without naming an error.
    static constexpr uint8_t kRefusedConnectError = 2;
    // The engine platform whose addresses are used as given.
    static constexpr int32_t kAddressAsGivenPlatform = 17;

    void ctor();

    bool Configure(Ref<ConnectionConfig> config, int32_t maxConnections);
    bool Configure(Ref<HostTopology> topology);

    void Connect(Ref<System::String> serverIp, int32_t serverPort);
    void ConnectWithSimulator(Ref<System::String> serverIp, int32_t serverPort, int32_t latency, float packetLoss);
    void Connect(Ref<TransportEndPoint> endPoint);
    void Connect(Ref<System::String> relayAddress, int32_t relayPort, MatchNetworkId networkId, MatchNodeId nodeId);
    bool ReconnectToNewHost(Ref<System::String> serverIp, int32_t serverPort);
    virtual void Disconnect();
    virtual void Update();
    void Shutdown();

    bool Send(int16_t msgType, Ref<NetworkMessageBase> msg);
    void RegisterHandler(int16_t msgType, Ref<NetworkMessageCallback> handler);
    void RegisterSystemHandler(int16_t msgType, Ref<NetworkMessageCallback> handler);
    void SetHandlers(Ref<NetworkConnection> conn);

    // Connections are made by the factory, a new NetworkConnection unless set.
    template<typename Connection>
    void SetNetworkConnectionClass()
    {
        m_ConnectionFactory = [] { return Ref<NetworkConnection>(ScriptRuntime::New<Connection>()); };
    }

    bool isConnected() const { return m_ConnectState == ConnectState::Connected; }
    ConnectState connectState() const { return m_ConnectState; }
    Ref<NetworkConnection> connection() const { return m_Connection; }
    Ref<NetworkHandlerTable> handlerTable() const { return m_HandlerTable; }
    Ref<NetworkHandlerTable::HandlerDictionary> handlers() const { return m_HandlerTable->GetHandlers(); }
    Ref<HostTopology> hostTopology() const { return m_HostTopology; }
    int32_t hostId() const { return m_HostId; }
    int32_t hostPort() const { return m_HostPort; }
    // Outside 0 to 65535 raises an argument error.
    void set_hostPort(int32_t value);
    int32_t numChannels() const;
    Ref<System::String> serverIp() const { return m_ServerIp; }
    int32_t serverPort() const { return m_ServerPort; }
    int32_t clientConnectionId() const { return m_ClientConnectionId; }
    Ref<System::String> requestedServerHost() const { return m_RequestedServerHost; }
    Ref<TransportEndPoint> remoteEndPoint() const { return m_RemoteEndPoint; }
    bool useSimulator() const { return m_UseSimulator; }
    int32_t simulatedLatency() const { return m_SimulatedLatency; }
    float packetLoss() const { return m_PacketLoss; }

    static Ref<ClientList> allClients();
    static bool active() { return s_Active; }
    static void SetActive(bool state);
    static void UpdateClients();
    static void OnScriptListCheck(Ref<NetworkMessage> netMsg);

    static void ResetForTests();

    Ref<NetworkHandlerTable> m_HandlerTable;
    Ref<NetworkConnection> m_Connection;
    Ref<HostTopology> m_HostTopology;
    Ref<ByteArray> m_ReceiveBuffer;
    Ref<NetworkReader> m_ReceiveReader;
    Ref<System::String> m_ServerIp;
    Ref<System::String> m_RequestedServerHost;
    Ref<TransportEndPoint> m_RemoteEndPoint;
    int32_t m_HostPort;
    int32_t m_ServerPort;
    int32_t m_HostId;
    int32_t m_ClientConnectionId;
    int32_t m_SimulatedLatency;
    float m_PacketLoss;
    bool m_UseSimulator;
    ConnectState m_ConnectState;
    ConnectionFactory m_ConnectionFactory;
    // The look-up in flight; its worker writes only the record.
    std::shared_ptr<NetworkNameLookup> m_Lookup;

    static Ref<ClientList> s_AllClients;
    static bool s_Active;
    static Ref<ScriptChannelListMessage> s_ScriptChannelList;

protected:
    void PrepareForConnect(bool usePlatformSpecificProtocols);
    void GenerateError(int32_t error);
    void MakeConnection();

private:
    // State 2 when the address needs no look-up (steps taken by both connects).
    bool UseAddressAsGiven(const Ref<System::String>& serverIp, bool acceptIpv6);
    void StartLookup(const Ref<System::String>& serverIp);
    void TakeLookupResult();
    void ContinueConnect();
    bool ReceiveEvents();
};
} // namespace NuvroEngine::Networking
