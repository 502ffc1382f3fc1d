// The stream-read (kind 1) and stream-write (kind 3) handlers of script fields. Both
// visit the fields in op order as one byte stream: primitives little-endian in node
// order, zero padding to 4 after the 1- and 2-byte values and after every array;
// arrays, strings and fixed buffers as an int32 count and the elements; engine-object
// references as int32 file ID and int64 path ID; curves, gradients and rectangle
// offsets and GUI styles in their native values' stream forms. Reading goes straight into script
// memory, reusing an array whose length matches the stored count.

#include <cstring>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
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
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
// Unchecked cast: it holds only while the handlers of the read table are run with a
// StreamReadTransfer as the visitor.
StreamReadTransfer& Reader(ScriptTransferState& state)
{
    return *static_cast<StreamReadTransfer*>(state.visitor);
}

// The counterpart for the write table, whose handlers need a StreamWriteTransfer as the visitor.
StreamWriteTransfer& Writer(ScriptTransferState& state)
{
    return *static_cast<StreamWriteTransfer*>(state.visitor);
}

// A field's address; fields of a target without data are read into scratch space and
// written from zeros.
void* ValueAddress(const ScriptFieldOpData& op, const ScriptTransferState& state, void* scratch)
{
    // The scratch space must be at least as large as the value. Reading into it still consumes the
    // value's bytes, so the next field starts at the right place in the stream.
    return state.target.data != nullptr ? state.target.FieldAddress(op.offset) : scratch;
}

// The element size must be the real size of one array element. Callers come here only with an
// array that is not null and has at least one element.
void* FirstElement(const ScriptArrayRef& ref, size_t elementSize)
{
    return Scripting::GetArrayElementAddress(ref.array, 0, static_cast<int>(elementSize));
}

// Values stored inline as N members of type T (Color32 reads its four bytes unswapped,
// as the engine's packed colour does).
template<typename T, int N, bool AlignAfter, bool Raw = false>
struct DirectValue
{
    // Bytes of one value in script memory and, before padding, in the stream: 12 for three floats,
    // 1 for a byte, 8 for a 64-bit integer.
    static constexpr size_t kSize = sizeof(T) * N;

    // Reads one value member by member. Going through a local array and memcpy means the target
    // address need not be aligned for T.
    static void Read(StreamReadTransfer& transfer, void* address)
    {
        if constexpr (Raw)
            transfer.ReadDirect(address, kSize);
        else
        {
            T values[N];
            for (int i = 0; i < N; ++i)
                values[i] = transfer.Read<T>();
            std::memcpy(address, values, kSize);
        }
        // A one-byte value read at position 8 ends at 9, and the alignment moves on to 12.
        // WriteElements and ReadElements leave this step out for 1- and 2-byte elements, which are
        // packed.
        if constexpr (AlignAfter)
            transfer.Align();
    }
    // Must stay the exact mirror of Read, member order and padding included, because the stream
    // holds nothing that would reveal a mismatch.
    static void Write(StreamWriteTransfer& transfer, const void* address)
    {
        if constexpr (Raw)
            transfer.WriteDirect(address, kSize);
        else
        {
            T values[N];
            std::memcpy(values, address, kSize);
            for (int i = 0; i < N; ++i)
                transfer.Write<T>(values[i]);
        }
        if constexpr (AlignAfter)
            transfer.Align();
    }

    static void ReadValue(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        // Left uninitialised, since it is only written to when the target has no data.
        unsigned char scratch[kSize];
        Read(Reader(state), ValueAddress(op, state, scratch));
    }
    static void WriteValue(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        // Zeroed, because these bytes go into the stream when the target has no data.
        unsigned char scratch[kSize] = {};
        Write(Writer(state), ValueAddress(op, state, scratch));
    }

