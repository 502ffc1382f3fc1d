#pragma once
// Locks of the engine: a recursive mutex and a busy-wait spin lock that also admits
// shared readers, each with a scoped lock.

#include <atomic>
#include <cstdint>
#include <pthread.h>
#include <sched.h>

#include "Runtime/Concurrency/LockScope.h"

// Recursive: the thread that holds it may lock it again.
class Mutex
{
public:
    Mutex();
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock() { pthread_mutex_lock(&m_Mutex); }
    void Unlock() { pthread_mutex_unlock(&m_Mutex); }
    // True when the lock was taken.
    bool TryLock() { return pthread_mutex_trylock(&m_Mutex) == 0; }

    using AutoLock = LockScope<Mutex, &Mutex::Lock, &Mutex::Unlock>;

private:
    pthread_mutex_t m_Mutex;
};

// One 64-bit word: 0 free, kExclusive held by one writer, n > 0 held by n readers; beside
// it, the processor the last writer took it on. Guards short sections only; not re-entrant.
class SpinLock
{
public:
    static constexpr int64_t kExclusive = -15;
    // Failed attempts between two yields of the processor, where the holder may be waiting
    // for this very processor.
    static constexpr int kAttemptsBeforeYield = 100;
    // Failed attempts between two yields whatever the holder was seen on: it may have
    // moved to this processor since.
    static constexpr int kAttemptsBeforeAnyYield = 64 * kAttemptsBeforeYield;

    SpinLock() = default;
    SpinLock(const SpinLock&) = delete;
    SpinLock& operator=(const SpinLock&) = delete;

    void Lock()
    {
        int attempts = 0;
        while (!TryLock())
            if (++attempts % kAttemptsBeforeYield == 0)
                YieldToHolder(attempts);
    }
    bool TryLock()
    {
        int64_t expected = 0;
        if (!m_State.compare_exchange_strong(expected, kExclusive, std::memory_order_acquire, std::memory_order_relaxed))
            return false;
        NoteHolderProcessor();
        return true;
    }
    void Unlock() { m_State.store(0, std::memory_order_release); }

    void ReadLock()
    {
        int attempts = 0;
        int64_t expected = 0;
        while (!m_State.compare_exchange_weak(expected, expected + 1, std::memory_order_acquire, std::memory_order_relaxed))
        {
            if (expected == kExclusive)
            {
                expected = 0;
                if (++attempts % kAttemptsBeforeYield == 0)
                    YieldToHolder(attempts);
            }
        }
        // Readers are not noted: a writer waiting for them yields as it always did.
        if (m_HolderProcessor.load(std::memory_order_relaxed) != kUnknownProcessor)
            m_HolderProcessor.store(kUnknownProcessor, std::memory_order_relaxed);
    }
    void ReadUnlock() { m_State.fetch_sub(1, std::memory_order_release); }

    using AutoLock = LockScope<SpinLock, &SpinLock::Lock, &SpinLock::Unlock>;
    using ReadAutoLock = LockScope<SpinLock, &SpinLock::ReadLock, &SpinLock::ReadUnlock>;

    // The raw state word, for diagnostics and tests.
    int64_t GetState() const { return m_State.load(std::memory_order_relaxed); }

    // The processor the last writer took the lock on; kUnknownProcessor after a reader,
    // before any writer, or where the system does not tell.
    int GetHolderProcessor() const { return m_HolderProcessor.load(std::memory_order_relaxed); }
    static constexpr int kUnknownProcessor = -1;

private:
    void NoteHolderProcessor();
    // A yield helps only a holder waiting for this processor; one last seen on another
    // runs there, and yielding would hand this processor to other work for a time slice.
    void YieldToHolder(int attempts) const;

    std::atomic<int64_t> m_State{0};
    std::atomic<int32_t> m_HolderProcessor{kUnknownProcessor};
};
