/*
 * Carries a status effect from Apply to End and runs its timers in between. CountDown and
 * CountInterval take the frame's step off a timer; when it crosses zero they run the hook at once
 * or hand over to StartSynced, whose coroutine AwaitSynced later calls RunSeeded or puts the timer
 * back. The step and the online flag come from the static s_FrameStep while a FrameStepScope lives
 * and are read afresh otherwise. The ended event runs its handlers from copies, since they
 * unsubscribe while it is being raised.
 */
#include "Game/Abilities/Status/StatusEffect.h"

#include <cmath>

#include "Platform/ScriptRuntime/ScriptRegistration.h"
#include "ScriptApi/CoreModule/Random.h"
#include "ScriptApi/CoreModule/TimeAndSystemInfo.h"

namespace Game::Abilities
{
namespace
{
using Game::Online::EffectSyncRequest;
using Game::Online::OnlineConnectionManager;

// Puts the global generator's state back when the seeded action is done, also when it
// raised.
class SavedRandomState
{
public:
    SavedRandomState() : m_State(NuvroEngine::Random::state()) {}
    ~SavedRandomState() { NuvroEngine::Random::set_state(m_State); }
    // A copy would put the state back a second time when it died, undoing the draws made in
    // between.
    SavedRandomState(const SavedRandomState&) = delete;
    SavedRandomState& operator=(const SavedRandomState&) = delete;

private:
    NuvroEngine::Random::State m_State;
};

// The device's millisecond tick counter, wrapping as a 32-bit count does.
int32_t MillisecondTicks()
{
    const double milliseconds = std::floor(static_cast<double>(NuvroEngine::Time::realtimeSinceStartup()) * 1000.0);
    if (!std::isfinite(milliseconds) || milliseconds < 0.0)
        return 0;
    // Converting a double outside the range of uint32_t is undefined, so fmod first brings the
    // count below 2^32: 4294967296 ms gives 0, and 2147483648 ms gives -2147483648.
    return static_cast<int32_t>(static_cast<uint32_t>(std::fmod(milliseconds, 4294967296.0)));
}
} // namespace

void StatusEndedEvent::Add(const Handler& handler)
{
    if (!handler)
        return;
    // m_More holds exactly the handlers past the first two, so its size is m_Count less kInPlace,
    // or zero. At and Remove rely on that.
    if (m_Count < kInPlace)
        m_InPlace[m_Count] = handler;
    else
        m_More.push_back(handler);
    ++m_Count;
}

void StatusEndedEvent::Remove(const Handler& handler)
{
    for (size_t i = m_Count; i-- > 0;)
    {
        if (!(At(i) == handler))
            continue;
        // Closes the gap and keeps the order. With A, B and C, removing A moves B to the first
        // place and C out of m_More into the second.
        for (size_t next = i + 1; next < m_Count; ++next)
            At(next - 1) = At(next);
        --m_Count;
        // The count is already lowered here, so a count of 2 means the freed place was the first
        // one in m_More. A freed in-place slot is emptied, because VisitReferences would otherwise
        // keep reporting its old target.
        if (m_Count >= kInPlace)
            m_More.pop_back();
        else
            m_InPlace[m_Count] = Handler();
        return;
    }
}

void StatusEndedEvent::Invoke(const ScriptRuntime::Ref<StatusEffect>& effect) const
{
    // The handlers present now, apart from what they change: an effect's holders let go of
    // it in these very calls.
    const size_t count = m_Count;
    // Remove shifts the later handlers down. If A in the first slot removed itself, B would move
    // there and a walk over the live slots would go on to the second and miss B.
    Handler inPlace[kInPlace];
    for (size_t i = 0; i < count && i < kInPlace; ++i)
        inPlace[i] = m_InPlace[i];
    const std::vector<Handler> more = m_More;
    for (size_t i = 0; i < count; ++i)
        (i < kInPlace ? inPlace[i] : more[i - kInPlace])(effect);
}

void StatusEndedEvent::VisitReferences(ScriptRuntime::ReferenceVisitor& visitor)
{
    // Every in-place slot, the empty ones too: they are references inside the effect
    // whatever the count, and the collector must see each one.
    for (Handler& handler : m_InPlace)
        handler.VisitReferences(visitor);
    for (Handler& handler : m_More)
        handler.VisitReferences(visitor);
}

void StatusEffect::Apply()
{
    if (IsActive || IsEnded)
        return;
    // An owner that is null or of another class gives null here, and the effect then ends only by
    // other means.
    if (auto* owner = dynamic_cast<StatusEffectOwner*>(Owner.Get()))
        owner->add_Finished(StatusEffectOwner::FinishedHandler(this, &StatusEffect::OnOwnerFinished));
    // Set before the hook, so an effect that ends itself inside OnApply still gets its
    // OnDeactivate.
    IsActive = true;
    OnApply();
}

void StatusEffect::End()
{
    if (IsEnded)
        return;
    if (auto* owner = dynamic_cast<StatusEffectOwner*>(Owner.Get()))
        owner->remove_Finished(StatusEffectOwner::FinishedHandler(this, &StatusEffect::OnOwnerFinished));
    if (IsActive)
        OnDeactivate();
    OnEnded();
    // Set before the handlers run, so one that calls End again returns at the first check.
    IsEnded = true;
    RaiseEnded();
}

void StatusEffect::RaiseEnded()
{
    if (!m_Ended.IsEmpty())
        m_Ended.Invoke(ScriptRuntime::Ref<StatusEffect>(this));
}

StatusEffect::FrameStepScope::FrameStepScope()
{
    const bool online = StatusBattleContext::Current().IsOnline();
    // While held is false, DeltaTime reads the clock instead of returning the step of an earlier
    // scope. It turns true last, when both values are in place.
    s_FrameStep.held = false;
    s_FrameStep.online = online;
    s_FrameStep.delta = DeltaTime();
    s_FrameStep.held = true;
}

float StatusEffect::FreshDeltaTime()
{
    if (IsOnlineBattle())
        if (const OnlineConnectionManager* connection = OnlineConnectionManager::Instance())
        {
            // Both stamps count milliseconds: 1250 less a reference of 1000 is 250, a step of 0.25
            // seconds. Without a connection the engine's frame time below is used.
            const int64_t step = int64_t(connection->ServerTimestamp()) - int64_t(connection->StepReference);
            return static_cast<float>(step) / 1000.0f;
        }
    return NuvroEngine::Time::deltaTime();
}

void StatusEffect::RunSeeded(int32_t kind, int32_t seed)
{
    // Must be constructed before InitState, or it would save the seeded state instead of the one
    // to restore.
    SavedRandomState saved;
    NuvroEngine::Random::InitState(seed);
    // Each kind other than expiry runs OnInterval, so a kind that comes from the peer has to be
    // checked before the call.
    if (kind == EffectSyncRequest::kExpiryKind)
        OnExpire();
    else
        OnInterval();
}

void StatusEffect::CountDown(float& remaining, RoutineHandle& routine)
{
    // A timer at or below zero has already crossed, so it does not fire again while an answer is
    // awaited. The negated test also stops a NaN.
    if (IsBattlePaused() || !(remaining > 0.0f))
        return;
    const float before = remaining;
    remaining -= DeltaTime();
    if (remaining > 0.0f)
        return;
    // With 0.2 left and a step of 0.25, remaining is now -0.05 and before is 0.2, the value a
    // refusal restores.
    ExpireFrom(remaining, before, routine);
}

void StatusEffect::ExpireFrom(float& remaining, float before, RoutineHandle& routine)
{
    if (!IsOnlineBattle())
        OnExpire();
    else
        StartSynced(EffectSyncRequest::kExpiryKind, &remaining, before, routine);
}

void StatusEffect::CountInterval(float& timer, float interval, RoutineHandle& routine, TimerScope scope, float* second, float secondBefore)
{
    const float before = timer;
    timer -= DeltaTime();
    if (timer > 0.0f)
        return;
    // Adding the interval keeps the beat: a timer at 0 with a step of 0.25 and an interval of 0.5
    // goes to -0.25 and then to 0.25. It is added once a call, so a step longer than the interval
    // still gives one action and may leave the timer below zero for the next frame.
    timer += interval;
    if (!IsOnlineBattle() || scope == TimerScope::ThisSideOnly)
        OnInterval();
    else
        StartSynced(EffectSyncRequest::kIntervalKind, &timer, before, routine, second, secondBefore);
}

void StatusEffect::StartSynced(int32_t kind, float* timer, float before, RoutineHandle& routine, float* second, float secondBefore)
{
    // One request at a time for each handle. An interval that crosses zero again during the wait
    // is refilled but asks nothing.
    if (routine != nullptr)
        return;
    OnlineConnectionManager* connection = OnlineConnectionManager::Instance();
    // The other side stops here with its timer already stepped, and runs the action when the
    // master's request arrives.
    if (connection == nullptr || !connection->IsMasterClient())
        return;
    // Looked up before the request goes out, so that none is sent without a coroutine to wait for
    // its answer.
    ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> host = StatusBattleContext::Current().CoroutineHost();
    if (host == nullptr)
        return;
    const int32_t seed = MillisecondTicks();
    ScriptRuntime::Ref<EffectSyncRequest> request = kind == EffectSyncRequest::kExpiryKind ? connection->RequestSyncedExpiry(Id, seed)
                                                                                           : connection->RequestSyncedInterval(Id, seed);
    if (request == nullptr)
        return;
    // The coroutine keeps the addresses of the timers and of the handle across frames, so they
    // must be fields that outlive the wait, not locals. Storing a handle after the wait had ended
    // would make the first check above turn down every later request.
    RoutineHandle started = host->StartCoroutine(AwaitSynced(request, timer, before, &routine, second, secondBefore));
    // A wait that ended at once has already cleared its handle.
    if (request->Pending)
        routine = started;
}

ScriptRuntime::IEnumerator StatusEffect::AwaitSynced(ScriptRuntime::Ref<EffectSyncRequest> request, float* timer, float before,
                                                     RoutineHandle* routine, float* second, float secondBefore)
{
    // Looks again each frame. The request is taken by value, so the coroutine's own frame holds a
    // reference to it between yields.
    while (request->Pending)
        co_yield nullptr;
    *routine = nullptr;
    // The handle is cleared before either outcome, so a new request can start from the action or
    // on the next frame. After a refusal a countdown at -0.05 returns to 0.2, crosses zero again
    // and asks anew.
    if (!request->Confirmed)
    {
        *timer = before;
        if (second != nullptr)
            *second = secondBefore;
        co_return;
    }
    RunSeeded(request->Kind, request->Seed);
}

void StatusEffect::StopRoutine(RoutineHandle& routine)
{
    if (routine == nullptr)
        return;
    // A stopped wait neither runs the action nor puts the timer back. Without a host only the
    // handle is forgotten.
    if (ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> host = StatusBattleContext::Current().CoroutineHost())
        host->StopCoroutine(routine);
    routine = nullptr;
}

namespace
{
// Static storage keeps the reference that Offline returns valid between battles.
StatusBattleContext s_OfflineStatusBattle;
} // namespace

StatusBattleContext& StatusBattleContext::Offline()
{
    return s_OfflineStatusBattle;
}

void StatusBattleContext::Install(StatusBattleContext* context)
{
    s_Installed = context;
}
} // namespace Game::Abilities

