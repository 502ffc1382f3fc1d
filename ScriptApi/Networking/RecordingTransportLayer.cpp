/*
 * Plays the transport for tests without opening a socket. The overrides first append a line of
 * text to m_Calls, so both the calls and their order can be checked. Incoming traffic waits in
 * m_Events, from which ReceiveFromHost takes one event per call. A broadcast needs two steps:
 * ReceiveFromHost parks it in m_CurrentBroadcast, and the GetBroadcastConnection methods then read
 * it from there. Host and connection ids are logged or echoed but not checked against earlier
 * calls.
 */
#include "ScriptApi/Networking/RecordingTransportLayer.h"

#include <algorithm>
#include <cstring>

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace NuvroEngine::Networking
{
// The short form puts the event on channel 0 with a zero error byte.
void RecordingTransportLayer::QueueEvent(TransportEventKind kind, int32_t connectionId, std::vector<uint8_t> bytes)
{
    m_Events.push_back(Event{kind, connectionId, 0, std::move(bytes), std::string(), 0, 0});
}

// The reported size stays 0 because it is read for broadcasts alone; for other events
// ReceiveFromHost works out the size from the bytes.
void RecordingTransportLayer::QueueEvent(TransportEventKind kind, int32_t connectionId, int32_t channelId, std::vector<uint8_t> bytes, uint8_t error)
{
    m_Events.push_back(Event{kind, connectionId, channelId, std::move(bytes), std::string(), 0, error});
}

void RecordingTransportLayer::QueueBroadcast(const std::string& senderAddress, std::vector<uint8_t> bytes)
{
    // The size is taken before the move below, since bytes is left empty once the event owns its
    // contents.
    const int32_t size = static_cast<int32_t>(bytes.size());
    m_Events.push_back(Event{TransportEventKind::BroadcastEvent, 0, 0, std::move(bytes), senderAddress, size, 0});
}

void RecordingTransportLayer::QueueOversizeBroadcast(const std::string& senderAddress, int32_t size)
{
    // With no bytes and a nonzero size, GetBroadcastConnectionMessage reports the size and copies
    // nothing, even into a buffer that would be large enough.
    m_Events.push_back(Event{TransportEventKind::BroadcastEvent, 0, 0, {}, senderAddress, size, 0});
}

int RecordingTransportLayer::CountCalls(const std::string& prefix) const
{
    // rfind from position 0 matches at the start of the line only. Names that share a beginning
    // are counted together: "Connect" also counts "ConnectWithSimulator", while "Connect host"
    // does not, and "Send host 1" also counts host 10.
    return static_cast<int>(std::count_if(m_Calls.begin(), m_Calls.end(), [&](const std::string& call) { return call.rfind(prefix, 0) == 0; }));
}

void RecordingTransportLayer::Init()
{
    m_Calls.push_back("Init");
    m_Started = true;
}

void RecordingTransportLayer::Init(Ref<GlobalConfig>)
{
    // The config is ignored, but the different text shows which overload ran. A count of "Init"
    // includes both.
    m_Calls.push_back("Init config");
    m_Started = true;
}

bool RecordingTransportLayer::IsStarted()
{
    // Even this query is logged, so a test that compares the whole call list has to expect it.
    m_Calls.push_back("IsStarted");
    return m_Started;
}

int32_t RecordingTransportLayer::AddHost(Ref<HostTopology>, int32_t port, Ref<System::String> ip)
{
    // A null ip is logged as "none", which keeps it apart from an empty string.
    m_Calls.push_back("AddHost port " + std::to_string(port) + " ip " + (ip.Get() != nullptr ? ip->ToUtf8() : std::string("none")));
    // The three ways to add a host share one counter, so ids run 0, 1, 2 across them. A failure
    // answers -1 and uses up no id.
    return m_AddHostFails ? -1 : m_NextHostId++;
}

int32_t RecordingTransportLayer::AddWebsocketHost(Ref<HostTopology>, int32_t port, Ref<System::String>)
{
    m_Calls.push_back("AddWebsocketHost port " + std::to_string(port));
    return m_AddHostFails ? -1 : m_NextHostId++;
}

int32_t RecordingTransportLayer::ConnectWithSimulator(int32_t hostId, Ref<System::String> address, int32_t port, int32_t, uint8_t* error,
                                                      Ref<ConnectionSimulatorConfig> simulator)
{
    // "none" marks a null simulator, while one with all values zero is logged as "0 0 0 0 0".
    std::string values = "none";
    if (simulator.Get() != nullptr)
        values = std::to_string(simulator->MinDelay1) + " " + std::to_string(simulator->MaxDelay1) + " " + std::to_string(simulator->MinDelay2) + " " +
                 std::to_string(simulator->MaxDelay2) + " " + std::to_string(simulator->PacketLossPercentage);
    m_Calls.push_back("ConnectWithSimulator host " + std::to_string(hostId) + " port " + std::to_string(port) + " address " +
                      System::String::Utf8Of(address) + " simulator " + values);
    *error = m_ConnectError;
    // The id and the error byte are set separately, so a test can pair a nonzero error with a
    // valid-looking connection id.
    return m_ConnectResult;
}

int32_t RecordingTransportLayer::Connect(int32_t hostId, Ref<System::String> address, int32_t port, int32_t, uint8_t* error)
{
    m_Calls.push_back("Connect host " + std::to_string(hostId) + " port " + std::to_string(port) + " address " + System::String::Utf8Of(address));
    *error = m_ConnectError;
    return m_ConnectResult;
}

// This call and the two connects below report no error and do not consult m_ConnectError, which
// serves Connect and ConnectWithSimulator.
void RecordingTransportLayer::ConnectAsNetworkHost(int32_t hostId, Ref<System::String>, int32_t, MatchNetworkId, MatchSourceId, MatchNodeId, uint8_t* error)
{
    m_Calls.push_back("ConnectAsNetworkHost host " + std::to_string(hostId));
    *error = 0;
}

int32_t RecordingTransportLayer::ConnectToNetworkPeer(int32_t hostId, Ref<System::String>, int32_t, int32_t, int32_t, MatchNetworkId, MatchSourceId,
                                                      MatchNodeId, uint8_t* error)
{
    m_Calls.push_back("ConnectToNetworkPeer host " + std::to_string(hostId));
    *error = 0;
    // The id is fixed at 1 and does not follow m_ConnectResult.
    return 1;
}

int32_t RecordingTransportLayer::ConnectEndPoint(int32_t hostId, Ref<TransportEndPoint>, int32_t, uint8_t* error)
{
    m_Calls.push_back("ConnectEndPoint host " + std::to_string(hostId));
    *error = 0;
    return 1;
}

bool RecordingTransportLayer::DoesEndPointUsePlatformProtocols(Ref<TransportEndPoint>)
{
    m_Calls.push_back("DoesEndPointUsePlatformProtocols");
    return false;
}

int32_t RecordingTransportLayer::AddHostWithSimulator(Ref<HostTopology>, int32_t minTimeout, int32_t maxTimeout, int32_t port)
{
    // The two delays follow the port in the text: a port of 7000 with timeouts 20 and 50 gives
    // "port 7000 delays 20 50".
    m_Calls.push_back("AddHostWithSimulator port " + std::to_string(port) + " delays " + std::to_string(minTimeout) + " " + std::to_string(maxTimeout));
    return m_AddHostFails ? -1 : m_NextHostId++;
}

bool RecordingTransportLayer::RemoveHost(int32_t hostId)
{
    m_Calls.push_back("RemoveHost " + std::to_string(hostId));
    // Removal succeeds for any id, including one that was not handed out, and does not give the id
    // back to the counter.
    return true;
}

bool RecordingTransportLayer::Send(int32_t hostId, int32_t connectionId, int32_t channelId, Ref<ByteArray> buffer, int32_t size, uint8_t* error)
{
    // The attempt is logged before its outcome is decided, so counting "Send" lines gives the
    // tries and m_Sent gives the accepted packets.
    m_Calls.push_back("Send host " + std::to_string(hostId) + " connection " + std::to_string(connectionId) + " channel " + std::to_string(channelId) +
                      " size " + std::to_string(size));
    *error = m_SendError;
    // A packet counts as sent when the result is true and the error byte is zero. With true and
    // error 4 the caller still gets true, but no packet is kept. The bytes are copied so that the
    // caller can reuse its buffer, and size must lie within that buffer.
    if (m_SendResult && m_SendError == 0)
        m_Sent.push_back(SentPacket{hostId, connectionId, channelId, std::vector<uint8_t>(buffer->begin(), buffer->begin() + size)});
    return m_SendResult;
}

TransportEventKind RecordingTransportLayer::ReceiveFromHost(int32_t hostId, int32_t* connectionId, int32_t* channelId, Ref<ByteArray> buffer,
                                                            int32_t bufferSize, int32_t* receivedSize, uint8_t* error)
{
    m_Calls.push_back("ReceiveFromHost " + std::to_string(hostId));
    *error = 0;
    // With nothing queued, the error byte is the only output written; the ids and the size stay as
    // the caller had them.
    if (m_Events.empty())
        return TransportEventKind::Nothing;
    // The event is moved out before pop_front destroys the queue's copy.
    Event event = std::move(m_Events.front());
    m_Events.pop_front();
    *connectionId = event.connectionId;
    *channelId = event.channelId;
    *error = event.error;
    // A broadcast gives no bytes here. Its sender and message are fetched with separate calls, and
    // they stay available until the next broadcast replaces them.
    if (event.kind == TransportEventKind::BroadcastEvent)
    {
        *receivedSize = 0;
        m_CurrentBroadcast = std::move(event);
        return TransportEventKind::BroadcastEvent;
    }
    // An event longer than the buffer is cut, and the rest is lost because the event has already
    // left the queue: 100 bytes into a buffer of 64 copy and report 64.
    const int32_t count = std::min<int32_t>(bufferSize, static_cast<int32_t>(event.bytes.size()));
    // Events without data, such as a plain connect, skip the copy, so the buffer is not touched.
    if (count > 0)
        std::memcpy(buffer->begin(), event.bytes.data(), static_cast<size_t>(count));
    *receivedSize = count;
    return event.kind;
}

TransportEventKind RecordingTransportLayer::ReceiveRelayEventFromHost(int32_t hostId, uint8_t* error)
{
    m_Calls.push_back("ReceiveRelayEventFromHost " + std::to_string(hostId));
    *error = 0;
    // Relay events are not simulated; the events a test queues come out through ReceiveFromHost
    // alone.
    return TransportEventKind::Nothing;
}

void RecordingTransportLayer::GetConnectionInfo(int32_t hostId, int32_t connectionId, Ref<System::String>* address, int32_t* port, MatchNetworkId*,
                                                MatchNodeId*, uint8_t* error)
{
    // The answer is the same for every connection. The network and node outputs are not written,
    // so the caller keeps whatever it put there.
    m_Calls.push_back("GetConnectionInfo host " + std::to_string(hostId) + " connection " + std::to_string(connectionId));
    *address = System::String::New("127.0.0.1");
    *port = 0;
    *error = 0;
}

bool RecordingTransportLayer::Disconnect(int32_t hostId, int32_t connectionId, uint8_t* error)
{
    m_Calls.push_back("Disconnect host " + std::to_string(hostId) + " connection " + std::to_string(connectionId));
    *error = 0;
    // No disconnect event follows from this call; a test that needs one queues it itself.
    return true;
}

void RecordingTransportLayer::SetBroadcastCredentials(int32_t hostId, int32_t key, int32_t version, int32_t subversion, uint8_t* error)
{
    m_Calls.push_back("SetBroadcastCredentials host " + std::to_string(hostId) + " key " + std::to_string(key) + " version " + std::to_string(version) +
                      " subversion " + std::to_string(subversion));
    *error = 0;
}

bool RecordingTransportLayer::StartBroadcastDiscovery(int32_t hostId, int32_t broadcastPort, int32_t key, int32_t version, int32_t subversion,
                                                      Ref<ByteArray>, int32_t size, int32_t timeout, uint8_t* error)
{
    // Of the broadcast message only the size is logged; its bytes are not kept.
    m_Calls.push_back("StartBroadcastDiscovery host " + std::to_string(hostId) + " port " + std::to_string(broadcastPort) + " key " + std::to_string(key) +
                      " version " + std::to_string(version) + " subversion " + std::to_string(subversion) + " size " + std::to_string(size) + " interval " +
                      std::to_string(timeout));
    *error = m_BroadcastFails ? 3 : 0;
    // The result agrees with the error byte: a failing start gives false and 3, a working one true
    // and 0.
    return !m_BroadcastFails;
}

void RecordingTransportLayer::GetBroadcastConnectionInfo(int32_t hostId, Ref<System::String>* address, int32_t* port, uint8_t* error)
{
    // The host id goes into the log and does not select a broadcast; the sender is that of the
    // last one received.
    m_Calls.push_back("GetBroadcastConnectionInfo " + std::to_string(hostId));
    *address = System::String::New(m_CurrentBroadcast.senderAddress);
    *port = 47777;
    *error = 0;
}

void RecordingTransportLayer::GetBroadcastConnectionMessage(int32_t hostId, Ref<ByteArray> buffer, int32_t bufferSize, int32_t* receivedSize,
                                                            uint8_t* error)
{
    m_Calls.push_back("GetBroadcastConnectionMessage " + std::to_string(hostId));
    *error = 0;
    *receivedSize = m_CurrentBroadcast.reportedSize;
    // Like the transport: a message the buffer cannot hold is not copied at all.
    if (m_CurrentBroadcast.reportedSize > bufferSize || m_CurrentBroadcast.bytes.empty())
        return;
    // QueueBroadcast made the reported size equal to the byte count, so the size check above also
    // bounds this copy.
    std::memcpy(buffer->begin(), m_CurrentBroadcast.bytes.data(), m_CurrentBroadcast.bytes.size());
}

void RecordingTransportLayer::StopBroadcastDiscovery()
{
    // Queued events and the current broadcast are kept, so a test can still receive them after
    // stopping.
    m_Calls.push_back("StopBroadcastDiscovery");
}
} // namespace NuvroEngine::Networking

// Makes the class known to the script runtime as a transport layer. The body is empty because it
// exposes no fields or methods of its own.
NUVRO_SCRIPT_CLASS(NuvroEngine::Networking::RecordingTransportLayer, NuvroEngine::Networking::NetworkTransportLayer, "Tests.dll", "Tests",
                   "RecordingTransportLayer")
{
}
