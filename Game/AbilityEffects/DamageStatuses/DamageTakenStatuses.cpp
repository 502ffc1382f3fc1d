/*
 * Changes the amount of hits on their way to a figure, either for a side's whole team or for the
 * one figure the side has in battle. Both statuses attach a handler to DamageIncoming when
 * applied, rewrite the hit there, count their time down in ticks and detach again when
 * deactivated. The team is chosen once, in the constructor, while the single target is exchanged
 * whenever the side's figure changes.
 */
#include "Game/AbilityEffects/DamageStatuses/DamageTakenStatuses.h"

#include <cmath>
#include <string>

#include "Game/AbilityEffects/PooledAura.h"
#include "Game/Battle/BattleHitPresenter.h"
#include "Game/Core/Localization/LocalizationService.h"
#include "Game/Core/Services/ObjectPool.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using Game::Battle::HitResult;
using HitHandler = Game::Figures::FigureInstance::DamageHandler;

// Rounds up, so a fraction counts against the figure that is hit: 1.5 times 3 is 4.5 and gives 5,
// and 0.5 times 3 gives 2.
int32_t DamageTakenScaling::ScaledBase(float multiplier, int32_t base)
{
    // The range checks that follow are written as negations so that a NaN fails the first one and
    // ends as 0, instead of reaching the cast, which is undefined for it.
    const double scaled = std::ceil(static_cast<double>(multiplier) * static_cast<double>(base));
    // A product beyond the int range keeps to its edge rather than wrapping.
    if (!(scaled < 2147483647.0))
        return scaled > 0.0 ? 2147483647 : 0;
    if (!(scaled > -2147483648.0))
        return -2147483647 - 1;
    // Both edges are dealt with by now, so the value fits and the cast is defined.
    return static_cast<int32_t>(scaled);
}

void DamageTakenScaling::ShowCaption(const Ref<Game::Battle::BattleFigure>& figure, const char* key)
{
    // Without a figure there is nothing to show the text on. The scaling does not depend on the
    // caption, so leaving quietly is enough.
    if (!NuvroEngine::Object::op_Implicit(figure.Get()))
        return;
    Ref<Game::Battle::BattleHitPresenter> presenter = Game::Battle::BattleHitPresenter::Instance();
    if (presenter != nullptr)
        presenter->ShowText(System::String::New(Game::Core::LocalizationService::GetText(key)), figure, false);
}

void TeamDamageTakenStatus::ctor(Ref<Game::Battle::ActionManager> battler, Ref<System::String> lowVisualPath, Ref<System::String> highVisualPath,
                                 Ref<ScriptRuntime::Object> owner, float duration, float multiplier)
{
    Battler = std::move(battler);
    LowVisualPath = std::move(lowVisualPath);
    HighVisualPath = std::move(highVisualPath);
    Duration = duration;
    Multiplier = multiplier;
    // Starts as an empty list, because Subscribe and OnApply walk Team without a null check.
    // Without a battle, or with a battler of neither side, the status then simply scales nothing.
    Team = ScriptRuntime::New<TeamList>();
    if (Ref<Game::Battle::BattleManager> battle = Game::Battle::BattleManager::Instance())
    {
        if (Battler.Get() == battle->FirstSideActions().Get() && battle->FirstTeam() != nullptr)
            Team = battle->FirstTeam();
        else if (Battler.Get() == battle->SecondSideActions().Get() && battle->SecondTeam() != nullptr)
            Team = battle->SecondTeam();
    }
    StatusEffect::ctor(std::move(owner));
}

// Detaching walks Team again, so the list has to hold the same figures as when the handlers were
// attached.
void TeamDamageTakenStatus::Subscribe(bool add)
{
    for (const Ref<Game::Figures::FigureStats>& figure : *Team.Get())
    {
        if (figure == nullptr)
            continue;
        // A handler built anew still matches the attached one, since it names the same object and
        // method; none has to be stored.
        const HitHandler handler(this, &TeamDamageTakenStatus::OnIncomingHit);
        if (add)
            figure->add_DamageIncoming(handler);
        else
            figure->remove_DamageIncoming(handler);
    }
}

void TeamDamageTakenStatus::OnApply()
{
    // Kept for the end of the status, where the battle runs the fading of the visual.
    Battle = Game::Battle::BattleManager::Instance();
    for (const Ref<Game::Figures::FigureStats>& figure : *Team.Get())
        if (figure != nullptr && figure->Definition != nullptr && figure->Definition->Name != nullptr)
            NuvroEngine::Debug::Log(System::String::New(figure->Definition->Name->ToUtf8() + kScaledLogText));
    Subscribe(true);
    Remaining = Duration;
    // A multiplier of exactly 1 counts as raised damage for the look and the caption, although it
    // changes no whole amount.
    const bool more = Multiplier >= 1.0f;
    Ref<System::String> path = more ? HighVisualPath : LowVisualPath;
    if (path == nullptr || path->Length() == 0)
        path = System::String::New(kDefaultVisualPath);
    const Ref<Game::Battle::BattleFigure>& figure = Battler->Figure();
    const bool hasFigure = NuvroEngine::Object::op_Implicit(figure.Get());
    // Without a figure the visual appears at the origin and keeps its own scale.
    Visual = Game::Core::ObjectPool::Spawn(path, hasFigure ? figure->transform()->position() : NuvroEngine::Vector3{}, true);
    if (Visual != nullptr && hasFigure)
        Visual->transform()->set_localScale(figure->transform()->localScale());
    DamageTakenScaling::ShowCaption(figure, more ? DamageTakenScaling::kMoreDamageKey : DamageTakenScaling::kLessDamageKey);
}

