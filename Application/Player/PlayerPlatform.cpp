/*
 * Keeps one table by value; setting it replaces every entry, nulls included.
 */
#include "Application/Player/PlayerPlatform.h"

namespace
{
PlayerPlatform s_PlayerPlatform;
}

void SetPlayerPlatform(const PlayerPlatform& platform) { s_PlayerPlatform = platform; }

const PlayerPlatform& GetPlayerPlatform() { return s_PlayerPlatform; }
