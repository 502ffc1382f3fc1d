#pragma once
// The keys of the room and player property tables the online game uses, the same texts on
// every client, and the readers of a player's table with the value a missing key stands
// for. Room: LocationId (int, the battle location), TopFigureLevel and SkillRating (int,
// shown in the lobby in this order, the skill search filters on them), BattleStartTime
// (int, server milliseconds), CountdownStartTime (float, server seconds). Player: portrait
// (text), level and rating (int), figures and team (bytes), battle item (int).

#include <cstdint>
#include <string>

#include "Platform/Realtime/PropertyTable.h"

namespace Game::Online
{
namespace RoomProperties
{
constexpr const char* kLocationId = "LocationId";
// Both are lobby keys, so they are names the lobby's filter grammar takes.
constexpr const char* kTopFigureLevel = "TopFigureLevel";
constexpr const char* kSkillRating = "SkillRating";
constexpr const char* kBattleStartTime = "BattleStartTime";
constexpr const char* kCountdownStartTime = "CountdownStartTime";
} // namespace RoomProperties

namespace PlayerProperties
{
constexpr const char* kPortrait = "PlayerPortrait";
constexpr const char* kLevel = "PlayerLevel";
constexpr const char* kRating = "PlayerRating";
constexpr const char* kFigures = "PlayerFigures";
constexpr const char* kTeam = "PlayerTeam";
constexpr const char* kBattleItem = "PlayerBattleItem";

constexpr int32_t kDefaultLevel = 1;
constexpr int32_t kDefaultRating = 1000;
constexpr int32_t kNoBattleItem = -1;

inline std::string Portrait(const Realtime::PropertyTable& table)
{
    return table.GetText(kPortrait).value_or(std::string());
}
inline int32_t Level(const Realtime::PropertyTable& table)
{
    return table.GetInt(kLevel).value_or(kDefaultLevel);
}
inline int32_t Rating(const Realtime::PropertyTable& table)
{
    return table.GetInt(kRating).value_or(kDefaultRating);
}
inline int32_t BattleItem(const Realtime::PropertyTable& table)
{
    return table.GetInt(kBattleItem).value_or(kNoBattleItem);
}
} // namespace PlayerProperties
} // namespace Game::Online
