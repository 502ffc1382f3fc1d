#include "Runtime/Networking/WorkerCommands.h"

#include <new>

namespace NNET
{
bool WorkerCommandQueue::Push(const WorkerCommand& command, ThreadsafeLinearAllocator& allocator)
{
    if (m_Allocated.Count() == 0)
    {
        if (m_Tail - m_ConsumedSeen == kRingSize)
            m_ConsumedSeen = m_Consumed.load(std::memory_order_acquire);
        if (m_Tail - m_ConsumedSeen < kRingSize)
        {
            m_Ring[m_Tail % kRingSize] = command;
            ++m_Tail;
            m_Published.store(m_Tail, std::memory_order_release);
            return true;
        }
    }
    void* memory = allocator.Allocate(sizeof(WorkerCommand), 16);
    if (memory == nullptr)
        return false;
    WorkerCommand* allocated = new (memory) WorkerCommand(command);
    if (m_Allocated.Push(allocated))
        return true;
    allocator.Deallocate(allocated);
    return false;
}

bool WorkerCommandQueue::Pop(WorkerCommand& out, ThreadsafeLinearAllocator& allocator)
{
    if (m_Head == m_PublishedSeen)
    {
        m_PublishedSeen = m_Published.load(std::memory_order_acquire);
        if (m_Head == m_PublishedSeen)
        {
            // The ring looked empty, but a command the producer put in it after that look
            // and before the queued one is older than it: seeing the queued one, the ring is
            // read again.
            if (!m_Allocated.HasItem())
                return false;
            m_PublishedSeen = m_Published.load(std::memory_order_acquire);
        }
    }
    if (m_Head != m_PublishedSeen)
    {
        out = m_Ring[m_Head % kRingSize];
        ++m_Head;
        m_Consumed.store(m_Head, std::memory_order_release);
        return true;
    }
    WorkerCommand* allocated = m_Allocated.Pop();
    if (allocated == nullptr)
        return false;
    out = *allocated;
    allocator.Deallocate(allocated);
    return true;
}
} // namespace NNET
