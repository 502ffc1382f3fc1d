/*
 * Works out from shader constant buffers which properties vary per instance, where they lie and
 * how many instances fit into one draw. The device capabilities have to be updated first, because
 * building a layout reads them to choose between declared and runtime-sized arrays. Build collects
 * properties in sorted order, and the search for merged groups depends on that order. It ends by
 * sorting the list of fetched names, on which the check of a property sheet runs a binary search.
 */
#include "Runtime/GfxDevice/InstancingLayout.h"

#include <algorithm>

#include "Runtime/GfxDevice/BuiltinInstancedArrays.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceServices.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Utilities/Word.h"

namespace
{
// Shared by the whole program. Build bakes parts of it into a layout, while chunk sizing reads the
// flags again at each draw, so layouts have to be rebuilt after an update for the two to agree.
InstancingCaps s_InstancingCaps;
constexpr uint32_t kMaxInstancingBufferBytes = 65536;
}

InstancingCaps& GetInstancingCaps() { return s_InstancingCaps; }

void UpdateInstancingCaps()
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    // Starting from the defaults means that the early returns below leave nothing over from an
    // earlier device.
    s_InstancingCaps = InstancingCaps();
    if (!caps.hasInstancing)
        return;
    s_InstancingCaps.flags = kInstancingSupported;
    // A negative size becomes 0 and a larger one is cut to 65536.
    s_InstancingCaps.maxBufferBytes = uint32_t(std::clamp<int64_t>(caps.maxConstantBufferSize, 0, kMaxInstancingBufferBytes));
    // Prefers the real device and falls back to the current one. With neither, the renderer is -1,
    // which is not in the list, and only the supported flag stays set.
    const GfxDevice* device = GetUncheckedRealGfxDevice();
    if (device == nullptr)
        device = GetUncheckedGfxDevice();
    const int renderer = device != nullptr ? int(device->GetRenderer()) : -1;
    static const int kConstantBufferRenderers[] = {2, 11, 13, 14, 16, 17, 18, 21, 22, 23};
    if (s_InstancingCaps.maxBufferBytes == 0 || std::find(std::begin(kConstantBufferRenderers), std::end(kConstantBufferRenderers), renderer) == std::end(kConstantBufferRenderers))
        return;
    s_InstancingCaps.flags |= kInstancingInConstantBuffers;
    if (renderer == 23)
        return;
    // Renderers in the list that get neither this flag nor the fixed array size draw exactly their
    // instance count, with runtime-sized buffers growing in 2048-byte steps.
    if (renderer == 16 || renderer == 21 || renderer == 22)
        s_InstancingCaps.flags |= kInstancingExactSize;
    if (renderer == 11 || renderer == 17)
    {
        s_InstancingCaps.flags |= kInstancingFixedArraySize;
        s_InstancingCaps.maxRuntimeInstances = caps.maxInstancesForRuntimeArrays;
    }
}

bool IsInstancingSupported() { return (s_InstancingCaps.flags & kInstancingSupported) != 0; }

bool UsesFixedInstancingArraySize()
{
    const uint32_t both = kInstancingInConstantBuffers | kInstancingFixedArraySize;
    return (s_InstancingCaps.flags & both) == both;
}

void InstancingLayout::Reset()
{
    // Starts from what the device allows; Build can only turn it off.
    runtimeSized = (s_InstancingCaps.flags & kInstancingInConstantBuffers) != 0;
    // Doubles as the sign that no array was found and as the start of the minimum taken in Build.
    maxInstances = kUnusable;
    builtinMask = 0;
    mergedGroupMask = 0;
    fallback = nullptr;
    fetch.clear();
    bufferKeys.clear();
    lastProperty.clear();
    properties.clear();
}

