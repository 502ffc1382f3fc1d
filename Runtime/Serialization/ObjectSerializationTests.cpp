/*
 * Exercises the object-level transfers with three small classes that the fixture registers: one
 * with a level and two references, one that differs only in its type, and one whose script fields
 * lie outside the object. The tests cover the byte image and copying, an image that is too short,
 * names and offsets in type trees, offsets into a script instance, and the collection of
 * references. The script hook and the reported instance size are global state, so a test that
 * changes them must not leave them changed for the next.
 */
#include "Runtime/Serialization/ObjectSerialization.h"

#include <gtest/gtest.h>

#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/BaseClasses/ScriptInstanceRange.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
// A named asset with a level and two references: m_Parent is a hierarchy reference
// (followed by the collector), m_Loose is not.
class TestHero : public NamedObject
{
public:
    TestHero(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    // Its address stands for the class: GetTypeInfo returns it and CopySerialized compares it.
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }

    void WriteToStream(StreamWriteTransfer& transfer) override
    {
        // Base fields come first, then level, parent and loose. ReadFromStream has to keep this
        // order, because the image holds no field names to match by.
        NamedObject::WriteToStream(transfer);
        transfer.Write<int32_t>(level);
        parent.TransferStreamWrite(transfer);
        loose.TransferStreamWrite(transfer);
    }
    void ReadFromStream(StreamReadTransfer& transfer) override
    {
        NamedObject::ReadFromStream(transfer);
        level = transfer.Read<int32_t>();
        parent.TransferStreamRead(transfer);
        loose.TransferStreamRead(transfer);
    }
    void RemapReferences(RemapTransfer& transfer) override
    {
        // 0x41 contains the 0x40 bit that the collector tests, so parent is followed. loose passes
        // 0 and is passed over.
        parent.TransferRemap(transfer, "m_Parent", 0x41);
        loose.TransferRemap(transfer, "m_Loose", 0);
    }
    void BuildTypeTree(TypeTreeTransfer& transfer) override
    {
        NamedObject::BuildTypeTree(transfer);
        // The field's address is handed over so that its offset from the start of the object can
        // be recorded in the tree.
        transfer.TransferBasic("m_Level", "int", &level, 4);
        parent.TransferTypeTree(transfer, "m_Parent", 0x41);
        loose.TransferTypeTree(transfer, "m_Loose");
    }
    // Counts its calls, so a test can tell one check from none or from two.
    void CheckConsistency() override { ++consistencyChecks; }
    void OnLoaded(int mode) override { loadedMode = mode; }

    int32_t level = 0;
    PPtr<Object> parent;
    PPtr<Object> loose;
    int consistencyChecks = 0;
    // Stays -1 until OnLoaded runs; CopySerialized passes 0, so the two states differ.
    int loadedMode = -1;
};
TypeRecord TestHero::s_Type;

