/*
 * Gives a battler's current figure a stat bonus and takes it back when the status ends. OnApply
 * subscribes to the battler's events and binds the figure; a change of figure moves the bonus from
 * the old stats to the new ones. Stats holds the figure that currently has the bonus, or null, and
 * both binding and unbinding go by it. A timed status ends when OnTick has counted Remaining down,
 * an untimed one when a hit, a heal or an ability uses it up. OnDeactivate undoes the
 * subscriptions and the bonus.
 */
#include "Game/AbilityEffects/StatModifierStatus.h"

#include "Game/AbilityEffects/PooledAura.h"
#include "Game/Battle/OpeningStatus.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Game/Figures/StatChange.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;

namespace
{
// The stats whose first change shows its text.
bool AnnouncesStat(int32_t statIndex)
{
    return statIndex == 1 || statIndex == 3;
}

// A side without a figure gives null, which BindFigure takes as nothing to bind.
Ref<Game::Figures::FigureInstance> StatsOfSide(const Game::Battle::ActionManager& battler)
{
    const Ref<Game::Battle::BattleFigure>& figure = battler.Figure();
    return figure != nullptr ? figure->Stats() : nullptr;
}

// The status effect kinds whose amount the use computes from the user's damage.
bool UsesUpTheModifier(const Game::Abilities::AbilityDefinition& ability)
{
    return ability.get_ValueA() == Game::Abilities::AbilityDefinition::kStatusKind && (ability.StatusKind() == 3 || ability.StatusKind() == 5);
}

// A battle whose set-up asks for it starts side one with a strength bonus of the set-up's
// amount, kept until the figure uses it up.
Ref<Game::Abilities::StatusEffect> MakeOpeningStatus(const Ref<Game::Battle::ActionManager>& side, int32_t amount)
{
    // The status is untimed, so the duration of -1 is never counted down, and with a float bonus
    // of 0 only the whole-number change is handed out.
    Ref<StatModifierStatus> status = ScriptRuntime::New<StatModifierStatus>();
    status->ctor(side, Game::Figures::kStatStrength, amount, false, nullptr, 0.0f, -1.0f);
    return status;
}

// The comma expression runs Install while statics are initialised; the constant exists only to
// trigger that call.
const bool s_OpeningStatusInstalled = (Game::Battle::OpeningStatus::Install(&MakeOpeningStatus), true);
} // namespace

void StatModifierStatus::ctor(Ref<Game::Battle::ActionManager> battler, int32_t statIndex, int32_t intBonus, bool timed, Ref<ScriptRuntime::Object> owner,
                              float floatBonus, float duration)
{
    StatusEffect::ctor(std::move(owner));
    Battler = std::move(battler);
    StatIndex = statIndex;
    IntBonus = intBonus;
    Timed = timed;
    FloatBonus = floatBonus;
    Duration = duration;
}

// A sign of 1 gives the bonus and -1 takes it back: an IntBonus of 5 is sent as 5 and later as -5.
// The two cancel only if StatIndex and both amounts stay the same in between. An amount of zero
// sends no change.
void StatModifierStatus::Hand(Game::Figures::FigureInstance& stats, int32_t sign, bool announce)
{
    Ref<Game::Figures::FigureInstance> target(&stats);
    if (IntBonus != 0)
        stats.ApplyStatChange(ScriptRuntime::New<Game::Figures::StatChange>(StatIndex, sign * IntBonus, Ref<ScriptRuntime::Object>(this),
                                                                            Ref<ScriptRuntime::Object>(target), announce));
    if (FloatBonus != 0.0f)
        stats.ApplyStatChange(ScriptRuntime::New<Game::Figures::StatChange>(StatIndex, Ref<ScriptRuntime::Object>(this), Ref<ScriptRuntime::Object>(target),
                                                                            announce, static_cast<float>(sign) * FloatBonus));
}

void StatModifierStatus::OnApply()
{
    Battler->add_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &StatModifierStatus::BindToStats));
    Battler->add_AbilityExecuted(Game::Battle::ActionManager::AbilityEvent::Handler(this, &StatModifierStatus::OnAbilityUsed));
    // This sets Stats, which the check for the visual reads, so it has to come first.
    BindFigure(AnnouncesStat(StatIndex));
    const Ref<Game::Battle::BattleFigure>& figure = Battler->Figure();
    if (StatIndex == kVisualStat && Stats != nullptr && figure != nullptr)
    {
        Visual = Game::Core::ObjectPool::Spawn(System::String::New(kVisualPath), figure->transform()->position(), true);
        if (Visual != nullptr)
            Visual->transform()->set_localScale(figure->transform()->localScale());
    }
    if (Timed)
        Remaining = Duration;
}

