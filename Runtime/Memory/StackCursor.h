#pragma once
// The bump state and figures of one temporary stack (StackAllocator), kept apart from the
// allocator so that the memory manager's inline "TempAlloc" path can push and pop blocks
// without its interface. Only the thread that owns the stack changes it; the figures are
// read from any thread.
//
// The 16 bytes before each block: the previous top (64-bit, null for the first) and the
// requested size * 2 (32-bit) with bit 0 set once the block is freed. A block popped as
// the top leaves the stack without its bit: nothing reads a header outside the chain.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Logging/DebugAssert.h"

struct StackCursor
{
    static constexpr size_t kHeaderSize = 16;
    // The largest request the inline push takes: size * 2 must fit the 32-bit size word.
    static constexpr size_t kLargestInlineRequest = (size_t(1) << 31) - 1;

    // The calling thread's stack cursor, set and cleared with its stack. A thread without
    // a stack sees s_NoStack, which refuses every push and pop, so the inline paths need
    // no test of their own.
    static thread_local StackCursor* s_ThreadCursor;
    static StackCursor s_NoStack;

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

    // The inline push: a block of 1 to kLargestInlineRequest bytes at 16, or null when the
    // size is outside that range or the block does not fit.
    void* TryPush(size_t size)
    {
        const uintptr_t header = reinterpret_cast<uintptr_t>(next);
        const uintptr_t blockEnd = header + AlignUp(size + kHeaderSize, kHeaderSize);
        if (size - 1 >= kLargestInlineRequest || blockEnd > reinterpret_cast<uintptr_t>(end))
            return nullptr;
        return PushAt(reinterpret_cast<char*>(header + kHeaderSize), size, blockEnd);
    }
    // A block of `size` bytes at `alignment` (a power of two; below 16 it is 16), or null
    // when it does not fit. A 32-bit size word bounds what the stack itself can hold.
    void* Push(size_t size, size_t alignment)
    {
        DebugAssertMsg(alignment != 0 && (alignment & (alignment - 1)) == 0, "stack block alignment is not a power of two");
        const uintptr_t alignedTop = alignment <= kHeaderSize ? reinterpret_cast<uintptr_t>(next) : AlignUp(reinterpret_cast<uintptr_t>(next), alignment);
        const size_t headerSpace = alignment > kHeaderSize ? alignment : kHeaderSize;
        if (size >= (size_t(1) << 31) || alignedTop + AlignUp(size + headerSpace, alignment) > reinterpret_cast<uintptr_t>(end))
            return nullptr;
        char* block = reinterpret_cast<char*>(alignedTop + headerSpace);
        return PushAt(block, size, AlignUp(reinterpret_cast<uintptr_t>(block) + size, kHeaderSize));
    }
    // The inline pop: pops `block` (and every freed block below it) when it is the top and
    // not null; false leaves any other pointer to Free's callers.
    bool TryPopTop(char* block)
    {
        if (block != top || block == nullptr)
            return false;
        RemoveLiveBlock(SizeWordOf(block) >> 1);
        char* below = PreviousOf(block);
        if (below == nullptr)
        {
            // The block comes from malloc, so its start is 16-aligned already.
            top = nullptr;
            next = begin;
            return true;
        }
        const uint32_t belowWord = SizeWordOf(below);
        if ((belowWord & 1) != 0) [[unlikely]]
        {
            SetTop(FirstLiveBlockFrom(below));
            return true;
        }
        top = below;
        next = reinterpret_cast<char*>(AlignUp(reinterpret_cast<uintptr_t>(below) + (belowWord >> 1), kHeaderSize));
        return true;
    }
    // Frees a live block of this stack: the top pops, with every freed block below it;
    // any other block is only marked, and its space returns with the blocks above it.
    void Free(char* block)
    {
        if (TryPopTop(block))
            return;
        DebugAssertMsg(top != nullptr && IsInBlock(block) && block < top, "a freed stack block lies outside the live blocks");
        const uint32_t word = SizeWordOf(block);
        DebugAssertMsg((word & 1) == 0, "a stack block freed twice");
        RemoveLiveBlock(word >> 1);
        SetSizeWord(block, word | 1);
    }
    void SetTop(char* block)
    {
        top = block;
        const uintptr_t topEnd = block == nullptr ? reinterpret_cast<uintptr_t>(begin) : reinterpret_cast<uintptr_t>(block) + (SizeWordOf(block) >> 1);
        next = reinterpret_cast<char*>(AlignUp(topEnd, kHeaderSize));
    }
    void AddRequestedBytes(int64_t delta)
    {
        const uint64_t total = requested.load(std::memory_order_relaxed) + static_cast<uint64_t>(delta);
        requested.store(total, std::memory_order_relaxed);
        if (total > peak.load(std::memory_order_relaxed))
            peak.store(total, std::memory_order_relaxed);
    }

private:
    // Writes the header of `block` and makes it the top; `nextHeader` is its end rounded
    // up to 16.
    void* PushAt(char* block, size_t size, uintptr_t nextHeader)
    {
        std::memcpy(block - 16, &top, sizeof(top));
        SetSizeWord(block, static_cast<uint32_t>(size * 2));
        top = block;
        next = reinterpret_cast<char*>(nextHeader);
        count.store(count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        AddRequestedBytes(static_cast<int64_t>(size));
        return block;
    }
    void RemoveLiveBlock(uint32_t size)
    {
        requested.store(requested.load(std::memory_order_relaxed) - size, std::memory_order_relaxed);
        count.store(count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
    }
    // The first live block of the chain from `block` down, or null: the rare part of a
    // pop, out of line.
    static char* FirstLiveBlockFrom(char* block);
};

inline constinit StackCursor StackCursor::s_NoStack{};
inline constinit thread_local StackCursor* StackCursor::s_ThreadCursor = &StackCursor::s_NoStack;
