// Shadow caster drawing beside plain loops, in one run:
//   Engine/CasterKeysAndSort: sort keys of 10000 casters (one range each) built and sorted
//   Plain/KeySort: std::sort of the same 64-bit keys, already built
//   Engine/DirectionalMap: a whole 4-cascade directional shadow map of the 10000 casters on
//   the recording device (the map, four passes and their drawing through the batcher)
//   Plain/DrawLoop: a loop that sets the same four viewports and hands each pass's casters
//   to the device one by one (world matrix, pass, draw)
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Runtime/Camera/RenderLoops/RenderNodeBatcher.h"
#include "Runtime/GfxDevice/BuiltinShaderParamNames.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RecordingGfxDevice.h"
#include "Runtime/Graphics/RenderBufferManager.h"
#include "Runtime/Graphics/RenderTexture.h"
#include "Runtime/Graphics/Shadows/ShadowCasterDrawing.h"
#include "Runtime/Graphics/Shadows/ShadowMapRendering.h"
#include "Runtime/Graphics/Shadows/ShadowProjection.h"
#include "Runtime/Graphics/Shadows/ShadowTestSupport.h"
#include "Runtime/Shaders/CameraMaterialQueries.h"
#include "Runtime/Shaders/ShaderPassContext.h"
#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
// Builds one shadow-casting scene of 10000 boxes under a directional light and times four ways of
// working through it. A single fixture, made when a benchmark first asks for it, installs its own
// device, material queries and buffer pool as the global ones, then runs the projection job whose
// ranges, entries and pass masks the benchmarks read. The timed loops leave that prepared data in
// place and only refill scratch vectors or the device's call log. Teardown runs in main before it
// returns, the fixture first and the object model after it.
constexpr int kCasters = 10000;
constexpr int kMaterials = 8;
// Only the addresses matter here: each material's shader pointer is one of these slots, so eight
// materials get eight distinct shaders without a real Shader object. CasterQueries hands the
// pointers around and never reads through them.
alignas(8) char s_CasterShaders[kMaterials][8];

// Every shader has one pass, the shadow caster, and applying it always works.
class CasterQueries : public CameraMaterialQueries
{
public:
    Material* AsMaterial(Object*) override { return nullptr; }
    int GetPassCount(Material&) override { return 0; }
    bool HasLitPasses(Material&) override { return false; }
    int GetPassLightMode(Material&, int) override { return 0; }
    bool IsPlainPass(Material&, int) override { return true; }
    bool ApplyPass(Material&, int, ShaderPassContext&) override { return true; }
    Shader* GetShader(const SharedMaterialData& material) override { return material.shader; }
    int GetShaderRenderQueue(const Shader*) override { return kDefaultShaderRenderQueue; }
    int FindReplacementSubShader(const Shader*, const SharedMaterialData&, int32_t) override { return -1; }
    int GetSubShaderRenderQueue(const Shader*, int) override { return -1; }
    int GetSubShaderPassCount(const Shader*, int) override { return 1; }
    // The answer is the same for any shader, sub-shader or pass index, and it is always a success.
    bool GetPassDescription(const Shader*, int, int, ShaderPassDescription& out) override
    {
        out = ShaderPassDescription();
        out.lightMode = 8;
        return true;
    }
    uint32_t ApplyMaterialPass(const SharedMaterialData&, const Shader*, int, int, ShaderPassContext&, GrabPassMap*) override { return 1; }
};

// An empty draw keeps mesh submission out of both drawing benchmarks, so they measure the work
// around the draw.
void NoDraw(const RenderNodeQueue&, uint32_t, uint32_t, int) {}

