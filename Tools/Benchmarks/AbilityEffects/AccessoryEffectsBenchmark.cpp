// The accessory effects as the runner carries them out, beside their anchors:
//   one ExecuteEffect and undo of each of the 17 effect types (a flat modifier, a scale
//   change, a meter fill, the six that only take the common steps, a spread hit over a
//   team of three, a status of a kind that makes none, three more of the common steps, the
//   damage share, a drop with no weight, a charge change), on the ability battle
//       vs the same executions and undos written inline over plain copies of the effects
//          and of both teams: each effect's side and flags, the bonus and the scale put on
//          and taken back, the meter's fill, the hit's three shares off the three healths of
//          the team it aims at, the drop's weights and its draw, the charge change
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

#include <algorithm>
#include <memory>
#include <vector>

#include "Game/AbilityEffects/AbilityBehaviourTestSupport.h"
#include "Game/AbilityEffects/AccessoryEffectExecution.h"
#include "Runtime/Memory/AllocationCounters.h"
#include "ScriptApi/CoreModule/Debug.h"
#include "ScriptApi/CoreModule/Random.h"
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
    const Ref<Game::Battle::RecordingActionManager>& SecondActions() const { return m_SecondActions; }
    const Game::Battle::AccessoryGauge* Gauge(bool first) const { return first ? m_FirstGauge.Get() : m_SecondGauge.Get(); }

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

// The 17 effects, the two sides' teams and their meters and gauges as plain numbers, copied
// from the battle the runner acts on.
struct PlainEffect
{
    int32_t type;
    int32_t targetSide;
    int32_t stat;
    int32_t meterTarget;
    int32_t mode;
    int32_t intValue;
    float floatValue;
    int32_t weights[4];
    bool flags[4];
    bool applied;
    bool appliedOnce;
    // The scale before and after an execution, so that its undo puts back the very value.
    float scaleBefore;
    float scaleAfter;
};

struct PlainFigure
{
    int32_t health;
    int32_t modifierBonus[5];
    float statScale[5];
};

struct PlainSide
{
    PlainFigure team[3];
    float meter;
    float maxMeter;
    float meterCap;
    float charge;
    float chargeCap;
    bool gaugeSetUp;
};

// One execution or undo, written plainly: the side the effect aims at, its flags, and the
// numbers its type moves on that side's active figure, meter, gauge or team.
void ExecutePlain(PlainEffect& effect, bool undo, PlainSide (&sides)[2], bool ownFirst)
{
    const bool first = effect.targetSide == 0 ? ownFirst : !ownFirst;
    PlainSide& side = sides[first ? 0 : 1];
    PlainFigure& figure = side.team[0];
    effect.applied = !undo;
    effect.appliedOnce = effect.appliedOnce || !undo;
    switch (effect.type)
    {
    case 0:
        figure.modifierBonus[effect.stat] += undo ? -effect.intValue : effect.intValue;
        break;
    case 1:
    {
        float& scale = figure.statScale[effect.stat];
        if (undo)
        {
            scale = scale == effect.scaleAfter ? effect.scaleBefore : scale - effect.floatValue;
        }
        else
        {
            effect.scaleBefore = scale;
            scale += effect.floatValue;
            effect.scaleAfter = scale;
        }
        break;
    }
    case 2:
        if (!undo && effect.meterTarget == 2 && side.maxMeter > 0.0f)
        {
            const float before = std::clamp(side.meter / side.maxMeter, 0.0f, 1.0f);
            const float width = side.maxMeter * (before + effect.floatValue);
            const float ceiling = side.maxMeter * side.meterCap;
            side.meter = width >= ceiling ? ceiling : width;
        }
        break;
    case 9:
        if (!undo && effect.mode == 2)
        {
            int32_t counted = 0;
            for (const PlainFigure& member : side.team)
                if (member.health > 0)
                    ++counted;
            const int32_t n = counted > 1 ? counted : 1;
            const int32_t share = effect.intValue / n;
            const int32_t targetShare = share + effect.intValue % n;
            for (PlainFigure& member : side.team)
            {
                const int64_t remaining = int64_t(member.health) - (&member == &figure ? targetShare : share);
                member.health = static_cast<int32_t>(std::clamp<int64_t>(remaining, INT32_MIN, INT32_MAX));
            }
        }
        break;
    case 15:
        if (!undo)
        {
            int64_t total = 0;
            for (int32_t i = 0; i < 4; ++i)
                if (effect.flags[i])
                    total += effect.weights[i];
            int32_t roll = NuvroEngine::Random::Range(0, static_cast<int32_t>(std::clamp<int64_t>(total, INT32_MIN, INT32_MAX)));
            for (int32_t i = 0; i < 4; ++i)
                if (effect.flags[i])
                {
                    if (roll < effect.weights[i])
                        break;
                    roll -= effect.weights[i];
                }
            benchmark::DoNotOptimize(roll);
        }
        break;
    case 16:
        if (!undo && side.gaugeSetUp)
        {
            const float value = side.charge - static_cast<float>(effect.intValue);
            side.charge = value > 0.0f ? (value < side.chargeCap ? value : side.chargeCap) : 0.0f;
        }
        break;
    default:
        break;
    }
}

