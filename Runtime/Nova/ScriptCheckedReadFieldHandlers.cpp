// The checked-read handlers (kind 5) of script fields: the tolerant reader used when
// the stored layout differs from the class. Each field's node is looked up by name in
// the stored tree; numbers and strings must match their type name exactly (else a
// registered converter runs), every other node is accepted by name and its children
// are read by name. A field the data does not hold keeps its value.

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/Nova/SerializableManagedRef.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/ScriptValueConversions.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/TransferFwd.h"

namespace
{
// The cast is unchecked, so these handlers may run only with a state whose visitor really is a
// CheckedReadTransfer. They reach a transfer through the table that BuildCheckedReadHandlerTable
// fills, and that pairing keeps the cast valid.
CheckedReadTransfer& CheckedOf(ScriptTransferState& state)
{
    return *static_cast<CheckedReadTransfer*>(state.visitor);
}

// Reads the children of a node that is open, into the value at address.
typedef void (*ReadChildren)(CheckedReadTransfer& transfer, void* address);
// Reads one fixed-size element straight from a stream position.
typedef void (*ReadDirectAt)(CheckedReadTransfer& transfer, uint64_t position, void* address);

// Looks up a number by name and passes it through a local copy. The copy is seeded from the
// destination first, so when the stored data has no such node the old value is written back
// unchanged.
template<typename T>
void ReadNumber(CheckedReadTransfer& transfer, void* address, const char* name, const char* typeName)
{
    // memcpy into a local avoids requiring address to be aligned for T or to point at a real T
    // object.
    T value;
    std::memcpy(&value, address, sizeof(T));
    transfer.TransferBasic(value, name, typeName);
    std::memcpy(address, &value, sizeof(T));
}

// Reads N named numbers into consecutive slots of type T. The length of the name list sets how
// many are read: with float and kCheckedXYZ, "x" goes to byte 0, "y" to byte 4 and "z" to byte 8.
template<typename T, int N>
void ReadMembers(CheckedReadTransfer& transfer, void* address, const char* const (&names)[N], const char* typeName)
{
    for (int i = 0; i < N; ++i)
        ReadNumber<T>(transfer, static_cast<char*>(address) + sizeof(T) * static_cast<size_t>(i), names[i], typeName);
}

// In these lists a name's position is also its slot in memory, so reordering one moves values
// between members, and adding a name makes ReadMembers write one slot further.
constexpr const char* kCheckedXY[] = {"x", "y"};
constexpr const char* kCheckedXYZ[] = {"x", "y", "z"};
constexpr const char* kCheckedXYZW[] = {"x", "y", "z", "w"};
constexpr const char* kCheckedRGBA[] = {"r", "g", "b", "a"};
constexpr const char* kCheckedRectMembers[] = {"x", "y", "width", "height"};

void ReadFloat2(CheckedReadTransfer& transfer, void* address)
{
    ReadMembers<float>(transfer, address, kCheckedXY, "float");
}
void ReadFloat3(CheckedReadTransfer& transfer, void* address)
{
    ReadMembers<float>(transfer, address, kCheckedXYZ, "float");
}
// Serves both Vector4f and Quaternionf, whose readers share the x, y, z, w member names and the
// 16-byte size.
void ReadFloat4(CheckedReadTransfer& transfer, void* address)
{
    ReadMembers<float>(transfer, address, kCheckedXYZW, "float");
}
void ReadColor(CheckedReadTransfer& transfer, void* address)
{
    ReadMembers<float>(transfer, address, kCheckedRGBA, "float");
}
void ReadRect(CheckedReadTransfer& transfer, void* address)
{
    ReadMembers<float>(transfer, address, kCheckedRectMembers, "float");
}
void ReadInt2(CheckedReadTransfer& transfer, void* address)
{
    ReadMembers<int32_t>(transfer, address, kCheckedXY, "int");
}
void ReadInt3(CheckedReadTransfer& transfer, void* address)
{
    ReadMembers<int32_t>(transfer, address, kCheckedXYZ, "int");
}
void ReadRectInt(CheckedReadTransfer& transfer, void* address)
{
    ReadMembers<int32_t>(transfer, address, kCheckedRectMembers, "int");
}
// The packed colour keeps its four bytes in stored order, also in big-endian data.
void ReadColor32(CheckedReadTransfer& transfer, void* address)
{
    // Seeded from the field so that an absent "rgba" node leaves the colour as it was.
    uint32_t rgba;
    std::memcpy(&rgba, address, 4);
    transfer.TransferBasic(rgba, "rgba", "unsigned int");
    // TransferBasic treats the colour as an integer and swaps it for big-endian data; the second
    // swap restores the stored byte order, so stored bytes 11 22 33 44 reach memory as 11 22 33
    // 44. The DidReadLastField test matters because a value that was not read was not swapped, and
    // swapping it here would reverse the bytes the field already held.
    if (transfer.ConvertEndianess() && transfer.DidReadLastField())
        rgba = CheckedReadTransfer::SwapBytes(rgba);
    std::memcpy(address, &rgba, 4);
}
// The mask's 32 bits sit in a child of the BitField node, so they are read by that child's name
// and not from the node itself.
void ReadBitField(CheckedReadTransfer& transfer, void* address)
{
    ReadNumber<uint32_t>(transfer, address, "m_Bits", "unsigned int");
}
void ReadPropertyName(CheckedReadTransfer& transfer, void* address)
{
    ReadNumber<int32_t>(transfer, address, "id", "int");
}
// Node order is row by row; memory keeps the matrix column by column.
void ReadMatrix(CheckedReadTransfer& transfer, void* address)
{
    static const char* const kNames[16] = {"e00", "e01", "e02", "e03", "e10", "e11", "e12", "e13", "e20", "e21", "e22", "e23", "e30", "e31", "e32", "e33"};
    // The name index is row * 4 + column and the memory index is row + 4 * column. For "e01" (row
    // 0, column 1) that is name 1 and float 4; for "e10" it is name 4 and float 1. Using the same
    // index for both would transpose the matrix.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            ReadNumber<float>(transfer, static_cast<float*>(address) + row + 4 * column, kNames[row * 4 + column], "float");
}

// A child node accepted by name, read with its own reader.
void ReadNamedChild(CheckedReadTransfer& transfer, void* address, const char* name, const char* typeName, ReadChildren read)
{
    // Stays null unless BeginField offers a conversion for a node whose type differs.
    TypeConverter converter = nullptr;
    const int result = transfer.BeginField(name, typeName, &converter, true);
    // An absent node was not opened, so this path must return without EndField; every other result
    // has to reach the EndField below.
    if (result == kFieldAbsent)
        return;
    // A positive result means the node is open and its children can be read in place. Otherwise a
    // registered converter, if there is one, writes the value, and without one the destination
    // keeps its content.
    if (result > 0)
        read(transfer, address);
    else if (converter != nullptr)
        converter(address, transfer);
    transfer.EndField();
}
// Two vectors of three floats lie back to back: the centre in bytes 0 to 11 and the extent in
// bytes 12 to 23. kBoundsReader's direct read takes the same 24 bytes as six packed floats, so
// both paths must keep this order.
void ReadAABB(CheckedReadTransfer& transfer, void* address)
{
    ReadNamedChild(transfer, address, "m_Center", "Vector3f", &ReadFloat3);
    ReadNamedChild(transfer, static_cast<char*>(address) + 12, "m_Extent", "Vector3f", &ReadFloat3);
}
void ReadBoundsInt(CheckedReadTransfer& transfer, void* address)
{
    ReadNamedChild(transfer, address, "m_Position", "int3_storage", &ReadInt3);
    ReadNamedChild(transfer, static_cast<char*>(address) + 12, "m_Size", "int3_storage", &ReadInt3);
}

// Elements of N members of type T lie packed at a position; the matrix's stored order
// differs from its memory order.
template<typename T, int N>
void ReadPackedAt(CheckedReadTransfer& transfer, uint64_t position, void* address)
{
    // Member i lies at the same distance from the start in the stream and in memory. With float
    // and N = 3, an element at position 100 is read from 100, 104 and 108 into bytes 0, 4 and 8.
    for (int i = 0; i < N; ++i)
    {
        const T value = transfer.ReadAtPosition<T>(position + sizeof(T) * static_cast<uint64_t>(i));
        std::memcpy(static_cast<char*>(address) + sizeof(T) * static_cast<size_t>(i), &value, sizeof(T));
    }
}
// The direct counterpart of ReadMatrix, with the same transposition done by position instead of
// name: the float at stored index 4 (row 1, column 0) goes to memory index 1.
void ReadMatrixAt(CheckedReadTransfer& transfer, uint64_t position, void* address)
{
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            static_cast<float*>(address)[row + 4 * column] = transfer.ReadAtPosition<float>(position + 4 * static_cast<uint64_t>(row * 4 + column));
}
void ReadColor32At(CheckedReadTransfer& transfer, uint64_t position, void* address)
{
    // No test for a successful lookup is needed here, unlike in ReadColor32: the value is read
    // from a known position, so it has been swapped whenever the transfer converts byte order.
    uint32_t rgba = transfer.ReadAtPosition<uint32_t>(position);
    if (transfer.ConvertEndianess())
        rgba = CheckedReadTransfer::SwapBytes(rgba);
    std::memcpy(address, &rgba, 4);
}

// How one row reads a value: a number matched exactly, or a node accepted by name.
struct ValueReader
{
    // Compared with the stored type name when byName is false; when it is true, a node of another
    // type name is accepted as well.
    const char* typeName;
    bool byName;
    // Bytes of one element in script memory. The children and direct readers must write exactly
    // this many, because scratch buffers and element strides are computed from it.
    size_t size;
    ReadChildren children;  // null for numbers
    // Used for whole arrays when the transfer reports that the elements can be read directly,
    // which spares a name lookup per element.
    ReadDirectAt direct;
};

// Reads from the node that is already open, so unlike ReadNumber it takes no name. It may run only
// between a successful BeginField and its EndField.
template<typename T>
void ReadNumberNode(CheckedReadTransfer& transfer, void* address)
{
    const T value = transfer.ReadCurrent<T>();
    std::memcpy(address, &value, sizeof(T));
}

// Reads one value node under a name into address; answers whether it was read.
bool ReadValueNode(CheckedReadTransfer& transfer, const ValueReader& reader, const char* name, void* address, ReadChildren number)
{
    // Numbers depend on this converter: their type name must match exactly, so a stored "int"
    // meant for a "float" field arrives here with a converter or is not read at all.
    TypeConverter converter = nullptr;
    const int result = transfer.BeginField(name, reader.typeName, &converter, reader.byName);
    if (result == kFieldAbsent)
        return false;
    if (result > 0)
        (reader.children != nullptr ? reader.children : number)(transfer, address);
    else if (converter != nullptr)
        converter(address, transfer);
    transfer.EndField();
    // True says that the node was found, not that a value was written: a node with neither a
    // matching type nor a converter leaves address untouched.
    return true;
}

// The stored "Array" under an open node into elements of a reader's size; false when
// the node holds none.
bool ReadArrayElements(CheckedReadTransfer& transfer, const ValueReader& reader, ReadChildren number, std::vector<unsigned char>& elements, int32_t& count)
{
    count = 0;
    if (transfer.BeginArray("Array", "Array", count) == 0)
        return false;
    // Zero-filled, so an element that cannot be read or converted in the loop below ends up as 0
    // and not as leftover memory.
    elements.assign(reader.size * static_cast<size_t>(count), 0);
    if (count > 0)
    {
        // This first lookup decides between the two ways of reading. It asks for no converter,
        // since its purpose is to learn whether the elements lie at fixed positions in a layout
        // that fits the reader.
        const int result = transfer.BeginField("data", reader.typeName, nullptr, reader.byName);
        if (result == kFieldReadDirectly)
        {
            const uint64_t start = transfer.GetCurrentPosition();
            // The stream advances by the stored size and memory by the reader's size. For three
            // Vector3f elements stored in 12 bytes each, the reads start at start, start + 12 and
            // start + 24.
            const int32_t storedSize = transfer.GetCurrentStoredNode().GetNode().m_ByteSize;
            for (int32_t i = 0; i < count; ++i)
                reader.direct(transfer, start + static_cast<uint64_t>(storedSize) * static_cast<uint64_t>(i), elements.data() + reader.size * static_cast<size_t>(i));
            transfer.EndField();
        }
        else
        {
            // The lookup above may have opened the first element; it has to be closed again before
            // the loop reopens it.
            if (result != kFieldAbsent)
                transfer.EndField();
            // The lookup above counted as element 0. Without the reset the loop would begin at the
            // following element, and the results would be shifted by one.
            transfer.ResetArrayElementIndex();
            // Stops as soon as the reader has run past its data, so a damaged array does not go on
            // through the remaining count.
            for (int32_t i = 0; i < count && !transfer.GetCachedReader().IsOutOfBounds(); ++i)
                ReadValueNode(transfer, reader, "data", elements.data() + reader.size * static_cast<size_t>(i), number);
        }
    }
    transfer.EndArray();
    return true;
}

// Reads a field's "vector" node; false when the data holds no such field. A stored count
// beyond the bytes left fails the read: the callers then leave their fields as they were.
bool ReadVectorField(CheckedReadTransfer& transfer, const char* name, const ValueReader& reader, ReadChildren number, std::vector<unsigned char>& elements, int32_t& count)
{
    count = 0;
    TypeConverter converter = nullptr;
    const int result = transfer.BeginField(name, "vector", &converter, true);
    if (result == kFieldAbsent)
        return false;
    // A node that was found but cannot be opened as a vector leaves count at 0 and still answers
    // true; callers therefore also ask DidReadLastField before they replace an array.
    if (result > 0)
        ReadArrayElements(transfer, reader, number, elements, count);
    transfer.EndField();
    return true;
}

// The reader and the number function are template arguments, so each row gets its own plain
// functions, which fit the handler table without any extra data.
template<const ValueReader& Reader, ReadChildren Number>
struct CheckedRow
{
    static void Value(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        // Receives the value when there is no object to write to. The node then goes through the
        // same lookup and conversion, and the result is dropped.
        std::vector<unsigned char> scratch(Reader.size);
        void* address = state.target.data != nullptr ? state.target.FieldAddress(op.offset) : scratch.data();
        ReadValueNode(CheckedOf(state), Reader, op.name, address, Number);
    }
    static void Array(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        CheckedReadTransfer& transfer = CheckedOf(state);
        std::vector<unsigned char> elements;
        int32_t count = 0;
        // Reading goes into a native buffer first, and the script array is touched only after all
        // three tests pass. An absent field, a node that was not read or a read past the end
        // therefore leaves the array ref as it was.
        if (!ReadVectorField(transfer, op.name, Reader, Number, elements, count) || !transfer.DidReadLastField() || transfer.GetCachedReader().IsOutOfBounds())
            return;
        ScriptArrayRef& ref = *state.arrayRef;
        SizeScriptArray(ref, op.elementClass, count);
        // An empty stored array still resizes the ref to 0 above; the copy is skipped because
        // there is no element 0 whose address could be taken.
        if (ref.array != nullptr && count > 0)
            std::memcpy(Scripting::GetArrayElementAddress(ref.array, 0, static_cast<int>(Reader.size)), elements.data(), elements.size());
    }
    // The buffer keeps its elements past the stored count; stored ones past its capacity
    // are dropped.
    static void FixedBuffer(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        std::vector<unsigned char> elements;
        int32_t count = 0;
        // The answer can be ignored: an absent field leaves count at 0, and the test below
        // returns.
        ReadVectorField(CheckedOf(state), op.name, Reader, Number, elements, count);
        if (state.target.data == nullptr || count <= 0)
            return;
        // The class's element size is the byte size of the whole buffer. With 32 bytes and a
        // 4-byte reader the capacity is 8: a stored count of 10 copies 8 elements, while a count
        // of 3 copies 3 and leaves elements 3 to 7 alone.
        const size_t capacity = static_cast<size_t>(Scripting::GetClassArrayElementSize(op.fieldClass)) / Reader.size;
        const size_t copied = std::min(capacity, static_cast<size_t>(count));
        std::memcpy(state.target.FieldAddress(op.offset), elements.data(), copied * Reader.size);
    }
};

// The readers are namespace-scope constants because CheckedRow takes them by reference as template
// arguments, which requires objects with static storage. In each one the size must equal what the
// direct reader writes, such as 12 for three floats.
constexpr ValueReader kInt32Reader = {"int", false, 4, nullptr, &ReadPackedAt<int32_t, 1>};
constexpr ValueReader kUInt8Reader = {"UInt8", false, 1, nullptr, &ReadPackedAt<uint8_t, 1>};
constexpr ValueReader kSingleReader = {"float", false, 4, nullptr, &ReadPackedAt<float, 1>};
constexpr ValueReader kInt16Reader = {"SInt16", false, 2, nullptr, &ReadPackedAt<int16_t, 1>};
constexpr ValueReader kInt64Reader = {"SInt64", false, 8, nullptr, &ReadPackedAt<int64_t, 1>};
constexpr ValueReader kUInt16Reader = {"UInt16", false, 2, nullptr, &ReadPackedAt<uint16_t, 1>};
constexpr ValueReader kSByteReader = {"SInt8", false, 1, nullptr, &ReadPackedAt<int8_t, 1>};
constexpr ValueReader kUInt32Reader = {"unsigned int", false, 4, nullptr, &ReadPackedAt<uint32_t, 1>};
constexpr ValueReader kUInt64Reader = {"UInt64", false, 8, nullptr, &ReadPackedAt<uint64_t, 1>};
constexpr ValueReader kDoubleReader = {"double", false, 8, nullptr, &ReadPackedAt<double, 1>};
constexpr ValueReader kVector3Reader = {"Vector3f", true, 12, &ReadFloat3, &ReadPackedAt<float, 3>};
constexpr ValueReader kVector3IntReader = {"int3_storage", true, 12, &ReadInt3, &ReadPackedAt<int32_t, 3>};
constexpr ValueReader kVector2Reader = {"Vector2f", true, 8, &ReadFloat2, &ReadPackedAt<float, 2>};
constexpr ValueReader kVector2IntReader = {"int2_storage", true, 8, &ReadInt2, &ReadPackedAt<int32_t, 2>};
constexpr ValueReader kQuaternionReader = {"Quaternionf", true, 16, &ReadFloat4, &ReadPackedAt<float, 4>};
constexpr ValueReader kColorReader = {"ColorRGBA", true, 16, &ReadColor, &ReadPackedAt<float, 4>};
constexpr ValueReader kBoundsReader = {"AABB", true, 24, &ReadAABB, &ReadPackedAt<float, 6>};
constexpr ValueReader kBoundsIntReader = {"BoundsInt", true, 24, &ReadBoundsInt, &ReadPackedAt<int32_t, 6>};
constexpr ValueReader kVector4Reader = {"Vector4f", true, 16, &ReadFloat4, &ReadPackedAt<float, 4>};
constexpr ValueReader kRectReader = {"Rectf", true, 16, &ReadRect, &ReadPackedAt<float, 4>};
constexpr ValueReader kRectIntReader = {"RectInt", true, 16, &ReadRectInt, &ReadPackedAt<int32_t, 4>};
constexpr ValueReader kMatrixReader = {"Matrix4x4f", true, 64, &ReadMatrix, &ReadMatrixAt};
// Shares its type name with kColorReader but not its layout: four bytes under one "rgba" child
// instead of four floats. The script field's type picks the reader; the stored type name cannot
// tell the two apart.
constexpr ValueReader kColor32Reader = {"ColorRGBA", true, 4, &ReadColor32, &ReadColor32At};
constexpr ValueReader kLayerMaskReader = {"BitField", true, 4, &ReadBitField, &ReadPackedAt<uint32_t, 1>};
// The node is called "string" yet is accepted by name and holds an integer child "id", so it must
// not go through the string handlers.
constexpr ValueReader kPropertyNameReader = {"string", true, 4, &ReadPropertyName, &ReadPackedAt<int32_t, 1>};

// The flag decides whether the row supports fixed buffers; a null third handler means that it does
// not.
template<const ValueReader& Reader, ReadChildren Number>
constexpr ScriptRowHandlers Checked(bool fixedBuffer)
{
    return {&CheckedRow<Reader, Number>::Value, &CheckedRow<Reader, Number>::Array, fixedBuffer ? &CheckedRow<Reader, Number>::FixedBuffer : nullptr};
}
// Inline structs read their children; the number reader is never used for them.
template<const ValueReader& Reader>
constexpr ScriptRowHandlers CheckedStruct()
{
    return Checked<Reader, &ReadNumberNode<uint8_t>>(false);
}

// Strings: an unconvertible stored node counts as read and leaves the field empty.
bool ReadStringNode(CheckedReadTransfer& transfer, const char* name, core::string& text)
{
    TypeConverter converter = nullptr;
    const int result = transfer.BeginField(name, "string", &converter, false);
    if (result == kFieldAbsent)
        return false;
    if (result > 0)
        transfer.ReadStringValue(text);
    else if (converter != nullptr)
        converter(&text, transfer);
    transfer.EndField();
    return true;
}

// The length is counted up to the first zero byte, so the script string ends there.
ScriptingStringPtr NewCheckedString(const core::string& text)
{
    return Scripting::NewStringWithLength(text.c_str(), static_cast<int>(std::strlen(text.c_str())));
}

void CheckedStringValue(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    CheckedReadTransfer& transfer = CheckedOf(state);
    // Starts empty, and that is what the field receives when the stored node cannot be converted.
    core::string text;
    if (ReadStringNode(transfer, op.name, text) && transfer.DidReadLastField())
        StoreFieldObject(state.target, op.offset, NewCheckedString(text));
}

void CheckedStringArray(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    CheckedReadTransfer& transfer = CheckedOf(state);
    TypeConverter converter = nullptr;
    const int result = transfer.BeginField(op.name, "vector", &converter, true);
    if (result == kFieldAbsent)
        return;
    // The texts are collected natively before any script string is made, so a read that fails
    // halfway leaves the script array as it was.
    std::vector<core::string> texts;
    int32_t count = 0;
    if (result > 0 && transfer.BeginArray("Array", "Array", count) != 0)
    {
        texts.resize(static_cast<size_t>(count));
        // The elements share the name "data"; the index decides which one the next lookup means,
        // and it must start at 0.
        transfer.ResetArrayElementIndex();
        for (int32_t i = 0; i < count && !transfer.GetCachedReader().IsOutOfBounds(); ++i)
            ReadStringNode(transfer, "data", texts[static_cast<size_t>(i)]);
        transfer.EndArray();
    }
    transfer.EndField();
    // Asked after EndField, so the answer concerns the whole vector field and not its last
    // element.
    if (!transfer.DidReadLastField() || transfer.GetCachedReader().IsOutOfBounds())
        return;
    ScriptArrayRef& ref = *state.arrayRef;
    SizeScriptArray(ref, op.elementClass, static_cast<int32_t>(texts.size()));
    for (size_t i = 0; ref.array != nullptr && i < texts.size(); ++i)
        Scripting::SetArrayElementString(ref.array, static_cast<int>(i), NewCheckedString(texts[i]));
}

// A reference node: m_FileID and m_PathID under any reference type name.
int32_t ReadReferenceNode(CheckedReadTransfer& transfer, const char* name, bool& read)
{
    // Tells an absent node from a stored reference of 0, since both return 0. Callers that must
    // keep the old value look at this flag.
    read = false;
    TypeConverter converter = nullptr;
    const int result = transfer.BeginField(name, "PPtr<$>", &converter, true);
    if (result == kFieldAbsent)
        return 0;
    int32_t fileID = 0;
    int64_t pathID = 0;
    if (result > 0)
    {
        transfer.TransferBasic(fileID, "m_FileID", "int");
        transfer.TransferBasic(pathID, "m_PathID", "SInt64");
    }
    transfer.EndField();
    read = true;
    if (transfer.GetCachedReader().IsOutOfBounds())
        return 0;
    // In a serialized file the two numbers are a file index and an object's id within that file,
    // and they have to be mapped to an instance ID. In other data m_FileID already is the instance
    // ID and m_PathID is not used: a stored 1234 is returned as 1234.
    if (transfer.GetOptions() & kSerializedFile)
        return FileAndPathIDToInstanceID(fileID, static_cast<int64_t>(pathID));
    return fileID;
}

void CheckedReferenceValue(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    CheckedReadTransfer& transfer = CheckedOf(state);
    bool read = false;
    const int32_t instanceID = ReadReferenceNode(transfer, op.name, read);
    // An absent node keeps the object the field already has, while a stored 0 still goes through
    // the store.
    if (read)
        StoreFieldObject(state.target, op.offset, ScriptObjectForReference(instanceID, transfer.GetOptions(), op.fieldClass));
}

void CheckedReferenceArray(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    CheckedReadTransfer& transfer = CheckedOf(state);
    TypeConverter converter = nullptr;
    const int result = transfer.BeginField(op.name, "vector", &converter, true);
    if (result == kFieldAbsent)
        return;
    std::vector<int32_t> instanceIDs;
    int32_t count = 0;
    if (result > 0 && transfer.BeginArray("Array", "Array", count) != 0)
    {
        // New entries are 0, the same value ReadReferenceNode returns for an absent element, so
        // its read flag needs no check in this loop.
        instanceIDs.resize(static_cast<size_t>(count));
        transfer.ResetArrayElementIndex();
        bool read = false;
        for (int32_t i = 0; i < count && !transfer.GetCachedReader().IsOutOfBounds(); ++i)
            instanceIDs[static_cast<size_t>(i)] = ReadReferenceNode(transfer, "data", read);
        transfer.EndArray();
    }
    transfer.EndField();
    if (!transfer.DidReadLastField() || transfer.GetCachedReader().IsOutOfBounds())
        return;
    ScriptArrayRef& ref = *state.arrayRef;
    SizeScriptArray(ref, op.elementClass, static_cast<int32_t>(instanceIDs.size()));
    // The IDs are turned into script objects only now, once the whole vector has been read and the
    // array has its final size.
    for (size_t i = 0; ref.array != nullptr && i < instanceIDs.size(); ++i)
        Scripting::SetArrayElementPointer(ref.array, static_cast<int>(i), ScriptObjectForReference(instanceIDs[i], transfer.GetOptions(), op.elementClass));
}

// Runs the element type's array handler on a ref to the field's array and then writes the ref
// back. A length of -1 means there is nothing to store, so a field the data lacks keeps its array.
void CheckedArrayField(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    ScriptArrayFieldAccessor accessor;
    const ScriptArrayRef ref = RunArrayFieldOp(op, state, accessor, false);
    if (ref.length != -1)
        StoreScriptArray(accessor, ref);
}

void CheckedClassField(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    ScriptTransferTarget nested = MakeNestedFieldTarget(op, state.target);
    // Must come before the lookup: the nested ops follow this one in the op list, and the early
    // return for an absent field still has to leave the state past them. Otherwise they would run
    // as fields of the outer object.
    const ScriptFieldOp* first = SkipNestedOps(op, state);
    CheckedReadTransfer& transfer = CheckedOf(state);
    TypeConverter converter = nullptr;
    const int result = transfer.BeginField(op.name, op.typeName, &converter, true);
    if (result == kFieldAbsent)
        return;
    // The nested ops run while the class's node is open, so their names are looked up among its
    // children and not among those of the outer object.
    if (result > 0)
        RunScriptFieldOps(first, op.nestedOpCount, state.visitor, nested);
    else if (converter != nullptr && nested.data != nullptr)
        converter(nested.FieldAddress(16), transfer);
    transfer.EndField();
}

void CheckedClassArray(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    const ScriptFieldOp* first = SkipNestedOps(op, state);
    CheckedReadTransfer& transfer = CheckedOf(state);
    // The same name serves the vector node and its elements. Both are accepted by name, so a
    // renamed element class still finds its data.
    const char* elementName = op.elementClassName != nullptr ? op.elementClassName : "Generic Nova";
    TypeConverter converter = nullptr;
    const int result = transfer.BeginField(op.name, elementName, &converter, true);
    if (result == kFieldAbsent)
        return;
    int32_t count = 0;
    if (result > 0 && transfer.BeginArray("Array", "Array", count) != 0)
    {
        // A count the stored bytes cannot hold fails the read and leaves the array alone.
        ScriptArrayRef& ref = *state.arrayRef;
        if (!transfer.GetCachedReader().IsOutOfBounds())
            SizeScriptArray(ref, op.elementClass, count);
        transfer.ResetArrayElementIndex();
        // Unlike the other array handlers, this one reads straight into the script array, one
        // element target at a time. Elements already read stay in place when the data ends early.
        for (int32_t i = 0; ref.array != nullptr && i < count && !transfer.GetCachedReader().IsOutOfBounds(); ++i)
        {
            ScriptTransferTarget element = MakeArrayElementTarget(ref.array, i, op.elementClass);
            // An absent element was not opened, so it is skipped without EndField and keeps the
            // values it has.
            if (transfer.BeginField("data", elementName, nullptr, true) == kFieldAbsent)
                continue;
            RunScriptFieldOps(first, op.nestedOpCount, state.visitor, element);
            transfer.EndField();
        }
        transfer.EndArray();
    }
    transfer.EndField();
}

// A read runs only the callbacks meant for after deserialization, so ops for the "before" callback
// are passed over here. The transfer's options can switch off the rest.
void CheckedCallback(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    if (op.beforeSerialize || (CheckedOf(state).GetOptions() & kTransferOptionSkipSerializationCallbacks) != 0)
        return;
    InvokeSerializationCallback(op, state.target);
}

// A style's children, each by name: a missing one keeps the default style's value.
// Its flags are one-byte "bool" nodes.
void ReadStyleFlag(CheckedReadTransfer& transfer, bool& flag, const char* name)
{
    // Seeded with the current flag so that an absent node keeps it. Any nonzero stored byte counts
    // as true.
    uint8_t value = flag ? 1 : 0;
    transfer.TransferBasic(value, name, "bool");
    flag = value != 0;
}
void ReadStyleReference(CheckedReadTransfer& transfer, int32_t& instanceID, const char* name)
{
    bool read = false;
    const int32_t stored = ReadReferenceNode(transfer, name, read);
    // A style keeps its texture and font references as instance IDs, so no script object is made
    // here, and an absent node leaves the default ID.
    if (read)
        instanceID = stored;
}
void ReadStyleState(CheckedReadTransfer& transfer, void* address)
{
    GUIStyleState& state = *static_cast<GUIStyleState*>(address);
    ReadStyleReference(transfer, state.m_Background, "m_Background");
    ReadNamedChild(transfer, &state.m_TextColor, "m_TextColor", "ColorRGBA", &ReadColor);
}
void ReadStyle(CheckedReadTransfer& transfer, void* address)
{
    GUIStyle& style = *static_cast<GUIStyle*>(address);
    transfer.TransferString(style.m_Name, "m_Name");
    // kGUIStyleStates holds member pointers and kGUIStyleStateNames the stored names; entry i of
    // both must mean the same state, or styles would swap their looks.
    for (size_t i = 0; i < 8; ++i)
        ReadNamedChild(transfer, &(style.*kGUIStyleStates[i]), kGUIStyleStateNames[i], "GUIStyleState", &ReadStyleState);
    style.m_Border.TransferCheckedRead(transfer, "m_Border");
    style.m_Margin.TransferCheckedRead(transfer, "m_Margin");
    style.m_Padding.TransferCheckedRead(transfer, "m_Padding");
    style.m_Overflow.TransferCheckedRead(transfer, "m_Overflow");
    ReadStyleReference(transfer, style.m_Font, "m_Font");
    transfer.TransferBasic(style.m_FontSize, "m_FontSize", "int");
    transfer.TransferBasic(style.m_FontStyle, "m_FontStyle", "int");
    transfer.TransferBasic(style.m_Alignment, "m_Alignment", "int");
    ReadStyleFlag(transfer, style.m_WordWrap, "m_WordWrap");
    ReadStyleFlag(transfer, style.m_RichText, "m_RichText");
    transfer.TransferBasic(style.m_TextClipping, "m_TextClipping", "int");
    transfer.TransferBasic(style.m_ImagePosition, "m_ImagePosition", "int");
    ReadNamedChild(transfer, &style.m_ContentOffset, "m_ContentOffset", "Vector2f", &ReadFloat2);
    transfer.TransferBasic(style.m_FixedWidth, "m_FixedWidth", "float");
    transfer.TransferBasic(style.m_FixedHeight, "m_FixedHeight", "float");
    ReadStyleFlag(transfer, style.m_StretchWidth, "m_StretchWidth");
    ReadStyleFlag(transfer, style.m_StretchHeight, "m_StretchHeight");
}

// Any native type used here needs its own TransferCheckedRead. GUIStyle takes the overload below
// instead, which overload resolution prefers because it is not a template.
template<typename Native>
void CheckedReadNative(CheckedReadTransfer& transfer, Native& value, const char* name)
{
    value.TransferCheckedRead(transfer, name);
}
void CheckedReadNative(CheckedReadTransfer& transfer, GUIStyle& style, const char* name)
{
    ReadNamedChild(transfer, &style, name, "GUIStyle", &ReadStyle);
}

// After a value is stored into its script object: a style runs its
// "InternalOnAfterDeserialize" (when the class or a base has it); other values run nothing.
template<typename Native>
void AfterCheckedValueRead(ScriptingObjectPtr, const Native*)
{
}
// The second parameter exists only to select this overload by type: callers pass a null GUIStyle
// pointer, and it is never read.
void AfterCheckedValueRead(ScriptingObjectPtr object, const GUIStyle*)
{
    if (object == nullptr)
        return;
    ScriptMethodCall call(object, "InternalOnAfterDeserialize");
    // A style class without the method runs nothing, and says nothing of it either.
    if (call.GetMethod() != nullptr)
        call.InvokeIfCallable();
}

// Curves, gradients and rectangle offsets: the stored node, accepted by name, is read
// with the native value's own reader into a default value (children the node lacks keep
// their defaults, a rectangle offset's members are 0), which is then copied into the
// field's object, a new one when the field is null. An absent field is left alone.
template<typename Native>
struct CheckedWrappedValue
{
    static void Value(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        CheckedReadTransfer& transfer = CheckedOf(state);
        // A fresh default value, not the field's current one, so children the node lacks get the
        // native defaults even when the field's object held something else.
        Native value;
        CheckedReadNative(transfer, value, op.name);
        // The node has been read by this point even when there is no object to store into. Leaving
        // here also keeps a null field null when the data has no such node.
        if (!transfer.DidReadLastField() || state.target.data == nullptr)
            return;
        ScriptingObjectPtr object = ScriptValueConversions::CopyToScript(GetFieldObject(state.target, op.offset), op.fieldClass, value);
        StoreFieldObject(state.target, op.offset, object);
        AfterCheckedValueRead(GetFieldObject(state.target, op.offset), static_cast<const Native*>(nullptr));
    }
    static void Array(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        CheckedReadTransfer& transfer = CheckedOf(state);
        TypeConverter converter = nullptr;
        const int result = transfer.BeginField(op.name, "vector", &converter, true);
        if (result == kFieldAbsent)
            return;
        std::vector<Native> values;
        int32_t count = 0;
        if (result > 0 && transfer.BeginArray("Array", "Array", count) != 0)
        {
            // Each element starts as a default native value, so one that the data lacks becomes a
            // default object.
            values.resize(static_cast<size_t>(count));
            transfer.ResetArrayElementIndex();
            for (int32_t i = 0; i < count && !transfer.GetCachedReader().IsOutOfBounds(); ++i)
                CheckedReadNative(transfer, values[static_cast<size_t>(i)], "data");
            transfer.EndArray();
        }
        transfer.EndField();
        if (!transfer.DidReadLastField() || transfer.GetCachedReader().IsOutOfBounds())
            return;
        ScriptArrayRef& ref = *state.arrayRef;
        SizeScriptArray(ref, op.elementClass, static_cast<int32_t>(values.size()));
        // The returned array replaces the ref's, since the conversion may hand back a different
        // one; CheckedArrayField then stores it in the field.
        ref.array = ScriptValueConversions::ArrayToScript(ref.array, op.elementClass, values);
        // Runs after all elements are in the array, so a style's callback sees its finished
        // object. For the other native types the call does nothing.
        for (int32_t i = 0; ref.array != nullptr && i < static_cast<int32_t>(values.size()); ++i)
            AfterCheckedValueRead(Scripting::GetArrayElementPointer(ref.array, i), static_cast<const Native*>(nullptr));
    }
    static constexpr ScriptRowHandlers kRow = {&Value, &Array, nullptr};
};

} // namespace

