/*
 * Stores shader properties as parallel name and descriptor arrays grouped by type, with the values
 * in one byte buffer. m_Begin holds the bounds of each type's range, and a descriptor packs a
 * value's byte offset, array size and flags. Setters find or add an entry, then write at its
 * offset; adding shifts indexes but not offsets, so code that may add entries holds on to offsets
 * and fetches pointers again. A texture also owns companion vectors, cached by their place in the
 * vector range. Hashes change on ComputeHash, not on each write. DynamicPropertySheet gathers
 * extra entries on the side, and MergePending folds its pending ones into the ranges.
 */
#include "Runtime/Shaders/ShaderPropertySheet.h"

#include <cmath>
#include <cstring>

#include "Runtime/GfxDevice/GpuProgramParamSet.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/SphericalHarmonics.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderColorSpace.h"
#include "Runtime/Utilities/CoreString.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/Utilities/XXHash.h"

using ShaderPropertyDescriptor::ArraySize;
using ShaderPropertyDescriptor::Offset;
using ShaderPropertyDescriptor::kCompanionBit;
using ShaderPropertyDescriptor::kGammaBit;

namespace
{
// Indexed by the companion number, so the order must match the kTextureCompanion values and
// TexturePropertyName's companions array.
const char* const kCompanionSuffixes[kTextureCompanionCount] = {"_ST", "_TexelSize", "_HDR"};
// Scale 1 and offset 0, which leave texture coordinates unchanged.
const Vector4f kDefaultScaleOffset(1, 1, 0, 0);
const Vector4f kDefaultTexelSize(1, 1, 1, 1);
// Flat copies carry hashes built from this seed, so a new seed would make stored hashes disagree
// with recomputed ones.
const uint32_t kHashSeed = 0x8f37154b;

// Maps a companion number to the record field that caches its place. Any number other than the
// first two selects the HDR field, so callers must pass a valid one.
int32_t& CompanionField(TexturePropertyValue& record, int which)
{
    return which == kTextureCompanionScaleOffset ? record.scaleOffsetIndex
           : which == kTextureCompanionTexelSize ? record.texelSizeIndex
                                                  : record.hdrIndex;
}

int32_t CompanionField(const TexturePropertyValue& record, int which)
{
    return CompanionField(const_cast<TexturePropertyValue&>(record), which);
}

}

// Bytes of one array element, in the order float, vector, matrix, texture, buffer. A type outside
// the range gives 0.
size_t GetShaderPropertyElementSize(int type)
{
    static const size_t kSizes[kShaderPropTypeCount] = {4, 16, 64, sizeof(TexturePropertyValue), 4};
    return type >= 0 && type < kShaderPropTypeCount ? kSizes[type] : 0;
}

ShaderPropertySheet::ShaderPropertySheet(MemLabelId label)
    : m_Label(label), m_Names(label), m_Descriptors(label), m_Values(label), m_ValuesStamp(NewGpuValuesStamp())
{
}

// Copies the contents but takes its own label and stamp; the delegated assignment then renews the
// stamp once more.
ShaderPropertySheet::ShaderPropertySheet(MemLabelId label, const ShaderPropertySheet& other)
    : m_Label(label), m_Names(label), m_Descriptors(label), m_Values(label), m_ValuesStamp(NewGpuValuesStamp())
{
    *this = other;
}

ShaderPropertySheet::~ShaderPropertySheet() = default;

// Copies structure, values and hashes, and leaves the label and reference count alone, since those
// belong to this object and not to its contents. The stamp is renewed and not copied, because this
// buffer is a different one from the source's.
ShaderPropertySheet& ShaderPropertySheet::operator=(const ShaderPropertySheet& other)
{
    if (this == &other)
        return *this;
    std::memcpy(m_Begin, other.m_Begin, sizeof(m_Begin));
    m_Names.assign(other.m_Names.begin(), other.m_Names.end());
    m_Descriptors.assign(other.m_Descriptors.begin(), other.m_Descriptors.end());
    m_Values.assign(other.m_Values.begin(), other.m_Values.end());
    m_Hash = other.m_Hash;
    m_LayoutHash = other.m_LayoutHash;
    m_Flag = other.m_Flag;
    RenewValuesStamp();
    return *this;
}

// Gives the value buffer a new identity after its storage or layout changed. Ownership is read
// again each time because ReadFlat can put the arrays on outside memory, so call this after the
// arrays have changed, not before.
void ShaderPropertySheet::RenewValuesStamp()
{
    m_ValuesStamp = NewGpuValuesStamp();
    m_ChangeLog.notesEveryWrite = OwnsStorage();
}

void ShaderPropertySheet::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // Acquire-release ordering makes writes by other holders visible before the destructor runs.
    if (m_RefCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
        NuvroDelete(this, m_Label);
}

// ---- structure ------------------------------------------------------------------

