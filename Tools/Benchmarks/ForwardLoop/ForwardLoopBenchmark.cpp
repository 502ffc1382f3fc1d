// The forward path beside a plain std::sort of the same keys:
//   Engine/LightLists/<workers>: the per-object light lists of 5000 renderers and 50 lights
//   (10 directional, 40 point lights spread over the renderers), built by jobs
//   Plain/LightListsSort: the same lists' entries, already computed, copied and sorted per
//   renderer by importance with std::sort
//   Engine/ForwardSortAndBatch/<workers>: 20000 entries of 8 materials sorted by the opaque
//   comparator (a job when workers exist) and handed to a render-node batcher that sets a
//   pass per material run
//   Plain/ForwardKeysSort: std::sort of 20000 records holding the same keys
// The two plain rows above leave out work the engine must do, so each has a second plain
// row beside it that does all of it in a plain loop:
//   Plain/LightListsBuild: per renderer, every directional light's importance, the box
//   and sphere test of every point light (and the exact test where it passes) and their
//   importance, then std::sort of the list by importance; its lists are checked once,
//   outside the timing, to be the engine's bit for bit
//   Plain/ForwardKeysSortAndDraw: the keys gathered from the objects and their nodes,
//   std::sort, then one pass set-up per material run and the node's world matrix sent to
//   the same recording device per entry; its draw order is checked once against the
//   engine's
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/LightCulling.h"
#include "Runtime/Camera/ObjectLightLists.h"
#include "Runtime/Camera/RenderLoops/ForwardShaderRenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderLoops/RenderSortKeys.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/Lighting/SharedLightData.h"
#include "Runtime/Graphics/RenderScene/RenderNode.h"
#include "Runtime/Math/AABB.h"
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

// Runs the body with the given number of job workers. The job system never makes fewer
// than one, so 0 runs without one: the engine then does all the work on the calling
// thread instead of handing jobs to a worker it has to wait for.
void WithWorkers(benchmark::State& state, void (*body)(benchmark::State&))
{
    const int workers = int(state.range(0));
    if (workers == 0)
    {
        body(state);
        return;
    }
    SetJobWorkerCountOverride(workers);
    InitJobSystem();
    body(state);
    ShutdownJobSystem();
    CleanupJobSystem();
    SetJobWorkerCountOverride(-1);
}

