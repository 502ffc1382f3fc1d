/*
 * Serves byte ranges and blocks straight from memory, cutting the last block at the end of the
 * data and answering an index outside the data with two null pointers.
 */
#include "Runtime/Serialization/MemoryCacheReader.h"

#include <algorithm>
#include <cstring>

void MemoryCacheReader::DirectRead(void* destination, uint64_t position, uint64_t size)
{
    // Cursors check the range before they come here; anything outside still reads zeros.
    const uint64_t length = m_Data.size();
    // Comparing position first keeps length - position from wrapping. With 10 bytes stored, a read
    // of 5 at position 8 copies 2 and zeros 3.
    const uint64_t readable = position < length ? std::min(size, length - position) : 0;
    if (readable != 0)
        std::memcpy(destination, m_Data.data() + position, static_cast<size_t>(readable));
    if (readable < size)
        std::memset(static_cast<uint8_t*>(destination) + readable, 0, static_cast<size_t>(size - readable));
}

void MemoryCacheReader::LockCacheBlock(int blockIndex, uint8_t** begin, uint8_t** end)
{
    // Counted before the range check, so a lock that yields null pointers needs its unlock too.
    ++m_LockCount;
    const uint64_t start = static_cast<uint64_t>(blockIndex) * m_BlockSize;
    // With 600 bytes in 256-byte blocks, block 2 spans 512 to 600 and block 3 yields null.
    if (blockIndex < 0 || start >= m_Data.size())
    {
        *begin = nullptr;
        *end = nullptr;
        return;
    }
    *begin = const_cast<uint8_t*>(m_Data.data()) + start;
    *end = *begin + std::min<uint64_t>(m_BlockSize, m_Data.size() - start);
}

void MemoryCacherReadBlocks::LockCacheBlock(int blockIndex, uint8_t** begin, uint8_t** end)
{
    const uint64_t start = static_cast<uint64_t>(blockIndex) * m_BlockSize;
    // Blocks past the length are not in the list: never index them.
    if (blockIndex < 0 || m_Length <= 0 || start >= static_cast<uint64_t>(m_Length))
    {
        *begin = nullptr;
        *end = nullptr;
        return;
    }
    *begin = m_Blocks[blockIndex];
    *end = *begin + std::min<uint64_t>(m_BlockSize, static_cast<uint64_t>(m_Length) - start);
}
