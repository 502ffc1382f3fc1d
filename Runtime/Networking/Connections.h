#pragma once
// The connection slots of one host and their life: slot allocation, the connect handshake
// with its retries, version and configuration checks, pings with round-trip time, clock
// offset and rates, the bandwidth the pings adjust, time-outs and the ways a connection
// ends.
//
// Slot 0 is never a connection; slots 1 to S use the host's special configurations in
// order, the others its default one. The user thread calls Connect, Disconnect, Send,
// NotifySend and Receive; the reactor side (HandleRequests, HandleSystemPacket,
// HandleUserPacket, RunTimers) does the protocol. Each side moves the state word as the protocol says; requests travel
// to the reactor side and events back through locked queues. Times are milliseconds.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Networking/ConnectionBandwidth.h"
#include "Runtime/Networking/DeliveryWindows.h"
#include "Runtime/Networking/NNETConfiguration.h"
#include "Runtime/Networking/NNetTypes.h"
#include "Runtime/Networking/PacketFormat.h"
#include "Runtime/Networking/TimerWheel.h"

namespace NNET
{
// The channel byte of a connection event.
inline constexpr uint8_t kConnectionEventChannel = 255;

enum NetworkEventType : int32_t
{
    kNetworkEventData = 0,
    kNetworkEventConnect = 1,
    kNetworkEventDisconnect = 2,
    kNetworkEventNothing = 3,
    kNetworkEventBroadcast = 4,
};

enum ConnectionState : int32_t
{
    kConnectionReserved = 0,
    kConnectionFree = 1,
    kConnectionDisconnectRequested = 2,
    kConnectionClosed = 3,
    kConnectionConnecting = 4,
    kConnectionEstablished = 8,
    kConnectionConnected = 12,
    kConnectionAccepted = 20,
    kConnectionClosing = 32,
    kConnectionClosingAcknowledged = 64,
};

inline constexpr uint8_t kProtocolLevelCurrent = 2;
// A level that allows no fall-back; also the level of a connection after reset.
inline constexpr uint8_t kProtocolLevelNone = 3;

// The version and protocol level a peer may ask to fall back to.
struct CompatibilityEntry
{
    uint32_t version = kLibraryVersion;
    uint8_t level = kProtocolLevelCurrent;
};

// Where the connections' datagrams go: the host's socket, or a test's link.
class DatagramSink
{
public:
    virtual bool SendDatagram(const uint8_t* address, int32_t addressLength, const uint8_t* bytes, size_t size) = 0;

protected:
    ~DatagramSink() = default;
};

struct ConnectionTimer
{
    TimerEntry entry;  // first, so the entry leads back to its timer
    uint16_t connection = 0;
};

// A message the user queued, or a marker standing for a latest-only channel's newest one.
struct OutgoingMessage
{
    uint8_t channel = 0;
    bool marker = false;
    std::vector<uint8_t> bytes;
};

// A received message or connection event waiting for the user. The bytes of a data event
// are its payload, or for a combined one its length-prefixed sub-messages from offset on.
struct ReceivedEvent
{
    uint16_t connection = 0;
    uint16_t session = 0;
    uint8_t channel = kConnectionEventChannel;
    bool combined = false;
    bool marker = false;
    std::vector<uint8_t> bytes;
    size_t offset = 0;
};

// A reliable unit or self-acknowledged message sent and waiting for its acknowledgement,
// with its bytes as sent, for resending.
struct ReliableUnit;
struct UnitTimer
{
    TimerEntry entry;  // first, so the entry leads back to its unit
    ReliableUnit* unit = nullptr;
};

struct ReliableUnit
{
    UnitTimer timer;
    uint16_t connection = 0;
    bool allCost = false;
    bool queuedForResend = false;
    std::vector<uint8_t> bytes;
};

struct ChannelRecord
{
    uint8_t flags = 0;  // the kind's QosFlags
    uint8_t sendSequence = 0;
    uint8_t lastAccepted = 0;
    // Latest-only channels: the newest unsent message (user side fills it) and the newest
    // undelivered one (reactor side fills it), each exchanged under the lock.
    std::mutex latestLock;
    std::unique_ptr<OutgoingMessage> latestUnsent;
    std::unique_ptr<ReceivedEvent> latestUndelivered;
    // Sequenced reliable channels: messages that arrived ahead, by distance from start.
    std::vector<std::unique_ptr<ReceivedEvent>> reorder;
    size_t reorderStart = 0;
    uint8_t expectedSequence = 1;
};

struct Connection
{
    // Shared by both sides.
    uint16_t id = 0;
    std::atomic<int32_t> state{kConnectionFree};
    std::atomic<uint16_t> session{0};  // the reactor side compares it with requests
    uint8_t error = 0;
    const RuntimeConnectionConfig* config = nullptr;

