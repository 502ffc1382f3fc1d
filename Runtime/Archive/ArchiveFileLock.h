#pragma once
// The lock around an archive file's reads. Its holder reads the stored bytes of one block:
// a few microseconds when the file is in memory, so a thread that finds the lock taken
// spins for a while before it sleeps. Falling asleep and being woken cost more than
// such a wait, and an unlock makes a system call only when a thread sleeps.

#include <atomic>
#include <cstdint>

#include "Runtime/Concurrency/LockScope.h"

class ArchiveFileLock
{
public:
    ArchiveFileLock() = default;
    ArchiveFileLock(const ArchiveFileLock&) = delete;
    ArchiveFileLock& operator=(const ArchiveFileLock&) = delete;

    // Not re-entrant.
    void Lock()
    {
        int32_t expected = kFree;
        if (!m_State.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            LockContended();
    }
    void Unlock()
    {
        if (m_State.exchange(kFree, std::memory_order_release) == kHeldWithSleepers)
            m_State.notify_one();
    }

    // Whether the lock carries the sleepers' mark: a waiter ran out of its spin and sleeps,
    // or slept and now holds the lock. For tests, which wait for a waiter to fall asleep.
    bool HasSleepers() const { return m_State.load(std::memory_order_acquire) == kHeldWithSleepers; }

    using AutoLock = LockScope<ArchiveFileLock, &ArchiveFileLock::Lock, &ArchiveFileLock::Unlock>;

    // Pauses a waiter spends watching the lock before it sleeps: about 7 us on current
    // processors. Behind a block's read from memory a waiter spins about 1 us and almost
    // never runs out; a read from a disk, or a holder the scheduler has put aside, is
    // slept through rather than spun through.
    static constexpr int kSpinsBeforeSleep = 256;

private:
    static constexpr int32_t kFree = 0;
    static constexpr int32_t kHeld = 1;
    static constexpr int32_t kHeldWithSleepers = 2;

    void LockContended();

    std::atomic<int32_t> m_State{kFree};
};
