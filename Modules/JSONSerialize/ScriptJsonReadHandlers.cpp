// The JSON read handlers of script fields (kind 9): each field is filled from the
// member of its name in the node being read. A missing member leaves the field alone;
// engine value types and nested classes change only the members present; curves,
// gradients and rectangle offsets are read whole into fresh values; arrays and lists
// take exactly the elements of their member, reusing an array of that length.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string_view>
#include <vector>

#include "Modules/JSONSerialize/JsonReadTransfer.h"
#include "Modules/JSONSerialize/ScriptJsonTransfer.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Math/AnimationCurve.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/RectOffset.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/Scripting/CoreModuleHostEntries.h"
#include "Runtime/Scripting/ScriptMethodCall.h"
#include "Runtime/Scripting/ScriptValueConversions.h"
#include "Runtime/Scripting/Scripting.h"

namespace
{
// Fills script fields from JSON through a table of handlers that share one ScriptTransferState,
// whose visitor is the JsonReadTransfer standing at the current node. BuildJsonReadHandlerTable
// ties field types to handlers, and ReadScriptObjectFromJson starts a pass over one instance; the
// class handlers run their nested ops inside a member callback, while the reader stands at the
// nested node. Value readers come in two forms: Member looks a name up, Element reads the node
// already current. String, wrapped value, reference and plain array handlers read into local
// storage first and ask DidReadLastField directly after that read, before the field is touched.
JsonReadTransfer& JsonReader(ScriptTransferState& state)
{
    return *static_cast<JsonReadTransfer*>(state.visitor);
}

// The index counts in units of T, so ReadAt<float> with index 2 works on bytes 8 to 11. Going
// through a local copy with memcpy keeps the access valid for an address of any alignment or
// declared type.
template<typename T>
void ReadAt(JsonReadTransfer& transfer, void* address, size_t index, const char* name)
{
    char* at = static_cast<char*>(address) + sizeof(T) * index;
    T value;
    // The current value is loaded first so that an absent member, which leaves the local alone,
    // writes the same bytes back.
    std::memcpy(&value, at, sizeof(T));
    transfer.Transfer(value, name);
    std::memcpy(at, &value, sizeof(T));
}

// The vector readers take the first two, three or four of these names, so the order here is the
// order of the components in memory.
const char* const kReadXYZW[] = {"x", "y", "z", "w"};
const char* const kReadRGBA[] = {"r", "g", "b", "a"};
const char* const kReadRectNames[] = {"x", "y", "width", "height"};

// The name at position i goes with the float at position i; count may exceed neither the name
// table nor the floats at the address.
void ReadFloatMembers(JsonReadTransfer& t, void* a, const char* const* names, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        ReadAt<float>(t, a, i, names[i]);
}
void ReadIntMembers(JsonReadTransfer& t, void* a, const char* const* names, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        ReadAt<int32_t>(t, a, i, names[i]);
}

// A number read straight into the field (an element: read from the element's value).
template<typename T>
struct JsonReadNumber
{
    static constexpr size_t kSize = sizeof(T);
    // Loads the old value before the transfer for the same reason as ReadAt, and passes on the
    // field's flags, which ReadAt has no way to take.
    static void Member(JsonReadTransfer& t, void* address, const char* name, uint32_t flags)
    {
        T value;
        std::memcpy(&value, address, sizeof(T));
        t.Transfer(value, name, flags);
        std::memcpy(address, &value, sizeof(T));
    }
    // With a null name the transfer reads the current node itself; the array reader has already
    // moved to the element by then.
    static void Element(JsonReadTransfer& t, void* address) { Member(t, address, nullptr, 0); }
};

// An engine value type: an object whose present members change.
template<size_t Size, void (*Members)(JsonReadTransfer&, void*)>
struct JsonReadCompound
{
    static constexpr size_t kSize = Size;
    // The callback runs when the member is present, and each component is then looked up inside
    // it. For a Vector3 field, {"y":2} rewrites bytes 4 to 7 and keeps x and z.
    static void Member(JsonReadTransfer& t, void* address, const char* name, uint32_t flags)
    {
        t.ReadMember(name, "", flags, [address](JsonReadTransfer& n, const JsonValue&) { Members(n, address); });
    }
    // The element's object is already the current node, so no lookup comes first. Array storage
    // starts zeroed, so an element {"x":1} of a Vector3 array becomes (1, 0, 0) and takes nothing
    // from the old array.
    static void Element(JsonReadTransfer& t, void* address) { Members(t, address); }
};

void ReadVector2(JsonReadTransfer& t, void* a)
{
    ReadFloatMembers(t, a, kReadXYZW, 2);
}
void ReadVector3(JsonReadTransfer& t, void* a)
{
    ReadFloatMembers(t, a, kReadXYZW, 3);
}
void ReadVector4(JsonReadTransfer& t, void* a)
{
    ReadFloatMembers(t, a, kReadXYZW, 4);
}
void ReadInt2(JsonReadTransfer& t, void* a)
{
    ReadIntMembers(t, a, kReadXYZW, 2);
}
void ReadInt3(JsonReadTransfer& t, void* a)
{
    ReadIntMembers(t, a, kReadXYZW, 3);
}
void ReadColor(JsonReadTransfer& t, void* a)
{
    ReadFloatMembers(t, a, kReadRGBA, 4);
}
// Uses the same names as ReadColor, but each channel is one byte, which makes the whole value 4
// bytes where the float colour has 16.
void ReadColor32(JsonReadTransfer& t, void* a)
{
    for (size_t i = 0; i < 4; ++i)
        ReadAt<uint8_t>(t, a, i, kReadRGBA[i]);
}
void ReadBounds(JsonReadTransfer& t, void* a)
{
    t.ReadMember("m_Center", "Vector3f", 0, [a](JsonReadTransfer& n, const JsonValue&) { ReadVector3(n, a); });
    // The extent follows the three 4-byte floats of the centre, hence byte 12 and a total of 24
    // bytes, the size given in the handler table.
    t.ReadMember("m_Extent", "Vector3f", 0, [a](JsonReadTransfer& n, const JsonValue&) { ReadVector3(n, static_cast<char*>(a) + 12); });
}
void ReadBoundsInt(JsonReadTransfer& t, void* a)
{
    t.ReadMember("m_Position", "int3_storage", 0, [a](JsonReadTransfer& n, const JsonValue&) { ReadInt3(n, a); });
    // The same layout as ReadBounds with integers: position in bytes 0 to 11, size in bytes 12 to
    // 23.
    t.ReadMember("m_Size", "int3_storage", 0, [a](JsonReadTransfer& n, const JsonValue&) { ReadInt3(n, static_cast<char*>(a) + 12); });
}
void ReadRect(JsonReadTransfer& t, void* a)
{
    ReadFloatMembers(t, a, kReadRectNames, 4);
}
void ReadRectInt(JsonReadTransfer& t, void* a)
{
    ReadIntMembers(t, a, kReadRectNames, 4);
}
void ReadMatrix(JsonReadTransfer& t, void* a)
{
    // The fourth character ends the string; the loops change the two digits in place and must
    // leave it alone.
    char name[4] = {'e', '0', '0', 0};
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
        {
            name[1] = static_cast<char>('0' + row);
            name[2] = static_cast<char>('0' + column);
            // Names give the row first, but storage runs column by column. For e12, row 1 and
            // column 2, the index is 4 * 2 + 1 = 9, which is byte 36.
            ReadAt<float>(t, a, static_cast<size_t>(4 * column + row), name);
        }
}
// A mask stored before its second version kept layer 5's bit for the upper half.
void ReadLayerMask(JsonReadTransfer& t, void* a)
{
    ReadAt<uint32_t>(t, a, 0, "m_Bits");
    uint32_t bits;
    std::memcpy(&bits, a, 4);
    // The version belongs to the mask's own object, so this must run while the reader stands
    // inside it. In version 1, 32 becomes 0xFFFF0020 and 16 stays 16; in version 2, 32 stays 32.
    if (t.GetDataVersion() == 1 && (bits & 32u) != 0)
        bits |= 0xFFFF0000u;
    std::memcpy(a, &bits, 4);
}
void ReadPropertyName(JsonReadTransfer& t, void* a)
{
    ReadAt<int32_t>(t, a, 0, "id");
}

// Zeroed element storage, on the stack for the short arrays configuration data holds.
class JsonElementBuffer
{
public:
    // Up to 256 bytes stay inline: 64 four-byte elements fit, 65 need 260 bytes and go to the
    // heap. Both paths zero the storage, which element readers rely on for members that are
    // absent.
    void Assign(size_t size)
    {
        m_Size = size;
        if (size > sizeof(m_Inline))
        {
            m_Heap.assign(size, 0);
            m_Data = m_Heap.data();
        }
        else
        {
            std::memset(m_Inline, 0, size);
            m_Data = m_Inline;
        }
    }
    unsigned char* Data() { return m_Data; }
    size_t Size() const { return m_Size; }

private:
    // Left uninitialized until Assign, which clears just the bytes in use.
    unsigned char m_Inline[256];
    std::vector<unsigned char> m_Heap;
    // Points into the object itself while the data is inline, so a copied buffer would refer to
    // the storage of its source. Pass it by reference.
    unsigned char* m_Data = m_Inline;
    // Stays 0 when Assign is not called, so an absent member and an empty array both give size 0.
    size_t m_Size = 0;
};

// Direct rows: value, array and fixed-buffer handlers.
template<typename Value>
struct JsonReadRow
{
    static void ReadValue(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        // Without target data the lookup still runs, into this scratch value, so that
        // Value::Member has somewhere to read from and write to.
        unsigned char scratch[Value::kSize] = {};
        void* address = state.target.data != nullptr ? state.target.FieldAddress(op.offset) : scratch;
        Value::Member(JsonReader(state), address, op.name, op.opFlags);
    }
    // The member's elements into zeroed storage; false when the member is absent.
    static bool ReadElements(const ScriptFieldOpData& op, JsonReadTransfer& transfer, JsonElementBuffer& elements)
    {
        // The first callback gets the element count and must size the storage before the second
        // one writes element i at i * kSize; for 12-byte elements, element 2 starts at byte 24.
        transfer.ReadArrayMember(
            op.name, "", op.opFlags, [&elements](size_t count) { elements.Assign(count * Value::kSize); },
            [&elements](JsonReadTransfer& t, const JsonValue&, size_t i) { Value::Element(t, elements.Data() + i * Value::kSize); });
        return transfer.DidReadLastField();
    }
    static void ReadArray(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        // The elements are gathered before the script array is touched, so an absent member leaves
        // that array and its length as they were.
        JsonElementBuffer elements;
        if (!ReadElements(op, JsonReader(state), elements))
            return;
        // A reference into the shared state, not a copy: sizing may replace ref.array, and
        // JsonReadArrayField stores what is found there afterwards.
        ScriptArrayRef& ref = *state.arrayRef;
        // The buffer keeps bytes, so 12 bytes of int32_t elements give a count of 3.
        const int32_t count = static_cast<int32_t>(elements.Size() / Value::kSize);
        SizeScriptArray(ref, op.elementClass, count);
        // The element address is taken after sizing, because an address from before could belong
        // to the replaced array. An empty member stops here with the array already sized to 0.
        if (ref.array != nullptr && count > 0)
            std::memcpy(Scripting::GetArrayElementAddress(ref.array, 0, static_cast<int>(Value::kSize)), elements.Data(), elements.Size());
    }
    // The first elements of the buffer, as many as the member holds and the buffer takes.
    static void ReadFixedBuffer(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        JsonElementBuffer elements;
        // The result can be ignored, because an absent member leaves the size at 0 and the next
        // test returns.
        ReadElements(op, JsonReader(state), elements);
        if (state.target.data == nullptr || elements.Size() == 0)
            return;
        // The buffer's byte size, rounded down to whole elements. With a 16-byte buffer of
        // int32_t, six values store the first four, while two values overwrite 8 bytes and keep
        // the last two elements.
        const size_t capacity = static_cast<size_t>(Scripting::GetClassArrayElementSize(op.fieldClass)) / Value::kSize * Value::kSize;
        std::memcpy(state.target.FieldAddress(op.offset), elements.Data(), std::min(capacity, elements.Size()));
    }
};

template<typename Value>
constexpr ScriptRowHandlers JsonReadRowHandlers(bool fixedBuffer)
{
    // Rows built with false have no fixed-buffer handler; the table passes true for the number
    // rows.
    return {&JsonReadRow<Value>::ReadValue, &JsonReadRow<Value>::ReadArray, fixedBuffer ? &JsonReadRow<Value>::ReadFixedBuffer : nullptr};
}

// Strings: a present member gives a new string ("" for null).
ScriptingStringPtr NewReadString(const core::string& text)
{
    return Scripting::NewStringWithLength(text.c_str(), static_cast<int>(text.size()));
}
void JsonReadStringValue(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    JsonReadTransfer& transfer = JsonReader(state);
    core::string text;
    // The text starts empty, so a null member ends as "" and still counts as read, while an absent
    // one returns below with the field untouched.
    transfer.Transfer(text, op.name, op.opFlags);
    if (!transfer.DidReadLastField())
        return;
    // A string only this field holds takes a text of its length in place, as a reused
    // array takes its elements: no new string made and no old one destroyed.
    if (auto* held = static_cast<System::String*>(GetFieldObject(state.target, op.offset)))
        if (held->RewriteIfSole(std::string_view(text.c_str(), text.size())))
            return;
    // Reached when the field holds no string, when the held one is shared, or when it cannot take
    // the text in place. A shared string must not be rewritten, since its other holders would see
    // the change.
    StoreFieldObject(state.target, op.offset, NewReadString(text));
}
void JsonReadStringArray(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    JsonReadTransfer& transfer = JsonReader(state);
    std::vector<core::string> texts;
    // The texts are converted and kept natively first. Non-string elements go through ToString, so
    // the script array is not sized until the member is known to be present.
    transfer.ReadArrayMember(
        op.name, "string", op.opFlags, [&texts](size_t count) { texts.resize(count); },
        [&texts](JsonReadTransfer&, const JsonValue& value, size_t i) { JsonReadTransfer::ToString(value, texts[i]); });
    if (!transfer.DidReadLastField())
        return;
    ScriptArrayRef& ref = *state.arrayRef;
    // Sized before the elements are set. Each slot then gets a new string, without the in-place
    // rewrite that a single string field tries.
    SizeScriptArray(ref, op.elementClass, static_cast<int32_t>(texts.size()));
    for (size_t i = 0; ref.array != nullptr && i < texts.size(); ++i)
        Scripting::SetArrayElementString(ref.array, static_cast<int>(i), NewReadString(texts[i]));
}

// Native values read whole: members absent from the object take the defaults.
void ReadNative(JsonReadTransfer& t, AnimationCurve& curve)
{
    // Keys are appended below, so the curve passed in must be a fresh one; keys it already held
    // would stay in front of those read.
    std::vector<AnimationCurve::Keyframe> keys;
    // Each key starts as a default Keyframe, which supplies whatever members its object lacks.
    t.ReadArrayMember(
        "m_Curve", "Keyframe", 0, [&keys](size_t count) { keys.assign(count, AnimationCurve::Keyframe()); },
        [&keys](JsonReadTransfer& e, const JsonValue&, size_t i) {
            AnimationCurve::Keyframe& key = keys[i];
            e.Transfer(key.time, "time");
            e.Transfer(key.value, "value");
            e.Transfer(key.inSlope, "inSlope");
            e.Transfer(key.outSlope, "outSlope");
            e.Transfer(key.weightedMode, "weightedMode");
            e.Transfer(key.inWeight, "inWeight");
            e.Transfer(key.outWeight, "outWeight");
        });
    for (const AnimationCurve::Keyframe& key : keys)
        curve.AppendKey(key);
    t.Transfer(curve.m_PreInfinity, "m_PreInfinity");
    t.Transfer(curve.m_PostInfinity, "m_PostInfinity");
    t.Transfer(curve.m_RotationOrder, "m_RotationOrder");
    // Comes after all keys and settings are in place, so nothing cached from an earlier state of
    // the curve is used with the new keys.
    curve.InvalidateCache();
}
void ReadNative(JsonReadTransfer& t, Gradient& gradient)
{
    // Version 1 stores colour channels as bytes, later versions as floats. A channel of 255
    // therefore reads as 1.0 in version 1 and as 255.0 in version 2.
    const bool floatKeys = t.GetDataVersion() > 1;
    // The longest names, such as ctime7, need 7 bytes with the terminator, so one-digit indices
    // fit.
    char member[8];
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        std::snprintf(member, sizeof(member), "key%d", i);
        if (floatKeys)
            t.ReadMember(member, "ColorRGBA", 0, [&gradient, i](JsonReadTransfer& c, const JsonValue&) { ReadColor(c, &gradient.m_Keys[i]); });
        else
        {
            // The first layout kept bytes.
            unsigned char bytes[4] = {};
            t.ReadMember(member, "ColorRGBA", 0, [&bytes](JsonReadTransfer& c, const JsonValue&) { ReadColor32(c, bytes); });
            // An absent key keeps the gradient's default colour; without this test the zeroed
            // bytes would turn it into transparent black.
            if (t.DidReadLastField())
                gradient.m_Keys[i] = ColorRGBAf(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f);
        }
    }
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        std::snprintf(member, sizeof(member), "ctime%d", i);
        t.Transfer(gradient.m_ColorTimes[i], member);
    }
    for (int i = 0; i < Gradient::kMaxKeys; ++i)
    {
        std::snprintf(member, sizeof(member), "atime%d", i);
        t.Transfer(gradient.m_AlphaTimes[i], member);
    }
    t.Transfer(gradient.m_Mode, "m_Mode");
    t.Transfer(gradient.m_NumColorKeys, "m_NumColorKeys");
    t.Transfer(gradient.m_NumAlphaKeys, "m_NumAlphaKeys");
    // A gradient holds at least two keys of each kind.
    if (gradient.m_NumColorKeys < 2)
    {
        // A count of 0 or 1 becomes two keys of key 0's colour, one at each end of the 16-bit time
        // range. Red, green and blue alone are copied, because the alpha keys share m_Keys and
        // have their own count.
        gradient.m_NumColorKeys = 2;
        gradient.m_Keys[1].r = gradient.m_Keys[0].r;
        gradient.m_Keys[1].g = gradient.m_Keys[0].g;
        gradient.m_Keys[1].b = gradient.m_Keys[0].b;
        gradient.m_ColorTimes[0] = 0;
        gradient.m_ColorTimes[1] = 65535;
    }
    if (gradient.m_NumAlphaKeys < 2)
    {
        // The alpha half of the same rule: key 1 takes key 0's alpha and leaves its colour
        // channels to the colour keys.
        gradient.m_NumAlphaKeys = 2;
        gradient.m_Keys[1].a = gradient.m_Keys[0].a;
        gradient.m_AlphaTimes[0] = 0;
        gradient.m_AlphaTimes[1] = 65535;
    }
}
// Has no key count or version to consider; an absent side keeps the value the offset came with.
void ReadNative(JsonReadTransfer& t, RectOffset& offset)
{
    t.Transfer(offset.m_Left, "m_Left");
    t.Transfer(offset.m_Right, "m_Right");
    t.Transfer(offset.m_Top, "m_Top");
    t.Transfer(offset.m_Bottom, "m_Bottom");
}

