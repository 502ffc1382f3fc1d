#pragma once
// The player side of the Game Center bridge beyond sign-in: the local player's alias,
// ID and age flag, the friends list and players loaded by ID. Each list arrives through
// the completion queue as its clear call, one set call per player (with a placeholder
// image), one image call per photo as the photos come back, and the list's answer after
// the last photo: "TriggerFriendsCallbackWrapper"(callback, 1) or
// "TriggerUsersCallbackWrapper"(callback).

#include <string>
#include <vector>

#include "PlatformDependent/iPhonePlayer/GameCenterAchievements.h"

namespace GameCenterBridge
{
// Empty when unsupported or absent.
std::string GetLocalUserName();
std::string GetLocalUserID();
// False when unsupported.
bool IsLocalUserUnderage();

void LoadFriends(ScriptCallback callback);
void LoadUsers(const std::vector<std::string>& identifiers, ScriptCallback callback);
} // namespace GameCenterBridge
