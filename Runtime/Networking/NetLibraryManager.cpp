#include "Runtime/Networking/NetLibraryManager.h"

#include <chrono>
#include <new>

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
    for (uint32_t i = 0; i < m_WorkerCount; ++i)
    {
        WorkerRecord& worker = *m_Workers[i];
        while (WorkerCommand* command = worker.commands.Pop())
            m_WorkerCommandAllocator.Deallocate(command);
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
        if (m_Workers[i]->assignedConnections < m_Workers[chosen]->assignedConnections)
            chosen = i;
    }
    ++m_Workers[chosen]->assignedConnections;
    std::atomic_thread_fence(std::memory_order_seq_cst);
    return chosen;
}

void NetLibraryManager::PostHostRemoved(int slot, uint8_t generation)
{
    for (uint32_t i = 0; i < m_WorkerCount; ++i)
    {
        void* memory = m_WorkerCommandAllocator.Allocate(sizeof(WorkerCommand), 16);
        if (memory == nullptr)
            continue;
        WorkerCommand* command = new (memory) WorkerCommand{slot, generation, 0, 0, 1};
        if (!m_Workers[i]->commands.Push(command))
            m_WorkerCommandAllocator.Deallocate(command);
    }
}

void NetLibraryManager::RunReactorTurn()
{
    HostTable& hosts = *m_Hosts;
    for (uint32_t i = 0; i < m_WorkerCount; ++i)
    {
        WorkerRecord& worker = *m_Workers[i];
        while (WorkerCommand* command = worker.commands.Pop())
        {
            HostSlot& slot = hosts.Slot(command->hostSlot);
            // Commands for an active host belong to the connection protocol; for any other
            // host the worker lets go of its part.
            if (slot.state.load(std::memory_order_acquire) != kHostSlotActive)
                hosts.ReleaseWorkerPart(command->hostSlot, int(i));
            m_WorkerCommandAllocator.Deallocate(command);
        }
    }
    const uint32_t now = m_Clock();
    for (uint32_t i = 0; i < m_WorkerCount; ++i)
        m_Workers[i]->timers.RunDue(now, [](void*, TimerListKind, TimerEntry&) {}, nullptr);
    const int used = hosts.UsedSlotCount();
    for (int index = 0; index < used; ++index)
    {
        HostSlot& slot = hosts.Slot(index);
        if (slot.state.load(std::memory_order_acquire) != kHostSlotBeingRemoved)
            continue;
        if (slot.host != nullptr && slot.host->socketLayer != nullptr && slot.host->socketLayer->IsOpen())
            slot.host->socketLayer->CloseSocket();
        hosts.ReleaseReactorPart(index);
    }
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
        library.RunReactorTurn();
        Thread::Sleep(double(library.m_Config.m_ThreadAwakeTimeout) / 1000.0);
    }
    return nullptr;
}
} // namespace NNET