// A style is read into the default style; its references are {"instanceID": n}.
void ReadStyleState(JsonReadTransfer& t, GUIStyleState& state, const char* name)
{
    // Each level is present or absent on its own, so a state with just m_TextColor keeps the
    // background it had. The callbacks capture the state by reference and run within this call.
    t.ReadMember(name, "GUIStyleState", 0, [&state](JsonReadTransfer& n, const JsonValue&) {
        n.ReadMember("m_Background", "PPtr<Texture2D>", 0, [&state](JsonReadTransfer& r, const JsonValue&) { r.Transfer(state.m_Background, "instanceID"); });
        n.ReadMember("m_TextColor", "ColorRGBA", 0, [&state](JsonReadTransfer& c, const JsonValue&) { ReadColor(c, &state.m_TextColor); });
    });
}
void ReadStyleOffset(JsonReadTransfer& t, RectOffset& offset, const char* name)
{
    t.ReadMember(name, "RectOffset", 0, [&offset](JsonReadTransfer& n, const JsonValue&) { ReadNative(n, offset); });
}
void ReadNative(JsonReadTransfer& t, GUIStyle& style)
{
    t.Transfer(style.m_Name, "m_Name");
    // The member pointers and the names are two parallel tables: entry i of one must describe
    // entry i of the other, and the names must be at least as many.
    for (size_t i = 0; i < std::size(kGUIStyleStates); ++i)
        ReadStyleState(t, style.*kGUIStyleStates[i], kGUIStyleStateNames[i]);
    ReadStyleOffset(t, style.m_Border, "m_Border");
    ReadStyleOffset(t, style.m_Margin, "m_Margin");
    ReadStyleOffset(t, style.m_Padding, "m_Padding");
    ReadStyleOffset(t, style.m_Overflow, "m_Overflow");
    // The font, like a state's background, is stored as the number inside the reference object,
    // with no lookup of the object it stands for.
    t.ReadMember("m_Font", "PPtr<Font>", 0, [&style](JsonReadTransfer& r, const JsonValue&) { r.Transfer(style.m_Font, "instanceID"); });
    t.Transfer(style.m_FontSize, "m_FontSize");
    t.Transfer(style.m_FontStyle, "m_FontStyle");
    t.Transfer(style.m_Alignment, "m_Alignment");
    t.TransferBool(style.m_WordWrap, "m_WordWrap");
    t.TransferBool(style.m_RichText, "m_RichText");
    t.Transfer(style.m_TextClipping, "m_TextClipping");
    t.Transfer(style.m_ImagePosition, "m_ImagePosition");
    t.ReadMember("m_ContentOffset", "Vector2f", 0, [&style](JsonReadTransfer& v, const JsonValue&) { ReadVector2(v, &style.m_ContentOffset); });
    t.Transfer(style.m_FixedWidth, "m_FixedWidth");
    t.Transfer(style.m_FixedHeight, "m_FixedHeight");
    t.TransferBool(style.m_StretchWidth, "m_StretchWidth");
    t.TransferBool(style.m_StretchHeight, "m_StretchHeight");
}