    // The reactor side's.
    uint16_t peerId = 0;
    uint16_t peerSession = 0;
    uint8_t peerAddress[kPacketAddressAreaSize] = {};
    int32_t peerAddressLength = 0;
    uint8_t protocolLevel = kProtocolLevelNone;
    uint16_t packetCounter = 0;
    uint16_t reliableIdCounter = 0;
    PacketWindow packetWindow;
    PacketLossCounters loss;
    uint32_t lastReceiveTime = 0;
    uint8_t attemptsLeft = 0;
    uint32_t roundTripTime = 0;
    uint32_t minimumRoundTripTime = 0xffffffffu;
    uint32_t peerPingSendTime = 0;  // 0 until a ping arrived
    uint32_t peerPingArrivalTime = 0;
    uint32_t clockOffset = 0;
    uint8_t peerOverflowRate = 0;
    uint8_t peerLossRate = 0;
    ConnectionBandwidth bandwidth;
    // The connect or ping timer: a connection waits in one of the two at a time.
    ConnectionTimer timer;
    ConnectionTimer sendTimer;
    ConnectionTimer acknowledgementTimer;
    // Set to 3 when reliable data arrives; every packet sent counts it down, so that an
    // acknowledgement goes out in up to 3 packets.
    uint8_t acknowledgementCountdown = 0;
    std::deque<ReliableUnit*> resends;
    ReceiveWindow receiveWindow;
    SendWindow sendWindow;
    std::unique_ptr<ChannelRecord[]> channels;
    uint8_t channelCount = 0;
    uint8_t headerLength = kUserPacketHeaderSize;
    // The user's messages, oldest first; the reactor side takes them when it packs.
    std::mutex outgoingLock;
    std::deque<OutgoingMessage> outgoing;

    bool WaitsInTimerList() const { return timer.entry.IsLinked(); }
};

class ConnectionTable
{
public:
    // topology gives the slots and configurations; sink sends the datagrams.
    ConnectionTable(const RuntimeHostTopology& topology, DatagramSink& sink, int addressFamily, uint32_t now,
                    uint32_t minTimerTimeout = 1, uint32_t maxTimerTimeout = 12000);
    ~ConnectionTable();
    ConnectionTable(const ConnectionTable&) = delete;
    ConnectionTable& operator=(const ConnectionTable&) = delete;

    uint16_t SlotCount() const { return m_SlotCount; }
    uint16_t HighestSlot() const { return uint16_t(m_SlotCount - 1); }
    Connection& Slot(uint16_t id) { return m_Connections[id]; }
    void SetCompatibilityEntry(const CompatibilityEntry& entry) { m_Compatibility = entry; }
    // The library's overflow drop rate, which pings report.
    void SetOverflowRate(uint8_t percent) { m_OverflowRate = percent; }

    // User thread. The slot id, or 0 with error set.
    uint16_t Connect(const char* address, uint16_t port, uint16_t specialId, uint8_t& error, uint32_t now);
    uint16_t ConnectToAddress(const uint8_t* address, int32_t length, uint16_t specialId, uint8_t& error, uint32_t now);
    // True when a connected connection is now being closed; else error 2.
    bool Disconnect(uint16_t id, uint8_t& error);
    // Queues a message on a channel of a connected connection; false with error set.
    bool Send(uint16_t id, uint8_t channel, const uint8_t* data, size_t length, uint8_t& error);
    // Asks the reactor side to send what is queued; false with error 2 unless connected.
    bool NotifySend(uint16_t id, uint8_t& error);
    // The next event: data (its bytes copied into buffer), connect, disconnect or nothing.
    // A buffer too small gives error 7 with the needed size in received; the event stays
    // for the next call.
    NetworkEventType Receive(uint16_t& connectionId, uint8_t& channel, uint8_t* buffer, size_t bufferSize, size_t& received, uint8_t& error);

