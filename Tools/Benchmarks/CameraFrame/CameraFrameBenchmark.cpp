// A camera frame through the engine's path beside a plain loop over the same records:
//   Engine/CameraFrame/<workers>: Camera::Cull (frustum and layer tests of 10k renderers
//   in jobs when workers exist), the render node queue, the render set-up and clear, and
//   the render loop's opaque list, drawn by passes that do nothing
//   Plain/CullAndList: the same boxes tested against the six planes in one loop, each
//   visible renderer's matrices, bounds, layer and material copied into a node record
//   (as Plain/Snapshot copies them: the engine's frame builds its nodes too) and a draw
//   record written
//   Engine/Snapshot/<workers>: building the shared camera render data of a finished cull
//   (the render node queue of the 10k visible renderers, lights and probes copied)
//   Plain/Snapshot: the same renderers' matrices, bounds, layers and materials copied
//   into node records in one loop
//   Engine/ScatteredSnapshot/0 and Plain/ScatteredSnapshot: the snapshot and its plain copy
//   over renderers at the same boxes allocated in a shuffled order, so that the renderers
//   lie scattered in memory instead of at one fixed stride, as a scene's do
//   Engine/ProbeCameraFrame/<workers>: the camera frame over renderers at the same boxes
//   that also fill their nodes' probe data (blended light probes, the reflection probe
//   box), each through the renderer interface, in a scene of their own; beside the frame
//   without probes, so that what the probe data costs can be read
// Before the runs, one frame and one snapshot are checked against the plain loops once:
// as many objects drawn as the plain loop lists, and one node per renderer with the
// renderer's box and layer in the plain snapshot's order; and the probe scene's frame and
// snapshot once: as many objects drawn, and one node per renderer in order, each with a
// probe record that holds its renderer's box; and the scattered scene's snapshot: one node
// per renderer in order, over renderers of which few neighbours lie at one distance.
// The rows run in seven alternating rounds, each row once a round; each printed time is the
// median of a row's runs. After the usual table, a summary prints each pair's times and the
// median of the rounds' ratios: each engine row beside its plain loop, and the probe frame
// beside the frame without probes.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "Runtime/BaseClasses/CoreTypeRegistration.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageDispatchTable.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraRenderHooks.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderLoopPasses.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"
#include "Runtime/Graphics/RenderScene/RenderSceneTestSupport.h"
#include "Runtime/Graphics/RenderScene/TestRendererScene.h"
#include "Runtime/Shaders/TestMaterialAccess.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

void RegisterGameObjectClasses();

