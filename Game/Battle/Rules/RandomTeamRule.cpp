/*
 * Picks a random team from the player's owned figures and makes it the player's team. ChooseTeam
 * draws first and hands the same picks to FillTeam, so the returned list and the team come from
 * one draw. Draw changes only the shared random's state, while FillTeam discards the previous
 * team.
 */
#include "Game/Battle/Rules/RandomTeamRule.h"

#include <algorithm>

#include "Game/Battle/Rules/BattleRuleDriver.h"
#include "Game/Battle/Rules/BattleRuleState.h"
#include "ScriptApi/CoreModule/Random.h"

namespace Game::Battle
{
bool RandomTeamRule::IsPending()
{
    return BattleRuleState::Pending && BattleRuleDriver::Instance()->RuleKind() == kKind;
}

std::vector<RandomTeamRule::FigureRef> RandomTeamRule::Draw(Game::Figures::PlayerData::FigureList* owned)
{
    std::vector<FigureRef> picks;
    const int32_t count = owned != nullptr ? owned->Count() : 0;
    // Distinct entries of the list, not distinct figures: a list holding one figure twice
    // still ends once every entry was drawn.
    std::vector<bool> drawn(size_t(count), false);
    // Both limits are needed: with two entries owned, the second ends the loop at two picks, where
    // waiting for a third undrawn entry would never finish.
    while (int32_t(picks.size()) < kTeamSize && int32_t(picks.size()) < count)
    {
        const int32_t index = NuvroEngine::Random::Range(0, count);
        if (drawn[size_t(index)])
            continue;
        drawn[size_t(index)] = true;
        picks.push_back((*owned)[index]);
    }
    return picks;
}

void RandomTeamRule::FillTeam(Game::Figures::PlayerData& player, const std::vector<FigureRef>& figures)
{
    player.get_Team()->Clear();
    for (const FigureRef& figure : figures)
        player.AddToTeam(figure);
}

std::vector<RandomTeamRule::FigureRef> RandomTeamRule::ChooseTeam(Game::Figures::PlayerData& player)
{
    std::vector<FigureRef> picks = Draw(player.get_Figures().Get());
    FillTeam(player, picks);
    return picks;
}
} // namespace Game::Battle
