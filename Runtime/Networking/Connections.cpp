/*
 * Runs a host's connection slots from the first connect request to the last event, over a datagram
 * sink and the library's timer wheels. User calls such as Connect and Disconnect only change a
 * slot's atomic state and post a command; HandleRequest later acts on whatever state it finds.
 * Arriving packets are classified, checked against the slot's session and peer address, and turned
 * into state changes, while timers repeat requests, send pings and notice silence. Establish, Drop
 * and Release store the new state first and then queue an event, so the state is in place when the
 * event can be seen. A slot must be reserved, filled in and only then set to connecting, because
 * the command handler reads its address and relay fields without further checks.
 */
#include "Runtime/Networking/Connections.h"

#include <algorithm>
#include <cstring>
#include <sys/socket.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Networking/NNETManager.h"
#include "Runtime/Networking/NetLibraryManager.h"
#include "Runtime/Networking/Sockets/Sockets.h"
#include "Runtime/Networking/TransportRandom.h"
#include "Runtime/Utilities/Word.h"

namespace NNET
{
namespace
{
// Lets version numbers and checksums be compared with a peer that stores them in the other byte
// order: 0x11223344 becomes 0x44332211.
uint32_t SwapBytes32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}

// States in which system packets and requests for a connection are ignored.
bool IgnoresSystemPackets(int32_t state)
{
    // The resend timer uses the same test, so a unit whose connection is on its way out is not
    // queued for sending again.
    return state == kConnectionFree || state == kConnectionDisconnectRequested || state == kConnectionClosed || state == kConnectionClosing ||
           state == kConnectionClosingAcknowledged;
}

// States the ping timer serves: connecting, established, connected, accepted.
bool ServedByPingTimer(int32_t state)
{
    return state == kConnectionConnecting || state == kConnectionEstablished || state == kConnectionConnected || state == kConnectionAccepted;
}

std::string AddressText(const Connection& connection)
{
    return AddressToString(reinterpret_cast<const sockaddr*>(connection.peerAddress), connection.peerAddressLength);
}
} // namespace

// Slots are laid out once for the table's lifetime: configuration, channels, rings and groups are
// allocated here, and later uses of a slot only go through ResetSlot. Slot 0 is built like the
// others, but AllocateSlot does not hand it out, since id 0 stands for "no connection" in the
// calls that return an id.
ConnectionTable::ConnectionTable(const RuntimeHostTopology& topology, DatagramSink& sink, int addressFamily, NetLibraryManager& library,
                                 int32_t hostId, uint32_t now)
    : m_Topology(topology), m_Sink(sink), m_AddressFamily(addressFamily), m_Library(library), m_HostId(hostId), m_SlotCount(topology.slotCount),
      m_Connections(new Connection[topology.slotCount]), m_MinTimerTimeout(library.Config().m_MinTimerTimeout),
      m_ReceivedEvents("ReceivedEventBus", topology.m_ReceivedMessagePoolSize, &library.ReceivedMessages(), EventBus::GoesOn::kProducer),
      m_SentEvents("SentEventBus", topology.m_SentMessagePoolSize, &library.SentMessages())
{
    const uint32_t pool = std::min(library.ReceivedMessages().Limit(), m_ReceivedEvents.Limit());
    // One connection may hold at most an eighth of the smaller receive pool in fragments, kept
    // between 1 and kMaxFragmentCount. A pool of 400 gives 50, subject to that upper bound; a pool
    // of 5 would give 0 and is raised to 1.
    m_HeldFragmentLimit = std::clamp<uint32_t>(pool / 8, 1, uint32_t(kMaxFragmentCount));
    for (uint16_t id = 0; id < m_SlotCount; ++id)
    {
        Connection& connection = m_Connections[id];
        connection.id = id;
        connection.timer.connection = id;
        connection.sendTimer.connection = id;
        connection.acknowledgementTimer.connection = id;
        connection.config = &ConfigOf(id);
        connection.channelCount = connection.config->channelCount;
        connection.channels.reset(new ChannelRecord[connection.channelCount]);
        const uint8_t acksType = connection.config->m_ProtocolRequired.m_AcksType;
        for (uint8_t channel = 0; channel < connection.channelCount; ++channel)
        {
            ChannelRecord& record = connection.channels[channel];
            record.flags = GetQosDescriptor(connection.config->channelQos[channel]).flags;
            // Sequenced reliable channels hold what arrives ahead of its turn.
            const size_t ringSize = acksType >= 1 && acksType <= 4 ? size_t(32 * acksType + 2) : 128;
            // The ring has 34 entries for acks type 1, 130 for type 4, and 128 when the type is
            // outside 1 to 4. A fragmented channel gets the reassembly ring and no reorder ring,
            // even if it is also reliable and sequenced. The empty parentheses on the allocations
            // clear the entries, so the rings start empty.
            if (record.flags & kQosFlagFragmented)
            {
                record.reassemblySize = ringSize;
                record.reassembly.reset(new ChannelRecord::ReassemblyEntry[ringSize]());
            }
            else if ((record.flags & (kQosFlagReliable | kQosFlagSequenced)) == (kQosFlagReliable | kQosFlagSequenced))
            {
                record.reorderSize = ringSize;
                record.reorder.reset(new MessageEvent*[ringSize]());
            }
        }
        // The groups of the configuration, each member linked to its group.
        const std::vector<std::vector<uint8_t>>& groups = connection.config->sharedOrderGroups;
        connection.groupCount = groups.size();
        if (!groups.empty())
            connection.groups.reset(new SharedOrderGroup[groups.size()]);
        // Members that are not channels of this configuration are skipped. If a channel is listed
        // in two groups, the later group wins, because a channel stores a single group index.
        for (size_t group = 0; group < groups.size(); ++group)
            for (uint8_t member : groups[group])
                if (member < connection.channelCount)
                    connection.channels[member].group = int16_t(group);
        // This needs a second pass: whether a reliable channel is self-acknowledged depends on its
        // group, which the loop above has only just assigned.
        for (uint8_t channel = 0; channel < connection.channelCount; ++channel)
        {
            ChannelRecord& record = connection.channels[channel];
            record.selfAcknowledged = (record.flags & kQosFlagAllCost) != 0 || (record.group >= 0 && (record.flags & kQosFlagReliable) != 0);
        }
        // ResetSlot does not touch the session, so the number drawn here outlasts the resets.
        // HandleRequest and HandlePing both compare against it.
        connection.session.store(GetTransportRandom().NextSession(), std::memory_order_relaxed);
        ResetSlot(connection, now);
    }
    // A table with a negative host id makes itself known to the library, and the destructor takes
    // it out under the same condition. The two tests must stay alike.
    if (m_HostId < 0)
        m_Library.RegisterTable(*this);
}

