#pragma once
// A lasting effect of an ability on a battle figure or a battler. The base fixes the life
// of an effect, applied at most once and ended at most once, and the hooks and queries
// that each kind of effect fills in. Effects are plain script objects; the holder that
// keeps one (a side's action manager or a figure) and the status effect manager listen to
// its Ended event to let it go.
//
// Other parts of the game name the same slots otherwise; they are one API:
//   Trigger = OnInterval      Expire = OnExpire        OnStart = OnApply
//   OnUpdate = OnTick         OnRefresh = OnReapply    OnEnd = OnDeactivate
//   Kind = Polarity           AllowsMultiple = CanStack
//   UsesAlternateAnchor = NeedsAltFraming              Removable = IsRemovable
//   Start = Apply             IsStarted = IsActive
//   Add = StatusEffectManager::ApplyToBattler / ApplyToStats
//   SharedSeedRequest = Game::Online::EffectSyncRequest
//   AddStatusEffect = the holders' AddStatusEffect
//
// Timed effects count down with DeltaTime, the server clock's step in an online battle.
// Online, only the master client decides an expiry or a periodic action: it asks the peer
// with the effect's id and a seed, and once the peer confirms, both run the action with the
// global random generator seeded by that seed.

#include <cstdint>
#include <vector>

#include "Game/Abilities/Status/StatusBattleContext.h"
#include "Game/Online/OnlineSession.h"
#include "Platform/ScriptRuntime/ScriptCoroutine.h"
#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/Coroutines.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Abilities
{
// An object whose finish also ends the effects it owns (a presentation of the battle).
class StatusEffectOwner : public NuvroEngine::NovaBehaviour
{
public:
    using FinishedHandler = ScriptRuntime::Delegate<void()>;

    void add_Finished(const FinishedHandler& handler) { m_Finished.Add(handler); }
    void remove_Finished(const FinishedHandler& handler) { m_Finished.Remove(handler); }
    void RaiseFinished()
    {
        if (!m_Finished.IsEmpty())
            m_Finished.Invoke();
    }

    ScriptRuntime::InterlockedEvent<> m_Finished;
};

class StatusEffect;

// The handlers of an effect's end: nearly always two (its holder and the manager), kept in
// place so that registering an effect allocates nothing for them. Handlers run in the order
// they came; those a handler adds or removes take effect from the next raise.
class StatusEndedEvent
{
public:
    using Handler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<StatusEffect>)>;

    void Add(const Handler& handler);
    // Takes out the last handler equal to this one; nothing when none is.
    void Remove(const Handler& handler);
    void Invoke(const ScriptRuntime::Ref<StatusEffect>& effect) const;
    bool IsEmpty() const { return m_Count == 0; }
    size_t Count() const { return m_Count; }
    void VisitReferences(ScriptRuntime::ReferenceVisitor& visitor);

private:
    static constexpr size_t kInPlace = 2;
    Handler& At(size_t index) { return index < kInPlace ? m_InPlace[index] : m_More[index - kInPlace]; }
    const Handler& At(size_t index) const { return index < kInPlace ? m_InPlace[index] : m_More[index - kInPlace]; }

    Handler m_InPlace[kInPlace];
    std::vector<Handler> m_More;
    size_t m_Count = 0;
};

class StatusEffect : public ScriptRuntime::Object
{
public:
    using EndedHandler = StatusEndedEvent::Handler;
    using InfoRecord = ScriptRuntime::Ref<ScriptRuntime::Object>;
    using RoutineHandle = ScriptRuntime::Ref<NuvroEngine::Coroutine>;

    // The owner is the object whose finish also ends the effect; none for most effects.
    void ctor(ScriptRuntime::Ref<ScriptRuntime::Object> owner) { Owner = std::move(owner); }
    virtual ~StatusEffect() = default;

    // Listens to the owner's finish and runs OnApply, the first time only; an active or
    // ended effect ignores it. Called by the status effect manager.
    void Apply();
    // OnTick while active.
    void Tick()
    {
        if (IsActive)
            OnTick();
    }
    void Reapply() { OnReapply(); }
    // Runs OnDeactivate (only after Apply) and OnEnded, then raises Ended; once only.
    void End();
    void RaiseEnded();
    void OnOwnerFinished() { End(); }

    void add_Ended(const EndedHandler& handler) { m_Ended.Add(handler); }
    void remove_Ended(const EndedHandler& handler) { m_Ended.Remove(handler); }

