#include "Runtime/Concurrency/Semaphore.h"

#include <algorithm>
#include <cerrno>

#include "Runtime/Concurrency/AtomicOps.h"

Semaphore::Semaphore()
{
    sem_init(&m_Semaphore, 0, 0);
}

Semaphore::~Semaphore()
{
    sem_destroy(&m_Semaphore);
}

void Semaphore::Signal()
{
    sem_post(&m_Semaphore);
}

void Semaphore::Wait()
{
    // A signal handler interrupting the wait is not a signal of the semaphore.
    while (sem_wait(&m_Semaphore) != 0 && errno == EINTR)
    {
    }
}

void Semaphore::Reset()
{
    sem_destroy(&m_Semaphore);
    sem_init(&m_Semaphore, 0, 0);
}

bool CountingSemaphore::Wait()
{
    int32_t count = m_Count.load(std::memory_order_relaxed);
    for (;;)
    {
        // So many waiters that one more would wrap the counter: do not wait.
        if (count <= INT32_MIN + 1)
            return false;
        if (m_Count.compare_exchange_weak(count, count - 1, std::memory_order_seq_cst, std::memory_order_relaxed))
            break;
    }
    const bool waited = count <= 0;
    if (waited)
        m_Semaphore.Wait();
    AtomicFullBarrier();
    return waited;
}

bool CountingSemaphore::TryWait()
{
    int32_t count = m_Count.load(std::memory_order_relaxed);
    while (count > 0)
    {
        if (m_Count.compare_exchange_weak(count, count - 1, std::memory_order_seq_cst, std::memory_order_relaxed))
        {
            AtomicFullBarrier();
            return true;
        }
    }
    return false;
}

int CountingSemaphore::AddSignals(int32_t n)
{
    AtomicFullBarrier();
    // The usual count, no signal and no waiter, is tried first: a waiter that spins on the
    // count holds its line, and the exchange takes the line in one hand-over where a load
    // before it would take two (one to read the line, one to own it).
    int32_t count = 0;
    const int32_t first = std::min(n, m_Maximum);
    if (first != 0 && m_Count.compare_exchange_strong(count, first, std::memory_order_seq_cst, std::memory_order_relaxed))
        return 0;
    // The exchange failed (and read the count) or was not tried.
    if (first == 0)
        count = m_Count.load(std::memory_order_relaxed);
    int32_t next;
    for (;;)
    {
        next = static_cast<int32_t>(std::min<int64_t>(static_cast<int64_t>(count) + n, m_Maximum));
        if (next == count)
            return 0;
        if (m_Count.compare_exchange_weak(count, next, std::memory_order_seq_cst, std::memory_order_relaxed))
            break;
    }
    // Every negative count passed on the way from the old to the new value is one waiter.
    int released = 0;
    if (count < 0 && next > count)
        released = static_cast<int>(std::min<int64_t>(-static_cast<int64_t>(count), static_cast<int64_t>(next) - count));
    return released;
}

void CountingSemaphore::WakeWaiters(int released)
{
    for (int i = 0; i < released; ++i)
        m_Semaphore.Signal();
}
