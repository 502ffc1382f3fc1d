/*
 * Writes small serialized files into a temp folder, loads them back through the installed
 * persistent manager and checks the objects, instance IDs, progress and log text that come out.
 * Test data starts as StoredObject rows, is packed to bytes and written through
 * SerializedFileWriter, then returns through TestAsset's stream read, whose fields record what the
 * read saw. Loading has two stages: an object is first pending in the manager, then integrated,
 * which registers it with the object model. Instance IDs are given out in the order they are first
 * asked for, so lookups made during setup affect the expected numbers. Static switches and hooks
 * are shared by the whole process, and the fixture resets them after each test.
 */
#include "Runtime/Serialization/PathNamePersistentManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Logging/LogCapture.h"
#include "Runtime/Serialization/CachedReader.h"
#include "Runtime/Serialization/LoadIntegrationQueue.h"
#include "Runtime/Serialization/ResourceImage.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Serialization/SerializedFileWriter.h"
#include "Runtime/Serialization/StreamTransfer.h"

namespace
{
// The same two class IDs go into the written files and into the class registration, which is how a
// stored object finds the type to produce. Changing one side alone would make loads report a class
// that cannot be produced.
constexpr int32_t kAssetClassID = 100970;
constexpr int32_t kScriptClassID = 100971;
// MakeWriter stamps this version into the files and SetUp hands the same string to the
// serialized-file code, so the two agree on the version.
constexpr const char* kEngineVersion = "9.9.9f9";

// A stored object: an int and one reference, read by the fast stream read.
class TestAsset : public EditorExtension
{
public:
    TestAsset(MemLabelId label, int creationMode) : EditorExtension(label, creationMode) {}
    ~TestAsset() override
    {
        // Object destruction continues in TearDown, after a test's local vector is gone, so the
        // pointer has to be null again by then. A null pointer turns the recording off.
        if (s_Destroyed != nullptr)
            s_Destroyed->push_back(GetInstanceID());
    }
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    // Registration receives the address of this record, and the tests compare against that address
    // to recognise the class, so it must stay a single static object.
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    // Set by a test: every read dereferences the reference it just read.
    static inline bool s_DereferenceWhileReading = false;
    // Set by a test: receives the instance ID of every asset destroyed.
    static inline std::vector<int32_t>* s_Destroyed = nullptr;

    // Takes exactly the 16 bytes AssetBytes lays out: 4 for the value, then 4 and 8 for the
    // reference's file and path IDs. Reading more or less here would break the bounds tests, which
    // depend on this size.
    void ReadFromStream(StreamReadTransfer& transfer) override
    {
        value = transfer.Read<int32_t>();
        reference.TransferStreamRead(transfer);
        for (int i = 0; i < kResourceImageCount; ++i)
            images[i] = transfer.GetCachedReader().GetResourceImage(i);
        // Counts reads on the object itself, so a test can tell an object that was handed out
        // again from one that was read a second time.
        ++reads;
        // Runs while the manager is still inside the read of this object, the one situation in
        // which a dereference is expected to be refused and give null.
        if (s_DereferenceWhileReading)
            dereferenced = reference.Get();
    }
    // Keeps the whole list and not only the last mode, so a test can check both which mode was
    // used and that the call came exactly once per load.
    void OnLoaded(int mode) override { loadedModes.push_back(mode); }
    void ApplyQualitySettings() override { ++qualityCalls; }

    // Starts at -1, a value none of the written rows use. It differs from 0, which is what a read
    // that runs out of bytes before the value leaves behind.
    int32_t value = -1;
    PPtr<Object> reference;
    // The image pointers the reader offered during the last read, compared by address with those
    // held by the SerializedFile.
    ResourceImage* images[kResourceImageCount] = {};
    int reads = 0;
    int qualityCalls = 0;
    std::vector<int> loadedModes;
    Object* dereferenced = nullptr;
};

class TestScript : public EditorExtension
{
public:
    TestScript(MemLabelId label, int creationMode) : EditorExtension(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    // Script objects are written with the same 16-byte layout as assets, so the read steps over
    // all of it to finish without running out or leaving bytes over.
    void ReadFromStream(StreamReadTransfer& transfer) override { transfer.Skip(16); }
};

// One row of a test file. Tests fill it by position, so the member order is part of its use: {2,
// 20, 1, 5} is path ID 2 with value 20 and a reference to path ID 5 in the first external file.
// Reordering members would silently change the meaning of those rows.
struct StoredObject
{
    int64_t pathID;
    int32_t value;
    // 0 means the object's own file, and n means the nth entry of the externals list. Left at its
    // default together with a path ID of 0, the row holds a null reference.
    int32_t referenceFileID = 0;
    int64_t referencePathID = 0;
    int32_t classID = kAssetClassID;
    // Fewer than 16 cut the object's bytes short of what its read takes.
    size_t storedBytes = 16;
};

// Packs a row the way TestAsset reads it: value at offset 0, file ID at 4, path ID at 8.
std::vector<uint8_t> AssetBytes(const StoredObject& object)
{
    std::vector<uint8_t> bytes(16);
    std::memcpy(bytes.data(), &object.value, 4);
    std::memcpy(bytes.data() + 4, &object.referenceFileID, 4);
    std::memcpy(bytes.data() + 8, &object.referencePathID, 8);
    // Cuts only after all fields are in place, so a short object keeps a true prefix. With 6
    // stored bytes the value is whole and the file ID has 2 of its 4 bytes; with 2 bytes even the
    // value is partial.
    bytes.resize(object.storedBytes);
    return bytes;
}

// Returns the writer and not its bytes, so a test can still change type records or script types
// before calling Write. The order of the externals fixes their local file IDs: the first becomes
// 1, the second 2.
SerializedFileWriter MakeWriter(const std::vector<StoredObject>& objects, const std::vector<std::string>& externals)
{
    SerializedFileWriter writer;
    // The files carry no type trees, so the objects are read through ReadFromStream with the
    // layout the class itself expects.
    writer.typeTreesEnabled = false;
    writer.engineVersion = kEngineVersion;
    for (const StoredObject& stored : objects)
    {
        writer.AddObject(stored.pathID, stored.classID, AssetBytes(stored));
    }
    for (const std::string& path : externals)
    {
        SerializedFileWriterExternal external;
        external.pathName = path;
        writer.externals.push_back(external);
    }
    return writer;
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The stream is a temporary, so it is flushed and closed at the end of this statement and the
    // file can be opened as soon as the function returns. An existing file of that name is
    // replaced, which the repair and reload tests use.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Gives each test a fresh object model, file system, read manager, temp folder and persistent
// manager. The manager is built last and taken down before the services it reads through.
class PersistentManagerTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        // Links the class ID found in a file to its type record, size and factory function. The
        // base class is EditorExtension for both test classes.
        RegisterObjectClass({&TestAsset::s_Type, EditorExtension::GetTypeStatic(), "TestAsset", "", "Core", kAssetClassID, sizeof(TestAsset), &ProduceObjectOfType<TestAsset>});
        RegisterObjectClass({&TestScript::s_Type, EditorExtension::GetTypeStatic(), "TestScript", "", "Core", kScriptClassID, sizeof(TestScript), &ProduceObjectOfType<TestScript>});
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        CreateGlobalFileSystem();
        InitAsyncReadManager();
        SetSerializedFileEngineVersion(kEngineVersion);
        m_Folder = TestEnvironment::MakeTempFolder("persistent");
        // Comes after the file system, the async read manager and the engine version, so all three
        // are in place before the first file is opened.
        InitPersistentManager();
        m_Manager = GetPathNamePersistentManager();
    }
    void TearDown() override
    {
        // The switches are cleared before anything is destroyed, because the destruction below
        // runs TestAsset's destructor, and s_Destroyed may point to a vector that ended with the
        // test body.
        TestAsset::s_DereferenceWhileReading = false;
        TestAsset::s_Destroyed = nullptr;
        ResetPersistentManagerScriptHooks();
        ResetLoadIntegrationHooks();
        // Takes objects that are still pending with it, so the sweep below deals with those
        // already registered. A test may have cleaned up the manager itself, in which case this
        // call finds none installed.
        CleanupPersistentManager();
        dynamic_array<Object*> live(kMemTempAlloc);
        // The live objects are gathered into a list first and destroyed afterwards, so the search
        // is not running over a registry that changes under it.
        Object::FindAllDerivedObjects(Object::GetTypeStatic(), live, false);
        for (Object* object : live)
            Object::DestroyNoLock(object);
        SetSerializedFileEngineVersion(nullptr);
        CleanupAsyncReadManager();
        DestroyGlobalFileSystem();
        ObjectModelTest::TearDown();
    }

    std::string Path(const char* name) const { return m_Folder + "/" + name; }
    // Returns the full path, which then serves both as the file's name on disk and as the path the
    // manager knows it by. Calling it again with the same name replaces the file's contents.
    std::string WriteFile(const char* name, const std::vector<StoredObject>& objects, const std::vector<std::string>& externals = {})
    {
        const std::string path = Path(name);
        WriteBytes(path, MakeWriter(objects, externals).Write());
        return path;
    }
    // Finds registered objects only: a pending object gives null here. The cast is unchecked, so
    // the ID must belong to a TestAsset.
    TestAsset* Registered(int32_t instanceID) { return static_cast<TestAsset*>(Object::IDToPointer(instanceID)); }
    // Looks up the instance ID and creates one if the object has none yet, without needing the
    // file to exist. The order of first calls therefore decides the numbers, and a call inside an
    // expectation can also use up an ID.
    int32_t IDOf(const std::string& path, int64_t pathID) { return m_Manager->GetInstanceIDFromPathAndPathID(path.c_str(), pathID); }

