#pragma once
// The repeated-use penalty of one battle: for each side, the ability its active figure
// used last and how many times in a row, turned into a reduction fraction by the game
// settings' steps. Abilities that diminish build a streak; the amounts of the side's
// streaking ability are reduced by the step the streak has reached. One tracker exists per
// battle and is the current instance from its construction on.

#include <cstdint>

#include "Game/Abilities/AbilityDefinition.h"
#include "Game/Abilities/RepeatPenaltyStep.h"
#include "Game/Battle/ActionManager.h"
#include "Game/Battle/BattleEvent.h"
#include "Game/Battle/BattleManager.h"
#include "Game/Figures/FigureInstance.h"

namespace Game::Abilities
{
class RepeatUseTracker : public ScriptRuntime::Object
{
public:
    using Stats = Game::Figures::FigureStats;

    // Never counted itself, this ability is reduced by the streak of its partner.
    static constexpr int32_t kUncountedAbilityId = 273;
    static constexpr int32_t kPartnerAbilityId = 274;

    // The tracker of the running battle, none before the first one.
    static ScriptRuntime::Ref<RepeatUseTracker> Instance();
    // Forgets the instance (the script runtime's restart).
    static void ResetStatics();
    // The step of the settings that a streak of this many uses has reached: the last in list
    // order whose uses are at most the count; none when no step qualifies.
    static ScriptRuntime::Ref<RepeatPenaltyStep> FindStep(int32_t count);

    // A tracker of the battle: listens to both sides' action managers and becomes the
    // instance. The battle's teardown disposes it.
    static ScriptRuntime::Ref<RepeatUseTracker> Create(ScriptRuntime::Ref<Game::Battle::BattleManager> battle);
    void ctor(ScriptRuntime::Ref<Game::Battle::BattleManager> battle);
    // Stops listening; the instance is cleared when it is this tracker, so that nothing
    // after the battle sees its streaks.
    void Dispose();

    void OnAbilityFinished(ScriptRuntime::Ref<Game::Battle::ActionManager> side, ScriptRuntime::Ref<Stats> user, ScriptRuntime::Ref<AbilityDefinition> ability);
    void OnStageFinished(ScriptRuntime::Ref<AbilityDefinition> ability, ScriptRuntime::Ref<Stats> user);

    // The reduction fraction of the figure's use of the ability, 0 when none.
    float GetReduction(ScriptRuntime::Ref<Stats> stats, ScriptRuntime::Ref<AbilityDefinition> ability);
    // The amount reduced; when the reduction rounds away, by step instead. Never below minimum.
    int32_t ReduceInt(int32_t amount, ScriptRuntime::Ref<Stats> stats, ScriptRuntime::Ref<AbilityDefinition> ability, int32_t step, int32_t minimum);
    float ReduceFloat(ScriptRuntime::Ref<Stats> stats, ScriptRuntime::Ref<AbilityDefinition> ability, float amount, float step, float minimum);

    void add_Changed(const Game::Battle::BattleEvent<>::Handler& handler) { m_Changed.Add(handler); }
    void remove_Changed(const Game::Battle::BattleEvent<>::Handler& handler) { m_Changed.Remove(handler); }

    int32_t FirstLastId() const { return m_FirstLastId; }
    int32_t FirstCount() const { return m_FirstCount; }
    int32_t SecondLastId() const { return m_SecondLastId; }
    int32_t SecondCount() const { return m_SecondCount; }

    ScriptRuntime::Ref<Game::Battle::BattleManager> m_Battle;
    int32_t m_FirstLastId;
    int32_t m_FirstCount;
    int32_t m_SecondLastId;
    int32_t m_SecondCount;
    Game::Battle::BattleEvent<> m_Changed;

private:
    void RecordUse(const ScriptRuntime::Ref<AbilityDefinition>& ability, const ScriptRuntime::Ref<Stats>& user);
    void Subscribe(Game::Battle::ActionManager* side);
    void Unsubscribe(Game::Battle::ActionManager* side);
};
} // namespace Game::Abilities
