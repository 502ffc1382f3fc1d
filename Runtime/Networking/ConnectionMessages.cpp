// The messages of a connection: the user's send and receive calls, the packing of queued
// messages into user packets with reliable units, acknowledgements and resends, and the
// delivery of a received user packet's messages by their channel's kind.
//
// An outgoing message is an event of the host's "SentEventBus" whose bytes sit in a buffer
// of the library's "SentMessagesBus", behind room for the headers packing adds; packets are
// built in buffers of "SentPacketBus". A received message is an event of the host's
// "ReceivedEventBus" pointing into the datagram's buffer, which it holds a reference to.

#include <netinet/in.h>

#include <algorithm>
#include <cstring>

#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Networking/Connections.h"
#include "Runtime/Networking/NNETManager.h"
#include "Runtime/Networking/NetLibraryManager.h"
#include "Runtime/Networking/TransportRandom.h"
#include "Runtime/Utilities/Word.h"

namespace NNET
{
namespace
{
bool HasLatestOnlyFlag(uint8_t flags)
{
    return (flags & kQosFlagLatestOnly) != 0;
}

bool HasAllCostFlag(uint8_t flags)
{
    return (flags & kQosFlagAllCost) != 0;
}

bool HasReliableFlag(uint8_t flags)
{
    return (flags & kQosFlagReliable) != 0;
}

// Whether two socket addresses of the same length are the same. The lengths a socket hands
// out (an IPv6 or an IPv4 address) compare as words of a known size, inline, without the
// library call a length known only at run time takes.
bool SameAddressBytes(const uint8_t* a, const uint8_t* b, size_t length)
{
    if (length == sizeof(sockaddr_in6))
        return std::memcmp(a, b, sizeof(sockaddr_in6)) == 0;
    if (length == sizeof(sockaddr_in))
        return std::memcmp(a, b, sizeof(sockaddr_in)) == 0;
    return std::memcmp(a, b, length) == 0;
}

// Bytes of the group prefix at the start of a group member's payload.
size_t GroupPrefixSize(const ChannelRecord& channel)
{
    if (channel.group < 0)
        return 0;
    return HasReliableFlag(channel.flags) ? 1 : 3;
}

// Bytes of the channel header in front of a payload: a sequence number, or a fragment
// header (its sequence number alone in a combined message).
size_t ChannelHeaderSize(uint8_t flags, bool combined)
{
    if (flags & kQosFlagFragmented)
        return combined ? 1 : 3;
    if (flags & (kQosFlagSequenced | kQosFlagLatestOnly))
        return 1;
    return 0;
}

// The longest message of the channel, its group prefix included, whose encoding a length
// field can say: its content with the channel header, or with its own reliable id when it
// is acknowledged on its own; and a reliable unit's id, channel and length around it.
size_t LongestMessage(const ChannelRecord& channel)
{
    if (channel.selfAcknowledged)
        return kMaxMessageLength - 2;
    const size_t unit = HasReliableFlag(channel.flags) ? 2 + 1 + 2 : 0;
    return kMaxMessageLength - unit - ChannelHeaderSize(channel.flags, false);
}

// Offers the reliable ids of a packet's units to the connection's receive window; every
// unit, new or repeated, calls for an acknowledgement. While the host's received events
// are used up a new unit is refused, so that its sender resends it rather than it being
// taken and lost.
class ReceiveWindowFilter : public ReliableIdFilter
{
public:
    ReceiveWindowFilter(Connection& connection, const EventBus& events) : m_Connection(connection), m_Events(events) {}
    bool OfferReliableId(uint16_t id) override
    {
        m_Connection.NoteReliableArrival();
        if (m_Events.IsFull())
            return false;
        return m_Connection.receiveWindow.Accept(id);
    }

private:
    Connection& m_Connection;
    const EventBus& m_Events;
};
} // namespace

// What a packet being built holds: unreliable messages, the reliable messages of its one
// reliable unit, and units whose bytes are final (self-acknowledged messages, resends).
// The encoded bytes of each list are kept as messages are placed, so that the plan's size
// is known without a walk over its messages.
struct ConnectionTable::PacketPlan
{
    std::vector<PlacedMessage>& unreliable;
    std::vector<PlacedMessage>& reliable;
    std::vector<MessageEvent*>& units;
    size_t unitBytes = 0;
    size_t unreliableBytes = 0;  // EncodedSize of each unreliable message
    size_t reliableBytes = 0;    // EncodedSize of each message of the reliable unit
    // The connection's resend timeout and the all-cost one, the same for every unit of the pass.
    uint32_t resendTimeout = 0;
    uint32_t allCostTimeout = 0;

    uint32_t UnitTimeout(bool allCost) const { return allCost ? allCostTimeout : resendTimeout; }

