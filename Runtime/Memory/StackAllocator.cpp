/*
 * Hands out temporary memory from one block per thread and sends requests that do not fit to a
 * fallback label. TLSAllocator passes each call to the calling thread's StackAllocator, which
 * tries its block first and then the fallback; frees and reallocations likewise check the block
 * before looking for another owner. A thread has to pass through ThreadInitialize before it is
 * served here, and ThreadCleanup destroys its stack. The slot table, changed under the mutex, lets
 * totals and ownership checks reach other threads' stacks.
 */
#include "Runtime/Memory/StackAllocator.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
// Raises a power of two to at least 16 and leaves larger ones as they are: 8 gives (7 | 15) + 1 =
// 16, 64 gives (63 | 15) + 1 = 64.
size_t RoundAlignment(size_t alignment)
{
    return ((alignment - 1) | 15) + 1;
}

std::atomic<int> s_TLSAllocatorInstances{0};
}

// Bit 0 of the size word marks a freed block, so this skips the freed run from the given block
// downwards and returns the first block still in use, or null when none is left.
char* StackCursor::FirstLiveBlockFrom(char* block)
{
    while (block != nullptr && (SizeWordOf(block) & 1) != 0)
        block = PreviousOf(block);
    return block;
}

StackAllocator::StackAllocator(size_t size, MemLabelId fallbackLabel, const char* name)
    : BaseAllocator(name)
    , m_ConfiguredSize(size)
    , m_FallbackLabel(fallbackLabel)
{
    // If malloc fails, begin and end are both null and the block size is 0. That differs from a
    // non-zero configured size, so a later FrameMaintenance tries again through
    // RestoreConfiguredBlockSize.
    m_Cursor.begin = static_cast<char*>(std::malloc(size));
    m_Cursor.end = m_Cursor.begin != nullptr ? m_Cursor.begin + size : nullptr;
    m_Cursor.SetTop(nullptr);
    AddReservedBytes(static_cast<int64_t>(GetBlockSize()));
}

StackAllocator::~StackAllocator()
{
    std::free(m_Cursor.begin);
}

BaseAllocator* StackAllocator::FallbackAllocator() const
{
    return GetMemoryManager().GetAllocatorForLabel(m_FallbackLabel);
}

size_t StackAllocator::GetUsedBytes() const
{
    return m_Cursor.top == nullptr ? 0 : static_cast<size_t>(m_Cursor.TopEnd() - m_Cursor.begin);
}

void* StackAllocator::Allocate(size_t size, size_t alignment)
{
    if (void* block = AllocateInBlock(size, alignment))
        return block;
    BaseAllocator* fallback = FallbackAllocator();
    return fallback != nullptr ? fallback->Allocate(size, RoundAlignment(alignment)) : nullptr;
}

bool StackAllocator::TryDeallocate(void* pointer)
{
    if (pointer == nullptr)
        return true;
    if (DeallocateInBlock(pointer))
        return true;
    // A block from the fallback label; anything else (another thread's stack, a
    // foreign pointer) goes to the manager, which finds its owner or reports it.
    BaseAllocator* fallback = FallbackAllocator();
    if (fallback != nullptr && fallback->Contains(pointer))
        fallback->Deallocate(pointer);
    else
        GetMemoryManager().DeallocateByAddress(pointer);
    return true;
}

void StackAllocator::Deallocate(void* pointer)
{
    TryDeallocate(pointer);
}

bool StackAllocator::Contains(const void* pointer) const
{
    if (pointer != nullptr && pointer == m_Cursor.top)
        return true;
    if (m_Cursor.top != nullptr && IsInBlock(pointer))
        return true;
    BaseAllocator* fallback = FallbackAllocator();
    return fallback != nullptr && fallback->Contains(pointer);
}

size_t StackAllocator::GetPtrSize(const void* pointer) const
{
    return RequestedSizeOf(pointer);
}

