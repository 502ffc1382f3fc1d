#include "Runtime/Memory/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

// Minimal routing to the system allocator; the labelled allocators replace it.

namespace
{
size_t RoundedAlignment(size_t alignment)
{
    return ((alignment - 1) | 15) + 1;
}
}

void* AllocateLabeledWithOptions(size_t size, size_t alignment, MemLabelId, int, const char*, int)
{
    void* result = nullptr;
    if (size == 0)
        size = 1;
    if (posix_memalign(&result, RoundedAlignment(alignment), size) != 0)
        return nullptr;
    return result;
}

void* AllocateLabeled(size_t size, MemLabelId label, size_t alignment, const char* file, int line)
{
    return AllocateLabeledWithOptions(size, alignment, label, 0, file, line);
}

void* AllocateLabeledAlias(size_t size, MemLabelId label, size_t alignment, const char* file, int line)
{
    return AllocateLabeledWithOptions(size, alignment, label, 0, file, line);
}

void* AllocateLabeledZeroed(size_t count, size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line)
{
    void* result = AllocateLabeledWithOptions(count * size, alignment, label, options, file, line);
    if (result != nullptr)
        std::memset(result, 0, count * size);
    return result;
}

void* ReallocateLabeled(void* pointer, size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line)
{
    if (pointer == nullptr)
        return AllocateLabeledWithOptions(size, alignment, label, options, file, line);
    void* result = AllocateLabeledWithOptions(size, alignment, label, options, file, line);
    if (result == nullptr)
        return nullptr;
    size_t oldSize = malloc_usable_size(pointer);
    std::memcpy(result, pointer, oldSize < size ? oldSize : size);
    std::free(pointer);
    return result;
}

void FreeLabeled(void* pointer, MemLabelId)
{
    std::free(pointer);
}

void FreeLabeledNoThrow(void* pointer, MemLabelId label) noexcept
{
    FreeLabeled(pointer, label);
}

void MemoryManager::ThreadInitialize(size_t) {}
void MemoryManager::ThreadCleanup() {}
void MemoryManager::InitializeMainThread() {}
void MemoryManager::FrameMaintenance(bool) {}
MemLabelId MemoryManager::RemapLabel(MemLabelId label) const
{
    return label.identifier == kMemTempAllocId ? kMemTempJobAlloc : label;
}

MemoryManager& GetMemoryManager()
{
    static MemoryManager manager;
    return manager;
}