    // Picks one of three ways. Raw and one-byte elements are read as one block; 4-byte members
    // with padding go one by one through Read; the rest are read as one run of scalars. 2-byte
    // elements take the run and so have no padding between them: three of them need 4 bytes of
    // count, 6 of data and 2 of final padding, 12 in all.
    static void ReadElements(StreamReadTransfer& transfer, void* first, int32_t count)
    {
        if constexpr (Raw || sizeof(T) == 1)
            transfer.ReadDirect(first, kSize * static_cast<size_t>(count));
        else if constexpr (AlignAfter && sizeof(T) == 4)
        {
            for (int32_t i = 0; i < count; ++i)
                Read(transfer, static_cast<char*>(first) + kSize * static_cast<size_t>(i));
        }
        else
        {
            // The run is counted in scalars, not elements: ten values of three floats make 30
            // floats.
            std::vector<T> values(static_cast<size_t>(count) * N);
            transfer.ReadRun(values.data(), values.size());
            std::memcpy(first, values.data(), kSize * static_cast<size_t>(count));
        }
    }
    // Must put out the same bytes ReadElements expects: padding after each element for 4-byte
    // members that ask for it, and packed elements otherwise. Padding 1- or 2-byte elements here
    // would shift the rest of the stream.
    static void WriteElements(StreamWriteTransfer& transfer, const void* first, int32_t count)
    {
        if constexpr (AlignAfter && sizeof(T) == 4)
        {
            for (int32_t i = 0; i < count; ++i)
                Write(transfer, static_cast<const char*>(first) + kSize * static_cast<size_t>(i));
        }
        else
        {
            for (int32_t i = 0; i < count; ++i)
            {
                if constexpr (Raw)
                    transfer.WriteDirect(static_cast<const char*>(first) + kSize * static_cast<size_t>(i), kSize);
                else
                {
                    T values[N];
                    // Copied out of the array first, so the element's address need not be aligned
                    // for T.
                    std::memcpy(values, static_cast<const char*>(first) + kSize * static_cast<size_t>(i), kSize);
                    for (int m = 0; m < N; ++m)
                        transfer.Write<T>(values[m]);
                }
            }
        }
    }

    // The elements are read into a temporary buffer and the script array is sized afterwards. A
    // count that ReadCount refuses leaves the array reference as it was.
    static void ReadArray(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        StreamReadTransfer& transfer = Reader(state);
        int32_t count = 0;
        // The element size lets the count be checked against the bytes that remain before anything
        // of that size is allocated.
        if (!transfer.ReadCount(count, kSize))
            return;
        std::vector<unsigned char> temporary(kSize * static_cast<size_t>(count));
        if (count > 0)
            ReadElements(transfer, temporary.data(), count);
        // Done for an empty array as well, as WriteArray does, so both sides agree on the position
        // of the next field.
        transfer.Align();
        ScriptArrayRef& ref = *state.arrayRef;
        SizeScriptArray(ref, op.elementClass, count);
        // Sizing may replace the array, so the address of the first element is taken only now. The
        // null test covers a reference that still has no array.
        if (ref.array != nullptr && count > 0)
            std::memcpy(FirstElement(ref, kSize), temporary.data(), temporary.size());
    }
    static void WriteArray(const ScriptFieldOpData&, ScriptTransferState& state)
    {
        StreamWriteTransfer& transfer = Writer(state);
        const ScriptArrayRef& ref = *state.arrayRef;
        // A null array is written like an empty one, as a count of 0, so the stream does not tell
        // the two apart.
        const int32_t count = ref.array != nullptr && ref.length > 0 ? ref.length : 0;
        transfer.Write<int32_t>(count);
        if (count > 0)
            WriteElements(transfer, FirstElement(ref, kSize), count);
        transfer.Align();
    }

    // The buffer keeps its elements beyond the stored count; stored elements beyond its
    // capacity are dropped.
    static void ReadFixedBuffer(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        StreamReadTransfer& transfer = Reader(state);
        int32_t count = 0;
        if (!transfer.ReadCount(count, kSize))
            return;
        // Sized by the stored count and not by the buffer's capacity, so that surplus elements are
        // consumed from the stream too.
        std::vector<unsigned char> temporary(kSize * static_cast<size_t>(count));
        if (count > 0)
            ReadElements(transfer, temporary.data(), count);
        transfer.Align();
        // The return comes after the elements and the padding are read; leaving earlier would make
        // the next field start inside this one.
        if (state.target.data == nullptr)
            return;
        // The size of the buffer's struct divided by the element size gives its capacity: 64 bytes
        // of 4-byte elements hold 16. With 20 stored elements 16 are copied; with 10 stored, 10
        // are copied and the last 6 in memory stay.
        const size_t capacity = static_cast<size_t>(Scripting::GetClassArrayElementSize(op.fieldClass)) / kSize;
        const size_t copied = std::min(capacity, static_cast<size_t>(count));
        std::memcpy(state.target.FieldAddress(op.offset), temporary.data(), copied * kSize);
    }
    // The count written is the full capacity, since a fixed buffer has no length of its own. A
    // target without data gives the same number of elements, all zero.
    static void WriteFixedBuffer(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        StreamWriteTransfer& transfer = Writer(state);
        const size_t capacity = static_cast<size_t>(Scripting::GetClassArrayElementSize(op.fieldClass)) / kSize;
        transfer.Write<int32_t>(static_cast<int32_t>(capacity));
        std::vector<unsigned char> zeros(capacity * kSize);
        const void* first = state.target.data != nullptr ? state.target.FieldAddress(op.offset) : zeros.data();
        WriteElements(transfer, first, static_cast<int32_t>(capacity));
        transfer.Align();
    }
};

