#pragma once
// What an ability slot reads of the side it sits on: the side's action manager (found
// among the slot's parents when the slot wakes), its meter, its colour and whether it is
// the opponent's, how often the owner used an ability there, whether a status locks the
// slot for the side's figure, and the subscription of the slot's handlers to the side's
// events. The battle installs it; none installed, a slot has no side: it keeps its own
// colours, shows every pip and hears only its touch item.

#include <cstdint>

#include "Game/Abilities/AbilityDefinition.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"
#include "ScriptApi/CoreModule/Transform.h"

namespace Game::Abilities
{
class AbilityBar;

class AbilitySlotSide
{
public:
    using ObjectRef = ScriptRuntime::Ref<ScriptRuntime::Object>;
    using SlotRef = ScriptRuntime::Ref<AbilityBar>;

    virtual ~AbilitySlotSide() = default;
    // The nearest side manager on the transform's object or among its parents; none
    // without one.
    virtual ObjectRef FindManager(const ScriptRuntime::Ref<NuvroEngine::Transform>& from) = 0;
    // The manager's meter as a share of its capacity, 0 to 1.
    virtual float MeterFraction(const ObjectRef& manager) = 0;
    virtual NuvroEngine::Color SideColour(const ObjectRef& manager) = 0;
    virtual bool IsOpponentSide(const ObjectRef& manager) = 0;
    // Whether the side's slots wear the special frame and badges.
    virtual bool UsesSpecialFrame(const ObjectRef& manager) = 0;
    virtual int32_t UseCount(const ObjectRef& manager, const ObjectRef& owner, const ScriptRuntime::Ref<AbilityDefinition>& ability) = 0;
    // Whether a status keeps the slot from use for the side's figure.
    virtual bool IsSlotLocked(const ObjectRef& manager, const SlotRef& slot) = 0;
    // The slot's meter handler and refresh and colour handlers on the manager's events,
    // and their removal.
    virtual void Bind(const ObjectRef& manager, const SlotRef& slot) = 0;
    virtual void Unbind(const ObjectRef& manager, const SlotRef& slot) = 0;
    // While watch holds, a change of the owner's record or of the repeated-use penalty
    // refreshes the slot; false drops those handlers.
    virtual void WatchOwner(const SlotRef& slot, const ObjectRef& owner, bool watch) = 0;

    static AbilitySlotSide* Installed() { return s_Installed; }
    static void Install(AbilitySlotSide* side) { s_Installed = side; }

private:
    inline static AbilitySlotSide* s_Installed = nullptr;
};
} // namespace Game::Abilities
