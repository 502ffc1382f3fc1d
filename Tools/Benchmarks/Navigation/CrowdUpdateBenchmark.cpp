// The crowd's whole update (CrowdUpdate/agents/workers): 100, 500 and 1,000 agents on one
// 200 x 200 polygon walking to the mirror of their starts, with the corridor checks, path
// requests, neighbour grid and every motion phase, with no job system (workers 0: every
// phase on the calling thread, as a job queue keeps at least one worker), one worker and
// all the machine has (the 1,000 agents' three in turns, RegisterCrowdUpdateRounds); beside CrowdBareLoop/agents, the same agents moved straight towards
// their targets at their speed by a plain loop, the least any crowd step must do.
//
// Path requests (PathRequests): 16 agents on 8 x 8 tiles of 4 x 4 unit quads each asking
// for a path to the opposite corner, served by UpdatePathRequests until every search is
// done, beside PolygonLoop (NavigationBenchmark.cpp).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "Modules/AI/Crowd/CrowdManager.h"
#include "Modules/AI/NavMesh/NavMeshTileBuilder.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
CrowdAgentParams WalkerParams(int i)
{
    return CrowdAgentParams{0.4f, 2.0f, 8.0f, 3.5f, 0.0f, uint8_t(40 + i % 3), uint8_t(kCrowdUpdateAvoidance | kCrowdUpdateAutoBraking), 4};
}

Vector3f RingPosition(int i)
{
    const int ring = i / 60;
    const float angle = 6.2831855f * float(i % 60) / 60.0f + 0.05f * float(ring);
    const float radius = 12.0f + 1.2f * float(ring);
    return Vector3f(radius * std::cos(angle), 0, radius * std::sin(angle));
}

struct FloorCrowd
{
    explicit FloorCrowd(int count)
    {
        NavMeshTileBuilder builder;
        builder.SetBounds(Vector3f(-100, -1, -100), Vector3f(100, 1, 100));
        builder.AddQuad(-100, -100, 100, 100);
        int32_t size = 0;
        unsigned char* data = builder.BuildOwned(&size);
        NavMeshPolyRef floor = 0;
        mesh.AddTile(data, size, kTileFreeData, 1, &floor);
        crowd.Initialize(count);
        crowd.SetNavMesh(&mesh, 4096);
        crowd.SetPathIterationBudget(100000);
        for (int i = 0; i < count; ++i)
        {
            const CrowdHandle handle = crowd.AddAgent(RingPosition(i), 0xffffffffu, 0, WalkerParams(i));
            crowd.RequestMoveTarget(handle, RingPosition(i) * -1.0f);
        }
        // Every search done before the timing starts.
        crowd.Update(1.0f / 30.0f);
    }
    NavMesh mesh;
    CrowdManager crowd;
};

void CrowdUpdate(benchmark::State& state, int count, int workers)
{
    if (workers < 0)
        workers = std::max(1, int(std::thread::hardware_concurrency()) - 1);
    if (workers > 0)
    {
        SetJobWorkerCountOverride(workers);
        InitJobSystem();
    }
    {
        FloorCrowd scene(count);
        for (auto _ : state)
        {
            scene.crowd.Update(1.0f / 30.0f);
            benchmark::DoNotOptimize(scene.crowd.GetActiveAgents().data());
        }
    }
    if (workers > 0)
    {
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }
}
void BM_CrowdUpdate(benchmark::State& state) { CrowdUpdate(state, int(state.range(0)), int(state.range(1))); }
BENCHMARK(BM_CrowdUpdate)->ArgsProduct({{100, 500}, {0, 1, -1}})->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CrowdBareLoop(benchmark::State& state)
{
    const int count = int(state.range(0));
    std::vector<Vector3f> positions, targets;
    for (int i = 0; i < count; ++i)
    {
        positions.push_back(RingPosition(i));
        targets.push_back(RingPosition(i) * -1.0f);
    }
    const float step = 3.5f / 30.0f;
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
        {
            const Vector3f offset = targets[size_t(i)] - positions[size_t(i)];
            const float distance = Magnitude(offset);
            positions[size_t(i)] = distance > step ? positions[size_t(i)] + offset * (step / distance) : targets[size_t(i)];
        }
        benchmark::DoNotOptimize(positions.data());
    }
}
BENCHMARK(BM_CrowdBareLoop)->Arg(100)->Arg(500)->Arg(1000)->Unit(benchmark::kMicrosecond);

struct TiledCrowd
{
    static constexpr int kTiles = 8;
    static constexpr int kQuads = 4;
    TiledCrowd()
    {
        NavMeshBuildSettings settings;
        settings.tileSize = kQuads;
        settings.cellSize = 1.0f;
        const int32_t surface = mesh.CreateSurface(kTiles * kTiles, settings, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
        for (int ty = 0; ty < kTiles; ++ty)
            for (int tx = 0; tx < kTiles; ++tx)
            {
                NavMeshTileBuilder builder;
                builder.x = tx;
                builder.y = ty;
                const float x0 = float(tx * kQuads), z0 = float(ty * kQuads);
                builder.SetBounds(Vector3f(x0, -1, z0), Vector3f(x0 + kQuads, 1, z0 + kQuads));
                for (int z = 0; z < kQuads; ++z)
                    for (int x = 0; x < kQuads; ++x)
                        builder.AddQuad(x0 + x, z0 + z, x0 + x + 1, z0 + z + 1);
                int32_t size = 0;
                unsigned char* data = builder.BuildOwned(&size);
                NavMeshPolyRef ref = 0;
                mesh.AddTile(data, size, kTileFreeData, surface, &ref);
            }
        crowd.Initialize(16);
        crowd.SetNavMesh(&mesh, 4096);
        crowd.SetPathIterationBudget(100000);
        for (int i = 0; i < 16; ++i)
            handles.push_back(crowd.AddAgent(Vector3f(0.5f + float(i) * 0.1f, 0, 0.5f), 0xffffffffu, 0, WalkerParams(i)));
    }
    NavMesh mesh;
    CrowdManager crowd;
    std::vector<CrowdHandle> handles;
};

void BM_PathRequests(benchmark::State& state)
{
    static TiledCrowd scene;
    const float far = float(TiledCrowd::kTiles * TiledCrowd::kQuads) - 0.5f;
    for (auto _ : state)
    {
        for (CrowdHandle handle : scene.handles)
            scene.crowd.RequestMoveTarget(handle, Vector3f(far, 0, far));
        while (!scene.crowd.GetRequestQueue().empty())
            scene.crowd.UpdatePathRequests();
        benchmark::DoNotOptimize(scene.crowd.GetAgent(scene.handles[0])->corridor.GetPathCount());
    }
}
BENCHMARK(BM_PathRequests);
} // namespace

// The 1,000 agents' updates with no job system, one worker and all workers run in turns,
// so that the rows beside the one without workers see the same load as it does; a load
// that came and went between rows registered one after another moved their quotient.
void RegisterCrowdUpdateRounds()
{
    RegisterAlternatingRounds({{"BM_CrowdUpdate/1000/0", [](benchmark::State& state) { CrowdUpdate(state, 1000, 0); }},
                               {"BM_CrowdUpdate/1000/1", [](benchmark::State& state) { CrowdUpdate(state, 1000, 1); }},
                               {"BM_CrowdUpdate/1000/-1", [](benchmark::State& state) { CrowdUpdate(state, 1000, -1); }}},
                              7, [](benchmark::internal::Benchmark* run) { run->Unit(benchmark::kMicrosecond)->UseRealTime(); });
}
