/*
 * Keeps a figure in a stance that dodges most incoming hits and turns away negative effects until
 * its time runs out, another ability finishes, or a hit gets through. OnApply hooks the handlers
 * to the stats, the side, the figure and the side view, and both OnDeactivate and OnEnded unhook
 * them. A hit passes OnDamageIncoming first, which may mark it as dodged, and OnDamageTaken then
 * reacts only to those that were not. Damage from an ability ends the stance directly, other
 * damage through RunBreakOut, a coroutine that plays a closing animation first. BreakOutRunning
 * stops the timer and further break-outs while that routine is at work.
 */
#include "Game/AbilityEffects/EvasiveStanceEffect.h"

#include <cstring>
#include <string>

#include "Game/AbilityEffects/AbilityBarStatusEffects.h"
#include "Game/Battle/BattleHitPresenter.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Platform/ScriptRuntime/ScriptMetadata.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Debug.h"

namespace Game::AbilityEffects
{
using ScriptRuntime::Ref;
using Game::Abilities::AbilityDefinition;
using Game::Abilities::StatusEffect;
using Game::Battle::DamageInfo;

namespace
{
void LogStance(const std::string& text)
{
    NuvroEngine::Debug::Log(System::String::New(text));
}
} // namespace

// Figure is not set here: OnApply takes it from the side, so it is the figure standing there when
// the stance starts.
void EvasiveStanceEffect::ctor(Ref<Stats> targetStats, Ref<Game::Battle::ActionManager> side, Ref<Game::Battle::BattleCamera> sideView, int32_t abilityId,
                               Ref<ScriptRuntime::Object> owner, float duration)
{
    StatusEffect::ctor(std::move(owner));
    TargetStats = std::move(targetStats);
    Side = std::move(side);
    SideView = std::move(sideView);
    AbilityId = abilityId;
    Duration = duration;
}

// Goes by the name of the object's runtime class, so a class derived from an accepted one does not
// pass unless its own name is listed.
bool EvasiveStanceEffect::IsAccepted(const StatusEffect& effect)
{
    const ScriptRuntime::Class* klass = ScriptRuntime::GetObjectClass(&effect);
    if (klass == nullptr)
        return false;
    for (const char* accepted : kAcceptedClasses)
        if (klass->name == accepted)
            return true;
    return false;
}

void EvasiveStanceEffect::Subscribe(bool subscribe)
{
    // Makes repeated calls harmless. OnDeactivate and OnEnded both unsubscribe, and the second
    // call returns here.
    if (subscribe == m_Subscribed)
        return;
    m_Subscribed = subscribe;
    const Stats::DamageHandler incoming(this, &EvasiveStanceEffect::OnDamageIncoming);
    const Stats::DamageHandler taken(this, &EvasiveStanceEffect::OnDamageTaken);
    const Stats::StatusEffectHandler added(this, &EvasiveStanceEffect::OnStatusEffectAdded);
    const Game::Battle::BattleFigure::StateEvent::Handler figureState(this, &EvasiveStanceEffect::OnFigureStatePlayed);
    const Game::Battle::BattleCamera::StateEvent::Handler viewState(this, &EvasiveStanceEffect::OnSideViewStatePlayed);
    const Game::Battle::ActionManager::AbilityEvent::Handler started(this, &EvasiveStanceEffect::OnAbilityStarted);
    const Game::Battle::ActionManager::AbilityEvent::Handler finished(this, &EvasiveStanceEffect::OnAbilityFinished);
    // Each source is checked by itself, so a missing side view, for instance, does not keep the
    // other hooks from being added or removed.
    if (TargetStats != nullptr)
    {
        if (subscribe)
        {
            TargetStats->add_DamageIncoming(incoming);
            TargetStats->add_DamageTaken(taken);
            TargetStats->add_StatusEffectAdded(added);
        }
        else
        {
            TargetStats->remove_DamageIncoming(incoming);
            TargetStats->remove_DamageTaken(taken);
            TargetStats->remove_StatusEffectAdded(added);
        }
    }
    if (NuvroEngine::Object::op_Implicit(Side.Get()))
    {
        if (subscribe)
        {
            Side->add_StatusEffectAdded(added);
            Side->add_AbilityExecuting(started);
            Side->add_AbilityExecuted(finished);
        }
        else
        {
            Side->remove_StatusEffectAdded(added);
            Side->remove_AbilityExecuting(started);
            Side->remove_AbilityExecuted(finished);
        }
    }
    // Uses the figure stored at the start and not the side's current one, so removal reaches the
    // same object that was hooked even after a swap.
    if (NuvroEngine::Object::op_Implicit(Figure.Get()))
    {
        if (subscribe)
            Figure->add_StatePlayed(figureState);
        else
            Figure->remove_StatePlayed(figureState);
    }
    if (NuvroEngine::Object::op_Implicit(SideView.Get()))
    {
        if (subscribe)
            SideView->add_CameraStatePlayed(viewState);
        else
            SideView->remove_CameraStatePlayed(viewState);
    }
}

void EvasiveStanceEffect::OnApply()
{
    LogStance(kStartLog);
    TimeLeft = Duration;
    BreakOutRunning = false;
    StanceActive = true;
    // Must come before Subscribe, which hooks whatever Figure holds at that moment.
    Figure = Side != nullptr ? Side->Figure() : nullptr;
    Subscribe(true);
    if (Side != nullptr)
        if (const Ref<Game::Abilities::AbilityBar> bar = Side->FindMarkerById(AbilityId); NuvroEngine::Object::op_Implicit(bar.Get()))
            bar->SetUsable(false);
}

void EvasiveStanceEffect::OnTick()
{
    // During a break-out the coroutine ends the stance, so the timer must not end it earlier and
    // cut the animation short.
    if (IsBattlePaused() || BreakOutRunning)
        return;
    CountDown(TimeLeft, SeedRoutine);
}

// Runs before the damage is applied and changes the shared DamageInfo, which OnDamageTaken reads
// later.
void EvasiveStanceEffect::OnDamageIncoming(Ref<DamageInfo> damage)
{
    if (damage == nullptr)
        return;
    const auto* definition = dynamic_cast<const AbilityDefinition*>(damage->source.Get());
    // An ability with this target scope is not dodged. Damage whose source is no ability gives a
    // null definition and goes on to the next test.
    if (definition != nullptr && definition->TargetScope() == 2)
        return;
    // Damage the figure does to itself and counters are left as they are; any other hit is marked
    // as a miss.
    if (damage->attacker.Get() != TargetStats.Get() && !damage->IsCounter())
    {
        damage->dodged = true;
        damage->forcedMiss = true;
    }
}

// Reacts only to hits that really cost something: a dodged hit or an amount of 0 leaves the stance
// standing.
void EvasiveStanceEffect::OnDamageTaken(Ref<DamageInfo> damage)
{
    if (damage == nullptr || damage->dodged || damage->amount <= 0 || IsEnded || BreakOutRunning)
        return;
    // An ability ends the stance at once. Any other source, such as a hit of 30 with no ability
    // behind it, starts the break-out and pauses the battle for it.
    if (dynamic_cast<const AbilityDefinition*>(damage->source.Get()) != nullptr)
        End();
    else
        BreakOut(true);
}

void EvasiveStanceEffect::OnStatusEffectAdded(Ref<StatusEffect> effect)
{
    // Polarity 2 marks a negative effect. Positive ones and the accepted classes stay.
    if (effect == nullptr || effect->Polarity() != 2 || IsAccepted(*effect.Get()))
        return;
    effect->End();
    Ref<Game::Battle::BattleHitPresenter> presenter = Game::Battle::BattleHitPresenter::Instance();
    // The text goes over the side's present figure, which after a swap need not be the one stored
    // in Figure.
    const Ref<Game::Battle::BattleFigure>& figure = Side->Figure();
    if (presenter != nullptr && NuvroEngine::Object::op_Implicit(figure.Get()))
        presenter->ShowText(System::String::New(kRefusedText), figure, false);
}

// Follows each state the figure plays with the stance's variant of it, whose name is the prefix
// put before the state's own name.
void EvasiveStanceEffect::OnFigureStatePlayed(Ref<System::String> state)
{
    if (state == nullptr || !NuvroEngine::Object::op_Implicit(Figure.Get()) || !NuvroEngine::Object::op_Implicit(Figure->m_Animator.Get()))
        return;
    Figure->PlayState(System::String::New(std::string(kVariantPrefix) + state->ToUtf8()), false, 0.0f);
}

// Does the same for the side view, so the camera's animation keeps to the stance's variants as
// well.
void EvasiveStanceEffect::OnSideViewStatePlayed(Ref<System::String> state)
{
    if (state == nullptr || !NuvroEngine::Object::op_Implicit(SideView.Get()) || !NuvroEngine::Object::op_Implicit(SideView->m_Animator.Get()))
        return;
    SideView->PlayState(System::String::New(std::string(kVariantPrefix) + state->ToUtf8()), false, 0.0f);
}

// True only if this figure, on this side, uses an ability other than the stance's own and that
// ability is not staged. A null ability gives false before anything is read from it.
bool EvasiveStanceEffect::ConcernsOtherAbility(const Ref<Game::Battle::ActionManager>& side, const Ref<Stats>& user, const Ref<AbilityDefinition>& ability) const
{
    return ability != nullptr && user.Get() == TargetStats.Get() && side.Get() == Side.Get() && ability->Id() != AbilityId && !ability->IsStaged();
}

// Only lowers the flag. The stance itself lasts until OnAbilityFinished, so its hooks still work
// while the other ability runs.
void EvasiveStanceEffect::OnAbilityStarted(Ref<Game::Battle::ActionManager> side, Ref<Stats> user, Ref<AbilityDefinition> ability)
{
    if (ConcernsOtherAbility(side, user, ability))
        StanceActive = false;
}

void EvasiveStanceEffect::OnAbilityFinished(Ref<Game::Battle::ActionManager> side, Ref<Stats> user, Ref<AbilityDefinition> ability)
{
    const std::string name = ability != nullptr ? System::String::Utf8Of(ability->DisplayName()) : std::string();
    // Logged for every finished ability, also those that do not concern the stance; a null ability
    // leaves the name empty.
    LogStance(kAbilityFinishedLog + name);
    if (!ConcernsOtherAbility(side, user, ability))
        return;
    LogStance(kAbilityEndsLog + name);
    End();
}

// Does nothing if a break-out is already running or the stance has ended. The side must be live
// because it runs the coroutine.
void EvasiveStanceEffect::BreakOut(bool pauseBattle)
{
    if (BreakOutRunning || IsEnded || !NuvroEngine::Object::op_Implicit(Side.Get()))
        return;
    // Set before the coroutine starts, so another hit in the same frame cannot start a second one.
    BreakOutRunning = true;
    Side->StartCoroutine(RunBreakOut(pauseBattle));
}

ScriptRuntime::IEnumerator EvasiveStanceEffect::RunBreakOut(bool pauseBattle)
{
    // Held for the whole routine: the stance may be let go of by its holders meanwhile.
    const Ref<EvasiveStanceEffect> self(this);
    // Kept in a local, so the pause and the resume go to the same battle even if the instance
    // changes in between.
    const Ref<Game::Battle::BattleManager> battle = Game::Battle::BattleManager::Instance();
    if (pauseBattle && battle != nullptr)
        battle->Pause(true);
    StanceActive = false;
    // Gives up one frame before the closing state is played.
    co_yield nullptr;
    const Ref<System::String> state = System::String::New(kBreakOutState);
    const bool figureLive = NuvroEngine::Object::op_Implicit(Figure.Get()) && NuvroEngine::Object::op_Implicit(Figure->m_Animator.Get());
    bool played = false;
    // Stays false without a live figure and animator, or if the state could not be played; the
    // wait below is then skipped.
    if (figureLive)
        played = Figure->PlayState(state, false, 0.0f);
    if (NuvroEngine::Object::op_Implicit(SideView.Get()) && NuvroEngine::Object::op_Implicit(SideView->m_Animator.Get()))
        SideView->PlayState(state, false, 0.0f);
    // Lets the animator take up the new state first. Asked at once, it could still report the old
    // one and the wait would end too early.
    co_yield nullptr;
    // The frame budget bounds the wait, so a state that is never left cannot keep the battle
    // paused for good.
    for (int32_t frame = 0; played && frame < kBreakOutFrameBudget; ++frame)
    {
        // Checked again on every frame, as the figure can go away between two of them. OnEnded
        // also clears Figure, and leaving the loop by break still reaches the resume.
        if (!NuvroEngine::Object::op_Implicit(Figure.Get()) || !NuvroEngine::Object::op_Implicit(Figure->m_Animator.Get()) ||
            !Game::Core::AnimatorHelper::IsInState(Figure->m_Animator, state))
            break;
        co_yield nullptr;
    }
    // Same condition as the pause above, so a break-out that did not pause the battle does not
    // resume it either.
    if (pauseBattle && battle != nullptr)
        battle->Resume();
    End();
}

// Needs Side and the other references still in place; OnEnded clears them afterwards.
void EvasiveStanceEffect::OnDeactivate()
{
    StopRoutine(SeedRoutine);
    LogStance(kEndLog);
    Subscribe(false);
    if (NuvroEngine::Object::op_Implicit(Side.Get()))
        if (const Ref<Game::Abilities::AbilityBar> bar = Side->FindMarkerById(AbilityId);
            NuvroEngine::Object::op_Implicit(bar.Get()) && !AbilitySealEffect::HoldsBar(bar))
            bar->SetUsable(true);
    StanceActive = false;
}

void EvasiveStanceEffect::OnEnded()
{
    // Has to come before the references are cleared, because unhooking works through them.
    Subscribe(false);
    // Dropping the references keeps an ended stance from holding on to the battle's objects.
    TargetStats = nullptr;
    Side = nullptr;
    SideView = nullptr;
    Figure = nullptr;
}
} // namespace Game::AbilityEffects

