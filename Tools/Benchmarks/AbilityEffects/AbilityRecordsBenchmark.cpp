// The damage records of the ability behaviours beside their anchor in one run:
//   100,000 records built by AbilityBehaviour::CreateDamage (the record made, its critical
//   roll and, the ability being evadable, its evasion roll drawn from the engine's
//   generator, the advantage looked up, two log lines written through the engine's log)
//       vs the same two draws and the same bonus arithmetic written inline, no record and
//          no log
//   1,000 whole uses of the same ability by a test behaviour (made, set up with its sounds
//   and handlers, its coroutine run to its end, resolved: the record, its rolls, the hit
//   on the target and the drops' rolls, then finished), counting the engine's allocations
//   and the script objects made per use
//       vs the same rolls, bonuses and the health the hit takes written inline
// Both run on the ability behaviours' test battle (the real player loop), started once.
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Game/AbilityEffects/AbilityBehaviourTestSupport.h"
#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Runtime/Memory/AllocationCounters.h"

namespace
{
using Game::AbilityEffects::FigureBattleTerms;
using ScriptRuntime::Ref;

constexpr int kRecords = 100000;
constexpr int kUses = 1000;

class RecordsBench : public AbilityBehaviourTest
{
public:
    void TestBody() override {}
    void Start()
    {
        SetUp();
        BuildAbilityBattle();
        Ref<AbilityDefinition> ability = Ability();
        ability->m_Evadable = true;
        Use(ability);
        First()->Definition->Element = 5;
        Second()->Definition->Element = 0;
        (*First()->Stats.Get())[3] = 30;
        (*Second()->Stats.Get())[4] = 20;
        // The rolls' log lines go nowhere in this run.
        NuvroEngine::Debug::logger()->set_logEnabled(false);
    }
    void Stop() { TearDown(); }
    using AbilityBehaviourTest::First;
    using AbilityBehaviourTest::Second;
    Game::AbilityEffects::AbilityBehaviour& Behaviour() { return *m_Behaviour.Get(); }

    // One whole use of the ability on the battle's two figures; the target is healed back
    // afterwards so that every use hits a figure in the same state.
    void UseOnce()
    {
        Ref<Game::AbilityEffects::TestAbilityBehaviour> use = ScriptRuntime::New<Game::AbilityEffects::TestAbilityBehaviour>();
        use->Setup(m_Behaviour->Definition, m_Battle->m_FirstFigure, m_Battle->m_SecondFigure, m_Battle->m_FirstTeam, m_Battle->m_SecondTeam, 0.0f);
        ScriptRuntime::IEnumerator run = use->Run();
        while (run->MoveNext())
        {
        }
        use->Resolve();
        use->Finish();
        Second()->CurrentHealth = kMaxHealth;
        m_Records->m_Log.clear();
        Game::AbilityEffects::TestAbilityBehaviour::Log().clear();
    }
};

uint64_t CountAllocations(const AllocationCountScope& allocations)
{
    uint64_t total = 0;
    for (int32_t label = 0; label < kMemLabelCount; ++label)
        total += allocations.Count(MemLabelId{label});
    return total;
}

RecordsBench* s_Bench = nullptr;

void BM_DamageRecords(benchmark::State& state)
{
    const Ref<Game::Figures::FigureStats> source = s_Bench->First();
    const Ref<Game::Figures::FigureStats> receiver = s_Bench->Second();
    for (auto _ : state)
        for (int i = 0; i < kRecords; ++i)
            benchmark::DoNotOptimize(s_Bench->Behaviour().CreateDamage(source, receiver, 10 + (i & 7), 2, true)->GetTotal());
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The record's arithmetic alone: the critical roll against the source's chance, the
// advantage of element 5 over 0, the evasion roll against the receiver's chance.
void BM_BareDamageFormula(benchmark::State& state)
{
    const Game::Figures::FigureStats& source = *s_Bench->First().Get();
    const Game::Figures::FigureStats& receiver = *s_Bench->Second().Get();
    for (auto _ : state)
        for (int i = 0; i < kRecords; ++i)
        {
            const int32_t amount = 10 + (i & 7);
            const int32_t critical = NuvroEngine::Random::Range(1, 100) <= FigureBattleTerms::CriticalChance(source) ? int32_t(std::ceil(1.5f * float(amount))) : 0;
            const int32_t advantage = FigureBattleTerms::Element(source) == 5 && FigureBattleTerms::Element(receiver) == 0 ? int32_t(std::max(1.0f, 0.25f * float(amount))) : 0;
            const bool evaded = NuvroEngine::Random::Range(1, 100) <= FigureBattleTerms::DodgeChance(receiver) && !receiver.IsDefeated();
            benchmark::DoNotOptimize(evaded ? 0 : amount + critical + advantage);
        }
    state.SetItemsProcessed(state.iterations() * kRecords);
}
void BM_AbilityUses(benchmark::State& state)
{
    AllocationCountScope allocations;
    const size_t liveBefore = ScriptRuntime::GetLiveObjectCount();
    for (auto _ : state)
        for (int i = 0; i < kUses; ++i)
            s_Bench->UseOnce();
    const double uses = static_cast<double>(state.iterations()) * kUses;
    state.counters["allocs/use"] = uses > 0 ? static_cast<double>(CountAllocations(allocations)) / uses : 0.0;
    const size_t liveAfter = ScriptRuntime::GetLiveObjectCount();
    state.counters["objects left/use"] = uses > 0 ? static_cast<double>(liveAfter > liveBefore ? liveAfter - liveBefore : 0) / uses : 0.0;
    state.SetItemsProcessed(state.iterations() * kUses);
}

// A use's arithmetic alone: the amount, the critical roll, the advantage, the evasion roll
// and the health the hit takes.
void BM_BareUseArithmetic(benchmark::State& state)
{
    const Game::Figures::FigureStats& source = *s_Bench->First().Get();
    const Game::Figures::FigureStats& receiver = *s_Bench->Second().Get();
    int32_t health = 60;
    for (auto _ : state)
        for (int i = 0; i < kUses; ++i)
        {
            const int32_t amount = 10;
            const int32_t critical = NuvroEngine::Random::Range(1, 100) <= FigureBattleTerms::CriticalChance(source) ? int32_t(std::ceil(1.5f * float(amount))) : 0;
            const int32_t advantage = FigureBattleTerms::Element(source) == 5 && FigureBattleTerms::Element(receiver) == 0 ? int32_t(std::max(1.0f, 0.25f * float(amount))) : 0;
            const bool evaded = NuvroEngine::Random::Range(1, 100) <= FigureBattleTerms::DodgeChance(receiver) && !receiver.IsDefeated();
            health = std::max(0, health - (evaded ? 0 : amount + critical + advantage));
            benchmark::DoNotOptimize(health);
            health = 60;
        }
    state.SetItemsProcessed(state.iterations() * kUses);
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<RecordsBench>();
    s_Bench = bench.get();
    bench->Start();
    RegisterAlternatingRounds({{"BM_DamageRecords", &BM_DamageRecords}, {"BM_BareDamageFormula", &BM_BareDamageFormula}}, 3);
    RegisterAlternatingRounds({{"BM_AbilityUses", &BM_AbilityUses}, {"BM_BareUseArithmetic", &BM_BareUseArithmetic}}, 3);
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_DamageRecords", "BM_BareDamageFormula");
        reporter.PrintPair("BM_AbilityUses", "BM_BareUseArithmetic");
    });
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
