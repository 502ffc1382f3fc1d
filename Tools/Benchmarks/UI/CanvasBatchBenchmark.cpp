// Canvas batch building, each figure beside its anchor from the same run:
//   the batch jobs of one canvas over 1,000 and 10,000 image quads (one material, laid out
//   on a grid so that none overlaps), with no job system (workers:0) and with 2 job workers
//   (the four in alternating rounds):
//   collecting the elements, depths and sorting, merging into batches and draw items, and
//   writing every vertex and 16-bit index into the canvas's buffers on the null device;
//   vs a bare loop over the same quads that transforms each vertex by its quad's matrix
//   and writes the same 24-byte vertices (position, colour, uv) and rebased indices.
// After timing, the loop's vertices and indices are checked against what the batch jobs
// wrote. After the usual table, a summary prints each pair's times and their ratio, the
// 2-worker builds also beside the builds without workers.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasBatchGeneration.h"
#include "Modules/UI/CanvasBatchTestSupport.h"
#include "Modules/UI/CanvasJobBatchBuilder.h"
#include "Modules/UI/UIRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Interfaces/TestScreenManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kGridColumns = 100;
constexpr float kGridStep = 20.0f;

// One canvas and its entries, one quad mesh per entry as canvas renderers have.
struct QuadCanvas
{
    explicit QuadCanvas(int quads)
    {
        root = NewObject<GameObject>();
        root->ResetToDefaults();
        root->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        UI::RectTransform* transform = NewObject<UI::RectTransform>();
        transform->ResetToDefaults();
        root->InsertComponentFirst(transform);
        canvas = NewObject<UI::Canvas>();
        canvas->SetRenderMode(UI::kScreenSpaceOverlay);
        root->AppendComponent(canvas);
        root->Activate();
        // Any loaded object stands for the material: the jobs only ask that it is loaded.
        material = NewObject<GameObject>();
        material->ResetToDefaults();
        entries.reserve(size_t(quads));
        for (int q = 0; q < quads; ++q)
        {
            SharedMeshData* mesh = UI::MakeTestQuadMesh(1);
            entries.push_back(UI::MakeTestEntry(mesh, material->GetInstanceID(), 3, kGridStep * float(q % kGridColumns), kGridStep * float(q / kGridColumns)));
            mesh->Release();
        }
        // As a canvas keeps them beside its entries, made as the entries change.
        for (const UI::CanvasRenderEntry& entry : entries)
            records.push_back(UI::MakeCanvasDrawRecord(entry));
    }
    ~QuadCanvas()
    {
        UI::GetCanvasJobBatchBuilder().ReleaseBatchData(*canvas);
        for (UI::CanvasRenderEntry& entry : entries)
            entry.ReleaseMeshData();
        DestroyObjectImmediate(root);
        DestroyObjectImmediate(material);
    }
    void Build()
    {
        UI::CanvasBatchSettings settings;
        settings.screenSpace = true;
        const uint32_t count = uint32_t(entries.size());
        UI::GetCanvasJobBatchBuilder().ScheduleBatchJobs(*canvas, entries.data(), records.data(), count, 4 * count, 6 * count, settings, 1.0f);
        UI::WaitForCanvasBatchJobs(canvas->GetBatchData());
    }

    GameObject* root = nullptr;
    GameObject* material = nullptr;
    UI::Canvas* canvas = nullptr;
    std::vector<UI::CanvasRenderEntry> entries;
    std::vector<UI::CanvasDrawRecord> records;
};

// The job system with that many workers; with none, no job system at all, so that every
// step runs on the calling thread: a job queue keeps at least one worker, and one asked
// for none would still share the build with it.
struct JobSystemScope
{
    explicit JobSystemScope(int workers) : running(workers > 0)
    {
        if (!running)
            return;
        SetJobWorkerCountOverride(workers);
        InitJobSystem();
    }
    ~JobSystemScope()
    {
        if (!running)
            return;
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
        GfxGeometryJobs::Get().Reset();
    }
    bool running;
};

void CanvasBatchJobs(benchmark::State& state, int quads, int workers)
{
    JobSystemScope jobs(workers);
    QuadCanvas scene(quads);
    scene.Build();
    if (scene.canvas->GetBatchData().batches.size() != 1)
        state.SkipWithError("the quads did not make one batch");
    for (auto _ : state)
        scene.Build();
    state.SetItemsProcessed(state.iterations() * quads);
}

// The builds with and without workers run in turns, so that both sides of their pairs see
// the same load; a load that came and went between rows registered one after another
// moved their quotient.
void RegisterCanvasBatchJobRounds()
{
    RegisterAlternatingRounds({{"BM_CanvasBatchJobs/quads:1000/workers:0", [](benchmark::State& state) { CanvasBatchJobs(state, 1000, 0); }},
                               {"BM_CanvasBatchJobs/quads:1000/workers:2", [](benchmark::State& state) { CanvasBatchJobs(state, 1000, 2); }},
                               {"BM_CanvasBatchJobs/quads:10000/workers:0", [](benchmark::State& state) { CanvasBatchJobs(state, 10000, 0); }},
                               {"BM_CanvasBatchJobs/quads:10000/workers:2", [](benchmark::State& state) { CanvasBatchJobs(state, 10000, 2); }}});
}

