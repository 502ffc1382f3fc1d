/*
 * Backs stream writes with memory that grows as blocks are locked. One writer extends a single
 * array, so locking a further block may move the bytes of earlier ones; the other allocates each
 * block on its own, so growth moves only its list of pointers. Completing a write sets the final
 * extent: the array gets the exact byte count, the block list a whole number of blocks.
 */
#include "Runtime/Serialization/MemoryCacheWriter.h"

#include <algorithm>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const uint64_t kOneGiB = uint64_t(1) << 30;
const uint64_t kLargeStep = uint64_t(256) << 20;
}

void MemoryCacheWriter::LockCacheBlock(int blockIndex, uint8_t** begin, uint8_t** end)
{
    // One past the block's last byte: block 2 needs 768 bytes.
    const uint64_t blockEnd = uint64_t(kCacheSize) * (static_cast<uint64_t>(blockIndex) + 1);
    if (m_Data.size() < kOneGiB)
        m_Data.resize_uninitialized(static_cast<size_t>(blockEnd), false);
    else
    {
        // Past 1 GiB grow in exact 256 MiB steps rather than doubling.
        const uint64_t newSize = (blockEnd / kLargeStep + 1) * kLargeStep;
        // The rounded size lies above blockEnd. A block ending at 1 GiB + 256 bytes gives 4 + 1
        // steps, or 1.25 GiB.
        m_Data.reserve(static_cast<size_t>(newSize), true);
        m_Data.resize_uninitialized(static_cast<size_t>(newSize), true);
    }
    ++m_LockCount;
    *begin = m_Data.data() + uint64_t(kCacheSize) * static_cast<uint64_t>(blockIndex);
    *end = *begin + kCacheSize;
}

bool MemoryCacheWriter::CompleteWriting(uint64_t size)
{
    m_Data.reserve(static_cast<size_t>(size), true);
    m_Data.resize_uninitialized(static_cast<size_t>(size), true);
    if (m_Data.owns_data())
        m_Data.shrink_to_fit();
    return true;
}

BlockMemoryCacheWriter::BlockMemoryCacheWriter(MemLabelId label) : m_Label(label), m_Blocks(label)
{
    // Room for 256 pointers, or 64 KiB of data, before the list itself has to grow.
    m_Blocks.reserve(256);
}

BlockMemoryCacheWriter::~BlockMemoryCacheWriter()
{
    for (uint8_t* block : m_Blocks)
        FreeLabeled(block, m_Label);
}

void BlockMemoryCacheWriter::ResizeBlocks(size_t count)
{
    const size_t oldCount = m_Blocks.size();
    // Surplus blocks are freed while the list still holds their pointers; the resize below drops
    // those.
    for (size_t i = count; i < oldCount; ++i)
        FreeLabeled(m_Blocks[i], m_Label);
    // Doubling keeps a writer that grows block by block from copying its list each time.
    if (m_Blocks.capacity() < count)
        m_Blocks.reserve(std::max(count, m_Blocks.capacity() * 2), true);
    m_Blocks.resize_initialized(count, nullptr, true);
    for (size_t i = oldCount; i < count; ++i)
        m_Blocks[i] = static_cast<uint8_t*>(AllocateLabeled(kCacheSize, m_Label, 16, __FILE__, __LINE__));
}

void BlockMemoryCacheWriter::LockCacheBlock(int blockIndex, uint8_t** begin, uint8_t** end)
{
    // The growth test below would not stop -1: cast to size_t and raised by 1 it wraps to 0.
    if (blockIndex < 0)
    {
        ErrorString(FormatString("BlockMemoryCacheWriter cannot lock block %d", blockIndex).c_str());
        *begin = nullptr;
        *end = nullptr;
        return;
    }
    // The list only grows here, so locking an earlier block leaves later ones allocated.
    if (m_Blocks.size() < static_cast<size_t>(blockIndex) + 1)
        ResizeBlocks(static_cast<size_t>(blockIndex) + 1);
    ++m_LockCount;
    *begin = m_Blocks[blockIndex];
    *end = *begin + kCacheSize;
}

bool BlockMemoryCacheWriter::CompleteWriting(uint64_t size)
{
    m_CompletedSize = size;
    // The + 1 keeps at least one block, even for size 0. Sizes 256 and 300 both give 2 blocks.
    ResizeBlocks(static_cast<size_t>(size / kCacheSize + 1));
    return true;
}
