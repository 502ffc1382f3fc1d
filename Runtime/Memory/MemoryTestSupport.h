#pragma once
// Shared by the memory tests: the manager of the test process, set up on the main
// thread. Tests of the manager's whole lifecycle run in child processes instead.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/DebugAllocator.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/dynamic_array.h"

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

// A copy of some bytes that ends right before an inaccessible page, so that a read past
// the last byte faults in every build, with the sanitizers or without. Wrap points an
// array at the copy without handing it over; the array must not be read after this goes.
class BytesBeforeGuardPage
{
public:
    explicit BytesBeforeGuardPage(const dynamic_array<uint8_t>& bytes)
        : m_Allocator("ALLOC_GUARDED_BYTES", 2), m_Size(bytes.size()), m_Bytes(static_cast<uint8_t*>(m_Allocator.Allocate(m_Size, 1)))
    {
        if (m_Size != 0)
            std::memcpy(m_Bytes, bytes.data(), m_Size);
    }
    ~BytesBeforeGuardPage() { m_Allocator.Deallocate(m_Bytes); }
    BytesBeforeGuardPage(const BytesBeforeGuardPage&) = delete;
    BytesBeforeGuardPage& operator=(const BytesBeforeGuardPage&) = delete;

    void Wrap(dynamic_array<uint8_t>& array) const { array.assign_external(m_Bytes, m_Bytes + m_Size); }

private:
    DebugAllocator m_Allocator;
    size_t m_Size;
    uint8_t* m_Bytes;
};
