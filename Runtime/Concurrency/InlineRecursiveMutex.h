#pragma once
// A recursive mutex whose uncontended lock, try-lock and unlock run inline on two words,
// without a call into the thread library: the persistent manager's pending table is
// locked once for every object a load produces and every object the main thread
// integrates. A thread that finds it held by another sleeps until it is let go.
//
// The state word is 0 free, 1 held, 2 held with a thread (maybe) asleep on it; the owner
// word names the holding thread, which alone writes the depth.

#include <atomic>
#include <cstdint>

#include "Runtime/Concurrency/LockScope.h"
#include "Runtime/Logging/DebugAssert.h"

class InlineRecursiveMutex
{
public:
    InlineRecursiveMutex() = default;
    InlineRecursiveMutex(const InlineRecursiveMutex&) = delete;
    InlineRecursiveMutex& operator=(const InlineRecursiveMutex&) = delete;

    // True when the lock was taken (or was already held by this thread).
    bool TryLock()
    {
        const uintptr_t self = CurrentThread();
        // Only this thread ever writes its own pointer here, so a stale view of another
        // thread's never shows it.
        if (m_Owner.load(std::memory_order_relaxed) == self)
        {
            ++m_Depth;
            return true;
        }
        uint32_t expected = kFree;
        if (!m_State.compare_exchange_strong(expected, kHeld, std::memory_order_acquire, std::memory_order_relaxed))
            return false;
        Own(self);
        return true;
    }
    void Lock()
    {
        if (!TryLock())
            LockContended();
    }
    void Unlock()
    {
        DebugAssertMsg(m_Owner.load(std::memory_order_relaxed) == CurrentThread() && m_Depth != 0, "unlocked by a thread that does not hold it");
        if (--m_Depth != 0)
            return;
        m_Owner.store(0, std::memory_order_relaxed);
        if (m_State.exchange(kFree, std::memory_order_release) == kHeldWithSleepers)
            m_State.notify_one();
    }

    using AutoLock = LockScope<InlineRecursiveMutex, &InlineRecursiveMutex::Lock, &InlineRecursiveMutex::Unlock>;

private:
    static constexpr uint32_t kFree = 0;
    static constexpr uint32_t kHeld = 1;
    static constexpr uint32_t kHeldWithSleepers = 2;

    // The thread pointer (the base of the thread's own storage) tells a thread apart while
    // it lives, read with one instruction and the same in every library of the process.
    static uintptr_t CurrentThread() { return reinterpret_cast<uintptr_t>(__builtin_thread_pointer()); }
    void Own(uintptr_t self)
    {
        m_Owner.store(self, std::memory_order_relaxed);
        m_Depth = 1;
    }
    [[gnu::noinline]] void LockContended()
    {
        // Whoever takes the lock from here on marks it as slept on, so that its unlock
        // wakes the next sleeper; a mark left with nobody asleep costs one needless wake.
        while (m_State.exchange(kHeldWithSleepers, std::memory_order_acquire) != kFree)
            m_State.wait(kHeldWithSleepers, std::memory_order_relaxed);
        Own(CurrentThread());
    }

    std::atomic<uint32_t> m_State{kFree};
    std::atomic<uintptr_t> m_Owner{0};
    uint32_t m_Depth = 0;
};
