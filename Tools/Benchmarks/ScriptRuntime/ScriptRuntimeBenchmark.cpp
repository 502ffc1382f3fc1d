// The script runtime's hot paths, each beside its plain C++ counterpart:
//   New<T> and release of a small script object   vs new/delete of the same C++ class
//   Ref<T> copy and destruction                    vs std::shared_ptr copy (atomic count)
//   cached internal call                           vs direct call of the same function
//   method invocation through metadata (void)      vs direct call
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace Bench
{
class Particle : public ScriptRuntime::Object
{
public:
    void Step(int32_t amount) { m_Age += amount; }
    float m_Size;
    int32_t m_Age;
};

struct PlainParticle
{
    virtual ~PlainParticle() = default;
    float m_Size = 0;
    int32_t m_Age = 0;
};

__attribute__((noinline)) int32_t AddAges(int32_t a, int32_t b)
{
    benchmark::ClobberMemory();
    return a + b;
}
}

NUVRO_SCRIPT_CLASS(Bench::Particle, ScriptRuntime::Object, "Bench.dll", "Bench", "Particle")
{
    c.Field("m_Size", &Bench::Particle::m_Size);
    c.Field("m_Age", &Bench::Particle::m_Age);
    c.Method("Step", &Bench::Particle::Step);
}

namespace
{
using ScriptRuntime::Ref;

void BM_ScriptNewRelease(benchmark::State& state)
{
    for (auto _ : state)
    {
        Ref<Bench::Particle> particle = ScriptRuntime::New<Bench::Particle>();
        benchmark::DoNotOptimize(particle.Get());
    }
}
BENCHMARK(BM_ScriptNewRelease);

void BM_CppNewDelete(benchmark::State& state)
{
    for (auto _ : state)
    {
        Bench::PlainParticle* particle = new Bench::PlainParticle();
        benchmark::DoNotOptimize(particle);
        delete particle;
    }
}
BENCHMARK(BM_CppNewDelete);

void BM_RefCopy(benchmark::State& state)
{
    Ref<Bench::Particle> particle = ScriptRuntime::New<Bench::Particle>();
    for (auto _ : state)
    {
        Ref<Bench::Particle> copy = particle;
        benchmark::DoNotOptimize(copy.Get());
    }
}
BENCHMARK(BM_RefCopy);

void BM_SharedPtrCopy(benchmark::State& state)
{
    auto particle = std::make_shared<Bench::PlainParticle>();
    for (auto _ : state)
    {
        std::shared_ptr<Bench::PlainParticle> copy = particle;
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(BM_SharedPtrCopy);

void BM_InternalCall(benchmark::State& state)
{
    static ScriptRuntime::InternalCall<int32_t(int32_t, int32_t)> addAges("Bench.Particle::AddAges");
    int32_t total = 0;
    for (auto _ : state)
        total = addAges(total, 1);
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_InternalCall);

void BM_DirectCall(benchmark::State& state)
{
    int32_t total = 0;
    for (auto _ : state)
        total = Bench::AddAges(total, 1);
    benchmark::DoNotOptimize(total);
}
BENCHMARK(BM_DirectCall);

void BM_InvokeMethod(benchmark::State& state)
{
    Ref<Bench::Particle> particle = ScriptRuntime::New<Bench::Particle>();
    const ScriptRuntime::Method* step = ScriptRuntime::FindMethod(ScriptRuntime::ClassOf<Bench::Particle>(), "Step", 1);
    int32_t amount = 1;
    void* arguments[] = {&amount};
    for (auto _ : state)
    {
        ScriptRuntime::Object* exception = nullptr;
        ScriptRuntime::Object* result = ScriptRuntime::Invoke(step, particle.Get(), arguments, &exception);
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_InvokeMethod);

void BM_DirectMethodCall(benchmark::State& state)
{
    Ref<Bench::Particle> particle = ScriptRuntime::New<Bench::Particle>();
    Bench::Particle* target = particle.Get();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(target);
        target->Step(1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DirectMethodCall);

}

int main(int argc, char** argv)
{
    // The engine is multi-threaded: one finished thread makes the C++ library use
    // atomic counts in shared_ptr too, as it would in the player.
    std::thread([] {}).join();
    ScriptRuntime::AddInternalCall("Bench.Particle::AddAges", &Bench::AddAges);
    ScriptRuntime::InitializeDomain("Benchmark");
    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        std::printf("\nours beside the competitor (time per operation; ratio = ours / theirs)\n");
        reporter.PrintPair("BM_ScriptNewRelease", "BM_CppNewDelete");
        reporter.PrintPair("BM_RefCopy", "BM_SharedPtrCopy");
        reporter.PrintPair("BM_InternalCall", "BM_DirectCall");
        reporter.PrintPair("BM_InvokeMethod", "BM_DirectMethodCall");
    });
    ScriptRuntime::Shutdown();
    return result;
}
