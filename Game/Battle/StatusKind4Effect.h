#pragma once
// The pickup generator: a timed effect on a side that, every Interval seconds while it
// lasts, throws a pickup for that side onto the battle's overlay from where its visual
// stands (the overshoot of a frame kept for the next spawn). Pickup kind 0 is the share
// pickup, given ValuePercent / 100 as its share; kind 1 the plain one; kind 2 draws one of
// the two at each spawn. Its visual pops when it ends.

#include <cstdint>

#include "Game/Abilities/Status/StatusEffect.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/StatusKind4Visual.h"
#include "ScriptApi/CoreModule/MathValueTypes.h"

namespace Game::Battle
{
class StatusKind4Effect : public Game::Abilities::StatusEffect
{
public:
    static constexpr const char* kSharePickupPath = "Pickups/FieldPickupB";
    static constexpr const char* kPlainPickupPath = "Pickups/FieldPickupA";

    void ctor(ScriptRuntime::Ref<StatusKind4Visual> visual, ScriptRuntime::Ref<ActionManager> actions, int32_t pickupKind, int32_t valuePercent,
              ScriptRuntime::Ref<ScriptRuntime::Object> owner, float duration, float interval);

    void OnApply() override;
    void OnTick() override;
    void OnReapply() override {}
    void OnDeactivate() override;
    void OnEnded() override {}
    int32_t Polarity() override { return 1; }
    bool CanStack() override { return true; }
    bool RefreshesExisting() override { return false; }
    bool NeedsAltFraming() override { return false; }

    // Where the visual's animated part sits under the visual; the origin without a visual.
    NuvroEngine::Vector3 QueryLocalOffset() const;
    // One spawn at the visual, of the kind (0 or 1) drawn for it.
    void SpawnPickup();

    ScriptRuntime::Ref<ActionManager> Actions;
    float Duration;
    float TimeLeft;
    NuvroEngine::Vector3 LocalOffset;
    ScriptRuntime::Ref<StatusKind4Visual> Visual;
    int32_t PickupKind;
    int32_t ValuePercent;
    float Interval;
    float SpawnTimer;
    RoutineHandle SeedRoutine;
};
} // namespace Game::Battle
