#pragma once
// The flat, typed store of shader property values: floats, vectors, matrices, textures
// and buffers keyed by property name id.
//
// Properties are kept sorted by type: those of type t have the indices begin[t] up to
// begin[t+1]. Names and descriptors are two parallel arrays; every descriptor holds the
// byte offset of the property's value block (bits 0-19), its array size (bits 20-29), a
// gamma-colour bit (30) and a texture-companion bit (31). Value blocks are appended to
// one byte buffer in creation order and never move, so offsets stay valid.
//
// Flat copy (little-endian, no padding), value bytes + 8n + 32 bytes for n properties:
//   int32 begin[0..5] | int32 names[n] | uint32 descriptors[n] | value bytes |
//   int32 hash | int32 layout hash

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/GfxDevice/GpuValuesChangeLog.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Shaders/TextureProperty.h"
#include "Runtime/Utilities/dynamic_array.h"

struct ShaderVectorPropertiesView;

enum ShaderPropertyType
{
    kShaderPropFloat = 0,
    kShaderPropVector = 1,
    kShaderPropMatrix = 2,
    kShaderPropTexture = 3,
    kShaderPropBuffer = 4,
    kShaderPropTypeCount = 5,
};

enum ShaderPropertyFlags
{
    kShaderPropertyGammaColor = 1 << 0, // the value is an sRGB colour
    kShaderPropertyAlwaysAdd = 1 << 1,  // add a new property without searching
};

enum
{
    kShaderPropertyMaxArraySize = 1023,
    kShaderPropertyMaxValueBytes = 1 << 20,
};

typedef uint32_t PropertyDescriptor;

namespace ShaderPropertyDescriptor
{
inline constexpr uint32_t kOffsetMask = 0xFFFFFu;
inline constexpr uint32_t kGammaBit = 1u << 30;
inline constexpr uint32_t kCompanionBit = 1u << 31;
inline uint32_t Offset(PropertyDescriptor d) { return d & kOffsetMask; }
inline int ArraySize(PropertyDescriptor d) { return int((d >> 20) & 0x3FFu); }
}

// Bytes of one element of a property type; 0 for types above 4.
size_t GetShaderPropertyElementSize(int type);

// A texture as a description gives it, whole.
struct ShaderTextureDescription
{
    ShaderTextureID textureID = 0;
    int32_t dimension = kShaderTexDimNone;
    int32_t value = 0;
    uint8_t flag = 0;
    Vector4f texelSize = Vector4f(1, 1, 1, 1);
    Vector4f hdrDecode = kDefaultHDRDecodeValues;
};

class ShaderPropertySheet
{
public:
    explicit ShaderPropertySheet(MemLabelId label);
    // Copy under the given label, reference count 1.
    ShaderPropertySheet(MemLabelId label, const ShaderPropertySheet& other);
    ShaderPropertySheet(const ShaderPropertySheet&) = delete;
    virtual ~ShaderPropertySheet();
    // Copies the contents; label and reference count stay.
    ShaderPropertySheet& operator=(const ShaderPropertySheet& other);

    virtual bool HasPendingProperties() const { return false; }
    // Whether properties were appended beyond the sheet's own layout (DynamicPropertySheet).
    virtual bool HasDynamicProperties() const { return false; }

