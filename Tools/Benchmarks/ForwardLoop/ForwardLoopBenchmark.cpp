// The forward path beside a plain std::sort of the same keys:
//   Engine/LightLists/<workers>: the per-object light lists of 5000 renderers and 50 lights
//   (10 directional, 40 point lights spread over the renderers), built by jobs
//   Plain/LightListsSort: the same lists' entries, already computed, copied and sorted per
//   renderer by importance with std::sort
//   Engine/ForwardSortAndBatch/<workers>: 20000 entries of 8 materials sorted by the opaque
//   comparator (a job when workers exist) and handed to a render-node batcher that sets a
//   pass per material run
//   Plain/ForwardKeysSort: std::sort of 20000 records holding the same keys
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/ObjectLightLists.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kRenderers = 5000;
constexpr int kDirectionalLights = 10;
constexpr int kPointLights = 40;
constexpr int kEntries = 20000;
constexpr int kMaterials = 8;

alignas(8) char s_Shaders[kMaterials][8];

// Every pass applies; shaders order by their index.
class BenchmarkQueries : public CameraMaterialQueries
{
public:
    Material* AsMaterial(Object*) override { return nullptr; }
    int GetPassCount(Material&) override { return 0; }
    bool HasLitPasses(Material&) override { return false; }
    int GetPassLightMode(Material&, int) override { return 0; }
    bool IsPlainPass(Material&, int) override { return true; }
    bool ApplyPass(Material&, int, ShaderPassContext&) override { return true; }
    Shader* GetShader(const SharedMaterialData&) override { return nullptr; }
    int GetShaderRenderQueue(const Shader*) override { return kDefaultShaderRenderQueue; }
    int FindReplacementSubShader(const Shader*, const SharedMaterialData&, int32_t) override { return -1; }
    int GetSubShaderRenderQueue(const Shader*, int) override { return -1; }
    int32_t GetShaderOrder(const Shader* shader) override { return int32_t(reinterpret_cast<const char(*)[8]>(shader) - s_Shaders); }
    uint32_t ApplyMaterialPass(const SharedMaterialData&, const Shader*, int, int, ShaderPassContext&, GrabPassMap*) override { return 1; }
};

struct LightListsFixture
{
    LightListsFixture()
    {
        queue.nodes.resize(kRenderers);
        queue.filledCount = kRenderers;
        for (int i = 0; i < kRenderers; ++i)
        {
            RenderNode& node = queue.nodes[size_t(i)];
            const Vector3f center(float(i % 100) * 2.0f, float(i / 100) * 2.0f, 0.0f);
            node.worldAABB = AABB(center, Vector3f(0.5f, 0.5f, 0.5f));
            node.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
            node.localToWorld.SetTranslate(center);
        }
        auto add = [&](int type, const Vector3f& position, float range, float luminance) {
            ActiveLight& active = lights.Append();
            active.light = new SharedLightData();
            active.light->type = type;
            active.light->range = range;
            active.light->lightToWorld.SetTranslate(position);
            active.type = type;
            active.luminance = luminance;
            active.cullingMask = 0xFFFFFFFFu;
            active.boundingSphere = Vector4f(position.x, position.y, position.z, range);
        };
        for (int i = 0; i < kDirectionalLights; ++i)
            add(kLightDirectional, Vector3f(0, 0, 0), 10.0f, 1.0f + float(i));
        for (int i = 0; i < kPointLights; ++i)
            add(kLightPoint, Vector3f(float(i % 8) * 25.0f, float(i / 8) * 20.0f, 0.0f), 12.0f, 2.0f + float(i % 5));
        lights.numDirLights = kDirectionalLights;
        lights.numPointLights = kPointLights;
        ScheduleObjectLightLists(1, queue, lights, reference);
        reference.Sync();
    }
    ~LightListsFixture() { queue.nodes.clear(); }

    RenderNodeQueue queue;
    ActiveLights lights;
    ObjectLightLists reference;
};

LightListsFixture& LightLists()
{
    static LightListsFixture* s_Fixture = new LightListsFixture();
    return *s_Fixture;
}

void WithWorkers(benchmark::State& state, void (*body)(benchmark::State&))
{
    SetJobWorkerCountOverride(int(state.range(0)));
    InitJobSystem();
    body(state);
    ShutdownJobSystem();
    CleanupJobSystem();
    SetJobWorkerCountOverride(-1);
}

void BM_LightLists(benchmark::State& state)
{
    WithWorkers(state, [](benchmark::State& s) {
        LightListsFixture& f = LightLists();
        ObjectLightLists lists;
        for (auto _ : s)
        {
            ScheduleObjectLightLists(1, f.queue, f.lights, lists);
            lists.Sync();
            benchmark::DoNotOptimize(lists.entries.data());
        }
        s.SetItemsProcessed(s.iterations() * kRenderers);
    });
}
BENCHMARK(BM_LightLists)->Name("Engine/LightLists")->Arg(0)->Arg(2)->UseRealTime();

