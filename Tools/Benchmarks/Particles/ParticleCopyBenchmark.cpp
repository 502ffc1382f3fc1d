// The script particle copy: GetParticles of 10,000 live particles into script particle
// records (124 bytes each), gathered from the system's per-field arrays, beside a memcpy
// of the same 10,000 records from one buffer to another: the anchor moves the bytes
// alone, without the gather.

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemReadOnlyState.h"
#include "Runtime/ParticleSystem/ScriptParticle.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Measures what gathering particles out of a live system costs beside moving the same bytes with
// memcpy. MakeRecords builds the input for both sides, so they handle the same number of records
// of the same type. The engine side stores the records in a ParticleSystem once, before timing
// starts, and then reads them back on every iteration. The memcpy side needs no object model and
// copies straight from the vector.
constexpr int kParticles = 10000;

void RegisterCopyClasses()
{
    RegisterParticleSystemClass();
}

std::vector<ScriptParticle> MakeRecords()
{
    std::vector<ScriptParticle> records(kParticles);
    for (int k = 0; k < kParticles; ++k)
    {
        ScriptParticle& r = records[size_t(k)];
        r = ScriptParticle();
        // The records form a grid of 100 by 100: k = 1234 lands at x 34, y 12.
        r.position = Vector3f(float(k % 100), float(k / 100), 0.0f);
        r.startSize = Vector3f(1.0f, 1.0f, 1.0f);
        r.startLifetime = 5.0f;
        // Four of five seconds remain, so each record describes a particle still alive.
        r.remainingLifetime = 4.0f;
        r.color = 0xFFFFFFFFu;
        r.randomSeed = uint32_t(k + 1);
    }
    return records;
}

void BM_GetParticles(benchmark::State& state)
{
    // The model comes first because the GameObject and its components are created inside it; as
    // the first local it is also destroyed last.
    BenchmarkObjectModel model{&RegisterCopyClasses};
    GameObject* gameObject = NewObject<GameObject>();
    AddComponentInternal(*gameObject, Transform::GetTypeStatic(), nullptr, nullptr);
    ParticleSystem* system = static_cast<ParticleSystem*>(AddComponentInternal(*gameObject, ParticleSystem::GetTypeStatic(), nullptr, nullptr));
    system->GetReadOnlyState().playOnAwake = false;
    const std::vector<ScriptParticle> records = MakeRecords();
    system->SetParticles(records.data(), kParticles, 0);
    std::vector<ScriptParticle> out(kParticles);
    for (auto _ : state)
    {
        const int32_t copied = system->GetParticles(out.data(), kParticles, -1, 0);
        benchmark::DoNotOptimize(copied);
        benchmark::DoNotOptimize(out.data());
        // A short copy would do less work than the memcpy beside it, so the run is marked as
        // failed instead of giving a flattering time.
        if (copied != kParticles)
            state.SkipWithError("the live particles were not all copied");
    }
}
BENCHMARK(BM_GetParticles)->Name("Engine/GetParticles10k")->Unit(benchmark::kMicrosecond);

void BM_Memcpy(benchmark::State& state)
{
    const std::vector<ScriptParticle> records = MakeRecords();
    std::vector<ScriptParticle> out(kParticles);
    for (auto _ : state)
    {
        std::memcpy(out.data(), records.data(), records.size() * sizeof(ScriptParticle));
        // Nothing reads the copy afterwards; exposing the pointer and clobbering memory keep the
        // compiler from dropping the memcpy.
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy)->Name("Memcpy/GetParticles10k")->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintSides("Engine", "Memcpy");
    });
}
