#pragma once
// The bump state and figures of one temporary stack (StackAllocator), kept apart from the
// allocator so that the memory manager's inline "TempAlloc" path can push and pop blocks
// without its interface. Only the thread that owns the stack changes it; the figures are
// read from any thread.
//
// The 16 bytes before each block: the previous top (64-bit, null for the first) and the
// requested size * 2 (32-bit) with bit 0 set once the block is freed.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

struct StackCursor
{
    static constexpr size_t kHeaderSize = 16;

    // The calling thread's stack cursor, set and cleared with its stack.
    static inline constinit thread_local StackCursor* s_ThreadCursor = nullptr;

    char* begin = nullptr;
    char* end = nullptr;
    // The newest live block, or null when the stack is empty.
    char* top = nullptr;
    // The top's end rounded up to 16 (the block start rounded up when empty): where the
    // next header goes.
    char* next = nullptr;
    // Requested bytes of the live blocks, their highest total and the blocks' count.
    std::atomic<uint64_t> requested{0};
    std::atomic<uint64_t> peak{0};
    std::atomic<int32_t> count{0};

    static uintptr_t AlignUp(uintptr_t value, size_t alignment) { return (value + alignment - 1) & ~(uintptr_t(alignment) - 1); }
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

    bool IsInBlock(const void* pointer) const
    {
        return reinterpret_cast<uintptr_t>(pointer) - reinterpret_cast<uintptr_t>(begin) < static_cast<uintptr_t>(end - begin);
    }
    // The end of the top block, or begin when empty.
    char* TopEnd() const { return top == nullptr ? begin : top + (SizeWordOf(top) >> 1); }

    // A block of `size` bytes at `alignment` (a power of two of at least 16), or null
    // when it does not fit. A 32-bit size word bounds what the stack itself can hold.
    void* Push(size_t size, size_t alignment)
    {
        const uintptr_t alignedTop = alignment <= kHeaderSize ? reinterpret_cast<uintptr_t>(next) : AlignUp(reinterpret_cast<uintptr_t>(next), alignment);
        const size_t headerSpace = alignment > kHeaderSize ? alignment : kHeaderSize;
        if (size >= (size_t(1) << 31) || alignedTop + AlignUp(size + headerSpace, alignment) > reinterpret_cast<uintptr_t>(end))
            return nullptr;
        char* block = reinterpret_cast<char*>(alignedTop + headerSpace);
        std::memcpy(block - 16, &top, sizeof(top));
        SetSizeWord(block, static_cast<uint32_t>(size * 2));
        top = block;
        next = reinterpret_cast<char*>(AlignUp(reinterpret_cast<uintptr_t>(block) + size, kHeaderSize));
        AddLiveBlock(size);
        return block;
    }
    // Frees a live block of this stack: the top pops, with every freed block below it;
    // any other block is only marked, and its space returns with the blocks above it.
    void Free(char* block)
    {
        const uint32_t word = SizeWordOf(block);
        requested.store(requested.load(std::memory_order_relaxed) - (word >> 1), std::memory_order_relaxed);
        count.store(count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        SetSizeWord(block, word | 1);
        if (block != top)
            return;
        char* below = PreviousOf(block);
        while (below != nullptr && (SizeWordOf(below) & 1) != 0)
            below = PreviousOf(below);
        SetTop(below);
    }
    void SetTop(char* block)
    {
        top = block;
        const uintptr_t topEnd = block == nullptr ? reinterpret_cast<uintptr_t>(begin) : reinterpret_cast<uintptr_t>(block) + (SizeWordOf(block) >> 1);
        next = reinterpret_cast<char*>(AlignUp(topEnd, kHeaderSize));
    }
    void AddLiveBlock(size_t size)
    {
        count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        AddRequestedBytes(static_cast<int64_t>(size));
    }
    void AddRequestedBytes(int64_t delta)
    {
        const uint64_t total = requested.load(std::memory_order_relaxed) + static_cast<uint64_t>(delta);
        requested.store(total, std::memory_order_relaxed);
        if (total > peak.load(std::memory_order_relaxed))
            peak.store(total, std::memory_order_relaxed);
    }
};
