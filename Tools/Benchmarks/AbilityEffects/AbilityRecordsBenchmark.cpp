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
//       vs the same rolls, bonuses, the health the hit takes and the drops' rolls written
//          inline
// Both run on the ability behaviours' test battle (the real player loop), started once.
// After the usual table, a summary prints each pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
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
        // The harness's graphics fakes answer the camera calls without writing each one
        // down as text, which the engine's own calls never do.
        m_Graphics->SetRecording(false);
        // The harness's resource table likewise answers every load without keeping its path.
        Game::Core::TestResourceTable::SetRecording(false);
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
        // Nothing reads the graphics fakes' calls here; kept, they would grow the heap.
        m_Graphics->ClearCalls();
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

// The drops' rolls of a hit that lands, as the spawner draws them: the bonus, coin and
// extra rolls, the coin count drawn again before every coin with each coin's offset, and
// the extras' count and offsets when they come (every third miss in a row brings them).
struct BareDropRolls
{
    float bonusChance = 0.0f;
    float coinChance = 0.0f;
    float extraChance = 0.0f;
    int32_t maxCoins = 0;
    int32_t maxExtras = 0;
    int32_t extraMisses = 0;

    int32_t Roll(bool allowBonus)
    {
        const float bonusRoll = NuvroEngine::Random::value();
        const float coinRoll = NuvroEngine::Random::value();
        const float extraRoll = NuvroEngine::Random::value();
        const bool extraHit = extraRoll < extraChance;
        if (!extraHit)
            ++extraMisses;
        const int32_t taken = allowBonus && bonusRoll < bonusChance ? 1 : 0;
        int32_t spawned = taken;
        float offsets = 0.0f;
        if (coinRoll < coinChance)
            for (int32_t i = 0; i < NuvroEngine::Random::Range(1, maxCoins + 1) - taken; ++i, ++spawned)
                offsets += NuvroEngine::Random::Range(-10.0f, 10.0f) - 40.0f;
        if (extraMisses > 2)
            extraMisses = 0;
        else if (!extraHit)
            return spawned + static_cast<int32_t>(offsets);
        for (int32_t i = 0; i < NuvroEngine::Random::Range(1, maxExtras + 1) - taken; ++i, ++spawned)
            offsets += NuvroEngine::Random::Range(-15.0f, 16.0f) - 40.0f;
        return spawned + static_cast<int32_t>(offsets);
    }
};

BareDropRolls SpawnerRolls()
{
    const Ref<Game::Battle::DropSpawner> spawner = Game::Battle::DropSpawner::Instance();
    BareDropRolls drops;
    drops.bonusChance = spawner->BonusChance() + spawner->BonusChanceBonus();
    drops.coinChance = spawner->CoinChance() + spawner->CoinChanceBonus();
    drops.extraChance = spawner->ExtraChance() + spawner->ExtraChanceBonus();
    drops.maxCoins = spawner->MaxCoins;
    drops.maxExtras = spawner->MaxExtras;
    drops.extraMisses = spawner->ExtraMisses;
    return drops;
}

// A use's arithmetic alone: the amount, the critical roll, the advantage, the evasion roll,
// the health the hit takes and, when it lands, the drops' rolls.
int32_t BareUse(const Game::Figures::FigureStats& source, const Game::Figures::FigureStats& receiver, BareDropRolls& drops)
{
    const int32_t amount = 10;
    const int32_t critical = NuvroEngine::Random::Range(1, 100) <= FigureBattleTerms::CriticalChance(source) ? int32_t(std::ceil(1.5f * float(amount))) : 0;
    const int32_t advantage = FigureBattleTerms::Element(source) == 5 && FigureBattleTerms::Element(receiver) == 0 ? int32_t(std::max(1.0f, 0.25f * float(amount))) : 0;
    const bool evaded = NuvroEngine::Random::Range(1, 100) <= FigureBattleTerms::DodgeChance(receiver) && !receiver.IsDefeated();
    const int32_t health = std::max(0, 60 - (evaded ? 0 : amount + critical + advantage));
    return evaded ? health : health + drops.Roll(health > 0);
}

void BM_BareUseArithmetic(benchmark::State& state)
{
    const Game::Figures::FigureStats& source = *s_Bench->First().Get();
    const Game::Figures::FigureStats& receiver = *s_Bench->Second().Get();
    BareDropRolls drops = SpawnerRolls();
    for (auto _ : state)
        for (int i = 0; i < kUses; ++i)
            benchmark::DoNotOptimize(BareUse(source, receiver, drops));
    state.SetItemsProcessed(state.iterations() * kUses);
}

// Whether the anchor draws what a use draws: from the same seed, a few uses and as many
// bare uses leave the generator in the same state.
bool AnchorDrawsAsTheUse()
{
    const NuvroEngine::Random::State before = NuvroEngine::Random::state();
    BareDropRolls drops = SpawnerRolls();
    NuvroEngine::Random::InitState(17);
    for (int i = 0; i < 20; ++i)
        s_Bench->UseOnce();
    const NuvroEngine::Random::State used = NuvroEngine::Random::state();
    NuvroEngine::Random::InitState(17);
    for (int i = 0; i < 20; ++i)
        benchmark::DoNotOptimize(BareUse(*s_Bench->First().Get(), *s_Bench->Second().Get(), drops));
    const NuvroEngine::Random::State bare = NuvroEngine::Random::state();
    NuvroEngine::Random::set_state(before);
    return used.s0 == bare.s0 && used.s1 == bare.s1 && used.s2 == bare.s2 && used.s3 == bare.s3;
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<RecordsBench>();
    s_Bench = bench.get();
    bench->Start();
    if (!AnchorDrawsAsTheUse())
    {
        std::fprintf(stderr, "the bare use draws other numbers than a use\n");
        bench->Stop();
        return 1;
    }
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
