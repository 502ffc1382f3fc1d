#include "Runtime/Networking/Connections.h"

#include <cstring>
#include <sys/socket.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Networking/NNETManager.h"
#include "Runtime/Networking/Sockets/Sockets.h"
#include "Runtime/Networking/TransportRandom.h"
#include "Runtime/Utilities/Word.h"

namespace NNET
{
namespace
{
uint32_t SwapBytes32(uint32_t v)
{
    return (v >> 24) | ((v >> 8) & 0xff00u) | ((v << 8) & 0xff0000u) | (v << 24);
}

// States in which system packets and requests for a connection are ignored.
bool IgnoresSystemPackets(int32_t state)
{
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

ConnectionTable::ConnectionTable(const RuntimeHostTopology& topology, DatagramSink& sink, int addressFamily, uint32_t now, uint32_t minTimerTimeout,
                                 uint32_t maxTimerTimeout)
    : m_Topology(topology), m_Sink(sink), m_AddressFamily(addressFamily), m_SlotCount(topology.slotCount),
      m_Connections(new Connection[topology.slotCount]), m_Timers(minTimerTimeout, maxTimerTimeout, now), m_MinTimerTimeout(minTimerTimeout)
{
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
        for (uint8_t channel = 0; channel < connection.channelCount; ++channel)
            connection.channels[channel].flags = GetQosDescriptor(connection.config->channelQos[channel]).flags;
        connection.session = GetTransportRandom().NextSession();
        ResetSlot(connection, now);
    }
}

ConnectionTable::~ConnectionTable()
{
    for (uint16_t id = 0; id < m_SlotCount; ++id)
    {
        m_Connections[id].timer.entry.Unlink();
        m_Connections[id].sendTimer.entry.Unlink();
        m_Connections[id].acknowledgementTimer.entry.Unlink();
        ReleaseMessages(m_Connections[id]);
    }
}

const RuntimeConnectionConfig& ConnectionTable::ConfigOf(uint16_t id) const
{
    if (id >= 1 && id <= m_Topology.specialConfigCount && size_t(id - 1) < m_Topology.specialConfigs.size())
        return m_Topology.specialConfigs[id - 1];
    return m_Topology.defaultConfig;
}

void ConnectionTable::ResetSlot(Connection& connection, uint32_t now)
{
    connection.timer.entry.Unlink();
    ReleaseMessages(connection);
    const uint8_t acksType = connection.config->m_ProtocolRequired.m_AcksType;
    if (acksType >= 1 && acksType <= 4)
    {
        connection.receiveWindow.Reset(acksType);
        connection.sendWindow.Reset(acksType);
    }
    connection.headerLength = uint8_t(kUserPacketHeaderSize + (acksType >= 1 && acksType <= 4 ? 2 + 4 * acksType : 0));
    connection.acknowledgementCountdown = 0;
    for (uint8_t channel = 0; channel < connection.channelCount; ++channel)
    {
        ChannelRecord& record = connection.channels[channel];
        record.sendSequence = 0;
        record.lastAccepted = 0;
        record.expectedSequence = 1;
        record.reorderStart = 0;
        // Sequenced reliable channels hold what arrives ahead of its turn.
        const bool sequencedReliable = (record.flags & (kQosFlagReliable | kQosFlagSequenced)) == (kQosFlagReliable | kQosFlagSequenced);
        record.reorder.clear();
        if (sequencedReliable)
            record.reorder.resize(acksType >= 1 && acksType <= 4 ? size_t(32 * acksType + 2) : 128);
    }
    connection.peerId = 0;
    connection.peerSession = 0;
    connection.peerAddressLength = 0;
    connection.protocolLevel = kProtocolLevelNone;
    connection.packetCounter = uint16_t(GetTransportRandom().Next());
    connection.reliableIdCounter = 0;
    connection.packetWindow.Reset();
    connection.loss = PacketLossCounters();
    connection.lastReceiveTime = now - 1500;
    connection.attemptsLeft = connection.config->m_ProtocolOptional.m_MaxConnectionAttempt;
    connection.roundTripTime = 0;
    connection.minimumRoundTripTime = 0xffffffffu;
    connection.peerPingSendTime = 0;
    connection.peerPingArrivalTime = 0;
    connection.clockOffset = 0;
    connection.peerOverflowRate = 0;
    connection.peerLossRate = 0;
}

bool ConnectionTable::TakeSlot(uint16_t id, uint32_t now)
{
    Connection& connection = m_Connections[id];
    int32_t expected = kConnectionFree;
    if (!connection.state.compare_exchange_strong(expected, kConnectionReserved, std::memory_order_acq_rel))
        return false;
    ResetSlot(connection, now);
    const ProtocolOptional& optional = connection.config->m_ProtocolOptional;
    connection.bandwidth.SetUp(optional.m_InitialBandwidth, optional.m_BandwidthPeakFactor, now);
    return true;
}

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
        if (specialId == 0)
            WarningString("No free connection");
        error = kNetworkErrorNoResources;
    }
    return id;
}