void BM_PlainLightListsSort(benchmark::State& state)
{
    LightListsFixture& f = LightLists();
    std::vector<LightEntry> entries;
    for (auto _ : state)
    {
        entries.assign(f.reference.entries.begin(), f.reference.entries.end());
        for (uint32_t r = 0; r < f.reference.GetRendererCount(); ++r)
        {
            uint32_t begin, end;
            bool offScreen;
            f.reference.GetRange(r, begin, end, offScreen);
            std::sort(entries.begin() + begin, entries.begin() + end, [](const LightEntry& a, const LightEntry& b) { return a.importance > b.importance; });
        }
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_PlainLightListsSort)->Name("Plain/LightListsSort")->UseRealTime();

struct ForwardFixture
{
    ForwardFixture()
    {
        InitBuiltinShaderParamNames();
        SetGfxDevice(&device);
        SetCameraMaterialQueries(&queries);
        shared = NuvroNew<SharedCameraRenderData>(kMemTempJobAlloc);
        RenderNodeQueue& queue = shared->mainQueue;
        queue.nodes.resize(kEntries);
        queue.filledCount = kEntries;
        for (int m = 0; m < kMaterials; ++m)
            materials[m] = new SharedMaterialData();
        for (int i = 0; i < kEntries; ++i)
        {
            RenderNode& node = queue.nodes[size_t(i)];
            node.materialCount = 1;
            node.materials = AcquireSharedMaterialData(materials[(i * 7) % kMaterials]);
            RenderObjectData object{};
            object.shader = reinterpret_cast<Shader*>(s_Shaders[(i * 7) % kMaterials]);
            object.nodeIndex = uint32_t(i);
            object.renderQueue = int16_t(2000 + (i % 3) * 50);
            object.distanceKey = -float((i * 7919) % 1000);
            object.batchKey = uint32_t((i * 7) % kMaterials);
            objects.push_back(object);
            entries.push_back(ForwardRenderPassEntry{&s_Shaders[0], uint32_t(i), kForwardEntryFirstPass});
            keys.push_back({object.sortingKey, object.renderQueue, 0u, queries.GetShaderOrder(object.shader), object.batchKey, uint32_t(i)});
        }
        context.sharedRenderData = shared;
        context.nodes = queue.nodes.data();
        loop.context = &context;
        loop.objects.assign(objects.begin(), objects.end());
    }

    struct Key
    {
        uint32_t sortingKey;
        int16_t queue;
        uint32_t bucket;
        int32_t shader;
        uint32_t batchKey;
        uint32_t index;
        bool operator<(const Key& o) const
        {
            return std::tie(sortingKey, queue, bucket, shader, batchKey, index) < std::tie(o.sortingKey, o.queue, o.bucket, o.shader, o.batchKey, o.index);
        }
    };

    RecordingGfxDevice device;
    BenchmarkQueries queries;
    SharedCameraRenderData* shared = nullptr;
    SharedMaterialData* materials[kMaterials] = {};
    RenderLoopContext context;
    ForwardShaderRenderLoop loop;
    std::vector<RenderObjectData> objects;
    std::vector<ForwardRenderPassEntry> entries;
    std::vector<Key> keys;
    ShaderPassContext passContext;
};

ForwardFixture& Forward()
{
    static ForwardFixture* s_Fixture = new ForwardFixture();
    return *s_Fixture;
}

void BM_ForwardSortAndBatch(benchmark::State& state)
{
    WithWorkers(state, [](benchmark::State& s) {
        ForwardFixture& f = Forward();
        for (auto _ : s)
        {
            f.loop.entries.assign(f.entries.begin(), f.entries.end());
            const JobFence fence = ScheduleForwardSort(f.loop, true, true);
            if (!fence.IsEmpty())
                SyncFences(&fence, 1);
            RenderNodeBatcher batcher(f.device, f.passContext, f.shared->mainQueue, true, false, false);
            const SharedMaterialData* current = nullptr;
            for (const ForwardRenderPassEntry& entry : f.loop.entries)
            {
                const RenderObjectData& object = f.loop.objects[entry.objectIndex];
                const RenderNode& node = f.shared->mainQueue.nodes[object.nodeIndex];
                const SharedMaterialData* material = static_cast<const SharedMaterialData*>(node.materials);
                if (material != current)
                {
                    batcher.ApplyShaderPass(*material, object.shader, 0, 0, false);
                    current = material;
                }
                batcher.Add(object.nodeIndex, 0);
            }
            batcher.Flush();
            f.device.ClearCalls();
        }
        s.SetItemsProcessed(s.iterations() * kEntries);
    });
}
BENCHMARK(BM_ForwardSortAndBatch)->Name("Engine/ForwardSortAndBatch")->Arg(0)->Arg(2)->UseRealTime();

void BM_PlainForwardKeysSort(benchmark::State& state)
{
    ForwardFixture& f = Forward();
    std::vector<ForwardFixture::Key> keys;
    for (auto _ : state)
    {
        keys.assign(f.keys.begin(), f.keys.end());
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_PlainForwardKeysSort)->Name("Plain/ForwardKeysSort")->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        for (const char* workers : {"0", "2"})
        {
            reporter.PrintPair(std::string("Engine/LightLists/") + workers + "/real_time", "Plain/LightListsSort/real_time");
            reporter.PrintPair(std::string("Engine/ForwardSortAndBatch/") + workers + "/real_time", "Plain/ForwardKeysSort/real_time");
        }
    });
}
