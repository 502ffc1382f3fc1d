/*
 * Chooses a tier of filter steps by room count and turns a step into lobby filter text for one
 * player. StepFilter picks the builder by the step's kind, and both builders write their windows
 * through Between, which keeps the bounds within int32. The registrations at the end tie the
 * fields to their script names.
 */
#include "Game/Online/MatchmakingSettings.h"

#include "Game/Online/OnlineProperties.h"
#include "Platform/ScriptRuntime/ScriptRegistration.h"

namespace Game::Online
{
using ScriptRuntime::Ref;

namespace
{
// Bounds are computed in 64 bits and clamped, so a rating near the ends of int32 still
// makes a window the lobby's integer grammar accepts.
std::string Between(const char* key, int64_t low, int64_t high)
{
    // A rating of 2147483647 with range 100 has the upper bound 2147483747, which is cut back to
    // 2147483647.
    const auto clamp = [](int64_t value) { return value < INT32_MIN ? int64_t(INT32_MIN) : (value > INT32_MAX ? int64_t(INT32_MAX) : value); };
    return std::string(key) + " BETWEEN " + std::to_string(clamp(low)) + " AND " + std::to_string(clamp(high));
}
} // namespace

void MatchmakingSettings::ctor()
{
    RetryDelay = 2.0f;
    RoomWaitSeconds = 10.0f;
    QualifyingValue = 5;
    LevelRange = 8;
    // An empty array rather than null, so the length of fresh settings can be read; GetTier
    // accepts either.
    Tiers = ScriptRuntime::NewArray<Ref<MatchmakingTier>>(0);
}

Ref<MatchmakingTier> MatchmakingSettings::GetTier(int32_t roomCount) const
{
    if (Tiers == nullptr || Tiers->Length() == 0)
        return nullptr;
    const int32_t last = Tiers->Length() - 1;
    // The last tier is left out of the loop because it is the fallback whether or not its range
    // holds the count. With ranges 0-10 and 11-20, both 50 and -1 end at the second tier. Null
    // entries before the last are passed over.
    for (int32_t i = 0; i < last; ++i)
        if ((*Tiers)[i] != nullptr && (*Tiers)[i]->RoomCountRange.Contains(roomCount))
            return (*Tiers)[i];
    return (*Tiers)[last];
}

std::string MatchmakingSettings::StepFilter(const MatchmakingFilterStep& step, int32_t level, int32_t rating) const
{
    switch (step.kind)
    {
    case MatchmakingFilterStep::kRatingWindow:
        // The step's range sets the rating window only; the level window beside it comes from
        // LevelRange.
        return RatingFilter(rating, step.range, level, LevelRange);
    case MatchmakingFilterStep::kLevelWindow:
        return LevelFilter(level, step.range);
    default:
        return std::string();
    }
}

std::string MatchmakingSettings::LevelFilter(int32_t level, int32_t range)
{
    // Widening the level before the arithmetic keeps level - range and level + range from
    // overflowing; Between then clamps them.
    return Between(RoomProperties::kTopFigureLevel, int64_t(level) - range, int64_t(level) + range);
}

std::string MatchmakingSettings::RatingFilter(int32_t rating, int32_t range, int32_t level, int32_t levelRange)
{
    return Between(RoomProperties::kSkillRating, int64_t(rating) - range, int64_t(rating) + range) + " AND " +
           Between(RoomProperties::kTopFigureLevel, int64_t(level) - levelRange, int64_t(level) + levelRange);
}
} // namespace Game::Online

NUVRO_SCRIPT_STRUCT(Game::Online::CountRange, "Game.Online.dll", "Game.Online", "CountRange")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("Min", &Game::Online::CountRange::Min);
    c.Field("Max", &Game::Online::CountRange::Max);
}

NUVRO_SCRIPT_CLASS(Game::Online::MatchmakingFilterStep, ScriptRuntime::Object, "Game.Online.dll", "Game.Online", "MatchmakingFilterStep")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("kind", &Game::Online::MatchmakingFilterStep::kind);
    c.Field("range", &Game::Online::MatchmakingFilterStep::range);
}

NUVRO_SCRIPT_CLASS(Game::Online::MatchmakingTier, ScriptRuntime::Object, "Game.Online.dll", "Game.Online", "MatchmakingTier")
{
    c.Flags(ScriptRuntime::kClassSerializable);
    c.Field("RoomCountRange", &Game::Online::MatchmakingTier::RoomCountRange);
    c.Field("Steps", &Game::Online::MatchmakingTier::Steps);
}

NUVRO_SCRIPT_CLASS(Game::Online::MatchmakingSettings, NuvroEngine::ScriptableObject, "Game.Online.dll", "Game.Online", "MatchmakingSettings")
{
    using Game::Online::MatchmakingSettings;
    c.Field("RetryDelay", &MatchmakingSettings::RetryDelay);
    c.Field("RoomWaitSeconds", &MatchmakingSettings::RoomWaitSeconds);
    c.Field("QualifyingValue", &MatchmakingSettings::QualifyingValue);
    c.Field("LevelRange", &MatchmakingSettings::LevelRange);
    c.Field("Tiers", &MatchmakingSettings::Tiers);
    // GetTier is the one method registered here; StepFilter and the two filter builders are left
    // out.
    c.Method("GetTier", &MatchmakingSettings::GetTier);
}
