// The accessory effects as the runner carries them out, beside their anchors:
//   one ExecuteEffect and undo of each of the 17 effect types (a flat modifier, a scale
//   change, a meter fill, the six that only take the common steps, a spread hit over a
//   team of three, a status of a kind that makes none, three more of the common steps, the
//   damage share, a drop with no weight, a charge change), on the ability battle
//       vs the same numbers moved inline: the bonus and the scale added and taken back,
//          the meter's fraction, the hit's three shares off three healths
//   one frame of the runner's timers with seven timed effects (none runs out), with the
//   engine's allocations per frame
//       vs the same seven countdowns over a plain array, the frame time read once for the
//          whole run (a floor)
//       vs the runner's seven timers copied into a plain array and counted down as the
//          runner counts them, the frame time read through the engine in every frame and
//          each timer tested against its wind-up lead, with no battle, side or lapsed pass
// The log is off, as in a release player. After the usual table, a summary prints each
// pair's times and their ratio.

#include <benchmark/benchmark.h>

#include "Tools/Benchmarks/Common/PairReporter.h"

#include <memory>
#include <vector>

#include "Game/AbilityEffects/AbilityBehaviourTestSupport.h"
#include "Game/AbilityEffects/AccessoryEffectExecution.h"
#include "Runtime/Memory/AllocationCounters.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace
{
using Game::Battle::AccessoryEffect;
using ScriptRuntime::Ref;

constexpr int32_t kTypes = 17;
constexpr int32_t kTimedEffects = 7;
constexpr float kLongInterval = 1.0e9f;

class AccessoryBench : public AbilityBehaviourTest
{
public:
    void TestBody() override {}
    void Begin()
    {
        SetUp();
        BuildAbilityBattle(3, 3);
        // No record of the hits in this run.
        for (const auto& team : {m_Battle->m_FirstTeam, m_Battle->m_SecondTeam})
            for (const Ref<Stats>& record : *team.Get())
            {
                record->remove_DamageTaken(Game::Figures::FigureInstance::DamageHandler(m_Records.Get(), &Game::AbilityEffects::RecordingRecords::OnDamage));
                record->remove_Healed(Game::Figures::FigureInstance::HealHandler(m_Records.Get(), &Game::AbilityEffects::RecordingRecords::OnHeal));
            }
        GameObjectRef meter = Made("meter");
        meter->transform()->SetParent(m_FirstActions->transform(), false);
        m_FirstActions->m_MeterBar = meter->AddComponent<Sprite2DToolkit::ProgressBarComponent>();
        m_FirstActions->m_MaxMeter = 100.0f;
        m_Definition = NuvroEngine::ScriptableObject::CreateInstance<Game::Battle::AccessoryDefinition>();
        for (int32_t type = 0; type < kTypes; ++type)
        {
            Ref<AccessoryEffect> effect = ScriptRuntime::New<AccessoryEffect>();
            effect->Type = type;
            effect->Trigger = 0;
            effect->TargetSide = type == 9 ? 1 : 0;
            effect->Stat = 1;
            effect->IntValue = type == 9 ? 0 : 2;
            effect->FloatValue = type == 2 ? 0.0f : 0.25f;
            effect->MeterTarget = 2;
            effect->Mode = 2;
            effect->StatusKind = 25;
            m_Effects.push_back(effect);
        }
        for (int32_t i = 0; i < kTimedEffects; ++i)
        {
            Ref<AccessoryEffect> timed = ScriptRuntime::New<AccessoryEffect>();
            timed->Type = 9;
            timed->Trigger = i % 2 == 0 ? 4 : 7;
            timed->IntervalRange = Game::Abilities::FloatRange(kLongInterval, kLongInterval);
            m_Definition->Effects->Add(timed);
        }
        m_Runner = ScriptRuntime::New<Game::Battle::AccessoryEffectRunner>(Ref<Game::Battle::AccessoryGauge>(m_FirstGauge), nullptr, m_FirstActions);
        m_Runner->set_Item(m_Definition);
        m_Runner->Start();
        m_Loop.Frame(1.0 / 60.0);
        NuvroEngine::Debug::logger()->set_logEnabled(false);
    }
    void Stop()
    {
        m_Runner->Deactivate();
        m_Runner = nullptr;
        m_Effects.clear();
        TearDown();
    }
    void ExecuteAll()
    {
        for (const Ref<AccessoryEffect>& effect : m_Effects)
        {
            m_Runner->ExecuteEffect(effect, false);
            m_Runner->ExecuteEffect(effect, true);
        }
    }
    using AbilityBehaviourTest::First;
    using AbilityBehaviourTest::Second;
    const Ref<Game::Battle::RecordingActionManager>& FirstActions() const { return m_FirstActions; }

    Ref<Game::Battle::AccessoryDefinition> m_Definition;
    Ref<Game::Battle::AccessoryEffectRunner> m_Runner;
    std::vector<Ref<AccessoryEffect>> m_Effects;
};

AccessoryBench* s_Bench = nullptr;

uint64_t CountAllocations(const AllocationCountScope& allocations)
{
    uint64_t total = 0;
    for (int32_t label = 0; label < kMemLabelCount; ++label)
        total += allocations.Count(MemLabelId{label});
    return total;
}

void BM_AccessoryExecution(benchmark::State& state)
{
    for (auto _ : state)
        s_Bench->ExecuteAll();
    state.SetItemsProcessed(state.iterations() * kTypes);
}

// The numbers the 17 executions and undos move, inline: a flat bonus and a scale put on and
// taken back, the meter's fraction set to itself, a hit of 0 split three ways off three
// healths.
void BM_BareAccessoryArithmetic(benchmark::State& state)
{
    Game::Figures::FigureStats& own = *s_Bench->First().Get();
    int32_t healths[3];
    for (int32_t i = 0; i < 3; ++i)
        healths[i] = s_Bench->Second(i)->Health();
    const float meter = s_Bench->FirstActions()->MeterFraction();
    for (auto _ : state)
    {
        (*own.ModifierBonus.Get())[1] += 2;
        (*own.ModifierBonus.Get())[1] -= 2;
        float& scale = (*own.StatScale.Get())[1];
        const float before = scale;
        scale = before + 0.25f;
        scale = before;
        benchmark::DoNotOptimize(meter + 0.0f);
        const int32_t share = 0 / 3;
        for (int32_t& health : healths)
            health -= share;
        benchmark::DoNotOptimize(healths);
    }
    state.SetItemsProcessed(state.iterations() * kTypes);
}

void BM_RunnerTimerFrame(benchmark::State& state)
{
    AllocationCountScope allocations;
    for (auto _ : state)
        s_Bench->m_Runner->TickTimers();
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs/frame"] = frames > 0 ? static_cast<double>(CountAllocations(allocations)) / frames : 0.0;
    state.SetItemsProcessed(state.iterations() * kTimedEffects);
}

void BM_BareTimerFrame(benchmark::State& state)
{
    float remaining[kTimedEffects];
    for (float& left : remaining)
        left = kLongInterval;
    const float delta = Game::Battle::AccessoryEffectRunner::DeltaTime();
    for (auto _ : state)
    {
        for (float& left : remaining)
        {
            left -= delta;
            if (left <= 0.0f)
                left = kLongInterval;
        }
        benchmark::DoNotOptimize(remaining);
    }
    state.SetItemsProcessed(state.iterations() * kTimedEffects);
}

// The runner's own seven timers copied into a plain array, counted down as the runner counts
// them: the frame's time read through the engine in every frame, a one-shot that fired
// skipped, each timer stepped and tested against its wind-up lead and refilled at 0; with no
// battle, side, visual or lapsed pass.
struct PlainTimer
{
    float interval;
    float remaining;
    float windUpLead;
    bool fired;
    bool oneShot;
};

void BM_PlainTimerFrame(benchmark::State& state)
{
    std::vector<PlainTimer> timers;
    for (const auto& timer : s_Bench->m_Runner->EffectTimers())
        timers.push_back({timer.interval, timer.remaining, timer.effect->WindUpLead, timer.fired, timer.oneShot});
    int32_t windUps = 0;
    for (auto _ : state)
    {
        const float delta = NuvroEngine::Time::deltaTime();
        for (PlainTimer& timer : timers)
        {
            if (timer.oneShot && timer.fired)
                continue;
            timer.remaining -= delta;
            if (timer.remaining <= timer.windUpLead)
                ++windUps;
            if (timer.remaining > 0.0f)
                continue;
            timer.remaining = timer.interval;
            timer.fired = true;
        }
        benchmark::DoNotOptimize(timers.data());
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(windUps);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(timers.size()));
}
} // namespace

int main(int argc, char** argv)
{
    auto bench = std::make_unique<AccessoryBench>();
    s_Bench = bench.get();
    bench->Begin();
    RegisterAlternatingRounds({{"BM_AccessoryExecution", &BM_AccessoryExecution},
                               {"BM_BareAccessoryArithmetic", &BM_BareAccessoryArithmetic},
                               {"BM_RunnerTimerFrame", &BM_RunnerTimerFrame},
                               {"BM_BareTimerFrame", &BM_BareTimerFrame},
                               {"BM_PlainTimerFrame", &BM_PlainTimerFrame}},
                              3);
    const int status = RunBenchmarks(argc, argv, [](const PairReporter& reporter) {
        PairReporter::PrintPairHeading();
        reporter.PrintPair("BM_AccessoryExecution", "BM_BareAccessoryArithmetic");
        reporter.PrintPair("BM_RunnerTimerFrame", "BM_BareTimerFrame");
        reporter.PrintPair("BM_RunnerTimerFrame", "BM_PlainTimerFrame");
    });
    bench->Stop();
    s_Bench = nullptr;
    return status;
}
