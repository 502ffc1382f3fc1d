#pragma once
// Test support: a transport layer that records every call ("Send host 1 connection 2
// channel 0 size 30") and answers from what the test queued: the events and their bytes
// ReceiveFromHost hands out, the broadcasts, the host ids AddHost gives and the results
// of a send or a connect. The packets sent are kept whole.

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "ScriptApi/Networking/NetworkTransportLayer.h"

namespace NuvroEngine::Networking
{
class RecordingTransportLayer : public NetworkTransportLayer
{
public:
    struct Event
    {
        TransportEventKind kind;
        int32_t connectionId;
        int32_t channelId;
        std::vector<uint8_t> bytes;
        // For a broadcast: the sender and the size the transport reports.
        std::string senderAddress;
        int32_t reportedSize;
        // The error byte the transport reports with the event.
        uint8_t error;
    };
    struct SentPacket
    {
        int32_t hostId;
        int32_t connectionId;
        int32_t channelId;
        std::vector<uint8_t> bytes;
    };

    void QueueEvent(TransportEventKind kind, int32_t connectionId = 0, std::vector<uint8_t> bytes = {});
    void QueueEvent(TransportEventKind kind, int32_t connectionId, int32_t channelId, std::vector<uint8_t> bytes, uint8_t error);
    void QueueBroadcast(const std::string& senderAddress, std::vector<uint8_t> bytes);
    // A broadcast the transport did not copy: it reports the size only.
    void QueueOversizeBroadcast(const std::string& senderAddress, int32_t size);
    int CountCalls(const std::string& prefix) const;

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

    std::vector<std::string> m_Calls;
    std::deque<Event> m_Events;
    std::vector<SentPacket> m_Sent;
    bool m_Started = false;
    int32_t m_NextHostId = 0;
    bool m_AddHostFails = false;
    bool m_BroadcastFails = false;
    // What the next sends answer: the result and the error byte.
    bool m_SendResult = true;
    uint8_t m_SendError = 0;
    // What the connects answer: the connection id and the error byte.
    int32_t m_ConnectResult = 1;
    uint8_t m_ConnectError = 0;

private:
    Event m_CurrentBroadcast{};
};
} // namespace NuvroEngine::Networking
