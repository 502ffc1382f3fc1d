// A battle frame of the two action managers beside their arithmetic, in the same run:
//   one frame of both sides' managers filling their meters (the fill rate from the speed
//   table, the cap, the meter's listeners told), each side with six markers and five
//   statuses
//       vs the same two widths stepped and capped by a bare loop
//   the first status of an exact type among a side's 20, the one asked for last
//       vs a hand-written loop over the same list comparing each status's type identity
// Both run on the battle's code-built test scene, started once. After the usual table, a
// summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "Game/Abilities/RecordingAbilityBar.h"
#include "Game/Abilities/Status/TestStatusEffect.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleVisualsTestSupport.h"

namespace
{
using Game::Abilities::DerivedTestStatusEffect;
using Game::Abilities::StatusEffect;
using Game::Abilities::TestStatusEffect;
using Game::Battle::ActionManager;
using ScriptRuntime::Ref;

constexpr int kMarkersPerSide = 6;
constexpr int kStatusesPerSide = 5;
constexpr int kLookupStatuses = 20;
// Frames before the meters are emptied again, outside the timing, so that they never reach
// their cap and stop filling.
constexpr int kFramesBetweenResets = 400;
constexpr float kFrameSeconds = 1.0f / 60.0f;

class ActionBench : public BattleVisualsTest
{
public:
    void TestBody() override {}
    void Start()
    {
        SetUp();
        BuildVisualBattle();
        SetUpSide(m_FirstActions, m_Battle->m_FirstFigure);
        SetUpSide(m_SecondActions, m_Battle->m_SecondFigure);
        // One frame of the player loop sets the engine's frame time the fill steps by; the
        // meters must fill, or the pair would time an early return.
        Step(kFrameSeconds);
        if (!(m_FirstActions->MeterFraction() > 0.0f && m_SecondActions->MeterFraction() > 0.0f))
        {
            std::fprintf(stderr, "ActionBenchmark: the meters do not fill\n");
            std::abort();
        }
        m_FirstActions->SetMeterFraction(0.0f);
        m_SecondActions->SetMeterFraction(0.0f);
        m_Rates[0] = m_FirstActions->FillRate() * m_FirstActions->FillSpeedMultiplier();
        m_Rates[1] = m_SecondActions->FillRate() * m_SecondActions->FillSpeedMultiplier();
        m_Lookups = Made("lookups")->AddComponent<ActionManager>();
        for (int i = 0; i < kLookupStatuses - 1; ++i)
            m_Lookups->StatusEffects()->Add(ScriptRuntime::New<TestStatusEffect>());
        m_Lookups->StatusEffects()->Add(ScriptRuntime::New<DerivedTestStatusEffect>());
    }
    void Stop()
    {
        m_Lookups = nullptr;
        TearDown();
    }

    void ManagersFrame()
    {
        m_FirstActions->Update();
        m_SecondActions->Update();
    }
    void BareFrame()
    {
        for (int side = 0; side < 2; ++side)
        {
            float width = m_Widths[side] + m_Rates[side] * kFrameSeconds;
            m_Widths[side] = width >= ActionManager::kFixedMeterWidth ? ActionManager::kFixedMeterWidth : width;
        }
        benchmark::DoNotOptimize(m_Widths);
    }
    void ResetWhenDue(benchmark::State& state)
    {
        if (++m_Frames < kFramesBetweenResets)
            return;
        state.PauseTiming();
        m_FirstActions->SetMeterFraction(0.0f);
        m_SecondActions->SetMeterFraction(0.0f);
        m_Widths[0] = m_Widths[1] = 0.0f;
        m_Frames = 0;
        state.ResumeTiming();
    }

    Ref<DerivedTestStatusEffect> LookUp() const { return m_Lookups->GetStatus<DerivedTestStatusEffect>(); }
    DerivedTestStatusEffect* LookUpByHand() const
    {
        for (const Ref<StatusEffect>& status : *m_Lookups->StatusEffects().Get())
            if (typeid(*status.Get()) == typeid(DerivedTestStatusEffect))
                return static_cast<DerivedTestStatusEffect*>(status.Get());
        return nullptr;
    }

private:
    void SetUpSide(const Ref<ActionManager>& manager, const Ref<Game::Battle::BattleFigure>& figure)
    {
        manager->m_MeterBar = Made("meterBar")->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
        manager->m_MaxMeter = ActionManager::kFixedMeterWidth;
        for (int i = 0; i < kMarkersPerSide; ++i)
            manager->m_Markers->Add(Made("marker")->AddComponent<Game::Abilities::RecordingAbilityBar>());
        manager->SetFigure(figure);
        for (int i = 0; i < kStatusesPerSide; ++i)
            manager->StatusEffects()->Add(ScriptRuntime::New<TestStatusEffect>());
        manager->SetMeterFraction(0.0f);
    }

    Ref<ActionManager> m_Lookups;
    float m_Rates[2] = {0.0f, 0.0f};
    float m_Widths[2] = {0.0f, 0.0f};
    int m_Frames = 0;
};

ActionBench* s_Bench = nullptr;

void BM_ManagersFrame(benchmark::State& state)
{
    for (auto _ : state)
    {
        s_Bench->ManagersFrame();
        s_Bench->ResetWhenDue(state);
    }
}

void BM_BareFillFrame(benchmark::State& state)
{
    for (auto _ : state)
    {
        s_Bench->BareFrame();
        s_Bench->ResetWhenDue(state);
    }
}

void BM_GetStatus(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Bench->LookUp().Get());
}

void BM_TypeIdLoop(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Bench->LookUpByHand());
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<ActionBench>();
    s_Bench = bench.get();
    bench->Start();
    RegisterAlternatingRounds({{"BM_ManagersFrame", &BM_ManagersFrame}, {"BM_BareFillFrame", &BM_BareFillFrame}});
    RegisterAlternatingRounds({{"BM_GetStatus", &BM_GetStatus}, {"BM_TypeIdLoop", &BM_TypeIdLoop}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_ManagersFrame", "BM_BareFillFrame");
        reporter.PrintPair("BM_GetStatus", "BM_TypeIdLoop");
    });
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
