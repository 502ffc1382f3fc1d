// Navigation mesh throughput, each figure beside a plain loop over the same polygons from
// the same run, on 8 x 8 tiles of 4 x 4 unit quads (1024 polygons):
//   PathSearch (sliced search corner to corner, then the path) vs PolygonLoop (one pass
//   over every polygon's vertices, the floor of any search that touches them all)
//   NearestPoly (256 points, small boxes) vs NearestLoop (the closest polygon centre of
//   every polygon for each point)
//   BoxQuery (256 boxes of 3 x 3 units) vs BoxLoop (every polygon's bounds against each box)
//   CarveTile/1 and CarveTile/10 (CarvingBenchmark.cpp) vs CopyTile
//   CarvingPass/1 and /10 (CrowdBenchmark.cpp, the carving context's whole pass) vs
//   CarveTile/1 and /10
//   CrowdStep/agents/workers (CrowdBenchmark.cpp) with 1 and all workers vs without workers
//   CrowdUpdate/agents/workers (CrowdUpdateBenchmark.cpp, the crowd's whole update) vs
//   CrowdBareLoop/agents, and with workers vs without
//   PathRequests (CrowdUpdateBenchmark.cpp) vs PolygonLoop
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/NavMesh/NavMeshTileBuilder.h"

namespace
{
constexpr int kTilesPerSide = 8;
constexpr int kQuadsPerTileSide = 4;
constexpr float kWorldSize = float(kTilesPerSide * kQuadsPerTileSide);

struct NavigationScene
{
    NavMesh mesh;
    std::vector<NavMeshPolyRef> polys;
    std::vector<Vector3f> points;