namespace
{
// Owner is registered as a field below; the delegates in m_Ended are not, so they are reported to
// the collector here.
void TraverseStatusEffect(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Abilities::StatusEffect*>(object)->m_Ended.VisitReferences(visitor);
}

void TraverseStatusEffectOwner(ScriptRuntime::Object* object, ScriptRuntime::ReferenceVisitor& visitor)
{
    static_cast<Game::Abilities::StatusEffectOwner*>(object)->m_Finished.VisitReferences(visitor);
}
} // namespace

NUVRO_SCRIPT_CLASS(Game::Abilities::StatusEffectOwner, NuvroEngine::NovaBehaviour, "Game.Abilities.dll", "Game.Abilities", "StatusEffectOwner")
{
    c.Traverse(&TraverseStatusEffectOwner);
    c.Method("RaiseFinished", &Game::Abilities::StatusEffectOwner::RaiseFinished);
}

NUVRO_SCRIPT_CLASS(Game::Abilities::StatusEffect, ScriptRuntime::Object, "Game.Abilities.dll", "Game.Abilities", "StatusEffect")
{
    using Game::Abilities::StatusEffect;
    c.Traverse(&TraverseStatusEffect);
    c.Field("Owner", &StatusEffect::Owner);
    c.Field("Id", &StatusEffect::Id);
    c.Field("IsActive", &StatusEffect::IsActive);
    c.Field("IsEnded", &StatusEffect::IsEnded);
    c.Method("Apply", &StatusEffect::Apply);
    c.Method("Tick", &StatusEffect::Tick);
    c.Method("Reapply", &StatusEffect::Reapply);
    c.Method("End", &StatusEffect::End);
    c.Method("RaiseEnded", &StatusEffect::RaiseEnded);
    c.Method("OnOwnerFinished", &StatusEffect::OnOwnerFinished);
    c.Method("get_DeltaTime", &StatusEffect::DeltaTime);
    // The virtual entries follow the order in which the header declares the slots, from OnInterval
    // to OnHealed; keep the two in step.
    c.Method("OnInterval", &StatusEffect::OnInterval).Virtual();
    c.Method("OnExpire", &StatusEffect::OnExpire).Virtual();
    c.Method("OnApply", &StatusEffect::OnApply).Virtual();
    c.Method("OnTick", &StatusEffect::OnTick).Virtual();
    c.Method("OnReapply", &StatusEffect::OnReapply).Virtual();
    c.Method("OnDeactivate", &StatusEffect::OnDeactivate).Virtual();
    c.Method("OnEnded", &StatusEffect::OnEnded).Virtual();
    c.Method("Polarity", &StatusEffect::Polarity).Virtual();
    c.Method("CanStack", &StatusEffect::CanStack).Virtual();
    c.Method("RefreshesExisting", &StatusEffect::RefreshesExisting).Virtual();
    c.Method("NeedsAltFraming", &StatusEffect::NeedsAltFraming).Virtual();
    c.Method("IsRemovable", &StatusEffect::IsRemovable).Virtual();
    c.Method("OnDamaged", &StatusEffect::OnDamaged).Virtual();
    c.Method("OnHealed", &StatusEffect::OnHealed).Virtual();
}
