// Script objects read from JSON (the read kind's handlers): field by field from the
// members of their names, arrays reused or replaced, nested classes created, engine
// types' older layouts, references checked against the field's class and the
// serialization callbacks, and GUI styles with their after-read call.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Modules/JSONSerialize/JsonReadTransfer.h"
#include "Modules/JSONSerialize/JsonWriteTransfer.h"
#include "Modules/JSONSerialize/ScriptJsonTransfer.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Runtime/IMGUI/GUIStyle.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Nova/NovaTestGameClasses.h"
#include "Runtime/Nova/NovaTestSupport.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/Nova/ScriptTransferHandlers.h"
#include "Runtime/Nova/ScriptTransferTestSupport.h"
#include "Runtime/Scripting/Scripting.h"

// Reads short JSON texts into script objects and checks the fields afterwards, down to object
// identity and reference counts. The test classes are C++ classes whose members are registered by
// name below; the registrations decide which members are read and in what order. The fixture
// registers the JSON handlers and resets the shared callback counter for each test, FromJson
// parses and reads, and ToJson supplies text for the round trip. The last two tests install host
// entries that know the style class and must then register the handlers again.
template<typename T>
using JsonReadList = System::Collections::Generic::List<T>;

namespace JsonReadTestClasses
{
class ReadChild : public ScriptRuntime::Object
{
public:
    // Counts calls that reading should not make; the tests expect it to stay 0.
    void OnBeforeSerialize() { ++m_Before; }
    // Stores the call's position in one sequence shared by all objects, so comparing m_Order
    // values shows who was called first.
    void OnAfterDeserialize() { m_Order = ++s_Calls; }
    int32_t m_Value;
    int32_t m_Before;
    int32_t m_Order;
    // Static, so it outlives a test; SetUp sets it back to 0.
    static inline int32_t s_Calls = 0;
};
struct ReadBuffer4
{
    int32_t FixedElementField;
    // The last three elements of the buffer. They have no registration of their own, and together
    // with the first they make 16 bytes.
    int32_t m_Rest[3];
};
struct ReadPacket
{
    ReadBuffer4 m_Values;
};
class ReadHolder : public ScriptRuntime::Object
{
public:
    void OnBeforeSerialize() { ++m_Before; }
    // Draws from the child's counter on purpose: nested and outer calls can be ordered only if
    // they number themselves from the same source.
    void OnAfterDeserialize() { m_Order = ++ReadChild::s_Calls; }
    int32_t m_Count;
    bool m_Flag;
    int64_t m_Long;
    ScriptRuntime::Ref<System::String> m_Text;
    ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> m_Numbers;
    ScriptRuntime::Ref<JsonReadList<int32_t>> m_List;
    ScriptRuntime::Ref<ReadChild> m_Child;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<ReadChild>>> m_Children;
    NovaTestClasses::LayerMask m_Mask;
    NovaTestClasses::Vector3 m_Position;
    ReadPacket m_Packet;
    ScriptRuntime::Ref<NovaTestClasses::GradientObject> m_Gradient;
    ScriptRuntime::Ref<NovaTestClasses::ScriptableObject> m_Asset;
    int32_t m_Before;
    int32_t m_Order;
};
} // namespace JsonReadTestClasses

using namespace JsonReadTestClasses;
using NovaTestClasses::kGameImage;

