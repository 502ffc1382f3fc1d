/*
 * Writes small files in memory, opens them and reads their objects back, to show which read path
 * is taken and what it leaves in the object. TestPair supplies the class, MakeFile builds a file
 * from the layout the class has at that moment, and ReadPair copies the outcome out of a temporary
 * object. The layout name, engine version, script hooks and class ID remapping are global state,
 * so TearDown puts them back after each test. The last two tests cover the mismatch text for
 * scripted objects and the reading of former class IDs.
 */
#include "Runtime/Serialization/SerializedFile.h"

#include <gtest/gtest.h>

#include <memory>

#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CheckedReadTransfer.h"
#include "Runtime/Serialization/MemoryCacheReader.h"
#include "Runtime/Serialization/ObjectSerialization.h"
#include "Runtime/Serialization/SerializedFileWriter.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TypeTree.h"
#include "Runtime/Serialization/TypeTreeTransfer.h"

namespace
{
// Two ints; the stored layout can be made to call the second one differently.
class TestPair : public EditorExtension
{
public:
    TestPair(MemLabelId label, int creationMode) : EditorExtension(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    // Used only when a tree is built; ReadWithTypeTree asks for "m_B" regardless. A file made
    // while this holds another name therefore has no field the read can match to b.
    static inline const char* s_SecondName = "m_B";

    // Differs from the constructed 7, so a test can tell a field that was reset (-1) from an
    // object that was never touched (7).
    void ResetToDefaults() override { a = b = -1; }
    void ReadFromStream(StreamReadTransfer& transfer) override
    {
        a = transfer.Read<int32_t>();
        b = transfer.Read<int32_t>();
    }
    // Serves both sides of the comparison: the tree stored by MakeFile and the current tree the
    // loader builds.
    void BuildTypeTree(TypeTreeTransfer& transfer) override
    {
        transfer.TransferBasic("m_A", "int", &a, 4);
        transfer.TransferBasic(s_SecondName, "int", &b, 4);
    }
    // Within the root field the loader opens, as the engine's classes read.
    void ReadWithTypeTree(CheckedReadTransfer& transfer) override
    {
        transfer.TransferBasic(a, "m_A", "int");
        transfer.TransferBasic(b, "m_B", "int");
    }
    int32_t a = 7;
    int32_t b = 7;
};

class OwnedBytesReader : public MemoryCacheReader
{
public:
    explicit OwnedBytesReader(const std::vector<uint8_t>& bytes) : MemoryCacheReader(m_Bytes), m_Bytes(bytes.begin(), bytes.end()) {}

private:
    dynamic_array<uint8_t> m_Bytes; // the base keeps only a reference
};

// Lays out each value in the chosen byte order, then appends extra zero bytes to make an object
// longer than its fields. For 0x01020304 the first byte uses a shift of 24 when big-endian, giving
// 01, and a shift of 0 otherwise, giving 04.
std::vector<uint8_t> Ints(std::initializer_list<int32_t> values, bool bigEndian, size_t extra = 0)
{
    std::vector<uint8_t> bytes;
    for (int32_t value : values)
        for (int byte = 0; byte < 4; ++byte)
            bytes.push_back(uint8_t(uint32_t(value) >> (bigEndian ? 24 - 8 * byte : 8 * byte)));
    bytes.resize(bytes.size() + extra, 0);
    return bytes;
}

class SerializedFileReadObjectTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        // The factory given last is what makes a mismatch in this class report as a builtin class.
        RegisterObjectClass({&TestPair::s_Type, EditorExtension::GetTypeStatic(), "TestPair", "", "Core", 100960, sizeof(TestPair), &ProduceObjectOfType<TestPair>});
    }
    // An assertion that ends a test early still reaches this, so changed globals do not leak into
    // the next test. The base class is torn down last.
    void TearDown() override
    {
        TestPair::s_SecondName = "m_B";
        SetSerializedFileEngineVersion(nullptr);
        ResetSerializedFileScriptHooks();
        CleanupClassIDRemapping();
        ObjectModelTest::TearDown();
    }

