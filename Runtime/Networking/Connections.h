#pragma once
// The connection slots of one host and their life: slot allocation, the connect handshake
// with its retries, version and configuration checks, pings with round-trip time, clock
// offset and rates, the bandwidth the pings adjust, time-outs and the ways a connection
// ends.
//
// Slot 0 is never a connection; slots 1 to S use the host's special configurations in
// order, the others its default one. The user thread calls Connect, Disconnect, Send,
// NotifySend and Receive; the reactor side (HandleRequests, HandleSystemPacket,
// HandleUserPacket and the timers) does the protocol. Each side moves the state word as the
// protocol says. Requests travel to the reactor side through the command queue of the
// connection's worker record, whose timer wheel also holds the connection's timers;
// messages and events are records of the host's event pools, with their bytes in packet
// buffers of the library's buses, and cross between the threads through single-producer
// queues. Times are milliseconds.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Networking/ConnectionBandwidth.h"
#include "Runtime/Networking/DeliveryWindows.h"
#include "Runtime/Networking/MessageBus.h"
#include "Runtime/Networking/NNETConfiguration.h"
#include "Runtime/Networking/NNetTypes.h"
#include "Runtime/Networking/PacketFormat.h"
#include "Runtime/Networking/SpscQueue.h"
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
    // connectionId is the sending connection's, 0 for a datagram without one.
    virtual bool SendDatagram(uint16_t connectionId, const uint8_t* address, int32_t addressLength, const uint8_t* bytes, size_t size) = 0;

protected:
    ~DatagramSink() = default;
};

struct ConnectionTimer
{
    TimerEntry entry;  // first, so the entry leads back to its timer
    uint16_t connection = 0;
};

// Packet and byte counters of a host and of each connection. Only the reactor side's send
// path adds to them (AddAsOnlyWriter); any thread may read them. A fragmented message
// counts once, at its last fragment.
struct TrafficCounters
{
    std::atomic<uint32_t> packetsSent{0};
    std::atomic<uint32_t> bytesSent{0};
    // With the network headers' estimate: 28 bytes a packet on an IPv4 socket, else 48.
    std::atomic<uint32_t> bytesSentWithHeaders{0};
    std::atomic<uint32_t> messagesSent{0};
    std::atomic<uint32_t> userBytesSent{0};
};

struct ChannelRecord
{
    uint8_t flags = 0;  // the kind's QosFlags
    uint8_t sendSequence = 0;
    uint8_t lastAccepted = 0;
    // Latest-only channels: the newest unsent message (the user side swaps it in) and the
    // newest undelivered one (the reactor side swaps it in), each exchanged atomically.
    std::atomic<MessageEvent*> latestUnsent{nullptr};
    std::atomic<MessageEvent*> latestUndelivered{nullptr};
    // Sequenced reliable channels: messages that arrived ahead, by distance from start.
    std::unique_ptr<MessageEvent*[]> reorder;
    size_t reorderSize = 0;
    size_t reorderStart = 0;
    uint8_t expectedSequence = 1;
    // Fragmented channels: the user side's fragment id of the last message it split, and
    // the reactor side's ring of messages being put together, by sequence number from base.
    uint8_t fragmentId = 0;
    struct ReassemblyEntry
    {
        MessageEvent* fragments;  // linked through their next field
        uint8_t received;         // the fragments in the list
        uint8_t expected;
        // Delivered, or given up: later fragments of its message are refused, and the ring
        // passes it.
        bool delivered;
        uint32_t lastArrival;  // when its newest fragment arrived
    };
    std::unique_ptr<ReassemblyEntry[]> reassembly;
    size_t reassemblySize = 0;
    size_t reassemblyStart = 0;
    uint8_t reassemblyBase = 1;
    // The fragments the ring holds, each with its datagram's buffer and an event of the
    // host's received pool; held to the table's limit.
    uint32_t heldFragments = 0;
    // The shared-order group the channel belongs to, or -1.
    int16_t group = -1;
    // Its messages are acknowledged on their own: all-cost ones, and the reliable members of
    // a shared-order group. Set with the flags and the group.
    bool selfAcknowledged = false;
};

