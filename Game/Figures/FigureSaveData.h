#pragma once
// The saved form of one owned figure, as the player's save record stores it: its serial,
// level and experience, ability progress, paint, the stats the figure factory rolled,
// two flags, the ability ids, the definition's id, the upgrade counter and lists, the
// stat upgrade counts and the held item.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "Platform/ScriptRuntime/ScriptCorlib.h"

namespace Game::Figures
{
class FigureSaveData : public ScriptRuntime::Object
{
public:
    using IntArray = ScriptRuntime::Array<int32_t>;
    using IntList = System::Collections::Generic::List<int32_t>;

    static constexpr int32_t kStatCount = 5;

    // Level 1, stats -1 (none), definition and held item -1, upgrade counter 1, empty lists.
    void ctor();
    // A new record with the same values; the lists and arrays are copied.
    ScriptRuntime::Ref<FigureSaveData> Copy() const;

    int32_t Uid;
    int32_t Level;
    int32_t Xp;
    int32_t AbilityProgress;
    int32_t UnlockedAbilityCount;
    int32_t PaintId;
    ScriptRuntime::Ref<IntArray> Stats;
    bool FlagB;
    bool FlagA;
    ScriptRuntime::Ref<IntList> AbilityIds;
    int32_t DefinitionId;
    int32_t UpgradeCounter;
    ScriptRuntime::Ref<IntList> UnlockedUpgradeIds;
    ScriptRuntime::Ref<IntList> SpareIds;
    ScriptRuntime::Ref<IntList> OwnedPaintIds;
    ScriptRuntime::Ref<IntArray> StatUpgradeCounts;
    int32_t HeldItemId;
};
} // namespace Game::Figures