    // A file of TestPair objects, path IDs 1, 2, ..., with the stored tree built
    // from the class as it is now (or not at all).
    std::unique_ptr<SerializedFile> MakeFile(bool bigEndian, bool withTrees, std::vector<std::vector<uint8_t>> objects, uint32_t options = 0)
    {
        // Building a tree needs an instance, so one is made for this and destroyed at once.
        TestPair* probe = NewObject<TestPair>();
        // The member is rebuilt on every call. Files made earlier are unaffected, as they were
        // opened from bytes already written.
        BuildTypeTreeForObject(*probe, m_Stored, 0);
        Object::DestroyNoLock(probe);
        SerializedFileWriter writer;
        writer.bigEndian = bigEndian;
        writer.typeTreesEnabled = withTrees;
        writer.engineVersion = "9.9.9f9";
        SetSerializedFileEngineVersion("9.9.9f9");
        SerializedFileWriterType type;
        type.classID = 100960;
        type.tree = &m_Stored;
        writer.types.push_back(type);
        int64_t pathID = 1;
        for (std::vector<uint8_t>& data : objects)
        {
            SerializedFileWriterObject object;
            object.pathID = pathID++;
            object.data = std::move(data);
            writer.objects.push_back(std::move(object));
        }
        auto file = std::make_unique<SerializedFile>();
        EXPECT_EQ(file->InitializeRead(std::make_unique<OwnedBytesReader>(writer.Write()), options, 0, -1), SerializedFile::kSuccess);
        return file;
    }

    struct Read
    {
        int32_t a, b;
        bool checked;
        const TypeTree* tree;
        uint32_t hideFlags;
    };
    // Reads into a new object each time, so values from an earlier read cannot pass for a result.
    // The values are copied out before the object is destroyed.
    Read ReadPair(SerializedFile& file, int64_t pathID)
    {
        TestPair* pair = NewObject<TestPair>();
        // The null tree matters: a read of an unknown path ID does not write it, so it must start
        // out null.
        Read result{0, 0, false, nullptr, 0};
        file.ReadObject(pathID, 1, true, &result.tree, &result.checked, *pair);
        result.a = pair->a;
        result.b = pair->b;
        result.hideFlags = pair->GetHideFlags();
        Object::DestroyNoLock(pair);
        return result;
    }
    TypeTree m_Stored;
};
}

TEST_F(SerializedFileReadObjectTest, EqualLayoutsTakeTheFastReadAndReportAShortRead)
{
    // The second object has one byte more than its two ints, 9 instead of 8, to provoke the
    // short-read report.
    std::unique_ptr<SerializedFile> file = MakeFile(false, true, {Ints({3, 4}, false), Ints({5, 6}, false, 1)});
    LogCapture log;
    const Read first = ReadPair(*file, 1);
    EXPECT_EQ(first.a, 3);
    EXPECT_EQ(first.b, 4);
    EXPECT_FALSE(first.checked);
    EXPECT_NE(first.tree, nullptr);
    // The first read made the comparison and stored its outcome; the second read below relies on
    // it.
    EXPECT_EQ(file->GetTypes()[0].m_DifferenceState, 0);
    EXPECT_EQ(log.CountOfType(kLogTypeError), 0);
    ReadPair(*file, 2);
    EXPECT_TRUE(log.Contains("Mismatched serialization in the builtin class 'TestPair'. (Read 8 bytes but expected 9 bytes)"));
}

TEST_F(SerializedFileReadObjectTest, RenamedFieldsAndBigEndianDataTakeTheCheckedRead)
{
    // The other name applies only while the file is made. Restoring it before the first read makes
    // the stored tree say "m_Renamed" where the class now says "m_B".
    TestPair::s_SecondName = "m_Renamed";
    // The second object stores 12 bytes, of which the class's fields account for 8 at most.
    std::unique_ptr<SerializedFile> renamed = MakeFile(false, true, {Ints({3, 4}, false), Ints({5, 6}, false, 4)});
    TestPair::s_SecondName = "m_B";
    LogCapture log;
    const Read first = ReadPair(*renamed, 1);
    EXPECT_TRUE(first.checked);
    EXPECT_EQ(first.a, 3);
    EXPECT_EQ(first.b, -1); // not stored under its name: keeps the reset value
    EXPECT_EQ(renamed->GetTypes()[0].m_DifferenceState, 1);
    EXPECT_TRUE(ReadPair(*renamed, 2).checked);
    EXPECT_EQ(log.CountOfType(kLogTypeError), 0); // fewer bytes than stored: not reported

    // The layouts agree here, so the byte order alone leads to the checked read. The first value
    // has four different bytes, which would expose a missing swap, and -5 covers the sign.
    std::unique_ptr<SerializedFile> big = MakeFile(true, true, {Ints({0x01020304, -5}, true)});
    const Read swapped = ReadPair(*big, 1);
    EXPECT_TRUE(swapped.checked);
    EXPECT_EQ(swapped.a, 0x01020304);
    EXPECT_EQ(swapped.b, -5);
}

