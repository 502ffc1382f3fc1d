#pragma once
// Test support: the status family's battle scene with a clock of its 0.25 s frames, and a
// log of what a damage status does to the side's figure ("1.00 hit 2+0+0" for base, critical
// and element bonus, "dodged" when evaded), of its end ("2.00 ended") and of a defeat handed
// to the battle ("0.50 defeat due 101", the figure's serial), in order.

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/AbilityEffects/StatusFamilyTestSupport.h"
#include "Game/Battle/Tuning/TestBattleTuning.h"
#include "Game/Figures/FigureDefinition.h"

namespace Game::AbilityEffects
{
class DamageStatusLog : public ScriptRuntime::Object
{
public:
    void OnDamageTaken(ScriptRuntime::Ref<Game::Battle::DamageInfo> info)
    {
        Write("hit " + std::to_string(info->amount) + "+" + std::to_string(info->criticalBonus) + "+" + std::to_string(info->typeBonus) +
              (info->dodged ? " dodged" : ""));
        last = info;
    }
    void OnEnded(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect)
    {
        (void)effect;
        Write("ended");
    }
    void OnDefeatDue(ScriptRuntime::Ref<Game::Figures::FigureStats> stats) { Write("defeat due " + std::to_string(stats->Uid)); }
    void Write(const std::string& what)
    {
        char stamp[16];
        std::snprintf(stamp, sizeof stamp, "%.2f ", static_cast<double>(*clock));
        entries.push_back(stamp + what);
    }

    std::shared_ptr<float> clock;
    std::vector<std::string> entries;
    ScriptRuntime::Ref<Game::Battle::DamageInfo> last;
};
} // namespace Game::AbilityEffects

class DamageStatusTest : public StatusFamilyTest
{
protected:
    using Stats = Game::Figures::FigureStats;

    void SetUp() override
    {
        StatusFamilyTest::SetUp();
        m_Log = Listen(Target());
        m_Attacker = m_FigureB->Stats();
        // No critical hits and no evasion unless a test asks for them.
        SetRating(m_Attacker, 3, 0);
        SetRating(Target(), 4, 0);
    }
    void TearDown() override
    {
        for (const auto& [stats, log] : m_Listened)
            stats->remove_DamageTaken(Game::Figures::FigureInstance::DamageHandler(log.Get(), &Game::AbilityEffects::DamageStatusLog::OnDamageTaken));
        m_Listened.clear();
        for (const ScriptRuntime::Ref<Game::Figures::FigureDefinition>& definition : m_Definitions)
            NuvroEngine::Object::DestroyImmediate(definition.Get(), true);
        m_Definitions.clear();
        m_Log = nullptr;
        m_Attacker = nullptr;
        StatusFamilyTest::TearDown();
    }
    // A log of the hits the figure takes, on the shared clock.
    ScriptRuntime::Ref<Game::AbilityEffects::DamageStatusLog> Listen(const ScriptRuntime::Ref<Stats>& stats)
    {
        ScriptRuntime::Ref<Game::AbilityEffects::DamageStatusLog> log = ScriptRuntime::New<Game::AbilityEffects::DamageStatusLog>();
        log->clock = m_Clock;
        stats->add_DamageTaken(Game::Figures::FigureInstance::DamageHandler(log.Get(), &Game::AbilityEffects::DamageStatusLog::OnDamageTaken));
        m_Listened.emplace_back(stats, log);
        return log;
    }
    // The side's figure as the effects hit it.
    ScriptRuntime::Ref<Stats> Target() const { return m_FigureA->Stats(); }
    static void SetRating(const ScriptRuntime::Ref<Stats>& stats, int index, int32_t rating) { (*stats->Stats.Get())[index] = rating; }
    void SetElement(const ScriptRuntime::Ref<Stats>& stats, int32_t element)
    {
        m_Definitions.push_back(NuvroEngine::ScriptableObject::CreateInstance<Game::Figures::FigureDefinition>());
        m_Definitions.back()->Element = element;
        stats->Definition = m_Definitions.back();
    }
    template<typename Effect>
    ScriptRuntime::Ref<Effect> Start(float duration, int32_t budget, float interval, bool withAttacker = true)
    {
        ScriptRuntime::Ref<Effect> effect = ScriptRuntime::New<Effect>();
        effect->ctor(nullptr, m_Side, withAttacker ? m_Attacker : nullptr, duration, budget, nullptr, interval);
        effect->add_Ended(Game::Abilities::StatusEffect::EndedHandler(m_Log.Get(), &Game::AbilityEffects::DamageStatusLog::OnEnded));
        return OnSide(effect);
    }
    // Frames of 0.25 s, the clock showing each frame's end while it runs.
    void Run(int frames)
    {
        for (int i = 0; i < frames; ++i)
        {
            *m_Clock += 0.25f;
            Frames(1);
        }
    }

    // The critical factor 1.5 and the element factor 0.25 of the tuning's defaults.
    Game::Battle::TestBattleTuning m_Tuning;
    std::shared_ptr<float> m_Clock = std::make_shared<float>(0.0f);
    ScriptRuntime::Ref<Game::AbilityEffects::DamageStatusLog> m_Log;
    ScriptRuntime::Ref<Stats> m_Attacker;
    std::vector<ScriptRuntime::Ref<Game::Figures::FigureDefinition>> m_Definitions;
    std::vector<std::pair<ScriptRuntime::Ref<Stats>, ScriptRuntime::Ref<Game::AbilityEffects::DamageStatusLog>>> m_Listened;
};
