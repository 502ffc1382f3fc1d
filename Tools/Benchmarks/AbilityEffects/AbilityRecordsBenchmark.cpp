// The damage records of the ability behaviours beside their anchor in one run:
//   100,000 records built by AbilityBehaviour::CreateDamage (the record made, its critical
//   roll and, the ability being evadable, its evasion roll drawn from the engine's
//   generator, the advantage looked up, two log lines written through the engine's log)
//       vs the same two draws and the same bonus arithmetic written inline, no record and
//          no log
// Both run on the ability behaviours' test battle (the real player loop), started once.
// After the usual table, a summary prints the pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Game/AbilityEffects/AbilityBehaviourTestSupport.h"
#include "Game/AbilityEffects/FigureBattleTerms.h"

namespace
{
using Game::AbilityEffects::FigureBattleTerms;
using ScriptRuntime::Ref;

constexpr int kRecords = 100000;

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
};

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
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<RecordsBench>();
    s_Bench = bench.get();
    bench->Start();
    RegisterAlternatingRounds({{"BM_DamageRecords", &BM_DamageRecords}, {"BM_BareDamageFormula", &BM_BareDamageFormula}}, 3);
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_DamageRecords", "BM_BareDamageFormula");
    });
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