    // Reference count, starting at 1; the last Release deletes the sheet.
    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }
    MemLabelId GetMemoryLabel() const { return m_Label; }

    // Setters. flags: ShaderPropertyFlags.
    void SetFloat(int32_t name, float value, int flags = 0);
    void SetVector(int32_t name, const Vector4f& value, int flags = 0);
    void SetVectorComponent(int32_t name, int component, const Vector4f& defaultValue, int flags, float value);
    void SetMatrix(int32_t name, const float matrix[16], int flags = 0);
    void SetBuffer(int32_t name, uint32_t handle, int flags = 0);
    // Stores count elements of a float, vector or matrix array (zeroes when source is
    // null); returns the property index, -1 for count 0.
    int SetArray(int32_t name, int type, const void* source, int count);

    void SetTexture(const TexturePropertyName& name, const ShaderTextureSource* texture);
    void SetTextureResolved(const TexturePropertyName& name, const ShaderTextureSource* texture);
    void SetTextureSecondary(const TexturePropertyName& name, const ShaderTextureSource* texture);
    // The record as written, read-only: a later write through it would escape the change
    // log, so every write goes through a setter.
    const TexturePropertyValue* SetTextureWithID(int32_t name, ShaderTextureID id, int dimension, int value);
    void SetTextureIDWithSize(const TexturePropertyName& name, ShaderTextureID id, int width, int height, float texelX, float texelY);
    void SetTextureFromRecord(const TexturePropertyName& name, const ShaderTextureDescription* description);
    void SetTextureRecord(int32_t name, const TexturePropertyValue& record);
    void SetTextureWithScaleOffset(const TexturePropertyName& name, const ShaderTextureSource* texture, const Vector2f& scale, const Vector2f& offset);
    void SetTextureResolvedWithScaleOffset(const TexturePropertyName& name, const ShaderTextureSource* texture, const Vector2f& scale, const Vector2f& offset);
    void SetTextureScaleOffset(const TexturePropertyName& name, const Vector2f& scale, const Vector2f& offset);
    void SetTextureScaleOffsetComponent(const TexturePropertyName& name, int component, float value);

    // Searches. Indices are property indices (within the type's range); -1 when absent.
    int FindPropertyIndex(int32_t name, int type) const;
    int FindVectorIndex(int32_t name) const { return FindPropertyIndex(name, kShaderPropVector); }
    int FindValueOffsetInRange(int32_t name, int type) const;
    int FindTextureValueOffset(int32_t name) const { return FindValueOffsetInRange(name, kShaderPropTexture); }
    int FindBufferValueOffset(int32_t name) const { return FindValueOffsetInRange(name, kShaderPropBuffer); }
    bool HasProperty(int32_t name) const;
    // The stored value, converted back to sRGB when it is a gamma colour in a linear project.
    float GetFloat(int index) const;
    Vector4f GetVector(int index) const;

    // Structure.
    int FindOrAddProperty(int32_t name, int type, int arraySize, int flags);
    int AddProperty(int32_t name, int type, int arraySize);
    void Reserve(size_t count);
    void ReserveValueBytes(size_t bytes);
    void Clear(bool keepStorage);
    void ComputeHash();
    void CopyVectorProperty(const ShaderPropertySheet& other, int index);
    void CopyTextureProperty(const ShaderPropertySheet& other, const TexturePropertyName& name);
    void ClearTextureID(ShaderTextureID id);

    // Texture property's value offset, added with default companions when missing.
    // initial (the property's default texture) replaces the record's first six fields.
    int FindOrAddTextureProperty(const TexturePropertyName& name, const TexturePropertyValue* initial = nullptr);
    int AddTextureProperty(int32_t name, const TexturePropertyValue* initial);

    // Flat copy.
    size_t GetFlatSize() const;
    void WriteFlat(void* destination) const;
    // Makes this sheet borrow the buffer (nothing is copied or owned). The buffer must
    // stay alive while the sheet is used. Inconsistent data is refused with an error and
    // leaves the sheet empty.
    bool ReadFlat(const void* buffer, size_t length);

    // Access.
    int GetRangeBegin(int type) const { return m_Begin[type]; }
    int GetRangeEnd(int type) const { return m_Begin[type + 1]; }
    int GetPropertyCount() const { return m_Begin[kShaderPropTypeCount]; }
    int32_t GetName(int index) const { return m_Names[index]; }
    PropertyDescriptor GetDescriptor(int index) const { return m_Descriptors[index]; }
    void SetDescriptorBits(int index, uint32_t bits) { m_Descriptors[index] |= bits; }
    const int32_t* GetNames() const { return m_Names.data(); }
    const PropertyDescriptor* GetDescriptors() const { return m_Descriptors.data(); }
    const uint8_t* GetValueBuffer() const { return m_Values.data(); }
    size_t GetValueBufferSize() const { return m_Values.size(); }
    const float* GetValueFloats(int index) const { return reinterpret_cast<const float*>(m_Values.data() + ShaderPropertyDescriptor::Offset(m_Descriptors[index])); }
    const TexturePropertyValue* GetTextureValue(int index) const { return reinterpret_cast<const TexturePropertyValue*>(m_Values.data() + ShaderPropertyDescriptor::Offset(m_Descriptors[index])); }
    uint32_t GetBuffer(int index) const;
    uint32_t GetHash() const { return m_Hash; }
    // Changes whenever a property is added, the sheet is cleared, copied into or read, or
    // its value buffer may have moved; not when a value is rewritten in place. Unique to
    // this sheet's current layout (see GpuPropertyValues::GetValuesStamp).
    uint64_t GetValuesStamp() const { return m_ValuesStamp; }
    // Where the stamp is kept, for a reader that follows it without asking the sheet.
    const uint64_t* GetValuesStampAddress() const { return &m_ValuesStamp; }
    // Notes every in-place write of a value or texture record (see GpuValuesChangeLog),
    // except while the sheet borrows its storage, which its owner may rewrite unnoted.
    const GpuValuesChangeLog* GetChangeLog() const { return &m_ChangeLog; }
    uint32_t GetLayoutHash() const { return m_LayoutHash; }
    bool OwnsStorage() const { return m_Names.owns_data() && m_Descriptors.owns_data() && m_Values.owns_data(); }
    uint8_t GetFlag() const { return m_Flag; }
    void SetFlag(uint8_t flag) { m_Flag = flag; }
    bool IsEmpty() const { return GetPropertyCount() == 0; }

    // The vector range, as the spherical-harmonics constants read it.
    void GetVectorPropertiesView(ShaderVectorPropertiesView& view) const;