    NavigationScene()
    {
        NavMeshBuildSettings settings;
        settings.tileSize = kQuadsPerTileSide;
        settings.cellSize = 1.0f;
        const int32_t surface = mesh.CreateSurface(kTilesPerSide * kTilesPerSide, settings, Vector3f(0, 0, 0), Quaternionf(0, 0, 0, 1));
        for (int ty = 0; ty < kTilesPerSide; ++ty)
            for (int tx = 0; tx < kTilesPerSide; ++tx)
            {
                NavMeshTileBuilder builder;
                builder.x = tx;
                builder.y = ty;
                builder.buildTree = true;
                const float x0 = float(tx * kQuadsPerTileSide), z0 = float(ty * kQuadsPerTileSide);
                builder.SetBounds(Vector3f(x0, -1, z0), Vector3f(x0 + kQuadsPerTileSide, 1, z0 + kQuadsPerTileSide));
                for (int z = 0; z < kQuadsPerTileSide; ++z)
                    for (int x = 0; x < kQuadsPerTileSide; ++x)
                        builder.AddQuad(x0 + x, z0 + z, x0 + x + 1, z0 + z + 1);
                int32_t size = 0;
                unsigned char* data = builder.BuildOwned(&size);
                NavMeshPolyRef tileRef = 0;
                mesh.AddTile(data, size, kTileFreeData, surface, &tileRef);
                for (int p = 0; p < kQuadsPerTileSide * kQuadsPerTileSide; ++p)
                    polys.push_back(tileRef | NavMeshPolyRef(p));
            }
        std::mt19937 random(7);
        std::uniform_real_distribution<float> coordinate(0.0f, kWorldSize);
        for (int i = 0; i < 256; ++i)
            points.push_back(Vector3f(coordinate(random), 0.1f, coordinate(random)));
    }
};

const NavigationScene& Scene()
{
    static NavigationScene scene;
    return scene;
}

void BM_PathSearch(benchmark::State& state)
{
    const NavigationScene& scene = Scene();
    NavMeshQuery query(&scene.mesh, 2048);
    QueryFilter filter;
    NavMeshPolyRef path[256];
    const Vector3f start(0.5f, 0, 0.5f), end(kWorldSize - 0.5f, 0, kWorldSize - 0.5f);
    for (auto _ : state)
    {
        NavMeshStatus status = query.InitSlicedFindPath(scene.polys.front(), scene.polys.back(), start, end, &filter);
        while (NavMeshStatusInProgress(status))
            status = query.UpdateSlicedFindPath(256, nullptr);
        int count = 0;
        query.FinalizeSlicedFindPath(&count);
        query.GetPath(path, &count, 256);
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_PathSearch);

void BM_PolygonLoop(benchmark::State& state)
{
    const NavigationScene& scene = Scene();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (NavMeshPolyRef ref : scene.polys)
        {
            Vector3f verts[kNavMeshVertsPerPoly];
            const int n = scene.mesh.GetPolyGeometry(ref, verts, nullptr, 0);
            for (int i = 0; i < n; ++i)
                sum += verts[i].x + verts[i].z;
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_PolygonLoop);

void BM_NearestPoly(benchmark::State& state)
{
    const NavigationScene& scene = Scene();
    NavMeshQuery query(&scene.mesh, 0);
    QueryFilter filter;
    for (auto _ : state)
    {
        for (const Vector3f& p : scene.points)
        {
            NavMeshPolyRef ref = 0;
            Vector3f nearest;
            query.FindNearestPoly(p, Vector3f(0.5f, 1.0f, 0.5f), &filter, &ref, &nearest);
            benchmark::DoNotOptimize(ref);
        }
    }
}
BENCHMARK(BM_NearestPoly);

void BM_NearestLoop(benchmark::State& state)
{
    const NavigationScene& scene = Scene();
    for (auto _ : state)
    {
        for (const Vector3f& p : scene.points)
        {
            NavMeshPolyRef best = 0;
            float bestDistance = std::numeric_limits<float>::max();
            for (NavMeshPolyRef ref : scene.polys)
            {
                Vector3f verts[kNavMeshVertsPerPoly];
                const int n = scene.mesh.GetPolyGeometry(ref, verts, nullptr, 0);
                Vector3f center(0, 0, 0);
                for (int i = 0; i < n; ++i)
                    center += verts[i];
                center /= float(n);
                const float d = SqrMagnitude(center - p);
                if (d < bestDistance)
                {
                    bestDistance = d;
                    best = ref;
                }
            }
            benchmark::DoNotOptimize(best);
        }
    }
}
BENCHMARK(BM_NearestLoop);

class CountingCallback : public NavMeshProcessCallback
{
public:
    void Process(const NavMeshTile*, const NavMeshPoly**, const NavMeshPolyRef*, int count) override { found += count; }
    int found = 0;
};

void BM_BoxQuery(benchmark::State& state)
{
    const NavigationScene& scene = Scene();
    for (auto _ : state)
    {
        CountingCallback callback;
        for (const Vector3f& p : scene.points)
            scene.mesh.QueryPolygons(-1, p, Vector3f(1.5f, 1.0f, 1.5f), &callback);
        benchmark::DoNotOptimize(callback.found);
    }
}
BENCHMARK(BM_BoxQuery);

void BM_BoxLoop(benchmark::State& state)
{
    const NavigationScene& scene = Scene();
    for (auto _ : state)
    {
        int found = 0;
        for (const Vector3f& p : scene.points)
        {
            const Vector3f lo = p - Vector3f(1.5f, 1.0f, 1.5f), hi = p + Vector3f(1.5f, 1.0f, 1.5f);
            for (NavMeshPolyRef ref : scene.polys)
            {
                Vector3f verts[kNavMeshVertsPerPoly];
                const int n = scene.mesh.GetPolyGeometry(ref, verts, nullptr, 0);
                Vector3f pmin = verts[0], pmax = verts[0];
                for (int i = 1; i < n; ++i)
                    for (int k = 0; k < 3; ++k)
                    {
                        pmin[k] = std::min(pmin[k], verts[i][k]);
                        pmax[k] = std::max(pmax[k], verts[i][k]);
                    }
                found += lo.x <= pmax.x && hi.x >= pmin.x && lo.y <= pmax.y && hi.y >= pmin.y && lo.z <= pmax.z && hi.z >= pmin.z;
            }
        }
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_BoxLoop);
}

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_PathSearch", "BM_PolygonLoop");
        reporter.PrintPair("BM_NearestPoly", "BM_NearestLoop");
        reporter.PrintPair("BM_BoxQuery", "BM_BoxLoop");
        reporter.PrintPair("BM_CarveTile/1", "BM_CopyTile");
        reporter.PrintPair("BM_CarveTile/10", "BM_CopyTile");
        reporter.PrintPair("BM_CarvingPass/1", "BM_CarveTile/1");
        reporter.PrintPair("BM_CarvingPass/10", "BM_CarveTile/10");
        for (const char* agents : {"100", "500", "1000"})
            for (const char* workers : {"1", "-1"})
                reporter.PrintPair(std::string("BM_CrowdStep/") + agents + "/" + workers + "/real_time",
                                   std::string("BM_CrowdStep/") + agents + "/0/real_time");
        for (const char* agents : {"100", "500", "1000"})
        {
            reporter.PrintPair(std::string("BM_CrowdUpdate/") + agents + "/0/real_time", std::string("BM_CrowdBareLoop/") + agents);
            for (const char* workers : {"1", "-1"})
                reporter.PrintPair(std::string("BM_CrowdUpdate/") + agents + "/" + workers + "/real_time",
                                   std::string("BM_CrowdUpdate/") + agents + "/0/real_time");
        }
        reporter.PrintPair("BM_PathRequests", "BM_PolygonLoop");
    });
}
