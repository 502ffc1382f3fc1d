// The messages of a connection: the user's send and receive calls, the packing of queued
// messages into user packets with reliable units, acknowledgements and resends, and the
// delivery of a received user packet's messages by their channel's kind.

#include <algorithm>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Networking/Connections.h"
#include "Runtime/Networking/NNETManager.h"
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

// The channel's messages placed in a packet being built.
struct PlacedMessage
{
    uint8_t channel = 0;
    uint8_t flags = 0;
    std::vector<std::vector<uint8_t>> payloads;  // several: a combined message
};

size_t ContentSize(const PlacedMessage& message)
{
    const bool combined = message.payloads.size() > 1;
    size_t size = ChannelHeaderSize(message.flags, combined);
    for (const std::vector<uint8_t>& payload : message.payloads)
        size += (combined ? LengthFieldSize(uint16_t(payload.size())) : 0) + payload.size();
    return size;
}

size_t EncodedSize(const PlacedMessage& message)
{
    const size_t content = ContentSize(message);
    return (message.payloads.size() > 1 ? 1 : 0) + 1 + LengthFieldSize(uint16_t(std::min<size_t>(content, kMaxMessageLength))) + content;
}

void Encode(std::vector<uint8_t>& out, PlacedMessage& message, ChannelRecord& channel)
{
    const bool combined = message.payloads.size() > 1;
    const size_t content = ContentSize(message);
    if (combined)
        out.push_back(kCombinedMessageMarker);
    out.push_back(message.channel);
    uint8_t field[2];
    out.insert(out.end(), field, field + WriteLength(field, uint16_t(content)));
    if (message.flags & kQosFlagFragmented)
    {
        // A single fragment: index 0 of a count of 1.
        out.push_back(++channel.sendSequence);
        if (!combined)
        {
            out.push_back(0);
            out.push_back(1);
        }
    }
    else if (message.flags & (kQosFlagSequenced | kQosFlagLatestOnly))
        out.push_back(++channel.sendSequence);
    for (const std::vector<uint8_t>& payload : message.payloads)
    {
        if (combined)
            out.insert(out.end(), field, field + WriteLength(field, uint16_t(payload.size())));
        out.insert(out.end(), payload.begin(), payload.end());
    }
}

// What a packet being built holds.
struct PacketPlan
{
    std::vector<PlacedMessage> unreliable;
    std::vector<PlacedMessage> reliable;  // inside one reliable unit
    std::vector<ReliableUnit*> selfAcknowledged;
    std::vector<ReliableUnit*> resent;

    size_t ReliableUnitContent() const
    {
        size_t size = 2;
        for (const PlacedMessage& message : reliable)
            size += EncodedSize(message);
        return size;
    }
    size_t Size(size_t headerLength) const
    {
        size_t size = headerLength;
        for (const PlacedMessage& message : unreliable)
            size += EncodedSize(message);
        if (!reliable.empty())
        {
            const size_t content = ReliableUnitContent();
            size += 1 + LengthFieldSize(uint16_t(std::min<size_t>(content, kMaxMessageLength))) + content;
        }
        for (const ReliableUnit* unit : selfAcknowledged)
            size += unit->bytes.size();
        for (const ReliableUnit* unit : resent)
            size += unit->bytes.size();
        return size;
    }
    bool Fits(size_t headerLength, size_t packetSize) const
    {
        if (Size(headerLength) > packetSize)
            return false;
        for (const PlacedMessage& message : unreliable)
            if (ContentSize(message) > kMaxMessageLength)
                return false;
        for (const PlacedMessage& message : reliable)
            if (ContentSize(message) > kMaxMessageLength)
                return false;
        return reliable.empty() || ReliableUnitContent() <= kMaxMessageLength;
    }
    bool Empty() const { return unreliable.empty() && reliable.empty() && selfAcknowledged.empty() && resent.empty(); }
};