// A matrix keeps its floats column by column; the stream holds them row by row.
struct MatrixValue
{
    // The stream index is 4 * row + column and the memory index row + 4 * column. For row 1,
    // column 2, the float at stream index 6 goes to memory[9].
    static void Read(StreamReadTransfer& transfer, void* address)
    {
        float memory[16];
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                memory[row + 4 * column] = transfer.Read<float>();
        std::memcpy(address, memory, sizeof(memory));
    }
    // Uses the same index formula as Read, so a matrix written and read back keeps its layout.
    static void Write(StreamWriteTransfer& transfer, const void* address)
    {
        float memory[16];
        std::memcpy(memory, address, sizeof(memory));
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 4; ++column)
                transfer.Write<float>(memory[row + 4 * column]);
    }
    static void ReadValue(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        float scratch[16];
        Read(Reader(state), ValueAddress(op, state, scratch));
    }
    static void WriteValue(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        float scratch[16] = {};
        Write(Writer(state), ValueAddress(op, state, scratch));
    }
    static void ReadArray(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        StreamReadTransfer& transfer = Reader(state);
        int32_t count = 0;
        // 64 is the size of one matrix: 16 floats of 4 bytes.
        if (!transfer.ReadCount(count, 64))
            return;
        std::vector<float> temporary(16 * static_cast<size_t>(count));
        // The buffer counts in floats, so matrix i starts 16 * i floats in. Read has already
        // turned it into memory order, and the block can be copied into the array as it is.
        for (int32_t i = 0; i < count; ++i)
            Read(transfer, temporary.data() + 16 * i);
        transfer.Align();
        ScriptArrayRef& ref = *state.arrayRef;
        SizeScriptArray(ref, op.elementClass, count);
        if (ref.array != nullptr && count > 0)
            std::memcpy(FirstElement(ref, 64), temporary.data(), temporary.size() * sizeof(float));
    }
    // Each matrix is written straight from its array element. A null array gives a count of 0, and
    // the loop then does not touch it.
    static void WriteArray(const ScriptFieldOpData&, ScriptTransferState& state)
    {
        StreamWriteTransfer& transfer = Writer(state);
        const ScriptArrayRef& ref = *state.arrayRef;
        const int32_t count = ref.array != nullptr && ref.length > 0 ? ref.length : 0;
        transfer.Write<int32_t>(count);
        for (int32_t i = 0; i < count; ++i)
            Write(transfer, Scripting::GetArrayElementAddress(ref.array, i, 64));
        transfer.Align();
    }
};

// Bytes behind an embedded zero are dropped: the five bytes a, b, zero, c, d give a string of
// length 2.
ScriptingStringPtr NewScriptString(const std::string& bytes)
{
    // The text ends at the first zero byte.
    const size_t length = std::strlen(bytes.c_str());
    return Scripting::NewStringWithLength(bytes.data(), static_cast<int>(length));
}

void ReadStringValue(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    std::string bytes;
    // A string that cannot be read leaves the field with the value it had.
    if (!Reader(state).ReadString(bytes))
        return;
    StoreFieldObject(state.target, op.offset, NewScriptString(bytes));
}

void WriteStringValue(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    core::string text = ScriptStrings::ToCoreString(GetFieldObject(state.target, op.offset));
    // The length is passed along with the pointer, so the stored count comes from the size and not
    // from a search for the terminator.
    Writer(state).WriteString(text.c_str(), text.size());
}

void ReadStringArray(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    StreamReadTransfer& transfer = Reader(state);
    int32_t count = 0;
    // A string takes at least the 4 bytes of its own count, even when it is empty, which bounds
    // the number that can follow.
    if (!transfer.ReadCount(count, 4))
        return;
    // The texts are read in full before the script array is sized, so one failing string returns
    // with the array reference untouched.
    std::vector<std::string> texts(static_cast<size_t>(count));
    for (std::string& text : texts)
        if (!transfer.ReadString(text))
            return;
    transfer.Align();
    ScriptArrayRef& ref = *state.arrayRef;
    SizeScriptArray(ref, op.elementClass, count);
    // Every element gets a newly made string object, also when the array itself is reused.
    for (int32_t i = 0; ref.array != nullptr && i < count; ++i)
        Scripting::SetArrayElementString(ref.array, i, NewScriptString(texts[static_cast<size_t>(i)]));
}

