// Particle quads and the draw-order sort, each figure beside a competitor from the same run:
//   GenerateBillboardGeometry, camera-facing quads of 10,000 and 100,000 particles
//                                  vs a plain scalar loop writing the same 36-byte vertices
//   SortParticleEntriesDescending of 100,000 distance keys
//                                  vs std::sort of the same entries by the same key bits
// After the table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Math/Random.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/BillboardGeometry.h"
#include "Runtime/ParticleSystem/ParticleSystemGeometryJob/ParticleGeometryParameters.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
struct QuadBenchmarkParticles
{
    explicit QuadBenchmarkParticles(size_t count) : p(ParticleSystemParticles::Create())
    {
        p->Resize(count);
        RandomGenerator random(5);
        for (size_t i = 0; i < count; ++i)
        {
            for (int axis = 0; axis < 3; ++axis)
            {
                p->position[axis][i] = random.Range(-10.0f, 10.0f);
                p->velocity[axis][i] = 0.0f;
                p->animatedVelocity[axis][i] = 0.0f;
            }
            p->rotation[2][i] = random.Range(-3.0f, 3.0f);
            p->startSize[0][i] = random.Range(0.5f, 2.0f);
            p->lifetimePercentage[i] = random.Range(0.0f, 99.0f);
            p->inverseStartLifetime[i] = 1.0f;
            p->randomSeed[i] = random.Get();
            p->color[i] = random.Get();
        }
        p->PadLastGroup();
    }
    ~QuadBenchmarkParticles() { p->Release(); }
    ParticleSystemParticles* p;
};

ParticleSystemParticles& QuadParticles(size_t count)
{
    static QuadBenchmarkParticles small(10000);
    static QuadBenchmarkParticles large(100000);
    return count == 10000 ? *small.p : *large.p;
}

void RunEngineQuads(benchmark::State& state)
{
    ParticleSystemParticles& p = QuadParticles(size_t(state.range(0)));
    const size_t padded = (p.GetCount() + 3) & ~size_t(3);
    std::vector<uint8_t> vertices(padded * 4 * 36);
    ParticleGeometryScratch scratch;
    scratch.Allocate(p.GetCount(), false, false);
    std::memcpy(scratch.colors, p.color.data(), padded * 4);
    ParticleGeometryParameters parameters;
    parameters.normalBend = 0.5f;
    ParticleRendererSettings settings;
    for (auto _ : state)
    {
        GenerateBillboardGeometry(kBillboardBasisRoll, false, vertices.data(), parameters, settings, nullptr, p, scratch);
        benchmark::ClobberMemory();
    }
    scratch.Free();
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(p.GetCount()));
}

// The same quads one particle at a time with the library's trigonometry and square root.
void RunPlainQuads(benchmark::State& state)
{
    ParticleSystemParticles& p = QuadParticles(size_t(state.range(0)));
    const size_t count = p.GetCount();
    std::vector<uint8_t> vertices(((count + 3) & ~size_t(3)) * 4 * 36);
    const float signX[4] = {-1, 1, 1, -1}, signY[4] = {1, 1, -1, -1};
    const float uvs[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (auto _ : state)
    {
        uint8_t* out = vertices.data();
        for (size_t i = 0; i < count; ++i)
        {
            const float h = p.startSize[0][i] * 0.5f;
            const float c = std::cos(p.rotation[2][i]), s = std::sin(p.rotation[2][i]);
            for (int k = 0; k < 4; ++k)
            {
                const float x = signX[k] * h, y = signY[k] * h;
                const float vertex[6] = {p.position[0][i] + x * c + y * s, p.position[1][i] - x * s + y * c, p.position[2][i], 0.0f, 0.0f, -1.0f};
                std::memcpy(out, vertex, 24);
                std::memcpy(out + 24, &p.color[i], 4);
                std::memcpy(out + 28, uvs[k], 8);
                out += 36;
            }
        }
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
}

std::vector<ParticleSortEntry> DistanceKeys()
{
    std::vector<ParticleSortEntry> entries(100000);
    RandomGenerator random(9);
    for (uint32_t i = 0; i < entries.size(); ++i)
        entries[i] = {i, -random.Range(0.0f, 400.0f)};
    return entries;
}

void RunEngineSort(benchmark::State& state)
{
    static const std::vector<ParticleSortEntry> keys = DistanceKeys();
    std::vector<ParticleSortEntry> entries;
    for (auto _ : state)
    {
        state.PauseTiming();
        entries = keys;
        state.ResumeTiming();
        SortParticleEntriesDescending(entries.data(), entries.data() + entries.size(), entries.size());
        benchmark::ClobberMemory();
    }
}

void RunStdSort(benchmark::State& state)
{
    static const std::vector<ParticleSortEntry> keys = DistanceKeys();
    std::vector<ParticleSortEntry> entries;
    auto bits = [](float f) {
        uint32_t b;
        std::memcpy(&b, &f, 4);
        return b;
    };
    for (auto _ : state)
    {
        state.PauseTiming();
        entries = keys;
        state.ResumeTiming();
        std::sort(entries.begin(), entries.end(), [&](const ParticleSortEntry& a, const ParticleSortEntry& b) { return bits(a.key) > bits(b.key); });
        benchmark::ClobberMemory();
    }
}
} // namespace

BENCHMARK(RunEngineQuads)->Arg(10000)->Name("Engine/Quads10000");
BENCHMARK(RunPlainQuads)->Arg(10000)->Name("Plain/Quads10000");
BENCHMARK(RunEngineQuads)->Arg(100000)->Name("Engine/Quads100000");
BENCHMARK(RunPlainQuads)->Arg(100000)->Name("Plain/Quads100000");
BENCHMARK(RunEngineSort)->Name("Engine/Sort100000");
BENCHMARK(RunStdSort)->Name("Std/Sort100000");

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintSides("Engine", "Plain");
        reporter.PrintSides("Engine", "Std");
    });
}
