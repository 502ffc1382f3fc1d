#pragma once
// Test support: an allocator that grants a given number of allocations from the heap and
// then answers null, counting the blocks still live, so a test can run a create function
// out of memory at every step and check that nothing is left behind.

#include "Runtime/Animation/RuntimeMemory.h"

namespace kolvex
{
namespace test_support
{
class FailingAllocator final : public memory::RuntimeBaseAllocator
{
public:
    explicit FailingAllocator(int allowed) : m_Allowed(allowed), m_Heap(kMemAnimation) {}
    void* Allocate(size_t size, size_t alignment) override
    {
        if (m_Allowed-- <= 0)
            return nullptr;
        ++m_Live;
        return m_Heap.Allocate(size, alignment);
    }
    void Deallocate(void* pointer) override
    {
        if (pointer == nullptr)
            return;
        --m_Live;
        m_Heap.Deallocate(pointer);
    }

    int m_Allowed;
    int m_Live = 0;
    memory::HeapAllocator m_Heap;
};
} // namespace test_support
} // namespace kolvex
