#pragma once
// Test support: a listener to every event of one figure that writes each raise into a
// log as "<tag>.<event>", in the order they came, and keeps the last record each kind of
// event carried. Several listeners may share one log, to show the order across figures.

#include <memory>
#include <string>
#include <vector>

#include "Game/Figures/DamageInfo.h"
#include "Game/Figures/FigureInstance.h"
#include "Game/Figures/HealInfo.h"
#include "Game/Figures/HitArgs.h"

namespace Game::Figures
{
class RecordingFigureEvents : public ScriptRuntime::Object
{
public:
    using Log = std::vector<std::string>;

    // Subscribes to every event of the figure, writing into the log (its own when none).
    static ScriptRuntime::Ref<RecordingFigureEvents> Listen(const ScriptRuntime::Ref<FigureInstance>& figure, const std::string& tag,
                                                          std::shared_ptr<Log> log = nullptr);
    void Unlisten();

    // The events of the log, without their tags.
    std::vector<std::string> Events() const;
    void Clear() { log->clear(); }

    std::shared_ptr<Log> log;
    std::string tag;
    ScriptRuntime::Ref<FigureInstance> figure;
    ScriptRuntime::Ref<Game::Battle::DamageInfo> lastDamage;
    ScriptRuntime::Ref<Game::AbilityEffects::HealInfo> lastHeal;
    ScriptRuntime::Ref<HitArgs> lastHit;
    ScriptRuntime::Ref<StatChange> lastModifier;
    ScriptRuntime::Ref<Game::Abilities::StatusEffect> lastStatusEffect;
    ScriptRuntime::Ref<Game::Items::ItemDefinition> lastItem;
    // The figure a FigureChanged or FigureDefeated carried.
    ScriptRuntime::Ref<FigureInstance> lastFigure;
    // The health when each HealthLost came.
    std::vector<int32_t> healthAtLoss;

    void OnChanged() { Write("Changed"); }
    void OnFigureChanged(ScriptRuntime::Ref<FigureInstance> value) { lastFigure = value, Write("FigureChanged"); }
    void OnDefeated() { Write("Defeated"); }
    void OnFigureDefeated(ScriptRuntime::Ref<FigureInstance> value) { lastFigure = value, Write("FigureDefeated"); }
    void OnTurnStarted() { Write("TurnStarted"); }
    void OnDamageIncoming(ScriptRuntime::Ref<Game::Battle::DamageInfo> info) { lastDamage = info, Write("DamageIncoming"); }
    void OnDamageTaken(ScriptRuntime::Ref<Game::Battle::DamageInfo> info) { lastDamage = info, Write("DamageTaken"); }
    void OnDamageDealing(ScriptRuntime::Ref<Game::Battle::DamageInfo> info) { lastDamage = info, Write("DamageDealing"); }
    void OnDamageDealt(ScriptRuntime::Ref<Game::Battle::DamageInfo> info) { lastDamage = info, Write("DamageDealt"); }
    void OnHealthLost()
    {
        healthAtLoss.push_back(figure->CurrentHealth);
        Write("HealthLost");
    }
    void OnHealIncoming(ScriptRuntime::Ref<Game::AbilityEffects::HealInfo> info) { lastHeal = info, Write("HealIncoming"); }
    void OnHealed(ScriptRuntime::Ref<Game::AbilityEffects::HealInfo> info) { lastHeal = info, Write("Healed"); }
    void OnHealGiving(ScriptRuntime::Ref<Game::AbilityEffects::HealInfo> info) { lastHeal = info, Write("HealGiving"); }
    void OnHealGiven(ScriptRuntime::Ref<Game::AbilityEffects::HealInfo> info) { lastHeal = info, Write("HealGiven"); }
    void OnHealthGained() { Write("HealthGained"); }
    void OnModifierApplying(ScriptRuntime::Ref<StatChange> modifier) { lastModifier = modifier, Write("ModifierApplying"); }
    void OnModifierApplied(ScriptRuntime::Ref<StatChange> modifier) { lastModifier = modifier, Write("ModifierApplied"); }
    void OnDamageDodged(ScriptRuntime::Ref<Game::Battle::DamageInfo> info) { lastDamage = info, Write("DamageDodged"); }
    void OnHit(ScriptRuntime::Ref<HitArgs> args) { lastHit = args, Write("Hit"); }
    void OnHitLate(ScriptRuntime::Ref<HitArgs> args) { lastHit = args, Write("HitLate"); }
    void OnStatusEffectAdded(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect) { lastStatusEffect = effect, Write("StatusEffectAdded"); }
    void OnStatusEffectRemoved(ScriptRuntime::Ref<Game::Abilities::StatusEffect> effect) { lastStatusEffect = effect, Write("StatusEffectRemoved"); }
    void OnAbilitiesChanged() { Write("AbilitiesChanged"); }
    void OnXpChanged() { Write("XpChanged"); }
    void OnLevelChanged() { Write("LevelChanged"); }
    void OnHeldItemChanged(ScriptRuntime::Ref<Game::Items::ItemDefinition> item) { lastItem = item, Write("HeldItemChanged"); }

private:
    void Write(const char* event) { log->push_back(tag + "." + event); }
    void Subscribe(bool add);
};
} // namespace Game::Figures
