// The front end's per-frame view helpers, each beside its anchor in one run:
//   one frame of 200 viewport cullers (each checks: the game time, its position, the map
//   camera's viewport point, the far band, the visible band, its target's active flag)
//       vs a bare loop of the same viewport tests over the same transforms and camera
//          through the same script API
//   one frame of 200 unscaled spinners (the unscaled frame time, a turn about local z)
//       vs a bare loop of the same turns through the same script API
// Every culler checks in every frame (its last check is put back before each frame), the
// worst case of its rhythm. Both sides count the engine's allocations and the script
// objects made per frame, which must be none.
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <vector>

#include "Game/FrontEnd/Views/ViewHelpers.h"
#include "Game/FrontEnd/Views/ViewportCuller.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Camera/Bindings/CameraBindings.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Memory/AllocationCounters.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "Runtime/Scripting/Scripting.h"
#include "Runtime/Scripting/ScriptingWrapper.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using Game::FrontEnd::UnscaledSpinner;
using Game::FrontEnd::ViewportCuller;
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;

constexpr int kHelpers = 200;
constexpr float kFrameTime = 1.0f / 60.0f;

// The script tests' player-loop fixture, started and stopped by hand, with the camera
// classes and their calls.
class BenchLoop : public ScriptLoopTest
{
public:
    void TestBody() override {}
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterCameraClass();
        RegisterGraphicsSettingsClass();
        RegisterSkyboxClass();
    }
    void Start()
    {
        m_MoreImages.push_back("Game.Core.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
        m_MoreImages.push_back("Game.FrontEnd.dll");
        SetUp();
        RegisterCameraInternalCalls();
        RegisterQuaternionInternalCalls();
        SetCameraScreenSizeFunction([] { return Vector2f(1280, 720); });
    }
    void Stop() { TearDown(); }

    void Make()
    {
        GameObject* cameraObject = MakeGameObject("mapCamera");
        m_Camera = NewObject<::Camera>();
        m_Camera->ResetToDefaults();
        cameraObject->AppendComponent(m_Camera);
        cameraObject->Activate();
        m_ScriptCamera = Ref<NuvroEngine::Camera>(static_cast<NuvroEngine::Camera*>(Scripting::GetScriptingWrapper(m_Camera)));
        if (m_ScriptCamera == nullptr)
        {
            m_ScriptCamera = ScriptRuntime::New<NuvroEngine::Camera>();
            Scripting::ConnectScriptingWrapper(m_ScriptCamera.Get(), m_Camera);
        }
        for (int i = 0; i < kHelpers; ++i)
        {
            // A third in view, a third just outside, a third far outside.
            const float x = float(i % 3) * 12.0f - 6.0f + float(i % 7);
            const float y = float(i % 5) - 2.0f;
            ViewportCuller* culler = &ScriptOf<ViewportCuller>(AddScript<ViewportCuller>("culler"));
            culler->transform()->set_position(Vector3{x * float(1 + i % 3), y, 10.0f});
            culler->viewCamera = m_ScriptCamera;
            Ref<NuvroEngine::GameObject> target = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("target"));
            culler->target = target;
            m_Targets.push_back(target);
            m_Cullers.push_back(culler);
            m_Bare.push_back({culler->transform(), target, culler->viewportRange, false, 0.0f, 1.0f});
            UnscaledSpinner* spinner = &ScriptOf<UnscaledSpinner>(AddScript<UnscaledSpinner>("spinner"));
            m_Spinners.push_back(spinner);
            m_SpinnerTransforms.push_back(spinner->transform());
        }
        m_Loop.Frame(kFrameTime);
    }
    void Release()
    {
        for (Ref<NuvroEngine::GameObject>& target : m_Targets)
            NuvroEngine::Object::DestroyImmediate(target.Get());
        m_Targets.clear();
        m_Cullers.clear();
        m_Bare.clear();
        m_Spinners.clear();
        m_SpinnerTransforms.clear();
        m_ScriptCamera = nullptr;
    }

    // What the bare loop keeps of each culler.
    struct BareCuller
    {
        Ref<NuvroEngine::Transform> own;
        Ref<NuvroEngine::GameObject> target;
        NuvroEngine::Vector2 range;
        bool hidden;
        float lastCheckTime;
        float intervalFactor;
    };

    ::Camera* m_Camera = nullptr;
    Ref<NuvroEngine::Camera> m_ScriptCamera;
    std::vector<ViewportCuller*> m_Cullers;
    std::vector<BareCuller> m_Bare;
    std::vector<Ref<NuvroEngine::GameObject>> m_Targets;
    std::vector<UnscaledSpinner*> m_Spinners;
    std::vector<Ref<NuvroEngine::Transform>> m_SpinnerTransforms;
};

