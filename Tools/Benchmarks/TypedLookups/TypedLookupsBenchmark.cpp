// Exact-type status lookups beside a hand-written loop:
//   10^5 first-of-exact-type lookups over a list of 20 statuses, the one asked for last
//   vs the same lookups comparing a type number each status keeps
// After the usual table, a summary prints the pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>

#include "Game/Core/Helpers/TypedLists/ExactTypeLookups.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace
{
// Base of both status kinds. The hand-written loop tells them apart by typeNumber, while
// FirstOfType is given only the wanted type and the list.
class BenchStatus : public ScriptRuntime::Object
{
public:
    // No constructor here sets this; MakeStatuses fills it right after creating each object.
    int32_t typeNumber;
};
class BenchPoison : public BenchStatus
{
};
class BenchBurn : public BenchStatus
{
};
} // namespace

NUVRO_SCRIPT_CLASS(BenchStatus, ScriptRuntime::Object, "Benchmark.dll", "Benchmark", "BenchStatus")
{
    c.Field("typeNumber", &BenchStatus::typeNumber);
}
NUVRO_SCRIPT_CLASS(BenchPoison, BenchStatus, "Benchmark.dll", "Benchmark", "BenchPoison") {}
NUVRO_SCRIPT_CLASS(BenchBurn, BenchStatus, "Benchmark.dll", "Benchmark", "BenchBurn") {}

namespace
{
using ScriptRuntime::Ref;
using StatusList = System::Collections::Generic::List<Ref<BenchStatus>>;

constexpr int kStatuses = 20;
constexpr int kLookups = 100000;
constexpr int32_t kPoisonNumber = 1;
constexpr int32_t kBurnNumber = 2;

// 19 poisons, then the one burn the lookups ask for.
Ref<StatusList> MakeStatuses()
{
    Ref<StatusList> list = ScriptRuntime::New<StatusList>();
    // Indexes 0 to 18 are poisons and the burn lands at 19, so a search from the front passes 19
    // mismatches before its hit.
    for (int i = 0; i < kStatuses - 1; ++i)
    {
        Ref<BenchPoison> poison = ScriptRuntime::New<BenchPoison>();
        poison->typeNumber = kPoisonNumber;
        list->Add(poison);
    }
    Ref<BenchBurn> burn = ScriptRuntime::New<BenchBurn>();
    burn->typeNumber = kBurnNumber;
    list->Add(burn);
    return list;
}

void BM_ExactTypeLookups(benchmark::State& state)
{
    // Built ahead of the timed loop, so allocating the statuses does not count.
    Ref<StatusList> statuses = MakeStatuses();
    for (auto _ : state)
        for (int i = 0; i < kLookups; ++i)
        {
            Ref<BenchBurn> found = Game::Core::TypedLookups::FirstOfType<BenchBurn>(statuses);
            benchmark::DoNotOptimize(found.Get());
        }
}

void BM_TypeNumberLoop(benchmark::State& state)
{
    Ref<StatusList> statuses = MakeStatuses();
    for (auto _ : state)
        for (int i = 0; i < kLookups; ++i)
        {
            // Starts empty on every lookup and takes a reference on the match, so this side also
            // ends with a Ref to the burn.
            Ref<BenchBurn> found;
            for (const Ref<BenchStatus>& status : *statuses.Get())
                if (status->typeNumber == kBurnNumber)
                {
                    // The cast checks nothing at run time. It holds because MakeStatuses gives
                    // kBurnNumber to BenchBurn objects alone; another class sharing that number
                    // would break it.
                    found = Ref<BenchBurn>(static_cast<BenchBurn*>(status.Get()));
                    break;
                }
            benchmark::DoNotOptimize(found.Get());
        }
}
} // namespace

int main(int argc, char** argv)
{
    // The benchmark bodies create script objects, so the domain has to exist before RunBenchmarks.
    ScriptRuntime::InitializeDomain("Benchmark");
    RegisterAlternatingRounds({{"BM_ExactTypeLookups", &BM_ExactTypeLookups}, {"BM_TypeNumberLoop", &BM_TypeNumberLoop}});
    // The result is kept rather than returned at once, so that Shutdown runs after the benchmarks
    // have dropped their lists.
    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        std::printf("\nours beside the competitor (time per operation; ratio = ours / theirs)\n");
        reporter.PrintPair("BM_ExactTypeLookups", "BM_TypeNumberLoop");
    });
    ScriptRuntime::Shutdown();
    return result;
}