// Registers an engine row, without workers and with two, and its plain anchor in seven
// alternating rounds, so that a slow spell of the host meets both sides of the pair
// instead of setting its ratio.
void RegisterWorkerRounds(const NamedBenchmark& engine, const NamedBenchmark& plain)
{
    for (int round = 0; round < 7; ++round)
    {
        RegisterNamedBenchmark(engine)->Arg(0)->Arg(2)->UseRealTime();
        RegisterNamedBenchmark(plain)->UseRealTime();
    }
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
const bool s_LightListRowsRegistered =
    (RegisterWorkerRounds({"Engine/LightLists", &BM_LightLists}, {"Plain/LightListsSort", &BM_PlainLightListsSort}), true);

// The lists built by a plain loop over the renderers and lights.
void BuildPlainLightLists(const LightListsFixture& f, std::vector<LightEntry>& entries, std::vector<uint32_t>& offsets)
{
    entries.clear();
    offsets.clear();
    const ActiveLights& lights = f.lights;
    for (uint32_t r = 0; r < f.queue.filledCount; ++r)
    {
        const RenderNode& node = f.queue.nodes[r];
        const uint32_t start = uint32_t(entries.size());
        offsets.push_back(start);
        const uint32_t layerBit = 1u << (node.layer % 32);
        for (size_t i = 0; i < lights.lights.size(); ++i)
        {
            const ActiveLight& light = lights.lights[i];
            if ((light.cullingMask & layerBit) == 0)
                continue;
            float importance = light.luminance;
            if (light.type == kLightDirectional)
            {
                if (light.light->shadowType != 0)
                    importance *= 16.0f;
            }
            else
            {
                const Vector3f center(light.boundingSphere.x, light.boundingSphere.y, light.boundingSphere.z);
                if (!IntersectAABBSphere(node.worldAABB, light.boundingSphere) ||
                    !IntersectTransformedAABBSphere(node.localAABB, node.localToWorld, node.transformType, center, light.boundingSphere.w))
                    continue;
                const float range = light.light->range;
                const Vector3f d = node.worldAABB.m_Center - light.light->GetPosition();
                importance *= 1.0f / (25.0f * Dot(d, d) / (range * range) + 1.0f);
            }
            importance += light.renderMode == kLightRenderModeImportant ? 1000.0f : light.renderMode == kLightRenderModeNotImportant ? -1000.0f : 0.0f;
            entries.push_back(LightEntry{int32_t(i), importance});
        }
        std::sort(entries.begin() + start, entries.end(), [](const LightEntry& a, const LightEntry& b) {
            return a.importance != b.importance ? a.importance > b.importance : a.lightIndex < b.lightIndex;
        });
    }
    offsets.push_back(uint32_t(entries.size()));
}

bool SameLightLists(const ObjectLightLists& lists, const std::vector<LightEntry>& entries, const std::vector<uint32_t>& offsets)
{
    if (lists.entries.size() != entries.size() || lists.offsets.size() != offsets.size())
        return false;
    for (size_t i = 0; i < entries.size(); ++i)
        if (lists.entries[i].lightIndex != entries[i].lightIndex || std::memcmp(&lists.entries[i].importance, &entries[i].importance, sizeof(float)) != 0)
            return false;
    for (size_t r = 0; r < offsets.size(); ++r)
        if (lists.offsets[r] != offsets[r])
            return false;
    return true;
}

void BM_PlainLightListsBuild(benchmark::State& state)
{
    LightListsFixture& f = LightLists();
    std::vector<LightEntry> entries;
    std::vector<uint32_t> offsets;
    BuildPlainLightLists(f, entries, offsets);
    if (!SameLightLists(f.reference, entries, offsets))
    {
        state.SkipWithError("the engine's light lists and the plain loop's disagree");
        return;
    }
    for (auto _ : state)
    {
        BuildPlainLightLists(f, entries, offsets);
        benchmark::DoNotOptimize(entries.data());
    }
    state.SetItemsProcessed(state.iterations() * kRenderers);
}
BENCHMARK(BM_PlainLightListsBuild)->Name("Plain/LightListsBuild")->UseRealTime();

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
            // As the engine's draw job walks its entries.
            const RenderNode* nodes = f.shared->mainQueue.nodes.data();
            for (uint32_t e = 0; e < uint32_t(f.loop.entries.size()); ++e)
            {
                FetchForwardDrawAhead(f.loop, nodes, e);
                const ForwardRenderPassEntry& entry = f.loop.entries[e];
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
const bool s_ForwardSortRowsRegistered =
    (RegisterWorkerRounds({"Engine/ForwardSortAndBatch", &BM_ForwardSortAndBatch}, {"Plain/ForwardKeysSort", &BM_PlainForwardKeysSort}), true);

struct DrawKey
{
    uint32_t sortingKey;
    int16_t queue;
    uint32_t bucket;
    uint32_t lightmap;
    int32_t shader;
    uint32_t batchKey;
    uint32_t nearer;
    uint32_t index;
    bool operator<(const DrawKey& o) const
    {
        return std::tie(sortingKey, queue, bucket, lightmap, shader, batchKey, nearer, index) <
               std::tie(o.sortingKey, o.queue, o.bucket, o.lightmap, o.shader, o.batchKey, o.nearer, o.index);
    }
};

// The plain loop: keys from the objects and nodes, sorted, then drawn; the drawn order of
// object indices goes to `order` when given.
void PlainSortAndDraw(ForwardFixture& f, std::vector<DrawKey>& keys, std::vector<uint32_t>* order)
{
    const RenderNode* nodes = f.shared->mainQueue.nodes.data();
    keys.clear();
    for (uint32_t i = 0; i < uint32_t(f.objects.size()); ++i)
    {
        const RenderObjectData& object = f.objects[i];
        const RenderNode& node = nodes[object.nodeIndex];
        uint32_t distanceBits;
        std::memcpy(&distanceBits, &object.distanceKey, sizeof(distanceBits));
        keys.push_back({object.sortingKey, object.renderQueue, distanceBits >> 24, uint32_t(node.data.lightmapIndex) | uint32_t(node.data.lightmapIndexDynamic) << 16,
                        f.queries.GetShaderOrder(object.shader), object.batchKey, ~SortOrderedFloatKey(object.distanceKey), i});
    }
    std::sort(keys.begin(), keys.end());
    const SharedMaterialData* current = nullptr;
    for (const DrawKey& key : keys)
    {
        const RenderObjectData& object = f.objects[key.index];
        const RenderNode& node = nodes[object.nodeIndex];
        const SharedMaterialData* material = static_cast<const SharedMaterialData*>(node.materials);
        if (material != current)
        {
            f.queries.ApplyMaterialPass(*material, object.shader, 0, 0, f.passContext, nullptr);
            current = material;
        }
        f.device.SetWorldMatrixAndType(node.localToWorld, node.transformType);
        if (node.draw != nullptr)
            node.draw(f.shared->mainQueue, object.nodeIndex, 1, 0);
        if (order != nullptr)
            order->push_back(key.index);
    }
    f.device.ClearCalls();
}

void BM_PlainForwardKeysSortAndDraw(benchmark::State& state)
{
    ForwardFixture& f = Forward();
    std::vector<DrawKey> keys;
    // The engine's order, from one sort outside the timing, against the plain loop's.
    std::vector<uint32_t> plainOrder, engineOrder;
    PlainSortAndDraw(f, keys, &plainOrder);
    f.loop.entries.assign(f.entries.begin(), f.entries.end());
    const JobFence fence = ScheduleForwardSort(f.loop, true, true);
    if (!fence.IsEmpty())
        SyncFences(&fence, 1);
    for (const ForwardRenderPassEntry& entry : f.loop.entries)
        engineOrder.push_back(entry.objectIndex);
    if (plainOrder != engineOrder)
    {
        state.SkipWithError("the engine's draw order and the plain loop's disagree");
        return;
    }
    for (auto _ : state)
    {
        PlainSortAndDraw(f, keys, nullptr);
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations() * kEntries);
}
BENCHMARK(BM_PlainForwardKeysSortAndDraw)->Name("Plain/ForwardKeysSortAndDraw")->UseRealTime();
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
        for (const char* workers : {"0", "2"})
        {
            reporter.PrintPair(std::string("Engine/LightLists/") + workers + "/real_time", "Plain/LightListsBuild/real_time");
            reporter.PrintPair(std::string("Engine/ForwardSortAndBatch/") + workers + "/real_time", "Plain/ForwardKeysSortAndDraw/real_time");
        }
    });
}
