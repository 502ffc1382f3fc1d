#pragma once
// The device's constant buffers: a shadow copy of every uniform block the programs use,
// keyed by constant-buffer id (low 32 bits) and size in bytes (high 32 bits), uploaded to
// its uniform buffer before a draw only when the shadow changed.

#include <cstdint>
#include <deque>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Utilities/dynamic_array.h"

class ApiLayerGLES;
class DataBufferGLES;

inline ConstantBufferKey MakeConstantBufferKeyGLES(uint32_t id, uint32_t size)
{
    return ConstantBufferKey(id) | (ConstantBufferKey(size) << 32);
}

class ConstantBufferSetGLES
{
public:
    struct Record
    {
        Record* eyeVariants[2] = {nullptr, nullptr};  // per stereo eye, when linked
        dynamic_array<uint8_t> shadow;
        DataBufferGLES* buffer = nullptr;
        int16_t binding = -1;
        bool dirty = true;
    };

    ConstantBufferSetGLES() = default;
    ~ConstantBufferSetGLES() { Clear(); }
    ConstantBufferSetGLES(const ConstantBufferSetGLES&) = delete;
    ConstantBufferSetGLES& operator=(const ConstantBufferSetGLES&) = delete;

    // Frees every record; the data buffers go back to the pool.
    void Clear();
    // The index of the key's entry, made (zeroed, or copied from data) on first use; data
    // given for an existing entry replaces its shadow.
    int FindOrCreate(ConstantBufferKey key, const void* data, uint32_t length);
    int Find(ConstantBufferKey key) const;
    void SetBindIndex(int index, int binding);
    // The first entry takes the binding of the second, which becomes unbound.
    void MoveBindIndex(int to, int from);
    void ResetBindIndices();
    // Copies and marks dirty only when the bytes differ; writes outside the shadow are refused.
    void UpdateData(int index, uint32_t offset, const void* data, uint32_t length);
    // The entry (c, high) gets the entries (a, high) and (b, high) as its eye variants.
    void LinkEyeVariants(uint32_t a, uint32_t b, uint32_t c, uint32_t high);
    // Eye 0 or 1 uses that eye's variant where linked, eye 2 the entries themselves. With
    // skipIdentical an entry whose two variants are one record is left out.
    void UploadAndBind(ApiLayerGLES& api, int eye, bool skipIdentical);
    // The GPU reads the bound buffers in this frame.
    void MarkInFlight();

    int GetCount() const { return int(m_Entries.size()); }
    ConstantBufferKey GetKey(int index) const { return m_Entries[size_t(index)].key; }
    const Record& GetRecord(int index) const { return *m_Entries[size_t(index)].record; }

private:
    struct Entry
    {
        ConstantBufferKey key;
        Record* record;
    };
    static void Upload(Record& record, ConstantBufferKey key);
    bool IsValidIndex(int index) const { return index >= 0 && index < int(m_Entries.size()); }

    std::deque<Entry> m_Entries;
};