void TeamDamageTakenStatus::OnTick()
{
    // A negative duration never counts down, so the status lasts until something else ends it; 0
    // does count down.
    if (Duration >= 0.0f)
        CountDown(Remaining, ExpiryRun);
}

void TeamDamageTakenStatus::OnIncomingHit(Ref<HitResult> hit)
{
    // Several statuses on one figure work one after another on the same hit, and each rounds up.
    // Two of 1.5 turn 3 into 5 and then into 8, where a single factor of 2.25 would give 7.
    if (hit != nullptr)
        hit->amount = DamageTakenScaling::ScaledBase(Multiplier, hit->amount);
}

void TeamDamageTakenStatus::OnDeactivate()
{
    StopRoutine(ExpiryRun);
    Subscribe(false);
    // The visual's particles die out quickly before it goes back to the pool.
    if (NuvroEngine::Object::op_Implicit(Visual.Get()))
    {
        // The fade takes several frames and the status is ending, so the battle runs it. Without a
        // living battle the visual goes straight back to the pool.
        if (Battle != nullptr && NuvroEngine::Object::op_Implicit(Battle.Get()))
            Battle->StartCoroutine(PooledAura::FadeAndRelease(Visual));
        else
            Game::Core::ObjectPool::Release(Visual);
    }
    // Forgotten here, so a second deactivation finds no visual to release again.
    Visual = nullptr;
    Battle = nullptr;
}

void DamageTakenStatus::ctor(Ref<Game::Battle::ActionManager> battler, Ref<ScriptRuntime::Object> owner, float duration, float multiplier)
{
    Battler = std::move(battler);
    Duration = duration;
    Multiplier = multiplier;
    // Reads the member, as the parameter was emptied by the move above. The battler must not be
    // null here, whereas its figure may be missing.
    const Ref<Game::Battle::BattleFigure>& figure = Battler->Figure();
    Target = NuvroEngine::Object::op_Implicit(figure.Get()) ? figure->Stats() : nullptr;
    StatusEffect::ctor(std::move(owner));
}

void DamageTakenStatus::Listen(bool add)
{
    // A side may be without a figure for a while, so a missing target is normal and there is
    // nothing to attach or detach.
    if (Target == nullptr)
        return;
    const HitHandler handler(this, &DamageTakenStatus::OnIncomingHit);
    if (add)
        Target->add_DamageIncoming(handler);
    else
        Target->remove_DamageIncoming(handler);
}

void DamageTakenStatus::OnApply()
{
    Listen(true);
    Battler->add_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &DamageTakenStatus::Retarget));
    Remaining = Duration;
    DamageTakenScaling::ShowCaption(Battler->Figure(), DamageTakenScaling::kMoreDamageKey);
}

void DamageTakenStatus::OnTick()
{
    if (Duration >= 0.0f)
        CountDown(Remaining, ExpiryRun);
}

void DamageTakenStatus::OnIncomingHit(Ref<HitResult> hit)
{
    if (hit != nullptr)
        hit->amount = DamageTakenScaling::ScaledBase(Multiplier, hit->amount);
}

void DamageTakenStatus::Retarget()
{
    // Must come before Target is replaced: afterwards the old figure is no longer known and would
    // keep the handler.
    Listen(false);
    const Ref<Game::Battle::BattleFigure>& figure = Battler->Figure();
    Target = NuvroEngine::Object::op_Implicit(figure.Get()) ? figure->Stats() : nullptr;
    Listen(true);
}

void DamageTakenStatus::OnDeactivate()
{
    StopRoutine(ExpiryRun);
    Listen(false);
    // Without this a later change of figure would call Retarget and attach the ended status to the
    // new one.
    Battler->remove_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &DamageTakenStatus::Retarget));
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::TeamDamageTakenStatus, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "TeamDamageTakenStatus")
{
    using Game::AbilityEffects::TeamDamageTakenStatus;
    c.Field("Battler", &TeamDamageTakenStatus::Battler);
    c.Field("Duration", &TeamDamageTakenStatus::Duration);
    c.Field("Multiplier", &TeamDamageTakenStatus::Multiplier);
    c.Field("LowVisualPath", &TeamDamageTakenStatus::LowVisualPath);
    c.Field("HighVisualPath", &TeamDamageTakenStatus::HighVisualPath);
    c.Field("Battle", &TeamDamageTakenStatus::Battle);
    c.Field("Visual", &TeamDamageTakenStatus::Visual);
    c.Field("Remaining", &TeamDamageTakenStatus::Remaining);
    c.Field("Team", &TeamDamageTakenStatus::Team);
    c.Field("ExpiryRun", &TeamDamageTakenStatus::ExpiryRun);
    c.Method("get_Multiplier", &TeamDamageTakenStatus::get_Multiplier);
    c.Method("OnIncomingHit", &TeamDamageTakenStatus::OnIncomingHit);
}

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::DamageTakenStatus, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "DamageTakenStatus")
{
    using Game::AbilityEffects::DamageTakenStatus;
    c.Field("Battler", &DamageTakenStatus::Battler);
    c.Field("Duration", &DamageTakenStatus::Duration);
    c.Field("Multiplier", &DamageTakenStatus::Multiplier);
    c.Field("Remaining", &DamageTakenStatus::Remaining);
    c.Field("Target", &DamageTakenStatus::Target);
    c.Field("ExpiryRun", &DamageTakenStatus::ExpiryRun);
    c.Method("OnIncomingHit", &DamageTakenStatus::OnIncomingHit);
    c.Method("Retarget", &DamageTakenStatus::Retarget);
}