TEST_F(SerializedFileReadObjectTest, StrippedFilesAndUnknownPathIDs)
{
    // With no stored tree there is nothing to compare or follow, so the fast read is the only
    // path.
    std::unique_ptr<SerializedFile> stripped = MakeFile(false, false, {Ints({3, 4}, false)});
    const Read fast = ReadPair(*stripped, 1);
    EXPECT_FALSE(fast.checked);
    EXPECT_EQ(fast.b, 4);

    // Big-endian without trees: left as constructed, silently.
    std::unique_ptr<SerializedFile> big = MakeFile(true, false, {Ints({3, 4}, true)});
    LogCapture log;
    const Read untouched = ReadPair(*big, 1);
    // 7 rather than -1 shows that the object was not even reset to defaults.
    EXPECT_EQ(untouched.a, 7);
    EXPECT_EQ(untouched.b, 7);
    EXPECT_EQ(log.CountOfType(kLogTypeError), 0);

    // The file holds only path ID 1, so the lookup fails and the object keeps its constructed
    // values.
    const Read missing = ReadPair(*stripped, 99);
    EXPECT_EQ(missing.a, 7);
    EXPECT_EQ(missing.tree, nullptr);
}

TEST_F(SerializedFileReadObjectTest, BuiltinResourceObjectsGetAllHideFlags)
{
    // The flag travels through InitializeRead into the file's options, where the end of ReadObject
    // looks for it. The plain file below differs only in lacking it.
    std::unique_ptr<SerializedFile> file = MakeFile(false, true, {Ints({3, 4}, false)}, kSerializedFileIsBuiltinResources);
    EXPECT_EQ(ReadPair(*file, 1).hideFlags, 63u);
    std::unique_ptr<SerializedFile> plain = MakeFile(false, true, {Ints({3, 4}, false)});
    EXPECT_EQ(ReadPair(*plain, 1).hideFlags, 0u);
}

TEST_F(SerializedFileReadObjectTest, ScriptedObjectMismatchesNameTheScriptWhenItIsKnown)
{
    // Only the class ID is set, as the script branch is chosen by that and prints no class name.
    TypeRecord scriptBehaviour;
    scriptBehaviour.persistentTypeID = kScriptBehaviourClassID;
    // Static, so that the lambda below can use it without a capture and the loop can change its
    // answer between reports.
    static const char* s_Script = nullptr;
    struct Case
    {
        const char* script; // null: the host knows none
        const char* shown;
    };
    const Case cases[] = {{nullptr, "script unknown or not yet loaded"}, {"Battle.FigureCard", "probably Battle.FigureCard?"}, {"Figure", "probably Figure?"}};
    SerializedFileScriptHooks hooks;
    hooks.scriptClassName = [](Object*, core::string& name) {
        if (s_Script == nullptr)
            return false;
        name = s_Script;
        return true;
    };
    SetSerializedFileScriptHooks(hooks);
    TestPair* object = NewObject<TestPair>();
    for (const Case& test : cases)
    {
        s_Script = test.script;
        LogCapture log;
        // Expected comes first and read second, so 12 and 8 appear in the text as read 8, expected
        // 12.
        SerializedFile::ReportLayoutMismatch(&scriptBehaviour, 12, 8, object);
        EXPECT_TRUE(log.Contains(std::string("A scripted object (") + test.shown + ") has a different serialization layout when loading. (Read 8 bytes but expected 12 bytes)\n"
                                 "Did you #ifdef NUVRO_EDITOR a section of your serialized properties in any of your scripts?"))
            << test.shown;
    }
    // A class the script host declares as hosting scripts gets the same message.
    hooks.isScriptHostingClass = [](const TypeRecord* type) { return type == TestPair::GetTypeStatic(); };
    SetSerializedFileScriptHooks(hooks);
    LogCapture log;
    // This class has a factory and would otherwise get the builtin message; the script check wins
    // because it runs earlier. The name is still "Figure", left by the last case of the loop.
    SerializedFile::ReportLayoutMismatch(TestPair::GetTypeStatic(), 9, 8, object);
    EXPECT_TRUE(log.Contains("A scripted object (probably Figure?)"));
    Object::DestroyNoLock(object);
}

