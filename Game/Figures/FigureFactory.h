#pragma once
// Creates the save record of a new figure from its definition and a level: the base
// stats, then one upgrade rolled for every level above 1 from the definition's level
// table. Three variants share the level loop and differ in how random stat types are
// drawn, how offers are capped and how the offered upgrade is chosen; a fourth
// operation re-rolls a stored figure record in place. Draws come from the engine's
// global random generator. Also here: the weights per stat type the computer opponents
// use, the stored figure record and the record that describes a figure to grant.

#include <cstdint>

#include "Game/Figures/FigureDefinition.h"
#include "Game/Figures/FigureSaveData.h"
#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Figures
{
// One weight per stat type (Health, Strength, Speed, Critical, Dodge); passed by value.
struct StatTypeWeights
{
    // The weight of types 0 to 4; 0 for any other value.
    int32_t GetWeight(int32_t type) const;

    int32_t Health;
    int32_t Strength;
    int32_t Speed;
    int32_t Critical;
    int32_t Dodge;
};

// A figure record kept outside the player's collection: its definition, level, two id
// lists (the second takes the applied upgrade ids) and its five stats.
class StoredFigureRecord : public ScriptRuntime::Object
{
public:
    using IntList = System::Collections::Generic::List<int32_t>;

    void ctor();
    // The stat of a type 0 to 4 (Health, Strength, Speed, Critical, Dodge).
    int32_t& Stat(int32_t type);

    int32_t DefinitionId;
    int32_t Level;
    ScriptRuntime::Ref<IntList> AbilityIds;
    ScriptRuntime::Ref<IntList> UpgradeIds;
    int32_t Health;
    int32_t Strength;
    int32_t Speed;
    int32_t Critical;
    int32_t Dodge;
};

class FigureFactory
{
public:
    using IntArray = ScriptRuntime::Array<int32_t>;

    static constexpr const char* kNoOfferLog = "No upgrade offered at level ";

    // Health is offered by the weighted variant only below this value (less the display
    // base) when health is restricted.
    static int32_t RestrictedHealthCap;

    static ScriptRuntime::Ref<FigureSaveData> CreateFigure(const ScriptRuntime::Ref<FigureDefinition>& definition, int32_t uid, int32_t definitionId, int32_t level);
    // Random stat types drawn by the weights 30/30/20/20 (Health, Strength, Critical,
    // Dodge); with restrictHealth Health is offered only below the restricted cap.
    static ScriptRuntime::Ref<FigureSaveData> CreateFigureWeighted(const ScriptRuntime::Ref<FigureDefinition>& definition, int32_t uid, int32_t definitionId, int32_t level,
                                                                   bool restrictHealth);
    // The same two rolls looking the table's upgrades up through the caller's index of
    // the definition's table (an index of another table is left alone), so that a figure
    // rebuilt from the record at once, through FigureInstance::LoadFrom with the same
    // index and nothing run between, need not index the table again.
    static ScriptRuntime::Ref<FigureSaveData> CreateFigure(const ScriptRuntime::Ref<FigureDefinition>& definition, int32_t uid, int32_t definitionId, int32_t level,
                                                           UnlockIndex& upgrades);
    static ScriptRuntime::Ref<FigureSaveData> CreateFigureWeighted(const ScriptRuntime::Ref<FigureDefinition>& definition, int32_t uid, int32_t definitionId, int32_t level,
                                                                   bool restrictHealth, UnlockIndex& upgrades);
    // A computer opponent's figure: at or beyond the table's end it rolls overLevels more
    // levels (repeating the last entry), and random stat offers are chosen by the weights.
    static ScriptRuntime::Ref<FigureSaveData> CreateCpuFigure(const ScriptRuntime::Ref<FigureDefinition>& definition, int32_t uid, int32_t definitionId, int32_t level,
                                                              StatTypeWeights weights, int32_t overLevels);
    // Resets the record to its definition's base stats and rolls its levels again; stat
    // upgrades add their full amount.
    static void RerollStoredFigure(const ScriptRuntime::Ref<StoredFigureRecord>& record);

    // The first index whose weight exceeds a draw from 0 to the total (both included),
    // the draw reduced by each weight passed; the last index when none does. A total of
    // 0 draws nothing and takes 0.
    static int32_t PickWeightedIndex(const ScriptRuntime::Ref<IntArray>& weights);
    static int32_t SumWeights(const ScriptRuntime::Ref<IntArray>& weights);
    // a when a equals b, else a draw from a to b, both included.
    static int32_t RandomInclusive(int32_t a, int32_t b);
    // Whether any upgrade of the list is not a stat upgrade.
    static bool IsNonStatUpgrade(const ScriptRuntime::Ref<LevelEntry::UnlockList>& offers);
};

// One alternative of a figure reward: a definition id and a level.
class FigureRewardOption : public ScriptRuntime::Object
{
public:
    void ctor() { Level = 1; }
    void ctor(int32_t figureId, int32_t level)
    {
        FigureId = figureId;
        Level = level;
    }
    ScriptRuntime::Ref<FigureRewardOption> Clone() const { return ScriptRuntime::New<FigureRewardOption>(FigureId, Level); }

    int32_t FigureId;
    int32_t Level;
};

// A figure to grant: a definition id and level, or one of the options drawn at random.
class FigureRewardSpec : public ScriptRuntime::Object
{
public:
    using OptionList = System::Collections::Generic::List<ScriptRuntime::Ref<FigureRewardOption>>;

    void ctor() { ctor(0); }
    void ctor(int32_t figureId);
    // The plain fields copied, every option a new record.
    ScriptRuntime::Ref<FigureRewardSpec> Clone() const;

    int32_t FigureId;
    int32_t Level;
    bool PickRandomOption;
    bool PassThroughFlag;
    ScriptRuntime::Ref<OptionList> Options;
};
} // namespace Game::Figures
