#include "Runtime/Concurrency/Mutex.h"

#include "Runtime/Concurrency/SpinLockYield.h"

Mutex::Mutex()
{
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&m_Mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
}

Mutex::~Mutex()
{
    pthread_mutex_destroy(&m_Mutex);
}

void SpinLock::NoteHolderProcessor()
{
    // The system's call, not the thread module's replaceable one: allocators take their
    // locks before static initialisation has set that up. Stored only when it changed, so
    // that a lock taken again and again on one processor keeps its line as it was.
    const int current = sched_getcpu();
    const int processor = current >= 0 ? current : kUnknownProcessor;
    if (m_HolderProcessor.load(std::memory_order_relaxed) != processor)
        m_HolderProcessor.store(processor, std::memory_order_relaxed);
}

void SpinLock::YieldToHolder(int attempts) const
{
    if (SpinLockYieldsToHolder(m_HolderProcessor.load(std::memory_order_relaxed), sched_getcpu(), attempts))
        sched_yield();
}
