#pragma once
// The test of a battle's team rules against a team: per rule kind a count over the team
// (figures of a definition, with a tag, of a level or ability count passing a comparison,
// the team's size, figures of an element or with a paint) compared with the rule's
// amount, or the set-up's chosen item against it. Kinds outside 0 to 7 pass.

#include <cstdint>

#include "Game/Battle/BattleSetup.h"
#include "Game/Figures/FigureInstance.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"

namespace Game::Collection
{
class TeamRequirementCheck
{
public:
    using FigureList = System::Collections::Generic::List<ScriptRuntime::Ref<Game::Figures::FigureInstance>>;

    enum Kind : int32_t
    {
        kDefinitionCount = 0,
        kTagCount = 1,
        kLevelCount = 2,
        kAbilityCount = 3,
        kChosenItem = 4,
        kTeamSize = 5,
        kElementCount = 6,
        kPaintedCount = 7,
    };

    // Codes 0 a = b, 1 a > b, 2 a < b, 3 a >= b, 4 a <= b; any other code is false.
    static bool CompareValues(int32_t a, int32_t code, int32_t b);
    // Whether the team (and the set-up's chosen item) meets the rule.
    static bool Passes(const Game::Battle::TeamRequirement& requirement, const ScriptRuntime::Ref<FigureList>& team, const Game::Battle::BattleSetup* setup);
    // True without a set-up or rule list; else whether every rule passes, in list order.
    static bool MeetsAll(const ScriptRuntime::Ref<Game::Battle::BattleSetup>& setup, const ScriptRuntime::Ref<FigureList>& team);
};
} // namespace Game::Collection