int ShaderPropertySheet::AddProperty(int32_t name, int type, int arraySize)
{
    // Appends to the end of the type's range without looking for a duplicate, and returns the
    // index. The value bytes stay uninitialized, so the caller must write them. With 2 floats and
    // 1 vector, m_Begin is 0,2,3,3,3,3; a new float takes index 2 and m_Begin becomes 0,3,4,4,4,4.
    Assert(type >= 0 && type < kShaderPropTypeCount);
    int index = m_Begin[type + 1];
    for (int t = type + 1; t <= kShaderPropTypeCount; ++t)
        ++m_Begin[t];
    // The current size is the new value's offset, so it must be read before the buffer grows. A
    // float added to 24 bytes of values gets 24 | (1 << 20).
    PropertyDescriptor descriptor = uint32_t(m_Values.size()) | (uint32_t(arraySize) << 20);
    m_Names.insert(m_Names.begin() + index, name);
    m_Descriptors.insert(m_Descriptors.begin() + index, descriptor);
    m_Values.resize_uninitialized(m_Values.size() + size_t(arraySize) * GetShaderPropertyElementSize(type), false);
    RenewValuesStamp();
    return index;
}

// An existing entry keeps its own array size, whatever size is asked for. With
// kShaderPropertyAlwaysAdd the search is skipped, which saves time but can leave two entries of
// one name.
int ShaderPropertySheet::FindOrAddProperty(int32_t name, int type, int arraySize, int flags)
{
    if ((flags & kShaderPropertyAlwaysAdd) == 0)
    {
        int index = FindPropertyIndex(name, type);
        if (index >= 0)
            return index;
    }
    return AddProperty(name, type, arraySize);
}

// Scans the type's range in order, so of two entries with one name the earlier wins. The same name
// may exist under several types, which is why a type is needed. Returns -1 for an unknown name or
// type.
int ShaderPropertySheet::FindPropertyIndex(int32_t name, int type) const
{
    if (type < 0 || type >= kShaderPropTypeCount)
        return -1;
    for (int index = m_Begin[type]; index < m_Begin[type + 1]; ++index)
    {
        if (m_Names[index] == name)
            return index;
    }
    return -1;
}

// Returns a byte offset into the values, which stays right when later additions shift the index;
// -1 when there is no such entry.
int ShaderPropertySheet::FindValueOffsetInRange(int32_t name, int type) const
{
    int index = FindPropertyIndex(name, type);
    return index >= 0 ? int(Offset(m_Descriptors[index])) : -1;
}

// Looks across the ranges of every type, unlike FindPropertyIndex.
bool ShaderPropertySheet::HasProperty(int32_t name) const
{
    for (int index = 0; index < GetPropertyCount(); ++index)
    {
        if (m_Names[index] == name)
            return true;
    }
    return false;
}

// Grows the name and descriptor arrays alone. Values do not move, so the stamp stays as it is.
void ShaderPropertySheet::Reserve(size_t count)
{
    if (m_Names.capacity() < count)
        m_Names.reserve(count);
    if (m_Descriptors.capacity() < count)
        m_Descriptors.reserve(count);
}

void ShaderPropertySheet::ReserveValueBytes(size_t bytes)
{
    if (m_Values.capacity() < bytes)
    {
        // Reserving can move the buffer, so the stamp is renewed even though no value changed.
        m_Values.reserve(bytes);
        RenewValuesStamp();
    }
}

// With keepStorage the arrays keep their capacity for refilling; otherwise they give up their
// memory. Offsets and indexes obtained earlier are void in both cases.
void ShaderPropertySheet::Clear(bool keepStorage)
{
    std::memset(m_Begin, 0, sizeof(m_Begin));
    m_Hash = 0;
    m_LayoutHash = 0;
    if (keepStorage)
    {
        m_Names.clear();
        m_Descriptors.clear();
        m_Values.clear();
    }
    else
    {
        m_Names.clear_dealloc();
        m_Descriptors.clear_dealloc();
        m_Values.clear_dealloc();
    }
    RenewValuesStamp();
}

// Chains three hashes, each seeding the next: names, then descriptors, then values. m_LayoutHash
// therefore ignores values, while m_Hash covers everything, including the descriptors' flag bits.
// The setters do not refresh either one, so run this after the last write and before comparing. An
// empty sheet hashes to 0.
void ShaderPropertySheet::ComputeHash()
{
    size_t count = size_t(GetPropertyCount());
    if (count == 0)
    {
        m_Hash = 0;
        m_LayoutHash = 0;
        return;
    }
    uint32_t namesHash = ComputeXXHash32(m_Names.data(), count * 4, kHashSeed);
    m_LayoutHash = ComputeXXHash32(m_Descriptors.data(), count * 4, namesHash);
    m_Hash = ComputeXXHash32(m_Values.data(), m_Values.size(), m_LayoutHash);
}

// ---- plain values ---------------------------------------------------------------

void ShaderPropertySheet::SetFloat(int32_t name, float value, int flags)
{
    int index = FindOrAddProperty(name, kShaderPropFloat, 1, flags);
    if (flags & kShaderPropertyGammaColor)
        m_Descriptors[index] |= kGammaBit;
    if ((m_Descriptors[index] & kGammaBit) && IsShaderColorSpaceLinear())
        value = GammaToLinearSpace(value);
    *ValueFloats(index) = value;
}

