#pragma once
// Read cursor over a block provider. Values inside the current block are copied
// inline; a value that crosses a block boundary or leaves the block takes the slow
// path. A read outside the readable range logs the corruption message once per
// failing test, sets the out-of-bounds flag for good and delivers zeros from then on.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Logging/DebugAssert.h"
#include "Runtime/Serialization/CacheReaderBase.h"

class ResourceImage;

class BlockCacheReader
{
public:
    BlockCacheReader() = default;

    void Init(CacheReaderBase& provider, uint64_t position, uint64_t size);
    // Ends reading as End does, but leaves the block under the cursor locked for a
    // Restart; End unlocks it.
    uint64_t EndKeepingBlock()
    {
        const uint64_t position = GetPosition();
        CheckBounds(position, 0);
        return position;
    }
    // After EndKeepingBlock: reads [position, position + size) of provider as Init would,
    // keeping the block locked rather than unlocking it and locking it again when the
    // range starts in it and the provider still holds it (a run of objects in one block).
    void Restart(CacheReaderBase& provider, uint64_t position, uint64_t size)
    {
        const uint64_t offset = position - static_cast<uint64_t>(m_Block) * m_BlockSize;
        if (m_Provider == &provider && m_Block >= 0 && m_Begin != nullptr && position >= static_cast<uint64_t>(m_Block) * m_BlockSize &&
            offset < static_cast<uint64_t>(m_BlockEnd - m_Begin) && provider.HoldsBlock(m_Block, m_Begin))
        {
            // What Init checks holds already: the range starts at the position, which lies
            // in a block the provider holds, and so inside the stream.
            m_OutOfBounds = false;
            m_RangeStart = position;
            m_RangeEnd = position + size < position ? UINT64_MAX : position + size;
            const uint64_t clip = m_RangeEnd - (position - offset);
            m_End = clip < static_cast<uint64_t>(m_BlockEnd - m_Begin) ? m_Begin + clip : m_BlockEnd;
            m_Current = m_Begin + offset;
            return;
        }
        RestartElsewhere(provider, position, size);
    }
    void SetPosition(uint64_t position);
    uint64_t GetPosition() const
    {
        return static_cast<uint64_t>(m_Current - m_Begin) + static_cast<uint64_t>(m_Block) * m_BlockSize;
    }

    template<size_t N>
    void Read(void* destination)
    {
        if (m_End - m_Current >= static_cast<ptrdiff_t>(N))
        {
            std::memcpy(destination, m_Current, N);
            m_Current += N;
        }
        else
            ReadAcrossBlocks(destination, N);
    }
    // One plain value, returned rather than written through a pointer, so that the
    // caller keeps it in a register; only a value outside the block goes out of line.
    template<typename T>
    T ReadValue()
    {
        if (__builtin_expect(m_End - m_Current >= static_cast<ptrdiff_t>(sizeof(T)), 1))
        {
            T value;
            std::memcpy(&value, m_Current, sizeof(T));
            m_Current += sizeof(T);
            return value;
        }
        return ReadValueAcrossBlocks<T>();
    }
    template<size_t N>
    void ReadAt(void* destination, uint64_t position)
    {
        const int64_t offset = static_cast<int64_t>(position) - static_cast<int64_t>(static_cast<uint64_t>(m_Block) * m_BlockSize);
        if (m_Begin == nullptr || offset < 0 || offset + static_cast<int64_t>(N) > m_End - m_Begin)
        {
            SetPosition(position);
            ReadAcrossBlocks(destination, N);
            return;
        }
        m_Current = m_Begin + offset;
        std::memcpy(destination, m_Current, N);
        m_Current += N;
    }

    // The bytes of the current block from the cursor on, which a caller may read at
    // GetInlineBytes() without a check before stepping over them with AdvanceInline.
    // A failed cursor has none, so its reads all take the checked path.
    size_t GetInlineAvailable() const { return m_End > m_Current ? static_cast<size_t>(m_End - m_Current) : 0; }
    const uint8_t* GetInlineBytes() const { return m_Current; }
    void AdvanceInline(size_t size)
    {
        DebugAssert(size <= GetInlineAvailable());
        m_Current += size;
    }

    void ReadAcrossBlocks(void* destination, size_t size);
    void ReadBulk(void* destination, size_t size);
    void Skip(uint64_t count);
    void Align();
    uint64_t End();
    void CheckBounds(uint64_t position, uint64_t size)
    {
        const uint64_t last = position + size;
        // The usual case, decided inline: not failed yet and inside the range and the stream.
        if (!m_OutOfBounds && last >= position && position >= m_RangeStart && last <= m_RangeEnd && m_Provider != nullptr &&
            last <= m_Provider->GetFileLength())
            return;
        CheckBoundsSlow(position, size);
    }
    // A value read from the stream does not fit what remains: log once, deliver zeros from now on.
    void MarkOutOfBounds();

    bool IsOutOfBounds() const { return m_OutOfBounds; }
    // Bytes left in the readable range from the current position.
    uint64_t GetRemaining() const;
    uint64_t GetRangeEnd() const { return m_RangeEnd; }
    CacheReaderBase* GetProvider() const { return m_Provider; }

    void SetResourceImages(ResourceImage* const images[3])
    {
        for (int i = 0; i < 3; ++i)
            m_ResourceImages[i] = images[i];
    }
    ResourceImage* GetResourceImage(int index) const { return m_ResourceImages[index]; }

private:
    template<typename T>
    [[gnu::noinline]] T ReadValueAcrossBlocks()
    {
        T value;
        ReadAcrossBlocks(&value, sizeof(T));
        return value;
    }
    void LockBlock(int block);
    // Restart where the block cannot be kept: unlocks it and starts as Init does.
    void RestartElsewhere(CacheReaderBase& provider, uint64_t position, uint64_t size);
    void CheckBoundsSlow(uint64_t position, uint64_t size);

    uint8_t* m_Current = nullptr;
    uint8_t* m_Begin = nullptr;
    uint8_t* m_End = nullptr;
    // The end of the locked block as the provider handed it out, before any clipping.
    uint8_t* m_BlockEnd = nullptr;
    CacheReaderBase* m_Provider = nullptr;
    int m_Block = -1;
    uint64_t m_BlockSize = 0;
    uint64_t m_RangeStart = 0;
    uint64_t m_RangeEnd = 0;
    bool m_OutOfBounds = false;
    ResourceImage* m_ResourceImages[3] = {nullptr, nullptr, nullptr};
};