void ConnectionTable::StartConnecting(Connection& connection)
{
    connection.state.store(kConnectionConnecting, std::memory_order_release);
    PostRequest(connection);
}

uint16_t ConnectionTable::Connect(const char* address, uint16_t port, uint16_t specialId, uint8_t& error, uint32_t now)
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
        connection.state.store(kConnectionFree, std::memory_order_release);
        return 0;
    }
    connection.peerAddressLength = length;
    StartConnecting(connection);
    return id;
}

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

void ConnectionTable::PostRequest(Connection& connection)
{
    std::lock_guard<std::mutex> lock(m_RequestLock);
    m_Requests.push_back({connection.id, connection.session});
}

void ConnectionTable::QueueEvent(Connection& connection)
{
    ReceivedEvent event;
    event.connection = connection.id;
    event.session = connection.session;
    QueueEvent(std::move(event));
}

void ConnectionTable::QueueEvent(ReceivedEvent&& event)
{
    std::lock_guard<std::mutex> lock(m_EventLock);
    m_Events.push_back(std::move(event));
}

void ConnectionTable::HandleRequests(uint32_t now)
{
    for (;;)
    {
        Request request;
        {
            std::lock_guard<std::mutex> lock(m_RequestLock);
            if (m_Requests.empty())
                return;
            request = m_Requests.front();
            m_Requests.pop_front();
        }
        Connection& connection = m_Connections[request.connection];
        if (request.session != connection.session)
            continue;
        const int32_t state = connection.state.load(std::memory_order_acquire);
        switch (state)
        {
            case kConnectionDisconnectRequested:
                SendDisconnect(connection.peerAddress, connection.peerAddressLength, connection.id, connection.peerId, connection.session,
                               connection.protocolLevel, kNetworkErrorOk);
                Release(connection);
                break;
            case kConnectionClosingAcknowledged: Release(connection); break;
            case kConnectionConnecting:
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
                if (connection.config->m_ProtocolOptional.m_SendDelay > 0)
                    m_Timers.Insert(connection.sendTimer.entry, kTimerSend, connection.config->m_ProtocolOptional.m_SendDelay, now);
                else if (connection.protocolLevel == kProtocolLevelCurrent)
                    BuildAndSendPackets(connection, now, false);
                break;
            default: PrintConsole("connection in user state {%d}\n", int(state)); break;
        }
    }
}

void ConnectionTable::ConnectAttempt(Connection& connection, uint32_t now)
{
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
    request.header = {kRequestConnect, ++connection.packetCounter, connection.session, connection.id, connection.peerId};
    request.version = connection.protocolLevel == kProtocolLevelCurrent ? kLibraryVersion : 0;
    request.checksum = connection.config->ChannelConfigChecksum;
    uint8_t bytes[kConnectViaRelayRequestSize];
    Send(connection, bytes, WriteConnectRequest(bytes, request));
    Schedule(connection, kTimerConnect, connection.config->m_ProtocolRequired.m_ConnectTimeout, now);
}

