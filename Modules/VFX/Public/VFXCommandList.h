#pragma once
// Keyed command lists: systems record GPU and CPU work as (key, callback, system,
// parameters) while effects update; the list later runs every command in a stable sort by
// key, so that all systems of one layer run step by step in a fixed order. A key is
// (layer << 16) | step.
//
// Payload of one command, from an 8-byte boundary: the callback, the system pointer, a
// uint32 giving the payload offset of the parameter block (0: none), then the parameter
// block at its own alignment. Entries keep payload offsets, not pointers, so the payload
// may move while commands are recorded.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Utilities/dynamic_array.h"

class VFXSystem;
typedef void (*VFXCommandCallback)(VFXSystem* system, const void* parameters);

class VFXCommandList
{
public:
    struct Entry
    {
        uint32_t key;
        uint32_t offset;
    };

    static constexpr size_t kInitialCapacity = 256;
    static constexpr size_t kMinimumGrowth = 8192;

    VFXCommandList();
    ~VFXCommandList();
    VFXCommandList(const VFXCommandList&) = delete;
    VFXCommandList& operator=(const VFXCommandList&) = delete;

    // A command without parameters.
    void Record(uint32_t key, VFXCommandCallback callback, VFXSystem* system);
    // A command with one parameter block, copied into the payload.
    template<typename T>
    void Record(uint32_t key, VFXCommandCallback callback, VFXSystem* system, const T& parameters)
    {
        static_assert(std::is_trivially_copyable_v<T>, "parameters are copied as bytes");
        std::memcpy(AppendParameters(key, callback, system, sizeof(T), alignof(T)), &parameters, sizeof(T));
    }

    // Stable by key as an unsigned number: equal keys keep their recording order.
    void Sort();
    // Sorts, then runs every command in order; the list stays as it is.
    void Execute();
    void Clear();

    size_t GetCommandCount() const { return m_Entries.size(); }
    const Entry& GetEntry(size_t i) const { return m_Entries[i]; }
    size_t GetPayloadSize() const { return m_PayloadSize; }
    size_t GetPayloadCapacity() const { return m_PayloadCapacity; }
    uint32_t GetHighestLayer() const { return m_HighestLayer; }
    bool IsSorted() const { return m_Sorted; }
    // The parameter block of command i in recording order, null without one.
    const void* GetParameters(size_t i) const;
    VFXSystem* GetSystem(size_t i) const;

private:
    // Appends a command's header and room for its parameter block; returns that room.
    void* AppendParameters(uint32_t key, VFXCommandCallback callback, VFXSystem* system, size_t size, size_t alignment);
    void AddEntry(uint32_t key, size_t entryOffset);
    // Room for size bytes at the alignment past the recorded bytes; returns its offset.
    size_t Reserve(size_t alignment, size_t size);
    void Grow(size_t end);

    dynamic_array<Entry> m_Entries;
    uint8_t* m_Payload = nullptr;
    size_t m_PayloadSize = 0;
    size_t m_PayloadCapacity = 0;
    uint32_t m_HighestLayer = 0;
    bool m_Sorted = true;
};

struct VFXIndirectArgsRecord
{
    int32_t kind;
    int32_t a;
    int32_t b;
    int32_t c;
};

class ComputeBuffer;

// The frame's indirect-arguments records: described on the CPU by the systems, turned into
// draw and dispatch arguments on the GPU. Record i of each buffer starts at i x its record
// size (16 bytes in, 16 bytes of GPU counters, 20 bytes of arguments, 8 bytes extra).
class VFXIndirectArgsTable
{
public:
    static constexpr uint32_t kCpuRecordSize = 16;
    static constexpr uint32_t kGpuRecordSize = 16;
    static constexpr uint32_t kArgsRecordSize = 20;
    static constexpr uint32_t kAdditionalRecordSize = 8;

    VFXIndirectArgsTable();
    ~VFXIndirectArgsTable();
    VFXIndirectArgsTable(const VFXIndirectArgsTable&) = delete;
    VFXIndirectArgsTable& operator=(const VFXIndirectArgsTable&) = delete;

    // A new record's index; grows to max(count + 1, count x 2) when full.
    uint32_t Allocate();
    VFXIndirectArgsRecord& GetRecord(uint32_t index) { return reinterpret_cast<VFXIndirectArgsRecord*>(m_CpuRecords)[index]; }
    void Resize(uint32_t capacity);
    void Release(bool freeData, bool freeAdditional);
    void Upload();
    void ResetCount() { m_Count = 0; }
    uint32_t GetCount() const { return m_Count; }
    uint32_t GetCapacity() const { return m_Capacity; }

    // The GPU copy that carries the extra output over a resize (null: not carried).
    typedef void (*CopyWords)(ComputeBuffer* destination, ComputeBuffer* source, uint32_t words);
    void SetCopyFunction(CopyWords copy) { m_CopyWords = copy; }

    ComputeBuffer* GetInputCpuBuffer() const { return m_InputCpuBuffer; }
    ComputeBuffer* GetInputGpuBuffer() const { return m_InputGpuBuffer; }
    ComputeBuffer* GetIndirectArgsBuffer() const { return m_OutputIndirectArgs; }
    ComputeBuffer* GetAdditionalBuffer() const { return m_OutputAdditional; }

private:
    uint32_t m_Count = 0;
    uint32_t m_Capacity = 0;
    float m_GrowthFactor = 2.0f;
    CopyWords m_CopyWords = nullptr;
    uint8_t* m_CpuRecords = nullptr;
    ComputeBuffer* m_InputCpuBuffer = nullptr;
    ComputeBuffer* m_InputGpuBuffer = nullptr;
    ComputeBuffer* m_OutputIndirectArgs = nullptr;
    ComputeBuffer* m_OutputAdditional = nullptr;
};
