/*
 * Transfers small value types and arrays of them: type tree, write, fast read and checked read.
 * Types made only of floats share four Floats functions driven by a FloatLayout table, and a macro
 * generates their public overloads; packed colors, GUIDs, hashes and boxes have their own. For
 * each type the write and the fast read must visit the same components in the same order, while
 * the checked read goes by the names the type tree declares. The array templates build on these
 * overloads, adding a count in front and an Align at the end.
 */
#include "Runtime/SerializedValues/ValueTypeTransfers.h"

#include <cstring>

#include "Runtime/Math/AABB.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"
#include "Runtime/Utilities/GUID.h"
#include "Runtime/Utilities/Hash128.h"

namespace
{
// These strings are the stored field names, used by both the type tree and the checked read.
// Changing one would stop lookups from matching data already stored under the old name. A layout
// uses the first count entries, so Vector2f takes just "x" and "y".
const char* const kVectorNames[4] = {"x", "y", "z", "w"};
const char* const kColorNames[4] = {"r", "g", "b", "a"};
const char* const kRectNames[4] = {"x", "y", "width", "height"};
// Listed in stream order: the first digit is the row and the second the column.
const char* const kMatrixNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13",
                                      "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
// The brackets are part of the name: each word is a separate field, not an array element.
const char* const kGUIDNames[4] = {"data[0]", "data[1]", "data[2]", "data[3]"};
const char* const kHashByteNames[16] = {"bytes[0]", "bytes[1]", "bytes[2]", "bytes[3]", "bytes[4]", "bytes[5]", "bytes[6]", "bytes[7]",
                                        "bytes[8]", "bytes[9]", "bytes[10]", "bytes[11]", "bytes[12]", "bytes[13]", "bytes[14]", "bytes[15]"};

// Memory index of the n-th matrix field: fields go row by row, memory column by column.
int MatrixIndex(int field)
{
    // Field 1, "e01", gives 1 * 4 + 0 = 4, the first float of the second column. Field 6, "e12",
    // gives 2 * 4 + 1 = 9.
    return (field % 4) * 4 + field / 4;
}

// Describes a record made only of floats. names must hold at least count entries, in stream order.
// nodeFlags go on the record's own node and componentFlags on each float below it. matrix switches
// Component from straight indexing to MatrixIndex.
struct FloatLayout
{
    const char* typeName;
    const char* const* names;
    int count;
    uint32_t nodeFlags;
    uint32_t componentFlags;
    bool matrix;
    // 1 means that SetVersion is not called; any other value is passed to it by both the type tree
    // and the checked read.
    int version = 1;
};

const FloatLayout kVector2Layout = {"Vector2f", kVectorNames, 2, kFlowStyleMetaFlag, 0, false};
const FloatLayout kVector3Layout = {"Vector3f", kVectorNames, 3, kFlowStyleMetaFlag, 0, false};
const FloatLayout kVector4Layout = {"Vector4f", kVectorNames, 4, kFlowStyleMetaFlag, 0, false};
const FloatLayout kQuaternionLayout = {"Quaternionf", kVectorNames, 4, kFlowStyleMetaFlag, 0, false};
const FloatLayout kColorLayout = {"ColorRGBA", kColorNames, 4, kFlowStyleMetaFlag, 0x1, false};
const FloatLayout kMatrixLayout = {"Matrix4x4f", kMatrixNames, 16, 0, 0, true};
// The one layout here with a version other than 1. Its last two floats are stored as "width" and
// "height".
const FloatLayout kRectLayout = {"Rectf", kRectNames, 4, 0, 0, false, 2};

// Maps a field number in stream order to its float in memory. All four Floats functions go through
// it, so the stream order of a type is decided in one place.
float* Component(float* values, const FloatLayout& layout, int field)
{
    return values + (layout.matrix ? MatrixIndex(field) : field);
}

void FloatsTypeTree(TypeTreeTransfer& transfer, const char* name, const float* values, const FloatLayout& layout, uint32_t metaFlags)
{
    // The caller's flags are combined with those of the layout, so neither replaces the other.
    transfer.BeginField(name, layout.typeName, values, metaFlags | layout.nodeFlags);
    if (layout.version != 1)
        transfer.SetVersion(layout.version);
    // The const_cast only lets one Component serve both const and mutable callers.
    for (int i = 0; i < layout.count; ++i)
        transfer.TransferBasic(layout.names[i], "float", Component(const_cast<float*>(values), layout, i), 4, layout.componentFlags);
    transfer.EndField();
}

void FloatsWrite(StreamWriteTransfer& transfer, const float* values, const FloatLayout& layout)
{
    // No Align is needed: each component is 4 bytes, so an aligned start gives an aligned end.
    for (int i = 0; i < layout.count; ++i)
        transfer.Write<float>(*Component(const_cast<float*>(values), layout, i));
}

void FloatsFastRead(StreamReadTransfer& transfer, float* values, const FloatLayout& layout)
{
    for (int i = 0; i < layout.count; ++i)
        *Component(values, layout, i) = transfer.Read<float>();
}

// Nested records skip the type-name test of their own node; their components are
// looked up one by one so that renamed or retyped components still convert.
void FloatsCheckedRead(CheckedReadTransfer& transfer, const char* name, float* values, const FloatLayout& layout)
{
    // An absent record returns before any component is touched, so the caller's value stays. The
    // version must be set while the record is open, before its components are looked up.
    if (transfer.BeginField(name, layout.typeName, nullptr, true) == kFieldAbsent)
        return;
    if (layout.version != 1)
        transfer.SetVersion(layout.version);
    for (int i = 0; i < layout.count; ++i)
        transfer.TransferBasic(*Component(values, layout, i), layout.names[i], "float");
    transfer.EndField();
}

// These overloads give the shared functions a pointer to the first float. They rely on the members
// lying next to each other in the order of the layout's names: reordering x, y, z or w in a type
// would silently change its stream form.
float* Floats(Vector2f& v) { return &v.x; }
float* Floats(Vector3f& v) { return &v.x; }
float* Floats(Vector4f& v) { return &v.x; }
float* Floats(Quaternionf& v) { return &v.x; }
float* Floats(ColorRGBAf& v) { return &v.r; }
float* Floats(Matrix4x4f& v) { return v.GetPtr(); }
float* Floats(Rectf& v) { return &v.x; }
const float* Floats(const Vector2f& v) { return &v.x; }
const float* Floats(const Vector3f& v) { return &v.x; }
const float* Floats(const Vector4f& v) { return &v.x; }
const float* Floats(const Quaternionf& v) { return &v.x; }
const float* Floats(const ColorRGBAf& v) { return &v.r; }
const float* Floats(const Matrix4x4f& v) { return v.GetPtr(); }
const float* Floats(const Rectf& v) { return &v.x; }
} // namespace

