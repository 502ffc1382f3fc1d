// The skinned mesh renderer manager's frame beside a plain main-thread loop. After the usual
// table, a summary prints each pair's times and their ratio.
//
// 500 figures, each a root with the renderer and a chain of three bones (the rig of the
// skinned-mesh tests), all visible. Every frame moves each figure's middle bone, so every
// renderer needs new bounds although its own transform stayed: the manager's frame runs
// them from their prepared hierarchies in at most 16 jobs cut by hierarchy.
//   Engine/ManagerFrame/w: the renderer update of type 2 with w job workers
//   Plain/ManagerFrame: the same bounds and matrices computed renderer by renderer on the
//     main thread from the Transform objects (the path of renderers without a prepared
//     hierarchy)

#include <vector>

#include <benchmark/benchmark.h>

#include "Runtime/Concurrency/JobQueue.h"
#include "Runtime/Concurrency/JobSystem.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRenderer.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRendererManager.h"
#include "Runtime/Graphics/Mesh/SkinnedMeshRigTestSupport.h"
#include "Runtime/Graphics/RenderScene/TestRendererScene.h"
#include "Runtime/Graphics/RendererTypeDispatch.h"
#include "Runtime/Transform/Transform.h"
#include "Tools/Benchmarks/ObjectModel/BenchmarkObjectModel.h"
#include "Tools/Benchmarks/Common/PairReporter.h"

namespace
{
constexpr int kFigureCount = 500;

void RegisterSkinnedClasses()
{
    RegisterRendererClass();
    RegisterMeshClass();
    RegisterSkinnedMeshRendererClass();
}

struct FigureScene
{
    struct Figure
    {
        GameObject* root;
        Transform* bones[3];
        SkinnedMeshRenderer* renderer;
    };

    explicit FigureScene(int workers)
    {
        SetJobWorkerCountOverride(workers);
        InitJobSystem();
        model = new BenchmarkObjectModel(&RegisterSkinnedClasses);
        ResetGraphicsCaps();
        for (int32_t& mask : GetGraphicsCaps().vertexFormatMasks)
            mask = 0xF;
        InstallSharedMeshDataReleaser();
        SetGfxDevice(&device);
        SetRendererScene(&scene);
        scratch = NewObject<Mesh>();
        rig = NewObject<Mesh>();
        LoadThreeBoneRig(*rig, *scratch);
        for (int i = 0; i < kFigureCount; ++i)
            figures.push_back(MakeFigure(float(i)));
        // The first frame computes every renderer's stored bounds, the second prepares them.
        Frame(0.0f);
        Frame(0.0f);
    }
    ~FigureScene()
    {
        for (Figure& figure : figures)
            DestroyFigure(figure);
        Object::DestroyPersistentAware(rig);
        Object::DestroyPersistentAware(scratch);
        SetRendererScene(nullptr);
        delete model;
        SetGfxDevice(nullptr);
        SetSharedMeshDataReleaser(nullptr);
        ResetGraphicsCaps();
        ShutdownJobSystem();
        CleanupJobSystem();
        SetJobWorkerCountOverride(-1);
    }
    static GameObject* MakeObject(Transform* parent)
    {
        GameObject* gameObject = NewObject<GameObject>();
        gameObject->ResetToDefaults();
        gameObject->OnLoaded(kInstantiateOrCreateFromCodeAwakeFromLoad);
        Transform* transform = NewObject<Transform>();
        transform->ResetToDefaults();
        gameObject->InsertComponentFirst(transform);
        if (parent != nullptr)
            transform->SetParent(parent);
        return gameObject;
    }
    Figure MakeFigure(float x)
    {
        Figure figure;
        figure.root = MakeObject(nullptr);
        Transform* parent = figure.root->QueryComponent<Transform>();
        parent->SetLocalPosition(Vector3f(x, 0, 0));
        dynamic_array<PPtr<Transform>> bones(kMemTempAlloc);
        for (int b = 0; b < 3; ++b)
        {
            GameObject* bone = MakeObject(parent);
            bone->Activate();
            figure.bones[b] = bone->QueryComponent<Transform>();
            figure.bones[b]->SetLocalPosition(Vector3f(0, b == 0 ? 0.0f : 1.0f, 0));
            bones.push_back(PPtr<Transform>(figure.bones[b]));
            parent = figure.bones[b];
        }
        figure.renderer = NewObject<SkinnedMeshRenderer>();
        figure.root->AppendComponent(figure.renderer);
        figure.renderer->SetMesh(rig);
        figure.renderer->SetBones(bones);
        figure.renderer->SetQuality(4);
        figure.root->Activate();
        figure.renderer->BecameVisible();
        return figure;
    }
    static void DestroyFigure(Figure& figure)
    {
        for (int b = 2; b >= 0; --b)
        {
            GameObject* bone = figure.bones[b]->GetGameObject();
            figure.bones[b]->DetachForDestroy();
            Object::DestroyPersistentAware(figure.bones[b]);
            Object::DestroyPersistentAware(bone);
        }
        Object::DestroyPersistentAware(figure.renderer);
        Transform* transform = figure.root->QueryComponent<Transform>();
        transform->DetachForDestroy();
        Object::DestroyPersistentAware(transform);
        Object::DestroyPersistentAware(figure.root);
    }
    void MoveBones(float x)
    {
        for (Figure& figure : figures)
            figure.bones[1]->SetLocalPosition(Vector3f(x, 1, 0));
    }
    void Frame(float x)
    {
        MoveBones(x);
        RendererTypeDispatch& dispatch = GetRendererTypeDispatch();
        dispatch.RunFrameCallbacks(&scene);
        dispatch.UpdateAll(&scene);
        dispatch.AdvanceFrame();
    }

    BenchmarkObjectModel* model = nullptr;
    NullGfxDevice device;
    TestRendererScene scene;
    Mesh* scratch = nullptr;
    Mesh* rig = nullptr;
    std::vector<Figure> figures;
};

void BM_ManagerFrame(benchmark::State& state)
{
    FigureScene scene(int(state.range(0)));
    float x = 0;
    for (auto _ : state)
        scene.Frame(x += 0.01f);
    state.counters["batches"] = double(GetSkinnedMeshRendererManager()->GetLastBatchCount());
}
BENCHMARK(BM_ManagerFrame)->Arg(0)->Arg(2)->Name("Engine/ManagerFrame")->UseRealTime();

void BM_PlainFrame(benchmark::State& state)
{
    FigureScene scene(0);
    float x = 0;
    int32_t frame = 1000;
    for (auto _ : state)
    {
        scene.MoveBones(x += 0.01f);
        ++frame;
        for (FigureScene::Figure& figure : scene.figures)
            figure.renderer->UpdateTransformInfoNow(frame, scene.scene.GetWorldBoundsArray());
        benchmark::DoNotOptimize(scene.scene.GetWorldBoundsArray());
    }
}
BENCHMARK(BM_PlainFrame)->Name("Plain/ManagerFrame")->UseRealTime();
} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        reporter.PrintPair("Engine/ManagerFrame/0/real_time", "Plain/ManagerFrame/real_time");
        reporter.PrintPair("Engine/ManagerFrame/2/real_time", "Plain/ManagerFrame/real_time");
    });
}