// The constructor publishes the addresses of its own members as globals, so only one fixture may
// be alive at a time, and it must stay alive as long as those globals are in use.
struct ShadowFixture
{
    ShadowFixture()
    {
        InitBuiltinShaderParamNames();
        SetGfxDevice(&device);
        SetCameraMaterialQueries(&queries);
        SetRenderBufferManager(&pool);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.maxRenderTextureSize = 4096;
        for (uint32_t& usage : caps.formatUsage)
            usage = (1u << kUsageSample) | (1u << kUsageLinear) | (1u << kUsageRender) | (1u << 8);
        for (int m = 0; m < kMaterials; ++m)
        {
            materials[m] = new SharedMaterialData();
            materials[m]->shader = reinterpret_cast<Shader*>(s_CasterShaders[m]);
            // The factor gives every material its own key: 0, 977, 1954 and so on up to 6839.
            materials[m]->shadowCasterKey = uint32_t(m * 977);
        }
        light = MakeShadowTestLight(1, Vector3f(0, 50, 0));
        const ShadowCullData camera = MakeShadowTestCamera(Vector3f(0, 1, 0), 60, 0.3f, 200, 150);
        header = MakeShadowTestHeader(light, camera, MinMaxAABB(Vector3f(-100, -1, -150), Vector3f(100, 1, 0)), 2048, 4);
        header->projectionMode = 1;
        header->sphereFitProjection = camera.projection;
        header->sphereFitCameraToWorld = camera.cameraToWorld;
        RenderNodeQueue& queue = header->queue;
        queue.nodes.resize(kCasters);
        queue.filledCount = kCasters;
        for (int i = 0; i < kCasters; ++i)
        {
            RenderNode& node = queue.nodes[size_t(i)];
            // The casters form a grid of 100 columns, 2 units apart in x, and 100 rows, 1.5 units
            // apart in negative z. Caster 250 is in column 50 of row 2, so it stands at (0, 0,
            // -3); the last row is at z = -148.5.
            const Vector3f position(float(i % 100) * 2.0f - 100.0f, 0.0f, -float(i / 100) * 1.5f);
            node.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0.5f));
            node.localToWorld.SetTranslate(position);
            node.materialCount = 1;
            // Since 7 and 8 share no factor, the index runs through all eight materials as 0, 7,
            // 6, 5 and so on. Neighbouring casters therefore never share a material, and grouping
            // them is left to the sort.
            node.materials = AcquireSharedMaterialData(materials[(i * 7) % kMaterials]);
            node.draw = &NoDraw;
            node.data.flags = 1u | (1u << 6);
        }
        // This has to follow the node loop and precede the key loop, because the keys are built
        // from the header's ranges and entries.
        ShadowProjectionJob(*header);
        for (const ShadowCasterRange& range : header->casterRanges)
        {
            // Starting from zero for each range puts its key into the single item below. That is
            // enough only while a range yields one key, as it does with one material per node.
            size_t count = 0;
            ShadowCasterSortItem item;
            BuildShadowCasterSortKeys(range, queue.nodes.data(), header->casterEntries.data(), header->camera.worldToClip, count, &item);
            keys.push_back(item.key);
        }
    }
    ~ShadowFixture()
    {
        // The header and light go before the fixture drops its own material references. The active
        // texture is then unset and the pool emptied while the device is still installed, and the
        // globals are cleared last, before the members they point to are destroyed.
        header->Release();
        light->Release();
        for (SharedMaterialData* material : materials)
            ReleaseSharedMaterialData(material);
        RenderTexture::SetActive(nullptr);
        pool.Cleanup();
        SetRenderBufferManager(nullptr);
        SetCameraMaterialQueries(nullptr);
        SetGfxDevice(nullptr);
    }

    RecordingGfxDevice device;
    CasterQueries queries;
    RenderBufferManager pool;
    SharedMaterialData* materials[kMaterials] = {};
    SharedLightData* light = nullptr;
    ShadowMapJobHeader* header = nullptr;
    // Kept in range order, not sorted, so that the plain sort can start from the same input each
    // time.
    std::vector<uint64_t> keys;
};

void RegisterShadowBenchmarkClasses() { RegisterRenderTextureClass(); }

// Made on first use, gone before the program exits (the pool's textures need the object
// model and the device).
std::unique_ptr<BenchmarkObjectModel> s_ShadowModel;
std::unique_ptr<ShadowFixture> s_ShadowFixture;

// The benchmarks call this before their timing loop, so the cost of building the scene is not part
// of any measurement.
ShadowFixture& Shadows()
{
    if (s_ShadowFixture == nullptr)
    {
        s_ShadowModel = std::make_unique<BenchmarkObjectModel>(&RegisterShadowBenchmarkClasses);
        s_ShadowFixture = std::make_unique<ShadowFixture>();
    }
    return *s_ShadowFixture;
}

