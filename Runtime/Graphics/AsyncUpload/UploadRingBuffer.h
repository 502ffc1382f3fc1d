#pragma once
// UploadRingBuffer: one block of memory handed out front to back to the upload manager's
// reads, released in any order and reclaimed oldest first.
//
// Layout of one allocation, at a multiple of 4 from the block's start:
//   uint16 marker 0xABCD | uint8 freed | uint8 wrapped | int32 total size | payload
// The total size counts the 8-byte header and is the payload rounded up to a multiple of
// 4 plus 8. A block's wrapped byte is set when the block after it had to start again at
// the beginning of the buffer, so reclaiming knows to jump back there. The owner guards
// the buffer with its own lock.

#include <cstddef>
#include <cstdint>

#include "Runtime/Memory/MemoryLabels.h"

class UploadRingBuffer
{
public:
    static constexpr uint16_t kBlockMarker = 0xABCD;
    static constexpr uint32_t kHeaderSize = 8;

    // Capacity rounded up to a multiple of 4; IsValid is false when the memory could not
    // be had.
    UploadRingBuffer(uint64_t capacity, MemLabelId label);
    ~UploadRingBuffer();
    UploadRingBuffer(const UploadRingBuffer&) = delete;
    UploadRingBuffer& operator=(const UploadRingBuffer&) = delete;

    bool IsValid() const { return m_Storage != nullptr; }
    uint64_t GetCapacity() const { return m_Capacity; }
    // The largest payload one block holds: its total size must fit the header's int32.
    static constexpr uint64_t kMaxPayload = uint64_t(INT32_MAX) - kHeaderSize - 3;
    // The bytes a payload of `size` takes, header included (for sizes up to kMaxPayload).
    static uint64_t BlockSize(uint64_t size) { return kHeaderSize + ((size + 3) & ~uint64_t(3)); }

    // The payload, or null when no contiguous room is left or the size is above kMaxPayload.
    uint8_t* Allocate(uint64_t size);
    // Marks the block freed; its room comes back once every older block is freed too.
    void Free(uint8_t* payload);
    // Moves the oldest end over freed blocks; an emptied buffer starts again at its start.
    void Reclaim();
    // No live block after reclaiming.
    bool IsEmpty();

private:
    struct BlockHeader
    {
        uint16_t marker;
        uint8_t freed;
        uint8_t wrapped;
        int32_t totalSize;
    };
    BlockHeader* HeaderAt(uint64_t offset) { return reinterpret_cast<BlockHeader*>(m_Storage + offset); }
    uint8_t* Take(uint64_t offset, uint64_t blockSize);

    MemLabelId m_Label;
    uint8_t* m_Storage = nullptr;
    uint64_t m_Capacity = 0;
    uint64_t m_Head = 0;      // where the next block goes
    uint64_t m_Tail = 0;      // the oldest block still held
    uint64_t m_Last = 0;      // the newest block, whose wrapped byte a wrap sets
    uint32_t m_BlockCount = 0; // blocks not reclaimed yet, freed or not
};
