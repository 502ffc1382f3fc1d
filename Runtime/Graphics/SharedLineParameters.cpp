/*
 * Hands out line records with a count of one, destroys them when the count reaches zero, and
 * copies a record for a holder who wants to write while others still hold it.
 */
#include "Runtime/Graphics/SharedLineParameters.h"

#include <new>

#include "Runtime/Memory/MemoryManager.h"

SharedLineParameters* SharedLineParameters::Create(MemLabelId label)
{
    void* memory = AllocateLabeled(sizeof(SharedLineParameters), label, alignof(SharedLineParameters), __FILE__, __LINE__);
    SharedLineParameters* record = new (memory) SharedLineParameters();
    record->label = label;
    record->refCount.store(1, std::memory_order_relaxed);
    return record;
}

void SharedLineParameters::Release(SharedLineParameters* record)
{
    if (record == nullptr || record->refCount.fetch_sub(1, std::memory_order_release) != 1)
        return;
    // Every other holder's writes happen before the record is freed.
    std::atomic_thread_fence(std::memory_order_acquire);
    // The label lives inside the record, so it is copied out before the destructor ends the
    // record's life.
    const MemLabelId label = record->label;
    record->~SharedLineParameters();
    FreeLabeled(record, label);
}

SharedLineParameters* UnshareLineParameters(SharedLineParameters* parameters)
{
    // The acquire pairs with the release decrement in Release: a job that has let go is done
    // reading before the caller writes in place.
    if (parameters->refCount.load(std::memory_order_acquire) == 1)
        return parameters;
    SharedLineParameters* copy = SharedLineParameters::Create(parameters->label);
    copy->parameters = parameters->parameters; // the curve copies its keys
    // Dropped only after the copy is complete, because the other holder may have let go meanwhile,
    // making this the last reference and freeing the record.
    SharedLineParameters::Release(parameters);
    return copy;
}
