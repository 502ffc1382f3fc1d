#pragma once
// The configuration of the skill search: the waits between filter steps and alone in an
// own room, the level a figure needs for online play, the half-width of the level window,
// and the tiers of filter steps chosen by how many rooms the service reports. Beside it the
// lobby filters the steps ask for, over the two lobby-visible room properties.

#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptCorlib.h"
#include "ScriptApi/CoreModule/EngineObjects.h"

namespace Game::Online
{
// Both bounds included.
struct CountRange
{
    int32_t Min;
    int32_t Max;

    bool Contains(int32_t count) const { return Min <= count && count <= Max; }
};

class MatchmakingFilterStep : public ScriptRuntime::Object
{
public:
    // A window on the top figure level only.
    static constexpr int32_t kLevelWindow = 0;
    // A window on the skill rating, and the settings' level window on the top figure level.
    static constexpr int32_t kRatingWindow = 1;

    int32_t kind;
    // The half-width of the step's window.
    int32_t range;
};

class MatchmakingTier : public ScriptRuntime::Object
{
public:
    CountRange RoomCountRange;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<MatchmakingFilterStep>>> Steps;

    int32_t StepCount() const { return Steps != nullptr ? Steps->Length() : 0; }
};

class MatchmakingSettings : public NuvroEngine::ScriptableObject
{
public:
    // 2 s between steps, 10 s alone in an own room, level 5 to qualify, a level window of 8.
    void ctor();

    // The first tier whose range holds the count; the last one when none before it does;
    // null without tiers.
    ScriptRuntime::Ref<MatchmakingTier> GetTier(int32_t roomCount) const;

    // The lobby filter of a step for the player's top figure level and rating: empty for a
    // kind the search does not know.
    std::string StepFilter(const MatchmakingFilterStep& step, int32_t level, int32_t rating) const;
    // The top figure level within range of the player's.
    static std::string LevelFilter(int32_t level, int32_t range);
    // The rating within range of the player's and the top figure level within levelRange.
    static std::string RatingFilter(int32_t rating, int32_t range, int32_t level, int32_t levelRange);

    float RetryDelay;
    float RoomWaitSeconds;
    int32_t QualifyingValue;
    int32_t LevelRange;
    ScriptRuntime::Ref<ScriptRuntime::Array<ScriptRuntime::Ref<MatchmakingTier>>> Tiers;
};
} // namespace Game::Online
