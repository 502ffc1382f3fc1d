#pragma once
// What the ability slots' effect previews read of the battle: the figures an ability
// would reach (the walk over a team from its active figure, or stand-ins outside a
// battle), the amounts the battle's formulas give with and without the user's
// modifiers, and the repeated-use penalty. Installed when this library loads, with the
// slots' pips and ready sound from the game's object pool and sound player.

#include "Game/Abilities/AbilityEffectPreview.h"
#include "Game/Figures/FigureInstance.h"

namespace Game::AbilityEffects
{
class BattlePreviewSource : public Game::Abilities::AbilityPreviewSource
{
public:
    using Stats = Game::Figures::FigureStats;
    using StatsRef = ScriptRuntime::Ref<Stats>;
    using ObjectRef = ScriptRuntime::Ref<ScriptRuntime::Object>;
    using DefinitionRef = ScriptRuntime::Ref<Game::Abilities::AbilityDefinition>;

    // The records the ability would reach, in the order the preview shows them; empty
    // when the walk's starting figure is not in its team.
    static std::vector<StatsRef> CollectTargets(const DefinitionRef& ability, const StatsRef& user, const ObjectRef& battle);

    bool IsUnlocked(const DefinitionRef& ability, const ObjectRef& user) override;
    void CollectTargets(const DefinitionRef& ability, const ObjectRef& user, const ObjectRef& battle, std::vector<Game::Abilities::PreviewTarget>& targets) override;
    bool Amounts(const DefinitionRef& ability, const ObjectRef& user, float position, bool unlocked, int32_t& current, int32_t& plain) override;
    bool HasPenaltyTracker() override;
    float PenaltyReduction(const ObjectRef& user, const DefinitionRef& ability) override;
    int32_t Reduce(int32_t amount, const ObjectRef& user, const DefinitionRef& ability) override;
    Game::Abilities::PreviewTarget UserHealth(const ObjectRef& user) override;
    ObjectRef RunningBattle() override;

    // The user object as a figure's record; none for anything else.
    static StatsRef AsStats(const ObjectRef& user);
};
} // namespace Game::AbilityEffects
