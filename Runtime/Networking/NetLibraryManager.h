#pragma once
// The transport's library object: the checked global configuration, the library-wide
// buses, the host table, the worker records with their command queues and timer wheels,
// and the reactor thread ("NNET") that serves them. With reactor model 2 no thread runs
// and the owner turns the reactor itself (RunReactorTurn).

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Concurrency/Semaphore.h"
#include "Runtime/Memory/ThreadsafeLinearAllocator.h"
#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Networking/BroadcastDiscovery.h"
#include "Runtime/Networking/EncryptionHook.h"
#include "Runtime/Networking/HostTable.h"
#include "Runtime/Networking/MessageBus.h"
#include "Runtime/Networking/NNETConfiguration.h"
#include "Runtime/Networking/Sockets/Sockets.h"
#include "Runtime/Networking/SpscQueue.h"
#include "Runtime/Networking/TimerWheel.h"
#include "Runtime/Networking/WorkerCommands.h"

namespace NNET
{
// The reactor's measure of dropped packets, restarted at every wake.
struct OverflowStatistics
{
    std::atomic<uint32_t> received{0};
    std::atomic<uint32_t> dropped{0};
    std::atomic<uint32_t> lastReceived{0};
    std::atomic<uint32_t> lastDropped{0};
    std::atomic<float> rate{0.0f};
    std::atomic<uint32_t> lastMeasurement{0};
};

// Packet and byte counters of the library. Only the reactor adds to them (AddAsOnlyWriter);
// any thread may read them.
struct TransportStatistics
{
    std::atomic<uint32_t> packetsSent{0};
    std::atomic<uint32_t> bytesSent{0};
    std::atomic<uint32_t> packetsReceived{0};
    std::atomic<uint32_t> bytesReceived{0};
    std::atomic<uint32_t> packetsDropped{0};
    std::atomic<uint32_t> bytesDropped{0};
    // Broadcast datagrams dropped because the listening host had no event left.
    std::atomic<uint32_t> broadcastEventsDropped{0};
};

struct WorkerRecord
{
    WorkerRecord(uint32_t index, const GlobalConfig& config, uint32_t now);

    uint32_t index;
    std::atomic<uint64_t> assignedConnections{0};
    WorkerCommandQueue commands;
    TimerWheel timers;
    SpscQueue<PacketBuffer> packets;
};

class NetLibraryManager
{
public:
    // The transport's clock: milliseconds, wrapping at 32 bits.
    typedef uint32_t (*Clock)();

    explicit NetLibraryManager(const GlobalConfig& config = GlobalConfig(), Clock clock = nullptr);
    ~NetLibraryManager();
    NetLibraryManager(const NetLibraryManager&) = delete;
    NetLibraryManager& operator=(const NetLibraryManager&) = delete;

    const GlobalConfig& Config() const { return m_Config; }
    uint8_t State() const { return m_State; }
    HostTable& Hosts() { return *m_Hosts; }
    MessageBus& ReceivedMessages() { return m_ReceivedMessages; }
    MessageBus& SentMessages() { return m_SentMessages; }
    MessageBus& SentPackets() { return m_SentPackets; }
    uint32_t WorkerCount() const { return uint32_t(m_WorkerCount); }
    WorkerRecord& Worker(uint32_t index) { return *m_Workers[index]; }
    uint16_t GetMaxPacketSize() const { return m_Config.m_MaxPacketSize; }
    uint32_t Now() const { return m_Clock(); }

    // The worker with the fewest connections (the lowest index on a tie) takes one more.
    uint32_t AssignConnectionToWorker();
    // Queues a connection's request for the reactor; false when no command could be had.
    bool PostCommand(uint32_t worker, ConnectionTable& table, int32_t hostSlot, uint8_t generation, uint16_t connectionId, uint16_t session);
    // A connection table without a host slot (tests) is served while registered.
    void RegisterTable(ConnectionTable& table);
    void UnregisterTable(ConnectionTable& table);
    // Tells every worker that the slot's host goes, with the slot's generation.
    void PostHostRemoved(int slot, uint8_t generation);

    // One reactor turn as the poll model takes it: every host socket is read, then the timer
    // pass runs (every worker's commands and due timers, the hosts' connection requests and
    // timers), then the sockets of hosts being removed are closed and the reactor lets go
    // of them. Turned by hand, a turn that reads one or two hosts without asking leaves the
    // socket of a host that has sent in the turn, and was read in the turn before, for the
    // next turn.
    void RunReactorTurn();
    // One turn of the select model: waits for the host sockets up to what is left of the
    // wake-up period, reads those that are readable, and runs the timer pass once the
    // period is used up.
    void RunSelectTurn();
    // Waits until one of the handles is readable or timeoutMs passed; sets readable[i] and
    // returns how many are readable (0 on time-out, -1 on failure). Tests replace it.
    typedef int (*WaitForSockets)(const int* handles, int count, uint32_t timeoutMs, bool* readable);
    static void SetWaitForSockets(WaitForSockets wait);
    uint32_t TimerPassCount() const { return m_TimerPassCount; }
    // The number of the reactor's current turn (RunReactorTurn's); hosts stamp their sends
    // with it.
    uint32_t ReactorTurnNumber() const { return m_TurnNumber.load(std::memory_order_relaxed); }
    // Every worker's commands, then its due timers.
    void RunTimerPass(uint32_t now);
    void RunCommandPass(uint32_t now);
    void RunWorkerTimers(uint32_t now);