// Wraps another handler: it announces the field's former names, then runs the real handler, whose
// first lookup of op.name can then also match data stored under an older name. The names must be
// set before that call because they apply to the next field asked for.
void ReadCheckedFieldWithFormerNames(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    CheckedReadTransfer& transfer = CheckedOf(state);
    if (op.formerNames != nullptr)
        transfer.SetNextFieldFormerNames(op.name, op.formerNames->names, op.formerNames->count);
    if (op.formerNamesTarget != nullptr)
        op.formerNamesTarget(op, state);
    // A handler that asked for no field leaves nothing behind for the next one.
    transfer.ClearNextFieldFormerNames();
}

void BuildCheckedReadHandlerTable(ScriptTransferHandlerTable& table)
{
    // The position in this list is what ties a handler to a script type, so the order must agree
    // with the one AddStandardTypeRows expects. Some readers appear twice, such as kUInt8Reader
    // and kUInt16Reader, because two script types share one stored form. A row left out at the end
    // would still compile and hold null handlers.
    const ScriptRowHandlers rows[kScriptTypeRowCount] = {
        Checked<kInt32Reader, &ReadNumberNode<int32_t>>(true),
        Checked<kUInt8Reader, &ReadNumberNode<uint8_t>>(true),
        Checked<kSingleReader, &ReadNumberNode<float>>(true),
        {&CheckedStringValue, &CheckedStringArray, nullptr},
        CheckedStruct<kVector3Reader>(),
        CheckedStruct<kVector3IntReader>(),
        CheckedStruct<kVector2Reader>(),
        CheckedStruct<kVector2IntReader>(),
        CheckedStruct<kQuaternionReader>(),
        CheckedStruct<kColorReader>(),
        CheckedStruct<kBoundsReader>(),
        CheckedStruct<kBoundsIntReader>(),
        Checked<kUInt8Reader, &ReadNumberNode<uint8_t>>(true),
        Checked<kInt16Reader, &ReadNumberNode<int16_t>>(true),
        Checked<kInt64Reader, &ReadNumberNode<int64_t>>(true),
        Checked<kUInt16Reader, &ReadNumberNode<uint16_t>>(true),
        CheckedStruct<kVector4Reader>(),
        CheckedStruct<kRectReader>(),
        CheckedStruct<kRectIntReader>(),
        CheckedStruct<kMatrixReader>(),
        CheckedStruct<kColor32Reader>(),
        CheckedStruct<kLayerMaskReader>(),
        CheckedStruct<kPropertyNameReader>(),
        CheckedWrappedValue<AnimationCurve>::kRow,
        CheckedWrappedValue<Gradient>::kRow,
        CheckedWrappedValue<RectOffset>::kRow,
        Checked<kSByteReader, &ReadNumberNode<int8_t>>(true),
        Checked<kUInt16Reader, &ReadNumberNode<uint16_t>>(true),
        Checked<kUInt32Reader, &ReadNumberNode<uint32_t>>(true),
        Checked<kUInt64Reader, &ReadNumberNode<uint64_t>>(true),
        Checked<kDoubleReader, &ReadNumberNode<double>>(true),
        CheckedWrappedValue<GUIStyle>::kRow};
    AddStandardTypeRows(table, rows);
    table.callbackHandler = &CheckedCallback;
    table.arrayFieldHandler = &CheckedArrayField;
    table.classFieldHandler = &CheckedClassField;
    table.classArrayHandler = &CheckedClassArray;
    // References to engine objects are not in the list above because their class comes from the
    // host entries. It is fetched while the table is being built, so the entries must be available
    // before this function runs.
    table.engineObjectRow = ScriptTypeHandlers{GetCoreModuleHostEntries().objectClass, &CheckedReferenceValue, &CheckedReferenceArray, nullptr, 0, 1};
}