// The timer entries are part of the connection records, so they must leave the wheels before the
// records are freed; otherwise a wheel would keep pointers into released memory. Events still held
// or queued go back to the pool, since nobody will fetch them from this table any more.
ConnectionTable::~ConnectionTable()
{
    if (m_HostId < 0)
        m_Library.UnregisterTable(*this);
    for (uint16_t id = 0; id < m_SlotCount; ++id)
    {
        m_Connections[id].timer.entry.Unlink();
        m_Connections[id].sendTimer.entry.Unlink();
        m_Connections[id].acknowledgementTimer.entry.Unlink();
        ReleaseMessages(m_Connections[id]);
    }
    if (m_Current != nullptr)
        GiveBackReceived(m_Current, true);
    while (MessageEvent* event = m_EventQueue.Pop())
        GiveBackReceived(event, true);
}

// Special configurations belong to the lowest ids: id 1 takes specialConfigs[0], id 2 takes
// specialConfigs[1]. If the count is larger than the list, ids beyond the list fall back to the
// default instead of reading past its end.
const RuntimeConnectionConfig& ConnectionTable::ConfigOf(uint16_t id) const
{
    if (id >= 1 && id <= m_Topology.specialConfigCount && size_t(id - 1) < m_Topology.specialConfigs.size())
        return m_Topology.specialConfigs[id - 1];
    return m_Topology.defaultConfig;
}

// Brings a slot back to its starting values, both at construction and each time TakeSlot wins it.
// The state is deliberately not part of this: TakeSlot has already set it to reserved, and storing
// it here would undo that claim.
void ConnectionTable::ResetSlot(Connection& connection, uint32_t now)
{
    connection.timer.entry.Unlink();
    // DispatchTimer gets only the entry from the wheel and finds the table through this pointer.
    connection.timer.entry.context = this;
    connection.sendTimer.entry.context = this;
    connection.acknowledgementTimer.entry.context = this;
    ReleaseMessages(connection);
    const uint8_t acksType = connection.config->m_ProtocolRequired.m_AcksType;
    if (acksType >= 1 && acksType <= 4)
    {
        connection.receiveWindow.Reset(acksType);
        connection.sendWindow.Reset(acksType);
    }
    // Acks types 1 to 4 add 2 + 4 * type bytes to the user packet header: 6 for type 1, 18 for
    // type 4. Other types add nothing, just as they leave both windows above untouched. Establish
    // adds the relay prefix to this length later.
    connection.headerLength = uint8_t(kUserPacketHeaderSize + (acksType >= 1 && acksType <= 4 ? 2 + 4 * acksType : 0));
    connection.acknowledgementCountdown = 0;
    connection.sentSinceAcknowledgementTimer = false;
    connection.acknowledgementsUncarried = false;
    for (uint8_t channel = 0; channel < connection.channelCount; ++channel)
    {
        ChannelRecord& record = connection.channels[channel];
        record.sendSequence = 0;
        record.lastAccepted = 0;
        record.expectedSequence = 1;
        record.reorderStart = 0;
        record.reassemblyStart = 0;
        record.reassemblyBase = 1;
    }
    connection.peerId = 0;
    connection.peerSession = 0;
    connection.peerAddressLength = 0;
    connection.protocolLevel = kProtocolLevelNone;
    // Packet numbers start at a random value, so a receiver cannot expect a fixed first number.
    // Establish therefore starts its window at the number of the ping that established the
    // connection.
    connection.packetCounter = uint16_t(GetTransportRandom().Next());
    connection.reliableIdCounter = 0;
    connection.packetWindow.Reset();
    connection.loss = PacketLossCounters();
    // Both ways into the ping timer, an accepted request and a first ping, set this to the real
    // time beforehand. The subtraction may wrap for a small clock value, which the signed
    // comparison in PingTimer copes with.
    connection.lastReceiveTime = now - 1500;
    connection.attemptsLeft = connection.config->m_ProtocolOptional.m_MaxConnectionAttempt;
    SetRoundTripTime(connection, 0);
    // The largest value makes the first measured round trip count as the smallest so far, so that
    // it also sets the clock offset.
    connection.minimumRoundTripTime = 0xffffffffu;
    connection.peerPingSendTime = 0;
    connection.peerPingArrivalTime = 0;
    connection.clockOffset = 0;
    connection.peerOverflowRate = 0;
    connection.peerLossRate = 0;
    connection.readyForSend.store(0, std::memory_order_relaxed);
    connection.relayed = false;
    connection.peerRelayNode = 0;
    connection.ownRelayNode = 0;
    connection.relayNetwork = ~uint64_t(0);
    connection.headerOffset = 0;
    // 1 means a connection without relay registration. ConnectToNetworkPeer sets 4, which sends
    // ConnectAttempt to the registration first, and the relay's positive answer sets 12.
    connection.relayState = 1;
    connection.relaySource = ~uint64_t(0);
    connection.relayNode = 0;
    connection.relayAttemptsLeft = connection.config->m_ProtocolOptional.m_MaxConnectionAttempt;
    connection.relayFallbackUsed = false;
    // Any length that is not positive means there is no second relay address to try.
    connection.relayFallbackLength = -1;
}

// The exchange from free to reserved lets exactly one caller win the slot. The reset comes after
// it, so a slot that is in use is never disturbed by a failed attempt.
bool ConnectionTable::TakeSlot(uint16_t id, uint32_t now)
{
    Connection& connection = m_Connections[id];
    int32_t expected = kConnectionFree;
    if (!connection.state.compare_exchange_strong(expected, kConnectionReserved, std::memory_order_acq_rel))
        return false;
    ResetSlot(connection, now);
    // The worker is fixed for this use of the slot: commands are posted to it, and WheelOf puts
    // the connection's timers on its wheel.
    connection.worker = uint8_t(m_Library.AssignConnectionToWorker());
    const ProtocolOptional& optional = connection.config->m_ProtocolOptional;
    connection.bandwidth.SetUp(optional.m_InitialBandwidth, optional.m_BandwidthPeakFactor, now);
    return true;
}

// Returns 0 when nothing could be taken. A special id must be asked for by name; the general
// search begins behind the special ones, so with two special configurations it starts at slot 3.
// The wider loop index keeps the start from wrapping to 0 at the top of the 16-bit range.
uint16_t ConnectionTable::AllocateSlot(uint16_t specialId, uint32_t now)
{
    if (specialId != 0)
    {
        if (specialId > m_Topology.specialConfigCount)
        {
            ErrorString(FormatString("connection Id {%d} greater then registered amount of connection exceptions", int(specialId)).c_str());
            return 0;
        }
        if (!TakeSlot(specialId, now))
        {
            ErrorString(FormatString(" Connection {%d} has been already in use", int(specialId)).c_str());
            return 0;
        }
        return specialId;
    }
    for (uint32_t id = uint32_t(m_Topology.specialConfigCount) + 1; id < m_SlotCount; ++id)
        if (TakeSlot(uint16_t(id), now))
            return uint16_t(id);
    return 0;
}

