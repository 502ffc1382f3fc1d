/*
 * Runs a guard that turns hits on its figure into one counter-strike. Events from the stats, the
 * side and the battle drive it: an incoming hit is softened and partly saved, a landed hit marks a
 * strike as pending, and the next unpaused tick starts it. A defeating hit starts the strike
 * directly, because the guard is torn down before another tick. The strike is a coroutine on the
 * battle manager that keeps the guard alive, pauses the battle, waits for the animations, deals
 * the saved damage and then expires the guard. Early ends go through the same shared expiry.
 */
#include "Game/AbilityEffects/RevengeGuardEffect.h"

#include <algorithm>
#include <string>

#include "Game/Abilities/AmountRounding.h"
#include "Game/AbilityEffects/AbilityBarStatusEffects.h"
#include "Game/AbilityEffects/AbilityBehaviour.h"
#include "Game/AbilityEffects/ControlStatuses.h"
#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/AbilityEffects/UnavailableEffect.h"
#include "Game/Battle/Tuning/BattleTuning.h"
#include "Game/Core/Helpers/AnimatorHelper.h"
#include "Game/Online/OnlineSession.h"
#include "Game/Toolkits/Tween/TweenHost.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::AbilityEffects
{
using Game::Abilities::AbilityDefinition;
using Game::Abilities::StatusEffect;
using Game::Battle::ActionManager;
using Game::Battle::BattleFigure;
using Game::Battle::BattleManager;
using Game::Battle::DamageInfo;
using Stats = Game::Figures::FigureStats;
using ScriptRuntime::Ref;

namespace
{
constexpr int32_t kGuardStatusKind = 24;

// Asks the engine's own conversion rather than comparing with null, since a reference can still be
// set after its object has gone with the scene.
bool IsLiveObject(NuvroEngine::Object* object)
{
    return NuvroEngine::Object::op_Implicit(object);
}

// Plays the state on a figure that has an animator to play it with.
void PlayOnFigure(const Ref<BattleFigure>& figure, const Ref<System::String>& state, bool announce)
{
    if (figure != nullptr && state != nullptr && IsLiveObject(figure->m_Animator.Get()))
        figure->PlayState(state, announce, 0.0f);
}

// Whether the effect ends a guard early: a stun or an unavailability.
bool EndsGuard(const StatusEffect* effect)
{
    // A null effect fails both casts, so it ends nothing.
    return dynamic_cast<const FreezeStatus*>(effect) != nullptr || dynamic_cast<const UnavailableEffect*>(effect) != nullptr;
}
} // namespace

void RevengeGuardEffect::ctor(Ref<Stats> targetStats, Ref<ActionManager> side, Ref<Game::Battle::BattleCamera> sideView, int32_t abilityId,
                              Ref<System::String> strikeState, Ref<ScriptRuntime::Object> owner, float duration, float savedShare, float damageReduction)
{
    StatusEffect::ctor(std::move(owner));
    TargetStats = std::move(targetStats);
    Side = std::move(side);
    SideView = std::move(sideView);
    AbilityId = abilityId;
    StrikeState = std::move(strikeState);
    Duration = duration;
    SavedShare = savedShare;
    DamageReduction = damageReduction;
}

// Looked up anew on each call, because the side's current figure can change or be destroyed while
// the guard lasts; callers must expect null.
Ref<BattleFigure> RevengeGuardEffect::SideFigure() const
{
    if (!IsLiveObject(Side.Get()) || !IsLiveObject(Side->Figure().Get()))
        return nullptr;
    return Side->Figure();
}

// Attaches or detaches every handler in one place, so that the two lists stay matched. A handler
// added here needs its removal in the other branch.
void RevengeGuardEffect::Subscribe(bool subscribe)
{
    // OnDeactivate and OnEnded both detach; the flag makes the second call do nothing and keeps a
    // handler from being attached twice.
    if (subscribe == m_Subscribed)
        return;
    m_Subscribed = subscribe;
    // The handlers are built afresh on each call, so a removal finds its counterpart by object and
    // method, not by a stored handler.
    const Stats::DamageHandler incoming(this, &RevengeGuardEffect::OnDamageIncoming);
    const Stats::DamageHandler taken(this, &RevengeGuardEffect::OnDamageTaken);
    const Stats::ChangedHandler lost(this, &RevengeGuardEffect::OnHealthLost);
    const Stats::StatusEffectHandler added(this, &RevengeGuardEffect::OnStatusEffectAdded);
    const ActionManager::AbilityEvent::Handler finished(this, &RevengeGuardEffect::OnAbilityFinished);
    const BattleManager::RecordEvent::Handler knockedOut(this, &RevengeGuardEffect::OnFigureKnockedOut);
    if (TargetStats != nullptr)
    {
        if (subscribe)
        {
            TargetStats->add_DamageIncoming(incoming);
            TargetStats->add_DamageTaken(taken);
            TargetStats->add_HealthLost(lost);
            TargetStats->add_StatusEffectAdded(added);
        }
        else
        {
            TargetStats->remove_DamageIncoming(incoming);
            TargetStats->remove_DamageTaken(taken);
            TargetStats->remove_HealthLost(lost);
            TargetStats->remove_StatusEffectAdded(added);
        }
    }
    // Added effects are watched on the side as well as on the figure, with the same handler, so a
    // stun put on either one ends the guard.
    if (IsLiveObject(Side.Get()))
    {
        if (subscribe)
        {
            Side->add_AbilityExecuted(finished);
            Side->add_StatusEffectAdded(added);
        }
        else
        {
            Side->remove_AbilityExecuted(finished);
            Side->remove_StatusEffectAdded(added);
        }
    }
    if (Ref<BattleManager> battle = BattleManager::Instance())
    {
        if (subscribe)
            battle->add_DefeatDue(knockedOut);
        else
            battle->remove_DefeatDue(knockedOut);
    }
}

void RevengeGuardEffect::OnApply()
{
    // The saved damage and the strike flags start from zero, so nothing from an earlier run of
    // this object reaches the next strike.
    TimeLeft = Duration;
    Expired = StrikePending = StrikeStarted = false;
    StoredDamage = 0;
    Subscribe(true);
    if (IsLiveObject(Side.Get()))
        if (const Ref<Game::Abilities::AbilityBar> bar = Side->FindMarkerById(AbilityId); IsLiveObject(bar.Get()))
            bar->SetUsable(false);
    const Ref<BattleFigure> figure = SideFigure();
    // Without a figure or a body material only the look is left out; the handlers are already
    // attached and the guard works as usual.
    if (figure == nullptr || figure->BodyMaterial() == nullptr)
        return;
    // Kept so that OnDeactivate can put it back after the fade; it has to be read before the guard
    // shader is set.
    SavedShader = figure->BodyMaterial()->shader();
    if (Ref<NuvroEngine::Shader> guard = NuvroEngine::Shader::Find(System::String::New(kGuardShader)))
        figure->BodyMaterial()->set_shader(guard.Get());
    // The amount is set to 0 first, so the look fades in from nothing to 1 over 0.3 seconds
    // whatever value the material held.
    AbilityBehaviour::SetEffectAmount(figure, kGuardProperty, 0.0f);
    Tweening::TweenHost::Manager()
        .To<float>([figure] { return AbilityBehaviour::EffectAmount(figure, kGuardProperty); },
                   [figure](float value) { AbilityBehaviour::SetEffectAmount(figure, kGuardProperty, value); }, 1.0f, kGuardTweenSeconds)
        ->SetId(kGuardTweenId);
}

void RevengeGuardEffect::OnDamageIncoming(Ref<DamageInfo> damage)
{
    if (damage == nullptr || damage->amount < 1)
        return;
    // The share is taken from the hit's total before the softening: with a share of 0.5 and a
    // reduction of 0.5, a hit of 40 saves 20 and deals 20. Swapping this with the next step would
    // save only 10. Several hits before the strike add up.
    StoredDamage += NuvroEngine::Mathf::RoundToInt(SavedShare * static_cast<float>(damage->GetTotal()));
    // Only the base amount is softened. A full reduction gives 0, which is raised to 1, so a
    // guarded hit still lands and can trigger the strike.
    damage->amount = std::max(1, NuvroEngine::Mathf::RoundToInt((1.0f - DamageReduction) * static_cast<float>(damage->amount)));
    // A guarded figure does not evade: a dodge already rolled for this hit is taken back.
    damage->dodged = false;
    const auto* definition = dynamic_cast<const AbilityDefinition*>(damage->source.Get());
    const bool stunningStatus = definition != nullptr && definition->get_ValueA() == 2 && definition->SecondaryStatusKind() == 1 && definition->StatusKind() == 1;
    if (!stunningStatus)
        damage->sourceKind = 1;
}

// Runs for a hit that has landed. It does not strike at once but leaves a mark for OnTick, so
// further hits in the same frame still add to the saved damage.
void RevengeGuardEffect::OnDamageTaken(Ref<DamageInfo> damage)
{
    if (StrikeStarted || damage == nullptr || damage->GetTotal() <= 0)
        return;
    // A figure the hit defeated strikes without the guard state first.
    if (TargetStats != nullptr && TargetStats->IsAlive() && IsLiveObject(Side.Get()))
    {
        // A further hit before the strike starts the guard state over, so the earlier routine must
        // be stopped or both would play it.
        if (GuardRoutine != nullptr)
            Side->StopCoroutine(GuardRoutine);
        GuardRoutine = nullptr;
        // Set before the start, because the routine clears it when it finishes. If it finished
        // within StartCoroutine, the check below keeps its dead handle from being stored after
        // PlayGuard has already cleared the field.
        m_GuardRunning = true;
        RoutineHandle started = Side->StartCoroutine(PlayGuard());
        if (m_GuardRunning)
            GuardRoutine = started;
    }
    StrikePending = true;
}

ScriptRuntime::IEnumerator RevengeGuardEffect::PlayGuard()
{
    // Keeps the effect alive while the routine is suspended, since it writes to members after the
    // wait.
    const Ref<RevengeGuardEffect> self(this);
    co_yield nullptr;
    PlayOnFigure(SideFigure(), System::String::New(kGuardState), false);
    m_GuardRunning = false;
    GuardRoutine = nullptr;
}

void RevengeGuardEffect::OnTick()
{
    if (IsBattlePaused() || Expired || Duration < 0.0f)
        return;
    // A pending strike goes before the countdown, so a guard whose time would run out in this very
    // frame still strikes.
    if (StrikePending)
    {
        StrikePending = false;
        StartStrike(false);
        return;
    }
    CountDown(TimeLeft, SeedRoutine);
}

void RevengeGuardEffect::OnFigureEvent(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    if (animationEvent == nullptr || animationEvent->stringParameter() == nullptr)
        return;
    // The event's name is the part before the first colon; a text without a colon is compared
    // whole, because find then returns npos and substr takes everything.
    const std::string text = animationEvent->stringParameter()->ToUtf8();
    if (text.substr(0, text.find(':')) == AbilityBehaviour::HitEvent)
        StrikeMoment = true;
}

// Acts only on a loss that leaves the figure dead. StrikeStarted is set from here on, so a later
// OnDamageTaken for the same hit cannot mark a second strike.
void RevengeGuardEffect::OnHealthLost()
{
    if (StrikeStarted || TargetStats == nullptr || TargetStats->IsAlive())
        return;
    // The defeat ends every effect on the figure before the hit is reported to it, so the
    // strike of a defeated figure starts here, without the guard state.
    StrikePending = false;
    StartStrike(true);
}

void RevengeGuardEffect::StartStrike(bool nextFrame)
{
    StrikeStarted = true;
    // Runs on the battle manager rather than the side, so the strike does not depend on the side's
    // own coroutines; Strike checks for itself whether the side is still there.
    if (Ref<BattleManager> battle = BattleManager::Instance())
        battle->StartCoroutine(Strike(Side, TargetStats, nextFrame));
}

// The strike from pause to resume. Side and source come in as parameters because OnEnded clears
// the members, which for a defeated figure happens before the first wait is over. StrikeState and
// StoredDamage are still read from the effect, so OnEnded must leave them alone.
ScriptRuntime::IEnumerator RevengeGuardEffect::Strike(Ref<ActionManager> side, Ref<Stats> source, bool nextFrame)
{
    // Held for the whole strike, with the side and the figure it strikes from: the guard
    // ends at the strike's close, or has ended already when its figure was defeated.
    const Ref<RevengeGuardEffect> self(this);
    const Ref<BattleManager> battle = BattleManager::Instance();
    const auto sideFigure = [&side]() -> Ref<BattleFigure> {
        if (!IsLiveObject(side.Get()) || !IsLiveObject(side->Figure().Get()))
            return nullptr;
        return side->Figure();
    };
    // Started from the hit itself, it lets the hit's own flow finish first.
    if (nextFrame)
        co_yield nullptr;
    // Another pause is waited out first, because the Resume at the end would otherwise lift a
    // pause that this strike did not set.
    while (battle->IsPaused())
        co_yield nullptr;
    // The side may have gone with its scene while the battle was paused: nothing strikes.
    if (!IsLiveObject(side.Get()) || source == nullptr)
        co_return;
    battle->Pause(true);
    // Online the critical and evasion rolls are drawn from the seed shared with the peer, so both
    // sides get the same strike. The state saved here goes back afterwards, so the other random
    // draws carry on where they were.
    const NuvroEngine::Random::State saved = NuvroEngine::Random::state();
    const bool online = IsOnlineBattle();
    if (online)
        if (Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance())
            NuvroEngine::Random::InitState(connection->SharedSeed());

    // Waits until PlayGuard has set the guard state. For a defeated figure the flag is down
    // already and the loop ends at once.
    for (int32_t frame = 0; m_GuardRunning && frame < kWaitFrameBudget; ++frame)
        co_yield nullptr;
    // One frame more, so the animator can enter the state before the loop below asks whether it is
    // in it.
    co_yield nullptr;
    const Ref<System::String> guardState = System::String::New(kGuardState);
    for (int32_t frame = 0; frame < kWaitFrameBudget; ++frame)
    {
        // The figure is looked up in each frame, since it may be gone after any wait; without a
        // figure or an animator there is nothing to wait for.
        const Ref<BattleFigure> figure = sideFigure();
        if (figure == nullptr || !IsLiveObject(figure->m_Animator.Get()) || !Game::Core::AnimatorHelper::IsInState(figure->m_Animator, guardState) ||
            !Game::Core::AnimatorHelper::IsPlaying(figure->m_Animator))
            break;
        co_yield nullptr;
    }

    // Picks the camera that plays along here, and further down the opponent on the other side.
    const bool firstSide = side.Get() == battle->FirstSideActions().Get();
    const Ref<BattleFigure> figure = sideFigure();
    if (figure != nullptr)
    {
        PlayOnFigure(figure, StrikeState, true);
        const Ref<Game::Battle::BattleCamera>& view = firstSide ? battle->m_FirstCamera : battle->m_SecondCamera;
        if (IsLiveObject(view.Get()))
            view->PlayState(StrikeState, true, 0.0f);
        const Ref<Game::Core::AnimatorHelper> events = figure->m_AnimatorHelper;
        if (IsLiveObject(events.Get()))
        {
            const Game::Core::AnimatorHelper::SoundEventHandler handler(this, &RevengeGuardEffect::OnFigureEvent);
            // Cleared before the handler is attached, so only a hit event of this animation ends
            // the wait. If none comes, the damage is dealt after 600 frames all the same.
            StrikeMoment = false;
            events->add_SoundEvent(handler);
            for (int32_t frame = 0; !StrikeMoment && frame < kWaitFrameBudget; ++frame)
                co_yield nullptr;
            // The helper may have been destroyed during the wait, so it is tested again before it
            // is used.
            if (IsLiveObject(events.Get()))
                events->remove_SoundEvent(handler);
        }
    }

    // Read only now, after the waits, so the strike falls on whoever is the opponent's current
    // figure at this moment.
    const Ref<BattleFigure>& opponent = firstSide ? battle->SecondFigure() : battle->FirstFigure();
    const Ref<Stats> receiver = IsLiveObject(opponent.Get()) ? opponent->Stats() : nullptr;
    if (receiver != nullptr)
        FigureBattleTerms::ApplyDamage(*receiver.Get(), StrikeRecord(source, GuardAbilityOf(sideFigure()), receiver));

    // Lets both cameras finish before the battle goes on, again for no more than the frame budget.
    for (int32_t frame = 0; frame < kWaitFrameBudget; ++frame)
    {
        const bool busy = (IsLiveObject(battle->m_FirstCamera.Get()) && battle->m_FirstCamera->IsBusy()) ||
                          (IsLiveObject(battle->m_SecondCamera.Get()) && battle->m_SecondCamera->IsBusy());
        if (!busy)
            break;
        co_yield nullptr;
    }
    // A strike that defeats its receiver hands over to the defeat handling, with the pause not
    // lifted here; otherwise the battle resumes.
    if (receiver != nullptr && FigureBattleTerms::IsDefeated(*receiver.Get()))
        battle->HandleDefeats();
    else
        battle->Resume();
    if (online)
        NuvroEngine::Random::set_state(saved);
    // The guard of a defeated figure has ended by now and must not expire a second time.
    if (!IsEnded)
        ExpireShared();
}

Ref<AbilityDefinition> RevengeGuardEffect::GuardAbilityOf(const Ref<BattleFigure>& figure)
{
    // Null when the figure, its stats or its ability list is missing, or when no ability fits;
    // StrikeRecord and OnExpire both cope with that.
    if (figure == nullptr || figure->Stats() == nullptr || figure->Stats()->Abilities() == nullptr)
        return nullptr;
    for (const Ref<AbilityDefinition>& ability : *figure->Stats()->Abilities().Get())
        if (ability != nullptr && ability->get_ValueA() == 2 && ability->StatusKind() == kGuardStatusKind)
            return ability;
    return nullptr;
}

Ref<DamageInfo> RevengeGuardEffect::StrikeRecord(const Ref<Stats>& source, const Ref<AbilityDefinition>& definition, const Ref<Stats>& receiver) const
{
    Ref<DamageInfo> record = ScriptRuntime::New<DamageInfo>(source, receiver);
    record->source = definition;
    record->sourceKind = 2;
    record->sourceFlag = true;
    record->amount = StoredDamage;
    Game::Battle::BattleTuning& tuning = Game::Battle::BattleTuning::Current();
    // The critical roll is drawn for every strike and before the evasion roll. Online this order
    // has to stay the same on both peers, as each draw moves the shared sequence on. A chance of 0
    // never succeeds, since the roll starts at 1.
    if (NuvroEngine::Random::Range(1, 100) <= FigureBattleTerms::CriticalChance(*source.Get()))
        record->criticalBonus = NuvroEngine::Mathf::CeilToInt(tuning.CriticalBonusFactor() * static_cast<float>(StoredDamage));
    const int32_t sourceElement = FigureBattleTerms::Element(*source.Get());
    int32_t beaten = 0;
    if (AbilityBehaviour::NextElement(sourceElement, beaten) && beaten == FigureBattleTerms::Element(*receiver.Get()))
    {
        // The advantage bonus is at least 1 and otherwise loses its fraction: a factor of 0.25 on
        // 10 saved points gives 2.5 and so 2, while on 2 points it gives 0.5 and so 1.
        const float bonus = std::max(1.0f, tuning.AdvantageBonusFactor() * static_cast<float>(StoredDamage));
        // Converting a float beyond the integer range is undefined in C++, so such a bonus takes
        // its value from EdgeAmount instead.
        record->typeBonus = Game::Abilities::WithinAmountRange(bonus) ? static_cast<int32_t>(bonus) : Game::Abilities::EdgeAmount(bonus);
    }
    record->attackerType = sourceElement;
    bool evadable = definition != nullptr && definition->Evadable();
    // An extra of the replacing kind overrides the ability's own evadable setting, in either
    // direction, once the check for this source passes.
    if (definition != nullptr && definition->Extra() != nullptr && definition->Extra()->Kind == Game::Abilities::AbilityExtra::kReplacesRangesKind &&
        Game::Figures::FigureInstance::AddAbilityCheck(source, definition, tuning.AbilityCatalog()))
        evadable = definition->Extra()->Evadable;
    // The conditions stand before the roll on purpose: a strike that cannot be evaded, or a
    // receiver already defeated, draws no number.
    if (evadable && !FigureBattleTerms::IsDefeated(*receiver.Get()) && NuvroEngine::Random::Range(1, 100) <= FigureBattleTerms::DodgeChance(*receiver.Get()))
        record->dodged = true;
    return record;
}

void RevengeGuardEffect::ExpireShared()
{
    if (!IsOnlineBattle())
        OnExpire();
    else
        StartSynced(Game::Online::EffectSyncRequest::kExpiryKind, &TimeLeft, TimeLeft, SeedRoutine);
}

void RevengeGuardEffect::OnStatusEffectAdded(Ref<StatusEffect> effect)
{
    // The guard may have ended while an event was still being delivered, hence the IsEnded test
    // here and in the two handlers below.
    if (!IsEnded && EndsGuard(effect.Get()))
        ExpireShared();
}

void RevengeGuardEffect::OnAbilityFinished(Ref<ActionManager>, Ref<Stats> user, Ref<AbilityDefinition> ability)
{
    // The guard's own ability is let through, or its finishing would end the guard it has just put
    // up; abilities of other figures on the side do not count either.
    if (!IsEnded && ability != nullptr && user.Get() == TargetStats.Get() && ability->Id() != AbilityId)
        ExpireShared();
}

void RevengeGuardEffect::OnFigureKnockedOut(Ref<Stats> record)
{
    // The battle reports the defeat of any figure, so the record is compared with the guarded one.
    if (!IsEnded && record != nullptr && record.Get() == TargetStats.Get())
        ExpireShared();
}

void RevengeGuardEffect::OnExpire()
{
    Expired = true;
    // The closing state belongs to a guard whose time ran out; one cut short with time left skips
    // it. An ability state named "Shield" would play "Shield_End". This comes before End because
    // the figure is found through Side, which OnEnded clears.
    if (TimeLeft <= 0.0f)
        if (const Ref<BattleFigure> figure = SideFigure())
            if (const Ref<AbilityDefinition> ability = GuardAbilityOf(figure); ability != nullptr && ability->AnimationState() != nullptr)
                PlayOnFigure(figure, System::String::New(ability->AnimationState()->ToUtf8() + kExpirySuffix), false);
    End();
}

void RevengeGuardEffect::OnDeactivate()
{
    if (BattleManager::Instance() != nullptr)
        StopRoutine(SeedRoutine);
    Subscribe(false);
    // A stopped PlayGuard can no longer lower its flag, so it is lowered here; otherwise Strike
    // would sit out its whole frame budget waiting for it.
    if (GuardRoutine != nullptr && IsLiveObject(Side.Get()))
        Side->StopCoroutine(GuardRoutine);
    GuardRoutine = nullptr;
    m_GuardRunning = false;
    if (IsLiveObject(Side.Get()))
        if (const Ref<Game::Abilities::AbilityBar> bar = Side->FindMarkerById(AbilityId); IsLiveObject(bar.Get()) && !AbilitySealEffect::HoldsBar(bar))
            bar->SetUsable(true);
    // The fade-in may still be running and would pull the same property up while the fade-out
    // pulls it down.
    Tweening::TweenHost::Manager().KillById(kGuardTweenId);
    const Ref<BattleFigure> figure = SideFigure();
    if (figure == nullptr || figure->BodyMaterial() == nullptr)
        return;
    // The tween outlives the effect, so its closures hold copies of the figure and the shader
    // instead of the effect itself.
    const Ref<NuvroEngine::Shader> shader = SavedShader;
    Tweening::TweenHost::Manager()
        .To<float>([figure] { return AbilityBehaviour::EffectAmount(figure, kGuardProperty); },
                   [figure](float value) { AbilityBehaviour::SetEffectAmount(figure, kGuardProperty, value); }, 0.0f, kGuardTweenSeconds)
        ->OnComplete([figure, shader] {
            // The figure can be destroyed during the fade, and no shader was saved if it had no
            // material when the guard began.
            if (IsLiveObject(figure.Get()) && figure->BodyMaterial() != nullptr && shader != nullptr)
                figure->BodyMaterial()->set_shader(shader.Get());
        });
}

void RevengeGuardEffect::OnEnded()
{
    // Has to come before the references are dropped, since detaching goes through Side and
    // TargetStats.
    Subscribe(false);
    Side = nullptr;
    TargetStats = nullptr;
    SideView = nullptr;
}
} // namespace Game::AbilityEffects

