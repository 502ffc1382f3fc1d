// Canvas update throughput, each figure beside its anchor from the same run:
//   applying the colour changes of 10,000 dirty canvas renderers to their render entries
//   through their canvas's dirty set, vs a plain loop copying a colour and a matrix into
//   as many entry records;
//   one canvas manager update (render lists and dirty renderers of every canvas, with a
//   null batch builder) over 1,000 renderers on ten canvases whose colours changed, vs the
//   plain copy of 1,000 records.
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "Modules/UI/Canvas.h"
#include "Modules/UI/CanvasManager.h"
#include "Modules/UI/CanvasRenderer.h"
#include "Modules/UI/UIRegistration.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Interfaces/TestScreenManager.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kDirtyRenderers = 10000;
constexpr int kUpdateRenderers = 1000;
constexpr int kUpdateCanvases = 10;

struct Scene
{
    std::vector<GameObject*> roots;
    std::vector<UI::Canvas*> canvases;
    std::vector<UI::CanvasRenderer*> renderers;
};

GameObject* MakeUIObject(GameObject* parent)
{
    GameObject* gameObject = NewObject<GameObject>();
    gameObject->ResetToDefaults();
    gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
    UI::RectTransform* transform = NewObject<UI::RectTransform>();
    transform->ResetToDefaults();
    gameObject->InsertComponentFirst(transform);
    if (parent != nullptr)
        transform->SetParent(GetGameObjectTransform(*parent));
    return gameObject;
}

// Canvases with their renderers as direct children, every entry attached and applied.
Scene MakeScene(int canvasCount, int renderersPerCanvas)
{
    Scene scene;
    for (int c = 0; c < canvasCount; ++c)
    {
        GameObject* root = MakeUIObject(nullptr);
        UI::Canvas* canvas = NewObject<UI::Canvas>();
        canvas->SetRenderMode(UI::kScreenSpaceOverlay);
        root->AppendComponent(canvas);
        root->Activate();
        for (int r = 0; r < renderersPerCanvas; ++r)
        {
            GameObject* child = MakeUIObject(root);
            UI::CanvasRenderer* renderer = NewObject<UI::CanvasRenderer>();
            child->AppendComponent(renderer);
            child->Activate();
            scene.renderers.push_back(renderer);
        }
        scene.roots.push_back(root);
        scene.canvases.push_back(canvas);
    }
    UI::GetCanvasManagerPtr()->UpdateCanvases();
    for (UI::CanvasRenderer* renderer : scene.renderers)
        if (!renderer->GetMainHandle().IsAttached())
            std::fprintf(stderr, "a renderer of the benchmark scene has no render entry\n");
    return scene;
}

void DestroyScene(Scene& scene)
{
    for (GameObject* root : scene.roots)
        DestroyObjectImmediate(root);
    scene = Scene();
}

// A new colour on every renderer of the scene, so that each has a change to apply; the
// shade steps on each call and wraps.
void RecolorRenderers(Scene& scene, float& shade)
{
    shade = shade > 0.5f ? 0.0f : shade + 0.01f;
    for (UI::CanvasRenderer* renderer : scene.renderers)
        renderer->SetColor(ColorRGBAf(shade, 1, 1, 1));
}

// The record the anchors copy: what the colour and transform changes write.
struct PlainEntry
{
    ColorRGBAf color;
    Matrix4x4f matrix;
};

void BM_ApplyChangeBits(benchmark::State& state)
{
    Scene scene = MakeScene(1, kDirtyRenderers);
    float shade = 0.0f;
    for (auto _ : state)
    {
        state.PauseTiming();
        RecolorRenderers(scene, shade);
        state.ResumeTiming();
        UI::GetCanvasManagerPtr()->UpdateDirtyRenderers(*scene.canvases[0]);
    }
    state.SetItemsProcessed(state.iterations() * kDirtyRenderers);
    DestroyScene(scene);
}
BENCHMARK(BM_ApplyChangeBits);

void BM_PlainRecordCopy(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    std::vector<PlainEntry> sources(static_cast<size_t>(count), PlainEntry{ColorRGBAf(1, 1, 1, 1), Matrix4x4f(Matrix4x4f::IdentityTag{})});
    std::vector<PlainEntry> entries(static_cast<size_t>(count));
    for (auto _ : state)
    {
        for (int i = 0; i < count; ++i)
        {
            entries[i].color = sources[i].color;
            entries[i].matrix = sources[i].matrix;
        }
        benchmark::DoNotOptimize(entries.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_PlainRecordCopy)->Arg(kDirtyRenderers)->Arg(kUpdateRenderers);

void BM_CanvasManagerUpdate(benchmark::State& state)
{
    Scene scene = MakeScene(kUpdateCanvases, kUpdateRenderers / kUpdateCanvases);
    float shade = 0.0f;
    for (auto _ : state)
    {
        state.PauseTiming();
        RecolorRenderers(scene, shade);
        state.ResumeTiming();
        UI::GetCanvasManagerPtr()->UpdateCanvases();
    }
    state.SetItemsProcessed(state.iterations() * kUpdateRenderers);
    DestroyScene(scene);
}
BENCHMARK(BM_CanvasManagerUpdate);
} // namespace

int main(int argc, char** argv)
{
    BenchmarkObjectModel objectModel(&UI::RegisterUIClasses);
    TestScreenManager screen(1920, 1080);
    SetScreenManager(&screen);

    const int result = RunBenchmarks(argc, argv, [&](const PairReporter& reporter) {
        std::printf("\nours beside the anchor (time per pass; ratio = ours / theirs)\n");
        reporter.PrintPair("BM_ApplyChangeBits", "BM_PlainRecordCopy/10000");
        reporter.PrintPair("BM_CanvasManagerUpdate", "BM_PlainRecordCopy/1000");
    });

    SetScreenManager(nullptr);
    return result;
}
