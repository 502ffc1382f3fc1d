/*
 * Suballocates constant buffer data from scratch memory and binds it to shader stages. Bindings
 * are grouped into kinds; the bindings of a kind lie together in one block, and the kind's state
 * says whether that block awaits layout, holds unbound writes, is bound or needs binding again.
 * Adding or resizing a binding makes the layout pending, the first write lays the block out, and
 * binding marks it bound. A write to a bound block moves the kind to a fresh copy, so bytes the
 * GPU may be reading are left alone.
 */
#include "Runtime/GfxDevice/metal/MetalConstantBufferManager.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/metal/MetalScratchBuffer.h"
#include "Runtime/Logging/DebugAssert.h"

namespace
{
// The sum is taken in 64 bits so it cannot wrap before the division. With a multiple of 256, 300
// becomes 512, 256 stays 256 and 0 stays 0.
uint32_t RoundUp(uint64_t value, uint32_t multiple)
{
    return uint32_t((value + multiple - 1) / multiple * multiple);
}
}

// Has to run before the bindings are added: AddBinding compares against these keys to choose the
// kind and does not sort existing bindings again.
void MetalConstantBufferManager::SetBuiltinKeys(ConstantBufferKey drawCallInfo, ConstantBufferKey stereoEyeIndex, ConstantBufferKey stereoGlobals)
{
    m_DrawCallKey = drawCallInfo;
    m_EyeIndexKey = stereoEyeIndex;
    m_StereoGlobalsKey = stereoGlobals;
}

void MetalConstantBufferManager::Reset()
{
    for (Kind& kind : m_Kinds)
        kind = Kind();
    ResetBindings();
}

// Leaves the kinds' buffers, offsets and block sizes alone, so the next layout starts after the
// last block instead of over it.
void MetalConstantBufferManager::ResetBindings()
{
    m_Bindings.clear();
    for (Kind& kind : m_Kinds)
        kind.state = kMetalConstantBufferUnused;
    m_DrawCallBinding = m_EyeIndexBinding = m_StereoGlobalsBinding = -1;
}

int MetalConstantBufferManager::AddBinding(ConstantBufferKey key, uint32_t size, bool shared, int stage, int slot)
{
    DebugAssert(stage >= 0 && stage < kMetalProgramStageCount);
    int index = FindBinding(key);
    // A known key only gains a slot for this stage; its size and kind stay as first added and the
    // layout stays valid.
    if (index >= 0)
    {
        m_Bindings[index].slots[stage] = int16_t(slot);
        return index;
    }
    index = int(m_Bindings.size());
    Binding entry;
    entry.key = key;
    entry.size = size;
    entry.slots[stage] = int16_t(slot);
    // Shared wins over the builtin keys: a builtin key added as shared is not recorded as the draw
    // call or eye index binding.
    if (shared)
        entry.kind = kMetalConstantBufferShared;
    else if (key == m_DrawCallKey || key == m_EyeIndexKey)
    {
        entry.kind = kMetalConstantBufferBuiltin;
        (key == m_DrawCallKey ? m_DrawCallBinding : m_EyeIndexBinding) = index;
    }
    else
    {
        entry.kind = kMetalConstantBufferOrdinary;
        if (key == m_StereoGlobalsKey)
            m_StereoGlobalsBinding = index;
    }
    m_Bindings.push_back(entry);
    // The whole kind is laid out again, in a new block. Values written earlier are not carried
    // over, which is what SaveContents and RestoreContents can bridge.
    m_Kinds[entry.kind].state = kMetalConstantBufferLayoutPending;
    return index;
}

int MetalConstantBufferManager::FindBinding(ConstantBufferKey key) const
{
    for (size_t i = 0; i < m_Bindings.size(); ++i)
    {
        if (m_Bindings[i].key == key)
            return int(i);
    }
    return -1;
}

// Looks up the old keys and gives each binding found its new size; unknown keys are skipped.
void MetalConstantBufferManager::UpdateBindingSizes(const ConstantBufferKey* keys, const uint32_t* sizes, int count)
{
    for (int i = 0; i < count; ++i)
    {
        int index = FindBinding(keys[i]);
        if (index < 0)
            continue;
        Binding& entry = m_Bindings[index];
        // The upper 32 bits of a key hold the size, so the key has to change with it: 0x4000000012
        // resized from 64 to 128 bytes becomes 0x8000000012. Indices into m_Bindings stay valid
        // because the entry keeps its place.
        entry.key = (uint64_t(sizes[i]) << 32) | (entry.key & 0xFFFFFFFFu);
        entry.size = sizes[i];
        m_Kinds[entry.kind].state = kMetalConstantBufferLayoutPending;
    }
}