// Places one member, keeping `properties` ordered by buffer and then by offset. False means it was
// not added: its type is unsupported, its numbers do not fit, or its place is taken. `builtin` is
// set in either case.
bool InstancingLayout::AddProperty(const char* name, int nameId, int bufferIndex, int type, int rows, int columns, int stride, int offset, int& builtin)
{
    builtin = FindBuiltinInstancedArray(name);
    int format;
    switch (type)
    {
        case 0: format = kInstancedFloat32; break;
        case 1:
        case 5: format = kInstancedInt32; break;
        case 3: format = kInstancedFloat16; break;
        default: return false;
    }
    const int components = rows * columns;
    const int elementSize = format == kInstancedFloat16 ? 2 : 4;
    // A stride of zero means tightly packed elements: four half floats give 8 bytes.
    if (stride == 0)
        stride = elementSize * components;
    // Offsets and strides come from shader data: past what a 16-bit field (and any
    // instancing buffer) holds, the member cannot be placed.
    if (offset < 0 || offset > 0xFFFF || stride <= 0 || stride > 0xFFFF || components <= 0 || components > 255)
        return false;
    // Finds the first entry at or behind the new position, which is both where a duplicate would
    // be and where an insertion keeps the order.
    auto at = std::find_if(properties.begin(), properties.end(), [&](const InstancedProperty& p) {
        return p.bufferIndex > bufferIndex || (p.bufferIndex == bufferIndex && p.offset >= offset);
    });
    // Several sets can declare the same buffer. The first declaration stays, and false keeps Build
    // from recording the member again.
    if (at != properties.end() && at->bufferIndex == bufferIndex && at->offset == offset)
        return false;
    InstancedProperty property;
    // A built-in is stored under the ID of its single-value name, not under the ID that came with
    // the member.
    property.nameId = builtin >= 0 ? GetGfxDeviceServices().getPropertyNameID(GetBuiltinInstancedArray(builtin).singleName) : nameId;
    property.bufferIndex = uint8_t(bufferIndex);
    property.builtinIndex = builtin >= 0 ? uint8_t(builtin) : kNotBuiltinInstancedArray;
    // Matrices get 32, vectors 16 and scalars 0, sharing one byte with the format.
    const int shape = rows > 1 ? 32 : columns != 1 ? 16 : 0;
    property.shapeAndFormat = uint8_t(shape | format);
    property.componentCount = uint8_t(components);
    property.offset = uint16_t(offset);
    property.stride = uint16_t(stride);
    properties.insert(at, property);
    return true;
}

// Marks groups of built-in arrays whose members lie directly behind one another, with equal stride
// and format in the same buffer. It looks only at neighbouring entries, so `properties` must be
// sorted. For a pair of 16-byte members, offsets 0 and 16 merge, while 0 and 32 do not.
void InstancingLayout::FindMergedGroups()
{
    for (size_t i = 0; i < properties.size(); ++i)
    {
        const InstancedProperty& leader = properties[i];
        if (leader.builtinIndex == kNotBuiltinInstancedArray)
            continue;
        const int groupSize = GetBuiltinInstancedArray(leader.builtinIndex).groupSize;
        // Besides skipping built-ins without a group, this keeps the member loop from reading past
        // the end.
        if (groupSize < 2 || properties.size() - i < size_t(groupSize))
            continue;
        bool merges = true;
        for (int k = 1; k < groupSize && merges; ++k)
        {
            const InstancedProperty& previous = properties[i + size_t(k) - 1];
            const InstancedProperty& member = properties[i + size_t(k)];
            merges = member.builtinIndex == leader.builtinIndex + k && member.bufferIndex == previous.bufferIndex &&
                member.stride == previous.stride && member.Format() == previous.Format() && member.offset == previous.End();
        }
        if (!merges)
            continue;
        mergedGroupMask |= 1u << leader.builtinIndex;
        // Moves to the group's last member, and the loop's own increment then steps past it.
        i += size_t(groupSize) - 1;
    }
}