// The array's own count comes first, then each string with its count and bytes; the final
// alignment matches the one in ReadStringArray.
void WriteStringArray(const ScriptFieldOpData&, ScriptTransferState& state)
{
    StreamWriteTransfer& transfer = Writer(state);
    const ScriptArrayRef& ref = *state.arrayRef;
    const int32_t count = ref.array != nullptr && ref.length > 0 ? ref.length : 0;
    transfer.Write<int32_t>(count);
    for (int32_t i = 0; i < count; ++i)
    {
        core::string text = ScriptStrings::ToCoreString(Scripting::GetArrayElementPointer(ref.array, i));
        transfer.WriteString(text.c_str(), text.size());
    }
    transfer.Align();
}

// The stored file and path IDs are turned into an instance ID first. The transfer's options and
// the field's class then take part in finding the object to store.
void ReadReferenceValue(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    StreamReadTransfer& transfer = Reader(state);
    const int32_t instanceID = pptr_detail::TransferStreamRead(transfer);
    StoreFieldObject(state.target, op.offset, ScriptObjectForReference(instanceID, transfer.GetOptions(), op.fieldClass));
}

// The mirror of ReadReferenceValue: the field's object is reduced to its instance ID, which is
// written in the file and path ID form.
void WriteReferenceValue(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    pptr_detail::TransferStreamWrite(Scripting::GetInstanceIDFromScriptingWrapper(GetFieldObject(state.target, op.offset)), Writer(state));
}

void ReadReferenceArray(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    StreamReadTransfer& transfer = Reader(state);
    int32_t count = 0;
    // 12 bytes are one stored reference: 4 for the file ID and 8 for the path ID.
    if (!transfer.ReadCount(count, 12))
        return;
    // The references are first read as plain IDs, which finishes the stream part, padding
    // included, before the array is sized and objects are looked up.
    std::vector<int32_t> instanceIDs(static_cast<size_t>(count));
    for (int32_t& instanceID : instanceIDs)
        instanceID = pptr_detail::TransferStreamRead(transfer);
    transfer.Align();
    ScriptArrayRef& ref = *state.arrayRef;
    SizeScriptArray(ref, op.elementClass, count);
    for (int32_t i = 0; ref.array != nullptr && i < count; ++i)
        Scripting::SetArrayElementPointer(ref.array, i, ScriptObjectForReference(instanceIDs[static_cast<size_t>(i)], transfer.GetOptions(), op.elementClass));
}

void WriteReferenceArray(const ScriptFieldOpData&, ScriptTransferState& state)
{
    StreamWriteTransfer& transfer = Writer(state);
    const ScriptArrayRef& ref = *state.arrayRef;
    const int32_t count = ref.array != nullptr && ref.length > 0 ? ref.length : 0;
    // The IDs are gathered from the script array before anything is written, so the writing loop
    // works on plain integers.
    std::vector<int32_t> instanceIDs(static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i)
        instanceIDs[static_cast<size_t>(i)] = Scripting::GetInstanceIDFromScriptingWrapper(Scripting::GetArrayElementPointer(ref.array, i));
    transfer.Write<int32_t>(count);
    for (int32_t instanceID : instanceIDs)
        pptr_detail::TransferStreamWrite(instanceID, transfer);
    transfer.Align();
}

// The element handler reads the stream and may size or replace the array in its reference, so the
// result has to be stored back into the field.
void ReadArrayField(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    ScriptArrayFieldAccessor accessor;
    const ScriptArrayRef ref = RunArrayFieldOp(op, state, accessor, false);
    // A length of -1 means there is no array to store, and the field keeps what it has.
    if (ref.length != -1)
        StoreScriptArray(accessor, ref);
}

// Writing leaves the field alone, so neither the returned reference nor the accessor is used
// afterwards.
void WriteArrayField(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    ScriptArrayFieldAccessor accessor;
    RunArrayFieldOp(op, state, accessor, true);
}

// Serves both reading and writing: the visitor is passed on untyped, and the nested ops cast it to
// their own transfer. No count or padding surrounds a nested object; its fields simply follow in
// the stream.
void RunNestedClassField(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    ScriptTransferTarget nested = MakeNestedFieldTarget(op, state.target);
    const ScriptFieldOp* first = SkipNestedOps(op, state);
    RunScriptFieldOps(first, op.nestedOpCount, state.visitor, nested);
}

// Looks at state.arrayRef when it is called, so on reading it must run after SizeScriptArray to
// see the new array and length.
void RunClassArrayElements(const ScriptFieldOpData& op, ScriptTransferState& state, const ScriptFieldOp* first)
{
    const ScriptArrayRef& ref = *state.arrayRef;
    for (int32_t i = 0; ref.array != nullptr && i < ref.length; ++i)
        RunScriptFieldOps(first, op.nestedOpCount, state.visitor, MakeArrayElementTarget(ref.array, i, op.elementClass));
}