protected:
    // Every write into a value already placed goes through these three, which note it in
    // the change log: a packer that keeps what it packed copies again only what was noted.
    uint8_t* ValueBytesAt(uint32_t offset)
    {
        uint8_t* value = m_Values.data() + offset;
        m_ChangeLog.Note(value);
        return value;
    }
    float* ValueFloats(int index) { return reinterpret_cast<float*>(ValueBytesAt(ShaderPropertyDescriptor::Offset(m_Descriptors[index]))); }
    TexturePropertyValue* TextureAt(int offset)
    {
        TexturePropertyValue* record = reinterpret_cast<TexturePropertyValue*>(m_Values.data() + offset);
        m_ChangeLog.Note(&record->textureID);
        return record;
    }
    void AssignTexture(const TexturePropertyName& name, const ShaderTextureSource* texture, bool resolved);
    void ClearTextureRecordAndSizes(const TexturePropertyName& name, int offset);
    // A new values stamp, after the layout or the storage changed; the log notes every
    // write from then on only while the sheet owns its storage.
    void RenewValuesStamp();
    // Finds or adds the companion vector and writes its value.
    void SetCompanion(const TexturePropertyName& name, int textureOffset, int which, const Vector4f& value);
    int FindCompanionIndex(int textureOffset, int which) const;

    MemLabelId m_Label;
    std::atomic<int> m_RefCount{1};
    int32_t m_Begin[kShaderPropTypeCount + 1] = {0, 0, 0, 0, 0, 0};
    dynamic_array<int32_t> m_Names;
    dynamic_array<PropertyDescriptor> m_Descriptors;
    dynamic_array<uint8_t, 16> m_Values;
    uint32_t m_Hash = 0;
    uint32_t m_LayoutHash = 0;
    uint64_t m_ValuesStamp;
    // Not copied with the contents: a copy takes a new stamp, so no packer compares the
    // revisions of one log with another's.
    GpuValuesChangeLog m_ChangeLog;
    uint8_t m_Flag = 0;
};

// A sheet that can take float, vector and matrix values first and place their names
// and descriptors later, all in one pass; and a sheet to which render loops append
// per-draw properties beyond its own layout. An appended property's value lives in the
// sheet's value buffer after the values already there; its record (12 bytes) holds the
// type, the name and a descriptor: offset in bits 0-19, bit 20 always set, bit 30 for a
// gamma colour.
class DynamicPropertySheet : public ShaderPropertySheet
{
public:
    explicit DynamicPropertySheet(MemLabelId label) : ShaderPropertySheet(label), m_Pending(label), m_Appended(label) {}

    bool HasPendingProperties() const override { return !m_Pending.empty(); }
    // Appends the value block of a property whose name is placed by MergePending;
    // returns its value offset.
    int AddPendingProperty(int32_t name, int type, int arraySize, const void* value);
    int FindPending(int32_t name, int type) const;
    void MergePending();

    static constexpr uint32_t kAppendedBit = 1u << 20;
    struct AppendedProperty
    {
        int32_t type;
        int32_t name;
        PropertyDescriptor descriptor;
    };
    // Where a property's value is: its offset in the value buffer and its index among the
    // sheet's own properties, -1 for an appended one. An offset of -1 means the value
    // could not be placed (the buffer would outgrow the offsets' 20 bits).
    struct PropertyPlace
    {
        int offset;
        int index;
    };
    bool HasDynamicProperties() const override { return !m_Appended.empty(); }
    // flags: kShaderPropertyGammaColor marks the value as a gamma colour,
    // kShaderPropertyAlwaysAdd appends without searching. New values start zeroed.
    PropertyPlace FindOrAddProperty(int32_t name, int type, int valueSize, int flags);
    // A vector (converted to linear space when it is a gamma colour in a linear project).
    // The sheet's own SetVector stays reachable beside it.
    using ShaderPropertySheet::SetVector;
    PropertyPlace SetVector(int32_t name, const float value[4], int flags);
    const dynamic_array<AppendedProperty>& GetAppendedProperties() const { return m_Appended; }

private:
    // FindOrAddProperty that also hands back the property's descriptor.
    PropertyPlace Place(int32_t name, int type, int valueSize, int flags, PropertyDescriptor& descriptor);

    struct PendingEntry
    {
        int32_t type;
        int32_t name;
        PropertyDescriptor descriptor;
    };
    dynamic_array<PendingEntry> m_Pending;
    dynamic_array<AppendedProperty> m_Appended;
};