    // Hooks and queries, in the order of their slots. The ones without a body are what
    // every kind of effect supplies.
    virtual void OnInterval() {}
    virtual void OnExpire() { End(); }
    virtual void OnApply() = 0;
    virtual void OnTick() = 0;
    virtual void OnReapply() = 0;
    virtual void OnDeactivate() = 0;
    virtual void OnEnded() = 0;
    // 1 marks a beneficial effect, 2 a harmful one.
    virtual int32_t Polarity() = 0;
    virtual bool CanStack() = 0;
    virtual bool RefreshesExisting() = 0;
    virtual bool NeedsAltFraming() = 0;
    virtual bool IsRemovable() { return true; }

    // Handlers an effect subscribes to its figure's damage and heal events; the record
    // is the event's damage or heal information.
    virtual void OnDamaged(InfoRecord info) { (void)info; }
    virtual void OnHealed(InfoRecord info) { (void)info; }

    // Who runs the action when a timer runs out online: the master, once the peer agrees,
    // or this side alone on its own frame, as offline (an action that concerns no peer).
    enum class TimerScope
    {
        Shared,
        ThisSideOnly,
    };
    // The time step of every effect timer: online the server clock's step in seconds,
    // otherwise the engine's frame time.
    static float DeltaTime() { return s_FrameStep.held ? s_FrameStep.delta : FreshDeltaTime(); }
    // The running battle as the effects read it.
    static bool IsBattlePaused() { return StatusBattleContext::Current().IsPaused(); }
    static bool IsOnlineBattle() { return s_FrameStep.held ? s_FrameStep.online : StatusBattleContext::Current().IsOnline(); }

    // Holds the frame's time step and online flag, which stay the same through a frame,
    // while the manager ticks its effects, so that each effect need not ask for them again.
    // The pause is still read live: an effect's tick may pause or resume the battle.
    class FrameStepScope
    {
    public:
        FrameStepScope();
        ~FrameStepScope() { s_FrameStep.held = false; }
        FrameStepScope(const FrameStepScope&) = delete;
        FrameStepScope& operator=(const FrameStepScope&) = delete;
    };

    // Runs the action of a request kind (3 interval, 4 expiry) with the global random
    // generator seeded by the seed, and puts the generator's state back afterwards.
    void RunSeeded(int32_t kind, int32_t seed);

    ScriptRuntime::Ref<ScriptRuntime::Object> Owner;
    int32_t Id;
    bool IsActive;
    bool IsEnded;
    StatusEndedEvent m_Ended;

protected:
    // The countdown of a timed effect on its remaining time: nothing while the battle is
    // paused or once the time is not above 0; OnExpire when the step takes it to 0 or
    // below offline; online the master starts the synced expiry (held in routine) unless
    // one runs, and the other side waits at or below 0 for the master's request.
    void CountDown(float& remaining, RoutineHandle& routine);
    // The end of a countdown that has just crossed 0 from before: OnExpire offline; online
    // the synced expiry, as CountDown starts it. For effects that count down themselves.
    void ExpireFrom(float& remaining, float before, RoutineHandle& routine);
    // The periodic variant: the timer is refilled by the interval when it crosses 0 (the
    // overshoot kept) and the action is OnInterval. Paused battles are the caller's check.
    // Second, when given, is another timer put back with this one when the peer refuses.
    void CountInterval(float& timer, float interval, RoutineHandle& routine, TimerScope scope = TimerScope::Shared, float* second = nullptr,
                       float secondBefore = 0.0f);
    // Online, on the master: asks the peer to run the action of the kind, and starts the
    // coroutine that waits for the answer on the battle's coroutine host. The timer goes
    // back to before when the peer refuses, so the master asks again on the next frame.
    void StartSynced(int32_t kind, float* timer, float before, RoutineHandle& routine, float* second = nullptr, float secondBefore = 0.0f);
    // Stops a synced wait that runs and forgets it.
    static void StopRoutine(RoutineHandle& routine);

    // The time step read afresh, outside a frame scope.
    static float FreshDeltaTime();
    // Zero (not held) until a frame scope holds it.
    struct FrameStep
    {
        bool held;
        bool online;
        float delta;
    };
    inline static FrameStep s_FrameStep{};

    ScriptRuntime::IEnumerator AwaitSynced(ScriptRuntime::Ref<Game::Online::EffectSyncRequest> request, float* timer, float before,
                                           RoutineHandle* routine, float* second, float secondBefore);
};
} // namespace Game::Abilities
