// The JSON write handlers of script fields (kind 8): each field becomes one member of
// the node being written, in op order. Numbers and strings are written as themselves,
// engine value types as objects of their members, arrays, lists and fixed buffers as
// arrays, nested classes as objects, engine-object references as their file and path
// identifiers.

#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "Modules/JSONSerialize/JsonWriteTransfer.h"
#include "Modules/JSONSerialize/ScriptJsonTransfer.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/ScriptValueConversions.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"

namespace
{
// The visitor is an untyped pointer and this cast is unchecked. It is right because
// WriteScriptObjectToJson passes a JsonWriteTransfer together with the JSON write kind, so the
// handlers below must not be put in the table of another kind.
JsonWriteTransfer& JsonWriter(ScriptTransferState& state)
{
    return *static_cast<JsonWriteTransfer*>(state.visitor);
}

constexpr uint32_t kJsonReferenceChildFlags = 0x800001;

// Copies the bytes out instead of dereferencing a cast pointer, so the address needs no alignment
// for T. The index counts values, not bytes: LoadAt<float>(a, 3) reads bytes 12 to 15.
template<typename T>
T LoadAt(const void* address, size_t index = 0)
{
    T value;
    std::memcpy(&value, static_cast<const char*>(address) + sizeof(T) * index, sizeof(T));
    return value;
}

// One value of a row: its size and how it is written as a field.
template<typename T, void (JsonWriteTransfer::*Write)(T, const char*, uint32_t)>
struct JsonNumber
{
    static constexpr size_t kSize = sizeof(T);
    // Has the same signature as JsonCompound::Field, and with kSize beside it this is all
    // JsonDirectRow asks of a value type. The writer is a template argument, so it is fixed at
    // compile time for each row.
    static void Field(JsonWriteTransfer& transfer, const void* address, const char* name, uint32_t flags) { (transfer.*Write)(LoadAt<T>(address), name, flags); }
};

// The values must lie next to each other, and names must hold at least count entries, since
// neither is checked.
void WriteFloats(JsonWriteTransfer& transfer, const void* address, const char* const* names, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        transfer.WriteFloat(LoadAt<float>(address, i), names[i]);
}
void WriteInts(JsonWriteTransfer& transfer, const void* address, const char* const* names, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        transfer.WriteInt(LoadAt<int32_t>(address, i), names[i]);
}

// Shared by the two, three and four component types: the count passed by the caller decides how
// many names are taken from the front, so the order here must match the order in memory.
const char* const kXYZW[] = {"x", "y", "z", "w"};
const char* const kRGBA[] = {"r", "g", "b", "a"};
const char* const kRectNames[] = {"x", "y", "width", "height"};

// Engine value types: an object of named members, "serializedVersion" first where the
// type has a version above 1.
template<size_t Size, void (*Members)(JsonWriteTransfer&, const void*)>
struct JsonCompound
{
    // Size serves as the scratch buffer's length and as the stride between array elements, so it
    // must equal the type's size in memory, and Members must not read past it. A wrong size would
    // shift each element after the first.
    static constexpr size_t kSize = Size;
    static void Field(JsonWriteTransfer& transfer, const void* address, const char* name, uint32_t flags)
    {
        transfer.WriteField(name, flags, [address](JsonWriteTransfer& t) { Members(t, address); });
    }
};

void Vector2Members(JsonWriteTransfer& t, const void* a)
{
    WriteFloats(t, a, kXYZW, 2);
}
void Vector3Members(JsonWriteTransfer& t, const void* a)
{
    WriteFloats(t, a, kXYZW, 3);
}
void Vector4Members(JsonWriteTransfer& t, const void* a)
{
    WriteFloats(t, a, kXYZW, 4);
}
void Int2Members(JsonWriteTransfer& t, const void* a)
{
    WriteInts(t, a, kXYZW, 2);
}
void Int3Members(JsonWriteTransfer& t, const void* a)
{
    WriteInts(t, a, kXYZW, 3);
}
void ColorMembers(JsonWriteTransfer& t, const void* a)
{
    WriteFloats(t, a, kRGBA, 4);
}
// Uses the same member names as ColorMembers but reads one byte per channel, so the values run
// from 0 to 255 and are written as integers, not floats.
void Color32Members(JsonWriteTransfer& t, const void* a)
{
    for (size_t i = 0; i < 4; ++i)
        t.WriteUInt8(LoadAt<uint8_t>(a, i), kRGBA[i]);
}
void BoundsMembers(JsonWriteTransfer& t, const void* a)
{
    t.WriteField("m_Center", 0, [a](JsonWriteTransfer& n) { Vector3Members(n, a); });
    // The second vector starts after the three floats of the first, at byte 12. It ends at byte
    // 24, the size given in this type's row.
    t.WriteField("m_Extent", 0, [a](JsonWriteTransfer& n) { Vector3Members(n, static_cast<const char*>(a) + 12); });
}
void BoundsIntMembers(JsonWriteTransfer& t, const void* a)
{
    t.WriteField("m_Position", 0, [a](JsonWriteTransfer& n) { Int3Members(n, a); });
    t.WriteField("m_Size", 0, [a](JsonWriteTransfer& n) { Int3Members(n, static_cast<const char*>(a) + 12); });
}
void RectMembers(JsonWriteTransfer& t, const void* a)
{
    t.WriteVersion(2);
    WriteFloats(t, a, kRectNames, 4);
}
void RectIntMembers(JsonWriteTransfer& t, const void* a)
{
    WriteInts(t, a, kRectNames, 4);
}
// Member eRC is row R, column C: the float at 4 * C + R of the column-major matrix.
void MatrixMembers(JsonWriteTransfer& t, const void* a)
{
    // One buffer is reused for all sixteen names. The last element stays zero and ends the string,
    // while the two digits are overwritten on each pass.
    char name[4] = {'e', '0', '0', 0};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            name[1] = static_cast<char>('0' + row);
            name[2] = static_cast<char>('0' + column);
            // Members come out row by row while memory is read in steps of four floats. For row 1,
            // column 2 the name is e12 and the index is 4 * 2 + 1 = 9, which is byte 36.
            t.WriteFloat(LoadAt<float>(a, static_cast<size_t>(4 * column + row)), name);
        }
}
void LayerMaskMembers(JsonWriteTransfer& t, const void* a)
{
    t.WriteVersion(2);
    // Read as unsigned, so a mask with its top bit set is passed on as 2147483648 and not as a
    // negative number.
    t.WriteUInt32(LoadAt<uint32_t>(a), "m_Bits");
}
void PropertyNameMembers(JsonWriteTransfer& t, const void* a)
{
    t.WriteInt(LoadAt<int32_t>(a), "id");
}

