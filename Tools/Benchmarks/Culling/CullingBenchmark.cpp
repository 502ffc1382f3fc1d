// Culling throughput, each figure beside its reference from the same run:
//   CullNodeRangeByPlanes (node masks, layer distances, four-plane blocks) over 100k
//   nodes with 6 and 10 planes and layer modes 0, 1 and 2, vs a plain loop testing each
//   box against each plane
//   the light culling jobs over 1k point and spot lights with 0 and 2 workers, vs a plain
//   loop testing each light's sphere against each plane
//   the occlusion kit's camera query over 100k baked objects behind box occluders, vs
//   the plain plane loop over the same boxes
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

#include "Platform/OcclusionKit/OcclusionKit.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/SceneCulling.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Tools/OcclusionDataWriter/OcclusionDataWriter.h"

namespace
{
constexpr int kNodeCount = 100000;
constexpr int kLightCount = 1000;

struct CullingWorld
{
    std::vector<SceneNode> nodes;
    std::vector<AABB> boxes;
    std::vector<Plane> planes;
    std::vector<int32_t> indices;

    CullingWorld() : nodes(kNodeCount), indices(kNodeCount)
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> position(-100, 100), size(0.1f, 3.0f), direction(-1, 1);
        std::uniform_int_distribution<int> layer(0, 31);
        for (int i = 0; i < kNodeCount; ++i)
        {
            nodes[size_t(i)].layer = uint32_t(layer(random));
            boxes.push_back(AABB(Vector3f(position(random), position(random), position(random)), Vector3f(size(random), size(random), size(random))));
        }
        for (int i = 0; i < 10; ++i)
            planes.push_back(Plane(Normalize(Vector3f(direction(random), direction(random), direction(random))), 60.0f));
    }

    CullingParameters Parameters(int planeCount, int layerMode) const
    {
        CullingParameters parameters;
        for (int i = 0; i < planeCount; ++i)
            parameters.cullingPlanes[i] = planes[size_t(i)];
        parameters.cullingPlaneCount = planeCount;
        parameters.layerCullMode = layerMode;
        for (int i = 0; i < kCullingLayerCount; ++i)
            parameters.layerCullDistances[i] = i % 2 == 0 ? 80.0f : 0.0f;
        parameters.cullingPosition = Vector3f(0, 0, 0);
        return parameters;
    }
};

const CullingWorld& World()
{
    static CullingWorld world;
    return world;
}

int32_t PlainPlaneLoop(const CullingWorld& world, int planeCount, int32_t* out)
{
    int32_t count = 0;
    for (int32_t i = 0; i < kNodeCount; ++i)
    {
        const AABB& box = world.boxes[size_t(i)];
        bool inside = true;
        for (int p = 0; p < planeCount && inside; ++p)
        {
            const Plane& plane = world.planes[size_t(p)];
            const float distance = Dot(plane.normal, box.m_Center) + plane.distance;
            const float radius = std::fabs(plane.normal.x) * box.m_Extent.x + std::fabs(plane.normal.y) * box.m_Extent.y + std::fabs(plane.normal.z) * box.m_Extent.z;
            inside = distance + radius >= 0.0f;
        }
        if (inside)
            out[count++] = i;
    }
    return count;
}

