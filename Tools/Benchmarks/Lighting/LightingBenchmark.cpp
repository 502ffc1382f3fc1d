// Lighting throughput, each figure beside its reference from the same run:
//   CullScene (renderer culling jobs, post-cull lists, light culling) over 100k dynamic
//   nodes and 1k spot and point lights with 2 job workers, vs the camera module's
//   scene-only cull of the same nodes without lights
//   the light probe walk over a column of 2,400 tetrahedra from each position's own cell
//   (the renderer's last cell) vs from cell 0
//   the light manager's update of 1k enabled lights none of which moved vs a bare walk
//   over the same lights' records
//   EncodeRGB9e5 over 100k colours vs glm::packF3x9_E1x5
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include <glm/gtc/packing.hpp>

#include "Platform/Base/RGB9e5.h"
#include "Runtime/BaseClasses/GameObjectTestSupport.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Graphics/Lighting/Light/Light.h"
#include "Runtime/Graphics/Lighting/Light/LightListManager.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/Benchmarks/Common/BenchmarkObjectModel.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/ShadowCullData.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Graphics/Lighting/LightProbes/LightProbeTetrahedra.h"
#include "Runtime/Graphics/Lighting/TestLightManager.h"
#include "Runtime/Graphics/RenderScene/Culling/SceneCullingDriver.h"
#include "Runtime/Graphics/RenderScene/RenderingUtility.h"
#include "Runtime/Memory/MemoryManager.h"

namespace
{
constexpr int kNodeCount = 100000;
constexpr int kLightCount = 1000;

class BenchmarkSceneRenderer : public SceneRenderer
{
public:
    void RefreshSceneState() override {}
    void SetSceneHandle(int32_t) override {}
};

struct SceneWorld
{
    BenchmarkSceneRenderer renderer;
    std::vector<SceneNode> nodes;
    std::vector<AABB> boxes;
    ShadowCullData data;
    CullingParameters parameters;
    TestLightManager lights;

    SceneWorld() : nodes(kNodeCount)
    {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> position(-100, 100), size(0.1f, 3.0f), range(1, 8);
        for (int i = 0; i < kNodeCount; ++i)
        {
            nodes[size_t(i)].renderer = &renderer;
            nodes[size_t(i)].sceneHandle = 1;
            boxes.push_back(AABB(Vector3f(position(random), position(random), -std::fabs(position(random))), Vector3f(size(random), size(random), size(random))));
        }
        for (int i = 0; i < kLightCount; ++i)
        {
            SharedLightData* light = new SharedLightData();
            light->type = i % 3 == 0 ? kLightSpot : kLightPoint;
            light->range = range(random);
            light->spotAngle = 40.0f;
            light->lightToWorld.SetTranslate(Vector3f(position(random) * 0.6f, position(random) * 0.6f, -std::fabs(position(random) * 0.6f)));
            light->instanceID = i + 1;
            lights.lights.push_back(light);
        }
        data.worldToClip.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
        data.viewDirection = Vector3f(0, 0, -1);
        data.cameraNear = 0.3f;
        data.farPlaneDistance = 100.0f;
        data.shadowDistance = 50.0f;
        ComputeClipPlanes(data.worldToClip, parameters.cullingPlanes);
        parameters.cullingPlaneCount = 6;
        data.cullingParameters = &parameters;
    }

    void Prepare(CullResults& results, bool withLights)
    {
        results.parameters = parameters;
        results.parameters.renderers[kDynamicRendererList] = {boxes.data(), nodes.data(), kNodeCount};
        AllocateCameraIndexLists(results);
        if (withLights)
        {
            results.shadowCullData = NuvroNew<ShadowCullData>(kMemTempJobAlloc);
            *results.shadowCullData = data;
        }
    }
};

SceneWorld& Scene()
{
    static SceneWorld* s_World = new SceneWorld();
    return *s_World;
}

template<typename Cull>
void RunCulls(benchmark::State& state, bool withLights, Cull cull)
{
    SceneWorld& world = Scene();
    SetJobWorkerCountOverride(2);
    InitJobSystem();
    SetLightManager(withLights ? &world.lights : nullptr);
    for (auto _ : state)
    {
        CullResults results;
        world.Prepare(results, withLights);
        cull(results);
        results.SyncAllJobs();
        benchmark::DoNotOptimize(results.visible[kDynamicRendererList].list.count);
    }
    SetLightManager(nullptr);
    ShutdownJobSystem();
    CleanupJobSystem();
    SetJobWorkerCountOverride(-1);
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}

void BM_CullScene(benchmark::State& state)
{
    RunCulls(state, true, [](CullResults& results) { CullScene(results); });
}

void BM_SceneOnlyCull(benchmark::State& state)
{
    RunCulls(state, false, [](CullResults& results) { GetSceneOnlyCullingDriver().ScheduleCulling(results); });
}

// A column of unit cubes along x, each cut into the six tetrahedra around its main
// diagonal; neighbours are found by shared faces (faces on the outside point at their
// own cell, as the walk never leaves the column here).
struct ProbeColumn
{
    std::vector<Vector3f> positions;
    ProbeSetTetrahedralization data;
    std::vector<Vector3f> samples;
    std::vector<int32_t> cells;

