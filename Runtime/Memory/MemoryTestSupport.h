#pragma once
// Shared by the memory tests: the manager of the test process, set up on the main
// thread. Tests of the manager's whole lifecycle run in child processes instead.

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