// Follows the same gamma rule as SetFloat, applied to x, y and z; w is stored as given.
void ShaderPropertySheet::SetVector(int32_t name, const Vector4f& value, int flags)
{
    int index = FindOrAddProperty(name, kShaderPropVector, 1, flags);
    if (flags & kShaderPropertyGammaColor)
        m_Descriptors[index] |= kGammaBit;
    Vector4f stored = value;
    if ((m_Descriptors[index] & kGammaBit) && IsShaderColorSpaceLinear())
    {
        stored.x = GammaToLinearSpace(value.x);
        stored.y = GammaToLinearSpace(value.y);
        stored.z = GammaToLinearSpace(value.z);
    }
    std::memcpy(ValueFloats(index), &stored, sizeof(stored));
}

// Replaces one component and keeps the other three, or takes them from defaultValue when the
// vector is new. Values read from an existing entry are already in stored form, so only the
// incoming component needs conversion. Component 3 is stored unconverted.
void ShaderPropertySheet::SetVectorComponent(int32_t name, int component, const Vector4f& defaultValue, int flags, float value)
{
    Assert(component >= 0 && component < 4);
    bool linear = IsShaderColorSpaceLinear();
    float start[4];
    int existing = (flags & kShaderPropertyAlwaysAdd) ? -1 : FindPropertyIndex(name, kShaderPropVector);
    if (existing >= 0)
        std::memcpy(start, ValueFloats(existing), sizeof(start));
    else
    {
        std::memcpy(start, &defaultValue, sizeof(start));
        if (component != 3 && (flags & kShaderPropertyGammaColor) && linear)
        {
            for (int i = 0; i < 3; ++i)
                start[i] = GammaToLinearSpace(start[i]);
        }
    }
    int index = existing >= 0 ? existing : AddProperty(name, kShaderPropVector, 1);
    if (flags & kShaderPropertyGammaColor)
        m_Descriptors[index] |= kGammaBit;
    if (component != 3 && (m_Descriptors[index] & kGammaBit) && linear)
        value = GammaToLinearSpace(value);
    // The whole vector is written back because a new entry's bytes are still uninitialized.
    start[component] = value;
    std::memcpy(ValueFloats(index), start, sizeof(start));
}

// Matrices take no gamma conversion; the 16 floats are stored as they come.
void ShaderPropertySheet::SetMatrix(int32_t name, const float matrix[16], int flags)
{
    int index = FindOrAddProperty(name, kShaderPropMatrix, 1, flags);
    std::memcpy(ValueFloats(index), matrix, 64);
}

void ShaderPropertySheet::SetBuffer(int32_t name, uint32_t handle, int flags)
{
    int index = FindOrAddProperty(name, kShaderPropBuffer, 1, flags);
    std::memcpy(ValueBytesAt(Offset(m_Descriptors[index])), &handle, 4);
}

uint32_t ShaderPropertySheet::GetBuffer(int index) const
{
    uint32_t handle;
    std::memcpy(&handle, m_Values.data() + Offset(m_Descriptors[index]), 4);
    return handle;
}

// Writes up to count elements and returns the index, or -1 for a count of 0 or less or for a type
// that cannot form an array. A null source writes zeros. The first call fixes the array's size:
// with 4 elements stored, writing 6 is cut to 4 with a warning, while writing 2 replaces elements
// 0 and 1 and leaves 2 and 3 alone.
int ShaderPropertySheet::SetArray(int32_t name, int type, const void* source, int count)
{
    if (count <= 0)
        return -1;
    if (type < kShaderPropFloat || type > kShaderPropMatrix)
    {
        ErrorString(FormatString("Property (%s) has a type that cannot hold an array.", FastPropertyName::GetName(name)).c_str());
        return -1;
    }
    // Capped before the descriptor is built, since the count has to fit into the descriptor's
    // array size bits.
    if (count > kShaderPropertyMaxArraySize)
    {
        WarningString(FormatString("Property (%s) exceeds maximum allowed array size (%d). Cap to (%d).",
                                   FastPropertyName::GetName(name), count, int(kShaderPropertyMaxArraySize))
                          .c_str());
        count = kShaderPropertyMaxArraySize;
    }
    int index = FindOrAddProperty(name, type, count, 0);
    // For an entry just added this equals count, so the check below concerns entries that existed
    // before.
    int previous = ArraySize(m_Descriptors[index]);
    if (previous < count)
    {
        WarningString(FormatString("Property (%s) exceeds previous array size (%d vs %d). Cap to previous size.",
                                   FastPropertyName::GetName(name), count, previous)
                          .c_str());
        count = previous;
    }
    size_t bytes = size_t(count) * GetShaderPropertyElementSize(type);
    uint8_t* destination = ValueBytesAt(Offset(m_Descriptors[index]));
    if (source != nullptr)
        std::memcpy(destination, source, bytes);
    else
        std::memset(destination, 0, bytes);
    return index;
}

// Undoes the conversion made by SetFloat, so callers see the value in the space it was given in.
// Raw reads through GetValueFloats see the stored form.
float ShaderPropertySheet::GetFloat(int index) const
{
    float value = *GetValueFloats(index);
    if ((m_Descriptors[index] & kGammaBit) && IsShaderColorSpaceLinear())
        value = LinearToGammaSpace(value);
    return value;
}

Vector4f ShaderPropertySheet::GetVector(int index) const
{
    Vector4f value;
    std::memcpy(&value, GetValueFloats(index), sizeof(value));
    if ((m_Descriptors[index] & kGammaBit) && IsShaderColorSpaceLinear())
    {
        value.x = LinearToGammaSpace(value.x);
        value.y = LinearToGammaSpace(value.y);
        value.z = LinearToGammaSpace(value.z);
    }
    return value;
}

