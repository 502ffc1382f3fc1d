/*
 * Answers damage to one side's current figure with a blow against the other side's figure. OnApply
 * subscribes to both sides and Bind follows the current figure's stats; OnDamageTaken sifts the
 * hits, sets Multiplier and starts Counter, by way of WaitForResume if the battle is paused.
 * Counter pauses the battle, waits for the visual's hit event, deals the blow and lets the battle
 * go on. m_CounterRunning allows one counter at a time, so each way out of Counter has to clear
 * it.
 */
#include "Game/AbilityEffects/CounterStanceEffect.h"

#include "Game/AbilityEffects/AbilityBehaviour.h"
#include "Game/AbilityEffects/FigureBattleTerms.h"
#include "Game/AbilityEffects/FigureStatusLayer.h"
#include "Game/Battle/AccessoryGauge.h"
#include "Game/Battle/AccessoryVisual.h"
#include "Game/Core/Services/SoundPlayerInterface.h"
#include "Game/Online/OnlineSession.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Mathf.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::AbilityEffects
{
using Game::Battle::ActionManager;
using Game::Battle::BattleManager;
using Game::Battle::DamageInfo;
using ScriptRuntime::Ref;

void CounterStanceEffect::ctor(Ref<ActionManager> side, int32_t counterAmount, Ref<System::String> counterState, Ref<System::String> counterSound,
                               Ref<ScriptRuntime::Object> owner, float duration)
{
    StatusEffect::ctor(std::move(owner));
    Side = std::move(side);
    CounterAmount = counterAmount;
    CounterState = std::move(counterState);
    CounterSound = std::move(counterSound);
    Duration = duration;
    Multiplier = 1.0f;
}

void CounterStanceEffect::OnApply()
{
    Battle = BattleManager::Instance();
    const ActionManager::AbilityEvent::Handler started(this, &CounterStanceEffect::OnAbilityStarted);
    Side->add_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &CounterStanceEffect::OnFigureChanged));
    Side->add_AbilityExecuting(started);
    // The figure already on the side is bound here; later ones come through OnFigureChanged.
    Bind();
    if (Battle != nullptr)
    {
        const bool first = Side.Get() == Battle->FirstSideActions().Get();
        Opponent = first ? Battle->SecondSideActions() : Battle->FirstSideActions();
        OpponentTimeScale = first ? Battle->m_SecondRoster : Battle->m_FirstRoster;
    }
    if (Opponent != nullptr)
        Opponent->add_AbilityExecuting(started);
    TimeLeft = Duration;
    Multiplier = 1.0f;
    WaitRoutine = CounterRoutine = nullptr;
}

void CounterStanceEffect::Bind()
{
    // Hands over the record listened to so far and keeps the one returned, which the next Bind and
    // OnDeactivate need to take the handler off.
    ListenedStats = FigureStatusLayer::Listen(Side->Figure(), ListenedStats, Game::Figures::FigureStats::DamageHandler(this, &CounterStanceEffect::OnDamageTaken));
}

void CounterStanceEffect::OnFigureChanged()
{
    Bind();
}

// Subscribed on both sides, so the arguments don't matter. CounterDamage reads Multiplier only
// when the blow falls, so a reset during the visual's wait already counts for that blow.
void CounterStanceEffect::OnAbilityStarted(Ref<ActionManager>, Ref<Game::Figures::FigureStats>, Ref<Game::Abilities::AbilityDefinition>)
{
    Multiplier = 1.0f;
}

int32_t CounterStanceEffect::CounterDamage() const
{
    // An amount of 7 at a multiplier of 0.25 is 1.75 and gives a blow of 2.
    return NuvroEngine::Mathf::RoundToInt(Multiplier * static_cast<float>(CounterAmount));
}

void CounterStanceEffect::OnDamageTaken(Ref<DamageInfo> damage)
{
    // Hits dropped here leave Multiplier as it was. That includes hits taken while this stance's
    // own counter is under way.
    if (damage == nullptr || damage->dodged || damage->suppressesReactions || damage->GetTotal() < 1 || m_CounterRunning)
        return;
    if (damage->isReaction)
    {
        // With an amount of 8, successive reactions bring the blow to 4, 2 and 1; at 0.0625 it
        // would be 0.5, whose floor is 0, and the exchange ends. The halved value stays until an
        // ordinary hit or an ability start resets it.
        Multiplier = NuvroEngine::Mathf::Clamp01(Multiplier * 0.5f);
        if (NuvroEngine::Mathf::FloorToInt(Multiplier * static_cast<float>(CounterAmount)) < 1)
            return;
    }
    else
        Multiplier = 1.0f;
    if (Battle == nullptr)
        return;
    // A reply to another stance's counter-blow takes this path, since that blow lands before its
    // routine resumes the battle. Further hits in the same pause share the one waiting routine but
    // still update Multiplier.
    if (Battle->IsPaused())
    {
        if (WaitRoutine == nullptr)
            WaitRoutine = Battle->StartCoroutine(WaitForResume());
    }
    else
        StartCounter();
}

