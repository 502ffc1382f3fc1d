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
    m_ReadCount.store(0);
    m_CommittedCount.store(0);
    m_ReservedCount.store(0);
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
    uint64_t reserved = m_ReservedCount.load(std::memory_order_acquire);
    for (;;)
    {
        // A read count loaded before the compare-and-swap is at most the present one, so
        // the room worked out from it is at most the present room.
        const uint64_t read = m_ReadCount.load(std::memory_order_acquire);
        if (reserved - read + uint64_t(needed) >= uint64_t(m_Size))
            return nullptr;
        if (m_ReservedCount.compare_exchange_weak(reserved, reserved + uint64_t(needed), std::memory_order_acq_rel, std::memory_order_acquire))
            break;
    }
    // Offsets and the size are multiples of 4, so the length word never wraps.
    char* slot = m_Buffer + OffsetOf(reserved);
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
    // The committed count lies after the read count, which is less than a size behind this
    // slot's count: it reaches this slot's offset only at this slot's own count.
    uint64_t committed;
    while (OffsetOf(committed = m_CommittedCount.load(std::memory_order_acquire)) != slotOffset)
        Thread::Sleep(0.000001);
    m_CommittedCount.store(committed + uint64_t(Footprint(storedLength)), std::memory_order_release);
}

int32_t AtomicRingBuffer::PeekSize() const
{
    const uint64_t read = m_ReadCount.load(std::memory_order_relaxed);
    if (read == m_CommittedCount.load(std::memory_order_acquire))
        return 0;
    int32_t length;
    std::memcpy(&length, m_Buffer + OffsetOf(read), sizeof(length));
    return length;
}

bool AtomicRingBuffer::Read(void* destination)
{
    const uint64_t read = m_ReadCount.load(std::memory_order_relaxed);
    if (read == m_CommittedCount.load(std::memory_order_acquire))
        return false;
    int32_t length;
    std::memcpy(&length, m_Buffer + OffsetOf(read), sizeof(length));
    // Exactly the payload: the padding behind it is not the caller's.
    CopyOut(OffsetOf(read + 4), destination, length);
    m_ReadCount.store(read + uint64_t(Footprint(length)), std::memory_order_release);
    return true;
}
