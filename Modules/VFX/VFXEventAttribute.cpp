/*
 * Holds event attribute records as flat arrays of 32-bit words, with a map from name to packed
 * type and offset, and copies records between layouts. A buffer description sets up the storage;
 * the build functions then match two layouts by name into a list of word ranges, and the apply
 * functions replay that list for single elements without looking names up again. Ranges are
 * checked against the current strides and sizes when applied, so one that does not fit is skipped.
 * An owning wrapper ties one such storage to an asset's first CPU buffer.
 */
#include "Modules/VFX/Public/VFXEventAttribute.h"

#include <algorithm>
#include <cstring>

#include "Modules/VFX/Public/VisualEffectAsset.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/Word.h"

void VFXEventAttributeData::Reset()
{
    m_Stride = 0;
    m_Capacity = 0;
    m_Words.clear();
    m_NameIndex.clear();
}

void VFXEventAttributeData::InitializeFromBufferDesc(const VFXCPUBufferDesc& desc)
{
    m_NameIndex.clear();
    m_Words.clear();
    m_Stride = 0;
    m_Capacity = 0;
    // The product is taken in 64 bits because 32 bits can wrap: 0x10000 times 0x10000 would be 0
    // and pass the test. The members are already cleared, so a refusal leaves an empty layout.
    if (uint64_t(desc.stride) * desc.capacity > kMaxWords)
    {
        ErrorString(FormatString("VFX CPU buffer of %u records of %u words is too large; it is left empty", desc.capacity, desc.stride).c_str());
        return;
    }
    // The type goes into the upper 8 bits and the word offset into the lower 24: type 1 at offset
    // 3 packs to 0x01000003. A name that comes twice keeps its first entry.
    for (const VFXLayoutElementDesc& element : desc.layout)
        m_NameIndex.insert(element.name, (uint32_t(element.type) << 24) | (element.offset.element & 0xFFFFFFu));
    m_Stride = desc.stride;
    m_Capacity = desc.capacity;
    const size_t words = size_t(m_Stride) * m_Capacity;
    m_Words.resize_initialized(words, 0u);
    // Initial data may be shorter or longer than the storage: missing words stay 0 and extra ones
    // are dropped.
    const size_t initial = std::min(words, desc.initialData.size());
    if (initial != 0)
        std::memcpy(m_Words.data(), desc.initialData.data(), initial * sizeof(uint32_t));
}

uint32_t* VFXEventAttributeData::GetElement(uint32_t element)
{
    if (element >= m_Capacity || m_Stride == 0)
        return nullptr;
    return m_Words.data() + size_t(element) * m_Stride;
}

const uint32_t* VFXEventAttributeData::GetElement(uint32_t element) const
{
    return const_cast<VFXEventAttributeData*>(this)->GetElement(element);
}

bool VFXEventAttributeData::FindName(int32_t nameId, uint32_t& packed) const
{
    auto it = m_NameIndex.find(nameId);
    if (it == m_NameIndex.end())
        return false;
    packed = it->second;
    return true;
}

void VFXEventAttributeData::BuildEventCopyList(const VFXEventAttributeData& source, const VFXEventAttributeData& destination, VFXEventCopyList& list)
{
    list.clear();
    // Works on a copy of the destination's names and takes out the one with the lowest destination
    // offset each time, because a hash map has no useful order and merging needs neighbours to
    // come one after the other.
    core::hash_map<int32_t, uint32_t> remaining(destination.m_NameIndex);
    while (!remaining.empty())
    {
        auto picked = remaining.begin();
        for (auto it = remaining.begin(); it != remaining.end(); ++it)
            if (VFXAttributeOffset(it->second) < VFXAttributeOffset(picked->second))
                picked = it;
        uint32_t sourceEntry;
        if (source.FindName(picked->first, sourceEntry))
        {
            const uint32_t words = VFXValueType::GetWordCountQuiet(VFXAttributeType(sourceEntry));
            const uint32_t from = VFXAttributeOffset(sourceEntry);
            const uint32_t to = VFXAttributeOffset(picked->second);
            if (words != 0)
            {
                // Extends the last range when both sides continue it: {1, 0, 4} followed by 3
                // words from 1 to 5 becomes {4, 0, 4}. A gap on either side starts a new range.
                if (!list.empty() && list.back().source + list.back().words == from && list.back().destination + list.back().words == to)
                    list.back().words += words;
                else
                    list.push_back({words, from, to});
            }
        }
        remaining.erase(picked);
    }
}