NUVRO_SCRIPT_CLASS(ReadChild, ScriptRuntime::Object, kGameImage, "Game", "ReadChild")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    // Declares the callback interface; the two methods are registered by name for the calls.
    c.Implements<NovaTestClasses::SerializationCallbackReceiverTag>();
    c.Method("OnBeforeSerialize", &ReadChild::OnBeforeSerialize).Virtual();
    c.Method("OnAfterDeserialize", &ReadChild::OnAfterDeserialize).Virtual();
    c.Field("m_Value", &ReadChild::m_Value);
    // Private, as is m_Order, which keeps the bookkeeping out of the JSON. Otherwise the texts
    // compared in the round trip would differ by their call counts.
    c.Field("m_Before", &ReadChild::m_Before, ScriptRuntime::kFieldPrivate);
    c.Field("m_Order", &ReadChild::m_Order, ScriptRuntime::kFieldPrivate);
}
NUVRO_SCRIPT_STRUCT(ReadBuffer4, kGameImage, "Game", "ReadPacket/<m_Values>e__FixedBuffer")
{
    // Registers the first element alone; the real capacity comes from the size of the struct.
    c.Field("FixedElementField", &ReadBuffer4::FixedElementField);
}
NUVRO_SCRIPT_STRUCT(ReadPacket, kGameImage, "Game", "ReadPacket")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    // The attribute marks the field as a fixed buffer, so its JSON member is an array of numbers
    // and not a nested object.
    c.Field("m_Values", &ReadPacket::m_Values).attributes.push_back(ScriptRuntime::FindCorlibClass("System.Runtime.CompilerServices", "FixedBufferAttribute"));
}
NUVRO_SCRIPT_CLASS(ReadHolder, ScriptRuntime::Object, kGameImage, "Game", "ReadHolder")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Implements<NovaTestClasses::SerializationCallbackReceiverTag>();
    c.Method("OnBeforeSerialize", &ReadHolder::OnBeforeSerialize).Virtual();
    c.Method("OnAfterDeserialize", &ReadHolder::OnAfterDeserialize).Virtual();
    c.Field("m_Count", &ReadHolder::m_Count);
    c.Field("m_Flag", &ReadHolder::m_Flag);
    c.Field("m_Long", &ReadHolder::m_Long);
    c.Field("m_Text", &ReadHolder::m_Text);
    c.Field("m_Numbers", &ReadHolder::m_Numbers);
    c.Field("m_List", &ReadHolder::m_List);
    // Fields are read in the order registered here. The callback test depends on m_Child coming
    // before m_Children.
    c.Field("m_Child", &ReadHolder::m_Child);
    c.Field("m_Children", &ReadHolder::m_Children);
    c.Field("m_Mask", &ReadHolder::m_Mask);
    c.Field("m_Position", &ReadHolder::m_Position);
    c.Field("m_Packet", &ReadHolder::m_Packet);
    c.Field("m_Gradient", &ReadHolder::m_Gradient);
    c.Field("m_Asset", &ReadHolder::m_Asset);
    c.Field("m_Before", &ReadHolder::m_Before, ScriptRuntime::kFieldPrivate);
    c.Field("m_Order", &ReadHolder::m_Order, ScriptRuntime::kFieldPrivate);
}

// A GUI style field and an array of styles.
class StyleHolder : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<NovaTestClasses::GUIStyleObject> m_Style;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NovaTestClasses::GUIStyleObject>>> m_Styles;
};
NUVRO_SCRIPT_CLASS(StyleHolder, ScriptRuntime::Object, NovaTestClasses::kGameImage, "Game", "StyleHolder")
{
    // Implements no callback interface, so the calls counted in the style test come from the
    // styles themselves.
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Style", &StyleHolder::m_Style);
    c.Field("m_Styles", &StyleHolder::m_Styles);
}

// Fields of every kind the restricted op lists choose from: numbers and texts, styles
// and engine references.
class RestrictedHolder : public ScriptRuntime::Object
{
public:
    int32_t m_Count;
    ScriptRuntime::Ref<System::String> m_Text;
    ScriptRuntime::Ref<NovaTestClasses::GUIStyleObject> m_Style;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<NovaTestClasses::GUIStyleObject>>> m_Styles;
    ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> m_Numbers;
    ScriptRuntime::Ref<NovaTestClasses::ScriptableObject> m_Asset;
};
NUVRO_SCRIPT_CLASS(RestrictedHolder, ScriptRuntime::Object, NovaTestClasses::kGameImage, "Game", "RestrictedHolder")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    // The expected lists in the last test name the fields in this order.
    c.Field("m_Count", &RestrictedHolder::m_Count);
    c.Field("m_Text", &RestrictedHolder::m_Text);
    c.Field("m_Style", &RestrictedHolder::m_Style);
    c.Field("m_Styles", &RestrictedHolder::m_Styles);
    c.Field("m_Numbers", &RestrictedHolder::m_Numbers);
    c.Field("m_Asset", &RestrictedHolder::m_Asset);
}