void BM_EngineCasterKeys(benchmark::State& state)
{
    ShadowFixture& f = Shadows();
    // Both buffers hold one item per caster entry and are allocated once, outside the timed loop.
    std::vector<ShadowCasterSortItem> items(f.header->casterEntries.size()), scratch(items.size());
    for (auto _ : state)
    {
        // The count carries on from range to range, so each range appends behind the previous one,
        // and restarting it per iteration overwrites the old items.
        size_t count = 0;
        for (const ShadowCasterRange& range : f.header->casterRanges)
            BuildShadowCasterSortKeys(range, f.header->queue.nodes.data(), f.header->casterEntries.data(), f.header->camera.worldToClip, count, items.data());
        SortShadowCasterItems(items.data(), count, scratch.data());
        benchmark::DoNotOptimize(items.data());
    }
    state.SetItemsProcessed(state.iterations() * kCasters);
}

void BM_PlainKeySort(benchmark::State& state)
{
    ShadowFixture& f = Shadows();
    std::vector<uint64_t> keys;
    for (auto _ : state)
    {
        // The copy restores the unsorted order; without it, every iteration after the first would
        // sort sorted keys. It is part of the measured time, but the vector's storage is reused
        // after the first round.
        keys.assign(f.keys.begin(), f.keys.end());
        std::sort(keys.begin(), keys.end());
        benchmark::DoNotOptimize(keys.data());
    }
    state.SetItemsProcessed(state.iterations() * kCasters);
}

void BM_EngineDirectionalMap(benchmark::State& state)
{
    ShadowFixture& f = Shadows();
    ShaderPassContext context;
    for (auto _ : state)
    {
        // The device records its calls, so without this the log would keep growing from one
        // iteration to the next.
        f.device.ClearCalls();
        RenderTexture* map = RenderShadowMap(*f.header, context, 0);
        // Handing the map back each time keeps temporary buffers from piling up over the
        // iterations.
        f.pool.ReleaseTempBuffer(map);
        benchmark::DoNotOptimize(map);
    }
    state.SetItemsProcessed(state.iterations() * kCasters);
}

void BM_PlainDrawLoop(benchmark::State& state)
{
    ShadowFixture& f = Shadows();
    ShaderPassContext context;
    const ShadowMapJobHeader& header = *f.header;
    for (auto _ : state)
    {
        f.device.ClearCalls();
        for (int s = 0; s < header.splitCount; ++s)
        {
            // The passes fill a two by two grid: pass 0 starts at (0, 0), pass 1 one width to the
            // right, pass 2 one height further, and pass 3 at both offsets.
            f.device.SetViewport(RectInt{(s % 2) * header.splitWidth, (s / 2) * header.splitHeight, header.splitWidth, header.splitHeight});
            for (size_t r = 0; r < header.casterRanges.size(); ++r)
            {
                // Bit s of the mask tells whether the range is drawn in pass s. A mask of 5, for
                // example, draws it in passes 0 and 2 and skips 1 and 3.
                if ((header.rangePassMasks[r] & (1u << s)) == 0)
                    continue;
                const ShadowCasterRange& range = header.casterRanges[r];
                const RenderNode& node = header.queue.nodes[size_t(range.nodeIndex)];
                const ShadowCasterEntry& entry = header.casterEntries[size_t(range.firstEntry)];
                f.device.SetWorldMatrix(node.localToWorld);
                // Pass and world matrix are set again for each caster, even when the material
                // repeats, and only the range's first entry is used.
                f.queries.ApplyMaterialPass(*entry.material, entry.shader, 0, 0, context, nullptr);
                node.draw(header.queue, uint32_t(range.nodeIndex), 1, entry.subMesh);
            }
        }
        benchmark::DoNotOptimize(f.device.Calls().data());
    }
    state.SetItemsProcessed(state.iterations() * kCasters);
}
} // namespace

int main(int argc, char** argv)
{
    // These names are the keys for the pairs printed below, so a name changed here must be changed
    // there too.
    RegisterAlternatingRounds({{"Engine/CasterKeysAndSort", &BM_EngineCasterKeys},
                               {"Plain/KeySort", &BM_PlainKeySort},
                               {"Engine/DirectionalMap", &BM_EngineDirectionalMap},
                               {"Plain/DrawLoop", &BM_PlainDrawLoop}});
    const int status = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("Engine/CasterKeysAndSort", "Plain/KeySort");
        reporter.PrintPair("Engine/DirectionalMap", "Plain/DrawLoop");
    });
    // The fixture goes first because its destructor still releases pool textures, which need the
    // object model.
    s_ShadowFixture.reset();
    s_ShadowModel.reset();
    return status;
}
