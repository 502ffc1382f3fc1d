// The binary formatter: graphs of listed classes written and read back, streams written
// by hand from the format's layout (forward references, runs of nulls, the library
// names), and the damaged and crafted streams it refuses with an error.

#include "Platform/ScriptRuntime/ScriptBinaryFormatter.h"

#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptBinaryFormat.h"
#include "Platform/ScriptRuntime/ScriptExceptionTestSupport.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntimeTestClasses.h"
#include "Platform/ScriptRuntime/ScriptSerializationTestSupport.h"

using namespace ScriptRuntime;
using namespace SerializationTests;
namespace Format = ScriptRuntime::BinaryFormat;

namespace
{
// Tests build their formatters from m_Classes, which holds the standard list of readable classes.
// A test that needs other writers or readers makes a list of its own and leaves this one alone.
class BinaryFormatterTest : public ScriptRuntimeTest
{
protected:
    void SetUp() override
    {
        // The list is filled after the base set-up and emptied before the base tear-down, so it
        // holds entries just while the base fixture is set up.
        ScriptRuntimeTest::SetUp();
        m_Classes = SerializationTestClasses();
        // The counter is static, so a count left by one test would carry into the next and spoil
        // the check that an unlisted class was not made.
        UnlistedNode::s_Made = 0;
    }
    void TearDown() override
    {
        m_Classes = SerializableClassList();
        ScriptRuntimeTest::TearDown();
    }

    Ref<Object> RoundTrip(Object* root) const
    {
        // One formatter does both halves. A refusal in either leaves as a script exception, which
        // the tests of unlisted classes and of deep chains catch around this call.
        BinaryFormatter formatter(m_Classes, LibraryMatch::kNameAlone);
        return formatter.Deserialize(formatter.Serialize(root));
    }
    // The class and message of the error reading the bytes raises, or "" when it reads.
    std::string ReadError(const std::vector<uint8_t>& bytes, LibraryMatch match = LibraryMatch::kNameAlone) const
    {
        // Script exceptions alone are turned into text. Anything else thrown while reading escapes
        // and fails the test, so a damaged stream must end in a proper script error.
        try
        {
            BinaryFormatter(m_Classes, match).Deserialize(bytes);
        }
        catch (const ScriptException& exception)
        {
            return ExceptionClassName(exception.GetException()) + ": " + ExceptionMessage(exception.GetException());
        }
        return "";
    }
    static Ref<SavedNode> Node(int32_t count, const char* label)
    {
        Ref<SavedNode> node = New<SavedNode>();
        node->m_Count = count;
        node->m_Label = System::String::New(label);
        return node;
    }
    // A null label gives a visible text, so a failed comparison prints it instead of following a
    // null pointer.
    static std::string Label(const Ref<SavedNode>& node) { return node->m_Label.Get() != nullptr ? node->m_Label->ToUtf8() : "<null>"; }

    // The class record of a SavedNode holding only a count, which test streams share.
    static StreamLayout& CountNodeRecord(StreamLayout& out, int32_t id, int32_t libraryId, const char* typeName = kNodeStreamName)
    {
        // The record stops after the library id, so the caller must append one Int32 as the value
        // of m_Count, as in CountNodeRecord(stream, 2, 20).Int32(30). The byte 8 declares that
        // value as an Int32. The library id has to be declared by an earlier library record unless
        // the test wants that very error.
        return out.Byte(Format::kClassWithMembersAndTypes).Int32(id).Text(typeName).Int32(1).Text("m_Count").Byte(Format::kMemberPrimitive).Byte(8).Int32(libraryId);
    }