    static bool Combined(const PlacedMessage& message) { return message.count > 1; }
    static size_t ContentSize(const PlacedMessage& message)
    {
        return ChannelHeaderSize(message.flags, Combined(message)) + message.payloadBytes + (Combined(message) ? message.lengthFieldBytes : 0);
    }
    // A message of this content's bytes: its length field says at most the longest length.
    static size_t EncodedSize(const PlacedMessage& message, size_t content)
    {
        return (Combined(message) ? 1 : 0) + 1 + LengthFieldSize(uint16_t(std::min<size_t>(content, kMaxMessageLength))) + content;
    }
    static size_t EncodedSize(const PlacedMessage& message) { return EncodedSize(message, ContentSize(message)); }
    size_t ReliableUnitContent() const { return 2 + reliableBytes; }
    size_t Size(size_t headerLength) const
    {
        size_t size = headerLength + unitBytes + unreliableBytes;
        if (!reliable.empty())
        {
            const size_t content = ReliableUnitContent();
            size += 1 + LengthFieldSize(uint16_t(std::min<size_t>(content, kMaxMessageLength))) + content;
        }
        return size;
    }
    // Within the packet size, and the reliable unit within the longest length a field can
    // say. Each message was held to that length when it was placed or last changed.
    bool Fits(size_t headerLength, size_t packetSize) const
    {
        return (reliable.empty() || ReliableUnitContent() <= kMaxMessageLength) && Size(headerLength) <= packetSize;
    }
    // The kept byte counts are those of the messages (checked in debug builds).
    bool CountsMatchMessages() const
    {
        size_t unreliableSum = 0, reliableSum = 0;
        for (const PlacedMessage& message : unreliable)
            unreliableSum += EncodedSize(message);
        for (const PlacedMessage& message : reliable)
            reliableSum += EncodedSize(message);
        return unreliableSum == unreliableBytes && reliableSum == reliableBytes;
    }
    // Every message and unit placed has bytes.
    bool Empty() const { return (unitBytes | unreliableBytes | reliableBytes) == 0; }
    void Clear()
    {
        unreliable.clear();
        reliable.clear();
        units.clear();
        unitBytes = 0;
        unreliableBytes = 0;
        reliableBytes = 0;
    }
};

void ConnectionTable::GiveBackSent(MessageEvent* event, bool onReactor)
{
    if (event->buffer != nullptr)
    {
        // On the reactor the event takes its buffer back with it when it is the buffer's
        // only holder, which the next send takes again.
        if (onReactor && m_Library.SentMessages().ReleaseToCarry(event->buffer))
        {
            m_SentEvents.GiveBackCarrying(event);
            return;
        }
        m_Library.SentMessages().GiveBack(event->buffer, onReactor);
        event->buffer = nullptr;
    }
    m_SentEvents.GiveBack(event, onReactor);
}

void ConnectionTable::GiveBackSentChain(MessageEvent* first, bool onReactor)
{
    while (first != nullptr)
    {
        MessageEvent* next = first->next;
        GiveBackSent(first, onReactor);
        first = next;
    }
}

void ConnectionTable::GiveBackReceived(MessageEvent* event, bool onReactor)
{
    if (event->buffer != nullptr && event->buffer->owner == kPacketOwnerReassemblyAllocator)
        m_Library.ReceivedFragmentAllocator().Deallocate(event->buffer);
    else if (event->buffer != nullptr)
    {
        // The user's event that alone holds its datagram's buffer takes it back with it, in
        // one recycle push; the reactor's next read takes the buffer again.
        if (!onReactor && m_Library.ReceivedMessages().ReleaseToCarry(event->buffer))
        {
            m_ReceivedEvents.GiveBackCarrying(event);
            return;
        }
        m_Library.ReceivedMessages().GiveBack(event->buffer, !onReactor);
    }
    // A recycled event carries no buffer but one it was given back with.
    event->buffer = nullptr;
    m_ReceivedEvents.GiveBack(event, !onReactor);
}

bool ConnectionTable::Send(uint16_t id, uint8_t channel, const uint8_t* data, size_t length, uint8_t& error)
{
    error = kNetworkErrorOk;
    if (data == nullptr)
    {
        ErrorString("Data buffer is not initialized");
        error = kNetworkErrorWrongOperation;
        return false;
    }
    if (id == 0 || id >= m_SlotCount)
    {
        error = kNetworkErrorWrongConnection;
        return false;
    }
    Connection& connection = m_Connections[id];
    if (channel >= connection.channelCount)
    {
        ErrorString(FormatString("Wrong channelId {%d} for connectionId {%d}", int(channel), int(id)).c_str());
        error = kNetworkErrorWrongChannel;
        return false;
    }
    if (connection.state.load(std::memory_order_acquire) != kConnectionConnected)
    {
        WarningString(FormatString("Attempt to send to not connected connection {%d}", int(id)).c_str());
        error = kNetworkErrorWrongConnection;
        return false;
    }
    ChannelRecord& record = connection.channels[channel];
    if (record.flags & kQosFlagFragmented)
        return SendFragmented(connection, channel, data, length, error);
    // Other channels take what fits in one packet, with their group prefix.
    const size_t prefix = GroupPrefixSize(record);
    const size_t packetSize = connection.config->m_ProtocolRequired.PacketSize;
    const size_t largest = packetSize > kPacketReserve ? packetSize - kPacketReserve : 0;
    const size_t longest = LongestMessage(record) - prefix;
    if (length > largest + prefix || length > longest)
    {
        WarningString(FormatString("Channel {%d} for connection {%d} does not support fragmented messages; MTU: {%d}, message length: {%d}, max length {%d} ",
                                   int(channel), int(id), int(packetSize), int(length), int(std::min(largest, longest)))
                          .c_str());
        error = kNetworkErrorMessageTooLong;
        return false;
    }
    if (connection.outgoing.Count() >= connection.config->m_ProtocolOptional.m_MaxSentMessageQueueSize)
    {
        // The reactor side tells the host once the queue has room again.
        connection.readyForSend.fetch_add(1, std::memory_order_acq_rel);
        error = kNetworkErrorNoResources;
        return false;
    }
    if (m_SentEvents.IsFull())
    {
        LogString("no free events for message in the pool");
        error = kNetworkErrorNoResources;
        return false;
    }
    // The event first: it may bring back the buffer of a message it carried before.
    MessageBus& buffers = m_Library.SentMessages();
    PacketBuffer* carried = nullptr;
    MessageEvent* event = m_SentEvents.TakeLimited(&carried);
    if (event == nullptr)
    {
        LogString(FormatString("No free outgoing events for connectionId {%d}, channelId {%d}", int(id), int(channel)).c_str());
        error = kNetworkErrorNoResources;
        return false;
    }
    PacketBuffer* buffer = nullptr;
    if (length + prefix + kMessageHeaderReserve <= buffers.PayloadSize())
        buffer = carried != nullptr ? buffers.TakeCarried(carried) : buffers.Take();
    else if (carried != nullptr)
        buffers.ReturnUnused(carried);
    if (buffer == nullptr)
    {
        ErrorString(FormatString("No memory to allocate message with len {%d} ", int(length)).c_str());
        m_SentEvents.GiveBack(event, false);
        error = kNetworkErrorNoResources;
        return false;
    }
    buffers.AddInUse();
    uint8_t* const payload = buffer->Bytes() + kMessageHeaderReserve;
    std::memcpy(payload + prefix, data, length);
    if (record.group >= 0)
    {
        // Reliable: the group's next sequence number, which starts the sub-numbers again;
        // unreliable: the reliable ones sent so far and its sub-number.
        SharedOrderGroup& group = connection.groups[size_t(record.group)];
        if (HasReliableFlag(record.flags))
        {
            payload[0] = ++group.sendSequence;
            group.sendSubNumber = 0;
        }
        else
        {
            payload[0] = group.sendSequence;
            StoreBigEndian16(payload + 1, ++group.sendSubNumber);
        }
    }
    buffer->length = uint16_t(kMessageHeaderReserve + prefix + length);
    event->buffer = buffer;
    event->data = payload;
    event->length = uint32_t(prefix + length);
    event->hostId = m_HostId;
    event->connectionId = id;
    event->channelId = channel;
    event->session = connection.session.load(std::memory_order_relaxed);

    if (HasLatestOnlyFlag(record.flags))
    {
        // A marker in the queue stands for whatever is newest when the packet is built;
        // only the first message of an empty slot needs one.
        if (MessageEvent* older = record.latestUnsent.exchange(event, std::memory_order_acq_rel))
        {
            GiveBackSent(older, false);
            return true;
        }
        MessageEvent* marker = m_SentEvents.Take();
        if (marker != nullptr)
        {
            marker->hostId = m_HostId;
            marker->connectionId = id;
            marker->channelId = channel;
            marker->session = event->session;
            if (connection.outgoing.Push(marker))
                return true;
            m_SentEvents.GiveBack(marker, false);
        }
        // Without a marker nothing would send it: take it back.
        if (MessageEvent* mine = record.latestUnsent.exchange(nullptr, std::memory_order_acq_rel))
            GiveBackSent(mine, false);
        error = kNetworkErrorNoResources;
        return false;
    }
    if (!connection.outgoing.Push(event))
    {
        GiveBackSent(event, false);
        error = kNetworkErrorNoResources;
        return false;
    }
    return true;
}

bool ConnectionTable::SendFragmented(Connection& connection, uint8_t channel, const uint8_t* data, size_t length, uint8_t& error)
{
    const ProtocolOptional& optional = connection.config->m_ProtocolOptional;
    // A fragment must fit a packet with its reserve, whatever the configuration says.
    const size_t packetSize = PacketLimit(connection);
    const size_t roomInPacket = packetSize > kPacketReserve ? packetSize - kPacketReserve : 1;
    const size_t fragmentSize = std::max<size_t>(
        1, std::min<size_t>({connection.config->m_ProtocolRequired.m_FragmentSize, roomInPacket, LongestMessage(connection.channels[channel])}));
    const size_t count = std::max<size_t>(1, (length + fragmentSize - 1) / fragmentSize);
    const uint32_t queueLimit = optional.m_MaxSentMessageQueueSize;
    if (count > queueLimit)
    {
        WarningString(FormatString("Number of fragments {%d} is greater than maximum allowed {%d}", int(count), int(queueLimit)).c_str());
        error = kNetworkErrorMessageTooLong;
        return false;
    }
    const uint32_t queued = std::min(connection.outgoing.Count(), queueLimit);
    if (count > kMaxFragmentCount || count > queueLimit - queued)
    {
        if (count <= kMaxFragmentCount)
            connection.readyForSend.fetch_add(1, std::memory_order_acq_rel);
        LogString("no free events for long message in the pool");
        error = kNetworkErrorNoResources;
        return false;
    }
    if (uint64_t(m_SentEvents.InUse()) + count > m_SentEvents.Limit())
    {
        error = kNetworkErrorNoResources;
        return false;
    }
    MessageBus& buffers = m_Library.SentMessages();
    MessageEvent* events[kMaxFragmentCount];
    size_t taken = 0;
    const auto giveBackTaken = [&]() {
        for (size_t i = 0; i < taken; ++i)
            GiveBackSent(events[i], false);
    };
    for (; taken < count; ++taken)
    {
        PacketBuffer* buffer = fragmentSize + kMessageHeaderReserve <= buffers.PayloadSize() ? buffers.Take() : nullptr;
        if (buffer == nullptr)
        {
            giveBackTaken();
            WarningString("no free memory for long message");
            error = kNetworkErrorMessageTooLong;
            return false;
        }
        buffers.AddInUse();
        MessageEvent* event = m_SentEvents.TakeLimited();
        if (event == nullptr)
        {
            buffers.GiveBack(buffer, false);
            giveBackTaken();
            error = kNetworkErrorNoResources;
            return false;
        }
        event->buffer = buffer;
        events[taken] = event;
    }
    ChannelRecord& record = connection.channels[channel];
    if (++record.fragmentId == 0)
        record.fragmentId = 1;  // 0 marks a message that is not split
    for (size_t i = 0; i < count; ++i)
    {
        MessageEvent* event = events[i];
        const size_t offset = i * fragmentSize;
        const size_t size = std::min(fragmentSize, length - std::min(offset, length));
        std::memcpy(event->buffer->Bytes() + kMessageHeaderReserve, data + offset, size);
        event->buffer->length = uint16_t(kMessageHeaderReserve + size);
        event->data = event->buffer->Bytes() + kMessageHeaderReserve;
        event->length = uint32_t(size);
        event->sequence = record.fragmentId;
        event->fragmentCount = uint8_t(count);
        event->fragmentIndex = uint8_t(i);
        event->hostId = m_HostId;
        event->connectionId = connection.id;
        event->channelId = channel;
        event->session = connection.session.load(std::memory_order_relaxed);
        if (!connection.outgoing.Push(event))
        {
            // Only a queue node that could not be had: the rest of the message goes back.
            for (size_t rest = i; rest < count; ++rest)
                GiveBackSent(events[rest], false);
            error = kNetworkErrorNoResources;
            return false;
        }
    }
    return true;
}

bool ConnectionTable::NotifySend(uint16_t id, uint8_t& error)
{
    error = kNetworkErrorOk;
    if (id == 0 || id >= m_SlotCount || m_Connections[id].state.load(std::memory_order_acquire) != kConnectionConnected)
    {
        error = kNetworkErrorWrongConnection;
        return false;
    }
    PostRequest(m_Connections[id]);
    return true;
}

NetworkEventType ConnectionTable::Receive(uint16_t& connectionId, uint8_t& channel, uint8_t* buffer, size_t bufferSize, size_t& received,
                                          uint8_t& error)
{
    if (error != kNetworkErrorOk)
    {
        WarningString("Before call Receive function, error should be set to OK");
        error = kNetworkErrorOk;
    }
    received = 0;
    for (;;)
    {
        if (m_Current != nullptr && m_Current->connectionId == 0)
        {
            // The broadcast reported by the last call has been read by then.
            GiveBackReceived(m_Current, false);
            m_Current = nullptr;
        }
        if (m_Current == nullptr)
        {
            m_Current = m_EventQueue.Pop();
            if (m_Current == nullptr)
                return kNetworkEventNothing;
            if (m_Current->connectionId == 0)
            {
                // A broadcast stays current until the next call, for its getters.
                connectionId = 0;
                channel = 0;
                return kNetworkEventBroadcast;
            }
        }
        MessageEvent& event = *m_Current;
        Connection& connection = m_Connections[event.connectionId];
        const auto giveBack = [&]() {
            GiveBackReceived(m_Current, false);
            m_Current = nullptr;
        };
        if (event.session != connection.session.load(std::memory_order_relaxed))
        {
            PrintConsole("Log: Dropping evnt belonging wrong session\n");
            giveBack();
            continue;
        }
        const int32_t state = connection.state.load(std::memory_order_acquire);
        if (event.channelId == kConnectionEventChannel)
        {
            giveBack();
            switch (state)
            {
                case kConnectionClosing:
                    // The reactor side releases the slot, and then reports the disconnect.
                    connection.state.store(kConnectionClosingAcknowledged, std::memory_order_release);
                    PostRequest(connection);
                    continue;
                case kConnectionClosed:
                    connectionId = connection.id;
                    channel = 0;
                    error = connection.error;
                    connection.error = kNetworkErrorOk;
                    connection.session.store(GetTransportRandom().NextSession(), std::memory_order_relaxed);
                    connection.state.store(kConnectionFree, std::memory_order_release);
                    return kNetworkEventDisconnect;
                case kConnectionEstablished:
                    connectionId = connection.id;
                    channel = 0;
                    connection.state.store(kConnectionConnected, std::memory_order_release);
                    return kNetworkEventConnect;
                default: continue;  // an event the state has moved past
            }
        }
        if (!(state & (kConnectionEstablished | 16)))
        {
            giveBack();
            continue;
        }
        if (event.buffer == nullptr)
        {
            // A latest-only channel's marker: the newest message waiting replaces it.
            MessageEvent* newest = connection.channels[event.channelId].latestUndelivered.exchange(nullptr, std::memory_order_acq_rel);
            giveBack();
            m_Current = newest;
            continue;
        }
        const uint8_t* payload = event.data;
        size_t length = event.length;
        size_t consumed = length;
        if (event.combined)
        {
            const uint8_t* cursor = event.data;
            size_t remaining = event.length;
            uint16_t subLength = 0;
            if (!ReadCombinedSubMessage(cursor, remaining, payload, subLength))
            {
                giveBack();
                continue;
            }
            length = subLength;
            consumed = size_t(cursor - event.data);
        }
        connectionId = event.connectionId;
        channel = event.channelId;
        received = length;
        if (bufferSize < length || (length > 0 && buffer == nullptr))
        {
            error = kNetworkErrorMessageTooLong;
            return kNetworkEventData;
        }
        if (length > 0)
            std::memcpy(buffer, payload, length);
        event.data += consumed;
        event.length = uint32_t(event.length - consumed);
        if (!event.combined || event.length == 0)
            giveBack();
        return kNetworkEventData;
    }
}

bool ConnectionTable::QueueBroadcastEvent(PacketBuffer& packet, uint32_t payloadOffset)
{
    if (payloadOffset > packet.length)
        return false;
    // Bounded: a flood of announcements cannot take more events than the pool allows.
    MessageEvent* event = m_ReceivedEvents.TakeLimited();
    if (event == nullptr)
        return false;
    m_Library.ReceivedMessages().AddReference(&packet);
    event->buffer = &packet;
    event->data = packet.Bytes() + payloadOffset;
    event->length = packet.length - payloadOffset;
    event->hostId = m_HostId;
    event->connectionId = 0;
    event->channelId = kConnectionEventChannel;
    event->session = 0;
    QueueEvent(event);
    return true;
}

// Flattened, as is the packing pass below: the packet number, acknowledgement, parsing and
// delivery calls a received packet makes are inlined, with the acknowledgement's callback.
[[gnu::flatten]] void ConnectionTable::HandleUserPacket(const ReceivedPacketClass& sorted, PacketBuffer& packetBuffer, uint32_t now)
{
    if (sorted.kind != kPacketUser && sorted.kind != kPacketUserTooLong)
        return;
    if (sorted.connectionId == 0 || sorted.connectionId >= m_SlotCount)
        return;
    const uint8_t* packet = packetBuffer.Bytes();
    const size_t length = packetBuffer.length;
    Connection& connection = m_Connections[sorted.connectionId];
    const int32_t state = connection.state.load(std::memory_order_acquire);
    if (!(state & (kConnectionEstablished | 16)))
        return;
    const UserPacketHeader header = ReadUserPacketHeader(packet);
    const bool fromPeer = packetBuffer.addressLength == connection.peerAddressLength &&
                          SameAddressBytes(packetBuffer.address, connection.peerAddress, size_t(packetBuffer.addressLength));
    if (header.session != connection.peerSession || !fromPeer)
    {
        PrintConsole("Warning: received user packet belongs to wrong session\n");
        return;
    }
    // Packets from the relay carry no prefix: the header as it arrives.
    const size_t arrivingHeader = size_t(connection.headerLength - connection.headerOffset);
    if (sorted.kind == kPacketUserTooLong || length < arrivingHeader)
    {
        connection.error = kNetworkErrorBadMessage;
        Drop(connection);
        return;
    }
    PacketNumberCheck check;
    if (!TakePacketNumber(connection, header.packetNumber, "Log: Packet has been already received, connection {%d}\n", check))
        return;
    if (state == kConnectionAccepted)
        Establish(connection, header.packetNumber);
    connection.loss.CountReceived(check);
    connection.lastReceiveTime = now;
    // While the datagrams the user has not taken yet fill the library's receive bus, the
    // packet is dropped (and counted); it stays recorded in the packet window.
    const MessageBus& received = m_Library.ReceivedMessages();
    if (uint64_t(received.Limit()) < uint64_t(received.InUse()) + 1)
    {
        m_Library.Overflow().dropped.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    const uint8_t countdownBefore = connection.acknowledgementCountdown;
    size_t offset = kUserPacketHeaderSize;
    const bool acknowledgements = arrivingHeader > kUserPacketHeaderSize;
    if (acknowledgements)
    {
        const uint16_t top = LoadBigEndian16(packet + offset);
        AcknowledgementWalk walk{*this, WheelOf(connection)};
        if (!connection.sendWindow.OnAcknowledgement(top, packet + offset + 2, &ConnectionTable::OnAcknowledged, &walk))
        {
            connection.error = kNetworkErrorBadMessage;
            Drop(connection);
            return;
        }
        offset = arrivingHeader;
    }
    if (connection.protocolLevel != kProtocolLevelCurrent || connection.channelCount == 0)
        return;
    ReceiveWindowFilter filter(connection, m_ReceivedEvents);
    MessageParser parser(packet + offset, length - offset, uint8_t(connection.channelCount - 1), acknowledgements ? &filter : nullptr);
    ParseResult result;
    while ((result = ParseNextMessage(parser)) == kParseMessage)
        DeliverMessage(connection, packetBuffer, parser.channel, parser.payload, parser.payloadLength, parser.combined);
    if (result == kParseMalformed)
    {
        connection.error = kNetworkErrorBadMessage;
        Release(connection);
        return;
    }
    if (connection.acknowledgementCountdown > countdownBefore && !connection.acknowledgementTimer.entry.IsLinked())
        ArmAcknowledgementTimer(connection, now);
}

void ConnectionTable::DeliverMessage(Connection& connection, PacketBuffer& packet, uint8_t channelId, const uint8_t* payload, uint16_t length,
                                     bool combined)
{
    ChannelRecord& channel = connection.channels[channelId];
    const uint8_t flags = channel.flags;
    if (channel.selfAcknowledged)
    {
        if (length < 2 || m_ReceivedEvents.IsFull() || !connection.receiveWindow.Accept(LoadBigEndian16(payload)))
            return;
        connection.NoteReliableArrival();
        payload += 2;
        length = uint16_t(length - 2);
    }
    const size_t headerSize = ChannelHeaderSize(flags, combined);
    if (length < headerSize)
        return;
    const uint8_t sequence = headerSize > 0 ? payload[0] : 0;
    if (flags & kQosFlagFragmented)
    {
        MessageEvent* fragment = TakeReceivedEvent(connection, packet, channelId, payload + headerSize, uint32_t(length - headerSize), HasReliableFlag(flags));
        if (fragment == nullptr)
            return;
        fragment->combined = combined ? 1 : 0;
        fragment->sequence = sequence;
        fragment->fragmentIndex = combined ? 0 : payload[1];
        fragment->fragmentCount = combined ? 1 : payload[2];
        Reassemble(connection, channel, fragment);
        return;
    }
    if (channel.group >= 0)
    {
        DeliverGroupMember(connection, packet, channel, channelId, payload, length);
        return;
    }
    const bool latestOnly = HasLatestOnlyFlag(flags);
    const bool sequenced = (flags & kQosFlagSequenced) != 0;
    if ((latestOnly || (sequenced && !HasReliableFlag(flags))) && !SerialNewer8(sequence, channel.lastAccepted))
        return;
    size_t reorderEntry = 0;
    if (sequenced && HasReliableFlag(flags))
    {
        const size_t distance = uint8_t(sequence - channel.expectedSequence);
        if (distance >= channel.reorderSize)
            return;
        reorderEntry = (channel.reorderStart + distance) % channel.reorderSize;
        if (channel.reorder[reorderEntry] != nullptr)
            return;
    }
    MessageEvent* event = TakeReceivedEvent(connection, packet, channelId, payload + headerSize, uint32_t(length - headerSize), HasReliableFlag(flags));
    if (event == nullptr)
        return;
    event->combined = combined ? 1 : 0;
    event->sequence = sequence;
    if (latestOnly)
    {
        channel.lastAccepted = sequence;
        // The marker queued with the first undelivered message stands for the newest.
        if (MessageEvent* older = channel.latestUndelivered.exchange(event, std::memory_order_acq_rel))
        {
            GiveBackReceived(older, true);
            return;
        }
        MessageEvent* marker = m_ReceivedEvents.Take();
        if (marker == nullptr)
            return;
        marker->hostId = m_HostId;
        marker->connectionId = connection.id;
        marker->session = event->session;
        marker->channelId = channelId;
        QueueEvent(marker);
        return;
    }
    if (sequenced && !HasReliableFlag(flags))
    {
        channel.lastAccepted = sequence;
        QueueEvent(event);
        return;
    }
    if (sequenced)
    {
        channel.reorder[reorderEntry] = event;
        while (MessageEvent* next = channel.reorder[channel.reorderStart])
        {
            channel.reorder[channel.reorderStart] = nullptr;
            channel.reorderStart = (channel.reorderStart + 1) % channel.reorderSize;
            ++channel.expectedSequence;
            QueueEvent(next);
        }
        return;
    }
    QueueEvent(event);
}

MessageEvent* ConnectionTable::TakeReceivedEvent(Connection& connection, PacketBuffer& packet, uint8_t channelId, const uint8_t* data,
                                                uint32_t length, bool reliable)
{
    // A reliable message whose id was taken must not be lost to a full pool: only the
    // unreliable kinds are held to the pool's limit.
    MessageEvent* event = reliable ? m_ReceivedEvents.Take() : m_ReceivedEvents.TakeLimited();
    if (event == nullptr)
        return nullptr;
    m_Library.ReceivedMessages().AddReference(&packet);
    event->buffer = &packet;
    event->data = const_cast<uint8_t*>(data);
    event->length = length;
    event->hostId = m_HostId;
    event->connectionId = connection.id;
    event->session = connection.session.load(std::memory_order_relaxed);
    event->channelId = channelId;
    return event;
}

void ConnectionTable::DeliverGroupMember(Connection& connection, PacketBuffer& packet, const ChannelRecord& channel, uint8_t channelId,
                                         const uint8_t* payload, uint16_t length)
{
    SharedOrderGroup& group = connection.groups[size_t(channel.group)];
    const size_t prefix = GroupPrefixSize(channel);
    if (length < prefix)
        return;
    size_t entry = 0;
    if (HasReliableFlag(channel.flags))
    {
        const size_t distance = uint8_t(payload[0] - uint8_t(group.delivered + 1));
        if (distance >= kSharedOrderRingSize)
            return;
        entry = (group.reorderStart + distance) % kSharedOrderRingSize;
        if (group.reorder[entry] != nullptr)
            return;
    }
    else
    {
        // Only after the reliable messages sent before it, and never behind a newer one.
        const uint16_t subNumber = LoadBigEndian16(payload + 1);
        if (payload[0] != group.delivered || (subNumber != group.lastSubNumber && !SerialNewer16(subNumber, group.lastSubNumber)))
            return;
    }
    MessageEvent* event = TakeReceivedEvent(connection, packet, channelId, payload + prefix, uint32_t(length - prefix), HasReliableFlag(channel.flags));
    if (event == nullptr)
        return;
    if (!HasReliableFlag(channel.flags))
    {
        group.lastSubNumber = LoadBigEndian16(payload + 1);
        QueueEvent(event);
        return;
    }
    group.reorder[entry] = event;
    while (MessageEvent* next = group.reorder[group.reorderStart])
    {
        group.reorder[group.reorderStart] = nullptr;
        group.reorderStart = (group.reorderStart + 1) % kSharedOrderRingSize;
        ++group.delivered;
        group.lastSubNumber = 0;
        QueueEvent(next);
    }
}

void ConnectionTable::ReleaseFragments(MessageEvent* fragments)
{
    while (fragments != nullptr)
    {
        MessageEvent* next = fragments->next;
        GiveBackReceived(fragments, true);
        fragments = next;
    }
}

MessageEvent* ConnectionTable::TakeHeldFragments(ChannelRecord& channel, ChannelRecord::ReassemblyEntry& entry)
{
    MessageEvent* fragments = entry.fragments;
    channel.heldFragments -= entry.received;
    entry.fragments = nullptr;
    entry.received = 0;
    return fragments;
}

void ConnectionTable::GiveUpMessage(ChannelRecord& channel, ChannelRecord::ReassemblyEntry& entry)
{
    ReleaseFragments(TakeHeldFragments(channel, entry));
    entry = ChannelRecord::ReassemblyEntry();
    entry.delivered = true;
}

void ConnectionTable::PassReassemblyStart(ChannelRecord& channel)
{
    ChannelRecord::ReassemblyEntry& start = channel.reassembly[channel.reassemblyStart];
    ReleaseFragments(TakeHeldFragments(channel, start));
    start = ChannelRecord::ReassemblyEntry();
    channel.reassemblyStart = (channel.reassemblyStart + 1) % channel.reassemblySize;
    ++channel.reassemblyBase;
}

void ConnectionTable::DeliverSequencedFragments(Connection& connection, ChannelRecord& channel)
{
    // Whole messages leave from the start, in order; one given up is passed.
    for (;;)
    {
        ChannelRecord::ReassemblyEntry& start = channel.reassembly[channel.reassemblyStart];
        if (!start.delivered && (start.fragments == nullptr || start.received != start.expected))
            return;
        if (!start.delivered)
            AssembleAndDeliver(connection, TakeHeldFragments(channel, start));
        PassReassemblyStart(channel);
    }
}

void ConnectionTable::GiveUpStaleMessages(Connection& connection, uint32_t now)
{
    // A message whose fragments stopped coming for as long as the peer itself may stay
    // silent will not be finished; a slow one keeps making progress and stays, and a whole
    // one waiting for its turn on a sequenced channel is not unfinished.
    const uint32_t patience = connection.config->m_ProtocolRequired.m_DisconnectTimeout;
    for (uint8_t channelId = 0; channelId < connection.channelCount; ++channelId)
    {
        ChannelRecord& channel = connection.channels[channelId];
        if (channel.heldFragments == 0)
            continue;
        for (size_t i = 0; i < channel.reassemblySize; ++i)
        {
            ChannelRecord::ReassemblyEntry& entry = channel.reassembly[i];
            if (entry.fragments != nullptr && entry.received != entry.expected && int32_t(now - entry.lastArrival) > int32_t(patience))
                GiveUpMessage(channel, entry);
        }
        if (channel.flags & kQosFlagSequenced)
            DeliverSequencedFragments(connection, channel);
    }
}

void ConnectionTable::Reassemble(Connection& connection, ChannelRecord& channel, MessageEvent* fragment)
{
    fragment->next = nullptr;
    const uint8_t index = fragment->fragmentIndex, count = fragment->fragmentCount;
    // A count beyond what the format allows, or an index outside it, is not a fragment.
    if (count == 0 || count > kMaxFragmentCount || index >= count)
    {
        GiveBackReceived(fragment, true);
        return;
    }
    const uint8_t sequence = fragment->sequence;
    const size_t size = channel.reassemblySize;
    const auto entryAt = [&](size_t distance) -> ChannelRecord::ReassemblyEntry& {
        return channel.reassembly[(channel.reassemblyStart + distance) % size];
    };
    if (!HasReliableFlag(channel.flags))
    {
        // Older than the window: gone. A whole window ahead: what is unfinished there is
        // given up, so that a lost fragment never holds the channel.
        if (SerialNewer8(channel.reassemblyBase, sequence))
        {
            GiveBackReceived(fragment, true);
            return;
        }
        while (uint8_t(sequence - channel.reassemblyBase) >= size)
            PassReassemblyStart(channel);
    }
    const size_t distance = uint8_t(sequence - channel.reassemblyBase);
    if (distance >= size)
    {
        GiveBackReceived(fragment, true);
        return;
    }
    ChannelRecord::ReassemblyEntry& entry = entryAt(distance);
    // A fragment it has already, one of a message it delivered, or one whose count differs
    // from the fragments held (which would let a message complete with a gap).
    bool refused = entry.delivered || (entry.fragments != nullptr && entry.expected != count);
    for (const MessageEvent* held = entry.fragments; held != nullptr && !refused; held = held->next)
        refused = held->fragmentIndex == index;
    if (!refused && channel.heldFragments >= m_HeldFragmentLimit)
    {
        // At the channel's limit the oldest other unfinished messages are given up, as a
        // window passing them would; what the fragment's own message holds already stays.
        for (size_t older = 0; older < size && channel.heldFragments >= m_HeldFragmentLimit; ++older)
        {
            ChannelRecord::ReassemblyEntry& held = entryAt(older);
            if (older != distance && held.fragments != nullptr && held.received != held.expected)
                GiveUpMessage(channel, held);
        }
        // On a sequenced channel the whole messages that waited behind them go on. The
        // fragment's entry keeps its place in the ring as the start moves.
        if (channel.flags & kQosFlagSequenced)
            DeliverSequencedFragments(connection, channel);
        refused = channel.heldFragments >= m_HeldFragmentLimit;
    }
    if (refused)
    {
        GiveBackReceived(fragment, true);
        return;
    }
    fragment->next = entry.fragments;
    entry.fragments = fragment;
    ++entry.received;
    ++channel.heldFragments;
    entry.expected = count;
    entry.lastArrival = connection.lastReceiveTime;
    if (channel.flags & kQosFlagSequenced)
    {
        DeliverSequencedFragments(connection, channel);
        return;
    }
    if (entry.received != entry.expected)
        return;
    MessageEvent* complete = TakeHeldFragments(channel, entry);
    entry = ChannelRecord::ReassemblyEntry();
    entry.delivered = true;
    AssembleAndDeliver(connection, complete);
    // Delivered entries at the start are passed; the completed one itself only when a
    // later message completes.
    for (size_t passed = 0; passed < distance && channel.reassembly[channel.reassemblyStart].delivered; ++passed)
        PassReassemblyStart(channel);
}

void ConnectionTable::AssembleAndDeliver(Connection& connection, MessageEvent* fragments)
{
    (void)connection;
    MessageEvent* byIndex[kMaxFragmentCount] = {};
    for (MessageEvent* fragment = fragments; fragment != nullptr;)
    {
        MessageEvent* next = fragment->next;
        fragment->next = nullptr;
        byIndex[fragment->fragmentIndex] = fragment;
        fragment = next;
    }
    MessageEvent* first = byIndex[0];
    if (first == nullptr)
    {
        for (MessageEvent* fragment : byIndex)
            if (fragment != nullptr)
                GiveBackReceived(fragment, true);
        return;
    }
    // The parts up to the first one missing make the message.
    size_t parts = 1, total = first->length;
    while (parts < kMaxFragmentCount && byIndex[parts] != nullptr)
        total += byIndex[parts++]->length;
    for (size_t i = parts; i < kMaxFragmentCount; ++i)
        if (byIndex[i] != nullptr)
            GiveBackReceived(byIndex[i], true);
    if (parts > 1)
    {
        // One buffer of the allocator of reassembled messages, laid out like a packet's.
        void* memory = m_Library.ReceivedFragmentAllocator().Allocate(sizeof(PacketBuffer) + total, 16);
        if (memory == nullptr)
        {
            for (size_t i = 0; i < parts; ++i)
                GiveBackReceived(byIndex[i], true);
            return;
        }
        PacketBuffer* assembled = new (memory) PacketBuffer();
        assembled->owner = kPacketOwnerReassemblyAllocator;
        assembled->hostId = m_HostId;
        assembled->referenceCount.store(1, std::memory_order_relaxed);
        uint8_t* out = assembled->Bytes();
        for (size_t i = 0; i < parts; ++i)
        {
            std::memcpy(out, byIndex[i]->data, byIndex[i]->length);
            out += byIndex[i]->length;
            if (i > 0)
                GiveBackReceived(byIndex[i], true);
        }
        m_Library.ReceivedMessages().GiveBack(first->buffer, false);
        first->buffer = assembled;
        first->data = assembled->Bytes();
        first->length = uint32_t(total);
    }
    QueueEvent(first);
}

void ConnectionTable::SetRoundTripTime(Connection& connection, uint32_t roundTripTime)
{
    // The timeout's other inputs (the table's timer step, the slot's configuration) never
    // change, so it is worked out here and not for every packing pass.
    connection.roundTripTime = roundTripTime;
    const double formula = 2.0 * m_MinTimerTimeout + 1.14 * roundTripTime + 1.5 * connection.config->m_ProtocolOptional.m_AckDelay;
    const uint32_t configured = connection.config->m_ProtocolRequired.m_ResendTimeout;
    connection.resendTimeout = formula < double(configured) ? uint32_t(formula) : configured;
}

void ConnectionTable::ScheduleSend(Connection& connection, uint32_t delay, uint32_t now)
{
    if (!connection.sendTimer.entry.IsLinked())
        InsertTimer(connection, connection.sendTimer.entry, kTimerSend, delay, now);
}

void ConnectionTable::OnAcknowledged(void* unitPointer, void* context)
{
    const AcknowledgementWalk& walk = *static_cast<const AcknowledgementWalk*>(context);
    MessageEvent* unit = static_cast<MessageEvent*>(unitPointer);
    walk.wheel.Cancel(unit->timer, kTimerResend);
    // A unit waiting to be resent leaves that list when the packer reaches it.
    if (unit->queuedForResend)
    {
        unit->acknowledged = 1;
        return;
    }
    walk.table.GiveBackSent(unit, true);
}

void ConnectionTable::ReleaseMessages(Connection& connection)
{
    if (connection.pending != nullptr)
    {
        GiveBackSent(connection.pending, true);
        connection.pending = nullptr;
    }
    while (MessageEvent* event = connection.outgoing.Pop())
        GiveBackSent(event, true);
    for (uint8_t channel = 0; channel < connection.channelCount; ++channel)
    {
        ChannelRecord& record = connection.channels[channel];
        if (MessageEvent* unsent = record.latestUnsent.exchange(nullptr, std::memory_order_acq_rel))
            GiveBackSent(unsent, true);
        if (MessageEvent* undelivered = record.latestUndelivered.exchange(nullptr, std::memory_order_acq_rel))
            GiveBackReceived(undelivered, true);
        for (size_t i = 0; i < record.reorderSize; ++i)
        {
            if (record.reorder[i] != nullptr)
                GiveBackReceived(record.reorder[i], true);
            record.reorder[i] = nullptr;
        }
        for (size_t i = 0; i < record.reassemblySize; ++i)
        {
            ReleaseFragments(record.reassembly[i].fragments);
            record.reassembly[i] = ChannelRecord::ReassemblyEntry();
        }
        record.heldFragments = 0;
    }
    for (size_t group = 0; group < connection.groupCount; ++group)
    {
        SharedOrderGroup& record = connection.groups[group];
        for (MessageEvent*& waiting : record.reorder)
        {
            if (waiting != nullptr)
                GiveBackReceived(waiting, true);
            waiting = nullptr;
        }
        record = SharedOrderGroup();
    }
    // Units acknowledged while queued for resending are out of the window already.
    for (MessageEvent* unit = connection.resendFirst; unit != nullptr;)
    {
        MessageEvent* next = unit->next;
        unit->next = nullptr;
        unit->queuedForResend = 0;
        if (unit->acknowledged)
            GiveBackSent(unit, true);
        unit = next;
    }
    connection.resendFirst = connection.resendLast = nullptr;
    const int span = 8 * connection.sendWindow.ByteCount();
    for (int k = 0; k < span; ++k)
    {
        const uint16_t id = uint16_t(connection.sendWindow.LastId() - k);
        if (uint16_t(connection.sendWindow.Top() - id) >= span)
            break;
        if (MessageEvent* unit = static_cast<MessageEvent*>(connection.sendWindow.Unit(id)))
        {
            unit->timer.Unlink();
            GiveBackSent(unit, true);
        }
    }
    const uint8_t acksType = connection.config->m_ProtocolRequired.m_AcksType;
    connection.sendWindow.Reset(acksType >= 1 && acksType <= 4 ? acksType : 1);
}

bool ConnectionTable::SendUserPacket(Connection& connection, PacketBuffer& packet)
{
    connection.bandwidth.TakePacketHeaders();
    UserPacketHeader header;
    header.connectionId = connection.peerId;
    header.packetNumber = ++connection.packetCounter;
    header.session = connection.session.load(std::memory_order_relaxed);
    uint8_t* const bytes = packet.Bytes();
    if (connection.headerOffset != 0)
    {
        StoreBigEndian16(bytes, connection.peerRelayNode);
        StoreBigEndian16(bytes + 2, connection.ownRelayNode);
    }
    WriteUserPacketHeader(bytes + connection.headerOffset, header);
    if (connection.headerLength > connection.headerOffset + kUserPacketHeaderSize)
        connection.receiveWindow.WriteBlock(bytes + connection.headerOffset + kUserPacketHeaderSize);
    if (connection.acknowledgementCountdown > 0)
        --connection.acknowledgementCountdown;
    if (!Send(connection, packet.Bytes(), packet.length))
    {
        PrintConsole("Error: sent failed\n");
        return false;
    }
    connection.sentSinceAcknowledgementTimer = true;
    connection.acknowledgementsUncarried = false;
    CheckReadyForSend(connection);
    return true;
}

size_t ConnectionTable::PacketLimit(const Connection& connection) const
{
    // A host's sizes are cut to the library's largest already; a table of its own is not.
    return std::min<size_t>(connection.config->m_ProtocolRequired.PacketSize, m_Library.SentPackets().PayloadSize());
}

bool ConnectionTable::PlaceMessage(Connection& connection, PacketPlan& plan, MessageEvent* message, uint32_t now)
{
    const size_t packetSize = PacketLimit(connection);
    const ChannelRecord& channel = connection.channels[message->channelId];
    const uint8_t flags = channel.flags;
    if (channel.selfAcknowledged)
    {
        // Self-acknowledged: channel, length and its own reliable id in front of it, in the
        // room its buffer keeps there; it takes the id at once.
        const size_t front = 1 + LengthFieldSize(uint16_t(message->length + 2)) + 2;
        if (plan.Size(connection.headerLength) + front + message->length > packetSize)
            return false;
        uint16_t id = 0;
        const bool added = connection.sendWindow.Add(message, id);
        DebugAssert(added);
        (void)added;
        uint8_t* start = message->data - front;
        start[0] = message->channelId;
        const size_t field = WriteLength(start + 1, uint16_t(message->length + 2));
        start[1 + field] = uint8_t(id >> 8);
        start[2 + field] = uint8_t(id);
        message->data = start;
        message->length = uint16_t(message->length + front);
        message->allCost = HasAllCostFlag(flags) ? 1 : 0;
        message->next = nullptr;
        InsertTimer(connection, message->timer, kTimerResend, plan.UnitTimeout(message->allCost != 0), now);
        plan.units.push_back(message);
        plan.unitBytes += message->length;
        AddAsOnlyWriter(connection.traffic.messagesSent, 1);
        AddAsOnlyWriter(m_Traffic.messagesSent, 1);
        AddAsOnlyWriter(connection.traffic.userBytesSent, uint32_t(message->length - front));
        AddAsOnlyWriter(m_Traffic.userBytesSent, uint32_t(message->length - front));
        return true;
    }
    const bool reliable = HasReliableFlag(flags);
    std::vector<PlacedMessage>& list = reliable ? plan.reliable : plan.unreliable;
    size_t& listBytes = reliable ? plan.reliableBytes : plan.unreliableBytes;
    // Fragments of a message of several are never combined, nor is anything with them.
    const auto isPart = [](const MessageEvent* event) { return event->fragmentCount > 1; };
    // A group member never combines either: each carries its own prefix.
    PlacedMessage* same = nullptr;
    for (PlacedMessage& placed : list)
        if (placed.channel == message->channelId && !isPart(placed.first) && !isPart(message) && channel.group < 0)
            same = &placed;
    message->next = nullptr;
    const uint32_t lengthField = uint32_t(LengthFieldSize(uint16_t(message->length)));
    // The placed or changed message within the longest length, and the plan within the packet.
    const auto fits = [&](const PlacedMessage& placed) {
        return PacketPlan::ContentSize(placed) <= kMaxMessageLength && plan.Fits(connection.headerLength, packetSize);
    };
    if (same != nullptr && HasLatestOnlyFlag(flags))
    {
        // Only the newest of a latest-only channel goes.
        const PlacedMessage before = *same;
        const size_t bytesBefore = listBytes;
        same->first = same->last = message;
        same->payloadBytes = message->length;
        same->lengthFieldBytes = lengthField;
        listBytes = bytesBefore - PacketPlan::EncodedSize(before) + PacketPlan::EncodedSize(*same);
        if (!fits(*same))
        {
            *same = before;
            listBytes = bytesBefore;
            return false;
        }
        GiveBackSent(before.first, true);
        return true;
    }
    if (same != nullptr)
    {
        // Combined with the earlier ones of its channel.
        const PlacedMessage before = *same;
        const size_t bytesBefore = listBytes;
        same->last->next = message;
        same->last = message;
        ++same->count;
        same->payloadBytes += message->length;
        same->lengthFieldBytes += lengthField;
        listBytes = bytesBefore - PacketPlan::EncodedSize(before) + PacketPlan::EncodedSize(*same);
        if (fits(*same))
            return true;
        before.last->next = nullptr;
        *same = before;
        listBytes = bytesBefore;
        return false;
    }
    list.push_back({message->channelId, flags, message, message, 1, message->length, lengthField});
    listBytes += PacketPlan::EncodedSize(list.back());
    if (fits(list.back()))
        return true;
    listBytes -= PacketPlan::EncodedSize(list.back());
    list.pop_back();
    return false;
}

namespace
{
// Writes the front of one placed message (plain or combined) at out: the combined marker,
// channel, length and channel header; the channel's sequence number advances for
// sequenced and latest-only kinds.
uint8_t* EncodeMessageFront(uint8_t* out, const MessageEvent* first, bool combined, size_t content, uint8_t flags, ChannelRecord& channel)
{
    if (combined)
        *out++ = kCombinedMessageMarker;
    *out++ = first->channelId;
    out += WriteLength(out, uint16_t(content));
    if ((flags & kQosFlagFragmented) && first->fragmentCount > 1)
    {
        // The first fragment takes the message's sequence number, the others repeat it.
        *out++ = first->fragmentIndex == 0 ? ++channel.sendSequence : channel.sendSequence;
        *out++ = first->fragmentIndex;
        *out++ = first->fragmentCount;
    }
    else if (flags & kQosFlagFragmented)
    {
        // A single fragment: index 0 of a count of 1.
        *out++ = ++channel.sendSequence;
        if (!combined)
        {
            *out++ = 0;
            *out++ = 1;
        }
    }
    else if (flags & (kQosFlagSequenced | kQosFlagLatestOnly))
        *out++ = ++channel.sendSequence;
    return out;
}

// Writes the front of a reliable unit at out: its marker, length and id.
uint8_t* EncodeUnitFront(uint8_t* out, size_t content, uint16_t id)
{
    *out++ = kReliableUnitMarker;
    out += WriteLength(out, uint16_t(content));
    *out++ = uint8_t(id >> 8);
    *out++ = uint8_t(id);
    return out;
}

void CountMessageSent(const MessageEvent& message, TrafficCounters& connectionTraffic, TrafficCounters& hostTraffic)
{
    // A fragmented message counts once, at its last fragment.
    const bool last = message.fragmentCount <= 1 || message.fragmentIndex + 1 == message.fragmentCount;
    AddAsOnlyWriter(connectionTraffic.messagesSent, last ? 1 : 0);
    AddAsOnlyWriter(hostTraffic.messagesSent, last ? 1 : 0);
    AddAsOnlyWriter(connectionTraffic.userBytesSent, message.length);
    AddAsOnlyWriter(hostTraffic.userBytesSent, message.length);
}

// Writes one placed message (plain or combined) at out.
uint8_t* EncodePlacedMessage(uint8_t* out, const MessageEvent* first, uint32_t count, size_t content, uint8_t flags, ChannelRecord& channel,
                             TrafficCounters& connectionTraffic, TrafficCounters& hostTraffic)
{
    const bool combined = count > 1;
    out = EncodeMessageFront(out, first, combined, content, flags, channel);
    for (const MessageEvent* message = first; message != nullptr; message = message->next)
    {
        if (combined)
            out += WriteLength(out, uint16_t(message->length));
        std::memcpy(out, message->data, message->length);
        out += message->length;
        CountMessageSent(*message, connectionTraffic, hostTraffic);
    }
    return out;
}
} // namespace

bool ConnectionTable::FinishAndSend(Connection& connection, PacketPlan& plan, PacketBuffer* packet, uint32_t now, bool sendEmpty)
{
    DebugAssert(plan.Size(connection.headerLength) <= PacketLimit(connection));
    DebugAssert(plan.CountsMatchMessages());
    uint8_t* const begin = packet->Bytes();
    uint8_t* out = begin + connection.headerLength;
    for (const PlacedMessage& message : plan.unreliable)
    {
        out = EncodePlacedMessage(out, message.first, message.count, PacketPlan::ContentSize(message), message.flags,
                                  connection.channels[message.channel], connection.traffic, m_Traffic);
        GiveBackSentChain(message.first, true);
    }
    if (!plan.reliable.empty())
    {
        // One unit with one id: the first message's event and buffer keep the unit's bytes
        // for resending.
        MessageEvent* unit = plan.reliable.front().first;
        uint16_t id = 0;
        const bool added = connection.sendWindow.Add(unit, id);
        DebugAssert(added);
        (void)added;
        const PlacedMessage& only = plan.reliable.front();
        const size_t unitContent = plan.ReliableUnitContent();
        // The unit's marker, length and id, and its message's front when it holds one plain
        // message.
        const size_t front = 1 + LengthFieldSize(uint16_t(unitContent)) + 2 + (PacketPlan::EncodedSize(only) - only.payloadBytes);
        if (plan.reliable.size() == 1 && only.count == 1 && front <= size_t(unit->data - unit->buffer->Bytes()))
        {
            // One plain message: the unit is put together in the room its buffer keeps in
            // front of the message and copied into the packet from there.
            uint8_t* const unitStart = unit->data - front;
            uint8_t* at = EncodeUnitFront(unitStart, unitContent, id);
            at = EncodeMessageFront(at, unit, false, PacketPlan::ContentSize(only), only.flags, connection.channels[only.channel]);
            DebugAssert(at == unit->data);
            CountMessageSent(*unit, connection.traffic, m_Traffic);
            unit->data = unitStart;
            unit->length = uint32_t(front + unit->length);
            std::memcpy(out, unitStart, unit->length);
            out += unit->length;
        }
        else
        {
            // Written into the packet and copied back into the first message's buffer.
            uint8_t* const unitStart = out;
            out = EncodeUnitFront(out, unitContent, id);
            for (const PlacedMessage& message : plan.reliable)
                out = EncodePlacedMessage(out, message.first, message.count, PacketPlan::ContentSize(message), message.flags,
                                          connection.channels[message.channel], connection.traffic, m_Traffic);
            // The unit's combined companions and the other messages go back.
            for (size_t i = 1; i < plan.reliable.size(); ++i)
                plan.reliable[i - 1].last->next = plan.reliable[i].first;
            GiveBackSentChain(unit->next, true);
            const size_t unitLength = size_t(out - unitStart);
            std::memcpy(unit->buffer->Bytes(), unitStart, unitLength);
            unit->data = unit->buffer->Bytes();
            unit->length = uint16_t(unitLength);
        }
        unit->next = nullptr;
        InsertTimer(connection, unit->timer, kTimerResend, plan.UnitTimeout(false), now);
    }
    for (const MessageEvent* unit : plan.units)
    {
        std::memcpy(out, unit->data, unit->length);
        out += unit->length;
    }
    packet->length = uint16_t(out - begin);
    plan.Clear();
    return (packet->length > connection.headerLength || sendEmpty) && SendUserPacket(connection, *packet);
}

// Flattened: the plan's fit, the placing and encoding of each message and the send of the
// packet, calls made for every message and packet of a pass, are inlined into it.
[[gnu::flatten]] void ConnectionTable::BuildAndSendPackets(Connection& connection, uint32_t now, bool forced)
{
    const uint32_t disconnectTimeout = connection.config->m_ProtocolRequired.m_DisconnectTimeout;
    bool timedOut = false;
    const auto waitTooLong = [&](uint32_t wait) {
        if (wait > disconnectTimeout)
        {
            connection.error = kNetworkErrorTimeout;
            Drop(connection);
            timedOut = true;
        }
        else
            ScheduleSend(connection, wait, now);
    };
    // One packet buffer serves the pass: each packet is sent before the next is built.
    MessageBus& packets = m_Library.SentPackets();
    PacketBuffer* packet = packets.TakeLimited();
    if (packet == nullptr)
    {
        PrintConsole("Error: Cannot allocate new packet for sending\n");
        // Acknowledgements owed still go at the timer's next firing, not at the next pass.
        if (connection.acknowledgementCountdown > 0 && !connection.acknowledgementTimer.entry.IsLinked())
            ArmAcknowledgementTimer(connection, now);
        return;
    }
    packets.AddInUse();
    if (const uint32_t wait = connection.bandwidth.Take(now, connection.headerLength))
    {
        packets.GiveBack(packet, false);
        waitTooLong(wait);
        return;
    }
    // The bytes taken for the packet being built: the header's, taken above, for the pass's
    // first packet, and each message's estimate. Every packet pays for its bytes: what was
    // taken for it is trued up when it is finished, and beyond that (resent units, the
    // header of a pass's later packets) it takes what is left, without waiting. What was
    // taken for a packet never built goes back: otherwise each retry after a bandwidth wait
    // would find the budget short by the header again, and a message could wait forever at
    // a low rate.
    uint32_t estimate = connection.headerLength;
    // Every pass leaves the lists empty: each packet's plan is cleared when it is sent, and
    // one that is never sent when the pass ends.
    DebugAssert(m_PlanUnreliable.empty() && m_PlanReliable.empty() && m_PlanUnits.empty());
    PacketPlan plan{m_PlanUnreliable, m_PlanReliable, m_PlanUnits};
    plan.resendTimeout = connection.resendTimeout;
    plan.allCostTimeout = connection.config->m_ProtocolRequired.m_AllCostTimeout;
    bool sentAny = false;
    const auto finish = [&](bool sendEmpty) {
        const uint32_t size = uint32_t(plan.Size(connection.headerLength));
        if (size > estimate)
            connection.bandwidth.TakeAsFarAsLeft(size - estimate);
        else
            connection.bandwidth.GiveBack(estimate - size);
        sentAny |= FinishAndSend(connection, plan, packet, now, sendEmpty);
        estimate = 0;
    };

    // Units whose resend timer fired go out first, unchanged.
    while (MessageEvent* unit = connection.resendFirst)
    {
        if (!unit->acknowledged && !plan.Empty())
        {
            plan.unitBytes += unit->length;
            const bool fits = plan.Fits(connection.headerLength, PacketLimit(connection));
            plan.unitBytes -= unit->length;
            if (!fits)
            {
                finish(false);
                continue;
            }
        }
        connection.resendFirst = unit->next;
        if (connection.resendFirst == nullptr)
            connection.resendLast = nullptr;
        unit->next = nullptr;
        unit->queuedForResend = 0;
        if (unit->acknowledged)
        {
            // Acknowledged while it waited.
            GiveBackSent(unit, true);
            continue;
        }
        plan.units.push_back(unit);
        plan.unitBytes += unit->length;
        InsertTimer(connection, unit->timer, kTimerResend, plan.UnitTimeout(unit->allCost != 0), now);
    }

    for (;;)
    {
        MessageEvent* message = connection.pending;
        connection.pending = nullptr;
        if (message == nullptr)
            message = connection.outgoing.Pop();
        if (message == nullptr)
            break;
        ChannelRecord& channel = connection.channels[message->channelId];
        if (HasLatestOnlyFlag(channel.flags))
        {
            if (message->buffer == nullptr)
            {
                // A marker: whatever is newest in the channel's slot goes.
                MessageEvent* newest = channel.latestUnsent.exchange(nullptr, std::memory_order_acq_rel);
                GiveBackSent(message, true);
                if (newest == nullptr)
                    continue;
                message = newest;
            }
            else if (channel.latestUnsent.load(std::memory_order_acquire) != nullptr)
            {
                // A message that waited while a newer one arrived (with a marker of its own).
                GiveBackSent(message, true);
                continue;
            }
        }
        const uint16_t neededIds = channel.selfAcknowledged ? 2 : 1;
        bool placed = false, stop = false;
        for (int attempt = 0; attempt < 2 && !placed && !stop; ++attempt)
        {
            if (HasReliableFlag(channel.flags) && connection.sendWindow.FreeIds() < neededIds)
            {
                // No id for it yet: the send is tried again once acknowledgements came.
                ScheduleSend(connection, connection.config->m_ProtocolOptional.m_AckDelay + connection.roundTripTime / 2, now);
                stop = true;
                break;
            }
            if (attempt == 0)
            {
                if (const uint32_t wait = connection.bandwidth.Take(now, uint32_t(message->length + kPacketReserve)))
                {
                    waitTooLong(wait);
                    stop = true;
                    break;
                }
                estimate += uint32_t(message->length + kPacketReserve);
            }
            const bool wasEmpty = plan.Empty();
            placed = PlaceMessage(connection, plan, message, now);
            // A packet that cannot take it goes out first; the next one keeps what was taken
            // for it.
            if (!placed && !wasEmpty && attempt == 0)
            {
                const uint32_t charge = uint32_t(message->length + kPacketReserve);
                estimate -= charge;
                finish(false);
                estimate += charge;
            }
            else if (!placed)
                break;
        }
        if (stop)
        {
            connection.pending = message;
            break;
        }
        if (!placed)
            GiveBackSent(message, true);  // larger than an empty packet: cannot happen after Send's checks
    }
    if (timedOut)
    {
        // A connection that timed out sends nothing more. The messages placed in the packet
        // go back; its units are in the send window, which the connection's release empties.
        for (std::vector<PlacedMessage>* list : {&plan.unreliable, &plan.reliable})
            for (const PlacedMessage& placed : *list)
                GiveBackSentChain(placed.first, true);
        plan.Clear();
        packets.GiveBack(packet, false);
        return;
    }
    if (!plan.Empty() || (forced && !sentAny))
        finish(forced && !sentAny);
    else
        connection.bandwidth.GiveBack(estimate);
    packets.GiveBack(packet, false);
    if (connection.acknowledgementCountdown > 0 && !connection.acknowledgementTimer.entry.IsLinked())
        ArmAcknowledgementTimer(connection, now);
}
} // namespace NNET
