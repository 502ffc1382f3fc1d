// Crowd motion with local avoidance (CrowdStep/agents/workers): 100, 500 and 1,000 agents
// on one 200 x 200 polygon, each walking to the mirror of its start through the middle and
// seeing its nearest neighbours, one step of every motion phase per iteration, with no job
// workers, one, and as many as the machine has. The figure with workers is paired with
// the one without in the summary.
//
// Carving pass (CarvingPass/1 and /10): the carving context re-carving one tile of 8 x 8
// unit quads after its 1 or 10 obstacles changed (refresh, tile selection, the job and the
// applied result), beside the bare CarveTile/1 and /10 on the same tile and shapes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "Modules/AI/Carving/NavMeshCarving.h"
#include "Modules/AI/Crowd/CrowdMotion.h"
#include "Modules/AI/Manager/NavMeshTileHostTestSupport.h"
#include "Modules/AI/NavMesh/NavMeshQuery.h"
#include "Modules/AI/NavMesh/NavMeshTileBuilder.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
struct CrowdScene
{
    explicit CrowdScene(int count) : agents(size_t(count)), traversals(size_t(count)), filters(size_t(count))
    {
        NavMeshTileBuilder builder;
        builder.SetBounds(Vector3f(-100, -1, -100), Vector3f(100, 1, 100));
        builder.AddQuad(-100, -100, 100, 100);
        int32_t size = 0;
        unsigned char* data = builder.BuildOwned(&size);
        mesh.AddTile(data, size, kTileFreeData, 1, &floor);
        presets[0] = kDefaultAvoidanceParams;
        SetAvoidanceQualityPresets(presets);
        // Rings of agents about a metre apart.
        for (int i = 0; i < count; ++i)
        {
            const int ring = i / 60;
            const float angle = 6.2831855f * float(i % 60) / 60.0f + 0.05f * float(ring);
            const float radius = 12.0f + 1.2f * float(ring);
            const Vector3f at(radius * std::cos(angle), 0, radius * std::sin(angle));
            CrowdAgent& agent = agents[size_t(i)];
            agent.corridor.SetNavMesh(&mesh);
            agent.corridor.Reset(floor, at);
            const NavMeshPolyRef first = floor;
            agent.corridor.SetPath(at * -1.0f, &first, 1, false, &query);
            agent.params = CrowdAgentParams{0.4f, 2.0f, 8.0f, 3.5f, 0.0f, uint8_t(40 + i % 3),
                                            uint8_t(kCrowdUpdateAvoidance | kCrowdUpdateAutoBraking), 4};
            agent.position = at;
            agent.remainingDistance = -1.0f;
            agent.moveState = kCrowdMoveMoving;
            agent.flags = kCrowdAgentActive;
            agent.salt = 1;
            active.push_back(i);
        }
        // The eight nearest others within 3 units, found once.
        for (int i = 0; i < count; ++i)
        {
            CrowdAgent& agent = agents[size_t(i)];
            for (int j = 0; j < count && agent.neighbourCount < kCrowdMaxNeighbours; ++j)
                if (j != i && SqrMagnitude(agents[size_t(j)].position - agent.position) < 9.0f)
                    agent.neighbours[agent.neighbourCount++] = NeighbourEntry{MakeCrowdHandle(kCrowdHandleAgent, uint32_t(j), 1), 0.0f};
        }
        for (int k = 0; k < kCrowdMaxJobs; ++k)
        {
            ownedQueries.push_back(std::make_unique<NavMeshQuery>(&mesh, 0));
            jobQueries[k] = ownedQueries.back().get();
        }
        planners.reset(new VelocityPlanner[kCrowdMaxJobs]);
    }

    CrowdStepData Step() const
    {
        return CrowdStepData{const_cast<CrowdAgent*>(agents.data()), const_cast<OffMeshTraversal*>(traversals.data()), filters.data(),
                             int(agents.size()), active.data(), int(active.size()), nullptr, 0, presets, &mesh, 2.0f, 1.0f / 30.0f};
    }

