// The process's global operator new and delete, routed through the memory manager
// under the label "NewDelete". The manager builds itself on the first call, so these
// work from the first static constructor to the last static destructor.

#include <new>

#include "Runtime/Memory/MemoryManager.h"

namespace
{
void* AllocateOrThrow(size_t size, size_t alignment, const char* file)
{
    void* result = GetMemoryManager().Allocate(size == 0 ? 4 : size, alignment, kMemNewDelete, kAllocateOptionNone, file, 0);
    // The out-of-memory report has run (it stops in the debugger); a caller of the
    // throwing form must never see null.
    if (result == nullptr)
        throw std::bad_alloc();
    return result;
}

void* AllocateOrNull(size_t size, size_t alignment, const char* file) noexcept
{
    // The nothrow forms promise null on failure, so they skip the fatal report.
    return GetMemoryManager().Allocate(size, alignment, kMemNewDelete, kAllocateOptionReturnNullIfOutOfMemory, file, 0);
}

size_t AlignmentOf(std::align_val_t alignment)
{
    size_t value = static_cast<size_t>(alignment);
    return value > kDefaultMemoryAlignment ? value : kDefaultMemoryAlignment;
}

void Free(void* pointer) noexcept
{
    GetMemoryManager().Deallocate(pointer, kMemNewDelete);
}
}

void* operator new(size_t size) { return AllocateOrThrow(size, kDefaultMemoryAlignment, "Overloaded New"); }
void* operator new[](size_t size) { return AllocateOrThrow(size, kDefaultMemoryAlignment, "Overloaded New[]"); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size, kDefaultMemoryAlignment, "Overloaded New"); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return AllocateOrNull(size, kDefaultMemoryAlignment, "Overloaded New[]"); }
void* operator new(size_t size, std::align_val_t alignment) { return AllocateOrThrow(size, AlignmentOf(alignment), "Overloaded New"); }
void* operator new[](size_t size, std::align_val_t alignment) { return AllocateOrThrow(size, AlignmentOf(alignment), "Overloaded New[]"); }
void* operator new(size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return AllocateOrNull(size, AlignmentOf(alignment), "Overloaded New"); }
void* operator new[](size_t size, std::align_val_t alignment, const std::nothrow_t&) noexcept { return AllocateOrNull(size, AlignmentOf(alignment), "Overloaded New[]"); }

void operator delete(void* pointer) noexcept { Free(pointer); }
void operator delete[](void* pointer) noexcept { Free(pointer); }
void operator delete(void* pointer, size_t) noexcept { Free(pointer); }
void operator delete[](void* pointer, size_t) noexcept { Free(pointer); }
void operator delete(void* pointer, const std::nothrow_t&) noexcept { Free(pointer); }
void operator delete[](void* pointer, const std::nothrow_t&) noexcept { Free(pointer); }
void operator delete(void* pointer, std::align_val_t) noexcept { Free(pointer); }
void operator delete[](void* pointer, std::align_val_t) noexcept { Free(pointer); }
void operator delete(void* pointer, size_t, std::align_val_t) noexcept { Free(pointer); }
void operator delete[](void* pointer, size_t, std::align_val_t) noexcept { Free(pointer); }
void operator delete(void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { Free(pointer); }
void operator delete[](void* pointer, std::align_val_t, const std::nothrow_t&) noexcept { Free(pointer); }