// The rows whose values lie in the field: value, array and fixed-buffer handlers.
template<typename Value>
struct JsonDirectRow
{
    static void WriteValue(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        // Stands in for the field when the target has no data: the member is still written, with
        // every byte of its value zero. A three-float vector then gives x, y and z as 0.
        unsigned char scratch[Value::kSize] = {};
        const void* address = state.target.data != nullptr ? state.target.FieldAddress(op.offset) : scratch;
        Value::Field(JsonWriter(state), address, op.name, op.opFlags);
    }
    // The field's name and flags go to the array as a whole, while the elements are named "data"
    // and have flags 0. Elements are found by stride: with 12-byte values, element 2 starts at
    // byte 24. For a count of 0, first may be null.
    static void WriteElements(JsonWriteTransfer& transfer, const ScriptFieldOpData& op, const void* first, size_t count)
    {
        transfer.WriteArrayField(op.name, op.opFlags, count, [first](JsonWriteTransfer& t, size_t i) {
            Value::Field(t, static_cast<const char*>(first) + Value::kSize * i, "data", 0);
        });
    }
    static void WriteArray(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        const ScriptArrayRef& ref = *state.arrayRef;
        const size_t count = ref.array != nullptr && ref.length > 0 ? static_cast<size_t>(ref.length) : 0;
        // The address of element 0 is asked for only when there is one. The size passed here and
        // the stride in WriteElements are both kSize, so it must match the element size of the
        // script array.
        const void* first = count != 0 ? Scripting::GetArrayElementAddress(ref.array, 0, static_cast<int>(Value::kSize)) : nullptr;
        WriteElements(JsonWriter(state), op, first, count);
    }
    static void WriteFixedBuffer(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        // Unlike WriteValue, a missing target leaves the member out altogether instead of writing
        // zeros.
        if (state.target.data == nullptr)
            return;
        // A fixed buffer lies inside its object and has no length of its own, so the count comes
        // from the size of its class. A 32-byte buffer of floats gives 32 / 4 = 8 elements.
        const size_t count = static_cast<size_t>(Scripting::GetClassArrayElementSize(op.fieldClass)) / Value::kSize;
        WriteElements(JsonWriter(state), op, state.target.FieldAddress(op.offset), count);
    }
};

