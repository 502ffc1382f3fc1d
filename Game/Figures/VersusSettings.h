#pragma once
// The versus tuning the player data reads after a match: the streak bonus per win and
// its cap, the penalty for leaving a match, the bounds of the skill rating, what a won
// session battle brings (its value in the session's points, its experience, the host's
// extra experience and the host's rating gain); and the versus level table, one row per
// level with the experience that leaves the level.

#include <cstdint>

#include "Platform/ScriptRuntime/ScriptCollections.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Figures
{
class VersusSettings : public NuvroEngine::ScriptableObject
{
public:
    void ctor() { MaxRating = 10000; }

    int32_t StreakXpPerWin;
    int32_t StreakCap;
    int32_t LeavePenalty;
    int32_t MinRating;
    int32_t MaxRating;
    int32_t WinValue;
    int32_t WinPoints;
    int32_t HostWinBonus;
    int32_t RatingGain;
};

class VersusLevelRow : public ScriptRuntime::Object
{
public:
    void ctor() {}
    void ctor(int32_t xpToNext) { XpToNext = xpToNext; }

    int32_t XpToNext;
};

class VersusLevelTable : public NuvroEngine::ScriptableObject
{
public:
    using RowList = System::Collections::Generic::List<ScriptRuntime::Ref<VersusLevelRow>>;

    void ctor() { Rows = ScriptRuntime::New<RowList>(); }
    // The row of a level counted from 1; none outside the table.
    ScriptRuntime::Ref<VersusLevelRow> GetLevel(int32_t level) const
    {
        if (Rows.Get() == nullptr || level < 1 || level > Rows->Count())
            return nullptr;
        return (*Rows.Get())[level - 1];
    }

    ScriptRuntime::Ref<RowList> Rows;
};
} // namespace Game::Figures