// Generates the four public overloads for one type. The type needs a const and a mutable Floats
// overload above, and Layout.count must not exceed the floats it holds, since nothing checks this.
#define NUVRO_DEFINE_FLOAT_TRANSFERS(Type, Layout)                                                              \
    void TransferTypeTree(TypeTreeTransfer& transfer, const char* name, const Type& value, uint32_t metaFlags) \
    {                                                                                                          \
        FloatsTypeTree(transfer, name, Floats(value), Layout, metaFlags);                                      \
    }                                                                                                          \
    void TransferWrite(StreamWriteTransfer& transfer, const Type& value) { FloatsWrite(transfer, Floats(value), Layout); } \
    void TransferFastRead(StreamReadTransfer& transfer, Type& value) { FloatsFastRead(transfer, Floats(value), Layout); } \
    void TransferCheckedRead(CheckedReadTransfer& transfer, const char* name, Type& value)                    \
    {                                                                                                          \
        FloatsCheckedRead(transfer, name, Floats(value), Layout);                                              \
    }

NUVRO_DEFINE_FLOAT_TRANSFERS(Vector2f, kVector2Layout)
NUVRO_DEFINE_FLOAT_TRANSFERS(Vector3f, kVector3Layout)
NUVRO_DEFINE_FLOAT_TRANSFERS(Vector4f, kVector4Layout)
NUVRO_DEFINE_FLOAT_TRANSFERS(Quaternionf, kQuaternionLayout)
NUVRO_DEFINE_FLOAT_TRANSFERS(ColorRGBAf, kColorLayout)
NUVRO_DEFINE_FLOAT_TRANSFERS(Matrix4x4f, kMatrixLayout)
NUVRO_DEFINE_FLOAT_TRANSFERS(Rectf, kRectLayout)

