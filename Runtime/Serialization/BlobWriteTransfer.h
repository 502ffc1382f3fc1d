#pragma once
// Lays out in-memory blobs whose pointers are stored as offsets from the pointer's own
// position: each structure is a block pushed at the end of the output, a pointer slot
// holds (target - slot), 8 bytes wide on 64-bit targets, 4 otherwise; 0 means none.

#include <cstdint>
#include <deque>

#include "Runtime/Utilities/dynamic_array.h"

struct BlobOffsetRecord
{
    uint64_t slot;
    uint64_t target;
    uint64_t lengthBefore;
};

class BlobWriteTransfer
{
public:
    BlobWriteTransfer(dynamic_array<uint8_t>& output, int options, int targetPlatform);

    int GetOptions() const { return m_Options; }
    bool HasWideOffsets() const { return m_WideOffsets; }
    bool IsPushPending() const { return m_PushPending; }
    void SetDeduplicate(bool deduplicate) { m_Deduplicate = deduplicate; }

    void PushBlock(size_t size, size_t alignment);
    void PopBlock();
    // Writes plain bytes at the innermost block's write offset.
    void WriteBytes(const void* data, size_t size);
    void WriteOffset(bool hasTarget, BlobOffsetRecord& record, size_t alignment);
    void ShareDuplicate(const BlobOffsetRecord& record, size_t alignment);

private:
    struct Block
    {
        uint64_t start;
        uint64_t writeOffset;
    };

    int m_Options;
    dynamic_array<uint8_t>& m_Output;
    bool m_PushPending = true;
    bool m_Deduplicate = false;
    bool m_WideOffsets;
    std::deque<Block> m_Blocks;
};
