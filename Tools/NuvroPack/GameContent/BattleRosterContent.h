#pragma once
// The team roster's hierarchy, shared by the roster prefab and the battle scene's two
// rosters: the roster behaviour with its touch item on the root, resting collapsed, and
// its cards under it, each with its touch item, its scale root and under that its
// portrait, health number, type badge, lock, skin badge and the badge's frame; the type
// and skin badges draw from the sprite collection at the path given. And the writing of
// a sprite collection of named sprites, each a whole texture of one size.

#include <cstdint>
#include <string>
#include <vector>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/GameObject.h"

class GameContentWriter;

// Builds the roster on the root with that many cards; gives what could not be made
// ("its roster or its touch item", "a part of its card 3"), or nothing.
std::string BuildTeamRoster(const ScriptRuntime::Ref<NuvroEngine::GameObject>& root, int32_t cards, const std::string& badgeCollection);

// The collection of a manifest key "<path> <texture name> <size in pixels>" holding a
// sprite of each name; gives its path, or nothing with the error noted.
std::string WriteNamedSpriteCollection(GameContentWriter& writer, const std::string& key, const std::vector<std::string>& names);
