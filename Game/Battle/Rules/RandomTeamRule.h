#pragma once
// The rule that gives the player a random team (kind 8). It acts before the battle only:
// the team-selection screen asks whether the coming rule battle has it and, when it does,
// has the rule choose the team instead of the player; the rule intro panel shows the same
// draw on the versus panel.

#include <cstdint>
#include <vector>

#include "Game/Battle/Rules/BattleRule.h"
#include "Game/Figures/PlayerData.h"

namespace Game::Battle
{
struct RandomTeamRule
{
    using FigureRef = ScriptRuntime::Ref<Game::Figures::FigureInstance>;

    static constexpr int32_t kKind = static_cast<int32_t>(BattleRuleKind::RandomTeam);
    static constexpr int32_t kTeamSize = 3;

    // A rule battle is pending and its rule, as the scene's rule driver sees it, is this one.
    static bool IsPending();
    // Up to three distinct figures drawn from the owned ones with the shared Random.Range,
    // in the order drawn: every owned figure when fewer than three are owned.
    static std::vector<FigureRef> Draw(Game::Figures::PlayerData::FigureList* owned);
    // The player's team cleared and filled with the figures in their order.
    static void FillTeam(Game::Figures::PlayerData& player, const std::vector<FigureRef>& figures);
    // The team-selection screen's choice: a draw from the player's figures made the team;
    // returns the draw.
    static std::vector<FigureRef> ChooseTeam(Game::Figures::PlayerData& player);
};
} // namespace Game::Battle
