#pragma once
// Reader/writer lock packed into one 64-bit state word:
//   bits 0-20   active readers
//   bits 21-41  waiting readers
//   bits 42-63  writers (the active one plus the waiting ones)
// Writers are preferred: a reader arriving while a writer is counted waits, and a
// finishing writer releases all waiting readers at once before the next writer.
// Not re-entrant.

#include <atomic>
#include <cstdint>

#include "Runtime/Concurrency/LockScope.h"
#include "Runtime/Concurrency/Semaphore.h"

class ReadWriteLock
{
public:
    static constexpr int kWaitingReadersShift = 21;
    static constexpr int kWritersShift = 42;
    static constexpr uint64_t kReaderMask = (uint64_t(1) << kWaitingReadersShift) - 1;

    ReadWriteLock() = default;
    ReadWriteLock(const ReadWriteLock&) = delete;
    ReadWriteLock& operator=(const ReadWriteLock&) = delete;

    void ReadLock();
    void ReadUnlock();
    void WriteLock();
    void WriteUnlock();

    using ReadAutoLock = LockScope<ReadWriteLock, &ReadWriteLock::ReadLock, &ReadWriteLock::ReadUnlock>;
    using WriteAutoLock = LockScope<ReadWriteLock, &ReadWriteLock::WriteLock, &ReadWriteLock::WriteUnlock>;

    // Fields of the state word, for diagnostics and tests.
    uint32_t GetActiveReaders() const { return ActiveReaders(m_State.load(std::memory_order_acquire)); }
    uint32_t GetWaitingReaders() const { return WaitingReaders(m_State.load(std::memory_order_acquire)); }
    uint32_t GetWriters() const { return Writers(m_State.load(std::memory_order_acquire)); }

private:
    static uint32_t ActiveReaders(uint64_t state) { return uint32_t(state & kReaderMask); }
    static uint32_t WaitingReaders(uint64_t state) { return uint32_t((state >> kWaitingReadersShift) & kReaderMask); }
    static uint32_t Writers(uint64_t state) { return uint32_t(state >> kWritersShift); }

    std::atomic<uint64_t> m_State{0};
    Semaphore m_ReadersSemaphore;
    Semaphore m_WritersSemaphore;
};
