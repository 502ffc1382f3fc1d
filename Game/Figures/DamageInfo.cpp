/*
 * Fills and recycles the record of a single hit and registers it with the script runtime. The
 * constructors first run SetDefaults and then overwrite what their arguments give, so a field that
 * is no argument keeps its default. Renew serves a record that is used again: it resets the plain
 * values through SetValueDefaults and exchanges the references only where they differ. A field
 * added to the record needs a line in one of the two default methods and one in the registration
 * table.
 */
#include "Game/Figures/DamageInfo.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Battle
{
using ScriptRuntime::Ref;

void DamageInfo::SetDefaults()
{
    attacker = nullptr;
    target = nullptr;
    source = nullptr;
    SetValueDefaults();
}

// Leaves attacker, target and source alone, because Renew still has to compare the old references
// with the new ones after this call.
void DamageInfo::SetValueDefaults()
{
    amount = 0;
    criticalBonus = 0;
    typeBonus = 0;
    attackerType = kNoType;
    dodged = false;
    sourceKind = kAbilityHit;
    sourceFlag = true;
    count = 1;
    flagA = true;
    flagB = true;
    showText = true;
    knockout = true;
    directHit = true;
    suppressesReactions = false;
    isReaction = false;
    forcedMiss = false;
}

// Compares the references by identity, so null against null also counts as unchanged. The amounts
// are 0 afterwards and the caller fills them in, which means a Renew after setting amount would
// lose it.
void DamageInfo::Renew(const Ref<Figures::FigureStats>& attackerValue, const Ref<Figures::FigureStats>& targetValue, const Ref<ScriptRuntime::Object>& sourceValue)
{
    SetValueDefaults();
    if (attacker.Get() != attackerValue.Get())
        attacker = attackerValue;
    if (target.Get() != targetValue.Get())
        target = targetValue;
    if (source.Get() != sourceValue.Get())
        source = sourceValue;
}

// The parties and the source stay null here; a caller that needs them sets them afterwards.
void DamageInfo::ctor(int32_t amountValue, int32_t sourceKindValue, bool sourceFlagValue)
{
    SetDefaults();
    amount = amountValue;
    sourceKind = sourceKindValue;
    sourceFlag = sourceFlagValue;
}

void DamageInfo::ctor(Ref<Figures::FigureStats> attackerValue, Ref<Figures::FigureStats> targetValue)
{
    SetDefaults();
    attacker = std::move(attackerValue);
    target = std::move(targetValue);
}

// criticalBonus stays 0 and sourceKind stays kAbilityHit. Amount 10 with a type bonus of 5
// therefore totals 15.
void DamageInfo::ctor(int32_t amountValue, int32_t typeBonusValue, int32_t attackerTypeValue, Ref<Figures::FigureStats> attackerValue,
                      Ref<Figures::FigureStats> targetValue)
{
    SetDefaults();
    amount = amountValue;
    typeBonus = typeBonusValue;
    attackerType = attackerTypeValue;
    attacker = std::move(attackerValue);
    target = std::move(targetValue);
}
} // namespace Game::Battle

NUVRO_SCRIPT_CLASS(Game::Battle::DamageInfo, ScriptRuntime::Object, "Game.Battle.dll", "Game.Battle", "DamageInfo")
{
    using Game::Battle::DamageInfo;
    using Game::Figures::FigureStats;
    c.Field("amount", &DamageInfo::amount);
    c.Field("criticalBonus", &DamageInfo::criticalBonus);
    c.Field("typeBonus", &DamageInfo::typeBonus);
    c.Field("attackerType", &DamageInfo::attackerType);
    c.Field("dodged", &DamageInfo::dodged);
    c.Field("sourceKind", &DamageInfo::sourceKind);
    c.Field("sourceFlag", &DamageInfo::sourceFlag);
    c.Field("attacker", &DamageInfo::attacker);
    c.Field("target", &DamageInfo::target);
    c.Field("source", &DamageInfo::source);
    c.Field("count", &DamageInfo::count);
    c.Field("flagA", &DamageInfo::flagA);
    c.Field("flagB", &DamageInfo::flagB);
    c.Field("showText", &DamageInfo::showText);
    c.Field("knockout", &DamageInfo::knockout);
    c.Field("directHit", &DamageInfo::directHit);
    c.Field("suppressesReactions", &DamageInfo::suppressesReactions);
    c.Field("isReaction", &DamageInfo::isReaction);
    c.Field("forcedMiss", &DamageInfo::forcedMiss);
    // The casts pick one overload each, since the bare name ctor stands for three methods. Their
    // parameter lists have to match the declarations exactly.
    c.Method("ctor", static_cast<void (DamageInfo::*)(int32_t, int32_t, bool)>(&DamageInfo::ctor));
    c.Method("ctor", static_cast<void (DamageInfo::*)(ScriptRuntime::Ref<FigureStats>, ScriptRuntime::Ref<FigureStats>)>(&DamageInfo::ctor));
    c.Method("ctor", static_cast<void (DamageInfo::*)(int32_t, int32_t, int32_t, ScriptRuntime::Ref<FigureStats>, ScriptRuntime::Ref<FigureStats>)>(
                         &DamageInfo::ctor));
    c.Method("get_Total", &DamageInfo::Total);
    c.Method("GetTotal", &DamageInfo::GetTotal);
}
