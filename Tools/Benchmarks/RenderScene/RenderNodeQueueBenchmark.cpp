/*
 * Times PrepareRenderNodeQueue over 30,000 visible nodes, 20,000 of component renderers and 10,000
 * of intermediate ones, beside a plain copy of as many RenderNode records. A fixture builds the
 * renderers, scene nodes and visible lists outside the timed loop; each iteration then prepares
 * the queue and cleans it up for the next. The job system starts before the fixture is built and
 * stops after it is destroyed. The runs cover nodes with and without a stored renderer type, each
 * with 0 and 2 workers, and main prints each of them against the copy.
 */
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/Graphics/RenderScene/IntermediateRenderer.h"
#include "Runtime/Graphics/RenderScene/RenderNodePreparation.h"
#include "Runtime/Graphics/RenderScene/RenderSceneTestSupport.h"
#include "Runtime/Shaders/TestMaterialAccess.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kComponentRenderers = 20000;
constexpr int kIntermediateRenderers = 10000;

struct QueueFixture
{
    // Typed, the scene nodes carry their renderer's type as the engine's scenes store it;
    // untyped, preparation asks each renderer (the path of nodes made without one).
    explicit QueueFixture(bool typed)
    {
        // Hands out the address of a member, so the fixture must stay alive and in place until the
        // destructor sets the access back to null.
        SetMaterialAccess(&materials);
        SharedMaterialData* material = materials.Add(1, 0x10, 0x20);
        RegisterRenderNodeCallbacks(kRendererTypeForJobs, &RenderNodeDefaultMainThreadStep, &RenderNodeFillJobStep, nullptr, nullptr);
        for (int i = 0; i < kComponentRenderers; ++i)
        {
            components.push_back(std::make_unique<NodeTestRenderer>(kRendererTypeForJobs));
            components.back()->materials = {1};
            SceneNode node;
            // The node keeps a raw pointer. The renderer is held through a unique_ptr, so it stays
            // at its address when the vector grows.
            node.renderer = components.back().get();
            node.rendererType = typed ? SceneNodeRendererType(node.renderer) : kSceneNodeTypeUnknown;
            componentNodes.push_back(node);
            // Entry i names node i, so the whole set counts as visible and no node is skipped.
            componentVisible.push_back(i);
        }
        for (int i = 0; i < kIntermediateRenderers; ++i)
        {
            intermediates.push_back(std::make_unique<IntermediateRenderer>());
            intermediates.back()->Initialize(Matrix4x4f(Matrix4x4f::IdentityTag()), AABB(Vector3f(0, 0, 0), Vector3f(1, 1, 1)), 1, 0, 1, true);
            intermediates.back()->SetMaterial(material);
            SceneNode node;
            node.renderer = intermediates.back().get();
            node.rendererType = typed ? SceneNodeRendererType(node.renderer) : kSceneNodeTypeUnknown;
            intermediateNodes.push_back(node);
            intermediateVisible.push_back(i);
        }
        // The lists and infos point into the vectors' storage, so they are filled after the last
        // push_back; growing a vector later could leave them dangling. The two arrays run in
        // parallel: index 0 is the component source, index 1 the intermediate one.
        lists[0] = RenderNodeVisibleList{componentVisible.data(), kComponentRenderers, 0};
        infos[0] = RenderNodeSourceInfo{nullptr, componentNodes.data(), kComponentRenderers};
        lists[1] = RenderNodeVisibleList{intermediateVisible.data(), kIntermediateRenderers, 0};
        infos[1] = RenderNodeSourceInfo{nullptr, intermediateNodes.data(), kIntermediateRenderers};
    }
    ~QueueFixture()
    {
        // The queue is cleaned up while the renderers, callbacks and material access still stand.
        // The intermediate renderers are cleared by hand because members die only after this body,
        // when the material access would already be null.
        queue.Cleanup(false);
        intermediates.clear();
        RegisterRenderNodeCallbacks(kRendererTypeForJobs, nullptr, nullptr, nullptr, nullptr);
        SetMaterialAccess(nullptr);
    }

    static constexpr uint32_t kRendererTypeForJobs = 1;
    TestMaterialAccess materials;
    RenderNodeQueue queue;
    std::vector<std::unique_ptr<NodeTestRenderer>> components;
    std::vector<std::unique_ptr<IntermediateRenderer>> intermediates;
    std::vector<SceneNode> componentNodes, intermediateNodes;
    std::vector<int32_t> componentVisible, intermediateVisible;
    RenderNodeVisibleList lists[kRenderNodeSourceCount];
    RenderNodeSourceInfo infos[kRenderNodeSourceCount];
};

// The argument is the number of job workers; with 0 the fill jobs run inline.
template<bool kTyped>
void BM_PrepareQueue(benchmark::State& state)
{
    // Set before InitJobSystem so that the system starts with this run's worker count.
    SetJobWorkerCountOverride(int(state.range(0)));
    InitJobSystem();
    {
        // The inner scope ends the fixture, and with it the queue, before the job system shuts
        // down.
        QueueFixture f(kTyped);
        for (auto _ : state)
        {
            PrepareRenderNodeQueue(f.queue, f.lists, f.infos, RenderNodeLodData(), 0, nullptr, nullptr, 0);
            benchmark::DoNotOptimize(f.queue.nodes.data());
            // Part of the measured time: a pass is one preparation plus one cleanup.
            f.queue.Cleanup(true);
        }
    }
    ShutdownJobSystem();
    CleanupJobSystem();
    SetJobWorkerCountOverride(-1);
    state.SetItemsProcessed(state.iterations() * (kComponentRenderers + kIntermediateRenderers));
}
// Each Arg adds its value to the name and UseRealTime adds "/real_time", giving
// "Engine/RenderNodeQueue/2/real_time", the form main looks up. Wall time is used because the main
// thread's CPU time would leave out work done on the workers.
BENCHMARK(BM_PrepareQueue<false>)->Name("Engine/RenderNodeQueue")->Arg(0)->Arg(2)->UseRealTime();
BENCHMARK(BM_PrepareQueue<true>)->Name("Engine/RenderNodeQueueTyped")->Arg(0)->Arg(2)->UseRealTime();

// The same number of finished node records copied one by one.
void BM_CopyRecords(benchmark::State& state)
{
    // Sized to the same 30,000 records as the queue, so the items per second of the two can be
    // compared directly.
    std::vector<RenderNode> source(kComponentRenderers + kIntermediateRenderers);
    std::vector<RenderNode> destination(source.size());
    for (size_t i = 0; i < source.size(); ++i)
        source[i].instanceID = static_cast<int32_t>(i);
    for (auto _ : state)
    {
        for (size_t i = 0; i < source.size(); ++i)
            destination[i] = source[i];
        benchmark::DoNotOptimize(destination.data());
        // Makes the compiler treat the copied records as read, so it can't drop the stores.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_CopyRecords)->Name("Plain/CopyRecords")->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        for (const char* row : {"RenderNodeQueue/0", "RenderNodeQueue/2", "RenderNodeQueueTyped/0", "RenderNodeQueueTyped/2"})
            reporter.PrintPair(std::string("Engine/") + row + "/real_time", "Plain/CopyRecords/real_time");
    });
}
