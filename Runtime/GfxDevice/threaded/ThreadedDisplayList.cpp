// Display lists: recording copies, calls and the refresh of patched values.

#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/threaded/GfxCommandPayloads.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

namespace
{
// Bytes per element, indexed by patch kind. The texture entry has to equal
// sizeof(GfxTextureBinding): FillPatchValues advances by that size, while GetPatchBlockSize and
// ApplyPatchBlock step by this table.
constexpr uint32_t kPatchElementSizes[kGpuPatchKindCount] = {4, 16, 64, 16, 4};

// Either of the top two bits marks a built-in code. 0xFFFFFFFF has both set too, so it is ruled
// out by name and goes to the property lookup instead.
bool IsBuiltinCode(uint32_t property) { return property != 0xFFFFFFFFu && (property & 0xC0000000u) != 0; }

// The elements of a built-in value (vectors and matrices of the device's block).
const void* BuiltinElements(const BuiltinShaderParams& builtins, uint32_t property, int& count)
{
    // The top two bits choose the table and the low thirty the entry: 0x40000003 is vector 3,
    // 0x80000001 matrix 1. Code 3 has no table and ends as null with a count of zero.
    const uint32_t code = property >> 30;
    const uint32_t index = property & 0x3FFFFFFFu;
    count = 0;
    if (code == 1 && index < kBuiltinVectorCount)
    {
        // Counts the entries from this one to the table's end, so a record that needs several
        // elements can run on into the following ones but not past the last.
        count = int(kBuiltinVectorCount - index);
        return builtins.vectors[index];
    }
    if (code == 2 && index < kBuiltinCameraMatrixCount)
    {
        count = int(kBuiltinCameraMatrixCount - index);
        return &builtins.matrices[index];
    }
    return nullptr;
}
}

// Takes its own copy of the bytes and patch records, so later calls no longer read the recording
// context. The records' positions are offsets into m_Bytes, which ApplyPatchBlock overwrites.
ThreadedDisplayList::ThreadedDisplayList(GfxDeviceClient& client, const GfxRecordingContext& context)
    : m_Client(client)
{
    const uint8_t* bytes = context.stream->GetReadBuffer();
    const uint32_t size = context.stream->GetWritePosition();
    if (size > 0)
        m_Bytes.assign(bytes, bytes + size);
    for (int kind = 0; kind < kGpuPatchKindCount; ++kind)
    {
        m_Patches.records[kind] = context.patches.records[kind];
        m_Patches.totals[kind] = context.patches.totals[kind];
    }
    m_StageFlagsRecorded = context.stageFlagsRecorded;
    std::copy(std::begin(context.stageFlags), std::end(context.stageFlags), std::begin(m_StageFlags));
    m_StencilRefBits = context.stencilRefBits;
}

// Textures and UAVs take one element per record, the other kinds their recorded total. That total
// has to be the sum of max(required, 1) over the records, since FillPatchValues writes that many:
// records needing 1 and 3 elements of 16 bytes take 64.
uint32_t ThreadedDisplayList::GetPatchBlockSize(int kind) const
{
    if (m_Patches.records[kind].empty())
        return 0;
    if (kind == kGpuPatchTexture || kind == kGpuPatchUAV)
        return static_cast<uint32_t>(m_Patches.records[kind].size()) * kPatchElementSizes[kind];
    return m_Patches.totals[kind] * kPatchElementSizes[kind];
}

