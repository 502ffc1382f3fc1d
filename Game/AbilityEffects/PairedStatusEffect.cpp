/*
 * Builds two separate modifiers and hands each to the status effect manager, so the effect itself
 * only carries the numbers from ctor to OnApply. It keeps no reference to the modifiers it made.
 */
#include "Game/AbilityEffects/PairedStatusEffect.h"

#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/AbilityEffects/StatModifierStatus.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;

namespace
{
// A missing side is skipped here, so a pair with one null side still puts the modifier on the
// other.
void AddUntimedModifier(const Ref<Game::Battle::ActionManager>& side, int32_t mode, int32_t amount)
{
    if (side == nullptr)
        return;
    Ref<StatModifierStatus> modifier = ScriptRuntime::New<StatModifierStatus>();
    // Everything after the amount is the same for both calls, so the two modifiers differ only in
    // side and amount.
    modifier->ctor(side, mode, amount, false, nullptr, 0.0f, -1.0f);
    Game::Abilities::StatusEffectManager::Instance()->ApplyToBattler(side, modifier);
}
} // namespace

void PairedStatusEffect::ctor(Ref<Game::Battle::ActionManager> sideA, Ref<Game::Battle::ActionManager> sideB, int32_t amountA, int32_t amountB,
                              int32_t amountC, Ref<ScriptRuntime::Object> owner)
{
    StatusEffect::ctor(std::move(owner));
    SideA = std::move(sideA);
    SideB = std::move(sideB);
    AmountA = amountA;
    AmountB = amountB;
    AmountC = amountC;
}

// AmountA is passed twice as the mode. With AmountA 3, AmountB 10 and AmountC -5, side A gets mode
// 3 with 10 and side B gets mode 3 with -5.
void PairedStatusEffect::OnApply()
{
    AddUntimedModifier(SideA, AmountA, AmountB);
    AddUntimedModifier(SideB, AmountA, AmountC);
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::PairedStatusEffect, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "PairedStatusEffect")
{
    using Game::AbilityEffects::PairedStatusEffect;
    c.Field("SideB", &PairedStatusEffect::SideB);
    c.Field("SideA", &PairedStatusEffect::SideA);
    c.Field("AmountA", &PairedStatusEffect::AmountA);
    c.Field("AmountB", &PairedStatusEffect::AmountB);
    c.Field("AmountC", &PairedStatusEffect::AmountC);
}
