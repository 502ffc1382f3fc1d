#pragma once
// The sounds a content area's game code plays by name: the manifest lists them under the
// area's key, every name the code plays must be on that list, and each listed name becomes
// a silent clip at that resource path, so that playing it finds a clip and is heard as
// nothing.

#include <initializer_list>
#include <string>

class GameContentWriter;

namespace ContentSounds
{
// Fails the bundle naming the first played name missing from the manifest's list under the
// key (the player names who plays it in the error); else writes a silent clip for each
// listed name once, leaving a path that already holds an asset as it is.
void WriteNamedSounds(GameContentWriter& writer, const std::string& key, std::initializer_list<const char*> played, const std::string& player);
} // namespace ContentSounds