// Pass true for the plain number types. With false the fixed-buffer handler is null, as it is for
// the compound types in the table below.
template<typename Value>
constexpr ScriptRowHandlers JsonRow(bool fixedBuffer)
{
    return {&JsonDirectRow<Value>::WriteValue, &JsonDirectRow<Value>::WriteArray, fixedBuffer ? &JsonDirectRow<Value>::WriteFixedBuffer : nullptr};
}

using JsonInt32 = JsonNumber<int32_t, &JsonWriteTransfer::WriteInt>;
using JsonUInt8 = JsonNumber<uint8_t, &JsonWriteTransfer::WriteUInt8>;
using JsonSingle = JsonNumber<float, &JsonWriteTransfer::WriteFloat>;
using JsonInt16 = JsonNumber<int16_t, &JsonWriteTransfer::WriteSInt16>;
using JsonInt64 = JsonNumber<int64_t, &JsonWriteTransfer::WriteSInt64>;
using JsonUInt16 = JsonNumber<uint16_t, &JsonWriteTransfer::WriteUInt16>;
using JsonSByte = JsonNumber<int8_t, &JsonWriteTransfer::WriteSInt8>;
using JsonUInt32 = JsonNumber<uint32_t, &JsonWriteTransfer::WriteUInt32>;
using JsonUInt64 = JsonNumber<uint64_t, &JsonWriteTransfer::WriteUInt64>;
using JsonDouble = JsonNumber<double, &JsonWriteTransfer::WriteDouble>;

// Strings: a null string is written "". A string field's text is encoded into a buffer on
// the stack (the heap past 256 units) and written from there, with no string object made
// between; it ends at its first zero, as the C string of it would.
void JsonStringValue(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    const System::String* text = static_cast<const System::String*>(GetFieldObject(state.target, op.offset));
    const size_t length = text != nullptr ? static_cast<size_t>(text->Length()) : 0;
    constexpr size_t kStackUnits = 256;
    char stackBuffer[kStackUnits * 4 + 1];
    // Declared outside the branch because buffer may point into it until WriteString has run. It
    // allocates nothing for strings that fit on the stack.
    std::vector<char> heapBuffer;
    char* buffer = stackBuffer;
    if (length > kStackUnits)
    {
        // Four bytes per unit is more than enough, as a UTF-16 unit takes at most three bytes in
        // UTF-8, and the extra byte holds the final zero. A length of 257 gives 1029 bytes; a
        // length of 256 still uses the 1025-byte stack buffer.
        heapBuffer.resize(length * 4 + 1);
        buffer = heapBuffer.data();
    }
    // A length of 0 also covers the null string, so text is not dereferenced in that case, and
    // bytes is then 0, which makes the next line produce an empty string.
    const size_t bytes = length != 0 ? ScriptRuntime::EncodeUtf8(text->Chars(), length, buffer) : 0;
    buffer[bytes] = '\0';
    JsonWriter(state).WriteString(buffer, op.name, op.opFlags);
}
void JsonStringArray(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    const ScriptArrayRef& ref = *state.arrayRef;
    const size_t count = ref.array != nullptr && ref.length > 0 ? static_cast<size_t>(ref.length) : 0;
    // All elements are converted before the array is opened, and the callback then reads the
    // finished texts by index. As with a single field, c_str() means that text after an embedded
    // zero is not written.
    std::vector<core::string> texts(count);
    for (size_t i = 0; i < count; ++i)
        texts[i] = ScriptStrings::ToCoreString(Scripting::GetArrayElementPointer(ref.array, static_cast<int>(i)));
    JsonWriter(state).WriteArrayField(op.name, op.opFlags, count, [&texts](JsonWriteTransfer& t, size_t i) { t.WriteString(texts[i].c_str(), "data"); });
}