// After a value is read into its script object: a style runs its
// "InternalOnAfterDeserialize"; other values run nothing.
template<typename Native>
void AfterWrappedValueRead(ScriptingObjectPtr, const Native*)
{
}
// Chosen over the template for GUIStyle because a non-template function wins an equal match. The
// second parameter serves this choice alone; both callers pass null.
void AfterWrappedValueRead(ScriptingObjectPtr object, const GUIStyle*)
{
    if (object == nullptr)
        return;
    ScriptMethodCall call(object, "InternalOnAfterDeserialize");
    call.InvokeIfCallable();
}

template<typename Native>
struct JsonReadWrappedRow
{
    static void ReadValue(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        JsonReadTransfer& transfer = JsonReader(state);
        // Starts from the defaults and not from the field's present object, so members missing
        // from the JSON are reset. A style read from {"m_FontSize":20} loses its earlier font and
        // name.
        Native value;
        transfer.ReadMember(op.name, "", op.opFlags, [&value](JsonReadTransfer& t, const JsonValue&) { ReadNative(t, value); });
        if (!transfer.DidReadLastField() || state.target.data == nullptr)
            return;
        // The present object is passed in so that it can take the value. The result is stored back
        // because a null field needs a new object.
        ScriptingObjectPtr object = ScriptValueConversions::CopyToScript(GetFieldObject(state.target, op.offset), op.fieldClass, value);
        StoreFieldObject(state.target, op.offset, object);
        // Runs after the store, so the method sees a style already in its field.
        AfterWrappedValueRead(object, static_cast<const Native*>(nullptr));
    }
    static void ReadArray(const ScriptFieldOpData& op, ScriptTransferState& state)
    {
        JsonReadTransfer& transfer = JsonReader(state);
        std::vector<Native> values;
        transfer.ReadArrayMember(
            op.name, "", op.opFlags, [&values](size_t count) { values.assign(count, Native()); },
            [&values](JsonReadTransfer& t, const JsonValue&, size_t i) { ReadNative(t, values[i]); });
        if (!transfer.DidReadLastField())
            return;
        ScriptArrayRef& ref = *state.arrayRef;
        // The array has its final length before the values are converted into it; ArrayToScript
        // returns the array to keep, which replaces the one in the state.
        SizeScriptArray(ref, op.elementClass, static_cast<int32_t>(values.size()));
        ref.array = ScriptValueConversions::ArrayToScript(ref.array, op.elementClass, values);
        // The after-read call is made per element once the whole array is filled, so no style's
        // method runs while later elements are still to come.
        for (int32_t i = 0; ref.array != nullptr && i < static_cast<int32_t>(values.size()); ++i)
            AfterWrappedValueRead(Scripting::GetArrayElementPointer(ref.array, i), static_cast<const Native*>(nullptr));
    }
    static constexpr ScriptRowHandlers kRow = {&ReadValue, &ReadArray, nullptr};
};

