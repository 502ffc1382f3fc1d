// Script objects written as JSON (the write kind's handlers): members in field order,
// engine value types with their versions, arrays, lists and fixed buffers, nested
// classes, references and the serialization callbacks.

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
#include "Runtime/Nova/NovaScriptCache.h"
#include "Runtime/Nova/NovaTestGameClasses.h"
#include "Runtime/Nova/NovaTestSupport.h"
#include "Runtime/Nova/ScriptFieldSerialization.h"
#include "Runtime/Nova/ScriptTransferHandlers.h"
#include "Runtime/Nova/ScriptTransferTestSupport.h"
#include "Runtime/Scripting/Scripting.h"

template<typename T>
using JsonScriptList = System::Collections::Generic::List<T>;

namespace JsonWriteTestClasses
{
// One field of each basic kind. The op list test expects one operation for each field registered
// here, so a new field changes its count of 4 as well as the expected texts.
class JsonBasics : public ScriptRuntime::Object
{
public:
    int32_t i;
    bool b;
    float f;
    ScriptRuntime::Ref<System::String> s;
};

// Widths other than the int, bool and float of JsonBasics, plus a string that its test leaves
// null.
class JsonNumbers : public ScriptRuntime::Object
{
public:
    uint8_t m_Byte;
    uint16_t m_Char;
    int64_t m_Long;
    double m_Double;
    ScriptRuntime::Ref<System::String> m_Null;
};

// The first two types write a serializedVersion ahead of their members and the last two don't, so
// one object covers both forms.
class JsonValueTypes : public ScriptRuntime::Object
{
public:
    NovaTestClasses::Rect m_Rect;
    NovaTestClasses::LayerMask m_Mask;
    NovaTestClasses::Color32 m_Tint;
    NovaTestClasses::Vector3 m_Position;
};

class JsonMatrixHolder : public ScriptRuntime::Object
{
public:
    NovaTestClasses::Matrix4x4 m_Matrix;
};

// Storage for four ints in a row: the first is the registered FixedElementField, and m_Rest holds
// the other three. m_Rest isn't registered, yet its values appear in the written array, so it must
// stay directly behind the first element.
struct JsonBuffer4
{
    int32_t FixedElementField;
    int32_t m_Rest[3];
};
struct JsonPacket
{
    JsonBuffer4 m_Values;
};
class JsonCollections : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<ScriptRuntime::Array<int32_t>> m_Null;
    ScriptRuntime::Ref<JsonScriptList<int32_t>> m_List;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<System::String>>> m_Texts;
    JsonPacket m_Packet;
};

// Counts its own callbacks. The two counters are registered as private and stay out of the text,
// so a leaf is written as {"m_Value":0} however often the callbacks have run.
class JsonLeaf : public ScriptRuntime::Object
{
public:
    void OnBeforeSerialize() { ++m_Before; }
    void OnAfterDeserialize() { ++m_After; }
    int32_t m_Value;
    int32_t m_Before;
    int32_t m_After;
};
// Each field stands for one way of writing a class-typed member: nested objects for the leaves, an
// engine class with a version for the curve, and file and path IDs for the two engine objects.
class JsonTree : public ScriptRuntime::Object
{
public:
    ScriptRuntime::Ref<JsonLeaf> m_Leaf;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<JsonLeaf>>> m_Leaves;
    ScriptRuntime::Ref<NovaTestClasses::CurveObject> m_Curve;
    ScriptRuntime::Ref<NovaTestClasses::EngineObject> m_Target;
    ScriptRuntime::Ref<NovaTestClasses::EngineObject> m_Gone;
};
} // namespace JsonWriteTestClasses

using namespace JsonWriteTestClasses;
using NovaTestClasses::kGameImage;

