#include "Runtime/Archive/ArchiveFileLock.h"

#include "Runtime/Concurrency/Thread.h"

void ArchiveFileLock::LockContended()
{
    for (int spin = 0; spin < kSpinsBeforeSleep; ++spin)
    {
        Thread::SpinPause();
        int32_t expected = kFree;
        if (m_State.load(std::memory_order_relaxed) == kFree &&
            m_State.compare_exchange_weak(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            return;
    }
    // A sleeper marks the lock so that the holder's unlock wakes it. Whoever takes the lock
    // after sleeping keeps the mark, as other sleepers may remain.
    while (m_State.exchange(kHeldWithSleepers, std::memory_order_acquire) != kFree)
        m_State.wait(kHeldWithSleepers, std::memory_order_relaxed);
}