// Values held as script objects over a native value: the native value's members; a null
// field writes the default of a new object, which is not kept.
void WriteNative(JsonWriteTransfer& t, const AnimationCurve& curve, const char* name, uint32_t flags)
{
    // The version numbers differ by level: 2 for the curve and 3 for each key inside it. The
    // callbacks hold references to the curve and its key, so both must stay alive while the field
    // is written.
    t.WriteField(name, flags, [&curve](JsonWriteTransfer& n) {
        n.WriteVersion(2);
        n.WriteArrayField("m_Curve", 0, static_cast<size_t>(curve.GetKeyCount()), [&curve](JsonWriteTransfer& e, size_t i) {
            const AnimationCurve::Keyframe& key = curve.GetKey(static_cast<int>(i));
            e.WriteField("data", 0, [&key](JsonWriteTransfer& k) {
                k.WriteVersion(3);
                k.WriteFloat(key.time, "time");
                k.WriteFloat(key.value, "value");
                k.WriteFloat(key.inSlope, "inSlope");
                k.WriteFloat(key.outSlope, "outSlope");
                k.WriteInt(key.weightedMode, "weightedMode");
                k.WriteFloat(key.inWeight, "inWeight");
                k.WriteFloat(key.outWeight, "outWeight");
            });
        });
        n.WriteInt(curve.m_PreInfinity, "m_PreInfinity");
        n.WriteInt(curve.m_PostInfinity, "m_PostInfinity");
        n.WriteInt(curve.m_RotationOrder, "m_RotationOrder");
    });
}
void WriteNative(JsonWriteTransfer& t, const Gradient& gradient, const char* name, uint32_t flags)
{
    t.WriteField(name, flags, [&gradient](JsonWriteTransfer& n) {
        n.WriteVersion(2);
        // Fits the longest name in use, such as "ctime7", which takes 7 bytes with its final zero.
        // Indexes up to 99 would still fit; beyond that snprintf would cut the name, and
        // "ctime100" would become "ctime10".
        char member[8];
        // Each of the three loops writes all kMaxKeys slots whatever the key counts are, so the
        // set of members is the same for every gradient. The two counts follow at the end.
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
        {
            std::snprintf(member, sizeof(member), "key%d", i);
            // ColorMembers reads four consecutive floats from the address it gets, so a key must
            // begin with its r, g, b and a in that order.
            n.WriteField(member, 0, [&gradient, i](JsonWriteTransfer& c) { ColorMembers(c, &gradient.m_Keys[i]); });
        }
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
        {
            std::snprintf(member, sizeof(member), "ctime%d", i);
            n.WriteUInt16(gradient.m_ColorTimes[i], member);
        }
        for (int i = 0; i < Gradient::kMaxKeys; ++i)
        {
            std::snprintf(member, sizeof(member), "atime%d", i);
            n.WriteUInt16(gradient.m_AlphaTimes[i], member);
        }
        n.WriteInt(gradient.m_Mode, "m_Mode");
        n.WriteUInt8(gradient.m_NumColorKeys, "m_NumColorKeys");
        n.WriteUInt8(gradient.m_NumAlphaKeys, "m_NumAlphaKeys");
    });
}
void WriteNative(JsonWriteTransfer& t, const RectOffset& offset, const char* name, uint32_t flags)
{
    t.WriteField(name, flags, [&offset](JsonWriteTransfer& n) {
        n.WriteInt(offset.m_Left, "m_Left");
        n.WriteInt(offset.m_Right, "m_Right");
        n.WriteInt(offset.m_Top, "m_Top");
        n.WriteInt(offset.m_Bottom, "m_Bottom");
    });
}