// Registers the fields and the event handlers under the names the script runtime knows them by;
// the two private flags are left out.
NUVRO_SCRIPT_CLASS(Game::AbilityEffects::RevengeGuardEffect, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "RevengeGuardEffect")
{
    using Game::AbilityEffects::RevengeGuardEffect;
    c.Field("TargetStats", &RevengeGuardEffect::TargetStats);
    c.Field("Side", &RevengeGuardEffect::Side);
    c.Field("SideView", &RevengeGuardEffect::SideView);
    c.Field("AbilityId", &RevengeGuardEffect::AbilityId);
    c.Field("Duration", &RevengeGuardEffect::Duration);
    c.Field("DamageReduction", &RevengeGuardEffect::DamageReduction);
    c.Field("StrikeState", &RevengeGuardEffect::StrikeState);
    c.Field("SavedShare", &RevengeGuardEffect::SavedShare);
    c.Field("TimeLeft", &RevengeGuardEffect::TimeLeft);
    c.Field("Expired", &RevengeGuardEffect::Expired);
    c.Field("StrikePending", &RevengeGuardEffect::StrikePending);
    c.Field("StoredDamage", &RevengeGuardEffect::StoredDamage);
    c.Field("GuardRoutine", &RevengeGuardEffect::GuardRoutine);
    c.Field("SavedShader", &RevengeGuardEffect::SavedShader);
    c.Field("StrikeStarted", &RevengeGuardEffect::StrikeStarted);
    c.Field("SeedRoutine", &RevengeGuardEffect::SeedRoutine);
    c.Field("StrikeMoment", &RevengeGuardEffect::StrikeMoment);
    c.Method("OnDamageIncoming", &RevengeGuardEffect::OnDamageIncoming);
    c.Method("OnDamageTaken", &RevengeGuardEffect::OnDamageTaken);
    c.Method("OnStatusEffectAdded", &RevengeGuardEffect::OnStatusEffectAdded);
    c.Method("OnAbilityFinished", &RevengeGuardEffect::OnAbilityFinished);
    c.Method("OnFigureKnockedOut", &RevengeGuardEffect::OnFigureKnockedOut);
    c.Method("OnFigureEvent", &RevengeGuardEffect::OnFigureEvent);
    c.Method("OnHealthLost", &RevengeGuardEffect::OnHealthLost);
}