// References: "m_FileID" holds the instance ID, or with option 0x1 the file of the pair
// the persistent manager resolves. Only an object of the field's class is stored.
int32_t ReadReferenceID(JsonReadTransfer& t)
{
    // Both parts default to 0, so a reference object lacking either member still gives a defined
    // pair.
    int32_t fileID = 0;
    int64_t pathID = 0;
    t.Transfer(fileID, "m_FileID");
    t.Transfer(pathID, "m_PathID");
    // Without the option m_FileID is already the instance ID and m_PathID has no effect. With it,
    // the pair is turned into an instance ID, and neither number means anything alone.
    if ((t.GetOptions() & kTransferOptionPersistentReferences) != 0)
        return FileAndPathIDToInstanceID(fileID, pathID);
    return fileID;
}
void JsonReadReferenceValue(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    JsonReadTransfer& transfer = JsonReader(state);
    int32_t instanceID = 0;
    transfer.ReadMember(op.name, "PPtr<$>", op.opFlags, [&instanceID](JsonReadTransfer& t, const JsonValue&) { instanceID = ReadReferenceID(t); });
    // A present member is stored whatever the lookup gives. If the object is not of the field's
    // class the result is null, which clears the field and drops the reference it held.
    if (transfer.DidReadLastField())
        StoreFieldObject(state.target, op.offset, ScriptObjectForReference(instanceID, static_cast<int>(transfer.GetOptions()), op.fieldClass));
}
void JsonReadReferenceArray(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    JsonReadTransfer& transfer = JsonReader(state);
    std::vector<int32_t> instanceIDs;
    transfer.ReadArrayMember(
        op.name, "PPtr<$>", op.opFlags, [&instanceIDs](size_t count) { instanceIDs.assign(count, 0); },
        [&instanceIDs](JsonReadTransfer& t, const JsonValue&, size_t i) { instanceIDs[i] = ReadReferenceID(t); });
    if (!transfer.DidReadLastField())
        return;
    ScriptArrayRef& ref = *state.arrayRef;
    SizeScriptArray(ref, op.elementClass, static_cast<int32_t>(instanceIDs.size()));
    // The class checked here is that of the elements, not the field's own class. An ID that gives
    // no fitting object puts null in its slot, so positions still match the JSON.
    for (size_t i = 0; ref.array != nullptr && i < instanceIDs.size(); ++i)
        Scripting::SetArrayElementPointer(ref.array, static_cast<int>(i),
                                          ScriptObjectForReference(instanceIDs[i], static_cast<int>(transfer.GetOptions()), op.elementClass));
}