void ReadClassArray(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    // Comes before the count is read, so that the early return below still leaves the nested ops
    // dealt with.
    const ScriptFieldOp* first = SkipNestedOps(op, state);
    int32_t count = 0;
    // The stream size of an element depends on its nested ops, so 1 byte is used as the smallest
    // size, which makes this a looser check than the ones for plain values.
    if (!Reader(state).ReadCount(count, 1))
        return;
    SizeScriptArray(*state.arrayRef, op.elementClass, count);
    // Elements are read directly into the array, not through a temporary buffer. No alignment
    // follows, because the handlers of the nested fields pad their own values.
    RunClassArrayElements(op, state, first);
}

// The count goes out before the elements, and 0 stands for a null array as well as an empty one,
// matching what ReadClassArray expects.
void WriteClassArray(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    const ScriptFieldOp* first = SkipNestedOps(op, state);
    const ScriptArrayRef& ref = *state.arrayRef;
    Writer(state).Write<int32_t>(ref.array != nullptr && ref.length > 0 ? ref.length : 0);
    RunClassArrayElements(op, state, first);
}

// Callbacks are ops in the same list as the fields, so one runs at its place in the op order.
// Before-serialize ops are passed over when reading, and the options can switch off the others
// too.
void ReadCallback(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    if (op.beforeSerialize || (Reader(state).GetOptions() & kTransferOptionSkipSerializationCallbacks) != 0)
        return;
    InvokeSerializationCallback(op, state.target);
}

// The reverse of ReadCallback: after-deserialize ops are passed over, and the rest run unless the
// options skip callbacks.
void WriteCallback(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    if (op.afterDeserialize || (Writer(state).GetOptions() & kTransferOptionSkipSerializationCallbacks) != 0)
        return;
    InvokeSerializationCallback(op, state.target);
}

// Value must have a ReadFixedBuffer member even when fixedBuffer is false, since the expression
// names it either way. That is why matrices and wrapped values, which lack one, are written out by
// hand in the tables.
template<typename Value>
constexpr ScriptRowHandlers ReadRow(bool fixedBuffer)
{
    return {&Value::ReadValue, &Value::ReadArray, fixedBuffer ? &Value::ReadFixedBuffer : nullptr};
}
// The same holds here for WriteFixedBuffer. The flag should agree with the read row of the type,
// so that a buffer can be both read and written.
template<typename Value>
constexpr ScriptRowHandlers WriteRow(bool fixedBuffer)
{
    return {&Value::WriteValue, &Value::WriteArray, fixedBuffer ? &Value::WriteFixedBuffer : nullptr};
}

using Int32Value = DirectValue<int32_t, 1, false>;
using ByteValue = DirectValue<uint8_t, 1, true>;
using SingleValue = DirectValue<float, 1, false>;
using Float2Value = DirectValue<float, 2, false>;
using Float3Value = DirectValue<float, 3, false>;
using Float4Value = DirectValue<float, 4, false>;
using Float6Value = DirectValue<float, 6, false>;
using Int2Value = DirectValue<int32_t, 2, false>;
using Int3Value = DirectValue<int32_t, 3, false>;
using Int4Value = DirectValue<int32_t, 4, false>;
using Int6Value = DirectValue<int32_t, 6, false>;
using Int16Value = DirectValue<int16_t, 1, true>;
using Int64Value = DirectValue<int64_t, 1, false>;
using UInt16Value = DirectValue<uint16_t, 1, true>;
using Color32Value = DirectValue<uint32_t, 1, false, true>;
using UInt32Value = DirectValue<uint32_t, 1, false>;
using PropertyNameValue = DirectValue<int32_t, 1, true>;
using SByteValue = DirectValue<int8_t, 1, true>;
using UInt64Value = DirectValue<uint64_t, 1, false>;
using DoubleValue = DirectValue<double, 1, false>;

// Values held as script objects over a native engine value: the native value's own
// stream form. Reading copies a read value into the field's object (a null field gets a
// new one); writing copies the object's value out (a null field writes the default of a
// new object, which is not kept).
void ReadNative(StreamReadTransfer& transfer, AnimationCurve& curve)
{
    curve.TransferFastRead(transfer);
}
void ReadNative(StreamReadTransfer& transfer, Gradient& gradient)
{
    gradient.TransferFastRead(transfer);
}
void ReadNative(StreamReadTransfer& transfer, RectOffset& offset)
{
    offset.TransferFastRead(transfer);
}

// Covers the native types that bring their own TransferWrite. For a GUIStyle the plain overload
// further down is the better match and is chosen instead.
template<typename Native>
void WriteNative(StreamWriteTransfer& transfer, const Native& value)
{
    value.TransferWrite(transfer);
}