// Plain reliable and unreliable channels that share one message order. A reliable message
// of the group carries the group's sequence number (and is acknowledged on its own); an
// unreliable one carries the number of reliable ones sent before it and a sub-number, and
// is taken only once those reliable ones were delivered.
inline constexpr size_t kSharedOrderRingSize = 128;

struct SharedOrderGroup
{
    // The user side's.
    uint8_t sendSequence = 0;
    uint16_t sendSubNumber = 0;
    // The reactor side's: reliable messages delivered, the newest sub-number taken, and the
    // reliable messages that arrived ahead of their turn.
    uint8_t delivered = 0;
    uint16_t lastSubNumber = 0;
    MessageEvent* reorder[kSharedOrderRingSize] = {};
    size_t reorderStart = 0;
};

inline constexpr uint8_t kNoWorker = 255;

struct Connection
{
    // Shared by both sides.
    uint16_t id = 0;
    std::atomic<int32_t> state{kConnectionFree};
    std::atomic<uint16_t> session{0};  // the reactor side compares it with requests
    uint8_t error = 0;
    uint8_t worker = kNoWorker;  // the worker record whose wheel and queue serve it
    const RuntimeConnectionConfig* config = nullptr;
    // Raised when a send is refused for a full queue; the reactor side calls the host's
    // ready-for-send callback once room is back.
    std::atomic<uint32_t> readyForSend{0};
    TrafficCounters traffic;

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
    // Set with SetRoundTripTime, which keeps resendTimeout (a reliable unit's wait for its
    // acknowledgement) worked out from it.
    uint32_t roundTripTime = 0;
    uint32_t resendTimeout = 0;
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
    // A user packet (which carries the acknowledgements) went out since the acknowledgement
    // timer was armed.
    bool sentSinceAcknowledgementTimer = false;
    // Reliable data arrived after the last user packet went out, first at uncarriedSince:
    // no packet has carried its acknowledgements yet.
    bool acknowledgementsUncarried = false;
    uint32_t uncarriedSince = 0;
    // Reliable data arrived (at lastReceiveTime): its acknowledgement goes out in the next 3
    // packets, and no packet has carried it yet.
    void NoteReliableArrival()
    {
        acknowledgementCountdown = 3;
        if (!acknowledgementsUncarried)
        {
            acknowledgementsUncarried = true;
            uncarriedSince = lastReceiveTime;
        }
    }
    // Units whose resend timer fired, oldest first, linked through their next field.
    MessageEvent* resendFirst = nullptr;
    MessageEvent* resendLast = nullptr;
    ReceiveWindow receiveWindow;
    SendWindow sendWindow;
    std::unique_ptr<ChannelRecord[]> channels;
    uint8_t channelCount = 0;
    std::unique_ptr<SharedOrderGroup[]> groups;
    size_t groupCount = 0;
    uint8_t headerLength = kUserPacketHeaderSize;
    // A connection through the relay server: the node ids of the prefix its packets carry,
    // the relay network, and where its user packet header begins once established (behind
    // the prefix; packets from the relay carry none).
    bool relayed = false;
    uint16_t peerRelayNode = 0;
    uint16_t ownRelayNode = 0;
    uint64_t relayNetwork = ~uint64_t(0);
    uint8_t headerOffset = 0;
    // A connection that reaches its peer through the relay registers with it first (relay
    // state 4, then 12 once the relay answered): the ids it hands the relay, the attempts
    // left, and the relay's IPv4-mapped IPv6 address to fall back to.
    int32_t relayState = 1;
    uint64_t relaySource = ~uint64_t(0);
    uint16_t relayNode = 0;
    uint8_t relayAttemptsLeft = 0;
    bool relayFallbackUsed = false;
    uint8_t relayFallbackAddress[kPacketAddressAreaSize] = {};
    int32_t relayFallbackLength = -1;
    // The user's messages, oldest first (user side pushes, reactor side pops), and the one
    // the packer took but could not place yet.
    SpscQueue<MessageEvent> outgoing{1};
    MessageEvent* pending = nullptr;

    bool WaitsInTimerList() const { return timer.entry.IsLinked(); }
};

class NetLibraryManager;