    NavMesh mesh;
    NavMeshPolyRef floor = 0;
    NavMeshQuery query{&mesh, 0};
    std::vector<CrowdAgent> agents;
    std::vector<OffMeshTraversal> traversals;
    std::vector<QueryFilter> filters;
    std::vector<int32_t> active;
    ObstacleAvoidanceParams presets[kAvoidancePresetCount];
    std::vector<std::unique_ptr<NavMeshQuery>> ownedQueries;
    NavMeshQuery* jobQueries[kCrowdMaxJobs];
    std::unique_ptr<VelocityPlanner[]> planners;
    CrowdOccupiedLinks occupied;
};

void BM_CrowdStep(benchmark::State& state)
{
    const int count = int(state.range(0));
    int workers = int(state.range(1));
    if (workers < 0)
        workers = std::max(1, int(std::thread::hardware_concurrency()) - 1);
    SetJobWorkerCountOverride(workers);
    InitJobSystem();
    {
        CrowdScene scene(count);
        for (auto _ : state)
        {
            RunCrowdMotionPhases(scene.Step(), scene.jobQueries, scene.planners.get(), &scene.query, scene.occupied);
            benchmark::DoNotOptimize(scene.agents[0].position);
        }
    }
    ShutdownJobSystem();
    CleanupJobSystem();
    SetJobWorkerCountOverride(-1);
}
BENCHMARK(BM_CrowdStep)->ArgsProduct({{100, 500, 1000}, {0, 1, -1}})->Unit(benchmark::kMicrosecond)->UseRealTime();

class MovingCarveObstacle : public CarveObstacleSource
{
public:
    explicit MovingCarveObstacle(const CarveShape& shape) : m_Shape(shape) {}
    int32_t GetCarveVersion() const override { return m_Version; }
    void GetCarveShape(CarveShape& shape) const override { shape = m_Shape; }
    void Touch() { ++m_Version; }

private:
    CarveShape m_Shape;
    int32_t m_Version = 0;
};

void BM_CarvingPass(benchmark::State& state)
{
    const int count = int(state.range(0));
    NavMeshTileBuilder builder;
    builder.SetBounds(Vector3f(0, -1, 0), Vector3f(8, 1, 8));
    for (int z = 0; z < 8; ++z)
        for (int x = 0; x < 8; ++x)
            builder.AddQuad(float(x), float(z), float(x + 1), float(z + 1));
    TestNavMeshTileHost host;
    NavMeshBuildSettings settings;
    settings.agentRadius = 0.25f;
    settings.agentHeight = 2.0f;
    settings.cellSize = 0.64f;  // a weld distance of 0.01, as the bare carving uses
    host.AddSurface(1, settings);
    host.AddTile(1, builder, MinMaxAABB(Vector3f(0, -1, 0), Vector3f(8, 1, 8)));
    // The same shapes as CarveTile (CarvingBenchmark.cpp), in its order.
    const float spots[10][2] = {{4.1f, 3.9f}, {1.3f, 1.2f}, {6.6f, 1.5f}, {1.7f, 6.4f}, {6.2f, 6.8f}, {3.0f, 5.6f},
                                {5.4f, 2.7f}, {0.6f, 4.0f}, {7.5f, 4.4f}, {4.0f, 0.5f}};
    std::vector<std::unique_ptr<MovingCarveObstacle>> obstacles;
    NavMeshCarving carving(host);
    for (int i = 0; i < count; ++i)
    {
        CarveShape shape{};
        shape.shape = kCarveShapeBox;
        shape.center = Vector3f(spots[i][0], 0.5f, spots[i][1]);
        shape.extents = Vector3f(0.4f, 0.5f, 0.3f);
        shape.xAxis = Vector3f(1, 0, 0);
        shape.yAxis = Vector3f(0, 1, 0);
        shape.zAxis = Vector3f(0, 0, 1);
        shape.bounds = MinMaxAABB(shape.center - shape.extents, shape.center + shape.extents);
        obstacles.push_back(std::make_unique<MovingCarveObstacle>(shape));
        int32_t handle = -1;
        carving.AddObstacle(obstacles.back().get(), handle);
    }
    for (auto _ : state)
    {
        obstacles[0]->Touch();
        carving.PrepareCarving();
        carving.ScheduleCarving();
        carving.ApplyCarveResults();
        benchmark::DoNotOptimize(host.GetTile(1, 0).carved.data());
    }
}
BENCHMARK(BM_CarvingPass)->Arg(1)->Arg(10);
}
