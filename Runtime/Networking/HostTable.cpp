/*
 * Opens UDP hosts, sends their datagrams and takes hosts down again while other threads may still
 * be using them. AddHost limits the topology, picks a slot, opens the host there and publishes it
 * by storing the active state last. Outgoing connection data reaches the socket through
 * SocketSink, which encrypts it first when the library has a provider. Removal has two stages:
 * RemoveHost marks the slot and posts a notice, and the host is deleted once the reactor's mark
 * and the workers' marks on the slot have dropped to 0. The mutex guards slot changes, while
 * CheckHost reads the atomic state without it.
 */
#include "Runtime/Networking/HostTable.h"

#include <sys/socket.h>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Networking/NetLibraryManager.h"
#include "Runtime/Networking/Sockets/Sockets.h"
#include "Runtime/Utilities/ByteCursor.h"
#include "Runtime/Utilities/Word.h"

namespace NNET
{
namespace
{
// The topology a host keeps: packet sizes above the library's largest are cut to it.
HostTopology LimitPacketSizes(const HostTopology& topology, uint16_t maxPacketSize)
{
    // The limits are written to this copy, since the caller's topology is const. With a maximum of
    // 1400, a default size of 2000 becomes 1400, while 1400 or 1000 stays as it is.
    HostTopology limited = topology;
    // A reference into the copy, so the assignment below changes the topology that is returned.
    uint16_t& defaultSize = limited.defaultConfig.m_ProtocolRequired.PacketSize;
    if (defaultSize > maxPacketSize)
    {
        WarningString(FormatString("Topology default config PacketSize {%d} is greater than global config MaxPacketSize {%d} and will be decreased to {%d}",
            int(defaultSize), int(maxPacketSize), int(maxPacketSize)).c_str());
        defaultSize = maxPacketSize;
    }
    for (size_t i = 0; i < limited.specialConfigs.size(); ++i)
    {
        uint16_t& size = limited.specialConfigs[i].m_ProtocolRequired.PacketSize;
        if (size <= maxPacketSize)
            continue;
        WarningString(FormatString("Topology exception config {%d} PacketSize {%d} is greater than global config MaxPacketSize {%d} and will be decreased to {%d}",
            int(i), int(size), int(maxPacketSize), int(maxPacketSize)).c_str());
        size = maxPacketSize;
    }
    return limited;
}
} // namespace

// --- Host socket layer ----------------------------------------------------------------------

HostSocketLayer::HostSocketLayer(NetLibraryManager& owner, Host& owningHost, const char* address, uint16_t port)
    : library(owner), host(owningHost), largestPacketSize(owningHost.topology.largestPacketSize),
      smallestMinUpdateTimeout(owningHost.topology.smallestMinUpdateTimeout),
      relayConnectRetryInterval(owningHost.topology.defaultConfig.m_ProtocolRequired.RelayConnectRetryInterval),
      relayPingInterval(owningHost.topology.defaultConfig.m_ProtocolRequired.RelayPingInterval),
      sentPacketHostBus("SentPacketHostBus", owner.Config().m_MaxPacketSize, owner.Config().m_ReactorMaximumSentMessages)
{
    // Filled in by the socket's creation and kept on the socket, because Host::Open passes the
    // family on to the connections and the relay.
    int family = 0;
    const int handle = CreateDualStackBoundSocket(address, port, &family);
    if (handle == -1)
    {
        ErrorString(FormatString("Cannot open socket on ip {%s} and port {%d}; check please your network, most probably port has been already occupied",
            address != nullptr ? address : "*", int(port)).c_str());
        // A constructor has no result to return, so failure shows as a null socket, which IsOpen
        // reports as false.
        return;
    }
    socket = new UdpSocket(handle);
    socket->SetAddressFamily(family);
    // Zero means no size was asked for and leaves the socket's buffer alone. A refused size is
    // logged, but the host still opens.
    const uint32_t receiveBuffer = owningHost.topology.defaultConfig.m_ProtocolOptional.m_UdpSocketReceiveBufferMaxSize;
    if (receiveBuffer != 0 && !socket->SetReceiveBufferSize(int(receiveBuffer)))
        ErrorString("Cannot increase udp recv buffer");
}

HostSocketLayer::~HostSocketLayer()
{
    delete socket;
    // Packets still waiting to go out return to the library's bus they came from.
    while (PacketBuffer* packet = sentPacketHostBus.Delivery().Pop())
        library.SentPackets().GiveBack(packet, false);
}

bool HostSocketLayer::IsOpen() const
{
    return socket != nullptr && socket->OwnsHandle();
}

// Closes the handle but keeps the UdpSocket object until the destructor, so the socket pointer
// stays valid after this call.
void HostSocketLayer::CloseSocket()
{
    if (socket != nullptr)
        socket->Close();
}

// --- Host -----------------------------------------------------------------------------------

Host::Host(NetLibraryManager& owner, const HostTopology& hostTopology) : library(owner), topology(hostTopology) {}

// Members go in reverse order of declaration: the relay and the connections are destroyed before
// the sink and the socket layer they were built with. Moving those fields in the struct would
// change this.
Host::~Host() = default;

// The socket comes first because the connections and the relay need its address family. On false
// the host may be partly built, and AddHost deletes it. The id and generation must be set before
// the call, as both are handed to the connection table here.
bool Host::Open(const char* address, uint16_t port)
{
    socketLayer = std::make_unique<HostSocketLayer>(library, *this, address, port);
    if (!socketLayer->IsOpen())
        return false;
    if (topology.slotCount == 0)
    {
        ErrorString("Internal error: Max comnnection == 0");
        return false;
    }
    connections = std::make_unique<ConnectionTable>(topology, sink, socketLayer->socket->GetAddressFamily(), library, id, library.Now());
    connections->SetHostGeneration(generation);
    relay = std::make_unique<HostRelay>(sink, socketLayer->socket->GetAddressFamily(), topology.defaultConfig.m_ProtocolOptional.m_MaxConnectionAttempt,
                                        socketLayer->relayConnectRetryInterval, socketLayer->relayPingInterval);
    return true;
}

void Host::HandleRelayPacket(const ReceivedPacketClass& sorted, PacketBuffer& packet, uint32_t)
{
    // The relay is null until Open has run to its end, so a packet that comes without one is
    // ignored.
    if (relay != nullptr)
        relay->HandlePacket(sorted, packet.Bytes(), packet.length, packet.address, packet.addressLength);
}

bool Host::SocketSink::SendDatagram(uint16_t connectionId, const uint8_t* address, int32_t addressLength, const uint8_t* bytes, size_t size)
{
    // A packet of no more than its header carries nothing: it counts as sent.
    if (size <= kUserPacketHeaderSize && size >= 2 && (bytes[0] | bytes[1]) != 0)
        return true;
    // False covers a closed socket and a missing address as well as a failed send, so the caller
    // can't tell them apart from the result.
    if (host.socketLayer == nullptr || !host.socketLayer->IsOpen() || addressLength <= 0)
        return false;
    if (EncryptionProvider* provider = host.library.Encryption())
    {
        const uint16_t maxPacketSize = host.library.GetMaxPacketSize();
        // Made on the first encrypted send and then reused for the host's later ones. As the
        // buffer is shared, two sends on the same host must not overlap.
        if (host.encryptionBuffer == nullptr)
        {
            host.safeEncryptionSize = provider->SafeMaxSize(maxPacketSize);
            host.encryptionBuffer = std::make_unique<uint8_t[]>(maxPacketSize);
        }
        if (size > host.safeEncryptionSize)
        {
            PrintConsole("Log: Packet for connection ID %d is too big to be safely encrypted (%d bytes), dropping it\n", int(LoadBigEndian16(bytes)),
                         int(size));
            return false;
        }
        // Goes in as the buffer's capacity and comes back as the number of bytes produced, hence
        // the second check against the maximum below.
        size_t encrypted = maxPacketSize;
        // The first two bytes hold the connection id, high byte first. A connect request has id 0
        // there and its type in the third byte, so at least three bytes are needed before looking.
        const bool connectRequest = size > 2 && (bytes[0] | bytes[1]) == 0 && bytes[2] == kRequestConnect;
        const int result = provider->Encrypt(bytes, size, host.encryptionBuffer.get(), encrypted, connectionId, connectRequest);
        if (result == -1 || encrypted > maxPacketSize)
        {
            PrintConsole("Log: Encryption returned error %d, dropping packet\n", -1);
            return false;
        }
        // From here on the encrypted bytes stand in for the plain ones, so the one SendTo below
        // serves both cases.
        bytes = host.encryptionBuffer.get();
        size = encrypted;
    }
    const int sent = host.socketLayer->socket->SendTo(bytes, size, reinterpret_cast<const sockaddr*>(address), addressLength);
    // A socket that would merely block is not reported as an error, yet the datagram was not sent
    // and the result is still false.
    if (sent < 0 && !Socket::WouldBlock())
        Socket::CheckError(sent, nullptr);
    if (sent >= 0)
        host.lastSendTurn.store(host.library.ReactorTurnNumber(), std::memory_order_relaxed);
    return sent >= 0;
}

// --- Host table -----------------------------------------------------------------------------

HostTable::HostTable(NetLibraryManager& library, uint8_t maxHosts, uint8_t workerCount)
    : m_Library(library), m_MaxHosts(maxHosts), m_WorkerCount(workerCount), m_Slots(std::make_unique<HostSlot[]>(maxHosts))
{
    // The marks start at 0, meaning that no worker holds the slot; AddHost sets them to 1.
    for (uint8_t i = 0; i < maxHosts; ++i)
        m_Slots[i].workerInUse = std::make_unique<std::atomic<int32_t>[]>(workerCount);
}

HostTable::~HostTable()
{
    for (uint8_t i = 0; i < m_MaxHosts; ++i)
        delete m_Slots[i].host;
}

int HostTable::AddHost(const HostTopology& topology, const char* address, uint16_t port)
{
    Mutex::AutoLock lock(m_Mutex);
    if (uint32_t(topology.maxDefaultConnections) + topology.specialConfigs.size() == 0)
    {
        ErrorString("maximum hosts connections cannot be 0");
        return -1;
    }
    // Hosts still being removed count too, as the number drops only when TryReleaseSlot destroys
    // one.
    if (m_ActiveCount.load(std::memory_order_acquire) >= int32_t(m_MaxHosts))
    {
        ErrorString(FormatString("maximum hosts cannot exceed {%d}", int(m_MaxHosts)).c_str());
        return -1;
    }
    int index = -1;
    const uint8_t used = m_UsedSlotCount.load(std::memory_order_relaxed);
    // The lowest free slot is reused before a new one is opened. With three slots used and slot 1
    // free the id is 1; with none free it is 3, provided the table holds more than three.
    for (int i = 0; i < used && index == -1; ++i)
    {
        if (m_Slots[size_t(i)].state.load(std::memory_order_acquire) == kHostSlotFree)
            index = i;
    }
    if (index == -1 && used < m_MaxHosts)
        index = used;
    if (index == -1)
    {
        ErrorString(FormatString("maximum hosts {%d} has been already reached", int(m_MaxHosts)).c_str());
        return -1;
    }
    // The host knows its id before its connections are made: their requests name it.
    Host* host = new Host(m_Library, LimitPacketSizes(topology, m_Library.GetMaxPacketSize()));
    host->id = index;
    host->generation = m_Slots[size_t(index)].generation;
    if (!host->Open(address, port))
    {
        delete host;
        return -1;
    }
    // This count only grows: a freed slot stays below it and is found again by the scan above.
    if (index == used)
        m_UsedSlotCount.store(uint8_t(used + 1), std::memory_order_release);
    HostSlot& slot = m_Slots[size_t(index)];
    // The reactor and the workers are marked as holders before the slot turns active. Otherwise a
    // release by one of them could find the other marks at 0 and destroy the host too early.
    slot.reactorInUse.store(1, std::memory_order_release);
    for (uint8_t worker = 0; worker < m_WorkerCount; ++worker)
        slot.workerInUse[worker].store(1, std::memory_order_release);
    m_ActiveCount.fetch_add(1, std::memory_order_acq_rel);

    slot.reactorLink = nullptr;
    slot.host = host;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // Stored after the host pointer, so a thread that reads the active state with acquire also
    // sees the host.
    slot.state.store(kHostSlotActive, std::memory_order_release);
    m_Library.WakeReactorIfBusy();
    return index;
}

int HostTable::AddWsHost(const HostTopology&, const char*, uint16_t)
{
    Mutex::AutoLock lock(m_Mutex);
    ErrorString("web socket server has not been supported for this platform");
    return -1;
}

// Only marks the slot and posts the notice; the host itself lives on until TryReleaseSlot. A
// second call for the same id finds it being removed and returns false.
bool HostTable::RemoveHost(int id)
{
    Mutex::AutoLock lock(m_Mutex);
    // An id out of range is treated as a free slot, so both end in the same error and no slot
    // outside the used ones is read.
    const int32_t state = id >= 0 && id < UsedSlotCount() ? m_Slots[size_t(id)].state.load(std::memory_order_acquire) : kHostSlotFree;
    if (state != kHostSlotActive && state != kHostSlotFailed)
    {
        ErrorString(FormatString("host id {%d} out of bound or host has been already removed", id).c_str());
        return false;
    }
    HostSlot& slot = m_Slots[size_t(id)];
    slot.state.store(kHostSlotBeingRemoved, std::memory_order_release);
    m_Library.PostHostRemoved(id, slot.generation);
    return true;
}

bool HostTable::CheckHost(int id, bool)
{
    if (id == kWebSocketHostId)
    {
        ErrorString("web socket host doesn't exist");
        return false;
    }
    const int used = UsedSlotCount();
    if (id < 0 || id >= used)
    {
        ErrorString(FormatString("host id out of bound id {%d} max id should be greater 0 and less than {%d}", id, used).c_str());
        return false;
    }
    const int32_t state = m_Slots[size_t(id)].state.load(std::memory_order_acquire);
    if (state == kHostSlotActive)
        return true;
    if (state == kHostSlotFailed)
    {
        ErrorString(FormatString("host id {%d} invoked wrong io operation and will be deleted", id).c_str());
        // This moves the slot on to being removed, so a later check of the same id reports it as
        // already deleted. RemoveHost takes the mutex itself; it is not held here.
        RemoveHost(id);
        return false;
    }
    ErrorString(FormatString("host id {%d} has been already deleted", id).c_str());
    return false;
}

void HostTable::ReleaseWorkerPart(int slot, int worker)
{
    int32_t expected = 1;
    // Only a mark of 1 is turned to 0, so releasing the same part twice changes nothing.
    m_Slots[size_t(slot)].workerInUse[worker].compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
    TryReleaseSlot(slot);
}

void HostTable::ReleaseReactorPart(int slot)
{
    int32_t expected = 1;
    m_Slots[size_t(slot)].reactorInUse.compare_exchange_strong(expected, 0, std::memory_order_acq_rel);
    TryReleaseSlot(slot);
}

void HostTable::MarkHostFailed(int index)
{
    Mutex::AutoLock lock(m_Mutex);
    HostSlot& slot = m_Slots[size_t(index)];
    // A host being removed with its socket still open keeps that state. Marked as failed, it would
    // be accepted by RemoveHost again and its removal posted twice.
    if (slot.state.load(std::memory_order_acquire) == kHostSlotBeingRemoved && slot.host != nullptr && slot.host->socketLayer != nullptr &&
        slot.host->socketLayer->IsOpen())
        return;
    slot.reactorLink = nullptr;
    slot.state.store(kHostSlotFailed, std::memory_order_release);
}

// Called after each release, so whoever lets go last destroys the host. The mutex makes the check
// and the deletion one step, and the test for a free slot stops a second deletion. The state need
// not be "being removed": an active slot with all marks at 0 is destroyed too, so parts may be
// released only for a host on its way out.
void HostTable::TryReleaseSlot(int index)
{
    Mutex::AutoLock lock(m_Mutex);
    HostSlot& slot = m_Slots[size_t(index)];
    if (slot.state.load(std::memory_order_acquire) == kHostSlotFree || slot.reactorInUse.load(std::memory_order_acquire) != 0)
        return;
    for (uint8_t worker = 0; worker < m_WorkerCount; ++worker)
    {
        if (slot.workerInUse[worker].load(std::memory_order_acquire) != 0)
            return;
    }
    delete slot.host;
    slot.host = nullptr;
    // The next host in this slot has the same id but another generation, for example 5 after 4,
    // which tells the two apart. The value wraps from 255 to 0.
    ++slot.generation;
    slot.reactorLink = nullptr;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_ActiveCount.fetch_sub(1, std::memory_order_acq_rel);
    // Free is stored last, once the pointer is cleared and the count lowered, so a thread that
    // sees it finds the slot ready for reuse.
    slot.state.store(kHostSlotFree, std::memory_order_release);
    m_Library.SetReactorIdleIfEmpty();
}
} // namespace NNET