// A style's engine references are written as {"instanceID": n}.
void WriteStyleState(JsonWriteTransfer& t, const GUIStyleState& state, const char* name)
{
    t.WriteField(name, 0, [&state](JsonWriteTransfer& n) {
        // The ID is written as it is held: the persistent-references option is not looked at here,
        // in contrast to WriteReference.
        n.WriteField("m_Background", 0, [&state](JsonWriteTransfer& r) { r.WriteInt(state.m_Background, "instanceID"); });
        n.WriteField("m_TextColor", 0, [&state](JsonWriteTransfer& c) { ColorMembers(c, &state.m_TextColor); });
    });
}
void WriteNative(JsonWriteTransfer& t, const GUIStyle& style, const char* name, uint32_t flags)
{
    t.WriteField(name, flags, [&style](JsonWriteTransfer& n) {
        n.WriteString(style.m_Name.c_str(), "m_Name");
        // The two tables run in parallel: entry i of the names must belong to the member pointer
        // at entry i of the states. The loop takes its length from the states, so the names table
        // must be at least as long.
        for (size_t i = 0; i < std::size(kGUIStyleStates); ++i)
            WriteStyleState(n, style.*kGUIStyleStates[i], kGUIStyleStateNames[i]);
        // Calls the RectOffset overload above, so these four members have the same shape as a
        // RectOffset field of a script.
        WriteNative(n, style.m_Border, "m_Border", 0);
        WriteNative(n, style.m_Margin, "m_Margin", 0);
        WriteNative(n, style.m_Padding, "m_Padding", 0);
        WriteNative(n, style.m_Overflow, "m_Overflow", 0);
        n.WriteField("m_Font", 0, [&style](JsonWriteTransfer& r) { r.WriteInt(style.m_Font, "instanceID"); });
        n.WriteInt(style.m_FontSize, "m_FontSize");
        n.WriteInt(style.m_FontStyle, "m_FontStyle");
        n.WriteInt(style.m_Alignment, "m_Alignment");
        n.WriteBool(style.m_WordWrap, "m_WordWrap");
        n.WriteBool(style.m_RichText, "m_RichText");
        n.WriteInt(style.m_TextClipping, "m_TextClipping");
        n.WriteInt(style.m_ImagePosition, "m_ImagePosition");
        n.WriteField("m_ContentOffset", 0, [&style](JsonWriteTransfer& v) { Vector2Members(v, &style.m_ContentOffset); });
        n.WriteFloat(style.m_FixedWidth, "m_FixedWidth");
        n.WriteFloat(style.m_FixedHeight, "m_FixedHeight");
        n.WriteBool(style.m_StretchWidth, "m_StretchWidth");
        n.WriteBool(style.m_StretchHeight, "m_StretchHeight");
    });
}

// Picks the WriteNative overload by the native type. Overloads for new types must be declared
// above this template: lookup through the argument types does not reach into this unnamed
// namespace, so one added further down would not be found.
template<typename Native>
struct JsonWrappedRow
{
    static void WriteValue(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        // A local copy is filled from the script object and then written, so the writers work on
        // native data alone and the copy ends with the call.
        Native value;
        ScriptValueConversions::CopyFromScript(GetFieldObject(state.target, op.offset), op.fieldClass, value);
        WriteNative(JsonWriter(state), value, op.name, op.opFlags);
    }
    static void WriteArray(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        const ScriptArrayRef& ref = *state.arrayRef;
        // Stays empty for a null or empty array. The count written is the size of this vector
        // after conversion, not the length of the script array.
        std::vector<Native> values;
        if (ref.array != nullptr && ref.length > 0)
            ScriptValueConversions::ArrayFromScript(ref.array, values);
        JsonWriter(state).WriteArrayField(op.name, op.opFlags, values.size(), [&values](JsonWriteTransfer& t, size_t i) { WriteNative(t, values[i], "data", 0); });
    }
    // The fixed-buffer entry is null because these values are held as separate script objects,
    // which cannot lie inside a fixed buffer.
    static constexpr ScriptRowHandlers kRow = {&WriteValue, &WriteArray, nullptr};
};