#undef NUVRO_DEFINE_FLOAT_TRANSFERS

// ---- ColorRGBA32: four bytes declared as one unsigned int ----

void TransferTypeTree(TypeTreeTransfer& transfer, const char* name, const ColorRGBA32& value, uint32_t metaFlags)
{
    // The type name is the same as for ColorRGBAf. The version, 2 here and 1 there, and the single
    // "rgba" child tell the two forms apart.
    transfer.BeginField(name, "ColorRGBA", &value, metaFlags);
    transfer.SetVersion(2);
    transfer.TransferBasic("rgba", "unsigned int", &value, 4, 0x1);
    transfer.EndField();
}

void TransferWrite(StreamWriteTransfer& transfer, const ColorRGBA32& value)
{
    // Written as raw bytes although the tree declares an unsigned int, so the order is r, g, b, a
    // whatever the stream's byte order. The color (1, 2, 3, 4) becomes 01 02 03 04 in both cases.
    const uint8_t bytes[4] = {value.r, value.g, value.b, value.a};
    transfer.WriteDirect(bytes, 4);
}

void TransferFastRead(StreamReadTransfer& transfer, ColorRGBA32& value)
{
    uint8_t bytes[4];
    transfer.ReadDirect(bytes, 4);
    value = ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
}

void TransferCheckedRead(CheckedReadTransfer& transfer, const char* name, ColorRGBA32& value)
{
    // The result is dropped: when no color can be read, value just keeps its old content.
    CheckedReadPackedColor(transfer, name, value);
}

// Returns true only if value was assigned. An absent record, an absent "rgba" field and a failed
// conversion all return false and leave value unchanged.
bool CheckedReadPackedColor(CheckedReadTransfer& transfer, const char* name, ColorRGBA32& value)
{
    bool read = false;
    if (transfer.BeginField(name, "ColorRGBA", nullptr, true) == kFieldAbsent)
        return read;
    transfer.SetVersion(2);
    TypeConverter converter = nullptr;
    // Passing converter lets a field stored under another type still be used: a positive result
    // means the bytes can be read as they are, otherwise the converter, if one was given, fills
    // packed.
    const int result = transfer.BeginField("rgba", "unsigned int", &converter, false);
    if (result != kFieldAbsent)
    {
        uint32_t packed = 0;
        read = true;
        if (result > 0)
        {
            // With stream bytes 01 02 03 04 and conversion on, ReadCurrent leaves 04 03 02 01 in
            // memory; the second swap restores 01 02 03 04, so r is 1 again.
            packed = transfer.ReadCurrent<uint32_t>();
            // Swapped back once more: the bytes keep their stream order.
            if (transfer.ConvertEndianess())
                packed = CheckedReadTransfer::SwapBytes(packed);
        }
        else
            read = converter != nullptr && converter(&packed, transfer);
        if (read)
        {
            uint8_t bytes[4];
            // Copying the memory, not shifting the number, takes the channels in byte order, as
            // TransferWrite laid them out.
            std::memcpy(bytes, &packed, 4);
            value = ColorRGBA32(bytes[0], bytes[1], bytes[2], bytes[3]);
        }
        transfer.EndField();
    }
    // Closes the outer record on each path that opened it, whether or not "rgba" was found.
    transfer.EndField();
    return read;
}

// ---- GUID ----

