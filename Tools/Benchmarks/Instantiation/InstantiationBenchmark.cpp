// Cloning an island of 1,000 objects is in CloneIslandBenchmark.cpp.
// The unused-asset collection over 10,000 assets, half of them reached from roots through
// chains of references, beside a plain mark and sweep over the same objects written with
// std::unordered_map, std::unordered_set and a std::vector stack that destroys and frees
// everything on the calling thread. Both start from the same freshly built objects.

#include <benchmark/benchmark.h>

#include <cstdarg>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Misc/UnusedAssets.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kObjectCount = 10000;
constexpr int kChainLength = 10;

class BenchmarkAsset : public EditorExtension
{
public:
    BenchmarkAsset(MemLabelId label, int creationMode) : EditorExtension(label, creationMode) {}
    const TypeRecord* GetTypeInfo() const override { return GetTypeStatic(); }
    static inline TypeRecord s_Type;
    static const TypeRecord* GetTypeStatic() { return &s_Type; }
    void RemapReferences(RemapTransfer& transfer) override
    {
        for (int32_t& reference : references)
            transfer.TransferPPtr(reference, "m_Reference", 0);
    }
    std::vector<int32_t> references;
};

// The collection's report would otherwise fill the output.
bool SilentPrint(LogType, const char*, va_list)
{
    return false;
}

// Even-numbered chains start at a root (hide flag 32); odd-numbered ones are unreferenced.
void BuildAssets()
{
    for (int chain = 0; chain < kObjectCount / kChainLength; ++chain)
    {
        BenchmarkAsset* previous = nullptr;
        for (int i = 0; i < kChainLength; ++i)
        {
            BenchmarkAsset* asset = NewObject<BenchmarkAsset>();
            asset->SetPersistent(true);
            if (previous == nullptr && chain % 2 == 0)
                asset->SetHideFlags(32);
            if (previous != nullptr)
                previous->references.push_back(asset->GetInstanceID());
            previous = asset;
        }
    }
}

void DestroyAllAssets()
{
    dynamic_array<Object*> objects(kMemTempAlloc);
    Object::FindAllDerivedObjects(BenchmarkAsset::GetTypeStatic(), objects, false);
    for (Object* object : objects)
        Object::DestroyLocked(object);
}

class IDCollector : public GenerateIDFunctor
{
public:
    int32_t GenerateID(int32_t instanceID, uint32_t) override
    {
        if (instanceID != 0 && reached.insert(instanceID).second)
            stack.push_back(instanceID);
        return instanceID;
    }
    std::unordered_set<int32_t> reached;
    std::vector<int32_t> stack;
};

void CollectUnusedAssetsEngine(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        BuildAssets();
        state.ResumeTiming();
        benchmark::DoNotOptimize(CollectUnusedAssets(true, false));
        // The collection hands the unloaded objects' memory to the delete worker; stopping
        // it waits until all of it is freed, so the engine pays for the deletes it causes,
        // as the other side does inline.
        StopBatchDeleteThread();
        state.PauseTiming();
        DestroyAllAssets();
        StartBatchDeleteThread();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}

void CollectUnusedAssetsStdContainers(benchmark::State& state)
{
    for (auto _ : state)
    {
        state.PauseTiming();
        BuildAssets();
        state.ResumeTiming();
        dynamic_array<Object*> objects(kMemTempAlloc);
        Object::FindAllDerivedObjects(Object::GetTypeStatic(), objects, false);
        std::unordered_map<int32_t, Object*> byID;
        IDCollector collector;
        for (Object* object : objects)
        {
            byID.emplace(object->GetInstanceID(), object);
            if ((object->GetHideFlags() & 32) != 0)
                collector.GenerateID(object->GetInstanceID(), 0);
        }
        while (!collector.stack.empty())
        {
            const int32_t id = collector.stack.back();
            collector.stack.pop_back();
            auto found = byID.find(id);
            if (found == byID.end())
                continue;
            RemapTransfer transfer(0x2002000, false);
            transfer.SetGenerateIDFunctor(&collector);
            found->second->RemapReferences(transfer);
        }
        for (auto& entry : byID)
            if (collector.reached.count(entry.first) == 0)
                Object::DestroyLocked(entry.second);
        state.PauseTiming();
        DestroyAllAssets();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kObjectCount);
}

BENCHMARK(CollectUnusedAssetsEngine);
BENCHMARK(CollectUnusedAssetsStdContainers);
} // namespace

void RegisterCloneIslandClasses();
void InitializeCloneIslandClasses();
void CleanupCloneIslandClasses();
void PrintCloneIslandPair(const PairReporter& reporter);

int main(int argc, char** argv)
{
    GetMemoryManager().InitializeMainThread();
    InitializeObjectModel();
    RegisterCoreClasses();
    RegisterGameObjectClasses();
    RegisterObjectClass({&BenchmarkAsset::s_Type, EditorExtension::GetTypeStatic(), "BenchmarkAsset", "", "Core", 90101,
                         sizeof(BenchmarkAsset), &ProduceObjectOfType<BenchmarkAsset>});
    RegisterCloneIslandClasses();
    GetTypeRegistry()->AssignRuntimeTypeIndices();
    ClearManagerContext();
    ManagerSlots::Resolve();
    InitializeCloneIslandClasses();
    StartBatchDeleteThread();

    benchmark::Initialize(&argc, argv);
    PairReporter reporter;
    const ConsolePrintHook previousHook = GetConsolePrintHook();
    SetConsolePrintHook(SilentPrint);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    SetConsolePrintHook(previousHook);
    PairReporter::PrintPairHeading();
    reporter.PrintPair("CollectUnusedAssetsEngine", "CollectUnusedAssetsStdContainers");
    PrintCloneIslandPair(reporter);
    benchmark::Shutdown();
    CleanupCloneIslandClasses();

    StopBatchDeleteThread();
    ClearManagerContext();
    CleanupObjectModel();
    return 0;
}
