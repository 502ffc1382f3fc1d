/*
 * Serves payloads from one fixed allocation used as a ring, with each block's bookkeeping written
 * just in front of its payload. Allocate first reclaims freed blocks, then picks an offset and
 * lets Take write the header and advance the head. Free only sets a byte in the header, so the
 * tail moves later, when Reclaim next runs.
 */
#include "Runtime/Graphics/AsyncUpload/UploadRingBuffer.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

UploadRingBuffer::UploadRingBuffer(uint64_t capacity, MemLabelId label) : m_Label(label)
{
    capacity = (capacity + 3) & ~uint64_t(3);
    // The three largest 64-bit values wrap to 0 in the rounding and are refused here along with 0.
    if (capacity == 0 || capacity > SIZE_MAX)
        return;
    m_Storage = static_cast<uint8_t*>(NUVRO_MALLOC_NULL(label, size_t(capacity), 16));
    if (m_Storage != nullptr)
        m_Capacity = capacity;
}

UploadRingBuffer::~UploadRingBuffer()
{
    Reclaim();
    if (m_Storage != nullptr)
        NUVRO_FREE(m_Label, m_Storage);
}

uint8_t* UploadRingBuffer::Take(uint64_t offset, uint64_t blockSize)
{
    BlockHeader* header = HeaderAt(offset);
    header->marker = kBlockMarker;
    header->freed = 0;
    header->wrapped = 0;
    header->totalSize = int32_t(blockSize);
    m_Last = offset;
    m_Head = offset + blockSize;
    ++m_BlockCount;
    return m_Storage + offset + kHeaderSize;
}

uint8_t* UploadRingBuffer::Allocate(uint64_t size)
{
    if (m_Storage == nullptr)
        return nullptr;
    // The header stores the size in 31 bits; a larger size would also wrap the rounding.
    if (size > kMaxPayload)
        return nullptr;
    Reclaim();
    const uint64_t blockSize = BlockSize(size);
    if (blockSize > m_Capacity)
        return nullptr;
    if (m_BlockCount == 0)
        return Take(0, blockSize);
    // Head equal to tail while blocks are held means a full ring; it falls to the wrapped case,
    // where no block fits.
    if (m_Head > m_Tail)
    {
        // Live blocks lie in [tail, head): room behind the head, else at the start.
        if (m_Head + blockSize <= m_Capacity)
            return Take(m_Head, blockSize);
        if (blockSize > m_Tail)
            return nullptr;
        // The newest block is reclaimed last, so m_Last still names a held header. With capacity
        // 64 and only [24, 48) held, a 24-byte block would end at 72, so it goes to offset 0.
        HeaderAt(m_Last)->wrapped = 1;
        return Take(0, blockSize);
    }
    // Wrapped: the free room is [head, tail).
    if (m_Head + blockSize > m_Tail)
        return nullptr;
    return Take(m_Head, blockSize);
}

void UploadRingBuffer::Free(uint8_t* payload)
{
    if (payload == nullptr)
        return;
    Assert(payload >= m_Storage + kHeaderSize && payload < m_Storage + m_Capacity);
    BlockHeader* header = reinterpret_cast<BlockHeader*>(payload - kHeaderSize);
    Assert(header->marker == kBlockMarker && header->freed == 0);
    header->freed = 1;
}

void UploadRingBuffer::Reclaim()
{
    while (m_BlockCount != 0)
    {
        const BlockHeader* header = HeaderAt(m_Tail);
        if (header->freed == 0)
            return;
        m_Tail = header->wrapped != 0 ? 0 : m_Tail + uint64_t(header->totalSize);
        --m_BlockCount;
    }
    m_Head = 0;
    m_Tail = 0;
    m_Last = 0;
}

bool UploadRingBuffer::IsEmpty()
{
    Reclaim();
    return m_BlockCount == 0;
}