// Copies the stored form of a vector by name; index belongs to the other sheet, and the entry here
// may land elsewhere.
void ShaderPropertySheet::CopyVectorProperty(const ShaderPropertySheet& other, int index)
{
    Vector4f value;
    std::memcpy(&value, other.GetValueFloats(index), sizeof(value));
    int32_t name = other.m_Names[index];
    SetVector(name, value, 0);
    int here = FindPropertyIndex(name, kShaderPropVector);
    // The marks are added after the write. If a newly added vector carried the gamma mark earlier,
    // SetVector would convert a value that is already in stored form.
    m_Descriptors[here] |= other.m_Descriptors[index] & (kGammaBit | kCompanionBit);
}

// ---- textures -------------------------------------------------------------------

int ShaderPropertySheet::AddTextureProperty(int32_t name, const TexturePropertyValue* initial)
{
    int index = AddProperty(name, kShaderPropTexture, 1);
    int offset = int(Offset(m_Descriptors[index]));
    TexturePropertyValue record;
    if (initial != nullptr)
    {
        record.textureID = initial->textureID;
        record.dimension = initial->dimension;
        record.declaredDimension = initial->declaredDimension;
        record.value = initial->value;
        record.flag = initial->flag;
        record.extra = initial->extra;
    }
    std::memcpy(TextureAt(offset), &record, sizeof(record));
    return offset;
}

// Adding the companions inserts vectors ahead of the texture range, so the texture's index moves
// while its offset does not. In an empty sheet the first texture starts at index 0 and ends at 3
// once three vectors are in, with its offset still 0.
int ShaderPropertySheet::FindOrAddTextureProperty(const TexturePropertyName& name, const TexturePropertyValue* initial)
{
    int offset = FindTextureValueOffset(name.name);
    if (offset >= 0)
        return offset;
    offset = AddTextureProperty(name.name, initial);
    SetCompanion(name, offset, kTextureCompanionScaleOffset, kDefaultScaleOffset);
    SetCompanion(name, offset, kTextureCompanionTexelSize, kDefaultTexelSize);
    SetCompanion(name, offset, kTextureCompanionHDR, kDefaultHDRDecodeValues);
    return offset;
}

// Companion places are stored relative to the vector range, so adding floats does not spoil them,
// and new vectors go to the range's end. With 2 floats in the sheet, a cached 1 means index 3.
// Returns -1 when nothing is cached.
int ShaderPropertySheet::FindCompanionIndex(int textureOffset, int which) const
{
    int32_t cached = CompanionField(*reinterpret_cast<const TexturePropertyValue*>(m_Values.data() + textureOffset), which);
    return cached >= 0 ? m_Begin[kShaderPropVector] + cached : -1;
}

// Writes through the cached place if there is one. Otherwise it finds or adds the vector by name,
// marks it as a companion and caches its place in the record. The value is stored raw, without
// gamma conversion.
void ShaderPropertySheet::SetCompanion(const TexturePropertyName& name, int textureOffset, int which, const Vector4f& value)
{
    int index = FindCompanionIndex(textureOffset, which);
    if (index < 0)
    {
        int32_t companion = name.companions[which];
        // The name set may lack an id for this companion; then it is built from the texture's name
        // and the suffix, so _MainTex gives _MainTex_ST.
        if (companion == -1)
        {
            core::string companionName(FastPropertyName::GetName(name.name), kMemTempAlloc);
            companionName += kCompanionSuffixes[which];
            FastPropertyName::Init(companion, companionName.c_str());
        }
        index = FindOrAddProperty(companion, kShaderPropVector, 1, 0);
        m_Descriptors[index] |= kCompanionBit;
        // Adding the vector may have moved the value buffer; the offset stays.
        CompanionField(*TextureAt(textureOffset), which) = index - m_Begin[kShaderPropVector];
    }
    std::memcpy(ValueFloats(index), &value, sizeof(value));
}

// Makes the texture unset but keeps its scale and offset, its declared dimension and its extra
// field, so the default texture named there can still be found. The record is finished before
// SetCompanion runs, as that may move the buffer and leave the pointer stale.
void ShaderPropertySheet::ClearTextureRecordAndSizes(const TexturePropertyName& name, int offset)
{
    TexturePropertyValue* record = TextureAt(offset);
    record->textureID = 0u;
    record->dimension = kShaderTexDimNone;
    record->value = 0;
    record->flag = 0;
    SetCompanion(name, offset, kTextureCompanionTexelSize, kDefaultTexelSize);
    SetCompanion(name, offset, kTextureCompanionHDR, kDefaultHDRDecodeValues);
}

