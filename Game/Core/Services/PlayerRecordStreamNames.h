#pragma once
// The names the player's save record and the records inside it carry in the binary
// object-graph stream of a stored object. They are part of the file format: changing one
// makes older saves unreadable. Members are written under their field names, which the
// classes' registrations fix; lists are written as the class library's list records
// (their items array, size and version).

namespace Game::Core::PlayerRecordStreamNames
{
inline constexpr const char* kLibrary = "Game.Figures";
inline constexpr const char* kListLibrary = "mscorlib";

inline constexpr const char* kPlayerSaveRecord = "Game.Figures.PlayerSaveRecord";
inline constexpr const char* kFigureSaveData = "Game.Figures.FigureSaveData";
inline constexpr const char* kItemRecord = "Game.Figures.ItemRecord";
inline constexpr const char* kItemCredit = "Game.Figures.ItemCredit";
inline constexpr const char* kStatPair = "Game.Figures.StatPair";
inline constexpr const char* kDistrictEntry = "Game.Figures.DistrictEntry";
inline constexpr const char* kDatedKey = "Game.Figures.DatedKey";
inline constexpr const char* kShopRecord = "Game.Figures.ShopRecord";
inline constexpr const char* kPlayerTallies = "Game.Figures.PlayerTallies";
inline constexpr const char* kMatchSession = "Game.Figures.MatchSession";
inline constexpr const char* kPendingReward = "Game.Figures.PendingReward";
inline constexpr const char* kMissionEntry = "Game.Missions.MissionEntry";
inline constexpr const char* kCompletedMission = "Game.Missions.CompletedMission";
inline constexpr const char* kTimedEventRecord = "Game.Missions.TimedEventRecord";
inline constexpr const char* kDailyMission = "Game.Missions.DailyMission";
// The online session's records inside the session's saved form.
inline constexpr const char* kOnlineLibrary = "Game.Online";
inline constexpr const char* kFriendEntry = "Game.Online.FriendEntry";
inline constexpr const char* kFriendRequest = "Game.Online.FriendRequest";
inline constexpr const char* kPortraitSeenMark = "Game.Online.PortraitSeenMark";

// A list record's class name is the prefix, its element's name and the suffix
// ("System.Collections.Generic.List`1[[System.Int32]]").
inline constexpr const char* kListPrefix = "System.Collections.Generic.List`1[[";
inline constexpr const char* kListSuffix = "]]";
inline constexpr const char* kIntElement = "System.Int32";
inline constexpr const char* kStringElement = "System.String";
inline constexpr const char* kListItems = "_items";
inline constexpr const char* kListSize = "_size";
inline constexpr const char* kListVersion = "_version";
} // namespace Game::Core::PlayerRecordStreamNames