// The same 17 executions and undos over plain copies of the effects and of both teams, each
// pass reading its numbers from memory and leaving them there (kept from being folded
// between an execution and its undo and from one pass to the next).
void BM_BareAccessoryArithmetic(benchmark::State& state)
{
    PlainEffect effects[kTypes] = {};
    for (int32_t i = 0; i < kTypes; ++i)
    {
        const AccessoryEffect& effect = *s_Bench->m_Effects[static_cast<size_t>(i)].Get();
        effects[i] = {effect.Type, effect.TargetSide, effect.Stat, effect.MeterTarget, effect.Mode, effect.IntValue, effect.FloatValue,
                      {effect.IntValue, effect.IntValue2, effect.Mode, effect.IntValue4}, {effect.FlagA, effect.FlagB, effect.FlagC, effect.FlagD},
                      false, false, 0.0f, 0.0f};
    }
    PlainSide sides[2] = {};
    for (int32_t s = 0; s < 2; ++s)
    {
        PlainSide& side = sides[s];
        for (int32_t i = 0; i < 3; ++i)
        {
            const Game::Figures::FigureStats& member = s == 0 ? *s_Bench->First(i).Get() : *s_Bench->Second(i).Get();
            side.team[i].health = member.Health();
            for (int32_t stat = 0; stat < 5; ++stat)
            {
                side.team[i].modifierBonus[stat] = (*member.ModifierBonus.Get())[stat];
                side.team[i].statScale[stat] = (*member.StatScale.Get())[stat];
            }
        }
        const Game::Battle::ActionManager& actions = *(s == 0 ? s_Bench->FirstActions() : s_Bench->SecondActions()).Get();
        // A side without a meter bar has nothing to fill.
        side.maxMeter = actions.m_MeterBar != nullptr ? actions.m_MaxMeter : 0.0f;
        side.meter = actions.MeterFraction() * side.maxMeter;
        side.meterCap = actions.MeterCap();
        const Game::Battle::AccessoryGauge* gauge = s_Bench->Gauge(s == 0);
        side.gaugeSetUp = gauge != nullptr && gauge->IsSetUp();
        side.charge = gauge != nullptr ? gauge->Charge() : 0.0f;
        side.chargeCap = gauge != nullptr ? static_cast<float>(gauge->ChargeCap()) : 0.0f;
    }
    const bool ownFirst = s_Bench->m_Runner->IsFirstSide();
    benchmark::DoNotOptimize(effects);
    benchmark::DoNotOptimize(sides);
    for (auto _ : state)
    {
        for (PlainEffect& effect : effects)
        {
            ExecutePlain(effect, false, sides, ownFirst);
            benchmark::ClobberMemory();
            ExecutePlain(effect, true, sides, ownFirst);
            benchmark::ClobberMemory();
        }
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