    explicit ProbeColumn(int cubes)
    {
        for (int x = 0; x <= cubes; ++x)
            for (int y = 0; y <= 1; ++y)
                for (int z = 0; z <= 1; ++z)
                    positions.push_back(Vector3f(float(x), float(y), float(z)));
        auto index = [](int x, int y, int z) { return x * 4 + y * 2 + z; };
        const int paths[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
        std::map<std::array<int32_t, 3>, std::pair<int32_t, int>> faces;
        for (int cube = 0; cube < cubes; ++cube)
            for (const auto& path : paths)
            {
                int corner[3] = {cube, 0, 0};
                int32_t probes[4];
                probes[0] = index(corner[0], corner[1], corner[2]);
                for (int step = 0; step < 3; ++step)
                {
                    ++corner[path[step]];
                    probes[step + 1] = index(corner[0], corner[1], corner[2]);
                }
                ProbeSetTetrahedron cell;
                std::copy(probes, probes + 4, cell.indices);
                const int32_t self = int32_t(data.tetrahedra.size());
                for (int k = 0; k < 4; ++k)
                    cell.neighbors[k] = self;
                SetMatrix(cell);
                data.tetrahedra.push_back(cell);
                for (int k = 0; k < 4; ++k)
                {
                    std::array<int32_t, 3> face;
                    int n = 0;
                    for (int j = 0; j < 4; ++j)
                        if (j != k)
                            face[size_t(n++)] = probes[j];
                    std::sort(face.begin(), face.end());
                    const auto found = faces.find(face);
                    if (found == faces.end())
                        faces[face] = {self, k};
                    else
                    {
                        data.tetrahedra[size_t(self)].neighbors[k] = found->second.first;
                        data.tetrahedra[size_t(found->second.first)].neighbors[found->second.second] = self;
                    }
                }
            }
        std::mt19937 random(3);
        std::uniform_real_distribution<float> along(0.01f, float(cubes) - 0.01f), across(0.01f, 0.99f);
        for (int i = 0; i < 1000; ++i)
        {
            const Vector3f position(along(random), across(random), across(random));
            samples.push_back(position);
            int32_t cell = 0;
            float weights[4];
            FindProbeSetTetrahedron(data, positions.data(), int32_t(positions.size()), position, cell, weights);
            cells.push_back(cell);
        }
    }

    // The inverse of the edges (c0 - c3, c1 - c3, c2 - c3), so that (p - c3) maps to the
    // weights of corners 0, 1 and 2.
    void SetMatrix(ProbeSetTetrahedron& cell) const
    {
        const Vector3f c3 = positions[size_t(cell.indices[3])];
        const Vector3f e[3] = {positions[size_t(cell.indices[0])] - c3, positions[size_t(cell.indices[1])] - c3, positions[size_t(cell.indices[2])] - c3};
        const Vector3f r0 = Cross(e[1], e[2]), r1 = Cross(e[2], e[0]), r2 = Cross(e[0], e[1]);
        const float determinant = Dot(e[0], r0);
        const Vector3f rows[3] = {r0 / determinant, r1 / determinant, r2 / determinant};
        for (int r = 0; r < 3; ++r)
        {
            cell.At(r, 0) = rows[r].x;
            cell.At(r, 1) = rows[r].y;
            cell.At(r, 2) = rows[r].z;
        }
    }
};

ProbeColumn& Column()
{
    static ProbeColumn* s_Column = new ProbeColumn(400);
    return *s_Column;
}

void RunProbeWalks(benchmark::State& state, bool warm)
{
    ProbeColumn& column = Column();
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (size_t i = 0; i < column.samples.size(); ++i)
        {
            int32_t cell = warm ? column.cells[i] : 0;
            float weights[4];
            FindProbeSetTetrahedron(column.data, column.positions.data(), int32_t(column.positions.size()), column.samples[i], cell, weights);
            sum += weights[0] + float(cell);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(column.samples.size()));
}

void BM_WarmProbeWalk(benchmark::State& state) { RunProbeWalks(state, true); }
void BM_ColdProbeWalk(benchmark::State& state) { RunProbeWalks(state, false); }

// 1k lights on active game objects of their own, listed by the light manager.
struct LightScene
{
    BenchmarkObjectModel objects{&RegisterLightClass};
    std::vector<GameObject*> gameObjects;