void ConnectionTable::HandleSystemPacket(const ReceivedPacketClass& sorted, const uint8_t* packet, size_t length, const uint8_t* source,
                                         int32_t sourceLength, uint32_t now)
{
    if (sorted.kind == kPacketConnectRequest)
    {
        AcceptRequest(sorted, packet, length, source, sourceLength, now);
        return;
    }
    if (sorted.kind != kPacketSystemForConnection || sorted.connectionId == 0 || sorted.connectionId >= m_SlotCount)
        return;
    Connection& connection = m_Connections[sorted.connectionId];
    if (IgnoresSystemPackets(connection.state.load(std::memory_order_acquire)))
        return;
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

void ConnectionTable::HandleDatagram(const uint8_t* packet, size_t length, const uint8_t* source, int32_t sourceLength, uint32_t now)
{
    const ReceivedPacketClass sorted = ClassifyReceivedPacket(packet, length, HighestSlot(), m_Topology.largestPacketSize);
    if (sorted.kind == kPacketUser || sorted.kind == kPacketUserTooLong)
        HandleUserPacket(sorted, packet, length, source, sourceLength, now);
    else
        HandleSystemPacket(sorted, packet, length, source, sourceLength, now);
}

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
        SendDisconnect(source, sourceLength, 0, request.header.senderId, 0, kProtocolLevelNone, kNetworkErrorNoResources);
        return;
    }
    request.header.receiverId = id;
    HandleConnectRequest(m_Connections[id], request, source, sourceLength, now);
}

bool ConnectionTable::VersionMatchesCompatibility(uint32_t version) const
{
    return m_Compatibility.level != kProtocolLevelNone && (version == m_Compatibility.version || version == SwapBytes32(m_Compatibility.version));
}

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
        SendDisconnect(source, sourceLength, connection.id, request.header.senderId, 0, connection.protocolLevel, reason);
        connection.state.store(kConnectionFree, std::memory_order_release);
        return;
    }
    connection.lastReceiveTime = now;
    std::memcpy(connection.peerAddress, source, size_t(sourceLength));
    connection.peerAddressLength = sourceLength;
    connection.peerId = request.header.senderId;
    connection.peerSession = request.header.session;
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
    if (request.reason != kNetworkErrorOk)
        connection.error = known ? request.reason : uint8_t(kNetworkErrorBadMessage);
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
    if (ping.peerSession != connection.session)
        return;
    const int32_t state = connection.state.load(std::memory_order_acquire);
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
    if (connection.packetWindow.newest == header.packetNumber)
    {
        connection.peerPingSendTime = ping.sendTime;
        connection.peerPingArrivalTime = now;
        if (ping.echoedTime != 0)
        {
            const int32_t rtt = int32_t(now - ping.echoedTime - ping.holdTime);
            connection.roundTripTime = rtt > 0 ? uint32_t(rtt) : 0;
            if (connection.roundTripTime <= connection.minimumRoundTripTime)
            {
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
    connection.packetWindow.Start(packetNumber);
    connection.state.store(kConnectionEstablished, std::memory_order_release);
    QueueEvent(connection);
}

void ConnectionTable::SendPing(Connection& connection, uint32_t now)
{
    PingRequest ping;
    ping.header = {kRequestPing, ++connection.packetCounter, connection.session, connection.id, connection.peerId};
    ping.sendTime = now;
    ping.echoedTime = connection.peerPingSendTime;
    ping.holdTime = connection.peerPingSendTime != 0 ? now - connection.peerPingArrivalTime : 0;
    ping.overflowRate = m_OverflowRate;
    ping.lossRate = connection.loss.LossRate();
    ping.peerSession = connection.peerSession;
    uint8_t bytes[kPingRequestSize];
    Send(connection, bytes, WritePingRequest(bytes, ping));
}

void ConnectionTable::PingTimer(Connection& connection, uint32_t now)
{
    if (!ServedByPingTimer(connection.state.load(std::memory_order_acquire)))
        return;
    const uint32_t timeout = connection.config->m_ProtocolRequired.m_DisconnectTimeout;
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
    const bool accepted = connection.state.load(std::memory_order_acquire) == kConnectionAccepted;
    Schedule(connection, kTimerPing,
             accepted ? connection.config->m_ProtocolRequired.m_ReducedPingTimeout : connection.config->m_ProtocolRequired.m_PingTimeout, now);
}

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
            QueueEvent(connection);
            return;
        }
    }
}