namespace
{
class ScriptJsonReadTest : public ScriptTransferTest
{
protected:
    void SetUp() override
    {
        ScriptTransferTest::SetUp();
        // The base fixture is set up first, then the JSON kinds are added to its handlers.
        RegisterJsonTransferHandlers();
        ReadChild::s_Calls = 0;
    }
    static void FromJson(const std::string& text, const ScriptRuntime::Ref<ReadHolder>& holder, uint32_t options = 0)
    {
        // The reader gets a writable copy with a terminator, while the length passed to it leaves
        // the terminator out. The copy lives as long as the reader does.
        std::vector<char> bytes(text.begin(), text.end());
        bytes.push_back('\0');
        JsonReadTransfer reader(bytes.data(), text.size(), options, true);
        // A parse error ends the helper before the object is touched. ASSERT macros need a
        // function returning void, hence no result here.
        ASSERT_EQ(0, reader.GetParseError()) << text;
        ReadScriptObjectFromJson(reader, holder.Get(), ScriptRuntime::ClassOf<ReadHolder>(), nullptr);
    }
    static std::string ToJson(const ScriptRuntime::Ref<ReadHolder>& holder)
    {
        JsonWriteTransfer writer;
        WriteScriptObjectToJson(writer, holder.Get(), ScriptRuntime::ClassOf<ReadHolder>(), nullptr);
        core::string text;
        writer.OutputToString(text, false);
        return std::string(text.c_str(), text.size());
    }
};

TEST_F(ScriptJsonReadTest, ScalarsStringsAndAbsentMembers)
{
    auto holder = ScriptRuntime::New<ReadHolder>();
    holder->m_Count = 3;
    holder->m_Long = 8;
    holder->m_Text = System::String::New("kept");
    // Three conversions at once: -5.9 gives 0 in an int field and not -5, the text "True" gives
    // true, and null is given to the 64-bit field.
    FromJson("{\"m_Count\":-5.9,\"m_Flag\":\"True\",\"m_Long\":null}", holder);
    EXPECT_EQ(0, holder->m_Count);
    EXPECT_TRUE(holder->m_Flag);
    EXPECT_EQ(8, holder->m_Long);                // null leaves a 64-bit field alone
    EXPECT_EQ("kept", holder->m_Text->ToUtf8());  // absent
    // Leading digits of a text count, so "12abc" gives 12. 5000000000 does not fit in 32 bits and
    // shows that the 64-bit field is read at full width.
    FromJson("{\"m_Count\":\"12abc\",\"m_Long\":5000000000,\"m_Text\":null}", holder);
    EXPECT_EQ(12, holder->m_Count);
    EXPECT_EQ(5000000000, holder->m_Long);
    ASSERT_NE(nullptr, holder->m_Text.Get());
    EXPECT_EQ("", holder->m_Text->ToUtf8());
    // A number read into a string field is written out with six decimals.
    FromJson("{\"m_Text\":1.5}", holder);
    EXPECT_EQ("1.500000", holder->m_Text->ToUtf8());
}

TEST_F(ScriptJsonReadTest, AStringReadIntoAFieldReachesNoOtherHolderOfItsOldString)
{
    auto holder = ScriptRuntime::New<ReadHolder>();
    holder->m_Text = System::String::New("kept");
    // The second reference makes the string shared, so the read has to put a new string in the
    // field instead of rewriting this one.
    ScriptRuntime::Ref<System::String> other = holder->m_Text;
    FromJson("{\"m_Text\":\"read\"}", holder);
    EXPECT_EQ("read", holder->m_Text->ToUtf8());
    EXPECT_EQ("kept", other->ToUtf8());
    EXPECT_NE(other.Get(), holder->m_Text.Get());

    // Held by the field alone, the string takes a text of its length in place.
    System::String* alone = holder->m_Text.Get();
    // The accented letter is two bytes in UTF-8 but one character of the string, so the text has
    // four characters like "read" and fits in place. The literal is split because the a and d
    // after the escape would be taken as further hex digits.
    FromJson("{\"m_Text\":\"r\xc3\xa9" "ad\"}", holder);
    EXPECT_EQ(alone, holder->m_Text.Get());
    EXPECT_EQ("r\xc3\xa9" "ad", holder->m_Text->ToUtf8());
    // Six characters do not fit a string of four, so a new one is stored; the count of 1 checked
    // below shows that the field is its sole holder.
    FromJson("{\"m_Text\":\"longer\"}", holder);
    EXPECT_EQ("longer", holder->m_Text->ToUtf8());
    EXPECT_EQ(1u, holder->m_Text->RefCount());
}

TEST_F(ScriptJsonReadTest, ArraysListsAndFixedBuffers)
{
    auto holder = ScriptRuntime::New<ReadHolder>();
    holder->m_Numbers = ScriptRuntime::NewArray<int32_t>(3);
    ScriptRuntime::Array<int32_t>* before = holder->m_Numbers.Get();
    // Known contents in all four slots, so the comparisons show which ones a read has replaced.
    holder->m_Packet.m_Values = {1, {2, 3, 4}};
    // The buffer gets six values for four slots and the last two are dropped. The list starts null
    // and has to be created.
    FromJson("{\"m_Numbers\":[4,5,6],\"m_List\":[7,8],\"m_Packet\":{\"m_Values\":[9,8,7,6,5,4]}}", holder);
    EXPECT_EQ(before, holder->m_Numbers.Get());  // same length: the same array
    EXPECT_EQ(1u, before->RefCount());            // still held by the field alone
    EXPECT_EQ(6, (*holder->m_Numbers)[2]);
    ASSERT_NE(nullptr, holder->m_List.Get());
    ASSERT_EQ(2, holder->m_List->Count());
    EXPECT_EQ(8, (*holder->m_List)[1]);
    // Compares all 16 bytes, because the elements after the first have no registered field to
    // check.
    EXPECT_EQ(0, std::memcmp(&holder->m_Packet.m_Values, (const int32_t[]){9, 8, 7, 6}, 16));
    // Two values against an array of three: the array is replaced by one of length 2. The buffer
    // cannot change its length, so its last two slots keep 7 and 6 from the read before.
    FromJson("{\"m_Numbers\":[1,2],\"m_Packet\":{\"m_Values\":[5,5]}}", holder);
    EXPECT_NE(before, holder->m_Numbers.Get());
    EXPECT_EQ(2, holder->m_Numbers->Length());
    EXPECT_EQ(0, std::memcmp(&holder->m_Packet.m_Values, (const int32_t[]){5, 5, 7, 6}, 16));
    {
        LogCapture log;
        // An object where an array is expected is reported once and counts as an empty array, as
        // the length of 0 below confirms.
        FromJson("{\"m_Numbers\":{}}", holder);
        EXPECT_EQ(1, log.Count("Unexpected node type."));
    }
    ASSERT_NE(nullptr, holder->m_Numbers.Get());
    EXPECT_EQ(0, holder->m_Numbers->Length());
}

TEST_F(ScriptJsonReadTest, NestedClassesAreCreatedAndCalledBackBeforeTheirHolder)
{
    auto holder = ScriptRuntime::New<ReadHolder>();
    FromJson("{}", holder);
    ASSERT_NE(nullptr, holder->m_Child.Get());  // created even without its member
    // The holder is number 1, so the child created for the missing member was not called back.
    EXPECT_EQ(1, holder->m_Order);
    // The second element is an empty object, yet it gets an instance and a callback. The calls
    // number on from the first read: child 2, elements 3 and 4, holder 5.
    FromJson("{\"m_Child\":{\"m_Value\":4},\"m_Children\":[{\"m_Value\":1},{}],\"m_Position\":{\"y\":2}}", holder);
    EXPECT_EQ(4, holder->m_Child->m_Value);
    ASSERT_NE(nullptr, holder->m_Children.Get());
    ASSERT_EQ(2, holder->m_Children->Length());
    EXPECT_EQ(1, (*holder->m_Children)[0]->m_Value);
    ASSERT_NE(nullptr, (*holder->m_Children)[1].Get());
    // Each OnAfterDeserialize once, nested ones first; no OnBeforeSerialize.
    EXPECT_EQ(2, holder->m_Child->m_Order);
    EXPECT_EQ(3, (*holder->m_Children)[0]->m_Order);
    EXPECT_EQ(4, (*holder->m_Children)[1]->m_Order);
    EXPECT_EQ(5, holder->m_Order);
    EXPECT_EQ(0, holder->m_Before);
    EXPECT_EQ(0, holder->m_Child->m_Before);
    EXPECT_EQ(2.0f, holder->m_Position.y);
    // With callbacks skipped the holder keeps the number 5 from the read before; a call would have
    // made it 6.
    FromJson("{}", holder, kTransferOptionSkipSerializationCallbacks);
    EXPECT_EQ(5, holder->m_Order);
}

TEST_F(ScriptJsonReadTest, OlderLayoutsOfMasksAndGradients)
{
    struct MaskCase
    {
        const char* json;
        uint32_t expected;
    };
    // 32 is the bit of layer 5. Without a version the mask counts as version 1, so the upper half
    // is filled: 0xFFFF0000 | 0x20. The version is accepted as text or number, and 16 shows that
    // other bits trigger nothing.
    const MaskCase masks[] = {{"{\"m_Bits\":32}", 0xFFFF0020u},
                              {"{\"serializedVersion\":\"2\",\"m_Bits\":32}", 32u},
                              {"{\"serializedVersion\":2,\"m_Bits\":32}", 32u},
                              {"{\"m_Bits\":16}", 16u}};
    for (const MaskCase& c : masks)
    {
        // A new holder for each case, so no bits are left over from the one before.
        auto holder = ScriptRuntime::New<ReadHolder>();
        FromJson(std::string("{\"m_Mask\":") + c.json + "}", holder);
        EXPECT_EQ(c.expected, holder->m_Mask.m_Mask) << c.json;
    }
    struct GradientCase
    {
        const char* version;
        float red;
        float alpha;
    };
    // The same key is read under both layouts: 255 is a byte in the first and becomes 255 / 255 =
    // 1.0, and a float in the second, where it stays 255.0.
    for (const GradientCase& c : {GradientCase{"", 1.0f, 1.0f}, GradientCase{"\"serializedVersion\":\"2\",", 255.0f, 255.0f}})
    {
        auto holder = ScriptRuntime::New<ReadHolder>();
        // The counts of 0 force the two-key rule, and with key1 absent its colour has to come from
        // key 0.
        FromJson(std::string("{\"m_Gradient\":{") + c.version + "\"key0\":{\"r\":255,\"g\":0,\"b\":0,\"a\":255},\"m_NumColorKeys\":0,\"m_NumAlphaKeys\":0}}", holder);
        ASSERT_NE(nullptr, holder->m_Gradient.Get());
        // The script object keeps a pointer to its native gradient 16 bytes from its start. The
        // test reads it from there, so it depends on that layout.
        const Gradient& gradient = **reinterpret_cast<Gradient* const*>(reinterpret_cast<const char*>(holder->m_Gradient.Get()) + 16);
        EXPECT_EQ(c.red, gradient.m_Keys[0].r) << c.version;
        EXPECT_EQ(0.0f, gradient.m_Keys[0].g) << c.version;
        EXPECT_EQ(c.alpha, gradient.m_Keys[0].a) << c.version;
        // Fewer than two keys: two, at 0 and 65535, with key 0's colour.
        EXPECT_EQ(2, gradient.m_NumColorKeys);
        EXPECT_EQ(c.red, gradient.m_Keys[1].r);
        EXPECT_EQ(0, gradient.m_ColorTimes[0]);
        EXPECT_EQ(65535, gradient.m_ColorTimes[1]);
        EXPECT_EQ(2, gradient.m_NumAlphaKeys);
        EXPECT_EQ(65535, gradient.m_AlphaTimes[1]);
    }
}

TEST_F(ScriptJsonReadTest, AReferenceIsStoredOnlyWhenItsObjectIsOfTheFieldsClass)
{
    MakeScript("Player");
    NovaTestClasses::ScriptHost* host = MakeHost(MakeGameObject("Owner"));
    host->m_Reference.SetScriptByClass(*host, ScriptRuntime::ClassOf<NovaTestClasses::Player>(), nullptr);
    // Makes sure the ID really leads to a script object. An ID leading to nothing would clear the
    // field too, and the test would pass without checking the class.
    ASSERT_NE(nullptr, host->m_Reference.GetInstance(*host));
    const std::string id = std::to_string(host->GetInstanceID());
    auto holder = ScriptRuntime::New<ReadHolder>();
    // The field starts with an object in it, so null afterwards shows that the read cleared it.
    holder->m_Asset = ScriptRuntime::New<NovaTestClasses::ScriptableObject>();
    // The behaviour's script object is no ScriptableObject: the field is cleared, never
    // given a foreign object.
    FromJson("{\"m_Asset\":{\"m_FileID\":" + id + ",\"m_PathID\":0}}", holder);
    EXPECT_EQ(nullptr, holder->m_Asset.Get());
}

TEST_F(ScriptJsonReadTest, WrittenTextReadsBackIntoEveryField)
{
    auto source = ScriptRuntime::New<ReadHolder>();
    source->m_Count = -4;
    source->m_Flag = true;
    // Needs more than 32 bits and a sign.
    source->m_Long = -5000000000;
    // A quote, which the writer has to escape, and a character outside ASCII.
    source->m_Text = System::String::New("t\"\xc3\xa9");
    source->m_Numbers = ScriptRuntime::NewArray<int32_t>(2);
    (*source->m_Numbers)[1] = 3;
    source->m_Child = ScriptRuntime::New<ReadChild>();
    source->m_Child->m_Value = 6;
    // Has bit 5 set on purpose. If the text carried no mask version, reading would fill the upper
    // half and give 0xFFFF0120.
    source->m_Mask = {0x120};
    // 0.1 has no exact binary form and 1e30 is very large; the byte comparison below accepts no
    // rounding on the way through the text.
    source->m_Position = {0.1f, -2.0f, 1e30f};
    source->m_Packet.m_Values = {1, {2, 3, 4}};
    const std::string text = ToJson(source);
    auto copy = ScriptRuntime::New<ReadHolder>();
    FromJson(text, copy);
    EXPECT_EQ(-4, copy->m_Count);
    EXPECT_TRUE(copy->m_Flag);
    EXPECT_EQ(-5000000000, copy->m_Long);
    EXPECT_EQ("t\"\xc3\xa9", copy->m_Text->ToUtf8());
    ASSERT_EQ(2, copy->m_Numbers->Length());
    EXPECT_EQ(3, (*copy->m_Numbers)[1]);
    EXPECT_EQ(6, copy->m_Child->m_Value);
    EXPECT_EQ(0x120u, copy->m_Mask.m_Mask);
    EXPECT_EQ(0, std::memcmp(&source->m_Position, &copy->m_Position, sizeof(copy->m_Position)));
    EXPECT_EQ(0, std::memcmp(&source->m_Packet, &copy->m_Packet, sizeof(copy->m_Packet)));
    // Writing the copy again compares the fields not checked one by one, such as the list, the
    // children and the gradient.
    EXPECT_EQ(text, ToJson(copy));
}
} // namespace

