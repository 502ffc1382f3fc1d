// The periodic damage statuses as the status effect manager runs them, beside their anchor:
//   one StatusEffectManager.Update over 50 DamageOverTimeStatus effects on one side of the
//   status family's battle scene, each ticking its pulse and countdown timers with the
//   frame time and, every fourth update, building a rolled hit (critical and evasion draws
//   from the engine's generator, the element looked up) that the figure takes
//       vs the same timers, draws and bonus arithmetic over a plain array of 50 entries,
//          with no effect, record or event
// The effects never end (a duration below 0) and deal hits of base 0, so the figure's
// health stays and every update does the same work. After the usual table, a summary
// prints the pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Game/AbilityEffects/DamageStatuses/DamageOverTimeStatus.h"
#include "Game/AbilityEffects/DamageStatuses/DamageStatusesTestSupport.h"
#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::AbilityEffects::DamageOverTimeStatus;
using Game::AbilityEffects::FigureBattleTerms;
using ScriptRuntime::Ref;

constexpr int kEffects = 50;
constexpr float kFrame = 0.25f;

class UpdateBench : public DamageStatusTest
{
public:
    void TestBody() override {}
    void Begin()
    {
        SetUp();
        // No log of the hits in this run.
        for (const auto& [stats, log] : m_Listened)
            stats->remove_DamageTaken(Game::Figures::FigureInstance::DamageHandler(log.Get(), &Game::AbilityEffects::DamageStatusLog::OnDamageTaken));
        m_Listened.clear();
        SetRating(m_Attacker, 3, 30);
        SetRating(Target(), 4, 20);
        for (int i = 0; i < kEffects; ++i)
        {
            Ref<DamageOverTimeStatus> effect = Start<DamageOverTimeStatus>(-1.0f, 0, 1.0f);
            // Spread the pulses over the four updates of an interval.
            effect->NextPulse = kFrame * static_cast<float>(1 + i % 4);
        }
        // The frame time every update reads.
        m_Loop.Frame(kFrame);
        // The hits' log lines go nowhere in this run.
        NuvroEngine::Debug::logger()->set_logEnabled(false);
    }
    void Stop() { TearDown(); }
    Game::Abilities::StatusEffectManager& Manager() { return *m_Statuses.Get(); }
    using DamageStatusTest::Target;
    Ref<Stats> Attacker() const { return m_Attacker; }
};

UpdateBench* s_Bench = nullptr;

void BM_ManagerUpdate(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->Manager().Update();
    state.SetItemsProcessed(state.iterations() * kEffects);
}

struct BarePulse
{
    float nextPulse;
    float remaining;
};

void BM_BarePulseArithmetic(benchmark::State& state)
{
    const Game::Figures::FigureStats& attacker = *s_Bench->Attacker().Get();
    const Game::Figures::FigureStats& target = *s_Bench->Target().Get();
    BarePulse pulses[kEffects];
    for (int i = 0; i < kEffects; ++i)
        pulses[i] = {kFrame * static_cast<float>(1 + i % 4), -1.0f};
    for (auto _ : state)
        for (BarePulse& pulse : pulses)
        {
            pulse.nextPulse -= kFrame;
            if (pulse.nextPulse <= 0.0f)
            {
                pulse.nextPulse += 1.0f;
                const int32_t amount = 0;
                const int32_t critical = FigureBattleTerms::CriticalChance(attacker) >= NuvroEngine::Random::Range(1, 100) ? int32_t(std::ceil(1.5f * float(amount))) : 0;
                const int32_t element = FigureBattleTerms::Element(attacker);
                const int32_t advantage = element >= 0 && element < 6 && (element + 1) % 6 == FigureBattleTerms::Element(target) ? int32_t(std::max(1.0f, 0.25f * float(amount))) : 0;
                const bool evaded = target.IsAlive() && FigureBattleTerms::DodgeChance(target) >= NuvroEngine::Random::Range(1, 100);
                benchmark::DoNotOptimize(evaded ? 0 : amount + critical + advantage);
            }
            pulse.remaining -= kFrame;
            benchmark::DoNotOptimize(pulse.remaining);
        }
    state.SetItemsProcessed(state.iterations() * kEffects);
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<UpdateBench>();
    s_Bench = bench.get();
    bench->Begin();
    RegisterAlternatingRounds({{"BM_ManagerUpdate", &BM_ManagerUpdate}, {"BM_BarePulseArithmetic", &BM_BarePulseArithmetic}}, 3);
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_ManagerUpdate", "BM_BarePulseArithmetic");
    });
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