    std::string m_Folder;
    PathNamePersistentManager* m_Manager = nullptr;
};

TEST_F(PersistentManagerTest, TheInstalledManagerAnswersTheObjectModelUntilCleanedUp)
{
    const std::string level = WriteFile("level", {{1, 10}});
    EXPECT_EQ(&GetPersistentManager(), m_Manager);
    // Gives the object an ID without loading it, so the availability check below can only succeed
    // by asking the installed manager.
    const int32_t instanceID = IDOf(level, 1);
    EXPECT_TRUE(Object::IsInstanceIDAvailable(instanceID));
    EXPECT_EQ(GetPersistentManager().FileAndPathIDToInstanceID(0, 1), 0); // no read running
    CleanupPersistentManager();
    EXPECT_EQ(GetPathNamePersistentManager(), nullptr);
    EXPECT_FALSE(Object::IsInstanceIDAvailable(instanceID));
    InitPersistentManager();
    // The fixture's pointer still refers to the destroyed manager until it is fetched again, and
    // IDOf goes through it.
    m_Manager = GetPathNamePersistentManager();
    ASSERT_NE(m_Manager, nullptr);
    // A new manager starts its instance IDs again.
    EXPECT_EQ(IDOf(level, 1), 2);
}

TEST_F(PersistentManagerTest, PathsDifferingInCaseShareOneIndexAndKeepTheirFirstForm)
{
    // The second argument says whether an unknown path may be added. With false the call is a
    // plain lookup and answers -1, leaving the table as it was.
    EXPECT_EQ(m_Manager->InsertPathName("Assets/Level0", false), -1);
    const int32_t first = m_Manager->InsertPathName("Assets/Level0", true);
    EXPECT_EQ(m_Manager->InsertPathName("assets/LEVEL0", true), first);
    EXPECT_EQ(m_Manager->InsertPathName("ASSETS/level0", false), first);
    EXPECT_NE(m_Manager->InsertPathName("Assets/Level1", true), first);
    // The later spellings found the same index but did not replace the stored text. An index that
    // was not given out, such as 99, yields an empty string and no failure.
    EXPECT_EQ(m_Manager->PathIDToPathName(first), "Assets/Level0");
    EXPECT_EQ(m_Manager->PathIDToPathName(99), "");
}

TEST_F(PersistentManagerTest, StoredObjectsGetPositiveEvenIDsThatStayTheSame)
{
    // IDs start at 2 and step by 2 across all files: (level0, 1) is 2, (level0, 7) is 4 and
    // (level1, 1) is 6. The differently cased lookup in between finds 2 again and uses up no
    // number.
    EXPECT_EQ(IDOf("level0", 1), 2);
    EXPECT_EQ(IDOf("level0", 7), 4);
    EXPECT_EQ(IDOf("LEVEL0", 1), 2);
    EXPECT_EQ(IDOf("level1", 1), 6);
    // Path ID 0 stands for no object, so it maps to instance ID 0 and not to a new ID.
    EXPECT_EQ(IDOf("level1", 0), 0);
    PersistentObjectID id;
    ASSERT_TRUE(m_Manager->InstanceIDToPersistentObjectID(4, id));
    // The way back from ID 4 gives the file's index and path ID 7. The index is looked up without
    // inserting, which also shows that IDOf had added the path.
    EXPECT_EQ(id, (PersistentObjectID{m_Manager->InsertPathName("level0", false), 7}));
}

TEST_F(PersistentManagerTest, LoadsAWholeFileAndResolvesReferencesInsideAndAcross)
{
    const std::string shared = WriteFile("shared", {{5, 500}});
    // Local file ID 0 is the file itself, 1 its first external.
    const std::string level = WriteFile("level", {{1, 10, 0, 2}, {2, 20, 1, 5}, {3, 30}}, {shared});
    // Reads and integrates in one call, which is why the objects can be looked up as registered
    // straight away and the pending count ends at 0.
    ASSERT_TRUE(m_Manager->LoadFileCompletelyAndIntegrate(level.c_str()));
    TestAsset* first = Registered(IDOf(level, 1));
    TestAsset* second = Registered(IDOf(level, 2));
    TestAsset* third = Registered(IDOf(level, 3));
    ASSERT_TRUE(first && second && third);
    EXPECT_EQ(first->value, 10);
    // The stored pair (0, 2) became the instance ID of path ID 2 in this file, while (1, 5) went
    // through the externals list to the shared file.
    EXPECT_EQ(first->reference.GetInstanceID(), second->GetInstanceID());
    EXPECT_EQ(second->reference.GetInstanceID(), IDOf(shared, 5));
    EXPECT_TRUE(first->IsPersistent());
    // One entry in the list means that integration called OnLoaded once and with this mode.
    EXPECT_EQ(first->loadedModes, std::vector<int>{kActivateAwakeFromLoad});
    EXPECT_EQ(first->qualityCalls, 1);
    EXPECT_EQ(m_Manager->GetPendingObjectCount(), 0u);
    // The external file's object was referenced, not loaded.
    EXPECT_EQ(Object::IDToPointer(IDOf(shared, 5)), nullptr);
    // Writing a reference back without a selected write file gives (0, 0).
    EXPECT_EQ(m_Manager->InstanceIDToLocalFileID(first->GetInstanceID()).pathID, 0);
}

TEST_F(PersistentManagerTest, WrittenReferencesUseTheWriteFilesNameSpaceAndExtendIt)
{
    const std::string shared = WriteFile("shared", {{5, 500}});
    const std::string level = WriteFile("level", {{1, 10}}, {shared});
    SerializedFile* file = m_Manager->FindSerializedFile(level.c_str());
    ASSERT_NE(file, nullptr);
    // Selects the file whose numbering is used for written references, by path index and not by
    // name. The path is already known from opening the file, so a lookup without insertion is
    // enough.
    m_Manager->SetWriteNameSpace(m_Manager->InsertPathName(level.c_str(), false));
    // No file of this name is written. Turning a reference into local IDs needs the path alone.
    const std::string other = Path("other");
    struct Case
    {
        int32_t instanceID;
        int32_t fileID;
        int64_t pathID;
    };
    // The order of the rows matters. The shared file is external 1 already; the first reference to
    // the other file adds it as external 2, and the next one reuses that entry. ID 0 and the
    // unassigned ID 999 both become the null pair (0, 0).
    const Case cases[] = {
        {IDOf(level, 1), 0, 1}, {IDOf(shared, 5), 1, 5}, {IDOf(other, 3), 2, 3}, {IDOf(other, 4), 2, 4}, {0, 0, 0}, {999, 0, 0},
    };
    for (const Case& test : cases)
    {
        const LocalSerializedObjectIdentifier written = m_Manager->InstanceIDToFileAndPathID(test.instanceID);
        EXPECT_EQ(written.fileID, test.fileID) << test.instanceID;
        EXPECT_EQ(written.pathID, test.pathID) << test.instanceID;
    }
    // The file not referenced before became the file's second external.
    ASSERT_EQ(file->GetExternals().size(), 2u);
    EXPECT_EQ(file->GetExternals()[1].pathName, other.c_str());
    // An index of -1 clears the selection, after which even an object of the same file is written
    // as a null reference.
    m_Manager->SetWriteNameSpace(-1);
    EXPECT_EQ(m_Manager->InstanceIDToFileAndPathID(IDOf(level, 1)).pathID, 0);
}

TEST_F(PersistentManagerTest, MissingFilesFailSilently)
{
    LogCapture log;
    EXPECT_FALSE(m_Manager->LoadFileCompletelyAndIntegrate(Path("absent").c_str()));
    // The short call returns an int that is 1 for this absent file. Do not confuse it with the
    // longer call used elsewhere, whose result is true when the load succeeded.
    EXPECT_EQ(m_Manager->LoadFileCompletely(Path("absent").c_str()), 1);
    EXPECT_EQ(m_Manager->FindSerializedFile(Path("absent").c_str()), nullptr);
    EXPECT_EQ(m_Manager->ReadObject(0), nullptr);
    // The ID is valid and mapped to a path, but the path has no file; 1000 in the next check was
    // not given to any object. Both end in null without a message.
    EXPECT_EQ(m_Manager->ReadObject(IDOf(Path("absent"), 1)), nullptr);
    EXPECT_EQ(m_Manager->ReadObject(1000), nullptr);
    EXPECT_EQ(m_Manager->GetStoredClass(1000), nullptr);
    // A folder is not a file either.
    EXPECT_EQ(m_Manager->FindSerializedFile(m_Folder.c_str()), nullptr);
    // The capture spans the whole test, so one message from any of the calls above would fail it.
    EXPECT_TRUE(log.Records().empty());
}

TEST_F(PersistentManagerTest, ReadingOneObjectLeavesItsReferencesForTheirFirstUse)
{
    const std::string level = WriteFile("level", {{1, 10, 0, 2}, {2, 20}, {3, 30}});
    const int32_t firstID = IDOf(level, 1);
    // Dereferencing an ID with no registered object makes the object model ask the manager to load
    // it, which reads and registers this one object.
    TestAsset* first = static_cast<TestAsset*>(PPtr<Object>::Dereference(firstID));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->value, 10);
    EXPECT_EQ(Registered(firstID), first);
    EXPECT_EQ(Registered(IDOf(level, 2)), nullptr);
    // The reference held only an instance ID until now. Get() is what triggers the load of object
    // 2, while object 3, which nothing refers to, stays unloaded.
    TestAsset* second = static_cast<TestAsset*>(first->reference.Get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->value, 20);
    EXPECT_EQ(Registered(IDOf(level, 3)), nullptr);
    // A second read of a loaded object hands out the same object unread.
    EXPECT_EQ(m_Manager->ReadObject(firstID), first);
    EXPECT_EQ(first->reads, 1);
    // Both questions are answered from the file's own records: object 3 is still not loaded
    // afterwards. Path ID 4 has an instance ID once asked for, but no object in the file, so it is
    // not available.
    EXPECT_EQ(m_Manager->GetStoredClass(IDOf(level, 3)), TestAsset::GetTypeStatic());
    EXPECT_TRUE(m_Manager->IsObjectAvailable(IDOf(level, 3)));
    EXPECT_FALSE(m_Manager->IsObjectAvailable(IDOf(level, 4)));
}

