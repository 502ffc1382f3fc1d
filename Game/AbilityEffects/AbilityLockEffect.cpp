/*
 * Shuts the hub's bar of one ability while the target's stats are those of the figure on show, and
 * undoes that when the figure changes or the effect is deactivated. RefreshMarker does the main
 * work: OnApply runs it once and subscribes it to the hub's figure changes, and it either takes a
 * bar and a marker or gives both back. OnTick shuts the bar again if it was opened and runs the
 * time down. LockedBar and Marker record what this lock holds at the moment, and other locks read
 * LockedBar through the status manager's list to decide whether a bar may be opened.
 */
#include "Game/AbilityEffects/AbilityLockEffect.h"

#include "Game/Abilities/Status/StatusEffectManager.h"
#include "Game/AbilityEffects/AbilityBarStatusEffects.h"
#include "Game/AbilityEffects/AbilityLockStatus.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::AbilityEffects
{
namespace
{
// Uses the engine object's own conversion to bool, not a null test on the Ref, because a Ref can
// still be set when its object is gone; the release methods clear such a Ref and touch nothing
// else.
template<typename T>
bool LockPartAlive(const ScriptRuntime::Ref<T>& part)
{
    return NuvroEngine::Object::op_Implicit(part.Get());
}
} // namespace

void AbilityLockEffect::ctor(ScriptRuntime::Ref<Game::Figures::FigureStats> target, ScriptRuntime::Ref<Game::Battle::ActionManager> hub,
                             ScriptRuntime::Ref<Game::Abilities::AbilityDefinition> ability, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration)
{
    StatusEffect::ctor(std::move(owner));
    Target = std::move(target);
    Hub = std::move(hub);
    Ability = std::move(ability);
    Duration = duration;
    Remaining = 0.0f;
    StartedOnHost = false;
}

bool AbilityLockEffect::ShowsLockedAbility(const BarRef& bar) const
{
    // Compares ids, so two separate definition objects with the same id count as one ability; a
    // dead bar or one without a definition never matches.
    return LockPartAlive(bar) && bar->Definition() != nullptr && Ability != nullptr && bar->Definition()->Id() == Ability->Id();
}

bool AbilityLockEffect::HeldByAnotherLock(const BarRef& bar) const
{
    return AbilitySealEffect::HoldsBar(bar) || HeldByAnotherAbilityLock(bar);
}

bool AbilityLockEffect::HeldByAnotherAbilityLock(const BarRef& bar) const
{
    const Game::Abilities::StatusEffectManager* manager = Game::Abilities::StatusEffectManager::Existing();
    if (manager == nullptr || manager->Effects == nullptr)
        return false;
    // Skipping this lock and ended ones lets the last holder open the bar. A lock whose figure is
    // not on show has no LockedBar and so holds nothing.
    for (const ScriptRuntime::Ref<Game::Abilities::StatusEffect>& effect : *manager->Effects.Get())
        if (const auto* lock = dynamic_cast<const AbilityLockEffect*>(effect.Get());
            lock != nullptr && lock != this && !lock->IsEnded && lock->LockedBar.Get() == bar.Get())
            return true;
    return false;
}

void AbilityLockEffect::OnApply()
{
    Battle = Game::Battle::BattleManager::Instance();
    Remaining = Duration;
    StartedOnHost = AbilityLockStatus::HostsSharedState();
    // The event reports only later changes, so the direct call below handles the figure already on
    // show.
    if (LockPartAlive(Hub))
        Hub->add_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &AbilityLockEffect::RefreshMarker));
    RefreshMarker();
}