class ConnectionTable
{
public:
    // topology gives the slots and configurations; sink sends the datagrams. The library
    // lends its buses and worker records; hostId names the host slot that owns the table,
    // or is -1 for a table of its own (tests), which the library then serves as well.
    ConnectionTable(const RuntimeHostTopology& topology, DatagramSink& sink, int addressFamily, NetLibraryManager& library, int32_t hostId,
                    uint32_t now);
    ~ConnectionTable();
    ConnectionTable(const ConnectionTable&) = delete;
    ConnectionTable& operator=(const ConnectionTable&) = delete;

    uint16_t SlotCount() const { return m_SlotCount; }
    uint16_t HighestSlot() const { return uint16_t(m_SlotCount - 1); }
    Connection& Slot(uint16_t id) { return m_Connections[id]; }
    int32_t HostId() const { return m_HostId; }
    // The generation of the host's slot, which the requests carry.
    void SetHostGeneration(uint8_t generation) { m_HostGeneration = generation; }
    void SetCompatibilityEntry(const CompatibilityEntry& entry) { m_Compatibility = entry; }
    const TrafficCounters& HostTraffic() const { return m_Traffic; }
    EventBus& ReceivedEventPool() { return m_ReceivedEvents; }
    EventBus& SentEventPool() { return m_SentEvents; }

    // User thread. The slot id, or 0 with error set.
    uint16_t Connect(const char* address, uint16_t port, uint16_t specialId, uint8_t& error, uint32_t now);
    uint16_t ConnectToAddress(const uint8_t* address, int32_t length, uint16_t specialId, uint8_t& error, uint32_t now);
    // A connection through the relay server at address and port: it registers with the
    // relay (network, source and node ids; ownRelayNode 0 lets the relay assign it), then
    // connects to its peer through it. bandwidth and peakFactor, both given, replace the
    // configuration's.
    uint16_t ConnectToNetworkPeer(const char* address, uint16_t port, uint16_t specialId, uint16_t ownRelayNode, uint64_t network, uint64_t source,
                                  uint16_t node, uint32_t bandwidth, float peakFactor, uint8_t& error, uint32_t now);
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

    // The broadcast event the last Receive reported (type 4), or null.
    const MessageEvent* CurrentBroadcast() const { return m_Current != nullptr && m_Current->connectionId == 0 ? m_Current : nullptr; }

    // Reactor side.
    // Hands a broadcast datagram's payload (from payloadOffset on) to the user as an event
    // with connection id 0; false when the host's received-event pool is used up.
    bool QueueBroadcastEvent(PacketBuffer& packet, uint32_t payloadOffset);
    // Runs the library's command and timer pass, which serves this table among others.
    void HandleRequests(uint32_t now);
    void RunTimers(uint32_t now);
    // A request the user side posted for a connection.
    void HandleRequest(uint16_t id, uint16_t session, uint32_t now);
    // A datagram received into a buffer of the library's "ReceivedMessagesBus": sorted and
    // handed to its handler. Messages delivered from it hold references to the buffer.
    void HandleReceivedPacket(PacketBuffer& packet, uint32_t now);
    // The same for a datagram already sorted by ClassifyReceivedPacket.
    void HandleClassifiedPacket(const ReceivedPacketClass& sorted, PacketBuffer& packet, uint32_t now);
    // The slot a connect request got while the last datagram was handled, or 0; once.
    uint16_t TakeAcceptedSlot()
    {
        const uint16_t slot = m_AcceptedSlot;
        m_AcceptedSlot = 0;
        return slot;
    }
    // The same for bytes from elsewhere (tests): copied into a buffer of that bus first.
    void HandleDatagram(const uint8_t* packet, size_t length, const uint8_t* source, int32_t sourceLength, uint32_t now);
    // A system packet sorted by ClassifyReceivedPacket, from the source address.
    void HandleSystemPacket(const ReceivedPacketClass& sorted, const uint8_t* packet, size_t length, const uint8_t* source,
                            int32_t sourceLength, uint32_t now);
    // A user packet sorted by ClassifyReceivedPacket.
    void HandleUserPacket(const ReceivedPacketClass& sorted, PacketBuffer& packet, uint32_t now);
    // Packs queued messages into packets and sends them; forced sends a packet also when
    // it carries nothing but its header.
    void BuildAndSendPackets(Connection& connection, uint32_t now, bool forced);
    // Ends a connection from the transport's side (time-outs, malformed data).
    void Drop(Connection& connection);
    void Release(Connection& connection);
    void Establish(Connection& connection, uint16_t packetNumber);
    // The handler the library's timer pass gives every due entry of a worker's wheel;
    // context points to the pass's time.
    static void DispatchTimer(void* context, TimerListKind list, TimerEntry& entry);

private:
    // One channel's messages placed in a packet being built; several make a combined
    // message, chained through their next field.
    struct PlacedMessage
    {
        uint8_t channel;
        uint8_t flags;
        MessageEvent* first;
        MessageEvent* last;
        uint32_t count;
        uint32_t payloadBytes;
        uint32_t lengthFieldBytes;  // of the sub-messages, when combined
    };
    struct PacketPlan;