TEST_F(PersistentManagerTest, DereferencingDuringARead_IsRefusedAsRecursive)
{
    const std::string level = WriteFile("level", {{1, 10, 0, 2}, {2, 20}});
    // From here each TestAsset read calls Get() on its own reference before the read has returned.
    TestAsset::s_DereferenceWhileReading = true;
    LogCapture log;
    TestAsset* first = static_cast<TestAsset*>(m_Manager->ReadObject(IDOf(level, 1)));
    ASSERT_NE(first, nullptr);
    // The outer read still completes and returns the object; only the inner dereference is turned
    // down, with one message.
    EXPECT_EQ(first->dereferenced, nullptr);
    EXPECT_EQ(log.Count("Recursive Serialization is not supported. You can't dereference a PPtr while loading. "
                        "(Constructors of C# classes may not load objects either. See stacktrace.)"),
              1);
    // Outside a read the same reference loads.
    TestAsset::s_DereferenceWhileReading = false;
    EXPECT_NE(first->reference.Get(), nullptr);
}

// A whole-file load reads neither an object already registered nor one already pending:
// each keeps what it holds.
TEST_F(PersistentManagerTest, AWholeFileLoadLeavesOutTheObjectsAlreadyRegisteredOrPending)
{
    const std::string level = WriteFile("level", {{1, 10}, {2, 20}, {3, 30}});
    const int32_t first = IDOf(level, 1), second = IDOf(level, 2), third = IDOf(level, 3);
    // ReadObject integrates, so object 2 is registered, whereas LoadObjects below leaves object 3
    // read but pending. That gives the whole-file load one object in each state and one not loaded
    // at all.
    TestAsset* registered = static_cast<TestAsset*>(m_Manager->ReadObject(second));
    ASSERT_NE(registered, nullptr);
    ASSERT_EQ(Registered(second), registered);
    // The file holds 20 and 30, so the marks 99 here and 77 below survive only if neither object
    // is read again.
    registered->value = 99;
    m_Manager->LoadObjects(&third, 1, nullptr, false, kPersistentLockNone);
    TestAsset* pending = static_cast<TestAsset*>(m_Manager->GetCompletedPendingObject(third));
    ASSERT_NE(pending, nullptr);
    pending->value = 77;

    ASSERT_TRUE(m_Manager->LoadFileCompletely(level.c_str(), nullptr, nullptr, -1, 0, nullptr, kPersistentLockNone));
    std::vector<int32_t> pendingIDs;
    m_Manager->CollectPendingInstanceIDs(pendingIDs, kPersistentLockNone);
    std::sort(pendingIDs.begin(), pendingIDs.end());
    // Object 1 is the one the load adds and object 3 was pending before. Object 2 is registered
    // and must not turn up as a second, pending copy. Both lists are sorted because the
    // collection's order is not what is checked.
    std::vector<int32_t> expected{first, third};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(pendingIDs, expected);
    EXPECT_EQ(registered->value, 99);
    EXPECT_EQ(static_cast<TestAsset*>(m_Manager->GetCompletedPendingObject(third))->value, 77);
    EXPECT_EQ(static_cast<TestAsset*>(m_Manager->GetCompletedPendingObject(first))->value, 10);
    m_Manager->IntegrateAllPendingObjects();
}

// An object registered by hand under an ID that a whole-file load makes only then is
// still left out: the load looks up every ID up to the highest one registered.
TEST_F(PersistentManagerTest, AWholeFileLoadLeavesOutAnObjectRegisteredByHandUnderAnIDItMakes)
{
    const std::string level = WriteFile("level", {{1, 10}, {2, 20}, {3, 30}});
    IDOf("other", 1); // takes 2, so that the load makes 4, 6 and 8
    // Registers an object under 6 while the manager has no mapping for that ID yet. The load then
    // gives path IDs 1, 2 and 3 the IDs 4, 6 and 8, so path ID 2 meets an object that is already
    // there.
    TestAsset* byHand = static_cast<TestAsset*>(Object::Produce(nullptr, TestAsset::GetTypeStatic(), 6, kMemBaseObject, kCreateObjectDefault));
    ASSERT_NE(byHand, nullptr);
    byHand->value = 99;
    ASSERT_TRUE(m_Manager->LoadFileCompletely(level.c_str(), nullptr, nullptr, -1, 0, nullptr, kPersistentLockNone));
    EXPECT_EQ(IDOf(level, 2), 6);
    std::vector<int32_t> pendingIDs;
    m_Manager->CollectPendingInstanceIDs(pendingIDs, kPersistentLockNone);
    std::sort(pendingIDs.begin(), pendingIDs.end());
    // 6 is missing because the object made by hand occupies it. It was not read over either, since
    // its value stays 99.
    EXPECT_EQ(pendingIDs, (std::vector<int32_t>{4, 8}));
    EXPECT_EQ(Registered(6), byHand);
    EXPECT_EQ(byHand->value, 99);
    m_Manager->IntegrateAllPendingObjects();
    Object::DestroyPersistentAware(byHand);
}

// A whole-file load reads through large blocks, whether it opens the file or finds it
// open, and leaves the file reading on demand as a file opened for one object does.
TEST_F(PersistentManagerTest, AWholeFileLoadLeavesItsFileReadingOnDemand)
{
    // The rows cover the different ways into the load: opening the file itself, finding it open
    // with an on-demand reader, and the path that computes instance IDs instead of mapping them.
    const struct
    {
        const char* name;
        bool openBefore;
        int flags;
    } tests[] = {
        {"opened by the load", false, 0},
        {"open before", true, 0},
        {"opened by a preallocated load", false, kLoadFilePreallocateIDs},
    };
    for (const auto& test : tests)
    {
        const std::string level = WriteFile(test.name, {{1, 10}, {2, 20}});
        if (test.openBefore)
        {
            // Opens the file through a plain lookup, so the load meets a reader that was set up
            // for on-demand use.
            ASSERT_NE(m_Manager->FindSerializedFile(level.c_str()), nullptr) << test.name;
        }
        ASSERT_TRUE(m_Manager->LoadFileCompletely(level.c_str(), nullptr, nullptr, -1, test.flags, nullptr, kPersistentLockNone)) << test.name;
        EXPECT_EQ(m_Manager->GetPendingObjectCount(), 2u) << test.name;
        SerializedFile* file = m_Manager->FindSerializedFile(level.c_str());
        ASSERT_NE(file, nullptr) << test.name;
        // The block size shows which kind of reader the file was left with. If the large blocks
        // stayed, later reads of single objects would keep using them.
        EXPECT_EQ(file->GetProvider()->GetCacheSize(), kOnDemandReadBlockSize) << test.name;
        m_Manager->IntegrateAllPendingObjects();
        // The reader put back reads the file: the object loaded (or, after a preallocated
        // load, one read now under the file's own ID) is read again from it.
        TestAsset* second = static_cast<TestAsset*>(m_Manager->ReadObject(IDOf(level, 2)));
        ASSERT_NE(second, nullptr) << test.name;
        // Cleared first, so that the 20 checked below can only come from a new read of the file.
        second->value = 0;
        EXPECT_TRUE(m_Manager->ReloadFromDisk(second)) << test.name;
        EXPECT_EQ(second->value, 20) << test.name;
    }
}

// Asked for the objects too, the collection gives each pending ID's object at the same
// position, for every integration group.
TEST_F(PersistentManagerTest, CollectedPendingObjectsStandBesideTheirIDs)
{
    const std::string level = WriteFile("level", {{1, 10}, {2, 20}, {3, 30}, {4, 40}});
    std::vector<int32_t> ids;
    for (int64_t pathID : {1, 2, 3, 4})
        ids.push_back(IDOf(level, pathID));
    m_Manager->LoadObjects(ids.data(), int(ids.size()), nullptr, false, kPersistentLockNone);
    // Both vectors start with one entry of their own, so the call has to append to them and still
    // keep the two aligned.
    std::vector<int32_t> pendingIDs{-5};
    std::vector<const Object*> objects{nullptr};
    m_Manager->CollectPendingInstanceIDs(pendingIDs, kPersistentLockNone, &objects);
    // One entry from before plus the four pending objects.
    ASSERT_EQ(pendingIDs.size(), 5u);
    ASSERT_EQ(objects.size(), pendingIDs.size());
    // What the vectors held before is kept.
    EXPECT_EQ(pendingIDs[0], -5);
    EXPECT_EQ(objects[0], nullptr);
    // Starts at 1 to pass over the entry that was there before the call; the objects that follow
    // are checked by their own IDs, so no order among groups is assumed.
    for (size_t i = 1; i < pendingIDs.size(); ++i)
    {
        EXPECT_EQ(objects[i], m_Manager->GetCompletedPendingObject(pendingIDs[i])) << i;
        EXPECT_NE(objects[i], nullptr) << i;
    }
    m_Manager->IntegrateAllPendingObjects();
}

// An object produced to be found but not read (a reference looked up while loading) is
// read by the next batch, whichever batch that is and whenever it was produced.
TEST_F(PersistentManagerTest, ObjectsProducedUnreadAreReadByTheNextBatch)
{
    const std::string other = WriteFile("other", {{7, 70}, {8, 80}});
    const std::string level = WriteFile("level", {{1, 10}, {2, 20}});
    const int32_t early = IDOf(other, 7), late = IDOf(other, 8);
    // The threaded read hands out the object as soon as it is produced. It is pending but not
    // complete, which is why the completed lookup that follows gives null.
    TestAsset* earlyObject = static_cast<TestAsset*>(m_Manager->ReadObjectThreaded(early, kPersistentLockNone));
    ASSERT_NE(earlyObject, nullptr);
    EXPECT_EQ(m_Manager->GetCompletedPendingObject(early), nullptr);
    // This batch is for a different file, yet it also picks up the unread object from the first
    // one and fills in its 70.
    ASSERT_TRUE(m_Manager->LoadFileCompletely(level.c_str(), nullptr, nullptr, -1, 0, nullptr, kPersistentLockNone));
    EXPECT_EQ(m_Manager->GetCompletedPendingObject(early), earlyObject);
    EXPECT_EQ(earlyObject->value, 70);

    // Produced after a batch asked for everything pending to be read.
    TestAsset* lateObject = static_cast<TestAsset*>(m_Manager->ReadObjectThreaded(late, kPersistentLockNone));
    ASSERT_NE(lateObject, nullptr);
    EXPECT_EQ(m_Manager->GetCompletedPendingObject(late), nullptr);
    // With nothing else to load, this reads what is still unread. The second call further down
    // finds nothing left, which the read counts of 1 confirm.
    m_Manager->LoadRemainingPendingObjects(kPersistentLockNone);
    EXPECT_EQ(m_Manager->GetCompletedPendingObject(late), lateObject);
    EXPECT_EQ(lateObject->value, 80);
    m_Manager->LoadRemainingPendingObjects(kPersistentLockNone);
    EXPECT_EQ(earlyObject->reads, 1);
    EXPECT_EQ(lateObject->reads, 1);
    // Two objects from the whole-file load and the two produced one at a time. Being read does not
    // remove an object from the pending table.
    EXPECT_EQ(m_Manager->GetPendingObjectCount(), 4u);
    m_Manager->IntegrateAllPendingObjects();
}