    LightScene()
    {
        for (int i = 0; i < kLightCount; ++i)
        {
            GameObject* gameObject = MakeGameObjectWithTransform(Vector3f(float(i), 0, 0));
            Light* light = NewObject<Light>();
            light->ResetToDefaults();
            gameObject->AppendComponent(light);
            gameObject->Activate();
            gameObjects.push_back(gameObject);
        }
        GetLightListManager()->UpdateChangedLightTransforms();
    }
};

LightScene& Lighted()
{
    static LightScene* s_Scene = new LightScene();
    return *s_Scene;
}

void BM_UnchangedLightUpdate(benchmark::State& state)
{
    Lighted();
    LightListManager& manager = *GetLightListManager();
    for (auto _ : state)
    {
        manager.UpdateChangedLightTransforms();
        size_t count = 0;
        benchmark::DoNotOptimize(manager.GetLights(count));
    }
    state.SetItemsProcessed(state.iterations() * kLightCount);
}

void BM_BareLightWalk(benchmark::State& state)
{
    Lighted();
    size_t count = 0;
    SharedLightData* const* lights = GetLightListManager()->GetLights(count);
    for (auto _ : state)
    {
        float sum = 0.0f;
        for (size_t i = 0; i < count; ++i)
            sum += lights[i]->range;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kLightCount);
}

std::vector<std::array<float, 3>>& Colors()
{
    static std::vector<std::array<float, 3>>* s_Colors = [] {
        auto* colors = new std::vector<std::array<float, 3>>();
        std::mt19937 random(5);
        std::uniform_real_distribution<float> value(0.0f, 16.0f);
        for (int i = 0; i < kNodeCount; ++i)
            colors->push_back({value(random), value(random), value(random)});
        return colors;
    }();
    return *s_Colors;
}

void BM_EncodeRGB9e5(benchmark::State& state)
{
    const std::vector<std::array<float, 3>>& colors = Colors();
    for (auto _ : state)
    {
        uint32_t bits = 0;
        for (const std::array<float, 3>& color : colors)
            bits ^= EncodeRGB9e5(color[0], color[1], color[2]);
        benchmark::DoNotOptimize(bits);
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}

void BM_GlmRGB9e5(benchmark::State& state)
{
    const std::vector<std::array<float, 3>>& colors = Colors();
    for (auto _ : state)
    {
        uint32_t bits = 0;
        for (const std::array<float, 3>& color : colors)
            bits ^= glm::packF3x9_E1x5(glm::vec3(color[0], color[1], color[2]));
        benchmark::DoNotOptimize(bits);
    }
    state.SetItemsProcessed(state.iterations() * kNodeCount);
}
} // namespace

int main(int argc, char** argv)
{
    RegisterAlternatingRounds({{"Engine/CullScene", &BM_CullScene}, {"SceneOnly/CullScene", &BM_SceneOnlyCull}}, 3);
    RegisterAlternatingRounds({{"Warm/ProbeWalk", &BM_WarmProbeWalk}, {"Cold/ProbeWalk", &BM_ColdProbeWalk}});
    RegisterAlternatingRounds({{"Engine/LightUpdate", &BM_UnchangedLightUpdate}, {"Bare/LightUpdate", &BM_BareLightWalk}});
    RegisterAlternatingRounds({{"Engine/RGB9e5", &BM_EncodeRGB9e5}, {"Glm/RGB9e5", &BM_GlmRGB9e5}});
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("Engine/CullScene", "SceneOnly/CullScene");
        reporter.PrintPair("Warm/ProbeWalk", "Cold/ProbeWalk");
        reporter.PrintPair("Engine/LightUpdate", "Bare/LightUpdate");
        reporter.PrintPair("Engine/RGB9e5", "Glm/RGB9e5");
    });
}
