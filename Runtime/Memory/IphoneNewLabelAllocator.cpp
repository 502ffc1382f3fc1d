/*
 * Passes requests to the system heap and records the address and size of the blocks it hands out,
 * which ownership and size queries then read. Record and Forget lock just the shard that the
 * address selects. A block is forgotten before it is freed: the other way round, another thread
 * could be given the freed address and record it, only to have that fresh record removed.
 */
#include "Runtime/Memory/IphoneNewLabelAllocator.h"

#include <cstdlib>
#include <cstring>

namespace
{
void* SystemAllocate(size_t size, size_t alignment)
{
    // malloc already aligns to at least 8 bytes. Stricter requests need posix_memalign, whose
    // blocks free also accepts.
    if (alignment > 8)
    {
        void* result = nullptr;
        if (posix_memalign(&result, alignment, size) != 0)
            return nullptr;
        return result;
    }
    return std::malloc(size);
}
}

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name)
    : BaseAllocator(name)
{
}

IphoneNewLabelAllocator::~IphoneNewLabelAllocator() = default;

IphoneNewLabelAllocator::Shard& IphoneNewLabelAllocator::ShardFor(const void* pointer) const
{
    uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
    // The shift by 4 skips bits that are zero in 16-byte aligned blocks, and the second shift
    // mixes in higher ones. Address 0x12340 gives 0x1234 ^ 0x12 = 0x1226, which is shard 6.
    return m_Shards[(address >> 4 ^ address >> 12) % kShardCount];
}

bool IphoneNewLabelAllocator::Record(void* pointer, size_t size)
{
    Shard& shard = ShardFor(pointer);
    SpinLock::AutoLock lock(shard.lock);
    return shard.blocks.Insert(pointer, size);
}

bool IphoneNewLabelAllocator::Forget(void* pointer, size_t* size)
{
    Shard& shard = ShardFor(pointer);
    SpinLock::AutoLock lock(shard.lock);
    return shard.blocks.Remove(pointer, size);
}

void* IphoneNewLabelAllocator::Allocate(size_t size, size_t alignment)
{
    void* result = SystemAllocate(size, alignment);
    if (result != nullptr && !Record(result, size))
    {
        // A block the allocator cannot find again could never be freed safely.
        std::free(result);
        return nullptr;
    }
    return result;
}

void* IphoneNewLabelAllocator::Reallocate(void* pointer, size_t size, size_t alignment)
{
    // realloc does not promise an alignment above malloc's own, so these requests get a new block
    // and a copy. The old block is touched only once the new one is recorded.
    if (size != 0 && alignment > 8)
    {
        void* result = SystemAllocate(size, alignment);
        if (result == nullptr)
            return nullptr;
        if (!Record(result, size))
        {
            std::free(result);
            return nullptr;
        }
        size_t oldSize = 0;
        if (pointer != nullptr && Forget(pointer, &oldSize))
        {
            std::memcpy(result, pointer, oldSize < size ? oldSize : size);
            std::free(pointer);
        }
        return result;
    }

    // realloc keeps the old block when it fails, so it stays recorded until then.
    size_t oldSize = 0;
    bool owned = pointer != nullptr && Forget(pointer, &oldSize);
    if (pointer != nullptr && !owned)
        return nullptr;
    void* result = std::realloc(pointer, size);
    if (result == nullptr)
    {
        // A failed realloc leaves the block alive, so its record goes back. With size 0 a null
        // result can mean that the block was freed, so nothing is restored.
        if (owned && size != 0)
            Record(pointer, oldSize);
        return nullptr;
    }
    if (!Record(result, size))
    {
        std::free(result);
        return nullptr;
    }
    return result;
}

void IphoneNewLabelAllocator::Deallocate(void* pointer)
{
    TryDeallocate(pointer);
}

bool IphoneNewLabelAllocator::TryDeallocate(void* pointer)
{
    if (pointer == nullptr || !Forget(pointer, nullptr))
        return false;
    std::free(pointer);
    return true;
}

bool IphoneNewLabelAllocator::Contains(const void* pointer) const
{
    if (pointer == nullptr)
        return false;
    Shard& shard = ShardFor(pointer);
    SpinLock::AutoLock lock(shard.lock);
    return shard.blocks.Find(pointer);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* pointer) const
{
    size_t size = 0;
    if (pointer == nullptr)
        return 0;
    Shard& shard = ShardFor(pointer);
    SpinLock::AutoLock lock(shard.lock);
    shard.blocks.Find(pointer, &size);
    return size;
}