void TransferTypeTree(TypeTreeTransfer& transfer, const char* name, const GUID& value, uint32_t metaFlags)
{
    transfer.BeginField(name, "GUID", &value, metaFlags);
    for (int i = 0; i < 4; ++i)
        transfer.TransferBasic(kGUIDNames[i], "unsigned int", &value.data[i], 4);
    transfer.EndField();
}

void TransferWrite(StreamWriteTransfer& transfer, const GUID& value)
{
    // Goes out as four 32-bit numbers, so each word follows the stream's byte order, unlike
    // Hash128, whose bytes are copied as they are.
    for (uint32_t word : value.data)
        transfer.Write<uint32_t>(word);
}

void TransferFastRead(StreamReadTransfer& transfer, GUID& value)
{
    for (uint32_t& word : value.data)
        word = transfer.Read<uint32_t>();
}

void TransferCheckedRead(CheckedReadTransfer& transfer, const char* name, GUID& value)
{
    if (transfer.BeginField(name, "GUID", nullptr, true) == kFieldAbsent)
        return;
    for (int i = 0; i < 4; ++i)
        transfer.TransferBasic(value.data[i], kGUIDNames[i], "unsigned int");
    transfer.EndField();
}

// ---- Hash128: the 16 bytes in memory order ----

void TransferTypeTree(TypeTreeTransfer& transfer, const char* name, const Hash128& value, uint32_t metaFlags)
{
    // The hash is held as 64-bit words but declared byte by byte; viewing it through uint8_t is
    // allowed for any object.
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(value.u64);
    transfer.BeginField(name, "Hash128", &value, metaFlags);
    for (int i = 0; i < 16; ++i)
        transfer.TransferBasic(kHashByteNames[i], "UInt8", bytes + i, 1);
    transfer.EndField();
}

void TransferWrite(StreamWriteTransfer& transfer, const Hash128& value)
{
    // A raw copy without swapping: the 16 bytes are the same in streams of either byte order,
    // which fits the tree's "UInt8" fields.
    transfer.WriteDirect(value.u64, 16);
}

void TransferFastRead(StreamReadTransfer& transfer, Hash128& value)
{
    transfer.ReadDirect(value.u64, 16);
}

void TransferCheckedRead(CheckedReadTransfer& transfer, const char* name, Hash128& value)
{
    if (transfer.BeginField(name, "Hash128", nullptr, true) == kFieldAbsent)
        return;
    uint8_t bytes[16];
    // Starts from the current bytes, so a byte that the transfer leaves alone keeps its old value
    // when all 16 are copied back.
    std::memcpy(bytes, value.u64, 16);
    for (int i = 0; i < 16; ++i)
        transfer.TransferBasic(bytes[i], kHashByteNames[i], "UInt8");
    std::memcpy(value.u64, bytes, 16);
    transfer.EndField();
}

// ---- AABB ----

void TransferTypeTree(TypeTreeTransfer& transfer, const char* name, const AABB& value, uint32_t metaFlags)
{
    transfer.BeginField(name, "AABB", &value, metaFlags);
    TransferTypeTree(transfer, "m_Center", value.m_Center);
    TransferTypeTree(transfer, "m_Extent", value.m_Extent);
    transfer.EndField();
}

void TransferWrite(StreamWriteTransfer& transfer, const AABB& value)
{
    // Six floats in all, 24 bytes, with the center first; the fast read depends on this order.
    TransferWrite(transfer, value.m_Center);
    TransferWrite(transfer, value.m_Extent);
}

void TransferFastRead(StreamReadTransfer& transfer, AABB& value)
{
    TransferFastRead(transfer, value.m_Center);
    TransferFastRead(transfer, value.m_Extent);
}

void TransferCheckedRead(CheckedReadTransfer& transfer, const char* name, AABB& value)
{
    if (transfer.BeginField(name, "AABB", nullptr, true) == kFieldAbsent)
        return;
    // Both names are looked up inside the open "AABB" record, so these calls must stay between
    // BeginField and EndField.
    TransferCheckedRead(transfer, "m_Center", value.m_Center);
    TransferCheckedRead(transfer, "m_Extent", value.m_Extent);
    transfer.EndField();
}