TEST_F(ScriptJsonReadTest, AStyleIsWrittenReadBackIntoTheDefaultStyleAndCalledAfterReading)
{
    // Must come before both registrations, because the tables take classes from the host entries
    // when they are built.
    SetCoreModuleHostEntriesGetter(&NovaTestClasses::EntriesWithStyleClass);
    RegisterScriptTransferHandlers();
    RegisterJsonTransferHandlers();
    // Gives the native style behind the script object as a reference, so the test can set and
    // check its members directly.
    auto nativeOf = [](const ScriptRuntime::Ref<NovaTestClasses::GUIStyleObject>& style) -> GUIStyle& { return *static_cast<GUIStyle*>(style->m_Ptr); };
    auto write = [](const ScriptRuntime::Ref<StyleHolder>& holder) {
        JsonWriteTransfer writer;
        WriteScriptObjectToJson(writer, holder.Get(), ScriptRuntime::ClassOf<StyleHolder>(), nullptr);
        core::string text;
        writer.OutputToString(text, false);
        return std::string(text.c_str(), text.size());
    };
    // Does the same as FromJson for the other holder class. It returns nothing, as ASSERT_EQ
    // requires.
    auto read = [](const std::string& text, const ScriptRuntime::Ref<StyleHolder>& holder) {
        std::vector<char> bytes(text.begin(), text.end());
        bytes.push_back('\0');
        JsonReadTransfer reader(bytes.data(), text.size(), 0, true);
        ASSERT_EQ(0, reader.GetParseError()) << text;
        ReadScriptObjectFromJson(reader, holder.Get(), ScriptRuntime::ClassOf<StyleHolder>(), nullptr);
    };

    auto source = ScriptRuntime::New<StyleHolder>();
    source->m_Style = ScriptRuntime::New<NovaTestClasses::GUIStyleObject>();
    GUIStyle& style = nativeOf(source->m_Style);
    style.m_Name = core::string("Box", kMemString);
    // References in a native style are plain instance IDs, so any number will do here; no texture
    // or font has to exist.
    style.m_Normal.m_Background = 7;
    style.m_OnFocused.m_TextColor = ColorRGBAf(1.0f, 0.5f, 0.0f, 0.25f);
    style.m_Padding = RectOffset{1, 2, 3, 4};
    style.m_Font = 9;
    style.m_FontSize = 12;
    style.m_WordWrap = true;
    style.m_ContentOffset = Vector2f(2.0f, 3.0f);
    style.m_FixedHeight = 1.5f;
    style.m_StretchHeight = true;
    // Two elements, of which the second stays null, to see what a null style becomes when written
    // and read.
    source->m_Styles = ScriptRuntime::NewArray<ScriptRuntime::Ref<NovaTestClasses::GUIStyleObject>>(2);
    (*source->m_Styles)[0] = ScriptRuntime::New<NovaTestClasses::GUIStyleObject>();
    nativeOf((*source->m_Styles)[0]).m_Font = 5;

    const std::string text = write(source);
    // A position of 0 means the text begins with this. The text colour was not set, so it shows
    // the default, opaque black.
    EXPECT_EQ(0u, text.find("{\"m_Style\":{\"m_Name\":\"Box\",\"m_Normal\":{\"m_Background\":{\"instanceID\":7},"
                            "\"m_TextColor\":{\"r\":0.0,\"g\":0.0,\"b\":0.0,\"a\":1.0}},\"m_Hover\":"))
        << text;
    // Unset members appear with their defaults, among them true for rich text and for stretching
    // in width.
    EXPECT_NE(std::string::npos, text.find("\"m_Overflow\":{\"m_Left\":0,\"m_Right\":0,\"m_Top\":0,\"m_Bottom\":0},\"m_Font\":{\"instanceID\":9},"
                                           "\"m_FontSize\":12,\"m_FontStyle\":0,\"m_Alignment\":0,\"m_WordWrap\":true,\"m_RichText\":true,"
                                           "\"m_TextClipping\":0,\"m_ImagePosition\":0,\"m_ContentOffset\":{\"x\":2.0,\"y\":3.0},"
                                           "\"m_FixedWidth\":0.0,\"m_FixedHeight\":1.5,\"m_StretchWidth\":true,\"m_StretchHeight\":true}"))
        << text;
    EXPECT_EQ(0, source->m_Style->m_AfterReads) << "writing calls nothing on a style";

    // Read back into an empty holder: the null field and the null element receive new
    // styles, and every style read runs its after-read method once.
    auto target = ScriptRuntime::New<StyleHolder>();
    read(text, target);
    ASSERT_NE(nullptr, target->m_Style.Get());
    // This reference is used again after the later reads, which works because they read into the
    // same style object.
    const GUIStyle& back = nativeOf(target->m_Style);
    EXPECT_EQ("Box", std::string(back.m_Name.c_str()));
    EXPECT_EQ(7, back.m_Normal.m_Background);
    EXPECT_EQ(0.25f, back.m_OnFocused.m_TextColor.a);
    EXPECT_EQ(0.5f, back.m_OnFocused.m_TextColor.g);
    EXPECT_EQ(RectOffset({1, 2, 3, 4}), back.m_Padding);
    EXPECT_EQ(9, back.m_Font);
    EXPECT_EQ(12, back.m_FontSize);
    EXPECT_TRUE(back.m_WordWrap);
    EXPECT_EQ(3.0f, back.m_ContentOffset.y);
    EXPECT_EQ(1.5f, back.m_FixedHeight);
    EXPECT_TRUE(back.m_StretchHeight);
    EXPECT_EQ(1, target->m_Style->m_AfterReads);
    ASSERT_NE(nullptr, target->m_Styles.Get());
    ASSERT_EQ(2, target->m_Styles->Length());
    for (int32_t i = 0; i < 2; ++i)
    {
        ASSERT_NE(nullptr, (*target->m_Styles)[i].Get()) << i;
        // The null element was written as a default style, so it comes back as an object with font
        // 0.
        EXPECT_EQ(i == 0 ? 5 : 0, nativeOf((*target->m_Styles)[i]).m_Font) << i;
        EXPECT_EQ(1, (*target->m_Styles)[i]->m_AfterReads) << i;
    }

    // A present style lacking members starts from the default style; an absent one is
    // left alone and not called.
    read("{\"m_Style\":{\"m_FontSize\":20}}", target);
    EXPECT_EQ(20, back.m_FontSize);
    EXPECT_EQ(0, back.m_Font);
    EXPECT_EQ(0, back.m_Normal.m_Background);
    EXPECT_TRUE(back.m_Name.empty());
    EXPECT_TRUE(back.m_RichText);
    // The count goes from 1 to 2 on the same object, so the style was reused and called once for
    // this read. The array's member is absent, and its first style stays at 1.
    EXPECT_EQ(2, target->m_Style->m_AfterReads);
    EXPECT_EQ(1, (*target->m_Styles)[0]->m_AfterReads);
    // An absent member changes neither the font size of 20 nor the number of calls.
    read("{}", target);
    EXPECT_EQ(20, back.m_FontSize);
    EXPECT_EQ(2, target->m_Style->m_AfterReads);
}

