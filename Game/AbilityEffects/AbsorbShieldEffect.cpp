/*
 * Absorbs the hits on whichever figure a side has out by editing each DamageInfo as it comes in.
 * OnApply listens for the side's figure changes, and OnFigureChanged moves the damage handler from
 * the old figure's stats to the new one's. Hits run down CapacityLeft in OnDamageIncoming while
 * ticks run down TimeLeft in OnTick; wear ends the effect directly, and time running out leads to
 * OnExpire with its heal. OnDeactivate takes back both subscriptions and finishes the shell.
 */
#include "Game/AbilityEffects/AbsorbShieldEffect.h"

#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/AbilityEffects/HealInfo.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using Game::Battle::DamageInfo;

void AbsorbShieldEffect::ctor(Ref<System::String> shellName, Ref<Game::Battle::ActionManager> side, int32_t healOnExpiry, Ref<ScriptRuntime::Object> owner,
                              float duration, float capacity)
{
    StatusEffect::ctor(std::move(owner));
    // A null name, as the prefab overload passes, becomes the empty text, which OnApply takes as
    // no named shell.
    ShellName = shellName != nullptr ? std::move(shellName) : System::String::New("");
    Side = std::move(side);
    HealOnExpiry = healOnExpiry;
    Duration = duration;
    Capacity = capacity;
}

void AbsorbShieldEffect::ctor(Ref<NuvroEngine::GameObject> shellPrefab, Ref<Game::Battle::ActionManager> side, int32_t healOnExpiry,
                              Ref<ScriptRuntime::Object> owner, float duration, float capacity)
{
    // The typed empty Ref selects the overload that takes a name; a bare nullptr would fit both
    // overloads.
    ctor(Ref<System::String>(), std::move(side), healOnExpiry, std::move(owner), duration, capacity);
    ShellPrefab = std::move(shellPrefab);
}

// Works on the current TargetStats, so callers must unbind before they change it. The handler is
// built anew on each call, and removal relies on handlers of the same object and method comparing
// equal.
void AbsorbShieldEffect::Bind(bool subscribe)
{
    if (TargetStats == nullptr)
        return;
    const Stats::DamageHandler handler(this, &AbsorbShieldEffect::OnDamageIncoming);
    if (subscribe)
        TargetStats->add_DamageIncoming(handler);
    else
        TargetStats->remove_DamageIncoming(handler);
}

void AbsorbShieldEffect::OnFigureChanged()
{
    // Must come while TargetStats still names the old figure's stats; otherwise the old figure
    // would stay shielded.
    Bind(false);
    Figure = Side->Figure();
    // With no figure out the stats are dropped too. OnTick then returns before it takes any time
    // off, so the shield's clock stands still until a figure comes.
    if (!NuvroEngine::Object::op_Implicit(Figure.Get()))
    {
        Figure = nullptr;
        TargetStats = nullptr;
        return;
    }
    TargetStats = Figure->Stats();
    Bind(true);
}

void AbsorbShieldEffect::OnApply()
{
    Side->add_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &AbsorbShieldEffect::OnFigureChanged));
    // The event tells of later changes only, so the present figure is taken by hand, and before
    // the shell below is scaled to it.
    OnFigureChanged();
    TimeLeft = Duration;
    CapacityLeft = Capacity;
    Ref<NuvroEngine::GameObject> shell;
    if (ShellPrefab != nullptr)
        shell = Game::Core::ObjectPool::SpawnPrefab(ShellPrefab, NuvroEngine::Vector3{}, true);
    else if (ShellName != nullptr && ShellName->Length() > 0)
        shell = Game::Core::ObjectPool::Spawn(ShellName, NuvroEngine::Vector3{}, true);
    // The absorbing is already set up, so a missing shell or ShieldVisual leaves a shield that
    // works unseen.
    if (shell == nullptr)
        return;
    Shell = shell->GetComponent<ShieldVisual>();
    if (Shell == nullptr)
        return;
    if (Figure != nullptr)
        shell->transform()->set_localScale(Figure->transform()->localScale());
    UpdateShellScale();
}

// Scales between kMinShellScale and 1 by the share of time left: 2 of 4 seconds left gives 0.8 +
// 0.2 * 0.5 = 0.9. The duration test keeps the division from a zero.
void AbsorbShieldEffect::UpdateShellScale()
{
    if (!NuvroEngine::Object::op_Implicit(Shell.Get()) || !NuvroEngine::Object::op_Implicit(Shell->ShellTransform.Get()) || !(Duration > 0.0f))
        return;
    const float share = TimeLeft / Duration;
    const NuvroEngine::Vector3 low = kMinShellScale;
    Shell->ShellTransform->set_localScale(
        NuvroEngine::Vector3{low.x + (1.0f - low.x) * share, low.y + (1.0f - low.y) * share, low.z + (1.0f - low.z) * share});
}

