#pragma once
// Entry points of the engine's memory manager. Every allocation names a label and
// an alignment; alignments below 16 are served 16-aligned.

#include <cstddef>
#include <new>
#include <utility>

#include "Runtime/Memory/MemoryLabels.h"

enum AllocationOptions : int
{
    kAllocateOptionNone = 0,
    // A failed request returns null without the out-of-memory report.
    kAllocateOptionReturnNullIfOutOfMemory = 1,
};

void* AllocateLabeled(size_t size, MemLabelId label, size_t alignment, const char* file, int line);
void* AllocateLabeledAlias(size_t size, MemLabelId label, size_t alignment, const char* file, int line);
void* AllocateLabeledWithOptions(size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line);
void* AllocateLabeledZeroed(size_t count, size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line);
void* ReallocateLabeled(void* pointer, size_t size, size_t alignment, MemLabelId label, int options, const char* file, int line);
void FreeLabeled(void* pointer, MemLabelId label);
void FreeLabeledNoThrow(void* pointer, MemLabelId label) noexcept;

inline constexpr size_t kDefaultMemoryAlignment = 16;

// The process-wide memory manager (constructed on first use).
class MemoryManager
{
public:
    // Called by every engine thread at its start and end; the size is that of the
    // thread's temporary stack allocator.
    void ThreadInitialize(size_t temporaryStackSize);
    void ThreadCleanup();
    // Called once on the main thread by the engine's runtime initialisation.
    void InitializeMainThread();
    void FrameMaintenance(bool cleanup);
    MemLabelId RemapLabel(MemLabelId label) const;
};

MemoryManager& GetMemoryManager();

#define NUVRO_MALLOC(label, size) AllocateLabeled((size), (label), kDefaultMemoryAlignment, "", __LINE__)
#define NUVRO_MALLOC_ALIGNED(label, size, align) AllocateLabeled((size), (label), (align), "", __LINE__)
#define NUVRO_MALLOC_NULL(label, size, align) \
    AllocateLabeledWithOptions((size), (align), (label), kAllocateOptionReturnNullIfOutOfMemory, "", __LINE__)
#define NUVRO_REALLOC(label, ptr, size) ReallocateLabeled((ptr), (size), kDefaultMemoryAlignment, (label), 0, "", __LINE__)
#define NUVRO_FREE(label, ptr) FreeLabeled((ptr), (label))

// Typed construction and destruction under a label.
template<typename T, typename... Args>
T* NuvroNew(MemLabelId label, Args&&... args)
{
    constexpr size_t alignment = alignof(T) > kDefaultMemoryAlignment ? alignof(T) : kDefaultMemoryAlignment;
    void* memory = AllocateLabeled(sizeof(T), label, alignment, "", 0);
    return new (memory) T(std::forward<Args>(args)...);
}

template<typename T>
void NuvroDelete(T* object, MemLabelId label)
{
    if (object == nullptr)
        return;
    object->~T();
    FreeLabeled(const_cast<void*>(static_cast<const void*>(object)), label);
}
