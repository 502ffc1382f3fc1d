/*
 * Splits a byte stream over blocks that a provider locks one at a time. Init locks block 0, the
 * write methods fill the locked block and trade it for the next once it is full, and Complete
 * unlocks the last one and passes on the total length. Between calls the cursor stays below the
 * block end.
 */
#include "Runtime/Serialization/CachedWriter.h"

#include <algorithm>

void BlockCacheWriter::Init(CacheWriterBase& provider)
{
    m_Provider = &provider;
    m_BlockSize = provider.GetCacheSize();
    m_Block = 0;
    provider.LockCacheBlock(0, &m_Begin, &m_End);
    m_Current = m_Begin;
}

void BlockCacheWriter::WriteAcrossBlocks(const void* source, size_t size)
{
    const uint8_t* in = static_cast<const uint8_t*>(source);
    while (true)
    {
        const size_t piece = std::min(size, static_cast<size_t>(m_End - m_Current));
        if (piece != 0)
            std::memcpy(m_Current, in, piece);
        m_Current += piece;
        in += piece;
        size -= piece;
        // Also taken when the data ends exactly at the block end, so the next write finds a fresh
        // block locked.
        if (m_Current == m_End)
        {
            m_Provider->UnlockCacheBlock(m_Block);
            ++m_Block;
            m_Provider->LockCacheBlock(m_Block, &m_Begin, &m_End);
            m_Current = m_Begin;
        }
        if (size == 0)
            return;
    }
}

void BlockCacheWriter::WriteBulk(const void* source, size_t size)
{
    if (m_End - m_Current > static_cast<ptrdiff_t>(size))
    {
        if (size != 0)
            std::memcpy(m_Current, source, size);
        m_Current += size;
        return;
    }
    WriteAcrossBlocks(source, size);
}

void BlockCacheWriter::Align()
{
    // Zeros up to the next multiple of 4 (blocks hold multiples of 4 bytes, so the
    // padding never crosses a block's end into the next one).
    static constexpr uint8_t kZeros[3] = {};
    // With 6 bytes in the block, -6 & 3 gives 2; with 8 it gives 0.
    const size_t padding = static_cast<size_t>(-(m_Current - m_Begin)) & 3;
    if (padding != 0)
        WriteBulk(kZeros, padding);
}

bool BlockCacheWriter::Complete()
{
    const uint64_t position = GetPosition();
    m_Provider->UnlockCacheBlock(m_Block);
    return m_Provider->CompleteWriting(position);
}