namespace
{
constexpr int kRendererCount = 10000;
constexpr uint32_t kRendererType = 1;

class SilentPasses : public RenderLoopPasses
{
public:
    void DoForwardShaderRenderLoop(RenderLoopContext&, dynamic_array<RenderObjectData>& objects, ForwardLoopMode, uint32_t) override
    {
        drawn += objects.size();
    }
    void DoDeferredRenderLoop(RenderLoopContext&, dynamic_array<RenderObjectData>&, dynamic_array<RenderObjectData>&) override {}
    void DoLegacyDeferredRenderLoop(RenderLoopContext&, dynamic_array<RenderObjectData>&, dynamic_array<RenderObjectData>&) override {}
    void RenderDepthPass(RenderLoopContext&, dynamic_array<RenderObjectData>&) override {}
    void RenderDepthNormalsPass(RenderLoopContext&, dynamic_array<RenderObjectData>&) override {}
    void RenderCameraMotionVectors(RenderLoopContext&, CullResults&) override {}
    void RenderHalos(Camera&) override {}
    void RenderImageEffects(Camera&, bool) override {}
    size_t drawn = 0;
};

// Boxes spread in front of the camera, all inside its frustum.
AABB RendererBox(int i)
{
    const float x = float(i % 100) * 0.2f - 10.0f;
    const float y = float((i / 100) % 100) * 0.2f - 10.0f;
    return AABB(Vector3f(x, y, 60.0f + float(i % 7)), Vector3f(0.5f, 0.5f, 0.5f));
}

// kRendererCount renderers of one material at the boxes, added to `scene`. Scattered, they
// are all allocated first and then taken in a shuffled (seeded) order, so that neighbours
// in the scene do not lie at one fixed stride in memory. Their fills do not record
// themselves: the frame only reads its renderers, as with a product kind.
template<typename Renderer>
void AddRenderersAtTheBoxes(TestRendererScene& scene, std::vector<std::unique_ptr<Renderer>>& renderers, bool scattered = false)
{
    if (scattered)
    {
        for (int i = 0; i < kRendererCount; ++i)
            renderers.push_back(std::make_unique<Renderer>(kRendererType));
        std::mt19937 random(7);
        std::shuffle(renderers.begin(), renderers.end(), random);
    }
    for (int i = 0; i < kRendererCount; ++i)
    {
        if (!scattered)
            renderers.push_back(std::make_unique<Renderer>(kRendererType));
        Renderer& renderer = *renderers[size_t(i)];
        renderer.materials = {1};
        renderer.recordsFills = false;
        renderer.SetWorld(Matrix4x4f(Matrix4x4f::IdentityTag{}), RendererBox(i));
        const int32_t index = scene.AddRenderer(renderer);
        scene.GetNode(index).sceneHandle = kNoOwnerSceneHandle;
        scene.GetWorldBounds(index) = RendererBox(i);
    }
}

struct CameraFrameFixture
{
    CameraFrameFixture()
    {
        InitializeObjectModel();
        RegisterCoreClasses();
        RegisterGameObjectClasses();
        RegisterCameraClass();
        RegisterGraphicsSettingsClass();
        RegisterSkyboxClass();
        GetTypeRegistry()->AssignRuntimeTypeIndices();
        ClearManagerContext();
        ManagerSlots::Resolve();
        GetMessageDispatchTable().Initialize(Object::GetTypeStatic());
        GetTypeRegistry()->CallInitializeCallbacks();
        GetMessageDispatchTable().Build();
        InitBuiltinShaderParamNames();
        SetGfxDevice(&device);
        SetRendererScene(&scene);
        SetMaterialAccess(&materials);
        materials.Add(1, 0x10, 0x20);
        RegisterRenderNodeCallbacks(kRendererType, &RenderNodeDefaultMainThreadStep, &RenderNodeFillJobStep, nullptr, nullptr);
        InstallCameraRenderLoops();
        SetRenderLoopPasses(&passes);
        SetCameraScreenSizeFunction([] { return Vector2f(1280, 720); });

        AddRenderersAtTheBoxes(scene, renderers);

        gameObject = NewObject<GameObject>();
        gameObject->ResetToDefaults();
        gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        Transform* transform = NewObject<Transform>();
        transform->ResetToDefaults();
        gameObject->InsertComponentFirst(transform);
        camera = NewObject<Camera>();
        camera->ResetToDefaults();
        camera->SetClearFlags(kCameraClearSolidColor);
        camera->SetRenderingPath(kRenderPathForward);
        gameObject->AppendComponent(camera);
        gameObject->SetActive(true);
    }