// ---- Arrays ----

namespace
{
// Writes a 32-bit count, the elements through their TransferWrite overload, and one Align after
// the last of them. Three Vector2f values take 4 + 3 * 8 = 28 bytes; an empty array takes just the
// 4 of its count.
template<typename T>
void WriteArray(StreamWriteTransfer& transfer, const dynamic_array<T>& values)
{
    transfer.Write<int32_t>(static_cast<int32_t>(values.size()));
    for (const T& value : values)
        TransferWrite(transfer, value);
    transfer.Align();
}

// Elements whose memory equals their stream form are copied as one block.
template<typename T>
bool FastReadPlainArray(StreamReadTransfer& transfer, dynamic_array<T>& values)
{
    int32_t count = 0;
    // sizeof(T) is the least each element can take in the stream, which is exact here because
    // memory and stream forms are equal.
    if (!transfer.ReadCount(count, sizeof(T)))
        return false;
    // The new elements need no initial value, because the block read below is meant to fill them.
    values.resize_uninitialized(static_cast<size_t>(count));
    if (count > 0)
        transfer.ReadDirect(values.data(), static_cast<size_t>(count) * sizeof(T));
    // The block was copied without regard to byte order, so it is put right afterwards. T must
    // consist only of 32-bit values: a 64-bit member would have its halves swapped separately and
    // end up wrong.
    if (transfer.ConvertEndianess() && sizeof(T) % 4 == 0)
    {
        // Big-endian streams swap each 32-bit word.
        uint32_t* words = reinterpret_cast<uint32_t*>(values.data());
        // Counts words, not elements: two Vector3f values are 24 bytes, so 6 words are swapped.
        for (size_t i = 0; i < values.size() * sizeof(T) / 4; ++i)
            words[i] = CheckedReadTransfer::SwapBytes(words[i]);
    }
    transfer.Align();
    return !transfer.HasFailed();
}

template<typename T>
void CheckedReadBasicArray(CheckedReadTransfer& transfer, dynamic_array<T>& values, const char* elementType)
{
    int32_t count = static_cast<int32_t>(values.size());
    if (transfer.BeginArray("Array", "Array", count) == 0)
        return;
    values.resize_initialized(static_cast<size_t>(count), T());
    if (count > 0)
    {
        // Probes the first element to choose the path for the whole array, since all elements
        // share one stored type.
        const int probe = transfer.BeginField("data", elementType, nullptr, false);
        if (probe == kFieldReadDirectly)
        {
            const uint64_t first = transfer.GetCurrentPosition();
            // The step comes from the stored node, not from sizeof(T). With first at 100 and a
            // stride of 4, element 3 is read at 112.
            const uint64_t stride = static_cast<uint64_t>(transfer.GetCurrentStoredNode().GetNode().m_ByteSize);
            for (int32_t i = 0; i < count; ++i)
                values[static_cast<size_t>(i)] = transfer.ReadAtPosition<T>(first + stride * static_cast<uint64_t>(i));
            transfer.EndField();
        }
        else
        {
            // A probe that found the field has opened it, so it is closed first. The index is then
            // reset because the probe already asked for element 0, and the loop has to begin there
            // again.
            if (probe != kFieldAbsent)
                transfer.EndField();
            transfer.ResetArrayElementIndex();
            for (T& value : values)
                transfer.TransferBasic(value, "data", elementType);
        }
    }
    transfer.EndArray();
}

// For elements that are records: each one is looked up as "data" by its own TransferCheckedRead
// overload, so T needs such an overload. This costs a lookup per element but lets the components
// inside convert one by one.
template<typename T>
void CheckedReadRecordArray(CheckedReadTransfer& transfer, dynamic_array<T>& values)
{
    int32_t count = static_cast<int32_t>(values.size());
    if (transfer.BeginArray("Array", "Array", count) == 0)
        return;
    values.resize_initialized(static_cast<size_t>(count), T());
    for (T& value : values)
        TransferCheckedRead(transfer, "data", value);
    transfer.EndArray();
}
} // namespace