    const RuntimeConnectionConfig& ConfigOf(uint16_t id) const;
    bool TakeSlot(uint16_t id, uint32_t now);
    uint16_t ReserveSlotToConnect(uint16_t specialId, uint8_t& error, uint32_t now);
    // A reserved slot whose peer address is the resolved address; 0 with the error and its
    // message for a missing or unresolvable address (the slot is freed again).
    uint16_t ReserveSlotForAddress(const char* address, uint16_t port, uint16_t specialId, uint8_t& error, uint32_t now);
    void StartConnecting(Connection& connection);
    // Checks a received packet's number: false when it is dropped (a duplicate, logged with
    // the format, or one too far ahead, which ends the connection).
    bool TakePacketNumber(Connection& connection, uint16_t number, const char* duplicateFormat, PacketNumberCheck& check);
    uint16_t AllocateSlot(uint16_t specialId, uint32_t now);
    void ResetSlot(Connection& connection, uint32_t now);
    void PostRequest(Connection& connection);
    void QueueConnectionEvent(Connection& connection);
    void QueueEvent(MessageEvent* event);
    void DeliverMessage(Connection& connection, PacketBuffer& packet, uint8_t channel, const uint8_t* payload, uint16_t length, bool combined);
    bool SendFragmented(Connection& connection, uint8_t channel, const uint8_t* data, size_t length, uint8_t& error);
    // An event of the host's received pool for a message in the datagram, holding a
    // reference to its buffer; null when none could be had.
    MessageEvent* TakeReceivedEvent(Connection& connection, PacketBuffer& packet, uint8_t channelId, const uint8_t* data, uint32_t length,
                                    bool reliable);
    void DeliverGroupMember(Connection& connection, PacketBuffer& packet, const ChannelRecord& channel, uint8_t channelId, const uint8_t* payload,
                            uint16_t length);
    // lastReceiveTime is the time of the packet the fragment came in.
    void Reassemble(Connection& connection, ChannelRecord& channel, MessageEvent* fragment);
    // The ring's steps: the fragments an entry holds, taken out of it; an unfinished message
    // given up; the start passed; and, on a sequenced channel, the messages at the start
    // handed on in order, given-up ones passed.
    MessageEvent* TakeHeldFragments(ChannelRecord& channel, ChannelRecord::ReassemblyEntry& entry);
    void GiveUpMessage(ChannelRecord& channel, ChannelRecord::ReassemblyEntry& entry);
    void PassReassemblyStart(ChannelRecord& channel);
    void DeliverSequencedFragments(Connection& connection, ChannelRecord& channel);
    // Gives up the unfinished messages no fragment came for within the disconnect timeout.
    void GiveUpStaleMessages(Connection& connection, uint32_t now);
    // Puts a complete message's fragments (a list) together and hands it to the user.
    void AssembleAndDeliver(Connection& connection, MessageEvent* fragments);
    void ReleaseFragments(MessageEvent* fragments);
    // Gives back everything the connection holds; the reactor side's job, or the user's
    // while the slot is free.
    void ReleaseMessages(Connection& connection);
    // Gives back an event of the user's (sent) or of the reactor's (received) pool with
    // its buffer.
    void GiveBackSent(MessageEvent* event, bool onReactor);
    // Gives back the sent events linked from this one on, with their buffers.
    void GiveBackSentChain(MessageEvent* first, bool onReactor);
    void GiveBackReceived(MessageEvent* event, bool onReactor);
    // Sets the round-trip time and the resend timeout that follows from it.
    void SetRoundTripTime(Connection& connection, uint32_t roundTripTime);
    void ScheduleSend(Connection& connection, uint32_t delay, uint32_t now);
    // The wheel of the worker record that serves the connection.
    TimerWheel& WheelOf(const Connection& connection);
    void InsertTimer(Connection& connection, TimerEntry& entry, TimerListKind list, uint32_t delay, uint32_t now);
    void ArmAcknowledgementTimer(Connection& connection, uint32_t now);
    // What the acknowledgement walk of a received packet hands each unit it acknowledges.
    struct AcknowledgementWalk
    {
        ConnectionTable& table;
        TimerWheel& wheel;
    };
    static void OnAcknowledged(void* unit, void* context);
    void OnTimer(TimerListKind list, TimerEntry& entry, uint32_t now);
    void CheckReadyForSend(Connection& connection);
    void ConnectAttempt(Connection& connection, uint32_t now);
    void RelayRegistrationAttempt(Connection& connection, uint32_t now);
    void HandleRelayAnswer(const ReceivedPacketClass& sorted, const uint8_t* packet, size_t length, const uint8_t* source, int32_t sourceLength,
                           uint32_t now);
    void AcceptRequest(const ReceivedPacketClass& sorted, const uint8_t* packet, size_t length, const uint8_t* source, int32_t sourceLength,
                       uint32_t now);
    void HandleConnectRequest(Connection& connection, const ConnectRequest& request, const uint8_t* source, int32_t sourceLength, uint32_t now);
    void HandleDisconnect(Connection& connection, const uint8_t* packet, size_t length);
    void HandlePing(Connection& connection, const uint8_t* packet, size_t length, uint32_t now);
    void PingTimer(Connection& connection, uint32_t now);
    void SendPing(Connection& connection, uint32_t now);
    // relayNodes, when given, is the relay prefix (peer node, own node) to put in front.
    void SendDisconnect(const uint8_t* address, int32_t addressLength, uint16_t senderId, uint16_t receiverId, uint16_t session,
                        uint8_t level, uint8_t reason, const uint16_t* relayNodes = nullptr);
    // Sends bytes as they are; SendSystem puts the relay prefix in front for a relayed
    // connection.
    bool Send(Connection& connection, const uint8_t* bytes, size_t size);
    bool SendSystem(Connection& connection, const uint8_t* bytes, size_t size);
    bool SendUserPacket(Connection& connection, PacketBuffer& packet);
    void CountSent(Connection& connection, size_t size);
    void Schedule(Connection& connection, TimerListKind list, uint32_t delay, uint32_t now);
    bool VersionMatchesCompatibility(uint32_t version) const;
    // The packer's steps.
    size_t PacketLimit(const Connection& connection) const;
    bool PlaceMessage(Connection& connection, PacketPlan& plan, MessageEvent* message, uint32_t now);
    bool FinishAndSend(Connection& connection, PacketPlan& plan, PacketBuffer* packet, uint32_t now, bool sendEmpty);