uint16_t ConnectionTable::ReserveSlotToConnect(uint16_t specialId, uint8_t& error, uint32_t now)
{
    const uint16_t id = AllocateSlot(specialId, now);
    if (id == 0)
    {
        // For a special id AllocateSlot has already logged its own reason, so only the general
        // search is reported here.
        if (specialId == 0)
            WarningString("No free connection");
        error = kNetworkErrorNoResources;
    }
    return id;
}

// The state must be stored before the command is posted. A worker that picked up the command while
// the slot was still reserved would only print the state and send nothing, and no timer would be
// running to try again. The release store also publishes the address and relay fields written
// before it.
void ConnectionTable::StartConnecting(Connection& connection)
{
    connection.state.store(kConnectionConnecting, std::memory_order_release);
    PostRequest(connection);
}

// On success the slot is reserved with its address filled in, and the caller must finish with
// StartConnecting. An empty or null address is refused before a slot is taken.
uint16_t ConnectionTable::ReserveSlotForAddress(const char* address, uint16_t port, uint16_t specialId, uint8_t& error, uint32_t now)
{
    error = kNetworkErrorOk;
    if (address == nullptr || address[0] == '\0')
    {
        ErrorString(FormatString("Wrong ip address {} or port {%d}", int(port)).c_str());
        error = kNetworkErrorWrongOperation;
        return 0;
    }
    const uint16_t id = ReserveSlotToConnect(specialId, error, now);
    if (id == 0)
        return 0;
    Connection& connection = m_Connections[id];
    const int length = ResolveAddress(address, port, connection.peerAddress, kPacketAddressAreaSize, m_AddressFamily);
    if (length <= 0)
    {
        ErrorString(FormatString("Wrong ip address {%s} or port {%d}", address, int(port)).c_str());
        error = kNetworkErrorWrongOperation;
        // Without this the slot would stay reserved, since no command or timer exists yet that
        // could free it.
        connection.state.store(kConnectionFree, std::memory_order_release);
        return 0;
    }
    connection.peerAddressLength = length;
    return id;
}

// A nonzero id means the attempt was handed to the worker, not that the peer answered. Success or
// failure is reported later by a connection event.
uint16_t ConnectionTable::Connect(const char* address, uint16_t port, uint16_t specialId, uint8_t& error, uint32_t now)
{
    const uint16_t id = ReserveSlotForAddress(address, port, specialId, error, now);
    if (id == 0)
        return 0;
    Connection& connection = m_Connections[id];
    StartConnecting(connection);
    return id;
}

uint16_t ConnectionTable::ConnectToNetworkPeer(const char* address, uint16_t port, uint16_t specialId, uint16_t ownRelayNode, uint64_t network,
                                               uint64_t source, uint16_t node, uint32_t bandwidth, float peakFactor, uint8_t& error, uint32_t now)
{
    const uint16_t id = ReserveSlotForAddress(address, port, specialId, error, now);
    if (id == 0)
        return 0;
    Connection& connection = m_Connections[id];
    // Keeps the same address in IPv6-mapped form as a second try; RelayRegistrationAttempt
    // switches to it once the first address has used up its attempts.
    connection.relayFallbackLength = MakeMappedIPv6Address(address, port, connection.relayFallbackAddress, kPacketAddressAreaSize);
    // If either value is zero, the budget TakeSlot set up from the configuration stays. Otherwise
    // a factor below 1 counts as 1, and the capacity is factor times rate: bandwidth 100000 with
    // factor 2.5 gives rate 100000 and capacity 250000. If bandwidth divided by the factor reaches
    // 2^28, the rate is set to 0xFFFFFFF instead.
    if (bandwidth != 0 && peakFactor != 0.0f)
    {
        const float peak = peakFactor > 1.0f ? peakFactor : 1.0f;
        const uint32_t rate = double(bandwidth) / double(peak) >= double(1u << 28) ? 0xFFFFFFFu : bandwidth;
        ConnectionBandwidth& budget = connection.bandwidth;
        budget.maximumRate = rate;
        budget.allowedRate = rate;
        budget.capacity = uint32_t(double(peak) * double(rate));
        // Tokens left from the earlier set-up are cut down to the new rate, never raised to it.
        budget.tokens = budget.tokens < rate ? budget.tokens : rate;
        budget.lastRefill = now;
    }
    connection.relayNetwork = network;
    connection.relaySource = source;
    connection.relayNode = node;
    connection.ownRelayNode = ownRelayNode;
    // Must be set before StartConnecting, because the first ConnectAttempt reads it to decide
    // between registering with the relay and asking the peer directly.
    connection.relayState = 4;
    StartConnecting(connection);
    return id;
}

// The family is copied out bytewise, so the caller's bytes need no alignment. A null or too short
// address keeps AF_UNSPEC and is refused by the same test as a foreign family, before any slot is
// taken.
uint16_t ConnectionTable::ConnectToAddress(const uint8_t* address, int32_t length, uint16_t specialId, uint8_t& error, uint32_t now)
{
    error = kNetworkErrorOk;
    sa_family_t family = AF_UNSPEC;
    if (address != nullptr && length >= int32_t(sizeof(family)))
        std::memcpy(&family, address, sizeof(family));
    if ((family != AF_INET && family != AF_INET6) || length > kPacketAddressAreaSize)
    {
        WarningString("Invalid sockaddr object");
        error = kNetworkErrorWrongOperation;
        return 0;
    }
    const uint16_t id = ReserveSlotToConnect(specialId, error, now);
    if (id == 0)
        return 0;
    Connection& connection = m_Connections[id];
    std::memcpy(connection.peerAddress, address, size_t(length));
    connection.peerAddressLength = length;
    StartConnecting(connection);
    return id;
}

// Only a connected slot can be disconnected. The exchange makes a second call fail with the
// wrong-connection error, so the request is posted once. The packet to the peer and the release of
// the slot follow in HandleRequest.
bool ConnectionTable::Disconnect(uint16_t id, uint8_t& error)
{
    error = kNetworkErrorOk;
    if (id == 0 || id >= m_SlotCount)
    {
        error = kNetworkErrorWrongConnection;
        return false;
    }
    Connection& connection = m_Connections[id];
    int32_t expected = kConnectionConnected;
    if (!connection.state.compare_exchange_strong(expected, kConnectionDisconnectRequested, std::memory_order_acq_rel))
    {
        error = kNetworkErrorWrongConnection;
        return false;
    }
    PostRequest(connection);
    return true;
}

// The session travels with the command, so HandleRequest can drop a command whose session no
// longer matches that of the slot.
void ConnectionTable::PostRequest(Connection& connection)
{
    m_Library.PostCommand(connection.worker, *this, m_HostId, m_HostGeneration, connection.id, connection.session.load(std::memory_order_relaxed));
}