void BM_CullNodeRange(benchmark::State& state)
{
    const CullingWorld& world = World();
    const CullingParameters parameters = world.Parameters(int(state.range(0)), int(state.range(1)));
    std::vector<int32_t> indices(kNodeCount);
    for (auto _ : state)
    {
        IndexList list(indices.data(), 0);
        CullNodeRangeByPlanes(list, parameters, nullptr, world.nodes.data(), world.boxes.data(), 0, kNodeCount);
        benchmark::DoNotOptimize(list.count);
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
BENCHMARK(BM_CullNodeRange)->Name("Engine/CullNodes")->Args({6, 0})->Args({6, 1})->Args({6, 2})->Args({10, 0})->Args({10, 1})->Args({10, 2});

void BM_PlainPlanes(benchmark::State& state)
{
    const CullingWorld& world = World();
    const int planeCount = int(state.range(0));
    std::vector<int32_t> indices(kNodeCount);
    for (auto _ : state)
        benchmark::DoNotOptimize(PlainPlaneLoop(world, planeCount, indices.data()));
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
BENCHMARK(BM_PlainPlanes)->Name("Plain/CullNodes")->Args({6, 0})->Args({6, 1})->Args({6, 2})->Args({10, 0})->Args({10, 1})->Args({10, 2});

struct LightWorld
{
    std::vector<SharedLightData*> lights;
    CullingParameters parameters;
    ShadowCullData data;

    LightWorld()
    {
        std::mt19937 random(11);
        std::uniform_real_distribution<float> position(-60, 60), range(1, 8);
        for (int i = 0; i < kLightCount; ++i)
        {
            SharedLightData* light = new SharedLightData();
            light->type = i % 3 == 0 ? kLightSpot : kLightPoint;
            light->range = range(random);
            light->spotAngle = 40.0f;
            light->lightToWorld.SetTranslate(Vector3f(position(random), position(random), -std::fabs(position(random))));
            light->instanceID = i + 1;
            lights.push_back(light);
        }
        data.worldToClip.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        data.viewDirection = Vector3f(0, 0, -1);
        data.cameraNear = 0.3f;
        data.farPlaneDistance = 100.0f;
        data.shadowDistance = 50.0f;
        data.cullingParameters = &parameters;
        ComputeClipPlanes(data.worldToClip, parameters.cullingPlanes);
        parameters.cullingPlaneCount = 6;
    }
};

LightWorld& Lights()
{
    static LightWorld* s_World = new LightWorld();
    return *s_World;
}

void BM_LightCulling(benchmark::State& state)
{
    LightWorld& world = Lights();
    SetJobWorkerCountOverride(int(state.range(0)));
    InitJobSystem();
    dynamic_array<SharedLightData*> directional(kMemTempJobAlloc);
    GatheredLights gathered;
    GatherLights(world.lights.data(), world.lights.size(), world.data, directional, gathered);
    for (auto _ : state)
    {
        LightCullJobData job;
        PrepareLightCullJobData(job, world.parameters, world.data, gathered, int(GetJobQueueThreadCount()));
        JobFence fence;
        ScheduleLightCullingJob(fence, JobFence(), job);
        fence.Sync();
        benchmark::DoNotOptimize(job.visibleCount);
    }
    gathered.Clear();
    ShutdownJobSystem();
    CleanupJobSystem();
    SetJobWorkerCountOverride(-1);
    state.SetItemsProcessed(state.iterations() * kLightCount);
}
BENCHMARK(BM_LightCulling)->Name("Engine/Lights")->Arg(0)->Arg(2)->UseRealTime();

void BM_PlainLights(benchmark::State& state)
{
    LightWorld& world = Lights();
    std::vector<int32_t> visible(kLightCount);
    for (auto _ : state)
    {
        int32_t count = 0;
        for (int32_t i = 0; i < kLightCount; ++i)
        {
            const Vector3f center = world.lights[size_t(i)]->lightToWorld.GetPosition();
            const float radius = world.lights[size_t(i)]->range;
            bool inside = true;
            for (int p = 0; p < world.parameters.cullingPlaneCount && inside; ++p)
                inside = world.parameters.cullingPlanes[p].GetDistanceToPoint(center) > -radius;
            if (inside)
                visible[size_t(count++)] = i;
        }
        benchmark::DoNotOptimize(count);
    }
    state.SetItemsProcessed(state.iterations() * kLightCount);
}
BENCHMARK(BM_PlainLights)->Name("Plain/Lights")->Arg(0)->Arg(2)->UseRealTime();

struct OcclusionWorld
{
    std::vector<uint32_t> words;
    OcclusionKit::CameraView view = {};

    OcclusionWorld()
    {
        const CullingWorld& world = World();
        OcclusionDataDescription description;
        description.clusterCount = 64;
        for (int i = 0; i < kNodeCount; ++i)
        {
            const AABB& box = world.boxes[size_t(i)];
            description.objects.push_back({i, i % 64, MakeOcclusionBox(box.m_Center.x, box.m_Center.y, box.m_Center.z, box.m_Extent.x, box.m_Extent.y, box.m_Extent.z)});
        }
        for (int i = 0; i < 16; ++i)
            description.occluders.push_back(MakeOcclusionBox(float(i % 4) * 30.0f - 45.0f, float(i / 4) * 30.0f - 45.0f, 20.0f, 8.0f, 8.0f, 1.0f));
        const std::vector<uint8_t> bytes = WriteOcclusionData(description);
        words.resize((bytes.size() + 3) / 4);
        std::memcpy(words.data(), bytes.data(), bytes.size());
        for (int p = 0; p < 6; ++p)
        {
            view.planes[p][0] = world.planes[size_t(p)].normal.x;
            view.planes[p][1] = world.planes[size_t(p)].normal.y;
            view.planes[p][2] = world.planes[size_t(p)].normal.z;
            view.planes[p][3] = world.planes[size_t(p)].distance;
        }
        view.planeCount = 6;
    }
};

void BM_OcclusionQuery(benchmark::State& state)
{
    static OcclusionWorld* s_World = new OcclusionWorld();
    std::vector<int32_t> objects(kNodeCount), clusters(64);
    std::vector<uint8_t> buffer(OcclusionKit::kOcclusionBufferSize), query(OcclusionKit::kQueryObjectSize);
    for (auto _ : state)
    {
        OcclusionKit::IndexListHeader objectList, clusterList;
        OcclusionKit::Visibility visibility;
        OcclusionKit::InitVisibility(visibility, objectList, objects.data(), kNodeCount, clusterList, clusters.data(), 64, buffer.data());
        OcclusionKit::InitQuery(query.data(), s_World->words.data(), nullptr, s_World->view);
        OcclusionKit::QueryVisibility(query.data(), visibility, 0, 1);
        benchmark::DoNotOptimize(objectList.count);
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
BENCHMARK(BM_OcclusionQuery)->Name("Engine/OcclusionQuery");
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintSides("Engine", "Plain");
        reporter.PrintPair("Engine/OcclusionQuery", "Plain/CullNodes/6/0");
    });
}
