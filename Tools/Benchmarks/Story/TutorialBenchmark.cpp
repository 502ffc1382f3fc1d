// The tutorial manager's start check, which every added unlock runs, beside its anchor in
// one run:
//   TutorialManager::TryStartStep over 20 steps of the current scene, each needing one
//   unlock the player holds and one the player does not, against the player's 500 unlock
//   keys (so no step starts and every step's needs are looked up)
//       vs one pass over the same 500 keys as the player data holds them, each compared
//       with one text as a look-up of a key compares it
//   the overlay's place for one label: the camera that draws the target found among the
//   scene's five, the overlay camera chosen by that camera's current size override, and
//   the target's point converted into the chosen camera's world at the hint depth
//       vs the two camera calls of that conversion alone (world to screen through the
//       target's camera, screen to world through the overlay camera)
// On the script tests' player-loop fixture, started once; no frame runs. Before the timed
// runs the program prints how many steps are listed and whether one started (none may),
// and where both sides put the label's target (the same point).

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>
#include <memory>
#include <string>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Story/Tutorial/TestTutorialStep.h"
#include "Game/Story/Tutorial/TutorialManager.h"
#include "Game/Story/Tutorial/TutorialOverlay.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "PlatformBindings/Core/MathBindings.h"
#include "Runtime/Camera/Bindings/CameraBindings.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Camera.h"
#include "ScriptApi/CoreModule/GameObject.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace
{
using NuvroEngine::Vector3;
using ScriptRuntime::Ref;
using Sprite2DToolkit::ToolkitCameraComponent;

constexpr int kSteps = 20;
constexpr int kKeys = 500;
// The layers of the scene's cameras: a fixed-pixel 2D camera, a scaling one (the target's),
// a camera without a 2D camera, and the overlay's two.
constexpr int32_t kFixedLayer = 3;
constexpr int32_t kScalingLayer = 4;
constexpr int32_t kPlainLayer = 5;
constexpr int32_t kOverlayLayerA = 8;
constexpr int32_t kOverlayLayerB = 9;

ScriptRuntime::Object* NoLoadedSteps(ScriptRuntime::Object*, ScriptRuntime::Object*)
{
    return ScriptRuntime::NewArray<Ref<NuvroEngine::Object>>(0).DetachFloating();
}

class TutorialBenchLoop : public ScriptLoopTest
{
public:
    TutorialBenchLoop()
    {
        m_MoreImages.push_back("Game.Story.dll");
        m_MoreImages.push_back("Game.Toolkits.dll");
    }
    void TestBody() override {}
    void RegisterMoreTestClasses() override
    {
        ScriptLoopTest::RegisterMoreTestClasses();
        RegisterCameraClass();
        RegisterGraphicsSettingsClass();
    }
    void Start()
    {
        SetUp();
        SetCameraScreenSizeFunction([] { return Vector2f(1280, 720); });
        RegisterCameraInternalCalls();
        RegisterMathBindingsInternalCalls();
        RegisterQuaternionInternalCalls();
        RegisterScriptableObjectInternalCalls();
        ScriptRuntime::AddInternalCall("NuvroEngine.Resources::LoadAll", &NoLoadedSteps);
        Game::Figures::PlayerData::ResetStatics();
        m_Player = Game::Figures::PlayerData::Instance();
        // The player's keys: 480 of the game's and, spread among them, the one key of each
        // step that is held.
        for (int i = 0, held = 0; i < kKeys; ++i)
        {
            const bool stepKey = i % (kKeys / kSteps) == kKeys / kSteps / 2 && held < kSteps;
            m_Player->AddUnlock(stepKey ? "LessonHeld" + std::to_string(held++) : "GameKey" + std::to_string(i));
        }
        Ref<Game::Story::TutorialManager::StepArray> steps = ScriptRuntime::NewArray<Ref<Game::Story::TutorialStep>>(kSteps);
        for (int i = 0; i < kSteps; ++i)
        {
            Ref<Game::Story::TestTutorialStep> step = Game::Story::TestTutorialStep::Make("Lesson" + std::to_string(i), {"Map"}, {"LessonPart" + std::to_string(i)});
            step->RequiredUnlocks = ScriptRuntime::NewArray<Ref<System::String>>(2);
            (*step->RequiredUnlocks)[0] = System::String::New("LessonHeld" + std::to_string(i));
            (*step->RequiredUnlocks)[1] = System::String::New("LessonGate" + std::to_string(i));
            (*steps)[i] = step;
            m_Steps.push_back(step);
        }
        Ref<NuvroEngine::GameObject> holder = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New("tutorial"));
        m_Holder = holder;
        m_Manager = holder->AddComponent<Game::Story::TutorialManager>();
        m_Manager->Steps = steps;
        m_Manager->set_CurrentScene(System::String::New("Map"));
        m_Probe = "LessonGate0";
        BuildOverlayScene();
    }
    void BuildOverlayScene()
    {
        MakeCamera("fixedCamera", kFixedLayer, 0.0f, Game::Story::TutorialOverlay::kCameraAScaleMode);
        m_TargetCamera = MakeCamera("scalingCamera", kScalingLayer, 0.0f, 1)->ViewCamera();
        Made("plainCamera")->AddComponent<NuvroEngine::Camera>()->set_cullingMask(1 << kPlainLayer);
        Ref<NuvroEngine::GameObject> overlayHolder = Made("overlay");
        overlayHolder->SetActive(false);
        m_Overlay = overlayHolder->AddComponent<Game::Story::TutorialOverlay>();
        m_Overlay->cameraA = MakeCamera("overlayCameraA", kOverlayLayerA, -10.0f, 0);
        m_Overlay->cameraB = MakeCamera("overlayCameraB", kOverlayLayerB, -20.0f, 0);
        overlayHolder->SetActive(true);
        m_LabelTarget = Made("target", kScalingLayer)->transform();
        m_LabelTarget->set_position(Vector3{1.5f, -2.0f, 10.0f});
    }
    Ref<NuvroEngine::GameObject> Made(const char* name, int32_t layer = 0)
    {
        Ref<NuvroEngine::GameObject> made = ScriptRuntime::New<NuvroEngine::GameObject>(System::String::New(name));
        made->set_layer(layer);
        m_Made.push_back(made);
        return made;
    }
    Ref<ToolkitCameraComponent> MakeCamera(const char* name, int32_t layer, float z, int autoScaleMode)
    {
        Ref<NuvroEngine::GameObject> host = Made(name);
        host->AddComponent<NuvroEngine::Camera>()->set_cullingMask(1 << layer);
        host->transform()->set_position(Vector3{0, 0, z});
        Ref<ToolkitCameraComponent> camera = host->AddComponent<ToolkitCameraComponent>();
        Sprite2D::ResolutionOverride size;
        size.autoScaleMode = autoScaleMode;
        camera->m_Overrides = {size};
        return camera;
    }
    void Stop()
    {
        m_Overlay = nullptr;
        m_TargetCamera = nullptr;
        m_LabelTarget = nullptr;
        for (const Ref<NuvroEngine::GameObject>& made : m_Made)
            NuvroEngine::Object::DestroyImmediate(made.Get());
        m_Made.clear();
        Game::Story::TutorialOverlay::ResetStatics();
        m_Manager = nullptr;
        if (m_Holder != nullptr)
            NuvroEngine::Object::DestroyImmediate(m_Holder.Get());
        m_Holder = nullptr;
        for (const Ref<Game::Story::TestTutorialStep>& step : m_Steps)
            NuvroEngine::Object::DestroyImmediate(step.Get(), true);
        m_Steps.clear();
        m_Player = nullptr;
        Game::Story::TutorialManager::ResetStatics();
        Game::Figures::PlayerData::ResetStatics();
        TearDown();
    }

    void StartCheck() { m_Manager->TryStartStep(); }
    // One pass over the player's keys, each compared with a text the player does not hold.
    int OnePass()
    {
        const auto& keys = m_Player->get_UnlockedKeys();
        int found = 0;
        for (int32_t i = 0; i < keys->Count(); ++i)
            found += (*keys.Get())[i].Get() != nullptr && (*keys.Get())[i]->ToUtf8() == m_Probe ? 1 : 0;
        return found;
    }
    Vector3 LabelPlace() { return m_Overlay->PlaceLabel(m_LabelTarget, 0.0f, 25.0f).position; }
    // The same conversion through the two cameras the place above settles on.
    Vector3 TwoCameraCalls()
    {
        const Vector3 screen = m_TargetCamera->WorldToScreenPoint(m_LabelTarget->position());
        const Vector3 world = m_Overlay->cameraB->ViewCamera()->ScreenToWorldPoint(screen);
        return Vector3{world.x, world.y + 25.0f, -20.0f + Game::Story::TutorialOverlay::kHintDepth};
    }
    size_t StepCount() const { return m_Steps.size(); }
    int32_t KeyCount() const { return m_Player->get_UnlockedKeys()->Count(); }
    bool StepStarted() const { return m_Manager->get_CurrentStep() != nullptr; }

private:
    Game::Figures::TestSaveSystem m_Saves;
    Ref<Game::Figures::PlayerData> m_Player;
    Ref<NuvroEngine::GameObject> m_Holder;
    Ref<Game::Story::TutorialManager> m_Manager;
    std::vector<Ref<Game::Story::TestTutorialStep>> m_Steps;
    std::string m_Probe;
    std::vector<Ref<NuvroEngine::GameObject>> m_Made;
    Ref<Game::Story::TutorialOverlay> m_Overlay;
    Ref<NuvroEngine::Camera> m_TargetCamera;
    Ref<NuvroEngine::Transform> m_LabelTarget;
};

