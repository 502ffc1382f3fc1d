/*
 * Decides whether a team satisfies a battle's list of requirements. MeetsAll walks the list and
 * hands each rule to Passes, which compares either the chosen item or a number of figures. For
 * per-figure kinds, CountsForRequirement picks the figures that count, and CompareValues serves
 * both the figure's own value and the final count.
 */
#include "Game/Collection/TeamRequirementCheck.h"

namespace Game::Collection
{
using Game::Battle::TeamRequirement;
using Game::Figures::FigureInstance;
using ScriptRuntime::Ref;

namespace
{
// A figure without a definition can still count by level, abilities or paint, since those are read
// from the figure itself.
bool CountsForRequirement(const TeamRequirement& requirement, const FigureInstance& figure)
{
    const Game::Figures::FigureDefinition* definition = figure.Definition.Get();
    switch (requirement.Kind())
    {
    case TeamRequirementCheck::kDefinitionCount:
        return definition != nullptr && definition->Id == requirement.Value();
    case TeamRequirementCheck::kTagCount:
        return definition != nullptr && requirement.Key().Get() != nullptr && definition->HasTag(requirement.Key()->ToUtf8());
    case TeamRequirementCheck::kLevelCount:
        return TeamRequirementCheck::CompareValues(figure.Level, requirement.ValueComparison(), requirement.Value());
    case TeamRequirementCheck::kAbilityCount:
        return TeamRequirementCheck::CompareValues(figure.UnlockedAbilityCount, requirement.ValueComparison(), requirement.Value());
    case TeamRequirementCheck::kElementCount:
        return definition != nullptr && definition->Element == requirement.Value();
    case TeamRequirementCheck::kPaintedCount:
        return figure.PaintId > 0;
    default:
        return false;
    }
}
} // namespace

// The first value is the left operand: code 3 with 2 and 1 asks 2 >= 1. An unknown code fails.
bool TeamRequirementCheck::CompareValues(int32_t a, int32_t code, int32_t b)
{
    switch (code)
    {
    case 0:
        return a == b;
    case 1:
        return a > b;
    case 2:
        return a < b;
    case 3:
        return a >= b;
    case 4:
        return a <= b;
    default:
        return false;
    }
}

bool TeamRequirementCheck::Passes(const TeamRequirement& requirement, const Ref<FigureList>& team, const Game::Battle::BattleSetup* setup)
{
    const int32_t kind = requirement.Kind();
    // Kinds outside the known range never block a team.
    if (kind < kDefinitionCount || kind > kPaintedCount)
        return true;
    if (kind == kChosenItem)
    {
        const int32_t item = setup != nullptr ? setup->m_FirstAccessory : -1;
        // MustMatch works as a negation: when set, the item has to differ.
        return requirement.MustMatch() ? item != requirement.Count() : item == requirement.Count();
    }
    int32_t count = 0;
    // A null team counts as zero and is still compared, so a rule such as "at most 2" passes.
    if (team.Get() != nullptr)
    {
        if (kind == kTeamSize)
            count = team->Count();
        else
            for (const Ref<FigureInstance>& figure : *team.Get())
                if (figure.Get() != nullptr && CountsForRequirement(requirement, *figure.Get()))
                    ++count;
    }
    return CompareValues(count, requirement.CountComparison(), requirement.Count());
}

bool TeamRequirementCheck::MeetsAll(const Ref<Game::Battle::BattleSetup>& setup, const Ref<FigureList>& team)
{
    if (setup.Get() == nullptr || setup->m_Requirements.Get() == nullptr)
        return true;
    // Null entries are skipped, and the first failing rule ends the walk.
    for (const Ref<TeamRequirement>& requirement : *setup->m_Requirements.Get())
        if (requirement.Get() != nullptr && !Passes(*requirement.Get(), team, setup.Get()))
            return false;
    return true;
}
} // namespace Game::Collection
