#pragma once
// Writes the seed corpus of the sprite's stream-reader fuzz target (FuzzSeeds/ beside it).
// Tools/FuzzSeedWriter calls it once the classes are registered.

#include <filesystem>

void WriteSpriteFuzzSeeds(const std::filesystem::path& root);
