/*
 * Packs callbacks and their parameter blocks into one growing byte payload, with a small keyed
 * entry per command. Recording appends a header and optional parameters and marks the list
 * unsorted; execution sorts the entries by key, then finds each header through its entry's offset
 * and runs the callback. Entries, headers and parameters are linked by offsets rather than
 * pointers, so that the payload can move when it grows. A separate table hands out record slots
 * and replaces its CPU records and compute buffers together whenever its capacity changes.
 */
#include "Modules/VFX/Public/VFXCommandList.h"

#include <algorithm>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/ComputeBuffer.h"

namespace
{
constexpr size_t kPayloadAlignment = 64;

// A command's header: the callback, the system and the parameter offset word, 20 bytes
// from an 8-byte boundary with nothing after the offset word.
constexpr size_t kSystemAt = sizeof(VFXCommandCallback);
constexpr size_t kParameterOffsetAt = kSystemAt + sizeof(VFXSystem*);
constexpr size_t kHeaderSize = kParameterOffsetAt + sizeof(uint32_t);

// The mask works only for a power of two. With alignment 8, 21 becomes 28 & ~7 = 24, and 24 stays
// 24.
size_t AlignUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

struct CommandHeader
{
    VFXCommandCallback callback;
    VFXSystem* system;
    uint32_t parameterOffset;
};

void WriteHeader(uint8_t* at, VFXCommandCallback callback, VFXSystem* system, uint32_t parameterOffset)
{
    std::memcpy(at, &callback, sizeof(callback));
    std::memcpy(at + kSystemAt, &system, sizeof(system));
    std::memcpy(at + kParameterOffsetAt, &parameterOffset, sizeof(parameterOffset));
}

// The entry holds the payload end before alignment, so the same rounding to 8 as at recording
// finds the header: entry 21 reads from 24. The fields are copied one by one because the struct
// may have tail padding, which the 20 stored bytes lack.
CommandHeader ReadHeader(const uint8_t* payload, uint32_t entryOffset)
{
    const uint8_t* at = payload + AlignUp(entryOffset, 8);
    CommandHeader header;
    std::memcpy(&header.callback, at, sizeof(header.callback));
    std::memcpy(&header.system, at + kSystemAt, sizeof(header.system));
    std::memcpy(&header.parameterOffset, at + kParameterOffsetAt, sizeof(header.parameterOffset));
    return header;
}
} // namespace

VFXCommandList::VFXCommandList() : m_Entries(kMemVFX) {}

VFXCommandList::~VFXCommandList()
{
    if (m_Payload != nullptr)
        NUVRO_FREE(kMemVFX, m_Payload);
}

size_t VFXCommandList::Reserve(size_t alignment, size_t size)
{
    const size_t start = AlignUp(m_PayloadSize, alignment);
    const size_t end = start + size;
    if (end > m_PayloadCapacity)
        Grow(end);
    m_PayloadSize = end;
    return start;
}

// Pointers into the payload, such as those AppendParameters returns, do not survive this call.
// From 256 bytes, an end of 260 gives 256 + max(4, 8192) = 8448.
void VFXCommandList::Grow(size_t end)
{
    // Additive growth: one payload per list, reallocated rarely and by a bounded step. The
    // allocator extends the block in place where it can, so that a long list is not copied
    // at every step.
    const size_t capacity = m_PayloadCapacity == 0 ? std::max(kInitialCapacity, end) : m_PayloadCapacity + std::max(end - m_PayloadCapacity, kMinimumGrowth);
    m_Payload = static_cast<uint8_t*>(ReallocateLabeled(m_Payload, capacity, kPayloadAlignment, kMemVFX, kAllocateOptionNone, "", __LINE__));
    m_PayloadCapacity = capacity;
}

void VFXCommandList::AddEntry(uint32_t key, size_t entryOffset)
{
    // The layer is the key's upper 16 bits: key 0x10000 is layer 1, key 0xFFFF still layer 0.
    m_HighestLayer = std::max(m_HighestLayer, key >> 16);
    m_Entries.push_back({key, static_cast<uint32_t>(entryOffset)});
    m_Sorted = false;
}

void VFXCommandList::Record(uint32_t key, VFXCommandCallback callback, VFXSystem* system)
{
    const size_t entryOffset = m_PayloadSize;
    const size_t start = Reserve(8, kHeaderSize);
    WriteHeader(m_Payload + start, callback, system, 0);
    AddEntry(key, entryOffset);
}

// The returned block has to be filled before the next recording into this list, which may move the
// payload. From size 21 with a 4-byte block, the header goes to 24, the parameters to 44 and the
// end to 48, while the entry keeps 21.
void* VFXCommandList::AppendParameters(uint32_t key, VFXCommandCallback callback, VFXSystem* system, size_t size, size_t alignment)
{
    const size_t entryOffset = m_PayloadSize;
    const size_t headerStart = AlignUp(entryOffset, 8);
    const size_t parameterStart = AlignUp(headerStart + kHeaderSize, alignment);
    if (parameterStart + size <= m_PayloadCapacity)
        m_PayloadSize = parameterStart + size;
    else
    {
        // The header and the parameters are appended one after the other, each growing the
        // payload when it does not fit.
        Reserve(8, kHeaderSize);
        Reserve(alignment, size);
    }
    // Written once the payload has its final address, since either Reserve may have moved it.
    WriteHeader(m_Payload + headerStart, callback, system, static_cast<uint32_t>(parameterStart));
    AddEntry(key, entryOffset);
    return m_Payload + parameterStart;
}

