#pragma once
// The scene's one registry of applied status effects: it gives each a number, applies it
// on its holder, ticks the active ones every frame and forgets each when it ends. Every
// effect has one holder besides the manager, a side's action manager (battler) or a
// figure (stats); a holder offers StatusEffects (its list), AddStatusEffect (subscribes its
// removal to the effect's Ended, appends it and raises its added event) and
// RemoveStatusEffect.
//
// An effect of a class that does not stack replaces the holder's effect of exactly its
// class, or only refreshes it when the class says so. Ids count from 0 per manager; in an
// online battle both sides register the same effects in the same order, so that a request
// naming an id names the same effect on both.

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/NovaBehaviour.h"

namespace Game::Abilities
{
// How the status effect manager's look-ups recognise the classes they look for: the
// figure's status bound to an ability slot, the lock of a side's slot, and the side's status
// bound to an ability definition with the record it resolves.
struct StatusClassLookups
{
    bool (*boundToSlot)(const StatusEffect& effect, const ScriptRuntime::Object* slot) = nullptr;
    bool (*locksSlot)(const StatusEffect& effect, const ScriptRuntime::Object* slot) = nullptr;
    bool (*boundToDefinition)(const StatusEffect& effect, const ScriptRuntime::Object* definition) = nullptr;
    ScriptRuntime::Ref<ScriptRuntime::Object> (*resolve)(const StatusEffect& effect) = nullptr;
};

class StatusEffectManager : public NuvroEngine::NovaBehaviour
{
public:
    using EffectRef = ScriptRuntime::Ref<StatusEffect>;
    using EffectList = System::Collections::Generic::List<EffectRef>;

    static constexpr const char* kObjectName = "StatusEffectManager";

    // The manager, made on its own object when there is none (never made, or destroyed).
    static ScriptRuntime::Ref<StatusEffectManager> Instance();
    // The manager when one lives, without making one.
    static StatusEffectManager* Existing();
    // Forgets the instance (the script runtime's restart).
    static void ResetStatics();

    void ctor();
    // A second manager destroys its own object; the first stays the one.
    void Awake();
    void OnDestroy();
    // Ticks the active effects from the last to the first, skipping places past the end of
    // a list that shrank under the walk.
    void Update();

    // Registers and applies an effect held by a figure, or by a side's action manager (which
    // also logs it).
    template<typename Stats>
    void ApplyToStats(const ScriptRuntime::Ref<Stats>& stats, const EffectRef& effect)
    {
        Register(*stats.operator->(), effect, false);
    }
    template<typename Battler>
    void ApplyToBattler(const ScriptRuntime::Ref<Battler>& battler, const EffectRef& effect)
    {
        Register(*battler.operator->(), effect, true);
    }

    // The first registered effect of that id, or null.
    EffectRef FindById(int32_t id) const;

    // The classes the look-ups below look for belong to the libraries above this one, which
    // install how to recognise them (see StatusClassLookups). None installed, nothing is
    // recognised.
    using ClassLookups = StatusClassLookups;
    static void InstallClassLookups(ClassLookups lookups) { s_Lookups = lookups; }

    // Whether the figure holds a status bound to the slot.
    template<typename Stats>
    bool HasStatsEffectFrom(const ScriptRuntime::Ref<Stats>& stats, const ScriptRuntime::Object* slot) const
    {
        return stats != nullptr && FirstHeld(stats->StatusEffects(), s_Lookups.boundToSlot, slot) != nullptr;
    }
    // Whether the side holds a lock of the slot.
    template<typename Battler>
    bool HasBattlerEffectFrom(const ScriptRuntime::Ref<Battler>& battler, const ScriptRuntime::Object* slot) const
    {
        return battler != nullptr && FirstHeld(battler->StatusEffects(), s_Lookups.locksSlot, slot) != nullptr;
    }
    // The side's status bound to the definition, or null.
    template<typename Battler>
    EffectRef FindBattlerEffectFor(const ScriptRuntime::Ref<Battler>& battler, const ScriptRuntime::Object* definition) const
    {
        return battler != nullptr ? FirstHeld(battler->StatusEffects(), s_Lookups.boundToDefinition, definition) : nullptr;
    }
    // The record the side's status bound to the definition resolves, or null.
    template<typename Battler>
    static ScriptRuntime::Ref<ScriptRuntime::Object> GetBattlerEffectValue(const ScriptRuntime::Ref<Battler>& battler,
                                                                         const ScriptRuntime::Object* definition)
    {
        const EffectRef found = Instance()->FindBattlerEffectFor(battler, definition);
        return found != nullptr && s_Lookups.resolve != nullptr ? s_Lookups.resolve(*found) : nullptr;
    }
    // The manager's handler of an effect's Ended: forgets it.
    void OnEffectEnded(EffectRef effect);

    // The peer's side of an online battle: a request of the master client (kind 3 interval
    // or 4 expiry) runs the named effect's action with the request's seed. A request from
    // another player, of another kind or naming no registered effect is logged and
    // dropped; false then.
    static bool HandlePeerRequest(int32_t kind, int32_t effectId, int32_t seed, bool fromMasterClient);
    // The master's side: the peer's answer to a pending request. An answer to no pending
    // request of that kind and effect is logged and dropped; false then.
    static bool HandlePeerAnswer(int32_t kind, int32_t effectId, bool accepted);

    ScriptRuntime::Ref<EffectList> Effects;
    int32_t NextId;

    // The manager's handler of every effect's end, made once.
    StatusEffect::EndedHandler m_EndedHandler;

private:
    inline static ClassLookups s_Lookups;

    // The first effect of the list, not ended, that the test accepts for the object.
    static EffectRef FirstHeld(const ScriptRuntime::Ref<EffectList>& held, bool (*test)(const StatusEffect&, const ScriptRuntime::Object*),
                               const ScriptRuntime::Object* object);

    // The effect whose tick runs, and where the walk keeps it should it end in that tick.
    struct Ticking
    {
        StatusEffect* effect = nullptr;
        EffectRef* endedInTick = nullptr;
    };
    // One walk of Update: it owns the place for an effect that ends in its own tick and
    // puts back what an outer walk had.
    class TickScope
    {
    public:
        explicit TickScope(StatusEffectManager& manager);
        ~TickScope();
        TickScope(const TickScope&) = delete;
        TickScope& operator=(const TickScope&) = delete;

    private:
        StatusEffectManager& m_Manager;
        Ticking m_Outer;
        EffectRef m_EndedInTick;
    };

    Ticking m_Ticking;

    template<typename Holder>
    void Register(Holder& holder, const EffectRef& effect, bool onBattler)
    {
        if (!Admit(holder.StatusEffects(), effect))
            return;
        holder.AddStatusEffect(effect);
        Activate(effect, onBattler);
    }
    // The steps before the holder's add: the same-class check against the holder's list,
    // the id, the manager's subscription and its list. False when the effect only
    // refreshed an existing one and is dropped.
    bool Admit(const ScriptRuntime::Ref<EffectList>& held, const EffectRef& effect);
    // The steps after it: applies the effect unless the add ended it.
    void Activate(const EffectRef& effect, bool onBattler);
};
} // namespace Game::Abilities