// Offers the reliable ids of a packet's units to the connection's receive window; every
// unit, new or repeated, calls for an acknowledgement.
class ReceiveWindowFilter : public ReliableIdFilter
{
public:
    explicit ReceiveWindowFilter(Connection& connection) : m_Connection(connection) {}
    bool OfferReliableId(uint16_t id) override
    {
        m_Connection.acknowledgementCountdown = 3;
        return m_Connection.receiveWindow.Accept(id);
    }

private:
    Connection& m_Connection;
};
} // namespace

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
    // Messages are not split into fragments: every channel takes what fits in one packet.
    const size_t packetSize = connection.config->m_ProtocolRequired.PacketSize;
    const size_t largest = packetSize > kPacketReserve ? packetSize - kPacketReserve : 0;
    if (length > largest || length >= 32768)
    {
        WarningString(FormatString("Channel {%d} for connection {%d} does not support fragmented messages; MTU: {%d}, message length: {%d}, max length {%d} ",
                                   int(channel), int(id), int(packetSize), int(length), int(largest))
                          .c_str());
        error = kNetworkErrorMessageTooLong;
        return false;
    }
    OutgoingMessage message;
    message.channel = channel;
    message.bytes.assign(data, data + length);
    std::lock_guard<std::mutex> lock(connection.outgoingLock);
    if (connection.outgoing.size() >= connection.config->m_ProtocolOptional.m_MaxSentMessageQueueSize)
    {
        error = kNetworkErrorNoResources;
        return false;
    }
    ChannelRecord& record = connection.channels[channel];
    if (HasLatestOnlyFlag(record.flags))
    {
        std::unique_ptr<OutgoingMessage> newest(new OutgoingMessage(std::move(message)));
        bool replaced;
        {
            std::lock_guard<std::mutex> latest(record.latestLock);
            replaced = record.latestUnsent != nullptr;
            record.latestUnsent.swap(newest);
        }
        // A marker in the queue stands for whatever is newest when the packet is built.
        if (!replaced)
        {
            OutgoingMessage marker;
            marker.channel = channel;
            marker.marker = true;
            connection.outgoing.push_back(std::move(marker));
        }
        return true;
    }
    connection.outgoing.push_back(std::move(message));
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
        if (m_Current == nullptr)
        {
            std::lock_guard<std::mutex> lock(m_EventLock);
            if (m_Events.empty())
                return kNetworkEventNothing;
            m_Current.reset(new ReceivedEvent(std::move(m_Events.front())));
            m_Events.pop_front();
        }
        ReceivedEvent& event = *m_Current;
        Connection& connection = m_Connections[event.connection];
        if (event.session != connection.session)
        {
            PrintConsole("Log: Dropping evnt belonging wrong session\n");
            m_Current.reset();
            continue;
        }
        const int32_t state = connection.state.load(std::memory_order_acquire);
        if (event.channel == kConnectionEventChannel)
        {
            m_Current.reset();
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
                    connection.session = GetTransportRandom().NextSession();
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
            m_Current.reset();
            continue;
        }
        if (event.marker)
        {
            // A latest-only channel: the newest message waiting replaces the marker.
            std::unique_ptr<ReceivedEvent> newest;
            {
                std::lock_guard<std::mutex> lock(connection.channels[event.channel].latestLock);
                newest.swap(connection.channels[event.channel].latestUndelivered);
            }
            m_Current = std::move(newest);
            continue;
        }
        const uint8_t* payload = event.bytes.data() + event.offset;
        uint16_t length = uint16_t(event.bytes.size() - event.offset);
        size_t consumed = length;
        if (event.combined)
        {
            const uint8_t* cursor = payload;
            size_t remaining = event.bytes.size() - event.offset;
            if (!ReadCombinedSubMessage(cursor, remaining, payload, length))
            {
                m_Current.reset();
                continue;
            }
            consumed = size_t(cursor - (event.bytes.data() + event.offset));
        }
        connectionId = event.connection;
        channel = event.channel;
        received = length;
        if (bufferSize < length || (length > 0 && buffer == nullptr))
        {
            error = kNetworkErrorMessageTooLong;
            return kNetworkEventData;
        }
        if (length > 0)
            std::memcpy(buffer, payload, length);
        event.offset += consumed;
        if (!event.combined || event.offset >= event.bytes.size())
            m_Current.reset();
        return kNetworkEventData;
    }
}