void JsonReadArrayField(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    // Filled by RunArrayFieldOp and then used to store the result, so both calls need the same
    // accessor.
    ScriptArrayFieldAccessor accessor;
    const ScriptArrayRef ref = RunArrayFieldOp(op, state, accessor, false);
    // A length of -1 means there is no array to store, and the field keeps what it holds.
    if (ref.length != -1)
        StoreScriptArray(accessor, ref);
}

const char* NestedTypeName(const ScriptFieldOpData& op, ScriptingClassPtr klass)
{
    // Falls back to the generic name both for a null class and for a class without a name, so the
    // reader does not get a null type name.
    const char* name = klass != nullptr ? Scripting::GetClassName(klass) : nullptr;
    (void)op;
    return name != nullptr ? name : "Generic Nova";
}

// Nested classes: a null class field receives its instance before the member is looked
// up, so it is never null after a read.
void JsonReadClassField(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    const ScriptTransferTarget nested = MakeNestedFieldTarget(op, state.target);
    // Must run even when the member turns out to be absent: it moves the walk past the nested ops,
    // which would otherwise be applied to the holder as its own fields.
    const ScriptFieldOp* first = SkipNestedOps(op, state);
    void* visitor = state.visitor;
    // The nested ops use the same visitor, which stands at the member while the callback runs. An
    // absent member skips them all, the nested OnAfterDeserialize included, although the instance
    // has been created.
    JsonReader(state).ReadMember(op.name, NestedTypeName(op, op.fieldClass), op.opFlags,
                                 [&](JsonReadTransfer&, const JsonValue&) { RunScriptFieldOps(first, op.nestedOpCount, visitor, nested); });
}

