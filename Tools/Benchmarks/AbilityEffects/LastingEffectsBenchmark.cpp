// The lasting status effects as the status effect manager ticks them, beside their anchor:
//   one StatusEffectManager.Update over 100 effects of the lasting kinds on the ability
//   battle: 95 damages over time on the second side (each ticking its interval and expiry
//   timers with the frame time and, every fourth update, building a rolled tick with its
//   critical and evasion draws that the figure takes), a regeneration, a shield and a
//   debuff ward there, and a buff block and an evasive stance on the first side
//       vs the same timers, draws and bonus arithmetic over a plain array of 100 entries,
//          with no effect, record or event
// Nothing runs out (durations far beyond the run) and the ticks deal 0, so the health
// stays and every update does the same work. After the usual table, a summary prints the
// pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Game/AbilityEffects/AbsorbShieldEffect.h"
#include "Game/AbilityEffects/DamageOverTimeEffect.h"
#include "Game/AbilityEffects/EffectRefusals.h"
#include "Game/AbilityEffects/EvasiveStanceEffect.h"
#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/AbilityEffects/LastingEffectsTestSupport.h"
#include "Game/AbilityEffects/RegenerationEffect.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Random.h"

namespace
{
using Game::AbilityEffects::FigureBattleTerms;
using ScriptRuntime::Ref;

constexpr int kEffects = 100;
constexpr int kDamages = 95;
constexpr float kFrame = 0.25f;
constexpr float kLongTime = 1.0e9f;

class TickBench : public LastingEffectsTest
{
public:
    void TestBody() override {}
    void Begin()
    {
        SetUp();
        // No log of the ticks in this run.
        for (const auto& team : {m_Battle->m_FirstTeam, m_Battle->m_SecondTeam})
            for (const Ref<Stats>& record : *team.Get())
            {
                record->remove_DamageTaken(Game::Figures::FigureInstance::DamageHandler(m_Records.Get(), &Game::AbilityEffects::RecordingRecords::OnDamage));
                record->remove_Healed(Game::Figures::FigureInstance::HealHandler(m_Records.Get(), &Game::AbilityEffects::RecordingRecords::OnHeal));
            }
        (*First()->Stats.Get())[3] = 30;
        SetDodge(Second(), 20);
        for (int i = 0; i < kDamages; ++i)
        {
            Ref<Game::AbilityEffects::DamageOverTimeEffect> dot = ScriptRuntime::New<Game::AbilityEffects::DamageOverTimeEffect>();
            dot->ctor(nullptr, m_SecondActions, First(), 0, nullptr, kLongTime, 1.0f);
            OnSide(m_SecondActions, dot);
            // Spread the ticks over the four updates of an interval.
            dot->IntervalLeft = kFrame * static_cast<float>(1 + i % 4);
        }
        Ref<Game::AbilityEffects::RegenerationEffect> regeneration = ScriptRuntime::New<Game::AbilityEffects::RegenerationEffect>();
        regeneration->ctor(Second(), m_SecondActions, 0, nullptr, 1.0f, -1.0f);
        OnFigure(Second(), regeneration);
        Ref<Game::AbilityEffects::AbsorbShieldEffect> shield = ScriptRuntime::New<Game::AbilityEffects::AbsorbShieldEffect>();
        shield->ctor(Text(""), m_SecondActions, 0, nullptr, kLongTime, kLongTime);
        OnSide(m_SecondActions, shield);
        Ref<Game::AbilityEffects::DebuffWardEffect> ward = ScriptRuntime::New<Game::AbilityEffects::DebuffWardEffect>();
        ward->ctor(m_SecondActions, nullptr, kLongTime);
        OnSide(m_SecondActions, ward);
        Ref<Game::AbilityEffects::BuffBlockEffect> block = ScriptRuntime::New<Game::AbilityEffects::BuffBlockEffect>();
        block->ctor(m_FirstActions, nullptr, kLongTime);
        OnSide(m_FirstActions, block);
        Ref<Game::AbilityEffects::EvasiveStanceEffect> stance = ScriptRuntime::New<Game::AbilityEffects::EvasiveStanceEffect>();
        stance->ctor(First(), m_FirstActions, nullptr, 0, nullptr, kLongTime);
        OnFigure(First(), stance);
        m_Effects = m_Statuses->Effects->Count();
        // The frame time every update reads.
        m_Loop.Frame(kFrame);
        NuvroEngine::Debug::logger()->set_logEnabled(false);
    }
    void Stop() { TearDown(); }
    Game::Abilities::StatusEffectManager& Manager() { return *m_Statuses.Get(); }
    using LastingEffectsTest::First;
    using LastingEffectsTest::Second;
    int32_t m_Effects = 0;
};

TickBench* s_Bench = nullptr;

void BM_ManagerUpdate(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->Manager().Update();
    state.SetItemsProcessed(state.iterations() * s_Bench->m_Effects);
}

struct BareTimer
{
    float intervalLeft;
    float timeLeft;
    bool ticks;
};

void BM_BareTimerArithmetic(benchmark::State& state)
{
    const Game::Figures::FigureStats& source = *s_Bench->First().Get();
    const Game::Figures::FigureStats& target = *s_Bench->Second().Get();
    BareTimer timers[kEffects];
    for (int i = 0; i < kEffects; ++i)
        timers[i] = {kFrame * static_cast<float>(1 + i % 4), kLongTime, i < kDamages};
    for (auto _ : state)
        for (BareTimer& timer : timers)
        {
            if (!(timer.timeLeft > 0.0f))
                continue;
            if (timer.ticks)
            {
                timer.intervalLeft -= kFrame;
                if (timer.intervalLeft <= 0.0f)
                {
                    timer.intervalLeft += 1.0f;
                    const int32_t amount = 0;
                    const int32_t critical = FigureBattleTerms::CriticalChance(source) >= NuvroEngine::Random::Range(1, 100) ? int32_t(std::ceil(1.5f * float(amount))) : 0;
                    const int32_t element = FigureBattleTerms::Element(source);
                    const int32_t advantage =
                        element >= 0 && element < 6 && (element + 1) % 6 == FigureBattleTerms::Element(target) ? int32_t(std::max(1.0f, 0.25f * float(amount))) : 0;
                    const bool evaded = target.IsAlive() && FigureBattleTerms::DodgeChance(target) >= NuvroEngine::Random::Range(1, 100);
                    benchmark::DoNotOptimize(evaded ? 0 : amount + critical + advantage);
                }
            }
            timer.timeLeft -= kFrame;
            benchmark::DoNotOptimize(timer.timeLeft);
        }
    state.SetItemsProcessed(state.iterations() * kEffects);
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<TickBench>();
    s_Bench = bench.get();
    bench->Begin();
    RegisterAlternatingRounds({{"BM_ManagerUpdate", &BM_ManagerUpdate}, {"BM_BareTimerArithmetic", &BM_BareTimerArithmetic}}, 3);
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_ManagerUpdate", "BM_BareTimerArithmetic");
    });
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