void ConnectionTable::HandleUserPacket(const ReceivedPacketClass& sorted, const uint8_t* packet, size_t length, const uint8_t* source,
                                       int32_t sourceLength, uint32_t now)
{
    if (sorted.kind != kPacketUser && sorted.kind != kPacketUserTooLong)
        return;
    if (sorted.connectionId == 0 || sorted.connectionId >= m_SlotCount)
        return;
    Connection& connection = m_Connections[sorted.connectionId];
    const int32_t state = connection.state.load(std::memory_order_acquire);
    if (!(state & (kConnectionEstablished | 16)))
        return;
    const UserPacketHeader header = ReadUserPacketHeader(packet);
    const bool fromPeer = sourceLength == connection.peerAddressLength && std::memcmp(source, connection.peerAddress, size_t(sourceLength)) == 0;
    if (header.session != connection.peerSession || !fromPeer)
    {
        PrintConsole("Warning: received user packet belongs to wrong session\n");
        return;
    }
    if (sorted.kind == kPacketUserTooLong || length < connection.headerLength)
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
    const uint8_t countdownBefore = connection.acknowledgementCountdown;
    size_t offset = kUserPacketHeaderSize;
    if (connection.headerLength > kUserPacketHeaderSize)
    {
        const uint16_t top = ReadBigEndian16(packet + offset);
        if (!connection.sendWindow.OnAcknowledgement(top, packet + offset + 2, &ConnectionTable::OnAcknowledged, this))
        {
            connection.error = kNetworkErrorBadMessage;
            Drop(connection);
            return;
        }
        offset = connection.headerLength;
    }
    if (connection.protocolLevel != kProtocolLevelCurrent || connection.channelCount == 0)
        return;
    ReceiveWindowFilter filter(connection);
    MessageParser parser(packet + offset, length - offset, uint8_t(connection.channelCount - 1), connection.headerLength > kUserPacketHeaderSize ? &filter : nullptr);
    ParseResult result;
    while ((result = ParseNextMessage(parser)) == kParseMessage)
        DeliverMessage(connection, parser.channel, parser.payload, parser.payloadLength, parser.combined);
    if (result == kParseMalformed)
    {
        connection.error = kNetworkErrorBadMessage;
        Release(connection);
        return;
    }
    if (connection.acknowledgementCountdown > countdownBefore && !connection.acknowledgementTimer.entry.IsLinked())
        m_Timers.Insert(connection.acknowledgementTimer.entry, kTimerAcknowledgement, connection.config->m_ProtocolOptional.m_AckDelay / 2, now);
}

void ConnectionTable::DeliverMessage(Connection& connection, uint8_t channelId, const uint8_t* payload, uint16_t length, bool combined)
{
    ChannelRecord& channel = connection.channels[channelId];
    const uint8_t flags = channel.flags;
    if (HasAllCostFlag(flags))
    {
        if (length < 2 || !connection.receiveWindow.Accept(ReadBigEndian16(payload)))
            return;
        connection.acknowledgementCountdown = 3;
        payload += 2;
        length = uint16_t(length - 2);
    }
    const size_t headerSize = ChannelHeaderSize(flags, combined);
    if (length < headerSize)
        return;
    uint8_t sequence = headerSize > 0 ? payload[0] : 0;
    if ((flags & kQosFlagFragmented) && !combined && !(payload[1] == 0 && payload[2] == 1))
        return;  // part of a message of several fragments: not reassembled here
    ReceivedEvent event;
    event.connection = connection.id;
    event.session = connection.session;
    event.channel = channelId;
    event.combined = combined;
    event.bytes.assign(payload + headerSize, payload + length);
    if (HasLatestOnlyFlag(flags))
    {
        if (!SerialNewer8(sequence, channel.lastAccepted))
            return;
        channel.lastAccepted = sequence;
        std::unique_ptr<ReceivedEvent> newest(new ReceivedEvent(std::move(event)));
        bool replaced;
        {
            std::lock_guard<std::mutex> lock(channel.latestLock);
            replaced = channel.latestUndelivered != nullptr;
            channel.latestUndelivered.swap(newest);
        }
        if (!replaced)
        {
            ReceivedEvent marker;
            marker.connection = connection.id;
            marker.session = connection.session;
            marker.channel = channelId;
            marker.marker = true;
            Deliver(connection, std::move(marker));
        }
        return;
    }
    if ((flags & kQosFlagSequenced) && !(flags & kQosFlagFragmented))
    {
        if (!HasReliableFlag(flags))
        {
            if (!SerialNewer8(sequence, channel.lastAccepted))
                return;
            channel.lastAccepted = sequence;
            Deliver(connection, std::move(event));
            return;
        }
        const size_t distance = uint8_t(sequence - channel.expectedSequence);
        const size_t ring = channel.reorder.size();
        if (distance >= ring)
            return;
        std::unique_ptr<ReceivedEvent>& slot = channel.reorder[(channel.reorderStart + distance) % ring];
        if (slot != nullptr)
            return;
        slot.reset(new ReceivedEvent(std::move(event)));
        while (channel.reorder[channel.reorderStart] != nullptr)
        {
            Deliver(connection, std::move(*channel.reorder[channel.reorderStart]));
            channel.reorder[channel.reorderStart].reset();
            channel.reorderStart = (channel.reorderStart + 1) % ring;
            ++channel.expectedSequence;
        }
        return;
    }
    Deliver(connection, std::move(event));
}