NUVRO_SCRIPT_CLASS(JsonBasics, ScriptRuntime::Object, kGameImage, "Game", "JsonBasics")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("i", &JsonBasics::i);
    c.Field("b", &JsonBasics::b);
    c.Field("f", &JsonBasics::f);
    c.Field("s", &JsonBasics::s);
}
NUVRO_SCRIPT_CLASS(JsonNumbers, ScriptRuntime::Object, kGameImage, "Game", "JsonNumbers")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Byte", &JsonNumbers::m_Byte);
    // The C++ member is a plain uint16_t, so the field's type is replaced by System.Char to make
    // this a character field. It is still written as a number: 'A' gives 65.
    c.Field("m_Char", &JsonNumbers::m_Char).type = ScriptRuntime::TypeOfClass(ScriptRuntime::FindCorlibClass("System", "Char"));
    c.Field("m_Long", &JsonNumbers::m_Long);
    c.Field("m_Double", &JsonNumbers::m_Double);
    c.Field("m_Null", &JsonNumbers::m_Null);
}
NUVRO_SCRIPT_CLASS(JsonValueTypes, ScriptRuntime::Object, kGameImage, "Game", "JsonValueTypes")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Rect", &JsonValueTypes::m_Rect);
    c.Field("m_Mask", &JsonValueTypes::m_Mask);
    c.Field("m_Tint", &JsonValueTypes::m_Tint);
    c.Field("m_Position", &JsonValueTypes::m_Position);
}
NUVRO_SCRIPT_CLASS(JsonMatrixHolder, ScriptRuntime::Object, kGameImage, "Game", "JsonMatrixHolder")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Matrix", &JsonMatrixHolder::m_Matrix);
}
// Has no serializable flag, unlike the other classes registered here; the field that holds it
// carries an attribute instead.
NUVRO_SCRIPT_STRUCT(JsonBuffer4, kGameImage, "Game", "JsonPacket/<m_Values>e__FixedBuffer")
{
    c.Field("FixedElementField", &JsonBuffer4::FixedElementField);
}
NUVRO_SCRIPT_STRUCT(JsonPacket, kGameImage, "Game", "JsonPacket")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    // The attribute marks the field as a fixed buffer. Its text is a plain array, [1,2,3,4], not
    // an object with a FixedElementField member.
    c.Field("m_Values", &JsonPacket::m_Values).attributes.push_back(ScriptRuntime::FindCorlibClass("System.Runtime.CompilerServices", "FixedBufferAttribute"));
}
NUVRO_SCRIPT_CLASS(JsonCollections, ScriptRuntime::Object, kGameImage, "Game", "JsonCollections")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Null", &JsonCollections::m_Null);
    c.Field("m_List", &JsonCollections::m_List);
    c.Field("m_Texts", &JsonCollections::m_Texts);
    c.Field("m_Packet", &JsonCollections::m_Packet);
}
NUVRO_SCRIPT_CLASS(JsonLeaf, ScriptRuntime::Object, kGameImage, "Game", "JsonLeaf")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    // A leaf declares the callback interface as well as the two methods, which are registered as
    // virtual under the interface's method names.
    c.Implements<NovaTestClasses::SerializationCallbackReceiverTag>();
    c.Method("OnBeforeSerialize", &JsonLeaf::OnBeforeSerialize).Virtual();
    c.Method("OnAfterDeserialize", &JsonLeaf::OnAfterDeserialize).Virtual();
    c.Field("m_Value", &JsonLeaf::m_Value);
    c.Field("m_Before", &JsonLeaf::m_Before, ScriptRuntime::kFieldPrivate);
    c.Field("m_After", &JsonLeaf::m_After, ScriptRuntime::kFieldPrivate);
}
NUVRO_SCRIPT_CLASS(JsonTree, ScriptRuntime::Object, kGameImage, "Game", "JsonTree")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("m_Leaf", &JsonTree::m_Leaf);
    c.Field("m_Leaves", &JsonTree::m_Leaves);
    c.Field("m_Curve", &JsonTree::m_Curve);
    c.Field("m_Target", &JsonTree::m_Target);
    c.Field("m_Gone", &JsonTree::m_Gone);
}

