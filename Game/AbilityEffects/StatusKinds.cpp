// The status classes of this library as the creators of their kinds in the table that
// AbilityBehaviour::ApplyStatus creates from. Every class that has a kind is listed here, so
// the kinds an ability can apply today are read in one place; the libraries above this one
// register their own (the periodic and timed damage, kinds 3 and 5, in DamageStatuses).
// Kind 5 has two classes: the damage over time registered here and the timed damage of
// DamageStatuses; the library that registers last holds the kind.

#include "Game/AbilityEffects/AbilityLockStatus.h"
#include "Game/AbilityEffects/AbsorbShieldEffect.h"
#include "Game/AbilityEffects/ChargeUpEffect.h"
#include "Game/AbilityEffects/ControlStatuses.h"
#include "Game/AbilityEffects/DamageOverTimeEffect.h"
#include "Game/AbilityEffects/DodgeCounterEffect.h"
#include "Game/AbilityEffects/EffectRefusals.h"
#include "Game/AbilityEffects/EvasiveStanceEffect.h"
#include "Game/AbilityEffects/InputLockEffect.h"
#include "Game/AbilityEffects/MeterStatuses.h"
#include "Game/AbilityEffects/PairedStatusEffect.h"
#include "Game/AbilityEffects/ReflectDamageEffect.h"
#include "Game/AbilityEffects/RegenerationEffect.h"
#include "Game/AbilityEffects/RevengeGuardEffect.h"
#include "Game/AbilityEffects/StatModifierStatus.h"
#include "Game/AbilityEffects/StatusCreation.h"
#include "Game/AbilityEffects/StatusKind18Effect.h"
#include "Game/AbilityEffects/ThornsAuraEffect.h"
#include "Game/AbilityEffects/UnavailableEffect.h"
#include "Game/Battle/StatusKind4Effect.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using EffectRef = Ref<Game::Abilities::StatusEffect>;