// The event does not say what happened: establishing, dropping and releasing all queue the same
// kind, marked by its channel id. Callers must therefore store the new state, and any error,
// before calling this.
void ConnectionTable::QueueConnectionEvent(Connection& connection)
{
    // Connection events are never held to the pool's limit: a lost one would leave the
    // slot unserved.
    MessageEvent* event = m_ReceivedEvents.Take();
    if (event == nullptr)
        return;
    event->hostId = m_HostId;
    event->connectionId = connection.id;
    event->session = connection.session.load(std::memory_order_relaxed);
    event->channelId = kConnectionEventChannel;
    QueueEvent(event);
}

void ConnectionTable::QueueEvent(MessageEvent* event)
{
    // A refused event goes back to the pool at once, and the user is not notified, since there
    // would be nothing to fetch.
    if (!m_EventQueue.Push(event))
    {
        GiveBackReceived(event, true);
        return;
    }
    m_Library.Config().eventAvailable(m_HostId);
}

void ConnectionTable::HandleRequests(uint32_t now)
{
    m_Library.RunCommandPass(now);
}

void ConnectionTable::RunTimers(uint32_t now)
{
    m_Library.RunWorkerTimers(now);
}

// Acts on the state found now, not on what the poster meant. Several commands for one connection
// therefore do little harm: a connecting slot with a pending timer and a connected slot with a
// pending send timer are left as they are.
void ConnectionTable::HandleRequest(uint16_t id, uint16_t session, uint32_t now)
{
    if (id == 0 || id >= m_SlotCount)
        return;
    Connection& connection = m_Connections[id];
    if (session != connection.session.load(std::memory_order_relaxed))
        return;
    const int32_t state = connection.state.load(std::memory_order_acquire);
    switch (state)
    {
        case kConnectionDisconnectRequested:
            {
                // The peer's node goes first and our own second, the same order SendSystem writes.
                const uint16_t nodes[2] = {connection.peerRelayNode, connection.ownRelayNode};
                SendDisconnect(connection.peerAddress, connection.peerAddressLength, connection.id, connection.peerId, connection.session,
                               connection.protocolLevel, kNetworkErrorOk, connection.relayed ? nodes : nullptr);
            }
            // The notice is sent once, and no answer is awaited. It must precede Release, which
            // publishes the slot as closed.
            Release(connection);
            break;
        case kConnectionClosingAcknowledged: Release(connection); break;
        case kConnectionConnecting:
            // A waiting timer means an attempt has already been made and its retry is scheduled.
            // Another one here would use up an attempt early.
            if (!connection.WaitsInTimerList())
            {
                connection.protocolLevel = kProtocolLevelCurrent;
                ConnectAttempt(connection, now);
            }
            break;
        case kConnectionConnected:
            // Queued data: sent after the send delay, or now.
            if (connection.sendTimer.entry.IsLinked())
                break;
            // With a delay, the first command arms the timer and later ones find it linked, so
            // data queued meanwhile goes out together. Without one, packets are built during this
            // command.
            if (connection.config->m_ProtocolOptional.m_SendDelay > 0)
                InsertTimer(connection, connection.sendTimer.entry, kTimerSend, connection.config->m_ProtocolOptional.m_SendDelay, now);
            else if (connection.protocolLevel == kProtocolLevelCurrent)
                BuildAndSendPackets(connection, now, false);
            break;
        default: PrintConsole("connection in user state {%d}\n", int(state)); break;
    }
}

// The count drops before it is tested. With a maximum of 3, the first address gets two requests;
// the third call switches to the fallback, refills the count to 3 and sends at once, and two more
// follow before the connection is dropped. Without a fallback the third call drops it.
void ConnectionTable::RelayRegistrationAttempt(Connection& connection, uint32_t now)
{
    if (connection.relayAttemptsLeft > 0)
        --connection.relayAttemptsLeft;
    const uint8_t maxAttempts = connection.config->m_ProtocolOptional.m_MaxConnectionAttempt;
    if (connection.relayAttemptsLeft == 0 && connection.relayFallbackLength > 0 && !connection.relayFallbackUsed)
    {
        std::memcpy(connection.peerAddress, connection.relayFallbackAddress, sizeof(connection.peerAddress));
        connection.peerAddressLength = connection.relayFallbackLength;
        connection.relayAttemptsLeft = maxAttempts;
        connection.relayFallbackUsed = true;
    }
    if (connection.relayAttemptsLeft == 0)
    {
        PrintConsole("Log: cannot connect to relay server after %d attempt to address {%s}\n", int(maxAttempts), AddressText(connection).c_str());
        connection.error = kNetworkErrorTimeout;
        Drop(connection);
        return;
    }
    uint8_t request[kRelayConnectRequestSize];
    // Sent through Send rather than SendSystem: the relay prefix needs node numbers that the
    // answer to this request may first have to supply.
    Send(connection, request, WriteRelayConnectRequest(request, connection.relayNetwork, connection.relaySource, connection.relayNode, connection.id));
    // The connect timer leads back to ConnectAttempt, which comes here again as long as the relay
    // state is 4.
    Schedule(connection, kTimerConnect, connection.config->m_ProtocolRequired.RelayConnectRetryInterval, now);
}

void ConnectionTable::HandleRelayAnswer(const ReceivedPacketClass& sorted, const uint8_t* packet, size_t length, const uint8_t* source,
                                        int32_t sourceLength, uint32_t now)
{
    if (sorted.connectionId == 0 || sorted.connectionId > HighestSlot())
    {
        PrintConsole("Log: malformed connection packet from relay come in, connection id is not in the allowed range\n");
        return;
    }
    Connection& connection = m_Connections[sorted.connectionId];
    // Only the relay the connection registers with answers for it.
    if (sourceLength != connection.peerAddressLength || std::memcmp(source, connection.peerAddress, size_t(sourceLength)) != 0)
        return;
    RelayConnectAnswer answer;
    if (!ReadRelayConnectAnswer(packet, length, answer))
        return;
    if (answer.error != 0)
    {
        PrintConsole("Error: relay connection request for connection {%d} failed with error code {%d}\n", int(connection.id), int(answer.error));
        Drop(connection);
        return;
    }
    // The relay may answer a repeated request as well. Once registered, further positive answers
    // are ignored so that they do not trigger extra connect requests.
    if (connection.relayState == 12)
        return;
    if (connection.relayState != 4 || connection.state.load(std::memory_order_acquire) != kConnectionConnecting)
    {
        PrintConsole("Error: receive relay packet for connection {%d} which in the wrong state {%d}\n", int(connection.id), int(connection.relayState));
        return;
    }
    // The answer's second node is the peer's and its first is ours. A node of our own given to
    // ConnectToNetworkPeer takes precedence over the one in the answer.
    connection.peerRelayNode = answer.secondNode;
    if (connection.ownRelayNode == 0)
        connection.ownRelayNode = answer.firstNode;
    connection.relayState = 12;
    connection.relayed = true;
    // Registered: the connect request goes out through the relay at once.
    connection.timer.entry.Unlink();
    connection.protocolLevel = kProtocolLevelCurrent;
    ConnectAttempt(connection, now);
}