void VFXEventAttributeData::ApplyEventCopyList(const VFXEventCopyList& list, const VFXEventAttributeData& source, uint32_t sourceElement,
                                               VFXEventAttributeData& destination, uint32_t destinationElement)
{
    const uint32_t* from = source.GetElement(sourceElement);
    uint32_t* to = destination.GetElement(destinationElement);
    if (from == nullptr || to == nullptr)
        return;
    for (const VFXEventCopyRange& range : list)
    {
        // The sums are 64-bit so that a large offset cannot wrap back below the stride.
        if (uint64_t(range.source) + range.words > source.m_Stride || uint64_t(range.destination) + range.words > destination.m_Stride)
            continue;
        std::memcpy(to + range.destination, from + range.source, range.words * sizeof(uint32_t));
    }
}

void VFXEventAttributeData::BuildBufferCopyList(const VFXEventAttributeData& source, const VFXBufferDesc& destination, VFXBufferCopyList& list)
{
    list.records.clear();
    list.capacity = destination.capacity;
    for (const VFXLayoutElementDesc& element : destination.layout)
    {
        uint32_t sourceEntry;
        if (!source.FindName(element.name, sourceEntry))
            continue;
        // The source's type decides the word count; the destination contributes only the place.
        const uint32_t words = VFXValueType::GetWordCountQuiet(VFXAttributeType(sourceEntry));
        if (words == 0)
            continue;
        list.records.push_back({VFXAttributeOffset(sourceEntry), element.offset.bucket, element.offset.structure, element.offset.element, words});
    }
}

void VFXEventAttributeData::ApplyBufferCopyList(const VFXBufferCopyList& list, const VFXEventAttributeData& source, uint32_t sourceElement,
                                                uint32_t* destinationWords, size_t destinationWordCount, uint32_t destinationItem)
{
    const uint32_t* from = source.GetElement(sourceElement);
    if (from == nullptr)
        return;
    for (const VFXBufferCopyRecord& record : list.records)
    {
        // Bucket start, then item, then word: bucket 2, capacity 100, item 5, structure 3 and
        // element 1 give 200 + 15 + 1 = 216.
        const uint64_t to = uint64_t(record.bucket) * list.capacity + uint64_t(destinationItem) * record.structure + record.element;
        if (uint64_t(record.source) + record.words > source.m_Stride || to + record.words > destinationWordCount)
            continue;
        std::memcpy(destinationWords + to, from + record.source, record.words * sizeof(uint32_t));
    }
}

VFXEventAttribute* VFXEventAttribute::Create(MemLabelId)
{
    VFXEventAttribute* attribute = new VFXEventAttribute();
    attribute->m_Data = new VFXEventAttributeData();
    return attribute;
}

// Undoes both allocations of Create, the data before its owner. Null is accepted, and the label is
// not used.
void VFXEventAttribute::Destroy(VFXEventAttribute* attribute, MemLabelId)
{
    if (attribute == nullptr)
        return;
    delete attribute->m_Data;
    attribute->m_Data = nullptr;
    delete attribute;
}

void VFXEventAttribute::InitializeFromAsset(const VisualEffectAsset& asset)
{
    if (m_Data == nullptr)
        return;
    m_Data->Reset();
    const dynamic_array<VFXCPUBufferDesc>& buffers = asset.GetInfos().m_CPUBuffers;
    // An asset without CPU buffers gets a default description in place of the first buffer.
    m_Data->InitializeFromBufferDesc(buffers.empty() ? VFXCPUBufferDesc() : buffers[0]);
}

// Looked up at each call: the name registry may be reset between runs.
int32_t GetVFXOnPlayEventID()
{
    return GetPropertyNameID("OnPlay");
}

int32_t GetVFXOnStopEventID()
{
    return GetPropertyNameID("OnStop");
}
