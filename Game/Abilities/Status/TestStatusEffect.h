#pragma once
// Test support for status effects: an effect that records which of its hooks ran, in
// order, with answers the test sets (stacking, refreshing, polarity, removable, ending
// itself in a tick); a derived kind for lookups by exact type; a timed kind and a periodic
// kind on the shared countdowns, which draw one random value in each action; a holder that
// records its adds and may end an effect in its add; and a battle context the test sets.

#include <string>
#include <vector>

#include "Game/Abilities/Status/StatusBattleContext.h"
#include "Game/Abilities/Status/StatusEffect.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"

namespace Game::Abilities
{
class TestStatusEffect : public StatusEffect
{
public:
    void ctor() { StatusEffect::ctor(nullptr); }
    void ctor(ScriptRuntime::Ref<ScriptRuntime::Object> owner) { StatusEffect::ctor(std::move(owner)); }

    void OnApply() override { m_Calls.push_back("OnApply"); }
    void OnTick() override
    {
        m_Calls.push_back("OnTick");
        if (m_EndOnTick)
            End();
    }
    void OnReapply() override { m_Calls.push_back("OnReapply"); }
    void OnDeactivate() override { m_Calls.push_back("OnDeactivate"); }
    void OnEnded() override { m_Calls.push_back("OnEnded"); }
    int32_t Polarity() override { return m_Polarity; }
    bool CanStack() override { return m_CanStack; }
    bool RefreshesExisting() override { return m_Refreshes; }
    bool NeedsAltFraming() override { return m_AltFraming; }
    bool IsRemovable() override { return m_Removable; }

    std::vector<std::string> m_Calls;
    int32_t m_Polarity = 1;
    bool m_CanStack = false;
    bool m_Refreshes = false;
    bool m_AltFraming = false;
    bool m_Removable = true;
    bool m_EndOnTick = false;
};

// A second kind of recording effect, derived from the first, for lookups by exact type.
class DerivedTestStatusEffect : public TestStatusEffect
{
};

// A timed effect on the shared countdown; its expiry draws one value from the global
// generator and ends it.
class TimedTestStatusEffect : public TestStatusEffect
{
public:
    void ctor(float duration)
    {
        TestStatusEffect::ctor();
        Remaining = duration;
    }
    void OnTick() override { CountDown(Remaining, ExpiryRoutine); }
    void OnExpire() override;
    void OnDeactivate() override
    {
        StopRoutine(ExpiryRoutine);
        TestStatusEffect::OnDeactivate();
    }

    float Remaining;
    RoutineHandle ExpiryRoutine;
    std::vector<float> m_Draws;
};

// A periodic effect on the shared interval countdown; each action draws one value.
class IntervalTestStatusEffect : public TestStatusEffect
{
public:
    void ctor(float interval)
    {
        TestStatusEffect::ctor();
        Interval = interval;
    }
    void OnTick() override
    {
        if (!IsBattlePaused())
            CountInterval(Timer, Interval, IntervalRoutine, Scope);
    }
    void OnInterval() override;
    void OnDeactivate() override
    {
        StopRoutine(IntervalRoutine);
        TestStatusEffect::OnDeactivate();
    }

    float Interval;
    float Timer;
    TimerScope Scope = TimerScope::Shared;
    RoutineHandle IntervalRoutine;
    std::vector<float> m_Draws;
};

// A holder of effects as the manager expects one: its list, an add that subscribes its
// removal and may end the effect (when told to), and a remove.
class TestStatusHolder : public ScriptRuntime::Object
{
public:
    using EffectList = System::Collections::Generic::List<ScriptRuntime::Ref<StatusEffect>>;

    void ctor()
    {
        Effects = ScriptRuntime::New<EffectList>();
        m_RemoveHandler = StatusEffect::EndedHandler(ScriptRuntime::Ref<TestStatusHolder>(this), &TestStatusHolder::RemoveStatusEffect);
    }
    const ScriptRuntime::Ref<EffectList>& StatusEffects() const { return Effects; }
    void AddStatusEffect(const ScriptRuntime::Ref<StatusEffect>& effect)
    {
        effect->add_Ended(m_RemoveHandler);
        Effects->Add(effect);
        ++m_Adds;
        if (m_EndInAdd)
            effect->End();
    }
    void RemoveStatusEffect(ScriptRuntime::Ref<StatusEffect> effect)
    {
        effect->remove_Ended(m_RemoveHandler);
        Effects->Remove(effect);
    }

    ScriptRuntime::Ref<EffectList> Effects;
    // Made once: the holder's removal, subscribed to each effect it holds.
    StatusEffect::EndedHandler m_RemoveHandler;
    int m_Adds = 0;
    bool m_EndInAdd = false;
};

// A battle whose pause, online flag and coroutine host the test sets; installed for its
// lifetime, then the context installed before it is back.
class TestStatusBattleContext : public StatusBattleContext
{
public:
    TestStatusBattleContext() : m_Previous(Installed()) { Install(this); }
    ~TestStatusBattleContext() override
    {
        if (Installed() == this)
            Install(m_Previous);
    }
    bool IsPaused() const override { return paused; }
    bool IsOnline() const override { return online; }
    ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> CoroutineHost() const override { return host; }

    bool paused = false;
    bool online = false;
    ScriptRuntime::Ref<NuvroEngine::NovaBehaviour> host;

private:
    StatusBattleContext* m_Previous;
};
} // namespace Game::Abilities
