/*
 * Raises an ability's amount with time and tells the bar that shows it when the amount changes.
 * OnApply takes the user's stats, hooks the side's figure change and the defeat, spawns the visual
 * and settles the charge time. OnTick turns the elapsed time into Amount, and OnDeactivate takes
 * the hooks off, swaps the bar's ability and releases the visual. The stats taken at the start
 * stay the reference throughout: the side's current figure is compared with them to tell whether
 * the user is on the field. Bar comes in through set_Bar, and without it a tick only counts time.
 */
#include "Game/AbilityEffects/ChargeUpEffect.h"

#include "Game/Abilities/AbilityCatalog.h"
#include "Game/Abilities/AbilityExtra.h"
#include "Game/Battle/BattleFigure.h"
#include "Game/Battle/Formulas/BattleFormulas.h"
#include "Game/Battle/Penalty/RepeatUseTracker.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using StatsEvents = Game::Figures::FigureInstance;

namespace
{
// Gives null for a missing side and for a figure that fails the engine's object test alike, so a
// caller can compare the result without checking each step.
Ref<Game::Figures::FigureStats> SideStats(const Ref<Game::Battle::ActionManager>& side)
{
    const Ref<Game::Battle::BattleFigure> figure = side != nullptr ? side->Figure() : nullptr;
    return NuvroEngine::Object::op_Implicit(figure.Get()) ? figure->Stats() : nullptr;
}
} // namespace

void ChargeUpEffect::ctor(Ref<Game::Battle::ActionManager> side, Ref<Game::Battle::ActionManager> userSide, Ref<System::String> visualPath,
                          int32_t firstAbilityId, int32_t secondAbilityId, Ref<ScriptRuntime::Object> owner)
{
    StatusEffect::ctor(std::move(owner));
    Side = std::move(side);
    UserSide = std::move(userSide);
    VisualPath = std::move(visualPath);
    FirstAbilityId = firstAbilityId;
    SecondAbilityId = secondAbilityId;
}

float ChargeUpEffect::ChargeFraction(float elapsed, float chargeTime)
{
    // Written as a negated comparison so that NaN, for which every comparison is false, ends here
    // too; chargeTime <= 0 would let it through to the division.
    if (!(chargeTime > 0.0f))
        return 1.0f;
    return NuvroEngine::Mathf::Clamp01(elapsed / chargeTime);
}

void ChargeUpEffect::OnApply()
{
    Active = true;
    // Taken once: a figure that comes in later does not replace it, so OnDeactivate unhooks the
    // same stats that are hooked here.
    m_UserStats = SideStats(UserSide);
    if (UserSide != nullptr)
        UserSide->add_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &ChargeUpEffect::OnUserFigureChanged));
    if (m_UserStats != nullptr)
        m_UserStats->add_Defeated(StatsEvents::ChangedHandler(this, &ChargeUpEffect::OnUserDefeated));
    const Ref<Game::Battle::BattleFigure> figure = Side != nullptr ? Side->Figure() : nullptr;
    if (VisualPath != nullptr && !VisualPath->ToUtf8().empty())
    {
        m_Visual = Game::Core::ObjectPool::Spawn(VisualPath, NuvroEngine::Vector3{0, 0, 0});
        if (m_Visual != nullptr && NuvroEngine::Object::op_Implicit(figure.Get()))
        {
            if (figure->m_EffectAnchor != nullptr)
                m_Visual->transform()->set_position(figure->m_EffectAnchor->position());
            const NuvroEngine::Vector3 scale = figure->transform()->localScale();
            // The figure's scale with its depth turned round: (2, 2, 2) becomes (2, 2, -2).
            m_Visual->transform()->set_localScale(NuvroEngine::Vector3{scale.x, scale.y, -scale.z});
        }
    }
    m_Elapsed = 0.0f;
    Amount = 0;
    // Equal to Amount, so the first refresh comes with the first amount other than 0.
    LastAmount = 0;
    const Ref<Game::Abilities::AbilityCatalog> catalog = Game::Battle::BattleTuning::Current().AbilityCatalog();
    FirstAbility = catalog != nullptr ? catalog->GetAbility(FirstAbilityId) : nullptr;
    SecondAbility = catalog != nullptr ? catalog->GetAbility(SecondAbilityId) : nullptr;
    // Decided once, here: it picks the charge time below and goes into both damage calls of every
    // tick.
    ExtraAllowed = m_UserStats != nullptr && SecondAbility != nullptr && Game::Figures::FigureInstance::AddAbilityCheck(m_UserStats, SecondAbility, catalog);
    // The extra's time counts only when the second ability passed the check and the first ability
    // has an extra; otherwise the ability's own value is used.
    if (FirstAbility == nullptr)
        ChargeTime = 0.0f;
    else if (ExtraAllowed && FirstAbility->Extra() != nullptr)
        ChargeTime = FirstAbility->Extra()->StatusValueA;
    else
        ChargeTime = FirstAbility->StatusValueA();
}