// The vertex a canvas buffer holds without extra channels.
struct PlainVertex
{
    Vector3f position;
    ColorRGBA32 color;
    Vector2f uv;
};
static_assert(sizeof(PlainVertex) == 24, "the canvas layout without extra channels");

void BM_BareVertexTransform(benchmark::State& state)
{
    const int quads = static_cast<int>(state.range(0));
    QuadCanvas scene(quads);
    // The same quads' vertices, copied out of their meshes once.
    std::vector<Vector3f> positions;
    std::vector<Vector2f> uvs;
    std::vector<Matrix4x4f> matrices;
    for (const UI::CanvasRenderEntry& entry : scene.entries)
    {
        const VertexData& vertices = entry.meshData->m_VertexData;
        const StrideIterator position = vertices.GetChannelIterator(kShaderChannelVertex);
        const StrideIterator uv = vertices.GetChannelIterator(kShaderChannelTexCoord0);
        for (uint32_t v = 0; v < 4; ++v)
        {
            positions.push_back(*position.As<Vector3f>(v));
            uvs.push_back(*uv.As<Vector2f>(v));
        }
        matrices.push_back(entry.matrix);
    }
    std::vector<PlainVertex> out(positions.size());
    std::vector<uint16_t> indices(size_t(quads) * 6);
    const ColorRGBA32 white(0xFF, 0xFF, 0xFF, 0xFF);
    for (auto _ : state)
    {
        for (int q = 0; q < quads; ++q)
        {
            const Matrix4x4f& matrix = matrices[size_t(q)];
            for (int v = 0; v < 4; ++v)
            {
                const size_t vertex = size_t(q) * 4 + size_t(v);
                out[vertex].position = matrix.MultiplyPoint3(positions[vertex]);
                out[vertex].color = white;
                out[vertex].uv = uvs[vertex];
            }
            uint16_t* quadIndices = indices.data() + size_t(q) * 6;
            const uint16_t base = static_cast<uint16_t>(q * 4);
            quadIndices[0] = base;
            quadIndices[1] = uint16_t(base + 1);
            quadIndices[2] = uint16_t(base + 2);
            quadIndices[3] = uint16_t(base + 2);
            quadIndices[4] = uint16_t(base + 1);
            quadIndices[5] = uint16_t(base + 3);
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::DoNotOptimize(indices.data());
        benchmark::ClobberMemory();
    }
    // Both sides must have produced the same bytes.
    scene.Build();
    const UI::CanvasBufferPair* pair = scene.canvas->GetBatchData().bufferPair;
    const std::vector<uint8_t>& jobVertices = static_cast<const NullGfxBuffer*>(pair->vertexBuffer)->Contents();
    const std::vector<uint8_t>& jobIndices = static_cast<const NullGfxBuffer*>(pair->indexBuffer)->Contents();
    if (jobVertices.size() < out.size() * sizeof(PlainVertex) || std::memcmp(jobVertices.data(), out.data(), out.size() * sizeof(PlainVertex)) != 0 ||
        jobIndices.size() < indices.size() * 2 || std::memcmp(jobIndices.data(), indices.data(), indices.size() * 2) != 0)
        state.SkipWithError("the loop's vertices or indices differ from the batch jobs'");
    state.SetItemsProcessed(state.iterations() * quads);
}
BENCHMARK(BM_BareVertexTransform)->ArgName("quads")->Arg(1000)->Arg(10000);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkObjectModel objectModel(&UI::RegisterUIClasses);
    TestScreenManager screen(1920, 1080);
    SetScreenManager(&screen);
    NullGfxDevice device;
    SetGfxDevice(&device);

    RegisterCanvasBatchJobRounds();
    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_CanvasBatchJobs/quads:1000/workers:0", "BM_BareVertexTransform/quads:1000");
        reporter.PrintPair("BM_CanvasBatchJobs/quads:1000/workers:2", "BM_BareVertexTransform/quads:1000");
        reporter.PrintPair("BM_CanvasBatchJobs/quads:10000/workers:0", "BM_BareVertexTransform/quads:10000");
        reporter.PrintPair("BM_CanvasBatchJobs/quads:10000/workers:2", "BM_BareVertexTransform/quads:10000");
        reporter.PrintPair("BM_CanvasBatchJobs/quads:1000/workers:2", "BM_CanvasBatchJobs/quads:1000/workers:0");
        reporter.PrintPair("BM_CanvasBatchJobs/quads:10000/workers:2", "BM_CanvasBatchJobs/quads:10000/workers:0");
    });

    SetGfxDevice(nullptr);
    SetScreenManager(nullptr);
    return result;
}
