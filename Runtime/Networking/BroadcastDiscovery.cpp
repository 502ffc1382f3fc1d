/*
 * Sends a host's announcement from the reactor thread at a fixed interval and turns matching
 * announcements from other hosts into broadcast events. Start checks its input, builds the
 * datagram and hands it over by setting the state to running; SendStep then sends it until it sees
 * the request made by Stop. The state word decides who may touch the record: the main thread
 * writes it while stopped, the reactor reads it while running. On the listening side Receive
 * compares credentials and queues the event, which the two getters read while it is current.
 */
#include "Runtime/Networking/BroadcastDiscovery.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Networking/HostTable.h"
#include "Runtime/Networking/NNETManager.h"
#include "Runtime/Networking/NetLibraryManager.h"
#include "Runtime/Networking/PacketFormat.h"
#include "Runtime/Networking/Sockets/Sockets.h"
#include "Runtime/Utilities/ByteCursor.h"

namespace NNET
{
namespace
{
// Shared by both getters; the tests look for this exact text in the log.
constexpr const char* kNoDiscoveryMessage = "No diecovery message received";

// The block is cleared before the key goes in, since clearing afterwards would erase it: key
// 0x1234567 gives 01 23 45 67 and then 32 zero bytes. Both the datagram and a host's own copy are
// written through here, so Receive can compare them byte by byte.
void WriteCredentials(uint8_t* keyBlock, uint8_t* version, uint8_t* subVersion, int32_t key, int32_t versionValue, int32_t subVersionValue)
{
    std::memset(keyBlock, 0, kBroadcastKeyBlockSize);
    StoreBigEndian32(keyBlock, uint32_t(key));
    StoreBigEndian32(version, uint32_t(versionValue));
    StoreBigEndian32(subVersion, uint32_t(subVersionValue));
}
} // namespace

// Defined here because the header only declares UdpSocket, and destroying the unique_ptr that owns
// one needs the complete type.
BroadcastRecord::BroadcastRecord() = default;
BroadcastRecord::~BroadcastRecord() = default;

BroadcastDiscovery::BroadcastDiscovery(NetLibraryManager& library) : m_Library(library) {}

BroadcastDiscovery::~BroadcastDiscovery() = default;

bool BroadcastDiscovery::Start(int hostId, int32_t port, int32_t key, int32_t version, int32_t subVersion, const uint8_t* payload,
                               int32_t payloadLength, int32_t interval, uint8_t& error)
{
    error = kNetworkErrorOk;
    // Ports 1 to 65534 pass, and zero passes for the key, version and sub-version.
    if (port <= 0 || port >= 0xFFFF || key < 0 || version < 0 || subVersion < 0)
    {
        ErrorString("check parameters, all parameters should be > 0 and broadcastPort < 0xFFFF, key, version, subversion < 0xFFFFFFFF");
        error = kNetworkErrorWrongOperation;
        return false;
    }
    HostTable& hosts = m_Library.Hosts();
    if (!hosts.CheckHost(hostId, true))
    {
        error = kNetworkErrorWrongHost;
        return false;
    }
    // Found into a copy: the reactor may be reading the library's array while this start
    // is refused.
    uint32_t addresses[kMaxBroadcastAddresses] = {};
    const int count = GetBroadcastAddresses(addresses, kMaxBroadcastAddresses);
    if (count == 0 || count == -1)
    {
        ErrorString("By some reason host doesn't have broadcast addreses");
        error = kNetworkErrorWrongOperation;
        return false;
    }
    // Without this a length of -1 would wrap to 48 in the sum below and pass the size check.
    if (payload == nullptr || payloadLength < 0)
        payloadLength = 0;
    if (uint32_t(payloadLength) + kBroadcastHeaderSize > m_Library.GetMaxPacketSize())
    {
        ErrorString("Broadcast message is too long to be sent");
        error = kNetworkErrorMessageTooLong;
        return false;
    }
    // The first successful start creates the socket and the record; later ones reuse them. The
    // record stays local until both socket steps have worked, so after a failure m_Record is still
    // null and the next start tries again.
    if (m_Record == nullptr)
    {
        auto record = std::make_unique<BroadcastRecord>();
        record->socket = std::make_unique<UdpSocket>();
        if (record->socket->GetHandle() == -1)
        {
            ErrorString("Cannot open broadcasting socket");
            error = kNetworkErrorNoResources;
            return false;
        }
        if (!record->socket->SetBroadcast())
        {
            ErrorString("Cannot set broadcast option for socket");
            error = kNetworkErrorNoResources;
            return false;
        }
        m_Record = std::move(record);
        m_SendingAddressCount = count;
        // Releases the address count together with the pointer, for the acquire load in SendStep.
        // The record is still stopped, so the reactor gets no further than its state check.
        m_Sending.store(m_Record.get(), std::memory_order_release);
    }
    else if (m_Record->state.load(std::memory_order_acquire) != kBroadcastStopped)
    {
        // Also reached after Stop, until a reactor turn has carried out the request.
        ErrorString("Broadcast discovery has been already running. Stop discovery first before repeat this call");
        error = kNetworkErrorWrongOperation;
        return false;
    }
    // Stopped: the reactor reads neither the record nor the addresses until the state says so.
    std::memcpy(m_Library.MutableBroadcastAddresses(), addresses, sizeof(addresses));
    BroadcastRecord& record = *m_Record;
    record.destinationPort = htons(uint16_t(port));
    // Counting from now puts the first announcement one interval after the start, not at once.
    record.lastSendTime = m_Library.Now();
    record.interval = uint32_t(interval);
    record.packetLength = uint16_t(uint32_t(payloadLength) + kBroadcastHeaderSize);
    record.packet = std::make_unique<uint8_t[]>(record.packetLength);
    uint8_t* packet = record.packet.get();
    packet[0] = 0;
    packet[1] = 0;
    packet[2] = kRequestBroadcast;
    const Host& host = *hosts.Slot(hostId).host;
    // The port of the host's own socket, not of the one the announcement is sent from; 0xFFFF when
    // the host has no open socket.
    const uint16_t hostPort = host.socketLayer != nullptr && host.socketLayer->IsOpen() ? GetSocketPort(host.socketLayer->socket->GetHandle()) : 0xFFFF;
    StoreBigEndian16(packet + 3, hostPort);
    WriteCredentials(packet + 5, packet + 41, packet + 45, key, version, subVersion);
    if (payloadLength > 0)
        std::memcpy(packet + kBroadcastHeaderSize, payload, size_t(payloadLength));
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // Must follow the writes to the record: once SendStep loads the running state, it reads port,
    // interval and packet without a lock.
    record.state.store(kBroadcastRunning, std::memory_order_release);
    m_Library.WakeReactorIfBusy();
    return true;
}

// Only asks for the stop; SendStep completes it on the reactor thread.
void BroadcastDiscovery::Stop()
{
    if (m_Record == nullptr)
    {
        ErrorString("Broadcasting socket doesn't exist");
        return;
    }
    int32_t running = kBroadcastRunning;
    // Exchanged only from running: a plain store would turn a stopped record into a requested stop
    // and make Start fail until another reactor turn.
    m_Record->state.compare_exchange_strong(running, kBroadcastStopRequested, std::memory_order_acq_rel);
}

// Applies to datagrams compared from now on. Events already queued stay, and an announcement being
// sent keeps the credentials given to Start.
void BroadcastDiscovery::SetCredentials(int hostId, int32_t key, int32_t version, int32_t subVersion, uint8_t& error)
{
    if (!m_Library.Hosts().CheckHost(hostId, true))
    {
        error = kNetworkErrorWrongHost;
        return;
    }
    BroadcastCredentials& credentials = m_Library.Hosts().Slot(hostId).host->broadcastCredentials;
    WriteCredentials(credentials.keyBlock, credentials.version, credentials.subVersion, key, version, subVersion);
    error = kNetworkErrorOk;
}

std::string BroadcastDiscovery::GetConnectionInfo(int hostId, int32_t& port, uint8_t& error)
{
    HostTable& hosts = m_Library.Hosts();
    if (!hosts.CheckHost(hostId, true))
    {
        error = kNetworkErrorWrongHost;
        return std::string();
    }
    const Host& host = *hosts.Slot(hostId).host;
    const MessageEvent* event = host.connections != nullptr ? host.connections->CurrentBroadcast() : nullptr;
    if (event == nullptr || event->buffer == nullptr)
    {
        ErrorString(kNoDiscoveryMessage);
        error = kNetworkErrorWrongOperation;
        return std::string();
    }
    // One byte is held back from the call below, so the zeroed text stays terminated.
    char text[256] = {};
    int found = -1;
    AddressToHostAndPort(reinterpret_cast<const sockaddr*>(event->buffer->address), event->buffer->addressLength, text, sizeof(text) - 1, &found);
    port = found;
    error = kNetworkErrorOk;
    return text;
}

void BroadcastDiscovery::GetConnectionMessage(int hostId, uint8_t* buffer, uint16_t bufferSize, int32_t& receivedSize, uint8_t& error)
{
    HostTable& hosts = m_Library.Hosts();
    if (!hosts.CheckHost(hostId, true))
    {
        error = kNetworkErrorWrongHost;
        return;
    }
    const Host& host = *hosts.Slot(hostId).host;
    const MessageEvent* event = host.connections != nullptr ? host.connections->CurrentBroadcast() : nullptr;
    if (event == nullptr)
    {
        ErrorString(kNoDiscoveryMessage);
        error = kNetworkErrorWrongOperation;
        return;
    }
    // Set before the size check, so a caller whose buffer is too small learns the length it needs
    // and can ask again.
    receivedSize = int32_t(event->length);
    if (bufferSize < event->length || (event->length > 0 && buffer == nullptr))
    {
        error = kNetworkErrorMessageTooLong;
        return;
    }
    if (event->length > 0)
        std::memcpy(buffer, event->data, event->length);
    error = kNetworkErrorOk;
}

void BroadcastDiscovery::SendStep(uint32_t now)
{
    BroadcastRecord* record = m_Sending.load(std::memory_order_acquire);
    if (record == nullptr || m_SendingAddressCount <= 0)
        return;
    int32_t state = record->state.load(std::memory_order_acquire);
    if (state == kBroadcastStopRequested)
    {
        record->state.compare_exchange_strong(state, kBroadcastStopped, std::memory_order_acq_rel);
        return;
    }
    // The signed difference survives the wrap of the 32-bit clock: last send 0xFFFFFF00 plus
    // interval 1000 is due at 744, so now 700 gives -44 and waits, while 744 gives 0 and sends.
    if (state != kBroadcastRunning || int32_t(now - (record->lastSendTime + record->interval)) < 0)
        return;
    const uint32_t* addresses = m_Library.BroadcastAddresses();
    for (int32_t i = 0; i < m_SendingAddressCount && i < kMaxBroadcastAddresses; ++i)
    {
        sockaddr_in destination{};
        destination.sin_family = AF_INET;
        destination.sin_port = record->destinationPort;
        destination.sin_addr.s_addr = addresses[i];
        // A failed send is tried again at the next interval.
        record->socket->SendTo(record->packet.get(), record->packetLength, reinterpret_cast<const sockaddr*>(&destination), int(sizeof(destination)));
    }
    // Counts from the actual send, so missed intervals are not made up: with interval 1000, a late
    // turn at 13500 sends one round and the next is due at 14500.
    record->lastSendTime = now;
}

void BroadcastDiscovery::Receive(Host& host, PacketBuffer& packet)
{
    // The fixed offsets read below need a full header.
    if (packet.length < kBroadcastHeaderSize || host.connections == nullptr)
        return;
    const uint8_t* bytes = packet.Bytes();
    const BroadcastCredentials& own = host.broadcastCredentials;
    if (std::memcmp(bytes + 5, own.keyBlock, kBroadcastKeyBlockSize) != 0 || std::memcmp(bytes + 41, own.version, 4) != 0 ||
        std::memcmp(bytes + 45, own.subVersion, 4) != 0)
    {
        PrintConsole("incoming broadcast packet has wrong credentials\n");
        return;
    }
    // The recorded sender becomes the broadcasting host, at the port it listens on.
    if (packet.addressLength >= 4)
        std::memcpy(packet.address + 2, bytes + 3, 2);
    // The header size tells the queue where the payload starts. A refused event is dropped and
    // counted.
    if (!host.connections->QueueBroadcastEvent(packet, kBroadcastHeaderSize))
        AddAsOnlyWriter(m_Library.Statistics().broadcastEventsDropped, 1);
}
} // namespace NNET