// Each call either sends one request and schedules the next call, or gives up. With a maximum of
// 3, two requests go out and the third call drops the connection with a timeout error. A ping that
// arrives in between replaces the connect timer and so ends the series.
void ConnectionTable::ConnectAttempt(Connection& connection, uint32_t now)
{
    if (connection.relayState == 4)
    {
        RelayRegistrationAttempt(connection, now);
        return;
    }
    if (connection.attemptsLeft > 0)
        --connection.attemptsLeft;
    if (connection.attemptsLeft == 0)
    {
        PrintConsole("Log: cannot connect after {%d} attempt address {%s}\n", int(connection.config->m_ProtocolOptional.m_MaxConnectionAttempt),
                     AddressText(connection).c_str());
        connection.error = kNetworkErrorTimeout;
        Drop(connection);
        return;
    }
    ConnectRequest request;
    // Each retry takes a new packet number. The peer id is still 0 here, because it is learned
    // from the peer's first ping.
    request.header = {connection.relayed ? kRequestConnectViaRelay : kRequestConnect, ++connection.packetCounter, connection.session, connection.id,
                      connection.peerId};
    // After a fallback to a level other than the current one, the request carries version 0
    // instead of the library's own.
    request.version = connection.protocolLevel == kProtocolLevelCurrent ? kLibraryVersion : 0;
    request.checksum = connection.config->ChannelConfigChecksum;
    request.peerRelayNode = connection.peerRelayNode;
    request.ownRelayNode = connection.ownRelayNode;
    request.relayNetwork = connection.relayNetwork;
    uint8_t bytes[kConnectViaRelayRequestSize];
    SendSystem(connection, bytes, WriteConnectRequest(bytes, request));
    Schedule(connection, kTimerConnect, connection.config->m_ProtocolRequired.m_ConnectTimeout, now);
}

// Connect requests and relay answers branch off first, as they are not bound to an established
// peer. What remains must name a valid slot in a live state and match its session and source
// address before its type is looked at.
void ConnectionTable::HandleSystemPacket(const ReceivedPacketClass& sorted, const uint8_t* packet, size_t length, const uint8_t* source,
                                         int32_t sourceLength, uint32_t now)
{
    if (sorted.kind == kPacketConnectRequest)
    {
        AcceptRequest(sorted, packet, length, source, sourceLength, now);
        return;
    }
    if (sorted.kind == kPacketRelayAnswerForConnection)
    {
        HandleRelayAnswer(sorted, packet, length, source, sourceLength, now);
        return;
    }
    if (sorted.kind != kPacketSystemForConnection || sorted.connectionId == 0 || sorted.connectionId >= m_SlotCount)
        return;
    Connection& connection = m_Connections[sorted.connectionId];
    if (IgnoresSystemPackets(connection.state.load(std::memory_order_acquire)))
        return;
    // While connecting, the peer's session is still 0 and any session passes; HandlePing stores
    // the real one from the first accepted ping.
    if (connection.peerSession != 0 && sorted.header.session != connection.peerSession)
    {
        PrintConsole("Warning: received system packet belongs to wrong session\n");
        return;
    }
    // A packet naming the connection must also come from its peer.
    if (connection.peerAddressLength > 0 &&
        (sourceLength != connection.peerAddressLength || std::memcmp(source, connection.peerAddress, size_t(sourceLength)) != 0))
    {
        PrintConsole("Warning: received system packet belongs to wrong session\n");
        return;
    }
    switch (sorted.header.type)
    {
        case kRequestDisconnect: HandleDisconnect(connection, packet, length); break;
        case kRequestPing: HandlePing(connection, packet, length, now); break;
        default: PrintConsole("Warning: received unknown type of system request\n"); break;
    }
}

void ConnectionTable::HandleReceivedPacket(PacketBuffer& packet, uint32_t now)
{
    HandleClassifiedPacket(ClassifyReceivedPacket(packet.Bytes(), packet.length, HighestSlot(), m_Topology.largestPacketSize), packet, now);
}

void ConnectionTable::HandleClassifiedPacket(const ReceivedPacketClass& sorted, PacketBuffer& packet, uint32_t now)
{
    // An overlong user packet takes the user path too, with its class passed along, so that it is
    // not mistaken for a system packet.
    if (sorted.kind == kPacketUser || sorted.kind == kPacketUserTooLong)
        HandleUserPacket(sorted, packet, now);
    else
        HandleSystemPacket(sorted, packet.Bytes(), packet.length, packet.address, packet.addressLength, now);
}

// Copies the datagram into a bus buffer, so it takes the same way as a packet that was received
// into one. Datagrams that do not fit, or for which no buffer is left, are dropped silently. The
// buffer is given back after handling, which ends the use counted by AddInUse.
void ConnectionTable::HandleDatagram(const uint8_t* bytes, size_t length, const uint8_t* source, int32_t sourceLength, uint32_t now)
{
    MessageBus& bus = m_Library.ReceivedMessages();
    if (length > bus.PayloadSize() || sourceLength < 0 || sourceLength > kPacketAddressAreaSize)
        return;
    PacketBuffer* packet = bus.Take();
    if (packet == nullptr)
        return;
    bus.AddInUse();
    std::memcpy(packet->Bytes(), bytes, length);
    packet->length = uint16_t(length);
    if (sourceLength > 0)
        std::memcpy(packet->address, source, size_t(sourceLength));
    packet->addressLength = sourceLength;
    packet->receiveTime = now;
    packet->hostId = m_HostId;
    HandleReceivedPacket(*packet, now);
    bus.GiveBack(packet, false);
}

// The request is parsed before a slot is taken, so a malformed one costs none. Only general slots
// are used, as special ids are reserved for outgoing connects that name them.
void ConnectionTable::AcceptRequest(const ReceivedPacketClass& sorted, const uint8_t* packet, size_t length, const uint8_t* source,
                                    int32_t sourceLength, uint32_t now)
{
    ConnectRequest request;
    if (!ReadConnectRequest(packet, length, request) || sourceLength <= 0 || sourceLength > kPacketAddressAreaSize)
        return;
    (void)sorted;
    const uint16_t id = AllocateSlot(0, now);
    if (id == 0)
    {
        PrintConsole("Warning: no free slot for incoming connection\n");
        // There is no slot to speak for, so the refusal carries sender id and session 0 and is
        // addressed to the id the requester gave.
        SendDisconnect(source, sourceLength, 0, request.header.senderId, 0, kProtocolLevelNone, kNetworkErrorNoResources);
        return;
    }
    request.header.receiverId = id;
    HandleConnectRequest(m_Connections[id], request, source, sourceLength, now);
    // HandleConnectRequest frees the slot again when it refuses, so a free state here means that
    // nothing was accepted.
    if (m_Connections[id].state.load(std::memory_order_acquire) != kConnectionFree)
        m_AcceptedSlot = id;
}