void* StackAllocator::Reallocate(void* pointer, size_t size, size_t alignment)
{
    if (pointer == nullptr)
        return Allocate(size, alignment);
    char* block = static_cast<char*>(pointer);
    if (!IsInBlock(block))
    {
        BaseAllocator* fallback = FallbackAllocator();
        if (fallback != nullptr && fallback->Contains(pointer))
            return fallback->Reallocate(pointer, size, RoundAlignment(alignment));
        // A block of some other allocator: move it onto the stack.
        BaseAllocator* owner = GetMemoryManager().FindAllocatorContaining(pointer);
        if (owner == nullptr)
            return nullptr;
        void* moved = Allocate(size, alignment);
        if (moved == nullptr)
            return nullptr;
        size_t oldSize = owner->GetPtrSize(pointer);
        std::memcpy(moved, pointer, oldSize < size ? oldSize : size);
        GetMemoryManager().DeallocateByAddress(pointer);
        return moved;
    }

    uint32_t word = StackCursor::SizeWordOf(block);
    size_t oldSize = word >> 1;
    uintptr_t alignedTop = StackCursor::AlignUp(reinterpret_cast<uintptr_t>(m_Cursor.TopEnd()), alignment);
    uintptr_t blockEnd = reinterpret_cast<uintptr_t>(m_Cursor.end);
    size_t freeRoom = alignedTop < blockEnd ? static_cast<size_t>(blockEnd - alignedTop) : 0;
    bool aligned = (reinterpret_cast<uintptr_t>(block) & (alignment - 1)) == 0;
    // A block can stay in place when it does not grow or is the top, and its address already suits
    // the alignment. The size comparison is strict: for a top of 64 bytes with 3936 free above it,
    // 3999 stays and 4000 moves.
    if ((oldSize >= size || block == m_Cursor.top) && aligned && oldSize + freeRoom > size)
    {
        // The size sits above bit 0, so 512 is stored as 1024, and the old freed bit is carried
        // over.
        StackCursor::SetSizeWord(block, static_cast<uint32_t>(size * 2) | (word & 1));
        m_Cursor.AddRequestedBytes(static_cast<int64_t>(size) - static_cast<int64_t>(oldSize));
        if (block == m_Cursor.top)
            m_Cursor.SetTop(block);
        return block;
    }

    void* moved = Allocate(size, alignment);
    if (moved == nullptr)
        return nullptr;
    std::memcpy(moved, block, oldSize < size ? oldSize : size);
    // If the new block was pushed above it, the old one is no longer the top and is only marked;
    // its space returns when the blocks above are gone.
    Deallocate(block);
    return moved;
}

// Needs an empty stack, because realloc may move the block and leave handed-out pointers dangling;
// FrameMaintenance checks this first. When realloc fails, the old block remains valid and in use.
void StackAllocator::RestoreConfiguredBlockSize()
{
    char* resized = static_cast<char*>(std::realloc(m_Cursor.begin, m_ConfiguredSize));
    if (resized == nullptr)
        return;
    // Has to run before begin and end change, as GetBlockSize() computes the old size from them.
    AddReservedBytes(static_cast<int64_t>(m_ConfiguredSize) - static_cast<int64_t>(GetBlockSize()));
    m_Cursor.begin = resized;
    m_Cursor.end = resized + m_ConfiguredSize;
    m_Cursor.SetTop(nullptr);
}

void StackAllocator::ReleaseAll()
{
    for (char* block = m_Cursor.top; block != nullptr; block = StackCursor::PreviousOf(block))
    {
        // Blocks freed earlier have already left the counters, so they are skipped. The loop steps
        // down from a block after Free, which relies on its header staying readable.
        if ((StackCursor::SizeWordOf(block) & 1) == 0)
            m_Cursor.Free(block);
    }
    m_Cursor.SetTop(nullptr);
}

TLSAllocator::TLSAllocator(const char* name)
    : BaseAllocator(name)
{
    if (s_TLSAllocatorInstances.fetch_add(1) != 0)
        ErrorString("Only one instance of the TLS allocator is allowed because of TLS implementation");
}

TLSAllocator::~TLSAllocator()
{
    {
        Mutex::AutoLock lock(m_Mutex);
        for (std::atomic<StackAllocator*>& entry : m_Stacks)
        {
            StackAllocator* stack = entry.exchange(nullptr);
            if (stack == nullptr)
                continue;
            if (s_ThreadStack == stack)
            {
                s_ThreadStack = nullptr;
                StackCursor::s_ThreadCursor = &StackCursor::s_NoStack;
            }
            stack->~StackAllocator();
            FreeLabeled(stack, kMemManager);
        }
    }
    s_TLSAllocatorInstances.fetch_sub(1);
}

void* TLSAllocator::Allocate(size_t size, size_t alignment)
{
    StackAllocator* stack = s_ThreadStack;
    return stack != nullptr ? stack->Allocate(size, alignment) : nullptr;
}

