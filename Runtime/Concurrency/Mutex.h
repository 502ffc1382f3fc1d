#pragma once
// Locks of the engine: a mutex and a spin lock, each with a scoped lock.

#include <atomic>
#include <mutex>

class Mutex
{
public:
    class AutoLock
    {
    public:
        explicit AutoLock(Mutex& mutex) : m_Mutex(mutex) { m_Mutex.Lock(); }
        ~AutoLock() { m_Mutex.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        Mutex& m_Mutex;
    };

    void Lock() { m_Mutex.lock(); }
    void Unlock() { m_Mutex.unlock(); }
    bool TryLock() { return m_Mutex.try_lock(); }

private:
    std::recursive_mutex m_Mutex;
};

class SpinLock
{
public:
    class AutoLock
    {
    public:
        explicit AutoLock(SpinLock& lock) : m_Lock(lock) { m_Lock.Lock(); }
        ~AutoLock() { m_Lock.Unlock(); }
        AutoLock(const AutoLock&) = delete;
        AutoLock& operator=(const AutoLock&) = delete;

    private:
        SpinLock& m_Lock;
    };

    void Lock()
    {
        while (m_Flag.exchange(true, std::memory_order_acquire))
            while (m_Flag.load(std::memory_order_relaxed))
                ;
    }
    void Unlock() { m_Flag.store(false, std::memory_order_release); }
    bool TryLock() { return !m_Flag.exchange(true, std::memory_order_acquire); }

private:
    std::atomic<bool> m_Flag{false};
};
