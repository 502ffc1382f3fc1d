#pragma once
// Assembles the computer's teams for versus battles: a team of three drawn from the
// figure catalog, normal (levels from the battle mode catalog's range) or restricted
// (level 20 by the weighted roll, three abilities and extra health and strength), and a
// team that answers a given team element by element. Which definitions may appear
// depends on their names and on what the player has reached or owns.
// With no definition left for a place, a build logs the filter it could not meet and
// returns the figures it has, so a caller gets a short team instead of a build that
// never ends.

#include <array>
#include <cstdint>
#include <functional>

#include "Game/App/SharedConfigEntry.h"
#include "Game/Battle/BattleSetup.h"
#include "Game/Figures/FigureDefinition.h"
#include "Game/Figures/FigureInstance.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Core
{
// The type-advantage cycle of the elements 0 to 5.
class ElementCycle
{
public:
    static constexpr int32_t kCycleLength = 6;
    static int32_t Next(int32_t element) { return (element + 1) % kCycleLength; }
    static int32_t Previous(int32_t element) { return (element + 5) % kCycleLength; }
};

class ComputerTeamBuilder
{
public:
    using FigureList = System::Collections::Generic::List<ScriptRuntime::Ref<Game::Figures::FigureInstance>>;

    static constexpr int32_t kTeamSize = 3;
    static constexpr int32_t kRestrictedLevel = 20;
    static constexpr int32_t kRestrictedAbilityCount = 3;
    static constexpr int32_t kCounterLevelMin = 8;
    static constexpr int32_t kCounterLevelEnd = 13;
    // An element outside the cycle: answered by any figure.
    static constexpr int32_t kNeutralElement = 6;

    // Names of figures the player must hold to meet them.
    static const std::array<const char*, 11> SpecialNames;
    // A figure name and the record key the player must have reached for it.
    struct NameRule
    {
        const char* name;
        int32_t key;
    };
    static const std::array<NameRule, 9> NameRules;
    // Any name containing this text needs the key below.
    static constexpr const char* kNameFragment = "Shade";
    static constexpr int32_t kNameFragmentKey = 18;
    // A figure never fielded by the computer.
    static constexpr const char* kExcludedName = "Training Dummy";

    // The computer battles of the versus hub: kind 2, against these character entries.
    static constexpr int32_t kBattleKind = 2;
    static constexpr int32_t kFirstOpponentId = 61;
    static constexpr int32_t kSecondOpponentId = 62;
    // Opponents never drawn at random.
    static const std::array<const char*, 3> ExcludedOpponentNames;

    static constexpr const char* kNoCpuFigureLog = "No eligible figure for the computer team: any figure";
    static constexpr const char* kNoCounterFigureLog = "No eligible figure for the answering team: ";
    static constexpr const char* kNoOpponentLog = "No allowed opponent entry: any entry whose name is not excluded";
    static constexpr const char* kMissingOpponentLog = "No character entry for the computer battle: id ";

    static bool IsSpecialName(const ScriptRuntime::Ref<System::String>& name);
    // False for none; else every name rule that matches must be met, a special name
    // needs the player to hold the definition, and the excluded name never qualifies.
    static bool IsEligible(const ScriptRuntime::Ref<Game::Figures::FigureDefinition>& definition);
    static bool IsEligibleDefinition(const Game::Figures::FigureDefinition& definition);
    // Three figures, a definition possibly more than once.
    static ScriptRuntime::Ref<FigureList> BuildCpuTeam(bool restricted);
    // One answer per given figure (the next element for the first, the previous for the
    // second, any element after), filled up to three, no definition twice, shuffled.
    static ScriptRuntime::Ref<FigureList> BuildCounterTeam(const ScriptRuntime::Ref<FigureList>& team, bool restricted);
    // A battle against entry 61 with a normal team, and against entry 62 with a
    // restricted one. A missing entry logs its id and leaves the opponent's texts empty.
    static ScriptRuntime::Ref<Game::Battle::BattleSetup> BuildFirstBattle();
    static ScriptRuntime::Ref<Game::Battle::BattleSetup> BuildSecondBattle();
    // A random entry of the shared configuration that may be an opponent; none, logged,
    // when no entry may.
    static ScriptRuntime::Ref<SharedConfigEntry> PickOpponentEntry();
    static bool IsAllowedOpponent(const ScriptRuntime::Ref<SharedConfigEntry>& entry);
    // A new computer figure of the definition at the level (unused when restricted).
    static ScriptRuntime::Ref<Game::Figures::FigureInstance> CreateFigure(const ScriptRuntime::Ref<Game::Figures::FigureDefinition>& definition, int32_t level,
                                                                          bool restricted);
};
} // namespace Game::Core
