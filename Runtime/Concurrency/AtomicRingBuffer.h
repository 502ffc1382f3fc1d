#pragma once
// Ring buffer of variable-size messages: any number of producers, one consumer.
// Layout: each message is a 4-byte length followed by its payload, padded to a
// multiple of 4 bytes. The read, committed and reserved positions are 64-bit counts of
// bytes that only grow; a byte's offset in the buffer is its count modulo the
// (power-of-two) size. A producer reserves a slot, fills it and commits it; commits
// become visible to the consumer in reservation order. The buffer never fills up
// completely: the reserved count stays less than the read count plus the size, so equal
// counts always mean empty. Counts that never wrap also mean a producer's compare-and-swap
// cannot succeed on a reserved count the ring has come round to again: its room was
// worked out from a read count of that same lap or later.

#include <atomic>
#include <cstdint>

#include "Runtime/Memory/MemoryLabels.h"

class AtomicRingBuffer
{
public:
    AtomicRingBuffer() = default;
    ~AtomicRingBuffer() { Destroy(); }
    AtomicRingBuffer(const AtomicRingBuffer&) = delete;
    AtomicRingBuffer& operator=(const AtomicRingBuffer&) = delete;

    // size: a power of two of at least 8 bytes. False (with an error) otherwise.
    bool Create(int32_t size, MemLabelId label = kMemThread);
    void Destroy();

    // The slot of a message of `length` payload bytes, or null when it does not fit;
    // the producer decides whether to drop or retry.
    void* Reserve(int32_t length);
    // Copies `length` bytes of `source` (when given) to the slot's payload at
    // `payloadOffset`, then publishes the slot once every earlier slot is published.
    void Commit(void* slot, const void* source, int32_t payloadOffset, int32_t length);

    // Consumer side. PeekSize is 0 when empty; Read copies the next message's payload
    // (PeekSize bytes) and returns false when empty.
    int32_t PeekSize() const;
    bool Read(void* destination);

    int32_t GetSize() const { return m_Size; }

private:
    static int32_t Footprint(int32_t length) { return (length + 7) & ~3; }
    void CopyIn(int32_t offset, const void* source, int32_t length);
    void CopyOut(int32_t offset, void* destination, int32_t length) const;
    int32_t OffsetOf(uint64_t count) const { return static_cast<int32_t>(count & uint64_t(m_Size - 1)); }

    char* m_Buffer = nullptr;
    int32_t m_Size = 0;
    MemLabelId m_Label{kMemThreadId};
    std::atomic<uint64_t> m_ReadCount{0};
    std::atomic<uint64_t> m_CommittedCount{0};
    std::atomic<uint64_t> m_ReservedCount{0};
};
