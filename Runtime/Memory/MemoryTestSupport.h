#pragma once
// Shared by the memory tests: the manager of the test process, set up on the main
// thread. Tests of the manager's whole lifecycle run in child processes instead.

#include <cstddef>
#include <cstdint>

#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/MemoryManager.h"

inline MemoryManager& InitializedMemoryManager()
{
    MemoryManager& manager = GetMemoryManager();
    manager.InitializeMainThread();
    return manager;
}

inline const char* OwnerName(const void* pointer)
{
    BaseAllocator* owner = GetMemoryManager().FindAllocatorContaining(pointer);
    return owner != nullptr ? owner->GetName() : "(none)";
}

inline bool IsAligned(const void* pointer, uintptr_t alignment)
{
    return (reinterpret_cast<uintptr_t>(pointer) & (alignment - 1)) == 0;
}

// Bytes held in blocks of the memory manager's allocators, the bootstrap one included
// (it serves everything until the manager is initialised): the difference across an
// operation is what the operation keeps allocated.
inline size_t LiveAllocatedBytes()
{
    MemoryManager& manager = GetMemoryManager();
    size_t bytes = manager.GetBootstrapAllocator()->GetAllocatedMemorySize();
    for (int index = 0; index < manager.GetAllocatorCount(); ++index)
        if (BaseAllocator* allocator = manager.GetAllocator(index))
            bytes += allocator->GetAllocatedMemorySize();
    return bytes;
}