TEST_F(SerializedFileReadObjectTest, FormerClassIDsDeclaredByClassesReadAsTheCurrentClass)
{
    static const int32_t kFormerList[] = {100950, 100951};
    static const FormerClassIDList kList{kFormerList, 2};
    static const int32_t kFormerSingle = 100952;
    // Covers both ways of declaring former IDs: a list with its count, and a single value.
    const TypeAttribute attributes[] = {{&kFormerClassIDListAttribute, &kList}, {&kFormerClassIDAttribute, &kFormerSingle}};
    TestPair::s_Type.attributes = attributes;
    TestPair::s_Type.attributeCount = 2;
    // Must run while the attributes are attached, since it collects the former IDs from them.
    InitializeClassIDRemapping();
    // The record is static and outlives this test, while the attribute array is local, so the
    // pointer is removed. The lookups below still work without it.
    TestPair::s_Type.attributes = nullptr;
    TestPair::s_Type.attributeCount = 0;
    for (int32_t former : {100950, 100951, 100952})
        EXPECT_EQ(FindRemappedClassID(former), 100960) << former;
    // The current ID is not a former one, so it has no mapping, and neither does an ID that no
    // class declared.
    EXPECT_EQ(FindRemappedClassID(100960), -1);
    EXPECT_EQ(FindRemappedClassID(-5), -1);

    // A stripped file storing the old ID reads its objects as the current class.
    TestPair* probe = NewObject<TestPair>();
    BuildTypeTreeForObject(*probe, m_Stored, 0);
    Object::DestroyNoLock(probe);
    SerializedFileWriter writer;
    writer.typeTreesEnabled = false;
    writer.engineVersion = "9.9.9f9";
    SetSerializedFileEngineVersion("9.9.9f9");
    SerializedFileWriterType type;
    // The same variable fills two records: index 0 with the old ID and index 1 with the current
    // one.
    type.classID = 100951;
    writer.types.push_back(type);
    type.classID = 100960;
    writer.types.push_back(type);
    // Objects 1 and 3 store the old ID, object 2 the current one.
    for (int64_t pathID : {1, 2, 3})
    {
        SerializedFileWriterObject stored;
        stored.pathID = pathID;
        // The type is given as an index into the records above, not as a class ID.
        stored.type = pathID == 2 ? 1 : 0;
        // The first int depends on the path ID, giving 3, 4 and 5 for objects 1, 2 and 3, so a
        // mix-up between objects would show.
        stored.data = Ints({int32_t(pathID) + 2, 4}, false);
        writer.objects.push_back(stored);
    }
    SerializedFile file;
    ASSERT_EQ(file.InitializeRead(std::make_unique<OwnedBytesReader>(writer.Write()), 0, 0, -1), SerializedFile::kSuccess);
    // Taken from the opened file rather than assumed to be 0, because remapping points the object
    // at another type.
    const int32_t remapped = file.FindObject(1)->typeIndex;
    const SerializedType& read = file.GetTypes()[size_t(remapped)];
    EXPECT_EQ(read.m_PersistentTypeID, 100960);
    EXPECT_EQ(read.m_Type, TestPair::GetTypeStatic());
    // Both objects of the old ID share the one type made for them; the other keeps its own.
    EXPECT_EQ(file.FindObject(3)->typeIndex, remapped);
    EXPECT_EQ(file.FindObject(2)->typeIndex, 1);
    // The two stored records stay, and one type is added for the remapped objects.
    EXPECT_EQ(file.GetTypes().size(), 3u);
    // The remapped objects and the current one must read alike, each with its own first value.
    for (int64_t pathID : {1, 2, 3})
    {
        const Read pair = ReadPair(file, pathID);
        EXPECT_EQ(pair.a, int32_t(pathID) + 2) << pathID;
        EXPECT_EQ(pair.b, 4) << pathID;
    }
}