void ConnectionTable::Release(Connection& connection)
{
    connection.timer.entry.Unlink();
    connection.sendTimer.entry.Unlink();
    connection.acknowledgementTimer.entry.Unlink();
    ReleaseMessages(connection);
    connection.state.store(kConnectionClosed, std::memory_order_release);
    QueueEvent(connection);
}

void ConnectionTable::SendDisconnect(const uint8_t* address, int32_t addressLength, uint16_t senderId, uint16_t receiverId, uint16_t session,
                                     uint8_t level, uint8_t reason)
{
    DisconnectRequest request;
    request.header = {kRequestDisconnect, 0, session, senderId, receiverId};
    request.version = level == m_Compatibility.level ? kLibraryVersion : 0;
    request.reason = reason;
    uint8_t bytes[kDisconnectRequestSize];
    m_Sink.SendDatagram(address, addressLength, bytes, WriteDisconnectRequest(bytes, request));
}

bool ConnectionTable::Send(const Connection& connection, const uint8_t* bytes, size_t size)
{
    return m_Sink.SendDatagram(connection.peerAddress, connection.peerAddressLength, bytes, size);
}

void ConnectionTable::Schedule(Connection& connection, TimerListKind list, uint32_t delay, uint32_t now)
{
    connection.timer.entry.Unlink();
    m_Timers.Insert(connection.timer.entry, list, delay, now);
}

void ConnectionTable::OnTimer(void* context, TimerListKind list, TimerEntry& entry)
{
    ConnectionTable& table = *static_cast<ConnectionTable*>(context);
    if (list == kTimerResend)
    {
        ReliableUnit* unit = reinterpret_cast<UnitTimer&>(entry).unit;
        Connection& owner = table.m_Connections[unit->connection];
        if (IgnoresSystemPackets(owner.state.load(std::memory_order_acquire)) || unit->queuedForResend)
            return;
        unit->queuedForResend = true;
        owner.resends.push_back(unit);
        table.ScheduleSend(owner, table.m_MinTimerTimeout, table.m_TimerNow);
        return;
    }
    // The connection's timers begin with their entry.
    Connection& connection = table.m_Connections[reinterpret_cast<ConnectionTimer&>(entry).connection];
    if (list == kTimerConnect)
    {
        if (connection.state.load(std::memory_order_acquire) == kConnectionConnecting)
            table.ConnectAttempt(connection, table.m_TimerNow);
    }
    else if (list == kTimerPing)
        table.PingTimer(connection, table.m_TimerNow);
    else if (list == kTimerSend || list == kTimerAcknowledgement)
    {
        if (connection.state.load(std::memory_order_acquire) == kConnectionConnected && connection.protocolLevel == kProtocolLevelCurrent)
            table.BuildAndSendPackets(connection, table.m_TimerNow, list == kTimerAcknowledgement);
    }

}

void ConnectionTable::RunTimers(uint32_t now)
{
    m_TimerNow = now;
    m_Timers.RunDue(now, &ConnectionTable::OnTimer, this);
}
} // namespace NNET