    const RuntimeHostTopology& m_Topology;
    DatagramSink& m_Sink;
    int m_AddressFamily;
    NetLibraryManager& m_Library;
    int32_t m_HostId;
    uint8_t m_HostGeneration = 0;
    uint16_t m_SlotCount;
    std::unique_ptr<Connection[]> m_Connections;
    CompatibilityEntry m_Compatibility;
    uint16_t m_AcceptedSlot = 0;
    uint32_t m_MinTimerTimeout = 1;
    // The most fragments a fragmented channel of a connection holds while their messages
    // are unfinished: enough for the largest message, and an eighth of the library's
    // received buffers and of the host's received events at most, so that a peer sending
    // fragments that never make a message cannot use up what every connection reads into.
    uint32_t m_HeldFragmentLimit = 1;
    TrafficCounters m_Traffic;

    // The host's event pools; the user takes received events from the queue and returns
    // them to their pool.
    EventBus m_ReceivedEvents;
    EventBus m_SentEvents;
    SpscQueue<MessageEvent> m_EventQueue{1};
    MessageEvent* m_Current = nullptr;
    // The packer's lists, kept so that steady traffic allocates nothing.
    std::vector<PlacedMessage> m_PlanUnreliable;
    std::vector<PlacedMessage> m_PlanReliable;
    std::vector<MessageEvent*> m_PlanUnits;
};
} // namespace NNET
