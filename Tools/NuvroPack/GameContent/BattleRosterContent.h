#pragma once
// The team roster's hierarchy, shared by the roster prefab and the battle scene's two
// rosters: the roster behaviour with its touch item on the root, resting collapsed, and
// its cards under it, each with its touch item, its scale root and under that its
// portrait, health number, type badge, lock, skin badge and the badge's frame.

#include <cstdint>
#include <string>

#include "Platform/ScriptRuntime/ScriptObject.h"
#include "ScriptApi/CoreModule/GameObject.h"

// Builds the roster on the root with that many cards; gives what could not be made
// ("its roster or its touch item", "a part of its card 3"), or nothing.
std::string BuildTeamRoster(const ScriptRuntime::Ref<NuvroEngine::GameObject>& root, int32_t cards);