// Shared body of SetTexture and SetTextureResolved. The resolved form takes the current texture id
// and GL size, the other the stored id and data size. A null or unavailable texture clears the
// record. Scale and offset stay untouched for an existing property.
void ShaderPropertySheet::AssignTexture(const TexturePropertyName& name, const ShaderTextureSource* texture, bool resolved)
{
    int offset = FindOrAddTextureProperty(name);
    if (texture == nullptr || texture->IsUnavailableForBinding())
    {
        ClearTextureRecordAndSizes(name, offset);
        return;
    }
    ShaderTextureID id = resolved ? texture->GetTextureID() : texture->GetStoredTextureID();
    TextureProperty::Assign(*TextureAt(offset), id, texture->GetDimension(), texture->GetBindingValue(),
                            texture->GetBindingFlag(), name.name);
    float width = float(resolved ? texture->GetGLWidth() : texture->GetDataWidth());
    float height = float(resolved ? texture->GetGLHeight() : texture->GetDataHeight());
    // Layout is texel width, texel height, width, height. It has to follow each texture change, or
    // shaders would keep the previous texture's size.
    SetCompanion(name, offset, kTextureCompanionTexelSize, Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), width, height));
    SetCompanion(name, offset, kTextureCompanionHDR, texture->GetHDRDecodeValues(IsShaderColorSpaceLinear()));
}

void ShaderPropertySheet::SetTexture(const TexturePropertyName& name, const ShaderTextureSource* texture)
{
    AssignTexture(name, texture, false);
}

void ShaderPropertySheet::SetTextureResolved(const TexturePropertyName& name, const ShaderTextureSource* texture)
{
    AssignTexture(name, texture, true);
}

// Binds the texture's secondary id. A null texture and a secondary id of 0 both end in the cleared
// state, so below this check texture is known to be non-null.
void ShaderPropertySheet::SetTextureSecondary(const TexturePropertyName& name, const ShaderTextureSource* texture)
{
    int offset = FindOrAddTextureProperty(name);
    ShaderTextureID id = texture != nullptr ? texture->GetSecondaryTextureID() : 0u;
    if (id == 0)
    {
        ClearTextureRecordAndSizes(name, offset);
        return;
    }
    TextureProperty::Assign(*TextureAt(offset), id, texture->GetDimension(), texture->GetBindingValue(),
                            texture->GetBindingFlag(), name.name);
    SetCompanion(name, offset, kTextureCompanionTexelSize,
                 Vector4f(texture->GetTexelSizeX(), texture->GetTexelSizeY(), float(texture->GetGLWidth()), float(texture->GetGLHeight())));
    SetCompanion(name, offset, kTextureCompanionHDR, texture->GetHDRDecodeValues(IsShaderColorSpaceLinear()));
}

// Creates no companion vectors, unlike the setters that take a TexturePropertyName. The returned
// pointer leads into the value buffer and goes stale once that buffer moves.
const TexturePropertyValue* ShaderPropertySheet::SetTextureWithID(int32_t name, ShaderTextureID id, int dimension, int value)
{
    int offset = FindTextureValueOffset(name);
    if (offset < 0)
        offset = AddTextureProperty(name, nullptr);
    TexturePropertyValue* record = TextureAt(offset);
    TextureProperty::Assign(*record, id, dimension, value, 0, name);
    return record;
}

// For a bare id without a texture object: the dimension is fixed to 2D and the HDR vector takes
// its default. An id of 0 clears the property and ignores the sizes.
void ShaderPropertySheet::SetTextureIDWithSize(const TexturePropertyName& name, ShaderTextureID id, int width, int height, float texelX, float texelY)
{
    int offset = FindOrAddTextureProperty(name);
    if (id == 0)
    {
        ClearTextureRecordAndSizes(name, offset);
        return;
    }
    TextureProperty::Assign(*TextureAt(offset), id, kShaderTexDim2D, 0, 0, name.name);
    SetCompanion(name, offset, kTextureCompanionTexelSize, Vector4f(texelX, texelY, float(width), float(height)));
    SetCompanion(name, offset, kTextureCompanionHDR, kDefaultHDRDecodeValues);
}

// Takes everything from a prepared description, including the texel size and HDR vectors, so no
// texture object is touched here. A null description or one with id 0 clears the property.
void ShaderPropertySheet::SetTextureFromRecord(const TexturePropertyName& name, const ShaderTextureDescription* description)
{
    int offset = FindOrAddTextureProperty(name);
    if (description == nullptr || description->textureID == 0)
    {
        ClearTextureRecordAndSizes(name, offset);
        return;
    }
    TextureProperty::Assign(*TextureAt(offset), description->textureID, description->dimension, description->value,
                            description->flag, name.name);
    SetCompanion(name, offset, kTextureCompanionTexelSize, description->texelSize);
    SetCompanion(name, offset, kTextureCompanionHDR, description->hdrDecode);
}

// Overwrites the whole record, companion indexes included. Indexes in the given record must
// therefore be -1 or count within this sheet's vector range.
void ShaderPropertySheet::SetTextureRecord(int32_t name, const TexturePropertyValue& record)
{
    int offset = FindTextureValueOffset(name);
    if (offset < 0)
        offset = AddTextureProperty(name, nullptr);
    std::memcpy(TextureAt(offset), &record, sizeof(record));
}