// baseOffset is where the kind's allocation starts in its buffer, and blockOffset where the
// current block starts inside that allocation.
uint8_t* MetalConstantBufferManager::BlockAddress(const Kind& kind) const
{
    return kind.contents != nullptr ? kind.contents + kind.baseOffset + kind.blockOffset : nullptr;
}

uint8_t* MetalConstantBufferManager::GetBindingContents(int binding)
{
    if (binding < 0 || size_t(binding) >= m_Bindings.size())
        return nullptr;
    uint8_t* block = BlockAddress(m_Kinds[m_Bindings[binding].kind]);
    return block != nullptr ? block + m_Bindings[binding].offset : nullptr;
}

// Makes room for a block of blockSize at blockOffset. If it does not fit, the kind moves to a new
// scratch allocation and blockOffset restarts at 0, so callers have to work out addresses again
// afterwards. False means there is no memory the CPU can write.
bool MetalConstantBufferManager::EnsureCapacity(Kind& kind)
{
    if (kind.buffer != nullptr && uint64_t(kind.blockOffset) + kind.blockSize <= kind.capacity)
        return kind.contents != nullptr;
    if (m_Scratch == nullptr)
        return false;
    kind.usedSize = std::min<uint64_t>(kind.capacity, uint64_t(kind.blockOffset) + kind.blockSize);
    MetalAllocation allocation;
    // Whole chunks leave room for later blocks of the kind; the minimum of 1 makes an empty block
    // ask for one chunk instead of nothing.
    uint32_t size = RoundUp(std::max<uint32_t>(kind.blockSize, 1), kChunkSize);
    if (m_Scratch->Allocate(size, &allocation, kEntryAlignment) == nullptr)
    {
        // Private storage or no memory: the kind has nowhere to write.
        kind.buffer = nullptr;
        kind.contents = nullptr;
        kind.capacity = 0;
        return false;
    }
    kind.buffer = allocation.buffer;
    kind.contents = allocation.contents;
    kind.baseOffset = allocation.offset;
    kind.capacity = allocation.size;
    kind.frameStamp = allocation.frameStamp;
    kind.blockOffset = 0;
    return true;
}

// Steps past the current block before measuring the new one, so earlier draws keep their data.
// With an alignment of 256, bindings of 100 and 300 bytes go to offsets 0 and 256 and the block
// takes 768.
void MetalConstantBufferManager::LayoutKind(int kindIndex)
{
    Kind& kind = m_Kinds[kindIndex];
    kind.blockOffset += kind.blockSize;
    kind.blockSize = 0;
    for (Binding& entry : m_Bindings)
    {
        if (entry.kind != kindIndex)
            continue;
        entry.offset = kind.blockSize;
        kind.blockSize = RoundUp(uint64_t(kind.blockSize) + entry.size, kEntryAlignment);
    }
    EnsureCapacity(kind);
    // Set even when no memory was found; writes and binds then stop at the null address or buffer.
    kind.state = kMetalConstantBufferWritten;
}

// True means bytes were stored. False covers a bad index or range and missing memory, but also
// data equal to what a bound block already holds.
bool MetalConstantBufferManager::WriteConstantBuffer(int binding, uint32_t byteOffset, const void* data, size_t length)
{
    if (binding < 0 || size_t(binding) >= m_Bindings.size())
        return false;
    const Binding& entry = m_Bindings[binding];
    Kind& kind = m_Kinds[entry.kind];
    if (kind.state == kMetalConstantBufferUnused)
        return false;
    // Widened to 64 bits so that a large offset cannot wrap below the size.
    if (uint64_t(byteOffset) + length > entry.size)
        return false;
    if (kind.state == kMetalConstantBufferLayoutPending)
        LayoutKind(entry.kind);
    if (BlockAddress(kind) == nullptr)
        return false;
    if (kind.state == kMetalConstantBufferBound || kind.state == kMetalConstantBufferRebind)
    {
        // Only short writes are compared; a match saves both the copy of the block and a rebind.
        if (length <= 64 && std::memcmp(BlockAddress(kind) + entry.offset + byteOffset, data, length) == 0)
            return false;
        // The GPU may read the block: the new bytes go into a copy of it.
        const uint8_t* previous = BlockAddress(kind);
        // The step forward may move the kind to another buffer, so the old address is taken first.
        kind.blockOffset += kind.blockSize;
        if (!EnsureCapacity(kind))
            return false;
        // The whole block is copied, because the kind's other bindings move with it and need their
        // values at the new place.
        std::memcpy(BlockAddress(kind), previous, kind.blockSize);
        // The block is now unbound, so further writes go straight into it until the next bind: ten
        // writes between two draws cost one copy.
        kind.state = kMetalConstantBufferWritten;
    }
    uint8_t* destination = BlockAddress(kind) + entry.offset + byteOffset;
    if (length == 8)
        std::memcpy(destination, data, 8);
    else if (length == 4)
        std::memcpy(destination, data, 4);
    else
        std::memcpy(destination, data, length);
    return true;
}