// References: the instance ID as "m_FileID" and 0, or with option 0x1 the persistent
// file and path identifiers.
void WriteReference(JsonWriteTransfer& transfer, int32_t instanceID, const char* name, uint32_t flags)
{
    LocalSerializedObjectIdentifier identifier;
    // Without the option, pathID keeps its initial value, so instance ID 1234 gives "m_FileID":
    // 1234 and "m_PathID": 0. Such output identifies the object by its ID in the running process.
    // With the option, both numbers come from the lookup.
    if ((transfer.GetOptions() & kTransferOptionPersistentReferences) != 0)
        identifier = InstanceIDToFileAndPathID(instanceID);
    else
        identifier.fileID = instanceID;
    transfer.WriteField(name, flags, [&identifier](JsonWriteTransfer& t) {
        // The outer object carries the field's own flags, while both identifier members get the
        // fixed child flags, whether the reference is a field or an array element.
        t.WriteInt(identifier.fileID, "m_FileID", kJsonReferenceChildFlags);
        t.WriteSInt64(identifier.pathID, "m_PathID", kJsonReferenceChildFlags);
    });
}
void JsonReferenceValue(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    WriteReference(JsonWriter(state), Scripting::GetInstanceIDFromScriptingWrapper(GetFieldObject(state.target, op.offset)), op.name, op.opFlags);
}
void JsonReferenceArray(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    const ScriptArrayRef& ref = *state.arrayRef;
    const size_t count = ref.array != nullptr && ref.length > 0 ? static_cast<size_t>(ref.length) : 0;
    // The IDs are gathered first, so the write callback needs no access to the script array or its
    // wrapper objects.
    std::vector<int32_t> instanceIDs(count);
    for (size_t i = 0; i < count; ++i)
        instanceIDs[i] = Scripting::GetInstanceIDFromScriptingWrapper(Scripting::GetArrayElementPointer(ref.array, static_cast<int>(i)));
    JsonWriter(state).WriteArrayField(op.name, op.opFlags, count, [&instanceIDs](JsonWriteTransfer& t, size_t i) { WriteReference(t, instanceIDs[i], "data", 0); });
}

// Arrays and lists: a missing one is written as an empty array.
void JsonArrayField(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    // Lives for this call only, so nothing may keep a pointer to it afterwards. The array handlers
    // above turn a null array or a length of 0 into a count of 0, which still writes the member.
    ScriptArrayFieldAccessor accessor;
    RunArrayFieldOp(op, state, accessor, true);
}

// Nested classes: an object of their fields; a null class field first receives a new
// default instance, which stays in the field.
void JsonClassField(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    const ScriptTransferTarget nested = MakeNestedFieldTarget(op, state.target);
    // The nested class's ops sit in the same list as this one. They are stepped over here and run
    // below against the nested target, since their offsets count from the nested object and would
    // be wrong for the outer one.
    const ScriptFieldOp* first = SkipNestedOps(op, state);
    void* visitor = state.visitor;
    // The nested ops run inside the callback, while the new object is the current node, so their
    // members land in it. They get the same visitor, which is why the callback's own parameter
    // goes unused.
    JsonWriter(state).WriteField(op.name, op.opFlags, [&](JsonWriteTransfer&) { RunScriptFieldOps(first, op.nestedOpCount, visitor, nested); });
}

void JsonClassArray(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    // Must come before the elements are counted and must happen for an empty array too. Otherwise
    // the outer run would go on into the element class's ops with the wrong target.
    const ScriptFieldOp* first = SkipNestedOps(op, state);
    const ScriptArrayRef& ref = *state.arrayRef;
    const size_t count = ref.array != nullptr && ref.length > 0 ? static_cast<size_t>(ref.length) : 0;
    void* visitor = state.visitor;
    JsonWriter(state).WriteArrayField(op.name, op.opFlags, count, [&](JsonWriteTransfer& t, size_t i) {
        const ScriptTransferTarget element = MakeArrayElementTarget(ref.array, static_cast<int32_t>(i), op.elementClass);
        // The same op range runs once per element, each time with another target: three elements
        // run the nested ops three times. The extra "data" field gives each element an object of
        // its own, so equal member names do not collide.
        t.WriteField("data", 0, [&](JsonWriteTransfer&) { RunScriptFieldOps(first, op.nestedOpCount, visitor, element); });
    });
}

