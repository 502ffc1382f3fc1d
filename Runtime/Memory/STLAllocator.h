#pragma once
// The standard-library allocator of the engine: element storage of std containers
// under a memory label.

#include <cstddef>
#include <cstdint>
#include <new>

#include "Runtime/Memory/MemoryManager.h"

template<typename T, MemLabelIdentifier Label = kMemSTLId, size_t Alignment = kDefaultMemoryAlignment>
class stl_allocator
{
public:
    typedef T value_type;
    template<typename U>
    struct rebind
    {
        typedef stl_allocator<U, Label, Alignment> other;
    };

    stl_allocator() noexcept = default;
    template<typename U>
    stl_allocator(const stl_allocator<U, Label, Alignment>&) noexcept {}

    T* allocate(size_t count)
    {
        if (count > SIZE_MAX / sizeof(T))
            throw std::bad_array_new_length();
        constexpr size_t alignment = alignof(T) > Alignment ? alignof(T) : Alignment;
        void* memory = AllocateLabeledWithOptions(count * sizeof(T), alignment, MemLabelId{Label}, kAllocateOptionNone, "", __LINE__);
        // The out-of-memory report has run; a container must never see null.
        if (memory == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(memory);
    }

    void deallocate(T* pointer, size_t) noexcept { FreeLabeled(pointer, MemLabelId{Label}); }

    friend bool operator==(const stl_allocator&, const stl_allocator&) noexcept { return true; }
    friend bool operator!=(const stl_allocator&, const stl_allocator&) noexcept { return false; }
};
