#pragma once
// Event attributes: named values sent with an event, laid out like a CPU buffer
// description (capacity elements of stride words), and the copy lists that move values
// between two such layouts or into a structure-of-arrays GPU buffer image.
//
// The name index maps a property name id to a packed word: bits 0-23 the word offset in
// one element, bits 24-31 the value type. A name listed twice keeps its first element.

#include <cstdint>

#include "Runtime/Utilities/HashMap.h"
#include "Runtime/Utilities/dynamic_array.h"

struct VFXCPUBufferDesc;
struct VFXBufferDesc;
class VisualEffectAsset;

inline uint32_t VFXAttributeOffset(uint32_t packed) { return packed & 0xFFFFFFu; }
inline int32_t VFXAttributeType(uint32_t packed) { return static_cast<int32_t>(packed >> 24); }

struct VFXEventCopyRange
{
    uint32_t words;
    uint32_t source;
    uint32_t destination;
};

struct VFXBufferCopyRecord
{
    uint32_t source;
    uint32_t bucket;
    uint32_t structure;
    uint32_t element;
    uint32_t words;
};

struct VFXBufferCopyList
{
    dynamic_array<VFXBufferCopyRecord> records{kMemVFX};
    uint32_t capacity = 0;
};

typedef dynamic_array<VFXEventCopyRange> VFXEventCopyList;

class VFXEventAttributeData
{
public:
    // Layouts of more words are refused: they come from an asset.
    static constexpr uint64_t kMaxWords = 1u << 22;

    VFXEventAttributeData() = default;

    void Reset();
    // Lays the record out from a CPU buffer description: its names, stride and capacity,
    // and its initial data (all zero without any; a short initial data is zero-padded).
    // A description of more than kMaxWords words is refused with an error and gives the
    // empty layout.
    void InitializeFromBufferDesc(const VFXCPUBufferDesc& desc);

    uint32_t GetStride() const { return m_Stride; }
    uint32_t GetCapacity() const { return m_Capacity; }
    dynamic_array<uint32_t>& GetWords() { return m_Words; }
    const dynamic_array<uint32_t>& GetWords() const { return m_Words; }
    // The words of an element, or null when the element is not below capacity.
    uint32_t* GetElement(uint32_t element);
    const uint32_t* GetElement(uint32_t element) const;
    const core::hash_map<int32_t, uint32_t>& GetNameIndex() const { return m_NameIndex; }
    // The packed entry of a name, false when the layout lacks it.
    bool FindName(int32_t nameId, uint32_t& packed) const;

    // The ranges for the names both layouts share, in ascending destination offset, with
    // contiguous runs merged.
    static void BuildEventCopyList(const VFXEventAttributeData& source, const VFXEventAttributeData& destination, VFXEventCopyList& list);
    // Ranges that would read or write past either element are skipped.
    static void ApplyEventCopyList(const VFXEventCopyList& list, const VFXEventAttributeData& source, uint32_t sourceElement,
                                   VFXEventAttributeData& destination, uint32_t destinationElement);
    static void BuildBufferCopyList(const VFXEventAttributeData& source, const VFXBufferDesc& destination, VFXBufferCopyList& list);
    // Records that would read past the source element or write past destinationWordCount
    // are skipped.
    static void ApplyBufferCopyList(const VFXBufferCopyList& list, const VFXEventAttributeData& source, uint32_t sourceElement,
                                    uint32_t* destinationWords, size_t destinationWordCount, uint32_t destinationItem);

private:
    uint32_t m_Stride = 0;
    uint32_t m_Capacity = 0;
    dynamic_array<uint32_t> m_Words{kMemDynamicArray};
    core::hash_map<int32_t, uint32_t> m_NameIndex{kMemHashMap};
};

class VFXEventAttribute
{
public:
    virtual ~VFXEventAttribute() = default;

    // A new attribute owning a new, empty data record.
    static VFXEventAttribute* Create(MemLabelId label);
    // Frees the data the attribute points to (when any), then the attribute.
    static void Destroy(VFXEventAttribute* attribute, MemLabelId label);

    // Lays the data out from the asset's first CPU buffer description (or the empty one).
    void InitializeFromAsset(const VisualEffectAsset& asset);
    VFXEventAttributeData* GetData() const { return m_Data; }
    // Points the attribute at data owned elsewhere (null detaches it).
    void SetData(VFXEventAttributeData* data) { m_Data = data; }

private:
    VFXEventAttributeData* m_Data = nullptr;
};

// The name ids of the events "OnPlay" and "OnStop".
int32_t GetVFXOnPlayEventID();
int32_t GetVFXOnStopEventID();
