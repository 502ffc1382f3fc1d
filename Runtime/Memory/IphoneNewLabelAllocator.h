#pragma once
// A thin allocator over the system malloc. One instance is the memory manager's
// bootstrap allocator, which serves everything before set-up and after shutdown;
// a second serves the label "NewDelete" of the global operator new.
//
// The system allocator cannot tell whether an arbitrary address is one of its
// blocks, so the allocator records its own blocks (address and requested size) in
// tables sharded by address, each under its own spin lock: a table's work is a probe
// or two (its storage comes straight from the system allocator, never through here),
// short enough that waiting threads spin rather than sleep.

#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/PointerSizeTable.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name = "IOS new_delete");
    ~IphoneNewLabelAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* pointer) const override;

private:
    static constexpr int kShardCount = 16;
    // A cache line each, so that threads working on different shards do not share one.
    struct alignas(64) Shard
    {
        mutable SpinLock lock;
        PointerSizeTable blocks;
    };
    Shard& ShardFor(const void* pointer) const;
    bool Record(void* pointer, size_t size);
    bool Forget(void* pointer, size_t* size);

    mutable Shard m_Shards[kShardCount];
};
