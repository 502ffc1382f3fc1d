// Allocation and free through the memory manager's allocators beside glibc malloc and
// mimalloc, on one and two threads. Every iteration allocates 64 blocks of one size and
// frees them in reverse order. After the run, a table gives each allocator's time per
// pair relative to glibc and to mimalloc (below 1 is faster).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <malloc.h>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Memory/MemoryManager.h"
#include "Runtime/Memory/StackAllocator.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kBatch = 64;

typedef void* (*MallocFunction)(size_t);
typedef void (*FreeFunction)(void*);
MallocFunction s_MimallocMalloc = nullptr;
FreeFunction s_MimallocFree = nullptr;

bool LoadMimalloc()
{
    const char* const names[] = {"libmimalloc.so.2", "libmimalloc.so"};
    for (const char* name : names)
    {
        void* library = dlopen(name, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            continue;
        s_MimallocMalloc = reinterpret_cast<MallocFunction>(dlsym(library, "mi_malloc"));
        s_MimallocFree = reinterpret_cast<FreeFunction>(dlsym(library, "mi_free"));
        return s_MimallocMalloc != nullptr && s_MimallocFree != nullptr;
    }
    return false;
}

// Engine threads get their temporary stack at start; benchmark threads do the same.
struct EngineThreadScope
{
    EngineThreadScope()
    {
        MemoryManager& manager = GetMemoryManager();
        m_Attached = !manager.IsMainThread();
        if (m_Attached)
            manager.ThreadInitialize(MemoryManager::kWorkerTemporaryStackSize);
    }
    ~EngineThreadScope()
    {
        if (m_Attached)
            GetMemoryManager().ThreadCleanup();
    }
    bool m_Attached;
};

template<typename Allocate, typename Free>
void RunBatches(benchmark::State& state, Allocate allocate, Free free)
{
    size_t size = static_cast<size_t>(state.range(0));
    void* blocks[kBatch];
    for (auto _ : state)
    {
        for (int i = 0; i < kBatch; ++i)
            blocks[i] = allocate(size);
        benchmark::DoNotOptimize(blocks);
        for (int i = kBatch - 1; i >= 0; --i)
            free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
}

void Glibc(benchmark::State& state)
{
    RunBatches(state, [](size_t size) { return std::malloc(size); }, [](void* pointer) { std::free(pointer); });
}

void Mimalloc(benchmark::State& state)
{
    if (s_MimallocMalloc == nullptr)
    {
        state.SkipWithError("mimalloc is not installed");
        return;
    }
    RunBatches(state, [](size_t size) { return s_MimallocMalloc(size); }, [](void* pointer) { s_MimallocFree(pointer); });
}

template<int LabelId>
void Labelled(benchmark::State& state)
{
    EngineThreadScope scope;
    const MemLabelId label{LabelId};
    RunBatches(state, [label](size_t size) { return AllocateLabeled(size, label, 16, "", 0); },
        [label](void* pointer) { FreeLabeled(pointer, label); });
}

constexpr int kSizes[] = {16, 64, 256, 4096};

void ApplySizes(benchmark::internal::Benchmark* benchmark)
{
    for (int size : kSizes)
        benchmark->Arg(size);
    benchmark->Threads(1)->Threads(2)->UseRealTime();
}

// Runs of mimalloc and of the default allocator per size and thread count, alternating.
constexpr int kAlternatingRuns = 5;

// Rows run in the order they are registered. This machine's speed changes by tens of
// percent for spells of a fraction of a second to seconds, which a single run of a row
// catches or misses: with all of mimalloc's rows first and the default allocator's
// seconds later, single ratios of the same binary read 0.9 to 2.7. So mimalloc's and the
// default allocator's rows of each size and thread count run in turns, several times,
// and the pairs compare them by the median of the per-round ratios (PairReporter): a
// spell that catches one round slows both of its runs. Every other row keeps its single
// run and its place after glibc's.
void RegisterRows()
{
    benchmark::RegisterBenchmark("Glibc", Glibc)->Apply(ApplySizes);
    for (int size : kSizes)
    {
        for (int threads : {1, 2})
        {
            for (int run = 0; run < kAlternatingRuns; ++run)
            {
                benchmark::RegisterBenchmark("Mimalloc", Mimalloc)->Arg(size)->Threads(threads)->UseRealTime();
                benchmark::RegisterBenchmark("ALLOC_DEFAULT", Labelled<kMemDefaultId>)->Arg(size)->Threads(threads)->UseRealTime();
            }
        }
    }
    benchmark::RegisterBenchmark("ALLOC_GAMEOBJECT", Labelled<kMemBaseObjectId>)->Apply(ApplySizes);
    benchmark::RegisterBenchmark("NewDelete", Labelled<kMemNewDeleteId>)->Apply(ApplySizes);
    benchmark::RegisterBenchmark("TempAlloc", Labelled<kMemTempAllocId>)->Apply(ApplySizes);
    benchmark::RegisterBenchmark("ALLOC_TEMP_JOB", Labelled<kMemTempJobAllocId>)->Apply(ApplySizes);
    benchmark::RegisterBenchmark("ALLOC_TEMP_BACKGROUND_JOB", Labelled<kMemTempBackgroundJobAllocId>)->Apply(ApplySizes);
}

// The time per allocation pair of every run, beside glibc's and mimalloc's for the same
// size and thread count.
void PrintRatios(const PairReporter& reporter)
{
    // Run names by size/threads, then by allocator.
    std::map<std::string, std::map<std::string, std::string>> names;
    for (const std::string& name : reporter.Names())
    {
        const size_t slash = name.find('/');
        const std::string allocator = name.substr(0, slash);
        const std::string variant = slash == std::string::npos ? "" : name.substr(slash + 1);
        names[variant][allocator] = name;
    }
    std::printf("\n%-28s %-24s %12s %12s %12s\n", "allocator", "size/threads", "ns per pair", "vs glibc", "vs mimalloc");
    for (const auto& [variant, byAllocator] : names)
    {
        auto glibc = byAllocator.find("Glibc");
        auto mimalloc = byAllocator.find("Mimalloc");
        for (const auto& [allocator, name] : byAllocator)
        {
            std::printf("%-28s %-24s %12.2f", allocator.c_str(), variant.c_str(), reporter.Time(name) / kBatch);
            for (auto competitor : {glibc, mimalloc})
            {
                if (competitor != byAllocator.end())
                    std::printf(" %12.2f", reporter.RoundRatio(name, competitor->second));
                else
                    std::printf(" %12s", "-");
            }
            std::printf("\n");
        }
    }
}
}

int main(int argc, char** argv)
{
    // A batch of 4 KiB blocks at the top of glibc's heap would otherwise be trimmed
    // back to the system and regrown on every iteration, timing the kernel instead of
    // the allocator; the engine's allocators over glibc run with the same setting.
    mallopt(M_TRIM_THRESHOLD, 64 << 20);
    // glibc takes its single-threaded shortcuts until the process first starts a second
    // thread, and keeps its multi-threaded paths from then on. The engine always runs
    // several threads, and every row after the first two-thread one ran that way, while
    // the very first row (glibc, 16 B, one thread) ran alone on the shortcuts; one thread
    // started here puts every row in the engine's state.
    std::thread([] {}).join();
    GetMemoryManager().InitializeMainThread();
    if (!LoadMimalloc())
        std::printf("mimalloc not found: its figures are skipped\n");
    RegisterRows();
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PrintRatios(reporter);
        // The pairs the allocators are held to: the temporary allocators against glibc,
        // the default allocator against mimalloc.
        PairReporter::PrintPairHeading();
        for (const std::string& name : reporter.Names())
        {
            const size_t slash = name.find('/');
            if (slash == std::string::npos)
                continue;
            const std::string allocator = name.substr(0, slash);
            const std::string variant = name.substr(slash);
            if (allocator == "TempAlloc" || allocator == "ALLOC_TEMP_JOB")
                reporter.PrintPair(name, "Glibc" + variant);
            else if (allocator == "ALLOC_DEFAULT")
                reporter.PrintPair(name, "Mimalloc" + variant);
        }
    });
}