// Objects a manager produced and never handed out go with it, in instance-ID order
// whatever order the file and the pending table hold them in.
TEST_F(PersistentManagerTest, ObjectsLeftPendingAreDestroyedWithTheManagerInInstanceIDOrder)
{
    // Fifty objects make it unlikely that a table's own order happens to match the expected one.
    std::vector<StoredObject> stored;
    for (int64_t pathID = 1; pathID <= 50; ++pathID)
        stored.push_back({pathID, int32_t(pathID)});
    const std::string level = WriteFile("level", stored);
    // The last stored object takes the lowest instance ID.
    std::vector<int32_t> expected;
    // Asking for the IDs backwards gives path ID 50 the ID 2 and path ID 1 the ID 100, so file
    // order and ID order are exact opposites.
    for (int64_t pathID = 50; pathID >= 1; --pathID)
        expected.push_back(IDOf(level, pathID));
    // Guards the setup: the comparison at the end means something only if the expected list really
    // is in ascending ID order.
    ASSERT_TRUE(std::is_sorted(expected.begin(), expected.end()));
    ASSERT_TRUE(m_Manager->LoadFileCompletely(level.c_str(), nullptr, nullptr, -1, 0, nullptr, kPersistentLockNone));
    ASSERT_EQ(m_Manager->GetPendingObjectCount(), 50u);

    std::vector<int32_t> destroyed;
    // Recording covers just the manager's cleanup, so the list holds no objects destroyed
    // elsewhere.
    TestAsset::s_Destroyed = &destroyed;
    CleanupPersistentManager();
    // The manager is gone, and TearDown cleans up through the global function and not through this
    // pointer.
    m_Manager = nullptr;
    TestAsset::s_Destroyed = nullptr;
    EXPECT_EQ(destroyed, expected);
}

TEST_F(PersistentManagerTest, PreallocatedWholeFileLoadsComputeIDsAndStayUnpersistent)
{
    const std::string level = WriteFile("level", {{1, 10, 0, 3}, {3, 30}});
    const int32_t fileIndex = m_Manager->InsertPathName(level.c_str(), true);
    IDOf("other", 1); // takes 2
    // An output array parallel to pathIDs: the load writes the instance ID of each listed object
    // at the same position.
    std::vector<int32_t> instanceIDs(2, 0);
    const int64_t pathIDs[] = {1, 3};
    LoadProgress progress;
    float reported = -1;
    progress.progress = &reported;
    // Set by the caller because two objects are listed. With both done the reported value is 2 / 2
    // = 1.
    progress.total = 2;
    ASSERT_TRUE(m_Manager->LoadFileCompletely(level.c_str(), pathIDs, instanceIDs.data(), 2, kLoadFilePreallocateIDs, &progress, kPersistentLockNone));
    EXPECT_FLOAT_EQ(reported, 1.0f);
    // 4 starts the range: path ID p has 4 + 2p.
    EXPECT_EQ(instanceIDs, (std::vector<int32_t>{6, 10}));
    // The remapper holds the computed range only for the length of the load; -1 means no file owns
    // a range any more.
    EXPECT_EQ(m_Manager->GetRemapper().GetRangeFile(), -1);
    m_Manager->IntegrateAllPendingObjects();
    TestAsset* first = Registered(6);
    ASSERT_NE(first, nullptr);
    // A preallocated object is registered under its computed ID but has no link back to its file,
    // so the manager cannot map 6 to a path either.
    EXPECT_FALSE(first->IsPersistent());
    // The reference was stored as (0, 3) and resolved by the same formula as the objects: 4 + 2 *
    // 3 = 10.
    EXPECT_EQ(first->reference.GetInstanceID(), 10);
    PersistentObjectID id;
    EXPECT_FALSE(m_Manager->InstanceIDToPersistentObjectID(6, id));
    // Asking by path creates an ordinary mapping with a new ID, separate from the object that the
    // preallocated load made.
    EXPECT_NE(IDOf(level, 1), 6);
    EXPECT_EQ(fileIndex, m_Manager->InsertPathName(level.c_str(), false));
}

// A whole-file load counts every object it makes persistent, as making each one
// persistent by itself would, so that a caller running callbacks sees that it did; a
// preallocated load makes none persistent.
TEST_F(PersistentManagerTest, AWholeFileLoadCountsTheObjectsItMakesPersistent)
{
    // The expected count equals the number of objects for a mapped load and 0 for a preallocated
    // one.
    const struct
    {
        const char* name;
        int flags;
        uint32_t counted;
    } tests[] = {
        {"maps", 0, 3},
        {"preallocated", kLoadFilePreallocateIDs, 0},
    };
    for (const auto& test : tests)
    {
        const std::string level = WriteFile(test.name, {{1, 10}, {2, 20}, {3, 30}});
        // The counter is global and includes changes from earlier rows and loads, so only the
        // difference across this load is compared.
        const uint32_t before = Object::GetPersistenceChangeCount();
        ASSERT_TRUE(m_Manager->LoadFileCompletely(level.c_str(), nullptr, nullptr, -1, test.flags, nullptr, kPersistentLockNone)) << test.name;
        EXPECT_EQ(Object::GetPersistenceChangeCount() - before, test.counted) << test.name;
        std::vector<const Object*> objects;
        std::vector<int32_t> pendingIDs;
        m_Manager->CollectPendingInstanceIDs(pendingIDs, kPersistentLockNone, &objects);
        ASSERT_EQ(objects.size(), 3u) << test.name;
        // Checks the objects themselves as well as the counter. They are still pending here, so
        // persistence is set during the load and not at integration.
        for (const Object* object : objects)
            EXPECT_EQ(object->IsPersistent(), test.counted != 0) << test.name;
        m_Manager->IntegrateAllPendingObjects();
    }
}

// The refused load leaves its file reading on demand, whether it opened the file or found
// it open.
TEST_F(PersistentManagerTest, PreallocationThatDoesNotFitIsRefusedWithoutEndingTheProcess)
{
    for (bool openBefore : {false, true})
    {
        // The second path ID is 2^40. An ID computed as start + 2 * path ID would be about 2^41,
        // far beyond what a 32-bit instance ID can hold, although the first object alone would
        // fit.
        const std::string level = WriteFile(openBefore ? "open" : "closed", {{1, 10}, {int64_t(1) << 40, 20}});
        if (openBefore)
        {
            ASSERT_NE(m_Manager->FindSerializedFile(level.c_str()), nullptr);
        }
        LogCapture log;
        EXPECT_FALSE(m_Manager->LoadFileCompletely(level.c_str(), nullptr, nullptr, -1, kLoadFilePreallocateIDs, nullptr, kPersistentLockNone)) << openBefore;
        EXPECT_TRUE(log.Contains("is too large to give its file's objects instance IDs.")) << openBefore;
        // Object 1 would have fitted, but the refusal is for the whole file: nothing is left
        // pending and no range stays reserved.
        EXPECT_EQ(m_Manager->GetPendingObjectCount(), 0u) << openBefore;
        EXPECT_EQ(m_Manager->GetRemapper().GetRangeFile(), -1) << openBefore;
        SerializedFile* file = m_Manager->FindSerializedFile(level.c_str());
        ASSERT_NE(file, nullptr) << openBefore;
        EXPECT_EQ(file->GetProvider()->GetCacheSize(), kOnDemandReadBlockSize) << openBefore;
        // Reading through an ordinary mapping still works, since mapped IDs are handed out one
        // after another whatever the size of the path ID.
        TestAsset* first = static_cast<TestAsset*>(m_Manager->ReadObject(IDOf(level, 1)));
        ASSERT_NE(first, nullptr) << openBefore;
        EXPECT_EQ(first->value, 10) << openBefore;
    }
}

TEST_F(PersistentManagerTest, LoadDependenciesProducesReferencedObjectsAsTheyAreRead)
{
    // Object 2 is left out of the request, so any second pending object must have come from
    // following object 1's reference.
    const int64_t onlyFirst[] = {1};
    for (int flags : {0, int(kLoadFileDependencies)})
    {
        SCOPED_TRACE(flags);
        // Each pass gets files of its own. With shared names, objects registered in the first pass
        // would be skipped in the second and the counts would no longer compare.
        const std::string suffix = std::to_string(flags);
        const std::string shared = WriteFile(("shared" + suffix).c_str(), {{5, 500}, {6, 600}});
        const std::string level = WriteFile(("level" + suffix).c_str(), {{1, 10, 1, 5}, {2, 20}}, {shared});
        ASSERT_TRUE(m_Manager->LoadFileCompletely(level.c_str(), onlyFirst, nullptr, 1, flags, nullptr, kPersistentLockNone));
        std::vector<int32_t> pending;
        m_Manager->CollectPendingInstanceIDs(pending, kPersistentLockNone);
        const int32_t dependency = IDOf(shared, 5);
        const bool produced = std::find(pending.begin(), pending.end(), dependency) != pending.end();
        EXPECT_EQ(produced, flags != 0);
        // Without the flag just object 1 is pending; with it, object 1 and the object it refers
        // to. Path ID 6 in the shared file is not referenced and stays out.
        EXPECT_EQ(pending.size(), flags != 0 ? 2u : 1u);
        // Produced during the read, then read by the same batch.
        if (produced)
        {
            EXPECT_EQ(static_cast<TestAsset*>(m_Manager->GetCompletedPendingObject(dependency))->value, 500);
        }
        m_Manager->IntegrateAllPendingObjects();
        EXPECT_EQ(m_Manager->GetPendingObjectCount(), 0u);
    }
}