void InstancingLayout::Build(const GpuProgramParamSet* const* sets, int count)
{
    Reset();
    for (int s = 0; s < count; ++s)
    {
        if (sets[s] == nullptr)
            continue;
        for (const GpuConstantBufferParameter& buffer : sets[s]->GetConstantBuffers())
        {
            if (buffer.kind != kGpuConstantBufferInstancing)
                continue;
            if (!buffer.values.empty())
            {
                WarningString(FormatString("Instancing: CB '%s' has non-struct arrays. Ignoring.", buffer.name.c_str()).c_str());
                continue;
            }
            if (buffer.structs.empty())
                continue;
            // One instancing buffer that is not a single struct array of size 2 makes the whole
            // layout use the declared sizes.
            if (runtimeSized && !(buffer.structs.size() == 1 && buffer.structs[0].arraySize == 2))
                runtimeSized = false;
            const uint64_t key = buffer.Key();
            // Buffers with equal keys in different sets share one index, so their members end up
            // in one list.
            auto found = std::find(bufferKeys.begin(), bufferKeys.end(), key);
            if (found == bufferKeys.end())
            {
                // Buffer indices are 8-bit.
                if (bufferKeys.size() >= 255)
                    continue;
                bufferKeys.push_back(key);
                found = bufferKeys.end() - 1;
            }
            const int bufferIndex = int(found - bufferKeys.begin());
            for (const GpuStructParameter& array : buffer.structs)
            {
                if (array.arraySize <= 0)
                {
                    WarningString(FormatString("Instancing: Ignore non-array property '%s' declared in CB '%s'.", array.name.c_str(), buffer.name.c_str()).c_str());
                    continue;
                }
                // The smallest array limits the whole draw: arrays of 128 and 64 allow 64
                // instances.
                maxInstances = std::min(maxInstances, uint32_t(array.arraySize));
                for (const GpuValueParameter& member : array.members)
                {
                    int builtin = -1;
                    // Added in 64 bits so the sum cannot wrap; one too large is passed on as -1,
                    // which AddProperty refuses.
                    const int64_t offset = int64_t(array.index) + member.index;
                    if (!AddProperty(member.name.c_str(), member.nameId, bufferIndex, member.type, member.rows, member.columns, array.structSize,
                            offset > 0x7FFFFFFF ? -1 : int(offset), builtin))
                        continue;
                    // Built-ins are tracked by bit. Other members are recorded with their kind, 2
                    // for matrices, 1 for vectors and 0 for scalars, which CanInstanceSheet
                    // compares with the sheet.
                    if (builtin >= 0)
                        builtinMask |= 1u << builtin;
                    else
                        fetch.push_back({member.nameId, (member.flags & 1) != 0 || member.rows > 1 ? 2 : member.columns != 1 ? 1 : 0});
                }
            }
        }
    }
    if (maxInstances == kUnusable)
        return;
    if (builtinMask != 0)
        FindMergedGroups();

    // -1 stands for a buffer in which no member could be placed; chunk sizing gives it zero bytes.
    lastProperty.assign(bufferKeys.size(), -1);
    for (size_t i = 0; i < properties.size(); ++i)
    {
        int& last = lastProperty[properties[i].bufferIndex];
        // Picks the property that ends furthest, which need not be the one with the highest
        // offset.
        if (last < 0 || properties[i].End() > properties[size_t(last)].End())
            last = int(i);
    }
    if (runtimeSized)
    {
        // The declared size no longer counts here. A negative limit means none, and subtracting
        // one keeps the result apart from the unusable mark.
        maxInstances = s_InstancingCaps.maxRuntimeInstances < 0 ? kUnusable - 1 : uint32_t(s_InstancingCaps.maxRuntimeInstances);
        for (int last : lastProperty)
        {
            if (last < 0)
                continue;
            const InstancedProperty& p = properties[size_t(last)];
            // With 65536 bytes, an offset of 64 and a stride of 80, the room is 65472 bytes, or
            // 818 instances. An offset beyond the buffer leaves no room and gives a maximum of
            // zero, with which nothing is drawn.
            const uint32_t room = s_InstancingCaps.maxBufferBytes > p.offset ? s_InstancingCaps.maxBufferBytes - p.offset : 0;
            maxInstances = std::min(maxInstances, p.stride == 0 ? 0u : room / p.stride);
        }
    }
    // Values outside instancing buffers are shared by all instances. Kind 3 matches no kind that a
    // sheet property may have, so a sheet that sets one of them is refused.
    for (int s = 0; s < count; ++s)
    {
        if (sets[s] == nullptr)
            continue;
        for (const GpuValueParameter& value : sets[s]->GetValueParams())
            fetch.push_back({value.nameId, 3});
        for (const GpuConstantBufferParameter& buffer : sets[s]->GetConstantBuffers())
            if (buffer.kind != kGpuConstantBufferInstancing)
                for (const GpuValueParameter& value : buffer.values)
                    fetch.push_back({value.nameId, 3});
    }
    // Stability matters: instanced entries were added first, so for a name in both groups the
    // removal of duplicates keeps the instanced kind.
    std::stable_sort(fetch.begin(), fetch.end(), [](const InstancingFetchEntry& a, const InstancingFetchEntry& b) { return a.nameId < b.nameId; });
    fetch.erase(std::unique(fetch.begin(), fetch.end(), [](const InstancingFetchEntry& a, const InstancingFetchEntry& b) { return a.nameId == b.nameId; }), fetch.end());
}

// A sheet passes when each of its properties is a single value that the shader either reads per
// instance with the same kind or does not list at all.
bool InstancingLayout::CanInstanceSheet(const GpuPropertyValues& sheet) const
{
    struct Check
    {
        const InstancingLayout* layout;
        bool instanceable;
    } check{this, true};
    sheet.ForEachProperty(
        [](const GpuPropertyValues::Property& property, void* user) {
            Check& c = *static_cast<Check*>(user);
            // After the first refusal the remaining properties are passed over, so the answer
            // cannot turn back to true.
            if (!c.instanceable)
                return;
            // Tested before the lookup, so an array in the sheet rules instancing out even if the
            // shader never reads it.
            if (property.kind > 2 || property.arraySize != 1)
            {
                c.instanceable = false;
                return;
            }
            const dynamic_array<InstancingFetchEntry>& fetch = c.layout->fetch;
            auto found = std::lower_bound(fetch.begin(), fetch.end(), property.nameId,
                [](const InstancingFetchEntry& entry, int nameId) { return entry.nameId < nameId; });
            if (found != fetch.end() && found->nameId == property.nameId && found->kind != property.kind)
                c.instanceable = false;
        },
        &check);
    return check.instanceable;
}
