/*
 * Keeps a CPU shadow beside the GPU buffer of each constant buffer, so that uploads happen only
 * after a change. Updates alter the shadow and set a dirty flag; UploadAndBind later sends dirty
 * shadows and binds the buffers that have a binding. MarkInFlight belongs after the draw that uses
 * them, because the next upload relies on it to choose between rewriting a buffer and replacing
 * it. Entries are only appended until Clear, so an index stays valid that long.
 */
#include "Runtime/GfxDevice/opengles/ConstantBufferSetGLES.h"

#include <cstring>

#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr int kConstantBufferUsage = 8;

uint32_t SizeOfKey(ConstantBufferKey key)
{
    // The upper 32 bits of the key are the size in bytes: a key built from 5 and 32 gives 32.
    return uint32_t(key >> 32);
}
}

void ConstantBufferSetGLES::Clear()
{
    for (Entry& entry : m_Entries)
    {
        if (entry.record->buffer != nullptr)
            entry.record->buffer->Release();
        // The eyeVariants pointers refer to records of this same set without owning them, so a
        // record is deleted once, through its own entry.
        NuvroDelete(entry.record, kMemGfxDevice);
    }
    m_Entries.clear();
}

int ConstantBufferSetGLES::Find(ConstantBufferKey key) const
{
    for (size_t i = 0; i < m_Entries.size(); ++i)
        if (m_Entries[i].key == key)
            return int(i);
    return -1;
}

int ConstantBufferSetGLES::FindOrCreate(ConstantBufferKey key, const void* data, uint32_t length)
{
    const uint32_t size = SizeOfKey(key);
    // Data longer than the buffer is cut and shorter data fills only the front: 4 bytes given for
    // a size of 16 copy 4 and leave the other 12 as they were, zero in a new record.
    const uint32_t copied = length < size ? length : size;
    int index = Find(key);
    if (index >= 0)
    {
        Record& record = *m_Entries[size_t(index)].record;
        if (data != nullptr)
        {
            std::memcpy(record.shadow.data(), data, copied);
            // Set without comparing, so finding an existing entry with data causes an upload even
            // when the bytes are the same.
            record.dirty = true;
        }
        return index;
    }
    Record* record = NuvroNew<Record>(kMemGfxDevice);
    record->shadow.resize_initialized(size, 0);
    if (data != nullptr)
        std::memcpy(record->shadow.data(), data, copied);
    record->buffer = DataBufferPoolGLES::Get().Acquire(size, kConstantBufferUsage, false);
    m_Entries.push_back(Entry{key, record});
    return int(m_Entries.size()) - 1;
}

void ConstantBufferSetGLES::SetBindIndex(int index, int binding)
{
    if (IsValidIndex(index) && binding >= 0)
        m_Entries[size_t(index)].record->binding = int16_t(binding);
}

void ConstantBufferSetGLES::MoveBindIndex(int to, int from)
{
    if (!IsValidIndex(to) || !IsValidIndex(from))
        return;
    m_Entries[size_t(to)].record->binding = m_Entries[size_t(from)].record->binding;
    m_Entries[size_t(from)].record->binding = -1;
}

void ConstantBufferSetGLES::ResetBindIndices()
{
    for (Entry& entry : m_Entries)
        entry.record->binding = -1;
}

void ConstantBufferSetGLES::UpdateData(int index, uint32_t offset, const void* data, uint32_t length)
{
    if (!IsValidIndex(index) || data == nullptr)
        return;
    Record& record = *m_Entries[size_t(index)].record;
    // The offset is checked first, so the subtraction cannot wrap, as a sum of two 32-bit values
    // could. For 32 bytes and offset 30, a length of 4 exceeds the 2 that remain.
    if (offset > record.shadow.size() || length > record.shadow.size() - offset)
    {
        ErrorString("Constant buffer update lies outside the buffer");
        return;
    }
    uint8_t* target = record.shadow.data() + offset;
    if (length == 4)
    {
        // Copying into locals reads both words without requiring either pointer to be aligned.
        uint32_t current, wanted;
        std::memcpy(&current, target, 4);
        std::memcpy(&wanted, data, 4);
        if (current == wanted)
            return;
    }
    else if (std::memcmp(target, data, length) == 0)
        return;
    std::memcpy(target, data, length);
    record.dirty = true;
}

void ConstantBufferSetGLES::LinkEyeVariants(uint32_t a, uint32_t b, uint32_t c, uint32_t high)
{
    // The three lookups share one high half, so linked records have equal sizes. UploadAndBind
    // depends on this when it passes the linking entry's key along with a variant's record.
    const int combined = Find(ConstantBufferKey(c) | (ConstantBufferKey(high) << 32));
    const int left = Find(ConstantBufferKey(a) | (ConstantBufferKey(high) << 32));
    const int right = Find(ConstantBufferKey(b) | (ConstantBufferKey(high) << 32));
    if (combined < 0)
        return;
    Record& record = *m_Entries[size_t(combined)].record;
    // A variant that is not found is stored as null, and that eye then falls back to the entry's
    // own record.
    record.eyeVariants[0] = left >= 0 ? m_Entries[size_t(left)].record : nullptr;
    record.eyeVariants[1] = right >= 0 ? m_Entries[size_t(right)].record : nullptr;
}

void ConstantBufferSetGLES::Upload(Record& record, ConstantBufferKey key)
{
    if (!record.dirty)
        return;
    const uint32_t size = SizeOfKey(key);
    if (record.buffer == nullptr || record.buffer->IsInFlight())
    {
        // Never write a buffer the GPU may still read: take a fresh one instead.
        if (record.buffer != nullptr)
            record.buffer->Release();
        record.buffer = DataBufferPoolGLES::Get().Acquire(size, kConstantBufferUsage, false);
    }
    // The whole shadow is sent even for a one-word change, because a buffer just taken from the
    // pool holds none of the earlier bytes.
    record.buffer->Upload(0, size, record.shadow.data());
    record.dirty = false;
}

void ConstantBufferSetGLES::UploadAndBind(ApiLayerGLES& api, int eye, bool skipIdentical)
{
    for (Entry& entry : m_Entries)
    {
        Record* record = entry.record;
        ConstantBufferKey key = entry.key;
        if (eye == 0 || eye == 1)
        {
            if (skipIdentical && record->eyeVariants[0] != nullptr && record->eyeVariants[0] == record->eyeVariants[1])
                continue;
            if (record->eyeVariants[eye] != nullptr)
                record = record->eyeVariants[eye];
        }
        Upload(*record, key);
        // The binding comes from the entry but the buffer from the chosen record, so a variant
        // without a binding of its own can appear here. Unbound entries are still uploaded.
        if (entry.record->binding >= 0)
            api.BindUniformBuffer(entry.record->binding, record->buffer->GetName());
    }
}

void ConstantBufferSetGLES::MarkInFlight()
{
    // Eye variants are bound through the entry that links them, so their buffers are
    // marked too; otherwise one could be rewritten while the GPU still reads it.
    for (Entry& entry : m_Entries)
    {
        // An unbound entry's buffer can still be marked below, as the variant of an entry that is
        // bound.
        if (entry.record->binding < 0)
            continue;
        if (entry.record->buffer != nullptr)
            entry.record->buffer->MarkUsed();
        // Both variants are marked, whichever eye was drawn, since the set does not record the
        // last eye bound.
        for (Record* variant : entry.record->eyeVariants)
            if (variant != nullptr && variant->buffer != nullptr)
                variant->buffer->MarkUsed();
    }
}
