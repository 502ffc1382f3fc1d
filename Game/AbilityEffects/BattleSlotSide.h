#pragma once
// What the ability slots read of the battle side they sit on: the side's action manager
// among their parents, its meter, colour and use counts, the statuses that lock a slot for
// the side's figure, and the side's events the slots listen to (the meter for readiness;
// use counts and statuses for a refresh; a new figure for the frame and badge; the side
// enabled again for its colours). Installed when this library loads.

#include "Game/Abilities/AbilityBar.h"
#include "Game/Abilities/AbilitySlotSide.h"
#include "Game/Battle/ActionManager.h"

namespace Game::AbilityEffects
{
class BattleSlotSide : public Game::Abilities::AbilitySlotSide
{
public:
    ObjectRef FindManager(const ScriptRuntime::Ref<NuvroEngine::Transform>& from) override;
    float MeterFraction(const ObjectRef& manager) override;
    NuvroEngine::Color SideColour(const ObjectRef& manager) override;
    bool IsOpponentSide(const ObjectRef& manager) override;
    bool UsesSpecialFrame(const ObjectRef& manager) override;
    int32_t UseCount(const ObjectRef& manager, const ObjectRef& owner, const ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>& ability) override;
    bool IsSlotLocked(const ObjectRef& manager, const SlotRef& slot) override;
    void Bind(const ObjectRef& manager, const SlotRef& slot) override;
    void Unbind(const ObjectRef& manager, const SlotRef& slot) override;
    void WatchOwner(const SlotRef& slot, const ObjectRef& owner, bool watch) override;

    // The object as a side's action manager; none for anything else.
    static ScriptRuntime::Ref<Game::Battle::ActionManager> AsManager(const ObjectRef& manager);
};

// One slot's handlers on its side's events, or on its owner's record and the repeated-use
// penalty.
class SlotSideLink : public ScriptRuntime::Object
{
public:
    void OnUseCountChanged(ScriptRuntime::Ref<Game::Figures::FigureStats>, ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>, int32_t);
    void OnStatusChanged(ScriptRuntime::Ref<Game::Abilities::StatusEffect>);
    void OnFigureChanged();
    void OnEnabled();
    void OnOwnerChanged();

    ScriptRuntime::Ref<Game::Abilities::AbilityBar> Slot;
    ScriptRuntime::Ref<Game::Figures::FigureStats> Owner;
    ScriptRuntime::Ref<Game::Abilities::RepeatUseTracker> Tracker;
};
} // namespace Game::AbilityEffects