    void WakeReactor();
    void WakeReactorIfBusy();
    void SetReactorIdleIfEmpty();
    bool IsReactorRunning() const { return m_ReactorRunning.load(std::memory_order_acquire) != 0; }
    const Thread* ReactorThread() const { return m_ReactorThread.get(); }

    ThreadsafeLinearAllocator& ReceivedFragmentAllocator() { return m_ReceivedFragmentAllocator; }
    ThreadsafeLinearAllocator& WorkerCommandAllocator() { return m_WorkerCommandAllocator; }
    OverflowStatistics& Overflow() { return m_Overflow; }
    TransportStatistics& Statistics() { return m_Statistics; }

    BroadcastDiscovery& Broadcast() { return *m_Broadcast; }
    // The packet encryption hook (null for none); set before hosts are added.
    void SetEncryptionProvider(EncryptionProvider* provider) { m_Encryption.store(provider, std::memory_order_release); }
    EncryptionProvider* Encryption() const { return m_Encryption.load(std::memory_order_acquire); }
    const uint32_t* BroadcastAddresses() const { return m_BroadcastAddresses; }
    uint32_t* MutableBroadcastAddresses() { return m_BroadcastAddresses; }
    int32_t BroadcastAddressCount() const { return m_BroadcastAddressCount; }

private:
    static void* ReactorLoop(void* library);
    // Which of the first `used` slots' host sockets are readable, asked in one call; false
    // when the set could not say, or there are at most two hosts to read and the last turn
    // read a datagram (then every socket is read, and `unasked` is set). Watches the sockets
    // of hosts it has not seen active before, and lets every socket go after a long run of
    // turns that read without asking.
    bool FindReadableHosts(int used, bool* readable, bool& unasked);
    // Whether it read a datagram.
    bool ReadSocket(int slot, Host& host);
    void ProcessDatagram(Host& host, PacketBuffer& packet, uint32_t now, int32_t keyHandle = 0);
    // Replaces a received datagram by what the encryption provider makes of it; false when
    // it refuses it.
    bool Decrypt(EncryptionProvider& provider, PacketBuffer& packet, int32_t& keyHandle);
    // The end of every turn: the broadcast sender's step, then each host's relay upkeep,
    // and the sockets of hosts being removed are closed and let go of.
    void FinishTurn(uint32_t now);
    void RunBroadcastStep(uint32_t now);

    uint8_t m_State = 0;
    GlobalConfig m_Config;
    Clock m_Clock;
    MessageBus m_ReceivedMessages;
    MessageBus m_SentMessages;
    MessageBus m_SentPackets;
    ThreadsafeLinearAllocator m_ReceivedFragmentAllocator;
    ThreadsafeLinearAllocator m_WorkerCommandAllocator;
    std::unique_ptr<HostTable> m_Hosts;
    uint8_t m_WorkerCount = 0;
    std::unique_ptr<std::unique_ptr<WorkerRecord>[]> m_Workers;
    std::unique_ptr<Thread> m_ReactorThread;
    Semaphore m_ReactorWake;
    std::atomic<int32_t> m_ReactorRunning{0};
    OverflowStatistics m_Overflow;
    TransportStatistics m_Statistics;
    int64_t m_WaitBudget = 10000;
    uint32_t m_WaitBudgetTime = 0;
    uint32_t m_TimerPassCount = 0;
    Mutex m_TablesLock;
    std::vector<ConnectionTable*> m_Tables;
    uint32_t m_BroadcastAddresses[kMaxBroadcastAddresses] = {};
    int32_t m_BroadcastAddressCount = kMaxBroadcastAddresses;
    std::unique_ptr<BroadcastDiscovery> m_Broadcast;
    std::atomic<EncryptionProvider*> m_Encryption{nullptr};
    std::unique_ptr<uint8_t[]> m_DecryptionBuffer;  // the reactor's
    // The reactor's: the host sockets watched for readability, and by slot the host whose
    // socket is watched (forgotten whenever the slot is seen without an active host or with
    // another one, so a socket that reuses a closed one's handle is watched anew, and when
    // the sockets are let go).
    struct WatchedHost
    {
        int handle = -1;
        const Host* host = nullptr;
        uint8_t generation = 0;
    };
    ReadableSocketSet m_ReadableSockets;
    std::unique_ptr<WatchedHost[]> m_WatchedHosts = std::make_unique<WatchedHost[]>(kMaxHostsLimit);
    // The reactor's: received-message buffers taken for a read and left empty, for the next.
    static constexpr int kMostPerRead = 16;
    PacketBuffer* m_ReadReserve[kMostPerRead] = {};
    int m_ReadReserveCount = 0;
    // The reactor's: the number of its current hand-turned or poll turn, and by slot whether
    // the last one left the host's socket for the next.
    std::atomic<uint32_t> m_TurnNumber{0};
    bool m_LeftLastTurn[kMaxHostsLimit] = {};
    bool m_LastTurnRead = false;  // the reactor's: whether its last turn read a datagram (or left one unread)
    int m_UnaskedTurns = 0;       // the reactor's: turns in a row that read without asking
};
} // namespace NNET
