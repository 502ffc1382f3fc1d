#pragma once
// Shared by the tests of readers that must stop at the end of their data: bytes placed
// right before a page that faults on any access.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Memory/DebugAllocator.h"
#include "Runtime/Utilities/dynamic_array.h"

// Room for `count` items of T, zeroed, that ends right before an inaccessible page, so that
// a read or a write past the last item faults in every build.
template<typename T>
class ItemsBeforeGuardPage
{
    static_assert(std::is_trivially_copyable_v<T>, "the items are zeroed as bytes");

public:
    explicit ItemsBeforeGuardPage(size_t count)
        : m_Allocator("ALLOC_GUARDED_ITEMS", 2), m_Items(static_cast<T*>(m_Allocator.Allocate(count * sizeof(T), alignof(T))))
    {
        if (count != 0)
            std::memset(static_cast<void*>(m_Items), 0, count * sizeof(T));
    }
    ~ItemsBeforeGuardPage() { m_Allocator.Deallocate(m_Items); }
    ItemsBeforeGuardPage(const ItemsBeforeGuardPage&) = delete;
    ItemsBeforeGuardPage& operator=(const ItemsBeforeGuardPage&) = delete;

    T* data() const { return m_Items; }

private:
    DebugAllocator m_Allocator;
    T* m_Items;
};

// A copy of some bytes that ends right before an inaccessible page, so that a read past
// the last byte faults in every build, with the sanitizers or without. Wrap points an
// array at the copy without handing it over; the array must not be read after this goes.
class BytesBeforeGuardPage
{
public:
    explicit BytesBeforeGuardPage(const dynamic_array<uint8_t>& bytes) : m_Size(bytes.size()), m_Bytes(m_Size)
    {
        if (m_Size != 0)
            std::memcpy(m_Bytes.data(), bytes.data(), m_Size);
    }

    void Wrap(dynamic_array<uint8_t>& array) const { array.assign_external(m_Bytes.data(), m_Bytes.data() + m_Size); }

private:
    size_t m_Size;
    ItemsBeforeGuardPage<uint8_t> m_Bytes;
};