// With no compatibility level set, no foreign version matches, whatever its value.
bool ConnectionTable::VersionMatchesCompatibility(uint32_t version) const
{
    return m_Compatibility.level != kProtocolLevelNone && (version == m_Compatibility.version || version == SwapBytes32(m_Compatibility.version));
}

// The version is judged first, and the checksum only if the version passed, so a mismatch in both
// is reported as a version mismatch. On success the peer's data is filled in before the accepted
// state is published.
void ConnectionTable::HandleConnectRequest(Connection& connection, const ConnectRequest& request, const uint8_t* source, int32_t sourceLength,
                                           uint32_t now)
{
    connection.protocolLevel = kProtocolLevelCurrent;
    uint8_t reason = kNetworkErrorOk;
    if (request.version != kLibraryVersion)
    {
        if (VersionMatchesCompatibility(request.version))
            connection.protocolLevel = m_Compatibility.level;
        else
            reason = kNetworkErrorVersionMismatch;
    }
    const uint32_t checksum = connection.config->ChannelConfigChecksum;
    if (reason == kNetworkErrorOk && request.checksum != checksum && request.checksum != SwapBytes32(checksum))
        reason = kNetworkErrorChannelConfigMismatch;
    if (reason != kNetworkErrorOk)
    {
        connection.protocolLevel = kProtocolLevelNone;
        // Through the relay the refusal goes back the way the request came.
        const uint16_t nodes[2] = {request.ownRelayNode, request.peerRelayNode};
        SendDisconnect(source, sourceLength, connection.id, request.header.senderId, 0, connection.protocolLevel, reason,
                       request.header.type == kRequestConnectViaRelay ? nodes : nullptr);
        connection.state.store(kConnectionFree, std::memory_order_release);
        return;
    }
    connection.lastReceiveTime = now;
    std::memcpy(connection.peerAddress, source, size_t(sourceLength));
    connection.peerAddressLength = sourceLength;
    connection.peerId = request.header.senderId;
    connection.peerSession = request.header.session;
    if (request.header.type == kRequestConnectViaRelay)
    {
        // The sender's own node is our peer's, its view of its peer is our own.
        connection.peerRelayNode = request.ownRelayNode;
        connection.ownRelayNode = request.peerRelayNode;
        connection.relayNetwork = request.relayNetwork;
        connection.relayed = true;
    }
    // This ping is the answer to the connect request. It gives the requester our id and session,
    // and the requester's own ping in return is what establishes our side.
    SendPing(connection, now);
    if (!connection.WaitsInTimerList())
        Schedule(connection, kTimerPing, connection.config->m_ProtocolOptional.m_MinUpdateTimeout, now);
    connection.state.store(kConnectionAccepted, std::memory_order_release);
}

void ConnectionTable::HandleDisconnect(Connection& connection, const uint8_t* packet, size_t length)
{
    DisconnectRequest request;
    if (!ReadDisconnectRequest(packet, length, request))
        return;
    // Returning here leaves the slot and its timer alone, so the pending connect retry goes out at
    // the new level with a full set of attempts.
    if (request.reason == kNetworkErrorVersionMismatch && VersionMatchesCompatibility(request.version))
    {
        // The peer offers to fall back: the attempts start again at that level.
        connection.protocolLevel = m_Compatibility.level;
        connection.attemptsLeft = connection.config->m_ProtocolOptional.m_MaxConnectionAttempt;
        return;
    }
    switch (request.reason)
    {
        case kNetworkErrorOk: break;
        case kNetworkErrorNoResources: PrintConsole("Log: Connected peer has not got free resources\n"); break;
        case kNetworkErrorVersionMismatch: PrintConsole("Log: Library version mismatch\n"); break;
        case kNetworkErrorChannelConfigMismatch: PrintConsole("Log: Channel configuration mismatch\n"); break;
        default: PrintConsole("Error: Hack attack in disconnect packet\n"); break;
    }
    const bool known = request.reason == kNetworkErrorOk || request.reason == kNetworkErrorNoResources ||
                       request.reason == kNetworkErrorVersionMismatch || request.reason == kNetworkErrorChannelConfigMismatch;
    // A reason outside the known four is reported to the user as a bad message rather than passed
    // on as received.
    if (request.reason != kNetworkErrorOk)
        connection.error = known ? request.reason : uint8_t(kNetworkErrorBadMessage);
    // A connected slot goes to closing and keeps its messages until HandleRequest finds the
    // closing acknowledged. In the other states the slot is released straight away.
    if (connection.state.load(std::memory_order_acquire) == kConnectionConnected)
        Drop(connection);
    else
        Release(connection);
}

void ConnectionTable::HandlePing(Connection& connection, const uint8_t* packet, size_t length, uint32_t now)
{
    SystemHeader header;
    if (!ReadSystemHeader(packet, length, header))
        return;
    PacketNumberCheck check;
    if (!TakePacketNumber(connection, header.packetNumber, "Warning: Packet has been already received, connection {%d}\n", check))
        return;
    connection.loss.CountReceived(check);
    connection.lastReceiveTime = now;
    PingRequest ping;
    if (!ReadPingRequest(packet, length, ping))
        return;
    // The peer must echo our session, which it learned from our request or ping. A ping meant for
    // another session has been counted by now, but it changes nothing further.
    if (ping.peerSession != connection.session.load(std::memory_order_relaxed))
        return;
    const int32_t state = connection.state.load(std::memory_order_acquire);
    // The first valid ping completes the handshake on either side. The requester learns the peer's
    // id and session here, while the accepting side already has them from the request. The ping
    // sent back lets the other side get out of its own waiting state.
    if (state == kConnectionConnecting || state == kConnectionAccepted)
    {
        connection.timer.entry.Unlink();
        if (connection.peerId == 0)
        {
            connection.peerId = header.senderId;
            connection.peerSession = header.session;
        }
        SendPing(connection, now);
        Schedule(connection, kTimerPing, connection.config->m_ProtocolRequired.m_ReducedPingTimeout, now);
        Establish(connection, header.packetNumber);
    }
    // Only the newest packet gives time samples; a ping overtaken by a later packet would carry
    // outdated times.
    if (connection.packetWindow.newest == header.packetNumber)
    {
        connection.peerPingSendTime = ping.sendTime;
        connection.peerPingArrivalTime = now;
        if (ping.echoedTime != 0)
        {
            // The peer echoes our send time and says how long it held it. With now 9000, echoed
            // time 8900 and hold time 40, the round trip is 60. The signed result catches a
            // negative value, which counts as 0.
            const int32_t rtt = int32_t(now - ping.echoedTime - ping.holdTime);
            SetRoundTripTime(connection, rtt > 0 ? uint32_t(rtt) : 0);
            if (connection.roundTripTime <= connection.minimumRoundTripTime)
            {
                // Our clock minus the peer's, assuming half the round trip each way: now 9000,
                // peer time 1000 and round trip 60 give 7970. It is taken only from round trips at
                // least as short as the shortest so far, where the halving errs least.
                connection.clockOffset = now - ping.sendTime - connection.roundTripTime / 2;
                connection.minimumRoundTripTime = connection.roundTripTime;
            }
        }
    }
    connection.peerOverflowRate = ping.overflowRate;
    connection.peerLossRate = ping.lossRate;
    if (!connection.bandwidth.AdjustToPeer(connection.config->m_ProtocolOptional.m_OverflowDropThreshold, ping.overflowRate))
    {
        PrintConsole("Warning: From ping, allowed bandwidth is zero; connection {%d} will be closed\n", int(connection.id));
        connection.error = kNetworkErrorTimeout;
        Drop(connection);
    }
}