// Snapping works on pairs: a scale of (1.0000005, 1) becomes exactly (1, 1), but (1.0000005, 2) is
// kept, since y is not near 1. The offset pair is treated the same way around 0.
void ShaderPropertySheet::SetTextureScaleOffset(const TexturePropertyName& name, const Vector2f& scale, const Vector2f& offset)
{
    int textureOffset = FindOrAddTextureProperty(name);
    Vector4f value(scale.x, scale.y, offset.x, offset.y);
    // Values a hair from the identity are stored as exactly the identity.
    if (std::fabs(value.x - 1.0f) <= 0.000001f && std::fabs(value.y - 1.0f) <= 0.000001f)
        value.x = value.y = 1.0f;
    if (std::fabs(value.z) <= 0.000001f && std::fabs(value.w) <= 0.000001f)
        value.z = value.w = 0.0f;
    SetCompanion(name, textureOffset, kTextureCompanionScaleOffset, value);
}

// Reads the current vector, changes one component and stores it through SetTextureScaleOffset, so
// the snapping applies here too. From (2, 1, 0, 0), setting component 0 to 1 gives (1, 1, 0, 0).
void ShaderPropertySheet::SetTextureScaleOffsetComponent(const TexturePropertyName& name, int component, float value)
{
    Assert(component >= 0 && component < 4);
    int textureOffset = FindOrAddTextureProperty(name);
    int index = FindCompanionIndex(textureOffset, kTextureCompanionScaleOffset);
    float current[4] = {1, 1, 0, 0};
    if (index >= 0)
        std::memcpy(current, ValueFloats(index), sizeof(current));
    current[component] = value;
    SetTextureScaleOffset(name, Vector2f(current[0], current[1]), Vector2f(current[2], current[3]));
}

void ShaderPropertySheet::SetTextureWithScaleOffset(const TexturePropertyName& name, const ShaderTextureSource* texture, const Vector2f& scale, const Vector2f& offset)
{
    SetTexture(name, texture);
    SetTextureScaleOffset(name, scale, offset);
}

void ShaderPropertySheet::SetTextureResolvedWithScaleOffset(const TexturePropertyName& name, const ShaderTextureSource* texture, const Vector2f& scale, const Vector2f& offset)
{
    SetTextureResolved(name, texture);
    SetTextureScaleOffset(name, scale, offset);
}

// Does nothing when the other sheet lacks the texture, so an existing entry here keeps its value.
void ShaderPropertySheet::CopyTextureProperty(const ShaderPropertySheet& other, const TexturePropertyName& name)
{
    int sourceIndex = other.FindPropertyIndex(name.name, kShaderPropTexture);
    if (sourceIndex < 0)
        return;
    // A copy, not a pointer: the indexes are reset below, and the loop still needs the originals
    // even if both sheets are the same object.
    TexturePropertyValue source = *other.GetTextureValue(sourceIndex);
    int offset = FindOrAddTextureProperty(name);
    TexturePropertyValue* record = TextureAt(offset);
    record->textureID = source.textureID;
    record->dimension = source.dimension;
    record->declaredDimension = source.declaredDimension;
    record->value = source.value;
    record->flag = source.flag;
    record->extra = source.extra;
    // The source's indexes count within its own vector range and may not fit here. At -1, the next
    // SetCompanion finds the vector by name and caches its place again.
    record->scaleOffsetIndex = record->texelSizeIndex = record->hdrIndex = -1;
    for (int which = 0; which < kTextureCompanionCount; ++which)
    {
        int32_t cached = CompanionField(source, which);
        if (cached != -1)
            CopyVectorProperty(other, other.m_Begin[kShaderPropVector] + cached);
    }
}

// Unsets each record that holds this id, leaving its dimension and companions as they are.
void ShaderPropertySheet::ClearTextureID(ShaderTextureID id)
{
    for (int index = m_Begin[kShaderPropTexture]; index < m_Begin[kShaderPropTexture + 1]; ++index)
    {
        TexturePropertyValue* record = TextureAt(int(Offset(m_Descriptors[index])));
        if (record->textureID == id)
            record->textureID = 0u;
    }
}

// ---- flat copy ------------------------------------------------------------------

size_t ShaderPropertySheet::GetFlatSize() const
{
    return m_Values.size() + 8 * size_t(GetPropertyCount()) + 32;
}

// The destination must hold GetFlatSize bytes. The order is bounds, names, descriptors, values,
// m_Hash, m_LayoutHash, and ReadFlat relies on it. Hashes go out as last computed, so call
// ComputeHash first if values have changed.
void ShaderPropertySheet::WriteFlat(void* destination) const
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    size_t count = size_t(GetPropertyCount());
    std::memcpy(out, m_Begin, sizeof(m_Begin));
    out += sizeof(m_Begin);
    // An empty sheet's arrays have no storage at all, and memcpy takes no null source.
    if (count != 0)
    {
        std::memcpy(out, m_Names.data(), count * 4);
        out += count * 4;
        std::memcpy(out, m_Descriptors.data(), count * 4);
        out += count * 4;
    }
    if (!m_Values.empty())
        std::memcpy(out, m_Values.data(), m_Values.size());
    out += m_Values.size();
    std::memcpy(out, &m_Hash, 4);
    std::memcpy(out + 4, &m_LayoutHash, 4);
}

