/*
 * Changes one stat of a figure by a flat amount, a fraction or both, and takes the change back
 * when deactivated. OnApply sends the changes, hooks the figure's damage and heal events and
 * recolours the view; OnDeactivate sends the negated changes, unhooks and recolours again. The
 * reversal is computed from the stored fields, so stat type, amount and fraction must not change
 * in between.
 */
#include "Game/Collection/StatModifierEffect.h"

#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Collection
{
using Game::Figures::FigureInstance;
using Game::Figures::StatChange;
using ScriptRuntime::Ref;

void StatModifierEffect::ctor(Ref<FigureInstance> figure, Ref<Game::Battle::FigureBattleView> view, int32_t statType, int32_t amount,
                              Ref<ScriptRuntime::Object> owner, float fraction)
{
    // The base part is set up by an explicit call, because ctor is an ordinary method and C++ does
    // not chain it.
    StatusEffect::ctor(std::move(owner));
    m_Figure = std::move(figure);
    m_View = std::move(view);
    m_StatType = statType;
    m_Amount = amount;
    m_Fraction = fraction;
}

void StatModifierEffect::OnApply()
{
    // Only a strength change is announced by the battle.
    if (m_Amount != 0)
        m_Figure->ApplyStatChange(ScriptRuntime::New<StatChange>(m_StatType, m_Amount, nullptr, nullptr, m_StatType == Game::Figures::kStatStrength));
    if (m_Fraction != 0.0f)
        m_Figure->ApplyStatChange(ScriptRuntime::New<StatChange>(m_StatType, nullptr, nullptr, false, m_Fraction));
    SubscribeHooks();
    m_View->SetPartsColor(kAppliedColor);
}

void StatModifierEffect::OnDeactivate()
{
    // Undoes the flat part with its negative, so +5 is followed by -5. The last argument is false
    // even for strength, so the removal is not announced.
    if (m_Amount != 0)
        m_Figure->ApplyStatChange(ScriptRuntime::New<StatChange>(m_StatType, -m_Amount, nullptr, nullptr, false));
    if (m_Fraction != 0.0f)
        m_Figure->ApplyStatChange(ScriptRuntime::New<StatChange>(m_StatType, nullptr, nullptr, false, -m_Fraction));
    UnsubscribeHooks();
    m_View->SetPartsColor(kRemovedColor);
}

void StatModifierEffect::SubscribeHooks()
{
    // Typed as the base class because the handlers name StatusEffect's methods.
    Ref<StatusEffect> self(this);
    m_Figure->add_DamageTaken(FigureInstance::DamageHandler(self, &StatusEffect::OnDamaged));
    m_Figure->add_Healed(FigureInstance::HealHandler(self, &StatusEffect::OnHealed));
}

// Must mirror SubscribeHooks pair by pair, with the same object and methods; a handler left behind
// would let the figure keep calling an effect that has ended.
void StatModifierEffect::UnsubscribeHooks()
{
    Ref<StatusEffect> self(this);
    m_Figure->remove_DamageTaken(FigureInstance::DamageHandler(self, &StatusEffect::OnDamaged));
    m_Figure->remove_Healed(FigureInstance::HealHandler(self, &StatusEffect::OnHealed));
}
} // namespace Game::Collection

NUVRO_SCRIPT_CLASS(Game::Collection::StatModifierEffect, Game::Abilities::StatusEffect, "Game.Collection.dll", "Game.Collection", "StatModifierEffect")
{
    using Game::Collection::StatModifierEffect;
    c.Field("figure", &StatModifierEffect::m_Figure);
    c.Field("view", &StatModifierEffect::m_View);
    c.Field("statType", &StatModifierEffect::m_StatType);
    c.Field("amount", &StatModifierEffect::m_Amount);
    c.Field("fraction", &StatModifierEffect::m_Fraction);
    // OnDamaged and OnHealed are not listed here; the figure reaches them through the delegates
    // made in SubscribeHooks.
    c.Method("OnInterval", &StatModifierEffect::OnInterval).Virtual();
    c.Method("OnExpire", &StatModifierEffect::OnExpire).Virtual();
    c.Method("OnApply", &StatModifierEffect::OnApply).Virtual();
    c.Method("OnTick", &StatModifierEffect::OnTick).Virtual();
    c.Method("OnReapply", &StatModifierEffect::OnReapply).Virtual();
    c.Method("OnDeactivate", &StatModifierEffect::OnDeactivate).Virtual();
    c.Method("OnEnded", &StatModifierEffect::OnEnded).Virtual();
    c.Method("Polarity", &StatModifierEffect::Polarity).Virtual();
    c.Method("CanStack", &StatModifierEffect::CanStack).Virtual();
    c.Method("RefreshesExisting", &StatModifierEffect::RefreshesExisting).Virtual();
    c.Method("NeedsAltFraming", &StatModifierEffect::NeedsAltFraming).Virtual();
}