void AbsorbShieldEffect::OnTick()
{
    // Once the time is used up this also stops a second expiry. A shield made with no positive
    // duration never runs out by time, just by wear.
    if (TargetStats == nullptr || IsBattlePaused() || !(TimeLeft > 0.0f))
        return;
    const float before = TimeLeft;
    TimeLeft -= DeltaTime();
    UpdateShellScale();
    if (TimeLeft > 0.0f)
        return;
    ExpireFrom(TimeLeft, before, SeedRoutine);
}

// A source that is no ability is stopped. An ability's hit with no attacker passes whatever its
// extra, as there is no user to check; with an attacker it needs both the piercing extra and the
// unlocked ability.
bool AbsorbShieldEffect::Passes(const Ref<DamageInfo>& damage) const
{
    const Ref<Game::Abilities::AbilityDefinition> definition(dynamic_cast<Game::Abilities::AbilityDefinition*>(damage->source.Get()));
    if (definition == nullptr)
        return false;
    if (damage->attacker == nullptr)
        return true;
    const Ref<Game::Abilities::AbilityExtra>& extra = definition->Extra();
    return extra != nullptr && extra->Kind == kPiercingExtraKind &&
           Game::Figures::FigureInstance::AddAbilityCheck(damage->attacker, definition, Game::Battle::BattleTuning::Current().AbilityCatalog());
}

void AbsorbShieldEffect::OnDamageIncoming(Ref<DamageInfo> damage)
{
    if (damage == nullptr || IsEnded)
        return;
    // Taken before the amount may be zeroed below, and for passing hits too. A hit of 30 with a
    // critical bonus of 500 takes a capacity of 100 to 70.
    CapacityLeft -= static_cast<float>(damage->amount);
    if (!Passes(damage))
    {
        damage->amount = 0;
        damage->criticalBonus = 0;
        damage->typeBonus = 0;
        damage->dodged = false;
    }
    // Tested after the swallowing, so the hit that breaks the shield does no damage either: at 20
    // left a hit of 40 is still zeroed, then the shield ends at -20.
    if (!(CapacityLeft > 0.0f))
        End();
}

void AbsorbShieldEffect::OnReapply()
{
    TimeLeft = Duration;
    CapacityLeft = Capacity;
    // The share is 1 again, so the running shell returns to full size now and not at the next
    // tick.
    UpdateShellScale();
}

void AbsorbShieldEffect::OnExpire()
{
    // A heal of 0 makes no HealInfo, so such a shield ends without a heal being applied.
    if (HealOnExpiry > 0 && TargetStats != nullptr)
        FigureBattleTerms::ApplyHeal(*TargetStats.Get(), ScriptRuntime::New<HealInfo>(TargetStats, TargetStats, HealOnExpiry));
    End();
}

void AbsorbShieldEffect::OnDeactivate()
{
    StopRoutine(SeedRoutine);
    Side->remove_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &AbsorbShieldEffect::OnFigureChanged));
    // Needs TargetStats as it was when the handler was added, so nothing before this may clear it.
    Bind(false);
    if (NuvroEngine::Object::op_Implicit(Shell.Get()))
        Shell->Finish();
    // With the reference gone, UpdateShellScale can no longer change a shell that has been
    // finished.
    Shell = nullptr;
    Figure = nullptr;
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::AbsorbShieldEffect, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "AbsorbShieldEffect")
{
    using Game::AbilityEffects::AbsorbShieldEffect;
    c.Field("ShellName", &AbsorbShieldEffect::ShellName);
    c.Field("ShellPrefab", &AbsorbShieldEffect::ShellPrefab);
    c.Field("Side", &AbsorbShieldEffect::Side);
    c.Field("Figure", &AbsorbShieldEffect::Figure);
    c.Field("TargetStats", &AbsorbShieldEffect::TargetStats);
    c.Field("Duration", &AbsorbShieldEffect::Duration);
    c.Field("HealOnExpiry", &AbsorbShieldEffect::HealOnExpiry);
    c.Field("Capacity", &AbsorbShieldEffect::Capacity);
    c.Field("TimeLeft", &AbsorbShieldEffect::TimeLeft);
    c.Field("CapacityLeft", &AbsorbShieldEffect::CapacityLeft);
    c.Field("Shell", &AbsorbShieldEffect::Shell);
    c.Field("SeedRoutine", &AbsorbShieldEffect::SeedRoutine);
    c.Method("OnFigureChanged", &AbsorbShieldEffect::OnFigureChanged);
    c.Method("OnDamageIncoming", &AbsorbShieldEffect::OnDamageIncoming);
    c.Method("UpdateShellScale", &AbsorbShieldEffect::UpdateShellScale);
}