void CounterStanceEffect::StartCounter()
{
    // The routine may finish within the call that starts it; its handle is kept only while
    // it still runs.
    m_CounterRunning = true;
    // Counter clears the flag when it ends, possibly inside this call. Setting the flag afterwards
    // would leave it true for good, and later hits would be ignored.
    RoutineHandle started = Battle->StartCoroutine(Counter());
    if (m_CounterRunning)
        CounterRoutine = started;
}

ScriptRuntime::IEnumerator CounterStanceEffect::WaitForResume()
{
    const Ref<CounterStanceEffect> self(this);
    // OnDeactivate clears Battle, which ends this wait without a counter.
    while (Battle != nullptr && Battle->IsPaused())
        co_yield nullptr;
    WaitRoutine = nullptr;
    if (Battle != nullptr)
        StartCounter();
}

void CounterStanceEffect::OnVisualEvent(Ref<NuvroEngine::AnimationEvent> animationEvent)
{
    if (animationEvent != nullptr && animationEvent->stringParameter() != nullptr && animationEvent->stringParameter()->ToUtf8() == AbilityBehaviour::HitEvent)
        StrikeMoment = true;
}

ScriptRuntime::IEnumerator CounterStanceEffect::Counter()
{
    // Held for the whole routine, which an ended stance still finishes.
    const Ref<CounterStanceEffect> self(this);
    // A local reference, because OnDeactivate may clear the Battle field during a yield and the
    // pause taken below must still be ended.
    const Ref<BattleManager> battle = BattleManager::Instance();
    // Looked up afresh at each call, as the opponent's figure can change or vanish between frames.
    const auto opponentStats = [this]() -> Ref<Game::Figures::FigureStats> {
        if (Opponent == nullptr || !NuvroEngine::Object::op_Implicit(Opponent->Figure().Get()))
            return nullptr;
        return Opponent->Figure()->Stats();
    };
    // No pause has been taken yet, so clearing the flag and the handle is enough.
    if (battle == nullptr || opponentStats() == nullptr)
    {
        m_CounterRunning = false;
        CounterRoutine = nullptr;
        co_return;
    }
    while (battle->IsPaused())
        co_yield nullptr;
    battle->Pause(true);
    // Online, the counter draws its random numbers from the shared seed, and the saved state is
    // put back at the end so that later draws carry on from where they were.
    const NuvroEngine::Random::State saved = NuvroEngine::Random::state();
    const bool online = IsOnlineBattle();
    if (online)
        if (Game::Online::OnlineConnectionManager* connection = Game::Online::OnlineConnectionManager::Instance())
            NuvroEngine::Random::InitState(connection->SharedSeed());

    // An owner of another type gives no visual and so no events; the blow then falls without the
    // wait below.
    const auto* runner = dynamic_cast<const Game::Battle::AccessoryEffectRunner*>(Owner.Get());
    const Ref<Game::Battle::AccessoryVisual> visual = runner != nullptr ? runner->Visual() : nullptr;
    Ref<Game::Core::AnimatorHelper> events;
    if (NuvroEngine::Object::op_Implicit(visual.Get()))
    {
        if (NuvroEngine::Object::op_Implicit(visual->m_ModelAnimator.Get()) && CounterState != nullptr)
            visual->m_ModelAnimator->Play(CounterState, 0, 0.0f);
        events = visual->m_AnimationEvents;
    }
    if (CounterSound != nullptr && CounterSound->Length() > 0)
        if (Game::Core::ISoundPlayer* player = Game::Core::ISoundPlayer::Instance())
        {
            Game::Core::SoundPlayRequest request;
            request.name = CounterSound->ToUtf8();
            player->Play(request);
        }
    if (NuvroEngine::Object::op_Implicit(events.Get()))
    {
        const Game::Core::AnimatorHelper::SoundEventHandler handler(this, &CounterStanceEffect::OnVisualEvent);
        // Reset before subscribing, or the moment left over from an earlier counter would end the
        // wait at once.
        StrikeMoment = false;
        events->add_SoundEvent(handler);
        for (int32_t frame = 0; !StrikeMoment && frame < kStrikeFrameBudget; ++frame)
            co_yield nullptr;
        // Checked again because the visual may have been destroyed during the wait.
        if (NuvroEngine::Object::op_Implicit(events.Get()))
            events->remove_SoundEvent(handler);
    }

    if (const Ref<Game::Figures::FigureStats> target = opponentStats())
    {
        Ref<DamageInfo> blow = ScriptRuntime::New<DamageInfo>(CounterDamage(), 1, true);
        blow->target = target;
        // Marks the blow so that a stance on the other side halves its answer. Unmarked, it would
        // reset that stance to full strength and two stances would trade blows without fading.
        blow->isReaction = true;
        FigureBattleTerms::ApplyDamage(*target.Get(), blow);
        if (FigureBattleTerms::IsDefeated(*target.Get()))
            battle->HandleDefeats();
        else
            battle->Resume();
    }
    else
        battle->Resume();
    if (online)
        NuvroEngine::Random::set_state(saved);
    m_CounterRunning = false;
    CounterRoutine = nullptr;
}