    SerializableClassList m_Classes;
};

// The start of what ReadError returns for a refused stream. Tests look for it at position 0. A
// stream that reads gives "", where the search finds nothing, so an unexpected success fails the
// check too.
constexpr const char* kSerializationError = "System.Runtime.Serialization.SerializationException: ";

TEST_F(BinaryFormatterTest, FieldClassesComeBackWithEveryKindOfField)
{
    // Each escaped pair is one accented letter in UTF-8, so the label shows that text outside
    // ASCII survives. An escape runs on over hex digits, and it ends here because t is not one.
    Ref<SavedNode> root = Node(42, "root \xC3\xA9t\xC3\xA9");
    root->m_Flag = true;
    root->m_Small = -7;
    // The value needs more than 32 bits, and the ratio below is far outside the range of a float,
    // so a field stored too narrow would not compare equal.
    root->m_Large = -(int64_t(1) << 40);
    root->m_Weight = 0.1f;
    root->m_Ratio = -2.5e300;
    root->m_Transient = 99;
    root->m_Numbers = NewArray<int32_t>(3);
    (*root->m_Numbers)[0] = -1;
    (*root->m_Numbers)[2] = 1 << 30;
    // Element 1 stays null while element 2 is an empty string. The two must come back as different
    // things.
    root->m_Texts = NewArray<Ref<System::String>>(3);
    (*root->m_Texts)[0] = root->m_Label;  // the same string twice
    (*root->m_Texts)[2] = System::String::New("");
    int32_t boxed = 7;
    root->m_Anything = Ref<Object>(Box(ClassOf<int32_t>(), &boxed));
    // The leaf sits in m_Next, which is declared as a plain node. The reader has to make the class
    // the stream names, or m_Depth would have nowhere to go.
    Ref<SavedLeaf> leaf = New<SavedLeaf>();
    leaf->m_Count = 5;
    leaf->m_Depth = 3;
    leaf->m_Next = root;  // a cycle back to the root
    root->m_Next = leaf;

    Ref<SavedNode> read = StaticRefCast<SavedNode>(RoundTrip(root.Get()));
    ASSERT_NE(nullptr, read.Get());
    EXPECT_TRUE(read->m_Flag);
    EXPECT_EQ(-7, read->m_Small);
    EXPECT_EQ(42, read->m_Count);
    EXPECT_EQ(root->m_Large, read->m_Large);
    // Exact comparison is right here: the bits of the float are stored, so no rounding through
    // text or another width may creep in.
    EXPECT_EQ(0.1f, read->m_Weight);
    EXPECT_EQ(-2.5e300, read->m_Ratio);
    EXPECT_EQ(0, read->m_Transient) << "a field marked not serialized is not written";
    EXPECT_EQ("root \xC3\xA9t\xC3\xA9", Label(read));
    ASSERT_EQ(3, read->m_Numbers->Length());
    EXPECT_EQ(-1, (*read->m_Numbers)[0]);
    EXPECT_EQ(0, (*read->m_Numbers)[1]);
    EXPECT_EQ(1 << 30, (*read->m_Numbers)[2]);
    ASSERT_EQ(3, read->m_Texts->Length());
    EXPECT_EQ(read->m_Label.Get(), (*read->m_Texts)[0].Get()) << "one string written twice reads as one";
    EXPECT_EQ(nullptr, (*read->m_Texts)[1].Get());
    EXPECT_EQ(0, (*read->m_Texts)[2]->Length());
    ASSERT_EQ(ClassOf<int32_t>(), GetObjectClass(read->m_Anything.Get()));
    EXPECT_EQ(7, *static_cast<int32_t*>(Unbox(read->m_Anything.Get())));
    ASSERT_EQ(ClassOf<SavedLeaf>(), GetObjectClass(read->m_Next.Get()));
    auto* readLeaf = static_cast<SavedLeaf*>(read->m_Next.Get());
    EXPECT_EQ(5, readLeaf->m_Count);
    EXPECT_EQ(3, readLeaf->m_Depth);
    EXPECT_EQ(read.Get(), readLeaf->m_Next.Get()) << "the cycle closes on the object read, not a copy";
    // Root and leaf refer to each other in both the written and the read graph. Each ring is
    // opened by hand before the Refs go out of scope, so no object stays held by its own ring.
    leaf->m_Next = nullptr;
    readLeaf->m_Next = nullptr;
}

TEST_F(BinaryFormatterTest, ClassesThatWriteThemselvesComeBackThroughTheirReader)
{
    Ref<SavedPair> pair = New<SavedPair>();
    pair->m_First = -3;
    // Element 1 is left null and element 3 repeats element 0, so the array handed to the pair's
    // reader must keep both the gap and the shared node.
    pair->m_Nodes = NewArray<Ref<SavedNode>>(4);
    (*pair->m_Nodes)[0] = Node(1, "a");
    (*pair->m_Nodes)[2] = Node(2, "b");
    (*pair->m_Nodes)[3] = (*pair->m_Nodes)[0];

    Ref<SavedPair> read = StaticRefCast<SavedPair>(RoundTrip(pair.Get()));
    EXPECT_EQ(-3, read->m_First);
    ASSERT_EQ(4, read->m_Nodes->Length());
    EXPECT_EQ("a", Label((*read->m_Nodes)[0]));
    EXPECT_EQ(nullptr, (*read->m_Nodes)[1].Get());
    EXPECT_EQ("b", Label((*read->m_Nodes)[2]));
    EXPECT_EQ((*read->m_Nodes)[0].Get(), (*read->m_Nodes)[3].Get());
}

TEST_F(BinaryFormatterTest, WritesTheLayoutOfTheFormat)
{
    // A pair of one node (count 9, label "x", nothing else set), laid out by hand: the
    // library comes before its first class, the array of nodes names its class, and the
    // second node of the same class shares the first's layout.
    Ref<SavedPair> pair = New<SavedPair>();
    // 258 is 0x0102, whose two low bytes differ, so a number written in the wrong byte order would
    // show.
    pair->m_First = 258;
    pair->m_Nodes = NewArray<Ref<SavedNode>>(2);
    (*pair->m_Nodes)[0] = Node(9, "x");
    (*pair->m_Nodes)[1] = New<SavedNode>();

    // Objects and the library draw their ids from one sequence: the pair is 1, the library 2, the
    // array 3, the first node 4, its label 5 and the second node 6. The null members take no id.
    StreamLayout expected;
    expected.Header(1).Library(2, kTestLibrary);
    expected.Byte(Format::kClassWithMembersAndTypes).Int32(1).Text(kPairStreamName).Int32(2).Text("first").Text("nodes");
    expected.Byte(Format::kMemberPrimitive).Byte(Format::kMemberObject).Byte(8).Int32(2);
    expected.Int32(258);
    // After the array's id come its kind, the number of dimensions (1), the length (2), and then
    // the element class with its name and library id.
    expected.Byte(Format::kBinaryArray).Int32(3).Byte(Format::kArraySingle).Int32(1).Int32(2).Byte(Format::kMemberClass).Text(kNodeStreamName).Int32(2);
    // The order of these names fixes the order of the type bytes and of the values below, so the
    // three must change together. m_Transient is missing because it is not serialized.
    const char* names[] = {"m_Flag", "m_Small", "m_Count", "m_Large", "m_Weight", "m_Ratio", "m_Label", "m_Next", "m_Numbers", "m_Texts", "m_Anything"};
    auto nodeValues = [&](bool labelled) {
        // The values stand in the order of the names: the flag, -7 as the two bytes F9 FF with the
        // low one first, the count, the large number, then the weight and the ratio, whose zeros
        // are all zero bits. Both nodes get their -7 further down, before anything is serialized.
        expected.Byte(0).Byte(0xF9).Byte(0xFF).Int32(labelled ? 9 : 0).Int64(0).Int32(0).Int64(0);
        if (labelled)
            expected.String(5, "x");
        else
            expected.Null();
        expected.Null().Null().Null().Null();
    };
    expected.Byte(Format::kClassWithMembersAndTypes).Int32(4).Text(kNodeStreamName).Int32(11);
    for (const char* name : names)
        expected.Text(name);
    // Six primitive members, one string, then four object members. Those four are null in this
    // node and still take a type byte each.
    expected.Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(Format::kMemberString).Byte(2).Byte(2).Byte(2).Byte(2);
    // Primitive members alone have a second type byte, so there are six, for the fields from
    // m_Flag to m_Ratio in order. The library id closes the layout.
    expected.Byte(1).Byte(7).Byte(8).Byte(9).Byte(11).Byte(6).Int32(2);
    (*pair->m_Nodes)[0]->m_Small = -7;
    nodeValues(true);
    // The second node's null label is an object member, not a string one: a layout of its own.
    expected.Byte(Format::kClassWithMembersAndTypes).Int32(6).Text(kNodeStreamName).Int32(11);
    for (const char* name : names)
        expected.Text(name);
    expected.Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(0).Byte(2).Byte(2).Byte(2).Byte(2).Byte(2);
    expected.Byte(1).Byte(7).Byte(8).Byte(9).Byte(11).Byte(6).Int32(2);
    (*pair->m_Nodes)[1]->m_Small = -7;
    nodeValues(false);
    expected.End();

    BinaryFormatter formatter(m_Classes, LibraryMatch::kNameAlone);
    // The writer is held to the bytes laid out by hand, and the reader is given those same bytes
    // rather than the writer's output, so a mistake shared by both sides cannot hide.
    EXPECT_EQ(expected.Bytes(), formatter.Serialize(pair.Get()));
    Ref<SavedPair> read = StaticRefCast<SavedPair>(formatter.Deserialize(expected.Bytes()));
    EXPECT_EQ(258, read->m_First);
    EXPECT_EQ(9, (*read->m_Nodes)[0]->m_Count);
    EXPECT_EQ(-7, (*read->m_Nodes)[1]->m_Small);
}

TEST_F(BinaryFormatterTest, ReadsForwardReferencesRunsOfNullsAndSharedLayouts)
{
    // An object[] of six: a reference to a node whose record follows the array, a run of
    // two nulls, a boxed int, a run of one null, a reference to a second node that shares
    // the first's layout.
    StreamLayout stream;
    // This library name differs from the one the class is listed under. Matching by name alone
    // must accept it, and the last check of the test relies on the difference.
    stream.Header(1).Library(20, "Some.Other.Library");
    stream.Byte(Format::kArraySingleObject).Int32(1).Int32(6);
    // Five records fill the six elements: the reference is 0, the first run covers 1 and 2, the
    // boxed number is 3, the second run is 4 and the last reference is 5. The short run stores its
    // count in one byte, the other in an Int32.
    stream.Reference(2).Byte(Format::kObjectNullMultiple256).Byte(2).Byte(Format::kMemberPrimitiveTyped).Byte(8).Int32(-5);
    stream.Byte(Format::kObjectNullMultiple).Int32(1).Reference(3);
    CountNodeRecord(stream, 2, 20).Int32(30);
    // Id 3 takes its member names and types from record 2, so the value 31 follows at once.
    stream.Byte(Format::kClassWithId).Int32(3).Int32(2).Int32(31);
    stream.End().Byte(0xEE);  // bytes after the end are not read

    BinaryFormatter formatter(m_Classes, LibraryMatch::kNameAlone);
    Ref<Array<Ref<Object>>> read = StaticRefCast<Array<Ref<Object>>>(formatter.Deserialize(stream.Bytes()));
    ASSERT_EQ(6, read->Length());
    ASSERT_EQ(ClassOf<SavedNode>(), GetObjectClass((*read)[0].Get()));
    EXPECT_EQ(30, static_cast<SavedNode*>((*read)[0].Get())->m_Count);
    EXPECT_EQ(nullptr, (*read)[1].Get());
    EXPECT_EQ(nullptr, (*read)[2].Get());
    EXPECT_EQ(-5, *static_cast<int32_t*>(Unbox((*read)[3].Get())));
    EXPECT_EQ(nullptr, (*read)[4].Get());
    EXPECT_EQ(31, static_cast<SavedNode*>((*read)[5].Get())->m_Count);

    // The same bytes read or fail depending on the match alone: with the library compared as well,
    // the listed name is no longer enough.
    EXPECT_EQ("", ReadError(stream.Bytes(), LibraryMatch::kNameAlone));
    EXPECT_EQ(std::string(kSerializationError) + "The serialized stream names the class 'Tests.SavedNode' of the library 'Some.Other.Library', which is not one of the classes that can be read.",
              ReadError(stream.Bytes(), LibraryMatch::kNameAndLibrary));
}

TEST_F(BinaryFormatterTest, AnyNonZeroBooleanByteReadsAsTrue)
{
    // An object[] of three: a boxed boolean stored as 2, a bool[] of 0, 5 and 1, and a
    // node whose flag is stored as 0x80. Each reads back as a boolean holding 0 or 1.
    StreamLayout stream;
    stream.Header(1).Library(20, kTestLibrary);
    stream.Byte(Format::kArraySingleObject).Int32(1).Int32(3);
    stream.Byte(Format::kMemberPrimitiveTyped).Byte(1).Byte(2);
    stream.Byte(Format::kArraySinglePrimitive).Int32(2).Int32(3).Byte(1).Byte(0).Byte(5).Byte(1);
    // The record declares one member of the node and leaves out the others, which is accepted. The
    // library id 20 comes before the value 0x80.
    stream.Byte(Format::kClassWithMembersAndTypes).Int32(3).Text(kNodeStreamName).Int32(1).Text("m_Flag").Byte(Format::kMemberPrimitive).Byte(1).Int32(20).Byte(0x80);
    stream.End();

    BinaryFormatter formatter(m_Classes, LibraryMatch::kNameAlone);
    Ref<Array<Ref<Object>>> read = StaticRefCast<Array<Ref<Object>>>(formatter.Deserialize(stream.Bytes()));
    ASSERT_EQ(3, read->Length());
    // The stored byte is looked at directly, because a bool holding 5 could still pass as true in
    // an ordinary check. Only 0 and 1 are valid contents of a C++ bool.
    auto byteOf = [](const void* flag) { return *static_cast<const uint8_t*>(flag); };
    ASSERT_EQ(ClassOf<bool>(), GetObjectClass((*read)[0].Get()));
    EXPECT_EQ(1, byteOf(Unbox((*read)[0].Get())));
    ASSERT_EQ(GetArrayClass(ClassOf<bool>(), 1), GetObjectClass((*read)[1].Get()));
    const auto* flags = static_cast<Array<bool>*>((*read)[1].Get());
    EXPECT_EQ(0, byteOf(&(*flags)[0]));
    EXPECT_EQ(1, byteOf(&(*flags)[1]));
    EXPECT_EQ(1, byteOf(&(*flags)[2]));
    ASSERT_EQ(ClassOf<SavedNode>(), GetObjectClass((*read)[2].Get()));
    EXPECT_EQ(1, byteOf(&static_cast<SavedNode*>((*read)[2].Get())->m_Flag));
}

namespace
{
// A pair that, while it is written, writes its nodes as a graph of their own.
const SerializableClassList* s_NestedClasses = nullptr;
// The writer function receives just the object and its info, so the class list goes in and the
// nested bytes come out through these two statics. The test must set the list before it
// serializes.
std::vector<uint8_t> s_NestedBytes;
void WritePairWritingItsNodes(Object* object, SerializationInfo& info)
{
    auto* pair = static_cast<SavedPair*>(object);
    // The inner graph is written from start to end while the outer one is still open, before the
    // pair has given its own values.
    s_NestedBytes = BinaryFormatter(*s_NestedClasses, LibraryMatch::kNameAlone).Serialize(pair->m_Nodes.Get());
    // Names and order must equal those of the pair's standard writer, since the test compares the
    // outer bytes with the ones that writer gives.
    info.AddValue("first", pair->m_First);
    info.AddValue("nodes", Ref<Object>(pair->m_Nodes.Get()));
}
// The list asks for a reader with each such class, but the test only writes with this list, so the
// reader has nothing to do.
Ref<Object> ReadNothing(SerializationInfo&)
{
    return nullptr;
}
}

TEST_F(BinaryFormatterTest, GraphsWrittenOneAfterAnotherOrOneInsideAnotherAreEachWhole)
{
    auto pairOf = [](int32_t nodes) {
        Ref<SavedPair> pair = New<SavedPair>();
        pair->m_First = nodes;
        pair->m_Nodes = NewArray<Ref<SavedNode>>(nodes);
        for (int32_t i = 0; i < nodes; ++i)
            (*pair->m_Nodes)[i] = Node(i, i % 2 == 0 ? "even" : "odd");
        return pair;
    };
    Ref<SavedPair> small = pairOf(3);
    // Three thousand nodes, each with a label of its own, make over 6000 objects. BinaryIdTable
    // starts with 1024 slots and doubles when the 513th key goes in, so this graph makes it grow
    // several times, while the small one stays within the first size.
    Ref<SavedPair> large = pairOf(3000);
    BinaryFormatter formatter(m_Classes, LibraryMatch::kNameAlone);
    const std::vector<uint8_t> alone = formatter.Serialize(small.Get());
    const std::vector<uint8_t> largeAlone = formatter.Serialize(large.Get());
    // The same objects again, after a larger graph: every object is written anew.
    EXPECT_EQ(alone, formatter.Serialize(small.Get()));
    // The large graph is repeated as well, so ids left over from the small graph written in
    // between would show as references in place of records.
    EXPECT_EQ(largeAlone, formatter.Serialize(large.Get()));
    EXPECT_EQ(3000, StaticRefCast<SavedPair>(formatter.Deserialize(largeAlone))->m_Nodes->Length());

    // Written from inside the writing of the pair, the nodes' own graph takes none of the
    // outer graph's ids, and the outer graph's bytes are as if nothing had come between.
    SerializableClassList nesting;
    // The names and the library match the standard list. Just the pair's writer differs, so a
    // change in the outer bytes can come from the nested writing alone.
    nesting.AddFieldClass(ClassOf<SavedNode>(), kNodeStreamName, kTestLibrary);
    nesting.AddMemberClass(ClassOf<SavedPair>(), kPairStreamName, kTestLibrary, &WritePairWritingItsNodes, &ReadNothing);
    s_NestedClasses = &nesting;
    EXPECT_EQ(alone, BinaryFormatter(nesting, LibraryMatch::kNameAlone).Serialize(small.Get()));
    EXPECT_EQ(formatter.Serialize(small->m_Nodes.Get()), s_NestedBytes);
    // The pointer refers to a local list that ends with this test, so it must not outlive it.
    s_NestedClasses = nullptr;
    s_NestedBytes.clear();
}

namespace
{
// A pair that writes its first number as a node array made only for the writing: nothing
// holds the array once the pair's members are written.
void WritePairWithATemporaryArray(Object* object, SerializationInfo& info)
{
    auto* pair = static_cast<SavedPair*>(object);
    Ref<Array<Ref<SavedNode>>> nodes = NewArray<Ref<SavedNode>>(1);
    Ref<SavedNode> node = New<SavedNode>();
    // The pair's number travels in the node alone, as the pair gives no value named first. The
    // test can thus tell from the node which pair an array was made for.
    node->m_Count = pair->m_First;
    (*nodes)[0] = node;
    // Once this function returns, the info is what still holds the array.
    info.AddValue("nodes", Ref<Object>(nodes.Get()));
}
Ref<Object> ReadPairWithItsArray(SerializationInfo& info)
{
    Ref<SavedPair> pair = New<SavedPair>();
    // m_First is not restored, because the stream does not hold it.
    pair->m_Nodes = StaticRefCast<Array<Ref<SavedNode>>>(info.GetValue("nodes", ClassOf<Array<Ref<SavedNode>>>()));
    return pair;
}
}

// Written objects are told apart by their address. If an array were let go before the graph is
// finished, the next one could be made at the same place and be written as a reference to the
// earlier one. Fifty pairs in one graph give that many chances to occur.
TEST_F(BinaryFormatterTest, ObjectsMadeOnlyForTheWritingAreEachWrittenWhole)
{
    SerializableClassList classes;
    classes.AddFieldClass(ClassOf<SavedNode>(), kNodeStreamName, kTestLibrary);
    classes.AddMemberClass(ClassOf<SavedPair>(), kPairStreamName, kTestLibrary, &WritePairWithATemporaryArray, &ReadPairWithItsArray);
    Ref<Array<Ref<SavedPair>>> pairs = NewArray<Ref<SavedPair>>(50);
    for (int32_t i = 0; i < 50; ++i)
    {
        (*pairs)[i] = New<SavedPair>();
        (*pairs)[i]->m_First = i;
    }
    BinaryFormatter formatter(classes, LibraryMatch::kNameAlone);
    auto read = StaticRefCast<Array<Ref<SavedPair>>>(formatter.Deserialize(formatter.Serialize(pairs.Get())));
    ASSERT_NE(nullptr, read.Get());
    ASSERT_EQ(50, read->Length());
    for (int32_t i = 0; i < 50; ++i)
    {
        ASSERT_NE(nullptr, (*read)[i]->m_Nodes.Get()) << i;
        ASSERT_EQ(1, (*read)[i]->m_Nodes->Length()) << i;
        EXPECT_EQ(i, (*(*read)[i]->m_Nodes)[0]->m_Count) << "pair " << i << " reads another pair's array";
    }
}

TEST_F(BinaryFormatterTest, ObjectIdsOfAnySizeAndOrderResolveAndRepeatsAreRefused)
{
    // A string[] root whose elements are references to strings that follow it, under the
    // ids given: small and in order as writers number them, large, negative, far apart.
    auto stream = [](int32_t rootId, const std::vector<int32_t>& ids) {
        StreamLayout out;
        // The root comes first and refers to strings not yet read, so each id has to be resolved
        // after its record turns up. The text of a string carries its id: id 7 must give s7, and a
        // mix-up shows in the text.
        out.Header(rootId).Byte(Format::kArraySingleString).Int32(rootId).Int32(int32_t(ids.size()));
        for (int32_t id : ids)
            out.Reference(id);
        for (int32_t id : ids)
            out.String(id, "s" + std::to_string(id));
        // With no declared return type the lambda returns the layout by value, so the caller gets
        // a copy and not a reference to the local.
        return out.End();
    };
    struct Case
    {
        const char* name;
        int32_t rootId;
        std::vector<int32_t> ids;
    };
    // Ids 2 to 2999 count up without a gap, then 2147483647 and 5000 jump ahead of the number of
    // objects read. That makes 3000 elements.
    std::vector<int32_t> many;
    for (int32_t id = 2; id < 3000; ++id)
        many.push_back(id);
    many.push_back(2147483647);
    many.push_back(5000);
    // The lowest Int32 is written as a subtraction because 2147483648 does not fit an int as a
    // literal.
    const Case cases[] = {
        {"counted up", 1, {2, 3, 4}},
        {"counted down", 9, {8, 7, 1}},
        {"large and negative", 2147483647, {-1, -2147483647 - 1, 2147483646, 1025, 1024}},
        {"thousands, then beyond", 1, many},
    };
    for (const Case& each : cases)
    {
        Ref<Array<Ref<System::String>>> read = StaticRefCast<Array<Ref<System::String>>>(BinaryFormatter(m_Classes, LibraryMatch::kNameAlone).Deserialize(stream(each.rootId, each.ids).Bytes()));
        ASSERT_EQ(int32_t(each.ids.size()), read->Length()) << each.name;
        for (int32_t i = 0; i < read->Length(); ++i)
            ASSERT_EQ("s" + std::to_string(each.ids[size_t(i)]), (*read)[i]->ToUtf8()) << each.name << " " << i;
    }

    // An id seen once while it was far beyond the objects read, then again once thousands of
    // objects had been read; and the same for negative and small ids.
    StreamLayout farThenNear;
    // The stream holds no object 1, its stated root, and the same goes for the two below. The
    // repeat must therefore be reported while the records are read, before the missing root is.
    farThenNear.Header(1).String(3000, "first");
    for (int32_t id = 2; id < 2500; ++id)
        farThenNear.String(id, "x");
    farThenNear.String(3000, "again").End();
    StreamLayout negativeTwice;
    negativeTwice.Header(1).String(-7, "a").String(-7, "b").End();
    StreamLayout smallTwice;
    smallTwice.Header(1).String(2, "a").String(3, "b").String(2, "c").End();
    EXPECT_NE(std::string::npos, ReadError(farThenNear.Bytes()).find("the object id 3000 is used twice"));
    EXPECT_NE(std::string::npos, ReadError(negativeTwice.Bytes()).find("the object id -7 is used twice"));
    EXPECT_NE(std::string::npos, ReadError(smallTwice.Bytes()).find("the object id 2 is used twice"));
}

TEST_F(BinaryFormatterTest, AClassThatIsNotListedIsRefusedByNameAndNeverMade)
{
    StreamLayout stream;
    stream.Header(1).Library(2, kTestLibrary);
    CountNodeRecord(stream, 1, 2, "Tests.UnlistedNode").Int32(4).End();
    EXPECT_EQ(std::string(kSerializationError) + "The serialized stream names the class 'Tests.UnlistedNode' of the library 'Serialization.Tests', which is not one of the classes that can be read.",
              ReadError(stream.Bytes()));
    // This check has to stand before the last part of the test, which makes an UnlistedNode
    // itself.
    EXPECT_EQ(0, UnlistedNode::s_Made);

    // An array of them is refused the same way, before any element is read.
    StreamLayout array;
    // The bytes stop right after the element class, although one element is promised. A reader
    // that went on to the element would report a stream that ends too early instead of the class
    // name.
    array.Header(1).Library(2, kTestLibrary).Byte(Format::kBinaryArray).Int32(1).Byte(0).Int32(1).Int32(1).Byte(Format::kMemberClass).Text("Tests.UnlistedNode").Int32(2);
    EXPECT_NE(std::string::npos, ReadError(array.Bytes()).find("'Tests.UnlistedNode'"));

    // Writing one is refused too.
    Ref<SavedNode> node = New<SavedNode>();
    node->m_Anything = New<UnlistedNode>();
    EXPECT_EQ("System.Runtime.Serialization.SerializationException", ScriptExceptionRaisedBy([&] { RoundTrip(node.Get()); }));
}

TEST_F(BinaryFormatterTest, EveryCutOfAStreamIsAnError)
{
    Ref<SavedPair> pair = New<SavedPair>();
    // Two labelled nodes and an array of numbers put strings, nulls, arrays and class records in
    // the stream, so the cuts fall inside many kinds of record.
    pair->m_Nodes = NewArray<Ref<SavedNode>>(2);
    (*pair->m_Nodes)[0] = Node(1, "first");
    (*pair->m_Nodes)[0]->m_Numbers = NewArray<int32_t>(2);
    (*pair->m_Nodes)[1] = Node(2, "second");
    const std::vector<uint8_t> bytes = BinaryFormatter(m_Classes, LibraryMatch::kNameAlone).Serialize(pair.Get());
    // The loop starts with no bytes at all and stops one byte short of the whole stream, which is
    // the one length that reads.
    for (size_t length = 0; length < bytes.size(); ++length)
    {
        // Each cut is copied to a vector of its own length, so a read past the cut leaves the
        // vector instead of quietly finding the bytes that used to follow.
        const std::string error = ReadError(std::vector<uint8_t>(bytes.begin(), bytes.begin() + std::ptrdiff_t(length)));
        EXPECT_EQ(0u, error.find(kSerializationError)) << "cut at " << length << ": " << error;
    }
}

TEST_F(BinaryFormatterTest, CraftedStreamsGiveAnErrorNamingWhatIsWrong)
{
    // Each call gives a fresh layout by value, so a case can add to it without touching the
    // others.
    auto header = [] {
        StreamLayout out;
        out.Header(1).Library(2, kTestLibrary);
        return out;
    };
    struct Case
    {
        const char* name;
        StreamLayout stream;
        // A part of the expected message. The class of the error is checked apart from it.
        const char* error;
    };
    std::vector<Case> cases;
    // The length claims 2147483647 numbers of four bytes, 8589934588 bytes in all, with just the
    // end record behind it. It must be refused by arithmetic, before memory is asked for.
    cases.push_back({"huge primitive array", header().Byte(Format::kArraySinglePrimitive).Int32(1).Int32(0x7FFFFFFF).Byte(8).End(),
                     "an array of 2147483647 values does not fit in the bytes that remain"});
    // A run of nulls covers many elements in a few bytes. Here the run matches the claimed length
    // exactly, and the array must still be refused.
    cases.push_back({"huge object array", header().Byte(Format::kArraySingleObject).Int32(1).Int32(0x7FFFFFFF).Byte(Format::kObjectNullMultiple).Int32(0x7FFFFFFF).End(),
                     "an array of 2147483647 elements is longer than the stream could fill"});
    cases.push_back({"negative length", header().Byte(Format::kArraySingleString).Int32(1).Int32(-1).End(), "an array of -1 elements"});
    cases.push_back({"huge member count", header().Byte(Format::kClassWithMembersAndTypes).Int32(1).Text(kNodeStreamName).Int32(1 << 30).End(),
                     "a member count of 1073741824 does not fit"});
    // A text length is stored in groups of seven bits, lowest first, where a set high bit means
    // another follows. FF FF FF 7F gives four full groups, 28 bits, which is 268435455.
    cases.push_back({"huge text", header().Byte(Format::kBinaryObjectString).Int32(1).Byte(0xFF).Byte(0xFF).Byte(0xFF).Byte(0x7F).Byte(0).End(),
                     "a text of 268435455 bytes is longer than the bytes that remain"});
    // Five groups already cover 32 bits, so a fifth byte that asks for a sixth is an error
    // whatever its value.
    cases.push_back({"text length of six groups", header().Byte(Format::kBinaryObjectString).Int32(1).Byte(0x80).Byte(0x80).Byte(0x80).Byte(0x80).Byte(0x80).Byte(0).End(),
                     "a text length runs over five bytes"});
    cases.push_back({"missing root", header().String(2, "x").End(), "it refers to the object id 1, which it does not hold"});
    cases.push_back({"dangling reference", header().Byte(Format::kArraySingleObject).Int32(1).Int32(1).Reference(77).End(),
                     "it refers to the object id 77"});
    cases.push_back({"id used twice", header().String(1, "x").String(1, "y").End(), "the object id 1 is used twice"});
    cases.push_back({"null run past the end", header().Byte(Format::kArraySingleObject).Int32(1).Int32(2).Byte(Format::kObjectNullMultiple256).Byte(3).End(),
                     "a run of 3 nulls runs past its array's end"});
    // The header stands alone here, without the library record the other cases begin with, so id 9
    // has nothing to refer to.
    cases.push_back({"unknown library", [] {
                         StreamLayout out;
                         out.Header(1);
                         return CountNodeRecord(out, 1, 9).Int32(0).End();
                     }(),
                     "names the library id 9, which no library record declared"});
    cases.push_back({"layout of no record", header().Byte(Format::kClassWithId).Int32(1).Int32(5).Int32(0).End(), "shares the layout of record 5"});
    // The stream declares m_Label, a string field, as an Int32 and gives it 3.
    cases.push_back({"a string where a count is", [&] {
                         StreamLayout out = header();
                         out.Byte(Format::kClassWithMembersAndTypes).Int32(1).Text(kNodeStreamName).Int32(1).Text("m_Label").Byte(Format::kMemberPrimitive).Byte(8).Int32(2);
                         return out.Int32(3).End();
                     }(),
                     "the member m_Label of Tests.SavedNode holds a System.Int32"});
    // The reverse: m_Count is declared as a string and given the text 3, which must not be
    // converted to a number.
    cases.push_back({"an int where a count is", [&] {
                         StreamLayout out = header();
                         out.Byte(Format::kClassWithMembersAndTypes).Int32(1).Text(kNodeStreamName).Int32(1).Text("m_Count").Byte(Format::kMemberString).Int32(2);
                         return out.String(2, "3").End();
                     }(),
                     "the member m_Count of Tests.SavedNode does not hold the field's type"});
    // The header is written by hand, since the version is one of its fields: root id 1, then -1,
    // then the version as 2 and 0.
    cases.push_back({"version 2", [] {
                         StreamLayout out;
                         return out.Byte(0).Int32(1).Int32(-1).Int32(2).Int32(0).End();
                     }(),
                     "its version 2.0 is not 1.0"});
    cases.push_back({"two dimensions", header().Byte(Format::kBinaryArray).Int32(1).Byte(2).Int32(2).Int32(1).Int32(1).Byte(Format::kMemberObject).End(),
                     "only arrays of one dimension can be read"});
    cases.push_back({"decimal", header().Byte(Format::kArraySinglePrimitive).Int32(1).Int32(1).Byte(5).End(), "the primitive kind 5 is not one that can be read"});
    cases.push_back({"members without types", header().Byte(Format::kClassWithMembers).End(), "a record of type 3 stands outside any object"});
    cases.push_back({"null outside everything", header().Null().End(), "a record of type 10 stands outside any object"});
    // The root string is complete, yet a stream without its end record is still refused.
    cases.push_back({"no end", header().String(1, "x"), "it ends inside a record"});

    for (const Case& each : cases)
    {
        const std::string error = ReadError(each.stream.Bytes());
        EXPECT_EQ(0u, error.find(kSerializationError)) << each.name << ": " << error;
        EXPECT_NE(std::string::npos, error.find(each.error)) << each.name << ": " << error;
    }
}

TEST_F(BinaryFormatterTest, NestingIsCappedOnBothSides)
{
    // Records nested inline: object[] inside object[], one deeper than allowed.
    StreamLayout inline_;
    inline_.Header(1);
    // The loop runs kMaxNesting + 2 times. With the limit of 64 that is 66 arrays with the ids 1
    // to 66, each the single element of the one before, and the innermost holds the null.
    for (int32_t depth = 0; depth <= BinaryFormatter::kMaxNesting + 1; ++depth)
        inline_.Byte(Format::kArraySingleObject).Int32(depth + 1).Int32(1);
    inline_.Null();
    inline_.End();
    EXPECT_NE(std::string::npos, ReadError(inline_.Bytes()).find("its records nest more than 64 deep"));

    // The same depth through references to top-level records: the objects nest.
    StreamLayout referenced;
    referenced.Header(1);
    // Each array is a record at the top level, so the records do not nest, and it refers to the
    // next id. The chain of 66 ends at id 67, the empty array below. A limit on records alone
    // would let this through, hence the different message.
    for (int32_t depth = 0; depth <= BinaryFormatter::kMaxNesting + 1; ++depth)
        referenced.Byte(Format::kArraySingleObject).Int32(depth + 1).Int32(1).Reference(depth + 2);
    referenced.Byte(Format::kArraySingleObject).Int32(BinaryFormatter::kMaxNesting + 3).Int32(0).End();
    EXPECT_NE(std::string::npos, ReadError(referenced.Bytes()).find("its objects nest more than 64 deep"));

    // A chain of nodes that deep cannot be written either.
    Ref<SavedNode> head = New<SavedNode>();
    // The chain is built from its tail: each new node points at the previous head. With the first
    // node that makes 66, and head ends up as the outermost.
    for (int i = 0; i <= BinaryFormatter::kMaxNesting; ++i)
    {
        Ref<SavedNode> next = New<SavedNode>();
        next->m_Next = head;
        head = next;
    }
    EXPECT_EQ("System.Runtime.Serialization.SerializationException", ScriptExceptionRaisedBy([&] { RoundTrip(head.Get()); }));
}
} // namespace