    RecordingGfxDevice device;
    TestRendererScene scene;
    TestMaterialAccess materials;
    SilentPasses passes;
    std::vector<std::unique_ptr<NodeTestRenderer>> renderers;
    GameObject* gameObject = nullptr;
    Camera* camera = nullptr;
};

CameraFrameFixture& Fixture()
{
    static CameraFrameFixture* s_Fixture = new CameraFrameFixture();
    return *s_Fixture;
}

// A renderer that also fills its node's probe data, as a mesh renderer that blends light
// probes does.
class ProbeNodeTestRenderer : public NodeTestRenderer
{
public:
    explicit ProbeNodeTestRenderer(uint32_t type) : NodeTestRenderer(type) { Data().SetLightProbeUsage(1); }
    int32_t AddAsRenderNode(RenderNode* nodes, const RenderNodePrepareContext& context) override
    {
        const int32_t index = NodeTestRenderer::AddAsRenderNode(nodes, context);
        if (index >= 0)
            FillRenderNodeProbes(0, &m_Tetrahedron, -1, context.lightProbes, context.ExtrasScratch(), nodes[index]);
        return index;
    }

private:
    int32_t m_Tetrahedron = -1;
};

// The frame fixture's boxes and material over renderers of their own, in a scene that the
// rows over them install while they run.
template<typename Renderer>
struct SideSceneFixture
{
    explicit SideSceneFixture(bool scattered) { AddRenderersAtTheBoxes(scene, renderers, scattered); }

