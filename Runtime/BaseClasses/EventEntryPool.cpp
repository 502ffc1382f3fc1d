/*
 * Hands out and takes back event entries from one shared pool. The first allocation builds the
 * pool, and allocation, release and the registered cleanup all hold the same mutex while they use
 * it.
 */
#include "Runtime/BaseClasses/EventEntryPool.h"

#include <new>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Concurrency/Mutex.h"
#include "Runtime/Memory/FixedSizePool.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/StaticInit.h"

namespace
{
constexpr uint32_t kEventPoolBlockSize = 4096;
constexpr uint32_t kEventPoolAlignment = 16;

Mutex s_PoolMutex;
FixedSizePool* s_Pool = nullptr;

void DestroyEventEntryPool(void*)
{
    Mutex::AutoLock lock(s_PoolMutex);
    NuvroDelete(s_Pool, kMemManager);
    s_Pool = nullptr;
}

StaticInitRegistration s_PoolCleanup(nullptr, &DestroyEventEntryPool, 0);
}

EventEntry* AllocateEventEntry()
{
    Mutex::AutoLock lock(s_PoolMutex);
    if (s_Pool == nullptr)
        s_Pool = NuvroNew<FixedSizePool>(kMemManager, kMemManager, "EventManager", uint32_t(sizeof(EventEntry)), kEventPoolBlockSize, kEventPoolAlignment);
    void* element = s_Pool->Allocate();
    // A null from the pool is passed on to the caller, so the entry is constructed only in real
    // memory.
    return element != nullptr ? new (element) EventEntry() : nullptr;
}

void FreeEventEntry(EventEntry* entry)
{
    if (entry == nullptr)
        return;
    Mutex::AutoLock lock(s_PoolMutex);
    // Once the cleanup has deleted the pool, a late release does nothing.
    if (s_Pool != nullptr)
        s_Pool->Deallocate(entry);
}

const FixedSizePool* GetEventEntryPool()
{
    return s_Pool;
}
