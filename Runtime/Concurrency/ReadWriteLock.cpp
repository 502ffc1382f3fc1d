/*
 * Each lock and unlock changes the whole state word in one atomic step and uses the value before
 * or after it to decide who sleeps or is signalled. A waiting thread is counted before it sleeps,
 * so the releasing side knows whom to wake. A signal sent before that thread reaches its wait is
 * kept by the semaphore.
 */
#include "Runtime/Concurrency/ReadWriteLock.h"

namespace
{
constexpr uint64_t kOneReader = 1;
constexpr uint64_t kOneWaitingReader = uint64_t(1) << ReadWriteLock::kWaitingReadersShift;
constexpr uint64_t kOneWriter = uint64_t(1) << ReadWriteLock::kWritersShift;
constexpr uint64_t kWaitingReadersField = ReadWriteLock::kReaderMask << ReadWriteLock::kWaitingReadersShift;
}

void ReadWriteLock::ReadLock()
{
    uint64_t state = m_State.load(std::memory_order_relaxed);
    uint64_t next;
    do
    {
        next = Writers(state) != 0 ? state + kOneWaitingReader : state + kOneReader;
    } while (!m_State.compare_exchange_weak(state, next, std::memory_order_acq_rel, std::memory_order_relaxed));

    // The loop leaves the replaced value in state, so this test agrees with the choice made for
    // next.
    if (Writers(state) != 0)
        m_ReadersSemaphore.Wait();
}

void ReadWriteLock::ReadUnlock()
{
    uint64_t state = m_State.fetch_sub(kOneReader, std::memory_order_acq_rel);
    // This is the value before the subtraction, so 1 means the last reader has just left.
    if (ActiveReaders(state) == 1 && Writers(state) != 0)
        m_WritersSemaphore.Signal();
}

void ReadWriteLock::WriteLock()
{
    uint64_t state = m_State.fetch_add(kOneWriter, std::memory_order_acq_rel);
    if (ActiveReaders(state) != 0 || Writers(state) != 0)
        m_WritersSemaphore.Wait();
}

void ReadWriteLock::WriteUnlock()
{
    uint64_t state = m_State.load(std::memory_order_relaxed);
    uint64_t next;
    uint32_t waitingReaders;
    do
    {
        // Waiting readers become active in the same exchange that removes the writer: 2 writers
        // and 3 waiting readers become 1 writer and 3 active readers, whose last ReadUnlock wakes
        // that writer.
        next = state - kOneWriter;
        waitingReaders = WaitingReaders(state);
        if (waitingReaders != 0)
            next = (next & ~kWaitingReadersField) + waitingReaders * kOneReader;
    } while (!m_State.compare_exchange_weak(state, next, std::memory_order_acq_rel, std::memory_order_relaxed));

    if (waitingReaders != 0)
    {
        for (uint32_t i = 0; i < waitingReaders; ++i)
            m_ReadersSemaphore.Signal();
    }
    else if (Writers(next) != 0)
    {
        m_WritersSemaphore.Signal();
    }
}
