#pragma once
// Shared by the memory tests: the manager of the test process, set up on the main
// thread. Tests of the manager's whole lifecycle run in child processes instead.

#include <cstddef>
#include <cstdint>

#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/MemoryManager.h"

#if defined(__SANITIZE_ADDRESS__)
#define NUVRO_TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define NUVRO_TEST_ADDRESS_SANITIZER 1
#endif
#endif
#if NUVRO_TEST_ADDRESS_SANITIZER
#include <sanitizer/allocator_interface.h>
#else
#include <malloc.h>
#endif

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

// Bytes the process's heap holds in live blocks: the difference across an operation is
// what the operation keeps allocated. Under the address sanitizer its allocator's
// count, otherwise the C library's; the memory manager need not be initialised, since
// until then it serves everything from the C library.
inline size_t LiveHeapBytes()
{
#if NUVRO_TEST_ADDRESS_SANITIZER
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}