void MetalConstantBufferManager::BindEntry(MetalConstantBufferBinder& binder, const Binding& entry, int firstStage, int lastStage)
{
    const Kind& kind = m_Kinds[entry.kind];
    if (kind.buffer == nullptr)
        return;
    for (int stage = firstStage; stage <= lastStage; ++stage)
    {
        // A negative slot means the stage does not use the binding.
        if (entry.slots[stage] >= 0)
            binder.BindConstantBuffer(stage, entry.slots[stage], kind.buffer, kind.baseOffset + kind.blockOffset + entry.offset);
    }
}

void MetalConstantBufferManager::BindAll(MetalConstantBufferBinder& binder)
{
    for (const Binding& entry : m_Bindings)
    {
        // BindBuiltins handles these, since their values can change with each draw.
        if (entry.kind == kMetalConstantBufferBuiltin)
            continue;
        MetalConstantBufferState state = m_Kinds[entry.kind].state;
        if (state == kMetalConstantBufferWritten || state == kMetalConstantBufferRebind)
            BindEntry(binder, entry, 0, kMetalBoundStageCount - 1);
    }
    // States change only after all entries are bound. Marking a kind bound inside the loop above
    // would skip its remaining bindings.
    for (int kind = kMetalConstantBufferOrdinary; kind <= kMetalConstantBufferItems; ++kind)
    {
        if (m_Kinds[kind].state == kMetalConstantBufferWritten || m_Kinds[kind].state == kMetalConstantBufferRebind)
            m_Kinds[kind].state = kMetalConstantBufferBound;
    }
}

void MetalConstantBufferManager::BindBuiltins(MetalConstantBufferBinder& binder)
{
    Kind& kind = m_Kinds[kMetalConstantBufferBuiltin];
    // Unlike BindAll, this lays out a pending kind itself, so the builtins can be bound before
    // anything has been written to them.
    if (kind.state == kMetalConstantBufferLayoutPending)
        LayoutKind(kMetalConstantBufferBuiltin);
    if (kind.state != kMetalConstantBufferWritten && kind.state != kMetalConstantBufferRebind)
        return;
    for (int index : {m_DrawCallBinding, m_EyeIndexBinding})
    {
        if (index >= 0)
            BindEntry(binder, m_Bindings[index], 0, kMetalBoundStageCount - 1);
    }
    kind.state = kMetalConstantBufferBound;
}

void MetalConstantBufferManager::WriteDrawCallConstants(MetalConstantBufferBinder& binder, uint32_t instanceOffset, int instanceCount)
{
    if (m_DrawCallBinding >= 0)
    {
        // A count of 0 or less is passed on as 1.
        const uint32_t values[4] = {instanceOffset, uint32_t(std::max(instanceCount, 1)), 0, 0};
        WriteConstantBuffer(m_DrawCallBinding, 0, values, sizeof(values));
    }
    // Runs without a draw call binding too, as the eye index may need binding. If the values equal
    // those already bound, the state stays bound and nothing is sent.
    BindBuiltins(binder);
}

void MetalConstantBufferManager::BindForComputeStage(MetalConstantBufferBinder& binder, int programStage)
{
    DebugAssert(programStage >= 0 && programStage < kMetalProgramStageCount);
    for (const Binding& entry : m_Bindings)
    {
        const Kind& kind = m_Kinds[entry.kind];
        if (kind.state == kMetalConstantBufferLayoutPending || kind.state == kMetalConstantBufferUnused || kind.buffer == nullptr)
            continue;
        // Slots are looked up under the program stage, but the binder is given stage 0.
        if (entry.slots[programStage] >= 0)
            binder.BindConstantBuffer(0, entry.slots[programStage], kind.buffer, kind.baseOffset + kind.blockOffset + entry.offset);
    }
}