BenchLoop* s_Loop = nullptr;

uint64_t CountAllocations(const AllocationCountScope& allocations)
{
    uint64_t total = 0;
    for (int32_t label = 0; label < kMemLabelCount; ++label)
        total += allocations.Count(MemLabelId{label});
    return total;
}

// Allocations and new script objects per frame, over the timed frames.
struct FrameAllocations
{
    AllocationCountScope allocations;
    size_t liveBefore = ScriptRuntime::GetLiveObjectCount();

    void Report(benchmark::State& state)
    {
        const double frames = static_cast<double>(state.iterations());
        state.counters["allocs/frame"] = frames > 0 ? static_cast<double>(CountAllocations(allocations)) / frames : 0.0;
        const size_t liveAfter = ScriptRuntime::GetLiveObjectCount();
        state.counters["objects/frame"] = frames > 0 ? static_cast<double>(liveAfter > liveBefore ? liveAfter - liveBefore : 0) / frames : 0.0;
    }
};

void BM_ViewportCullers(benchmark::State& state)
{
    FrameAllocations counted;
    for (auto _ : state)
        for (ViewportCuller* culler : s_Loop->m_Cullers)
        {
            culler->lastCheckTime = -1.0f;
            culler->Update();
        }
    counted.Report(state);
    state.SetItemsProcessed(state.iterations() * kHelpers);
}

// Each culler's check written as a bare loop through the same script API: the game time,
// the position and the camera's viewport point, the two bands, the target's flag.
void BM_BareViewportTests(benchmark::State& state)
{
    FrameAllocations counted;
    NuvroEngine::Camera& camera = *s_Loop->m_ScriptCamera.Get();
    for (auto _ : state)
        for (BenchLoop::BareCuller& bare : s_Loop->m_Bare)
        {
            bare.lastCheckTime = -1.0f;
            const float now = NuvroEngine::Time::time();
            if (now - bare.lastCheckTime <= 0.0f)
                continue;
            bare.lastCheckTime = now;
            const Vector3 point = camera.WorldToViewportPoint(bare.own->position());
            bare.intervalFactor = ViewportCuller::IntervalFactorFor(point, bare.range);
            const bool inside = ViewportCuller::IsInside(point, bare.range);
            if (inside == bare.hidden)
            {
                bare.hidden = !inside;
                bare.target->SetActive(inside);
            }
            bare.hidden = !bare.target->activeSelf();
        }
    counted.Report(state);
    state.SetItemsProcessed(state.iterations() * kHelpers);
}

void BM_UnscaledSpinners(benchmark::State& state)
{
    FrameAllocations counted;
    for (auto _ : state)
        for (UnscaledSpinner* spinner : s_Loop->m_Spinners)
            spinner->Update();
    counted.Report(state);
    state.SetItemsProcessed(state.iterations() * kHelpers);
}

void BM_BareTurns(benchmark::State& state)
{
    FrameAllocations counted;
    for (auto _ : state)
        for (const Ref<NuvroEngine::Transform>& transform : s_Loop->m_SpinnerTransforms)
            transform->Rotate(0.0f, 0.0f, -270.0f * NuvroEngine::Time::unscaledDeltaTime());
    counted.Report(state);
    state.SetItemsProcessed(state.iterations() * kHelpers);
}
} // namespace

int main(int argc, char** argv)
{
    auto loop = std::make_unique<BenchLoop>();
    s_Loop = loop.get();
    loop->Start();
    loop->Make();
    RegisterAlternatingRounds({{"BM_ViewportCullers", &BM_ViewportCullers}, {"BM_BareViewportTests", &BM_BareViewportTests}});
    RegisterAlternatingRounds({{"BM_UnscaledSpinners", &BM_UnscaledSpinners}, {"BM_BareTurns", &BM_BareTurns}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_ViewportCullers", "BM_BareViewportTests");
        reporter.PrintPair("BM_UnscaledSpinners", "BM_BareTurns");
    });
    loop->Release();
    loop->Stop();
    s_Loop = nullptr;
    return status;
}
