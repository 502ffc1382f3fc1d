#pragma once
// The base of timed effects that take one of a few places beside a side's figure (a
// companion, an object shown beside it). At most two such effects sit on a side at once,
// across all their classes: a third takes the place of the one with the least time left,
// which ends first. An effect counts down only while the side has a figure (its stats are
// bound), with the online agreement of the other timed effects; a damaging hit of an
// ability on those stats ends it. Its subclass supplies the places and the visuals through
// four hooks.

#include <cstdint>
#include <utility>
#include <vector>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/HitResult.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::AbilityEffects
{
class SlottedStatusEffect : public Game::Abilities::StatusEffect
{
public:
    using OccupancyTable = std::vector<std::pair<Game::Battle::ActionManager*, std::vector<SlottedStatusEffect*>>>;

    void ctor(ScriptRuntime::Ref<Game::Battle::ActionManager> battler, ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration);

    // The applied slotted effects per side, in the order they came; a side is listed only
    // while it has one.
    static const OccupancyTable& Occupancy();
    // The effects of one side, or none.
    static const std::vector<SlottedStatusEffect*>* OccupantsOf(const Game::Battle::ActionManager* battler);

    void OnApply() override;
    void OnTick() override;
    void OnReapply() override {}
    void OnDeactivate() override;
    void OnEnded() override {}
    int32_t Polarity() override { return 1; }
    bool CanStack() override { return true; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return true; }

    // The places beside the figure, one per slot.
    virtual std::vector<NuvroEngine::Vector3> SlotPositions() = 0;
    // Shows the effect's visuals at SlotPosition.
    virtual void OnPlaced() = 0;
    // Per-frame work while the side's stats are bound.
    virtual void OnSlotTick() = 0;
    // Takes the effect's visuals away.
    virtual void OnRemoved() = 0;

    // Binds the stats of the side's current figure (none without a figure), whose hits
    // end the effect.
    void BindToStats();
    // The bound stats' damage event.
    void OnDamaged(InfoRecord info) override;
    // A damaging hit of an ability ends the effect: one whose kind is 2, whose base damage
    // is at least 1 and whose ability carries no kind of its own. Other hits leave it.
    void OnHitTaken(const ScriptRuntime::Ref<Game::Battle::HitResult>& hit);

    ScriptRuntime::Ref<Game::Battle::ActionManager> Battler;
    float Duration;
    NuvroEngine::Vector3 SlotPosition;
    ScriptRuntime::Ref<Game::Figures::FigureInstance> BoundStats;
    float Remaining;
    // Set just before a hit ends the effect, for the subclass's ending visuals.
    bool EndedByHit;
    int32_t SlotIndex;
    RoutineHandle ExpiryRoutine;

private:
    void TakeSlot(int32_t index, const std::vector<NuvroEngine::Vector3>& positions);
};
} // namespace Game::AbilityEffects