// Lists the state and handlers by name; m_Subscribed, which only tracks the hooks, is not among
// them.
NUVRO_SCRIPT_CLASS(Game::AbilityEffects::EvasiveStanceEffect, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "EvasiveStanceEffect")
{
    using Game::AbilityEffects::EvasiveStanceEffect;
    c.Field("TargetStats", &EvasiveStanceEffect::TargetStats);
    c.Field("Side", &EvasiveStanceEffect::Side);
    c.Field("SideView", &EvasiveStanceEffect::SideView);
    c.Field("Figure", &EvasiveStanceEffect::Figure);
    c.Field("AbilityId", &EvasiveStanceEffect::AbilityId);
    c.Field("Duration", &EvasiveStanceEffect::Duration);
    c.Field("TimeLeft", &EvasiveStanceEffect::TimeLeft);
    c.Field("BreakOutRunning", &EvasiveStanceEffect::BreakOutRunning);
    c.Field("StanceActive", &EvasiveStanceEffect::StanceActive);
    c.Field("SeedRoutine", &EvasiveStanceEffect::SeedRoutine);
    c.Method("BreakOut", &EvasiveStanceEffect::BreakOut);
    c.Method("ClearTimeLeft", &EvasiveStanceEffect::ClearTimeLeft);
    c.Method("OnDamageIncoming", &EvasiveStanceEffect::OnDamageIncoming);
    c.Method("OnDamageTaken", &EvasiveStanceEffect::OnDamageTaken);
    c.Method("OnStatusEffectAdded", &EvasiveStanceEffect::OnStatusEffectAdded);
    c.Method("OnFigureStatePlayed", &EvasiveStanceEffect::OnFigureStatePlayed);
    c.Method("OnSideViewStatePlayed", &EvasiveStanceEffect::OnSideViewStatePlayed);
    c.Method("OnAbilityStarted", &EvasiveStanceEffect::OnAbilityStarted);
    c.Method("OnAbilityFinished", &EvasiveStanceEffect::OnAbilityFinished);
}
