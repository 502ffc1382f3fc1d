#pragma once
// The player side of the Game Center framework beyond sign-in: the local player's
// profile, the friends (the newer list of players or the older list of IDs) and player
// photos. Requests wait until a test completes them (GameKitFeed); completions are
// called on the framework's own threads.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/GameKit/GameKit.h"
#include "Platform/GameKit/GameKitLeaderboards.h"

namespace GameKitPlayers
{
using PhotoCompletion = std::function<void(const GKPhoto* photo, const std::string* error)>;
using FriendIDsCompletion = std::function<void(const std::vector<std::string>* identifiers, const std::string* error)>;

// The local player's alias, ID and age flag (absent texts are nil).
std::optional<std::string> LocalAlias();
std::optional<std::string> LocalPlayerID();
bool LocalIsUnderage();
// Whether the local player offers the newer friends list (loadFriendPlayers).
bool RespondsToLoadFriendPlayers();
void LoadFriendPlayers(GKPlayer::LoadCompletion completion);
void LoadFriendIDs(FriendIDsCompletion completion);
// A player's photo (size 0: the small one).
void LoadPhoto(const GKPlayer& player, int size, PhotoCompletion completion);
} // namespace GameKitPlayers