void ChargeUpEffect::OnUserFigureChanged()
{
    // Compares the stats, not the figures, so the effect wakes when the same stats come back. The
    // null test matters: two nulls would compare equal and make an effect without a user active.
    Active = m_UserStats != nullptr && SideStats(UserSide).Get() == m_UserStats.Get();
}

void ChargeUpEffect::OnTick()
{
    if (IsBattlePaused())
        return;
    // Counted before the test for Active, so a swapped-out figure goes on charging; only a paused
    // battle stops the time.
    m_Elapsed += DeltaTime();
    if (!Active || !NuvroEngine::Object::op_Implicit(Bar.Get()) || FirstAbility == nullptr || m_UserStats == nullptr)
        return;
    using Game::Abilities::BattleFormulas;
    const int32_t position = static_cast<int32_t>(Bar->Position());
    // The two calls differ in one flag, the next to last: false gives the start of the climb and
    // true its end.
    const int32_t low = BattleFormulas::Damage(FirstAbility, m_UserStats, position, true, true, true, ExtraAllowed, false, 1);
    const int32_t high = BattleFormulas::Damage(FirstAbility, m_UserStats, position, true, true, true, ExtraAllowed, true, 1);
    // Rounded down: amounts of 10 and 40 at 0.25 s of 2 s give 10 + 30 × 0.125 = 13.75, so 13.
    Amount = NuvroEngine::Mathf::FloorToInt(
        NuvroEngine::Mathf::Lerp(static_cast<float>(low), static_cast<float>(high), ChargeFraction(m_Elapsed, ChargeTime)));
    // The reduction comes before the comparison with LastAmount, so the bar is refreshed for the
    // reduced amount and not for the raw one.
    if (Ref<Game::Abilities::RepeatUseTracker> tracker = Game::Abilities::RepeatUseTracker::Instance(); tracker != nullptr)
        Amount = tracker->ReduceInt(Amount, m_UserStats, FirstAbility, 1, 1);
    if (Amount == LastAmount)
        return;
    LastAmount = Amount;
    Bar->Refresh();
}

void ChargeUpEffect::OnDeactivate()
{
    // The handlers must name the same object and methods as in OnApply, or the removal finds
    // nothing to match.
    if (UserSide != nullptr)
        UserSide->remove_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &ChargeUpEffect::OnUserFigureChanged));
    if (m_UserStats != nullptr)
        m_UserStats->remove_Defeated(StatsEvents::ChangedHandler(this, &ChargeUpEffect::OnUserDefeated));
    // UserSide needs no null test of its own here: SideStats gives null for a missing side, which
    // cannot equal the stats already known not to be null.
    if (m_UserStats != nullptr && SideStats(UserSide).Get() == m_UserStats.Get() && UserSide->m_Markers != nullptr && SecondAbility != nullptr)
        for (const Game::Battle::ActionManager::Marker& bar : *UserSide->m_Markers.Get())
            if (NuvroEngine::Object::op_Implicit(bar.Get()) && bar->Definition() != nullptr && bar->Definition()->get_ValueB() == FirstAbilityId)
            {
                bar->SetDefinition(SecondAbility);
                break;
            }
    if (m_Visual != nullptr)
        Game::Core::ObjectPool::Release(m_Visual);
    m_Visual = nullptr;
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::ChargeUpEffect, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "ChargeUpEffect")
{
    using Game::AbilityEffects::ChargeUpEffect;
    c.Field("Side", &ChargeUpEffect::Side);
    c.Field("UserSide", &ChargeUpEffect::UserSide);
    c.Field("VisualPath", &ChargeUpEffect::VisualPath);
    c.Field("FirstAbilityId", &ChargeUpEffect::FirstAbilityId);
    c.Field("SecondAbilityId", &ChargeUpEffect::SecondAbilityId);
    // The m_ members are registered without their prefix, so the script name and the C++ name
    // differ for these.
    c.Field("Visual", &ChargeUpEffect::m_Visual);
    c.Field("Bar", &ChargeUpEffect::Bar);
    c.Field("FirstAbility", &ChargeUpEffect::FirstAbility);
    c.Field("SecondAbility", &ChargeUpEffect::SecondAbility);
    c.Field("ExtraAllowed", &ChargeUpEffect::ExtraAllowed);
    c.Field("Amount", &ChargeUpEffect::Amount);
    c.Field("LastAmount", &ChargeUpEffect::LastAmount);
    c.Field("ChargeTime", &ChargeUpEffect::ChargeTime);
    c.Field("UserStats", &ChargeUpEffect::m_UserStats);
    c.Field("Active", &ChargeUpEffect::Active);
    c.Field("Elapsed", &ChargeUpEffect::m_Elapsed);
    c.Method("get_Elapsed", &ChargeUpEffect::Elapsed);
    c.Method("get_UserStats", &ChargeUpEffect::UserStats);
    c.Method("get_Visual", &ChargeUpEffect::Visual);
    c.Method("set_Bar", &ChargeUpEffect::set_Bar);
    c.Method("OnUserFigureChanged", &ChargeUpEffect::OnUserFigureChanged);
    c.Method("OnUserDefeated", &ChargeUpEffect::OnUserDefeated);
}
