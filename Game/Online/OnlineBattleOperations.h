#pragma once
// What online play carries out on the local battle: the opponent's accepted action requests
// run on the battle's second side, the drops and reactions the opponent's client mirrors,
// and the action meters the battle controller's heartbeat reads and sets. The battle layer,
// which sits above online play, installs its implementation while a battle scene runs;
// without one there is no battle, and each operation that needs one is reported as an error.

#include <cstdint>

namespace Game::Online
{
class OnlineBattleOperations
{
public:
    virtual ~OnlineBattleOperations() = default;

    // The installed operations, or null outside a battle.
    static OnlineBattleOperations* Instance();
    static void Install(OnlineBattleOperations* operations);

    // The battle manager and its second side's action manager exist.
    virtual bool HasBattle() const = 0;
    // The battle's set-up of the current battle exists.
    virtual bool HasCurrentSetup() const = 0;
    // The opponent is gone: its side's player is replaced by the computer's and the set-up's
    // opponent mode becomes 0 (the computer controls the opponent).
    virtual void HandOpponentToComputer() = 0;
    // The ids the opponent may name: an ability definition and a status effect.
    virtual bool IsKnownAbility(int32_t abilityId) const = 0;
    virtual bool IsKnownStatusEffect(int32_t statusEffectId) const = 0;

    virtual void PauseBattle(bool greyOut) = 0;

    // The opponent's accepted requests, on the second side. Each answers false when a battle
    // object it needs is missing. The seeded action operations treat a seed of -1 as unseeded.
    virtual bool UseAbility(int32_t abilityId, bool flag, int32_t seed, float meterLevel, float amountB) = 0;
    virtual bool SwapFigure(int32_t figureId) = 0;
    virtual bool PlayFigureEvent(int32_t eventType, int32_t seed) = 0;
    // A status effect not found does nothing (and is no error).
    virtual bool ApplyStatus(int32_t statusEffectId, int32_t seed) = 0;
    virtual bool TriggerStatus(int32_t statusEffectId, int32_t seed) = 0;
    virtual bool ActionRoll(int32_t seed) = 0;
    virtual bool ActionAdvance(int32_t seed) = 0;
    virtual bool ActionReset(int32_t seed) = 0;
    virtual bool GaugeSet(float value) = 0;
    virtual bool GaugeEntry(int32_t entryIndex, int32_t seed) = 0;
    virtual bool GaugeFire(int32_t seed) = 0;
    virtual bool FigureTrigger(int32_t triggerType, int32_t seed) = 0;

    // The opponent's drops and reactions: a drop spawned at a viewport point of the battle
    // camera (own or not), the oldest spawned drop that is not own collected, the oldest not
    // own typed drop of the type collected (types 0-2; others name none), a reaction shown.
    virtual void SpawnDrop(bool own, float viewportX, float viewportY, float depth) = 0;
    virtual void CollectOpponentDrop() = 0;
    virtual void CollectOpponentTypedDrop(int32_t dropType) = 0;
    virtual void ShowReaction(int32_t reactionId) = 0;

    // The action meters of the first (local) and second side for the heartbeat; setting the
    // second side's keeps the battle's clamp.
    virtual bool BothFiguresActive() const = 0;
    virtual float GetLocalMeterLevel() const = 0;
    virtual void SetOpponentMeterLevel(float level) = 0;
};
} // namespace Game::Online
