// Three pairs, each of ours beside its anchor in the same run:
//   IsAbilityUnlocked of each of a six-ability figure's abilities (the definition's
//   entries sorted again on every call)
//       vs a scan of a vector of the same ability ids sorted beforehand
//   TakeDamage of a 1-damage hit on a figure with ten DamageTaken handlers (and the
//   damage, health and hit events around it, and its diagnostic line made but not
//   printed), health put back after each hit
//       vs a loop calling ten std::functions with the record
//   four threads each adding and removing a Changed handler of one figure
//       vs four threads doing the same on a mutex-guarded vector of std::functions
// The figures live on the script loop of the figure tests' fixture, started once.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "Game/Figures/FigureInstance.h"
#include "Game/Figures/TestFigures.h"
#include "Game/Figures/TestPlayerDataSources.h"
#include "Runtime/Nova/ScriptableObjectCreation.h"
#include "Runtime/ScriptBindings/ScriptLoopTestFixture.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace
{
using Game::Abilities::AbilityDefinition;
using Game::Battle::DamageInfo;
using Game::Figures::FigureDefinition;
using Game::Figures::FigureInstance;
using Game::Figures::TestFigures;
using ScriptRuntime::Ref;

constexpr int kAbilities = 6;
constexpr int kHandlers = 10;

class DamageCounter : public ScriptRuntime::Object
{
public:
    void OnDamage(Ref<DamageInfo> info) { total += info->Total(); }
    int64_t total = 0;
};
} // namespace

NUVRO_SCRIPT_CLASS(DamageCounter, ScriptRuntime::Object, "ScriptLoop.Tests.dll", "Game.Figures.Benchmarks", "DamageCounter") {}

namespace
{
void IgnoreChange() {}

// The script loop fixture, started and stopped by hand.
class FigureBench : public ScriptLoopTest
{
public:
    void TestBody() override {}
    void Start()
    {
        SetUp();
        RegisterScriptableObjectInternalCalls();
        // A hit writes its diagnostic line every time; the line is still made, the
        // console is spared it.
        NuvroEngine::Debug::logger()->set_logEnabled(false);
        Ref<FigureDefinition> definition = m_Figures.Definition(1);
        for (int i = 0; i < kAbilities; ++i)
        {
            const int32_t power = (i * 37) % 100;
            m_Abilities.push_back(m_Figures.Ability(10 + i));
            m_Sources.abilities.push_back(m_Abilities.back());
            definition->Abilities->Add(TestFigures::Entry(10 + i, power));
            m_Sorted.push_back({power, 10 + i});
        }
        std::sort(m_Sorted.begin(), m_Sorted.end());
        m_Figure = ScriptRuntime::New<FigureInstance>(1, definition);
        m_Figure->UnlockedAbilityCount = 3;
        m_Target = ScriptRuntime::New<FigureInstance>(2, definition);
        m_Counter = ScriptRuntime::New<DamageCounter>();
        for (int i = 0; i < kHandlers; ++i)
        {
            m_Target->add_DamageTaken(FigureInstance::DamageHandler(m_Counter, &DamageCounter::OnDamage));
            m_Plain.push_back([counter = m_Counter.Get()](const Ref<DamageInfo>& info) { counter->total += info->Total(); });
        }
        m_Hit = ScriptRuntime::New<DamageInfo>(1, 1, false);
    }
    void Stop()
    {
        m_Figure = nullptr;
        m_Target = nullptr;
        m_Counter = nullptr;
        m_Hit = nullptr;
        m_Abilities.clear();
        m_Sources.abilities.clear();
        m_Figures.Clear();
        TearDown();
    }

    int CheckAbilities()
    {
        int unlocked = 0;
        for (const Ref<AbilityDefinition>& ability : m_Abilities)
            unlocked += m_Figure->IsAbilityUnlocked(ability);
        return unlocked;
    }
    int ScanSorted()
    {
        int unlocked = 0;
        for (const Ref<AbilityDefinition>& ability : m_Abilities)
            for (size_t i = 0; i < m_Sorted.size(); ++i)
                if (m_Sorted[i].second == ability->Id())
                {
                    unlocked += static_cast<int32_t>(i) < m_Figure->UnlockedAbilityCount;
                    break;
                }
        return unlocked;
    }
    void TakeHit()
    {
        m_Target->TakeDamage(m_Hit);
        m_Target->CurrentHealth = 20;
    }
    void CallPlain()
    {
        for (const std::function<void(const Ref<DamageInfo>&)>& handler : m_Plain)
            handler(m_Hit);
    }
    FigureInstance& Figure() { return *m_Figure.Get(); }

    // The anchor of the subscriptions: a vector of handlers under a mutex.
    std::mutex m_GuardedMutex;
    std::vector<std::function<void()>> m_Guarded;

private:
    Game::Figures::TestPlayerDataSources m_Sources;
    TestFigures m_Figures;
    std::vector<Ref<AbilityDefinition>> m_Abilities;
    std::vector<std::pair<int32_t, int32_t>> m_Sorted;
    Ref<FigureInstance> m_Figure;
    Ref<FigureInstance> m_Target;
    Ref<DamageCounter> m_Counter;
    Ref<DamageInfo> m_Hit;
    std::vector<std::function<void(const Ref<DamageInfo>&)>> m_Plain;
};

FigureBench* s_Bench = nullptr;

void BM_IsAbilityUnlocked(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Bench->CheckAbilities());
    state.SetItemsProcessed(state.iterations() * kAbilities);
}

void BM_PresortedScan(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(s_Bench->ScanSorted());
    state.SetItemsProcessed(state.iterations() * kAbilities);
}

void BM_TakeDamage(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->TakeHit();
}

void BM_PlainHandlerLoop(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->CallPlain();
}

// Plain functions as handlers: the subscribing threads touch no counted object.
void BM_InterlockedAddRemove(benchmark::State& state)
{
    FigureInstance& figure = s_Bench->Figure();
    for (auto _ : state)
    {
        figure.add_Changed(&IgnoreChange);
        figure.remove_Changed(&IgnoreChange);
    }
}

void BM_MutexVectorAddRemove(benchmark::State& state)
{
    for (auto _ : state)
    {
        {
            std::lock_guard<std::mutex> lock(s_Bench->m_GuardedMutex);
            s_Bench->m_Guarded.emplace_back(&IgnoreChange);
        }
        std::lock_guard<std::mutex> lock(s_Bench->m_GuardedMutex);
        s_Bench->m_Guarded.pop_back();
    }
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<FigureBench>();
    s_Bench = bench.get();
    bench->Start();
    RegisterAlternatingRounds({{"BM_IsAbilityUnlocked", &BM_IsAbilityUnlocked}, {"BM_PresortedScan", &BM_PresortedScan}});
    RegisterAlternatingRounds({{"BM_TakeDamage", &BM_TakeDamage}, {"BM_PlainHandlerLoop", &BM_PlainHandlerLoop}});
    RegisterAlternatingRounds({{"BM_InterlockedAddRemove", &BM_InterlockedAddRemove, 4}, {"BM_MutexVectorAddRemove", &BM_MutexVectorAddRemove, 4}});
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_IsAbilityUnlocked", "BM_PresortedScan");
        reporter.PrintPair("BM_TakeDamage", "BM_PlainHandlerLoop");
        reporter.PrintPair("BM_InterlockedAddRemove/threads:4", "BM_MutexVectorAddRemove/threads:4");
    });
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
