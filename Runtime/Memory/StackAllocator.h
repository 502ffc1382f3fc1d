#pragma once
// Per-thread temporary memory ("TempAlloc"): one pre-allocated block per thread,
// handed out like a stack. Requests that do not fit go to the stack's fallback label.
//
// The 16 bytes before each block: the previous top (64-bit, null for the first) and
// the requested size * 2 (32-bit) with bit 0 set once the block is freed.
// Freeing the top pops it and every freed block below it; freeing any other block
// only marks it.

#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/MemoryLabels.h"

class StackAllocator : public BaseAllocator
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
    bool IsInBlock(const void* pointer) const;
    // The block's live range in bytes from its start; 0 when empty.
    size_t GetUsedBytes() const;
    MemLabelId GetFallbackLabel() const { return m_FallbackLabel; }
    size_t GetBlockSize() const { return m_Capacity; }

private:
    static constexpr size_t kHeaderSize = 16;
    char* TopEnd() const;
    BaseAllocator* FallbackAllocator() const;
    void Free(char* block);

    char* m_Block;
    size_t m_Capacity;
    size_t m_ConfiguredSize;
    MemLabelId m_FallbackLabel;
    char* m_Top = nullptr;
};

// Finds the calling thread's StackAllocator; exactly one per process.
class TLSAllocator : public BaseAllocator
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
    StackAllocator* GetCurrentStack() const;
    // Whether the pointer lies in a live part of another registered thread's stack.
    bool IsInAnotherThreadsStack(const void* pointer) const;

    static constexpr int kMaxStacks = 128;

private:
    mutable Mutex m_Mutex;
    std::atomic<StackAllocator*> m_Stacks[kMaxStacks] = {};
};