// Packs one kind's values without gaps, in record order, the order in which ApplyPatchBlock takes
// them apart. The destination must hold GetPatchBlockSize(kind) bytes.
void ThreadedDisplayList::FillPatchValues(const GpuPropertyValues* properties, const BuiltinShaderParams& builtins, int kind, uint8_t* destination) const
{
    const uint32_t elementSize = kPatchElementSizes[kind];
    for (const GpuPatchRecord& record : m_Patches.records[kind])
    {
        if (kind == kGpuPatchTexture)
        {
            // The bind points are written even when no texture is found, so the slot then gets a
            // default TextureID with dimension 0 rather than keeping the previous call's texture.
            GfxTextureBinding binding;
            binding.texture = TextureID();
            binding.bindPoint = int32_t(record.textureIndex);
            binding.samplerBindPoint = int32_t(record.samplerIndex);
            binding.dimension = 0;
            int dimension = 0;
            TextureID texture;
            if (properties != nullptr && !IsBuiltinCode(record.property) && properties->FindTexture(int(record.property), texture, dimension))
            {
                binding.texture = texture;
                binding.dimension = dimension;
            }
            std::memcpy(destination, &binding, sizeof(binding));
            destination += sizeof(binding);
            continue;
        }
        if (kind == kGpuPatchUAV)
        {
            uint32_t handle = 0;
            if (properties == nullptr || !properties->FindBuffer(int(record.property), handle))
                handle = 0;
            std::memcpy(destination, &handle, sizeof(handle));
            destination += sizeof(handle);
            continue;
        }
        // A record that requires zero elements still fills one; ApplyPatchBlock applies the same
        // minimum, which keeps the two in step.
        const int required = std::max<int>(record.required, 1);
        const void* elements = nullptr;
        int available = 0;
        if (IsBuiltinCode(record.property))
            elements = BuiltinElements(builtins, record.property, available);
        else if (properties == nullptr || !properties->FindValues(int(record.property), kind, elements, available))
            elements = nullptr;
        // With 4 vectors required and 2 available, 32 bytes are copied and the loop below fills
        // elements 2 and 3.
        const int copied = elements != nullptr ? std::clamp(available, 0, required) : 0;
        if (copied > 0)
            std::memcpy(destination, elements, size_t(copied) * elementSize);
        // Missing elements are zeros, or identities for matrices.
        for (int i = copied; i < required; ++i)
        {
            uint8_t* element = destination + size_t(i) * elementSize;
            if (kind == kGpuPatchMatrix)
            {
                Matrix4x4f identity;
                identity.SetIdentity();
                std::memcpy(element, &identity, elementSize);
            }
            else
                std::memset(element, 0, elementSize);
        }
        destination += size_t(required) * elementSize;
    }
}

// Patches the recording in place, so the values stay in m_Bytes until the next block of this kind
// replaces them.
void ThreadedDisplayList::ApplyPatchBlock(int kind, const uint8_t* block)
{
    const uint32_t elementSize = kPatchElementSizes[kind];
    for (const GpuPatchRecord& record : m_Patches.records[kind])
    {
        // The check below subtracts instead of adding position and length, so a huge position
        // cannot wrap round and pass. With 110 recorded bytes, 16 at position 100 are refused
        // because only 10 remain.
        const size_t length = kind >= kGpuPatchTexture ? elementSize : size_t(std::max<int>(record.required, 1)) * elementSize;
        // A record that points outside the recording is skipped rather than written past it.
        if (record.position <= m_Bytes.size() && length <= m_Bytes.size() - record.position)
            std::memcpy(m_Bytes.data() + record.position, block, length);
        // Advances past a skipped record's value too, or each later record would receive its
        // neighbour's bytes.
        block += length;
    }
}

// While the client records, the values travel in the stream and m_Bytes is left alone, so two
// calls queued before the first replay each keep their own values. Otherwise the bytes are patched
// and replayed here.
void ThreadedDisplayList::Call(const GpuPropertyValues* properties)
{
    GfxDeviceClient& client = m_Client;
    if (client.IsRecordingCommands())
    {
        // Taken before the command is submitted, because the stream carries a bare pointer and the
        // caller may drop its own reference as soon as this returns.
        AddReference();
        GfxCommandWriter writer = client.Writer();
        writer.WriteCommand<kGfxCmd_DisplayListCall>(this);
        for (int kind = 0; kind < kGpuPatchKindCount; ++kind)
        {
            const uint32_t size = GetPatchBlockSize(kind);
            if (size == 0)
                continue;
            // Neither kind nor size is written with a block, so the reading side depends on the
            // same ascending kind order and on GetPatchBlockSize to find each one.
            uint8_t* block = static_cast<uint8_t*>(writer.ReserveSlot(size, 4));
            FillPatchValues(properties, client.GetBuiltinParams(), kind, block);
        }
        writer.Submit();
    }
    else
    {
        std::vector<uint8_t> block;
        for (int kind = 0; kind < kGpuPatchKindCount; ++kind)
        {
            const uint32_t size = GetPatchBlockSize(kind);
            if (size == 0)
                continue;
            block.resize(size);
            FillPatchValues(properties, client.GetBuiltinParams(), kind, block.data());
            ApplyPatchBlock(kind, block.data());
        }
        client.GetWorker().ReplayDisplayList(*this);
    }
    // The replayed commands change state without passing through the client's own calls, so its
    // context takes over the flags as they stood when recording ended. A list that recorded none
    // leaves them alone.
    if (m_StageFlagsRecorded)
        std::copy(std::begin(m_StageFlags), std::end(m_StageFlags), std::begin(client.GetCurrentContext().stageFlags));
    client.SetStencilRefBits(m_StencilRefBits);
}
