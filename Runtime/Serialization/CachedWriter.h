#pragma once
// Write cursor over a block provider. Values that fit strictly before the block end
// are copied inline; a value that reaches or crosses the end takes the slow path,
// which moves on to the next block.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Serialization/CacheReaderBase.h"

class BlockCacheWriter
{
public:
    BlockCacheWriter() = default;

    void Init(CacheWriterBase& provider);

    template<size_t N>
    void Write(const void* source)
    {
        if (m_End - m_Current > static_cast<ptrdiff_t>(N))
        {
            std::memcpy(m_Current, source, N);
            m_Current += N;
        }
        else
            WriteAcrossBlocks(source, N);
    }
    void WriteAcrossBlocks(const void* source, size_t size);
    void WriteBulk(const void* source, size_t size);
    void Align();
    uint64_t GetPosition() const
    {
        return static_cast<uint64_t>(m_Current - m_Begin) + static_cast<uint64_t>(m_Block) * m_BlockSize;
    }
    bool Complete();
    CacheWriterBase* GetProvider() const { return m_Provider; }

private:
    uint8_t* m_Current = nullptr;
    uint8_t* m_Begin = nullptr;
    uint8_t* m_End = nullptr;
    int m_Block = 0;
    uint64_t m_BlockSize = 0;
    CacheWriterBase* m_Provider = nullptr;
};