    TestRendererScene scene;
    std::vector<std::unique_ptr<Renderer>> renderers;
};
using ProbeSceneFixture = SideSceneFixture<ProbeNodeTestRenderer>;
using ScatteredSceneFixture = SideSceneFixture<NodeTestRenderer>;

// The probe rows' renderers, which also fill probe data.
ProbeSceneFixture& ProbeScene()
{
    Fixture();
    static ProbeSceneFixture* s_Scene = new ProbeSceneFixture(false);
    return *s_Scene;
}

// The scattered rows' renderers, scattered in memory.
ScatteredSceneFixture& ScatteredScene()
{
    Fixture();
    static ScatteredSceneFixture* s_Scene = new ScatteredSceneFixture(true);
    return *s_Scene;
}

// Each run starts its own job system, whose threads (the workers and the background
// queue's) start up while the first frames after it run: a few frames run untimed first,
// so that the timed ones are the row's work alone.
void StartJobSystemAndSettle(int workers)
{
    CameraFrameFixture& f = Fixture();
    SetJobWorkerCountOverride(workers);
    InitJobSystem();
    for (int frame = 0; frame < 4; ++frame)
    {
        CullAndRenderCamera(*f.camera, nullptr);
        f.device.ClearCalls();
    }
}

// Camera frames over the renderers of `scene`, installed while the row runs.
void RunCameraFrames(benchmark::State& state, TestRendererScene& scene)
{
    CameraFrameFixture& f = Fixture();
    SetRendererScene(&scene);
    StartJobSystemAndSettle(int(state.range(0)));
    for (auto _ : state)
    {
        CullAndRenderCamera(*f.camera, nullptr);
        f.device.ClearCalls();
    }
    ShutdownJobSystem();
    CleanupJobSystem();
    SetJobWorkerCountOverride(-1);
    SetRendererScene(&f.scene);
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}

void BM_CameraFrame(benchmark::State& state)
{
    RunCameraFrames(state, Fixture().scene);
}

// Only the snapshot is timed: the cull before it (its jobs waited for, so that the
// snapshot's wait for the visible lists finds them done) and the results' destruction
// after it run with the clock paused. Over the renderers of `scene`, installed while the
// row runs.
void RunSnapshots(benchmark::State& state, TestRendererScene& scene)
{
    CameraFrameFixture& f = Fixture();
    SetRendererScene(&scene);
    StartJobSystemAndSettle(int(state.range(0)));
    for (auto _ : state)
    {
        state.PauseTiming();
        std::unique_ptr<CullResults> results = std::make_unique<CullResults>();
        f.camera->Cull(*results);
        results->SyncAllJobs();
        state.ResumeTiming();
        SharedCameraRenderData& data = results->GetOrCreateSharedRenderData();
        benchmark::DoNotOptimize(data.mainQueue.filledCount);
        state.PauseTiming();
        results.reset();
        state.ResumeTiming();
    }
    ShutdownJobSystem();
    CleanupJobSystem();
    SetJobWorkerCountOverride(-1);
    SetRendererScene(&f.scene);
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}

void BM_Snapshot(benchmark::State& state)
{
    RunSnapshots(state, Fixture().scene);
}

void BM_ScatteredSnapshot(benchmark::State& state)
{
    RunSnapshots(state, ScatteredScene().scene);
}

// The plain snapshot's copy of `renderers` (the scene's renderers in scene order).
void RunPlainSnapshots(benchmark::State& state, const std::vector<std::unique_ptr<NodeTestRenderer>>& renderers)
{
    std::vector<AABB> boxes;
    std::vector<Matrix4x4f> matrices(kRendererCount, Matrix4x4f(Matrix4x4f::IdentityTag{}));
    for (int i = 0; i < kRendererCount; ++i)
        boxes.push_back(RendererBox(i));
    std::vector<RenderNode> nodes(kRendererCount);
    for (auto _ : state)
    {
        for (int i = 0; i < kRendererCount; ++i)
        {
            RenderNode& node = nodes[size_t(i)];
            node.localToWorld = matrices[size_t(i)];
            node.previousLocalToWorld = matrices[size_t(i)];
            node.worldAABB = boxes[size_t(i)];
            node.localAABB = boxes[size_t(i)];
            node.layer = renderers[size_t(i)]->GetLayer();
            node.materialCount = 1;
            node.materials = renderers[size_t(i)].get();
        }
        benchmark::DoNotOptimize(nodes.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}

void BM_PlainSnapshot(benchmark::State& state)
{
    RunPlainSnapshots(state, Fixture().renderers);
}

void BM_PlainScatteredSnapshot(benchmark::State& state)
{
    RunPlainSnapshots(state, ScatteredScene().renderers);
}

struct PlainDraw
{
    uint32_t node;
    int16_t queue;
    float distance;
};

void BM_PlainCullAndList(benchmark::State& state)
{
    CameraFrameFixture& f = Fixture();
    Plane planes[6];
    {
        CullingParameters parameters;
        f.camera->CalculateCullingParameters(parameters);
        std::copy(parameters.cullingPlanes, parameters.cullingPlanes + 6, planes);
    }
    std::vector<AABB> boxes;
    std::vector<Matrix4x4f> matrices(kRendererCount, Matrix4x4f(Matrix4x4f::IdentityTag{}));
    for (int i = 0; i < kRendererCount; ++i)
        boxes.push_back(RendererBox(i));
    std::vector<RenderNode> nodes(kRendererCount);
    std::vector<PlainDraw> draws;
    draws.reserve(kRendererCount);
    for (auto _ : state)
    {
        draws.clear();
        uint32_t visible = 0;
        for (int i = 0; i < kRendererCount; ++i)
        {
            const AABB& box = boxes[size_t(i)];
            bool inside = true;
            for (const Plane& plane : planes)
            {
                const Vector3f& n = plane.normal;
                const float radius = std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y + std::fabs(n.z) * box.m_Extent.z;
                if (Dot(n, box.m_Center) + plane.distance + radius < 0.0f)
                {
                    inside = false;
                    break;
                }
            }
            if (!inside)
                continue;
            RenderNode& node = nodes[visible];
            node.localToWorld = matrices[size_t(i)];
            node.previousLocalToWorld = matrices[size_t(i)];
            node.worldAABB = box;
            node.localAABB = box;
            node.layer = f.renderers[size_t(i)]->GetLayer();
            node.materialCount = 1;
            node.materials = f.renderers[size_t(i)].get();
            draws.push_back({visible, 2000, -SqrMagnitude(box.m_Center)});
            ++visible;
        }
        benchmark::DoNotOptimize(draws.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kRendererCount);
}

void BM_ProbeCameraFrame(benchmark::State& state)
{
    RunCameraFrames(state, ProbeScene().scene);
}

void CheckAgainstThePlainLoops()
{
    CameraFrameFixture& f = Fixture();
    Plane planes[6];
    {
        CullingParameters parameters;
        f.camera->CalculateCullingParameters(parameters);
        std::copy(parameters.cullingPlanes, parameters.cullingPlanes + 6, planes);
    }
    size_t plainVisible = 0;
    for (int i = 0; i < kRendererCount; ++i)
    {
        const AABB box = RendererBox(i);
        bool inside = true;
        for (const Plane& plane : planes)
        {
            const Vector3f& n = plane.normal;
            const float radius = std::fabs(n.x) * box.m_Extent.x + std::fabs(n.y) * box.m_Extent.y + std::fabs(n.z) * box.m_Extent.z;
            inside = inside && Dot(n, box.m_Center) + plane.distance + radius >= 0.0f;
        }
        plainVisible += inside ? 1 : 0;
    }
    f.passes.drawn = 0;
    CullAndRenderCamera(*f.camera, nullptr);
    f.device.ClearCalls();
    const size_t drawn = f.passes.drawn;

    bool same = drawn == plainVisible;
    size_t nodes = 0;
    {
        std::unique_ptr<CullResults> results = std::make_unique<CullResults>();
        f.camera->Cull(*results);
        const RenderNodeQueue& queue = results->GetOrCreateSharedRenderData().mainQueue;
        nodes = queue.GetNodeCount();
        same = same && nodes == size_t(kRendererCount);
        for (size_t i = 0; same && i < nodes; ++i)
        {
            const RenderNode& node = queue.nodes[i];
            const AABB box = RendererBox(int(i));
            same = node.renderer == f.renderers[i].get() && node.worldAABB.m_Center == box.m_Center && node.worldAABB.m_Extent == box.m_Extent &&
                   node.layer == f.renderers[i]->GetLayer();
        }
    }
    size_t probeDrawn = 0;
    size_t probeNodes = 0;
    size_t probeRecords = 0;
    {
        ProbeSceneFixture& probeScene = ProbeScene();
        SetRendererScene(&probeScene.scene);
        f.passes.drawn = 0;
        CullAndRenderCamera(*f.camera, nullptr);
        f.device.ClearCalls();
        probeDrawn = f.passes.drawn;
        std::unique_ptr<CullResults> results = std::make_unique<CullResults>();
        f.camera->Cull(*results);
        const RenderNodeQueue& queue = results->GetOrCreateSharedRenderData().mainQueue;
        probeNodes = queue.GetNodeCount();
        // Each record holds its own renderer's box, the one its reflection probes are chosen by.
        for (size_t i = 0; i < probeNodes && i < probeScene.renderers.size(); ++i)
        {
            const RenderNode& node = queue.nodes[i];
            const AABB box = RendererBox(int(i));
            const float expected[6] = {box.m_Center.x, box.m_Center.y, box.m_Center.z, box.m_Extent.x, box.m_Extent.y, box.m_Extent.z};
            const bool recorded = node.renderer == probeScene.renderers[i].get() && node.extras != nullptr &&
                                  std::equal(expected, expected + 6, node.extras->reflectionProbeData);
            probeRecords += recorded ? 1 : 0;
        }
        results.reset();
        SetRendererScene(&f.scene);
        same = same && probeDrawn == plainVisible && probeNodes == size_t(kRendererCount) && probeRecords == probeNodes;
    }
    size_t scatteredNodes = 0;
    size_t atOneStride = 0;
    {
        ScatteredSceneFixture& scattered = ScatteredScene();
        SetRendererScene(&scattered.scene);
        std::unique_ptr<CullResults> results = std::make_unique<CullResults>();
        f.camera->Cull(*results);
        const RenderNodeQueue& queue = results->GetOrCreateSharedRenderData().mainQueue;
        bool inOrder = queue.GetNodeCount() == scattered.renderers.size();
        for (size_t i = 0; inOrder && i < queue.GetNodeCount(); ++i)
            inOrder = queue.nodes[i].renderer == scattered.renderers[i].get() && queue.nodes[i].worldAABB.m_Center == RendererBox(int(i)).m_Center;
        scatteredNodes = inOrder ? queue.GetNodeCount() : 0;
        results.reset();
        SetRendererScene(&f.scene);
        // The rows measure renderers that neighbour in the scene without lying at one
        // stride: the most common distance between neighbours is rare.
        std::vector<intptr_t> distances;
        for (size_t i = 0; i + 1 < scattered.renderers.size(); ++i)
            distances.push_back(reinterpret_cast<intptr_t>(scattered.renderers[i + 1].get()) - reinterpret_cast<intptr_t>(scattered.renderers[i].get()));
        std::sort(distances.begin(), distances.end());
        for (size_t i = 0, equal = 0; i < distances.size(); ++i)
        {
            equal = i != 0 && distances[i] == distances[i - 1] ? equal + 1 : 1;
            atOneStride = std::max(atOneStride, equal);
        }
        same = same && scatteredNodes == size_t(kRendererCount) && atOneStride < distances.size() / 100;
    }
    std::printf("camera frame: %zu objects drawn, %zu listed by the plain loop; snapshot: %zu nodes; probe frame: %zu objects drawn; probe snapshot: "
                "%zu nodes, %zu with their probe records; scattered snapshot: %zu nodes in order, at most %zu neighbours at one distance; "
                "engine and plain loops %s\n",
                drawn, plainVisible, nodes, probeDrawn, probeNodes, probeRecords, scatteredNodes, atOneStride, same ? "agree" : "DIFFER");
    if (!same)
        std::exit(1);
}
// One row of a round: a side and its worker count, or -1 for a plain loop, which takes none.
struct RoundRow
{
    NamedBenchmark side;
    int workers;
};

// Every row once a round, each engine row beside the plain loop it is read against, so
// that the two sides of a pair run in turns and see the same load; every other round runs
// in the reverse order, so that no side always runs first after the other.
void RegisterRounds(int rounds)
{
    const RoundRow rows[] = {{{"Engine/CameraFrame", &BM_CameraFrame}, 0},
                             {{"Plain/CullAndList", &BM_PlainCullAndList}, -1},
                             {{"Engine/CameraFrame", &BM_CameraFrame}, 2},
                             {{"Engine/Snapshot", &BM_Snapshot}, 0},
                             {{"Plain/Snapshot", &BM_PlainSnapshot}, -1},
                             {{"Engine/Snapshot", &BM_Snapshot}, 2},
                             {{"Engine/ScatteredSnapshot", &BM_ScatteredSnapshot}, 0},
                             {{"Plain/ScatteredSnapshot", &BM_PlainScatteredSnapshot}, -1},
                             {{"Engine/ProbeCameraFrame", &BM_ProbeCameraFrame}, 0},
                             {{"Engine/ProbeCameraFrame", &BM_ProbeCameraFrame}, 2}};
    const size_t count = sizeof(rows) / sizeof(rows[0]);
    for (int round = 0; round < rounds; ++round)
        for (size_t i = 0; i < count; ++i)
        {
            const RoundRow& row = rows[round % 2 == 0 ? i : count - 1 - i];
            benchmark::internal::Benchmark* registered = RegisterNamedBenchmark(row.side)->UseRealTime();
            if (row.workers >= 0)
                registered->Arg(row.workers);
        }
}
} // namespace

int main(int argc, char** argv)
{
    CheckAgainstThePlainLoops();
    RegisterRounds(7);
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        for (const char* workers : {"0", "2"})
        {
            reporter.PrintPair(std::string("Engine/CameraFrame/") + workers + "/real_time", "Plain/CullAndList/real_time");
            reporter.PrintPair(std::string("Engine/Snapshot/") + workers + "/real_time", "Plain/Snapshot/real_time");
            reporter.PrintPair(std::string("Engine/ProbeCameraFrame/") + workers + "/real_time", std::string("Engine/CameraFrame/") + workers + "/real_time");
        }
        reporter.PrintPair("Engine/ScatteredSnapshot/0/real_time", "Plain/ScatteredSnapshot/real_time");
    });
}