void CounterStanceEffect::OnTick()
{
    // Works on the TimeLeft that OnApply and OnReapply set to the full Duration.
    CountDown(TimeLeft, SeedRoutine);
}

void CounterStanceEffect::OnDeactivate()
{
    // Counter is not stopped here, since it still has to end its pause and restore the random
    // state.
    StopRoutine(SeedRoutine);
    const ActionManager::AbilityEvent::Handler started(this, &CounterStanceEffect::OnAbilityStarted);
    if (Side != nullptr)
    {
        Side->remove_FigureChanged(Game::Battle::BattleEvent<>::Handler(this, &CounterStanceEffect::OnFigureChanged));
        Side->remove_AbilityExecuting(started);
        // Has to come before ListenedStats is cleared, because the check compares the side's
        // figure with that record.
        if (FigureStatusLayer::Holds(Side->Figure(), ListenedStats.Get()))
            FigureStatusLayer::FadeOut(Side->Figure());
    }
    if (ListenedStats != nullptr)
        ListenedStats->remove_DamageTaken(Game::Figures::FigureStats::DamageHandler(this, &CounterStanceEffect::OnDamageTaken));
    ListenedStats = nullptr;
    if (Opponent != nullptr)
        Opponent->remove_AbilityExecuting(started);
    // From here on a waiting routine gives up and OnDamageTaken starts nothing.
    Battle = nullptr;
}
} // namespace Game::AbilityEffects

NUVRO_SCRIPT_CLASS(Game::AbilityEffects::CounterStanceEffect, Game::Abilities::StatusEffect, "Game.AbilityEffects.dll", "Game.AbilityEffects", "CounterStanceEffect")
{
    using Game::AbilityEffects::CounterStanceEffect;
    c.Field("Side", &CounterStanceEffect::Side);
    c.Field("Duration", &CounterStanceEffect::Duration);
    c.Field("CounterAmount", &CounterStanceEffect::CounterAmount);
    c.Field("CounterState", &CounterStanceEffect::CounterState);
    c.Field("CounterSound", &CounterStanceEffect::CounterSound);
    c.Field("Multiplier", &CounterStanceEffect::Multiplier);
    c.Field("Battle", &CounterStanceEffect::Battle);
    c.Field("ListenedStats", &CounterStanceEffect::ListenedStats);
    c.Field("Opponent", &CounterStanceEffect::Opponent);
    c.Field("OpponentTimeScale", &CounterStanceEffect::OpponentTimeScale);
    c.Field("TimeLeft", &CounterStanceEffect::TimeLeft);
    c.Field("WaitRoutine", &CounterStanceEffect::WaitRoutine);
    c.Field("CounterRoutine", &CounterStanceEffect::CounterRoutine);
    c.Field("SeedRoutine", &CounterStanceEffect::SeedRoutine);
    c.Field("StrikeMoment", &CounterStanceEffect::StrikeMoment);
    // These four are the methods bound as event handlers above.
    c.Method("OnFigureChanged", &CounterStanceEffect::OnFigureChanged);
    c.Method("OnAbilityStarted", &CounterStanceEffect::OnAbilityStarted);
    c.Method("OnDamageTaken", &CounterStanceEffect::OnDamageTaken);
    c.Method("OnVisualEvent", &CounterStanceEffect::OnVisualEvent);
}