TEST_F(PersistentManagerTest, PendingObjectsAreIntegratedOneByOneOrExtracted)
{
    const std::string level = WriteFile("level", {{1, 10}, {2, 20}, {3, 30}});
    const int32_t ids[] = {IDOf(level, 1), IDOf(level, 2), IDOf(level, 3)};
    m_Manager->LoadObjects(ids, 3, nullptr, true, kPersistentLockNone);
    // Loaded but not integrated: the object model does not know the ID yet, and the object is
    // reachable only through the manager.
    EXPECT_EQ(Object::IDToPointer(ids[0]), nullptr);
    ASSERT_NE(m_Manager->GetCompletedPendingObject(ids[0]), nullptr);
    // For an object that is already pending the threaded read returns the existing one and does
    // not produce another.
    EXPECT_EQ(m_Manager->ReadObjectThreaded(ids[1], kPersistentLockNone), m_Manager->GetCompletedPendingObject(ids[1]));

    // The integration lock is taken before IntegratePendingObject, here and in the threaded test
    // below, and neither caller releases it itself.
    ASSERT_TRUE(m_Manager->TryLockIntegration());
    m_Manager->IntegratePendingObject(ids[0]);
    TestAsset* first = Registered(ids[0]);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->loadedModes, std::vector<int>{kActivateAwakeFromLoad});
    EXPECT_EQ(m_Manager->GetCompletedPendingObject(ids[0]), nullptr);

    LoadIntegrationQueue queue;
    // Moves objects 2 and 3 out of the pending table into the queue, which leaves the table empty
    // as object 1 has already been integrated.
    m_Manager->ExtractPendingObjects(ids + 1, 2, queue, kPersistentLockNone);
    EXPECT_EQ(queue.GetCount(), 2u);
    EXPECT_EQ(m_Manager->GetPendingObjectCount(), 0u);
    // Registration has to come before IntegrateAll: the first makes the instance IDs resolve to
    // the objects, the second runs the load callbacks on them.
    m_Manager->RegisterExtractedObjects(queue);
    queue.IntegrateAll(kActivateAwakeFromLoad);
    EXPECT_EQ(Registered(ids[2])->value, 30);
    // Already loaded objects are skipped by a later batch.
    m_Manager->LoadObjects(ids, 3, nullptr, true, kPersistentLockNone);
    EXPECT_EQ(m_Manager->GetPendingObjectCount(), 0u);
    EXPECT_EQ(first->reads, 1);
}

// Extracted objects wait for their queue's registration out of the pending table; until then
// every lookup, from any thread, finds the extracted object and reads no second copy.
TEST_F(PersistentManagerTest, ExtractedObjectsAreFoundByEveryLookupUntilRegistered)
{
    // Each lookup is a plain function pointer, so the lambdas capture nothing and receive the
    // manager and the ID as arguments.
    struct Case
    {
        const char* name;
        Object* (*lookUp)(PathNamePersistentManager& manager, int32_t instanceID);
    };
    const Case cases[] = {
        {"threaded read", [](PathNamePersistentManager& manager, int32_t id) { return manager.ReadObjectThreaded(id, kPersistentLockNone); }},
        {"loading object", [](PathNamePersistentManager& manager, int32_t id) { return manager.FindLoadingObject(id); }},
        {"completed pending", [](PathNamePersistentManager& manager, int32_t id) { return manager.GetCompletedPendingObject(id); }},
        {"load without integrating", [](PathNamePersistentManager& manager, int32_t id) { return manager.LoadObjectNoIntegrate(id, kPersistentLockNone); }},
        {"batch load", [](PathNamePersistentManager& manager, int32_t id) {
             // A batch load returns no object, so this row asks afterwards. A pending count above
             // 0 would mean the batch produced a second copy, and the row then answers null to
             // fail the comparison.
             manager.LoadObjects(&id, 1, nullptr, true, kPersistentLockNone);
             return manager.GetPendingObjectCount() == 0 ? manager.GetCompletedPendingObject(id) : nullptr;
         }},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // A separate file per row, so the objects registered at the end of one row cannot answer
        // the next row's lookup.
        const std::string level = WriteFile((std::string("extracted ") + test.name).c_str(), {{1, 10}, {2, 20}});
        const int32_t ids[] = {IDOf(level, 1), IDOf(level, 2)};
        m_Manager->LoadObjects(ids, 2, nullptr, true, kPersistentLockNone);
        LoadIntegrationQueue queue;
        m_Manager->ExtractPendingObjects(ids, 2, queue, kPersistentLockNone);
        ASSERT_EQ(queue.GetCount(), 2u);
        std::vector<Object*> extracted;
        // The queue sorts its entries into integration groups. Going through all of them avoids
        // assuming which group a TestAsset lands in.
        for (int32_t group = 0; group < kIntegrationGroupCount; ++group)
            for (const LoadIntegrationQueue::Entry& entry : queue.GetGroup(group))
                extracted.push_back(entry.object);
        for (Object* object : extracted)
        {
            const int32_t id = object->GetInstanceID();
            Object* found = nullptr;
            // The thread is joined before the result is read, so the reference capture is free of
            // races. The point is that the lookup works on a thread other than the one that
            // extracted the objects.
            std::thread other([&] { found = test.lookUp(*m_Manager, id); });
            other.join();
            EXPECT_EQ(found, object) << id;
            // Still one read: finding the object did not start another.
            EXPECT_EQ(static_cast<TestAsset*>(object)->reads, 1) << id;
        }
        EXPECT_EQ(m_Manager->GetPendingObjectCount(), 0u);
        m_Manager->RegisterExtractedObjects(queue);
        queue.IntegrateAll(kActivateAwakeFromLoad);
        for (Object* object : extracted)
        {
            EXPECT_EQ(Object::IDToPointer(object->GetInstanceID()), object);
            // After registration the manager lets go of the object: the object model finds it and
            // the pending lookup no longer does.
            EXPECT_EQ(m_Manager->GetCompletedPendingObject(object->GetInstanceID()), nullptr);
        }
    }
}

TEST_F(PersistentManagerTest, BatchProgressCountsEveryEntryAndCallsBackForReadObjects)
{
    const std::string level = WriteFile("level", {{1, 10}, {2, 20}});
    // Two stored objects in reverse path order, a null ID and an ID that was not given out. The
    // last two load nothing but still count as entries.
    const int32_t ids[] = {IDOf(level, 2), 0, 12345, IDOf(level, 1)};
    struct Seen
    {
        std::vector<int32_t> values;
    } seen;
    LoadProgress progress;
    float reported = 0;
    progress.progress = &reported;
    // With scale 0.5 and all 4 entries done, the reported value is 4 / 4 * 0.5 = 0.5, so this load
    // fills half of a larger progress bar.
    progress.scale = 0.5f;
    progress.total = 4;
    // The callback gets its state through the user pointer, so the Seen object must outlive the
    // load.
    progress.callbacks.push_back({[](Object* object, void* user) { static_cast<Seen*>(user)->values.push_back(static_cast<TestAsset*>(object)->value); }, &seen});
    m_Manager->LoadObjects(ids, 4, &progress, true, kPersistentLockNone);
    EXPECT_FLOAT_EQ(progress.done, 4.0f);
    EXPECT_FLOAT_EQ(reported, 0.5f);
    // Sorted by path ID, so the file is read front to back.
    EXPECT_EQ(seen.values, (std::vector<int32_t>{10, 20}));
    m_Manager->IntegrateAllPendingObjects();

    LoadProgress empty;
    empty.progress = &reported;
    // A step without an object, on a progress that was given no total, reports 1.0.
    empty.Step(nullptr);
    EXPECT_FLOAT_EQ(reported, 1.0f);
}

TEST_F(PersistentManagerTest, AWholeFileLoadStepsOnceAnEntryInOrderEachReadObjectAlreadyCompleted)
{
    const std::string level = WriteFile("level", {{1, 10}, {2, 20}, {3, 30}, {4, 40}});
    // Object 2 is already pending and read, so the file's load leaves it out.
    ASSERT_NE(m_Manager->LoadObjectNoIntegrate(IDOf(level, 2), kPersistentLockNone), nullptr);
    struct Seen
    {
        PathNamePersistentManager* manager;
        std::vector<int32_t> values;
        std::vector<bool> completed;
    } seen{m_Manager, {}, {}};
    LoadProgress progress;
    // Asks the manager about the object from inside the callback. The object has to be complete by
    // then, so that a callback can look it up as any other code would.
    progress.callbacks.push_back({[](Object* object, void* user) {
                                      Seen& into = *static_cast<Seen*>(user);
                                      into.values.push_back(static_cast<TestAsset*>(object)->value);
                                      into.completed.push_back(into.manager->GetCompletedPendingObject(object->GetInstanceID()) == object);
                                  },
                                  &seen});
    ASSERT_TRUE(m_Manager->LoadFileCompletely(level.c_str(), nullptr, nullptr, -1, 0, &progress, kPersistentLockNone));
    // The load sets the total itself, counting all 4 stored objects. Object 2 is stepped over
    // without a callback, so done still reaches 4 while just three values are seen.
    EXPECT_FLOAT_EQ(progress.total, 4.0f);
    EXPECT_FLOAT_EQ(progress.done, 4.0f);
    EXPECT_EQ(seen.values, (std::vector<int32_t>{10, 30, 40}));
    EXPECT_EQ(seen.completed, (std::vector<bool>{true, true, true}));
    EXPECT_EQ(m_Manager->GetPendingObjectCount(), 4u);
    m_Manager->IntegrateAllPendingObjects();
    for (int64_t pathID : {1, 2, 3, 4})
        ASSERT_NE(Registered(IDOf(level, pathID)), nullptr) << pathID;
    EXPECT_EQ(Registered(IDOf(level, 3))->value, 30);
}