// A style: its name (count, bytes, padding), the eight states (background reference,
// text colour), the four offsets, the font reference, then the layout settings; the
// two pairs of one-byte flags are each followed by padding.
void ReadStyleColor(StreamReadTransfer& transfer, ColorRGBAf& color)
{
    color.r = transfer.Read<float>();
    color.g = transfer.Read<float>();
    color.b = transfer.Read<float>();
    color.a = transfer.Read<float>();
}
// Any byte other than 0 counts as true, while writing puts out just 0 or 1.
bool ReadStyleFlag(StreamReadTransfer& transfer)
{
    return transfer.Read<uint8_t>() != 0;
}
// The reads must keep the order of the writes in the matching WriteNative. An empty name takes 4
// bytes, the states 8 * (12 + 16) = 224, the offsets 4 * 16 = 64 and the font 12. Three integers
// take 12, two padded flags 4, two integers 8, four floats 16 and the last flags 4, which gives
// 348.
void ReadNative(StreamReadTransfer& transfer, GUIStyle& style)
{
    std::string name;
    // Going through c_str ends the name at its first zero byte. If the name cannot be read, the
    // style keeps the one it was constructed with.
    if (transfer.ReadString(name))
        style.m_Name = core::string(name.c_str(), kMemString);
    // Reading and writing walk the same kGUIStyleStates list, so a change of its order would
    // change the stream form of a style.
    for (GUIStyleState GUIStyle::*member : kGUIStyleStates)
    {
        GUIStyleState& state = style.*member;
        state.m_Background = pptr_detail::TransferStreamRead(transfer);
        ReadStyleColor(transfer, state.m_TextColor);
    }
    for (RectOffset* offset : {&style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow})
        offset->TransferFastRead(transfer);
    style.m_Font = pptr_detail::TransferStreamRead(transfer);
    style.m_FontSize = transfer.Read<int32_t>();
    style.m_FontStyle = transfer.Read<int32_t>();
    style.m_Alignment = transfer.Read<int32_t>();
    style.m_WordWrap = ReadStyleFlag(transfer);
    style.m_RichText = ReadStyleFlag(transfer);
    // The two flags take 2 bytes, and this skips 2 more so that the next integer starts on a
    // multiple of 4.
    transfer.Align();
    style.m_TextClipping = transfer.Read<int32_t>();
    style.m_ImagePosition = transfer.Read<int32_t>();
    style.m_ContentOffset.x = transfer.Read<float>();
    style.m_ContentOffset.y = transfer.Read<float>();
    style.m_FixedWidth = transfer.Read<float>();
    style.m_FixedHeight = transfer.Read<float>();
    style.m_StretchWidth = ReadStyleFlag(transfer);
    style.m_StretchHeight = ReadStyleFlag(transfer);
    transfer.Align();
}
// Any field added or moved here has to be added or moved in the reading overload too, and the
// minimum size given for StyleValue has to follow.
void WriteNative(StreamWriteTransfer& transfer, const GUIStyle& style)
{
    transfer.WriteString(style.m_Name.c_str(), style.m_Name.size());
    for (GUIStyleState GUIStyle::*member : kGUIStyleStates)
    {
        const GUIStyleState& state = style.*member;
        pptr_detail::TransferStreamWrite(state.m_Background, transfer);
        transfer.Write<float>(state.m_TextColor.r);
        transfer.Write<float>(state.m_TextColor.g);
        transfer.Write<float>(state.m_TextColor.b);
        transfer.Write<float>(state.m_TextColor.a);
    }
    // Border, margin, padding, overflow: the list must match the one used for reading, since four
    // offsets of the same form could be swapped without an error.
    for (const RectOffset* offset : {&style.m_Border, &style.m_Margin, &style.m_Padding, &style.m_Overflow})
        offset->TransferWrite(transfer);
    pptr_detail::TransferStreamWrite(style.m_Font, transfer);
    transfer.Write<int32_t>(style.m_FontSize);
    transfer.Write<int32_t>(style.m_FontStyle);
    transfer.Write<int32_t>(style.m_Alignment);
    transfer.Write<uint8_t>(style.m_WordWrap ? 1 : 0);
    transfer.Write<uint8_t>(style.m_RichText ? 1 : 0);
    // Pads once after both flags, not after each, as the reading side expects.
    transfer.Align();
    transfer.Write<int32_t>(style.m_TextClipping);
    transfer.Write<int32_t>(style.m_ImagePosition);
    transfer.Write<float>(style.m_ContentOffset.x);
    transfer.Write<float>(style.m_ContentOffset.y);
    transfer.Write<float>(style.m_FixedWidth);
    transfer.Write<float>(style.m_FixedHeight);
    transfer.Write<uint8_t>(style.m_StretchWidth ? 1 : 0);
    transfer.Write<uint8_t>(style.m_StretchHeight ? 1 : 0);
    transfer.Align();
}

