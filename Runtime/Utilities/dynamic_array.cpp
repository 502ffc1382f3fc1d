/*
 * Manages the array's storage as raw bytes, from element counts, an element size and an alignment.
 * The reserve, set_capacity and grow calls end in change_capacity, which frees the storage, copies
 * out of external storage or reallocates. When an allocation fails there, pointer, size and
 * capacity stay as they were. No element destructor runs here, so the typed layer has to destroy
 * its elements first.
 */
#include "Runtime/Utilities/dynamic_array.h"

namespace dynamic_array_detail
{
namespace
{
// Byte size of count elements; saturates so that the manager reports the overflow.
size_t BlockSize(size_t count, size_t elementSize)
{
    // With 64-bit sizes and 4-byte elements, a count of 2^62 would multiply to 0 bytes; dividing
    // the limit finds this before it wraps.
    if (elementSize != 0 && count > static_cast<size_t>(-1) / elementSize)
        return static_cast<size_t>(-1);
    return count * elementSize;
}
}

size_t dynamic_array_data::grown_capacity(size_t count, bool exact) const
{
    if (exact)
        return count;
    size_t doubled = capacity() * 2;
    // From a capacity of 8, a request for 10 gives 16 and one for 20 gives 20.
    return count > doubled ? count : doubled;
}

void* dynamic_array_data::allocate_block(size_t count, size_t elementSize, size_t alignment) const
{
    return AllocateLabeledWithOptions(BlockSize(count, elementSize), alignment, m_label, m_options, __FILE__, __LINE__);
}

void dynamic_array_data::free_storage()
{
    if (m_ptr != nullptr && owns_data())
        FreeLabeled(m_ptr, m_label);
}

void dynamic_array_data::adopt(void* block, size_t count)
{
    // The old block goes first, so its elements must already have been moved out.
    free_storage();
    m_ptr = block;
    m_capacity = count * 2;
}

void dynamic_array_data::change_capacity(size_t count, size_t elementSize, size_t alignment)
{
    if (count == 0)
    {
        clear_dealloc();
        return;
    }
    if (!owns_data())
    {
        // Leave the external elements where they are; from now on the array owns a copy.
        void* block = allocate_block(count, elementSize, alignment);
        if (block == nullptr)
            return;
        size_t kept = m_size < count ? m_size : count;
        if (kept != 0)
            std::memcpy(block, m_ptr, kept * elementSize);
        m_size = kept;
        m_capacity = count * 2;
        m_ptr = block;
        return;
    }
    void* block = ReallocateLabeled(m_ptr, BlockSize(count, elementSize), alignment, m_label, m_options, __FILE__, __LINE__);
    if (block == nullptr)
        return;
    m_capacity = count * 2;
    m_ptr = block;
    if (m_size > count)
        m_size = count;
}

void dynamic_array_data::reserve(size_t count, bool exact, size_t elementSize, size_t alignment)
{
    change_capacity(grown_capacity(count, exact), elementSize, alignment);
}

void dynamic_array_data::set_capacity(size_t count, size_t elementSize, size_t alignment)
{
    change_capacity(count, elementSize, alignment);
}

void dynamic_array_data::grow(size_t elementSize, size_t alignment)
{
    size_t current = capacity();
    change_capacity(current == 0 ? 1 : current * 2, elementSize, alignment);
}

void dynamic_array_data::resize_zeroed(size_t count, bool exact, size_t elementSize, size_t alignment)
{
    if (capacity() < count)
    {
        reserve(count, exact, elementSize, alignment);
        // A failed reserve shows only in the capacity, so it is checked again before bytes beyond
        // the block are cleared.
        if (capacity() < count)
            return;
    }
    if (count > m_size)
        std::memset(static_cast<char*>(m_ptr) + m_size * elementSize, 0, (count - m_size) * elementSize);
    m_size = count;
}

void dynamic_array_data::swap(dynamic_array_data& other)
{
    std::swap(m_ptr, other.m_ptr);
    std::swap(m_label, other.m_label);
    std::swap(m_options, other.m_options);
    std::swap(m_size, other.m_size);
    std::swap(m_capacity, other.m_capacity);
}

void dynamic_array_data::clear_dealloc()
{
    free_storage();
    m_ptr = nullptr;
    m_size = 0;
    m_capacity = 0;
}

void dynamic_array_data::assign_external(void* elements, size_t count)
{
    clear_dealloc();
    m_ptr = elements;
    m_size = count;
    // Three wrapped elements give 7: shifting yields 3, and the set low bit keeps free_storage
    // from freeing them.
    m_capacity = count * 2 + 1;
}
}