TEST_F(PersistentManagerTest, DestroyedObjectsAreNotLoadedAgainUntilTheirFileIsForgotten)
{
    const std::string level = WriteFile("level", {{1, 10}, {2, 20}});
    ASSERT_TRUE(m_Manager->LoadFileCompletelyAndIntegrate(level.c_str()));
    // The object was persistent, so the manager marks its file entry as destroyed. Later listings
    // and loads leave that entry out.
    Object::DestroyPersistentAware(Object::IDToPointer(IDOf(level, 1)));
    std::vector<int64_t> pathIDs;
    m_Manager->GetPathIDsOfFile(level.c_str(), pathIDs);
    EXPECT_EQ(pathIDs, std::vector<int64_t>{2});
    // The object can still be given an instance ID; it is the load that is refused.
    const int32_t again = IDOf(level, 1);
    EXPECT_EQ(m_Manager->ReadObject(again), nullptr);
    EXPECT_FALSE(m_Manager->IsObjectAvailable(again));
    // Nor by a whole-file load, which finds the other one registered and so loads nothing.
    ASSERT_TRUE(m_Manager->LoadFileCompletely(level.c_str(), nullptr, nullptr, -1, 0, nullptr, kPersistentLockNone));
    EXPECT_EQ(m_Manager->GetPendingObjectCount(), 0u);
    // A file with destroyed objects is kept through an unload.
    {
        LogCapture log;
        m_Manager->UnloadUnusedFiles();
        EXPECT_EQ(log.ConsoleText(), "Unloading 0 Unused Serialized files (Serialized files now loaded: 1)\n");
    }
    EXPECT_NE(m_Manager->FindSerializedFile(level.c_str()), nullptr);

    // Passing true also drops what the manager remembers about the file, including the destroyed
    // mark. The file is opened afresh afterwards and lists both path IDs.
    m_Manager->CloseFile(level.c_str(), true);
    pathIDs.clear();
    m_Manager->GetPathIDsOfFile(level.c_str(), pathIDs);
    EXPECT_EQ(pathIDs, (std::vector<int64_t>{1, 2}));
    // The ID obtained before the close still leads to object 1, so the mapping between IDs and
    // stored objects outlasts the file's record being forgotten.
    ASSERT_NE(m_Manager->ReadObject(again), nullptr);
    EXPECT_EQ(Registered(again)->value, 10);
}

TEST_F(PersistentManagerTest, ForgettingWithoutDestroyingKeepsTheObjectLoadable)
{
    const std::string level = WriteFile("level", {{1, 10}});
    TestAsset* loaded = static_cast<TestAsset*>(m_Manager->ReadObject(IDOf(level, 1)));
    ASSERT_NE(loaded, nullptr);
    // With 0 as the second argument the link between object and file is cut, but the stored entry
    // is not marked as destroyed, so the file still lists path ID 1.
    m_Manager->MakeObjectUnpersistent(loaded->GetInstanceID(), 0);
    EXPECT_FALSE(loaded->IsPersistent());
    PersistentObjectID id;
    EXPECT_FALSE(m_Manager->InstanceIDToPersistentObjectID(loaded->GetInstanceID(), id));
    std::vector<int64_t> pathIDs;
    m_Manager->GetPathIDsOfFile(level.c_str(), pathIDs);
    EXPECT_EQ(pathIDs, std::vector<int64_t>{1});
    // A live object that is not persistent is left alone.
    const int32_t fresh = IDOf(level, 1);
    m_Manager->MakeObjectUnpersistent(loaded->GetInstanceID(), 1);
    // The old object's ID has no mapping any more, so the call with 1 had nothing to mark. The new
    // mapping of the same stored object is untouched.
    EXPECT_TRUE(m_Manager->InstanceIDToPersistentObjectID(fresh, id));
}

TEST_F(PersistentManagerTest, AFilesObjectsTakeTheLabelGivenToItsRecordAlsoAcrossAClose)
{
    const std::string level = WriteFile("level", {{1, 10}, {2, 20}});
    const std::string other = WriteFile("other", {{1, 10}});
    Object* before = m_Manager->ReadObject(IDOf(level, 1));
    ASSERT_NE(before, nullptr);
    // The label objects get when their file has not been given one.
    EXPECT_EQ(before->GetMemoryLabel(), kMemSerialization);
    m_Manager->SetFileMemoryLabel(level.c_str(), kMemSceneLoad);
    // Labels are set for files the manager knows; an unknown path stays unknown.
    m_Manager->SetFileMemoryLabel(Path("never").c_str(), kMemSceneLoad);
    EXPECT_EQ(m_Manager->InsertPathName(Path("never").c_str(), false), -1);
    // Passing false closes the file but keeps its record, which is where the label is stored. The
    // next read reopens the file and still uses it.
    m_Manager->CloseFile(level.c_str(), false);
    Object* after = m_Manager->ReadObject(IDOf(level, 2));
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->GetMemoryLabel(), kMemSceneLoad);
    EXPECT_EQ(before->GetMemoryLabel(), kMemSerialization) << "objects made earlier keep theirs";
    // The label belongs to a single file; an object from another file keeps getting the default.
    Object* elsewhere = m_Manager->ReadObject(IDOf(other, 1));
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_EQ(elsewhere->GetMemoryLabel(), kMemSerialization);
}

TEST_F(PersistentManagerTest, ObjectsOfClassesThatCannotBeProducedAreReported)
{
    struct Case
    {
        int32_t classID;
        const char* message;
    };
    // An unknown class ID and -1 fail in different ways: the first has no registered class, the
    // second has no type at all, and each has its own message.
    const Case cases[] = {
        {99999, "Could not produce class with ID 99999.\nThis could be caused by a class being stripped from the build even though it is needed. "
                "Try disabling 'Strip Engine Code' in Player Settings."},
        {-1, "Could not produce class with NULL type."},
    };
    int fileNumber = 0;
    for (const Case& test : cases)
    {
        const std::string name = "odd" + std::to_string(fileNumber++);
        const std::string path = WriteFile(name.c_str(), {{1, 10, 0, 0, test.classID}, {2, 20}});
        std::vector<int64_t> pathIDs;
        m_Manager->GetPathIDsOfFile(path.c_str(), pathIDs);
        // The listing leaves out the object whose class cannot be produced and keeps the ordinary
        // one beside it, so one bad entry does not hide the rest of the file.
        EXPECT_EQ(pathIDs, std::vector<int64_t>{2});
        LogCapture log;
        EXPECT_EQ(m_Manager->ReadObject(IDOf(path, 1)), nullptr);
        EXPECT_EQ(log.Count(test.message), 1) << test.classID;
    }
}

TEST_F(PersistentManagerTest, FailedOpensAreReportedAndTriedAgain)
{
    const std::string path = Path("damaged");
    // 64 zero bytes give a file that exists but holds no valid serialized-file header, which is a
    // reported error and not the silent case of a missing file.
    WriteBytes(path, std::vector<uint8_t>(64, 0));
    // Two passes with a log capture each show that the failure is not cached: the second request
    // tries to open the file again and reports again.
    for (int attempt = 1; attempt <= 2; ++attempt)
    {
        LogCapture log;
        EXPECT_EQ(m_Manager->FindSerializedFile(path.c_str()), nullptr);
        EXPECT_EQ(log.Count(("Unknown error occurred while loading '" + path + "'.").c_str()), 1) << attempt;
    }
    EXPECT_EQ(m_Manager->GetLoadResult(m_Manager->InsertPathName(path.c_str(), false)), SerializedFile::kInvalidFile);
    // Repaired on disk, the next request opens it.
    WriteFile("damaged", {{1, 10}});
    EXPECT_NE(m_Manager->FindSerializedFile(path.c_str()), nullptr);
    EXPECT_EQ(m_Manager->GetLoadResult(m_Manager->InsertPathName(path.c_str(), false)), SerializedFile::kSuccess);
}

TEST_F(PersistentManagerTest, FilesUpToTheSizeLimitOpenAndLargerOnesAreReported)
{
    // Sparse files: an empty version 17 file whose header claims the whole length.
    struct Case
    {
        uint64_t length;
        int32_t result;
    };
    // The two sides of the limit: 4294967294 bytes still opens, one byte more does not.
    const Case cases[] = {{0xFFFFFFFEull, SerializedFile::kSuccess}, {0xFFFFFFFFull, SerializedFile::kTooLarge}};
    int fileNumber = 0;
    for (const Case& test : cases)
    {
        const std::string path = Path(("huge" + std::to_string(fileNumber++)).c_str());
        SerializedFileWriter writer;
        std::vector<uint8_t> bytes = writer.Write();
        // The header field has 32 bits, so the claim is capped. Both rows claim 0xFFFFFFFE, and
        // the second file differs by its real length on disk.
        const uint32_t claimed = uint32_t(std::min<uint64_t>(test.length, 0xFFFFFFFEull));
        // Writes the claimed size over bytes 4 to 7, highest byte first: the shifts run 24, 16, 8,
        // 0, giving FF FF FF FE.
        for (int i = 0; i < 4; ++i)
            bytes[4 + i] = uint8_t(claimed >> (24 - 8 * i));
        WriteBytes(path, bytes);
        std::error_code error;
        // Extends the file without writing its contents. The error_code form reports a file system
        // that cannot do this as a value and not as an exception, and the test is then skipped.
        std::filesystem::resize_file(path, test.length, error);
        if (error)
            GTEST_SKIP() << "no sparse files here: " << error.message();
        LogCapture log;
        SerializedFile* file = m_Manager->FindSerializedFile(path.c_str());
        EXPECT_EQ(file != nullptr, test.result == SerializedFile::kSuccess);
        EXPECT_EQ(m_Manager->GetLoadResult(m_Manager->InsertPathName(path.c_str(), false)), test.result);
        if (test.result == SerializedFile::kTooLarge)
            EXPECT_TRUE(log.Contains("Serialized file size of 4.00 GB (4294967295 bytes) exceeds maximum. File name: '" + path + "'."));
        else
            EXPECT_TRUE(log.Records().empty());
        // Closed before removal because some platforms do not delete an open file. It is removed
        // here already since its nominal size is about 4 GB.
        m_Manager->CloseFile(path.c_str(), true);
        std::filesystem::remove(path);
    }
}

