#pragma once
// A lasting effect of an ability on a battle figure or a battler. The base fixes the life
// of an effect, applied at most once and ended at most once, and the hooks and queries
// that each kind of effect fills in. Effects are plain script objects; the holder that
// keeps one listens to its Ended event to let it go.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptInterlockedEvent.h"
#include "Platform/ScriptRuntime/ScriptObject.h"

namespace Game::Abilities
{
class StatusEffect : public ScriptRuntime::Object
{
public:
    using EndedHandler = ScriptRuntime::Delegate<void(ScriptRuntime::Ref<StatusEffect>)>;
    using InfoRecord = ScriptRuntime::Ref<ScriptRuntime::Object>;

    // The owner is the object whose finish also ends the effect; none for most effects.
    void ctor(ScriptRuntime::Ref<ScriptRuntime::Object> owner) { Owner = std::move(owner); }
    virtual ~StatusEffect() = default;

    // Runs OnApply the first time; an active or ended effect ignores it.
    void Apply();
    // Runs OnDeactivate (only after Apply) and OnEnded, then raises Ended; once only.
    void End();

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

    ScriptRuntime::Ref<ScriptRuntime::Object> Owner;
    int32_t Id;
    bool IsActive;
    bool IsEnded;
    ScriptRuntime::InterlockedEvent<ScriptRuntime::Ref<StatusEffect>> m_Ended;
};
} // namespace Game::Abilities