void JsonReadClassArray(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    // As for a single nested class, the ops are skipped once, outside the callback; every element
    // then runs the same range.
    const ScriptFieldOp* first = SkipNestedOps(op, state);
    JsonReadTransfer& transfer = JsonReader(state);
    void* visitor = state.visitor;
    ScriptArrayRef& ref = *state.arrayRef;
    const char* elementName = op.elementClassName != nullptr ? op.elementClassName : "Generic Nova";
    // Reads the member as one node instead of through ReadArrayMember, so null and non-array
    // values are told apart here.
    transfer.ReadMember(op.name, "Array", op.opFlags, [&](JsonReadTransfer& t, const JsonValue& value) {
        // A null member gives an array of length 0, not a null array.
        if (value.IsNull())
        {
            SizeScriptArray(ref, op.elementClass, 0);
            return;
        }
        if (!value.IsArray())
        {
            // Any other node is reported and the array is not sized.
            JsonReadTransfer::ReportUnexpectedNode();
            return;
        }
        SizeScriptArray(ref, op.elementClass, static_cast<int32_t>(value.Size()));
        for (rapidjson::SizeType i = 0; ref.array != nullptr && i < value.Size(); ++i)
        {
            // Every element has a target of its own. An empty object {} still gives an instance
            // and runs the ops, so its fields keep their values and its callback is made.
            const ScriptTransferTarget element = MakeArrayElementTarget(ref.array, static_cast<int32_t>(i), op.elementClass);
            t.ReadElement(value[i], elementName, [&](JsonReadTransfer&, const JsonValue&) { RunScriptFieldOps(first, op.nestedOpCount, visitor, element); });
        }
    });
}

