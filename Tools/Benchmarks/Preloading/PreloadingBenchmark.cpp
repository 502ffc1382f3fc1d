// Three pairs, ours beside a plain form of the same work:
// - UpdatePreloading integrating a load of 10,000 objects (registering each and running
//   its after-load hook through the ready queue) beside a loop that registers the same
//   objects and runs the hook directly;
// - pushing and popping 10,000 IDs through the block queue beside a bounded ring;
// - GetResource over every built-in name beside std::lower_bound on a sorted vector.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <stdlib.h>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/NamedObject.h"
#include "Runtime/File/AsyncReadManager.h"
#include "Runtime/File/FileSystem.h"
#include "Runtime/Misc/BuiltinResourceRegistry.h"
#include "Runtime/PreloadManager/LoadOperation.h"
#include "Runtime/PreloadManager/SpscBlockQueue.h"
#include "Runtime/Serialization/PathNamePersistentManager.h"
#include "Runtime/Serialization/SerializedFile.h"
#include "Runtime/Serialization/SerializedFileWriter.h"
#include "Runtime/Serialization/StreamTransfer.h"
#include "Runtime/Serialization/TestPersistentManager.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Each benchmark draws on one lazily built fixture, which registers the object classes and writes
// a serialized file of small assets to a temporary folder. The integration row reads that file
// through a new persistent manager in each iteration, and the plain loop makes the same class of
// object without the file. The lookup rows share a table that is built once on top of the fixture,
// together with the registry it describes. Setup and teardown of objects are kept out of the timed
// regions, while the two queue rows time their container's construction as well. The program's
// entry point then pairs the rows by their registered names.
constexpr int kObjectCount = 10000;
// Used twice by the fixture, to register PreloadBenchAsset and as the class ID of the file's type,
// so the load produces this class.
constexpr int32_t kBenchClassID = 100991;

