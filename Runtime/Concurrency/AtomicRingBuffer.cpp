#include "Runtime/Concurrency/AtomicRingBuffer.h"

#include <cstring>

#include "Runtime/Concurrency/Thread.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Utilities/Word.h"

bool AtomicRingBuffer::Create(int32_t size, MemLabelId label)
{
    Destroy();
    if (size < 8 || (size & (size - 1)) != 0)
    {
        ErrorString(FormatString("AtomicRingBuffer size must be a power of two of at least 8 bytes, got %d", size).c_str());
        return false;
    }
    m_Buffer = static_cast<char*>(AllocateLabeled(size, label, 16, __FILE__, __LINE__));
    m_Size = size;
    m_Label = label;
    m_ReadOffset.store(0);
    m_CommittedOffset.store(0);
    m_ReservedOffset.store(0);
    return true;
}

void AtomicRingBuffer::Destroy()
{
    if (m_Buffer == nullptr)
        return;
    FreeLabeled(m_Buffer, m_Label);
    m_Buffer = nullptr;
    m_Size = 0;
}

void* AtomicRingBuffer::Reserve(int32_t length)
{
    // A message larger than the buffer can never fit (and would overflow the offsets).
    if (m_Buffer == nullptr || length < 0 || length > m_Size - 8)
        return nullptr;
    const int32_t needed = Footprint(length);
    int32_t reserved = m_ReservedOffset.load(std::memory_order_acquire);
    for (;;)
    {
        const int32_t read = m_ReadOffset.load(std::memory_order_acquire);
        if (read - reserved == 1 || (read == 0 && reserved == m_Size - 1))
            return nullptr;
        const int32_t end = reserved + needed;
        if (reserved < read)
        {
            if (end >= read)
                return nullptr;
        }
        else if (end >= m_Size && (end - m_Size) >= read)
        {
            return nullptr;
        }
        if (m_ReservedOffset.compare_exchange_weak(reserved, end & (m_Size - 1), std::memory_order_acq_rel, std::memory_order_acquire))
            break;
    }
    // Offsets and the size are multiples of 4, so the length word never wraps.
    char* slot = m_Buffer + reserved;
    std::memcpy(slot, &length, sizeof(length));
    return slot;
}

void AtomicRingBuffer::CopyIn(int32_t offset, const void* source, int32_t length)
{
    const int32_t first = length < m_Size - offset ? length : m_Size - offset;
    std::memcpy(m_Buffer + offset, source, first);
    if (first < length)
        std::memcpy(m_Buffer, static_cast<const char*>(source) + first, length - first);
}

void AtomicRingBuffer::CopyOut(int32_t offset, void* destination, int32_t length) const
{
    const int32_t first = length < m_Size - offset ? length : m_Size - offset;
    std::memcpy(destination, m_Buffer + offset, first);
    if (first < length)
        std::memcpy(static_cast<char*>(destination) + first, m_Buffer, length - first);
}

void AtomicRingBuffer::Commit(void* slot, const void* source, int32_t payloadOffset, int32_t length)
{
    const int32_t slotOffset = static_cast<int32_t>(static_cast<char*>(slot) - m_Buffer);
    int32_t storedLength;
    std::memcpy(&storedLength, slot, sizeof(storedLength));
    if (source != nullptr && length > 0)
    {
        if (payloadOffset < 0 || payloadOffset > storedLength - length)
            ErrorString(FormatString("AtomicRingBuffer::Commit: %d bytes at offset %d do not fit a message of %d bytes", length, payloadOffset, storedLength).c_str());
        else
            CopyIn((slotOffset + 4 + payloadOffset) & (m_Size - 1), source, length);
    }
    // The slot is published even when its payload was refused, or every later
    // producer would wait for it forever.
    while (m_CommittedOffset.load(std::memory_order_acquire) != slotOffset)
        Thread::Sleep(0.000001);
    m_CommittedOffset.store((slotOffset + Footprint(storedLength)) & (m_Size - 1), std::memory_order_release);
}

int32_t AtomicRingBuffer::PeekSize() const
{
    const int32_t read = m_ReadOffset.load(std::memory_order_relaxed);
    if (read == m_CommittedOffset.load(std::memory_order_acquire))
        return 0;
    int32_t length;
    std::memcpy(&length, m_Buffer + read, sizeof(length));
    return length;
}

bool AtomicRingBuffer::Read(void* destination)
{
    const int32_t read = m_ReadOffset.load(std::memory_order_relaxed);
    if (read == m_CommittedOffset.load(std::memory_order_acquire))
        return false;
    int32_t length;
    std::memcpy(&length, m_Buffer + read, sizeof(length));
    // Exactly the payload: the padding behind it is not the caller's.
    CopyOut((read + 4) & (m_Size - 1), destination, length);
    m_ReadOffset.store((read + Footprint(length)) & (m_Size - 1), std::memory_order_release);
    return true;
}