// Describes the array without an instance: the addresses are null, and one default Vector2f stands
// for all elements. The Align after the array matches the one at the end of WriteArray.
void TransferArrayTypeTree_Vector2f(TypeTreeTransfer& transfer, const char* name, uint32_t metaFlags)
{
    transfer.BeginField(name, "vector", nullptr, metaFlags);
    transfer.BeginArray("Array", "Array", nullptr, 0);
    TransferTypeTree(transfer, "data", Vector2f(), 0);
    transfer.EndArray();
    transfer.Align();
    transfer.EndField();
}

void TransferArrayWrite_Vector2f(StreamWriteTransfer& transfer, const dynamic_array<Vector2f>& values) { WriteArray(transfer, values); }
void TransferArrayWrite_Vector3f(StreamWriteTransfer& transfer, const dynamic_array<Vector3f>& values) { WriteArray(transfer, values); }
void TransferArrayWrite_Matrix4x4f(StreamWriteTransfer& transfer, const dynamic_array<Matrix4x4f>& values) { WriteArray(transfer, values); }

void TransferArrayWrite_UInt32(StreamWriteTransfer& transfer, const dynamic_array<uint32_t>& values)
{
    // Same form as WriteArray, with a direct Write in place of the TransferWrite overload.
    transfer.Write<int32_t>(static_cast<int32_t>(values.size()));
    for (uint32_t value : values)
        transfer.Write<uint32_t>(value);
    transfer.Align();
}

// These element types are made only of 32-bit values in stream order, as FastReadPlainArray
// requires. A new type may be added this way only if the same holds for it.
bool TransferArrayFastRead_UInt32(StreamReadTransfer& transfer, dynamic_array<uint32_t>& values) { return FastReadPlainArray(transfer, values); }
bool TransferArrayFastRead_Vector2f(StreamReadTransfer& transfer, dynamic_array<Vector2f>& values) { return FastReadPlainArray(transfer, values); }
bool TransferArrayFastRead_Vector3f(StreamReadTransfer& transfer, dynamic_array<Vector3f>& values) { return FastReadPlainArray(transfer, values); }

// Reads matrix by matrix instead of as one block: the stream goes row by row and memory column by
// column, so a block copy would leave every matrix transposed.
bool TransferArrayFastRead_Matrix4x4f(StreamReadTransfer& transfer, dynamic_array<Matrix4x4f>& values)
{
    int32_t count = 0;
    if (!transfer.ReadCount(count, sizeof(Matrix4x4f)))
        return false;
    values.resize_uninitialized(static_cast<size_t>(count));
    for (Matrix4x4f& value : values)
        TransferFastRead(transfer, value);
    transfer.Align();
    return !transfer.HasFailed();
}

// The type string is what the stored element is compared with. A match allows direct reads at a
// fixed stride; otherwise each element goes through TransferBasic.
void TransferArrayCheckedRead_UInt16(CheckedReadTransfer& transfer, dynamic_array<uint16_t>& values) { CheckedReadBasicArray(transfer, values, "UInt16"); }
void TransferArrayCheckedRead_UInt32(CheckedReadTransfer& transfer, dynamic_array<uint32_t>& values) { CheckedReadBasicArray(transfer, values, "unsigned int"); }
void TransferArrayCheckedRead_Vector2f(CheckedReadTransfer& transfer, dynamic_array<Vector2f>& values) { CheckedReadRecordArray(transfer, values); }
void TransferArrayCheckedRead_Vector3f(CheckedReadTransfer& transfer, dynamic_array<Vector3f>& values) { CheckedReadRecordArray(transfer, values); }
void TransferArrayCheckedRead_Matrix4x4f(CheckedReadTransfer& transfer, dynamic_array<Matrix4x4f>& values) { CheckedReadRecordArray(transfer, values); }