// After a value is read into its script object: a style runs its
// "InternalOnAfterDeserialize" (when the class or a base has it); other values run nothing.
template<typename Native>
void AfterStreamValueRead(ScriptingObjectPtr, const Native*)
{
}
// The second parameter only selects the overload: callers pass a typed null pointer, and it is not
// read. For a GUIStyle this plain function is preferred to the template above.
void AfterStreamValueRead(ScriptingObjectPtr object, const GUIStyle*)
{
    if (object == nullptr)
        return;
    ScriptMethodCall call(object, "InternalOnAfterDeserialize");
    // A style class without the method runs nothing, and says nothing of it either.
    if (call.GetMethod() != nullptr)
        call.InvokeIfCallable();
}

// MinimumSize: the fewest stream bytes one value takes, so that a stored count can be
// checked against what remains.
template<typename Native, size_t MinimumSize>
struct WrappedValue
{
    // The value is read completely before the target is tested, so a target without data still
    // moves the stream on to the next field.
    static void ReadValue(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        Native value;
        ReadNative(Reader(state), value);
        if (state.target.data == nullptr)
            return;
        // The field's present object is handed in, and the object that comes back is stored,
        // because a null field gets a new one.
        ScriptingObjectPtr object = ScriptValueConversions::CopyToScript(GetFieldObject(state.target, op.offset), op.fieldClass, value);
        StoreFieldObject(state.target, op.offset, object);
        // Fetches the object from the field again, so the callback runs on what the field really
        // holds after the store. The cast null pointer just carries the type.
        AfterStreamValueRead(GetFieldObject(state.target, op.offset), static_cast<const Native*>(nullptr));
    }
    static void WriteValue(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        Native value;
        ScriptValueConversions::CopyFromScript(GetFieldObject(state.target, op.offset), op.fieldClass, value);
        WriteNative(Writer(state), value);
    }
    // Follows the order of the plain arrays: count, values, padding, and only then script memory.
    // The callbacks come last, when the whole array is filled.
    static void ReadArray(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        StreamReadTransfer& transfer = Reader(state);
        int32_t count = 0;
        // MinimumSize bounds the count here, because values such as curves and named styles differ
        // in length: 3480 remaining bytes can hold at most ten styles.
        if (!transfer.ReadCount(count, MinimumSize))
            return;
        std::vector<Native> values(static_cast<size_t>(count));
        for (Native& value : values)
            ReadNative(transfer, value);
        transfer.Align();
        ScriptArrayRef& ref = *state.arrayRef;
        SizeScriptArray(ref, op.elementClass, count);
        // The conversion can return another array, so ref.array is replaced; the loop below and
        // the later store in ReadArrayField then use the new one.
        ref.array = ScriptValueConversions::ArrayToScript(ref.array, op.elementClass, values);
        for (int32_t i = 0; ref.array != nullptr && i < count; ++i)
            AfterStreamValueRead(Scripting::GetArrayElementPointer(ref.array, i), static_cast<const Native*>(nullptr));
    }
    static void WriteArray(const ScriptFieldOpData&, ScriptTransferState& state)
    {
        StreamWriteTransfer& transfer = Writer(state);
        const ScriptArrayRef& ref = *state.arrayRef;
        std::vector<Native> values;
        if (ref.array != nullptr && ref.length > 0)
            ScriptValueConversions::ArrayFromScript(ref.array, values);
        // The count is taken from the converted values and not from ref.length, so it agrees with
        // the number of values that follow. A null array leaves the vector empty and writes 0.
        transfer.Write<int32_t>(static_cast<int32_t>(values.size()));
        for (const Native& value : values)
            WriteNative(transfer, value);
        transfer.Align();
    }
};
// A curve: its key count and three modes; a gradient: its fixed 168 bytes.
using CurveValue = WrappedValue<AnimationCurve, 16>;
using GradientValue = WrappedValue<Gradient, 168>;
using RectOffsetValue = WrappedValue<RectOffset, 16>;
// A style with an empty name: 348 bytes.
using StyleValue = WrappedValue<GUIStyle, 348>;
} // namespace

