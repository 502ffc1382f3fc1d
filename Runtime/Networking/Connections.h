#pragma once
// The connection slots of one host and their life: slot allocation, the connect handshake
// with its retries, version and configuration checks, pings with round-trip time, clock
// offset and rates, the bandwidth the pings adjust, time-outs and the ways a connection
// ends.
//
// Slot 0 is never a connection; slots 1 to S use the host's special configurations in
// order, the others its default one. The user thread calls Connect, Disconnect and
// TakeConnectionEvent; the reactor side (HandleRequests, HandleSystemPacket, RunTimers)
// does the protocol. Each side moves the state word as the protocol says; requests travel
// to the reactor side and events back through locked queues. Times are milliseconds.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "Runtime/Networking/ConnectionBandwidth.h"
#include "Runtime/Networking/DeliveryWindows.h"
#include "Runtime/Networking/NNETConfiguration.h"
#include "Runtime/Networking/NNetTypes.h"
#include "Runtime/Networking/PacketFormat.h"
#include "Runtime/Networking/TimerWheel.h"

namespace NNET
{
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

struct Connection
{
    // Shared by both sides.
    uint16_t id = 0;
    std::atomic<int32_t> state{kConnectionFree};
    uint16_t session = 0;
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

    bool WaitsInTimerList() const { return timer.entry.IsLinked(); }
};

enum ConnectionEventKind : uint8_t
{
    kConnectionEventNone,
    kConnectionEventConnect,
    kConnectionEventDisconnect,
};

struct ConnectionEvent
{
    ConnectionEventKind kind = kConnectionEventNone;
    uint16_t connectionId = 0;
    uint8_t error = 0;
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
    // The next connect or disconnect event for the user; kind none when there is none.
    ConnectionEvent TakeConnectionEvent();

    // Reactor side.
    void HandleRequests(uint32_t now);
    // A system packet sorted by ClassifyReceivedPacket, from the source address.
    void HandleSystemPacket(const ReceivedPacketClass& sorted, const uint8_t* packet, size_t length, const uint8_t* source,
                            int32_t sourceLength, uint32_t now);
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
    uint16_t AllocateSlot(uint16_t specialId, uint32_t now);
    void ResetSlot(Connection& connection, uint32_t now);
    void PostRequest(Connection& connection);
    void QueueEvent(Connection& connection);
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
    uint32_t m_TimerNow = 0;

    std::mutex m_RequestLock;
    std::deque<Request> m_Requests;
    std::mutex m_EventLock;
    std::deque<uint16_t> m_Events;
};
} // namespace NNET