void ConnectionTable::Deliver(Connection& connection, ReceivedEvent&& event)
{
    (void)connection;
    QueueEvent(std::move(event));
}

uint32_t ConnectionTable::ResendTimeout(const Connection& connection) const
{
    const double formula = 2.0 * m_MinTimerTimeout + 1.14 * connection.roundTripTime + 1.5 * connection.config->m_ProtocolOptional.m_AckDelay;
    const uint32_t configured = connection.config->m_ProtocolRequired.m_ResendTimeout;
    return formula < double(configured) ? uint32_t(formula) : configured;
}

void ConnectionTable::ScheduleSend(Connection& connection, uint32_t delay, uint32_t now)
{
    if (!connection.sendTimer.entry.IsLinked())
        m_Timers.Insert(connection.sendTimer.entry, kTimerSend, delay, now);
}

void ConnectionTable::OnAcknowledged(void* unitPointer, void* context)
{
    (void)context;
    ReliableUnit* unit = static_cast<ReliableUnit*>(unitPointer);
    unit->timer.entry.Unlink();
    // A unit waiting to be resent leaves that list when the packer reaches it.
    if (unit->queuedForResend)
    {
        unit->bytes.clear();
        unit->allCost = false;
        unit->queuedForResend = false;
        unit->timer.unit = nullptr;
        unit->connection = 0xffff;
        return;
    }
    delete unit;
}

void ConnectionTable::ReleaseMessages(Connection& connection)
{
    {
        std::lock_guard<std::mutex> lock(connection.outgoingLock);
        connection.outgoing.clear();
    }
    for (uint8_t channel = 0; channel < connection.channelCount; ++channel)
    {
        std::lock_guard<std::mutex> lock(connection.channels[channel].latestLock);
        connection.channels[channel].latestUnsent.reset();
        connection.channels[channel].latestUndelivered.reset();
        for (std::unique_ptr<ReceivedEvent>& waiting : connection.channels[channel].reorder)
            waiting.reset();
    }
    // Units acknowledged while queued for resending were kept for this list.
    for (ReliableUnit* unit : connection.resends)
        if (unit->connection == 0xffff)
            delete unit;
    connection.resends.clear();
    const int span = 8 * connection.sendWindow.ByteCount();
    for (int k = 0; k < span; ++k)
    {
        const uint16_t id = uint16_t(connection.sendWindow.LastId() - k);
        if (uint16_t(connection.sendWindow.Top() - id) >= span)
            break;
        if (ReliableUnit* unit = static_cast<ReliableUnit*>(connection.sendWindow.Unit(id)))
        {
            unit->timer.entry.Unlink();
            delete unit;
        }
    }
    const uint8_t acksType = connection.config->m_ProtocolRequired.m_AcksType;
    connection.sendWindow.Reset(acksType >= 1 && acksType <= 4 ? acksType : 1);
}

bool ConnectionTable::SendUserPacket(Connection& connection, std::vector<uint8_t>& packet)
{
    connection.bandwidth.TakePacketHeaders();
    UserPacketHeader header;
    header.connectionId = connection.peerId;
    header.packetNumber = ++connection.packetCounter;
    header.session = connection.session;
    WriteUserPacketHeader(packet.data(), header);
    if (connection.headerLength > kUserPacketHeaderSize)
        connection.receiveWindow.WriteBlock(packet.data() + kUserPacketHeaderSize);
    if (connection.acknowledgementCountdown > 0)
        --connection.acknowledgementCountdown;
    if (!Send(connection, packet.data(), packet.size()))
    {
        PrintConsole("Error: sent failed\n");
        return false;
    }
    return true;
}