// Callers must stop at false, because the connection may have been dropped here. A repeated or too
// old number only discards the packet, while one too far ahead ends the connection. The caller's
// format must take exactly one integer, the connection id.
bool ConnectionTable::TakePacketNumber(Connection& connection, uint16_t number, const char* duplicateFormat, PacketNumberCheck& check)
{
    check = CheckPacketNumber(connection.packetWindow, number);
    if (check.result == kPacketNumberDuplicate || check.result == kPacketNumberTooOld)
    {
        PrintConsole(duplicateFormat, int(connection.id));
        return false;
    }
    if (check.result == kPacketNumberTooFarAhead)
    {
        PrintConsole("Warning: From ping lost enormous amount of packet, connection {%d} will be closed\n", int(connection.id));
        connection.error = kNetworkErrorBadMessage;
        Drop(connection);
        return false;
    }
    return true;
}

void ConnectionTable::Establish(Connection& connection, uint16_t packetNumber)
{
    // The zero test makes sure the relay prefix is added to the header length only once per use of
    // the slot; ResetSlot clears both values.
    if (connection.relayed && connection.headerOffset == 0)
    {
        connection.headerLength = uint8_t(connection.headerLength + kRelayPrefixSize);
        connection.headerOffset = uint8_t(kRelayPrefixSize);
    }
    connection.packetWindow.Start(packetNumber);
    connection.state.store(kConnectionEstablished, std::memory_order_release);
    QueueConnectionEvent(connection);
}

void ConnectionTable::SendPing(Connection& connection, uint32_t now)
{
    PingRequest ping;
    ping.header = {kRequestPing, ++connection.packetCounter, connection.session, connection.id, connection.peerId};
    ping.sendTime = now;
    ping.echoedTime = connection.peerPingSendTime;
    // The peer subtracts this waiting time from its round trip. Before any ping has been recorded,
    // the echoed time is 0, which HandlePing treats as no sample.
    ping.holdTime = connection.peerPingSendTime != 0 ? now - connection.peerPingArrivalTime : 0;
    ping.overflowRate = uint8_t(m_Library.Overflow().rate.load(std::memory_order_relaxed));
    ping.lossRate = connection.loss.LossRate();
    ping.peerSession = connection.peerSession;
    uint8_t bytes[kPingRequestSize];
    SendSystem(connection, bytes, WritePingRequest(bytes, ping));
}

void ConnectionTable::PingTimer(Connection& connection, uint32_t now)
{
    // Returning without scheduling ends the ping series for a connection that is no longer served.
    if (!ServedByPingTimer(connection.state.load(std::memory_order_acquire)))
        return;
    const uint32_t timeout = connection.config->m_ProtocolRequired.m_DisconnectTimeout;
    // The signed difference stays correct when the clock wraps. Last receipt at 4294967000 with a
    // timeout of 2000 gives the deadline 1704: at 1704 the connection still lives, at 1705 it is
    // dropped. A round trip longer than the timeout ends it as well, even if packets still arrive.
    if (int32_t(now - (connection.lastReceiveTime + timeout)) > 0 || connection.roundTripTime > timeout)
    {
        PrintConsole("Log: connection {%d} has been disconnected by timeout; address {%s} time {%d}, last rec time {%d} rtt {%d} timeout {%d}\n",
                     int(connection.id), AddressText(connection).c_str(), int(now), int(connection.lastReceiveTime), int(connection.roundTripTime),
                     int(timeout));
        connection.error = kNetworkErrorTimeout;
        Drop(connection);
        return;
    }
    SendPing(connection, now);
    GiveUpStaleMessages(connection, now);
    const bool accepted = connection.state.load(std::memory_order_acquire) == kConnectionAccepted;
    // An accepted connection is still waiting for the peer's ping, so it repeats its own at the
    // shorter interval.
    Schedule(connection, kTimerPing,
             accepted ? connection.config->m_ProtocolRequired.m_ReducedPingTimeout : connection.config->m_ProtocolRequired.m_PingTimeout, now);
    CheckReadyForSend(connection);
}

// Moves a live connection to closing and queues one event. In any other state nothing happens, so
// a second call does not report the end twice. Callers set the error beforehand. Messages and the
// other two timers stay until Release.
void ConnectionTable::Drop(Connection& connection)
{
    // Established connections are ended too: their connect event may still wait for the
    // user, and nothing else would close them.
    for (int32_t from : {kConnectionConnected, kConnectionAccepted, kConnectionConnecting, kConnectionEstablished})
    {
        int32_t expected = from;
        if (connection.state.compare_exchange_strong(expected, kConnectionClosing, std::memory_order_acq_rel))
        {
            connection.timer.entry.Unlink();
            QueueConnectionEvent(connection);
            return;
        }
    }
}

// Timers are unlinked and messages released before the closed state is published, because whoever
// sees that state may treat the slot as finished.
void ConnectionTable::Release(Connection& connection)
{
    connection.timer.entry.Unlink();
    connection.sendTimer.entry.Unlink();
    connection.acknowledgementTimer.entry.Unlink();
    ReleaseMessages(connection);
    connection.state.store(kConnectionClosed, std::memory_order_release);
    QueueConnectionEvent(connection);
}

// Works without a connection, as refusals need it before one exists. It goes straight to the sink,
// so these packets are missing from the sent counters, and a failed send is not repeated.
void ConnectionTable::SendDisconnect(const uint8_t* address, int32_t addressLength, uint16_t senderId, uint16_t receiverId, uint16_t session,
                                     uint8_t level, uint8_t reason, const uint16_t* relayNodes)
{
    DisconnectRequest request;
    request.header = {kRequestDisconnect, 0, session, senderId, receiverId};
    request.version = level == m_Compatibility.level ? kLibraryVersion : 0;
    request.reason = reason;
    uint8_t bytes[kRelayPrefixSize + kDisconnectRequestSize];
    const size_t prefix = relayNodes != nullptr ? kRelayPrefixSize : 0;
    if (relayNodes != nullptr)
    {
        StoreBigEndian16(bytes, relayNodes[0]);
        StoreBigEndian16(bytes + 2, relayNodes[1]);
    }
    m_Sink.SendDatagram(senderId, address, addressLength, bytes, prefix + WriteDisconnectRequest(bytes + prefix, request));
}