// OnAfterDeserialize after the class's fields unless the options skip callbacks; reading
// never calls OnBeforeSerialize.
void JsonReadCallback(const ScriptFieldOpData& op, ScriptTransferState& state)
{
    // The op list carries an op for each side of the fields; on reading, the one meant for before
    // serialization does nothing.
    if (op.beforeSerialize || (JsonReader(state).GetOptions() & kTransferOptionSkipSerializationCallbacks) != 0)
        return;
    InvokeSerializationCallback(op, state.target);
}

} // namespace

void BuildJsonReadHandlerTable(ScriptTransferHandlerTable& table)
{
    // Rows are matched to types by position, so their order must be the one AddStandardTypeRows
    // expects. The size given to a compound must equal the bytes its reader touches, for example
    // 24 for two groups of three 4-byte values.
    const ScriptRowHandlers rows[kScriptTypeRowCount] = {
        JsonReadRowHandlers<JsonReadNumber<int32_t>>(true),
        JsonReadRowHandlers<JsonReadNumber<uint8_t>>(true),
        JsonReadRowHandlers<JsonReadNumber<float>>(true),
        {&JsonReadStringValue, &JsonReadStringArray, nullptr},
        JsonReadRowHandlers<JsonReadCompound<12, &ReadVector3>>(false),
        JsonReadRowHandlers<JsonReadCompound<12, &ReadInt3>>(false),
        JsonReadRowHandlers<JsonReadCompound<8, &ReadVector2>>(false),
        JsonReadRowHandlers<JsonReadCompound<8, &ReadInt2>>(false),
        JsonReadRowHandlers<JsonReadCompound<16, &ReadVector4>>(false),
        JsonReadRowHandlers<JsonReadCompound<16, &ReadColor>>(false),
        JsonReadRowHandlers<JsonReadCompound<24, &ReadBounds>>(false),
        JsonReadRowHandlers<JsonReadCompound<24, &ReadBoundsInt>>(false),
        JsonReadRowHandlers<JsonReadNumber<uint8_t>>(true),
        JsonReadRowHandlers<JsonReadNumber<int16_t>>(true),
        JsonReadRowHandlers<JsonReadNumber<int64_t>>(true),
        JsonReadRowHandlers<JsonReadNumber<uint16_t>>(true),
        JsonReadRowHandlers<JsonReadCompound<16, &ReadVector4>>(false),
        JsonReadRowHandlers<JsonReadCompound<16, &ReadRect>>(false),
        JsonReadRowHandlers<JsonReadCompound<16, &ReadRectInt>>(false),
        JsonReadRowHandlers<JsonReadCompound<64, &ReadMatrix>>(false),
        JsonReadRowHandlers<JsonReadCompound<4, &ReadColor32>>(false),
        JsonReadRowHandlers<JsonReadCompound<4, &ReadLayerMask>>(false),
        JsonReadRowHandlers<JsonReadCompound<4, &ReadPropertyName>>(false),
        JsonReadWrappedRow<AnimationCurve>::kRow,
        JsonReadWrappedRow<Gradient>::kRow,
        JsonReadWrappedRow<RectOffset>::kRow,
        JsonReadRowHandlers<JsonReadNumber<int8_t>>(true),
        JsonReadRowHandlers<JsonReadNumber<uint16_t>>(true),
        JsonReadRowHandlers<JsonReadNumber<uint32_t>>(true),
        JsonReadRowHandlers<JsonReadNumber<uint64_t>>(true),
        JsonReadRowHandlers<JsonReadNumber<double>>(true),
        JsonReadWrappedRow<GUIStyle>::kRow};
    AddStandardTypeRows(table, rows);
    table.callbackHandler = &JsonReadCallback;
    table.arrayFieldHandler = &JsonReadArrayField;
    table.classFieldHandler = &JsonReadClassField;
    table.classArrayHandler = &JsonReadClassArray;
    // The object class is taken from the host entries while the table is built, so the entries
    // have to be installed before that; later changes need the table built again.
    table.engineObjectRow = ScriptTypeHandlers{GetCoreModuleHostEntries().objectClass, &JsonReadReferenceValue, &JsonReadReferenceArray, nullptr, 0, 1};
}

void ReadScriptObjectFromJson(JsonReadTransfer& transfer, ScriptingObjectPtr instance, ScriptingClassPtr klass, NovaScriptCache* cache)
{
    // Saved and put back so that a read started from inside another one leaves the outer type name
    // in place.
    const char* saved = transfer.GetCurrentTypeName();
    transfer.SetCurrentTypeName(klass != nullptr ? Scripting::GetClassName(klass) : nullptr);
    TransferScriptInstance(kScriptTransferJsonRead, &transfer, instance, klass, cache);
    transfer.SetCurrentTypeName(saved);
}