TEST_F(ScriptJsonReadTest, BothJsonKindsFlagTheStyleAndReferenceEntriesForTheRestrictedOpLists)
{
    SetCoreModuleHostEntriesGetter(&NovaTestClasses::EntriesWithStyleClass);
    RegisterScriptTransferHandlers();
    RegisterJsonTransferHandlers();
    for (uint8_t kind : {uint8_t(kScriptTransferJsonWrite), uint8_t(kScriptTransferJsonRead)})
    {
        SCOPED_TRACE(kind);
        // The unrestricted list names all six fields. The restricted one drops the number, the
        // text and the number array, and keeps the styles along with the engine reference.
        for (const auto& [referencesOnly, expected] :
             {std::pair<uint8_t, std::vector<std::string>>{0, {"m_Count", "m_Text", "m_Style", "m_Styles", "m_Numbers", "m_Asset"}},
              std::pair<uint8_t, std::vector<std::string>>{1, {"m_Style", "m_Styles", "m_Asset"}}})
        {
            ScriptFieldOpList list;
            bool issued = false;
            // A new key and list for each case, so that no setting or op carries over from the one
            // before.
            OpListKey key;
            key.kind = kind;
            key.referencesOnly = referencesOnly;
            GenerateScriptFieldOps(ScriptRuntime::ClassOf<RestrictedHolder>(), key, list, issued);
            std::vector<std::string> names;
            // Names are collected in op order, so the comparison checks the order of the fields as
            // well as the choice.
            for (const ScriptFieldOp& op : list.ops)
                names.push_back(op.data.name);
            EXPECT_EQ(expected, names) << "references only: " << int(referencesOnly);
        }
    }
}
