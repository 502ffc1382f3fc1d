/*
 * Covers the two ends of a lazily built global's life: construction under the record's lock when a
 * caller has found no instance, and teardown that frees the memory and empties the record.
 */
#include "Runtime/Utilities/LazyStatic.h"

#include <cstring>

#include "Runtime/Memory/MemoryManager.h"

void* LazyStatic::CreateInstance(LazyStatic* record, size_t size, Constructor constructor)
{
    SpinLock::AutoLock guard(record->lock);
    // Looks again under the lock: a thread that waited here while another one constructed finds
    // the pointer set and skips the allocation. The lock already orders this load, so relaxed
    // suffices.
    void* object = record->instance.load(std::memory_order_relaxed);
    if (object == nullptr)
    {
        void* memory = AllocateLabeled(size, record->label, record->alignment, __FILE__, __LINE__);
        object = constructor(memory, record->label);
        record->instance.store(object, std::memory_order_seq_cst);
    }
    return object;
}

void LazyStatic::DestroyInstance(LazyStatic* record, Destructor destructor)
{
    void* object = record->instance.load(std::memory_order_acquire);
    if (object == nullptr)
        return;
    destructor(object);
    FreeLabeled(object, record->label);
    record->instance.store(nullptr, std::memory_order_seq_cst);
}

namespace
{
void CopyName(char* target, const char* name)
{
    size_t length = name != nullptr ? std::strlen(name) : 0;
    if (length > LazyStatic::kNameCapacity - 1)
        length = LazyStatic::kNameCapacity - 1;
    // A null name arrives here with length 0, so memcpy is not handed a null source.
    if (length != 0)
        std::memcpy(target, name, length);
    target[length] = '\0';
}
}

void LazyStatic::SetNames(LazyStatic* record, const char* area, const char* object)
{
    CopyName(record->areaName, area);
    CopyName(record->objectName, object);
}