void* TLSAllocator::Reallocate(void* pointer, size_t size, size_t alignment)
{
    StackAllocator* stack = s_ThreadStack;
    return stack != nullptr ? stack->Reallocate(pointer, size, alignment) : nullptr;
}

void TLSAllocator::Deallocate(void* pointer)
{
    if (StackAllocator* stack = s_ThreadStack)
        stack->TryDeallocate(pointer);
}

bool TLSAllocator::TryDeallocate(void* pointer)
{
    StackAllocator* stack = s_ThreadStack;
    return stack != nullptr && stack->TryDeallocate(pointer);
}

bool TLSAllocator::Contains(const void* pointer) const
{
    StackAllocator* stack = s_ThreadStack;
    return stack != nullptr && stack->Contains(pointer);
}

size_t TLSAllocator::GetPtrSize(const void* pointer) const
{
    // Reads the header in front of the block, so it needs no thread stack and also works for a
    // block from another thread's stack.
    return StackAllocator::RequestedSizeOf(pointer);
}

bool TLSAllocator::IsAvailable() const
{
    return s_ThreadStack != nullptr;
}

size_t TLSAllocator::GetAllocatedMemorySize() const
{
    size_t total = 0;
    // The acquire load pairs with the release store in ThreadInitialize, so a stack found here is
    // seen fully constructed. Blocks served by a fallback are not in the cursor's figures.
    for (const std::atomic<StackAllocator*>& entry : m_Stacks)
        if (StackAllocator* stack = entry.load(std::memory_order_acquire))
            total += stack->GetAllocatedMemorySize();
    return total;
}

size_t TLSAllocator::GetReservedMemorySize() const
{
    size_t total = 0;
    for (const std::atomic<StackAllocator*>& entry : m_Stacks)
        if (StackAllocator* stack = entry.load(std::memory_order_acquire))
            total += stack->GetReservedMemorySize();
    return total;
}

size_t TLSAllocator::GetBookKeepingMemorySize() const
{
    size_t total = 0;
    for (const std::atomic<StackAllocator*>& entry : m_Stacks)
        if (StackAllocator* stack = entry.load(std::memory_order_acquire))
            total += stack->GetBookKeepingMemorySize();
    return total;
}

void TLSAllocator::ThreadInitialize(BaseAllocator* allocator)
{
    StackAllocator* stack = static_cast<StackAllocator*>(allocator);
    s_ThreadStack = stack;
    // Kept in step with s_ThreadStack, because the memory manager's inline path works on the
    // cursor directly.
    StackCursor::s_ThreadCursor = &stack->GetCursor();
    Mutex::AutoLock lock(m_Mutex);
    for (std::atomic<StackAllocator*>& entry : m_Stacks)
    {
        // A relaxed load is enough, as slots change only under the mutex. With all 128 slots
        // taken, the stack still serves its thread but does not appear in the totals.
        if (entry.load(std::memory_order_relaxed) == nullptr)
        {
            entry.store(stack, std::memory_order_release);
            return;
        }
    }
}

void TLSAllocator::ThreadCleanup()
{
    StackAllocator* stack = s_ThreadStack;
    s_ThreadStack = nullptr;
    StackCursor::s_ThreadCursor = &StackCursor::s_NoStack;
    if (stack == nullptr)
        return;
    {
        // The slot is cleared under the lock before the stack is destroyed, so
        // IsInAnotherThreadsStack, which holds the same lock, cannot reach a stack that is going
        // away.
        Mutex::AutoLock lock(m_Mutex);
        for (std::atomic<StackAllocator*>& entry : m_Stacks)
        {
            if (entry.load(std::memory_order_relaxed) == stack)
            {
                entry.store(nullptr, std::memory_order_release);
                break;
            }
        }
    }
    stack->~StackAllocator();
    FreeLabeled(stack, kMemManager);
}

bool TLSAllocator::IsInAnotherThreadsStack(const void* pointer) const
{
    Mutex::AutoLock lock(m_Mutex);
    for (const std::atomic<StackAllocator*>& entry : m_Stacks)
    {
        StackAllocator* stack = entry.load(std::memory_order_relaxed);
        if (stack != nullptr && stack != s_ThreadStack && stack->IsInBlock(pointer))
            return true;
    }
    return false;
}