class PreloadBenchAsset : public EditorExtension
{
public:
    PreloadBenchAsset(MemLabelId label, int creationMode) : EditorExtension(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    // Skips exactly the four bytes the fixture writes for each object; change both together.
    void ReadFromStream(StreamReadTransfer& transfer) override { transfer.Skip(4); }
    // Next to no work of its own, so the rows time what surrounds the hook.
    void OnLoaded(int) override { ++loads; }
    int loads = 0;
};

// One class per persistent ID of the built-in file.
template<int ClassID>
class BuiltinBenchAsset : public NamedObject
{
public:
    BuiltinBenchAsset(MemLabelId label, int creationMode) : NamedObject(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    // Each instantiation has its own record, so BuiltinBenchAsset<21> and BuiltinBenchAsset<28>
    // register as two types although their code is the same.
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
};

template<int ClassID>
void RegisterBuiltinBenchClass(const char* name)
{
    RegisterObjectClass({&BuiltinBenchAsset<ClassID>::s_Type, NamedObject::GetTypeStatic(), name, "", "Core", ClassID, sizeof(BuiltinBenchAsset<ClassID>),
                         &ProduceObjectOfType<BuiltinBenchAsset<ClassID>>});
}

struct Fixture
{
    // The order matters: the object model and the core classes come first, because the bench
    // classes name EditorExtension and NamedObject as their bases, and the file is written last.
    Fixture()
    {
        InitializeObjectModel();
        RegisterCoreClasses();
        RegisterObjectClass({&PreloadBenchAsset::s_Type, EditorExtension::GetTypeStatic(), "PreloadBenchAsset", "", "Core", kBenchClassID,
                             sizeof(PreloadBenchAsset), &ProduceObjectOfType<PreloadBenchAsset>});
        RegisterBuiltinBenchClass<21>("Material");
        RegisterBuiltinBenchClass<28>("Texture2D");
        RegisterBuiltinBenchClass<43>("Mesh");
        RegisterBuiltinBenchClass<48>("Shader");
        RegisterBuiltinBenchClass<72>("ComputeShader");
        RegisterBuiltinBenchClass<114>("NovaBehaviour");
        RegisterBuiltinBenchClass<115>("NovaScript");
        RegisterBuiltinBenchClass<128>("Font");
        RegisterBuiltinBenchClass<213>("Sprite");
        // Has to follow the last class registration, so that the indices take in every class
        // above.
        GetTypeRegistry()->AssignRuntimeTypeIndices();
        CreateGlobalFileSystem();
        InitAsyncReadManager();
        // The same string as the writer's engineVersion below, so the file and the running program
        // agree.
        SetSerializedFileEngineVersion("bench");

        SerializedFileWriter writer;
        writer.typeTreesEnabled = false;
        writer.engineVersion = "bench";
        SerializedFileWriterType type;
        type.classID = kBenchClassID;
        writer.types.push_back(type);
        // Path IDs run from 1 to kObjectCount, the same range BM_UpdatePreloading asks for.
        for (int64_t pathID = 1; pathID <= kObjectCount; ++pathID)
        {
            SerializedFileWriterObject object;
            object.pathID = pathID;
            object.data.assign(4, 0);
            writer.objects.push_back(std::move(object));
        }
        // A writable array, because mkdtemp replaces the X characters in place.
        char folder[] = "/tmp/preloading-benchmark-XXXXXX";
        path = std::string(mkdtemp(folder)) + "/assets";
        const std::vector<uint8_t> bytes = writer.Write();
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before a benchmark opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::string path;
};

Fixture& GetFixture()
{
    // Built on the first call and kept for the whole process, so the classes are registered once
    // however many benchmarks ask for it.
    static Fixture fixture;
    return fixture;
}

void DestroyBenchAssets()
{
    // Finds the assets by type, so it serves both the loaded objects and those of the plain loop.
    // They are gathered into a list first, so the search is over before the first one is
    // destroyed.
    dynamic_array<Object*> live(kMemTempAlloc);
    Object::FindAllDerivedObjects(PreloadBenchAsset::GetTypeStatic(), live, false);
    for (Object* object : live)
        Object::DestroyNoLock(object);
}

// Only the UpdatePreloading loop is timed. Mapping the IDs, reading the file and tearing down
// happen while the timer is paused.
void BM_UpdatePreloading(benchmark::State& state)
{
    Fixture& fixture = GetFixture();
    for (auto _ : state)
    {
        state.PauseTiming();
        // Created and cleaned up in each iteration, so every load starts from new ID mappings.
        InitPersistentManager();
        PathNamePersistentManager* files = GetPathNamePersistentManager();
        PreloadManager manager;
        manager.SetThreadPriority(4);
        LoadOperation* operation = NewAsyncOperation<LoadOperation>(kMemFile);
        for (int64_t pathID = 1; pathID <= kObjectCount; ++pathID)
            operation->GetObjectList().push_back(files->GetInstanceIDFromPathAndPathID(fixture.path.c_str(), pathID));
        // This thread stands in for the preload thread.
        manager.AddToQueue(operation);
        manager.TakeNextOperation();
        operation->LoadOnPreloadThread();
        // Set by hand, as no preload thread is running here to hand the operation over to the main
        // thread.
        operation->SetState(kPreloadOperationWaitingForMainThread);
        state.ResumeTiming();
        // One call need not finish the load, so the row measures all the calls up to completion.
        while (!operation->IsDone())
            manager.UpdatePreloading();
        state.PauseTiming();
        // SkipWithError only marks the run as failed and does not leave the function, so the
        // cleanup below still takes place.
        if (files->GetPendingObjectCount() != 0)
            state.SkipWithError("objects were left pending");
        operation->Release();
        DestroyBenchAssets();
        CleanupPersistentManager();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}

void BM_PlainRegisteringLoop(benchmark::State& state)
{
    // Called for its effect: the class must be registered before Produce is given its type.
    GetFixture();
    std::vector<Object*> objects(kObjectCount);
    for (auto _ : state)
    {
        state.PauseTiming();
        // Instance IDs are even and start above zero: i = 0 gives 2 and i = 9999 gives 20000.
        // Producing is left untimed, and registering is left to the timed loop below.
        for (int i = 0; i < kObjectCount; ++i)
            objects[size_t(i)] = Object::Produce(PreloadBenchAsset::GetTypeStatic(), PreloadBenchAsset::GetTypeStatic(), 2 * (i + 1), kMemBaseObject,
                                                 kCreateObjectFromNonMainThread);
        state.ResumeTiming();
        for (Object* object : objects)
        {
            object->RegisterLocked();
            object->OnLoaded(kActivateAwakeFromLoad);
        }
        state.PauseTiming();
        DestroyBenchAssets();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}

void BM_BlockQueuePushPop(benchmark::State& state)
{
    for (auto _ : state)
    {
        // Constructed inside the timed loop, so the queue's own allocation and release count
        // towards the row.
        SpscBlockQueue<int32_t> queue(kMemTempAlloc);
        for (int32_t i = 0; i < kObjectCount; ++i)
            queue.Push(i);
        int64_t sum = 0;
        // Front returns null once the queue is empty, which ends the loop. The value is read
        // before Pop gives up its slot.
        while (const int32_t* front = queue.Front())
        {
            sum += *front;
            queue.Pop();
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}

// A bounded single-producer single-consumer ring of the same capacity: the usual
// alternative when the count is known in advance.
class BoundedRing
{
public:
    explicit BoundedRing(size_t capacity) : m_Records(capacity) {}
    // The indices count up without wrapping and only the slot is taken modulo the capacity. With
    // 10,000 slots, tail 10000 and head 0 the difference equals the size, so the push is refused;
    // after one pop it would go to slot 0.
    bool Push(int32_t value)
    {
        const size_t tail = m_Tail.load(std::memory_order_relaxed);
        if (tail - m_Head.load(std::memory_order_acquire) == m_Records.size())
            return false;
        m_Records[tail % m_Records.size()] = value;
        // Published after the record is written, so a consumer that acquires the new tail also
        // sees the value.
        m_Tail.store(tail + 1, std::memory_order_release);
        return true;
    }
    // Equal indices mean an empty ring; value is then left untouched.
    bool Pop(int32_t& value)
    {
        const size_t head = m_Head.load(std::memory_order_relaxed);
        if (head == m_Tail.load(std::memory_order_acquire))
            return false;
        value = m_Records[head % m_Records.size()];
        // Moved on only after the copy, so the producer cannot reuse the slot while it is being
        // read.
        m_Head.store(head + 1, std::memory_order_release);
        return true;
    }

private:
    std::vector<int32_t> m_Records;
    // Each index has its own 64-byte alignment, so the two sides do not write to the same cache
    // line.
    alignas(64) std::atomic<size_t> m_Head{0};
    alignas(64) std::atomic<size_t> m_Tail{0};
};

void BM_BoundedRingPushPop(benchmark::State& state)
{
    for (auto _ : state)
    {
        BoundedRing ring(kObjectCount);
        // The results are ignored because the capacity equals the number of pushes, so none is
        // refused.
        for (int32_t i = 0; i < kObjectCount; ++i)
            ring.Push(i);
        int64_t sum = 0;
        int32_t value = 0;
        while (ring.Pop(value))
            sum += value;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}

struct BuiltinLookup
{
    const TypeRecord* type;
    core::string name;
};

// The registry filled over a manager that maps every entry to a live object.
std::vector<BuiltinLookup>& GetBuiltinLookups()
{
    static std::vector<BuiltinLookup> lookups = [] {
        GetFixture();
        // Static, so the installed manager outlives this lambda.
        static TestPersistentManager files;
        SetPersistentManager(&files);
        // A throwaway registry, filled only to learn the entries' local identifiers. The IDs 2, 4,
        // 6 and so on are mapped from them, and the global registry is then reset and filled with
        // those mappings in place.
        BuiltinResourceRegistry probe;
        probe.RegisterResources();
        int32_t nextID = 2;
        for (const BuiltinResourceEntry& entry : probe.GetEntries())
        {
            files.AddFileObject(BuiltinResourceRegistry::kResourceFilePath, entry.localIdentifier, nextID);
            nextID += 2;
        }
        ResetBuiltinResourceRegistryForTests();
        RegisterBuiltinResources();
        std::vector<BuiltinLookup> result;
        for (const BuiltinResourceEntry& entry : GetBuiltinResourceRegistry().GetEntries())
        {
            const TypeRecord* type = FindTypeByPersistentID(entry.persistentClassID);
            Object::Produce(type, type, entry.instanceID, kMemBaseObject, kCreateObjectDefault);
            result.push_back({type, core::string(entry.name)});
        }
        return result;
    }();
    return lookups;
}

void BM_GetResource(benchmark::State& state)
{
    // Must come before the registry is used, since the first call is what fills it.
    const std::vector<BuiltinLookup>& lookups = GetBuiltinLookups();
    const BuiltinResourceRegistry& registry = GetBuiltinResourceRegistry();
    for (auto _ : state)
        for (const BuiltinLookup& lookup : lookups)
            benchmark::DoNotOptimize(registry.GetResource(lookup.type, lookup.name));
    state.SetItemsProcessed(state.iterations() * int64_t(lookups.size()));
}

void BM_StdLowerBound(benchmark::State& state)
{
    const std::vector<BuiltinLookup>& lookups = GetBuiltinLookups();
    std::vector<std::pair<std::string, int32_t>> sorted;
    for (const BuiltinLookup& lookup : lookups)
        sorted.push_back({lookup.name.c_str(), lookup.type->persistentTypeID});
    // Orders by name and then by class ID, the same pair comparison lower_bound uses below.
    std::sort(sorted.begin(), sorted.end());
    for (auto _ : state)
        for (const BuiltinLookup& lookup : lookups)
        {
            // Building the key copies the name into a std::string, and that copy is part of the
            // measured time.
            const std::pair<std::string, int32_t> key{lookup.name.c_str(), lookup.type->persistentTypeID};
            benchmark::DoNotOptimize(std::lower_bound(sorted.begin(), sorted.end(), key));
        }
    state.SetItemsProcessed(state.iterations() * int64_t(lookups.size()));
}
} // namespace

// The integration and its plain registering loop run in seven alternating rounds, so that
// a slow spell of the host meets both sides instead of setting their ratio.
const bool s_IntegrationRowsRegistered =
    (RegisterAlternatingRounds({{"BM_UpdatePreloading", &BM_UpdatePreloading}, {"BM_PlainRegisteringLoop", &BM_PlainRegisteringLoop}}, 7,
                               [](benchmark::internal::Benchmark* run) { run->Unit(benchmark::kMillisecond); }),
     true);
BENCHMARK(BM_BlockQueuePushPop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BoundedRingPushPop)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetResource)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StdLowerBound)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    // The names must match the registered rows, which for the BENCHMARK lines are the function
    // names.
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_UpdatePreloading", "BM_PlainRegisteringLoop");
        reporter.PrintPair("BM_BlockQueuePushPop", "BM_BoundedRingPushPop");
        reporter.PrintPair("BM_GetResource", "BM_StdLowerBound");
    });
}