// Adds no fields to the named base. Its separate type record alone makes CopySerialized refuse a
// TestHero as its source.
class TestOther : public NamedObject
{
public:
    TestOther(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};
TypeRecord TestOther::s_Type;

// An object hosting a script instance that lives outside the object (one shared instance).
struct TestScriptFields
{
    // hp sits at offset 0 and speed at 4, which makes the instance 8 bytes long.
    int32_t hp = 40;
    float speed = 2.5f;
};

class TestScripted : public NamedObject
{
public:
    TestScripted(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    // Lists the object's own field and the script's fields side by side. Only their addresses tell
    // which memory block they belong to.
    void BuildTypeTree(TypeTreeTransfer& transfer) override
    {
        NamedObject::BuildTypeTree(transfer);
        transfer.TransferBasic("m_Enabled", "UInt8", &enabled, 1);
        transfer.TransferBasic("hp", "int", &s_Script.hp, 4);
        transfer.TransferBasic("speed", "float", &s_Script.speed, 4);
    }

    uint8_t enabled = 1;
    static TestScriptFields s_Script;
    // The size the hook reports, kept apart from the real one so that a test can shorten the range
    // and cut fields off.
    static int32_t s_InstanceSize;
};
TypeRecord TestScripted::s_Type;
TestScriptFields TestScripted::s_Script;
int32_t TestScripted::s_InstanceSize = sizeof(TestScriptFields);

// For an object of another class the range is returned as constructed, which stands for no script
// instance.
ScriptInstanceRange TestScriptInstance(Object& object)
{
    ScriptInstanceRange range;
    if (object.Is<TestScripted>())
    {
        range.instance = &TestScripted::s_Script;
        range.size = TestScripted::s_InstanceSize;
    }
    return range;
}

class ObjectSerializationTest : public ObjectModelTest
{
protected:
    void TearDown() override
    {
        // Cleared here rather than at the end of a test, so the hook is also removed when an
        // assertion ends the test early.
        SetScriptInstanceRangeHook(nullptr);
        ObjectModelTest::TearDown();
    }
    void RegisterTestClasses() override
    {
        RegisterObjectClass({&TestScripted::s_Type, NamedObject::GetTypeStatic(), "TestScripted", "", "Core", 100952, sizeof(TestScripted), &ProduceObjectOfType<TestScripted>});
        RegisterObjectClass({&TestHero::s_Type, NamedObject::GetTypeStatic(), "TestHero", "", "Core", 100950, sizeof(TestHero), &ProduceObjectOfType<TestHero>});
        RegisterObjectClass({&TestOther::s_Type, NamedObject::GetTypeStatic(), "TestOther", "", "Core", 100951, sizeof(TestOther), &ProduceObjectOfType<TestOther>});
    }
};
} // namespace

TEST_F(ObjectSerializationTest, BytesRoundTripAndCopy)
{
    TestHero* source = NewObject<TestHero>();
    source->SetName("Knight");
    source->level = 12;
    // The source refers to itself. The copy is expected to hold the source's ID, as references are
    // copied as stored and not redirected to the copy.
    source->parent = PPtr<Object>(source->GetInstanceID());
    dynamic_array<uint8_t> bytes;
    WriteObjectToBytes(*source, bytes, 0);
    // "Knight" (4 + 6 + 2 padding), the level, two references of 12 bytes.
    EXPECT_EQ(12u + 4u + 24u, bytes.size());

    TestHero* copy = NewObject<TestHero>();
    // Covers both copies below, so the check for zero errors has to come before the copy that is
    // meant to fail.
    LogCapture capture;
    CopySerialized(*source, *copy);
    EXPECT_STREQ("Knight", copy->GetName());
    EXPECT_EQ(12, copy->level);
    EXPECT_EQ(source->GetInstanceID(), copy->parent.GetInstanceID());
    EXPECT_EQ(1, copy->consistencyChecks);
    EXPECT_EQ(0, copy->loadedMode);
    EXPECT_EQ(0, capture.CountOfType(kLogTypeError)) << (capture.Records().empty() ? "" : capture.Records()[0].message);

    TestOther* other = NewObject<TestOther>();
    other->SetName("Untouched");
    // The type comparison returns before any bytes are written or read, so the name set above
    // survives.
    CopySerialized(*source, *other);
    EXPECT_TRUE(capture.Contains("Source and Destination Types do not match"));
    EXPECT_STREQ("Untouched", other->GetName());
    Object::DestroyPersistentAware(other);
    Object::DestroyPersistentAware(copy);
    Object::DestroyPersistentAware(source);
}

// Two bytes end inside the first value, the 4-byte length of the name, so the level that follows
// lies past the end as well.
TEST_F(ObjectSerializationTest, ShortImageReadsZerosWithTheStreamMessage)
{
    TestHero* hero = NewObject<TestHero>();
    // A start value other than 0, so the 0 expected below shows that the read stored a zero and
    // did not just leave the field alone.
    hero->level = 5;
    dynamic_array<uint8_t> bytes;
    bytes.push_back(0);
    bytes.push_back(0);
    LogCapture capture;
    ReadObjectFromBytes(*hero, bytes, 0);
    EXPECT_EQ(0, hero->level);
    // The quoted file name is the path name that MemoryCacheReader reports.
    EXPECT_TRUE(capture.Contains("The file 'MemoryStream' is corrupted! Remove it and launch nuvro again!\n[Position out of bounds!]"));
    // Only the stream reports the short image; the position check in ReadObjectFromBytes is
    // expected to stay silent.
    EXPECT_FALSE(capture.Contains("Error while reading serialized data."));
    Object::DestroyPersistentAware(hero);
}

TEST_F(ObjectSerializationTest, TypeTreeOfAnObject)
{
    TestHero* hero = NewObject<TestHero>();
    TypeTree tree;
    BuildTypeTreeForObject(*hero, tree, 0);
    const TypeTreeIterator root = tree.Root();
    EXPECT_STREQ("TestHero", root.GetTypeName());
    // The base class describes its fields before the derived one, so its name is the first child.
    EXPECT_STREQ("m_Name", root.FirstChild().GetName());
    const TypeTreeIterator level = root.FindChildByPath("m_Level");
    ASSERT_TRUE(level.IsValid());
    // The expected offset is measured on the live object, so it holds for whatever layout the base
    // class has.
    EXPECT_EQ(static_cast<int32_t>(reinterpret_cast<uint8_t*>(&hero->level) - reinterpret_cast<uint8_t*>(hero)), tree.GetByteOffset(level));
    EXPECT_STREQ("PPtr<Object>", root.FindChildByPath("m_Parent").GetTypeName());
    // The root carries -1 as its byte size, not sizeof(TestHero).
    EXPECT_EQ(-1, root.GetNode().m_ByteSize);
    Object::DestroyPersistentAware(hero);
}

TEST_F(ObjectSerializationTest, ScriptInstanceFieldsGetOffsetsIntoTheInstance)
{
    TestScripted* scripted = NewObject<TestScripted>();
    TestHero* hero = NewObject<TestHero>();
    // Bit 31 marks an offset into the script instance, so speed at 4 becomes 0x80000004. The value
    // -1 has that bit set too, so code that reads offsets must test for -1 first.
    const int32_t scriptBit = static_cast<int32_t>(0x80000000u);
    // Without the hook both script fields lie outside the object and get -1. An instance size of 4
    // covers bytes 0 to 3, so hp fits and speed does not. With size 0 neither fits, although the
    // instance pointer is set.
    struct Case { bool hook; int32_t instanceSize; int32_t hpOffset; int32_t speedOffset; };
    const Case cases[] = {
        {false, 8, -1, -1},
        {true, 8, scriptBit | 0, scriptBit | 4},
        {true, 4, scriptBit | 0, -1}, // the range ends at the instance size
        {true, 0, -1, -1},
    };
    for (const Case& c : cases)
    {
        // Hook and size are both set for each case, as the values of the previous case would
        // otherwise carry over.
        SetScriptInstanceRangeHook(c.hook ? &TestScriptInstance : nullptr);
        TestScripted::s_InstanceSize = c.instanceSize;
        TypeTree tree;
        BuildTypeTreeForObject(*scripted, tree, 0);
        const TypeTreeIterator root = tree.Root();
        EXPECT_EQ(c.hpOffset, tree.GetByteOffset(root.FindChildByPath("hp"))) << c.hook << " " << c.instanceSize;
        EXPECT_EQ(c.speedOffset, tree.GetByteOffset(root.FindChildByPath("speed"))) << c.hook << " " << c.instanceSize;
        const int32_t enabledOffset = static_cast<int32_t>(&scripted->enabled - reinterpret_cast<uint8_t*>(scripted));
        // The object's own field keeps its plain offset in each case, whatever the hook answers.
        EXPECT_EQ(enabledOffset, tree.GetByteOffset(root.FindChildByPath("m_Enabled")));

        // Objects the hook answers nothing for keep their own offsets only.
        TypeTree heroTree;
        BuildTypeTreeForObject(*hero, heroTree, 0);
        EXPECT_GE(heroTree.GetByteOffset(heroTree.Root().FindChildByPath("m_Level")), 0);
    }
    // The size is static and the last case leaves it at 0, so the real value is put back for later
    // tests.
    TestScripted::s_InstanceSize = sizeof(TestScriptFields);
    Object::DestroyPersistentAware(hero);
    Object::DestroyPersistentAware(scripted);
}

// Traced from a: a is inserted and leads to b, b is inserted and leads back to a, whose second
// insert fails and ends the walk. The reference from b to c arrives with flags 0 and is returned
// before any insert, so c stays out.
TEST_F(ObjectSerializationTest, HierarchyCollectionFollowsOnlyHierarchyReferencesAndStopsOnCycles)
{
    TestHero* a = NewObject<TestHero>();
    TestHero* b = NewObject<TestHero>();
    TestHero* c = NewObject<TestHero>();
    a->parent = PPtr<Object>(b->GetInstanceID());
    b->parent = PPtr<Object>(a->GetInstanceID()); // a cycle
    b->loose = PPtr<Object>(c->GetInstanceID());  // not a hierarchy reference
    std::set<int32_t> ids;
    CollectHierarchyIDs(*a, ids);
    EXPECT_EQ((std::set<int32_t>{a->GetInstanceID(), b->GetInstanceID()}), ids);
    Object::DestroyPersistentAware(a);
    Object::DestroyPersistentAware(b);
    Object::DestroyPersistentAware(c);
}