// Puts the two node numbers in front when the connection runs through a relay. The buffer is sized
// for the connect request via relay, and anything larger is refused rather than cut.
bool ConnectionTable::SendSystem(Connection& connection, const uint8_t* bytes, size_t size)
{
    if (!connection.relayed)
        return Send(connection, bytes, size);
    uint8_t relayed[kRelayPrefixSize + kConnectViaRelayRequestSize];
    if (size > kConnectViaRelayRequestSize)
        return false;
    StoreBigEndian16(relayed, connection.peerRelayNode);
    StoreBigEndian16(relayed + 2, connection.ownRelayNode);
    std::memcpy(relayed + kRelayPrefixSize, bytes, size);
    return Send(connection, relayed, kRelayPrefixSize + size);
}

// A datagram that the sink refuses is not counted.
bool ConnectionTable::Send(Connection& connection, const uint8_t* bytes, size_t size)
{
    if (!m_Sink.SendDatagram(connection.id, connection.peerAddress, connection.peerAddressLength, bytes, size))
        return false;
    CountSent(connection, size);
    return true;
}

void ConnectionTable::CountSent(Connection& connection, size_t size)
{
    // The extra bytes are the IP and UDP headers: 20 + 8 for IPv4, 40 + 8 for IPv6. A datagram of
    // 100 bytes thus counts as 128 or 148.
    const uint32_t overhead = m_AddressFamily == AF_INET ? 28 : 48;
    for (TrafficCounters* counters : {&connection.traffic, &m_Traffic})
    {
        AddAsOnlyWriter(counters->packetsSent, 1);
        AddAsOnlyWriter(counters->bytesSent, uint32_t(size));
        AddAsOnlyWriter(counters->bytesSentWithHeaders, uint32_t(size) + overhead);
    }
}

void ConnectionTable::CheckReadyForSend(Connection& connection)
{
    const uint32_t count = connection.readyForSend.load(std::memory_order_acquire);
    if (count == 0)
        return;
    const uint32_t limit = connection.config->m_ProtocolOptional.m_MaxSentMessageQueueSize;
    // The queue may hold more than the limit; capping it keeps the unsigned subtraction below from
    // wrapping to a huge number of free places.
    const uint32_t queued = std::min(connection.outgoing.Count(), limit);
    // With a limit of 128 and 100 queued there are 28 free places, so a count of 27 is reported
    // and 28 is not yet. The exchange clears the request, so each one is reported once.
    if (count < limit - queued && connection.readyForSend.exchange(0, std::memory_order_acq_rel) != 0)
        m_Library.Config().readyForSend(m_HostId, connection.id);
}

TimerWheel& ConnectionTable::WheelOf(const Connection& connection)
{
    // A worker number beyond the library's workers falls back to the first one.
    const uint32_t worker = connection.worker < m_Library.WorkerCount() ? connection.worker : 0;
    return m_Library.Worker(worker).timers;
}

void ConnectionTable::InsertTimer(Connection& connection, TimerEntry& entry, TimerListKind list, uint32_t delay, uint32_t now)
{
    entry.context = this;
    WheelOf(connection).Insert(entry, list, delay, now);
}

void ConnectionTable::ArmAcknowledgementTimer(Connection& connection, uint32_t now)
{
    connection.sentSinceAcknowledgementTimer = false;
    // Half the configured delay in whole units: 33 gives 16. The flag is cleared first, so that it
    // covers only packets sent during this period.
    InsertTimer(connection, connection.acknowledgementTimer.entry, kTimerAcknowledgement, connection.config->m_ProtocolOptional.m_AckDelay / 2, now);
}

void ConnectionTable::Schedule(Connection& connection, TimerListKind list, uint32_t delay, uint32_t now)
{
    // Connect and ping share this one timer, so the earlier entry has to leave its list before the
    // new one is inserted.
    connection.timer.entry.Unlink();
    InsertTimer(connection, connection.timer.entry, list, delay, now);
}

// The wheel's callback is a static function: the table comes from the entry, and the context
// points to the current time.
void ConnectionTable::DispatchTimer(void* context, TimerListKind list, TimerEntry& entry)
{
    static_cast<ConnectionTable*>(entry.context)->OnTimer(list, entry, *static_cast<const uint32_t*>(context));
}

void ConnectionTable::OnTimer(TimerListKind list, TimerEntry& entry, uint32_t now)
{
    if (list == kTimerResend)
    {
        // A unit's timer begins its event.
        MessageEvent* unit = reinterpret_cast<MessageEvent*>(&entry);
        // The cast relies on the timer entry being the first member of the event, so nothing may
        // be placed ahead of it. The same holds for ConnectionTimer below.
        Connection& owner = m_Connections[unit->connectionId];
        if (IgnoresSystemPackets(owner.state.load(std::memory_order_acquire)) || unit->queuedForResend)
            return;
        // The flag keeps a unit from entering the list twice, which would overwrite its next
        // pointer and cut off the units behind it.
        unit->queuedForResend = 1;
        unit->next = nullptr;
        if (owner.resendLast != nullptr)
            owner.resendLast->next = unit;
        else
            owner.resendFirst = unit;
        owner.resendLast = unit;
        // The unit is not sent here. A short send delay lets units that expire close together
        // share packets.
        ScheduleSend(owner, m_MinTimerTimeout, now);
        return;
    }
    // The connection's timers begin with their entry.
    Connection& connection = m_Connections[reinterpret_cast<ConnectionTimer&>(entry).connection];
    if (list == kTimerConnect)
    {
        // The state may have changed since the timer was armed, and then no further request may go
        // out.
        if (connection.state.load(std::memory_order_acquire) == kConnectionConnecting)
            ConnectAttempt(connection, now);
    }
    else if (list == kTimerPing)
        PingTimer(connection, now);
    else if (list == kTimerSend || list == kTimerAcknowledgement)
    {
        // The acknowledgement timer sends a packet of acknowledgements alone when no user
        // packet went out since it was armed, or when data that arrived before this
        // millisecond has not been carried by one: while data flows both ways they ride on
        // it, and data that arrived after a side's last packet waits at most one more
        // millisecond than a period. Data of this very millisecond (an answer to it is
        // likely on its way) waits for the answer or the next firing.
        const bool uncarried = connection.acknowledgementsUncarried && connection.uncarriedSince != now;
        // In other states, or at a fallback level, the timer simply lapses; nothing is armed again
        // here.
        if (connection.state.load(std::memory_order_acquire) == kConnectionConnected && connection.protocolLevel == kProtocolLevelCurrent)
            BuildAndSendPackets(connection, now, list == kTimerAcknowledgement && (!connection.sentSinceAcknowledgementTimer || uncarried));
    }
}
} // namespace NNET