    // Reactor side.
    void HandleRequests(uint32_t now);
    // A system packet sorted by ClassifyReceivedPacket, from the source address.
    void HandleSystemPacket(const ReceivedPacketClass& sorted, const uint8_t* packet, size_t length, const uint8_t* source,
                            int32_t sourceLength, uint32_t now);
    // A datagram from the host's socket: sorted, then handed to the packet's handler.
    void HandleDatagram(const uint8_t* packet, size_t length, const uint8_t* source, int32_t sourceLength, uint32_t now);
    // A user packet sorted by ClassifyReceivedPacket, from the source address.
    void HandleUserPacket(const ReceivedPacketClass& sorted, const uint8_t* packet, size_t length, const uint8_t* source, int32_t sourceLength,
                          uint32_t now);
    // Packs queued messages into packets and sends them; forced sends a packet also when
    // it carries nothing but its header.
    void BuildAndSendPackets(Connection& connection, uint32_t now, bool forced);
    void RunTimers(uint32_t now);
    // Ends a connection from the transport's side (time-outs, malformed data).
    void Drop(Connection& connection);
    void Release(Connection& connection);
    void Establish(Connection& connection, uint16_t packetNumber);

private:
    struct Request
    {
        uint16_t connection;
        uint16_t session;
    };

    const RuntimeConnectionConfig& ConfigOf(uint16_t id) const;
    bool TakeSlot(uint16_t id, uint32_t now);
    uint16_t ReserveSlotToConnect(uint16_t specialId, uint8_t& error, uint32_t now);
    void StartConnecting(Connection& connection);
    // Checks a received packet's number: false when it is dropped (a duplicate, logged with
    // the format, or one too far ahead, which ends the connection).
    bool TakePacketNumber(Connection& connection, uint16_t number, const char* duplicateFormat, PacketNumberCheck& check);
    uint16_t AllocateSlot(uint16_t specialId, uint32_t now);
    void ResetSlot(Connection& connection, uint32_t now);
    void PostRequest(Connection& connection);
    void QueueEvent(Connection& connection);
    void QueueEvent(ReceivedEvent&& event);
    void DeliverMessage(Connection& connection, uint8_t channel, const uint8_t* payload, uint16_t length, bool combined);
    bool SendUserPacket(Connection& connection, std::vector<uint8_t>& packet);
    void ReleaseMessages(Connection& connection);
    void Deliver(Connection& connection, ReceivedEvent&& event);
    uint32_t ResendTimeout(const Connection& connection) const;
    void ScheduleSend(Connection& connection, uint32_t delay, uint32_t now);
    static void OnAcknowledged(void* unit, void* context);
    void ConnectAttempt(Connection& connection, uint32_t now);
    void AcceptRequest(const ReceivedPacketClass& sorted, const uint8_t* packet, size_t length, const uint8_t* source, int32_t sourceLength,
                       uint32_t now);
    void HandleConnectRequest(Connection& connection, const ConnectRequest& request, const uint8_t* source, int32_t sourceLength, uint32_t now);
    void HandleDisconnect(Connection& connection, const uint8_t* packet, size_t length);
    void HandlePing(Connection& connection, const uint8_t* packet, size_t length, uint32_t now);
    void PingTimer(Connection& connection, uint32_t now);
    void SendPing(Connection& connection, uint32_t now);
    void SendDisconnect(const uint8_t* address, int32_t addressLength, uint16_t senderId, uint16_t receiverId, uint16_t session,
                        uint8_t level, uint8_t reason);
    bool Send(const Connection& connection, const uint8_t* bytes, size_t size);
    void Schedule(Connection& connection, TimerListKind list, uint32_t delay, uint32_t now);
    bool VersionMatchesCompatibility(uint32_t version) const;
    static void OnTimer(void* context, TimerListKind list, TimerEntry& entry);

    const RuntimeHostTopology& m_Topology;
    DatagramSink& m_Sink;
    int m_AddressFamily;
    uint16_t m_SlotCount;
    std::unique_ptr<Connection[]> m_Connections;
    TimerWheel m_Timers;
    CompatibilityEntry m_Compatibility;
    uint8_t m_OverflowRate = 0;
    uint32_t m_MinTimerTimeout = 1;
    uint32_t m_TimerNow = 0;

    std::mutex m_RequestLock;
    std::deque<Request> m_Requests;
    std::mutex m_EventLock;
    std::deque<ReceivedEvent> m_Events;
    std::unique_ptr<ReceivedEvent> m_Current;
};
} // namespace NNET