TutorialBenchLoop* s_Tutorial = nullptr;

void BM_TryStartStep(benchmark::State& state)
{
    for (auto _ : state)
        s_Tutorial->StartCheck();
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_OnePassOverKeys(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Tutorial->OnePass());
    state.SetItemsProcessed(state.iterations() * kSteps);
}

void BM_LabelPlace(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Tutorial->LabelPlace());
}

void BM_TwoCameraCalls(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Tutorial->TwoCameraCalls());
}
} // namespace

int main(int argc, char** argv)
{
    auto loop = std::make_unique<TutorialBenchLoop>();
    s_Tutorial = loop.get();
    loop->Start();
    loop->StartCheck();
    std::printf("steps: %zu, the player's unlock keys: %d, a step started: %s\n", loop->StepCount(), loop->KeyCount(), loop->StepStarted() ? "yes" : "no");
    const Vector3 placed = loop->LabelPlace();
    const Vector3 converted = loop->TwoCameraCalls();
    std::printf("the label's place: (%g, %g, %g), through the two calls: (%g, %g, %g)\n", placed.x, placed.y, placed.z, converted.x, converted.y, converted.z);
    RegisterAlternatingRounds({{"BM_TryStartStep", &BM_TryStartStep}, {"BM_OnePassOverKeys", &BM_OnePassOverKeys}});
    RegisterAlternatingRounds({{"BM_LabelPlace", &BM_LabelPlace}, {"BM_TwoCameraCalls", &BM_TwoCameraCalls}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_TryStartStep", "BM_OnePassOverKeys");
        reporter.PrintPair("BM_LabelPlace", "BM_TwoCameraCalls");
    });
    loop->Stop();
    s_Tutorial = nullptr;
    return status;
}