// Unbinding comes first because Stats still points to the old figure and BindFigure overwrites it.
// The text is not announced again.
void StatModifierStatus::BindToStats()
{
    UnbindFigure();
    BindFigure(false);
}

void StatModifierStatus::BindFigure(bool announce)
{
    // With no figure, Stats stays null and no handler is added; the next change of figure tries
    // again.
    Stats = StatsOfSide(*Battler);
    if (Stats == nullptr)
        return;
    Hand(*Stats, 1, announce);
    Stats->add_DamageDealt(Game::Figures::FigureInstance::DamageHandler(this, &StatModifierStatus::OnHitDealt));
    Stats->add_HealGiven(Game::Figures::FigureInstance::HealHandler(this, &StatModifierStatus::OnHealDealt));
}

// Clearing Stats at the end makes a second call do nothing, so the bonus is taken back once per
// binding.
void StatModifierStatus::UnbindFigure()
{
    if (Stats == nullptr)
        return;
    Hand(*Stats, -1, false);
    Stats->remove_DamageDealt(Game::Figures::FigureInstance::DamageHandler(this, &StatModifierStatus::OnHitDealt));
    Stats->remove_HealGiven(Game::Figures::FigureInstance::HealHandler(this, &StatModifierStatus::OnHealDealt));
    Stats = nullptr;
}

void StatModifierStatus::OnHitDealt(Ref<Game::Battle::HitResult> hit)
{
    // A timed status ignores hits, as it does heals and abilities, and ends only by its countdown
    // here.
    if (!Timed && hit != nullptr && hit->sourceFlag && hit->directHit)
        End();
}

void StatModifierStatus::OnHealDealt(Ref<Game::AbilityEffects::HealInfo>)
{
    if (!Timed && StatIndex == 1)
        End();
}

void StatModifierStatus::OnAbilityUsed(Ref<Game::Battle::ActionManager>, Ref<Game::Figures::FigureStats>, Ref<Game::Abilities::AbilityDefinition> ability)
{
    if (!Timed && ability != nullptr && UsesUpTheModifier(*ability))
        End();
}

// A paused battle returns before the subtraction, so no time is lost. With a Duration of 0.05 and
// ticks of 0.02 seconds, the third tick goes below zero and ends it.
void StatModifierStatus::OnTick()
{
    if (!Timed || IsBattlePaused())
        return;
    Remaining -= NuvroEngine::Time::deltaTime();
    if (Remaining <= 0.0f)
        End();
}

// FigureChanged is unsubscribed before the bonus is taken back, so a change of figure can no
// longer bind it again.
void StatModifierStatus::OnDeactivate()
{
    Battler->remove_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &StatModifierStatus::BindToStats));
    Battler->remove_AbilityExecuted(Game::Battle::ActionManager::AbilityEvent::Handler(this, &StatModifierStatus::OnAbilityUsed));
    UnbindFigure();
    // The visual's particles die out before it goes back to the pool.
    PooledAura::FadeAndReleaseOnBattle(Visual);
    Visual = nullptr;
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::StatModifierStatus, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "StatModifierStatus")
{
    using Game::AbilityEffects::StatModifierStatus;
    c.Field("Battler", &StatModifierStatus::Battler);
    c.Field("StatIndex", &StatModifierStatus::StatIndex);
    c.Field("IntBonus", &StatModifierStatus::IntBonus);
    c.Field("Visual", &StatModifierStatus::Visual);
    c.Field("FloatBonus", &StatModifierStatus::FloatBonus);
    c.Field("Timed", &StatModifierStatus::Timed);
    c.Field("Duration", &StatModifierStatus::Duration);
    c.Field("Stats", &StatModifierStatus::Stats);
    c.Field("Remaining", &StatModifierStatus::Remaining);
    c.Method("BindToStats", &StatModifierStatus::BindToStats);
    c.Method("OnHitDealt", &StatModifierStatus::OnHitDealt);
    c.Method("OnHealDealt", &StatModifierStatus::OnHealDealt);
    c.Method("OnAbilityUsed", &StatModifierStatus::OnAbilityUsed);
}
