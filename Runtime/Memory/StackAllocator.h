#pragma once
// Per-thread temporary memory ("TempAlloc"): one pre-allocated block per thread,
// handed out like a stack (StackCursor holds the layout). Requests that do not fit go
// to the stack's fallback label. Freeing the top pops it and every freed block below
// it; freeing any other block only marks it.

#include "Runtime/Memory/BaseAllocator.h"
#include "Runtime/Memory/MemoryLabels.h"
#include "Runtime/Memory/StackCursor.h"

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

    // The figures of the live blocks, kept by the cursor.
    size_t GetAllocatedMemorySize() const override { return m_Cursor.requested.load(std::memory_order_relaxed); }
    size_t GetPeakAllocatedMemorySize() const override { return m_Cursor.peak.load(std::memory_order_relaxed); }
    size_t GetBookKeepingMemorySize() const override { return kHeaderSize * static_cast<size_t>(m_Cursor.count.load(std::memory_order_relaxed)); }
    int32_t GetNumberOfAllocations() const override { return m_Cursor.count.load(std::memory_order_relaxed); }

    // Marks every live block freed and empties the stack.
    void ReleaseAll();

    bool IsEmpty() const { return m_Cursor.top == nullptr; }
    bool IsInBlock(const void* pointer) const { return m_Cursor.IsInBlock(pointer); }
    // The requested size in the header of any block a stack handed out.
    static size_t RequestedSizeOf(const void* pointer) { return StackCursor::SizeWordOf(static_cast<const char*>(pointer)) >> 1; }
    // The block's live range in bytes from its start; 0 when empty.
    size_t GetUsedBytes() const;
    MemLabelId GetFallbackLabel() const { return m_FallbackLabel; }
    size_t GetBlockSize() const { return static_cast<size_t>(m_Cursor.end - m_Cursor.begin); }
    // The bump state, which the memory manager's inline "TempAlloc" path works on.
    StackCursor& GetCursor() { return m_Cursor; }

    // The bump path alone: the block, or null when the request does not fit (Allocate
    // then serves the fallback label). The alignment is a power of two of at least 16.
    void* AllocateInBlock(size_t size, size_t alignment) { return m_Cursor.Push(size, alignment); }
    // Frees a non-null block of this stack; false leaves a block from elsewhere alone.
    bool DeallocateInBlock(void* pointer)
    {
        if (!m_Cursor.IsInBlock(pointer))
            return false;
        m_Cursor.Free(static_cast<char*>(pointer));
        return true;
    }

private:
    static constexpr size_t kHeaderSize = StackCursor::kHeaderSize;
    BaseAllocator* FallbackAllocator() const;
    // Shrinks or grows an empty stack's block back to the configured size; out of line,
    // so that the frames that find nothing to do save no registers.
    [[gnu::noinline]] void RestoreConfiguredBlockSize();

    StackCursor m_Cursor;
    size_t m_ConfiguredSize;
    MemLabelId m_FallbackLabel;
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

// Inline, so that the memory manager's frame looks at the calling thread's stack without a call.
inline void StackAllocator::FrameMaintenance(bool)
{
    if (m_Cursor.top != nullptr || GetBlockSize() == m_ConfiguredSize) [[likely]]
        return;
    RestoreConfiguredBlockSize();
}

inline void TLSAllocator::FrameMaintenance(bool cleanup)
{
    if (StackAllocator* stack = s_ThreadStack)
        stack->FrameMaintenance(cleanup);
}
