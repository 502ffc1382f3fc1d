#pragma once
// Per-thread temporary memory ("TempAlloc"): one pre-allocated block per thread,
// handed out like a stack. Requests that do not fit go to the stack's fallback label.
//
// The 16 bytes before each block: the previous top (64-bit, null for the first) and
// the requested size * 2 (32-bit) with bit 0 set once the block is freed.
// Freeing the top pops it and every freed block below it; freeing any other block
// only marks it.

#include <cstring>

#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/MemoryLabels.h"

class StackAllocator final : public BaseAllocator
{
public:
    StackAllocator(size_t size, MemLabelId fallbackLabel, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* pointer) const override;
    void FrameMaintenance(bool cleanup) override;

    // Marks every live block freed and empties the stack.
    void ReleaseAll();

    bool IsEmpty() const { return m_Top == nullptr; }
    bool IsInBlock(const void* pointer) const
    {
        const char* address = static_cast<const char*>(pointer);
        return m_Block != nullptr && address >= m_Block && address < m_Block + m_Capacity;
    }
    // The requested size in the header of any block a stack handed out.
    static size_t RequestedSizeOf(const void* pointer) { return SizeWordOf(static_cast<const char*>(pointer)) >> 1; }
    // The block's live range in bytes from its start; 0 when empty.
    size_t GetUsedBytes() const;
    MemLabelId GetFallbackLabel() const { return m_FallbackLabel; }
    size_t GetBlockSize() const { return m_Capacity; }

    // The bump path alone, inline for the memory manager's "TempAlloc" calls: the
    // block, or null when the request does not fit (Allocate then serves the
    // fallback label). The alignment is a power of two of at least 16.
    void* AllocateInBlock(size_t size, size_t alignment)
    {
        char* alignedTop = AlignUp(TopEnd(), alignment);
        const size_t headerSpace = AlignUp(kHeaderSize, alignment);
        // A 32-bit size word bounds what the stack itself can hold.
        if (m_Block == nullptr || size >= (size_t(1) << 31) || alignedTop < m_Block || alignedTop > m_Block + m_Capacity)
            return nullptr;
        const size_t needed = AlignUp(size + headerSpace, alignment);
        if (static_cast<size_t>(m_Block + m_Capacity - alignedTop) < needed)
            return nullptr;
        char* block = alignedTop + headerSpace;
        std::memcpy(block - 16, &m_Top, sizeof(m_Top));
        SetSizeWord(block, static_cast<uint32_t>(size * 2));
        m_Top = block;
        AddAllocationStatisticsUnlocked(size, kHeaderSize);
        return block;
    }
    // Frees a non-null block of this stack; false leaves a block from elsewhere alone.
    bool DeallocateInBlock(void* pointer)
    {
        char* block = static_cast<char*>(pointer);
        if (block != m_Top && !IsInBlock(block))
            return false;
        Free(block);
        return true;
    }

private:
    static constexpr size_t kHeaderSize = 16;
    static size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) & ~(alignment - 1); }
    static char* AlignUp(char* pointer, size_t alignment)
    {
        return reinterpret_cast<char*>(AlignUp(reinterpret_cast<uintptr_t>(pointer), alignment));
    }
    static char* PreviousOf(const char* block)
    {
        char* previous;
        std::memcpy(&previous, block - 16, sizeof(previous));
        return previous;
    }
    static uint32_t SizeWordOf(const char* block)
    {
        uint32_t word;
        std::memcpy(&word, block - 8, sizeof(word));
        return word;
    }
    static void SetSizeWord(char* block, uint32_t word) { std::memcpy(block - 8, &word, sizeof(word)); }
    char* TopEnd() const { return m_Top == nullptr ? m_Block : m_Top + (SizeWordOf(m_Top) >> 1); }
    BaseAllocator* FallbackAllocator() const;
    void Free(char* block)
    {
        const uint32_t word = SizeWordOf(block);
        RemoveAllocationStatisticsUnlocked(word >> 1, kHeaderSize);
        SetSizeWord(block, word | 1);
        if (block != m_Top)
            return;
        while (m_Top != nullptr && (SizeWordOf(m_Top) & 1) != 0)
            m_Top = PreviousOf(m_Top);
    }

    char* m_Block;
    size_t m_Capacity;
    size_t m_ConfiguredSize;
    MemLabelId m_FallbackLabel;
    char* m_Top = nullptr;
};

// Finds the calling thread's StackAllocator; exactly one per process.
class TLSAllocator final : public BaseAllocator
{
public:
    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(size_t size, size_t alignment) override;
    void* Reallocate(void* pointer, size_t size, size_t alignment) override;
    void Deallocate(void* pointer) override;
    bool TryDeallocate(void* pointer) override;
    bool Contains(const void* pointer) const override;
    size_t GetPtrSize(const void* pointer) const override;
    bool IsAvailable() const override;
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetBookKeepingMemorySize() const override;
    void ThreadInitialize(BaseAllocator* allocator) override;
    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;

    // The calling thread's stack, or null.
    static StackAllocator* GetCurrentStack() { return s_ThreadStack; }
    // Whether the pointer lies in a live part of another registered thread's stack.
    bool IsInAnotherThreadsStack(const void* pointer) const;

    static constexpr int kMaxStacks = 128;

private:
    static inline constinit thread_local StackAllocator* s_ThreadStack = nullptr;

    mutable Mutex m_Mutex;
    std::atomic<StackAllocator*> m_Stacks[kMaxStacks] = {};
};