// Checks the whole buffer before taking any of it. On failure it logs an error and returns false,
// with the sheet left empty because it was cleared first. On success the arrays are set over the
// buffer's own memory, so the buffer must stay in place while they refer to it.
bool ShaderPropertySheet::ReadFlat(const void* buffer, size_t length)
{
    Clear(false);
    const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
    int32_t begin[kShaderPropTypeCount + 1];
    // The arrays are read in place as 32-bit values, which requires a 4-byte aligned start. A
    // length of at least 32 also keeps the subtractions below from wrapping.
    bool valid = length >= 32 && (reinterpret_cast<uintptr_t>(buffer) & 3) == 0;
    if (valid)
    {
        std::memcpy(begin, bytes, sizeof(begin));
        valid = begin[0] == 0;
        for (int t = 0; valid && t < kShaderPropTypeCount; ++t)
            valid = begin[t + 1] >= begin[t];
        // Widened to 64 bits so that a huge count cannot wrap around and pass the test.
        valid = valid && uint64_t(begin[kShaderPropTypeCount]) * 8 <= length - 32;
    }
    size_t count = valid ? size_t(begin[kShaderPropTypeCount]) : 0;
    // What remains after the fixed part and the arrays is the value buffer: 44 bytes with 1
    // property leave 44 - 32 - 8 = 4.
    size_t valueSize = valid ? length - 32 - 8 * count : 0;
    const uint32_t* descriptors = valid ? reinterpret_cast<const uint32_t*>(bytes + 24 + 4 * count) : nullptr;
    for (int t = 0; valid && t < kShaderPropTypeCount; ++t)
    {
        for (int index = begin[t]; valid && index < begin[t + 1]; ++index)
        {
            // A value has to end inside the buffer. With 4 value bytes, a float at offset 0 ends
            // at 4 and passes; a vector there ends at 16 and fails.
            uint64_t end = uint64_t(Offset(descriptors[index])) + uint64_t(ArraySize(descriptors[index])) * GetShaderPropertyElementSize(t);
            valid = end <= valueSize;
        }
    }
    if (!valid)
    {
        ErrorString("Shader property sheet data is inconsistent and was ignored");
        return false;
    }
    std::memcpy(m_Begin, begin, sizeof(begin));
    int32_t* names = const_cast<int32_t*>(reinterpret_cast<const int32_t*>(bytes + 24));
    m_Names.assign_external(names, names + count);
    uint32_t* mutableDescriptors = const_cast<uint32_t*>(descriptors);
    m_Descriptors.assign_external(mutableDescriptors, mutableDescriptors + count);
    uint8_t* values = const_cast<uint8_t*>(bytes + 24 + 8 * count);
    m_Values.assign_external(values, values + valueSize);
    // Comes after the arrays are attached, since the renewal also reads whether the sheet owns its
    // storage.
    RenewValuesStamp();
    std::memcpy(&m_Hash, bytes + length - 8, 4);
    std::memcpy(&m_LayoutHash, bytes + length - 4, 4);
    return true;
}

// Lends pointers without copying, so the view is good only until the sheet next changes. The
// arrays are passed whole; first and end pick out the vectors, and valueCount counts floats over
// the entire buffer.
void ShaderPropertySheet::GetVectorPropertiesView(ShaderVectorPropertiesView& view) const
{
    view.nameIds = m_Names.data();
    view.descriptors = m_Descriptors.data();
    view.values = reinterpret_cast<const float*>(m_Values.data());
    view.valueCount = m_Values.size() / sizeof(float);
    view.first = m_Begin[kShaderPropVector];
    view.end = m_Begin[kShaderPropVector + 1];
}

// ---- dynamic sheets -------------------------------------------------------------

int DynamicPropertySheet::AddPendingProperty(int32_t name, int type, int arraySize, const void* value)
{
    Assert(type >= kShaderPropFloat && type <= kShaderPropMatrix);
    int offset = int(m_Values.size());
    size_t bytes = size_t(arraySize) * GetShaderPropertyElementSize(type);
    m_Values.resize_uninitialized(m_Values.size() + bytes, false);
    RenewValuesStamp();
    if (value != nullptr)
        std::memcpy(m_Values.data() + offset, value, bytes);
    else
        std::memset(m_Values.data() + offset, 0, bytes);
    m_Pending.push_back(PendingEntry{type, name, uint32_t(offset) | (uint32_t(arraySize) << 20)});
    return offset;
}

// Returns a position in the pending list, not an index in the sheet, or -1. The earliest match
// wins.
int DynamicPropertySheet::FindPending(int32_t name, int type) const
{
    for (size_t i = 0; i < m_Pending.size(); ++i)
    {
        if (m_Pending[i].name == name && m_Pending[i].type == type)
            return int(i);
    }
    return -1;
}