void ConnectionTable::BuildAndSendPackets(Connection& connection, uint32_t now, bool forced)
{
    const size_t packetSize = connection.config->m_ProtocolRequired.PacketSize;
    const uint32_t disconnectTimeout = connection.config->m_ProtocolRequired.m_DisconnectTimeout;
    const uint32_t resendTimeout = ResendTimeout(connection);
    const auto waitTooLong = [&](uint32_t wait) {
        if (wait > disconnectTimeout)
        {
            connection.error = kNetworkErrorTimeout;
            Drop(connection);
        }
        else
            ScheduleSend(connection, wait, now);
    };
    if (const uint32_t wait = connection.bandwidth.Take(now, connection.headerLength))
    {
        waitTooLong(wait);
        return;
    }
    uint32_t estimate = connection.headerLength;
    PacketPlan plan;
    std::vector<uint8_t> packet;
    bool sentAny = false;

    const auto finishAndSend = [&](bool sendEmpty) {
        packet.assign(connection.headerLength, 0);
        for (PlacedMessage& message : plan.unreliable)
            Encode(packet, message, connection.channels[message.channel]);
        if (!plan.reliable.empty())
        {
            std::vector<uint8_t> inner;
            for (PlacedMessage& message : plan.reliable)
                Encode(inner, message, connection.channels[message.channel]);
            ReliableUnit* unit = new ReliableUnit;
            unit->connection = connection.id;
            unit->timer.unit = unit;
            uint16_t id = 0;
            const bool added = connection.sendWindow.Add(unit, id);
            Assert(added);
            (void)added;
            unit->bytes.push_back(kReliableUnitMarker);
            uint8_t field[2];
            unit->bytes.insert(unit->bytes.end(), field, field + WriteLength(field, uint16_t(inner.size() + 2)));
            unit->bytes.push_back(uint8_t(id >> 8));
            unit->bytes.push_back(uint8_t(id));
            unit->bytes.insert(unit->bytes.end(), inner.begin(), inner.end());
            m_Timers.Insert(unit->timer.entry, kTimerResend, resendTimeout, now);
            packet.insert(packet.end(), unit->bytes.begin(), unit->bytes.end());
        }
        for (ReliableUnit* unit : plan.selfAcknowledged)
            packet.insert(packet.end(), unit->bytes.begin(), unit->bytes.end());
        for (ReliableUnit* unit : plan.resent)
            packet.insert(packet.end(), unit->bytes.begin(), unit->bytes.end());
        Assert(packet.size() <= packetSize);
        if (packet.size() > estimate)
            estimate = uint32_t(packet.size());
        connection.bandwidth.GiveBack(estimate - uint32_t(packet.size()));
        if (packet.size() > connection.headerLength || sendEmpty)
            sentAny |= SendUserPacket(connection, packet);
        plan = PacketPlan();
        estimate = connection.headerLength;
    };

    // Adds the message to the plan when the packet can still take it.
    const auto place = [&](const OutgoingMessage& message) {
        const uint8_t flags = connection.channels[message.channel].flags;
        if (HasAllCostFlag(flags))
        {
            ReliableUnit* unit = new ReliableUnit;
            unit->connection = connection.id;
            unit->timer.unit = unit;
            unit->allCost = true;
            unit->bytes.push_back(message.channel);
            uint8_t field[2];
            unit->bytes.insert(unit->bytes.end(), field, field + WriteLength(field, uint16_t(message.bytes.size() + 2)));
            const size_t idOffset = unit->bytes.size();
            unit->bytes.push_back(0);
            unit->bytes.push_back(0);
            unit->bytes.insert(unit->bytes.end(), message.bytes.begin(), message.bytes.end());
            plan.selfAcknowledged.push_back(unit);
            if (!plan.Fits(connection.headerLength, packetSize))
            {
                plan.selfAcknowledged.pop_back();
                delete unit;
                return false;
            }
            // It takes its id at once and waits for its own acknowledgement.
            uint16_t id = 0;
            connection.sendWindow.Add(unit, id);
            unit->bytes[idOffset] = uint8_t(id >> 8);
            unit->bytes[idOffset + 1] = uint8_t(id);
            m_Timers.Insert(unit->timer.entry, kTimerResend, connection.config->m_ProtocolRequired.m_AllCostTimeout, now);
            return true;
        }
        std::vector<PlacedMessage>& list = HasReliableFlag(flags) ? plan.reliable : plan.unreliable;
        PlacedMessage* same = nullptr;
        for (PlacedMessage& placed : list)
            if (placed.channel == message.channel)
                same = &placed;
        if (same != nullptr && HasLatestOnlyFlag(flags))
        {
            // Only the newest of a latest-only channel goes.
            std::vector<uint8_t> older = message.bytes;
            same->payloads.back().swap(older);
            if (plan.Fits(connection.headerLength, packetSize))
                return true;
            same->payloads.back().swap(older);
            return false;
        }
        if (same != nullptr)
        {
            same->payloads.push_back(message.bytes);  // combined with the earlier one
            if (plan.Fits(connection.headerLength, packetSize))
                return true;
            same->payloads.pop_back();
            return false;
        }
        PlacedMessage placed;
        placed.channel = message.channel;
        placed.flags = flags;
        placed.payloads.push_back(message.bytes);
        list.push_back(std::move(placed));
        if (plan.Fits(connection.headerLength, packetSize))
            return true;
        list.pop_back();
        return false;
    };

    // Units whose resend timer fired go out first, unchanged.
    while (!connection.resends.empty())
    {
        ReliableUnit* unit = connection.resends.front();
        if (unit->connection == 0xffff)
        {
            // Acknowledged while it waited.
            connection.resends.pop_front();
            delete unit;
            continue;
        }
        const bool wasEmpty = plan.Empty();
        plan.resent.push_back(unit);
        if (!plan.Fits(connection.headerLength, packetSize))
        {
            plan.resent.pop_back();
            if (!wasEmpty)
            {
                finishAndSend(false);
                continue;
            }
        }
        connection.resends.pop_front();
        unit->queuedForResend = false;
        m_Timers.Insert(unit->timer.entry, kTimerResend, unit->allCost ? connection.config->m_ProtocolRequired.m_AllCostTimeout : resendTimeout, now);
    }

    for (;;)
    {
        OutgoingMessage message;
        {
            std::lock_guard<std::mutex> lock(connection.outgoingLock);
            if (connection.outgoing.empty())
                break;
            message = std::move(connection.outgoing.front());
            connection.outgoing.pop_front();
        }
        ChannelRecord& channel = connection.channels[message.channel];
        const bool marker = message.marker;
        bool taken = false;
        if (marker)
        {
            std::unique_ptr<OutgoingMessage> newest;
            {
                std::lock_guard<std::mutex> lock(channel.latestLock);
                newest.swap(channel.latestUnsent);
            }
            if (newest == nullptr)
                taken = true;  // nothing to send for this marker
            else
                message = std::move(*newest);
        }
        // A latest-only message that cannot go now returns to its channel's slot, unless a
        // newer one has arrived there meanwhile.
        // A message that cannot go now stays first in the queue.
        const auto putBack = [&]() {
            OutgoingMessage waiting;
            if (marker)
            {
                std::lock_guard<std::mutex> lock(channel.latestLock);
                if (channel.latestUnsent == nullptr)
                    channel.latestUnsent.reset(new OutgoingMessage(std::move(message)));
                waiting.channel = message.channel;
                waiting.marker = true;
            }
            else
                waiting = std::move(message);
            std::lock_guard<std::mutex> lock(connection.outgoingLock);
            connection.outgoing.push_front(std::move(waiting));
        };
        if (!taken)
        {
            if (const uint32_t wait = connection.bandwidth.Take(now, uint32_t(message.bytes.size() + kPacketReserve)))
            {
                putBack();
                waitTooLong(wait);
                break;
            }
            estimate += uint32_t(message.bytes.size() + kPacketReserve);
            const uint16_t needed = HasAllCostFlag(channel.flags) ? 2 : 1;
            bool placed = false, stop = false;
            // Place it; a packet that cannot take it goes out first.
            for (int attempt = 0; attempt < 2 && !placed && !stop; ++attempt)
            {
                if (HasReliableFlag(channel.flags) && connection.sendWindow.FreeIds() < needed)
                {
                    // No id for it yet: the send is tried again once acknowledgements came.
                    putBack();
                    ScheduleSend(connection, connection.config->m_ProtocolOptional.m_AckDelay + connection.roundTripTime / 2, now);
                    stop = true;
                    break;
                }
                const bool wasEmpty = plan.Empty();
                placed = place(message);
                if (!placed && !wasEmpty && attempt == 0)
                    finishAndSend(false);
            }
            if (stop)
                break;
        }
    }
    if (!plan.Empty() || forced)
        finishAndSend(forced && !sentAny);
    if (connection.acknowledgementCountdown > 0 && !connection.acknowledgementTimer.entry.IsLinked())
        m_Timers.Insert(connection.acknowledgementTimer.entry, kTimerAcknowledgement, connection.config->m_ProtocolOptional.m_AckDelay / 2, now);
}
} // namespace NNET