// Points a whole kind at a buffer the caller supplies. The binding's slot, size and key are set
// only when a new entry is made; a reused one just takes the new offset.
void MetalConstantBufferManager::BindExternalBuffer(int stage, int slot, int kindIndex, uint32_t size, const MTLBufferRef& buffer, uint32_t offset)
{
    DebugAssert(stage >= 0 && stage < kMetalProgramStageCount);
    DebugAssert(kindIndex == kMetalConstantBufferPerItem || kindIndex == kMetalConstantBufferItems);
    Binding* reused = nullptr;
    for (Binding& entry : m_Bindings)
    {
        if (entry.slots[stage] != slot)
            continue;
        if (entry.kind == kindIndex)
            reused = &entry;
        else
            entry.slots[stage] = -1;
        break;
    }
    if (reused == nullptr)
    {
        Binding entry;
        entry.key = uint64_t(size) << 32;
        entry.kind = uint8_t(kindIndex);
        entry.size = size;
        entry.slots[stage] = int16_t(slot);
        m_Bindings.push_back(entry);
        reused = &m_Bindings.back();
    }
    Kind& kind = m_Kinds[kindIndex];
    kind.buffer = buffer;
    kind.contents = buffer != nullptr ? static_cast<uint8_t*>(buffer->contents()) : nullptr;
    kind.baseOffset = 0;
    kind.capacity = buffer != nullptr ? uint32_t(buffer->length()) : 0;
    kind.blockOffset = 0;
    // The block spans the whole buffer, so a write after binding finds no room behind it and moves
    // the copy to scratch memory.
    kind.blockSize = kind.capacity;
    kind.state = kMetalConstantBufferWritten;
    reused->offset = offset;
}

// Keeps addresses, not bytes: the blocks have to stay readable until RestoreContents. Pending and
// unused kinds are left out, having no current layout to save.
MetalConstantBufferManager::SavedContents MetalConstantBufferManager::SaveContents() const
{
    SavedContents saved;
    for (int i = 0; i < kMetalConstantBufferKindCount; ++i)
    {
        const Kind& kind = m_Kinds[i];
        if (kind.state == kMetalConstantBufferWritten || kind.state == kMetalConstantBufferBound || kind.state == kMetalConstantBufferRebind)
        {
            saved.block[i] = BlockAddress(kind);
            saved.size[i] = kind.blockSize;
        }
    }
    return saved;
}

void MetalConstantBufferManager::RestoreContents(const SavedContents& saved)
{
    for (int i = 0; i < kMetalConstantBufferKindCount; ++i)
    {
        Kind& kind = m_Kinds[i];
        // A pending kind needs its new block before there is anywhere to copy to.
        if (kind.state == kMetalConstantBufferLayoutPending)
            LayoutKind(i);
        uint8_t* block = BlockAddress(kind);
        // Sizes must match, since the bytes are copied without regard to single bindings. The same
        // address means the block has not moved and needs no copy.
        if (saved.block[i] != nullptr && block != nullptr && block != saved.block[i] && kind.blockSize == saved.size[i])
            std::memcpy(block, saved.block[i], saved.size[i]);
    }
}

void MetalConstantBufferManager::StartFrame()
{
    Kind& ordinary = m_Kinds[kMetalConstantBufferOrdinary];
    // Zero capacity makes the fit test fail, so the ordinary kind starts the frame in a new
    // allocation. The 512 bytes only size that request; the block size returns to 0 so that the
    // first layout begins at offset 0.
    ordinary.capacity = 0;
    ordinary.blockOffset = 0;
    ordinary.blockSize = 512;
    EnsureCapacity(ordinary);
    ordinary.blockSize = 0;
    for (int index : {kMetalConstantBufferShared, kMetalConstantBufferBuiltin})
    {
        // These kinds keep their allocation and continue behind the last block. Zeroing the size
        // stops the next layout from stepping over it twice.
        m_Kinds[index].blockOffset += m_Kinds[index].blockSize;
        m_Kinds[index].blockSize = 0;
    }
    for (int index : {kMetalConstantBufferPerItem, kMetalConstantBufferItems})
        m_Kinds[index] = Kind();
    ResetBindings();
}

void MetalConstantBufferManager::OnCommit()
{
    for (Kind& kind : m_Kinds)
    {
        kind.usedSize = std::min<uint64_t>(kind.capacity, uint64_t(kind.blockOffset) + kind.blockSize);
        // Later blocks have to come from a new allocation, but buffer and contents stay, so
        // current data can still be bound again or copied from.
        kind.capacity = 0;
    }
}

// The data is still good but the encoder's bindings are not. Rebind makes the bind calls send the
// block again, while writes treat it like a bound block and copy it first.
void MetalConstantBufferManager::OnInvalidate()
{
    for (Kind& kind : m_Kinds)
    {
        if (kind.state == kMetalConstantBufferWritten || kind.state == kMetalConstantBufferBound)
            kind.state = kMetalConstantBufferRebind;
    }
}