void VFXCommandList::Sort()
{
    if (m_Sorted)
        return;
    // Stability keeps commands with equal keys in recording order.
    std::stable_sort(m_Entries.begin(), m_Entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    m_Sorted = true;
}

void VFXCommandList::Execute()
{
    Sort();
    // A callback may record into another list, never into the one that runs.
    for (size_t i = 0; i < m_Entries.size(); ++i)
    {
        const CommandHeader header = ReadHeader(m_Payload, m_Entries[i].offset);
        // Offset 0 can stand for no parameters because a block follows a 20-byte header and so
        // cannot start at 0.
        header.callback(header.system, header.parameterOffset != 0 ? m_Payload + header.parameterOffset : nullptr);
    }
}

void VFXCommandList::Clear()
{
    // The payload block and its capacity stay allocated for the next recording.
    m_Entries.clear();
    m_PayloadSize = 0;
    m_HighestLayer = 0;
    m_Sorted = true;
}

const void* VFXCommandList::GetParameters(size_t i) const
{
    const CommandHeader header = ReadHeader(m_Payload, m_Entries[i].offset);
    return header.parameterOffset != 0 ? m_Payload + header.parameterOffset : nullptr;
}

VFXSystem* VFXCommandList::GetSystem(size_t i) const
{
    return ReadHeader(m_Payload, m_Entries[i].offset).system;
}

VFXIndirectArgsTable::VFXIndirectArgsTable() = default;

VFXIndirectArgsTable::~VFXIndirectArgsTable()
{
    Release(true, true);
}

uint32_t VFXIndirectArgsTable::Allocate()
{
    // The count plus one keeps growth going where the factor alone adds no slot: from 0, the
    // product is 0, so the capacity becomes 1.
    if (m_Count == m_Capacity)
        Resize(std::max(m_Count + 1, static_cast<uint32_t>(float(m_Count) * m_GrowthFactor)));
    return m_Count++;
}

// Pointers to the old buffers end here. CPU records up to the smaller of count and capacity are
// carried over and the rest start as zero; the new input buffer receives them only at the next
// Upload.
void VFXIndirectArgsTable::Resize(uint32_t capacity)
{
    if (capacity == m_Capacity)
        return;
    delete m_InputCpuBuffer;
    delete m_InputGpuBuffer;
    delete m_OutputIndirectArgs;
    m_InputCpuBuffer = m_InputGpuBuffer = m_OutputIndirectArgs = nullptr;
    const uint32_t kept = std::min(m_Count, capacity);
    m_Capacity = capacity;

    uint8_t* records = static_cast<uint8_t*>(NUVRO_MALLOC_ALIGNED(kMemVFX, size_t(capacity) * kCpuRecordSize + 16, 16));
    std::memset(records, 0, size_t(capacity) * kCpuRecordSize);
    if (m_CpuRecords != nullptr)
    {
        std::memcpy(records, m_CpuRecords, size_t(kept) * kCpuRecordSize);
        NUVRO_FREE(kMemVFX, m_CpuRecords);
    }
    m_CpuRecords = records;
    m_InputCpuBuffer = new ComputeBuffer(capacity, kCpuRecordSize, kComputeBufferDefault);
    m_InputGpuBuffer = new ComputeBuffer(capacity, kGpuRecordSize, kComputeBufferRaw);

    // The extra output keeps its contents across growth; the arguments are rebuilt each frame.
    ComputeBuffer* additional = new ComputeBuffer(uint64_t(capacity) * 2, 4, kComputeBufferRaw);
    // One zero block fills both outputs, so it is sized by the argument records and has to cover
    // the additional ones too.
    dynamic_array<uint8_t> zeros(size_t(capacity) * kArgsRecordSize, uint8_t(0), kMemTempAlloc);
    additional->SetData(zeros.data(), size_t(capacity) * kAdditionalRecordSize, 0);
    if (m_OutputAdditional != nullptr)
    {
        if (m_CopyWords != nullptr)
            m_CopyWords(additional, m_OutputAdditional, uint32_t(m_OutputAdditional->GetCount()));
        delete m_OutputAdditional;
    }
    m_OutputAdditional = additional;
    m_OutputIndirectArgs = new ComputeBuffer(uint64_t(capacity) * 5, 4, kComputeBufferIndirectArguments);
    m_OutputIndirectArgs->SetData(zeros.data(), zeros.size(), 0);
}

// Either flag can keep its storage allocated, but capacity and count drop to 0 in each case, so
// the next Allocate goes through Resize again.
void VFXIndirectArgsTable::Release(bool freeData, bool freeAdditional)
{
    if (freeData && m_CpuRecords != nullptr)
    {
        NUVRO_FREE(kMemVFX, m_CpuRecords);
        m_CpuRecords = nullptr;
    }
    delete m_InputCpuBuffer;
    delete m_InputGpuBuffer;
    delete m_OutputIndirectArgs;
    m_InputCpuBuffer = m_InputGpuBuffer = m_OutputIndirectArgs = nullptr;
    if (freeAdditional)
    {
        delete m_OutputAdditional;
        m_OutputAdditional = nullptr;
    }
    m_Capacity = 0;
    m_Count = std::min(m_Count, m_Capacity);
}

void VFXIndirectArgsTable::Upload()
{
    if (m_CpuRecords != nullptr && m_InputCpuBuffer != nullptr && m_Count != 0)
        m_InputCpuBuffer->SetData(m_CpuRecords, size_t(m_Count) * kCpuRecordSize, 0);
}