TEST_F(PersistentManagerTest, BuiltinResourceFilesAreRecognisedInAnyCase)
{
    const std::string stored = WriteFile("resources", {{1, 10}});
    struct Case
    {
        const char* registered;
        uint32_t hideFlags;
    };
    // The first two names are recognised whatever their case; the third also lies in the library
    // folder and shows that the folder alone is not enough.
    const Case cases[] = {{"Library/Nuvro Default Resources", 63}, {"LIBRARY/nuvro editor RESOURCES", 63}, {"library/other resources", 0}};
    for (const Case& test : cases)
    {
        // Sends the special name to the file written above, so a built-in path can be tested
        // without such a file existing. Recognition goes by the registered name and not by the
        // file behind it.
        m_Manager->SetPathRemap(test.registered, stored.c_str());
        Object* object = m_Manager->ReadObject(IDOf(test.registered, 1));
        ASSERT_NE(object, nullptr) << test.registered;
        EXPECT_EQ(object->GetHideFlags(), test.hideFlags) << test.registered;
        // The hide flags on the object and the read option on the file come from the same
        // recognition, so they must agree.
        EXPECT_EQ((m_Manager->FindSerializedFile(test.registered)->GetReadOptions() & kSerializedFileIsBuiltinResources) != 0, test.hideFlags != 0);
    }
    // Removing a remap sends the path back to the file system, where it does not exist.
    m_Manager->SetPathRemap("library/other RESOURCES", "");
    // The file opened through the remap is still open under this path. Without closing it, the
    // lookup would find it and not go back to the file system.
    m_Manager->CloseFile("library/other resources", false);
    EXPECT_EQ(m_Manager->FindSerializedFile("library/other resources"), nullptr);
}

TEST_F(PersistentManagerTest, CompanionImagesAreHeldAndHandedToTheFastRead)
{
    const std::string level = WriteFile("level", {{1, 10}});
    // Different sizes and fill bytes make the companions tell-apart: 12 bytes must show up as
    // image 0 and 34 as image 1.
    WriteBytes(level + ".resG", std::vector<uint8_t>(12, 1));
    WriteBytes(level + ".res", std::vector<uint8_t>(34, 2));
    WriteBytes(level + ".resS", std::vector<uint8_t>(56, 3));
    SerializedFile* file = m_Manager->FindSerializedFile(level.c_str());
    ASSERT_NE(file, nullptr);
    ASSERT_NE(file->GetResourceImage(0), nullptr);
    ASSERT_NE(file->GetResourceImage(1), nullptr);
    EXPECT_EQ(file->GetResourceImage(0)->GetSize(), 12u);
    EXPECT_EQ(file->GetResourceImage(1)->GetSize(), 34u);
    // A companion ending in .resS does exist, yet it is not held as an image, so the slot stays
    // null for the file and for the object.
    EXPECT_EQ(file->GetResourceImage(2), nullptr);
    TestAsset* object = static_cast<TestAsset*>(m_Manager->ReadObject(IDOf(level, 1)));
    ASSERT_NE(object, nullptr);
    // Compares addresses: the object receives the very image the file holds, not another one made
    // for the read.
    EXPECT_EQ(object->images[0], file->GetResourceImage(0));
    EXPECT_EQ(object->images[1], file->GetResourceImage(1));
    EXPECT_EQ(object->images[2], nullptr);
}

// Every object of a whole-file load is handed its file's companion images, whether the
// load opens the file or finds it open.
TEST_F(PersistentManagerTest, EveryObjectOfAWholeFileLoadIsHandedTheCompanionImages)
{
    // The load may exchange the reader of a file that is already open, so both ways in are checked
    // for still passing on the images.
    for (bool openBefore : {false, true})
    {
        const std::string level = WriteFile(openBefore ? "open" : "closed", {{1, 10}, {2, 20}, {3, 30}});
        WriteBytes(level + ".resG", std::vector<uint8_t>(12, 1));
        WriteBytes(level + ".res", std::vector<uint8_t>(34, 2));
        if (openBefore)
        {
            ASSERT_NE(m_Manager->FindSerializedFile(level.c_str()), nullptr);
        }
        ASSERT_TRUE(m_Manager->LoadFileCompletelyAndIntegrate(level.c_str())) << openBefore;
        SerializedFile* file = m_Manager->FindSerializedFile(level.c_str());
        ASSERT_NE(file, nullptr);
        ASSERT_NE(file->GetResourceImage(0), nullptr);
        for (int64_t pathID : {1, 2, 3})
        {
            // Goes through all three objects, since a check of the first alone would not notice
            // images that are handed over just once per file.
            TestAsset* object = Registered(IDOf(level, pathID));
            ASSERT_NE(object, nullptr) << openBefore << pathID;
            EXPECT_EQ(object->images[0], file->GetResourceImage(0)) << openBefore << pathID;
            EXPECT_EQ(object->images[1], file->GetResourceImage(1)) << openBefore << pathID;
            EXPECT_EQ(object->images[2], nullptr) << openBefore << pathID;
        }
    }
}

TEST_F(PersistentManagerTest, UnloadingUnusedFilesKeepsLoadedObjectsAndReopensOnDemand)
{
    {
        LogCapture log;
        m_Manager->UnloadUnusedFiles();
        EXPECT_EQ(log.ConsoleText(), "Unloading 0 Unused Serialized files (Serialized files now loaded: 0)\n");
    }
    const std::string first = WriteFile("first", {{1, 10}, {2, 20}});
    const std::string second = WriteFile("second", {{1, 30}});
    TestAsset* loaded = static_cast<TestAsset*>(m_Manager->ReadObject(IDOf(first, 1)));
    ASSERT_NE(loaded, nullptr);
    // The lookup opens the second file and the keep flag then protects it. The first file is open
    // too, from the read above, but has no flag.
    m_Manager->FindSerializedFile(second.c_str())->SetKeepFlag(1, true);
    {
        LogCapture log;
        m_Manager->UnloadUnusedFiles();
        EXPECT_EQ(log.ConsoleText(), "Unloading 1 Unused Serialized files (Serialized files now loaded: 1)\n");
    }
    // Unloading closed the file and left the object made from it registered. The next read opens
    // the file again under the same IDs.
    EXPECT_EQ(Registered(IDOf(first, 1)), loaded);
    TestAsset* other = static_cast<TestAsset*>(m_Manager->ReadObject(IDOf(first, 2)));
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->value, 20);
}

TEST_F(PersistentManagerTest, ReloadFromDiskRestoresTheStoredState)
{
    const std::string level = WriteFile("level", {{1, 10}});
    TestAsset* loaded = static_cast<TestAsset*>(m_Manager->ReadObject(IDOf(level, 1)));
    ASSERT_NE(loaded, nullptr);
    // A change in memory that the reload must overwrite with the stored 10.
    loaded->value = 99;
    EXPECT_TRUE(m_Manager->ReloadFromDisk(loaded));
    EXPECT_EQ(loaded->value, 10);
    // One entry from the first load and one from the reload, so the load callback runs again after
    // reading.
    EXPECT_EQ(loaded->loadedModes.size(), 2u);

    // Made in memory with no stored counterpart, so there is nothing to reload from. The message
    // carries its instance ID so that it can be traced to the object.
    TestAsset* runtime = NewObject<TestAsset>();
    LogCapture log;
    EXPECT_FALSE(m_Manager->ReloadFromDisk(runtime));
    EXPECT_TRUE(log.Contains("Trying to reload asset from disk that is not stored on disk"));
    EXPECT_EQ(log.Records().back().instanceID, runtime->GetInstanceID());
    m_Manager->CloseFile(level.c_str(), false);
    // With the file closed and deleted, the object still knows where it was stored, but the reload
    // cannot open it. This gives the second message and not the first.
    std::filesystem::remove(level);
    EXPECT_FALSE(m_Manager->ReloadFromDisk(loaded));
    EXPECT_TRUE(log.Contains("Trying to reload asset but can't find object on disk"));
}

TEST_F(PersistentManagerTest, AReadThatRanOutOfTheObjectsBytesIsRememberedForTheObject)
{
    // Object 2 has 6 bytes: the value fits and the reference is cut after 2 of its 12 bytes. The
    // read therefore runs out after the value, which is why 20 is still expected.
    const std::string level = WriteFile("level", {{1, 10}, {2, 20, 0, 0, kAssetClassID, 6}});
    LogCapture log;
    ASSERT_TRUE(m_Manager->LoadFileCompletelyAndIntegrate(level.c_str()));
    EXPECT_TRUE(log.Contains("The file '" + level + "' is corrupted! Remove it and launch nuvro again!\n[Position out of bounds!]"));
    ASSERT_NE(Registered(IDOf(level, 2)), nullptr);
    EXPECT_EQ(Registered(IDOf(level, 2))->value, 20);
    EXPECT_TRUE(GetPersistentManager().DidReadRunOutOfBounds(IDOf(level, 2)));
    EXPECT_FALSE(GetPersistentManager().DidReadRunOutOfBounds(IDOf(level, 1)));
    // Path ID 3 is not in the file. An object that was not read has no failure recorded against
    // it.
    EXPECT_FALSE(GetPersistentManager().DidReadRunOutOfBounds(IDOf(level, 3)));

    // A complete read of the object clears it again.
    m_Manager->CloseFile(level.c_str(), false);
    // Replaces the file while it is closed, this time with all 16 bytes for object 2 and a new
    // value, so the reload reads a whole object.
    WriteFile("level", {{1, 10}, {2, 21}});
    EXPECT_TRUE(m_Manager->ReloadFromDisk(Registered(IDOf(level, 2))));
    EXPECT_EQ(Registered(IDOf(level, 2))->value, 21);
    EXPECT_FALSE(GetPersistentManager().DidReadRunOutOfBounds(IDOf(level, 2)));
}

