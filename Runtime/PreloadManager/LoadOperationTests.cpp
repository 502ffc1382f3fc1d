#include "Runtime/PreloadManager/LoadOperation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/TestSupport/TestEnvironment.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/BaseClasses/ObjectModelTestFixture.h"
#include "Runtime/Concurrency/Semaphore.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Serialization/LoadIntegrationQueue.h"
#include "Runtime/Serialization/PathNamePersistentManager.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Serialization/SerializedFileWriter.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Misc/ResourceManager.h"

namespace
{
constexpr const char* kLoadTestEngineVersion = "9.9.9f9";
constexpr int32_t kPlainClassID = 100990;
constexpr int32_t kMeshClassID = 43;
constexpr int32_t kScriptClassID = 115;

// A clock that stands still except while an object's after-load hook runs.
uint64_t s_TestTicks = 0;
uint64_t s_TicksPerLoad = 0;
uint64_t TestTicks()
{
    return s_TestTicks;
}

template<int Tag>
class LoadTestAsset : public NamedObject
{
public:
    LoadTestAsset(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    void OnLoaded(int) override
    {
        s_Loaded.push_back(GetName());
        s_TestTicks += s_TicksPerLoad;
        if (s_Observer != nullptr)
            s_Observer(this);
    }
    void ReadFromStream(StreamReadTransfer& transfer) override
    {
        NamedObject::ReadFromStream(transfer);
        s_Read.push_back(GetName());
    }
    static inline std::vector<std::string> s_Loaded;
    static inline std::vector<std::string> s_Read;
    // Called from every after-load hook while set.
    static inline void (*s_Observer)(Object* object) = nullptr;
};
typedef LoadTestAsset<0> PlainAsset;
typedef LoadTestAsset<1> MeshAsset;
typedef LoadTestAsset<2> ScriptAsset;

struct Stored
{
    int64_t pathID;
    int32_t classID;
    const char* name;
};

void WriteAssetFile(const std::string& path, const std::vector<Stored>& objects)
{
    SerializedFileWriter writer;
    writer.typeTreesEnabled = false;
    writer.engineVersion = kLoadTestEngineVersion;
    for (const Stored& stored : objects)
    {
        const int32_t length = int32_t(std::strlen(stored.name));
        std::vector<uint8_t> data(4 + ((size_t(length) + 3) & ~size_t(3)), 0);
        std::memcpy(data.data(), &length, 4);
        std::memcpy(data.data() + 4, stored.name, size_t(length));
        writer.AddObject(stored.pathID, stored.classID, std::move(data));
    }
    const std::vector<uint8_t> bytes = writer.Write();
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Fences the tests hold closed: an object named "fenced ..." waits for s_FenceOpen.
bool s_FenceOpen = false;
int s_FenceRecord = 0;
bool FenceOfNamedObjects(Object* object, const void*& record, uint64_t& value)
{
    if (std::strncmp(object->GetName(), "fenced", 6) != 0)
        return false;
    record = &s_FenceRecord;
    value = 7;
    return true;
}
bool IsFenceOpen(const void* record, uint64_t value)
{
    return record == &s_FenceRecord && value == 7 && s_FenceOpen;
}
void YieldInsteadOfSleeping(double)
{
    Thread::YieldProcessor();
}

class LoadOperationTest : public ObjectModelTest
{
protected:
    void RegisterTestClasses() override
    {
        const TypeRecord* base = NamedObject::GetTypeStatic();
        RegisterObjectClass({&PlainAsset::s_Type, base, "PlainAsset", "", "Core", kPlainClassID, sizeof(PlainAsset), &ProduceObjectOfType<PlainAsset>});
        RegisterObjectClass({&MeshAsset::s_Type, base, "Mesh", "", "Core", kMeshClassID, sizeof(MeshAsset), &ProduceObjectOfType<MeshAsset>});
        RegisterObjectClass({&ScriptAsset::s_Type, base, "NovaScript", "", "Core", kScriptClassID, sizeof(ScriptAsset), &ProduceObjectOfType<ScriptAsset>});
        RegisterResourceManagerClass();
    }
    void SetUp() override
    {
        ObjectModelTest::SetUp();
        CreateGlobalFileSystem();
        InitAsyncReadManager();
        SetSerializedFileEngineVersion(kLoadTestEngineVersion);
        m_Folder = TestEnvironment::MakeTempFolder("load");
        InitPersistentManager();
        m_Manager = GetPathNamePersistentManager();
        PlainAsset::s_Loaded.clear();
        MeshAsset::s_Loaded.clear();
        PlainAsset::s_Read.clear();
        s_FenceOpen = false;
        PreloadManagerHooks hooks;
        hooks.sleep = &YieldInsteadOfSleeping;
        SetPreloadManagerHooks(hooks);
    }
    void TearDown() override
    {
        DestroyPreloadManager();
        SetPreloadManagerHooks(PreloadManagerHooks());
        SetLoadOperationUploadHooks(LoadOperationUploadHooks());
        CleanupPersistentManager();
        dynamic_array<Object*> live(kMemTempAlloc);
        Object::FindAllDerivedObjects(Object::GetTypeStatic(), live, false);
        for (Object* object : live)
            Object::DestroyNoLock(object);
        SetSerializedFileEngineVersion(nullptr);
        CleanupAsyncReadManager();
        DestroyGlobalFileSystem();
        ObjectModelTest::TearDown();
    }
    std::string Write(const char* name, const std::vector<Stored>& objects)
    {
        const std::string path = m_Folder + "/" + name;
        WriteAssetFile(path, objects);
        return path;
    }
    // The preload manager reads its clock from TestTicks (on) or from the system again (off),
    // keeping its other hooks.
    static void CountTestTicks(bool on)
    {
        PreloadManagerHooks hooks = GetPreloadManagerHooks();
        hooks.ticks = on ? &TestTicks : nullptr;
        SetPreloadManagerHooks(hooks);
    }
    int32_t IDOf(const std::string& path, int64_t pathID) { return m_Manager->GetInstanceIDFromPathAndPathID(path.c_str(), pathID); }
    // The instance IDs of path IDs 1 to count of the file.
    std::vector<int32_t> IDsOf(const std::string& path, int count)
    {
        std::vector<int32_t> ids;
        for (int i = 0; i < count; ++i)
            ids.push_back(IDOf(path, i + 1));
        return ids;
    }
    // A written file of plain objects at path IDs 1 to count, named prefix and their index.
    struct PlainFile
    {
        std::string path;
        // In path ID order.
        std::vector<std::string> names;
    };
    PlainFile WritePlain(const std::string& name, int count, const char* prefix = "object ")
    {
        PlainFile file;
        for (int i = 0; i < count; ++i)
            file.names.push_back(prefix + std::to_string(i));
        std::vector<Stored> stored;
        for (int i = 0; i < count; ++i)
            stored.push_back({i + 1, kPlainClassID, file.names[size_t(i)].c_str()});
        file.path = Write(name.c_str(), stored);
        return file;
    }
    // A load of the listed objects whose background part ran on this thread.
    LoadOperation* Loaded(const std::vector<int32_t>& instanceIDs)
    {
        LoadOperation* operation = NewAsyncOperation<LoadOperation>(kMemFile);
        operation->GetObjectList().assign(instanceIDs.begin(), instanceIDs.end());
        operation->LoadOnPreloadThread();
        return operation;
    }
    static std::vector<std::string> AllLoaded()
    {
        std::vector<std::string> all = PlainAsset::s_Loaded;
        all.insert(all.end(), MeshAsset::s_Loaded.begin(), MeshAsset::s_Loaded.end());
        return all;
    }

    std::string m_Folder;
    PathNamePersistentManager* m_Manager = nullptr;
};

TEST_F(LoadOperationTest, StepsIntegrateEarlyClassesFirstAndEachObjectOnce)
{
    const std::string file = Write("assets", {{1, kPlainClassID, "plain"}, {2, kMeshClassID, "mesh"}, {3, kPlainClassID, "other"}});
    LoadOperation* operation = Loaded({IDOf(file, 1), IDOf(file, 2), IDOf(file, 3)});
    EXPECT_EQ(operation->GetProgress(), 1.0f);
    EXPECT_TRUE(operation->GetObjectList().empty());
    // Nothing is registered before a step integrates it.
    EXPECT_EQ(Object::IDToPointer(IDOf(file, 1)), nullptr);

    // A budget of 0 integrates nothing.
    EXPECT_FALSE(operation->IntegrateStep(0));
    EXPECT_TRUE(AllLoaded().empty());

    EXPECT_TRUE(operation->IntegrateStep(1000));
    // The mesh was queued as soon as it was read (and again with the rest): woken once, first.
    EXPECT_EQ(MeshAsset::s_Loaded, std::vector<std::string>{"mesh"});
    // The order within one integration group is left open.
    std::vector<std::string> plain = PlainAsset::s_Loaded;
    std::sort(plain.begin(), plain.end());
    EXPECT_EQ(plain, (std::vector<std::string>{"other", "plain"}));
    for (int64_t pathID : {1, 2, 3})
        EXPECT_NE(Object::IDToPointer(IDOf(file, pathID)), nullptr) << pathID;
    operation->FinishOnMainThread();
    operation->Release();
}

// Per hook: how many of the load's objects were registered when it ran.
std::vector<int32_t> s_WatchedIDs;
std::vector<size_t> s_RegisteredAtHook;
void CountRegisteredWatched(Object*)
{
    size_t registered = 0;
    for (int32_t id : s_WatchedIDs)
        registered += Object::IDToPointer(id) != nullptr ? 1 : 0;
    s_RegisteredAtHook.push_back(registered);
}

TEST_F(LoadOperationTest, EachHookSeesTheObjectsIntegratedBeforeItAndNoLaterOne)
{
    // More objects than a step looks ahead in the ready queue, with meshes queued twice
    // (early, and again with the rest).
    std::vector<std::string> names;
    for (int i = 0; i < 40; ++i)
        names.push_back("object " + std::to_string(i));
    std::vector<Stored> stored;
    for (int i = 0; i < 40; ++i)
        stored.push_back({i + 1, i % 5 == 0 ? kMeshClassID : kPlainClassID, names[size_t(i)].c_str()});
    const std::string file = Write("run", stored);
    s_WatchedIDs.clear();
    for (int i = 0; i < 40; ++i)
        s_WatchedIDs.push_back(IDOf(file, i + 1));
    LoadOperation* operation = Loaded(s_WatchedIDs);
    s_RegisteredAtHook.clear();
    PlainAsset::s_Observer = &CountRegisteredWatched;
    MeshAsset::s_Observer = &CountRegisteredWatched;
    const bool done = operation->IntegrateStep(1000);
    PlainAsset::s_Observer = nullptr;
    MeshAsset::s_Observer = nullptr;
    EXPECT_TRUE(done);
    std::vector<size_t> expected;
    for (size_t i = 1; i <= 40; ++i)
        expected.push_back(i);
    EXPECT_EQ(s_RegisteredAtHook, expected);
    EXPECT_EQ(m_Manager->GetPendingObjectCount(), 0u);
    operation->FinishOnMainThread();
    operation->Release();
}

// What one hook does with the objects of the load (by their places in the ready queue) while
// the step is between its readings of a standing clock, so that the objects after it are
// partly taken into the step's run and partly still queued.
constexpr int kHookedLoadSize = 40;
constexpr int kActingIndex = 4;
// In the order of the ready queue.
std::vector<int32_t> s_HookedIDs;
std::string s_ActingName;
PathNamePersistentManager* s_HookedManager = nullptr;
std::string s_HookedFile;
LoadOperation* s_HookedOperation = nullptr;
void (*s_HookAction)() = nullptr;
// What the lookups found in the acting hook, per object: found as loading, registered,
// completed and pending; on this thread and on another one.
std::vector<std::string> s_FoundInHook;
std::vector<std::string> s_FoundFromAnotherThread;
size_t s_PendingInHook = 0;
void ActAtOneHook(Object* object)
{
    if (object->GetName() != s_ActingName || s_HookAction == nullptr)
        return;
    void (*action)() = s_HookAction;
    s_HookAction = nullptr;
    action();
}
std::vector<std::string> LookUpEveryObjectHere()
{
    std::vector<std::string> all;
    for (int32_t id : s_HookedIDs)
    {
        Object* loading = s_HookedManager->FindLoadingObject(id);
        Object* registered = Object::IDToPointer(id);
        Object* completed = s_HookedManager->GetCompletedPendingObject(id);
        std::string found;
        found += loading != nullptr ? 'l' : '-';
        found += registered != nullptr && registered == loading ? 'r' : '-';
        found += completed != nullptr && completed == loading ? 'c' : '-';
        all.push_back(found);
    }
    return all;
}
void LookUpEveryObject()
{
    s_FoundInHook = LookUpEveryObjectHere();
    std::thread other([] { s_FoundFromAnotherThread = LookUpEveryObjectHere(); });
    other.join();
    s_PendingInHook = s_HookedManager->GetPendingObjectCount();
}
// The objects after the acting one are read already, so their lookups never need the file.
void LookUpEveryObjectWithTheFileGone()
{
    s_HookedManager->CloseFile(s_HookedFile.c_str(), false);
    std::remove(s_HookedFile.c_str());
    LookUpEveryObject();
}
void ReadALaterObject()
{
    EXPECT_NE(s_HookedManager->ReadObject(s_HookedIDs[6]), nullptr);
}
void IntegrateEverythingPending()
{
    s_HookedManager->IntegrateAllPendingObjects();
}
void StepTheSameOperation()
{
    EXPECT_TRUE(s_HookedOperation->IntegrateStep(1000));
}
void ExtractTwoLaterObjects()
{
    const int32_t ids[] = {s_HookedIDs[6], s_HookedIDs[20]};
    LoadIntegrationQueue queue(kMemTempAlloc);
    s_HookedManager->ExtractPendingObjects(ids, 2, queue, kPersistentLockNone);
    s_HookedManager->RegisterExtractedObjects(queue);
    queue.IntegrateAll(kActivateAwakeFromLoad);
}
// Another thread cannot take an object from the step's run, which registers it without the
// lock: it takes only what is still in the table.
void ExtractTwoLaterObjectsOnAnotherThread()
{
    const int32_t ids[] = {s_HookedIDs[6], s_HookedIDs[20]};
    LoadIntegrationQueue queue(kMemTempAlloc);
    std::thread other([&] { s_HookedManager->ExtractPendingObjects(ids, 2, queue, kPersistentLockNone); });
    other.join();
    s_HookedManager->RegisterExtractedObjects(queue);
    queue.IntegrateAll(kActivateAwakeFromLoad);
}

TEST_F(LoadOperationTest, LaterObjectsOfAStepAreFoundPendingAndTakenOnceByWhicheverPathComesFirst)
{
    std::vector<int> upToActing, afterActing;
    for (int i = 0; i <= kActingIndex; ++i)
        upToActing.push_back(i);
    const auto join = [](std::vector<int> first, const std::vector<int>& second) {
        first.insert(first.end(), second.begin(), second.end());
        return first;
    };
    const auto range = [](int from, int to) {
        std::vector<int> indices;
        for (int i = from; i < to; ++i)
            indices.push_back(i);
        return indices;
    };
    struct Case
    {
        const char* name;
        void (*action)();
        std::vector<int> hookOrder;
        // The objects after the acting one in instance-ID order instead.
        bool restInIDOrder;
        bool looksUp = false;
        // The two objects after the acting one are integrated by a queue, in instance-ID order.
        bool nextTwoInIDOrder = false;
    };
    const Case cases[] = {
        {"lookups", &LookUpEveryObject, range(0, kHookedLoadSize), false, true},
        {"lookups with the file gone", &LookUpEveryObjectWithTheFileGone, range(0, kHookedLoadSize), false, true},
        // Read at once, with its hook; the step then leaves it.
        {"read", &ReadALaterObject, join(join(upToActing, {6, 5}), range(7, kHookedLoadSize)), false},
        {"integrate all", &IntegrateEverythingPending, range(0, kHookedLoadSize), true},
        {"step again", &StepTheSameOperation, range(0, kHookedLoadSize), false},
        {"extract", &ExtractTwoLaterObjects, join(join(join(upToActing, {6, 20, 5}), range(7, 20)), range(21, kHookedLoadSize)), false, false, true},
        // The acting hook's run is the queue's fourth to seventh objects.
        {"extract on another thread", &ExtractTwoLaterObjectsOnAnotherThread, join(join(join(upToActing, {20}), range(5, 20)), range(21, kHookedLoadSize)), false},
    };
    // Every object was found as loading: those before the acting hook and itself registered,
    // the later ones completed and pending.
    std::vector<std::string> foundExpected;
    for (int i = 0; i < kHookedLoadSize; ++i)
        foundExpected.push_back(i <= kActingIndex ? "lr-" : "l-c");
    CountTestTicks(true);
    s_TicksPerLoad = 0;
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        const PlainFile written = WritePlain(std::string("hooked ") + test.name, kHookedLoadSize);
        const std::string& file = written.path;
        const std::vector<std::string>& names = written.names;
        const std::vector<int32_t> ids = IDsOf(file, kHookedLoadSize);
        LoadOperation* operation = Loaded(ids);
        // The order the load queued its objects in, and their names in it.
        s_HookedIDs.clear();
        m_Manager->CollectPendingInstanceIDs(s_HookedIDs, kPersistentLockNone);
        ASSERT_EQ(s_HookedIDs.size(), size_t(kHookedLoadSize));
        std::vector<std::string> queued;
        for (int32_t id : s_HookedIDs)
            queued.push_back(names[size_t(std::find(ids.begin(), ids.end(), id) - ids.begin())]);
        s_ActingName = queued[kActingIndex];
        s_HookedManager = m_Manager;
        s_HookedFile = file;
        s_HookedOperation = operation;
        s_FoundInHook.clear();
        s_FoundFromAnotherThread.clear();
        s_PendingInHook = 0;
        s_HookAction = test.action;
        PlainAsset::s_Loaded.clear();
        PlainAsset::s_Observer = &ActAtOneHook;
        EXPECT_TRUE(operation->IntegrateStep(1000));
        PlainAsset::s_Observer = nullptr;
        EXPECT_EQ(s_HookAction, nullptr);
        std::vector<int> hookOrder = test.hookOrder;
        if (test.restInIDOrder)
            std::sort(hookOrder.begin() + kActingIndex + 1, hookOrder.end(), [](int a, int b) { return s_HookedIDs[size_t(a)] < s_HookedIDs[size_t(b)]; });
        if (test.nextTwoInIDOrder)
            std::sort(hookOrder.begin() + kActingIndex + 1, hookOrder.begin() + kActingIndex + 3,
                      [](int a, int b) { return s_HookedIDs[size_t(a)] < s_HookedIDs[size_t(b)]; });
        std::vector<std::string> expected;
        for (int index : hookOrder)
            expected.push_back(queued[size_t(index)]);
        EXPECT_EQ(PlainAsset::s_Loaded, expected);
        for (int32_t id : s_HookedIDs)
            EXPECT_NE(Object::IDToPointer(id), nullptr) << id;
        EXPECT_EQ(m_Manager->GetPendingObjectCount(), 0u);
        if (test.looksUp)
        {
            EXPECT_EQ(s_FoundInHook, foundExpected);
            EXPECT_EQ(s_FoundFromAnotherThread, foundExpected);
            EXPECT_EQ(s_PendingInHook, size_t(kHookedLoadSize - kActingIndex - 1));
        }
        operation->FinishOnMainThread();
        operation->Release();
    }
    CountTestTicks(false);
}

// The ready queue remembers where each object was when it was queued; objects taken and
// destroyed by another path meanwhile are skipped, and all the others still integrate
// once each.
TEST_F(LoadOperationTest, ObjectsTakenAndDestroyedBeforeTheStepAreSkipped)
{
    const PlainFile written = WritePlain("taken", 30);
    const std::vector<std::string>& names = written.names;
    const std::vector<int32_t> ids = IDsOf(written.path, 30);
    LoadOperation* operation = Loaded(ids);
    // Indices into the load: the first, a run within the look-ahead distance, the last.
    const std::vector<int> taken{0, 9, 10, 11, 12, 13, 29};
    std::vector<int32_t> takenIDs;
    for (int index : taken)
        takenIDs.push_back(ids[size_t(index)]);
    LoadIntegrationQueue queue(kMemTempAlloc);
    m_Manager->ExtractPendingObjects(takenIDs.data(), takenIDs.size(), queue, kPersistentLockNone);
    m_Manager->RegisterExtractedObjects(queue);
    for (int32_t id : takenIDs)
    {
        Object* object = Object::IDToPointer(id);
        ASSERT_NE(object, nullptr) << id;
        Object::DestroyNoLock(object);
    }
    // Memory of the destroyed objects is handed out again before the step.
    std::vector<Object*> others;
    for (size_t i = 0; i < takenIDs.size(); ++i)
        others.push_back(Object::Produce(PlainAsset::GetTypeStatic(), PlainAsset::GetTypeStatic(), 0, kMemBaseObject, kCreateObjectDefault));
    PlainAsset::s_Loaded.clear();

    EXPECT_TRUE(operation->IntegrateStep(1000));
    std::vector<std::string> expected;
    for (int i = 0; i < 30; ++i)
        if (std::find(taken.begin(), taken.end(), i) == taken.end())
            expected.push_back(names[size_t(i)]);
    std::vector<std::string> loaded = PlainAsset::s_Loaded;
    std::sort(loaded.begin(), loaded.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(loaded, expected);
    for (size_t i = 0; i < ids.size(); ++i)
    {
        const bool wasTaken = std::find(taken.begin(), taken.end(), int(i)) != taken.end();
        EXPECT_EQ(Object::IDToPointer(ids[i]) == nullptr, wasTaken) << i;
    }
    EXPECT_EQ(m_Manager->GetPendingObjectCount(), 0u);
    for (Object* other : others)
        Object::DestroyNoLock(other);
    operation->FinishOnMainThread();
    operation->Release();
}

TEST_F(LoadOperationTest, AStepEndsOnceItsBudgetIsSpent)
{
    struct Case
    {
        int objectCount;
        uint64_t millisecondsPerObject;
        int budgetMs;
        size_t integratedInFirstStep;
    };
    const Case cases[] = {
        {100, 0, 1, 100}, // quick objects all fit, however many
        {6, 2, 5, 3},     // the third object ends past the budget
        {3, 10, 1, 1},    // a slow first object ends the step alone
        {3, 10, 0, 0},
    };
    for (const Case& test : cases)
    {
        const PlainFile written = WritePlain("budget" + std::to_string(test.objectCount) + "-" + std::to_string(test.budgetMs), test.objectCount);
        LoadOperation* operation = Loaded(IDsOf(written.path, test.objectCount));

        CountTestTicks(true);
        s_TestTicks = 0;
        s_TicksPerLoad = test.millisecondsPerObject * 1000000u;
        PlainAsset::s_Loaded.clear();
        const bool done = operation->IntegrateStep(test.budgetMs);
        EXPECT_EQ(PlainAsset::s_Loaded.size(), test.integratedInFirstStep) << test.objectCount << " objects, budget " << test.budgetMs;
        EXPECT_EQ(done, test.integratedInFirstStep == size_t(test.objectCount));
        s_TicksPerLoad = 0;
        EXPECT_TRUE(operation->IntegrateStep(1000));
        EXPECT_EQ(PlainAsset::s_Loaded.size(), size_t(test.objectCount));
        CountTestTicks(false);
        operation->FinishOnMainThread();
        operation->Release();
    }
}

// A step leaves the entries of the objects it integrates in the pending table until another
// path reads it; every reader still finds exactly the objects not integrated yet, whether the
// step empties the table, ends early or leaves other pending objects behind.
TEST_F(LoadOperationTest, ReadersAfterAStepFindExactlyTheObjectsNotIntegrated)
{
    struct Case
    {
        const char* name;
        // Objects of the file read into the pending table by no load operation.
        int otherCount;
        uint64_t ticksPerObject;
        int budgetMs;
        // The load names its first object again after all the others.
        bool firstNamedTwice;
        // Objects of another file read after the step, enough to make the table grow.
        int laterCount;
    };
    const Case cases[] = {
        {"the step empties the table", 0, 0, 1000, false, 0},
        {"other pending objects stay pending", 5, 0, 1000, false, 0},
        {"a step ended early", 0, 20000, 1, false, 0},
        {"a step ended early beside other pending objects", 3, 12000, 1, false, 0},
        {"an object named twice", 0, 0, 1000, true, 0},
        {"a file read after a step ended early beside other pending objects", 3, 12000, 1, false, 300},
    };
    constexpr int kCount = 90;
    CountTestTicks(true);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        const PlainFile written = WritePlain(test.name, kCount + test.otherCount);
        const std::string& file = written.path;
        const std::vector<std::string>& names = written.names;
        const std::vector<int32_t> ids = IDsOf(file, kCount);
        std::vector<int32_t> otherIDs;
        for (int i = kCount; i < kCount + test.otherCount; ++i)
            otherIDs.push_back(IDOf(file, i + 1));
        std::vector<int32_t> listed = ids;
        if (test.firstNamedTwice)
            listed.push_back(ids[0]);
        LoadOperation* operation = Loaded(listed);
        if (test.otherCount != 0)
        {
            std::vector<int64_t> otherPathIDs;
            for (int i = kCount; i < kCount + test.otherCount; ++i)
                otherPathIDs.push_back(i + 1);
            std::vector<int32_t> read(otherPathIDs.size());
            ASSERT_TRUE(m_Manager->LoadFileCompletely(file.c_str(), otherPathIDs.data(), read.data(), test.otherCount, 0, nullptr, kPersistentLockNone));
        }
        s_TestTicks = 0;
        s_TicksPerLoad = test.ticksPerObject;
        PlainAsset::s_Loaded.clear();
        const bool done = operation->IntegrateStep(test.budgetMs);
        s_TicksPerLoad = 0;
        EXPECT_EQ(done, test.ticksPerObject == 0);

        // Each object's hook ran once, and the pending ones are exactly those whose hook has not.
        std::vector<std::string> loaded = PlainAsset::s_Loaded;
        std::sort(loaded.begin(), loaded.end());
        EXPECT_EQ(std::adjacent_find(loaded.begin(), loaded.end()), loaded.end());
        std::vector<int32_t> expectedPending = otherIDs;
        for (int i = 0; i < kCount; ++i)
        {
            const bool hooked = std::binary_search(loaded.begin(), loaded.end(), names[size_t(i)]);
            EXPECT_EQ(Object::IDToPointer(ids[size_t(i)]) != nullptr, hooked) << i;
            if (!hooked)
                expectedPending.push_back(ids[size_t(i)]);
        }
        EXPECT_EQ(done, expectedPending.size() == otherIDs.size());
        if (test.laterCount != 0)
        {
            const PlainFile later = WritePlain(std::string(test.name) + " later", test.laterCount, "later ");
            ASSERT_TRUE(m_Manager->LoadFileCompletely(later.path.c_str(), nullptr, nullptr, -1, 0, nullptr, kPersistentLockNone));
            const std::vector<int32_t> laterIDs = IDsOf(later.path, test.laterCount);
            otherIDs.insert(otherIDs.end(), laterIDs.begin(), laterIDs.end());
            expectedPending.insert(expectedPending.end(), laterIDs.begin(), laterIDs.end());
        }
        std::vector<int32_t> pending;
        m_Manager->CollectPendingInstanceIDs(pending, kPersistentLockNone);
        std::sort(pending.begin(), pending.end());
        std::sort(expectedPending.begin(), expectedPending.end());
        EXPECT_EQ(pending, expectedPending);
        EXPECT_EQ(m_Manager->GetPendingObjectCount(), expectedPending.size());
        for (int32_t id : expectedPending)
            EXPECT_NE(m_Manager->GetCompletedPendingObject(id), nullptr) << id;

        // What is left integrates once each, by the step or by the path that takes everything.
        EXPECT_TRUE(operation->IntegrateStep(1000));
        m_Manager->IntegrateAllPendingObjects();
        EXPECT_EQ(PlainAsset::s_Loaded.size(), size_t(kCount + test.otherCount + test.laterCount));
        EXPECT_EQ(m_Manager->GetPendingObjectCount(), 0u);
        for (int32_t id : otherIDs)
            EXPECT_NE(Object::IDToPointer(id), nullptr) << id;
        operation->FinishOnMainThread();
        operation->Release();
    }
    CountTestTicks(false);
}

// The manager frees the objects still pending when it goes, and no object a step integrated:
// their entries may still be in its table, waiting for the next reader to erase them.
TEST_F(LoadOperationTest, DestroyingTheManagerAfterAStepFreesOnlyTheObjectsNotIntegrated)
{
    struct Case
    {
        const char* name;
        // Objects of the file read into the pending table by no load operation.
        int otherCount;
        uint64_t ticksPerObject;
    };
    const Case cases[] = {
        {"a step that integrated its whole load beside other pending objects", 4, 0},
        {"a step ended early by its budget", 0, 20000},
    };
    constexpr int kCount = 90;
    CountTestTicks(true);
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        InitPersistentManager();
        m_Manager = GetPathNamePersistentManager();
        const PlainFile written = WritePlain(test.name, kCount + test.otherCount);
        const std::string& file = written.path;
        LoadOperation* operation = Loaded(IDsOf(written.path, kCount));
        std::vector<int64_t> otherPathIDs;
        for (int i = kCount; i < kCount + test.otherCount; ++i)
            otherPathIDs.push_back(i + 1);
        std::vector<int32_t> otherIDs(otherPathIDs.size());
        if (test.otherCount != 0)
        {
            ASSERT_TRUE(m_Manager->LoadFileCompletely(file.c_str(), otherPathIDs.data(), otherIDs.data(), test.otherCount, 0, nullptr, kPersistentLockNone));
        }
        s_TestTicks = 0;
        s_TicksPerLoad = test.ticksPerObject;
        PlainAsset::s_Loaded.clear();
        operation->IntegrateStep(1);
        s_TicksPerLoad = 0;
        const size_t integrated = PlainAsset::s_Loaded.size();
        ASSERT_GT(integrated, 0u);
        ASSERT_LT(integrated, size_t(kCount + test.otherCount));
        operation->FinishOnMainThread();
        operation->Release();

        CleanupPersistentManager();
        m_Manager = nullptr;
        dynamic_array<Object*> live(kMemTempAlloc);
        Object::FindAllDerivedObjects(PlainAsset::GetTypeStatic(), live, false);
        std::vector<std::string> left;
        for (Object* object : live)
            left.push_back(object->GetName());
        std::vector<std::string> loaded = PlainAsset::s_Loaded;
        std::sort(left.begin(), left.end());
        std::sort(loaded.begin(), loaded.end());
        EXPECT_EQ(left, loaded);
        for (Object* object : live)
            Object::DestroyNoLock(object);
    }
    CountTestTicks(false);
    InitPersistentManager();
    m_Manager = GetPathNamePersistentManager();
}

TEST_F(LoadOperationTest, AnUnpassedFenceEndsTheStepAndHoldsBackWhatFollows)
{
    LoadOperationUploadHooks hooks;
    hooks.getUploadFence = &FenceOfNamedObjects;
    hooks.hasFencePassed = &IsFenceOpen;
    SetLoadOperationUploadHooks(hooks);
    const std::string file = Write("assets", {{1, kMeshClassID, "fenced mesh"}, {2, kPlainClassID, "plain"}});
    LoadOperation* operation = Loaded({IDOf(file, 1), IDOf(file, 2)});
    for (int step = 0; step < 3; ++step)
        EXPECT_FALSE(operation->IntegrateStep(1000)) << step;
    EXPECT_TRUE(AllLoaded().empty());
    s_FenceOpen = true;
    EXPECT_TRUE(operation->IntegrateStep(1000));
    EXPECT_EQ(MeshAsset::s_Loaded, std::vector<std::string>{"fenced mesh"});
    EXPECT_EQ(PlainAsset::s_Loaded, std::vector<std::string>{"plain"});
    operation->Release();
}

TEST_F(LoadOperationTest, AFailedTryLockEndsTheStepWithoutWaiting)
{
    const std::string file = Write("assets", {{1, kPlainClassID, "plain"}});
    LoadOperation* operation = Loaded({IDOf(file, 1)});
    Semaphore locked;
    Semaphore release;
    std::thread holder([&] {
        ASSERT_TRUE(m_Manager->TryLockIntegration());
        locked.Signal();
        release.Wait();
        // Integrating nothing releases the lock.
        m_Manager->IntegratePendingObject(0);
    });
    locked.Wait();
    EXPECT_FALSE(operation->IntegrateStep(1000));
    EXPECT_TRUE(AllLoaded().empty());
    release.Signal();
    holder.join();
    EXPECT_TRUE(operation->IntegrateStep(1000));
    EXPECT_EQ(PlainAsset::s_Loaded, std::vector<std::string>{"plain"});
    operation->Release();
}

TEST_F(LoadOperationTest, SortingForLoadingPutsScriptsFirstThenFileThenLocalIdentifier)
{
    const std::string first = Write("first", {{5, kPlainClassID, "a"}, {2, kScriptClassID, "s"}, {9, kMeshClassID, "m"}});
    const std::string second = Write("second", {{1, kPlainClassID, "b"}, {3, kScriptClassID, "t"}});
    // Registering the second file's path first gives it the lower file index.
    const int32_t b = IDOf(second, 1);
    const int32_t t = IDOf(second, 3);
    const int32_t a = IDOf(first, 5);
    const int32_t s = IDOf(first, 2);
    const int32_t m = IDOf(first, 9);
    // The files' classes are only known once they are open.
    ASSERT_NE(m_Manager->FindSerializedFile(first.c_str()), nullptr);
    ASSERT_NE(m_Manager->FindSerializedFile(second.c_str()), nullptr);
    struct Case
    {
        std::vector<int32_t> input;
        bool scriptsOnly;
        std::vector<int32_t> expected;
    };
    const Case cases[] = {
        {{m, a, b, s, t}, false, {t, s, b, a, m}},
        {{m, a, b, s, t}, true, {t, s}},
        {{m, a, b}, true, {}},
        {{}, false, {}},
        // An ID the manager does not know has no class and no file.
        {{a, 999, t}, false, {t, 999, a}},
    };
    for (const Case& test : cases)
    {
        dynamic_array<int32_t> ids(test.input.begin(), test.input.end(), kMemTempAlloc);
        SortInstanceIDsForLoading(ids, test.scriptsOnly);
        EXPECT_EQ(std::vector<int32_t>(ids.begin(), ids.end()), test.expected);
    }
}
TEST_F(LoadOperationTest, AResourceLoadTakesItsEntriesWithTheirDependenciesOnceInFileOrder)
{
    const std::string file = Write("resources", {{1, kPlainClassID, "first"}, {2, kPlainClassID, "shared"}, {3, kPlainClassID, "second"},
                                                 {4, kPlainClassID, "third"}});
    const int32_t first = IDOf(file, 1), shared = IDOf(file, 2), second = IDOf(file, 3), third = IDOf(file, 4);
    ResourceManager* resources = NewObject<ResourceManager>();
    SetManagerInContext(kResourceManager, resources);
    // Listed against file order; both entries need the shared object.
    resources->AddResource("ui/second", PPtr<Object>(second));
    resources->AddResource("ui/first", PPtr<Object>(first));
    resources->AddResource("other", PPtr<Object>(third));
    dynamic_array<ResourceManager_Dependency> rows(kMemTempAlloc);
    for (int32_t owner : {first, second})
    {
        ResourceManager_Dependency row;
        row.m_Object = PPtr<Object>(owner);
        row.m_Dependencies.push_back(PPtr<Object>(shared));
        rows.push_back(row);
    }
    resources->SetDependentAssets(rows);

    struct Case
    {
        const char* path;
        std::vector<int32_t> listed;
    };
    const Case cases[] = {
        {"", {third, first, shared, second}},  // the container in key order
        {"UI/Second", {second, shared}},       // the key is the path lower-cased
        {"missing", {}},
    };
    for (const Case& test : cases)
    {
        LoadResourceOperation* operation = CreateLoadResourceOperation(test.path);
        EXPECT_EQ(std::vector<int32_t>(operation->GetObjectList().begin(), operation->GetObjectList().end()), test.listed) << test.path;
        EXPECT_FALSE(operation->GetKeepOrder());
        EXPECT_EQ(GetPreloadManager().GetPendingCount(), 1u);
        GetPreloadManager().CompleteAll();
        EXPECT_TRUE(operation->IsDone()) << test.path;
        EXPECT_EQ(operation->GetProgress(), 1.0f);
        operation->Release();
        // The list belongs to the preload thread once it runs: stopped, it takes nothing
        // before the next case has looked at its list.
        GetPreloadManager().Stop();
    }
    // The whole container was read in the order of the file, each object once.
    EXPECT_EQ(PlainAsset::s_Read, (std::vector<std::string>{"first", "shared", "second", "third"}));
    for (int32_t id : {first, shared, second, third})
        EXPECT_NE(Object::IDToPointer(id), nullptr) << id;
    SetManagerInContext(kResourceManager, nullptr);
    Object::DestroyPersistentAware(resources);
}
} // namespace