// OnBeforeSerialize runs before the class's fields unless the options skip callbacks;
// writing never calls OnAfterDeserialize.
void JsonWriteCallback(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    // Ops for both callbacks can reach this handler, so the ones meant for after reading are
    // turned away here and not when the list is built.
    if (op.afterDeserialize || (JsonWriter(state).GetOptions() & kTransferOptionSkipSerializationCallbacks) != 0)
        return;
    InvokeSerializationCallback(op, state.target);
}

} // namespace

void BuildJsonWriteHandlerTable(ScriptTransferHandlerTable& table)
{
    // The position in this array decides which script type a row serves, so the order must agree
    // with the one AddStandardTypeRows expects. Rows that look repeated, such as the two for
    // UInt8, belong to different positions and must both stay. Leaving one out would compile, but
    // would shift the later rows and end with null handlers.
    const ScriptRowHandlers rows[kScriptTypeRowCount] = {
        JsonRow<JsonInt32>(true),
        JsonRow<JsonUInt8>(true),
        JsonRow<JsonSingle>(true),
        {&JsonStringValue, &JsonStringArray, nullptr},
        JsonRow<JsonCompound<12, &Vector3Members>>(false),
        JsonRow<JsonCompound<12, &Int3Members>>(false),
        JsonRow<JsonCompound<8, &Vector2Members>>(false),
        JsonRow<JsonCompound<8, &Int2Members>>(false),
        JsonRow<JsonCompound<16, &Vector4Members>>(false),
        JsonRow<JsonCompound<16, &ColorMembers>>(false),
        JsonRow<JsonCompound<24, &BoundsMembers>>(false),
        JsonRow<JsonCompound<24, &BoundsIntMembers>>(false),
        JsonRow<JsonUInt8>(true),
        JsonRow<JsonInt16>(true),
        JsonRow<JsonInt64>(true),
        JsonRow<JsonUInt16>(true),
        JsonRow<JsonCompound<16, &Vector4Members>>(false),
        JsonRow<JsonCompound<16, &RectMembers>>(false),
        JsonRow<JsonCompound<16, &RectIntMembers>>(false),
        JsonRow<JsonCompound<64, &MatrixMembers>>(false),
        JsonRow<JsonCompound<4, &Color32Members>>(false),
        JsonRow<JsonCompound<4, &LayerMaskMembers>>(false),
        JsonRow<JsonCompound<4, &PropertyNameMembers>>(false),
        JsonWrappedRow<AnimationCurve>::kRow,
        JsonWrappedRow<Gradient>::kRow,
        JsonWrappedRow<RectOffset>::kRow,
        JsonRow<JsonSByte>(true),
        JsonRow<JsonUInt16>(true),
        JsonRow<JsonUInt32>(true),
        JsonRow<JsonUInt64>(true),
        JsonRow<JsonDouble>(true),
        JsonWrappedRow<GUIStyle>::kRow};
    AddStandardTypeRows(table, rows);
    table.callbackHandler = &JsonWriteCallback;
    table.arrayFieldHandler = &JsonArrayField;
    table.classFieldHandler = &JsonClassField;
    table.classArrayHandler = &JsonClassArray;
    // The class is read from the host entries at the moment the table is built, so those entries
    // must be filled beforehand and the table built again if they change. The null handler means
    // that references have no fixed-buffer form.
    table.engineObjectRow = ScriptTypeHandlers{GetCoreModuleHostEntries().objectClass, &JsonReferenceValue, &JsonReferenceArray, nullptr, 0, 1};
}

void WriteScriptObjectToJson(JsonWriteTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass, NovaScriptCache* cache)
{
    // The kind and the pointer belong together: the kind selects the table of handlers above, and
    // JsonWriter casts the pointer back to JsonWriteTransfer without a check. Passing another kind
    // here would run handlers that expect a different visitor.
    TransferScriptInstance(kScriptTransferJsonWrite, &transfer, instance, klass, cache);
}
