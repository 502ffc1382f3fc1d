#pragma once
// A worker's requests from the main thread, in the order they were made: a ring that holds
// commands by value, so that a connection's request needs no allocation, and behind it a
// queue of allocated commands for the host-removal notice and for whatever the ring cannot
// take. A command goes to the ring only while that queue is empty, so every command in the
// ring is older than every one in the queue, and the reactor takes the ring's first.

#include <atomic>
#include <cstdint>

#include "Runtime/Memory/ThreadsafeLinearAllocator.h"
#include "Runtime/Networking/SpscQueue.h"

namespace NNET
{
class ConnectionTable;

// A request from the main thread to the reactor, about one host slot: a connection's
// request, or with no table the notice that the host goes. A table of its own (hostSlot
// -1) is served while it is registered with the library.
struct WorkerCommand
{
    int32_t hostSlot;
    uint8_t generation;
    uint16_t connectionId;
    uint16_t session;
    ConnectionTable* table;
};

class WorkerCommandQueue
{
public:
    static constexpr uint32_t kRingSize = 64;

    // capacity: the queue nodes made at once for allocated commands.
    explicit WorkerCommandQueue(uint32_t capacity) : m_Allocated(capacity) {}

    // Producer: the command in the ring, or in an allocation of allocator behind it; false
    // when neither could be had.
    bool Push(const WorkerCommand& command, ThreadsafeLinearAllocator& allocator);
    // Producer: a command allocated by the caller, always queued behind the ring.
    bool PushAllocated(WorkerCommand* command) { return m_Allocated.Push(command); }
    // Consumer: the oldest command copied into out (an allocated one goes back to
    // allocator); false when there is none.
    bool Pop(WorkerCommand& out, ThreadsafeLinearAllocator& allocator);

    // Commands waiting. The consumed count is read first, with acquire, as the queue's.
    uint32_t Count() const
    {
        const uint32_t consumed = m_Consumed.load(std::memory_order_acquire);
        return m_Published.load(std::memory_order_acquire) - consumed + m_Allocated.Count();
    }

private:
    WorkerCommand m_Ring[kRingSize];
    SpscQueue<WorkerCommand> m_Allocated;
    // Producer side: the ring's next place and the consumer's count last seen.
    uint32_t m_Tail = 0;
    uint32_t m_ConsumedSeen = 0;
    std::atomic<uint32_t> m_Published{0};
    // Consumer side, on its own cache line.
    alignas(64) std::atomic<uint32_t> m_Consumed{0};
    uint32_t m_Head = 0;
    uint32_t m_PublishedSeen = 0;
};
} // namespace NNET