// The objects of a whole-file load after a damaged one read whole: only the damaged one
// ran out of its bytes.
TEST_F(PersistentManagerTest, AnObjectAfterADamagedOneInAWholeFileLoadReadsWhole)
{
    // The damaged object stands first or in the middle, so a later object always follows it. The
    // sizes 6, 2 and 0 cut inside the reference, inside the value and before any data.
    const struct
    {
        const char* name;
        size_t damaged;
        size_t storedBytes;
    } tests[] = {
        {"first", 0, 6},
        {"middle", 1, 6},
        {"middleNoValue", 1, 2},
        {"middleEmpty", 1, 0},
    };
    for (const auto& test : tests)
    {
        std::vector<StoredObject> stored{{1, 10}, {2, 20}, {3, 30}};
        stored[test.damaged].storedBytes = test.storedBytes;
        const std::string level = WriteFile(test.name, stored);
        LogCapture log;
        ASSERT_TRUE(m_Manager->LoadFileCompletelyAndIntegrate(level.c_str())) << test.name;
        for (size_t i = 0; i < stored.size(); ++i)
        {
            const int32_t instanceID = IDOf(level, stored[i].pathID);
            ASSERT_NE(Registered(instanceID), nullptr) << test.name << i;
            const bool damaged = i == test.damaged;
            // Below 4 bytes the value itself cannot be read and comes out as 0; with 6 bytes it
            // survives. The other objects keep their own values, so one object's overrun does not
            // shift the next one's start.
            EXPECT_EQ(Registered(instanceID)->value, damaged && test.storedBytes < 4 ? 0 : stored[i].value) << test.name << i;
            EXPECT_EQ(GetPersistentManager().DidReadRunOutOfBounds(instanceID), damaged) << test.name << i;
        }
        // One message per load, even where both the value and the reference of the damaged object
        // fall outside its bytes.
        EXPECT_EQ(log.Count("The file '" + level + "' is corrupted! Remove it and launch nuvro again!\n[Position out of bounds!]"), 1) << test.name;
    }
}

TEST_F(PersistentManagerTest, ScriptedObjectsAreGivenTheirScriptWhenProduced)
{
    // Type 0 is the host, naming script type 0: path ID 9 of this file.
    SerializedFileWriter writer = MakeWriter({{1, 10}, {9, 0, 0, 0, kScriptClassID}}, {});
    // Type record 0 was created for the first object added, the host. The script type entry below
    // names local file 0 and path ID 9, the script stored in the same file.
    writer.types[0].scriptTypeIndex = 0;
    writer.scriptTypes.push_back({0, 9});
    const std::string path = Path("scripted");
    WriteBytes(path, writer.Write());

    // Static because the hook lambdas capture nothing. It outlives a single run of the test, so it
    // is emptied before use.
    static std::vector<std::pair<int32_t, Object*>> attached;
    attached.clear();
    LoadIntegrationHooks hosts;
    // Marks TestAsset as the class that can carry a script. Hosts are the objects the manager
    // hands to attachScript.
    hosts.isManagedObjectHostClass = [](const TypeRecord* type) { return type == TestAsset::GetTypeStatic(); };
    SetLoadIntegrationHooks(hosts);
    PersistentManagerScriptHooks hooks;
    hooks.isScript = [](Object* object) { return object->Is<TestScript>(); };
    hooks.attachScript = [](Object*, int32_t scriptID, Object* script) { attached.push_back({scriptID, script}); };
    SetPersistentManagerScriptHooks(hooks);

    // The script is loaded first, so the host finds it among the pending objects.
    const int64_t order[] = {9, 1};
    ASSERT_TRUE(m_Manager->LoadFileCompletely(path.c_str(), order, nullptr, 2, 0, nullptr, kPersistentLockNone));
    ASSERT_EQ(attached.size(), 1u);
    // The hook gets the script's instance ID as well as the object, and the object is the pending
    // one: the script is not registered at this point.
    EXPECT_EQ(attached[0].first, IDOf(path, 9));
    EXPECT_EQ(attached[0].second, m_Manager->GetCompletedPendingObject(IDOf(path, 9)));
    m_Manager->IntegrateAllPendingObjects();
}

TEST_F(PersistentManagerTest, AHostProducedBeforeItsScriptIsReadIsGivenTheScriptOnceItIs)
{
    // Object 2 names the host (1), which names the script (9) through the type table;
    // the load lists them so that the reference to the host is read before the script.
    SerializedFileWriter writer = MakeWriter({{1, 10}, {2, 20, 0, 1}, {9, 0, 0, 0, kScriptClassID}}, {});
    // Object 2 gets a type record of its own, naming no script.
    writer.types.push_back(writer.types[0]);
    // objects[1] is path ID 2. Its own type record was copied before record 0 is given a script
    // type on the next line; copying afterwards would make object 2 a scripted host too.
    writer.objects[1].type = uint32_t(writer.types.size() - 1);
    writer.types[0].scriptTypeIndex = 0;
    writer.scriptTypes.push_back({0, 9});

    struct Attached
    {
        int32_t hostID;
        int32_t scriptID;
        bool withScript;
        bool operator==(const Attached&) const = default;
    };
    // Static for the capture-free hook below and cleared in each pass, after the hooks are set and
    // before the load.
    static std::vector<Attached> attached;
    LoadIntegrationHooks hosts;
    hosts.isManagedObjectHostClass = [](const TypeRecord* type) { return type == TestAsset::GetTypeStatic(); };
    SetLoadIntegrationHooks(hosts);

    struct Case
    {
        const char* name;
        bool scriptClassKnown;
    };
    const Case cases[] = {
        // The script is read first, so the host finds it when it is produced.
        {"script assets are read before the other listed objects", true},
        // The host is produced without it, then given it as soon as it is read, before
        // its own read.
        {"the host waits for the script's read", false},
    };
    int fileNumber = 0;
    for (const Case& row : cases)
    {
        SCOPED_TRACE(row.name);
        const std::string path = Path(("waiting" + std::to_string(fileNumber++)).c_str());
        WriteBytes(path, writer.Write());
        PersistentManagerScriptHooks hooks;
        hooks.isScript = [](Object* object) { return object->Is<TestScript>(); };
        // Left unset in the second row. The manager then cannot tell from the class that object 9
        // is a script, so it does not move it ahead of the other listed objects.
        if (row.scriptClassKnown)
            hooks.isScriptClass = [](const TypeRecord* type) { return type == TestScript::GetTypeStatic(); };
        // Records whether a script was passed, since the hook can be called for a host with a
        // script ID but a null script.
        hooks.attachScript = [](Object* host, int32_t scriptID, Object* script) { attached.push_back({host->GetInstanceID(), scriptID, script != nullptr}); };
        SetPersistentManagerScriptHooks(hooks);
        attached.clear();

        // Reading object 2 first, with dependencies followed, produces host 1 before its own turn.
        // If the script is not moved forward, it is still unread at that moment.
        const int64_t order[] = {2, 9, 1};
        ASSERT_TRUE(m_Manager->LoadFileCompletely(path.c_str(), order, nullptr, 3, kLoadFileDependencies, nullptr, kPersistentLockNone));
        const int32_t host = IDOf(path, 1);
        const int32_t script = IDOf(path, 9);
        // With the class known there is one call that already has the script. Otherwise a call
        // without it comes first, and a second one follows when object 9 has been read.
        const std::vector<Attached> expected =
            row.scriptClassKnown ? std::vector<Attached>{{host, script, true}} : std::vector<Attached>{{host, script, false}, {host, script, true}};
        EXPECT_EQ(attached, expected);
        m_Manager->IntegrateAllPendingObjects();
        ASSERT_NE(Registered(IDOf(path, 2)), nullptr);
        EXPECT_EQ(Registered(IDOf(path, 2))->reference.GetInstanceID(), host);
        // However the script arrived, the host was still read in full afterwards.
        EXPECT_EQ(Registered(host)->value, 10);
    }
}

TEST_F(PersistentManagerTest, ALoadingThreadAndTheMainThreadShareTheManager)
{
    std::vector<StoredObject> objects;
    // Links the objects in a ring: object 1 refers to 2, and object 200 refers to 200 % 200 + 1 =
    // 1. References therefore point both forwards and backwards through the file.
    for (int64_t pathID = 1; pathID <= 200; ++pathID)
        objects.push_back({pathID, int32_t(pathID), 0, pathID % 200 + 1});
    const std::string batch = WriteFile("batch", objects);
    const std::string single = WriteFile("single", {{1, 7}});
    // Taken before the thread starts, so these IDs do not depend on how the two threads
    // interleave.
    const int32_t singleID = IDOf(single, 1);

    const int32_t firstOfBatch = IDOf(batch, 1);
    // Atomic because one thread writes it while the other polls it.
    std::atomic<bool> batchDone{false};
    std::thread loader([&] {
        m_Manager->LoadFileCompletely(batch.c_str(), nullptr, nullptr, -1, 0, nullptr, kPersistentLockNone);
        batchDone = true;
    });
    // The main thread's read waits for the batch when it needs the main mutex.
    Object* object = m_Manager->ReadObject(singleID);
    // Integrating object by object never waits on the loading thread.
    while (!batchDone)
    {
        // The attempt gives up at once if the lock is taken, so the loop keeps turning. The object
        // may not be pending yet, or may have been integrated in an earlier turn, so the call is
        // repeated in both situations.
        if (m_Manager->TryLockIntegration())
            m_Manager->IntegratePendingObject(firstOfBatch);
        std::this_thread::yield();
    }
    // Joined before any assertion that could leave the test early; destroying a thread that is
    // still joinable would end the process.
    loader.join();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(static_cast<TestAsset*>(object)->value, 7);
    // Integrates whatever the polling loop did not, which is at least the 199 objects it was not
    // asking for.
    m_Manager->IntegrateAllPendingObjects();
    for (int64_t pathID = 1; pathID <= 200; ++pathID)
    {
        TestAsset* asset = Registered(IDOf(batch, pathID));
        ASSERT_NE(asset, nullptr) << pathID;
        EXPECT_EQ(asset->reference.GetInstanceID(), IDOf(batch, pathID % 200 + 1));
    }
}
} // namespace