// Moves the queued entries into their type ranges in one pass; values stay put, so offsets remain
// right. With 2 floats and 1 vector in place and one of each pending, the old vector moves from
// index 2 to 3, the new float takes 2, the new vector takes 4, and m_Begin becomes 0,3,5,5,5,5.
void DynamicPropertySheet::MergePending()
{
    if (m_Pending.empty())
        return;
    int pendingPerType[kShaderPropTypeCount] = {0, 0, 0, 0, 0};
    for (const PendingEntry& entry : m_Pending)
        ++pendingPerType[entry.type];
    // before[t] counts the pending entries of types ahead of t, which is how far type t's existing
    // entries have to move.
    int before[kShaderPropTypeCount + 1];
    before[0] = 0;
    for (int t = 0; t < kShaderPropTypeCount; ++t)
        before[t + 1] = before[t] + pendingPerType[t];

    size_t oldCount = size_t(GetPropertyCount());
    size_t newCount = oldCount + m_Pending.size();
    m_Names.resize_uninitialized(newCount, false);
    m_Descriptors.resize_uninitialized(newCount, false);
    // Last type first: each type's entries move up by the pending entries of the types
    // before it, so no entry is overwritten before it has moved.
    for (int t = kShaderPropTypeCount - 1; t >= 0; --t)
    {
        int shift = before[t];
        if (shift == 0)
            continue;
        // Runs from the back because source and target overlap when the range is longer than the
        // shift.
        for (int index = m_Begin[t + 1] - 1; index >= m_Begin[t]; --index)
        {
            m_Names[index + shift] = m_Names[index];
            m_Descriptors[index + shift] = m_Descriptors[index];
        }
    }
    // The old bounds are kept because the first free slot of each type is worked out from them
    // after m_Begin has changed.
    int oldBegin[kShaderPropTypeCount + 1];
    std::memcpy(oldBegin, m_Begin, sizeof(oldBegin));
    for (int t = 0; t < kShaderPropTypeCount; ++t)
        m_Begin[t + 1] = oldBegin[t + 1] + before[t + 1];
    int next[kShaderPropTypeCount];
    // The first free slot follows the type's existing entries at their shifted place. Pending
    // entries fill it in queue order, so they come after older entries of the same name.
    for (int t = 0; t < kShaderPropTypeCount; ++t)
        next[t] = oldBegin[t + 1] + before[t];
    for (const PendingEntry& entry : m_Pending)
    {
        int index = next[entry.type]++;
        m_Names[index] = entry.name;
        m_Descriptors[index] = entry.descriptor;
    }
    m_Pending.clear();
    RenewValuesStamp();
}

DynamicPropertySheet::PropertyPlace DynamicPropertySheet::FindOrAddProperty(int32_t name, int type, int valueSize, int flags)
{
    PropertyDescriptor descriptor = 0;
    return Place(name, type, valueSize, flags, descriptor);
}

// Searches the sheet's own ranges, then the appended list, and finally appends zeroed bytes. The
// result has an index of -1 for appended properties, which have no slot in the ranges; their
// descriptor is handed back through the parameter instead. If there is no room it returns an
// offset of -1 and leaves descriptor unchanged.
DynamicPropertySheet::PropertyPlace DynamicPropertySheet::Place(int32_t name, int type, int valueSize, int flags, PropertyDescriptor& descriptor)
{
    using namespace ShaderPropertyDescriptor;
    if ((flags & kShaderPropertyAlwaysAdd) == 0)
    {
        const int index = FindPropertyIndex(name, type);
        if (index >= 0)
        {
            if (flags & kShaderPropertyGammaColor)
                m_Descriptors[index] |= kGammaBit;
            descriptor = m_Descriptors[index];
            return PropertyPlace{int(Offset(descriptor)), index};
        }
        for (const AppendedProperty& appended : m_Appended)
            if (appended.type == type && appended.name == name)
            {
                descriptor = appended.descriptor;
                return PropertyPlace{int(Offset(descriptor)), -1};
            }
    }
    const size_t end = m_Values.size();
    // The offset shares its word with flag bits, so a larger offset would spill into them.
    if (valueSize < 0 || end + size_t(valueSize) > kOffsetMask + 1)
    {
        ErrorString(FormatString("A dynamic property sheet cannot append %d more value bytes to its %zu", valueSize, end).c_str());
        return PropertyPlace{-1, -1};
    }
    // Unlike AddProperty's descriptors, this one holds no array size; kAppendedBit marks the
    // difference.
    descriptor = ((flags & kShaderPropertyGammaColor) ? kGammaBit : 0u) | uint32_t(end) | kAppendedBit;
    m_Appended.push_back(AppendedProperty{type, name, descriptor});
    m_Values.resize_initialized(end + size_t(valueSize), 0, false);
    RenewValuesStamp();
    return PropertyPlace{int(end), -1};
}

// Stores a vector in the ranges or the appended area, whichever Place finds. Gamma conversion
// applies when either this call's flags or the entry's mark ask for it, to the first three
// components only. The returned place lets the caller reach the value again without a search.
DynamicPropertySheet::PropertyPlace DynamicPropertySheet::SetVector(int32_t name, const float value[4], int flags)
{
    PropertyDescriptor descriptor = 0;
    const PropertyPlace place = Place(name, kShaderPropVector, 4 * sizeof(float), flags, descriptor);
    // No room was found, so nothing is written and the caller sees the negative offset.
    if (place.offset < 0)
        return place;
    float stored[4] = {value[0], value[1], value[2], value[3]};
    const bool gamma = (flags & kShaderPropertyGammaColor) != 0 || (descriptor & ShaderPropertyDescriptor::kGammaBit) != 0;
    if (gamma && IsShaderColorSpaceLinear())
        for (int i = 0; i < 3; ++i)
            stored[i] = GammaToLinearSpace(value[i]);
    // The address is taken after Place, which may have moved the buffer while growing it.
    std::memcpy(ValueBytesAt(uint32_t(place.offset)), stored, sizeof(stored));
    return place;
}