namespace
{
EffectRef CreateFreeze(const StatusEffectValues& v)
{
    Ref<FreezeStatus> effect = ScriptRuntime::New<FreezeStatus>();
    // The host of a side is its roster, whose input the freeze shuts.
    effect->ctor(v.side, ScriptRuntime::Ref<Game::Battle::TeamRoster>(dynamic_cast<Game::Battle::TeamRoster*>(v.host.Get())), nullptr, v.duration);
    return effect;
}

EffectRef CreateStatModifier(const StatusEffectValues& v)
{
    Ref<StatModifierStatus> effect = ScriptRuntime::New<StatModifierStatus>();
    effect->ctor(v.side, v.mode, v.amount, v.flag, nullptr, v.valueA, v.duration);
    return effect;
}

EffectRef CreateAbilityLock(const StatusEffectValues& v)
{
    Ref<AbilityLockStatus> effect = ScriptRuntime::New<AbilityLockStatus>();
    effect->ctor(v.side, v.mode, nullptr, v.duration);
    return effect;
}

EffectRef CreateMeterGain(const StatusEffectValues& v)
{
    Ref<MeterGainStatus> effect = ScriptRuntime::New<MeterGainStatus>();
    effect->ctor(v.side, nullptr, v.duration);
    return effect;
}

EffectRef CreateMeterDrain(const StatusEffectValues& v)
{
    Ref<MeterDrainStatus> effect = ScriptRuntime::New<MeterDrainStatus>();
    effect->ctor(v.side, v.amount, nullptr, v.duration, v.strength);
    return effect;
}

EffectRef CreateMeterShatter(const StatusEffectValues& v)
{
    Ref<MeterShatterStatus> effect = ScriptRuntime::New<MeterShatterStatus>();
    effect->ctor(v.side, nullptr, v.duration, v.valueA);
    return effect;
}

EffectRef CreatePeriodicStun(const StatusEffectValues& v)
{
    Ref<PeriodicStunStatus> effect = ScriptRuntime::New<PeriodicStunStatus>();
    effect->ctor(v.side, v.stats, nullptr, v.duration, v.valueA, v.valueB);
    return effect;
}

EffectRef CreateAbilityJam(const StatusEffectValues& v)
{
    Ref<AbilityJamStatus> effect = ScriptRuntime::New<AbilityJamStatus>();
    effect->ctor(v.side, nullptr, v.valueA, v.range.Min, v.range.Max, v.duration, v.strength, v.valueB);
    return effect;
}

// The user's stats are the source, the ability's amount the whole damage and its strength
// the interval; the spawned visual is the effect's when it carries the visual's component.
EffectRef CreateDamageOverTime(const StatusEffectValues& v)
{
    Ref<DamageOverTimeVisual> visual = v.visual != nullptr ? v.visual->GetComponent<DamageOverTimeVisual>() : nullptr;
    Ref<DamageOverTimeEffect> effect = ScriptRuntime::New<DamageOverTimeEffect>();
    effect->ctor(visual, v.side, v.userStats, v.amount, nullptr, v.duration, v.strength);
    return effect;
}

// The first text is the shell's pooled name, the amount the heal and the strength the
// capacity.
EffectRef CreateAbsorbShield(const StatusEffectValues& v)
{
    Ref<AbsorbShieldEffect> effect = ScriptRuntime::New<AbsorbShieldEffect>();
    effect->ctor(v.textA, v.side, v.amount, nullptr, v.duration, v.strength);
    return effect;
}

// The amount is the heal and the strength the interval.
EffectRef CreateRegeneration(const StatusEffectValues& v)
{
    Ref<RegenerationEffect> effect = ScriptRuntime::New<RegenerationEffect>();
    effect->ctor(v.stats, v.side, v.amount, nullptr, v.strength, v.duration);
    return effect;
}

template<typename Refusal>
EffectRef CreateRefusal(const StatusEffectValues& v)
{
    Ref<Refusal> effect = ScriptRuntime::New<Refusal>();
    effect->ctor(v.side, nullptr, v.duration);
    return effect;
}

// The stance of the aimed figure, with the aimed side's view and the creating ability's id.
EffectRef CreateEvasiveStance(const StatusEffectValues& v)
{
    Ref<EvasiveStanceEffect> effect = ScriptRuntime::New<EvasiveStanceEffect>();
    effect->ctor(v.stats, v.side, v.targetSideView, v.abilityId, nullptr, v.duration);
    return effect;
}

// The pickup generator at the spawned visual: the mode is its pickup kind, the amount its
// share in percent and the first value its interval.
EffectRef CreatePickupGenerator(const StatusEffectValues& v)
{
    Ref<Game::Battle::StatusKind4Visual> visual = v.visual != nullptr ? v.visual->GetComponent<Game::Battle::StatusKind4Visual>() : nullptr;
    Ref<Game::Battle::StatusKind4Effect> effect = ScriptRuntime::New<Game::Battle::StatusKind4Effect>();
    effect->ctor(visual, v.side, v.mode, v.amount, nullptr, v.duration, v.valueA);
    return effect;
}

// The dodge counter on the aimed side, with its visual turned to the user; the amount is
// the dodge bonus and the second amount the counter damage.
EffectRef CreateDodgeCounter(const StatusEffectValues& v)
{
    Ref<StatusVisual> visual = v.visual != nullptr ? v.visual->GetComponent<StatusVisual>() : nullptr;
    if (visual != nullptr)
        visual->FaceLike(v.user);
    Ref<DodgeCounterEffect> effect = ScriptRuntime::New<DodgeCounterEffect>();
    effect->ctor(visual, v.side, v.amount, v.secondAmount, nullptr, v.duration);
    return effect;
}

EffectRef CreateReflectDamage(const StatusEffectValues& v)
{
    Ref<ReflectDamageEffect> effect = ScriptRuntime::New<ReflectDamageEffect>();
    effect->ctor(v.stats, v.side, nullptr, v.duration);
    return effect;
}

EffectRef CreateUnavailable(const StatusEffectValues& v)
{
    Ref<UnavailableEffect> effect = ScriptRuntime::New<UnavailableEffect>();
    effect->ctor(v.stats, nullptr, v.duration);
    return effect;
}

EffectRef CreateStatusKind18(const StatusEffectValues& v)
{
    Ref<StatusKind18Effect> effect = ScriptRuntime::New<StatusKind18Effect>();
    effect->ctor(v.stats, v.side, v.mode, v.amount, nullptr, v.duration);
    return effect;
}

// The strength is the stun's chance and length.
EffectRef CreateThornsAura(const StatusEffectValues& v)
{
    Ref<ThornsAuraEffect> effect = ScriptRuntime::New<ThornsAuraEffect>();
    effect->ctor(v.side, nullptr, v.duration, v.strength);
    return effect;
}

// The first text is the strike state, the first value the saved share and the second the
// damage reduction.
EffectRef CreateRevengeGuard(const StatusEffectValues& v)
{
    Ref<RevengeGuardEffect> effect = ScriptRuntime::New<RevengeGuardEffect>();
    effect->ctor(v.stats, v.side, v.targetSideView, v.abilityId, v.textA, nullptr, v.duration, v.valueA, v.valueB);
    return effect;
}

// Side A is the user's, side B the aimed one; the mode goes to both modifiers.
EffectRef CreatePairedStatus(const StatusEffectValues& v)
{
    Ref<PairedStatusEffect> effect = ScriptRuntime::New<PairedStatusEffect>();
    effect->ctor(v.userSide, v.side, v.mode, v.amount, v.secondAmount, nullptr);
    return effect;
}

// The side's input lock: its host is the roster it holds off, the texts its visual and label.
EffectRef CreateInputLock(const StatusEffectValues& v)
{
    Ref<InputLockEffect> effect = ScriptRuntime::New<InputLockEffect>();
    effect->ctor(v.side, ScriptRuntime::Ref<Game::Battle::TeamRoster>(dynamic_cast<Game::Battle::TeamRoster*>(v.host.Get())), v.textA, v.textB, nullptr,
                 v.duration);
    return effect;
}

// The charge-up on the aimed side of the user's ability: the amount and mode are the ids of
// the charged ability and of the one its bar shows at the end.
EffectRef CreateChargeUp(const StatusEffectValues& v)
{
    Ref<ChargeUpEffect> effect = ScriptRuntime::New<ChargeUpEffect>();
    effect->ctor(v.side, v.userSide, v.textA, v.amount, v.mode, nullptr);
    return effect;
}

// The table starts out filled: registration runs while the library loads.
const bool s_StatusKindsRegistered = (StatusCreation::RegisterClasses(), true);
} // namespace

void StatusCreation::RegisterClasses()
{
    Register(1, &CreateFreeze);
    Register(4, &CreatePickupGenerator);
    Register(5, &CreateDamageOverTime);
    Register(6, &CreateAbsorbShield);
    Register(7, &CreateDodgeCounter);
    Register(8, &CreateStatModifier);
    Register(9, &CreateReflectDamage);
    Register(10, &CreateUnavailable);
    Register(11, &CreateAbilityLock);
    Register(12, &CreateRefusal<DebuffWardEffect>);
    Register(13, &CreateThornsAura);
    Register(14, &CreateMeterGain);
    Register(15, &CreateMeterDrain);
    Register(16, &CreateRefusal<BuffBlockEffect>);
    Register(18, &CreateStatusKind18);
    Register(19, &CreateMeterShatter);
    Register(20, &CreateEvasiveStance);
    Register(21, &CreatePeriodicStun);
    Register(22, &CreateInputLock);
    Register(24, &CreateRevengeGuard);
    Register(25, &CreateChargeUp);
    Register(26, &CreateRegeneration);
    Register(28, &CreatePairedStatus);
    Register(29, &CreateAbilityJam);
}
} // namespace Game::AbilityEffects