namespace
{
// Adds the JSON handlers to the base fixture's set-up, so that each test can write script objects
// straight away.
class ScriptJsonWriteTest : public ScriptTransferTest
{
protected:
    void SetUp() override
    {
        ScriptTransferTest::SetUp();
        RegisterJsonTransferHandlers();
    }
    // Writes the instance as class T, with no script cache passed in. The reference is const but
    // the object isn't: a write can fill null class fields and runs OnBeforeSerialize, so a second
    // call may start from a changed object.
    template<typename T>
    static std::string ToJson(const ScriptRuntime::Ref<T>& instance, uint32_t options = 0)
    {
        JsonWriteTransfer transfer(options);
        WriteScriptObjectToJson(transfer, instance.Get(), ScriptRuntime::ClassOf<T>(), nullptr);
        core::string text;
        transfer.OutputToString(text, false);
        // The size is passed along so that a zero byte inside the output would show up in the
        // comparison instead of cutting the text short.
        return std::string(text.c_str(), text.size());
    }
};

TEST_F(ScriptJsonWriteTest, NumbersBooleansAndStringsInFieldOrder)
{
    auto basics = ScriptRuntime::New<JsonBasics>();
    basics->i = 5;
    basics->b = true;
    basics->f = 0.5f;
    basics->s = System::String::New("a");
    EXPECT_EQ("{\"i\":5,\"b\":true,\"f\":0.5,\"s\":\"a\"}", ToJson(basics));

    // The long value doesn't fit in 32 bits, so a narrowed write would show, and 1e30 checks the
    // exponent form. m_Null is left unset and comes out as an empty string, not as null.
    auto numbers = ScriptRuntime::New<JsonNumbers>();
    numbers->m_Byte = 1;
    numbers->m_Char = 'A';
    numbers->m_Long = -5000000000;
    numbers->m_Double = 1e30;
    EXPECT_EQ("{\"m_Byte\":1,\"m_Char\":65,\"m_Long\":-5000000000,\"m_Double\":1e30,\"m_Null\":\"\"}", ToJson(numbers));
}

// A string field's text is written as UTF-8, short or long (the field's text is encoded on
// the stack up to 256 units, on the heap past them), and ends at its first zero.
TEST_F(ScriptJsonWriteTest, StringFieldsAreWrittenAsUtf8UpToTheirFirstZero)
{
    // Each euro sign is one UTF-16 unit but three bytes of UTF-8, so this text is exactly 256
    // units long, the last length for the stack, and 768 bytes when written.
    std::string euros;
    for (int i = 0; i < 256; ++i)
        euros += "\xE2\x82\xAC";
    // 600 units and 1200 bytes, well past the stack limit; the case below also puts a zero behind
    // them, so the cut is checked for long text too.
    std::string accents;
    for (int i = 0; i < 600; ++i)
        accents += "\xC3\xA9";
    // Texts with a zero inside are built with a length or joined as strings, since a bare literal
    // would end at that zero before reaching the writer. The second case mixes characters of two,
    // three and four bytes, the last being a surrogate pair in UTF-16. The 257 letters are the
    // shortest text past the stack limit.
    const struct
    {
        std::string text;
        std::string written;
    } cases[] = {
        {std::string("a\0b", 3), "a"},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {euros, euros},
        {std::string(257, 'x'), std::string(257, 'x')},
        {accents + std::string("\0z", 2), accents},
    };
    for (const auto& c : cases)
    {
        auto basics = ScriptRuntime::New<JsonBasics>();
        basics->s = System::String::New(c.text);
        // The written size in the failure message tells the cases apart: 1, 9, 768, 257 and 1200
        // bytes.
        EXPECT_EQ("{\"i\":0,\"b\":false,\"f\":0.0,\"s\":\"" + c.written + "\"}", ToJson(basics)) << c.written.size();
    }
}

// The version is a quoted string and comes before the members, while the members are numbers. The
// mask 0x100 is written in decimal as 256, and whole floats keep their ".0".
TEST_F(ScriptJsonWriteTest, EngineValueTypesWriteTheirMembersAfterTheirVersion)
{
    auto values = ScriptRuntime::New<JsonValueTypes>();
    values->m_Rect = {1.0f, 2.0f, 3.0f, 4.5f};
    values->m_Mask = {0x100};
    values->m_Tint = {1, 2, 3, 255};
    values->m_Position = {0.5f, -1.0f, 0.0f};
    EXPECT_EQ("{\"m_Rect\":{\"serializedVersion\":\"2\",\"x\":1.0,\"y\":2.0,\"width\":3.0,\"height\":4.5},"
              "\"m_Mask\":{\"serializedVersion\":\"2\",\"m_Bits\":256},"
              "\"m_Tint\":{\"r\":1,\"g\":2,\"b\":3,\"a\":255},"
              "\"m_Position\":{\"x\":0.5,\"y\":-1.0,\"z\":0.0}}",
              ToJson(values));
}

// Member eRC is row R, column C of the column-major matrix, and reads back there.
TEST_F(ScriptJsonWriteTest, MatricesWriteTheirMembersRowByRowAndReadBack)
{
    auto holder = ScriptRuntime::New<JsonMatrixHolder>();
    // Walks the matrix as sixteen floats in a row from m00, which relies on the members lying in
    // column order. Each float gets its own index, so row r, column c holds r + 4 * c.
    float* floats = &holder->m_Matrix.m00;
    for (int i = 0; i < 16; ++i)
        floats[i] = static_cast<float>(i);
    std::string expected = "{\"m_Matrix\":{";
    // The outer loop is the row, so the names run e00, e01, e02 and on. Member e12, for instance,
    // is 1 + 4 * 2 and is expected as 9.0. Every member but the first is led by a comma.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 4; ++column)
            expected += std::string(row + column > 0 ? "," : "") + "\"e" + std::to_string(row) + std::to_string(column) + "\":" + std::to_string(row + 4 * column) + ".0";
    expected += "}}";
    const std::string text = ToJson(holder);
    EXPECT_EQ(expected, text);
    // Two members checked against literal numbers: they would swap if rows and columns were mixed
    // up, even if the loop above made the same mistake.
    EXPECT_NE(std::string::npos, text.find("\"e01\":4.0,"));
    EXPECT_NE(std::string::npos, text.find("\"e10\":1.0,"));

    // The buffer gets a closing zero, but the length handed to the reader leaves it out.
    std::vector<char> bytes(text.begin(), text.end());
    bytes.push_back('\0');
    JsonReadTransfer reader(bytes.data(), text.size(), 0, true);
    auto copy = ScriptRuntime::New<JsonMatrixHolder>();
    ReadScriptObjectFromJson(reader, copy.Get(), ScriptRuntime::ClassOf<JsonMatrixHolder>(), nullptr);
    // A bytewise comparison works because the whole numbers 0 to 15 are exact both as floats and
    // in the text.
    EXPECT_EQ(0, std::memcmp(&holder->m_Matrix, &copy->m_Matrix, sizeof(copy->m_Matrix)));
}

TEST_F(ScriptJsonWriteTest, ArraysListsAndFixedBuffers)
{
    auto collections = ScriptRuntime::New<JsonCollections>();
    collections->m_List = ScriptRuntime::New<JsonScriptList<int32_t>>();
    // Eight values go in and five come off the end, leaving 7, 8 and 9. A writer that took the
    // length of the backing storage instead of the list's count would write more than three.
    for (int32_t value : {7, 8, 9, 10, 11, 12, 13, 14})
        collections->m_List->Add(value);
    for (int i = 0; i < 5; ++i)
        collections->m_List->RemoveAt(collections->m_List->Count() - 1);  // capacity 8, three elements
    // Element 0 stays null and is written as an empty string, like a null string field.
    collections->m_Texts = ScriptRuntime::NewArray<ScriptRuntime::Ref<System::String>>(2);
    (*collections->m_Texts)[1] = System::String::New("x");
    collections->m_Packet.m_Values = {1, {2, 3, 4}};
    EXPECT_EQ("{\"m_Null\":[],\"m_List\":[7,8,9],\"m_Texts\":[\"\",\"x\"],\"m_Packet\":{\"m_Values\":[1,2,3,4]}}", ToJson(collections));
    EXPECT_EQ(nullptr, collections->m_Null.Get());  // writing stores no array
}

TEST_F(ScriptJsonWriteTest, NestedClassesReferencesCurvesAndCallbacks)
{
    // m_Target needs a wrapper with a living object behind it. The host's script instance provides
    // one, and it is written with the host's own instance ID.
    MakeScript("Player");
    NovaTestClasses::ScriptHost* host = MakeHost(MakeGameObject("Owner"));
    host->m_Reference.SetScriptByClass(*host, ScriptRuntime::ClassOf<NovaTestClasses::Player>(), nullptr);
    ScriptingObjectPtr wrapper = host->m_Reference.GetInstance(*host);
    ASSERT_NE(nullptr, wrapper);

    auto tree = ScriptRuntime::New<JsonTree>();
    // m_Leaf and the second element are left null on purpose, to see what the write puts in their
    // place.
    tree->m_Leaves = ScriptRuntime::NewArray<ScriptRuntime::Ref<JsonLeaf>>(2);
    (*tree->m_Leaves)[0] = ScriptRuntime::New<JsonLeaf>();
    (*tree->m_Leaves)[0]->m_Value = 3;
    tree->m_Target = ScriptRuntime::Ref<NovaTestClasses::EngineObject>(static_cast<NovaTestClasses::EngineObject*>(wrapper));
    tree->m_Gone = ScriptRuntime::New<NovaTestClasses::EngineObject>();  // a wrapper whose object is gone

    // The ID is known only at run time, so it is spliced into the expected text. The emptied
    // wrapper in m_Gone gives zero for both IDs.
    const std::string id = std::to_string(host->GetInstanceID());
    EXPECT_EQ("{\"m_Leaf\":{\"m_Value\":0},\"m_Leaves\":[{\"m_Value\":3},{\"m_Value\":0}],"
              "\"m_Curve\":{\"serializedVersion\":\"2\",\"m_Curve\":[],\"m_PreInfinity\":2,\"m_PostInfinity\":2,\"m_RotationOrder\":4},"
              "\"m_Target\":{\"m_FileID\":" + id + ",\"m_PathID\":0},\"m_Gone\":{\"m_FileID\":0,\"m_PathID\":0}}",
              ToJson(tree));
    // The null class field and array element now hold the default objects written; the
    // null curve stays null.
    ASSERT_NE(nullptr, tree->m_Leaf.Get());
    ASSERT_NE(nullptr, (*tree->m_Leaves)[1].Get());
    EXPECT_EQ(nullptr, tree->m_Curve.Get());
    // OnBeforeSerialize once per write, OnAfterDeserialize never; skipped under 0x80.
    EXPECT_EQ(1, tree->m_Leaf->m_Before);
    // This leaf existed before the write, while m_Leaf was created during it; both were called
    // once, so default objects get the callback too.
    EXPECT_EQ(1, (*tree->m_Leaves)[0]->m_Before);
    EXPECT_EQ(0, tree->m_Leaf->m_After);
    // The text is dropped, as the counter is what matters. m_Leaf is no longer null, so a callback
    // here would raise m_Before to 2.
    ToJson(tree, kTransferOptionSkipSerializationCallbacks);
    EXPECT_EQ(1, tree->m_Leaf->m_Before);
}

TEST_F(ScriptJsonWriteTest, EveryClassCacheHoldsAWriteList)
{
    // The builder supplies the JSON write list asked for below, so it is registered before the
    // cache is acquired.
    ASSERT_TRUE(RegisterOpListBuilder(&BuildJsonOpLists));
    NovaScriptCache* cache = AcquireScriptCache(ScriptRuntime::ClassOf<JsonBasics>(), nullptr, 0);
    ASSERT_NE(nullptr, cache);
    bool issued = false;
    const ScriptFieldOpList* list = GetScriptFieldOpList(cache, {kScriptTransferJsonWrite, 0}, issued);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(4u, list->ops.size());
    auto basics = ScriptRuntime::New<JsonBasics>();
    JsonWriteTransfer transfer;
    // Hands over the acquired cache where ToJson passes null; the text has the same form either
    // way.
    WriteScriptObjectToJson(transfer, basics.Get(), ScriptRuntime::ClassOf<JsonBasics>(), cache);
    core::string text;
    transfer.OutputToString(text, false);
    EXPECT_STREQ("{\"i\":0,\"b\":false,\"f\":0.0,\"s\":\"\"}", text.c_str());
    // Undoes the set-up in reverse order: first the reference to the cache, then the builder.
    cache->Release();
    EXPECT_TRUE(UnregisterOpListBuilder(&BuildJsonOpLists));
}
} // namespace
