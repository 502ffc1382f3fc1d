#pragma once
// Writes the seed corpus of the tilemap's stream-reader fuzz target (FuzzSeeds/ beside
// it). Tools/FuzzSeedWriter calls it once the classes are registered.

#include <filesystem>

void WriteTilemapFuzzSeeds(const std::filesystem::path& root);