void AbilityLockEffect::RefreshMarker()
{
    // With no figure or stats to compare, the lock keeps whatever it holds until the next change.
    if (!LockPartAlive(Hub) || !LockPartAlive(Hub->Figure()) || Hub->Figure()->Stats() == nullptr)
        return;
    if (Hub->Figure()->Stats().Get() != Target.Get())
    {
        ReleaseMarker();
        ReleaseBar();
        return;
    }
    // The bar found last time is opened first, unless another lock holds it, because the hub's
    // bars may show other abilities by now. If it still matches, the end of this method shuts it
    // again.
    if (LockPartAlive(LockedBar))
        LockedBar->SetUsable(!HeldByAnotherLock(LockedBar));
    LockedBar = nullptr;
    if (Hub->m_Markers != nullptr)
        for (const BarRef& bar : *Hub->m_Markers.Get())
            if (ShowsLockedAbility(bar))
            {
                LockedBar = bar;
                break;
            }
    // The lock itself goes on without a bar; the next figure change searches again.
    if (LockedBar == nullptr)
    {
        ReleaseMarker();
        return;
    }
    if (!LockPartAlive(Marker))
    {
        Marker = Game::Core::ObjectPool::Spawn(System::String::New(kMarkerPath), NuvroEngine::Vector3{}, true);
        if (LockPartAlive(Marker))
        {
            const ScriptRuntime::Ref<NuvroEngine::Transform> place = Marker->transform();
            // Scale and position are set after the parent because they are relative to the bar: an
            // icon height of 24 puts the marker at (0, 24, -10).
            place->SetParent(LockedBar->transform());
            place->set_localScale(NuvroEngine::Vector3{1.0f, 1.0f, 1.0f});
            place->set_localPosition(NuvroEngine::Vector3{0.0f, LockedBar->IconHeight(), kMarkerDepth});
        }
        else
            Marker = nullptr;
    }
    // Reached even when the pool gave no marker, so the bar is shut either way.
    LockedBar->ShowLockedLook(LockTint);
    LockedBar->SetUsable(false);
}

void AbilityLockEffect::ReleaseBar()
{
    if (!LockPartAlive(LockedBar))
    {
        LockedBar = nullptr;
        return;
    }
    const BarRef bar = LockedBar;
    LockedBar = nullptr;
    // Another lock of the ability keeps the bar's locked look; a seal shows its own.
    if (!HeldByAnotherAbilityLock(bar))
        bar->ShowNormalLook();
    bar->SetUsable(!HeldByAnotherLock(bar));
}

void AbilityLockEffect::ReleaseMarker()
{
    if (!LockPartAlive(Marker))
    {
        Marker = nullptr;
        return;
    }
    const ScriptRuntime::Ref<NuvroEngine::GameObject> marker = Marker;
    Marker = nullptr;
    // Detached before it goes back, so the pooled marker does not stay a child of the bar.
    marker->transform()->SetParent(nullptr);
    Game::Core::ObjectPool::Release(marker);
}

void AbilityLockEffect::OnTick()
{
    // The lock wins over whatever made the bar usable again.
    if (LockPartAlive(LockedBar) && LockedBar->Usable())
        LockedBar->SetUsable(false);
    CountDown(Remaining, SyncRoutine);
    AbilityLockStatus::ExpireWithoutAgreement(*this, Duration, Remaining, SyncRoutine, StartedOnHost);
}

void AbilityLockEffect::OnDeactivate()
{
    // Stopped before the references are cleared, so the routine does not run on for a lock that
    // has let everything go.
    StopRoutine(SyncRoutine);
    ReleaseBar();
    ReleaseMarker();
    // Must come before Hub is cleared. The handler is built anew from the same object and method,
    // which is what matches it to the one added in OnApply.
    if (LockPartAlive(Hub))
        Hub->remove_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &AbilityLockEffect::RefreshMarker));
    Battle = nullptr;
    Hub = nullptr;
    Ability = nullptr;
    Target = nullptr;
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::AbilityLockEffect, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "AbilityLockEffect")
{
    using Game::AbilityEffects::AbilityLockEffect;
    c.Field("Target", &AbilityLockEffect::Target);
    c.Field("Hub", &AbilityLockEffect::Hub);
    c.Field("Ability", &AbilityLockEffect::Ability);
    c.Field("Duration", &AbilityLockEffect::Duration);
    c.Field("Battle", &AbilityLockEffect::Battle);
    c.Field("LockedBar", &AbilityLockEffect::LockedBar);
    c.Field("Marker", &AbilityLockEffect::Marker);
    c.Field("Remaining", &AbilityLockEffect::Remaining);
    c.Field("SyncRoutine", &AbilityLockEffect::SyncRoutine);
    c.Field("StartedOnHost", &AbilityLockEffect::StartedOnHost);
    c.Method("RestartTimer", &AbilityLockEffect::RestartTimer);
    c.Method("RefreshMarker", &AbilityLockEffect::RefreshMarker);
    c.Method("ShowsLockedAbility", &AbilityLockEffect::ShowsLockedAbility);
}
