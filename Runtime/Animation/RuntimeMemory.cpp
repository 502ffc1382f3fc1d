/*
 * Hands out aligned memory in three ways: straight from the engine heap, from a caller's fixed
 * block, or from a growing chain of blocks. The last two move a cursor forward and answer null
 * without moving it when a request cannot be met. In the chain, Reserve only records a minimum
 * capacity, which the next block creation uses up, and Reset follows the header links to free
 * every block.
 */
#include "Runtime/Animation/RuntimeMemory.h"

#include <algorithm>
#include <limits>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

namespace kolvex
{
namespace memory
{
void* HeapAllocator::Allocate(size_t size, size_t alignment)
{
    return AllocateLabeledWithOptions(size, alignment, m_Label, kAllocateOptionNone, "", __LINE__);
}

void HeapAllocator::Deallocate(void* pointer)
{
    if (pointer != nullptr)
        FreeLabeled(pointer, m_Label);
}

void* InPlaceAllocator::Allocate(size_t size, size_t alignment)
{
    uint8_t* aligned = AlignUp(m_Cursor, alignment);
    const uint8_t* end = m_Base + m_Size;
    // The aligned address is tested first: once padding has passed the end, end - aligned would be
    // negative and turn into a huge size_t. A zero-byte request exactly at the end still succeeds.
    if (aligned > end || size > size_t(end - aligned))
        return nullptr;
    m_Cursor = aligned + size;
    return aligned;
}

ChainedBlockHeader* ChainedAllocator::AllocateBlock(size_t capacity, size_t alignment)
{
    // The slack lets the data start be aligned to the request without shrinking the
    // usable capacity.
    const size_t blockAlignment = std::max<size_t>(alignment, 16);
    const size_t overhead = sizeof(ChainedBlockHeader) + blockAlignment - 1;
    // Compared by subtraction because capacity + overhead could wrap to a small total. With
    // alignment 16 the overhead is 24 + 15 = 39 bytes.
    if (capacity > std::numeric_limits<size_t>::max() - overhead)
    {
        ErrorString(FormatString("Animation memory: a block of %zu bytes cannot be allocated", capacity).c_str());
        return nullptr;
    }
    const size_t total = capacity + overhead;
    void* memory = AllocateLabeledWithOptions(total, 16, m_Label, kAllocateOptionNone, "", __LINE__);
    if (memory == nullptr)
        return nullptr;
    ChainedBlockHeader* block = static_cast<ChainedBlockHeader*>(memory);
    block->next = nullptr;
    block->capacity = capacity;
    block->dataStart = AlignUp(reinterpret_cast<uint8_t*>(block + 1), alignment);
    return block;
}

void* ChainedAllocator::Allocate(size_t size, size_t alignment)
{
    if (m_FirstBlock == nullptr)
    {
        ChainedBlockHeader* block = AllocateBlock(std::max({m_BlockSize, size, m_NextBlockSize}), alignment);
        if (block == nullptr)
            return nullptr;
        // Spent only once the block exists, so a failed allocation keeps the reservation.
        m_NextBlockSize = 0;
        m_FirstBlock = m_CurrentBlock = block;
        m_Cursor = block->dataStart;
    }

    uint8_t* aligned = AlignUp(m_Cursor, alignment);
    const uint8_t* usableEnd = m_CurrentBlock->dataStart + m_CurrentBlock->capacity;
    if (aligned > usableEnd || size > size_t(usableEnd - aligned))
    {
        ChainedBlockHeader* block = AllocateBlock(std::max({m_BlockSize, size, m_NextBlockSize}), alignment);
        if (block == nullptr)
            return nullptr;
        m_NextBlockSize = 0;
        // Link before moving m_CurrentBlock, or the new block would drop out of the chain that
        // Reset walks. The unused tail of the old block is given up.
        m_CurrentBlock->next = block;
        m_CurrentBlock = block;
        aligned = block->dataStart;
    }
    m_Cursor = aligned + size;
    return aligned;
}

bool ChainedAllocator::Reserve(size_t size)
{
    // 47 is the most the formula below can add: 15 for rounding plus 32.
    if (size > std::numeric_limits<size_t>::max() - 47)
    {
        ErrorString(FormatString("Animation memory: a block of %zu bytes cannot be reserved", size).c_str());
        return false;
    }
    // 10001 rounds up to 10016 and gives 10048. A later call replaces this value, it does not add
    // to it.
    m_NextBlockSize = ((size + 15) & ~size_t(15)) + 32;
    return true;
}

void ChainedAllocator::Reset()
{
    for (ChainedBlockHeader* block = m_FirstBlock; block != nullptr;)
    {
        // The header lies inside the block being freed, so the link is read first.
        ChainedBlockHeader* next = block->next;
        FreeLabeled(block, m_Label);
        block = next;
    }
    m_FirstBlock = m_CurrentBlock = nullptr;
    m_Cursor = nullptr;
}
} // namespace memory

void CreateZeroedIndexArray(CountedArray<uint32_t>& array, uint32_t count, memory::RuntimeBaseAllocator& allocator)
{
    // On exhaustion the array is left empty; callers can tell only from its count.
    AllocateCountedArray(array, count, allocator, 4);
}

void CopyBlobFloats(const CountedArray<float>& array, uint32_t count, float* destination)
{
    // An empty array has a null pointer, which memcpy must not receive even for zero bytes. The
    // count is the caller's and is not compared with the array's own.
    if (count != 0)
        std::memcpy(destination, array.m_Data.Get(), size_t(count) * sizeof(float));
}
} // namespace kolvex
