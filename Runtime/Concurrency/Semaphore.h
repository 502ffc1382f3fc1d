#pragma once
// Semaphores: a plain one that starts at count 0, and a bounded counting semaphore
// that only touches the plain one when threads actually wait.

#include <atomic>
#include <climits>
#include <cstdint>
#include <semaphore.h>

class Semaphore
{
public:
    Semaphore();
    ~Semaphore();
    Semaphore(const Semaphore&) = delete;
    Semaphore& operator=(const Semaphore&) = delete;

    void Signal();
    // Waits without a time-out.
    void Wait();
    // Drops pending signals: the semaphore is recreated with count 0. No thread may be
    // waiting on it meanwhile.
    void Reset();

private:
    sem_t m_Semaphore;
};

typedef Semaphore PlatformSemaphore;

// `count` is the number of signals available; a negative count is the number of
// threads waiting. Signals beyond `maximum` are dropped.
class CountingSemaphore
{
public:
    explicit CountingSemaphore(int32_t initialCount = 0, int32_t maximum = INT32_MAX)
        : m_Count(initialCount), m_Maximum(maximum) {}
    CountingSemaphore(const CountingSemaphore&) = delete;
    CountingSemaphore& operator=(const CountingSemaphore&) = delete;

    // Takes a signal, waiting for one when none is there. True when it waited: a Signal
    // call then counted this thread among the waiters it released.
    bool Wait();
    // Takes a signal when one is there; never waits.
    bool TryWait();
    // Adds n signals (up to the maximum) and wakes as many waiters as they release.
    // Returns the number of waiters woken.
    int Signal(int32_t n = 1) { return Signal(n, [](int) {}); }
    // The same, calling beforeWaking(released) when waiters are released, before any of
    // them returns from its wait: what it records about them already holds when they run.
    template <typename BeforeWaking>
    int Signal(int32_t n, BeforeWaking beforeWaking)
    {
        const int released = AddSignals(n);
        if (released > 0)
        {
            beforeWaking(released);
            WakeWaiters(released);
        }
        return released;
    }

    int32_t GetCount() const { return m_Count.load(std::memory_order_acquire); }
    int32_t GetMaximum() const { return m_Maximum; }

private:
    // Moves the count; returns the number of waiters the new signals release.
    int AddSignals(int32_t n);
    void WakeWaiters(int released);

    std::atomic<int32_t> m_Count;
    int32_t m_Maximum;
    Semaphore m_Semaphore;
};
