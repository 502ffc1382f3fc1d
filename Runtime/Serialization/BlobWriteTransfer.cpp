/*
 * Builds a blob in one growing byte array, where blocks refer to each other by offsets relative to
 * the slot that holds them. PushBlock appends a zeroed block, and WriteBytes and WriteOffset fill
 * the innermost open block from front to back. WriteOffset aims at the place where the next block
 * will start, so the target must be pushed next and with the same alignment. ShareDuplicate can
 * then replace a finished target with an equal earlier run of bytes.
 */
#include "Runtime/Serialization/BlobWriteTransfer.h"

#include <cstring>

#include "Runtime/Logging/LogAssert.h"

namespace
{
const uint64_t kNoTarget = 0xfffff;

uint64_t RoundUpToAlignment(uint64_t value, size_t alignment)
{
    return alignment > 1 ? (value + alignment - 1) / alignment * alignment : value;
}
} // namespace

BlobWriteTransfer::BlobWriteTransfer(dynamic_array<uint8_t>& output, int options, int targetPlatform)
    : m_Options(options), m_Output(output)
{
    // Chooses 8-byte offsets for these targets and 4-byte ones otherwise; block sizes must allow
    // for the same width.
    m_WideOffsets = targetPlatform == 19 || targetPlatform == 24 || targetPlatform == 25 || targetPlatform == -2;
}

void BlobWriteTransfer::PushBlock(size_t size, size_t alignment)
{
    const uint64_t start = RoundUpToAlignment(m_Output.size(), alignment);
    m_Output.resize_zeroed(static_cast<size_t>(start + size), false);
    m_Blocks.push_back({start, 0});
    m_PushPending = false;
}

void BlobWriteTransfer::PopBlock()
{
    AssertMsg(!m_Blocks.empty(), "PopBlock without a block");
    if (!m_Blocks.empty())
        m_Blocks.pop_back();
}

void BlobWriteTransfer::WriteBytes(const void* data, size_t size)
{
    Block& block = m_Blocks.back();
    const uint64_t at = block.start + block.writeOffset;
    AssertMsg(at + size <= m_Output.size(), "Blob write past its block");
    if (at + size <= m_Output.size() && size != 0)
        std::memcpy(m_Output.data() + at, data, size);
    block.writeOffset += size;
}

void BlobWriteTransfer::WriteOffset(bool hasTarget, BlobOffsetRecord& record, size_t alignment)
{
    Block& block = m_Blocks.back();
    const uint64_t slot = block.start + block.writeOffset;
    const uint64_t target = RoundUpToAlignment(m_Output.size(), alignment);
    // With the slot at 8, an output of 20 bytes and alignment 8, the target is 24 and the stored
    // offset 16. Without a target the offset is 0.
    const int64_t offset = hasTarget ? static_cast<int64_t>(target - slot) : 0;
    const size_t width = m_WideOffsets ? 8 : 4;
    if (slot + width <= m_Output.size())
    {
        if (m_WideOffsets)
            std::memcpy(m_Output.data() + slot, &offset, 8);
        else
        {
            const int32_t narrow = static_cast<int32_t>(offset);
            std::memcpy(m_Output.data() + slot, &narrow, 4);
        }
    }
    if (hasTarget)
        record = {slot, target, m_Output.size()};
    else
        record = {kNoTarget, kNoTarget, kNoTarget};
    block.writeOffset += width;
    m_PushPending = hasTarget;
}

void BlobWriteTransfer::ShareDuplicate(const BlobOffsetRecord& record, size_t alignment)
{
    if (!m_Deduplicate || record.target == kNoTarget || record.target == 0 || record.target > m_Output.size())
        return;
    const uint64_t length = m_Output.size() - record.target;
    const uint64_t step = alignment > 0 ? alignment : 1;
    // Stepping by the alignment from 0 keeps a shared target as aligned as the one it replaces.
    for (uint64_t p = 0; p < record.target && p + length <= m_Output.size(); p += step)
    {
        if (std::memcmp(m_Output.data() + p, m_Output.data() + record.target, static_cast<size_t>(length)) != 0)
            continue;
        // Negative when the earlier copy lies before the slot: p 16 and slot 40 give -24.
        const int64_t offset = static_cast<int64_t>(p) - static_cast<int64_t>(record.slot);
        if (m_WideOffsets)
            std::memcpy(m_Output.data() + record.slot, &offset, 8);
        else
        {
            const int32_t narrow = static_cast<int32_t>(offset);
            std::memcpy(m_Output.data() + record.slot, &narrow, 4);
        }
        // Cuts back to the length before alignment, so the padding goes along with the duplicate.
        m_Output.resize_uninitialized(static_cast<size_t>(record.lengthBefore));
        return;
    }
}
