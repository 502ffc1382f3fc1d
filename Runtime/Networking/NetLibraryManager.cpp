#include "Runtime/Networking/NetLibraryManager.h"

#include <sys/select.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "Runtime/Logging/LogAssert.h"

namespace NNET
{
namespace
{
// Reassembled messages: blocks of 128 packet buffers, at most 32 of them.
size_t FragmentBlockSize(const GlobalConfig& config)
{
    return size_t(config.m_MaxPacketSize) * 128 + sizeof(PacketBuffer);
}

// Worker commands: a block holds as many as the send limit (65,535 without one), with room
// for each allocation's header and alignment.
size_t CommandBlockSize(const GlobalConfig& config)
{
    const size_t commands = config.m_ReactorMaximumSentMessages != 0 ? config.m_ReactorMaximumSentMessages : 65535;
    return commands * (sizeof(WorkerCommand) + 16 + 15);
}

uint32_t SteadyMilliseconds()
{
    using namespace std::chrono;
    return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}
} // namespace

WorkerRecord::WorkerRecord(uint32_t workerIndex, const GlobalConfig& config, uint32_t now)
    : index(workerIndex), commands(config.m_ReactorMaximumSentMessages), timers(config.m_MinTimerTimeout, config.m_MaxTimerTimeout, now),
      packets(config.m_ReactorMaximumReceivedMessages)
{
}

NetLibraryManager::NetLibraryManager(const GlobalConfig& config, Clock clock)
    : m_Config(MakeLibraryGlobalConfig(config)), m_Clock(clock != nullptr ? clock : SteadyMilliseconds),
      m_ReceivedMessages("ReceivedMessagesBus", m_Config.m_MaxPacketSize, m_Config.m_ReactorMaximumReceivedMessages),
      m_SentMessages("SentMessagesBus", m_Config.m_MaxPacketSize, m_Config.m_ReactorMaximumSentMessages),
      m_SentPackets("SentPacketBus", m_Config.m_MaxPacketSize, m_Config.m_ReactorMaximumSentMessages),
      m_ReceivedFragmentAllocator(FragmentBlockSize(m_Config), 32, false, "Received fragmented message allocator"),
      m_WorkerCommandAllocator(CommandBlockSize(m_Config), 16, false, "Worker events allocator")
{
    m_State = 1;
    m_Broadcast = std::make_unique<BroadcastDiscovery>(*this);
    m_Hosts = std::make_unique<HostTable>(*this, uint8_t(m_Config.m_MaxHosts), m_Config.m_ThreadPoolSize);
    m_WorkerCount = m_Config.m_ThreadPoolSize;
    m_Workers = std::make_unique<std::unique_ptr<WorkerRecord>[]>(m_WorkerCount);
    const uint32_t now = m_Clock();
    for (uint32_t i = 0; i < m_WorkerCount; ++i)
        m_Workers[i] = std::make_unique<WorkerRecord>(i, m_Config, now);
    m_Overflow.lastMeasurement.store(now, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    if (m_Config.m_ReactorModel != 2)
    {
        m_ReactorThread = std::make_unique<Thread>();
        m_ReactorThread->SetName("NNET");
        m_ReactorThread->Run(ReactorLoop, this);
        SetReactorIdleIfEmpty();
    }
    m_BroadcastAddressCount = GetBroadcastAddresses(m_BroadcastAddresses, kMaxBroadcastAddresses);
}

NetLibraryManager::~NetLibraryManager()
{
    if (m_ReactorThread != nullptr)
    {
        // The loop sees the quit flag at its next pass: wake it from its idle wait first.
        m_ReactorThread->RequestQuit();
        WakeReactor();
        m_ReactorThread->WaitForExit(true);
        m_ReactorThread.reset();
    }
    // The hosts go first: their socket layers hand packets back to the library's buses.
    m_Hosts.reset();
    for (int i = 0; i < m_ReadReserveCount; ++i)
        m_ReceivedMessages.ReturnUnused(m_ReadReserve[i]);
    m_ReadReserveCount = 0;
    for (uint32_t i = 0; i < m_WorkerCount; ++i)
    {
        WorkerRecord& worker = *m_Workers[i];
        // Allocated commands go back to the allocator as they are taken.
        WorkerCommand command;
        while (worker.commands.Pop(command, m_WorkerCommandAllocator))
            continue;
        while (PacketBuffer* packet = worker.packets.Pop())
            m_ReceivedMessages.GiveBack(packet, false);
    }
    m_Workers.reset();
    m_State = 0;
}

uint32_t NetLibraryManager::AssignConnectionToWorker()
{
    uint32_t chosen = 0;
    for (uint32_t i = 1; i < m_WorkerCount; ++i)
    {
        if (m_Workers[i]->assignedConnections.load(std::memory_order_relaxed) < m_Workers[chosen]->assignedConnections.load(std::memory_order_relaxed))
            chosen = i;
    }
    m_Workers[chosen]->assignedConnections.fetch_add(1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return chosen;
}

bool NetLibraryManager::PostCommand(uint32_t worker, ConnectionTable& table, int32_t hostSlot, uint8_t generation, uint16_t connectionId,
                                    uint16_t session)
{
    if (worker >= m_WorkerCount)
        worker = 0;
    return m_Workers[worker]->commands.Push(WorkerCommand{hostSlot, generation, connectionId, session, &table},
                                            m_WorkerCommandAllocator);
}

void NetLibraryManager::RegisterTable(ConnectionTable& table)
{
    Mutex::AutoLock lock(m_TablesLock);
    m_Tables.push_back(&table);
}

void NetLibraryManager::UnregisterTable(ConnectionTable& table)
{
    Mutex::AutoLock lock(m_TablesLock);
    m_Tables.erase(std::remove(m_Tables.begin(), m_Tables.end(), &table), m_Tables.end());
}

void NetLibraryManager::PostHostRemoved(int slot, uint8_t generation)
{
    for (uint32_t i = 0; i < m_WorkerCount; ++i)
    {
        void* memory = m_WorkerCommandAllocator.Allocate(sizeof(WorkerCommand), 16);
        if (memory == nullptr)
            continue;
        WorkerCommand* command = new (memory) WorkerCommand{slot, generation, 0, 0, nullptr};
        if (!m_Workers[i]->commands.PushAllocated(command))
            m_WorkerCommandAllocator.Deallocate(command);
    }
}

namespace
{
int SelectReadable(const int* handles, int count, uint32_t timeoutMs, bool* readable)
{
    fd_set set;
    FD_ZERO(&set);
    int highest = -1;
    for (int i = 0; i < count; ++i)
    {
        if (handles[i] < 0 || handles[i] >= FD_SETSIZE)
            continue;
        FD_SET(handles[i], &set);
        highest = std::max(highest, handles[i]);
    }
    timeval timeout;
    timeout.tv_sec = long(timeoutMs / 1000);
    timeout.tv_usec = long(timeoutMs % 1000) * 1000;
    const int result = select(highest + 1, &set, nullptr, nullptr, &timeout);
    for (int i = 0; i < count; ++i)
        readable[i] = result > 0 && handles[i] >= 0 && handles[i] < FD_SETSIZE && FD_ISSET(handles[i], &set);
    return result;
}

std::atomic<NetLibraryManager::WaitForSockets> g_WaitForSockets{&SelectReadable};
} // namespace

void NetLibraryManager::SetWaitForSockets(WaitForSockets wait)
{
    g_WaitForSockets.store(wait != nullptr ? wait : &SelectReadable);
}

bool NetLibraryManager::ReadSocket(int slot, Host& host)
{
    UdpSocket& socket = *host.socketLayer->socket;
    const size_t capacity = m_Config.m_MaxPacketSize;
    // Datagrams land straight in pooled buffers: the first two reads take one each (the
    // usual one datagram, then the sign that no more are there; two single reads cost the
    // system less than one batch read's message headers and its second, empty try inside
    // the call), then a batch at a time, four first and twice as many after each full
    // batch. Each buffer counts in use from its datagram's arrival; what the connections
    // keep of one holds its own reference, and buffers left empty wait for the next read in
    // the reactor's reserve, so that a read finding nothing costs no buffers.
    // The reserve is the read's own array of buffers: those left empty stay at its front.
    PacketBuffer** const packets = m_ReadReserve;
    UdpSocket::DatagramArea areas[kMostPerRead];
    int taken = m_ReadReserveCount;
    m_ReadReserveCount = 0;
    const auto keepUnused = [&]() { m_ReadReserveCount = taken; };
    int batch = 1;
    int singleReads = 0;
    bool first = true;
    for (;;)
    {
        for (; taken < batch; ++taken)
        {
            PacketBuffer* packet = m_ReceivedMessages.Take();
            if (packet == nullptr)
                break;
            packets[taken] = packet;
        }
        if (taken == 0)
            return !first;
        const int asked = std::min(taken, batch);
        for (int i = 0; i < asked; ++i)
            areas[i] = UdpSocket::DatagramArea{packets[i]->Bytes(), capacity, reinterpret_cast<sockaddr*>(packets[i]->address), kPacketAddressAreaSize, 0};
        const int received = socket.RecvMany(areas, asked);
        if (received <= 0)
        {
            keepUnused();
            if (received == 0 || Socket::WouldBlock() || Socket::IsTransientError())
                return !first;
            if (first)
                PrintConsole("io: socket error {%d}, host {%d} will be closed\n", Socket::GetLastError(), host.id);
            else
                PrintConsole("io: socket error while bucket reading {%d}, host {%d} will be closed\n", Socket::GetLastError(), host.id);
            m_Hosts->MarkHostFailed(slot);
            return !first;
        }
        first = false;
        for (int i = 0; i < received; ++i)
        {
            PacketBuffer* packet = packets[i];
            m_ReceivedMessages.AddInUse();
            // An empty datagram carries nothing to look at.
            if (areas[i].length > 0)
            {
                packet->length = uint16_t(areas[i].length);
                packet->addressLength = areas[i].addressLength;
                int32_t keyHandle = 0;
                EncryptionProvider* provider = Encryption();
                // A datagram the provider refuses is dropped without a word.
                if (provider == nullptr || Decrypt(*provider, *packet, keyHandle))
                    ProcessDatagram(host, *packet, m_Clock(), keyHandle);
            }
            m_ReceivedMessages.GiveBack(packet, false);
        }
        // The buffers left empty wait for the next batch at the front.
        for (int i = received; i < taken; ++i)
            packets[i - received] = packets[i];
        taken -= received;
        // Fewer datagrams than buffers offered means the socket is empty. A batch cut short
        // by a failed buffer allocation that came back full says nothing of the sort: the
        // buffers just given back are taken again and the socket read once more.
        if (received < asked)
            break;
        if (batch == 1)
            batch = ++singleReads < 2 ? 1 : 4;
        else
            batch = batch * 2 < kMostPerRead ? batch * 2 : kMostPerRead;
    }
    keepUnused();
    return true;
}

bool NetLibraryManager::Decrypt(EncryptionProvider& provider, PacketBuffer& packet, int32_t& keyHandle)
{
    const size_t capacity = m_Config.m_MaxPacketSize;
    if (m_DecryptionBuffer == nullptr)
        m_DecryptionBuffer = std::make_unique<uint8_t[]>(capacity);
    size_t decrypted = capacity;
    if (provider.Decrypt(packet.Bytes(), packet.length, m_DecryptionBuffer.get(), decrypted, keyHandle) == -1 || decrypted > capacity)
        return false;
    std::memcpy(packet.Bytes(), m_DecryptionBuffer.get(), decrypted);
    packet.length = uint16_t(decrypted);
    return true;
}

void NetLibraryManager::ProcessDatagram(Host& host, PacketBuffer& packet, uint32_t now, int32_t keyHandle)
{
    packet.receiveTime = now;
    packet.hostId = host.id;
    if (packet.length < kMinimumPacketLength)
    {
        PrintConsole("Warning: Received packet has size less than Packet header, possible hack attack\n");
        return;
    }
    m_Overflow.received.fetch_add(1, std::memory_order_relaxed);
    AddAsOnlyWriter(m_Statistics.packetsReceived, 1);
    AddAsOnlyWriter(m_Statistics.bytesReceived, packet.length);
    const ReceivedPacketClass sorted =
        ClassifyReceivedPacket(packet.Bytes(), packet.length, host.connections->HighestSlot(), host.topology.largestPacketSize);
    switch (sorted.kind)
    {
        case kPacketBroadcast: m_Broadcast->Receive(host, packet); break;
        case kPacketRelayAnswerForHost:
        case kPacketRelayDisconnect: host.HandleRelayPacket(sorted, packet, now); break;
        default: host.connections->HandleClassifiedPacket(sorted, packet, now); break;
    }
    if (sorted.kind == kPacketConnectRequest)
    {
        const uint16_t accepted = host.connections->TakeAcceptedSlot();
        EncryptionProvider* provider = Encryption();
        if (accepted != 0 && provider != nullptr)
            provider->ConnectionEstablished(keyHandle, accepted);
    }
    if (now - m_Overflow.lastMeasurement.load(std::memory_order_relaxed) > 1000)
    {
        const uint32_t received = m_Overflow.received.load(std::memory_order_relaxed);
        const uint32_t dropped = m_Overflow.dropped.load(std::memory_order_relaxed);
        const uint32_t receivedSince = received - m_Overflow.lastReceived.load(std::memory_order_relaxed);
        const uint32_t droppedSince = dropped - m_Overflow.lastDropped.load(std::memory_order_relaxed);
        m_Overflow.rate.store(receivedSince == 0 ? 0.0f : float(uint32_t(double(droppedSince) / double(receivedSince) * 100.0)), std::memory_order_relaxed);
        m_Overflow.lastReceived.store(received, std::memory_order_relaxed);
        m_Overflow.lastDropped.store(dropped, std::memory_order_relaxed);
        m_Overflow.lastMeasurement.store(now, std::memory_order_relaxed);
    }
}

void NetLibraryManager::RunCommandPass(uint32_t now)
{
    HostTable& hosts = *m_Hosts;
    for (uint32_t i = 0; i < m_WorkerCount; ++i)
    {
        WorkerRecord& worker = *m_Workers[i];
        WorkerCommand command;
        while (worker.commands.Pop(command, m_WorkerCommandAllocator))
        {
            if (command.hostSlot < 0)
            {
                Mutex::AutoLock lock(m_TablesLock);
                if (std::find(m_Tables.begin(), m_Tables.end(), command.table) != m_Tables.end())
                    command.table->HandleRequest(command.connectionId, command.session, now);
            }
            else
            {
                HostSlot& slot = hosts.Slot(command.hostSlot);
                // Commands for an active host belong to the connection protocol; for any
                // other host the worker lets go of its part.
                if (slot.state.load(std::memory_order_acquire) != kHostSlotActive)
                    hosts.ReleaseWorkerPart(command.hostSlot, int(i));
                else if (command.table != nullptr && slot.generation == command.generation && slot.host != nullptr &&
                         slot.host->connections.get() == command.table)
                    command.table->HandleRequest(command.connectionId, command.session, now);
            }
        }
    }
}

void NetLibraryManager::RunWorkerTimers(uint32_t now)
{
    for (uint32_t i = 0; i < m_WorkerCount; ++i)
        m_Workers[i]->timers.RunDue(now, &ConnectionTable::DispatchTimer, &now);
}

void NetLibraryManager::RunTimerPass(uint32_t now)
{
    ++m_TimerPassCount;
    RunCommandPass(now);
    RunWorkerTimers(now);
}

void NetLibraryManager::FinishTurn(uint32_t now)
{
    RunBroadcastStep(now);
    HostTable& hosts = *m_Hosts;
    const int used = hosts.UsedSlotCount();
    for (int index = 0; index < used; ++index)
    {
        HostSlot& slot = hosts.Slot(index);
        const int32_t state = slot.state.load(std::memory_order_acquire);
        if (state == kHostSlotActive && slot.host != nullptr)
            slot.host->RelayUpkeep(now);
        if (state != kHostSlotBeingRemoved)
            continue;
        if (slot.host != nullptr && slot.host->socketLayer != nullptr && slot.host->socketLayer->IsOpen())
            slot.host->socketLayer->CloseSocket();
        hosts.ReleaseReactorPart(index);
    }
}

void NetLibraryManager::RunBroadcastStep(uint32_t now)
{
    if (m_Broadcast->Sending())
        m_Broadcast->SendStep(now);
}

namespace
{
constexpr int kMostHostsReadUnasked = 2;
constexpr int kUnaskedTurnsBeforeUnwatching = 64;

bool IsReadableHost(HostSlot& slot)
{
    return slot.state.load(std::memory_order_acquire) == kHostSlotActive && slot.host != nullptr && slot.host->connections != nullptr &&
           slot.host->socketLayer->IsOpen();
}
} // namespace

bool NetLibraryManager::FindReadableHosts(int used, bool* readable, bool& unasked)
{
    unasked = false;
    if (!m_ReadableSockets.IsOpen())
        return false;
    // With one or two sockets and datagrams arriving (the last turn read some), a read each
    // takes no more calls than the look and the reads it leads to: those are read without
    // asking. A turn after one that read nothing asks, since the look is much cheaper than
    // two reads that find nothing; the watching starts then. Every turn forgets the watch of
    // a slot it finds without an active host or with another host than the one watched: a
    // slot emptied and refilled often enough while nothing was asked would otherwise bring
    // its generation round and pass for the host last watched there. A slot is refilled at
    // most once between two turns, since only a turn's end lets go of a removed host.
    int candidates = 0;
    for (int index = 0; index < used; ++index)
    {
        HostSlot& slot = m_Hosts->Slot(index);
        WatchedHost& watched = m_WatchedHosts[size_t(index)];
        if (IsReadableHost(slot))
        {
            ++candidates;
            if (watched.host != slot.host || watched.generation != slot.host->generation)
                watched = WatchedHost();
        }
        else
            watched = WatchedHost();
    }
    if (candidates <= kMostHostsReadUnasked && m_LastTurnRead)
    {
        // A watched socket costs the system a wake-up call on every datagram it gets. Once
        // the turns have read without asking for a while, the sockets are let go (a steady
        // exchange then pays nothing for them, and traffic that comes in bursts does not
        // let go and watch again around every burst); the next turn that asks watches them
        // again.
        if (m_UnaskedTurns < kUnaskedTurnsBeforeUnwatching && ++m_UnaskedTurns == kUnaskedTurnsBeforeUnwatching)
            for (int index = 0; index < used; ++index)
            {
                WatchedHost& watched = m_WatchedHosts[size_t(index)];
                if (watched.handle >= 0)
                    m_ReadableSockets.Unwatch(watched.handle);
                watched = WatchedHost();
            }
        unasked = true;
        return false;
    }
    m_UnaskedTurns = 0;
    bool watchingAll = true;
    for (int index = 0; index < used; ++index)
    {
        HostSlot& slot = m_Hosts->Slot(index);
        WatchedHost& watched = m_WatchedHosts[size_t(index)];
        if (!IsReadableHost(slot))
            continue;
        const Host& host = *slot.host;
        const int handle = host.socketLayer->socket->GetHandle();
        if (watched.handle == handle && watched.host == &host && watched.generation == host.generation)
            continue;
        if (m_ReadableSockets.Watch(handle, index))
            watched = WatchedHost{handle, &host, host.generation};
        else
        {
            watched = WatchedHost();
            watchingAll = false;
        }
    }
    return m_ReadableSockets.TakeReadable(readable, used) >= 0 && watchingAll;
}

void NetLibraryManager::RunReactorTurn()
{
    HostTable& hosts = *m_Hosts;
    const uint32_t turnNumber = m_TurnNumber.load(std::memory_order_relaxed) + 1;
    m_TurnNumber.store(turnNumber, std::memory_order_relaxed);
    // Turned by hand, a turn that reads without asking leaves the socket of a host that has
    // sent in it, and was read in the turn before, for the next turn: an answer to what it
    // sent cannot be there yet, so in an exchange the read would find nothing, and whatever
    // else came waits one turn at most, since no socket is left two turns in a row. The poll
    // thread's turns are a wake-up period apart, too long for a datagram to wait: it reads
    // every host every turn.
    const bool leaveSenders = m_Config.m_ReactorModel == 2 && m_LastTurnRead;
    // The connections' requests go out first: what one host of this library sends another
    // over loopback is then read in the same turn instead of the next one.
    RunCommandPass(m_Clock());
    const int used = hosts.UsedSlotCount();
    // Mostly one look at every socket instead of a read each that mostly finds nothing; the
    // readable ones are read in slot order, as they would be one by one.
    bool readable[kMaxHostsLimit];
    bool unasked = false;
    const bool known = FindReadableHosts(used, readable, unasked);
    bool read = false, left = false;
    for (int index = 0; index < used; ++index)
    {
        HostSlot& slot = hosts.Slot(index);
        if ((known && !readable[index]) || !IsReadableHost(slot))
            continue;
        bool& leftLastTurn = m_LeftLastTurn[size_t(index)];
        const bool leave = leaveSenders && unasked && !leftLastTurn && slot.host->lastSendTurn.load(std::memory_order_relaxed) == turnNumber;
        leftLastTurn = leave;
        left |= leave;
        if (!leave)
            read |= ReadSocket(index, *slot.host);
    }
    // A socket left unread counts as read: the next turn reads it without asking.
    m_LastTurnRead = read || left;
    RunTimerPass(m_Clock());
    FinishTurn(m_Clock());
}

void NetLibraryManager::RunSelectTurn()
{
    HostTable& hosts = *m_Hosts;
    int handles[kMaxHostsLimit];
    int slots[kMaxHostsLimit];
    int count = 0;
    const int used = hosts.UsedSlotCount();
    for (int index = 0; index < used && count < int(kMaxHostsLimit); ++index)
    {
        HostSlot& slot = hosts.Slot(index);
        if (IsReadableHost(slot))
        {
            handles[count] = slot.host->socketLayer->socket->GetHandle();
            slots[count++] = index;
        }
    }
    if (count == 0)
    {
        Thread::Sleep(double(m_Config.m_ThreadAwakeTimeout) / 1000.0);
        FinishTurn(m_Clock());
        return;
    }
    const uint32_t awake = m_Config.m_ThreadAwakeTimeout;
    if (int64_t(awake) < m_WaitBudget)
    {
        m_WaitBudget = awake;
        m_WaitBudgetTime = m_Clock();
    }
    bool readable[kMaxHostsLimit] = {};
    const int ready = g_WaitForSockets.load()(handles, count, uint32_t(std::max<int64_t>(m_WaitBudget, 0)), readable);
    if (ready > 0)
    {
        for (int i = 0; i < count; ++i)
            if (readable[i])
                ReadSocket(slots[i], *hosts.Slot(slots[i]).host);
        m_WaitBudget -= int64_t(uint32_t(m_Clock() - m_WaitBudgetTime));
        if (m_WaitBudget >= 0)
        {
            FinishTurn(m_Clock());
            return;
        }
    }
    const uint32_t now = m_Clock();
    RunTimerPass(now);
    m_WaitBudget = awake;
    m_WaitBudgetTime = now;
    FinishTurn(m_Clock());
}

void NetLibraryManager::WakeReactor()
{
    m_ReactorRunning.store(1, std::memory_order_seq_cst);
    m_Overflow.lastMeasurement.store(m_Clock(), std::memory_order_relaxed);
    m_Overflow.received.store(0, std::memory_order_relaxed);
    m_Overflow.dropped.store(0, std::memory_order_relaxed);
    m_Overflow.lastReceived.store(0, std::memory_order_relaxed);
    m_Overflow.lastDropped.store(0, std::memory_order_relaxed);
    m_Overflow.rate.store(0.0f, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    m_ReactorWake.Signal();
}

void NetLibraryManager::WakeReactorIfBusy()
{
    if (m_Hosts->HasActiveHosts())
        WakeReactor();
}

void NetLibraryManager::SetReactorIdleIfEmpty()
{
    if (!m_Hosts->HasActiveHosts())
        m_ReactorRunning.store(0, std::memory_order_seq_cst);
}

void* NetLibraryManager::ReactorLoop(void* userData)
{
    NetLibraryManager& library = *static_cast<NetLibraryManager*>(userData);
    Thread& thread = *library.m_ReactorThread;
    while (!thread.IsQuitRequested())
    {
        if (library.m_ReactorRunning.load(std::memory_order_acquire) == 0)
        {
            library.m_ReactorWake.Wait();
            continue;
        }
        if (library.m_Config.m_ReactorModel == 1)
        {
            // Poll: a turn, then the rest of the wake-up period asleep.
            const uint32_t started = library.m_Clock();
            library.RunReactorTurn();
            const int64_t left = int64_t(library.m_Config.m_ThreadAwakeTimeout) - int64_t(uint32_t(library.m_Clock() - started));
            if (left > 0)
                Thread::Sleep(double(left) / 1000.0);
        }
        else
            library.RunSelectTurn();
    }
    return nullptr;
}
} // namespace NNET
