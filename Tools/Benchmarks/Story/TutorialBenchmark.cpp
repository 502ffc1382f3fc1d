// The tutorial manager's start check, which every added unlock runs, beside its anchor in
// one run:
//   TutorialManager::TryStartStep over 20 steps of the current scene, each needing one
//   unlock the player holds and one the player does not, against the player's 500 unlock
//   keys (so no step starts and every step's needs are looked up)
//       vs one pass over the same 500 keys as the player data holds them, each compared
//       with one text as a look-up of a key compares it
// On the script tests' player-loop fixture, started once; no frame runs. Before the timed
// runs the program prints how many steps are listed and whether one started (none may).

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>
#include <memory>
#include <string>

#include "Game/Figures/PlayerData.h"
#include "Game/Figures/TestSaveSystem.h"
#include "Game/Story/Tutorial/TestTutorialStep.h"
#include "Game/Story/Tutorial/TutorialManager.h"
#include "Platform/ScriptRuntime/InternalCalls.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/GameObject.h"

namespace
{
using ScriptRuntime::Ref;

constexpr int kSteps = 20;
constexpr int kKeys = 500;

ScriptRuntime::Object* NoLoadedSteps(ScriptRuntime::Object*, ScriptRuntime::Object*)
{
    return ScriptRuntime::NewArray<Ref<NuvroEngine::Object>>(0).DetachFloating();
}

class TutorialBenchLoop : public ScriptLoopTest
{
public:
    TutorialBenchLoop() { m_MoreImages.push_back("Game.Story.dll"); }
    void TestBody() override {}
    void Start()
    {
        SetUp();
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
    }
    void Stop()
    {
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
} // namespace

int main(int argc, char** argv)
{
    auto loop = std::make_unique<TutorialBenchLoop>();
    s_Tutorial = loop.get();
    loop->Start();
    loop->StartCheck();
    std::printf("steps: %zu, the player's unlock keys: %d, a step started: %s\n", loop->StepCount(), loop->KeyCount(), loop->StepStarted() ? "yes" : "no");
    RegisterAlternatingRounds({{"BM_TryStartStep", &BM_TryStartStep}, {"BM_OnePassOverKeys", &BM_OnePassOverKeys}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_TryStartStep", "BM_OnePassOverKeys");
    });
    loop->Stop();
    s_Tutorial = nullptr;
    return status;
}