void BuildStreamReadHandlerTable(ScriptTransferHandlerTable& table)
{
    // The position in this list decides which type a row serves. It must match the write table row
    // by row, because the handlers put no type marks in the stream and a swapped pair would
    // misread data silently.
    const ScriptRowHandlers rows[kScriptTypeRowCount] = {
        ReadRow<Int32Value>(true),   ReadRow<ByteValue>(true),   ReadRow<SingleValue>(true),
        {&ReadStringValue, &ReadStringArray, nullptr},
        ReadRow<Float3Value>(false), ReadRow<Int3Value>(false),  ReadRow<Float2Value>(false), ReadRow<Int2Value>(false),
        ReadRow<Float4Value>(false), ReadRow<Float4Value>(false), ReadRow<Float6Value>(false), ReadRow<Int6Value>(false),
        ReadRow<ByteValue>(true),    ReadRow<Int16Value>(true),  ReadRow<Int64Value>(true),  ReadRow<UInt16Value>(true),
        ReadRow<Float4Value>(false), ReadRow<Float4Value>(false), ReadRow<Int4Value>(false),
        {&MatrixValue::ReadValue, &MatrixValue::ReadArray, nullptr},
        ReadRow<Color32Value>(false), ReadRow<UInt32Value>(false), ReadRow<PropertyNameValue>(false),
        {&CurveValue::ReadValue, &CurveValue::ReadArray, nullptr},
        {&GradientValue::ReadValue, &GradientValue::ReadArray, nullptr},
        {&RectOffsetValue::ReadValue, &RectOffsetValue::ReadArray, nullptr},
        ReadRow<SByteValue>(true),   ReadRow<UInt16Value>(true), ReadRow<UInt32Value>(true), ReadRow<UInt64Value>(true),
        ReadRow<DoubleValue>(true),  {&StyleValue::ReadValue, &StyleValue::ReadArray, nullptr}};
    AddStandardTypeRows(table, rows);
    table.callbackHandler = &ReadCallback;
    table.arrayFieldHandler = &ReadArrayField;
    // Unlike class arrays, a nested object has no count to read, so the same handler is used in
    // the write table.
    table.classFieldHandler = &RunNestedClassField;
    table.classArrayHandler = &ReadClassArray;
    table.engineObjectRow = ScriptTypeHandlers{nullptr, &ReadReferenceValue, &ReadReferenceArray, nullptr, 0, 1};
    // The class is filled in after the row is built; references are read through this row and not
    // through one of the standard ones.
    table.engineObjectRow.klass = GetCoreModuleHostEntries().objectClass;
}

void BuildStreamWriteHandlerTable(ScriptTransferHandlerTable& table)
{
    // Each row must be the counterpart of the read row at the same index, with the same value type
    // and the same fixed buffer flag. Rows missing at the end would be filled with null handlers
    // without a compile error.
    const ScriptRowHandlers rows[kScriptTypeRowCount] = {
        WriteRow<Int32Value>(true),   WriteRow<ByteValue>(true),   WriteRow<SingleValue>(true),
        {&WriteStringValue, &WriteStringArray, nullptr},
        WriteRow<Float3Value>(false), WriteRow<Int3Value>(false),  WriteRow<Float2Value>(false), WriteRow<Int2Value>(false),
        WriteRow<Float4Value>(false), WriteRow<Float4Value>(false), WriteRow<Float6Value>(false), WriteRow<Int6Value>(false),
        WriteRow<ByteValue>(true),    WriteRow<Int16Value>(true),  WriteRow<Int64Value>(true),  WriteRow<UInt16Value>(true),
        WriteRow<Float4Value>(false), WriteRow<Float4Value>(false), WriteRow<Int4Value>(false),
        {&MatrixValue::WriteValue, &MatrixValue::WriteArray, nullptr},
        WriteRow<Color32Value>(false), WriteRow<UInt32Value>(false), WriteRow<PropertyNameValue>(false),
        {&CurveValue::WriteValue, &CurveValue::WriteArray, nullptr},
        {&GradientValue::WriteValue, &GradientValue::WriteArray, nullptr},
        {&RectOffsetValue::WriteValue, &RectOffsetValue::WriteArray, nullptr},
        WriteRow<SByteValue>(true),   WriteRow<UInt16Value>(true), WriteRow<UInt32Value>(true), WriteRow<UInt64Value>(true),
        WriteRow<DoubleValue>(true),  {&StyleValue::WriteValue, &StyleValue::WriteArray, nullptr}};
    AddStandardTypeRows(table, rows);
    table.callbackHandler = &WriteCallback;
    table.arrayFieldHandler = &WriteArrayField;
    table.classFieldHandler = &RunNestedClassField;
    // Class arrays need a handler of their own here, because the count has to be written before
    // the elements' fields.
    table.classArrayHandler = &WriteClassArray;
    table.engineObjectRow = ScriptTypeHandlers{nullptr, &WriteReferenceValue, &WriteReferenceArray, nullptr, 0, 1};
    // The same class as in the read table, so a field found to be an engine-object reference is
    // treated as one in both directions.
    table.engineObjectRow.klass = GetCoreModuleHostEntries().objectClass;
}
